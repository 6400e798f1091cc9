#pragma once
// What the database chooser does apart from its widgets: the closed
// databases it lists, the consulted list, the backups table, the
// validation of a choice and the copy of a workstation's file to the server.
// The window only reads controls and shows what this class returns.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TVarnokeCSv2Ini;
class TZylClientDataSet;

struct DbChooserEntry {
  QString label;
  QString path;  // a path, or a connection string on the server's list
};

class DbChooser {
public:
  // The pages of the chooser, by index.
  enum Page { PageMenu = 0, PageServeur = 1, PagePoste = 2, PageLocale = 3, PageDistante = 4, PageConsultees = 5,
              PageSauvees = 6 };

  explicit DbChooser(TVarnokeCSv2Ini& ini);

  TVarnokeCSv2Ini& Ini() const { return ini_; }
  // A server is configured (BaseServer not empty).
  bool HasServer() const;

  // The closed databases of this workstation's closing folder, each in the
  // folder named after its period; every sub-folder is searched, dotted or
  // not.
  QList<DbChooserEntry> LocalClosings() const;
  // The closed databases of the server's "cloture" folder (any case), seen
  // through its share, as connection strings to the server; none on error.
  QList<DbChooserEntry> ServerClosings() const;

  // Where an archive is restored: the database folder of this workstation
  // for the embedded engine or a local server, the server's share otherwise.
  QString RestaurationFolder() const;
  // The folder, made when missing (a failure is ignored), and the file an
  // archive is restored into by default: "Restaure.gdb" there.
  QString PrepareRestauration() const;
  // Before restoring into `file`: asks whether to go on when that file is
  // the current database's copy; true to go on.
  bool ConfirmRestoreTarget(const QString& file) const;

  // The consulted list, one entry per line in a per-user file named after
  // its list box. Reading and writing errors are ignored.
  static QString ConsultedFile();
  void LoadConsulted();
  void SaveConsulted() const;
  const QStringList& Consulted() const { return consulted_; }
  // Adds the entry unless it is there already (exact comparison).
  void AddConsulted(const QString& path);

  // The backups and closings table: the dataset gets its fields and its
  // description, then the rows of BASE_SAVED read through a connection of
  // its own. Any error leaves the dataset open and empty.
  static void PrepareBaseSaved(TZylClientDataSet& cds);
  void LoadBaseSaved(TZylClientDataSet& cds) const;
  // The file of the current row as a path to open.
  QString BaseSavedChoice(const TZylClientDataSet& cds) const;

  static QString VisualisationMessage();

  // The result of a validation.
  struct Choice {
    int modalResult = 0;  // ModalResult: none (the dialog stays), OK or Cancel
    QString path;
    QString connectionString;
  };
  // The validation after the page gave `path`: the visualisation message
  // (choice 1), the consulted list, the copy to a remote server, the
  // connection string. Raises "Pas de fichier base de données renseigné"
  // when no path was given (except on the remote page, whose text is the
  // connection string itself).
  Choice Validate(int page, const QString& path, int visualisation);

  // Where a file of this workstation goes on the server.
  struct CopyTarget {
    QString name;              // the file name in the "Restauration" folder
    QString shareFile;         // as this workstation reaches it
    QString connectionString;  // as the server opens it
  };
  CopyTarget CopyTargetFor(const QString& path) const;
  // Sends a file of this workstation to the server's "Restauration" folder
  // through the engines: this workstation's embedded engine makes a physical
  // copy into that folder through the share under a temporary name; the
  // server rebuilds the database from it under the target name (never
  // overwriting a file) and the temporary copy goes. Returns the target;
  // raises when any step fails.
  CopyTarget CopyToServer(const QString& path) const;

private:
  TVarnokeCSv2Ini& ini_;
  QStringList consulted_;
};
