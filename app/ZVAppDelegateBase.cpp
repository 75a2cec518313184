/*
 * Carries the application-wide actions behind the menus and preferences: the start-up action, the
 * preferences and about windows, the user guide, the update check and the application icon. The
 * start-up choice lives in the user defaults as an action number, a document path and a bookmark
 * of that document. executeDocumentStartupAsInPref reads them, and each of its branches ends in
 * finishStartupAction: at once, after an alert, or when startupTimer_ runs a deferred step. The
 * preferences actions edit or use the same keys, each document save renews the bookmark, and the
 * property setters signal only real changes.
 */
#include "app/ZVAppDelegateBase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

#include "Common/AppIdentity.h"
#include "Common/ZVAppSupportUtility.h"
#include "Common/ZVBookmark.h"
#include "Common/ZVTransformerClasses.h"
#include "Common/ZVValueNotEqualToRef.h"
#include "app/AboutWindow.h"
#include "app/FileReveal.h"
#include "app/UserGuideInstaller.h"
#include "app/ZVPhoneHome.h"
#include "app/ZVPrefToolbarDelegate.h"
#include "platform/Alert.h"
#include "platform/DocumentController.h"
#include "platform/MainQueue.h"
#include "platform/NetworkUrlLoader.h"
#include "platform/OpenPanel.h"
#include "platform/UserDefaults.h"
#include "platform/ValueTransformerRegistry.h"

namespace {
// The start-up action as a number: 0 a new document if none opened, 1 the open dialog if none
// opened, 2 the open dialog at once, 3 the chosen document; any other number does nothing.
const QString kActionKey = QStringLiteral("StartupActionTag");
// The chosen document's path is what the preferences show; its bookmark is what is resolved, so a
// moved file can still be found and the path then rewritten.
const QString kPathKey = QStringLiteral("StartupSelectedDocPath");
const QString kBookmarkKey = QStringLiteral("StartupSelectedDocBookmark");
// Shown in the preferences as the start-up document's state: none chosen, a bookmark that resolved
// but is stale, or one that did not resolve.
const QString kPleaseSelect = QStringLiteral("Please select a file or change startup option");
const QString kStale = QStringLiteral("Stale bookmark. Please re-select");
const QString kNotValid = QStringLiteral("Not valid bookmark. Please re-select");
}  // namespace

ZVPhoneHome* ZVAppDelegateBase::checkerFor(UserDefaults& defaults, QObject* owner) {
  // The user's own settings share the application's one checker; another store (a second
  // profile, a test) gets one of its own, so that its check dates stay in it.
  if (&defaults == &UserDefaults::standardUserDefaults()) return &ZVPhoneHome::sharedPhoneHome();
  // The checker made here has owner as its QObject parent and goes with it; the shared one belongs
  // to no delegate.
  return new ZVPhoneHome(defaults, std::make_unique<NetworkUrlLoader>(NetworkUrlLoader::Options{}),
                         owner);
}

