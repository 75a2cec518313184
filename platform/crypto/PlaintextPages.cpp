/*
 * Holds plaintext in private anonymous pages, mapped to a whole number of blocks and left out of
 * core dumps. Releasing a block wipes its written bytes, then either gives its pages back or makes
 * them unreadable. The destructor wipes every block not yet released before unmapping.
 */
#include "platform/crypto/PlaintextPages.h"

#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>

namespace {
std::size_t pageSize() {
  const long size = ::sysconf(_SC_PAGESIZE);
  // Falls back to 4096 when the page size cannot be read.
  return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

std::size_t roundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }
}  // namespace

PlaintextPages::PlaintextPages(std::size_t room, std::size_t blockSize, Release release)
    : room_(room), release_(release) {
  const std::size_t page = pageSize();
  // With 4 KiB pages, 3000 becomes 4096 and 70000 becomes 131072.
  blockSize_ = std::bit_ceil(std::max(blockSize, page));
  // Room 0 still maps one block; room 100000 in 65536-byte blocks maps 131072, two blocks.
  mapped_ = roundUp(std::max<std::size_t>(room, 1), blockSize_);
  void* at = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) {
    // Leaves data_ null, so isValid fails and release and destruction do nothing.
    mapped_ = room_ = 0;
    return;
  }
  // Plaintext has no business in a core file.
  ::madvise(at, mapped_, MADV_DONTDUMP);
  data_ = static_cast<char*>(at);
  released_.assign(mapped_ / blockSize_, false);
}

PlaintextPages::~PlaintextPages() {
  if (!data_) return;
  for (std::size_t b = 0; b < released_.size(); ++b)
    if (!released_[b]) wipe(b * blockSize_, (b + 1) * blockSize_);
  ::munmap(data_, mapped_);
}

void PlaintextPages::wipe(std::size_t from, std::size_t to) {
  // Only what was written: pages past the size were never touched, and wiping them would
  // bring them in.
  to = std::min(to, room_);
  if (from < to) OPENSSL_cleanse(data_ + from, to - from);
}

void PlaintextPages::setSize(std::size_t size) {
  size = std::min(size, room_);
  if (size < room_) OPENSSL_cleanse(data_ + size, room_ - size);
  size_ = size;
}

void PlaintextPages::releaseBlock(quint64 block) {
  // Out-of-range and repeated releases are ignored, so each block is counted once.
  if (!data_ || block >= released_.size() || released_[block]) return;
  const std::size_t from = block * blockSize_;
  wipe(from, from + blockSize_);
  if (release_ == Release::Guard)
    ::mprotect(data_ + from, blockSize_, PROT_NONE);
  else
    ::madvise(data_ + from, blockSize_, MADV_DONTNEED);
  released_[block] = true;
  ++releasedCount_;
}
