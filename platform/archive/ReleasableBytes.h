#pragma once

#include <QtGlobal>

// Bytes whose reader may let go of them a block at a time, as soon as it will not read a
// block again: a large plaintext need not stay whole beside what is read out of it. Block b
// is the bytes from b * blockSize() on.
class ReleasableBytes {
 public:
  virtual ~ReleasableBytes() = default;
  // A power of two.
  virtual quint64 blockSize() const = 0;
  // Never read again: the block may be wiped and its memory given back.
  virtual void releaseBlock(quint64 block) = 0;
};
