/*
 * Keeps an archive of letters in a second database, reached through its own connection, and hands
 * out temporary files for the documents stored there. Construction opens the connection, brings
 * the schema up to date, then notes which optional columns ARCHIVE_COURRIER has and how wide its
 * text columns are. The methods that write or read those columns consult these notes, so a table
 * without them still works. OuvrirArchive puts one row in CDSSave, which IsWordFileCourant and
 * ExtraireWordFile then read, so it must come first. A failed opening is reported to the user and
 * leaves a module that exists but is not connected.
 */
#include "letters/data_mod_courrier.h"
#include "platform/base/fichier_prive.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

const QString TDataModCourrier::MessageOuverture =
    QStringLiteral("Impossible d'ouvrir la base de sauvegarde des courriers, ils ne seront pas sauvegardés. \r");

namespace {
// A QPointer goes back to null when its object is deleted, for instance by its QObject parent, so
// DataModCourrier() cannot return a dangling pointer.
QPointer<TDataModCourrier> g_dataModCourrier;
}  // namespace

TDataModCourrier* DataModCourrier() { return g_dataModCourrier.data(); }

TDataModCourrier& AssurerDataModCourrier() {
  // The new object is not stored here: connecter(), run by the constructor, sets
  // g_dataModCourrier. A module whose opening failed still counts as made, so later calls return
  // it and do not try to connect again.
  if (!g_dataModCourrier) new TDataModCourrier(QCoreApplication::instance());
  return *g_dataModCourrier;
}

TDataModCourrier::TDataModCourrier(QObject* owner) : QObject(owner) { connecter(); }

TDataModCourrier::TDataModCourrier(QObject* owner, const ConnectionOptions& options)
    : QObject(owner), options_(options) {
  connecter();
}

TDataModCourrier::~TDataModCourrier() {
  // The last module built takes over the shared pointer, so an earlier one being destroyed must
  // leave it alone.
  if (g_dataModCourrier == this) g_dataModCourrier = nullptr;
  for (const QString& f : std::as_const(FichiersTemp)) QFile::remove(f);
  // The datasets read through DatabaseCourrier, so they are closed before it.
  CDSSave.Close();
  CDSgetID.Close();
  DatabaseCourrier->Close();
}

ConnectionOptions TDataModCourrier::OptionsBaseCourriers(const TVarnokeCSv2Ini& ini) {
  ConnectionOptions o = ini.GetConnectionOptions();
  o.database = ini.GetLettersDatabase();
  // The options start as a copy of the main connection's, and an empty UserName keeps the user
  // found there. The database and the password are replaced in every case.
  if (!ini.UserName.isEmpty()) o.user = ini.UserName;
  o.password = ini.GetDBPassword();
  return o;
}

Attachment& TDataModCourrier::attachment() const { return DatabaseCourrier->attachment(); }

void TDataModCourrier::connecter() {
  // Set before the opening is tried, because AssurerDataModCourrier() dereferences the pointer
  // even when the opening fails.
  g_dataModCourrier = this;
  DatabaseCourrier = new SqlConnection(this);
  CDSSave.SetConnection(DatabaseCourrier);
  CDSgetID.SetConnection(DatabaseCourrier);
  try {
    // GlobalIni() is needed only when no options were given. The throw is caught below, so a
    // missing configuration is reported like any other failure to open.
    if (!options_ && GlobalIni() == nullptr) throw Error(QStringLiteral("La configuration du poste n'est pas chargée"));
    DatabaseCourrier->Open(options_ ? *options_ : OptionsBaseCourriers(*GlobalIni()));
    // An older MAIL of 50 characters is widened when the account may.
    Schema::upgradeLettersDatabase(attachment());
    {
      Transaction tr(attachment(), Isolation::ReadCommitted);
      const QString table = QStringLiteral("ARCHIVE_COURRIER");
      // Read after the schema upgrade, so the flags and widths describe the table as it now
      // stands. The later inserts and updates trust them without asking the database again.
      hasMail_ = ColonneExiste(tr, table, QStringLiteral("MAIL"));
      hasWordFile_ = ColonneExiste(tr, table, QStringLiteral("WORDFILE"));
      hasIsWordFile_ = ColonneExiste(tr, table, QStringLiteral("ISWORDFILE"));
      // The width is in characters, as left() needs it for ordinary text. A result of 0 means
      // unknown, and the writers then fall back to 200.
      longueurMail_ = hasMail_ ? selectValue(tr, QStringLiteral("select f.rdb$character_length from "
                                                                "rdb$relation_fields r join rdb$fields f on "
                                                                "f.rdb$field_name = r.rdb$field_source where "
                                                                "r.rdb$relation_name = 'ARCHIVE_COURRIER' and "
                                                                "r.rdb$field_name = 'MAIL'"))
                                         .toInt()
                               : 0;
      longueurPrenom_ = selectValue(tr, QStringLiteral("select f.rdb$character_length from rdb$relation_fields r "
                                                       "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                                       "where r.rdb$relation_name = 'ARCHIVE_COURRIER' and "
                                                       "r.rdb$field_name = 'PRENOM'"))
                            .toInt();
      tr.commit();
    }
    // Leaves CDSSave active with the table's fields before any letter is chosen. This is why its
    // readers test IsEmpty() as well as Active().
    CDSSave.OpenSQL(QStringLiteral("select * from ARCHIVE_COURRIER where id=0"));
    // Set last, so that an exception at any step above leaves the module unconnected.
    connectee_ = true;
  } catch (const std::exception& e) {
    connectee_ = false;
    LogError(QStringLiteral("Base des courriers"), e);
    AfficheMessage(MessageOuverture + MessageException(e));
  }
}

