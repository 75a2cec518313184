// The document window's record commands: adding, duplicating and deleting records with undo,
// and copying a field of the selected record with its notice.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

#include "Common/ZVDragDropView.h"
#include "Common/ZVTextFieldExt.h"
#include "platform/Alert.h"
#include "platform/MainQueue.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "platform/crypto/SecureMemory.h"
#include "vault/MyDocument.h"
#include "vault/VaultKeys.h"
#include "window/CopiedField.h"
#include "window/CopyNotice.h"
#include "window/EmailList.h"
#include "window/EmailListSheet.h"
#include "window/PhoneListSheet.h"
#include "window/RecordDetailView.h"
#include "window/RecordEditor.h"
#include "window/RecordSearchController.h"
#include "window/RecordTableModel.h"
#include "window/RecordTableView.h"
#include "window/SecureLineEdit.h"
#include "window/TablePrinter.h"
#include "window/TextViewDelegate.h"
#include "window/VaultDocumentWindow.h"

namespace {
// Each pair is a copy command's selector and its menu title, where & marks the mnemonic letter.
// Both the action registration and the Copy submenu walk this table, so its order is the submenu's
// order.
const std::pair<const char*, const char*> kCopyTitles[] = {
    {"copyCategory:", "Cate&gory"}, {"copyName:", "Na&me"},         {"copyUrl:", "&Url"},
    {"copyAccount:", "&Account"},   {"copyUserID:", "User &ID"},    {"copyPassword:", "&Password"},
    {"copyPin:", "Pi&n"},           {"copySecurity:", "Securi&ty"}, {"copyEmail:", "&Email"},
    {"copyNote:", "N&ote"}};
}  // namespace

