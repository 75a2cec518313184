#include "platform/IdentitySet.h"

std::size_t IdentitySet::home(const Dictionary* object) const {
  const auto bits = reinterpret_cast<std::uintptr_t>(object);
  return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15u >> 20) & (table_.size() - 1);
}

std::size_t IdentitySet::find(const Dictionary* object) const {
  if (table_.empty() || !object) return kNone;
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = home(object);; i = (i + 1) & mask) {
    if (table_[i] == kEmpty) return kNone;
    if (slots_[table_[i] - 1].get() == object) return i;
  }
}

void IdentitySet::insert(const Dictionary* object, std::size_t slot) {
  const std::size_t mask = table_.size() - 1;
  std::size_t i = home(object);
  while (table_[i] != kEmpty) i = (i + 1) & mask;
  table_[i] = static_cast<quint32>(slot + 1);
}

void IdentitySet::rebuild(std::size_t size) {
  // The old table goes first: the two never stand side by side.
  table_.clear();
  table_.shrink_to_fit();
  table_.assign(size, kEmpty);
  for (std::size_t s = 0; s < slots_.size(); ++s)
    if (slots_[s]) insert(slots_[s].get(), s);
}

bool IdentitySet::append(const DictRef& object) {
  if (!object || contains(object.get())) return false;
  // At most half full: probes stay short.
  if (2 * (count_ + 1) > table_.size()) {
    slots_.push_back(object);  // placed by the rebuild
    ++count_;
    rebuild(table_.empty() ? 16 : 2 * table_.size());
    return true;
  }
  insert(object.get(), slots_.size());
  ++count_;
  slots_.push_back(object);
  return true;
}

bool IdentitySet::remove(const Dictionary* object) {
  std::size_t i = find(object);
  if (i == kNone) return false;
  slots_[table_[i] - 1].reset();
  --count_;
  // Later entries of the run move back into the gap, so that no probe stops short of them.
  const std::size_t mask = table_.size() - 1;
  for (std::size_t j = (i + 1) & mask; table_[j] != kEmpty; j = (j + 1) & mask) {
    const std::size_t h = home(slots_[table_[j] - 1].get());
    // j's entry may fill the gap at i unless its home lies cyclically in (i, j].
    if (((j - h) & mask) >= ((j - i) & mask)) {
      table_[i] = table_[j];
      i = j;
    }
  }
  table_[i] = kEmpty;
  // Sweep once holes outnumber members, so removal stays amortised constant.
  if (slots_.size() > 16 && count_ * 2 < slots_.size()) compact();
  return true;
}

void IdentitySet::clear() {
  slots_.clear();
  table_.clear();
  count_ = 0;
}

std::vector<DictRef> IdentitySet::toVector() const {
  std::vector<DictRef> out;
  out.reserve(count_);
  forEach([&](const DictRef& d) { out.push_back(d); });
  return out;
}

void IdentitySet::compact() {
  std::size_t next = 0;
  for (auto& slot : slots_)
    if (slot) slots_[next++] = std::move(slot);
  slots_.resize(next);
  rebuild(table_.size());
}
