#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/Date.h"
#include "platform/Rect.h"

class Array;
class Dictionary;
using ArrayRef = std::shared_ptr<Array>;
using DictRef = std::shared_ptr<Dictionary>;

// Null is the archive's explicit null object; Absent is "no value under this key".
struct NullValue {
  friend bool operator==(NullValue, NullValue) { return true; }
};

// One value of the document model: what a record field, a category field, a setting or an
// archived object can hold. Scalars are values; arrays and dictionaries are shared, mutable
// objects held by reference, so two Values can name the very same dictionary.
class Value {
 public:
  enum class Type : std::uint8_t {
    Absent,
    Null,
    String,
    Integer,   // signed 64-bit
    Unsigned,  // unsigned 64-bit
    Double,
    Boolean,
    Date,
    Data,
    Rect,
    Array,
    Dictionary,
  };

  Value() { setScalar(kAbsent, 0); }
  Value(const QString& string) { new (bytes_) QString(string); }  // NOLINT: implicit on purpose
  Value(QString&& string) { new (bytes_) QString(std::move(string)); }
  Value(const Date& date) { setScalar(kDate, date); }
  Value(const Rect& rect) { setShared(kRect, std::make_shared<const Rect>(rect)); }
  Value(ArrayRef array);
  Value(DictRef dictionary);
  Value(NullValue) { setScalar(kNull, 0); }
  Value(const Value& other) { copyFrom(other); }
  Value(Value&& other) noexcept { moveFrom(std::move(other)); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() { destroy(); }

  static Value integer(qint64 v) { return Value(kInteger, v); }
  static Value unsignedInteger(quint64 v) { return Value(kUnsigned, v); }
  static Value real(double v) { return Value(kDouble, v); }
  static Value boolean(bool v) { return Value(kBoolean, v); }
  static Value data(QByteArray bytes, bool isMutable = false);
  static Value mutableString(QString string);
  static Value null() { return Value(NullValue{}); }

  Type type() const;
  bool isAbsent() const { return kind() == kAbsent; }
  bool isNull() const { return kind() == kNull; }
  bool isString() const { return kind() == kString || kind() == kMutableString; }
  bool isNumber() const;  // integer, unsigned, double or boolean
  bool isDate() const { return kind() == kDate; }
  bool isData() const { return kind() == kData || kind() == kMutableData; }
  bool isRect() const { return kind() == kRect; }
  bool isArray() const { return kind() == kArray; }
  bool isDictionary() const { return kind() == kDictionary; }
  // Strings and data remember whether they were made mutable: archives name the class.
  bool isMutable() const { return kind() == kMutableString || kind() == kMutableData; }

  // Typed reads. A value of another kind reads as the given fallback; numbers convert among
  // themselves (a double read as an integer truncates toward zero).
  QString toString() const;
  const QString* stringPointer() const {
    if (kind() == kString) return as<QString>();
    if (kind() == kMutableString) return as<std::shared_ptr<const QString>>()->get();
    return nullptr;
  }
  qint64 toInteger(qint64 fallback = 0) const;
  quint64 toUnsigned(quint64 fallback = 0) const;
  double toDouble(double fallback = 0.0) const;
  float toFloat(float fallback = 0.0f) const { return static_cast<float>(toDouble(fallback)); }
  bool toBool(bool fallback = false) const;
  Date toDate(Date fallback = {}) const;
  QByteArray toData() const;
  Rect toRect() const;
  ArrayRef toArray() const;
  DictRef toDictionary() const;
  Dictionary* dictionaryPointer() const;
  // The held dictionary reference itself (no copy), or none.
  const DictRef* dictionaryRef() const { return kind() == kDictionary ? as<DictRef>() : nullptr; }

  // Deep equality of content; arrays and dictionaries compare element by element.
  friend bool operator==(const Value& a, const Value& b);
  // Identity for arrays and dictionaries, equality for everything else.
  bool isSameObject(const Value& other) const;

  QString debugDescription() const;

 private:
  // A string lies in the value's bytes as the QString itself; every other kind of value puts
  // its kind in the last byte, which is the top byte of a string's length and so 0 for every
  // string. A value is 24 bytes instead of the 32 a tagged union of a QString takes: a
  // 100,000-record vault holds one and a half million of them, and opening and unlocking it
  // peaked 12 MiB lower.
  enum Kind : std::uint8_t {
    kString,
    // Held by a reference counted elsewhere.
    kArray,
    kDictionary,
    kData,
    kMutableData,
    kRect,
    kMutableString,
    // Held in the bytes.
    kAbsent,
    kNull,
    kInteger,
    kUnsigned,
    kDouble,
    kBoolean,
    kDate,
  };
  static bool isShared(Kind kind) { return kind >= kArray && kind <= kMutableString; }
  static constexpr std::size_t kSize = 24;
  static constexpr std::size_t kKindAt = kSize - 1;
  // Data, rectangles and mutable strings are rare: held apart, they leave the rest small.
  using DataRef = std::shared_ptr<const QByteArray>;
  using RectRef = std::shared_ptr<const Rect>;
  using MutableStringRef = std::shared_ptr<const QString>;

  template <typename T>
  Value(Kind kind, T scalar) {
    setScalar(kind, scalar);
  }
  Kind kind() const { return static_cast<Kind>(bytes_[kKindAt]); }
  template <typename T>
  const T* as() const {
    return std::launder(reinterpret_cast<const T*>(bytes_));
  }
  template <typename T>
  T* as() {
    return std::launder(reinterpret_cast<T*>(bytes_));
  }
  template <typename T>
  T scalar() const {
    T v;
    std::memcpy(&v, bytes_, sizeof v);
    return v;
  }
  template <typename T>
  void setScalar(Kind kind, T v) {
    std::memset(bytes_, 0, kSize);
    std::memcpy(bytes_, &v, sizeof v);
    bytes_[kKindAt] = kind;
  }
  template <typename Ref>
  void setShared(Kind kind, Ref ref) {
    new (bytes_) Ref(std::move(ref));
    bytes_[kKindAt] = kind;
  }
  // Inline for strings and scalars, most of what records hold: out of line, the copies,
  // moves and ends of values took 7% of a 10,000-record vault's open and unlock.
  void copyFrom(const Value& other) {
    if (other.kind() == kString)
      new (bytes_) QString(*other.as<QString>());
    else if (isShared(other.kind()))
      copyShared(other);
    else
      std::memcpy(bytes_, other.bytes_, kSize);
  }
  // A QString and a shared_ptr hold no pointer to themselves: their bytes move as they are.
  // A moved-from string is empty; any other shared kind is absent, as it holds nothing to read.
  void moveFrom(Value&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, kSize);
    if (other.kind() == kString)
      std::memset(other.bytes_, 0, kSize);
    else if (isShared(other.kind()))
      other.setScalar(kAbsent, 0);
  }
  void destroy() noexcept {
    if (kind() == kString)
      as<QString>()->~QString();
    else if (isShared(kind()))
      destroyShared();
  }
  void copyShared(const Value& other);
  void destroyShared() noexcept;

  alignas(8) unsigned char bytes_[kSize];
};

Q_DECLARE_METATYPE(Value)
