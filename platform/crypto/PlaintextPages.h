#pragma once

#include <QByteArray>
#include <cstddef>
#include <vector>

#include "platform/archive/ReleasableBytes.h"

// Plaintext in pages of its own, let go of a block at a time as its reader is done with it:
// each block is wiped and its pages given back to the system at once, and what is left is
// wiped when the pages go. Guarded, a released block stays mapped but unreadable instead, so
// that a read of it stops the program: what tests and fuzzing use to show that no reader
// looks at a block it has let go of.
class PlaintextPages final : public ReleasableBytes {
 public:
  enum class Release { GiveBack, Guard };
  // Blocks of 64 KiB: small enough that a 50 MB plaintext goes in 800 steps as it is read.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // Room for this many bytes; blockSize is rounded up to a power of two of whole pages.
  explicit PlaintextPages(std::size_t room, std::size_t blockSize = kBlockSize,
                          Release release = Release::GiveBack);
  ~PlaintextPages() override;
  PlaintextPages(const PlaintextPages&) = delete;
  PlaintextPages& operator=(const PlaintextPages&) = delete;

  // False when the pages could not be had.
  bool isValid() const { return data_ != nullptr; }
  char* data() { return data_; }
  std::size_t room() const { return room_; }
  // The plaintext is this long: the room past it is wiped.
  void setSize(std::size_t size);
  // The bytes, not copied: valid while the pages are, and read only where not released.
  QByteArray bytes() const { return QByteArray::fromRawData(data_, static_cast<qsizetype>(size_)); }

  quint64 blockSize() const override { return blockSize_; }
  void releaseBlock(quint64 block) override;
  std::size_t releasedBlocks() const { return releasedCount_; }
  std::size_t blockCount() const { return released_.size(); }

 private:
  void wipe(std::size_t from, std::size_t to);

  char* data_ = nullptr;
  std::size_t mapped_ = 0;
  std::size_t room_ = 0;
  std::size_t size_ = 0;
  std::size_t blockSize_ = kBlockSize;
  Release release_;
  std::vector<bool> released_;
  std::size_t releasedCount_ = 0;
};
