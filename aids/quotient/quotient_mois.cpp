/*
 * Closes one month for the flat-rate wallets and moves the program on to the next. Executer drives
 * it: it stores the options, asks for confirmation, archives the base if wanted, lets
 * ChoisirEncaissement fix the receipt kind, runs ChangerMois, then saves the new month.
 * ChangerMois takes Mois, TypeEncaissement, ModeReglement and SoldeAZero from the object, so a
 * direct caller must set them first. The balances engine supplies each wallet's figures, and
 * EncaisserMois may add a receipt before they are recorded. Journal gathers the messages of both
 * methods.
 */
#include "aids/quotient/quotient_mois.h"
#include "admin/save_restore.h"
#include "aids/quotient/quotient_familial_base.h"
#include "aids/quotient_familial_params.h"
#include "aids/requete_aides.h"
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "finance/calcul_soldes.h"
#include "finance/mouvements.h"
#include "finance/porte_monnaie.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/parameters.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <memory>

namespace {
// Charger and EnregistrerModeEncaissement share this section and name, so the mode is read back
// from where it was written.
const QString SectionQF = S("quotient_familial");
const QString NomModeEncaissement = S("mode_encaissement");

// A column absent from the result and a null both give 0, so callers can't tell either from a
// stored 0.
int entier(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(S(colonne));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// Raises instead of returning null, so callers can hand the reference straight to WriteGuard.
SqlConnection& connexion() {
  SqlConnection* c = GlobalSQLConnection();
  if (!c) throw Error(S("la base n'est pas connectée"));
  return *c;
}

struct TAnneeTrimestre {
  int Annee = 0, Trimestre = 0;
};
// Closes the dataset before returning, which lets callers reuse the same one for their next query.
TAnneeTrimestre periode(TZylClientDataSet& ds) {
  RequeteAides::Ouvrir(ds, S("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
  const TAnneeTrimestre p{entier(ds, "ANNEECOURANTE"), entier(ds, "TRIMESTRECOURANT")};
  ds.Close();
  return p;
}

// One row of RequeteIndividus copied out of the dataset, because ChangerMois reuses that dataset
// for other statements while it goes through the list.
struct TLigneIndividu {
  int Id = 0;
  QVariant Badge;
  QString NomPrenom;
  int PorteMonnaie = 0;
  QString Tire;
};
}  // namespace

// ------------------------------------------------------------ settings

TQuotientMoisReglages TQuotientMoisReglages::Charger() {
  TQuotientMoisReglages r;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  RequeteAides::Ouvrir(ds, S("select USE_QUOTIENT_FAMILIAL_MOIS, MOIS_COURANT from PARAMETRES_GENERAUX "));
  r.UseMois = entier(ds, "USE_QUOTIENT_FAMILIAL_MOIS") == 1;
  r.MoisCourant = entier(ds, "MOIS_COURANT");
  ds.Close();
  TParameters p;
  bool ok = false;
  const int mode = p.GetGlobalValue(SectionQF, NomModeEncaissement).trimmed().toInt(&ok);
  // An absent or non-numeric value fails the conversion and counts as no payment mode.
  r.ModeEncaissement = ok ? mode : 0;
  return r;
}

void TQuotientMoisReglages::Enregistrer() const {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  WriteGuard::run(connexion(), [&] {
    RequeteAides::Executer(ds, S("update PARAMETRES_GENERAUX set MOIS_COURANT = :M, USE_QUOTIENT_FAMILIAL_MOIS = :U"),
                           {{"M", MoisCourant}, {"U", UseMois ? 1 : 0}});
    EnregistrerModeEncaissement(ModeEncaissement);
  });
  // Reached only when the writes above raised nothing, so the settings object in memory doesn't
  // get ahead of the base.
  if (TQuotientfamilialParams::Existe()) {
    TQuotientfamilialParams& params = TQuotientfamilialParams::Instance();
    params.UseQuotientFamilialMois = UseMois;
    // The monthly mode implies the family quotient, so switching it on switches both on. Switching
    // it off leaves UseQuotientFamilial as it was.
    if (UseMois) params.UseQuotientFamilial = true;
  }
}

void TQuotientMoisReglages::EnregistrerModeEncaissement(int mode) {
  TParameters p;
  // Zero and negative ids are stored as an empty value, which Charger reads back as 0.
  p.SetGlobalValue(SectionQF, NomModeEncaissement, mode > 0 ? QString::number(mode) : QString());
}

QList<QPair<int, QString>> TQuotientMoisReglages::ModesReglement() {
  QList<QPair<int, QString>> modes;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(RequeteListeReference(QStringLiteral("MODE_REGLEMENT")));
  for (ds.First(); !ds.Eof(); ds.Next()) modes << qMakePair(entier(ds, "ID"), ds.FieldByName(S("DESIGNATION")).AsString());
  return modes;
}

// ------------------------------------------------------------ rules

const QStringList& TQuotientFamilialProcedureMois::TextesEncaissement() {
  // The position in this list is the receipt kind itself (0, 1, 2 as in the enum):
  // ChoisirEncaissement uses the chosen index directly, so the two orders must stay the same.
  static const QStringList textes{S("Pas d'encaissement"), S("Encaissement du montant du mois"),
                                  S("Encaissement du solde courant")};
  return textes;
}

Money TQuotientFamilialProcedureMois::MontantEncaissement(int type, const TPorteMonnaieForfait& pm) {
  // A negative amount due is brought up to zero, so this kind can't produce a negative receipt.
  if (type == EncaissementMois) return pm.GetMontant() > Money() ? pm.GetMontant() : Money();
  if (type == EncaissementSolde) {
    const Money solde = pm.GetSolde();
    // Only a debt is collected: a balance of -35 gives a receipt of 35, a balance of 10 gives 0.
    return solde < Money() ? Money() - solde : Money();
  }
  return Money();
}

QString TQuotientFamilialProcedureMois::RequeteIndividus() {
  // The join on TARIF repeats a wallet once per matching tariff of the regime; "distinct" folds
  // these back into one row, without which three such tariffs would list him three times. Since
  // pm.ID is selected, two wallets of one person still give two rows. NOMPRENOM is empty when
  // either name is null, because || with a null gives null. The left join keeps individuals
  // without a RESPONSABLE, whose TIRE is then null.
  return S("select distinct i.ID, i.NOM, i.PRENOM, i.BADGE, coalesce(i.NOM || ' ' || i.PRENOM, '') as NOMPRENOM,"
           " i.REGIME, pm.SERVICE, pm.SOUS_SERVICE, pm.ID as PMID, pm.PRELEV_MT_FIXE, r.TIRE_BENEFICIAIRE as TIRE"
           " from INDIVIDU i"
           " join PORTE_MONNAIE pm on pm.INDIVIDU = i.ID"
           " join REGIME rg on rg.ID = i.REGIME"
           " join TARIF t on t.REGIME = rg.ID and t.USE_QUOTIENT_FAMILIAL = 1"
           " left join RESPONSABLE r on r.ID = i.RESPONSABLE"
           " where i.STATUT = 1 and pm.SERVICE = 1 and pm.SOUS_SERVICE in (1)"
           " and pm.ANNEE = :ANNEE and pm.TRIMESTRE = :TRIMESTRE"
           " order by i.NOM, i.PRENOM, i.ID, pm.ID");
}

QString TQuotientFamilialProcedureMois::RequeteListeMontants() {
  // The name is cut to 50 characters before the cast, which then has nothing left to shorten. The
  // left join keeps the months settled without a receipt. Sorting is by month number, then by the
  // first column, the name, so January comes before September even within one school year.
  return S("select cast(substring((i.NOM || ' ' || coalesce(i.PRENOM, '')) from 1 for 50) as varchar(50)) as NOMPRENOM,"
           " i.BADGE, q.MONTANT, q.PAYE, q.RO, q.AIDES, f.MONTANT as ENCAISSEMENT, q.MOIS,"
           " cast(q.DATE_SOLDER as date) as DATE_SOLDER"
           " from QFM_MONTANT_DU q"
           " join PORTE_MONNAIE pm on pm.ID = q.PORTE_MONNAIE"
           " join INDIVIDU i on i.ID = pm.INDIVIDU"
           " left join FINANCES f on f.ID = q.FINANCES"
           " where q.ANNEE_SCOLAIRE = :ANNEE"
           " order by q.MOIS, 1");
}

void TQuotientFamilialProcedureMois::OuvrirListeMontants(TZylClientDataSet& ds) {
  // The period is read through a dataset of its own, so the caller's is used for the list alone.
  TZylClientDataSet p;
  BindToGlobalConnection(p);
  const int annee = periode(p).Annee;
  RequeteAides::Ouvrir(ds, RequeteListeMontants(), {{"ANNEE", annee}});
}

void TQuotientFamilialProcedureMois::OuvrirMoisIndividu(TZylClientDataSet& ds, int individu) {
  RequeteAides::Ouvrir(ds,
                       S("select qf.*, f.MONTANT as ENCAISSE_MONTANT from QFM_MONTANT_DU qf"
                         " join PORTE_MONNAIE pm on pm.ID = qf.PORTE_MONNAIE"
                         " left join FINANCES f on f.ID = qf.FINANCES"
                         " where pm.INDIVIDU = :I order by qf.ANNEE_SCOLAIRE, qf.MOIS"),
                       {{"I", individu}});
}

// ------------------------------------------------------------ the run

bool TQuotientFamilialProcedureMois::ChoisirEncaissement() {
  bool ok = false;
  int type = LireRegistreProgramme(true, CleTypeEncaissement(), S("0")).toInt(&ok);
  // A registry value that isn't a number or lies outside 0 to 2, such as 7, falls back to no
  // receipt as the preselected line.
  if (!ok || type < 0 || type > 2) type = PasEncaissement;
  // The range must be tested before the confirmation: the question's text indexes
  // TextesEncaissement with the choice, and a negative index would be out of bounds.
  type = ChoixParmiListe(S("Encaissement à réaliser"), TextesEncaissement(), type);
  // A choice not validated cancels: it never stands for a kind.
  if (type < 0 || type > 2 ||
      !ConfirmerOuiNon(S("Confirmez vous la procédure de changement de mois avec  : \r\rencaissement = ") +
                           TextesEncaissement()[type],
                       true)) {
    AfficheMessage(S("Traitement annulé"));
    return false;
  }
  // Assigned only once confirmed, so a cancelled choice leaves the previous kind in the object.
  TypeEncaissement = type;
  EcrireRegistreProgramme(true, CleTypeEncaissement(), QString::number(type));
  return true;
}

int TQuotientFamilialProcedureMois::EncaisserMois(int individu, const QVariant& badge, const QString& nomPrenom,
                                                  const QString& tire, const TPorteMonnaieForfait& pm) {
  const Money montant = MontantEncaissement(TypeEncaissement, pm);
  // Leaves before an id is drawn or a dataset opened; the caller reads 0 as "no receipt".
  if (montant.isZero()) return 0;
  TZylClientDataSet ds, finances, ventilation;
  BindToGlobalConnection(ds);
  BindToGlobalConnection(finances);
  BindToGlobalConnection(ventilation);
  int id = 0;
  WriteGuard::run(connexion(), [&] {
    const TAnneeTrimestre p = periode(ds);
    id = Identifiers::GetNewId(ds, S("FINANCES")).toInt();
    // Both are opened for their columns, to receive the rows appended below.
    finances.OpenSQL(S("select * from FINANCES where ID = 0"));
    ventilation.OpenSQL(S("select * from VENTILATION where ID = 0"));
    finances.Append();
    finances.FieldByName(S("ID")).SetAsInteger(id);
    finances.FieldByName(S("INDIVIDU")).SetAsInteger(individu);
    finances.FieldByName(S("NOM_PRENOM")).SetAsString(nomPrenom);
    finances.FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(DateTime::now());
    finances.FieldByName(S("TYPE_ENREG")).SetAsInteger(1);
    finances.FieldByName(S("MONTANT")).SetAsMoney(montant);
    // A null, zero or non-numeric badge leaves the column unset.
    if (badge.isValid() && !badge.isNull() && badge.toLongLong() != 0) finances.FieldByName(S("BADGE")).SetValue(badge);
    if (ModeReglement > 0) finances.FieldByName(S("MODE")).SetAsInteger(ModeReglement);
    if (!tire.isEmpty()) finances.FieldByName(S("TIRE")).SetAsString(tire.left(30));
    // The receipt is posted before its distribution line, which refers to it through ENCAISSEMENT.
    finances.Post();
    // The central module may be absent; the label is then built by LibelleServiceVentile from the
    // same service, quarter and year.
    Tcdm* central = cdm();
    ventilation.Append();
    ventilation.FieldByName(S("ID")).SetAsInteger(Identifiers::GetNewId(ds, S("VENTILATION")).toInt());
    ventilation.FieldByName(S("ENCAISSEMENT")).SetAsInteger(id);
    ventilation.FieldByName(S("PORTE_MONNAIE")).SetAsInteger(pm.Id);
    // One line carries the whole amount, so the distribution equals the receipt.
    ventilation.FieldByName(S("MONTANT")).SetAsMoney(montant);
    ventilation.FieldByName(S("PRELEVEMENT")).SetAsInteger(0);
    ventilation.FieldByName(S("VENTIL_ON")).SetAsInteger(0);
    ventilation.FieldByName(S("SERVICE_VENTILE"))
        .SetAsString(central ? central->GetLibellePorteMonnaie(1, 1, p.Trimestre, p.Annee)
                             : LibelleServiceVentile(1, 1, p.Trimestre, p.Annee));
    ventilation.Post();
    ValiderMouvement(finances, ventilation, false, true);
  });
  // Logged once the receipt is written, but the caller's transaction may still fail afterwards;
  // ChangerMois then takes this line out again.
  Journal << nomPrenom + S(" : encaissement ") + MontantToStr(montant) + S(" €");
  return id;
}

void TQuotientFamilialProcedureMois::ChangerMois() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  const TAnneeTrimestre p = periode(ds);
  // Owns the engine created when neither Calcul nor the shared one exists, and keeps it alive
  // until the run ends.
  std::unique_ptr<TCalculSoldes> propre;
  TCalculSoldes* calcul = Calcul ? Calcul : CalculSoldes();
  if (!calcul) {
    propre = std::make_unique<TCalculSoldes>();
    calcul = propre.get();
  }

  QList<TLigneIndividu> individus;
  RequeteAides::Ouvrir(ds, RequeteIndividus(), {{"ANNEE", p.Annee}, {"TRIMESTRE", p.Trimestre}});
  for (ds.First(); !ds.Eof(); ds.Next())
    individus << TLigneIndividu{entier(ds, "ID"), ds.FieldByName(S("BADGE")).Value(),
                                ds.FieldByName(S("NOMPRENOM")).AsString(), entier(ds, "PMID"),
                                ds.FieldByName(S("TIRE")).AsString()};
  ds.Close();

  Journal << S("Individus traités pour le mois de ") + TMoisConvert::MoisToStr(Mois)
          << S("-----------------------------------------------------------");
  SqlConnection& c = connexion();
  for (const TLigneIndividu& i : individus) {
    // Length of the log before this individual: on failure it is cut back to here, which leaves
    // the heading and the earlier individuals untouched.
    const qsizetype taille = Journal.size();
    QString erreur;  // the log's line when the individual's transaction fails
    bool dejaTraite = false;
    try {
      WriteGuard::run(c, [&] {
        // Another workstation may have settled him since the run began.
        if (RequeteAides::Valeur(ds,
                                 S("select count(*) from QFM_MONTANT_DU where PORTE_MONNAIE = :PM and MOIS = :M"
                                   " and ANNEE_SCOLAIRE = :A"),
                                 {{"PM", i.PorteMonnaie}, {"M", Mois}, {"A", p.Annee}})
                .toInt() > 0) {
          // Leaves the lambda only, so the transaction ends normally with nothing written. This
          // also lets a run be repeated for the same month: those who already have their row are
          // passed over.
          dejaTraite = true;
          return;
        }
        calcul->CalculSoldeIndividu(i.Id);
        const TPorteMonnaieForfait* pm = calcul->GetPorteMonnaieForfait();
        // Without a flat-rate wallet, or with an amount of zero or less, he is left as he is: no
        // row, no detached aids, no reset and no log line.
        if (!pm || !(pm->GetMontant() > Money())) return;
        int recu = 0;
        if (TypeEncaissement == EncaissementMois || TypeEncaissement == EncaissementSolde) {
          try {
            recu = EncaisserMois(i.Id, i.Badge, i.NomPrenom, i.Tire, *pm);
          } catch (const std::exception& e) {
            // The message is prepared here, where the failing step is known; the rethrow is what
            // rolls his transaction back.
            erreur = i.NomPrenom + S(" : ERREUR encaissement ") + MessageException(e);
            throw;
          }
          if (recu != 0) {
            // The receipt has just changed his account, so the balances are computed again and the
            // wallet fetched again; otherwise the row below would hold the figures from before it.
            calcul->CalculSoldeIndividu(i.Id);
            pm = calcul->GetPorteMonnaieForfait();
          }
        }
        // Copied before the aids are detached, so the row records the month as it stood with them.
        const Money montant = pm->GetMontant(), paye = pm->Paye, bourses = pm->GetBoursesTotal(),
                    aides = pm->GetAidesTotal(), ro = pm->RemiseOrdre;
        const int repas = pm->RepasConsommes;
        // Only the aids of the current quarter and year are detached; his others keep their
        // wallet.
        RequeteAides::Executer(ds,
                               S("update AIDE_INDIV set PORTE_MONNAIE = null, TRIMESTRE = 0 where INDIVIDU = :I"
                                 " and TRIMESTRE = :T and ANNEE = :A"),
                               {{"I", i.Id}, {"T", p.Trimestre}, {"A", p.Annee}});
        try {
          RequeteAides::Executer(
              ds,
              S("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO,"
                " N_REPAS, DATE_SOLDER, FINANCES) values (:PM, :M, :A, :MONTANT, :PAYE, :BOURSES, :AIDES, :RO, :REPAS,"
                " current_timestamp, :F)"),
              {{"PM", i.PorteMonnaie},
               {"M", Mois},
               {"A", p.Annee},
               {"MONTANT", QVariant::fromValue(montant)},
               {"PAYE", QVariant::fromValue(paye)},
               {"BOURSES", QVariant::fromValue(bourses)},
               {"AIDES", QVariant::fromValue(aides)},
               {"RO", QVariant::fromValue(ro)},
               {"REPAS", repas},
               {"F", recu != 0 ? QVariant(recu) : QVariant()}});
        } catch (const std::exception&) {
          erreur = i.NomPrenom + S(" : ATTENTION, erreur de transfert. pas de montant transféré");
          throw;
        }
        // What he received less what he owed: with 100 due, 30 of aids and 50 paid, it is -20,
        // still owed; with 70 paid it is 0 and nothing is logged.
        const Money transfert = aides - montant + bourses + paye + ro;
        if (!transfert.isZero())
          Journal << i.NomPrenom + S(" : Transfert sur solde antérieur = ") + MontantToStr(transfert) + S(" €");
        // Comes after the insert, in the same transaction: the totals are cleared only if the
        // month's row holding them is kept.
        if (SoldeAZero)
          RequeteAides::Executer(ds,
                                 S("update PORTE_MONNAIE set SOLDE_ANTERIEUR = 0, PAYE = 0, BOURSES = 0, AIDES = 0,"
                                   " REPAS_CONSOMMES = 0, REMISE_ORDRE = 0 where ID = :PM"),
                                 {{"PM", i.PorteMonnaie}});
      });
    } catch (const std::exception& e) {
      // Nothing of his stays: neither in the base nor in the log.
      while (Journal.size() > taille) Journal.removeLast();
      // A message prepared at the failing step wins over the exception's own text.
      Journal << (erreur.isEmpty() ? i.NomPrenom + S(" : ") + MessageException(e) : erreur);
      continue;
    }
    if (dejaTraite) Journal << i.NomPrenom + S(" : Individu déjà traité pour ce mois");
  }
}

// ------------------------------------------------------------ backup

void TQuotientFamilialProcedureMois::SauvegarderBase(int mois) {
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  const int annee = periode(ds).Annee;
  // The type row must exist before BASE_SAVED rows of type 2 are registered, so the first close
  // creates it.
  if (RequeteAides::Valeur(ds, S("select count(*) as N from BASE_SAVED_TYPE where ID = 2")).toInt() == 0)
    RequeteAides::Executer(ds, S("insert into BASE_SAVED_TYPE (ID, DESIGNATION) values (2, :D)"),
                           {{"D", S("Cloture mensuel")}});

  TsaveRestore s;
  s.ChargerIni(*ini);
  const QString dossier = QDir(ini->GetBaseFolder()).filePath(S("cloture"));
  QDir().mkpath(dossier);
  // Month 3 of year 2024 gives "Cloture.Mois.3.2024"; closing the same month again yields the same
  // name.
  const QString nom = S("Cloture.Mois.") + QString::number(mois) + S(".") + QString::number(annee);
  // Each file written under a temporary name, renamed once whole (a close
  // killed meanwhile leaves no partial archive; the next one removes it).
  if (ini->BaseServer.isEmpty() || ini->IsLocalServer()) s.Atteint = TsaveRestore::MemeChemin;
  s.BackupFile = QDir(dossier).filePath(nom + S(".gbk"));
  s.Sauvegarder();
  const QString gdb = QDir(dossier).filePath(nom + S(".gdb"));
  // Switched between the two steps: Sauvegarder works with the database loaded from the settings,
  // Restaurer with the archive's path. Set earlier, it would aim the backup at the archive.
  s.DatabaseName = gdb;
  s.Restaurer();
  // The .gbk is only the passage between the base and its .gdb copy, which is the file registered
  // below.
  QFile::remove(s.BackupFile);

  WriteGuard::run(connexion(), [&] {
    // For type 2 the TRIMESTRE column holds the month, so the type must stay in the filter:
    // without it, month 3 would also match a row saved for quarter 3 under another type. One row
    // is kept per month and year, updated when the close is repeated.
    const int n = RequeteAides::Valeur(ds,
                                       S("select count(*) as N from BASE_SAVED where AN = :A and TRIMESTRE = :M"
                                         " and BASE_SAVED_TYPE = 2"),
                                       {{"A", annee}, {"M", mois}})
                      .toInt();
    if (n > 0)
      RequeteAides::Executer(ds,
                             S("update BASE_SAVED set FILENAME = :F, DATE_SAVE = current_timestamp where AN = :A"
                               " and TRIMESTRE = :M and BASE_SAVED_TYPE = 2"),
                             {{"F", gdb}, {"A", annee}, {"M", mois}});
    else
      RequeteAides::Executer(ds,
                             S("insert into BASE_SAVED (ID, AN, TRIMESTRE, BASE_SAVED_TYPE, FILENAME, \"COMMENT\","
                               " DATE_SAVE) values (gen_id(BASE_SAVED, 1), :A, :M, 2, :F, :C, current_timestamp)"),
                             {{"A", annee}, {"M", mois}, {"F", gdb}, {"C", S("Clôture mois ") + QString::number(mois)}});
  });
}

// ------------------------------------------------------------ the button

bool TQuotientFamilialProcedureMois::Executer(const std::function<int(int)>& choisirMois,
                                              const std::function<void(const std::function<void()>&)>& progression) {
  // The options are stored before the question, so they are remembered even if the user then
  // declines.
  EcrireRegistreProgramme(true, CleSoldeZero(), SoldeAZero ? S("1") : S("0"));
  EcrireRegistreProgramme(true, CleSauvegarde(), Sauvegarde ? S("1") : S("0"));
  TQuotientMoisReglages::EnregistrerModeEncaissement(ModeReglement);
  if (!ConfirmerOuiNon(S("Confirmez vous la procédure de changement de mois.\r ATTENTION, cette procédure n'est pas "
                         "réversible"),
                       false))
    return false;
  TQuotientMoisReglages reglages = TQuotientMoisReglages::Charger();
  // The stored month replaces whatever the caller had put in Mois.
  Mois = reglages.MoisCourant;
  // Only the next month: skipping one would leave it unsettled.
  const int propose = TQuotientFamilialMois::MoisSuivant(Mois);
  const int nouveau = choisirMois ? choisirMois(propose) : propose;
  // Any answer other than the month offered, 0 included, cancels before the backup.
  if (nouveau != propose) return false;
  if (Sauvegarde) {
    const auto sauver = [&] { SauvegarderBase(Mois); };
    // The progress function must have run the backup by the time it returns: the settling comes
    // next, and the archive has to show the base before it.
    if (progression) progression(sauver);
    else sauver();
  }
  // Asked after the backup, so cancelling here keeps the archive but leaves the wallets and the
  // current month unchanged.
  if (!ChoisirEncaissement()) return false;
  // ChangerMois appends without clearing, so lines of an earlier run would otherwise show up in
  // this result.
  Journal.clear();
  ChangerMois();
  if (AfficherLignes) AfficherLignes(Journal, S("Résultat"), S("Traitement terminé"));
  else AfficheMessage(S("Traitement terminé"));
  // The month moves on only after ChangerMois has returned. If an exception escapes it, the old
  // month stays current and a new run skips those already recorded.
  reglages.MoisCourant = nouveau;
  reglages.ModeEncaissement = ModeReglement;
  reglages.Enregistrer();
  return true;
}
