/*
 * Closes a quarter: each individual's balances are computed and his wallets closed, then
 * scholarships are reset, the current period moves on and closed balances are carried into the new
 * wallets. TCloture supplies the steps, which share one connection, a few reused datasets and the
 * period in Annee and Trimestre; TClotureTrimestrielle runs them in order inside EnTransaction, so
 * an error that escapes a step undoes the whole closing. Tolerated errors become lines in Infos,
 * which EnregistrerInfos writes to a log. Order matters, as several steps read what an earlier one
 * wrote. Sauvegarder separately archives the database and records the copy.
 */
#include "banking/cloture.h"
#include "admin/save_restore.h"
#include "aids/bourse_dm.h"
#include "aids/bourses.h"
#include "aids/data_module_ogil.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/sql_values.h"
#include "foundation/common/text_files.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/db_error.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {
QString N(qint64 n) { return QString::number(n); }

// The server names a table or a column it does not know: the step belongs to
// a database that lacks it.
bool objetManquant(const Error& e) {
  // An error from the database is judged by its code alone; the wording is looked at only for
  // other error types.
  if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->sqlCode() == -204 || db->sqlCode() == -206;
  const QString m = e.message();
  return m.contains(S("Table unknown"), Qt::CaseInsensitive) || m.contains(S("Column unknown"), Qt::CaseInsensitive);
}
}  // namespace

// Uses the program's connection when none is given and refuses to exist without one, so the
// methods use connexion_ without testing it.
TCloture::TCloture(QObject* owner, SqlConnection* connexion) : QObject(owner), connexion_(connexion) {
  if (!connexion_) connexion_ = GlobalSQLConnection();
  if (!connexion_) throw Error(S("Connexion à la base de données fermée"));
  // All the datasets get the same connection, which puts their statements inside the one
  // transaction EnTransaction opens.
  auto creer = [this] {
    auto ds = std::make_unique<TZylClientDataSet>();
    ds->SetConnection(static_cast<QObject*>(connexion_));
    return ds;
  };
  update_ = creer();
  select_ = creer();
  individus_ = creer();
  pm_ = creer();
  pm_->SetIdKeyOnly(true);
}

TCloture::~TCloture() = default;

void TCloture::AjouterInfo(const QString& texte, bool afficher) {
  // Kept in every case, since this list is what EnregistrerInfos writes; showing the text is an
  // extra.
  Infos << texte;
  if (afficher) AfficheMessage(texte);
}

// The strict form: an error goes up to the caller and, during a closing, undoes it. ExecuterRequis
// excuses only an absent table or column, and ExecuterProtege nearly everything.
void TCloture::ExecuterSQL(const QString& sql) { update_->ExecSQL(sql); }

void TCloture::ExecuterProtege(const QString& sql) {
  try {
    update_->ExecSQL(sql);
  } catch (const Error& e) {
    // An error that must end the run is passed on, even from a step that may otherwise fail.
    if (EndsARun(e)) throw;
    // The statement is flattened to one line so that each entry stays one line of the log.
    if (objetManquant(e)) AjouterInfo(S("Étape ignorée, table ou colonne absente : ") + sql.simplified());
    else AjouterInfo(S("Étape non effectuée (") + e.message().simplified() + S(") : ") + sql.simplified());
  }
}

// Same rule as ExecuterRequis for a step made of several statements. The step stops at the
// statement that meets the absent object, and the log names it by `quoi`.
void TCloture::EtapeRequise(const QString& quoi, const std::function<void()>& etape) {
  try {
    etape();
  } catch (const Error& e) {
    if (!objetManquant(e)) throw;
    AjouterInfo(S("Étape ignorée, table ou colonne absente : ") + quoi);
  }
}

void TCloture::ExecuterRequis(const QString& sql) {
  try {
    update_->ExecSQL(sql);
  } catch (const Error& e) {
    // Any other refusal concerns data the closing relies on, so it goes up and the transaction is
    // rolled back.
    if (!objetManquant(e)) throw;
    AjouterInfo(S("Étape ignorée, table ou colonne absente : ") + sql.simplified());
  }
}

void TCloture::EnTransaction(const std::function<void()>& corps) {
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  int autorisees = ConnexionsAutorisees;
  // A negative setting means no number was given: the count comes from the server module when
  // there is one, otherwise a single connection is allowed.
  if (autorisees < 0) autorisees = ServeurRDM() ? ServeurRDM()->ConnectedCount() : 1;
  // Done before the transaction starts, so a refusal here has nothing to undo.
  ini->CheckOtherConnections(autorisees);
  SqlConnection& c = *connexion_;
  c.StartTransaction();
  try {
    corps();
    c.Commit();
  } catch (...) {
    // Reached for exceptions of every type and for a failing Commit; the caller still receives the
    // original exception.
    c.Rollback();
    throw;
  }
}

// ------------------------------------------------------------ period

