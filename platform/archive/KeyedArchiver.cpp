#include "platform/archive/KeyedArchiver.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/Array.h"
#include "platform/Dictionary.h"
#include "platform/archive/BinaryPropertyListBytes.h"

namespace {
// Each class's name and its superclasses, in ClassName order.
constexpr const char* kClassChains[][3] = {
    {"NSMutableString", "NSString", "NSObject"},
    {"NSMutableData", "NSData", "NSObject"},
    {"NSValue", "NSObject"},
    {"NSNull", "NSObject"},
    {"NSDate", "NSObject"},
    {"NSArray", "NSObject"},
    {"NSMutableArray", "NSArray", "NSObject"},
    {"NSDictionary", "NSObject"},
    {"NSMutableDictionary", "NSDictionary", "NSObject"},
};

// Shortest text that reads back as the same double; integral values have no decimal point.
QString rectNumber(double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); }

QString keyText(int which) {
  static const char* const kTexts[] = {
      "$version",  "$archiver", "$top",       "$objects",   "root",
      "$class",    "$classes",  "$classname", "NS.keys",    "NS.objects",
      "NS.string", "NS.time",   "NS.data",    "NS.rectval", "NS.special",
  };
  return QString::fromLatin1(kTexts[which]);
}
}  // namespace

KeyedArchiver::KeyedArchiver(ElementForm* form) : form_(form) {
  add(Shape::String, internMade(QStringLiteral("$null")));
}

Result<QByteArray> KeyedArchiver::archivedDataWithRootObject(const Value& root, ElementForm* form) {
  KeyedArchiver archiver(form);
  auto top = archiver.encode(root, 0);
  if (!top) return Failure{top.error()};
  // A block's room past the end, so a cipher can pad the bytes where they are.
  auto bytes = archiver.write(top.value(), std::numeric_limits<qsizetype>::max(), 16);
  if (!bytes) return Failure{bytes.error()};
  return bytes.value().takeFirst();
}

Result<QByteArrayList> KeyedArchiver::archivedPiecesWithRootObject(const Value& root,
                                                                   qsizetype apartSize) {
  KeyedArchiver archiver(nullptr);
  auto top = archiver.encode(root, 0);
  if (!top) return Failure{top.error()};
  return archiver.write(top.value(), std::max<qsizetype>(apartSize, 1), 0);
}

quint32 KeyedArchiver::add(Shape shape, quint64 bits, quint32 count) {
  objects_.push_back(Object{bits, count, shape});
  return static_cast<quint32>(objects_.size() - 1);
}

quint32 KeyedArchiver::addData(Shape shape, const QByteArray& data) {
  data_.push_back(data);
  return add(shape, data_.size() - 1);
}

quint32 KeyedArchiver::intern(QStringView text) {
  bool ascii = false;
  const quint64 hash = textHash(text, &ascii);
  return intern(text, hash, ascii);
}

quint32 KeyedArchiver::intern(QStringView text, quint64 hash, bool ascii) {
  const auto [id, added] =
      textIds_.findOrAdd(static_cast<quint32>(hash), static_cast<quint32>(texts_.size()),
                         [&](quint32 known) { return texts_[known] == text; });
  if (added) {
    texts_.push_back(text);
    asciiTexts_.push_back(ascii);
    stringUids_.push_back(0);
  }
  return id;
}

quint32 KeyedArchiver::internMade(QString text) {
  const std::size_t known = texts_.size();
  const quint32 id = intern(text);
  if (texts_.size() != known) {
    // Moving a QString keeps its characters where they are, so the view stays valid.
    madeTexts_.push_back(std::move(text));
    texts_.back() = madeTexts_.back();
  }
  return id;
}

quint32 KeyedArchiver::textOf(const QString& string) {
  const HashedText& hashed = hashedTexts_[slotOf(string.constData(), 7)];
  bool ascii = false;
  const quint64 hash = hashed.characters == string.constData() && hashed.size == string.size()
                           ? (ascii = hashed.ascii, hashed.hash)
                           : textHash(string, &ascii);
  return intern(string, hash, ascii);
}

