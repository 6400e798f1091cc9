/*
 * Shows help pages in a single shared window, made at first use and deleted when the application
 * quits or when showing a page fails. The static display calls all end in AfficherAide, which
 * finds the file, sets the message and caption, navigates and then shows the window. Typed
 * targets, links and the callers' pages all pass through suivreLien, which keeps readable pages in
 * the text browser and hands the rest to HelpDesktop. Printing and the page's menu open without a
 * nested event loop.
 */
#include "foundation/ui/help_browser_window.h"
#include "platform/ui/impression_fichier.h"

#include "foundation/data/data_mod_help.h"
#include "foundation/data/help.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/user_interaction.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>
#include <memory>

namespace {
// Becomes null by itself when the window is deleted by whatever route, so Current() then returns
// null and Instance() makes a new window.
QPointer<TFHelpBroswer> g_window;

constexpr int LargeurMaximale = 1100;

// "http:", "mailto:" ...; a drive letter ("C:") is a path, not a scheme.
bool estAdresse(const QString& target) {
  // The pattern wants at least two characters before the colon: "http:" matches and "C:" does not.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return scheme.match(target).hasMatch() && !target.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// The files the browser shows itself; the others go to the desktop.
bool estPage(const QString& path) {
  const QString extension = QFileInfo(path).suffix().toLower();
  // A name without an extension counts as a page and stays in the browser.
  return extension.isEmpty() || extension == QLatin1String("htm") || extension == QLatin1String("html") ||
         extension == QLatin1String("txt");
}

QString texteUrl(const QUrl& url) {
  if (!url.isLocalFile()) return url.toString();
  const QString path = url.toLocalFile();
  // Gives a local page as path, '#' and anchor, the form that Naviguer takes apart again.
  return url.hasFragment() ? path + QLatin1Char('#') + url.fragment() : path;
}

QLabel* titre(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Lets code that knows only the IHelpViewer interface reach the static calls of the window.
class HelpBrowserViewer final : public IHelpViewer {
public:
  bool AfficherFichierAncre(const QString& file, const QString& anchor, bool modal, const QString& message,
                            const QString& caption) override {
    return TFHelpBroswer::AfficherFichierAncre(file, anchor, modal, message, caption);
  }
  bool AfficherFichierSimple(const QString& file) override { return TFHelpBroswer::AfficherFichierSimple(file); }
};
}  // namespace

TFHelpBroswer::TFHelpBroswer(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FHelpBroswer"));
  setWindowTitle(QStringLiteral("Aide VarnokeCSv2"));
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* top = new QHBoxLayout(Panel1);
  top->setContentsMargins(6, 4, 6, 4);
  // Despite its name this button goes back in the history, as its label says.
  ButtonForward = new QPushButton(QStringLiteral("Précédent"), Panel1);
  ButtonForward->setObjectName(QStringLiteral("ButtonForward"));
  Fermer = new QPushButton(QStringLiteral("Fermer"), Panel1);
  Fermer->setObjectName(QStringLiteral("Fermer"));
  Label1 = new QLabel(QStringLiteral("Imprimer : Clique droit dans le cadre du bas + Imprimer"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  top->addWidget(ButtonForward);
  top->addWidget(Fermer);
  top->addSpacing(16);
  top->addWidget(Label1);
  top->addStretch(1);
  layout->addWidget(Panel1);

  PanelURL = new QWidget(this);
  PanelURL->setObjectName(QStringLiteral("PanelURL"));
  auto* url = new QHBoxLayout(PanelURL);
  url->setContentsMargins(6, 0, 6, 4);
  EditURL = new QLineEdit(PanelURL);
  EditURL->setObjectName(QStringLiteral("EditURL"));
  ButtonOpenFile = new QPushButton(QStringLiteral("..."), PanelURL);
  ButtonOpenFile->setObjectName(QStringLiteral("ButtonOpenFile"));
  ButtonNavigate = new QPushButton(QStringLiteral("Naviguer"), PanelURL);
  ButtonNavigate->setObjectName(QStringLiteral("ButtonNavigate"));
  url->addWidget(EditURL, 1);
  url->addWidget(ButtonOpenFile);
  url->addWidget(ButtonNavigate);
  // The field inside is still kept up to date while the panel is hidden.
  PanelURL->hide();
  layout->addWidget(PanelURL);

  PanelMsg = new QWidget(this);
  PanelMsg->setObjectName(QStringLiteral("PanelMsg"));
  SetTag(PanelMsg, -1);
  auto* msg = new QVBoxLayout(PanelMsg);
  msg->setContentsMargins(6, 4, 6, 4);
  msg->addWidget(titre(QStringLiteral("Informations"), PanelMsg));
  LabelMsg = new QLabel(PanelMsg);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setWordWrap(true);
  LabelMsg->hide();  // shown by the forms that put a text in it
  msg->addWidget(LabelMsg);
  msg->addWidget(titre(QStringLiteral("Complément d'information"), PanelMsg));
  MemoMsg = new QPlainTextEdit(PanelMsg);
  MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
  MemoMsg->setReadOnly(true);
  MemoMsg->setMaximumHeight(110);
  msg->addWidget(MemoMsg);
  // SetMessage shows this panel only while there is a message.
  PanelMsg->hide();
  layout->addWidget(PanelMsg);

  WebBrowser1 = new QTextBrowser(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  // Links are followed here: pages in the browser, the rest on the desktop.
  WebBrowser1->setOpenLinks(false);
  // The standard menu would open without a print entry; this policy sends the request to
  // montrerMenu instead.
  WebBrowser1->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(WebBrowser1, 1);

  // The browser has no printing of its own: the page's menu and Ctrl+P print it.
  ActionImprimer = new QAction(QStringLiteral("Imprimer"), this);
  ActionImprimer->setObjectName(QStringLiteral("ActionImprimer"));
  ActionImprimer->setShortcut(QKeySequence::Print);
  // Adding the action to the window is what makes its shortcut work; an action attached to no
  // widget never receives the keys.
  addAction(ActionImprimer);

  connect(ButtonForward, &QPushButton::clicked, this, GuardedSlot([this] { ButtonForwardClick(); }));
  connect(Fermer, &QPushButton::clicked, this, &QWidget::close);
  connect(ButtonOpenFile, &QPushButton::clicked, this, GuardedSlot([this] { ButtonOpenFileClick(); }));
  connect(ButtonNavigate, &QPushButton::clicked, this, GuardedSlot([this] { ButtonNavigateClick(); }));
  connect(EditURL, &QLineEdit::returnPressed, this, GuardedSlot([this] { ButtonNavigateClick(); }));
  connect(ActionImprimer, &QAction::triggered, this, GuardedSlot([this] { imprimer(); }));
  connect(WebBrowser1, &QTextBrowser::anchorClicked, this, GuardedSlot([this](const QUrl& link) { suivreLien(link); }));
  // Going back also changes the source, so the address field follows the history as well as new
  // pages.
  connect(WebBrowser1, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) { EditURL->setText(texteUrl(source)); });
  connect(WebBrowser1, &QWidget::customContextMenuRequested, this,
          GuardedSlot([this](const QPoint& position) { montrerMenu(position); }));

  ApplySkinToForm(this, QStringLiteral("FormEnfantSizable"));
  ApplySkinRecursive(this, 0);

  // Without a screen a fixed area is used. For 1280 by 1024 the window becomes 1100 wide and 1024
  // * 85 / 100 = 870 high.
  const QRect ecran = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
  resize(qMin(LargeurMaximale, ecran.width()), ecran.height() * 85 / 100);
  move(ecran.center() - rect().center());
}

TFHelpBroswer::~TFHelpBroswer() = default;

TFHelpBroswer* TFHelpBroswer::Current() { return g_window.data(); }

TFHelpBroswer& TFHelpBroswer::Instance() {
  if (!g_window) {
    // The window has no parent to delete it, so it is tied to the application's end and goes while
    // the application object still exists. The connection has the window as its context and
    // disappears with it.
    g_window = new TFHelpBroswer();
    if (QCoreApplication* app = QCoreApplication::instance())
      connect(app, &QCoreApplication::aboutToQuit, g_window.data(), [] { Liberer(); });
  }
  return *g_window;
}

// Does nothing when there is no window, and leaves g_window null afterwards.
void TFHelpBroswer::Liberer() { delete g_window.data(); }

void TFHelpBroswer::afficher(TFHelpBroswer& window, bool modal) {
  if (modal) {
    // A window shown as it is cannot become modal: it is shown again.
    if (window.isVisible() && !window.isModal()) window.hide();
    // Returns only once the window is closed, unlike the other path, which returns at once.
    window.exec();
    return;
  }
  // Over a dialog running modally (its help button), a window shown as it
  // is would take no click, no scroll and no close until that dialog ends:
  // it is then modal itself, above the dialog, without waiting here. Over
  // no modal window it goes back to an ordinary window.
  if (QWidget* bloquante = QApplication::activeModalWidget(); bloquante != &window) {
    // When the help window is itself the active modal window, this block is skipped and its
    // modality stays as it is.
    const Qt::WindowModality voulue = bloquante ? Qt::ApplicationModal : Qt::NonModal;
    // Hides the window only for a real change, so a page already shown in the right mode does not
    // flicker.
    if (window.windowModality() != voulue) {
      window.hide();  // the modality of a window is set while it is hidden
      window.setWindowModality(voulue);
    }
  }
  window.show();
  window.raise();
  window.activateWindow();
}

bool TFHelpBroswer::AfficherAide(const QString& file, const QString& anchor, bool libererSiAbsent, bool modal,
                                 const QString& message, const QString& caption) {
  QString chemin = CheminFichierAide(file);
  // Kept as the result: a missing file may still be shown by the name given, and the call then
  // returns false.
  const bool trouve = !chemin.isEmpty();
  if (!trouve) {
    // Looked for before the window is touched: a page being read stays open.
    if (libererSiAbsent) return false;
    chemin = file;
  }
  // Joined to the path here and split off again by Naviguer.
  if (!anchor.isEmpty()) chemin += QLatin1Char('#') + anchor;
  try {
    TFHelpBroswer& window = Instance();
    // Set on every call, even when empty, so that a message from an earlier page does not remain.
    window.SetMessage(message);
    // An empty caption leaves the title of the previous call in place.
    if (!caption.isEmpty()) window.setWindowTitle(caption);
    window.Naviguer(chemin);
    afficher(window, modal);
  } catch (const std::exception& e) {
    UserInteraction::get().systemMessage(MessageException(e), QCoreApplication::applicationName(), MessageKind::Error);
    // After an error the window is dropped, so the next call starts with a fresh one.
    Liberer();
    return false;
  }
  return trouve;
}

bool TFHelpBroswer::AfficherFichier(const QString& file, bool modal, const QString& message, const QString& caption) {
  // With false for libererSiAbsent, the window opens even when the file is not found.
  return AfficherAide(file, QString(), false, modal, message, caption);
}

bool TFHelpBroswer::AfficherFichierAncre(const QString& file, const QString& anchor, bool modal,
                                         const QString& message, const QString& caption) {
  // Here a missing file returns false before the window is made or changed, so the caller can
  // react itself.
  return AfficherAide(file, anchor, true, modal, message, caption);
}

bool TFHelpBroswer::AfficherFichierSimple(const QString& file) {
  return AfficherFichierAncre(file, QString(), false, QString(), QString());
}

bool TFHelpBroswer::AfficherAideID(int id, const QString& anchor, bool modal) {
  const THelpInfo info = TDataModHelp::GetHelpInfoID(id);
  // The title of the help entry becomes the window's caption.
  return AfficherAide(info.fileName, anchor, false, modal, QString(), info.titre);
}

void TFHelpBroswer::SetMessage(const QString& text) {
  MemoMsg->setPlainText(text);
  PanelMsg->setVisible(!text.isEmpty());
}

void TFHelpBroswer::Naviguer(const QString& target) {
  // An outside address never becomes the browser's source, so sourceChanged would not fill the
  // field for it.
  EditURL->setText(target);
  if (estAdresse(target)) {
    suivreLien(QUrl(target));
    return;
  }
  // "page.htm#ancre": the anchor is what follows the last '#'.
  QString path = target;
  QString fragment;
  const qsizetype diese = target.lastIndexOf(QLatin1Char('#'));
  // A file whose own name contains '#' exists as written and is kept whole. Otherwise
  // "page.htm#iban" gives the path "page.htm" and the anchor "iban".
  if (diese >= 0 && !QFileInfo::exists(target)) {
    path = target.left(diese);
    fragment = target.mid(diese + 1);
  }
  QUrl url = QUrl::fromLocalFile(path);
  if (!fragment.isEmpty()) url.setFragment(fragment);
  suivreLien(url);
  // The bare name of a missing page stays in sight as it was given.
  if (!QFileInfo::exists(path)) EditURL->setText(target);
}

QUrl TFHelpBroswer::Source() const { return WebBrowser1->source(); }

void TFHelpBroswer::suivreLien(const QUrl& url) {
  QUrl cible = url;
  // A relative link is taken from the page being read: "b.htm" on /aide/a.htm leads to
  // /aide/b.htm. With no page loaded it stays relative.
  if (url.isRelative() && !WebBrowser1->source().isEmpty()) cible = WebBrowser1->source().resolved(url);
  // An address without a scheme is not treated as a web address and goes on to the page test
  // below.
  if (!cible.isLocalFile() && !cible.scheme().isEmpty()) {
    // Web addresses and mail: the browser here shows only the help pages.
    HelpDesktop::ouvrir(cible.toString());
    return;
  }
  const QString path = cible.isLocalFile() ? cible.toLocalFile() : cible.path();
  // Other kinds of file, such as a PDF, are opened outside and leave the current page in view.
  if (!estPage(path)) {
    HelpDesktop::ouvrir(path);
    return;
  }
  WebBrowser1->setSource(cible);
}

void TFHelpBroswer::ButtonForwardClick() {
  if (WebBrowser1->isBackwardAvailable()) {
    WebBrowser1->backward();
    return;
  }
  UserInteraction::get().systemMessage(QStringLiteral("Il n'y a pas d'élément précèdent"),
                                       QCoreApplication::applicationName(), MessageKind::Information);
}

void TFHelpBroswer::ButtonOpenFileClick() {
  FileDialogs::Request request;
  request.caption = QStringLiteral("Ouvrir");
  request.proposed = EditURL->text();
  request.filter = QStringLiteral("Pages d'aide (*.htm *.html);;Tous les fichiers (*)");
  const QString file = FileDialogs::choose(this, request);
  // Only fills the field; the page changes when the user navigates. An empty result leaves the
  // field as it was.
  if (!file.isEmpty()) EditURL->setText(file);
}

void TFHelpBroswer::ButtonNavigateClick() { Naviguer(EditURL->text()); }

void TFHelpBroswer::Imprimer(QPrinter& printer) {
  printer.setDocName(windowTitle());
  WebBrowser1->print(&printer);
}

void TFHelpBroswer::imprimer() {
  // Opened without a loop of its own (the help window may itself be shown
  // over a routine's pending events): the page prints when it is accepted.
  auto* printer = new QPrinter;
  auto* dialog = new QPrintDialog(printer, this);
  // Closing the dialog deletes it, and its destruction then frees the printer.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, GuardedSlot([this, printer] {
            ReserverFichierImpression(*printer);
            Imprimer(*printer);
          }));
  // The dialog works on this printer, which therefore has to outlive it. The connection does not
  // depend on the help window, so the printer is freed whether the dialog is accepted, cancelled
  // or destroyed with the window.
  connect(dialog, &QObject::destroyed, [printer] { delete printer; });
  dialog->open();
}

QMenu* TFHelpBroswer::CreerMenuContextuel(const QPoint& position) {
  // createStandardContextMenu expects a point in the document, not in the visible part: a click at
  // 40 with the page scrolled by 300 is at 340.
  const QPoint document(position.x() + WebBrowser1->horizontalScrollBar()->value(),
                        position.y() + WebBrowser1->verticalScrollBar()->value());
  QMenu* menu = WebBrowser1->createStandardContextMenu(document);
  menu->addSeparator();
  // The action belongs to the window, so deleting the menu leaves it usable for the shortcut and
  // the next menu.
  menu->addAction(ActionImprimer);
  return menu;
}

void TFHelpBroswer::montrerMenu(const QPoint& position) {
  // Shown without a loop of its own (the program's rule for nested loops):
  // it goes when closed.
  QMenu* menu = CreerMenuContextuel(position);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The position is relative to the viewport, while popup wants screen coordinates.
  menu->popup(WebBrowser1->viewport()->mapToGlobal(position));
}

void InstallerNavigateurAide() {
  // Static, because HelpViewer is given a pointer that must stay valid after this call returns.
  static HelpBrowserViewer viewer;
  // A viewer already registered is kept, so calling this again changes nothing.
  if (!HelpViewer::isRegistered()) HelpViewer::set(&viewer);
}