void TCloture::ChargerPeriode() {
  // A null flag becomes 0. This makes the method a writer, so Execute calls it inside its
  // transaction.
  ExecuterSQL(S("Update PARAMETRES_GENERAUX set NOT_REPORT_SOLDE_ANNEE = 0 where NOT_REPORT_SOLDE_ANNEE is null"));
  select_->OpenSQL(S("select anneeCourante, trimestrecourant from PARAMETRES_GENERAUX "));
  Annee = select_->FieldByName(S("ANNEECOURANTE")).AsInteger();
  SetTrimestre(select_->FieldByName(S("TRIMESTRECOURANT")).AsInteger());
  select_->Close();
}

// Reads the period the database holds now without touching Annee and Trimestre, which keep the
// period being closed.
void TCloture::LirePeriodeCourante(int& annee, int& trimestre) {
  select_->OpenSQL(S("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
  annee = select_->FieldByName(S("ANNEECOURANTE")).AsInteger();
  trimestre = select_->FieldByName(S("TRIMESTRECOURANT")).AsInteger();
  select_->Close();
}

bool TCloture::FraisLienExistent() { return select_->GetSQLInteger(S("select count(*) as N from FRAIS_LIEN")) > 0; }

int TCloture::GetTrimestreSuivant() {
  // A forced quarter wins over the calculation; 0 means none is forced. Otherwise 1 gives 2, 2
  // gives 3, and 3 returns to 1.
  if (trimestreSuivantForce_ != 0) return trimestreSuivantForce_;
  return Trimestre >= 3 ? 1 : Trimestre + 1;
}

// The year moves whenever the next quarter is 1, even a forced one: from quarter 2 of 2024 with 1
// forced, the next period is quarter 1 of 2025.
int TCloture::GetAnneeSuivante() { return GetTrimestreSuivant() == 1 ? Annee + 1 : Annee; }

void TCloture::SetTrimestre(int trimestre) { Trimestre = trimestre; }

void TCloture::Progression(int pourcent, const QString& texte) {
  if (!OnProgression) return;
  double f = 0;
  // A negative percentage asks for the share of individuals done, Compteur out of Total; 0 or more
  // is taken as it is. The result is capped at 1.
  if (pourcent >= 0) f = pourcent / 100.0;
  else if (Total > 0) f = double(Compteur) / double(Total);
  if (f > 1) f = 1;
  // A text is passed on at once; only calls without text go through the counter below.
  if (!texte.isEmpty()) {
    OnProgression(this, texte, f);
    return;
  }
  if (Total == 0) return;
  // Total / 100 is an integer division: with 250 individuals it gives 2, so every third call
  // reports; below 100 it gives 0 and each call does.
  ++throttle_;
  // Once per hundredth of the individuals.
  if (Total / 100 < throttle_) {
    throttle_ = 0;
    OnProgression(this, QString(), f);
  }
}

QString TCloture::NomIndividu(int individu) {
  // The coalesce matters: in SQL a null first name would turn the whole concatenation into null.
  return select_->GetSQLString(S("select nom||' '||coalesce(prenom,'') from individu where id = ") + N(individu));
}

bool TCloture::Option(const QString& table, const QString& colonne) {
  try {
    // The option is on only for the value 1. A failed read, such as a table or column the database
    // lacks, counts as off, so older schemas need no special case. The two names are pasted into
    // the statement and must be plain identifiers.
    return select_->GetSQLInteger(S("select ") + colonne + S(" from ") + table) == 1;
  } catch (const Error&) {
    return false;
  }
}

// ------------------------------------------------------------ scholarships

bool TCloture::BoursesToutesTraitees() {
  if (Annee == 0) ChargerPeriode();
  select_->OpenSQL(S(" select i.nom,i.badge,mb.DESIGNATION_BOURSE, mb.montant  from MONTANT_BOURSES_INDIV mb join "
                     "individu i on mb.individu=i.id  where mb.traiter=0 and mb.actif=1 "));
  // The result stays open in select_, where GetBoursesNonTraitees picks it up.
  return select_->IsEmpty();
}

TZylClientDataSet& TCloture::GetBoursesNonTraitees() {
  // select_ serves many methods, so being open is not enough: its text tells whether it still
  // holds the scholarship query, which is run again if not.
  if (!select_->Active() || !select_->CommandText().contains(S("MONTANT_BOURSES_INDIV"))) BoursesToutesTraitees();
  return *select_;
}

void TCloture::ListerBoursesNonTraitees() {
  // A dataset of its own leaves alone whatever select_ holds for a caller.
  TZylClientDataSet ds;
  ds.SetConnection(static_cast<QObject*>(connexion_));
  ds.OpenSQL(S("select i.nom||' '||coalesce(i.prenom,'') as NOM, mb.DESIGNATION_BOURSE, mb.MONTANT "
               "from MONTANT_BOURSES_INDIV mb join INDIVIDU i on mb.INDIVIDU = i.ID "
               "where mb.TRAITER = 0 and mb.ACTIF = 1 order by i.NOM, i.PRENOM, mb.TYPE_BOURSE"));
  for (ds.First(); !ds.Eof(); ds.Next())
    AjouterInfo(S("Bourse non traitée à la clôture : ") + ds.FieldByName(S("NOM")).AsString().trimmed() + S(" - ") +
                ds.FieldByName(S("DESIGNATION_BOURSE")).AsString() + S(" : ") +
                ds.FieldByName(S("MONTANT")).AsMoney().toFixed(2));
}

// Turns a computed scholarship into money received: a FINANCES receipt, its allocation to the
// wallet, then the individual's pending BOURSES rows marked as processed. Must run inside the
// closing's transaction, as the three belong together.
void TCloture::VirerBourses(int individu, int porteMonnaie, Money montant) {
  // The number is drawn first because the allocation row refers to the receipt by it.
  const int id = calcul_->CDMMonnaie()->GetID(S("finances"));
  ExecuterSQL(S("insert into FINANCES  (id,INDIVIDU,NOM_PRENOM,DATE_ENCAISSEMENT,RECU,TYPE_ENREG,MONTANT) values (") +
              N(id) + S(",") + N(individu) +
              // The receipt's name holds 60 characters; name and first names 151.
              S(",(select substring(nom||' '||coalesce(prenom,'') from 1 for 60) from INDIVIDU where id = ") +
              N(individu) +
              S("),CURRENT_DATE,0,8,") + FloatToSQL(montant) + S(")"));
  ExecuterSQL(S("insert into ventilation (id,encaissement,PORTE_MONNAIE,montant,prelevement,VENTIL_ON) values "
                "(gen_id(VENTILATION,1),") +
              N(id) + S(",") + N(porteMonnaie) + S(",") + FloatToSQL(montant) + S(",0,2)"));
  // Marks all the individual's pending rows, whichever wallet is being fed. The second wallet's
  // transfer is not affected, since its amount was computed beforehand.
  ExecuterSQL(S("update BOURSES set TRAITER=1, DATE_TRAITEMENT=current_date where (TRAITER=0 or TRAITER is null) and "
                "INDIVIDU=") +
              N(individu));
}

// ------------------------------------------------------------ wallets

void TCloture::fermerResto(int individu, int trimestre, int annee, const QString& n, int v) {
  TCDMMonnaie& m = *calcul_->CDMMonnaie();
  // Closes both canteen wallets of a quarter that the closing jumps over. Only the first, the
  // flat-rate one, takes the two NO_ flags; no closing amount is written for either.
  const int id1 = m.GetIDPorteMonnaie(individu, 1, annee, trimestre, 1);
  ExecuterSQL(S("update PORTE_MONNAIE set   ISCloturer = 1 , NO_REPORT_SOLDE_CLOTURE =") + N(v) +
              S(", NO_DROITCONSTATE = ") + n + S(" where ID = ") + N(id1));
  const int id2 = m.GetIDPorteMonnaie(individu, 1, annee, trimestre, 2);
  ExecuterSQL(S("update PORTE_MONNAIE set  ISCloturer = 1 where ID = ") + N(id2));
}

// Needs CalculSoldeIndividu to have run for this same individual: the amounts come from the two
// wallet objects of the balances engine, not from the database.
void TCloture::CloturerPorteMonnaies(int individu, bool droitConstate) {
  TCDMMonnaie& m = *calcul_->CDMMonnaie();
  // The column says the opposite of the property: carrying the balance over is 0, not carrying it
  // is 1. The next line inverts droitConstate in the same way.
  const int v = ReporterSoldesForfait ? 0 : 1;
  const QString n = droitConstate ? S("0") : S("1");
  const int ts = GetTrimestreSuivant();
  const int as = GetAnneeSuivante();
  // When the next period starts a new year, the quarters left in this one are closed too: quarter
  // 3 when leaving from 2, quarters 3 and 2 when leaving from 1, none when leaving from 3.
  if (ts == 1) {
    if (Trimestre == 1 || Trimestre == 2) fermerResto(individu, 3, Annee, n, v);
    if (Trimestre == 1) fermerResto(individu, 2, Annee, n, v);
  }
  TPorteMonnaieForfait* f = calcul_->GetPorteMonnaieForfait();
  TPorteMonnaieTicket* t = calcul_->GetPorteMonnaieTicket();
  // Checked before the current wallets are written, as both are needed below.
  if (!f || !t) throw Error(S("Impossible de créer le porte monnaie"));
  const QString nom = NomIndividu(individu);

  // The next quarter's wallets are made here; a scholarship share is the
  // quarter's it was computed for: transferred into the closed wallet before
  // its row is read again (the triggers add it to BOURSES), so the closed
  // balance is the one the balances engine showed.
  m.GetIDPorteMonnaie(individu, 1, as, ts, 1);
  // An Id of 0 means the engine worked without a stored wallet, so its number is asked for here.
  const int idF = f->Id ? f->Id : m.GetIDPorteMonnaie(individu, 1, Annee, Trimestre, 1);
  if (f->BoursesCalcul > Money()) VirerBourses(individu, idF, f->BoursesCalcul);
  pm_->OpenSQL(S("select ID, ISCloturer, MONTANT_CLOTURE, NO_REPORT_SOLDE_CLOTURE, NO_DROITCONSTATE,  BOURSES, AIDES "
                 "from  PORTE_MONNAIE where ID = ") +
               N(idF));
  // With the monthly family quotient, the closing amount and the aids of the flat-rate wallet are
  // not written from the engine's figures; the closing flags still are.
  const bool mois = m.UseQuotientFamilialMois();
  pm_->Edit();
  pm_->FieldByName(S("ISCLOTURER")).SetAsInteger(1);
  if (!mois) pm_->FieldByName(S("MONTANT_CLOTURE")).SetAsMoney(f->GetMontant());
  pm_->FieldByName(S("NO_REPORT_SOLDE_CLOTURE")).SetAsInteger(v);
  pm_->FieldByName(S("NO_DROITCONSTATE")).SetAsInteger(droitConstate ? 0 : 1);
  if (!mois) {
    pm_->FieldByName(S("AIDES")).SetAsMoney(f->AidesCalcul);
    // A gap between the total and the computed aids is reported for a person to look at; the
    // computed figure is the one stored.
    if (f->GetAidesTotal() != f->AidesCalcul) AjouterInfo(S("Attention vérifier les aides de l'individu ") + nom);
  }
  pm_->Post();
  // ApplyUpdates(0) tolerates no refused row and returns how many there were; raising here undoes
  // the whole closing.
  if (pm_->ApplyUpdates(0) > 0)
    throw Error(S("Erreur de mise à jour d'un porte monnaie ") + pm_->LastReconcileError());

  m.GetIDPorteMonnaie(individu, 1, as, ts, 2);
  // Same order as for the flat-rate wallet: next quarter's wallet, transfer of the share, then the
  // row is read again and closed.
  const int idT = t->Id ? t->Id : m.GetIDPorteMonnaie(individu, 1, Annee, Trimestre, 2);
  if (t->BoursesCalcul > Money()) VirerBourses(individu, idT, t->BoursesCalcul);
  pm_->OpenSQL(S("select ID, ISCloturer, MONTANT_CLOTURE, NO_REPORT_SOLDE_CLOTURE, BOURSES, AIDES from  PORTE_MONNAIE "
                 "where ID = ") +
               N(idT));
  pm_->Edit();
  pm_->FieldByName(S("ISCLOTURER")).SetAsInteger(1);
  // The meal-ticket wallet is marked as carried over whatever ReporterSoldesForfait says, and it
  // receives no closing amount here.
  pm_->FieldByName(S("NO_REPORT_SOLDE_CLOTURE")).SetAsInteger(0);
  pm_->FieldByName(S("AIDES")).SetAsMoney(t->AidesCalcul);
  if (t->GetAidesTotal() != t->AidesCalcul) AjouterInfo(S("Attention vérifier Aides de l'individu ") + nom);
  pm_->Post();
  if (pm_->ApplyUpdates(0) > 0)
    throw Error(S("Erreur de mise à jour du porte monnaie ") + pm_->LastReconcileError());
  pm_->Close();
}

// Copies five settings of the closed period's wallets to those of the next one. It updates
// existing rows and creates none, so it must run once the next wallets have been made.
void TCloture::LoadOldPorteMonnaiesProperties() {
  const int ts = GetTrimestreSuivant();
  const int as = GetAnneeSuivante();
  try {
    TZylClientDataSet ds;
    ds.SetConnection(static_cast<QObject*>(connexion_));
    // A null quarter marks a wallet held for the year, so those rows are read as well.
    ds.OpenSQL(S(" SELECT DECOUVERT, RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT, PRELEV_MT_FIXE, individu, service, "
                 "sous_service, trimestre, annee  from PORTE_MONNAIE  where Annee = ") +
               N(Annee) + S(" and (trimestre =") + N(Trimestre) + S(" or trimestre is null) "));
    auto entier = [&](const char* c) { return N(ds.FieldByName(S(c)).AsInteger()); };
    for (ds.First(); !ds.Eof(); ds.Next()) {
      const int service = ds.FieldByName(S("SERVICE")).AsInteger();
      QString sql = S("update PORTE_MONNAIE set  DECOUVERT = ") + FloatToSQL(ds.FieldByName(S("DECOUVERT")).AsMoney()) +
                    S(" ,RESPECT_REGIME =") + entier("RESPECT_REGIME") + S(" ,PREPAIEMENT =") + entier("PREPAIEMENT") +
                    S(" ,PRELEVEMENT =") + entier("PRELEVEMENT") + S(" ,PRELEV_MT_FIXE =") + entier("PRELEV_MT_FIXE") +
                    S(" where individu =") + entier("INDIVIDU") + S(" and service =") + N(service) +
                    S(" and annee =") + N(as);
      // Canteen wallets exist per quarter and sub-service, so both are matched: after quarter 1 of
      // 2024 the settings go to quarter 2 of 2024, same sub-service. Other services are matched by
      // individual, service and year alone.
      if (service == 1) sql += S(" and trimestre=") + N(ts) + S(" and sous_service=") + entier("SOUS_SERVICE");
      ExecuterSQL(sql);
    }
  } catch (const Error&) {
    // An error costs the settings and not the closing: it is logged and the run goes on.
    AjouterInfo(S("Erreur \"LoadOldPorteMonnaiesProperties\", valeurs DECOUVERT, RESPECT_REGIME, PREPAIEMENT, "
                  "PRELEVEMENT, PRELEV_MT_FIXE non récupérées\" "));
  }
}

// Both are part of the closing: refused, the closing is undone.
void TCloture::AppliquerRegimesTrimestreSuivant() {
  // Copied before the next line clears the source; individuals with no regime planned keep theirs.
  ExecuterRequis(S("update INDIVIDU set REGIME=REGIME_NEXT_TRIMESTRE where REGIME_NEXT_TRIMESTRE is not null"));
  ExecuterRequis(S("update INDIVIDU set REGIME_NEXT_TRIMESTRE=null"));
}

void TCloture::CreerReconstatationsManquantes(int trimestre, int annee) {
  // A database without this table skips the step with a log line; other errors go up.
  EtapeRequise(S("RECONSTATATION"), [&] {
    TCDMMonnaie& m = *calcul_->CDMMonnaie();
    TZylClientDataSet ds;
    ds.SetConnection(static_cast<QObject*>(connexion_));
    // Only individuals with a regime and no row yet for the period, so a second run adds nothing.
    // Called before the planned regimes are applied, it records the regime of the quarter being
    // closed.
    ds.OpenSQL(S("select i.ID as individu , i.REGIME as regime from INDIVIDU i  where   i.regime is not null  and not "
                 "exists (select id from RECONSTATATION  where INDIVIDU = i.id and trimestre = ") +
               N(trimestre) + S(" and annee = ") + N(annee) + S(")"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
      const int individu = ds.FieldByName(S("INDIVIDU")).AsInteger();
      const int regime = ds.FieldByName(S("REGIME")).AsInteger();
      const bool trouve = m.CalculTarifForfait(individu, trimestre, false, 0, regime);
      // CalculTarifForfait leaves its result in the CTF members of the module, read at once before
      // another call replaces them. Without a tariff, or with several, no number of days can be
      // chosen and 0 is stored.
      const int jours = trouve && !m.CTFMultiple ? m.CTFJours : 0;
      const int id = m.GetID(S("RECONSTATATION"));
      ExecuterSQL(S("insert into RECONSTATATION (ID, INDIVIDU, REGIME1, ANNEE, TRIMESTRE, JOUR1) values (") + N(id) +
                  S(",") + N(individu) + S(",") + N(regime) + S(",") + N(annee) + S(",") + N(trimestre) + S(",") +
                  N(jours) + S(")"));
    }
  });
}

// A regime whose DROITCONSTATE was never set counts as droits constatés, as
// the closing of its wallets says (NO_DROITCONSTATE 0): its balance is
// carried like the others'.
void TCloture::ReporterSoldesClotures(IZylDataset& ds, bool avecForfait) {
  // Reads the period from the database, which must already have moved on: the current quarter is
  // the one receiving balances, and the quarter before it is the source.
  const int y = ds.GetSQLInteger(S("select ANNEECOURANTE from PARAMETRES_GENERAUX"));
  const int q = ds.GetSQLInteger(S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
  // From quarter 1 of 2025 the source is quarter 3 of 2024; from quarter 3 of 2025 it is quarter 2
  // of 2025.
  const int pq = q == 1 ? 3 : q - 1;
  const int py = q == 1 ? y - 1 : y;
  // The inner select finds the same individual, service and sub-service in the previous quarter.
  // It must give at most one row, or the server refuses the update; with no row SOLDE_ANTERIEUR
  // becomes null.
  auto report = [&](const QString& sousService) {
    return S("   update PORTE_MONNAIE pm1 set SOLDE_ANTERIEUR=   (select pm2.SOLDECLOTURER from PORTE_MONNAIE pm2   "
             "where pm2.service = pm1.service and pm2.sous_service=pm1.sous_service  and pm2.trimestre = ") +
           N(pq) + S(" and pm2.annee= ") + N(py) + S(" and pm2.individu = pm1.individu) ") + S("  where pm1.annee =") +
           N(y) + S("  and pm1.trimestre =") + N(q) + sousService;
  };
  if (avecForfait)
    ds.ExecSQL(report(S("  and SERVICE = 1 and SOUS_SERVICE = 1 ")) +
               S("  and individu in  ") + S("  (select  INDIVIDU.id from INDIVIDU  ") +
               S("   left join regime on individu.regime = regime.id  ") +
               S("   where (individu.regime is null) or (coalesce(regime.DROITCONSTATE, 1) = 1))"));
  // Meal-ticket balances are carried for everyone, without the regime condition and whatever
  // avecForfait says.
  ds.ExecSQL(report(S("  and SERVICE=1 and SOUS_SERVICE = 2")));
}

void TCloture::MarquerNonModifiables(bool version3) {
  // With version3 set, nothing is marked unless the ROZA3 option is on.
  if (version3 && !Option(S("PARAM_APPLI"), S("ROZA3"))) return;
  const bool finances = Option(S("PARAM_APPLI"), S("NOEDIT_FINANCES_AFTERCLOTURE"));
  const bool passages = Option(S("PARAM_APPLI"), S("NOEDIT_PASSAGES_AFTERCLOTURE"));
  // Leaves before asking for the central module, which is thus required only when there is
  // something to mark.
  if (!finances && !passages) return;
  TCDM2* cdm2 = CDM2();
  if (!cdm2) throw Error(S("Le module central n'est pas créé"));
  if (finances) cdm2->MarquerFinancesNonModifiables(true);
  if (passages) cdm2->MarquerPassagesNonModifiables(true);
}

void TCloture::ClotureOGIL(bool annuelle) {
  if (!Option(S("PARAMETRES_GENERAUX"), S("USE_QUOTIENT_FAMILIAL_OGIL"))) return;
  // The quarterly form below receives update_, so its statements go through the closing's
  // connection, along with the quarter to come.
  if (annuelle) TOGILCloture::ClotureAnnuelle();
  else TOGILCloture::ClotureTrimestrielle(*update_, GetTrimestreSuivant());
}

// ------------------------------------------------------------ copy and log

namespace {
// Where the archive goes: the folder "cloture" beside the database as the
// server sees it (its backup and restore run there) and as this
// workstation reaches it (to make the folder and remove the backup). A
// remote server's database folder is reached through its share; without
// the share the archive goes beside the database itself, a folder the
// server has, and its backup file stays there.
struct DossierArchive {
  QString serveur;   // the server's path, with its separator at the end
  QString local;     // the same folder here; empty when not reachable
  QString prefixe;   // "host:" of a remote server, for BASE_SAVED
};

DossierArchive dossierArchive(const TVarnokeCSv2Ini& ini) {
  DossierArchive d;
  // Without a server name, or with a local server, both sides see the same disk and one folder
  // serves for the two paths.
  if (ini.BaseServer.isEmpty() || ini.IsLocalServer()) {
    d.local = QDir(ini.GetBaseFolder()).filePath(S("cloture"));
    QDir().mkpath(d.local);
    d.serveur = d.local + S("/");
    return d;
  }
  const QString base = WorkstationPaths::FolderOf(ini.BaseName);
  // The separator follows the database name as the server writes it, which may differ from this
  // workstation's. For /srv/db/base.gdb the server's folder becomes /srv/db/cloture/.
  const QChar sep = ini.BaseName.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
  d.prefixe = ConnectionString::ServerPart(ini.GetConnectionString()) + S(":");
  const QString partage = QDir(ini.GetDatabaseFolder()).filePath(S("cloture"));
  // The share must already exist, since only the cloture folder inside it is made here; if either
  // test fails, the local path stays empty and callers take that as unreachable.
  if (QDir(ini.GetDatabaseFolder()).exists() && QDir().mkpath(partage)) {
    d.serveur = base + S("cloture") + sep;
    d.local = partage;
  } else {
    d.serveur = base;
  }
  return d;
}
}  // namespace

void TCloture::Sauvegarder(bool annuelle) {
  if (Annee == 0) ChargerPeriode();
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  TsaveRestore s;
  s.ChargerIni(*ini);
  const DossierArchive dossier = dossierArchive(*ini);
  // Gives, for 2024, Cloture.Annuelle.2024 or, for its second quarter, Cloture.Trim.2024.T2.
  const QString nom = annuelle ? S("Cloture.Annuelle.") + N(Annee)
                               : S("Cloture.Trim.") + N(Annee) + S(".T") + N(Trimestre);
  // Each file is written under a temporary name and renamed once whole: a
  // closing killed meanwhile leaves no partial archive under the archive's
  // name (the next one removes what it left).
  if (!dossier.local.isEmpty())
    s.Atteint = [&dossier](const QString& serveur) {
      // Swaps the server's folder for the local one: the part after the common prefix is appended
      // to dossier.local. A path outside that folder gives an empty text.
      return serveur.startsWith(dossier.serveur) ? QDir(dossier.local).filePath(serveur.mid(dossier.serveur.size()))
                                                 : QString();
    };
  // The backup is only a stage: it is restored into a second database, the .gdb, which is the
  // archive kept. The .gbk is then removed where this workstation can reach it.
  s.BackupFile = dossier.serveur + nom + S(".gbk");
  s.Sauvegarder();
  const QString gdb = dossier.serveur + nom + S(".gdb");
  s.DatabaseName = gdb;
  s.Restaurer();
  if (!dossier.local.isEmpty()) QFile::remove(QDir(dossier.local).filePath(nom + S(".gbk")));
  else AjouterInfo(S("La sauvegarde ") + s.BackupFile + S(" reste sur le serveur"));
  // Recorded with the host in front for a remote server, the form in which the archive can be
  // opened as a database.
  const QString fichier = dossier.prefixe + gdb;

  const int trimestre = Trimestre;
  // The test and the write share one transaction, and a repeated archive of the same period renews
  // its latest row instead of adding another.
  update_->InWriteTransaction([&] {
    const int n = select_->GetSQLInteger(S("select count(*) as N from BASE_SAVED where an=") + N(Annee) +
                                         S(" and trimestre=") + N(trimestre) + S(" and BASE_SAVED_TYPE=1"));
    // The insert gives its values by position, so it depends on the order of the columns in
    // BASE_SAVED.
    if (n == 0)
      ExecuterSQL(S("insert into BASE_SAVED values (gen_ID(BASE_SAVED,1),") + N(Annee) + S(",") + N(trimestre) +
                  S(",1,") + QuotedStr(fichier) + S(",null,current_timestamp)"));
    else
      ExecuterSQL(S("update BASE_SAVED set FILENAME=") + QuotedStr(fichier) + S(", DATE_SAVE=current_timestamp where ") +
                  S(" ID=") +
                  N(select_->GetSQLInteger(S("select max(ID) from BASE_SAVED where an=") + N(Annee) +
                                           S(" and trimestre=") + N(trimestre) + S(" and BASE_SAVED_TYPE=1"))));
  });
}

void TCloture::EnregistrerInfos() {
  if (Infos.isEmpty()) return;
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  // The name follows the period in the database at the time of the call, not Annee and Trimestre:
  // once the closing of quarter 1 of 2024 is committed, the file is CLOTURE.TRIM.2024.2.log.
  select_->OpenSQL(S("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
  const QString nom = S("CLOTURE.TRIM.") + select_->FieldByName(S("ANNEECOURANTE")).AsString() + S(".") +
                      select_->FieldByName(S("TRIMESTRECOURANT")).AsString() + S(".log");
  select_->Close();
  const QString dossier = ini->GetClosingFolder();
  QDir().mkpath(dossier);
  // The lines name pupils: the log is its owner's alone.
  EcrireLignesFichier(QDir(dossier).filePath(nom), Infos, EncodageFichier::Utf8, AccesFichier::ProprietaireSeul);
}

// ------------------------------------------------------------ quarterly closing

void TClotureTrimestrielle::Execute() {
  EnTransaction([this] {
    // A period set beforehand is kept; only year 0 means it has not been loaded.
    if (Annee == 0) ChargerPeriode();
    // Quarter 3 belongs to the yearly closing. Refusing inside the transaction also undoes what
    // ChargerPeriode wrote.
    if (Trimestre == 3)
      throw Error(S("Le trimestre en cours est le dernier trimestre. \rEffectuer une clôture annuelle."));
    executer();
  });
}

void TClotureTrimestrielle::reporterAides(int individu, bool ticketRepas) {
  TZylClientDataSet ds;
  ds.SetConnection(static_cast<QObject*>(&Connexion()));
  // Only aids flagged for automatic renewal, and only those granted for the quarter being closed.
  ds.OpenSQL(S("select ai.AIDE, ai.INDIVIDU, ai.MONTANT, a.TICKET_REPAS from AIDE_INDIV ai, AIDES a where  individu = ") +
             N(individu) + S(" and ai.aide = a.id ") + S(" and a.reportautomatique = 1") + S(" and ai.trimestre = ") +
             N(Trimestre) + S(" and ai.annee = ") + N(Annee));
  const QString date = DateToSQL(DateTime::today());
  for (ds.First(); !ds.Eof(); ds.Next()) {
    // When the meal-ticket aid option is on, such an aid is renewed with an amount of zero;
    // otherwise the amount is copied as it stands.
    const Money montant = ticketRepas && ds.FieldByName(S("TICKET_REPAS")).AsInteger() == 1
                              ? Money()
                              : ds.FieldByName(S("MONTANT")).AsMoney();
    ExecuterSQL(S(" insert into AIDE_INDIV (ID,AIDE,INDIVIDU,MONTANT,TRIMESTRE,ANNEE,DATE_ATTRIBUTION) values "
                  "(GEN_ID(AIDE_INDIV,1),") +
                N(ds.FieldByName(S("AIDE")).AsInteger()) + S(",") + N(individu) + S(",") +
                QuotedStr(montant.toFixed(2)) + S(",") + N(GetTrimestreSuivant()) + S(",") + N(GetAnneeSuivante()) +
                S(",") + date + S(")"));
  }
}

void TClotureTrimestrielle::executer() {
  RemettreCompteurProgression();
  AidesReportAuto = SelectCDS().GetSQLInteger(S("select count(*) as N from AIDES where reportautomatique = 1")) > 0;
  // The left join keeps individuals without a regime; their DROITCONSTATE then reads as null.
  IndividusCDS().OpenSQL(S("select i.ID, r.droitconstate from INDIVIDU i left join REGIME r on i.regime = r.id "));
  Total = IndividusCDS().RecordCount();
  Compteur = 0;
  TBourseDM* bourses = CalculSoldes()->BourseDM();
  const bool ticketRepas = Option(S("PARAM_BOURSES"), S("USE_AIDE_TICKET_REPAS"));
  const bool aidesPourcent = Option(S("PARAM_BOURSES"), S("USE_AIDES_POURCENT"));
  // The triggers of AIDE_INDIV are left alone: the schema has none there, and
  // a bypass would stop the VENTILATION triggers the scholarship transfers
  // need.
  TZylClientDataSet& ind = IndividusCDS();
  for (ind.First(); !ind.Eof(); ind.Next()) {
    const int i = ind.FieldByName(S("ID")).AsInteger();
    // Fills the engine's wallet objects for this individual, which CloturerPorteMonnaies reads
    // straight afterwards.
    CalculSoldes()->CalculSoldeIndividu(i, false);
    const Field& dc = ind.FieldByName(S("DROITCONSTATE"));
    // Null, whether from no regime or from a flag not set, counts as 1, the same reading as in
    // ReporterSoldesClotures.
    const bool droitConstate = dc.IsNull() || dc.AsInteger() == 1;
    CloturerPorteMonnaies(i, droitConstate);
    // An error in recording these aids is logged and does not stop the closing; the individual's
    // wallets are already closed at this point.
    try {
      if (bourses && aidesPourcent) bourses->EnregistrerAidesPourcent();
      if (bourses && ticketRepas) bourses->EnregistrerAidesTicketRepas();
    } catch (const Error& e) {
      AjouterInfo(S("Montant Aides % : ") + e.message());
    }
    if (AidesReportAuto) reporterAides(i, ticketRepas);
    ++Compteur;
    // -1 asks for the share computed from Compteur, which is why it is incremented first.
    Progression(-1, QString());
  }
  ind.Close();
  // After the loop, because the wallets it updates are made there, one individual at a time.
  LoadOldPorteMonnaiesProperties();

  // What the resets below would hide is listed first.
  ListerBoursesNonTraitees();
  ExecuterRequis(S("UPDATE BOURSE_INDIV set JOURS=90, DEDUCTION_TYPE=0, DEDUCTION_MONTANT=null"));
  // Must come before the next statement, which clears the very flag it is derived from.
  ExecuterRequis(S("UPDATE BOURSE_INDIV set RAPPEL_DONE = 1 where RAPPEL_T1 = 1"));
  ExecuterRequis(S("UPDATE BOURSE_INDIV set RAPPEL_T1 = 0"));
  ExecuterRequis(S("UPDATE BOURSE_INDIV set JOURS_INTERNAT=90"));
  ExecuterRequis(S("delete from bourses where ") + TRappelBourses::GetFiltreBoursesRappel());
  ExecuterRequis(S(" delete from bourses where autre_bourse = 1   and bourse in  (select Id from BOURSES_DEF where "
                   "reaffect_auto <> 1) "));
  // A null REAFFECT_AUTO is treated as 0 here, so the reduction is dropped unless the definition
  // is renewed automatically.
  ExecuterRequis(S("update BOURSE_INDIV set REDUCTION_BOURSES_DEF=null where REDUCTION_BOURSES_DEF in (select id from "
                   "BOURSES_DEF where REDUCTION is not null and (REAFFECT_AUTO=0 or REAFFECT_AUTO is null))"));
  // Puts the surviving rows back to unprocessed for the new quarter. It would wipe out the marks
  // set by VirerBourses, so it comes after the loop and after the listing.
  ExecuterRequis(S(" update BOURSES set traiter = 0 "));
  // These three tables are emptied in the tolerant form: a failure leaves a log line and the
  // closing goes on.
  ExecuterProtege(S("delete from DROITS_CONSTATES"));
  ExecuterProtege(S("delete from R_DROITS_CONSTATES"));
  ExecuterProtege(S("delete from R_DROITS_CONSTATES_NEW"));

  // Has to precede the next step, which replaces REGIME with the planned one.
  if (Option(S("MODULE_OPTIONS"), S("REGIMESRECONSTATEAFFICHER"))) CreerReconstatationsManquantes(Trimestre, Annee);
  AppliquerRegimesTrimestreSuivant();
  MarquerNonModifiables(true);

  // A date chosen by the caller is kept; today is only the default.
  if (DateCloture.isNull()) DateCloture = DateTime::today();
  // The column is built from the quarter being closed, so quarter 1 dates clotureT1. Annee and
  // Trimestre keep the old period in memory, which keeps GetTrimestreSuivant and GetAnneeSuivante
  // right for the steps below.
  ExecuterSQL(S(" update PARAMETRES_GENERAUX set  trimestrecourant = ") + N(GetTrimestreSuivant()) + S(",") +
              S(" anneecourante = ") + N(GetAnneeSuivante()) + S(", ") + S("clotureT") + N(Trimestre) + S(" = ") +
              DateTimeToSQL(DateCloture));
  ExecuterProtege(S("delete from H_ACCES"));
  ExecuterProtege(S("delete from ABSENCES"));
  // For service 2 the scholarship is folded into what was paid: paye 10 and bourses 5 become 15
  // and 0, so the sum of the two is unchanged.
  ExecuterProtege(S("update PORTE_MONNAIE set paye=paye+bourses, bourses=0 where (bourses<>0) and service=2 and annee=") +
                  N(GetAnneeSuivante()));
  ClotureOGIL(false);
  // Comes last because it works from the period in PARAMETRES_GENERAUX: run before the update
  // above, it would carry balances into the quarter being closed.
  ReporterSoldesClotures(UpdateCDS(), true);
}