ZVAppDelegateBase::ZVAppDelegateBase(UserDefaults& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      defaultsController_(defaults),
      appName_(AppIdentity::kAppName),
      releaseString_(ZVAppSupportUtility::calcReleaseString(AppIdentity::kReleaseNumber)),
      phoneHome_(checkerFor(defaults, this)) {
  // Single shot: each deferred start-up step runs once, kStartupDelayMs after it was asked for.
  startupTimer_.setObjectName(QStringLiteral("startupTimer"));
  startupTimer_.setSingleShot(true);
  connect(&startupTimer_, &QTimer::timeout, this, [this] {
    // The step is cleared before it runs, so a step that defers another keeps the new one, and a
    // timeout with no step pending does nothing.
    if (const auto step = std::exchange(startupStep_, nullptr)) (this->*step)();
  });
  ZVTransformerClasses::registerAll();
  // Registered under "valueNot0" for anything that looks a transformer up by that name; it
  // compares a value with 0.
  ValueTransformerRegistry::setValueTransformer(std::make_shared<ZVValueNotEqualToRef>(0),
                                                QStringLiteral("valueNot0"));
}

// Both windows are made only when first opened and are deleted with the delegate; until then they
// are null, and deleting null does nothing.
ZVAppDelegateBase::~ZVAppDelegateBase() {
  delete about_;
  delete prefWindow;
}

void ZVAppDelegateBase::setSharedDocumentController(DocumentController* controller) {
  // A null controller leaves the delegate without documents: the start-up steps and the preference
  // actions then open nothing.
  documents_ = controller;
  if (!controller) return;
  connect(controller, &DocumentController::documentAdded, this, [this](Document* document) {
    // Only documents added after this call are connected; the connection goes when the document or
    // the delegate does.
    connect(document, &Document::documentSaved, this, &ZVAppDelegateBase::renewStartupBookmark);
  });
}

// A save puts a new file in the old one's place: the start-up document's bookmark must name
// the new one, or a later rename of the file could not be followed.
void ZVAppDelegateBase::renewStartupBookmark(const QString& savedPath) {
  const QString chosen = defaults_.stringForKey(kPathKey);
  // No recorded path: no start-up document, so no save concerns it.
  if (chosen.isEmpty()) return;
  const QString saved = QFileInfo(savedPath).canonicalFilePath();
  // Paths are compared as written, then as canonical paths, so a save reached through a link or a
  // relative path still matches. A file that no longer exists has an empty canonical path.
  if (chosen != savedPath && QFileInfo(chosen).canonicalFilePath() != saved) return;
  // If no new bookmark can be made, the old bookmark and path stay.
  if (auto renewed = ZVBookmark::bookmarkForURL_RW(savedPath)) {
    defaults_.setObject(kBookmarkKey, Value::data(renewed.value()));
    defaults_.setString(kPathKey, savedPath);
  }
}

// The three setters store and signal only when the value changes, so an unchanged value sends
// nothing to what listens.
void ZVAppDelegateBase::setDocumentIsOpening(bool opening) {
  if (documentIsOpening_ == opening) return;
  documentIsOpening_ = opening;
  Q_EMIT documentIsOpeningChanged(opening);
}

void ZVAppDelegateBase::setStartupDocPathMessageString(const QString& message) {
  if (startupDocPathMessage_ == message) return;
  startupDocPathMessage_ = message;
  Q_EMIT StartupDocPathMessageStringChanged(message);
}

void ZVAppDelegateBase::setStartupDocSpecified(bool specified) {
  if (startupDocSpecified_ == specified) return;
  startupDocSpecified_ = specified;
  Q_EMIT StartupDocSpecifiedChanged(specified);
}

void ZVAppDelegateBase::adjustBeforeFinishingLaunching() {
  // "Software Update…" sits in each window's Help menu (Linux has no application menu);
  // the menus are built with the windows.
  if (defaults_.stringForKey(kPathKey).isEmpty()) {
    // At launch, with no path recorded, the preferences show that a document must be chosen.
    setStartupDocPathMessageString(kPleaseSelect);
    setStartupDocSpecified(false);
  }
}

bool ZVAppDelegateBase::applicationShouldOpenUntitledFile() {
  // Only action 0 asks for an untitled document; reading a missing key is taken to give 0.
  return defaults_.integerForKey(kActionKey) == 0;
}

void ZVAppDelegateBase::openPreferences() {
  // The window is made once and kept; if makePreferencesWindow gives none, nothing opens.
  if (!prefWindow) {
    QMainWindow* window = makePreferencesWindow();
    if (!window) return;
    prepareApplicationWindow(window);
    prefWindow = window;
  }
  // Centred on the primary screen only when hidden, so a window the user has moved keeps its place
  // while it is open.
  if (!prefWindow->isVisible()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = prefWindow->frameGeometry();
      area.moveCenter(screen->availableGeometry().center());
      prefWindow->move(area.topLeft());
    }
  }
  prefWindow->show();
  prefWindow->raise();
  prefWindow->activateWindow();
}

void ZVAppDelegateBase::openPreferencesAtTab(int index) {
  openPreferences();
  // The pane switch is made only when the window holds a ZVPrefToolbarDelegate.
  if (ZVPrefToolbarDelegate* panes = prefToolbarDelegate()) panes->SetPanelTab(index);
}