// Builds the record editor, email list, copy notice and text delegate, then registers each record
// command under a selector string; connectRecordViewCommands and addRecordMenuTo fetch these
// actions back with command(selector), so this has to run before them.
void VaultDocumentWindow::buildRecordCommands() {
  editor_ = new RecordEditor(document_->recordController(), document_->categoryController(),
                             *document_->undoManager(), *document_, this);
  // After an add, the table scrolls to the new record's position in arranged order. Nothing
  // scrolls if the record is not arranged (NotFound) or if there is no table yet.
  connect(editor_, &RecordEditor::recordAdded, this, [this](const DictRef& record) {
    const qsizetype row = document_->recordController().arrangedIndexOf(record.get());
    // The arranged index is a qsizetype and is narrowed to int to build the model index.
    if (row != ArrayController::NotFound && table_) table_->scrollTo(model_->index(int(row), 0));
  });
  emails_ = new EmailList(*document_->undoManager(), *document_, this);
  copyNotice_ = new CopyNotice(this);
  copyNotice_->setObjectName(QStringLiteral("hud"));
  textViewDelegate_ = new TextViewDelegate(document_, copyNotice_, defaults_, this);

  QAction* add = addCommand(
      QStringLiteral("&Add Record"), QStringLiteral("addRow:"), [this] { addRow(); },
      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  add->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
  addCommand(
      QStringLiteral("D&uplicate Record"), QStringLiteral("duplicateRow:"),
      [this] { duplicateRow(); }, QKeySequence(Qt::CTRL | Qt::Key_D));
  QAction* remove = addCommand(
      QStringLiteral("&Delete Record…"), QStringLiteral("deleteRow:"), [this] { deleteRow(); },
      QKeySequence::Delete);
  // Delete in the table only (connectRecordViewCommands): text fields keep the key.
  remove->setShortcutContext(Qt::WidgetShortcut);
  remove->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
  addCommand(QStringLiteral("E-&mail Addresses…"), QStringLiteral("emailListSheet:"),
             [this] { emailListSheet(); });
  addCommand(QStringLiteral("Phone &List…"), QStringLiteral("phoneListSheet:"),
             [this] { phoneListSheet(); });
  addCommand(QStringLiteral("&Scroll to Last Record"), QStringLiteral("scrollListViewToBottom:"),
             [this] { scrollListViewToBottom(); });
  addCommand(
      QStringLiteral("Prin&t…"), QStringLiteral("printDocument:"), [this] { printDocument(); },
      QKeySequence::Print);
  addCommand(QStringLiteral("Page Set&up…"), QStringLiteral("runPageLayout:"),
             [this] { runPageLayout(); });
  // Each lambda captures its own copy of the selector, so one copyField method can serve all ten
  // actions and still know which field to copy.
  for (const auto& [action, title] : kCopyTitles) {
    const QString selector = QString::fromLatin1(action);
    QAction* copy =
        addCommand(QString::fromUtf8(title), selector, [this, selector] { copyField(selector); });
    // Of the copy commands, only the password copy gets a key shortcut (Ctrl+Shift+C).
    if (selector == u"copyPassword:")
      copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  }
}

// Connects the detail view to the window and the text delegate: the sources are queried lazily,
// and edits, copies, drops and URL failures are forwarded as signals.
void VaultDocumentWindow::connectRecordViewCommands() {
  // The email list is refilled from the document each time the detail view asks, so its addresses
  // follow the document's current email array.
  detail_->setEmailAddressSource([this] {
    emails_->setContent(document_->emailArray());
    return emails_->addresses();
  });
  detail_->setCategorySource([this] { return categoryPopupItems(); });
  connect(detail_, &RecordDetailView::categoryChosen, this, &VaultDocumentWindow::categoryWasSet);
  connect(detail_->dropArea(), &ZVDragDropViewFileUrl::myFilePathDroppedChanged, this,
          &VaultDocumentWindow::setFileToOpen);
  connect(detail_->dropArea(), &ZVDragDropViewFileUrl::myUrlPathDroppedChanged, this,
          &VaultDocumentWindow::setUrlToOpen);
  connect(detail_, &RecordDetailView::textDidChange, textViewDelegate_,
          &TextViewDelegate::textDidChange);
  connect(detail_, &RecordDetailView::controlTextDidChange, textViewDelegate_,
          &TextViewDelegate::controlTextDidChange);
  connect(detail_, &RecordDetailView::textCopiedInClipboard, textViewDelegate_,
          &TextViewDelegate::textCopiedInClipboard);
  connect(detail_, &RecordDetailView::urlNotOpened, this, &VaultDocumentWindow::alertUrlNotOpened);
  // Attaching the action to the table lets the WidgetShortcut context set on it fire Delete only
  // while the table has focus.
  table_->addAction(command(QStringLiteral("deleteRow:")));
}

// Inserts the Record menu before `before`, with the copy commands in a submenu, and places the
// page setup and print commands into the File menu.
void VaultDocumentWindow::addRecordMenuTo(QMenuBar* bar, QAction* before) {
  auto* menu = new QMenu(QStringLiteral("&Record"), bar);
  for (const char* a : {"addRow:", "duplicateRow:", "deleteRow:"})
    menu->addAction(command(QString::fromLatin1(a)));
  menu->addSeparator();
  QMenu* copies = menu->addMenu(QStringLiteral("&Copy"));
  for (const auto& [action, title] : kCopyTitles)
    copies->addAction(command(QString::fromLatin1(action)));
  menu->addSeparator();
  menu->addAction(command(QStringLiteral("emailListSheet:")));
  menu->addAction(command(QStringLiteral("phoneListSheet:")));
  menu->addSeparator();
  for (const char* a : {"openUrl:", "pushAndPull:", "showPushAndPullHelp:"})
    menu->addAction(command(QString::fromLatin1(a)));
  bar->insertMenu(before, menu);
  // Printing goes in the File menu, above Quit.
  for (QAction* top : bar->actions())
    if (top->menu() && top->text() == u"&File") {
      QAction* quit = nullptr;
      // Quit is recognised by its qvSelector property, not by its title. If several items match,
      // the last one wins.
      for (QAction* a : top->menu()->actions())
        if (a->property("qvSelector").toString() == u"terminate:") quit = a;
      const QList<QAction*> items = top->menu()->actions();
      // The commands go before the item just above Quit. For example, with [Open, Save, separator,
      // Quit], Quit is at index 3, so at is the item at index 2. If Quit is first, they go before
      // Quit itself. With no Quit, at is null and Qt appends them.
      QAction* at = quit && items.indexOf(quit) > 0 ? items[items.indexOf(quit) - 1] : quit;
      top->menu()->insertActions(at, {command(QStringLiteral("runPageLayout:")),
                                      command(QStringLiteral("printDocument:"))});
      top->menu()->insertSeparator(at);
      // Each time the File, Record or Copy menu opens, refreshCommands runs first, so the commands
      // are brought up to date before the user sees them.
      connect(top->menu(), &QMenu::aboutToShow, this, &VaultDocumentWindow::refreshCommands);
    }
  connect(menu, &QMenu::aboutToShow, this, &VaultDocumentWindow::refreshCommands);
  connect(copies, &QMenu::aboutToShow, this, &VaultDocumentWindow::refreshCommands);
}

// Does nothing without a document or while it is still encrypted. The sheet deletes itself
// whatever answer ends it.
void VaultDocumentWindow::emailListSheet() {
  if (!document_ || !document_->isDecrypted()) return;
  emails_->setContent(document_->emailArray());
  auto* sheet = new EmailListSheet(emails_, this);
  sheet->beginSheet(this, [sheet](int) { sheet->deleteLater(); });
}

void VaultDocumentWindow::phoneListSheet() {
  if (!document_ || !document_->isDecrypted()) return;
  // Phone rows are computed from the records in their current arranged order, at the moment the
  // sheet opens.
  auto* sheet =
      new PhoneListSheet(PhoneList::rowsFor(document_->recordController().arrangedObjects()), this);
  sheet->beginSheet(this, [sheet](int) { sheet->deleteLater(); });
}

void VaultDocumentWindow::scrollListViewToBottom() {
  // The table scrolls to the bottom and is also put back at its leftmost column.
  table_->scrollToBottom();
  table_->horizontalScrollBar()->setValue(table_->horizontalScrollBar()->minimum());
}

QPrinter& VaultDocumentWindow::printer() {
  // The printer is created on first use and then kept, so choices made in Page Setup carry over to
  // the next Print.
  if (!printer_) printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void VaultDocumentWindow::printDocument() {
  QPrintDialog dialog(&printer(), this);
  dialog.setWindowTitle(QStringLiteral("Print %1").arg(document_->displayName()));
  if (dialog.exec() != QDialog::Accepted) return;
  // A false return from TablePrinter means printing never started, and only that case is reported
  // to the user.
  if (!TablePrinter(table_).print(&printer()))
    QMessageBox::warning(this, QStringLiteral("Printing Failed"),
                         QStringLiteral("The printer could not be started."));
}

void VaultDocumentWindow::runPageLayout() {
  QPageSetupDialog dialog(&printer(), this);
  pageLayoutDidEnd(dialog.exec());
}

// The dialog's result is ignored because the page setup dialog writes its settings into the shared
// printer itself.
void VaultDocumentWindow::pageLayoutDidEnd(int /*returnCode*/) {}

// Drops count only when the record is editable. Paths that do not exist are ignored silently, and
// directories get an alert.
void VaultDocumentWindow::setFileToOpen(const QString& path) {
  if (!isEditable_) return;
  const QFileInfo info(path);
  if (!info.exists()) return;
  if (info.isDir()) {
    openAlertPanelCantDropDirectoryHere();
    return;
  }
  setUrlToOpen(QStringLiteral("file://") + path);
}

void VaultDocumentWindow::openAlertPanelCantDropDirectoryHere() {
  Alert alert;
  alert.alertStyle = Alert::Style::Warning;
  alert.messageText = QStringLiteral("Can't Accept a Directory Here");
  alert.informativeText = QStringLiteral(
      "You dropped here a directory.\nYou can only drop here a file to open it via Quorlith "
      "with the open button");
  alert.addButtonWithTitle(QStringLiteral("OK"));
  alert.beginSheetModalForWindow(this, [](int) {});
}

// Stores the URL in the record shown in the detail view, stamps its modification date, notifies
// the controller, and marks the document changed.
void VaultDocumentWindow::setUrlToOpen(const QString& url) {
  const DictRef record = detail_->record();
  if (!document_ || !document_->isDecrypted() || !record || !isEditable_) return;
  QString previous = record->value(RecordKeys::url()).toString();
  record->setValue(RecordKeys::url(), Value::mutableString(url));
  // The old value is released only after the record no longer holds it.
  SecureMemory::release(previous);
  record->setValue(RecordKeys::modificationDate(), Date::now());
  document_->recordController().noteObjectChanged(record.get());
  document_->updateChangeCount(ChangeCounting::ChangeDone);
  // The field is cleared through SecureLineEdit before it gets a private copy of the new URL.
  SecureLineEdit::clear(detail_->field(RecordKeys::url()));
  detail_->field(RecordKeys::url())->setText(SecureMemory::privateCopy(url));
  detail_->refreshStamps();
}

// Rebuilds the cached list on every call. Values that are not dictionaries are skipped, so a popup
// index matches this cache rather than the category content. The list is empty while the document
// is encrypted.
std::vector<DictRef> VaultDocumentWindow::categoryPopupItems() {
  categoryPopupItems_.clear();
  if (!document_ || document_->isEncrypted()) return categoryPopupItems_;
  for (const Value& v : document_->categoryController().content()->values())
    if (DictRef category = v.toDictionary()) categoryPopupItems_.push_back(std::move(category));
  return categoryPopupItems_;
}

void VaultDocumentWindow::categoryWasSet(int index) {
  if (!document_ || document_->isEncrypted() || !isEditable_) return;
  // An index outside the last list built, such as -1, is ignored, because categoryWasSet reads
  // from that cached list.
  if (index < 0 || std::size_t(index) >= categoryPopupItems_.size()) return;
  const DictRef record = detail_->record();
  FilteringArrayController& records = document_->recordController();
  const std::vector<DictRef> selected = records.selectedObjects();
  // The category is applied only when the record in the detail view is also the first selected
  // record.
  if (!record || selected.empty() || selected.front() != record) return;
  executePostCategorySet(categoryPopupItems_[std::size_t(index)]);
  document_->updateChangeCount(ChangeCounting::ChangeDone);
  record->setValue(RecordKeys::modificationDate(), Date::now());
  records.noteObjectChanged(record.get());
  // The record is reloaded so the view shows its new category and timestamp.
  detail_->setRecord(record);
}

void VaultDocumentWindow::executePostCategorySet(const DictRef& category) {
  if (document_) document_->recordController().setCurrentObjectAccordingToCategory(category);
}

void VaultDocumentWindow::addRow() {
  if (!document_ || !document_->isDecrypted()) return;
  // A search or category in force could hide the new record.
  search_->showAllAndResetFilter();
  editor_->addTheRecord(document_->newObject());
  // A newly added record is always left editable, even if the window was read-only before.
  isEditable_ = true;
  detail_->setEditable(true);
  QPointer<VaultDocumentWindow> self(this);
  // Moving focus to the name field waits until the current event is done. The QPointer skips the
  // step if the window has been destroyed by then.
  MainQueue::defer([self] {
    if (self) self->perform(QStringLiteral("makeNameFieldFirstResponder:"));
  });
}

void VaultDocumentWindow::duplicateRow() {
  if (!document_ || !document_->isDecrypted()) return;
  FilteringArrayController& records = document_->recordController();
  // Duplication is allowed only when canRemove is true. Otherwise nothing happens.
  if (!records.canRemove()) return;
  editor_->duplicateTheRecord(records.duplicateSelection());
}

void VaultDocumentWindow::deleteRow() {
  // The enabling test runs again inside the callback, because the document or the selection can
  // change while the sheet is open.
  if (!document_ || !document_->deleteRowShouldBeEnabled()) return;
  Alert alert;
  alert.alertStyle = Alert::Style::Warning;
  alert.messageText = QStringLiteral("Delete Selected Row?");
  alert.informativeText = QStringLiteral("The selected row will be removed from the document");
  alert.addButtonWithTitle(QStringLiteral("Delete"));
  alert.addButtonWithTitle(QStringLiteral("Cancel"));
  QPointer<VaultDocumentWindow> self(this);
  alert.beginSheetModalForWindow(this, [self](int answer) {
    if (!self || !self->document_ || answer != Alert::FirstButtonReturn) return;
    if (!self->document_->deleteRowShouldBeEnabled()) return;
    const std::vector<DictRef> selected = self->document_->recordController().selectedObjects();
    if (selected.empty()) return;
    // Only the last selected record is deleted. With three records selected, only the third goes,
    // which is the same record copyField uses.
    self->editor_->deleteTheRecord(selected.back());
  });
}

// Looks up the field description for the action, then chooses where the text comes from: the
// category's name, the masked field on screen, or the stored value.
void VaultDocumentWindow::copyField(const QString& action) {
  const CopiedField::Copy* copy = CopiedField::forAction(action);
  if (!copy || !document_ || !document_->isDecrypted()) return;
  const std::vector<DictRef> selected = document_->recordController().selectedObjects();
  if (selected.empty()) return;
  // The usage count goes up before any text is read, so a copy of an empty field is counted too.
  textViewDelegate_->increaseUsageOfRow();
  // The record whose use was counted, the one the detail view shows.
  const DictRef& record = selected.back();
  QString text;
  if (copy->key == RecordKeys::categoryPtr()) {
    // The category is stored as a dictionary, so the text copied is that category's name key. A
    // missing category gives an empty string.
    if (const Dictionary* category = record->value(copy->key).dictionaryPointer())
      text = category->value(CategoryKeys::category()).toString();
  } else if (copy->secret && !showClearPassword_ && detail_->record() == record) {
    // Masked, the field on screen holds what the user sees, typing not yet ended included.
    text = detail_->field(copy->key)->text();
  } else {
    text = record->value(copy->key).toString();
  }
  // The secret flag goes with the text to the pasteboard, and the notice is shown only for fields
  // that have a notice tag.
  Pasteboard::putString(text, copy->secret, this);
  if (copy->noticeTag) textViewDelegate_->doNotifyValueWasCopied(*copy->noticeTag);
}
