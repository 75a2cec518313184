#pragma once

#include <QByteArray>
#include <array>
#include <future>
#include <optional>
#include <vector>

#include "platform/Dictionary.h"
#include "platform/Result.h"
#include "platform/Value.h"
#include "platform/archive/BinaryPropertyListView.h"
#include "platform/archive/ListReleasePlan.h"
#include "platform/archive/ReleasableBytes.h"

// Reads a keyed archive (the NSKeyedArchiver format) back into the document model: strings,
// numbers, dates, data, rectangle values, NSNull, arrays and dictionaries. Any other class,
// and any archive that breaks the format's rules, gives an error naming the object.
//
// Objects are decoded straight from the property list's bytes, as decoding reaches them. Arrays
// and dictionaries are kept aside, so that each stays one object wherever it is named, and so
// is any other object met a second time, so that none is decoded more than twice.
class KeyedUnarchiver {
 public:
  static constexpr int kMaxDepth = 512;

  // A root of nil reads as an absent value.
  static Result<Value> unarchiveObjectWithData(const QByteArray& data);
  // The same, but a run of bytes that takes half of the data or more is a part of data's block,
  // kept alive by it, instead of a copy: a container of ciphertexts read from a file is read
  // once. Never for plaintext, whose wipe would reach the part. The rest is copied, so that no
  // small value keeps the whole block alive.
  static Result<Value> unarchiveSharingData(const QByteArray& data);
  // The same for the bytes of `bytes`, whose blocks are let go of as soon as decoding a root
  // list is done with them: a large plaintext does not stay whole beside the values read out
  // of it. data must be those bytes. On failure, some blocks may be gone. What to let go of
  // when is planned aside, while decoding begins, or first: then every block goes as early as
  // it can, whatever the machine's load (tests and fuzzing).
  enum class Planned { Aside, First };
  static Result<Value> unarchiveReleasing(const QByteArray& data, ReleasableBytes& bytes,
                                          Planned planned = Planned::Aside);

 private:
  using Object = BinaryPropertyListView::Object;
  static constexpr quint64 kNone = ~quint64{0};

  // The classes this reader knows; Other for any other class record.
  enum class Class : quint8 {
    Array,
    MutableArray,
    Dictionary,
    MutableDictionary,
    String,
    MutableString,
    Data,
    MutableData,
    Date,
    Null,
    Value,
    Other,
  };
  // The keys of an archived object this reader looks at.
  enum Field { kClass, kKeys, kObjects, kString, kBytes, kData, kTime, kSpecial, kRectval };
  // Each field's value, if the object has it.
  using Fields = std::array<std::optional<BinaryPropertyListView::Object>, kRectval + 1>;

  KeyedUnarchiver(const BinaryPropertyListView& plist, const Object& objects, bool sharesData);

  static Result<Value> unarchive(const QByteArray& data, bool sharesData,
                                 ReleasableBytes* releasable, Planned planned = Planned::Aside);
  QByteArray bytesOf(const Object& data) const;

  Result<Value> decode(quint64 uid, int depth);
  Result<Value> decodeObject(quint64 uid, const Object& object, int depth);
  // The fields of object, each as its first entry gives it.
  Result<void> fieldsOf(const Object& object, Fields& fields);
  // The field a key object names (past the last field for any other key), or -1 for a key
  // that is not a string (keyFailure says why).
  int fieldOfKey(quint64 keyRef) {
    const KeyField& cached = keyFields_[keyRef % keyFields_.size()];
    return cached.index == keyRef ? cached.field : fieldOfKeyUncached(keyRef);
  }
  int fieldOfKeyUncached(quint64 keyRef);
  Failure keyFailure(const Object& object, quint64 keyRef) const;
  Result<Class> classOf(quint64 uid, const Fields& fields);
  QString className(const Fields& fields) const;
  Result<Object> list(quint64 uid, const std::optional<Object>& field, const char* key) const;
  // Decodes each element of a list of UIDs and hands it to take(position, value), which may
  // move the value away (a copy handed on cost 4 of a 10,000-record vault's 284 million
  // instructions).
  template <typename Take>
  Result<void> decodeList(quint64 uid, const Object& list, const char* key, int depth, Take take);
  Failure fail(quint64 uid, const QString& what) const;
  // Records repeat one list of keys: a dictionary whose keys are those of a recent one shares
  // that list. None when a key is given twice.
  DictionaryKeysRef sharedKeys(const std::vector<QString>& names);
  // Lets go of what no element after this one of the root list of count reads, once the plan
  // is there.
  void letGoAfter(quint64 element, quint64 count);
  // The UIDs a list holds, when every element is one; false leaves the list to decodeList.
  bool uidsOf(const Object& list, std::vector<quint64>& uids) const;

  const BinaryPropertyListView& plist_;
  const Object objects_;  // the $objects array
  const bool sharesData_;
  // A bit an object: met by decoding, and being decoded (on the path).
  std::vector<quint64> seen_;
  std::vector<quint64> decoding_;
  // Decoded objects kept for when they are named again. Deciding what to keep as decoding
  // meets the objects, in place of a look at every reference beforehand, took a 10,000-record
  // vault's open and unlock from 263 to 240 million instructions, and a 100,000-record one's
  // peak memory from 168 to 175 MB.
  std::vector<Value> kept_;
  // By UID, 1 + the place in kept_ of what is kept of an object; 0 for nothing (a hash of
  // them cost 8 million instructions more). UIDs stop below 2^32, and so does kept_.
  std::vector<quint32> keptAt_;
  // The field each key object names (past the last field for any other key), by its index:
  // objects repeat a handful of keys.
  struct KeyField {
    quint64 index = kNone;
    quint8 field = 0;
  };
  std::array<KeyField, 64> keyFields_;
  std::array<DictionaryKeysRef, 4> recentKeys_;
  std::size_t nextRecentKeys_ = 0;
  // The NS.keys UIDs of the last dictionary that gave a shared key list, and that list:
  // records name the same key objects, so their keys need no decoding.
  std::vector<quint64> lastKeyUids_;
  // A copy: the bytes may be let go of.
  QByteArray lastKeyReferences_;
  DictionaryKeysRef lastKeys_;
  std::vector<quint64> keyUids_;
  // By the object index of a $class value: records repeat a handful of classes (a hash of
  // them cost about 2 of a 10,000-record vault's 293 million instructions).
  struct ClassEntry {
    quint64 index = kNone;
    Class cls = Class::Other;
  };
  std::array<ClassEntry, 16> classes_;
  // Elements left to decode. A list the property list shares among many objects could make
  // the work grow with the square of the size; no writer comes near this many a byte.
  static constexpr quint64 kElementsPerByte = 8;
  quint64 elementBudget_;
  // What decoding the root list lets go of, after each element. The plan is made on a thread
  // of its own while decoding begins: made first, it added 43 ms to a 100,000-record vault's
  // open and unlock of some 260. Blocks go once it is there, those of the elements decoded
  // before then at once.
  ReleasableBytes* releasable_ = nullptr;
  std::future<std::optional<ListReleasePlan>> planBeingMade_;
  std::optional<ListReleasePlan> releasePlan_;
};
