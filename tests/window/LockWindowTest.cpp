/*
 * Tests the vault window's lock: the fixture writes a twenty-record vault into a temporary folder,
 * opens it in a window and unlocks it by typing the password, and each test then locks through the
 * command's alert, through the automatic lock, or with saving broken. Every document made by
 * open() is owned by docs and every window is tracked in windows, so TearDown can delete the
 * windows before it clears the documents. doc() and lockThroughTheAlert() read the fixture's
 * window, so they need SetUp to have run. The parameterised subclass breaks saving with a commit
 * hook or a renamed folder, and repair() undoes whichever was used.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <memory>

#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"
#include "platform/crypto/SecureMemory.h"
#include "tests/GuiDriver.h"
#include "tests/window/VaultFixture.h"
#include "vault/PasswordSheet.h"
#include "window/MainSplitView.h"
#include "window/RecordDetailView.h"
#include "window/RecordTableModel.h"
#include "window/RecordTableView.h"
#include "window/VaultDocumentWindow.h"

namespace {

// A vault of twenty records saved to a file, opened and unlocked in its window.
class LockWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings file lives inside the temporary folder, so each test starts from its own
    // defaults and leaves none behind.
    defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("q.conf")));
    // The vault gets a subfolder of its own so that the FolderGone fault can rename the whole
    // folder away and back.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("box")));
    path = dir.filePath(QStringLiteral("box/v.qvlt"));
    {
      // The writing document is destroyed at the end of this scope, so the window below reads the
      // vault only from the saved file.
      MyDocument source;
      source.setPlainPassword(VaultFixture::kPassword);
      VaultFixture::fillTwenty(source);
      ASSERT_TRUE(source.saveToURL(path));
    }
    window = open();
    unlock(window);
  }
  void TearDown() override {
    GuiDriver::closeAllAlerts();
    // A WriteAbandoned test that fails before repair() would otherwise leave every later save in
    // the run failing.
    AtomicFile::setBeforeCommitHook({});
    // QPointer::data() is null for a window a test already deleted, and deleting null does
    // nothing.
    for (auto& w : windows) delete w.data();
    // Documents go only after the windows that point at them have been deleted.
    docs.clear();
  }

  VaultDocumentWindow* open() {
    docs.push_back(std::make_unique<MyDocument>());
    MyDocument* doc = docs.back().get();
    // The file URL is set after reading so the document has a path for its saves; the automatic
    // lock skips documents without one.
    EXPECT_TRUE(doc->readFromURL(path));
    doc->setFileURL(path);
    auto* w = new VaultDocumentWindow(doc, *defaults);
    windows << w;
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    GuiDriver::settle();
    return w;
  }
  // Settles before and after draining the main queue, so that work the unlock queues runs and the
  // events it then posts are handled before the caller checks anything.
  static void unlock(VaultDocumentWindow* w) {
    w->passwordField()->setFocus();
    QTest::keyClicks(w->passwordField(), VaultFixture::kPassword);
    QTest::keyClick(w->passwordField(), Qt::Key_Return);
    GuiDriver::settle();
    MainQueue::drain();
    GuiDriver::settle();
  }
  // Copies of their own: the lock wipes the records' strings wherever they are shared.
  static QStringList names(MyDocument& doc) {
    QStringList out;
    for (const auto& r : doc.recordController().arrangedObjects())
      out << SecureMemory::privateCopy(r->value(RecordKeys::name()).toString());
    return out;
  }
  MyDocument* doc() const { return window->document(); }
  // Expects exactly one alert, the lock confirmation; an ASSERT failure here returns only from
  // this helper, so the calling test carries on.
  void lockThroughTheAlert(const QString& button) {
    ASSERT_TRUE(window->perform(QStringLiteral("lockDocument:")));
    GuiDriver::settle();
    EXPECT_EQ(GuiDriver::alertTexts(),
              QStringList{QStringLiteral("Lock Document back to the crypted state?")});
    GuiDriver::snapshot(GuiDriver::onlyAlert(), QStringLiteral("lock-alert"));
    ASSERT_TRUE(GuiDriver::pressAlertButton(button));
    MainQueue::drain();
    GuiDriver::settle();
  }

  // Declared first, so it is destroyed last, after the documents and defaults that use files
  // inside it.
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<UserDefaults> defaults;
  std::vector<std::unique_ptr<MyDocument>> docs;
  // Tracked by QPointer so that windows deleted during a test turn null instead of being deleted
  // twice.
  QList<QPointer<VaultDocumentWindow>> windows;
  QPointer<VaultDocumentWindow> window;
};

// Cancel must leave the vault open and in its order; OK must wipe it and disable record commands,
// and the next unlock must restore the order, the hidden toolbar and the column visibility chosen
// here.
TEST_F(LockWindowTest, CancelKeepsTheDocumentOpenAndOkLocksItAsItWas) {
  ASSERT_FALSE(doc()->isEncrypted());
  window->orderByColumnWithidentifier(QStringLiteral("name"), false);
  window->perform(QStringLiteral("setColumnVisibilityAll:"));
  window->setToolbarVisible(false);
  const QStringList order = names(*doc());
  const ArrayRef visibility = window->getColumnVisibility();

  lockThroughTheAlert(QStringLiteral("Cancel"));
  EXPECT_FALSE(doc()->isEncrypted());
  EXPECT_EQ(names(*doc()), order);

  // Captured before the lock: the same characters as the record's note.
  QString note = doc()->recordController().arrangedObjects().front()->value(u"note").toString();
  const qsizetype noteLength = note.size();
  // A weak_ptr sees whether anything still owns the record after the lock, without keeping it
  // alive itself.
  const std::weak_ptr<Dictionary> record = doc()->recordController().arrangedObjects().front();
  lockThroughTheAlert(QStringLiteral("OK"));
  EXPECT_TRUE(record.expired());  // nothing holds a record of the locked vault
  ASSERT_TRUE(doc()->isEncrypted());
  EXPECT_TRUE(window->showsLockedLayout());
  EXPECT_FALSE(window->isToolbarVisible());
  EXPECT_TRUE(doc()->myArray()->isEmpty());
  EXPECT_TRUE(doc()->plainPassword().isEmpty());
  EXPECT_EQ(note, QString(noteLength, QChar(0)));  // wiped in place, not only let go
  EXPECT_FALSE(doc()->isDocumentEdited());
  // Each record or lock command is refused while the window is locked.
  for (const char* action : {"copyPassword:", "deleteRow:", "lockDocument:", "showAllCategory:",
                             "editContentToggle:", "switchShowClearPassword:"})
    EXPECT_FALSE(window->perform(QString::fromLatin1(action))) << action;
  GuiDriver::snapshot(window, QStringLiteral("document-window-locked-after-use"));

  unlock(window);
  ASSERT_FALSE(doc()->isEncrypted());
  EXPECT_EQ(names(*doc()), order);
  EXPECT_FALSE(window->isToolbarVisible());
  const ArrayRef after = window->getColumnVisibility();
  // The counts are asserted equal before the loop indexes both lists by the same i.
  ASSERT_EQ(after->count(), visibility->count());
  for (qsizetype i = 0; i < after->count(); ++i)
    EXPECT_EQ(after->at(i).toDictionary()->value(u"hidden").toBool(),
              visibility->at(i).toDictionary()->value(u"hidden").toBool());
}

// An unsaved edit and an open change-password sheet must not stop the automatic lock: the sheet
// ends, and reopening the file from a second window shows the edit was written.
TEST_F(LockWindowTest, AnAutomaticLockEndsTheOpenSheetAndKeepsTheEditInTheFile) {
  const DictRef record = doc()->recordController().arrangedObjects().front();
  record->setValue(RecordKeys::name(), QStringLiteral("Renamed before the lock"));
  doc()->updateChangeCount(ChangeCounting::ChangeDone);
  doc()->showChangePasswordSheet(window);
  GuiDriver::settle();
  ASSERT_EQ(GuiDriver::visible<PasswordSheet>().size(), 1);

  doc()->lockAutomatically();
  GuiDriver::settle();
  // The sheet is already gone after one settle, before the queued part of the lock is drained.
  EXPECT_TRUE(GuiDriver::visible<PasswordSheet>().isEmpty());
  MainQueue::drain();
  GuiDriver::settle();
  ASSERT_TRUE(doc()->isEncrypted());
  // Quitting now closes the locked document without a word; the edit is in the file.
  VaultDocumentWindow* reopened = open();
  unlock(reopened);
  EXPECT_TRUE(names(*reopened->document()).contains(u"Renamed before the lock"));
}

// A document never saved has no file URL, so the automatic lock leaves it, and its window,
// unlocked.
TEST_F(LockWindowTest, TheAutomaticLockSkipsADocumentWithoutAFile) {
  MyDocument fresh;
  fresh.setPlainPassword(VaultFixture::kPassword);
  auto* w = new VaultDocumentWindow(&fresh, *defaults);
  windows << w;
  fresh.lockAutomatically();
  MainQueue::drain();
  EXPECT_FALSE(fresh.isEncrypted());
  EXPECT_FALSE(w->showsLockedLayout());
}

// The record views of a window opened locked are made when it is first unlocked, or sooner
// when asked for; either way the locked window offers and marks the same commands, keeps its
// place, and once unlocked shows the same table, which takes its own Delete key.
TEST_F(LockWindowTest, RecordViewsMadeLateMatchThoseMadeEarly) {
  // Refreshes command state first, then records each action's text, enabled and checked flags as
  // one string, so the two cases can be compared while locked.
  const auto marks = [](VaultDocumentWindow* w) {
    w->refreshCommands();
    QStringList out;
    for (QAction* a : w->actions())
      out << QStringLiteral("%1 %2 %3").arg(a->text()).arg(a->isEnabled()).arg(a->isChecked());
    return out;
  };
  const auto hidden = [](const ArrayRef& visibility) {
    QList<bool> out;
    for (qsizetype i = 0; i < visibility->count(); ++i)
      out << visibility->at(i).toDictionary()->value(u"hidden").toBool();
    return out;
  };
  const struct {
    const char* name;
    bool askedWhileLocked;
  } cases[] = {{"made at the unlock", false}, {"asked for while locked", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VaultDocumentWindow* w = open();
    ASSERT_TRUE(w->showsLockedLayout());
    EXPECT_EQ(w->findChild<RecordTableView*>(), nullptr);
    const QStringList locked = marks(w);
    const QRect place = w->geometry();
    if (c.askedWhileLocked) {
      // Asking for tableView() while locked makes the record views; the checks that follow require
      // the commands, geometry and locked layout to stay the same and the table to stay hidden.
      ASSERT_NE(w->tableView(), nullptr);
      GuiDriver::settle();
      EXPECT_EQ(marks(w), locked);
      EXPECT_EQ(w->geometry(), place);
      EXPECT_TRUE(w->showsLockedLayout());
      EXPECT_FALSE(w->tableView()->isVisible());
    }
    unlock(w);
    ASSERT_FALSE(w->document()->isEncrypted());
    EXPECT_TRUE(w->tableView()->isVisible());
    EXPECT_TRUE(w->detailView()->isVisible());
    EXPECT_EQ(w->tableModel()->rowCount(), 20);
    EXPECT_EQ(names(*w->document()), names(*doc()));
    EXPECT_EQ(hidden(w->getColumnVisibility()), hidden(window->getColumnVisibility()));
    EXPECT_EQ(w->size(), window->size());
    EXPECT_EQ(w->mainSplitView()->panes().left, window->mainSplitView()->panes().left);

    w->tableView()->selectRow(0);
    w->activateWindow();
    w->tableView()->setFocus();
    GuiDriver::settle();
    // The Delete key pressed on the table itself must bring up the delete-row confirmation.
    QTest::keyClick(w->tableView(), Qt::Key_Delete);
    GuiDriver::settle();
    EXPECT_EQ(GuiDriver::alertTexts(), QStringList{QStringLiteral("Delete Selected Row?")});
    GuiDriver::closeAllAlerts();
    GuiDriver::settle();
    // Deleting the window here nulls its QPointer in windows, so TearDown skips it.
    delete w;
  }
}

// Ways a save fails under a document that is open: each is undone by repair().
enum class SaveFault { WriteAbandoned, FolderGone };

// GoogleTest uses this to print the parameter in failure messages.
void PrintTo(SaveFault fault, std::ostream* os) {
  *os << (fault == SaveFault::WriteAbandoned ? "WriteAbandoned" : "FolderGone");
}

class LockWithFailingSaveTest : public LockWindowTest,
                                public ::testing::WithParamInterface<SaveFault> {
 protected:
  void breakSaving() {
    // A commit hook that returns false makes the atomic write give up; the other fault renames the
    // vault's folder so its path no longer exists.
    if (GetParam() == SaveFault::WriteAbandoned)
      AtomicFile::setBeforeCommitHook([] { return false; });
    else
      ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("box"), QStringLiteral("away")));
  }
  void repair() {
    if (GetParam() == SaveFault::WriteAbandoned)
      AtomicFile::setBeforeCommitHook({});
    else
      ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("away"), QStringLiteral("box")));
  }
  // Marks the document edited so that the lock has a change to save.
  void renameFirstRecord() {
    const DictRef record = doc()->recordController().arrangedObjects().front();
    record->setValue(RecordKeys::name(), QStringLiteral("Renamed before the lock"));
    doc()->updateChangeCount(ChangeCounting::ChangeDone);
  }
  // The lock command and its alert; the save it starts fails.
  void lockWithSavingBroken() {
    breakSaving();
    lockThroughTheAlert(QStringLiteral("OK"));
    ASSERT_TRUE(doc()->isEncrypted());
    EXPECT_TRUE(window->showsLockedLayout());
    // Locked yet still edited: the rename never reached the file.
    EXPECT_TRUE(doc()->isDocumentEdited());
    EXPECT_EQ(GuiDriver::alertTexts(),
              QStringList{QStringLiteral("The changes could not be saved")});
    GuiDriver::snapshot(GuiDriver::onlyAlert(), QStringLiteral("lock-kept-changes-alert"));
    ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("OK")));
  }
  void askToClose() {
    window->close();
    GuiDriver::settle();
    ASSERT_EQ(GuiDriver::alertTexts(),
              QStringList{QStringLiteral("Do you want to save the changes made to the document "
                                         "“v”?")});
  }
};

// Cancel at close keeps the window open; the next unlock still shows the rename and stays edited;
// after repair() a lock saves without any alert, and a reopened window finds the rename in the
// file.
TEST_P(LockWithFailingSaveTest, TheLockLocksAndTheNextUnlockBringsTheChangesBack) {
  renameFirstRecord();
  lockWithSavingBroken();
  EXPECT_TRUE(doc()->myArray()->isEmpty());
  EXPECT_TRUE(doc()->plainPassword().isEmpty());

  askToClose();
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("Cancel")));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(doc()->isClosed());

  unlock(window);
  ASSERT_FALSE(doc()->isEncrypted());
  EXPECT_TRUE(names(*doc()).contains(u"Renamed before the lock"));
  EXPECT_TRUE(doc()->isDocumentEdited());  // still not in the file

  // Once the file can be written again, the next lock saves and nothing is left unsaved.
  repair();
  lockThroughTheAlert(QStringLiteral("OK"));
  ASSERT_TRUE(doc()->isEncrypted());
  EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());
  EXPECT_FALSE(doc()->isDocumentEdited());
  VaultDocumentWindow* reopened = open();
  unlock(reopened);
  EXPECT_TRUE(names(*reopened->document()).contains(u"Renamed before the lock"));
}

// Saving from the close alert while the fault lasts fails with its own alert and keeps the
// document open; after repair() it saves, closes, and the file holds the rename and all twenty
// records.
TEST_P(LockWithFailingSaveTest, SavingAtCloseWritesWhatTheLockKept) {
  renameFirstRecord();
  lockWithSavingBroken();
  askToClose();
  // Saving while the fault lasts fails, says so, and leaves the document open.
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("Save")));
  EXPECT_EQ(GuiDriver::alertTexts(),
            QStringList{QStringLiteral("The document “v” could not be saved.")});
  GuiDriver::closeAllAlerts();
  EXPECT_FALSE(doc()->isClosed());
  EXPECT_TRUE(doc()->isDocumentEdited());

  repair();
  askToClose();
  // Kept in a local so the document can still be checked after its window has closed.
  MyDocument* const saved = doc();
  ASSERT_TRUE(GuiDriver::pressAlertButton(QStringLiteral("Save")));
  EXPECT_TRUE(GuiDriver::alertTexts().isEmpty());
  EXPECT_TRUE(saved->isClosed());
  EXPECT_FALSE(saved->isDocumentEdited());
  VaultDocumentWindow* reopened = open();
  unlock(reopened);
  ASSERT_FALSE(reopened->document()->isEncrypted());
  EXPECT_TRUE(names(*reopened->document()).contains(u"Renamed before the lock"));
  EXPECT_EQ(names(*reopened->document()).size(), 20);
}

// The name generator gives each instance a readable suffix instead of an index.
INSTANTIATE_TEST_SUITE_P(Faults, LockWithFailingSaveTest,
                         ::testing::Values(SaveFault::WriteAbandoned, SaveFault::FolderGone),
                         [](const auto& info) {
                           return info.param == SaveFault::WriteAbandoned ? "WriteAbandoned"
                                                                          : "FolderGone";
                         });

}  // namespace
