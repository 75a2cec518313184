/*
 * Tests saving and reading documents through Document, AtomicFile and FileBytes, and the Alert and
 * Sheet prompts. BytesDocument supplies fixed bytes, or a NothingToSave failure, and counts how
 * often its data is asked for. Each test writes into the fixture's temporary folder. Failures are
 * forced with the before-commit hook, a lowered file-size limit or a folder without write
 * permission. An fsync defined here records each descriptor a save syncs. ChangedFileTest starts
 * from a saved, then edited document, and alters the file as another program would. GuiDriver
 * presses alert buttons. TearDown resets the static state these tests share: open alerts, the
 * autosaving delay and the commit hook.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "platform/Alert.h"
#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/FileBytes.h"
#include "platform/FileIdentity.h"
#include "platform/Sheet.h"
#include "tests/GuiDriver.h"

namespace {

// The write's answer as a flag, its reason in error.
bool writeFile(const QByteArray& data, const QString& path, QString* error) {
  // Turns AtomicFile::write's result into a flag plus an optional reason; a null error pointer
  // skips the reason.
  const Result<void> written = AtomicFile::write(data, path);
  if (error) *error = written.error();
  return written.ok();
}
// Told every descriptor synced while set.
std::function<void(int)> syncObserver;
}  // namespace

// Stands in for the C library's fsync in this test program, to see what a save syncs.
extern "C" int fsync(int fd) {
  // The observer runs first, while the descriptor is still open. The real fsync is then reached
  // through the raw system call, because calling fsync here would call this definition again.
  if (syncObserver) syncObserver(fd);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// canSave false makes dataOfType fail with NothingToSave. autosaves and autosaveType answer the
// document's autosaving questions. window is what a sheet attaches to, null unless a test sets it.
class BytesDocument : public Document {
 public:
  QByteArray bytes = "vault bytes";
  bool canSave = true;
  bool autosaves = true;
  QString autosaveType = QStringLiteral("qvlt");
  int saves = 0;

  // saves counts only successful data requests, so the tests count saves and autosaves that asked
  // for bytes; refused writes are counted too if they got this far.
  DocumentResult<QByteArray> dataOfType(const QString&) override {
    if (!canSave) return DocumentError{DocumentError::Reason::NothingToSave, QString()};
    ++saves;
    return bytes;
  }
  bool autosavesInPlace() const override { return autosaves; }
  QString autosavingFileType() const override { return autosaveType; }

  // Reverting takes the file's bytes, as a reader tells the document what it read.
  DocumentResult<void> revertToContentsOfURL(const QString& path, const QString&) override {
    // The identity is taken before the read and passed with the bytes to noteFileRead. After a
    // revert, checkFileUnchanged succeeds again, as TheSaveCommandsAlertFollowsItsAnswer checks.
    const std::optional<FileIdentity> before = FileIdentity::fieldsOf(path);
    auto read = FileBytes::read(path);
    // A failed read leaves bytes untouched and reports NotRead with the reader's reason.
    if (!read) return DocumentError{DocumentError::Reason::NotRead, read.error()};
    bytes = read.take();
    noteFileRead(path, before, {bytes});
    return {};
  }
  QWidget* windowForSheet() const override { return window; }
  QWidget* window = nullptr;
};

// A file that can't be opened reads as a marker string, so a missing file fails comparisons with
// expected contents.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Only the nine permission bits are kept. A failed stat gives 07777, which no masked mode can
// equal, so a missing file fails every permission check.
mode_t permissionsOf(const QString& path) {
  struct stat info {};
  return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 07777;
}

class DocumentTest : public ::testing::Test {
 protected:
  // Each step undoes static state a test may have changed, so one test's alerts, delay or hook
  // never reach the next. A delay of 0 means no autosaving, as the "no delay" case shows.
  void TearDown() override {
    GuiDriver::closeAllAlerts();
    Document::setAutosavingDelay(0);
    AtomicFile::setBeforeCommitHook({});
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // Hidden files are included, so a leftover dot-prefixed temporary shows up.
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir dir;
  BytesDocument doc;
};

TEST_F(DocumentTest, SavingCreatesAnOwnerOnlyFileAndClearsTheChangeCount) {
  // Marked edited first, so the save is seen to clear it.
  doc.updateChangeCount(ChangeCounting::ChangeDone);
  ASSERT_TRUE(doc.isDocumentEdited());
  const DocumentResult<void> saved = doc.saveToURL(path("new.qvlt"));
  ASSERT_TRUE(saved) << saved.error().toStdString();
  EXPECT_EQ(readAll(path("new.qvlt")), "vault bytes");
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path("new.qvlt")).constData(), &info), 0);
  // A newly created file is readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(doc.fileURL(), path("new.qvlt"));
  EXPECT_FALSE(doc.isDocumentEdited());
  // Only the saved file remains: the temporary was renamed into place.
  EXPECT_EQ(entries(), QStringList{QStringLiteral("new.qvlt")});  // no temporary left behind
}

TEST_F(DocumentTest, FailedSavesLeaveThePreviousFileByteForByte) {
  ASSERT_TRUE(AtomicFile::write("previous contents", path("v.qvlt")));
  doc.setFileURL(path("v.qvlt"));
  // 256 KiB, four times the 64 KiB limit of the disk-full case, so that write certainly fails.
  doc.bytes = QByteArray(qsizetype{256} * 1024, 'x');

  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> restore;
    QString reason;
  };
  // The process's original size limit, kept so each restore can put it back.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const Case cases[] = {
      {"document has no data", [&] { doc.canSave = false; }, [&] { doc.canSave = true; },
       QStringLiteral("nothing to save")},
      {"interrupted before the rename",
       [] { AtomicFile::setBeforeCommitHook([] { return false; }); },
       [] { AtomicFile::setBeforeCommitHook({}); }, QStringLiteral("interrupted")},
      {"disk full",
       [&] {
         // Writes past 64 KiB fail with EFBIG, as on a full disk.
         std::signal(SIGXFSZ, SIG_IGN);
         // SIGXFSZ is ignored above, so passing the limit makes the write fail with EFBIG instead
         // of ending the process. Only the soft limit is lowered; the hard limit stays, so restore
         // may raise it again.
         rlimit small = saved;
         small.rlim_cur = rlim_t{64} * 1024;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &saved); }, QString::fromLocal8Bit(std::strerror(EFBIG))},
      {"disk full on bytes held in the buffer",
       [&] {
         // Ignored here too, since each case arranges its own conditions.
         std::signal(SIGXFSZ, SIG_IGN);
         // 100 bytes against a 16-byte limit: a small write that may still sit in a buffer when
         // the limit is reached must fail the save as well.
         doc.bytes = QByteArray(100, 'y');
         rlimit small = saved;
         small.rlim_cur = 16;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &saved);
         // Puts back the 256 KiB bytes the later cases rely on.
         doc.bytes = QByteArray(qsizetype{256} * 1024, 'x');
       },
       QString::fromLocal8Bit(std::strerror(EFBIG))},
      {"folder not writable",
       [&] { QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner); },
       [&] {
         // Write permission comes back so the later cases and the temporary folder's cleanup can
         // work.
         QFile::setPermissions(
             dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
       },
       QString::fromLocal8Bit(std::strerror(EACCES))},
  };
  for (const auto& c : cases) {
    // Root writes into the folder despite its permissions, so only that case is skipped, and only
    // for euid 0.
    if (std::string(c.what) == "folder not writable" && geteuid() == 0)
      continue;  // root writes anyway
    // Every case starts edited, so the last check sees the failure left the changes unsaved.
    doc.updateChangeCount(ChangeCounting::ChangeDone);
    c.arrange();
    const DocumentResult<void> result = doc.saveToURL(path("v.qvlt"));
    const bool saved = result.ok();
    const QString error = result.error();
    // Restored straight after the save and before any check, so the checks and the next case run
    // without the limit, hook or permission change.
    c.restore();
    EXPECT_FALSE(saved) << c.what;
    // The reason must mention the case's cause, for example the system's text for EFBIG.
    EXPECT_TRUE(error.contains(c.reason)) << c.what << ": " << error.toStdString();
    EXPECT_EQ(readAll(path("v.qvlt")), "previous contents") << c.what;
    // Only the previous file is left: no failed save left its temporary.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("v.qvlt")}) << c.what;
    EXPECT_TRUE(doc.isDocumentEdited()) << c.what;  // the changes are still unsaved
  }
}

// A document that gives its bytes in pieces writes them one after the other, as atomically
// as one buffer: a failure in a later piece leaves the previous file whole.
TEST_F(DocumentTest, PiecesAreSavedInOrderAsOneFileOrNotAtAll) {
  // Supplies its bytes as a list of pieces through piecesOfType instead of one buffer.
  class PiecesDocument : public BytesDocument {
   public:
    QByteArrayList pieces;
    DocumentResult<QByteArrayList> piecesOfType(const QString&) override { return pieces; }
  };
  PiecesDocument pieced;
  // 200 KiB, so the 64 KiB limit below is reached inside this piece, after the first piece is
  // written.
  const QByteArray big(qsizetype{200} * 1024, 'b');
  // The empty piece adds nothing: the file must be head, then big, then tail, exactly.
  pieced.pieces = {QByteArray("head"), QByteArray(), big, QByteArray("tail")};
  ASSERT_TRUE(pieced.saveToURL(path("p.qvlt")));
  EXPECT_EQ(readAll(path("p.qvlt")), QByteArray("head") + big + "tail");
  EXPECT_EQ(permissionsOf(path("p.qvlt")), 0600u);

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> restore;
  } cases[] = {
      {"interrupted before the rename",
       [] { AtomicFile::setBeforeCommitHook([] { return false; }); },
       [] { AtomicFile::setBeforeCommitHook({}); }},
      {"disk full in the large piece",
       [&] {
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = saved;
         small.rlim_cur = rlim_t{64} * 1024;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &saved); }},
  };
  // Different pieces from the first save, so any partly written new file would show.
  pieced.pieces = {QByteArray("new head"), big, QByteArray("new tail")};
  for (const auto& c : cases) {
    c.arrange();
    const DocumentResult<void> result = pieced.saveToURL(path("p.qvlt"));
    const bool written = result.ok();
    const QString error = result.error();
    c.restore();
    EXPECT_FALSE(written) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
    // Both failures leave the first save's file exactly as it was.
    EXPECT_EQ(readAll(path("p.qvlt")), QByteArray("head") + big + "tail") << c.what;
    EXPECT_EQ(entries(), QStringList{QStringLiteral("p.qvlt")}) << c.what;
  }
}

TEST_F(DocumentTest, FileBytesReadsTheWholeFileOrSaysWhyNot) {
  // 3 MiB plus 7 bytes.
  const QByteArray big(3 * 1024 * 1024 + 7, 'b');
  // Big enough to be read in pieces side by side (two, then four of unequal length): each
  // byte tells its offset, so a piece read to the wrong place shows.
  auto numbered = [](qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Each byte comes from its offset: offset 1 gives 7, and offset 251 gives (1757 + 1) % 253 =
    // 240.
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) % 253);
    return bytes;
  };
  const QByteArray twoPieces = numbered(16 << 20), fourPieces = numbered((40 << 20) + 3);
  ASSERT_TRUE(AtomicFile::write(big, path("big.qvlt")));
  ASSERT_TRUE(AtomicFile::write(twoPieces, path("two.qvlt")));
  ASSERT_TRUE(AtomicFile::write(fourPieces, path("four.qvlt")));
  // An empty file reads as success with no bytes, unlike the missing file, which fails with a
  // reason.
  ASSERT_TRUE(AtomicFile::write(QByteArray(), path("empty.qvlt")));
  const struct {
    const char* name;
    bool readable;
    QByteArray bytes;
  } cases[] = {{"big.qvlt", true, big},
               {"two.qvlt", true, twoPieces},
               {"four.qvlt", true, fourPieces},
               {"empty.qvlt", true, {}},
               {"missing.qvlt", false, {}}};
  for (const auto& c : cases) {
    const auto read = FileBytes::read(path(c.name));
    // ASSERT stops before value() is taken from a failed read.
    ASSERT_EQ(read.ok(), c.readable) << c.name;
    if (c.readable) {
      EXPECT_EQ(read.value(), c.bytes) << c.name;
    } else {
      EXPECT_FALSE(read.error().isEmpty()) << c.name;
    }
  }
}

// The bound and the signature at their edges: nothing is read past a refusal.
TEST_F(DocumentTest, FileBytesHoldsAFileToItsBoundAndSignature) {
  using Reason = FileReadError::Reason;
  // A bound of 16 bytes, the signature "head", and the name the error messages must use.
  const FileReadLimits limits{16, QByteArray("head"), QStringLiteral("test file")};
  const struct {
    const char* name;
    QByteArray bytes;
    std::optional<Reason> refused;
  } cases[] = {
      {"exactly the bound", QByteArray("head") + QByteArray(12, 'x'), std::nullopt},
      {"the signature alone", QByteArray("head"), std::nullopt},
      {"a byte past the bound", QByteArray("head") + QByteArray(13, 'x'), Reason::TooLarge},
      {"shorter than the signature", QByteArray("hea"), Reason::WrongStart},
      {"another start", QByteArray("Head") + QByteArray(4, 'x'), Reason::WrongStart},
      {"empty", QByteArray(), Reason::WrongStart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(AtomicFile::write(c.bytes, path("f.bin")));
    const auto read = FileBytes::read(path("f.bin"), limits);
    // Any refusal set for the case means the read must fail.
    ASSERT_EQ(read.ok(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(read.failure().reason, *c.refused);
      // The error names the kind of file given in the limits.
      EXPECT_TRUE(read.error().contains(QStringLiteral("test file"))) << read.error().toStdString();
    } else {
      EXPECT_EQ(read.value(), c.bytes);
    }
  }
}

TEST_F(DocumentTest, AnExistingFileKeepsItsPermissions) {
  // 0400 is included: a read-only file must still be replaced and stay read-only.
  for (const mode_t mode : {0600u, 0640u, 0644u, 0400u}) {
    ASSERT_TRUE(AtomicFile::write("previous contents", path("v.qvlt")));
    ASSERT_EQ(chmod(QFile::encodeName(path("v.qvlt")).constData(), mode), 0);
    QString error;
    ASSERT_TRUE(writeFile("new contents", path("v.qvlt"), &error))
        << std::oct << mode << ": " << error.toStdString();
    EXPECT_EQ(readAll(path("v.qvlt")), "new contents") << std::oct << mode;
    // The new file carries the old file's mode, not a default.
    EXPECT_EQ(permissionsOf(path("v.qvlt")), mode) << std::oct << mode;
    // Removed so each mode starts from a freshly written file.
    QFile::remove(path("v.qvlt"));
  }
}

TEST_F(DocumentTest, SavingThroughASymbolicLinkUpdatesTheFileItPointsTo) {
  QTemporaryDir elsewhere;
  const QString real = QDir(elsewhere.path()).filePath(QStringLiteral("real.qvlt"));
  struct Case {
    const char* what;
    QString linkTarget;  // what v.qvlt points at
  };
  // The third case is a chain: v.qvlt points at hop.qvlt, which points at the real file.
  const Case cases[] = {
      {"absolute link", real},
      {"relative link", QDir(dir.path()).relativeFilePath(real)},
      {"link to a link", path("hop.qvlt")},
  };
  // Made once and used only by the chained case.
  ASSERT_TRUE(QFile::link(real, path("hop.qvlt")));
  for (const auto& c : cases) {
    // Each case starts the real file over with the old contents and mode 0640.
    ASSERT_TRUE(AtomicFile::write("previous contents", real));
    ASSERT_EQ(chmod(QFile::encodeName(real).constData(), 0640), 0);
    // symlink fails if v.qvlt exists, so each case removes it at the end.
    ASSERT_EQ(symlink(QFile::encodeName(c.linkTarget).constData(),
                      QFile::encodeName(path("v.qvlt")).constData()),
              0)
        << c.what;
    // Where the link points, so the check below can show the save kept it.
    const QString pointsAt = QFile::symLinkTarget(path("v.qvlt"));
    QString error;
    ASSERT_TRUE(writeFile("new contents", path("v.qvlt"), &error))
        << c.what << ": " << error.toStdString();
    // The link is still a link: the save did not replace it with a regular file.
    EXPECT_TRUE(QFileInfo(path("v.qvlt")).isSymLink()) << c.what;
    EXPECT_EQ(QFile::symLinkTarget(path("v.qvlt")), pointsAt) << c.what;
    EXPECT_EQ(readAll(real), "new contents") << c.what;
    // The mode of the file behind the link is kept through the save.
    EXPECT_EQ(permissionsOf(real), 0640u) << c.what;
    // No temporary stays on either side of the link.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("real.qvlt")})
        << c.what;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("hop.qvlt"), QStringLiteral("v.qvlt")}))
        << c.what;
    // Removing the link lets the next case create its own.
    QFile::remove(path("v.qvlt"));
  }
}

TEST_F(DocumentTest, ARenameThatFailsLeavesNoTemporary) {
  // A folder where the file should be: everything is written, then the rename is refused.
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("v.qvlt/inside")));
  QString error;
  // Everything is written, but renaming a file onto a directory fails, so the write reports
  // failure with a reason.
  EXPECT_FALSE(writeFile("new contents", path("v.qvlt"), &error));
  EXPECT_FALSE(error.isEmpty());
  // All entries are listed, not only files, so the folder is the only thing left and no temporary
  // remains.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("v.qvlt")});
}

TEST_F(DocumentTest, SavingSyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
  ASSERT_TRUE(AtomicFile::write("previous contents", path("v.qvlt")));
  struct Sync {
    struct stat synced;
    QByteArray syncedBytes;  // when a file
    QByteArray fileBytes;    // under the file's name then
  };
  std::vector<Sync> syncs;
  // The temporary may have no name yet: it is known by its inode.
  syncObserver = [&](int fd) {
    // The temporary may have no name, so its current bytes are read through its descriptor under
    // /proc/self/fd. v.qvlt is read at the same moment to see whether the rename has happened yet.
    Sync sync{};
    fstat(fd, &sync.synced);
    if (S_ISREG(sync.synced.st_mode))
      sync.syncedBytes = readAll(QStringLiteral("/proc/self/fd/%1").arg(fd));
    sync.fileBytes = readAll(path("v.qvlt"));
    syncs.push_back(sync);
  };
  const bool saved = AtomicFile::write("new contents", path("v.qvlt")).ok();
  // Cleared right after the write, so later fsyncs in the process are not recorded.
  syncObserver = {};
  ASSERT_TRUE(saved);
  struct stat file {
  }, folder{};
  ASSERT_EQ(stat(QFile::encodeName(path("v.qvlt")).constData(), &file), 0);
  ASSERT_EQ(stat(QFile::encodeName(dir.path()).constData(), &folder), 0);
  // Exactly two syncs: the new file, then the folder.
  ASSERT_EQ(syncs.size(), 2u);
  // Same inode as the file now at the path, so the synced file is the one renamed into place.
  EXPECT_EQ(syncs[0].synced.st_ino, file.st_ino);      // the file that then took the name
  EXPECT_EQ(syncs[0].syncedBytes, "new contents");     // with all its bytes
  // The name still held the old contents when the file was synced, so the sync came before the
  // rename.
  EXPECT_EQ(syncs[0].fileBytes, "previous contents");  // before the rename
  // The second sync is the folder, after the rename, since the name already held the new contents.
  EXPECT_EQ(syncs[1].synced.st_ino, folder.st_ino);
  EXPECT_EQ(syncs[1].fileBytes, "new contents");
}

TEST_F(DocumentTest, ASaveRemovesOnlyTheTemporariesThatKilledSavesOfThatFileLeft) {
  ASSERT_TRUE(AtomicFile::write("previous contents", path("Vault.qvlt")));
  ASSERT_EQ(chmod(QFile::encodeName(path("Vault.qvlt")).constData(), 0640), 0);
  // What a save killed just before its rename leaves: its temporary, complete and with the
  // permissions it would have had.
  QString killedSave;
  QByteArray killedBytes;
  mode_t killedPermissions = 0;
  // The hook runs just before the rename. It records the one file besides Vault.qvlt as it stands
  // then, which is what a kill at that moment would leave. Returning false stops the write, and
  // its temporary is removed, as FailedSavesLeaveThePreviousFileByteForByte shows.
  AtomicFile::setBeforeCommitHook([&] {
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
      if (name != QStringLiteral("Vault.qvlt")) killedSave = name;
    killedBytes = readAll(dir.filePath(killedSave));
    killedPermissions = permissionsOf(dir.filePath(killedSave));
    return false;
  });
  EXPECT_FALSE(AtomicFile::write("killed", path("Vault.qvlt")));
  AtomicFile::setBeforeCommitHook({});
  // The temporary's name is a dot, the target's name, ".qvsave-" and a suffix.
  ASSERT_TRUE(killedSave.startsWith(QStringLiteral(".Vault.qvlt.qvsave-")))
      << killedSave.toStdString();
  EXPECT_EQ(killedBytes, "killed");
  // The temporary already has the target's mode 0640 before it is renamed.
  EXPECT_EQ(killedPermissions, 0640u);

  struct Case {
    QString name;
    bool removed;
  };
  // In these cases only a name made of a dot, exactly "Vault.qvlt", ".qvsave-" and six letters is
  // removed; each look-alike below breaks one part of that form.
  const Case cases[] = {
      {killedSave, true},  // put back below, as a kill would have left it
      {QStringLiteral(".Vault.qvlt.qvsave-YnNFMY"), true},
      {QStringLiteral(".Vault.qvlt.qvsave-abcdef"), true},
      // The user's own files, whatever their names look like.
      {QStringLiteral("Vault.qvlt.backup"), false},
      {QStringLiteral("Vault.qvlt.before"), false},
      {QStringLiteral("Vault.qvlt.AbCdEf"), false},
      {QStringLiteral("Vault.qvlt.bak"), false},
      {QStringLiteral(".Vault.qvlt.backup"), false},
      {QStringLiteral("Vault.qvlt.qvsave-YnNFMY"), false},  // not hidden
      // Not six letters.
      {QStringLiteral(".Vault.qvlt.qvsave-YnNFM"), false},
      {QStringLiteral(".Vault.qvlt.qvsave-YnNFMYZ"), false},
      {QStringLiteral(".Vault.qvlt.qvsave-YnNF1Y"), false},
      {QStringLiteral(".Vault.qvlt.qvsave-YnN-MY"), false},
      {QStringLiteral(".Vault.qvlt.qvsave-"), false},
      {QStringLiteral(".Vault.qvlt.qvsave-YnNFMY.txt"), false},
      // Another file's.
      {QStringLiteral(".Other.qvlt.qvsave-YnNFMY"), false},
      {QStringLiteral(".xVault.qvlt.qvsave-YnNFMY"), false},
      {QStringLiteral(".Vault.qvltx.qvsave-YnNFMY"), false},
      {QStringLiteral(".Vault.qvlt.qvsaveYnNFMYZ"), false},
  };
  // Every case file is recreated with other bytes, so removal depends on the name and kind of
  // file, not on its contents.
  for (const auto& c : cases) {
    QFile f(dir.filePath(c.name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name.toStdString();
    f.write("someone's bytes");
  }
  // Look-alikes that are no plain files of ours stay too, and so does what they point at.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".Vault.qvlt.qvsave-Folder")));
  QTemporaryDir elsewhere;
  const QString pointed = QDir(elsewhere.path()).filePath(QStringLiteral("target"));
  ASSERT_TRUE(AtomicFile::write("pointed at", pointed));
  // A symbolic link with a temporary's name must stay, and so must the file outside the folder it
  // points at.
  ASSERT_TRUE(QFile::link(pointed, path(".Vault.qvlt.qvsave-Linked")));
  const bool asRoot = geteuid() == 0;  // only root can give a file to someone else
  if (asRoot) {
    QFile f(path(".Vault.qvlt.qvsave-Others"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Gives the file another user's ids, which only root may do, so this case runs only as root.
    ASSERT_EQ(fchown(f.handle(), 65534, 65534), 0);
  }

  // The cleanup is expected to happen during this save of Vault.qvlt.
  const DocumentResult<void> saved = doc.saveToURL(path("Vault.qvlt"));
  ASSERT_TRUE(saved) << saved.error().toStdString();
  for (const auto& c : cases)
    EXPECT_EQ(QFile::exists(dir.filePath(c.name)), !c.removed) << c.name.toStdString();
  EXPECT_TRUE(QFileInfo(path(".Vault.qvlt.qvsave-Folder")).isDir());
  EXPECT_TRUE(QFileInfo(path(".Vault.qvlt.qvsave-Linked")).isSymLink());
  EXPECT_EQ(readAll(pointed), "pointed at");
  if (asRoot) {
    EXPECT_TRUE(QFile::exists(path(".Vault.qvlt.qvsave-Others")));
  }
  // The save itself still wrote the document's bytes.
  EXPECT_EQ(readAll(path("Vault.qvlt")), "vault bytes");
}

TEST_F(DocumentTest, ASaveCommandThatFailsTellsTheUser) {
  doc.setFileURL(path("v.qvlt"));
  doc.canSave = false;
  // saveDocument fails because the document has no data.
  EXPECT_FALSE(doc.saveDocument());
  // The alert is shown once the event loop runs, so the check waits until then.
  GuiDriver::settle();
  ASSERT_EQ(GuiDriver::alertTexts().size(), 1);
  EXPECT_TRUE(GuiDriver::alertTexts().first().contains(QStringLiteral("could not be saved")));
}

TEST_F(DocumentTest, AutosavesInPlaceOnlyWhenItMay) {
  struct Case {
    const char* what;
    double delay;
    bool hasFile;
    QString type;
    bool expectSave;
  };
  const Case cases[] = {
      {"autosaving", 0.01, true, QStringLiteral("qvlt"), true},
      {"no delay", 0.0, true, QStringLiteral("qvlt"), false},
      {"no file yet", 0.01, false, QStringLiteral("qvlt"), false},
      {"no autosaving type", 0.01, true, QString(), false},
  };
  for (const auto& c : cases) {
    BytesDocument d;
    d.autosaveType = c.type;
    // The delay is shared by all documents, which is why TearDown resets it.
    Document::setAutosavingDelay(c.delay);
    if (c.hasFile) d.setFileURL(path("auto.qvlt"));
    d.updateChangeCount(ChangeCounting::ChangeDone);
    // Only the timer autosaves: none pending means none will come.
    EXPECT_EQ(d.hasPendingAutosave(), c.expectSave) << c.what;
    if (c.expectSave) {
      // Waits up to 30 s for the timer to fire.
      EXPECT_TRUE(QTest::qWaitFor([&d] { return d.saves > 0; }, 30000)) << c.what;
    }
    EXPECT_EQ(d.saves, c.expectSave ? 1 : 0) << c.what;
    // A successful autosave clears the edited state.
    EXPECT_EQ(d.isDocumentEdited(), !c.expectSave) << c.what;
  }
  // A change cleared before the delay runs out cancels the autosave.
  BytesDocument d;
  Document::setAutosavingDelay(0.02);
  d.setFileURL(path("auto.qvlt"));
  d.updateChangeCount(ChangeCounting::ChangeDone);
  // Clearing the change before the 0.02 s delay runs out cancels the pending autosave.
  d.updateChangeCount(ChangeCounting::ChangeCleared);
  EXPECT_FALSE(d.hasPendingAutosave());
  EXPECT_EQ(d.saves, 0);
}

TEST_F(DocumentTest, ClosingAnEditedDocumentAsksAndFollowsTheAnswer) {
  struct Case {
    const char* button;
    bool mayClose;
    int saves;
  };
  // Save closes after one save, Cancel keeps the document open, and Don't Save closes without
  // saving.
  const Case cases[] = {{"Save", true, 1}, {"Cancel", false, 0}, {"Don't Save", true, 0}};
  for (const auto& c : cases) {
    BytesDocument d;
    d.setFileURL(path("c.qvlt"));
    d.updateChangeCount(ChangeCounting::ChangeDone);
    std::optional<bool> answer;
    // The answer comes through the callback only after a button is pressed.
    d.canCloseDocumentWithDelegate([&](bool ok) { answer = ok; });
    GuiDriver::settle();
    ASSERT_TRUE(GuiDriver::pressAlertButton(QString::fromUtf8(c.button))) << c.button;
    ASSERT_TRUE(answer.has_value()) << c.button;
    EXPECT_EQ(*answer, c.mayClose) << c.button;
    EXPECT_EQ(d.saves, c.saves) << c.button;
  }
  BytesDocument clean;
  std::optional<bool> answer;
  clean.canCloseDocumentWithDelegate([&](bool ok) { answer = ok; });
  // A document with no changes answers at once, without a prompt.
  EXPECT_EQ(answer, true);  // nothing to save: no prompt
  EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());
}

// Another program's file at the path: written beside it and renamed over it, as a sync tool
// does, or rewritten in place.
void writeAsAnotherProgram(const QString& path, const QByteArray& bytes, bool inPlace = false) {
  // Written beside the file, then renamed over it, the path gets a new inode; written in place,
  // the inode stays.
  const QString target = inPlace ? path : path + QStringLiteral(".incoming");
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  if (!inPlace) {
    // rename replaces the old name in one step, as sync tools do.
    ASSERT_EQ(::rename(QFile::encodeName(target), QFile::encodeName(path)), 0);
  }
}

// The nanosecond modification time; if stat fails, a zeroed time.
timespec mtimeOf(const QString& path) {
  struct stat info {};
  stat(QFile::encodeName(path).constData(), &info);
  return info.st_mtim;
}

// Sets both the access and the modification time; flag 0 follows a symbolic link.
void setMtime(const QString& path, timespec when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class ChangedFileTest : public DocumentTest {
 protected:
  // Version 1 is saved so the document knows the file as written, then the document changes to
  // version 2 and is marked edited.
  void SetUp() override {
    file = path("v.qvlt");
    doc.bytes = "ours: version 1";
    ASSERT_TRUE(doc.saveToURL(file));
    doc.bytes = "ours: version 2";
    doc.updateChangeCount(ChangeCounting::ChangeDone);
  }
  QString file;
};

TEST_F(ChangedFileTest, OnlyAFileWithOtherBytesIsKeptFromTheWrite) {
  struct Case {
    const char* what;
    std::function<void(const QString&)> change;
    bool refused;
  };
  // A save is refused only when the file's metadata differ from what was last known and its bytes
  // differ too. A new inode or time with the same bytes passes, and an in-place rewrite keeping
  // size and time goes unseen.
  const Case cases[] = {
      {"unchanged", [](const QString&) {}, false},
      {"replaced by other bytes of the same size and modification time",
       [](const QString& p) {
         const timespec before = mtimeOf(p);
         writeAsAnotherProgram(p, "them: version 1");
         setMtime(p, before);
       },
       true},
      {"rewritten in place, same size, same modification time",
       [](const QString& p) {
         const timespec before = mtimeOf(p);
         writeAsAnotherProgram(p, "them: version 1", true);
         setMtime(p, before);
       },
       false},  // nothing the file system keeps tells this apart
      {"rewritten in place with other bytes",
       [](const QString& p) {
         const timespec before = mtimeOf(p);
         writeAsAnotherProgram(p, "them: version 1", true);
         // One nanosecond later within the same second; at 999999999 it wraps to 0, which still
         // differs.
         setMtime(p, {before.tv_sec, (before.tv_nsec + 1) % 1'000'000'000});
       },
       true},
      {"replaced by a longer file", [](const QString& p) { writeAsAnotherProgram(p, "them"); },
       true},
      {"touched, same bytes",
       [](const QString& p) {
         const timespec before = mtimeOf(p);
         setMtime(p, {before.tv_sec + 5, before.tv_nsec});
       },
       false},
      {"copied back with the same bytes",
       [](const QString& p) { writeAsAnotherProgram(p, "ours: version 1"); }, false},
      {"deleted", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.bytes = "ours: version 1";
    // Overwrite::Anyway writes version 1 whatever the previous case left, and recreates the file
    // after the delete case.
    ASSERT_TRUE(doc.saveToURL(file, Document::Overwrite::Anyway));
    c.change(file);
    // Taken after the change, so a refused save can be shown to leave the other program's bytes.
    const QByteArray before = readAll(file);
    doc.bytes = "ours: version 2";
    const DocumentResult<void> saved = doc.saveToURL(file);
    if (c.refused) {
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.failure().reason, DocumentError::Reason::ChangedElsewhere);
      EXPECT_EQ(saved.error(),
                QStringLiteral("“v” was changed by another program since it was opened or saved."));
      EXPECT_EQ(readAll(file), before);
    } else {
      EXPECT_TRUE(saved) << saved.error().toStdString();
      EXPECT_EQ(readAll(file), "ours: version 2");
    }
  }
}

TEST_F(ChangedFileTest, SaveAsOntoTheSameFileAsksAndAnotherFileIsWritten) {
  writeAsAnotherProgram(file, "them");
  // Save As onto the changed file asks first and reports no save yet.
  EXPECT_FALSE(doc.saveDocumentAs(file));
  GuiDriver::settle();
  EXPECT_EQ(GuiDriver::alertTexts(),
            QStringList{QStringLiteral(
                "“v” was changed by another program since it was opened or saved.")});
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("Cancel")));
  EXPECT_EQ(readAll(file), "them");
  EXPECT_TRUE(doc.isDocumentEdited());
  // Cancel leaves Save As to another name, which writes at once.
  EXPECT_TRUE(doc.saveDocumentAs(path("copy.qvlt")));
  EXPECT_EQ(readAll(path("copy.qvlt")), "ours: version 2");
  EXPECT_EQ(readAll(file), "them");
}

TEST_F(ChangedFileTest, TheSaveCommandsAlertFollowsItsAnswer) {
  struct Case {
    const char* button;
    QByteArray fileAfter;
    QByteArray documentAfter;
    bool matches;  // what the caller is told
  };
  // Save Anyway writes ours; Revert takes the file's bytes into the document; Cancel leaves file
  // and document as they were.
  const Case cases[] = {
      {"&Save Anyway", "ours: version 2", "ours: version 2", true},
      {"&Revert", "them", "them", true},
      {"Cancel", "them", "ours: version 2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    doc.bytes = "ours: version 1";
    // Each case resets the file and the document's record of it before another program changes it.
    ASSERT_TRUE(doc.saveToURL(file, Document::Overwrite::Anyway));
    doc.bytes = "ours: version 2";
    doc.updateChangeCount(ChangeCounting::ChangeDone);
    writeAsAnotherProgram(file, "them");
    std::optional<bool> told;
    // The callback reports whether the file and document match after the answer.
    doc.saveDocument([&told](bool matches) { told = matches; });
    GuiDriver::settle();
    EXPECT_FALSE(told.has_value());  // until answered
    ASSERT_TRUE(GuiDriver::pressAlertButton(QString::fromUtf8(c.button)));
    EXPECT_EQ(told, c.matches);
    EXPECT_EQ(readAll(file), c.fileAfter);
    EXPECT_EQ(doc.bytes, c.documentAfter);
    // The document is clean only after Save Anyway or Revert.
    EXPECT_EQ(doc.isDocumentEdited(), !c.matches);
    EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());
    // Saved anyway or reverted, the file is the one the document knows again.
    EXPECT_EQ(doc.checkFileUnchanged(file).ok(), c.matches);
  }
}

TEST_F(ChangedFileTest, TheCloseAndQuitPromptsSaveGoesThroughTheAlert) {
  writeAsAnotherProgram(file, "them");
  std::optional<bool> mayClose;
  doc.canCloseDocumentWithDelegate([&mayClose](bool ok) { mayClose = ok; });
  GuiDriver::settle();
  // Save in the close prompt meets the changed file and asks again, so no answer is given to the
  // close yet.
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("Save")));
  EXPECT_FALSE(mayClose.has_value());
  EXPECT_EQ(readAll(file), "them");
  // Cancelling the second alert refuses the close and leaves the other program's file.
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("Cancel")));
  EXPECT_EQ(mayClose, false);
  EXPECT_EQ(readAll(file), "them");

  mayClose.reset();
  doc.canCloseDocumentWithDelegate([&mayClose](bool ok) { mayClose = ok; });
  GuiDriver::settle();
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("Save")));
  // Save Anyway then writes, and the close may go ahead.
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("&Save Anyway")));
  EXPECT_EQ(mayClose, true);
  EXPECT_EQ(readAll(file), "ours: version 2");
}

TEST_F(ChangedFileTest, AnAutosaveHoldsBackAndAsksAtTheWindowsNextUse) {
  QWidget window;
  QWidget other;
  window.show();
  other.show();
  GuiDriver::settle();
  // The autosave's held-back question is tied to this window.
  doc.window = &window;
  Document::setAutosavingDelay(0.01);
  writeAsAnotherProgram(file, "them");
  doc.updateChangeCount(ChangeCounting::ChangeDone);
  // The autosave finds the changed file and holds its write back without showing an alert.
  ASSERT_TRUE(QTest::qWaitFor([this] { return doc.hasHeldBackWrite(); }, 5000));
  EXPECT_EQ(readAll(file), "them");
  EXPECT_TRUE(doc.isDocumentEdited());
  EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());

  // Another window's use is not this one's.
  QTest::keyClick(&other, Qt::Key_Shift);
  GuiDriver::settle();
  EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());
  // Only input to the document's own window brings the alert.
  QTest::mouseClick(&window, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([] { return !GuiDriver::alertTexts().isEmpty(); }, 5000));
  // Records an image of the alert under this name.
  GuiDriver::snapshot(GuiDriver::onlyAlert(), QStringLiteral("changed-file-alert"));
  EXPECT_EQ(GuiDriver::alertTexts(),
            QStringList{QStringLiteral(
                "“v” was changed by another program since it was opened or saved.")});
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("&Save Anyway")));
  EXPECT_EQ(readAll(file), "ours: version 2");
  // Answering Save Anyway writes the held-back data and clears both the held-back write and the
  // edited state.
  EXPECT_FALSE(doc.hasHeldBackWrite());
  EXPECT_FALSE(doc.isDocumentEdited());
}

TEST_F(ChangedFileTest, ComingBackOffersTheChangedFileOnlyToAnUneditedDocument) {
  // Edited: nothing now, its next save asks.
  writeAsAnotherProgram(file, "them: 1");
  // The document is edited, so coming back shows nothing now; its next save will ask.
  doc.checkFileAfterActivation();
  GuiDriver::settle();
  EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());

  doc.updateChangeCount(ChangeCounting::ChangeCleared);
  // Unedited, coming back offers the changed file.
  doc.checkFileAfterActivation();
  GuiDriver::settle();
  EXPECT_EQ(GuiDriver::alertTexts(),
            QStringList{QStringLiteral("“v” was changed by another program.")});
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("Cancel")));
  // Declined: not offered again for the same bytes, but for the next change.
  doc.checkFileAfterActivation();
  GuiDriver::settle();
  EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());
  writeAsAnotherProgram(file, "them: 2");
  doc.checkFileAfterActivation();
  GuiDriver::settle();
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("&Revert")));
  EXPECT_EQ(doc.bytes, "them: 2");
  EXPECT_FALSE(doc.isDocumentEdited());
  // Its file is known again: nothing to offer, and a save writes.
  doc.checkFileAfterActivation();
  GuiDriver::settle();
  EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());
  // After the revert the file is known again, so the save is not refused.
  EXPECT_TRUE(doc.saveToURL(file));
}

TEST(AlertTest, ButtonsAnswerByTheOrderTheyWereAddedNotByLayout) {
  const QStringList titles = {QStringLiteral("Save"), QStringLiteral("Cancel"),
                              QStringLiteral("Don't Save")};
  // Each button answers with FirstButtonReturn plus its position in the order added, wherever the
  // layout places it.
  for (int pressed = 0; pressed < 3; ++pressed) {
    Alert alert;
    alert.messageText = QStringLiteral("Question");
    for (const auto& t : titles) alert.addButtonWithTitle(t);
    int code = 0;
    alert.beginSheetModalForWindow(nullptr, [&](int c) { code = c; });
    GuiDriver::settle();
    ASSERT_TRUE(GuiDriver::pressAlertButton(titles[pressed]));
    EXPECT_EQ(code, Alert::FirstButtonReturn + pressed);
  }
  // Escape presses Cancel.
  Alert alert;
  for (const auto& t : titles) alert.addButtonWithTitle(t);
  int code = 0;
  alert.beginSheetModalForWindow(nullptr, [&](int c) { code = c; });
  GuiDriver::settle();
  QTest::keyClick(GuiDriver::onlyAlert(), Qt::Key_Escape);
  GuiDriver::settle();
  // Cancel was added second, so Escape gives SecondButtonReturn.
  EXPECT_EQ(code, Alert::SecondButtonReturn);
}

TEST(SheetTest, ItsOwnCloseActionEndsWithAbortAndCompletionRunsOnce) {
  QWidget window;
  window.show();
  Sheet sheet;
  std::vector<int> codes;
  sheet.beginSheet(&window, [&](int c) { codes.push_back(c); });
  GuiDriver::settle();
  EXPECT_TRUE(sheet.isVisible());
  // The sheet blocks only its parent window.
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  // Escape ends the sheet with AbortReturn.
  QTest::keyClick(&sheet, Qt::Key_Escape);
  sheet.endSheet(5);  // already ended: ignored
  EXPECT_EQ(codes, std::vector<int>{Sheet::AbortReturn});
  // The same sheet can begin again, and endSheet passes its code straight to the new completion.
  sheet.beginSheet(&window, [&](int c) { codes.push_back(c); });
  sheet.endSheet(1000);
  EXPECT_EQ(codes, (std::vector<int>{Sheet::AbortReturn, 1000}));
}

}  // namespace
