/*
 * Reads a binary property list in place. open checks the header and trailer and records the
 * widths, the object count, the top object and the table's position. After that, object decodes
 * one entry at a time by index from the offset table. object checks every length against the bytes
 * left before the offset table, so string, data, sharedData, end and textEquals read a returned
 * Object's payload without checking again. Each failure carries the object's index and an offset
 * in its message.
 */
#include "platform/archive/BinaryPropertyListView.h"

#include <cstring>

// Integers convert by their stored sign: bits above 2^63 - 1 read as large positives only when
// flagged unsigned, and as negatives otherwise.
double BinaryPropertyListView::Object::number() const {
  if (type == Type::Real) return real();
  return isUnsigned ? static_cast<double>(bits) : static_cast<double>(static_cast<qint64>(bits));
}

Result<BinaryPropertyListView::Trailer> BinaryPropertyListView::trailer(const char* last,
                                                                        quint64 size) {
  // The trailer's first six bytes are not read. The rest are the two widths and three big-endian
  // 64-bit fields.
  Trailer t;
  t.offsetSize = static_cast<unsigned char>(last[6]);
  t.refSize = static_cast<unsigned char>(last[7]);
  t.objectCount = bigEndian(last + 8, 8);
  t.topObject = bigEndian(last + 16, 8);
  t.offsetTableOffset = bigEndian(last + 24, 8);

  // at is the trailer's own offset, used in messages and as the upper bound for the offset table.
  const quint64 at = size - kTrailerSize;
  auto trailerError = [&](const QString& what) {
    return Failure{
        QStringLiteral("binary property list: trailer at offset %1: %2").arg(at).arg(what)};
  };
  if (t.offsetSize < 1 || t.offsetSize > 8 || t.refSize < 1 || t.refSize > 8)
    return trailerError(QStringLiteral("offset size %1, reference size %2 out of 1..8")
                            .arg(t.offsetSize)
                            .arg(t.refSize));
  if (t.objectCount < 1) return trailerError(QStringLiteral("no objects"));
  if (t.topObject >= t.objectCount)
    return trailerError(
        QStringLiteral("top object %1 of %2 objects").arg(t.topObject).arg(t.objectCount));
  // The table must leave at least one byte of objects after the header, and must start no later
  // than the trailer.
  if (t.offsetTableOffset < kHeaderSize + 1 || t.offsetTableOffset > at)
    return trailerError(QStringLiteral("offset table at %1").arg(t.offsetTableOffset));
  // The offset table must exactly fill the space up to the trailer; dividing avoids overflow.
  const quint64 tableBytes = at - t.offsetTableOffset;
  // For example, 12 table bytes with 4-byte offsets fit exactly 3 objects; 13 bytes, or 12 bytes
  // with 4 objects, fail.
  if (tableBytes % static_cast<quint64>(t.offsetSize) != 0 ||
      tableBytes / static_cast<quint64>(t.offsetSize) != t.objectCount)
    return trailerError(QStringLiteral("%1 objects do not fill an offset table of %2 bytes")
                            .arg(t.objectCount)
                            .arg(tableBytes));
  // A reference must be able to name every object.
  if (t.refSize < 8 && (t.objectCount - 1) >> (8 * t.refSize) != 0)
    return trailerError(QStringLiteral("reference size %1 too small for %2 objects")
                            .arg(t.refSize)
                            .arg(t.objectCount));
  // Reaching here, every index fits refSize bytes: with 1-byte references, 256 objects pass (255
  // >> 8 is 0) and 257 fail.
  return t;
}

Result<BinaryPropertyListView> BinaryPropertyListView::open(const QByteArray& bytes) {
  const auto size = static_cast<quint64>(bytes.size());
  // Room for at least the header, one byte of objects and a trailer.
  if (size < kHeaderSize + 1 + kTrailerSize)
    return Failure{QStringLiteral("binary property list: %1 bytes is too short").arg(size)};
  if (std::memcmp(bytes.constData(), "bplist00", 8) != 0)
    return Failure{QStringLiteral("binary property list: not a bplist00 header")};
  Result<Trailer> t = trailer(bytes.constData() + (size - kTrailerSize), size);
  if (!t) return t.failure();

  // Only the trailer's fields are kept; objects are decoded on demand.
  BinaryPropertyListView view(bytes);
  view.offsetSize_ = t.value().offsetSize;
  view.refSize_ = t.value().refSize;
  view.objectCount_ = t.value().objectCount;
  view.topObject_ = t.value().topObject;
  view.offsetTableOffset_ = t.value().offsetTableOffset;
  return view;
}

