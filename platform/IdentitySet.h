#pragma once

#include <vector>

#include "platform/Value.h"

// An insertion-ordered set of dictionaries compared by identity, with constant-time
// membership, append and removal, so bulk work on large lists stays linear.
class IdentitySet {
 public:
  qsizetype count() const { return static_cast<qsizetype>(count_); }
  bool isEmpty() const { return count_ == 0; }
  bool contains(const Dictionary* object) const { return find(object) != kNone; }
  // Appends unless already present; answers whether it was added.
  bool append(const DictRef& object);
  // Answers whether it was present.
  bool remove(const Dictionary* object);
  void clear();

  // The members in insertion order.
  std::vector<DictRef> toVector() const;
  template <typename F>
  void forEach(F&& f) const {
    for (const auto& slot : slots_)
      if (slot) f(slot);
  }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};
  static constexpr quint32 kEmpty = 0;

  std::size_t home(const Dictionary* object) const;
  // The place of object in table_, or kNone.
  std::size_t find(const Dictionary* object) const;
  void insert(const Dictionary* object, std::size_t slot);
  // A table of this size for the members in slots_.
  void rebuild(std::size_t size);
  void compact();

  std::vector<DictRef> slots_;  // empty slots are removed members, swept by compact()
  // Open addressing in one array, no allocation a member: the node map it replaces made the
  // category links of 100,000 records cost 100,000 allocations, made and freed at each unlock
  // (that vault's open and unlock went from 358 to 324 ms). Each entry is 1 + a member's
  // place in slots_, which holds the member to compare: entries of a pointer and a place took
  // four times the room (4 MiB against 1 for a category of 100,000 records; opening and
  // unlocking that vault peaked 4.4 MiB higher).
  std::vector<quint32> table_;
  std::size_t count_ = 0;
};
