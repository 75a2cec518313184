/*
 * Holds one value of any kind the program stores (absent, null, numbers, booleans, dates, strings,
 * data, rects, arrays, dictionaries) in 24 bytes. The data, rect, array, dictionary and
 * mutable-string kinds are held through a shared pointer, so copying or destroying one goes
 * through copyShared or destroyShared, which switch on kind(). type() folds each mutable kind into
 * its plain type. The numeric conversions saturate rather than overflow. Equality compares arrays
 * and dictionaries element by element up to a fixed depth and compares every other type by value.
 */
#include "platform/Value.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/Array.h"
#include "platform/Dictionary.h"

// A string's bytes are its QString's: its length last, little-endian, its top byte 0.
static_assert(sizeof(QString) == 24 && sizeof(QString::DataPointer) == 24);
static_assert(offsetof(QString::DataPointer, size) == 16);
static_assert(std::endian::native == std::endian::little);
// Compilation stops on any platform where these sizes or this layout differ, since Value's 24
// bytes rely on them.
static_assert(sizeof(Date) <= 16 && sizeof(std::shared_ptr<Array>) <= 16);
static_assert(sizeof(Value) == 24);

// A null ArrayRef becomes an absent value rather than an array kind holding null, so deepEqual and
// toArray's callers can dereference a kArray value's pointer.
Value::Value(ArrayRef array) {
  if (array)
    setShared(kArray, std::move(array));
  else
    setScalar(kAbsent, 0);
}

Value::Value(DictRef dictionary) {
  if (dictionary)
    setShared(kDictionary, std::move(dictionary));
  else
    setScalar(kAbsent, 0);
}

// isMutable only chooses the kind tag: both kinds report Type::Data, and their bytes compare equal
// whichever tag they carry.
Value Value::data(QByteArray bytes, bool isMutable) {
  Value v;
  v.setShared(isMutable ? kMutableData : kData,
              std::make_shared<const QByteArray>(std::move(bytes)));
  return v;
}

Value Value::mutableString(QString string) {
  Value v;
  v.setShared(kMutableString, std::make_shared<const QString>(std::move(string)));
  return v;
}

// Copies the shared pointer, adding a reference, not the bytes or elements behind it; kinds not
// held by a pointer fall to default and do nothing here.
void Value::copyShared(const Value& other) {
  switch (other.kind()) {
    case kData:
    case kMutableData:
      setShared(other.kind(), *other.as<DataRef>());
      return;
    case kRect:
      setShared(kRect, *other.as<RectRef>());
      return;
    case kArray:
      setShared(kArray, *other.as<ArrayRef>());
      return;
    case kDictionary:
      setShared(kDictionary, *other.as<DictRef>());
      return;
    case kMutableString:
      setShared(kMutableString, *other.as<MutableStringRef>());
      return;
    default:
      return;
  }
}

// Runs the pointer's destructor in place, dropping one reference; it is noexcept so that the move
// assignment, also noexcept, can call it through destroy.
void Value::destroyShared() noexcept {
  switch (kind()) {
    case kData:
    case kMutableData:
      as<DataRef>()->~DataRef();
      return;
    case kRect:
      as<RectRef>()->~RectRef();
      return;
    case kArray:
      as<ArrayRef>()->~ArrayRef();
      return;
    case kDictionary:
      as<DictRef>()->~DictRef();
      return;
    case kMutableString:
      as<MutableStringRef>()->~MutableStringRef();
      return;
    default:
      return;
  }
}

Value& Value::operator=(const Value& other) {
  if (this == &other) return *this;
  Value copy(other);  // before letting go: other may be held by what this value holds
  destroy();
  moveFrom(std::move(copy));
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  Value taken(std::move(other));  // as above
  destroy();
  moveFrom(std::move(taken));
  return *this;
}

