// The module's operations on the database: passages, wallets, the start-up
// checks of the parameters and the maintenance tools.
#include "app/data/cdm.h"
#include "app/data/cdm_modules.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/common/run_process.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/db_error.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/statement.h"
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

namespace {
// The writes and generator work below go through the server module's connection, so that module
// must exist first; without it the operation stops here with an error.
SqlConnection& connexionInstructions() {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur non créé"));
  return *serveur->Database();
}

const QString TexteAnneeTrimestre = QStringLiteral(
    "Vous devez impérativement renseigner les propriétés \"trimestre courant\" et \"année courante\" depuis le menu "
    "\"fichier/Paramètres Généraux / onglet général\"\r Vérifier aussi les pèriodes des trimestres (même onglet)");
const QString TextePeriodes = QStringLiteral(
    "Vous devez renseigner correctement les périodes des trimestres depuis le menu \"fichier/Paramètres Généraux / "
    "onglet général\"");
const QString TexteJours = QStringLiteral(
    "Vous devez renseigner correctement le nombre de jours des trimestres depuis le menu \"fichier/Paramètres "
    "Généraux / onglet général\"");
const QString TexteRepas = QStringLiteral(
    "Les propriétés \"Paramètres Généraux / restauration \" \r doivent être renseignées pour un bon fonctionnement du "
    "logiciel.");
}  // namespace

// ---------------------------------------------------------------- passages

void Tcdm::SupprimerPassage(int passage) {
  // 0 means not tested yet, 1 that this client records the passage, 2 that the database trigger
  // does. The answer is kept in the member, so a trigger switched on or off after the first
  // deletion goes unnoticed here while the value stays.
  if (enregistrerPassagesSupprimes_ == 0) {
    bool trigger = false;
    try {
      trigger = CdmModules::TriggerSuppressionPassagesActif();
    } catch (const std::exception& e) {
      // Unknown: the client records, so that no deleted passage goes unrecorded.
      LogError(QStringLiteral("Test du trigger DELETE_PASSAGE_SAVE"), e);
    }
    enregistrerPassagesSupprimes_ = trigger ? 2 : 1;
  }
  // The record and the deletion go together: a passage is never deleted
  // without its trace, nor traced while it stays.
  WriteGuard guard(connexionInstructions());
  // Runs before the delete, while the row can still be found by its id. With 2 the trigger does
  // the recording, and calling the procedure as well would ask for a second trace of the same
  // passage.
  if (enregistrerPassagesSupprimes_ == 1)
    executeSql(guard.transaction(), QStringLiteral("execute procedure INSERT_PASSAGE_DELETED(?)"), {passage});
  executeSql(guard.transaction(), QStringLiteral("delete from PASSAGE where id = ?"), {passage});
  // An exception from either statement skips this line, so the record and the deletion are both
  // undone.
  guard.commit();
}

// ---------------------------------------------------------------- wallets

void Tcdm::CreerPorteMonnaiesPeriodeCourante() {
  // Opened only when closed: an open dataset gives the period it last loaded, even if the table
  // has changed since.
  if (!ParamGenerauxCDS.Active()) ParamGenerauxCDS.Open();
  CreerPorteMonnaies(ParamGenerauxCDS.FieldByName(QStringLiteral("TRIMESTRECOURANT")).AsInteger(),
                     ParamGenerauxCDS.FieldByName(QStringLiteral("ANNEECOURANTE")).AsInteger());
}