Failure BinaryPropertyListView::fail(quint64 index, quint64 offset, const QString& what) const {
  return Failure{QStringLiteral("binary property list: %1 (object %2 at offset %3)")
                     .arg(what)
                     .arg(index)
                     .arg(offset)};
}

// Parses a count written as an integer object after the marker. It accepts widths 1, 2, 4 and 8
// only, and moves position past it so the payload starts right after.
Result<quint64> BinaryPropertyListView::longCount(const Object& object, quint64& position) const {
  if (position >= offsetTableOffset_)
    return fail(object.index, position, QStringLiteral("count missing"));
  const int marker = static_cast<unsigned char>(bytes_[position]);
  if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
    return fail(object.index, position, QStringLiteral("count is not an integer"));
  const int width = 1 << (marker & 0x0F);
  // Cannot underflow, since position is below offsetTableOffset_ here. For example, 3 bytes left
  // and a 4-byte width give 3 - 1 = 2 < 4, which fails.
  if (offsetTableOffset_ - position - 1 < static_cast<quint64>(width))
    return fail(object.index, position, QStringLiteral("count runs past the object area"));
  const quint64 n = readUnsigned(position + 1, width);
  // Only an 8-byte count can exceed INT64_MAX, which read as signed would be negative.
  if (width == 8 && n > static_cast<quint64>(INT64_MAX))
    return fail(object.index, position, QStringLiteral("negative count"));
  position += 1 + static_cast<quint64>(width);
  return n;
}

