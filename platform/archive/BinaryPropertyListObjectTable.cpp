/*
 * Builds a binary property list in memory as a flat table of entries, then writes it out in one
 * pass. Each add call either appends an entry or returns the index of an equal one found through a
 * per-kind index. append keeps a running total of every entry's size apart from its references.
 * Containers reserve a run of slots in a shared reference pool, and setReference fills them once
 * the children's indices are known. write derives the reference and offset widths from the final
 * counts, sizes the output exactly, and lays out header, objects, offset table and trailer in
 * order.
 */
#include "platform/archive/BinaryPropertyListObjectTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/archive/BinaryPropertyListBytes.h"

using namespace BinaryPropertyListBytes;

// Returns the new entry's index. The find-or-add callers have already recorded that same index,
// since they pass entries_.size() before appending. size is narrowed to 32 bits here.
quint64 BinaryPropertyListObjectTable::append(Kind kind, quint64 bits, quint8 flag, quint64 size) {
  entries_.push_back(Entry{bits, static_cast<quint32>(size), kind, flag});
  // Counted while the entry is at hand: writing then needs no pass to size the file.
  lastBytes_ = bytesBesideReferences(entries_.back());
  // lastBytes_ is kept because write needs the last entry's own size to find the largest offset.
  bytes_ += lastBytes_;
  return entries_.size() - 1;
}

quint64 BinaryPropertyListObjectTable::addString(const QString& string) {
  // Keyed by textHash and confirmed by comparing the stored view with the string, so a hash
  // collision never merges different strings. On a miss the index has already recorded
  // entries_.size(), which is the index append is about to give.
  const auto [index, added] = stringEntries_.findOrAdd(
      textHash(string), entries_.size(),
      [&](quint64 known) { return strings_[entries_[known].bits] == string; });
  if (!added) return index;
  // The copy owns the characters and strings_ keeps a view of them. Growing heldStrings_ moves the
  // QString objects, but their character data stays put, so earlier views still point at it.
  heldStrings_.push_back(string);
  strings_.push_back(heldStrings_.back());
  bool ascii = false;
  // Called again only for the ASCII flag, which picks the one-byte or two-byte form in both sizing
  // and writing.
  textHash(string, &ascii);
  return append(Kind::String, strings_.size() - 1, ascii ? 1 : 0);
}

quint64 BinaryPropertyListObjectTable::addData(const QByteArray& bytes) {
  // Candidates share the sampled hash of size and edges, and each is compared in full. Two
  // equal-sized payloads that differ only in the middle hash alike but fail the == test, so they
  // stay separate entries.
  const std::size_t sample = dataSampleHash(bytes);
  for (auto [it, end] = dataEntries_.equal_range(sample); it != end; ++it)
    if (data_[entries_[*it].bits] == bytes) return *it;
  data_.push_back(bytes);
  const quint64 index = append(Kind::Data, data_.size() - 1);
  dataEntries_.insert(sample, index);
  return index;
}

quint64 BinaryPropertyListObjectTable::addNumber(FlatIndex<quint64>& index, Kind kind, quint64 bits,
                                                 quint8 flag) {
  // Keyed by raw bits, with one index per kind. So integer 1, real 1.0 and date 1.0 never share an
  // entry, and neither do a signed and an unsigned integer with the same bits.
  const auto [entry, added] = index.findOrAdd(bits, entries_.size());
  if (added) append(kind, bits, flag);
  return entry;
}

quint64 BinaryPropertyListObjectTable::addInteger(qint64 value, bool isUnsigned) {
  if (!isUnsigned) return addNumber(integerEntries_, Kind::Integer, static_cast<quint64>(value));
  // Flag 1 makes writeInteger and the size count use the 16-byte form.
  return addNumber(unsignedEntries_, Kind::Integer, static_cast<quint64>(value), 1);
}

quint64 BinaryPropertyListObjectTable::addReal(double value) {
  return addNumber(realEntries_, Kind::Real, std::bit_cast<quint64>(value));
}

quint64 BinaryPropertyListObjectTable::addDate(double secondsSinceReferenceDate) {
  return addNumber(dateEntries_, Kind::Date, std::bit_cast<quint64>(secondsSinceReferenceDate));
}

quint64 BinaryPropertyListObjectTable::addBoolean(bool value) {
  // Booleans and null are appended every time, never looked up.
  return append(Kind::Boolean, value ? 1 : 0);
}

quint64 BinaryPropertyListObjectTable::addNull() { return append(Kind::Null, 0); }

quint64 BinaryPropertyListObjectTable::addUid(quint32 value) {
  // Dense slots hold index + 1, so that 0 marks an empty slot; the entry at index 0 is stored as
  // 1.
  if (value < denseUidEntries_.size() && denseUidEntries_[value] != 0)
    return denseUidEntries_[value] - 1;
  if (!sparseUidEntries_.isEmpty()) {
    auto it = sparseUidEntries_.constFind(value);
    if (it != sparseUidEntries_.cend()) return *it;
  }
  const quint64 index = append(Kind::Uid, value);
  // The dense table grows with the file, so a lone huge UID cannot make it huge.
  if (value < denseUidEntries_.size() + 2 * entries_.size() + 65536) {
    if (value >= denseUidEntries_.size()) denseUidEntries_.resize(std::size_t{value} * 3 / 2 + 16);
    denseUidEntries_[value] = index + 1;
  } else {
    sparseUidEntries_.insert(value, index);
  }
  return index;
}

quint64 BinaryPropertyListObjectTable::addContainer(quint8 type, quint64 count,
                                                    quint64 references) {
  // Reserved slots are zero until setReference fills them, and the entry's bits record where the
  // run starts.
  const quint64 first = references_.size();
  references_.resize(first + references);
  return append(Kind::Container, first, type, count);
}

