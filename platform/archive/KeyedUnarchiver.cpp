/*
 * Reads a keyed archive held in a binary property list back into Values. unarchive opens the list,
 * checks $archiver, $version, $top and $objects, then builds one KeyedUnarchiver and calls decode
 * on the root UID. decode guards against cycles, deep nesting and repeated work with per-object
 * bit vectors and the kept_ cache, and hands each object to decodeObject. decodeObject converts
 * plain property-list values directly, dispatches dictionaries by their $class record, and
 * recurses through decodeList, which draws on one element budget. When releasing, a
 * ListReleasePlan is made on a future, and letGoAfter consumes it as each element of the root
 * array is finished.
 */
#include "platform/archive/KeyedUnarchiver.h"

#include <QRegularExpression>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <system_error>

#include "platform/Array.h"
#include "platform/Dictionary.h"

namespace {
using Type = BinaryPropertyListView::Type;
using Object = BinaryPropertyListView::Object;

// "{{x, y}, {w, h}}", read tolerantly: exactly four numbers, each with optional sign,
// fraction and exponent.
std::optional<Rect> parseRect(const QString& text) {
  // Examples: "{{0, 0}, {1.5, 2e3}}" gives 0, 0, 1.5 and 2000, and "-.5" also matches. Text
  // between the numbers is ignored, so the braces are never checked.
  static const QRegularExpression number(
      QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
  double v[4];
  int n = 0;
  auto it = number.globalMatch(text);
  while (it.hasNext()) {
    const auto match = it.next();
    // A fifth match is refused before it is converted, so v never goes past its four slots.
    if (n == 4) return std::nullopt;
    bool ok = false;
    v[n++] = match.captured().toDouble(&ok);
    if (!ok) return std::nullopt;
  }
  // Too few numbers, as in "{{1, 2}, {3}}", are refused as well.
  if (n != 4) return std::nullopt;
  return Rect{v[0], v[1], v[2], v[3]};
}

// The values of a dictionary under the given keys, as object indexes; the first entry of a
// key wins, and found[i] stays as it was for a key that is missing.
Result<void> findKeys(const BinaryPropertyListView& plist, const Object& dictionary,
                      std::initializer_list<QLatin1StringView> keys, quint64* found) {
  // A binary dictionary holds its count key references first and then its values, so key i's value
  // is reference count + i. Every slot of found must start at ~0, because any other value counts
  // as already found.
  for (quint64 i = 0; i < dictionary.count; ++i) {
    auto keyRef = plist.reference(dictionary, i);
    if (!keyRef) return Failure{keyRef.error()};
    auto key = plist.object(keyRef.value());
    if (!key) return Failure{key.error()};
    // Every key must be a string, even one that no caller asked for.
    if (!key.value().isString())
      return plist.fail(dictionary.index, dictionary.offset,
                        QStringLiteral("dictionary key is not a string"));
    // which advances in step with keys, so found[which] belongs to the name at the same position.
    std::size_t which = 0;
    for (QLatin1StringView name : keys) {
      if (plist.textEquals(key.value(), name)) {
        if (found[which] == ~quint64{0}) {
          auto value = plist.reference(dictionary, dictionary.count + i);
          if (!value) return Failure{value.error()};
          found[which] = value.value();
        }
        break;
      }
      ++which;
    }
  }
  return {};
}

// The object under one key of a dictionary, if there is one.
Result<std::optional<Object>> objectForKey(const BinaryPropertyListView& plist,
                                           const Object& dictionary, QLatin1StringView key) {
  // Starts at the "not found" value that findKeys expects, so a missing key leaves it unchanged.
  quint64 index = ~quint64{0};
  if (auto found = findKeys(plist, dictionary, {key}, &index); !found)
    return Failure{found.error()};
  if (index == ~quint64{0}) return std::optional<Object>();
  auto object = plist.object(index);
  if (!object) return Failure{object.error()};
  return std::optional<Object>(object.value());
}
}  // namespace

// One bit per object: 130 objects give (130 + 63) / 64 = 3 words in each bit vector. keptAt_ holds
// one zeroed slot per object. The element budget covers the whole decode; a 1,000-byte list allows
// 8,000 list elements in total.
KeyedUnarchiver::KeyedUnarchiver(const BinaryPropertyListView& plist, const Object& objects,
                                 bool sharesData)
    : plist_(plist),
      objects_(objects),
      sharesData_(sharesData),
      seen_((objects.count + 63) / 64),
      decoding_(seen_.size()),
      keptAt_(objects.count),
      elementBudget_(kElementsPerByte * plist.size()) {}

Result<Value> KeyedUnarchiver::unarchiveObjectWithData(const QByteArray& data) {
  return unarchive(data, false, nullptr);
}

Result<Value> KeyedUnarchiver::unarchiveSharingData(const QByteArray& data) {
  return unarchive(data, true, nullptr);
}

Result<Value> KeyedUnarchiver::unarchiveReleasing(const QByteArray& data, ReleasableBytes& bytes,
                                                  Planned planned) {
  return unarchive(data, false, &bytes, planned);
}

// Shares the bytes only for runs of at least half the list. With a size of 1,001, the threshold is
// 500: a 500-byte data shares the block, and a 499-byte one is copied.
QByteArray KeyedUnarchiver::bytesOf(const Object& data) const {
  return sharesData_ && data.count >= plist_.size() / 2 ? plist_.sharedData(data)
                                                        : plist_.data(data);
}

Result<Value> KeyedUnarchiver::unarchive(const QByteArray& data, bool sharesData,
                                         ReleasableBytes* releasable, Planned planned) {
  // plist is local to this call, and the unarchiver keeps a reference to it, so neither may
  // outlive this function.
  auto opened = BinaryPropertyListView::open(data);
  if (!opened) return Failure{opened.error()};
  const BinaryPropertyListView& plist = opened.value();
  auto bad = [](const QString& what) {
    return Failure{QStringLiteral("keyed archive: %1").arg(what)};
  };
  auto archive = plist.object(plist.topObject());
  if (!archive) return Failure{archive.error()};
  if (archive.value().type != Type::Dictionary)
    return bad(QStringLiteral("root is not a dictionary"));

  // Turns a slot that findKeys left at kNone into an empty optional, so each check below covers a
  // missing key and a wrong type together.
  auto optional = [&](quint64 index) -> Result<std::optional<Object>> {
    if (index == kNone) return std::optional<Object>();
    auto object = plist.object(index);
    if (!object) return Failure{object.error()};
    return std::optional<Object>(object.value());
  };
  // The slots follow the order of the key list: 0 is $archiver, 1 is $version, 2 is $top and 3 is
  // $objects.
  quint64 found[4] = {kNone, kNone, kNone, kNone};
  if (auto keys = findKeys(plist, archive.value(),
                           {QLatin1StringView("$archiver"), QLatin1StringView("$version"),
                            QLatin1StringView("$top"), QLatin1StringView("$objects")},
                           found);
      !keys)
    return Failure{keys.error()};

  auto archiver = optional(found[0]);
  if (!archiver) return Failure{archiver.error()};
  if (!archiver.value() || !archiver.value()->isString() ||
      !plist.textEquals(*archiver.value(), QLatin1StringView("NSKeyedArchiver")))
    return bad(QStringLiteral("$archiver is not NSKeyedArchiver"));
  auto version = optional(found[1]);
  if (!version) return Failure{version.error()};
  // A writer that shares numbers across types may store it as a real.
  if (!version.value() || !version.value()->isNumber() || version.value()->number() != 100000)
    return bad(QStringLiteral("$version is not 100000"));
  auto top = optional(found[2]);
  if (!top) return Failure{top.error()};
  if (!top.value() || top.value()->type != Type::Dictionary)
    return bad(QStringLiteral("$top missing"));
  auto root = objectForKey(plist, *top.value(), QLatin1StringView("root"));
  if (!root) return Failure{root.error()};
  // The root must be a UID. Its bits give its index into $objects.
  if (!root.value() || root.value()->type != Type::Uid)
    return bad(QStringLiteral("$top has no root UID"));
  auto objects = optional(found[3]);
  if (!objects) return Failure{objects.error()};
  if (!objects.value() || objects.value()->type != Type::Array || objects.value()->count == 0)
    return bad(QStringLiteral("$objects missing or empty"));

  const quint64 rootUid = root.value()->bits;
  // UID 0 names nil, so a nil root returns a default Value without building an unarchiver. decode
  // refuses 0 everywhere else.
  if (rootUid == 0) return Value();
  KeyedUnarchiver unarchiver(plist, *objects.value(), sharesData);
  // make captures objects by value but plist by reference. A future from std::async with
  // launch::async blocks in its destructor, and the unarchiver is destroyed before plist. So the
  // planning thread is finished before plist goes away.
  if (releasable) {
    auto make = [&plist, objects = *objects.value(), rootUid, blockSize = releasable->blockSize()] {
      return ListReleasePlan::make(plist, objects, rootUid, blockSize);
    };
    // std::async throws system_error when it cannot start a thread. planBeingMade_ then stays
    // invalid, as it does for Planned::First, and the deferred future below runs make on the first
    // get.
    try {
      if (planned == Planned::Aside)
        unarchiver.planBeingMade_ = std::async(std::launch::async, make);
    } catch (const std::system_error&) {
      // No thread to be had: made first.
    }
    if (!unarchiver.planBeingMade_.valid())
      unarchiver.planBeingMade_ = std::async(std::launch::deferred, make);
    unarchiver.releasable_ = releasable;
  }
  // Depth 0 marks the root. Only there does decodeObject release blocks as array elements finish.
  return unarchiver.decode(rootUid, 0);
}

// kNames follows the order of enum Field, so a name's position is its field. Any other string gets
// 9, one past the last field, which fieldsOf skips. A key that is not a string returns -1 and is
// not cached. Cache slots are keyRef % 64, and the newest key replaces the old one, so keyRefs 5
// and 69 evict each other.
int KeyedUnarchiver::fieldOfKeyUncached(quint64 keyRef) {
  static const QLatin1StringView kNames[] = {
      QLatin1StringView("$class"),     QLatin1StringView("NS.keys"),
      QLatin1StringView("NS.objects"), QLatin1StringView("NS.string"),
      QLatin1StringView("NS.bytes"),   QLatin1StringView("NS.data"),
      QLatin1StringView("NS.time"),    QLatin1StringView("NS.special"),
      QLatin1StringView("NS.rectval")};
  auto key = plist_.object(keyRef);
  if (!key || !key.value().isString()) return -1;
  quint8 field = 0;
  while (field < std::size(kNames) && !plist_.textEquals(key.value(), kNames[field])) ++field;
  keyFields_[keyRef % keyFields_.size()] = {keyRef, field};
  return field;
}

// Reads the key again so that a read error is reported as itself. Otherwise the key was readable
// but is not a string.
Failure KeyedUnarchiver::keyFailure(const Object& object, quint64 keyRef) const {
  auto key = plist_.object(keyRef);
  if (!key) return Failure{key.error()};
  return plist_.fail(object.index, object.offset, QStringLiteral("dictionary key is not a string"));
}

Failure KeyedUnarchiver::fail(quint64 uid, const QString& what) const {
  return Failure{QStringLiteral("keyed archive: %1 (object %2)").arg(what).arg(uid)};
}

Result<Value> KeyedUnarchiver::decode(quint64 uid, int depth) {
  // The range check comes before any bit arithmetic, so seen_, decoding_ and keptAt_ are never
  // indexed past their ends.
  if (uid >= objects_.count)
    return fail(uid, QStringLiteral("UID beyond %1 objects").arg(objects_.count));
  if (uid == 0) return fail(uid, QStringLiteral("nil where a value is needed"));
  // Only an object met before can be on the path, or kept.
  const quint64 bit = quint64{1} << (uid % 64);
  const bool metBefore = seen_[uid / 64] & bit;
  if (metBefore) {
    // A bit in decoding_ means the UID is already on the current recursion path.
    if (decoding_[uid / 64] & bit) return fail(uid, QStringLiteral("object contains itself"));
    // keptAt_ holds place + 1, so 0 means nothing is kept.
    if (const quint32 at = keptAt_[uid]) return kept_[at - 1];
  }
  // The depth check comes after the kept lookup, so a kept value is returned even at a depth that
  // is too great.
  if (depth > kMaxDepth) return fail(uid, QStringLiteral("nesting deeper than %1").arg(kMaxDepth));
  auto ref = plist_.reference(objects_, uid);
  if (!ref) return Failure{ref.error()};
  auto object = plist_.object(ref.value());
  if (!object) return Failure{object.error()};
  // The bits are set before decodeObject so that nested references see this UID on the path. The
  // decoding_ bit is cleared afterwards even on failure.
  seen_[uid / 64] |= bit;
  decoding_[uid / 64] |= bit;
  auto result = decodeObject(uid, object.value(), depth);
  decoding_[uid / 64] &= ~bit;
  // An array or dictionary is one object wherever it is named; anything else met a second
  // time is kept too, so that nothing is decoded more than twice.
  if (result && (metBefore || result.value().isArray() || result.value().isDictionary())) {
    kept_.push_back(result.value());
    keptAt_[uid] = static_cast<quint32>(kept_.size());
  }
  return result;
}

// fields must start empty, because a field that is already set is skipped. Keys past the last
// field are ignored, but every key must still be a string.
Result<void> KeyedUnarchiver::fieldsOf(const Object& object, Fields& fields) {
  for (quint64 i = 0; i < object.count; ++i) {
    auto keyRef = plist_.reference(object, i);
    if (!keyRef) return Failure{keyRef.error()};
    const int field = fieldOfKey(keyRef.value());
    if (field < 0) return keyFailure(object, keyRef.value());
    // The first entry of a key wins.
    if (static_cast<std::size_t>(field) >= fields.size() || fields[field]) continue;
    auto valueRef = plist_.reference(object, object.count + i);
    if (!valueRef) return Failure{valueRef.error()};
    auto value = plist_.object(valueRef.value());
    if (!value) return Failure{value.error()};
    fields[field] = value.value();
  }
  return {};
}

// Used only in error messages. Any read failure gives an empty name.
QString KeyedUnarchiver::className(const Fields& fields) const {
  // Only named once classOf has accepted the record.
  auto ref = plist_.reference(objects_, fields[kClass]->bits);
  if (!ref) return {};
  auto record = plist_.object(ref.value());
  if (!record) return {};
  auto name = objectForKey(plist_, record.value(), QLatin1StringView("$classname"));
  if (!name || !name.value()) return {};
  auto text = plist_.string(*name.value());
  return text ? text.take() : QString();
}

Result<KeyedUnarchiver::Class> KeyedUnarchiver::classOf(quint64 uid, const Fields& fields) {
  const std::optional<Object>& cls = fields[kClass];
  if (!cls || cls->type != Type::Uid) return fail(uid, QStringLiteral("$class is not a UID"));
  // The cache is keyed by the plist index of the $class UID object, not by the record's UID, in 16
  // slots taken as index % 16. A hit skips the record lookup and any range check.
  ClassEntry& cached = classes_[cls->index % classes_.size()];
  if (cached.index == cls->index) return cached.cls;
  const quint64 recordUid = cls->bits;
  if (recordUid >= objects_.count)
    return fail(
        uid, QStringLiteral("$class UID %1 beyond %2 objects").arg(recordUid).arg(objects_.count));
  auto ref = plist_.reference(objects_, recordUid);
  if (!ref) return Failure{ref.error()};
  auto record = plist_.object(ref.value());
  if (!record) return Failure{record.error()};
  std::optional<Object> name;
  // A record that is not a dictionary leaves name empty, so it fails as "no $classname".
  if (record.value().type == Type::Dictionary) {
    auto found = objectForKey(plist_, record.value(), QLatin1StringView("$classname"));
    if (!found) return Failure{found.error()};
    name = found.value();
  }
  if (!name || !name->isString())
    return fail(uid, QStringLiteral("class record %1 has no $classname").arg(recordUid));
  static const std::pair<const char*, Class> kKnown[] = {
      {"NSArray", Class::Array},
      {"NSMutableArray", Class::MutableArray},
      {"NSDictionary", Class::Dictionary},
      {"NSMutableDictionary", Class::MutableDictionary},
      {"NSString", Class::String},
      {"NSMutableString", Class::MutableString},
      {"NSData", Class::Data},
      {"NSMutableData", Class::MutableData},
      {"NSDate", Class::Date},
      {"NSNull", Class::Null},
      {"NSValue", Class::Value},
  };
  Class found = Class::Other;
  // There is no break, but the names are distinct, so at most one entry matches.
  for (const auto& [text, kind] : kKnown)
    if (plist_.textEquals(*name, QLatin1StringView(text))) found = kind;
  cached = {cls->index, found};
  return found;
}

// Only checks that the field is an array. decodeList checks that each element is a UID.
Result<KeyedUnarchiver::Object> KeyedUnarchiver::list(quint64 uid,
                                                      const std::optional<Object>& field,
                                                      const char* key) const {
  if (!field || field->type != Type::Array)
    return fail(uid, QStringLiteral("%1 is not an array").arg(QLatin1String(key)));
  return *field;
}

// Scans the four recent lists, comparing counts and then names in order. A new list takes the next
// slot round-robin. A list with duplicate names is neither stored nor returned, so the caller
// falls back to building the dictionary with setValue.
DictionaryKeysRef KeyedUnarchiver::sharedKeys(const std::vector<QString>& names) {
  for (const DictionaryKeysRef& keys : recentKeys_)
    if (keys && keys->count() == static_cast<qsizetype>(names.size()) &&
        std::equal(names.begin(), names.end(), keys->begin()))
      return keys;
  auto keys = std::make_shared<const DictionaryKeys>(names);
  if (keys->hasDuplicates()) return {};
  recentKeys_[nextRecentKeys_++ % recentKeys_.size()] = keys;
  return keys;
}

// Clears uids first. On the first element that is not a UID it returns false and leaves uids
// partly filled.
bool KeyedUnarchiver::uidsOf(const Object& list, std::vector<quint64>& uids) const {
  uids.clear();
  for (quint64 i = 0; i < list.count; ++i) {
    auto item = plist_.uidAt(list, i);
    if (!item) return false;
    uids.push_back(*item);
  }
  return true;
}

template <typename Take>
Result<void> KeyedUnarchiver::decodeList(quint64 uid, const Object& list, const char* key,
                                         int depth, Take take) {
  // The whole list is charged before any element is decoded, and nested lists draw on the same
  // budget. Example: with a budget of 8,000, a 5,000-element list leaves 3,000, and a second
  // 5,000-element list then fails.
  if (list.count > elementBudget_)
    return fail(
        uid, QStringLiteral("more elements than %1 a byte of the archive").arg(kElementsPerByte));
  elementBudget_ -= list.count;
  for (quint64 i = 0; i < list.count; ++i) {
    auto item = plist_.uidAt(list, i);
    if (!item) {
      // Only to say why it is not one.
      auto ref = plist_.reference(list, i);
      // A read error of the reference or the object takes precedence over the non-UID message.
      if (!ref) return Failure{ref.error()};
      auto object = plist_.object(ref.value());
      if (!object) return Failure{object.error()};
      return fail(uid, QStringLiteral("%1 holds a non-UID").arg(QLatin1String(key)));
    }
    auto v = decode(*item, depth + 1);
    if (!v) return Failure{v.error()};
    // A failure from take stops the list at that element.
    if (auto taken = take(i, v.value()); !taken) return taken;
  }
  return {};
}

void KeyedUnarchiver::letGoAfter(quint64 element, quint64 count) {
  // Waited for a quarter of the way in: a plan late on a busy machine would leave the whole
  // plaintext beside most of the records.
  if (planBeingMade_.valid() &&
      (4 * (element + 1) >= count ||
       planBeingMade_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout))
    releasePlan_ = planBeingMade_.get();
  if (releasePlan_)
    releasePlan_->elementDone(element, [&](quint64 block) { releasable_->releaseBlock(block); });
}

// Plain property-list values become Values directly. Only a dictionary is an archived object with
// a $class.
Result<Value> KeyedUnarchiver::decodeObject(quint64 uid, const Object& object, int depth) {
  switch (object.type) {
    case Type::AsciiString:
    case Type::Utf16String: {
      auto text = plist_.string(object);
      if (!text) return Failure{text.error()};
      return Value(text.take());
    }
    case Type::Integer:
      return object.isUnsigned ? Value::unsignedInteger(object.bits)
                               : Value::integer(static_cast<qint64>(object.bits));
    case Type::Real:
      return Value::real(object.real());
    case Type::Boolean:
      return Value::boolean(object.bits != 0);
    case Type::Date:
      return Value(Date{object.real()});
    case Type::Data:
      return Value::data(bytesOf(object));
    case Type::Dictionary:
      break;
    default:
      return fail(uid, QStringLiteral("unexpected object kind in $objects"));
  }

  // Filled in place: handing them back in a Result copied them twice (6 of a 10,000-record
  // vault's 293 million instructions).
  Fields fields;
  // A fresh Fields per object, as fieldsOf requires.
  if (auto found = fieldsOf(object, fields); !found) return Failure{found.error()};
  auto known = classOf(uid, fields);
  if (!known) return Failure{known.error()};
  const Class cls = known.value();
  // A field's value, when it is there and of the given type.
  auto field = [&](Field f, auto accepts) -> std::optional<Object> {
    if (!fields[f] || !accepts(*fields[f])) return std::nullopt;
    return fields[f];
  };
  auto isData = [](const Object& o) { return o.type == Type::Data; };
  auto isString = [](const Object& o) { return o.isString(); };
  auto isNumber = [](const Object& o) { return o.isNumber(); };

  if (cls == Class::Array || cls == Class::MutableArray) {
    auto objects = list(uid, fields[kObjects], "NS.objects");
    if (!objects) return Failure{objects.error()};
    std::vector<Value> values;
    values.reserve(objects.value().count);
    // Only the root array releases blocks; nested arrays do not.
    const bool releasing = depth == 0 && releasable_;
    auto decoded = decodeList(uid, objects.value(), "NS.objects", depth, [&](quint64 i, Value& v) {
      values.push_back(std::move(v));
      if (releasing) letGoAfter(i, objects.value().count);
      return Result<void>();
    });
    if (!decoded) return Failure{decoded.error()};
    return Value(Array::create(std::move(values), cls == Class::MutableArray));
  }
  if (cls == Class::Dictionary || cls == Class::MutableDictionary) {
    auto keys = list(uid, fields[kKeys], "NS.keys");
    auto objects = list(uid, fields[kObjects], "NS.objects");
    // A failure to read either list gives the same message as a length mismatch.
    if (!keys || !objects || keys.value().count != objects.value().count)
      return fail(uid, QStringLiteral("NS.keys and NS.objects are not arrays of one length"));
    std::vector<QString> names;
    // The same key objects as the last dictionary decode to the same keys. A writer that
    // stores each UID once gives every record the same reference bytes, compared without
    // reading the UIDs (8 of a 10,000-record vault's 141 million decoding instructions).
    DictionaryKeysRef shared;
    // Equal raw reference bytes mean the same key objects as last time, found without reading any
    // UIDs.
    const QByteArrayView keyReferences = plist_.referenceBytes(keys.value());
    const bool sameReferences = lastKeys_ && keyReferences == lastKeyReferences_;
    // The UIDs are read only when the bytes differ. keyUids_ is a reused buffer.
    const bool readUids = !sameReferences && uidsOf(keys.value(), keyUids_);
    // The shared path charges the budget just as decodeList would. When the budget is too small,
    // it takes the else branch, where decodeList fails.
    if ((sameReferences || (readUids && lastKeys_ && keyUids_ == lastKeyUids_)) &&
        keys.value().count <= elementBudget_) {
      elementBudget_ -= keys.value().count;
      shared = lastKeys_;
    } else {
      names.reserve(keys.value().count);
      // Keys go through decode, so cycle checks and the kept cache apply to them too.
      auto named = decodeList(uid, keys.value(), "NS.keys", depth, [&](quint64 i, const Value& v) {
        const QString* name = v.stringPointer();
        if (!name)
          return Result<void>(
              fail(uid, QStringLiteral("dictionary key %1 is not a string").arg(i)));
        names.push_back(*name);
        return Result<void>();
      });
      if (!named) return Failure{named.error()};
      // Before the values: their dictionaries use keyUids_ too.
      shared = sharedKeys(names);
      // Recorded as the last keys only when every key was a UID and no name repeats.
      if (shared && readUids) {
        // Swapped instead of copied. The stale contents left in keyUids_ are cleared by the next
        // uidsOf.
        std::swap(lastKeyUids_, keyUids_);
        lastKeys_ = shared;
        lastKeyReferences_ = keyReferences.toByteArray();
      }
    }
    std::vector<Value> values;
    // Room for one key more: a record gains its category link as the vault unlocks. Growing
    // each of 100,000 records there instead left their old value lists as holes the heap
    // kept, 46 MB of the unlocked window's 198.
    values.reserve(objects.value().count + 1);
    bool allPresent = true;
    auto decoded = decodeList(uid, objects.value(), "NS.objects", depth, [&](quint64, Value& v) {
      allPresent = allPresent && !v.isAbsent();
      values.push_back(std::move(v));
      return Result<void>();
    });
    if (!decoded) return Failure{decoded.error()};
    const bool isMutable = cls == Class::MutableDictionary;
    // The fast path needs shared keys and no absent value.
    if (allPresent && shared)
      return Value(Dictionary::create(std::move(shared), std::move(values), isMutable));
    // names is empty when the keys were matched without decoding, so it is filled from the shared
    // list.
    if (names.empty() && shared) names.assign(shared->begin(), shared->end());
    // Keys given twice or values of nil: the dictionary as setting each in turn makes it.
    auto dictionary = Dictionary::create(isMutable);
    for (std::size_t i = 0; i < names.size(); ++i)
      dictionary->setValue(names[i], std::move(values[i]));
    return Value(std::move(dictionary));
  }
  if (cls == Class::String || cls == Class::MutableString) {
    QString text;
    // NS.string is preferred. NS.bytes is read as UTF-8, and its bytes are always copied rather
    // than shared.
    if (auto s = field(kString, isString)) {
      auto read = plist_.string(*s);
      if (!read) return Failure{read.error()};
      text = read.take();
    } else if (auto b = field(kBytes, isData)) {
      text = QString::fromUtf8(plist_.data(*b));
    } else {
      return fail(uid, QStringLiteral("%1 without NS.string").arg(className(fields)));
    }
    return cls == Class::MutableString ? Value::mutableString(std::move(text))
                                       : Value(std::move(text));
  }
  if (cls == Class::Data || cls == Class::MutableData) {
    // NS.data is preferred and NS.bytes is the fallback. Both go through bytesOf, so a large run
    // may be shared.
    auto d = field(kData, isData);
    if (!d) d = field(kBytes, isData);
    if (!d) return fail(uid, QStringLiteral("%1 without NS.data").arg(className(fields)));
    return Value::data(bytesOf(*d), cls == Class::MutableData);
  }
  if (cls == Class::Date) {
    // NS.time may be an integer or a real.
    auto t = field(kTime, isNumber);
    if (!t) return fail(uid, QStringLiteral("NSDate without a numeric NS.time"));
    return Value(Date{t->number()});
  }
  if (cls == Class::Null) return Value::null();
  if (cls == Class::Value) {
    auto special = field(kSpecial, isNumber);
    if (!special) return fail(uid, QStringLiteral("NSValue without NS.special"));
    // Only kind 3 is read, and it is read as a rectangle from NS.rectval.
    if (special->number() != 3)
      return fail(uid, QStringLiteral("unsupported NSValue kind %1").arg(special->number()));
    const std::optional<Object>& rect = fields[kRectval];
    std::optional<Object> text = rect;
    // NS.rectval may hold the string inline or a UID that names it. The target is read directly,
    // not through decode, so it gets no cycle or kept bookkeeping.
    if (rect && rect->type == Type::Uid) {
      if (rect->bits >= objects_.count)
        return fail(uid, QStringLiteral("NS.rectval UID beyond the objects"));
      auto ref = plist_.reference(objects_, rect->bits);
      if (!ref) return Failure{ref.error()};
      auto target = plist_.object(ref.value());
      if (!target) return Failure{target.error()};
      text = target.value();
    }
    if (!text || !text->isString()) return fail(uid, QStringLiteral("NS.rectval is not a string"));
    auto read = plist_.string(*text);
    if (!read) return Failure{read.error()};
    auto r = parseRect(read.value());
    if (!r)
      return fail(uid, QStringLiteral("NS.rectval \"%1\" is not a rectangle").arg(read.value()));
    return Value(*r);
  }
  // Reached for Class::Other, that is, any class record this reader does not know.
  return fail(uid, QStringLiteral("unsupported class %1").arg(className(fields)));
}