ZVPrefToolbarDelegate* ZVAppDelegateBase::prefToolbarDelegate() const {
  return prefWindow ? prefWindow->findChild<ZVPrefToolbarDelegate*>() : nullptr;
}

void ZVAppDelegateBase::alertOpeningPreferences(const QString& message,
                                                const QString& informative) {
  Alert alert;
  alert.addButtonWithTitle(QStringLiteral("Open Preferences"));
  alert.addButtonWithTitle(QStringLiteral("Cancel"));
  alert.messageText = message;
  alert.informativeText = informative;
  alert.alertStyle = Alert::Style::Warning;
  // Only the first button, "Open Preferences", goes on; Cancel and closing the alert do nothing
  // more.
  if (alert.runModal() == Alert::FirstButtonReturn) openPreferences();
}

void ZVAppDelegateBase::executeDocumentStartupAsInPref() {
  switch (defaults_.integerForKey(kActionKey)) {
    case 0:
      // Deferred by kStartupDelayMs, so documents named at launch can start opening first; the
      // step then checks for open documents.
      deferStartupStep(&ZVAppDelegateBase::newDocIfNoDocOpened);
      return;
    case 1:
      deferStartupStep(&ZVAppDelegateBase::openDialogIfNoDocOpened);
      return;
    case 2:
      // Unlike action 1, the dialog opens even when documents are already open or opening.
      if (documents_) documents_->openDocument();
      finishStartupAction();
      return;
    case 3:
      break;
    default:
      finishStartupAction();
      return;
  }
  if (defaults_.stringForKey(kPathKey).isEmpty()) {
    // Deferred: the messages are set and the alert shown on a later turn of the main queue, and
    // the start-up action finishes only once the alert is dismissed.
    MainQueue::defer([this] {
      setStartupDocPathMessageString(kPleaseSelect);
      setStartupDocSpecified(false);
      alertOpeningPreferences(
          QStringLiteral("Preference was set to open at startup a document without specifying it"),
          QStringLiteral("You can fix the problem in the preferences"));
      finishStartupAction();
    });
    return;
  }
  bool stale = false;
  const auto resolved = ZVBookmark::urlForBookmark(defaults_.dataForKey(kBookmarkKey), stale);
  // A stale bookmark still resolved: its message is set and the document still opens below, which
  // renews the bookmark.
  if (stale) setStartupDocPathMessageString(kStale);
  if (!resolved) {
    // The recorded path stays: the drive may only be unmounted for now.
    setStartupDocPathMessageString(kNotValid);
    setStartupDocSpecified(true);
    alertOpeningPreferences(
        QStringLiteral("The system is negating the access to the document selected to be opened "
                       "at startup"),
        QStringLiteral("It must be re-selected in the preferences"));
    finishStartupAction();
    return;
  }
  // The start-up action finishes right after the open is asked for, whether or not the file
  // opened.
  openStartupDocument(resolved.value(), stale);
  finishStartupAction();
}

void ZVAppDelegateBase::deferStartupStep(void (ZVAppDelegateBase::*step)()) {
  // Only one step waits at a time: a second call replaces the first and restarts the delay.
  startupStep_ = step;
  startupTimer_.start(kStartupDelayMs);
}

void ZVAppDelegateBase::openStartupDocument(const QString& path, bool stale) {
  if (!documents_) return;
  // A file that is no vault, or cannot be read, is reported as any failed open is.
  documents_->openFiles({path});
  // The bookmark is renewed only when it was stale and the document really opened; a failed open
  // leaves the stored values as they were.
  if (!stale || !documents_->documentForURL(path)) return;
  if (auto renewed = ZVBookmark::bookmarkForURL_RW(path)) {
    defaults_.setObject(kBookmarkKey, Value::data(renewed.value()));
    defaults_.setString(kPathKey, path);
    // Clearing the message takes the stale warning off the preferences once the bookmark is fresh
    // again.
    setStartupDocPathMessageString(QString());
    setStartupDocSpecified(true);
  }
}

