#pragma once
// Help pages: the entries of the HELP table, looked up by number or by
// designation, and the decision how to show them. The pages themselves are
// shown by the help browser window of the ui layer, reached through
// IHelpViewer; documents that are not pages (PDF, office files) and web
// addresses go to the desktop's own programs through HelpDesktop.
//
//   THelp::AfficherAideID(Tag, true);        // F1 of a form: obeys the switch
//   THelp::AfficherAideFichier("BIC_IBAN.htm", false);
//
// Help can be switched off for the whole program (THelp::SetAideActive);
// each request says whether it obeys that switch.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>

class TZylClientDataSet;

struct THelpInfo {
  QString fileName;
  QString ancre;
  // The file name when the entry has no title.
  QString titre;
  bool isEmpty() const { return fileName.isEmpty(); }
};

// The help browser window as the rules see it.
class IHelpViewer {
public:
  virtual ~IHelpViewer() = default;
  // A page with its anchor; false, and no window left open, when the page
  // is found neither in the help folder nor beside the program.
  virtual bool AfficherFichierAncre(const QString& file, const QString& anchor, bool modal, const QString& message,
                                    const QString& caption) = 0;
  // The page alone, not modal; false and no window when it is missing.
  virtual bool AfficherFichierSimple(const QString& file) = 0;
};

namespace HelpViewer {
// Raises Error when no viewer is installed.
IHelpViewer& get();
bool isRegistered();
// Installs (nullptr removes) the viewer; returns the previous one.
IHelpViewer* set(IHelpViewer* viewer);
}  // namespace HelpViewer

class ScopedHelpViewer {
public:
  explicit ScopedHelpViewer(IHelpViewer* viewer) : previous_(HelpViewer::set(viewer)) {}
  ~ScopedHelpViewer() { HelpViewer::set(previous_); }
  ScopedHelpViewer(const ScopedHelpViewer&) = delete;
  ScopedHelpViewer& operator=(const ScopedHelpViewer&) = delete;

private:
  IHelpViewer* previous_;
};

// Documents and addresses the help cannot show itself open with the
// desktop's programs (OuvrirFichier); tests put a recorder in its place.
namespace HelpDesktop {
using Opener = std::function<void(const QString& target)>;
// nullptr puts OuvrirFichier back; returns the previous opener.
Opener setOpener(Opener opener);
void ouvrir(const QString& target);
}  // namespace HelpDesktop

// The page joined to the workstation's help folder (when the configuration
// is loaded), else joined to the program's folder; empty when neither exists.
QString CheminFichierAide(const QString& file);

// The help context number of a control (0: none).
int HelpContext(const QObject* object);
void SetHelpContext(QObject* object, int helpContext);

class THelp : public QObject {
public:
  // Opens "select * from HELP" on the program's connection; a table that
  // cannot be read leaves the module unavailable and every lookup empty.
  explicit THelp(QObject* owner = nullptr);
  ~THelp() override;

  TZylClientDataSet& CDS() { return *cds_; }
  bool Disponible() const { return disponible_; }

  // The shared module, created on first need.
  static THelp& Instance();
  // Frees the shared module (the program's end, or another database).
  static void Liberer();

  // Reads the table again; nothing while help is switched off.
  static void Recharger();
  static THelpInfo GetHelpInfoID(int id);
  // Without a section: the designation alone, ignoring case; with one: both.
  static THelpInfo GetHelpInfoSection(const QString& designation, const QString& section = QString());

  // `respecter`: obey the help switch (nothing shown, false, while help is off).
  static bool AfficherAideID(int id, bool respecter);
  static bool AfficherAideNom(const QString& nom, bool respecter);
  // The page named after the designation first, then the HELP table.
  static bool AfficherAideDesignation(const QString& designation, const QString& section, bool respecter);
  static bool AfficherAideFichier(const QString& file, bool respecter);
  // A page (".htm" added to a name without extension) goes to the help
  // browser; any other document found as named or in the help folder opens
  // with the desktop's program.
  static bool AfficherHelpInfo(const THelpInfo& info, bool respecter);

  static void SetAideActive(bool active);
  static bool AideActive();

  // Writes the entry `id` (updated, or inserted when new). Database errors
  // reach the caller and leave nothing pending in the module.
  static void EnregistrerAide(int id, const QString& fileName, const QString& designation, const QString& section,
                              bool fourniParZyl);

private:
  void ouvrir();
  THelpInfo infoCourante() const;

  std::unique_ptr<TZylClientDataSet> cds_;
  bool disponible_ = false;
};

bool AfficherAideFichier(const QString& file, bool respecter);