quint32 KeyedArchiver::keyTextOf(const QString& string) {
  // Characters and size name the text while the archived value lives: it is not changed.
  RecentText& recent = recentTexts_[slotOf(string.constData(), 8)];
  if (recent.characters != string.constData() || recent.size != string.size())
    recent = RecentText{string.constData(), string.size(), textOf(string)};
  return recent.text;
}

quint32 KeyedArchiver::encodeString(quint32 text) {
  if (stringUids_[text] == 0) stringUids_[text] = add(Shape::String, text);
  return stringUids_[text];
}

quint32 KeyedArchiver::classRecord(ClassName name) {
  quint32& uid = classes_[static_cast<std::size_t>(name)];
  if (uid == 0) uid = add(Shape::ClassRecord, static_cast<quint64>(name));
  return uid;
}

void KeyedArchiver::setClass(quint32 uid, ClassName name) {
  classRecord(name);
  objects_[uid].className = name;
}

Result<quint32> KeyedArchiver::encode(const Value& value, int depth) {
  if (depth > kMaxDepth)
    return Failure{QStringLiteral("keyed archive: nesting deeper than %1").arg(kMaxDepth)};
  switch (value.type()) {
    case Value::Type::Absent:
      return Failure{QStringLiteral("keyed archive: an absent value cannot be archived")};
    case Value::Type::String: {
      const quint32 text = textOf(*value.stringPointer());
      if (!value.isMutable()) return encodeString(text);
      // The class record follows the object's children, as the macOS archiver numbers them.
      const quint32 uid = add(Shape::MutableString, text);
      setClass(uid, ClassName::MutableString);
      return uid;
    }
    case Value::Type::Null:
    case Value::Type::Integer:
    case Value::Type::Unsigned:
    case Value::Type::Double:
    case Value::Type::Boolean:
    case Value::Type::Date:
      return encodeScalar(value);
    case Value::Type::Data: {
      if (!value.isMutable()) return addData(Shape::Data, value.toData());
      const quint32 uid = addData(Shape::MutableData, value.toData());
      setClass(uid, ClassName::MutableData);
      return uid;
    }
    case Value::Type::Rect: {
      const Rect r = value.toRect();
      if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
          !std::isfinite(r.height))
        return Failure{QStringLiteral("keyed archive: a rectangle with a non-finite number")};
      const quint32 uid = add(Shape::RectValue);
      // A text made here, so not looked up by where its characters live.
      const quint32 text = encodeString(internMade(
          QStringLiteral("{{%1, %2}, {%3, %4}}")
              .arg(rectNumber(r.x), rectNumber(r.y), rectNumber(r.width), rectNumber(r.height))));
      objects_[uid].bits = text;
      setClass(uid, ClassName::Value);
      return uid;
    }
    case Value::Type::Array:
    case Value::Type::Dictionary:
      return encodeContainer(value, depth);
  }
  return Failure{QStringLiteral("keyed archive: unknown value kind")};
}

Result<quint32> KeyedArchiver::encodeScalar(const Value& value) {
  // Equal scalars are archived once; each kind has its own table, keyed by the value's bits.
  FlatIndex<quint32>* table = nullptr;
  quint32* slot = nullptr;
  quint64 bits = 0;
  Object object;
  switch (value.type()) {
    case Value::Type::Null:
      slot = &null_;
      object.shape = Shape::Null;
      break;
    case Value::Type::Boolean:
      slot = &booleans_[value.toBool() ? 1 : 0];
      object.shape = Shape::Boolean;
      bits = value.toBool() ? 1 : 0;
      break;
    case Value::Type::Integer:
      table = &integers_;
      object.shape = Shape::Integer;
      bits = static_cast<quint64>(value.toInteger());
      break;
    case Value::Type::Unsigned:
      table = &unsignedIntegers_;
      object.shape = Shape::Unsigned;
      bits = value.toUnsigned();
      break;
    case Value::Type::Double:
      table = &reals_;
      object.shape = Shape::Real;
      bits = std::bit_cast<quint64>(value.toDouble());
      break;
    default:
      table = &dates_;
      object.shape = Shape::Date;
      bits = std::bit_cast<quint64>(value.toDate().sinceReferenceDate);
      break;
  }
  if (slot && *slot != 0) return *slot;
  if (table) {
    const auto [known, added] = table->findOrAdd(bits, static_cast<quint32>(objects_.size()));
    if (!added) return known;
  }
  const Shape shape = object.shape;
  const quint32 uid = add(shape, bits);
  if (shape == Shape::Null || shape == Shape::Date) {
    setClass(uid, shape == Shape::Null ? ClassName::Null : ClassName::Date);
  }
  if (slot) *slot = uid;
  return uid;
}