QString TDataModCourrier::cheminInstallation() const {
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && !ini->InstallPath().isEmpty()) return ini->InstallPath();
  return WorkstationPaths::DefaultInstallFolder();
}

void TDataModCourrier::OuvrirArchive(int id) {
  CDSSave.Close();
  // Replaces the fixed id=0 query set by connecter(); the id is then bound as a parameter.
  CDSSave.SetText(QStringLiteral("select * from ARCHIVE_COURRIER where id=:ID"));
  CDSSave.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  CDSSave.Open();
}

int TDataModCourrier::IsWordFileCourant() const {
  if (!hasIsWordFile_ || !CDSSave.Active() || CDSSave.IsEmpty()) return 0;
  return CDSSave.FieldByName(QStringLiteral("ISWORDFILE")).AsInteger();
}

QString TDataModCourrier::GetFichierTempDoc() {
  // Each call removes the files given out before, so a caller must be done with the earlier path
  // before asking for another.
  for (const QString& f : std::as_const(FichiersTemp)) QFile::remove(f);
  FichiersTemp.clear();
  const QString installation = cheminInstallation();
  QString dossier = QDir(installation).filePath(QStringLiteral("courriersWord"));
  if (!QDir(dossier).exists() && !QDir().mkpath(dossier)) dossier = installation;
  const QString fichier = QDir(dossier).filePath(
      NomFichierValide(DateTime::now().toString(QStringLiteral("mm.ss.zzz"))) + QStringLiteral("_temp.doc"));
  // Only the path is chosen here and the file does not exist yet. It is listed at once so that the
  // next call, or the destructor, removes it.
  FichiersTemp << fichier;
  return fichier;
}

void TDataModCourrier::ExtraireWordFile(const QString& chemin) {
  if (!hasWordFile_ || !CDSSave.Active() || CDSSave.IsEmpty())
    throw Error(QStringLiteral("Le courrier n'a pas de fichier"));
  QFile f(chemin);
  // Truncate drops what a longer earlier file of the same name held, so no old bytes remain after
  // the new ones.
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate))
    throw Error(QStringLiteral("Impossible d'écrire ") + chemin + QStringLiteral(" : ") + RaisonEchecFichier(f));
  f.write(CDSSave.FieldByName(QStringLiteral("WORDFILE")).AsBytes());
}

QString TDataModCourrier::MessageSauvegarde(const QString& nom, const QString& prenom) {
  return QStringLiteral("Impossible de sauver la lettre de ") + nom + QLatin1Char(' ') + prenom;
}

