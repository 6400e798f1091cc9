/*
 * Carries out settings and maintenance actions directly on the database, with no edit cycle to
 * validate or cancel them. Small helpers give each read or write on the program's connection its
 * own short transaction, while the workstation and installation settings go through the shared
 * parameters object. The purges follow a fixed order: the user's right, the archive's connection,
 * the optional backup, then the deletion, so a failure before the last step leaves the archive as
 * it was.
 */
#include "admin/param_actions.h"
#include "app/session/droits_actions.h"
#include "foundation/common/date_routines.h"
#include "foundation/data/copie_base.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/parameters.h"
#include "foundation/data/reglage_iban.h"
#include "foundation/data/varnoke_ini.h"
#include "letters/data_mod_courrier.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "reports/dm.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace ParamActions {

const QString MessageBaseEtatsInaccessible = QStringLiteral("La base des états n'est pas accessible");
const QString DesignationCarteBancaire = QStringLiteral("<CARTE BANCAIRE>");

namespace {
// Turns a missing connection into an error with a message, so the callers can use the reference
// without testing it.
Attachment& connexion() {
  Attachment* c = GetGlobalConnection();
  if (!c) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  return *c;
}

// One statement, committed on its own.
qint64 executer(const QString& sql, const QVariantList& valeurs = {}) {
  WriteGuard guard(connexion());
  const qint64 n = executeSql(guard.transaction(), sql, valeurs);
  // The commit is reached only when the statement succeeded; an exception from executeSql leaves
  // before it.
  guard.commit();
  return n;
}

// Each read has its own transaction, so a value read here may have changed by the time a later
// call writes. A check and a write that belong together need one shared transaction, as in
// AssurerModeCarteBancaire.
QVariant valeur(const QString& sql, const QVariantList& valeurs = {}) {
  Transaction tr(connexion());
  const QVariant v = selectValue(tr, sql, valeurs);
  tr.commit();
  return v;
}

const QString S_GENERAL = QStringLiteral("general");
// Serves both as the parameter's key and as the column name looked up in PARAM_APPLI.
const QString S_TYPE_SKIN = QStringLiteral("TYPE_SKIN");

// The backup of a purge, when one was asked: a failed copy stops the purge.
void sauvegarder(const QString& base, const QString& sauvegarde, const CopieBase& copie) {
  if (sauvegarde.isEmpty()) return;
  // A missing copy function counts as a failed copy: once a backup was asked for, nothing is
  // deleted without it.
  if (!copie || !copie(base, sauvegarde)) throw Error(MessageEchecCopie(base, sauvegarde));
}
}  // namespace

// ---------------------------------------------------------------- "Etats"

QVariant ModesBordereau(bool toutOuRien, const QString& idsCoches) {
  if (toutOuRien || idsCoches.trimmed().isEmpty()) return QVariant();
  return idsCoches;
}

