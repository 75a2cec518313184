#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/crypto/PlaintextPages.h"

namespace {
// Decoding while letting go of what was read must read no page it let go of (a read of one
// stops the run) and give what decoding the whole gives.
void decodeLettingGoAlike(const QByteArray& bytes, const Result<Value>& whole) {
  PlaintextPages pages(static_cast<std::size_t>(bytes.size()), 1, PlaintextPages::Release::Guard);
  if (!pages.isValid()) return;
  if (!bytes.isEmpty())
    std::memcpy(pages.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
  pages.setSize(static_cast<std::size_t>(bytes.size()));
  const QByteArray held = pages.bytes();
  const Result<Value> lettingGo =
      KeyedUnarchiver::unarchiveReleasing(held, pages, KeyedUnarchiver::Planned::First);
  if (bool(lettingGo) != bool(whole)) __builtin_trap();
  if (!whole && lettingGo.error() != whole.error()) __builtin_trap();
  if (whole && !whole.value().isAbsent()) {
    const auto a = KeyedArchiver::archivedDataWithRootObject(whole.value());
    const auto b = KeyedArchiver::archivedDataWithRootObject(lettingGo.value());
    if (bool(a) != bool(b) || (a && a.value() != b.value())) __builtin_trap();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto value = KeyedUnarchiver::unarchiveObjectWithData(bytes);
  decodeLettingGoAlike(bytes, value);
  if (!value || value.value().isAbsent()) return 0;
  // A value we could read must archive, and archiving what that reads back gives the same
  // bytes (bytes, not values: NaN is unequal to itself).
  auto archive = KeyedArchiver::archivedDataWithRootObject(value.value());
  if (!archive) __builtin_trap();
  auto again = KeyedUnarchiver::unarchiveObjectWithData(archive.value());
  if (!again) __builtin_trap();
  auto second = KeyedArchiver::archivedDataWithRootObject(again.value());
  if (!second || second.value() != archive.value()) __builtin_trap();
  return 0;
}