// The insert is built from two lists, column names and values, that must grow together because
// values are bound by position. This lets the optional columns be left out when the table lacks
// them.
int TDataModCourrier::ArchiverLettre(const TIndivCourrier& individu, const QString& nomLettre, const QString& mail,
                                     const QString& fichier, const QStringList& lignes, int genre) {
  if (!connectee_) return 0;
  try {
    QByteArray octets;
    int isWordFile = 0;
    if (!fichier.isEmpty()) {
      if (!hasWordFile_) throw Error(QStringLiteral("La base des courriers ne garde pas les fichiers"));
      // A non-zero genre wins over the extension. With genre 0, "lettre.PDF" gives 2 and
      // "lettre.doc" gives 1.
      isWordFile = genre != 0 ? genre : (fichier.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? 2 : 1);
      // A copy is read: the letter's own file may still be open elsewhere.
      const QString copie =
          QDir(cheminInstallation()).filePath(isWordFile == 2 ? QStringLiteral("_temp.pdf") : QStringLiteral("_temp.doc"));
      // The copy's name is the same for each letter, so the copy left by the previous one is
      // removed first.
      QFile::remove(copie);
      if (!CopierFichierPrive(fichier, copie)) throw Error(QStringLiteral("Impossible de copier ") + fichier);
      QFile f(copie);
      if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Impossible de lire ") + copie);
      octets = f.readAll();
    }
    // Started only once the file has been read, so a failed copy costs neither a transaction nor
    // an id.
    Transaction tr(attachment());
    // The id is drawn before the insert so that it can be returned. Generators stand outside
    // transactions, so a failed insert leaves a gap in the numbers.
    const int id = selectValue(tr, QStringLiteral("select gen_id(archive_courrier,1) from rdb$database")).toInt();
    QStringList colonnes{QStringLiteral("ID"), QStringLiteral("INDIVIDU"), QStringLiteral("NOM"),
                         QStringLiteral("PRENOM"), QStringLiteral("JOUR"), QStringLiteral("NOM_LETTRE")};
    // Firebird refuses text longer than its column, so names are cut first. A first name of 60
    // characters is kept whole when PRENOM holds 100 and cut to 50 when it holds 50.
    QVariantList valeurs{id, individu.id, individu.nom.left(50), individu.prenom.left(longueurPrenom_ > 0 ? longueurPrenom_ : 50),
                         QVariant::fromValue(DateTime::now()), nomLettre.left(50)};
    // A row holds either the file or the text, never both, and ISWORDFILE tells which. It gets an
    // explicit 0 for text.
    if (isWordFile != 0) {
      colonnes << QStringLiteral("WORDFILE");
      valeurs << octets;
      if (hasIsWordFile_) {
        colonnes << QStringLiteral("ISWORDFILE");
        valeurs << isWordFile;
      }
    } else {
      colonnes << QStringLiteral("LETTRE");
      valeurs << lignes.join(QStringLiteral("\r\n"));
      if (hasIsWordFile_) {
        colonnes << QStringLiteral("ISWORDFILE");
        valeurs << 0;
      }
    }
    if (hasMail_ && !mail.isEmpty()) {
      colonnes << QStringLiteral("MAIL");
      valeurs << mail.left(longueurMail_ > 0 ? longueurMail_ : 200);
    }
    QStringList marques;
    // One mark for each column: the six fixed ones with LETTRE, ISWORDFILE and MAIL make nine.
    for (int i = 0; i < colonnes.size(); ++i) marques << QStringLiteral("?");
    executeSql(tr, QStringLiteral("insert into ARCHIVE_COURRIER (") + colonnes.join(QLatin1Char(',')) +
                       QStringLiteral(") values (") + marques.join(QLatin1Char(',')) + QLatin1Char(')'),
               valeurs);
    tr.commit();
    return id;
  } catch (const std::exception& e) {
    // The cause goes to the log only; the message shown just names the person. The 0 returned is
    // the caller's sign that nothing was archived.
    LogError(QStringLiteral("Archive des courriers"), e);
    AfficheMessage(MessageSauvegarde(individu.nom, individu.prenom));
    return 0;
  }
}

void TDataModCourrier::ModifierMail(int id, const QString& mail) {
  // Without a connection or the MAIL column this does nothing, but a database error does reach the
  // caller, unlike in ArchiverLettre.
  if (!connectee_ || !hasMail_) return;
  Transaction tr(attachment());
  executeSql(tr, QStringLiteral("update ARCHIVE_COURRIER set MAIL = ? where ID = ?"),
             {mail.left(longueurMail_ > 0 ? longueurMail_ : 200), id});
  tr.commit();
}

void TDataModCourrier::SupprimerLettres(const QList<int>& ids) {
  // Raises where the other writers return quietly, so the caller cannot take the rows for deleted.
  if (!connectee_) throw Error(QStringLiteral("La base des courriers n'est pas ouverte"));
  Transaction tr(attachment());
  // An id that is already gone matches no row and is not an error. The commit comes only after the
  // last delete.
  for (int id : ids) executeSql(tr, QStringLiteral("delete from ARCHIVE_COURRIER where ID = ?"), {id});
  tr.commit();
}