Result<BinaryPropertyListView::Object> BinaryPropertyListView::object(quint64 index) const {
  if (index >= objectCount_)
    return fail(index, 0, QStringLiteral("reference beyond %1 objects").arg(objectCount_));
  Object o;
  o.index = index;
  // Safe to read because trailer checked that the table holds exactly objectCount_ offsets.
  o.offset =
      readUnsigned(offsetTableOffset_ + index * static_cast<quint64>(offsetSize_), offsetSize_);
  if (o.offset < kHeaderSize || o.offset >= offsetTableOffset_)
    return fail(index, o.offset, QStringLiteral("offset outside the object area"));
  // position tracks the next unread byte, and reading a long count moves it further.
  quint64 position = o.offset + 1;
  const int marker = static_cast<unsigned char>(bytes_[o.offset]);
  const int type = marker >> 4;
  const int info = marker & 0x0F;
  // Bytes left in the object area after the marker.
  auto left = [&] { return offsetTableOffset_ - position; };
  auto bad = [&](const QString& what) { return fail(index, o.offset, what); };
  // The failure's text is built only on failure. Forced inline: called from four cases it
  // stayed a call, 9 of a 10,000-record vault's 277 million open and unlock instructions.
  auto counted = [&](Type t, quint64 unit, const char* what) __attribute__((always_inline))
                     ->Result<Object> {
    auto n = count(o, position, info);
    if (!n) return Failure{n.error()};
    // Dividing the bytes left by unit avoids overflow in count * unit. For example, with 10 bytes
    // left, a UTF-16 string fits 5 characters and fails at 6.
    if (n.value() > left() / unit) return bad(QString::fromLatin1(what));
    o.type = t;
    o.count = n.value();
    o.payload = position;
    return o;
  };

  switch (type) {
    case 0x0:
      // 0x00 is null: the object is returned as constructed, apart from its index and offset.
      if (marker == 0x00) return o;
      if (marker == 0x08 || marker == 0x09) {
        o.type = Type::Boolean;
        o.bits = marker == 0x09;
        return o;
      }
      return bad(QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    case 0x1: {
      // info 0 to 4 gives widths 1, 2, 4, 8 and 16.
      if (info > 4) return bad(QStringLiteral("integer of 2^%1 bytes").arg(info));
      const int width = 1 << info;
      if (left() < static_cast<quint64>(width)) return bad(QStringLiteral("truncated integer"));
      o.type = Type::Integer;
      if (width == 16) {
        // Only values that fit 64 bits: the high half must be a plain zero or sign extension.
        const quint64 high = readUnsigned(position, 8);
        o.bits = readUnsigned(position + 8, 8);
        // High 0 with low 5 reads 5, and high 0 with low 2^63 reads as unsigned. High all ones
        // with low all ones reads -1, while high all ones with a non-negative low is rejected.
        if (high == 0) {
          o.isUnsigned = o.bits > static_cast<quint64>(INT64_MAX);
          return o;
        }
        if (high == ~quint64{0} && static_cast<qint64>(o.bits) < 0) return o;
        return bad(QStringLiteral("integer does not fit 64 bits"));
      }
      // 1, 2 and 4 bytes are unsigned, 8 bytes two's complement: the bits cover both.
      o.bits = readUnsigned(position, width);
      // So an 8-byte 0xFFFFFFFFFFFFFFFF is -1, while a 4-byte 0xFFFFFFFF is 4294967295.
      return o;
    }
    case 0x2: {
      if (info != 2 && info != 3) return bad(QStringLiteral("real of 2^%1 bytes").arg(info));
      const int width = 1 << info;
      if (left() < static_cast<quint64>(width)) return bad(QStringLiteral("truncated real"));
      const quint64 bits = readUnsigned(position, width);
      o.type = Type::Real;
      // A 4-byte float is widened, so bits always hold a double's bits; end still takes the file
      // width from the marker.
      o.bits = width == 8 ? bits
                          : std::bit_cast<quint64>(static_cast<double>(
                                std::bit_cast<float>(static_cast<quint32>(bits))));
      return o;
    }
    case 0x3:
      if (info != 3) return bad(QStringLiteral("date marker 0x%1").arg(marker, 2, 16));
      if (left() < 8) return bad(QStringLiteral("truncated date"));
      o.type = Type::Date;
      o.bits = readUnsigned(position, 8);
      return o;
    case 0x4:
      return counted(Type::Data, 1, "data runs past the object area");
    case 0x5:
      return counted(Type::AsciiString, 1, "string runs past the object area");
    case 0x6:
      return counted(Type::Utf16String, 2, "string runs past the object area");
    case 0x8: {
      const int width = info + 1;
      if (width != 1 && width != 2 && width != 4 && width != 8)
        return bad(QStringLiteral("UID of %1 bytes").arg(width));
      if (left() < static_cast<quint64>(width)) return bad(QStringLiteral("truncated UID"));
      o.type = Type::Uid;
      o.bits = readUnsigned(position, width);
      // UIDs are limited to 32 bits even when written 8 bytes wide.
      if (o.bits > 0xFFFFFFFFu) return bad(QStringLiteral("UID %1 above 2^32 - 1").arg(o.bits));
      return o;
    }
    case 0xA:
    case 0xC: {
      auto n = count(o, position, info);
      if (!n) return Failure{n.error()};
      // Checked like counted with refSize_ as the unit, but the failure reports the position after
      // the count rather than the object's offset.
      if (n.value() > left() / static_cast<quint64>(refSize_))
        return fail(index, position,
                    QStringLiteral("%1 references run past the object area").arg(n.value()));
      o.type = type == 0xA ? Type::Array : Type::Set;
      o.count = n.value();
      o.payload = position;
      return o;
    }
    case 0xD:
      // Both halves must fit before either is read.
      return counted(Type::Dictionary, 2 * static_cast<quint64>(refSize_),
                     "entries run past the object area");
    default:
      return bad(QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
  }
}

// Returns the offset just past the object. Containers, strings and data use the payload and count
// that object recorded, so a long count is already skipped.
quint64 BinaryPropertyListView::end(const Object& o) const {
  const auto ref = static_cast<quint64>(refSize_);
  switch (o.type) {
    case Type::Data:
    case Type::AsciiString:
      return o.payload + o.count;
    case Type::Utf16String:
      return o.payload + 2 * o.count;
    case Type::Array:
    case Type::Set:
      return o.payload + o.count * ref;
    case Type::Dictionary:
      return o.payload + 2 * o.count * ref;
    case Type::Null:
    case Type::Boolean:
      return o.offset + 1;
    case Type::Integer:
    case Type::Real:
    case Type::Date:
    case Type::Uid:
      break;
  }
  // Scalars: the marker gives the width (a UID's is one more than its low bits).
  const int info = static_cast<unsigned char>(bytes_[o.offset]) & 0x0F;
  // Marker 0x13 gives width 8, so end is offset + 9; UID marker 0x81 gives width 2; a 4-byte real
  // keeps width 4 even though its bits were widened.
  const quint64 width = o.type == Type::Uid    ? static_cast<quint64>(info) + 1
                        : o.type == Type::Date ? 8
                                               : 1u << info;
  return o.offset + 1 + width;
}

Failure BinaryPropertyListView::missingReference(const Object& container, quint64 i) const {
  const quint64 references =
      container.type == Type::Dictionary ? 2 * container.count : container.count;
  return fail(container.index, container.offset,
              QStringLiteral("no reference %1 of %2").arg(i).arg(references));
}

Failure BinaryPropertyListView::referenceBeyond(const Object& container, quint64 position,
                                                quint64 ref) const {
  return fail(container.index, position,
              QStringLiteral("reference %1 beyond %2 objects").arg(ref).arg(objectCount_));
}

// Relies on object having bounded payload plus count, which is characters for ASCII and code units
// for UTF-16, by the object area.
Result<QString> BinaryPropertyListView::string(const Object& string) const {
  const char* p = bytes_ + string.payload;
  const auto length = static_cast<qsizetype>(string.count);
  if (string.type == Type::AsciiString) {
    // Checked eight bytes a step: a byte at a time the check took 5.6 of the 31 million
    // instructions that made a 10,000-record vault's strings, 2.9 now.
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
      quint64 word;
      std::memcpy(&word, p + i, 8);
      any |= word;
    }
    for (; i < length; ++i) any |= static_cast<unsigned char>(p[i]);
    // A set high bit in any byte survives the OR, so one test covers every byte.
    if (any & 0x8080808080808080u)
      return fail(string.index, string.offset, QStringLiteral("non-ASCII byte in an ASCII string"));
    return QString::fromLatin1(p, length);
  }
  QString s(length, Qt::Uninitialized);
  // The big-endian units are swapped into the string with no check on their values.
  qFromBigEndian<char16_t>(p, length, s.data());
  return s;
}

QByteArray BinaryPropertyListView::data(const Object& data) const {
  return QByteArray(bytes_ + data.payload, static_cast<qsizetype>(data.count));
}

QByteArray BinaryPropertyListView::sharedData(const Object& data) const {
  // Returns a part that points into the whole buffer instead of a copy. The part holds its own
  // reference, so the whole buffer stays allocated as long as any part lives.
  QByteArray::DataPointer& whole = const_cast<QByteArray*>(block_)->data_ptr();
  // Raw data has no block to share.
  if (!whole.isMutable()) return this->data(data);
  whole.d_ptr()->ref();  // the part's own reference to the block
  return QByteArray(QByteArray::DataPointer(whole.d_ptr(), whole.data() + data.payload,
                                            static_cast<qsizetype>(data.count)));
}

bool BinaryPropertyListView::textEquals(const Object& string, QLatin1StringView text) const {
  // Counts are in characters for either encoding, so a length mismatch ends the comparison at
  // once.
  if (string.count != static_cast<quint64>(text.size())) return false;
  const char* p = bytes_ + string.payload;
  if (string.type == Type::AsciiString) return std::memcmp(p, text.data(), text.size()) == 0;
  // Each big-endian UTF-16 unit must equal the Latin-1 character's code.
  for (qsizetype i = 0; i < text.size(); ++i)
    if (qFromBigEndian<char16_t>(p + 2 * i) != text[i].unicode()) return false;
  return true;
}