void ZVAppDelegateBase::newDocIfNoDocOpened() {
  // Nothing is made while a document is being opened, since that one will be the window.
  if (documents_ && documents_->documents().empty() && !documentIsOpening())
    documents_->newDocument();
  finishStartupAction();
}

void ZVAppDelegateBase::openDialogIfNoDocOpened() {
  // As with the new document, an open under way or an open document keeps the dialog from showing.
  if (documents_ && documents_->documents().empty() && !documentIsOpening())
    documents_->openDocument();
  finishStartupAction();
}

void ZVAppDelegateBase::selectStartupDoc() {
  const Document* front = documents_ ? documents_->currentDocument() : nullptr;
  const QStringList chosen = OpenPanel::chooseFiles(
      prefWindow, {QStringLiteral("Select"), QStringLiteral("Select"),
                   allowedStartupDocExtensions(), false, front ? front->fileURL() : QString()});
  if (chosen.isEmpty()) return;
  // Several files may be chosen; the last one is the start-up document.
  const QString& path = chosen.last();
  if (auto bookmark = ZVBookmark::bookmarkForURL_RW(path))
    defaults_.setObject(kBookmarkKey, Value::data(bookmark.value()));
  else
    defaults_.removeObjectForKey(kBookmarkKey);
  defaults_.setString(kPathKey, path);
  setStartupDocPathMessageString(QString());
  setStartupDocSpecified(true);
}

void ZVAppDelegateBase::clearStartupSelectedDoc() {
  // Stored as empty data rather than removed, so the key is present and resolves to nothing.
  defaults_.setObject(kBookmarkKey, Value::data(QByteArray()));
  defaults_.setString(kPathKey, QString());
  setStartupDocPathMessageString(kPleaseSelect);
  setStartupDocSpecified(false);
}

QString ZVAppDelegateBase::resolveStartupDocForPreferences(bool& resolved, bool& stale) {
  const auto url = ZVBookmark::urlForBookmark(defaults_.dataForKey(kBookmarkKey), stale);
  // resolved and stale are both written on every call; the returned path is empty when the
  // bookmark does not resolve.
  resolved = url.ok();
  if (stale) setStartupDocPathMessageString(kStale);
  if (!url) return {};  // the recorded path stays, as at launch
  // A file that moved resolves to its new path, which replaces the recorded one.
  if (url.value() != defaults_.stringForKey(kPathKey)) defaults_.setString(kPathKey, url.value());
  return url.value();
}

void ZVAppDelegateBase::testOpenStartupDoc() {
  bool resolved = false;
  bool stale = false;
  const QString path = resolveStartupDocForPreferences(resolved, stale);
  // Opens through openStartupDocument, so a stale bookmark is renewed there once the document
  // opens.
  if (resolved) openStartupDocument(path, stale);
}

void ZVAppDelegateBase::showInFinderStartupDoc() {
  bool resolved = false;
  bool stale = false;
  const QString path = resolveStartupDocForPreferences(resolved, stale);
  // Revealed only if the resolved path still exists on disk.
  if (resolved && QFileInfo::exists(path)) FileReveal::revealInFileManager(path);
}

// Every interface item is enabled.
bool ZVAppDelegateBase::validateUserInterfaceItem(const UserInterfaceItem&) { return true; }

void ZVAppDelegateBase::visitUs() { ZVAppSupportUtility::visitUs(); }
void ZVAppDelegateBase::visitAppUrl() { ZVAppSupportUtility::visitAppUrl(); }
void ZVAppDelegateBase::visitTavrin() { ZVAppSupportUtility::visitTavrin(); }
void ZVAppDelegateBase::visitTwitter() { ZVAppSupportUtility::visitTwitter(); }
void ZVAppDelegateBase::emailUs() { ZVAppSupportUtility::emailUs(); }
void ZVAppDelegateBase::emailTavrin() { ZVAppSupportUtility::emailUs(); }

void ZVAppDelegateBase::checkForLastReleaseAvailable() {
  phoneHome_->checkForLastReleaseAvailableWithNotify();
}