Result<quint32> KeyedArchiver::encodeContainer(const Value& value, int depth) {
  const void* identity = value.isArray() ? static_cast<const void*>(value.toArray().get())
                                         : static_cast<const void*>(value.dictionaryPointer());
  const auto [known, added] = containers_.findOrAdd(reinterpret_cast<quintptr>(identity),
                                                    static_cast<quint32>(objects_.size()));
  if (!added) {
    if (objects_[known].className == ClassName::Count)
      return Failure{QStringLiteral("keyed archive: a container contains itself")};
    return known;
  }
  const quint32 uid = add(Shape::Array);

  // Element UIDs are filled in place; the pool may grow while children are archived.
  auto encodeAll = [&](const auto& values, auto valueOf, std::size_t first,
                       auto beforeEach) -> QString {
    std::size_t i = 0;
    for (const auto& element : values) {
      beforeEach(i);
      const Value& v = valueOf(element);
      if (v.isAbsent()) return QStringLiteral("keyed archive: an absent value in an array");
      auto child = encode(v, depth + 1);
      if (!child) return child.error();
      elementUids_[first + i++] = child.value();
    }
    return {};
  };
  const auto nothingAhead = [](std::size_t) {};

  ClassName className;
  Object object;
  if (const Array* array = value.isArray() ? value.toArray().get() : nullptr) {
    if (depth == 0) reserveFor(array->values());
    const std::size_t n = array->values().size();
    const std::size_t first = elementUids_.size();
    elementUids_.resize(first + n);
    if (QString error = encodeAll(
            array->values(), [](const Value& v) -> const Value& { return v; }, first,
            [&](std::size_t i) { prefetchAhead(array->values(), i); });
        !error.isEmpty())
      return Failure{error};
    object = Object{first, static_cast<quint32>(n), Shape::Array};
    className = array->isMutable() ? ClassName::MutableArray : ClassName::Array;
  } else {
    const Dictionary& dictionary = *value.dictionaryPointer();
    Value given;
    const ElementForm::Shape* shape =
        form_ && depth == 1 ? form_->shapeOf(dictionary, given) : nullptr;
    // Texts are viewed where they lie and containers known by address until the end: a given
    // value of either kind is kept that long.
    const Value& givenValue = given.type() == Value::Type::String ||
                                      given.type() == Value::Type::Array ||
                                      given.type() == Value::Type::Dictionary
                                  ? keptGivens_.emplace_back(std::move(given))
                                  : given;
    const DictionaryKeys& keys = shape ? *shape->keys : *dictionary.keyList();
    const auto n = static_cast<std::size_t>(keys.count());
    const std::size_t first = elementUids_.size();
    elementUids_.resize(first + 2 * n);
    if (&keys != lastKeys_ || n != lastKeyUids_.size()) {
      lastKeyUids_.resize(n);
      for (std::size_t i = 0; i < n; ++i)
        lastKeyUids_[i] = encodeString(keyTextOf(keys.at(static_cast<qsizetype>(i))));
      lastKeys_ = &keys;
    }
    std::copy(lastKeyUids_.begin(), lastKeyUids_.end(),
              elementUids_.begin() + static_cast<std::ptrdiff_t>(first));
    const QString error =
        shape
            ? encodeAll(
                  shape->sources,
                  [&](qsizetype source) -> const Value& {
                    return source == ElementForm::kGiven ? givenValue : dictionary.valueAt(source);
                  },
                  first + n, nothingAhead)
            : encodeAll(
                  dictionary.values(), [](const Value& v) -> const Value& { return v; }, first + n,
                  nothingAhead);
    if (!error.isEmpty()) return Failure{error};
    object = Object{first, static_cast<quint32>(n), Shape::Dictionary};
    className = dictionary.isMutable() ? ClassName::MutableDictionary : ClassName::Dictionary;
  }
  objects_[uid] = object;
  setClass(uid, className);
  return uid;
}