void Tcdm::CreerPorteMonnaies(int trimestre, int annee) {
  // One zero is enough to replace both values, so a given term is never paired with the current
  // year: (3, 0) becomes the whole current period, not term 3 of this year.
  if (trimestre == 0 || annee == 0) {
    trimestre = GetTrimestreCourant();
    annee = GetAnneeCourante();
  }
  SablierScope sablier;
  QStringList echecs;
  SqlConnection& connexion = connexionInstructions();
  // One transaction; a refused wallet (its statement undone alone) does not
  // stop the others, and the refusals are reported together at the end.
  WriteGuard guard(connexion);
  Transaction& tr = guard.transaction();
  // Each individual gets two wallets under service 1, one for each sub-service.
  for (int sousService : {1, 2}) {
    QList<int> individus;
    {
      // The period and service tests sit in the join condition, not in the where clause: there
      // they would drop the individuals without a wallet, who are the ones wanted. As only missing
      // wallets come back, a second run for the same period inserts nothing.
      Statement st(tr, QStringLiteral(" select i.id as individu, p.id  from   INDIVIDU i  left join PORTE_MONNAIE p on "
                                      "p.individu = i.id  and p.annee = ? and p.trimestre = ? and p.service = 1 and "
                                      "p.sous_service = ?  where (p.id is null)"));
      st.setParam(0, annee);
      st.setParam(1, trimestre);
      st.setParam(2, sousService);
      st.open();
      while (st.next()) individus << st.value(0).toInt();
    }
    // The ids were gathered first and the query's scope closed, so the inserts into PORTE_MONNAIE
    // do not run under an open cursor that reads the same table.
    for (int individu : individus) {
      // Drawing the id is inside the try too, so a failure there is listed like a refused insert
      // and the loop goes on.
      try {
        const int id = NouvelId(QStringLiteral("PORTE_MONNAIE"));
        executeSql(tr,
                   QStringLiteral(" insert into PORTE_MONNAIE (ID,individu,service,sous_service,trimestre,annee,"
                                  "respect_regime,prepaiement) values (?,?,1,?,?,?,1,1)"),
                   {id, individu, sousService, trimestre, annee});
      } catch (const std::exception& e) {
        echecs << QStringLiteral("individu ID : ") + QString::number(individu) + QStringLiteral(" sous service ") +
                      QString::number(sousService) + QStringLiteral(" : ") + MessageException(e);
      }
    }
  }
  // Must come before the throw below: the wallets that could be made are kept even though the
  // caller receives an error.
  guard.commit();
  if (!echecs.isEmpty())
    throw Error(QStringLiteral("Impossible de créer certains porte monnaies :\r") + echecs.join(QLatin1Char('\r')));
}

// ---------------------------------------------------------------- start-up checks

void Tcdm::VerifierParametres() {
  // Closed and reopened so that the checks read the stored settings, not those of an earlier load.
  // The checks run in a fixed order and the first failure throws, so the user sees one message at
  // a time.
  ParamGenerauxCDS.Close();
  ParamGenerauxCDS.Open();
  // Comes first because it may write the main establishment and reload the dataset; that repair is
  // committed and stays even if a later check throws.
  VerifierEtablissementPrincipal();
  auto entier = [this](const QString& name) { return ParamGenerauxCDS.FieldByName(name).AsInteger(); };
  if (entier(QStringLiteral("ANNEECOURANTE")) == 0 || entier(QStringLiteral("TRIMESTRECOURANT")) == 0)
    throw Error(TexteAnneeTrimestre);
  for (int t = 1; t <= 3; ++t) {
    const DateTime debut = ParamGenerauxCDS.FieldByName(QStringLiteral("DEBUTT") + QString::number(t)).AsDateTime();
    const DateTime fin = ParamGenerauxCDS.FieldByName(QStringLiteral("FINT") + QString::number(t)).AsDateTime();
    // The end must lie at least one full day after the start. A term starting and ending on the
    // same date gives 0 ticks and is refused; one ending at the same time the next day gives
    // exactly TicksPerDay and passes.
    if (fin.ticks() - debut.ticks() < DateTime::TicksPerDay) throw Error(TextePeriodes);
  }
  // A loop of its own, so that the three periods are checked before any day count: a bad period in
  // term 3 is reported ahead of a zero day count in term 1.
  for (int t = 1; t <= 3; ++t)
    if (entier(QStringLiteral("NJOURST") + QString::number(t)) == 0) throw Error(TexteJours);
  if (!RepasCDS.Active()) RepasCDS.Open();
  const Field& debut = RepasCDS.FieldByName(QStringLiteral("HEURE_DEBUT"));
  const Field& fin = RepasCDS.FieldByName(QStringLiteral("HEURE_FIN"));
  bool repasRenseigne = false;
  // One meal with both times filled in is enough, and the loop stops at it. With no meal at all
  // the flag stays false and the check fails.
  for (int row = 0; row < RepasCDS.RecordCount() && !repasRenseigne; ++row) {
    const QVariant d = RepasCDS.ValueAt(row, debut);
    const QVariant f = RepasCDS.ValueAt(row, fin);
    // A time can be present and still count as empty: 1899-12-30 00:00:00 is treated as null, as
    // the RepasAMinuit test case expects.
    repasRenseigne = d.isValid() && f.isValid() && !d.value<DateTime>().isNull() && !f.value<DateTime>().isNull();
  }
  if (!repasRenseigne) throw Error(TexteRepas);
}