// The return after the switch is reached only for a kind outside the enumerated ones.
Value::Type Value::type() const {
  switch (kind()) {
    case kString:
    case kMutableString:
      return Type::String;
    case kAbsent:
      return Type::Absent;
    case kNull:
      return Type::Null;
    case kInteger:
      return Type::Integer;
    case kUnsigned:
      return Type::Unsigned;
    case kDouble:
      return Type::Double;
    case kBoolean:
      return Type::Boolean;
    case kDate:
      return Type::Date;
    case kData:
    case kMutableData:
      return Type::Data;
    case kRect:
      return Type::Rect;
    case kArray:
      return Type::Array;
    case kDictionary:
      return Type::Dictionary;
  }
  return Type::Absent;
}

// Booleans count as numbers, matching the numeric conversions below, which all accept kBoolean.
bool Value::isNumber() const {
  switch (kind()) {
    case kInteger:
    case kUnsigned:
    case kDouble:
    case kBoolean:
      return true;
    default:
      return false;
  }
}

QString Value::toString() const {
  if (const QString* s = stringPointer()) return *s;
  return {};
}

namespace {
// Saturating conversion: a stored NaN or out-of-range double never makes undefined behaviour.
template <typename Int>
Int doubleToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<Int>::min()))
    return std::numeric_limits<Int>::min();
  // The double nearest to qint64's maximum is 2^63, one past it; the >= test catches d == 2^63,
  // whose cast would overflow. For example, 1e20 gives 9223372036854775807, -1e20 gives the
  // minimum, and NaN gives 0.
  if (d >= static_cast<double>(std::numeric_limits<Int>::max()))
    return std::numeric_limits<Int>::max();
  return static_cast<Int>(d);
}
}  // namespace

qint64 Value::toInteger(qint64 fallback) const {
  switch (kind()) {
    case kInteger:
      return scalar<qint64>();
    case kUnsigned:
      // An unsigned value above qint64's maximum wraps: 2^63 comes out as -9223372036854775808.
      return static_cast<qint64>(scalar<quint64>());
    case kDouble:
      return doubleToInt<qint64>(scalar<double>());
    case kBoolean:
      return scalar<bool>() ? 1 : 0;
    default:
      return fallback;
  }
}

quint64 Value::toUnsigned(quint64 fallback) const {
  switch (kind()) {
    case kInteger:
      return static_cast<quint64>(scalar<qint64>());
    case kUnsigned:
      return scalar<quint64>();
    case kDouble: {
      const double d = scalar<double>();
      // A negative double is truncated as signed and then wraps, the same as a negative integer:
      // -1.5 gives -1, then 18446744073709551615.
      return d < 0 ? static_cast<quint64>(doubleToInt<qint64>(d)) : doubleToInt<quint64>(d);
    }
    case kBoolean:
      return scalar<bool>() ? 1 : 0;
    default:
      return fallback;
  }
}

double Value::toDouble(double fallback) const {
  switch (kind()) {
    case kInteger:
      return static_cast<double>(scalar<qint64>());
    case kUnsigned:
      return static_cast<double>(scalar<quint64>());
    case kDouble:
      return scalar<double>();
    case kBoolean:
      return scalar<bool>() ? 1.0 : 0.0;
    default:
      return fallback;
  }
}

bool Value::toBool(bool fallback) const {
  switch (kind()) {
    case kBoolean:
      return scalar<bool>();
    case kInteger:
    case kUnsigned:
      return toInteger() != 0;
    case kDouble:
      // NaN differs from 0.0, so a stored NaN reads as true.
      return scalar<double>() != 0.0;
    default:
      return fallback;
  }
}

Date Value::toDate(Date fallback) const { return kind() == kDate ? scalar<Date>() : fallback; }

// isData covers both data kinds; the QByteArray copy shares the stored bytes under Qt's implicit
// sharing.
QByteArray Value::toData() const { return isData() ? **as<DataRef>() : QByteArray(); }

Rect Value::toRect() const { return kind() == kRect ? **as<RectRef>() : Rect{}; }

ArrayRef Value::toArray() const { return kind() == kArray ? *as<ArrayRef>() : ArrayRef(); }

DictRef Value::toDictionary() const { return kind() == kDictionary ? *as<DictRef>() : DictRef(); }

Dictionary* Value::dictionaryPointer() const {
  return kind() == kDictionary ? as<DictRef>()->get() : nullptr;
}