void KeyedArchiver::reserveFor(const std::vector<Value>& list) {
  if (list.empty()) return;
  // The fewest of a few: one odd dictionary must not make the room huge; too little only
  // means growing.
  std::size_t texts = SIZE_MAX, dates = SIZE_MAX, values = SIZE_MAX;
  for (const std::size_t at : {std::size_t{0}, list.size() / 2, list.size() - 1}) {
    const Dictionary* sample = list[at].dictionaryPointer();
    if (!sample) return;
    values = std::min(values, sample->values().size());
    std::size_t sampleTexts = 0, sampleDates = 0;
    for (const Value& v : sample->values()) {
      sampleTexts += v.stringPointer() != nullptr;
      sampleDates += v.type() == Value::Type::Date;
    }
    texts = std::min(texts, sampleTexts);
    dates = std::min(dates, sampleDates);
  }
  textIds_.reserve(texts_.size() + texts * list.size());
  // Each element, its new texts and dates are an object each, and its keys and values a UID
  // each: grown a doubling at a time, these would be copied into fresh memory again and again
  // (8k page faults more in a save of 100k records, about 5% of its time).
  objects_.reserve(objects_.size() + (1 + texts + dates) * list.size());
  elementUids_.reserve(elementUids_.size() + 2 * values * list.size());
  texts_.reserve(texts_.size() + texts * list.size());
  asciiTexts_.reserve(texts_.capacity());
  stringUids_.reserve(texts_.capacity());
  dates_.reserve(dates * list.size());
  containers_.reserve(list.size() + 1);
}

void KeyedArchiver::prefetchAhead(const std::vector<Value>& list, std::size_t i) {
  // Each stage reads only what the stage before brought in, kStep elements earlier: the
  // dictionary, then its values, then their texts, then the table slots they will take.
  constexpr std::size_t kStep = 4;
  const auto dictionaryAt = [&](std::size_t stage) -> const Dictionary* {
    const std::size_t at = i + stage * kStep;
    return at < list.size() ? list[at].dictionaryPointer() : nullptr;
  };
  if (const Dictionary* d = dictionaryAt(4)) __builtin_prefetch(d);
  if (const Dictionary* d = dictionaryAt(3)) {
    const auto* bytes = reinterpret_cast<const char*>(d->values().data());
    const std::size_t size = d->values().size() * sizeof(Value);
    for (std::size_t line = 0; line < size; line += 64) __builtin_prefetch(bytes + line);
  }
  if (const Dictionary* d = dictionaryAt(2))
    for (const Value& v : d->values())
      if (const QString* text = v.stringPointer()) __builtin_prefetch(text->constData());
  if (const Dictionary* d = dictionaryAt(1)) {
    containers_.prefetch(reinterpret_cast<quintptr>(d));
    for (const Value& v : d->values()) {
      if (const QString* text = v.stringPointer()) {
        HashedText& hashed = hashedTexts_[slotOf(text->constData(), 7)];
        hashed = HashedText{text->constData(), text->size(), 0, false};
        hashed.hash = textHash(*text, &hashed.ascii);
        textIds_.prefetch(static_cast<quint32>(hashed.hash));
      } else if (v.type() == Value::Type::Date) {
        dates_.prefetch(std::bit_cast<quint64>(v.toDate().sinceReferenceDate));
      }
    }
  }
}

namespace {
using namespace BinaryPropertyListBytes;

// The first run of a Numbering: counts the file's objects, their bytes but for references,
// and the references, whose width is known only once every object is counted.
class SizingSink {
 public:
  struct Container {
    quint64 entry;
  };
  // The references it is given are not kept: the objects' numbers need not be either.
  static constexpr bool kNumbers = false;
  explicit SizingSink(qsizetype apartSize) : apartSize_(apartSize) {}