void Tcdm::VerifierEtablissementPrincipal() {
  if (entierSQL(QStringLiteral("select main_etablissement from parametres_generaux")) == 0) {
    // With no establishment in the table there is no id above 0, so the setting stays unset and no
    // error is raised.
    const int premier = entierSQL(QStringLiteral("select min(id) as id from ETABLISSEMENT"));
    if (premier > 0) {
      WriteGuard guard(connexionInstructions());
      executeSql(guard.transaction(), QStringLiteral("update parametres_generaux set main_etablissement=?"), {premier});
      guard.commit();
      // The update went straight to the table, so the open dataset would still show the old value
      // without this reload.
      ParamGenerauxCDS.Close();
      ParamGenerauxCDS.Open();
    }
  }
  // Called whether or not the setting was changed, and after it, so the report module loads its
  // header once the main establishment is settled.
  CdmModules::OuvrirCoordEtabEnTete();
}

// Each statement touches only rows where its column is null, so values already chosen are kept and
// running it again changes nothing. The guard object lives until the method returns and so spans
// the whole loop.
void Tcdm::CompleterValeursNulles() {
  // Settings repaired at start-up, whoever starts (docs/sessions.md).
  const EcritureHorsEnregistrement defauts(MotifHorsEnregistrement::ReglagesParDefaut);
  for (const char* sql : {"update PARAMETRES_GENERAUX set CAFET_LIEE = 0 where CAFET_LIEE is null",
                          "update PARAM_VIE_SCOLAIRE set RENUMBADGE = 0 where RENUMBADGE is null",
                          "update REGIME set NPASSAGESCAFETERIA=1 where NPASSAGESCAFETERIA is null",
                          "update REGIME set NPASSAGESPHOTOCOPIE=1 where NPASSAGESPHOTOCOPIE is null",
                          "update REGIME set NPASSAGESBOISSONS=1 where NPASSAGESBOISSONS is null",
                          "update REGIME set NPASSAGESACCES=1 where NPASSAGESACCES is null"})
    ExecuterSQL(QString::fromLatin1(sql), true);
}

// ---------------------------------------------------------------- maintenance tools

