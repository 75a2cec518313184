#include "platform/FileIdentity.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>

namespace {
// SHA-256 by OpenSSL: Qt's own takes ten times as long (300 ms against 30 for the 50 MB of
// 100,000 records, whose save takes 700 ms).
class Digest {
 public:
  Digest() : context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) == 1;
  }
  void addData(QByteArrayView bytes) {
    ok_ = ok_ && EVP_DigestUpdate(context_.get(), bytes.data(), std::size_t(bytes.size())) == 1;
  }
  // Empty when OpenSSL failed: an identity without a digest never judges bytes the same.
  QByteArray result() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok_ || EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) return {};
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
  bool ok_ = false;
};

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};
}  // namespace

FileIdentity::Fields FileIdentity::fieldsOfStat(const struct stat& info) {
  return {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
          static_cast<qint64>(info.st_size), static_cast<qint64>(info.st_mtim.tv_sec),
          static_cast<qint64>(info.st_mtim.tv_nsec)};
}

std::optional<FileIdentity> FileIdentity::fieldsOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  FileIdentity identity;
  identity.fields_ = fieldsOfStat(info);
  return identity;
}

namespace {
QByteArray digestOf(const QByteArrayList& contents) {
  Digest hash;
  for (const QByteArray& piece : contents) hash.addData(piece);
  return hash.result();
}

// Below this a thread costs more than it saves: a megabyte hashes in well under a millisecond.
constexpr qsizetype kHashedAside = 1 << 20;
}  // namespace

FileIdentity FileIdentity::withContents(const QByteArrayList& contents) const {
  qsizetype size = 0;
  for (const QByteArray& piece : contents) size += piece.size();
  FileIdentity identity = *this;
  // Small contents are hashed when first compared, which also leaves starting the digest's
  // library (a millisecond) out of the start; big ones on a thread of their own at once,
  // which holds them (shared, never written) only until they are hashed.
  auto hash = [held = contents]() mutable {
    QByteArray digest = digestOf(held);
    held.clear();
    return digest;
  };
  if (size >= kHashedAside) {
    try {
      identity.digest_ = std::async(std::launch::async, hash).share();
      return identity;
    } catch (const std::system_error&) {
      // No thread to be had: hashed when first compared, as small contents are.
    }
  }
  identity.digest_ = std::async(std::launch::deferred, std::move(hash)).share();
  return identity;
}

void FileIdentity::awaitDigest() const {
  // A deferred digest holds small contents only: it waits for a comparison.
  if (digest_.valid() && digest_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
    digest_.wait();
}

QByteArray FileIdentity::digest() const { return digest_.valid() ? digest_.get() : QByteArray(); }

std::optional<FileIdentity> FileIdentity::readFile(const QString& path) { return digestFile(path); }

std::optional<FileIdentity> FileIdentity::digestFile(const QString& path) {
  // Not blocking: a named pipe put at the path is refused by its type, not waited on.
  const Descriptor file{
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  FileIdentity identity;
  identity.fields_ = fieldsOfStat(info);
  Digest hash;
  QByteArray buffer(1 << 16, Qt::Uninitialized);
  qint64 total = 0;
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer.data(), static_cast<size_t>(buffer.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    total += n;
    // A file that grows while it is read is being written: it is not the one read before.
    if (total > identity.fields_.size) return std::nullopt;
    hash.addData(QByteArrayView(buffer.constData(), n));
  }
  if (total != identity.fields_.size) return std::nullopt;
  QByteArray digest = hash.result();
  if (digest.isEmpty()) return std::nullopt;
  std::promise<QByteArray> made;
  made.set_value(std::move(digest));
  identity.digest_ = made.get_future().share();
  return identity;
}

FileIdentity::Comparison FileIdentity::compareWithFileAt(const QString& path) const {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Comparison::Missing : Comparison::Changed;
  if (!S_ISREG(info.st_mode)) return Comparison::Changed;
  const Fields now = fieldsOfStat(info);
  if (now == fields_) return Comparison::Same;
  if (now.size != fields_.size) return Comparison::Changed;
  const QByteArray known = digest();
  if (known.isEmpty()) return Comparison::Changed;
  const std::optional<FileIdentity> read = digestFile(path);
  return read && read->digest() == known ? Comparison::Same : Comparison::Changed;
}