  quint64 string(QStringView s, bool ascii) {
    return add(stringSize(static_cast<quint64>(s.size()), ascii));
  }
  quint64 integer(qint64 value, bool isUnsigned) { return add(integerSize(value, isUnsigned)); }
  quint64 real(quint64) { return add(9); }
  quint64 boolean(bool) { return add(1); }
  quint64 uid(quint64 value) { return add(1 + bytesFor(value)); }
  quint64 data(const QByteArray& d) {
    const auto n = static_cast<quint64>(d.size());
    if (d.size() >= apartSize_) apartBytes_ += n;
    return add(markerSize(n) + n);
  }
  Container container(int, quint64 count, quint64 references) {
    const quint64 entry = add(markerSize(count));
    references_ += references;
    lastReferences_ = references;
    return {entry};
  }
  void setReference(Container, quint64, quint64) {}
  quint64 next() const { return entries_; }

  // Where everything goes, as the writer of the object table lays it out.
  struct Layout {
    quint64 count = 0;
    int refSize = 1;
    int offsetSize = 1;
    quint64 tableOffset = 0;
    quint64 apartBytes = 0;
    // The bytes of every piece but the data kept apart, one after the other.
    qsizetype ownSize = 0;
  };
  Layout layout() const {
    Layout l;
    l.count = entries_;
    l.refSize = bytesFor(entries_ - 1);
    l.tableOffset = 8 + bytes_ + references_ * static_cast<quint64>(l.refSize);
    l.offsetSize = bytesFor(l.tableOffset - lastBytes_ - lastReferences_ * l.refSize);
    l.apartBytes = apartBytes_;
    l.ownSize = static_cast<qsizetype>(l.tableOffset - apartBytes_ + entries_ * l.offsetSize + 32);
    return l;
  }

 private:
  quint64 add(quint64 bytes) {
    bytes_ += bytes;
    lastBytes_ = bytes;
    lastReferences_ = 0;
    return entries_++;
  }

  qsizetype apartSize_;
  quint64 entries_ = 0;
  quint64 bytes_ = 0;
  quint64 references_ = 0;
  quint64 lastBytes_ = 0;
  quint64 lastReferences_ = 0;
  quint64 apartBytes_ = 0;
};

// The second run: writes each object where the first run's counts put it, its offset in the
// table after the objects and a container's references into the room left after its marker,
// as its children are numbered.
class WritingSink {
 public:
  struct Container {
    quint64 entry;
    char* references;
  };
  static constexpr bool kNumbers = true;
  WritingSink(char* base, const SizingSink::Layout& layout, qsizetype apartSize)
      : base_(base),
        sink_(base + 8),
        offsets_(base + (layout.tableOffset - layout.apartBytes)),
        refSize_(layout.refSize),
        offsetSize_(layout.offsetSize),
        apartSize_(apartSize) {}

  quint64 string(QStringView s, bool ascii) {
    const quint64 entry = begin();
    writeString(sink_, s, ascii);
    return entry;
  }
  quint64 integer(qint64 value, bool isUnsigned) {
    const quint64 entry = begin();
    writeInteger(sink_, value, isUnsigned);
    return entry;
  }
  quint64 real(quint64 bits) {
    const quint64 entry = begin();
    sink_.byte(0x23);
    sink_.bigEndian(bits, 8);
    return entry;
  }
  quint64 boolean(bool value) {
    const quint64 entry = begin();
    sink_.byte(value ? 0x09 : 0x08);
    return entry;
  }
  quint64 uid(quint64 value) {
    const quint64 entry = begin();
    writeUid(sink_, value);
    return entry;
  }
  quint64 data(const QByteArray& d) {
    const quint64 entry = begin();
    writeMarker(sink_, 0x4, static_cast<quint64>(d.size()));
    if (d.size() >= apartSize_) {
      cuts_.emplace_back(sink_.at() - base_, &d);
      apartSoFar_ += static_cast<quint64>(d.size());
    } else {
      sink_.bytes(d.constData(), d.size());
    }
    return entry;
  }
  Container container(int type, quint64 count, quint64 references) {
    const quint64 entry = begin();
    writeMarker(sink_, type, count);
    char* at = sink_.at();
    sink_.skip(static_cast<qsizetype>(references) * refSize_);
    return {entry, at};
  }
  void setReference(const Container& c, quint64 position, quint64 entry) {
    ByteSink(c.references + position * refSize_).bigEndian(entry, refSize_);
  }
  quint64 next() const { return entries_; }