QString ZVAppDelegateBase::getAppStantment() const {
  // The desktop edition runs on Linux; the statement names the systems the product is for.
  return QStringLiteral("The password manager for Linux and iOS");
}

QString ZVAppDelegateBase::getUserGuideDirPath() const {
  // For example, with a data location of ~/.local/share, the guide lives in ~/.local/share/<guide
  // name>/ as <name with release number>.pdf.
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
         getUserGuideName();
}

QString ZVAppDelegateBase::getUserGuideFinalPath() const {
  return getUserGuideDirPath() + QLatin1Char('/') + getUserGuideNameWithThisRelNum() +
         QStringLiteral(".pdf");
}

QString ZVAppDelegateBase::bundleResourcePath(const QString& name, const QString& type) {
  // An empty name finds nothing rather than a file named only by its type.
  if (name.isEmpty()) return {};
  const QString file = name + QLatin1Char('.') + type;
  const QString dir = QCoreApplication::applicationDirPath();
  // Looked for beside the executable, then in the installed share folder: for /usr/bin/quorlith
  // and a guide file G.pdf, /usr/bin/G.pdf, then /usr/bin/../share/quorlith/G.pdf, cleaned to
  // /usr/share/quorlith/G.pdf.
  for (const QString& candidate :
       {dir + QLatin1Char('/') + file, dir + QStringLiteral("/../share/quorlith/") + file})
    if (QFileInfo(candidate).isFile()) return QDir::cleanPath(candidate);
  return {};
}

QIcon ZVAppDelegateBase::applicationIcon() {
  QIcon icon;
  // Read as PNG, told so: a reader left to find the format first asks every image plug-in,
  // whose loading (with the TIFF, WebP, JPEG and MNG libraries) is most of what the style's
  // deferred icons (LazyIconStyle) keep out of the start.
  for (const QFileInfo& png :
       QDir(QStringLiteral(":/icons")).entryInfoList({QStringLiteral("*.png")})) {
    QImageReader reader(png.filePath(), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

void ZVAppDelegateBase::openUserGuide() {
  if (getUserGuideName().isEmpty()) return;
  const QString source = bundleResourcePath(getUserGuideName(), QStringLiteral("pdf"));
  // The guide is copied from the bundle to the writable folder; an empty target means no copy
  // could be placed, and nothing opens.
  const QString target = UserGuideInstaller(getUserGuideName(), getUserGuideNameWithThisRelNum())
                             .install(source, getUserGuideDirPath());
  if (target.isEmpty()) return;
  if (ZVAppSupportUtility::openURL(QUrl::fromLocalFile(target))) return;
  // Without a PDF viewer the desktop opens nothing; the user can still find the file.
  Alert alert;
  alert.alertStyle = Alert::Style::Informational;
  alert.messageText = QStringLiteral("The user guide could not be opened.");
  // The message tells apart a guide that is there but has no viewer from a guide whose file is
  // missing.
  alert.informativeText =
      QFileInfo(target).isFile()
          ? QStringLiteral("No program for PDF files was found. The guide is the file “%1”.")
                .arg(QDir::toNativeSeparators(target))
          : QStringLiteral("The guide's file “%1” is missing.")
                .arg(QDir::toNativeSeparators(target));
  alert.beginSheetModalForWindow(QApplication::activeWindow(), {});
}

void ZVAppDelegateBase::openAbout() {
  if (!about_) {
    // Made once, on the first open, and kept; the delegate deletes it.
    about_ = new AboutWindow(appName_, getAppStantment(), releaseString_);
    prepareApplicationWindow(about_);
  }
  if (!about_->isVisible()) {
    // Title and size are set again each time it is shown from hidden, and it is centred on the
    // primary screen.
    about_->setWindowTitle(QStringLiteral("About %1").arg(appName_));
    about_->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = about_->frameGeometry();
      area.moveCenter(screen->availableGeometry().center());
      about_->move(area.topLeft());
    }
  }
  about_->show();
  about_->raise();
  about_->activateWindow();
}