bool NumeroBordereauActif() {
  // A NULL counter reads as 0, and so as switched off.
  return valeur(QStringLiteral("select first 1 NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt() > 0;
}

void InverserNumeroBordereau() {
  ExigerDroitFonction(FonctionParametres);
  // Only the sign changes, so the number survives while the switch is off: 42 becomes -42, and the
  // next call brings back 42.
  executer(QStringLiteral("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = -NUM_BORDEREAU_CHEQUE"));
}

QString NomSauvegardePurge(const QString& prefixe, const QDate& date) {
  // The stamp comes from the date given and not from the moment of the backup, so two purges up to
  // the same date propose the same name.
  return prefixe + HorodatageFichier(DateTime::fromQDate(date)) + QStringLiteral(".gdb");
}

QString MessageEchecCopie(const QString& base, const QString& destination) {
  return QStringLiteral(" Impossible de sauvegarder le fichier base de données \"") + base +
         QStringLiteral("\" vers sa destination \"") + destination + QStringLiteral("\". ");
}

// The engine's copy of the archive database (the letters or the reports
// database, on this workstation or on the server): the live file is never
// read while in use.
bool CopierBaseArchive(const QString& base, const QString& destination) {
  TVarnokeCSv2Ini* ini = GlobalIni();
  // Without the settings file there is no copy and the result is false, which the purges report as
  // a failed backup.
  return ini && CopyDatabaseOf(*ini, base, destination, false);
}

// The base name is used only for the backup and its error message; the deletion goes through the
// module's own connection. The caller must make sure that both mean the same database.
int PurgerCourriers(TDataModCourrier& courriers, const QString& base, const QDate& date, const QString& sauvegarde,
                    const CopieBase& copie) {
  ExigerDroitFonction(FonctionParametres);
  if (!courriers.Connectee()) throw Error(TDataModCourrier::MessageOuverture);
  sauvegarder(base, sauvegarde, copie);
  WriteGuard guard(courriers.attachment());
  // The comparison is strict: with 15/01/2025, a letter of the 14th goes and one of the 15th
  // stays.
  const qint64 n = executeSql(guard.transaction(), QStringLiteral("delete from ARCHIVE_COURRIER where JOUR < ?"),
                              {QVariant::fromValue(DateTime::fromQDate(date))});
  guard.commit();
  return int(n);
}

int PurgerEtats(TDataModEtat& etats, const QString& base, const QDate& date, const QString& sauvegarde,
                const CopieBase& copie) {
  ExigerDroitFonction(FonctionParametres);
  if (!etats.Connectee()) throw Error(MessageBaseEtatsInaccessible);
  sauvegarder(base, sauvegarde, copie);
  // The deletion is left to the module, which decides which archived rows go.
  return etats.PurgerArchives(date);
}

// ---------------------------------------------------------------- "Finances"

bool AssurerModeCarteBancaire() {
  // The count and the insertion share one transaction. When the mode already exists the function
  // returns without committing, as nothing was written.
  WriteGuard guard(connexion());
  Transaction& tr = guard.transaction();
  if (selectValue(tr, QStringLiteral("select count(*) from MODE_REGLEMENT where DESIGNATION = ?"),
                  {DesignationCarteBancaire})
          .toInt() > 0)
    return false;
  executeSql(tr,
             QStringLiteral("insert into MODE_REGLEMENT (ID, DESIGNATION, RECU, RECU_BADGE, TYPE_REGT) "
                            "values (gen_id(MODE_REGLEMENT, 1), ?, 2, 2, 3)"),
             {DesignationCarteBancaire});
  guard.commit();
  return true;
}

bool PreEncaissementsUtilisables() {
  // Finds out by trying: any standard exception, a missing table or connection included, gives
  // false. The count itself is ignored, so an empty table is usable.
  try {
    valeur(QStringLiteral("select count(*) from PRE_ENCAISSEMENT"));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------- "Application"

std::optional<bool> TypeSkinPoste() {
  // Reading can write: the first call on a computer without a row copies the installation's value
  // into one. From then on that row decides, and a later change in PARAM_APPLI no longer reaches
  // this computer.
  TParameters& p = EnsureParameters();
  if (!p.ExistsForComputer(S_GENERAL, S_TYPE_SKIN)) {
    // The column is looked up first because a select naming an absent column would fail.
    if (!ColonneExiste(connexion(), QStringLiteral("PARAM_APPLI"), S_TYPE_SKIN)) return std::nullopt;
    const QVariant v = valeur(QStringLiteral("select first 1 TYPE_SKIN from PARAM_APPLI"));
    p.SetLocalValue(S_GENERAL, S_TYPE_SKIN, v.isNull() ? QStringLiteral("0") : QString::number(v.toInt()));
  }
  // Only "1" means the plain skin. A NULL copied as "0", or any other number, gives false.
  return p.GetLocalValue(S_GENERAL, S_TYPE_SKIN) == QLatin1String("1");
}

void SetTypeSkinPoste(bool skinSimple) {
  // A row of the database: the general parameters' right.
  ExigerDroitFonction(FonctionParametres);
  EnsureParameters().SetLocalValue(S_GENERAL, S_TYPE_SKIN, skinSimple ? QStringLiteral("1") : QStringLiteral("0"));
}

bool RetardTicket() {
  // Anything but "1" reads as off.
  return EnsureParameters().GetGlobalValue(S_GENERAL, QStringLiteral("retard_ticket")) == QLatin1String("1");
}

void SetRetardTicket(bool actif) {
  // A setting of every workstation: the general parameters'.
  ExigerDroitFonction(FonctionParametres);
  EnsureParameters().SetGlobalValue(S_GENERAL, QStringLiteral("retard_ticket"),
                                    actif ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ModeIBANInstallation() { return ModeIBANEnregistre(EnsureParameters()); }

void SetModeIBANInstallation(bool iban) {
  ExigerDroitFonction(FonctionParametres);
  EnregistrerModeIBAN(EnsureParameters(), iban);
}

// ---------------------------------------------------------------- "Affichage"

void ValiderQuotientTous() {
  ExigerDroitFonction(FonctionParametres);
  executer(QStringLiteral("update INDIVIDU set QUOTIENT_FAMILIAL_DATE = null"));
}

void DefinirDateQuotientTous(const QDate& date) {
  ExigerDroitFonction(FonctionParametres);
  // One statement in one transaction: either every individual takes the date or none does.
  executer(QStringLiteral("update INDIVIDU set QUOTIENT_FAMILIAL_DATE = ?"),
           {QVariant::fromValue(DateTime::fromQDate(date))});
}

}  // namespace ParamActions
