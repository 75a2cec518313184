/*
 * Makes ICU collation sort keys for a list of strings and compares two strings by their keys. A
 * Collation opens a collator for a locale, falling back to the root order, at a strength set by
 * case sensitivity. keys() makes the keys in blocks of 2048 strings, on threads with cloned
 * collators, joins the blocks into one buffer, and finds the bytes all keys start with; compare
 * then orders two strings by the next 8 bytes and the rest. Key bytes are wiped whenever a buffer
 * holding them is freed or moved.
 */
#include "platform/Collation.h"

#include <openssl/crypto.h>
#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Parallel.h"

namespace {
const UChar* utf16(const QString& s) { return reinterpret_cast<const UChar*>(s.utf16()); }

UCollator* cloneOf(const UCollator* collator) {
  UErrorCode error = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
  // ICU 71 brought ucol_clone; earlier versions copy through ucol_safeClone. A failed copy gives
  // null, which keys() takes as fewer threads.
  UCollator* copy = ucol_clone(collator, &error);
#else
  UCollator* copy = ucol_safeClone(collator, nullptr, nullptr, &error);
#endif
  return U_SUCCESS(error) ? copy : nullptr;
}

void wipe(std::vector<std::uint8_t>& bytes) { OPENSSL_cleanse(bytes.data(), bytes.size()); }

// Sort keys of strings[begin, end) into their own byte buffer, wiped when let go.
struct Chunk {
  // Sort keys are derived from the strings, so they are wiped before their memory is freed.
  ~Chunk() { wipe(bytes); }
  std::vector<std::uint8_t> bytes;
  // A null string gets a span of length 0xffffffff with no bytes behind it.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;  // offset in bytes, length
};

// Room for `more` bytes; a buffer that moves is wiped where it was.
void makeRoom(std::vector<std::uint8_t>& bytes, std::size_t more) {
  if (bytes.capacity() - bytes.size() >= more) return;
  std::vector<std::uint8_t> larger;
  // Grows at least to double: with capacity 64, size 60 and 10 more bytes, the new capacity is
  // max(128, 70) = 128.
  larger.reserve(std::max(bytes.capacity() * 2, bytes.size() + more));
  larger.assign(bytes.begin(), bytes.end());
  wipe(bytes);
  bytes.swap(larger);
}

void makeKeys(const UCollator* collator, const std::vector<const QString*>& strings,
              std::size_t begin, std::size_t end, Chunk& out) {
  out.bytes.reserve((end - begin) * 32);
  out.spans.reserve(end - begin);
  std::uint8_t buffer[512];
  for (std::size_t i = begin; i < end; ++i) {
    const QString* s = strings[i];
    if (!s) {
      out.spans.emplace_back(0, 0xffffffffu);
      continue;
    }
    const auto length = int32_t(std::min<qsizetype>(s->size(), INT32_MAX));
    // Written first to the stack buffer; ucol_getSortKey returns the full length even when the
    // buffer is too small.
    const int32_t needed = ucol_getSortKey(collator, utf16(*s), length, buffer, sizeof buffer);
    // A negative length counts as an empty key.
    const std::size_t size = std::size_t(std::max(needed, 0));
    const auto offset = static_cast<std::uint32_t>(out.bytes.size());
    makeRoom(out.bytes, size);
    if (size <= sizeof buffer) {
      out.bytes.insert(out.bytes.end(), buffer, buffer + size);
    } else {
      out.bytes.resize(offset + size);
      // A key over 512 bytes is made again, straight into its place in the chunk.
      ucol_getSortKey(collator, utf16(*s), length, out.bytes.data() + offset, needed);
    }
    out.spans.emplace_back(offset, std::uint32_t(size));
  }
  // The stack buffer held key bytes too, so it is wiped before it goes.
  OPENSSL_cleanse(buffer, sizeof buffer);
}
}  // namespace

Collation::Collation(const QLocale& locale, bool caseSensitive) {
  UErrorCode error = U_ZERO_ERROR;
  // The locale's name, for example "de_DE", chooses the collator's rules.
  collator_ = ucol_open(locale.name().toLatin1().constData(), &error);
  if (U_FAILURE(error) || !collator_) {
    error = U_ZERO_ERROR;
    collator_ = ucol_open("", &error);  // the root order
  }
  // Secondary strength ignores case and keeps accents apart.
  if (collator_) ucol_setStrength(collator_, caseSensitive ? UCOL_TERTIARY : UCOL_SECONDARY);
}

Collation::~Collation() {
  if (collator_) ucol_close(collator_);
}