quint64 BinaryPropertyListObjectTable::addArray(quint64 count) {
  return addContainer(0xA, count, count);
}

quint64 BinaryPropertyListObjectTable::addSet(quint64 count) {
  return addContainer(0xC, count, count);
}

quint64 BinaryPropertyListObjectTable::addDictionary(quint64 count) {
  return addContainer(0xD, count, 2 * count);
}

void BinaryPropertyListObjectTable::setReference(quint64 container, quint64 position,
                                                 quint64 object) {
  // position counts from the start of the container's run. For a dictionary of 3 pairs, positions
  // 0 to 2 are keys and 3 to 5 are values.
  references_[entries_[container].bits + position] = static_cast<quint32>(object);
}

quint64 BinaryPropertyListObjectTable::referencesOf(const Entry& e) {
  if (e.kind != Kind::Container) return 0;
  return e.flag == 0xD ? 2 * quint64{e.size} : e.size;
}

// Must match what write emits for each kind: the file is sized from this total, and write asserts
// that the objects end exactly at the offset table. For example, a 20-character ASCII string takes
// markerSize(20) = 1 + integerSize(20) = 3 bytes, plus 20, for 23 in all.
quint64 BinaryPropertyListObjectTable::bytesBesideReferences(const Entry& e) const {
  switch (e.kind) {
    case Kind::Null:
    case Kind::Boolean:
      return 1;
    case Kind::Integer:
      return integerSize(static_cast<qint64>(e.bits), e.flag != 0);
    case Kind::Real:
    case Kind::Date:
      return 9;
    case Kind::Data: {
      const auto n = static_cast<quint64>(data_[e.bits].size());
      return markerSize(n) + n;
    }
    case Kind::String: {
      const auto n = static_cast<quint64>(strings_[e.bits].size());
      return markerSize(n) + (e.flag != 0 ? n : 2 * n);
    }
    case Kind::Uid:
      return 1 + bytesFor(e.bits);
    case Kind::Container:
      return markerSize(e.size);
  }
  return 0;
}

QByteArray BinaryPropertyListObjectTable::write() const {
  const quint64 count = entries_.size();
  // The reference width only has to name the highest index: 300 entries give bytesFor(299) = 2.
  const int refSize = bytesFor(count - 1);

  // Sized from the counts, so the offset table's width is known and each offset is written
  // in place. Every reference is in a container and the pool holds each once.
  const quint64 tableOffset = 8 + bytes_ + references_.size() * static_cast<quint64>(refSize);
  // Offsets rise with the index, so the last entry's offset is the largest and fixes the offset
  // width; it lies before that entry's own bytes and references. For example, tableOffset 40 and a
  // last entry of 5 bytes with no references give offset 35, one byte wide.
  const quint64 lastOffset =
      count == 0 ? 0 : tableOffset - lastBytes_ - referencesOf(entries_[count - 1]) * refSize;
  const int offsetSize = bytesFor(lastOffset);
  // 32 is the trailer's length as writeTrailer lays it out.
  const auto size = static_cast<qsizetype>(tableOffset + count * offsetSize + 32);
  QByteArray out;
  // A block's room past the end, so a cipher can pad the bytes where they are.
  out.reserve(size + 16);
  out.resize(size);
  ByteSink sink(out.data());
  // A second sink writes the offset table and then the trailer, while the first writes the
  // objects.
  ByteSink offsets(out.data() + tableOffset);

  sink.bytes("bplist00", 8);
  // Strings' characters lie all over the heap: ask for those a few entries ahead.
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i + kAhead < entries_.size() && entries_[i + kAhead].kind == Kind::String)
      __builtin_prefetch(strings_[entries_[i + kAhead].bits].utf16());
    const Entry& e = entries_[i];
    // Each entry's offset is recorded just before its bytes, measured from the file's start.
    offsets.bigEndian(static_cast<quint64>(sink.at() - out.data()), offsetSize);
    switch (e.kind) {
      case Kind::Null:
        sink.byte(0x00);
        break;
      case Kind::Boolean:
        sink.byte(e.bits ? 0x09 : 0x08);
        break;
      case Kind::Integer:
        writeInteger(sink, static_cast<qint64>(e.bits), e.flag != 0);
        break;
      case Kind::Real:
        sink.byte(0x23);
        sink.bigEndian(e.bits, 8);
        break;
      case Kind::Date:
        sink.byte(0x33);
        sink.bigEndian(e.bits, 8);
        break;
      case Kind::Data: {
        const QByteArray& d = data_[e.bits];
        writeMarker(sink, 0x4, static_cast<quint64>(d.size()));
        sink.bytes(d.constData(), d.size());
        break;
      }
      case Kind::String:
        writeString(sink, strings_[e.bits], e.flag != 0);
        break;
      case Kind::Uid:
        writeUid(sink, e.bits);
        break;
      case Kind::Container: {
        // flag is the marker type (0xA, 0xC or 0xD), and the references follow at refSize bytes
        // each.
        writeMarker(sink, e.flag, e.size);
        const quint64 n = referencesOf(e);
        for (quint64 i = 0; i < n; ++i) sink.bigEndian(references_[e.bits + i], refSize);
        break;
      }
    }
  }
  Q_ASSERT(sink.at() == out.data() + tableOffset);
  // writeTrailer writes the top object as 0, so entry 0 is the root.
  writeTrailer(offsets, offsetSize, refSize, count, tableOffset);
  Q_ASSERT(offsets.at() == out.data() + out.size());
  return out;
}