  char* objectsEnd() const { return sink_.at(); }
  ByteSink& offsets() { return offsets_; }
  // Where each piece kept apart goes in the bytes, with the piece.
  const std::vector<std::pair<qsizetype, const QByteArray*>>& cuts() const { return cuts_; }

 private:
  quint64 begin() {
    offsets_.bigEndian(static_cast<quint64>(sink_.at() - base_) + apartSoFar_, offsetSize_);
    return entries_++;
  }

  char* base_;
  ByteSink sink_;
  ByteSink offsets_;
  int refSize_;
  int offsetSize_;
  qsizetype apartSize_;
  quint64 apartSoFar_ = 0;
  quint64 entries_ = 0;
  std::vector<std::pair<qsizetype, const QByteArray*>> cuts_;
};
}  // namespace

// Objects are numbered as the general writer numbers the same property list: depth first, a
// container before its children, a dictionary's keys before its values, and equal strings,
// numbers, data and UIDs once, where first reached.
template <typename Sink>
class KeyedArchiver::Numbering {
 public:
  Numbering(KeyedArchiver& archiver, Sink& sink) : a_(archiver), sink_(sink) {
    if constexpr (Sink::kNumbers) {
      a_.textEntries_.assign(a_.texts_.size(), 0);
      a_.uidEntries_.assign(a_.objects_.size(), 0);
    } else {
      textsSeen_.assign((a_.texts_.size() + 63) / 64, 0);
      uidsSeen_.assign((a_.objects_.size() + 63) / 64, 0);
    }
    a_.integerEntries_ = {};
    a_.unsignedEntries_ = {};
    a_.realEntries_ = {};
  }

