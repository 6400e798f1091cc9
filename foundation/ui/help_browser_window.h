#pragma once
// The program's one help browser window ("Aide VarnokeCSv2"): the help
// pages delivered with the program, their anchors and links, the way back
// through the pages read, printing, and an optional message above the page.
// Web addresses and documents that are not pages (PDF, office files) open
// with the desktop's programs (HelpDesktop).
//
//   TFHelpBroswer::AfficherFichierAncre("guide.htm", "badges", false, "", "");
//
// Pages are looked for in the workstation's help folder, then beside the
// program.
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTextBrowser;

class TFHelpBroswer : public QDialog {
  Q_OBJECT
public:
  explicit TFHelpBroswer(QWidget* parent = nullptr);
  ~TFHelpBroswer() override;

  // The shared window; nullptr when none is open.
  static TFHelpBroswer* Current();
  // The shared window, created when needed.
  static TFHelpBroswer& Instance();
  // Frees the shared window (the program's end).
  static void Liberer();

  // Shows the page with its anchor; true when the page was found. A missing
  // page with `libererSiAbsent` opens nothing (a window already open is left
  // as it was); without it the browser is opened on the bare name, so that
  // an address can be given. Errors are shown and free the window.
  static bool AfficherAide(const QString& file, const QString& anchor, bool libererSiAbsent, bool modal,
                           const QString& message, const QString& caption);
  // Keeps the window when the page is missing.
  static bool AfficherFichier(const QString& file, bool modal, const QString& message, const QString& caption);
  // Opens nothing when the page is missing.
  static bool AfficherFichierAncre(const QString& file, const QString& anchor, bool modal, const QString& message,
                                   const QString& caption);
  static bool AfficherFichierSimple(const QString& file);
  // The page of a HELP entry, its title as caption; keeps the window when the page is missing.
  static bool AfficherAideID(int id, const QString& anchor, bool modal);

  // Shows the message panel with the text; an empty text hides it.
  void SetMessage(const QString& text);
  // Goes to a page, an anchor of it ("page.htm#ancre"), a web address or a document.
  void Naviguer(const QString& target);
  // The page shown, its anchor as fragment.
  QUrl Source() const;
  void Imprimer(QPrinter& printer);
  // The page's context menu with "Imprimer"; the caller frees it.
  QMenu* CreerMenuContextuel(const QPoint& position);

  QWidget* Panel1 = nullptr;
  QPushButton* ButtonForward = nullptr;
  QPushButton* Fermer = nullptr;
  QLabel* Label1 = nullptr;
  QWidget* PanelURL = nullptr;
  QLineEdit* EditURL = nullptr;
  QPushButton* ButtonOpenFile = nullptr;
  QPushButton* ButtonNavigate = nullptr;
  QWidget* PanelMsg = nullptr;
  QLabel* LabelMsg = nullptr;
  QPlainTextEdit* MemoMsg = nullptr;
  QTextBrowser* WebBrowser1 = nullptr;
  QAction* ActionImprimer = nullptr;

private:
  void ButtonForwardClick();
  void ButtonOpenFileClick();
  void ButtonNavigateClick();
  void imprimer();
  void suivreLien(const QUrl& url);
  void montrerMenu(const QPoint& position);
  static void afficher(TFHelpBroswer& window, bool modal);
};

// Makes the help browser the viewer of THelp when none is installed yet
// (the start-up installs it; the help buttons make sure of it).
void InstallerNavigateurAide();