namespace {
// Two distinct structures nested deeper than this compare unequal instead of recursing further.
constexpr int kMaxCompareDepth = 512;

bool deepEqual(const Value& a, const Value& b, int depth);

bool arraysEqual(const Array& a, const Array& b, int depth) {
  if (a.count() != b.count()) return false;
  for (qsizetype i = 0; i < a.count(); ++i)
    if (!deepEqual(a.at(i), b.at(i), depth + 1)) return false;
  return true;
}

// Equal counts plus every key of a found in b with an equal value leave b no extra key. A key of a
// that b lacks comes back absent and fails the test.
bool dictionariesEqual(const Dictionary& a, const Dictionary& b, int depth) {
  if (a.count() != b.count()) return false;
  for (const auto& [key, value] : a.entries()) {
    const Value& other = b.value(key);
    if (other.isAbsent() || !deepEqual(value, other, depth + 1)) return false;
  }
  return true;
}

// Types are compared through type(), so a kString and a kMutableString with the same text are
// equal, while Integer 1 and Double 1.0 are not. The pointer test lets an array or dictionary
// equal itself without a walk.
bool deepEqual(const Value& a, const Value& b, int depth) {
  if (depth > kMaxCompareDepth) return false;
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::Array: {
      const auto x = a.toArray(), y = b.toArray();
      return x == y || arraysEqual(*x, *y, depth);
    }
    case Value::Type::Dictionary: {
      const auto x = a.toDictionary(), y = b.toDictionary();
      return x == y || dictionariesEqual(*x, *y, depth);
    }
    default:
      return a.isSameObject(b);
  }
}
}  // namespace

bool operator==(const Value& a, const Value& b) { return deepEqual(a, b, 0); }

// Arrays and dictionaries are compared here by pointer, not by contents; every other type is
// compared by value. A double holding NaN is not the same as itself.
bool Value::isSameObject(const Value& other) const {
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::String:
      return *stringPointer() == *other.stringPointer();
    case Type::Data:
      return toData() == other.toData();
    case Type::Rect:
      return toRect() == other.toRect();
    case Type::Absent:
    case Type::Null:
      return true;
    case Type::Integer:
      return scalar<qint64>() == other.scalar<qint64>();
    case Type::Unsigned:
      return scalar<quint64>() == other.scalar<quint64>();
    case Type::Double:
      return scalar<double>() == other.scalar<double>();
    case Type::Boolean:
      return scalar<bool>() == other.scalar<bool>();
    case Type::Date:
      return scalar<Date>() == other.scalar<Date>();
    case Type::Array:
      return *as<ArrayRef>() == *other.as<ArrayRef>();
    case Type::Dictionary:
      return *as<DictRef>() == *other.as<DictRef>();
  }
  return false;
}

QString Value::debugDescription() const {
  switch (type()) {
    case Type::Absent:
      return QStringLiteral("<absent>");
    case Type::Null:
      return QStringLiteral("<null>");
    case Type::String:
      // The text is put between quotes as it stands, without escaping quotes inside it.
      return QLatin1Char('"') + toString() + QLatin1Char('"');
    case Type::Integer:
      return QString::number(toInteger());
    case Type::Unsigned:
      return QString::number(toUnsigned()) + QLatin1Char('u');
    case Type::Double:
      // 17 significant digits are enough to tell any two distinct doubles apart in the text.
      return QString::number(toDouble(), 'g', 17);
    case Type::Boolean:
      return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Date:
      return QStringLiteral("date(%1)").arg(toDate().sinceReferenceDate, 0, 'g', 17);
    case Type::Data:
      return QStringLiteral("data<%1>").arg(QString::fromLatin1(toData().toHex()));
    case Type::Rect: {
      const Rect r = toRect();
      return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
    }
    case Type::Array: {
      QStringList parts;
      for (const auto& v : toArray()->values()) parts << v.debugDescription();
      return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Dictionary: {
      QStringList parts;
      for (const auto& [k, v] : toDictionary()->entries())
        parts << k + QStringLiteral(": ") + v.debugDescription();
      return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
  }
  return {};
}