// A generator is only ever raised: lowering it would hand out again the ids
// of deleted rows that backups, deleted passages and the finance history
// still name.
void Tcdm::RecalerGenerateurs() {
  Attachment& att = connexionInstructions().attachment();
  QSet<QString> tables;
  QStringList generateurs;
  {
    // The names are read in a short read-only transaction that ends before any generator is
    // touched. Catalogue names come padded with blanks, hence the trimming.
    Transaction tr(att, Isolation::ReadOnly);
    Statement t(tr, TIBUtils::GetTablesSQL());
    t.open();
    while (t.next()) tables.insert(t.value(0).toString().trimmed().toUpper());
    t.close();
    Statement g(tr, QStringLiteral("select RDB$GENERATOR_NAME from RDB$GENERATORS TAB where TAB.RDB$SYSTEM_FLAG=0 or "
                                   "TAB.RDB$SYSTEM_FLAG is null"));
    g.open();
    while (g.next()) generateurs << g.value(0).toString().trimmed();
    g.close();
    tr.commit();
  }
  QStringList echecs;
  for (const QString& nom : generateurs) {
    // A generator is matched to a table by having the same name, ignoring case; the others are
    // left alone. The name is then joined into the SQL text, since an identifier cannot be a
    // parameter, so it must be a plain identifier.
    if (!tables.contains(nom.toUpper()) || !IsSqlIdentifier(nom)) continue;
    try {
      // A table without an ID column gives nothing to compare with, so its generator is skipped
      // without being reported.
      if (!ColonneExiste(att, nom, QStringLiteral("ID"))) continue;
      Transaction tr(att);
      // On an empty table max(id) is null and reads as 0, so the generator is brought to at least
      // 1.
      const qint64 max = selectValue(tr, QStringLiteral("select max(id) from ") + nom).toLongLong();
      const qint64 courant =
          selectValue(tr, QStringLiteral("select gen_id(") + nom + QStringLiteral(", 0) from rdb$database")).toLongLong();
      // gen_id adds a step rather than setting a value. With a highest id of 40 and a generator at
      // 12 the step is 41 - 12 = 29, which gives 41; a generator already at 41 or more is not
      // touched. Generators stand outside transaction control, so a rollback would not lower it
      // again.
      if (courant < max + 1)
        selectValue(tr, QStringLiteral("select gen_id(") + nom + QStringLiteral(", ") + QString::number(max + 1 - courant) +
                            QStringLiteral(") from rdb$database"));
      tr.commit();
    } catch (const DbError& e) {
      // A table this user cannot read: its generator stays.
      if (!e.is(DbError::Kind::PermissionDenied)) echecs << nom + QStringLiteral(" : ") + MessageException(e);
    } catch (const std::exception& e) {
      echecs << nom + QStringLiteral(" : ") + MessageException(e);
    }
  }
  // The others are raised; the ones that failed are named.
  if (!echecs.isEmpty())
    throw Error(QStringLiteral("%1 générateur(s) non recalé(s) :\r").arg(echecs.size()) + echecs.join(QLatin1Char('\r')));
}

void Tcdm::NettoyerRIBResponsables() {
  TZylClientDataSet ribs;
  BindToGlobalConnection(ribs);
  ribs.SetIdKeyOnly(true);
  ribs.OnReconcileError = [this](ClientDataSet& d, const UpdateError& e) { return Reconcile(d, e); };
  // Only values holding a dot are loaded; an account number written with spaces alone is not
  // selected and keeps them.
  ribs.OpenSQL(QStringLiteral("select id, RIB from RESPONSABLE where RIB like '%.%'"));
  Field& rib = ribs.FieldByName(QStringLiteral("RIB"));
  for (ribs.First(); !ribs.Eof(); ribs.Next()) {
    ribs.Edit();
    // Drops what is neither letter nor digit: 12.34Z.5 becomes 1234Z5.
    rib.SetAsString(AlphaNumOuCar(rib.AsString(), QChar(0)));
    ribs.Post();
  }
  // The loop changed only the local copy of the rows; this sends the changes to the database, and
  // a row that is refused goes to Reconcile.
  ribs.ApplyUpdates(0);
}

void Tcdm::LancerTelemaintenance() {
  // The default folder serves both when there is no ini object and when its install path is empty.
  const QString installation = GlobalIni() && !GlobalIni()->InstallPath().isEmpty()
                                   ? GlobalIni()->InstallPath()
                                   : WorkstationPaths::DefaultInstallFolder();
  const QString programme = installation + QStringLiteral("/outils/telemaintenance");
  // A missing program is shown as a message and the method returns normally, so callers get no
  // exception from it.
  if (!QFileInfo(programme).isFile()) {
    AfficheMessageErreur(QStringLiteral("Programme de télémaintenance introuvable : ") + programme);
    return;
  }
  try {
    // The quotes keep a path with spaces in one piece. The call returns only once the tool has
    // ended.
    RunProcess(QLatin1Char('"') + programme + QLatin1Char('"'), nullptr, true);
  } catch (const std::exception& e) {
    AfficheMessageErreur(MessageException(e));
  }
}