  void run(quint32 top) {
    const auto root = sink_.container(0xD, 4, 8);
    sink_.setReference(root, 0, key(Key::Version));
    sink_.setReference(root, 1, key(Key::Archiver));
    sink_.setReference(root, 2, key(Key::Top));
    sink_.setReference(root, 3, key(Key::Objects));
    sink_.setReference(root, 4, integer(100000, false));
    sink_.setReference(root, 5, text(a_.archiverName_));
    const auto topEntry = sink_.container(0xD, 1, 2);
    sink_.setReference(root, 6, topEntry.entry);
    sink_.setReference(topEntry, 0, key(Key::Root));
    sink_.setReference(topEntry, 1, uid(top));
    const std::vector<Object>& objects = a_.objects_;
    const auto list = sink_.container(0xA, objects.size(), objects.size());
    sink_.setReference(root, 7, list.entry);
    // Strings' characters lie all over the heap: ask for those a few objects ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (i + kAhead < objects.size() && objects[i + kAhead].shape == Shape::String)
        __builtin_prefetch(a_.texts_[objects[i + kAhead].bits].utf16());
      sink_.setReference(list, i, object(objects[i]));
    }
  }

 private:
  // Whether the bit was clear before it was set.
  static bool firstSight(std::vector<quint64>& seen, quint32 which) {
    quint64& word = seen[which / 64];
    const quint64 bit = quint64{1} << (which % 64);
    const bool first = (word & bit) == 0;
    word |= bit;
    return first;
  }

  quint64 text(quint32 which) {
    if constexpr (!Sink::kNumbers) {
      if (firstSight(textsSeen_, which)) sink_.string(a_.texts_[which], a_.asciiTexts_[which] != 0);
      return 0;
    }
    quint32& entry = a_.textEntries_[which];
    if (entry == 0)
      entry = static_cast<quint32>(sink_.string(a_.texts_[which], a_.asciiTexts_[which] != 0));
    return entry;
  }
  quint64 key(Key which) { return text(a_.keyTexts_[static_cast<std::size_t>(which)]); }
  // UIDs name objects, so each has a slot by its value.
  quint64 uid(quint32 value) {
    if constexpr (!Sink::kNumbers) {
      if (firstSight(uidsSeen_, value)) sink_.uid(value);
      return 0;
    }
    quint32& entry = a_.uidEntries_[value];
    if (entry == 0) entry = static_cast<quint32>(sink_.uid(value));
    return entry;
  }
  quint64 integer(qint64 value, bool isUnsigned) {
    FlatIndex<quint32>& index = isUnsigned ? a_.unsignedEntries_ : a_.integerEntries_;
    const auto [entry, added] =
        index.findOrAdd(static_cast<quint64>(value), static_cast<quint32>(sink_.next()));
    if (added) sink_.integer(value, isUnsigned);
    return entry;
  }
  quint64 real(quint64 bits, bool shared) {
    if (!shared) return sink_.real(bits);
    const auto [entry, added] = a_.realEntries_.findOrAdd(bits, static_cast<quint32>(sink_.next()));
    if (added) sink_.real(bits);
    return entry;
  }
  quint64 data(const QByteArray& bytes) {
    const std::size_t sample = dataSampleHash(bytes);
    for (auto [it, end] = dataEntries_.equal_range(sample); it != end; ++it)
      if (*it->second.second == bytes) return it->second.first;
    const auto entry = static_cast<quint32>(sink_.data(bytes));
    dataEntries_.emplace(sample, std::pair{entry, &bytes});
    return entry;
  }

  // An object of a class: a dictionary of its fields with "$class" last.
  template <typename AddValues>
  quint64 classed(const Object& o, std::initializer_list<Key> keys, AddValues addValues) {
    const auto d = sink_.container(0xD, keys.size() + 1, 2 * (keys.size() + 1));
    quint64 position = 0;
    for (Key k : keys) sink_.setReference(d, position++, key(k));
    sink_.setReference(d, position++, key(Key::Class));
    addValues([&](quint64 entry) { sink_.setReference(d, position++, entry); });
    sink_.setReference(d, position, uid(a_.classes_[static_cast<std::size_t>(o.className)]));
    return d.entry;
  }
  quint64 uidArray(std::size_t first, std::size_t n) {
    const auto list = sink_.container(0xA, n, n);
    for (std::size_t i = 0; i < n; ++i)
      sink_.setReference(list, i, uid(a_.elementUids_[first + i]));
    return list.entry;
  }

  quint64 object(const Object& o) {
    switch (o.shape) {
      case Shape::String:
        return text(static_cast<quint32>(o.bits));
      case Shape::Data:
        return data(a_.data_[o.bits]);
      case Shape::Integer:
        return integer(static_cast<qint64>(o.bits), false);
      case Shape::Unsigned:
        return integer(static_cast<qint64>(o.bits), o.bits > static_cast<quint64>(INT64_MAX));
      case Shape::Real:
        return real(o.bits, true);
      case Shape::Boolean:
        return sink_.boolean(o.bits != 0);
      case Shape::Null:
        return classed(o, {}, [](auto) {});
      case Shape::Date:
        return classed(o, {Key::NsTime}, [&](auto put) { put(real(o.bits, a_.hasReals_)); });
      case Shape::MutableString:
        return classed(o, {Key::NsString},
                       [&](auto put) { put(text(static_cast<quint32>(o.bits))); });
      case Shape::MutableData:
        return classed(o, {Key::NsData}, [&](auto put) { put(data(a_.data_[o.bits])); });
      case Shape::RectValue:
        return classed(o, {Key::NsRectval, Key::NsSpecial}, [&](auto put) {
          put(uid(static_cast<quint32>(o.bits)));
          put(integer(3, false));
        });
      case Shape::Array:
        return classed(o, {Key::NsObjects}, [&](auto put) { put(uidArray(o.bits, o.count)); });
      case Shape::Dictionary:
        return classed(o, {Key::NsKeys, Key::NsObjects}, [&](auto put) {
          put(uidArray(o.bits, o.count));
          put(uidArray(o.bits + o.count, o.count));
        });
      case Shape::ClassRecord: {
        // A class record has no class of its own: its class chain, then its name.
        const auto& chain = a_.classTexts_[o.bits];
        const quint64 length = kClassChains[o.bits][2] ? 3 : 2;
        const auto d = sink_.container(0xD, 2, 4);
        sink_.setReference(d, 0, key(Key::Classes));
        sink_.setReference(d, 1, key(Key::ClassName));
        const auto names = sink_.container(0xA, length, length);
        sink_.setReference(d, 2, names.entry);
        for (quint64 i = 0; i < length; ++i) sink_.setReference(names, i, text(chain[i]));
        sink_.setReference(d, 3, text(chain[0]));
        return d.entry;
      }
    }
    Q_UNREACHABLE();
    return 0;
  }

  KeyedArchiver& a_;
  Sink& sink_;
  // Sizing needs only whether a text or UID has its object yet: a bit each, which stays in
  // the cache, where the entries' numbers would be megabytes of fresh memory to go through
  // (archiving 100,000 records, 252 against 303 ms and 218 against 276 ms, alternated).
  std::vector<quint64> textsSeen_;
  std::vector<quint64> uidsSeen_;
  // Data entries by a sample of their bytes, with the bytes to tell equal samples apart.
  std::unordered_multimap<std::size_t, std::pair<quint32, const QByteArray*>> dataEntries_;
};

