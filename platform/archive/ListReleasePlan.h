#pragma once

#include <optional>
#include <vector>

#include "platform/archive/BinaryPropertyListView.h"

// The order in which decoding a keyed archive whose root is a list is done with the blocks of
// its bytes: a block is done once the last element that can read it is decoded. Made by
// walking from each element, the last first, every object that decoding it can read, as the
// decoder does (dictionary keys and values, list elements, and a UID's object), each object
// once: what a later element reaches, it reads last. What decoding reads outside the elements
// (the archive's dictionary, the root and its class, the trailer) is kept to the end.
class ListReleasePlan {
 public:
  // None when the root is not a dictionary with a list of objects, an object the walk meets is
  // damaged (decoding says so itself), or an element reaches the $objects or the root's own
  // list: decoding then keeps every block.
  static std::optional<ListReleasePlan> make(const BinaryPropertyListView& plist,
                                             const BinaryPropertyListView::Object& objects,
                                             quint64 rootUid, quint64 blockSize);

  // Hands to release(block), once each, every block that no element after this one reads.
  template <typename Release>
  void elementDone(quint64 element, Release release) {
    while (next_ < order_.size() && order_[next_].lastReader <= element + 1)
      release(order_[next_++].block);
  }

 private:
  // By lastReader: the last element (counted from 1) that reads the block; 0 for none.
  struct Block {
    quint32 lastReader;
    quint64 block;
  };
  std::vector<Block> order_;
  std::size_t next_ = 0;
};
