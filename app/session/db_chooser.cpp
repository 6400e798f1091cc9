/*
 * Turns what the user picks in the chooser into a path and a connection string, and produces the
 * lists the pages show. Closed databases come from a folder scan, locally or through the server's
 * share, while saved bases come from a query on the configured database. Validate is where a
 * choice ends up: it records the path, has DbChooserRules decide whether the file must go to the
 * server, and runs the copy when it must. The settings object is held by reference and read afresh
 * on each call, so it must outlive the chooser. The consulted list lives in memory between
 * LoadConsulted and SaveConsulted.
 */
#include "app/session/db_chooser.h"
#include "app/session/db_chooser_rules.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/data/dbexpress_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/db/services.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <algorithm>

namespace {
const QString kDataGdb = QStringLiteral("data.gdb");
// Used both as a folder name on the share and as part of the server's connection string; the two
// must agree, since they designate the same folder from two sides.
const QString kRestauration = QStringLiteral("Restauration");

// The files under `folder` (every sub-folder) that are closed databases.
QStringList closedDatabasesUnder(const QString& folder) {
  // The name is looked for in the whole path, whatever its case. The sort is a plain text one, so
  // T1_2024 comes before T2_2023.
  QStringList out;
  for (const QString& path : ListeFichiersExtensions(folder, {}, true))
    if (path.contains(kDataGdb, Qt::CaseInsensitive)) out << path;
  // The folder's own order depends on the file system; periods read better sorted.
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

DbChooser::DbChooser(TVarnokeCSv2Ini& ini) : ini_(ini) {}

bool DbChooser::HasServer() const { return !ini_.BaseServer.trimmed().isEmpty(); }

QList<DbChooserEntry> DbChooser::LocalClosings() const {
  QList<DbChooserEntry> out;
  for (const QString& path : closedDatabasesUnder(ini_.GetClosingFolder()))
    out << DbChooserEntry{DbChooserRules::ClosingLabel(path), path};
  return out;
}

// Files are found through the share but returned as the server would open them. With the
// connection "srv:D:\base\data.gdb", a file at Cloture/T1_2023/data.gdb under the share gives
// "srv:D:\base\Cloture\T1_2023\data.gdb".
QList<DbChooserEntry> DbChooser::ServerClosings() const {
  QList<DbChooserEntry> out;
  if (!HasServer()) return out;
  try {
    const QDir database(ini_.GetDatabaseFolder());
    const QString connection = ini_.GetConnectionString();
    for (const QString& sub : database.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      // The folder is searched for by listing rather than by a fixed name, and its real spelling
      // is kept in the result, which matters when the server's disk distinguishes case.
      if (sub.compare(QStringLiteral("cloture"), Qt::CaseInsensitive) != 0) continue;
      const QDir closings(database.filePath(sub));
      for (const QString& path : closedDatabasesUnder(closings.path())) {
        // Relative to the folder found, so that a "cloture" higher in the
        // share's own path is never taken for it.
        const QString relative = sub + QLatin1Char('/') + closings.relativeFilePath(path);
        out << DbChooserEntry{DbChooserRules::ClosingLabel(path), DbChooserRules::Substitute(connection, relative)};
      }
    }
  } catch (const std::exception&) {
    // Entries added before the failure are dropped too, so the caller gets the full list or none.
    out.clear();
  }
  return out;
}

QString DbChooser::RestaurationFolder() const {
  const bool here = !HasServer() || ini_.IsLocalServer();
  return ConcatChemin(here ? ini_.GetBaseFolder() : ini_.GetDatabaseFolder(), kRestauration);
}

QString DbChooser::PrepareRestauration() const {
  const QString folder = RestaurationFolder();
  QDir().mkpath(folder);
  return ConcatChemin(folder, QStringLiteral("Restaure.gdb"));
}

bool DbChooser::ConfirmRestoreTarget(const QString& file) const {
  const QString copyPath = ini_.GetDatabaseCopyPath();
  // The comparison is textual and ignores case; a different file needs no question. Any answer but
  // Yes counts as a refusal.
  if (file.toLower() != copyPath.toLower()) return true;
  return AfficheMessageDlg(QStringLiteral("Attention ! la base a restauré va écraser la base courante,") + copyPath +
                               QLatin1Char('\n') + QStringLiteral(" Voulez vous continuer ?"),
                           MessageKind::Question, MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes;
}

QString DbChooser::ConsultedFile() { return CheminAppData(QStringLiteral("ListBoxConsulted")); }

// Replaces the list in memory, and a failure part way leaves it empty rather than partly filled.
void DbChooser::LoadConsulted() {
  consulted_.clear();
  try {
    if (QFileInfo::exists(ConsultedFile()))
      for (const QString& line : ChargeFichierTexteUtf8(ConsultedFile()))
        if (!line.isEmpty()) consulted_ << line;
  } catch (const std::exception&) {
    consulted_.clear();
  }
}

void DbChooser::SaveConsulted() const {
  QDir().mkpath(QFileInfo(ConsultedFile()).absolutePath());
  // QSaveFile writes aside and replaces the real file only at commit, so an interrupted save keeps
  // the previous list.
  QSaveFile out(ConsultedFile());
  if (!out.open(QIODevice::WriteOnly)) return;
  for (const QString& line : consulted_) out.write(line.toUtf8() + "\r\n");
  out.commit();
}

void DbChooser::AddConsulted(const QString& path) {
  if (!consulted_.contains(path)) consulted_ << path;
}

// Clears definitions and declared fields first, so it can run again on a dataset already prepared,
// as LoadBaseSaved does after an error. CreateDataSet comes last because it builds the dataset
// from the definitions above it.
void DbChooser::PrepareBaseSaved(TZylClientDataSet& cds) {
  cds.Close();
  cds.FieldDefs().Clear();
  cds.ClearDeclaredFields();
  cds.FieldDefs().Add(QStringLiteral("an"), FieldType::Integer);
  cds.FieldDefs().Add(QStringLiteral("trimestre"), FieldType::Integer);
  cds.FieldDefs().Add(QStringLiteral("filename"), FieldType::String, 255);
  cds.FieldDefs().Add(QStringLiteral("comment"), FieldType::String, 255);
  cds.FieldDefs().Add(QStringLiteral("DATE_SAVE"), FieldType::DateTime);
  cds.FieldDefs().Add(QStringLiteral("BASE_SAVED_TYPE"), FieldType::Integer);
  cds.FieldDefs().Add(QStringLiteral("id"), FieldType::Integer);
  cds.AddField(QStringLiteral("description"), FieldType::String, 150, FieldKind::Calculated);
  // The description is computed from the row's other fields and is not a column of BASE_SAVED. The
  // lambda captures nothing, so it stays valid as long as the dataset keeps it.
  cds.OnCalcFields = [](DataSet& ds) {
    ds.FieldByName(QStringLiteral("description"))
        .SetAsString(DbChooserRules::Description(ds.FieldByName(QStringLiteral("comment")).AsString(),
                                                 ds.FieldByName(QStringLiteral("BASE_SAVED_TYPE")).AsInteger(),
                                                 ds.FieldByName(QStringLiteral("trimestre")).AsInteger(),
                                                 ds.FieldByName(QStringLiteral("an")).AsInteger()));
  };
  cds.CreateDataSet();
}

void DbChooser::LoadBaseSaved(TZylClientDataSet& cds) const {
  PrepareBaseSaved(cds);
  try {
    const QString settingsFolder = ini_.IniFilePath().isEmpty() ? QString() : QFileInfo(ini_.IniFilePath()).absolutePath();
    TDBExpressConnection connection(nullptr, ini_.GetConnectionString(), QString(), QString(), settingsFolder);
    connection.CDS()->OpenSQL(QStringLiteral("select * from BASE_SAVED order by DATE_SAVE"));
    cds.AppendRecordsFrom(*connection.CDS());
    // Makes the appended rows the dataset's starting state instead of pending insertions; the
    // cursor then goes back to the first row.
    cds.MergeChangeLog();
    cds.First();
  } catch (const std::exception&) {
    // Half a list would mislead: the page stays empty.
    PrepareBaseSaved(cds);
  }
}

QString DbChooser::BaseSavedChoice(const TZylClientDataSet& cds) const {
  if (!cds.Active() || cds.IsEmpty()) return QString();
  return DbChooserRules::BaseSavedPath(cds.FieldByName(QStringLiteral("filename")).AsString(), ini_.BaseServer);
}

QString DbChooser::VisualisationMessage() {
  return QStringLiteral(
             "Information : si la base de données est trop ancienne par rapport à la version du logiciel,  il se "
             "peut qu'il y ait des messages d'erreurs à l'affichage de certaines fenêtres.  \r\r Si c'est la cas, "
             "relancer le programme en cochant ") +
         QLatin1Char('"') + QStringLiteral("Ne visualiser que les états") + QLatin1Char('"');
}

// An empty path skips the whole block and leaves modalResult at 0. Otherwise the outcome is OK,
// unless the copy fails and the user declines to go on locally, which gives Cancel with no
// connection string.
DbChooser::Choice DbChooser::Validate(int page, const QString& path, int visualisation) {
  Choice choice;
  choice.path = path;
  if (!path.isEmpty()) {
    if (visualisation == 1) AfficheMessage(VisualisationMessage());
    choice.modalResult = ModalResult::mrOk;
    // Recorded before any copy, so the list keeps the path as chosen, not the server's copy, even
    // when the choice ends in Cancel.
    AddConsulted(path);

    if (DbChooserRules::NeedsCopy(ini_.BaseServer, path)) {
      const CopyTarget target = CopyTargetFor(path);
      AfficheMessage(QStringLiteral("La base à consulter va être copiée sur le serveur (destination: ") +
                     target.shareFile + QLatin1Char(')'));
      try {
        // Declared inside the try so that it is destroyed before the handler runs and the question
        // below is not asked under the hourglass.
        SablierScope sablier;
        // CopyToServer works out the target again, and the name may have been taken since the
        // message was shown; the result is therefore read from its return value, not from
        // `target`.
        const CopyTarget copied = CopyToServer(path);
        choice.path = copied.connectionString;
        choice.connectionString = copied.connectionString;
      } catch (const std::exception&) {
        if (AfficheMessageDlg(QStringLiteral("La base ne peut être copiée sur le serveur, vous pouvez la consulter en "
                                             "local si un serveur Firebird ou Interbase est installé sur votre poste. "
                                             "\r CONTINUER ?"),
                              MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes) {
          choice.modalResult = ModalResult::mrCancel;
          return choice;
        }
        // Consulted here, by this workstation's own engine: the server
        // could not see this path.
        choice.connectionString = ini_.LocalPath(path);
        return choice;
      }
      return choice;
    }
  }
  // On the remote page the text typed is already a connection string; elsewhere one is built from
  // the path.
  choice.connectionString = page == PageDistante ? choice.path : ini_.GetConnectionStringFor(choice.path);
  return choice;
}

// Creates nothing: it picks a name free at the time of the call, checked through the share. For
// "D:\VarnokeCSv2\cloture\T1_2023\data.gdb" the name is "cloture.T1_2023.data.gdb", or
// "cloture.T1_2023.data_2.gdb" if that exists.
DbChooser::CopyTarget DbChooser::CopyTargetFor(const QString& path) const {
  const QString folder = ConcatChemin(ini_.GetDatabaseFolder(), kRestauration);
  CopyTarget target;
  target.name = DbChooserRules::FinalName(DbChooserRules::CopyName(path), [&folder](const QString& name) {
    return QFileInfo::exists(ConcatChemin(folder, name));
  });
  target.shareFile = ConcatChemin(folder, target.name);
  // The backslash is only a placeholder: Substitute rewrites it with the separator of the server's
  // path.
  target.connectionString =
      DbChooserRules::Substitute(ini_.GetConnectionString(), kRestauration + QLatin1Char('\\') + target.name);
  return target;
}

DbChooser::CopyTarget DbChooser::CopyToServer(const QString& path) const {
  const CopyTarget target = CopyTargetFor(path);
  const QString folder = ConcatChemin(ini_.GetDatabaseFolder(), kRestauration);
  QDir().mkpath(folder);
  // The process id and a millisecond value keep this name apart from the target and from other
  // copies under way.
  const QString temporary = target.name + QStringLiteral(".%1.%2.nbk")
                                              .arg(QCoreApplication::applicationPid())
                                              .arg(DateTime::now().ms());
  const QString temporaryHere = ConcatChemin(folder, temporary);
  const QString connection = ini_.GetConnectionString();
  const QString server = ConnectionString::ServerPart(connection);
  // The same temporary file as temporaryHere, but named as on the server's own disk. The server
  // name is stripped because the service connection already carries it.
  const QString temporaryOnServer =
      ConnectionString::PathPart(DbChooserRules::Substitute(connection, kRestauration + QLatin1Char('\\') + temporary));
  const QString targetOnServer = ConnectionString::PathPart(target.connectionString);
  try {
    {
      // The empty server name addresses the local engine. This scope closes the local service
      // before the server starts reading the file it wrote.
      ServiceManager local(QString(), QStringLiteral("SYSDBA"), QString());
      local.nbackup(ini_.LocalPath(path), temporaryHere);
    }
    {
      ServiceManager remote(server, ini_.DBAUserName, ini_.DBAPassword);
      remote.nrestore(targetOnServer, temporaryOnServer);
    }
  } catch (...) {
    // Whatever was thrown, the partial copy is removed from the share, then the error goes on to
    // Validate, which offers local consultation.
    QFile::remove(temporaryHere);
    throw;
  }
  QFile::remove(temporaryHere);
  return target;
}