Collation::Keys Collation::keys(const std::vector<const QString*>& strings) const {
  Keys keys;
  const std::size_t n = strings.size();
  keys.spans_.reserve(n);
  if (!collator_) {
    // No collator: every string gets a missing span, with no bytes.
    for (std::size_t i = 0; i < n; ++i) keys.spans_.push_back({0, 0, Keys::kMissing});
    return keys;
  }
  // Long lists are made in blocks side by side, each thread with its own copy of the
  // collator (a collator is not shared between threads); without copies, on this thread.
  std::vector<UCollator*> collators{collator_};
  // The calling thread uses collator_ itself; each further thread needs its own clone, and a clone
  // that fails stops the count there.
  for (std::size_t t = 1, threads = Parallel::threadsFor(n, 8192); t < threads; ++t) {
    UCollator* clone = cloneOf(collator_);
    if (!clone) break;
    collators.push_back(clone);
  }
  constexpr std::size_t kBlock = 2048;
  // One chunk per block, rounded up: 5000 strings give (5000 + 2047) / 2048 = 3 chunks. Each block
  // writes only its own chunk.
  std::vector<Chunk> chunks((n + kBlock - 1) / kBlock);
  Parallel::forBlocks(
      n, kBlock, collators.size(),
      [&](std::size_t thread, std::size_t block, std::size_t begin, std::size_t end) {
        makeKeys(collators[thread], strings, begin, end, chunks[block]);
      });
  // Clones are closed once all blocks are done; index 0 is collator_ itself and stays open.
  for (std::size_t t = 1; t < collators.size(); ++t) ucol_close(collators[t]);

  std::size_t total = 0;
  for (const Chunk& c : chunks) total += c.bytes.size();
  // Offsets are 32 bits: keys past 4 GiB (which no memory holds beside their strings) are
  // left unmade, and the strings keep their order.
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    for (std::size_t i = 0; i < n; ++i) keys.spans_.push_back({0, 0, Keys::kMissing});
    return keys;
  }
  keys.bytes_.reserve(total);
  for (const Chunk& c : chunks) {
    const auto base = static_cast<std::uint32_t>(keys.bytes_.size());
    keys.bytes_.insert(keys.bytes_.end(), c.bytes.begin(), c.bytes.end());
    // Offsets move by the bytes of the chunks before: a key at 4 in a chunk after 100 bytes is at
    // 104.
    for (const auto& [offset, length] : c.spans) keys.spans_.push_back({0, base + offset, length});
  }
  // Bytes every key starts with are skipped when comparing.
  const Keys::Span* first = nullptr;
  // shared_ shrinks to the prefix the first key has in common with every other key; missing spans
  // take no part.
  for (const Keys::Span& span : keys.spans_) {
    if (span.length == Keys::kMissing) continue;
    if (!first) {
      first = &span;
      keys.shared_ = span.length;
      continue;
    }
    const std::uint8_t* a = keys.bytes_.data() + first->offset;
    const std::uint8_t* b = keys.bytes_.data() + span.offset;
    const std::uint32_t limit = std::min(keys.shared_, span.length);
    std::uint32_t same = 0;
    while (same < limit && a[same] == b[same]) ++same;
    keys.shared_ = same;
  }
  for (Keys::Span& span : keys.spans_) {
    if (span.length == Keys::kMissing) continue;
    const std::uint8_t* k = keys.bytes_.data() + span.offset;
    // The 8 bytes after the shared start, packed high byte first, with bytes past a key's end
    // taken as 0. If every key starts with the same 2 bytes, each prefix holds key bytes 2 to 9.
    for (std::uint32_t b = keys.shared_; b < keys.shared_ + 8; ++b)
      span.prefix = (span.prefix << 8) | (b < span.length ? k[b] : 0);
  }
  return keys;
}

Collation::Keys::~Keys() { wipe(bytes_); }

int Collation::Keys::compare(std::size_t i, std::size_t j) const {
  const Span& a = spans_[i];
  const Span& b = spans_[j];
  // Most pairs differ within the packed 8 bytes and are ordered without reading the buffer.
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  const std::uint32_t common = std::min(a.length, b.length);
  const std::uint32_t from = shared_ + 8;
  // Only bytes after the shared start and the packed 8 are compared, up to the shorter key's
  // length.
  if (common > from) {
    const int c = std::memcmp(bytes_.data() + a.offset + from, bytes_.data() + b.offset + from,
                              common - from);
    if (c != 0) return c;
  }
  // Equal over the common length: the shorter key sorts first, and equal lengths compare equal.
  return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}