Result<QByteArrayList> KeyedArchiver::write(quint32 top, qsizetype apartSize, qsizetype tailRoom) {
  // The table's own strings share objects with equal archived ones.
  for (std::size_t k = 0; k < keyTexts_.size(); ++k)
    keyTexts_[k] = internMade(keyText(static_cast<int>(k)));
  archiverName_ = internMade(QStringLiteral("NSKeyedArchiver"));
  for (std::size_t c = 0; c < classTexts_.size(); ++c)
    for (std::size_t i = 0; i < 3; ++i)
      if (const char* name = kClassChains[c][i])
        classTexts_[c][i] = internMade(QString::fromLatin1(name));
  // Nothing is archived from here on, so the texts' objects are known: their memory, already
  // touched, holds the texts' entries instead.
  textEntries_ = std::move(stringUids_);
  hasReals_ = std::any_of(objects_.begin(), objects_.end(),
                          [](const Object& o) { return o.shape == Shape::Real; });

  // Sizing first, so the file is written once into memory of its exact size, with no table
  // of its objects in between: a save of 100,000 records went from 412 to 319 ms, and the
  // instructions of archiving 10,000 from 152 to 118 million.
  SizingSink sizing(apartSize);
  Numbering<SizingSink>(*this, sizing).run(top);
  const SizingSink::Layout layout = sizing.layout();

  QByteArray out;
  out.reserve(layout.ownSize + tailRoom);
  out.resize(layout.ownSize);
  std::memcpy(out.data(), "bplist00", 8);
  WritingSink writing(out.data(), layout, apartSize);
  Numbering<WritingSink>(*this, writing).run(top);
  ByteSink& offsets = writing.offsets();
  // Both runs number the same objects, so this holds unless one of them is wrong; a file
  // that does not add up is not handed on.
  if (writing.next() != layout.count ||
      writing.objectsEnd() != out.data() + (layout.tableOffset - layout.apartBytes))
    return Failure{QStringLiteral("keyed archive: the objects did not fill their room")};
  writeTrailer(offsets, layout.offsetSize, layout.refSize, layout.count, layout.tableOffset);
  if (offsets.at() != out.data() + out.size())
    return Failure{QStringLiteral("keyed archive: the offsets did not fill their room")};

  if (writing.cuts().empty()) return QByteArrayList{out};
  // Only the small bytes between the pieces apart are copied.
  QByteArrayList pieces;
  qsizetype from = 0;
  for (const auto& [at, piece] : writing.cuts()) {
    pieces.append(out.sliced(from, at - from));
    pieces.append(*piece);
    from = at;
  }
  pieces.append(out.sliced(from));
  return pieces;
}
