/*
 * Holds one shared module with the OGIL reference lists and the current year and term, and runs
 * the updates and comparisons made on the individuals' tranches. Instance creates it on first use,
 * and it can be created again after Liberer. The tranche lookups search tranches_, which
 * Actualiser reloads. cds2_ is a working dataset shared by many methods, so its content does not
 * survive a call to another of them, while cds_ keeps the comparison list handed to callers. The
 * closing routines at the end chain these operations.
 */
#include "aids/data_module_ogil.h"
#include "foundation/data/listes_annee.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "aids/quotient/connexion_quotient.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <vector>

namespace {
// A QPointer turns null when its object is destroyed, including by its Qt owner, so Existe and
// Instance do not see a dangling pointer.
QPointer<TDataModuleOGIL> g_instance;
TDataModuleOGIL::SaisieTexte g_saisie;

// The variable exists only for its initialiser, which registers Liberer while the program's
// statics are being built.
[[maybe_unused]] const bool ogilResetRegistered = RegisterProgramStateReset(&TDataModuleOGIL::Liberer);

const QString AnneeCouranteSQL = QStringLiteral("(select anneecourante from parametres_generaux)");
}  // namespace

// Lie throws when there is no connection, and these calls run outside the try of the body.
// Construction then fails as a whole and Instance leaves g_instance null.
TDataModuleOGIL::TDataModuleOGIL(QObject* owner)
    : QObject(owner),
      typesJustificatif_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))),
      regimesEleve_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))),
      statuts_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))),
      tranches_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))),
      trancheTarif_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))),
      cds_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))),
      cds2_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))) {
  // listeAComparer leaves a filter on PASBON = 1. Closing removes it, otherwise the next filling
  // loop would see no rows, since they are loaded with PASBON at 0.
  cds_->AfterClose = [](DataSet& ds) {
    ds.SetFilter(QString());
    ds.SetFiltered(false);
  };
  try {
    // An older database lacks the reference lists: the module still serves
    // the tranches.
    try {
      // The three openings share one try, so a failure also skips the lists that follow.
      // GetTypeJustificatifLibelle therefore tests Active before it searches.
      typesJustificatif_->OpenSQL(QStringLiteral("select * from OGIL_TYPE_JUST_QF order by ORDRE, CODE"));
      regimesEleve_->OpenSQL(QStringLiteral("select * from OGIL_REGIME_ELEVE order by libelle"));
      statuts_->OpenSQL(QStringLiteral("select * from OGIL_STATUT"));
    } catch (const std::exception&) {
    }
    // When this fails the module still exists, with the tranche list possibly closed; the error is
    // shown only in debug mode and the lookups return their fallback values.
    Actualiser();
  } catch (const std::exception& e) {
    if (IsDebugMode()) AfficheMessage(MessageException(e));
  }
}

// These members are copies taken at the time of the call. Methods that depend on them read them
// again first, as the period may have changed since.
void TDataModuleOGIL::lirePeriode() {
  AnneeCourante = cds2_->GetSQLInteger(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX"));
  TrimestreCourant = cds2_->GetSQLInteger(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
}

// To be called after a change of year or term: the lookups and the period members go on using the
// former values until then.
void TDataModuleOGIL::Actualiser() {
  tranches_->Close();
  tranches_->OpenSQL(RequeteListeTranchesAnnee(QStringLiteral("*")));
  lirePeriode();
}

// Refreshes without creating: when no module exists there is nothing out of date, and the next
// Instance call will load current data.
void TDataModuleOGIL::ActualiserSiExiste() {
  if (g_instance) g_instance->Actualiser();
}

// The comparison matters for an object built directly rather than by Instance: its end must not
// unregister the shared one.
TDataModuleOGIL::~TDataModuleOGIL() {
  if (g_instance == this) g_instance = nullptr;
}

TDataModuleOGIL& TDataModuleOGIL::Instance() {
  // The application object owns the module and deletes it at its own end, unless Liberer came
  // first.
  if (!g_instance) g_instance = new TDataModuleOGIL(QCoreApplication::instance());
  return *g_instance;
}

bool TDataModuleOGIL::Existe() { return !g_instance.isNull(); }

// Deleting a null pointer does nothing, so this may be called when no module was created.
// References obtained from Instance or from the list methods are invalid afterwards.
void TDataModuleOGIL::Liberer() {
  delete g_instance.data();
  g_instance = nullptr;
}

void TDataModuleOGIL::SetSaisieTexte(SaisieTexte saisie) { g_saisie = std::move(saisie); }

// Locate moves the current row of tranches_ although the method is const. An unknown tranche such
// as 42 gives "Tranche non existante 42", so it stays visible in the comparison list.
QString TDataModuleOGIL::GetTrancheDesignation(int tranche) const {
  if (tranches_->Active() && tranches_->Locate(QStringLiteral("ID"), tranche))
    return tranches_->FieldByName(QStringLiteral("DESIGNATION")).AsString();
  return QStringLiteral("Tranche non existante ") + QString::number(tranche);
}

// Genre 1 reads MONTANT and every other value reads MONTANT_TICKET. An unknown tranche or a closed
// list gives a default Money, not an error.
Money TDataModuleOGIL::GetTrancheMontant(int tranche, int genre) const {
  if (!tranches_->Active() || !tranches_->Locate(QStringLiteral("ID"), tranche)) return Money();
  return tranches_->FieldByName(genre == 1 ? QStringLiteral("MONTANT") : QStringLiteral("MONTANT_TICKET")).AsMoney();
}

QString TDataModuleOGIL::GetTypeJustificatifLibelle(const QString& code) const {
  if (!typesJustificatif_->Active() || !typesJustificatif_->Locate(QStringLiteral("CODE"), code)) return QString();
  return typesJustificatif_->FieldByName(QStringLiteral("LIBELLE")).AsString();
}

// Works on the caller's dataset, whose previous content is lost and which is closed on return. The
// amount is copied before the closing because the field belongs to the open rows.
Money TDataModuleOGIL::GetMontantTicketTrancheZero(IZylDataset& dataSet) {
  dataSet.OpenSQL(QStringLiteral(
      "SELECT qf.MONTANT_TICKET FROM QUOTIENT_FAMILIAL qf where qf.ANNEE = (select anneecourante from "
      "PARAMETRES_GENERAUX) and qf.id = 0 "));
  DataSet& d = dataSet.GetDataSet();
  const Money m = d.IsEmpty() ? Money() : d.Fields(0).AsMoney();
  d.Close();
  return m;
}

// NOM_USER alone decides: a row with an empty name gets both values, even if it had a first name,
// and a row with a name keeps both. There is no restriction on the year.
void TDataModuleOGIL::SetNomUtilisateur(const QString& nom, const QString& prenom) {
  TZylClientDataSet& q = *cds2_;
  q.Close();
  q.SetText(QStringLiteral("update OGIL_INDIVIDU set NOM_USER = :NOM, PRENOM_USER = :PRENOM "
                           "where NOM_USER is null or NOM_USER = ''"));
  q.Params().ParamByName(QStringLiteral("NOM")).SetAsString(nom);
  q.Params().ParamByName(QStringLiteral("PRENOM")).SetAsString(prenom);
  q.Execute();
}

namespace {
// The two names, or nothing when either is left empty (cancelled).
bool saisirNoms(QString& nom, QString& prenom) {
  // The input function comes from SetSaisieTexte. Its absence raises an error so that it is not
  // mistaken for a cancelled entry.
  if (!g_saisie) throw Error(QStringLiteral("Saisie du nom d'utilisateur OGIL impossible ici."));
  nom = g_saisie(QStringLiteral("Nom d'utilisateur"), QStringLiteral("Renseigner le nom d'utilisateur"),
                 QStringLiteral("Zyl"))
            .trimmed();
  if (nom.isEmpty()) return false;
  prenom = g_saisie(QStringLiteral("Prénom d'utilisateur"), QStringLiteral("Renseigner le prénom d'utilisateur"),
                    QStringLiteral("Zidovove"))
               .trimmed();
  if (prenom.isEmpty()) return false;
  // OGIL_INDIVIDU.NOM_USER and PRENOM_USER keep 100 characters each:
  // refused before anything is written rather than by the engine.
  if (nom.size() > 100 || prenom.size() > 100)
    throw Error(QStringLiteral("Le nom et le prénom d'utilisateur tiennent en 100 caractères chacun"));
  return true;
}
}  // namespace

// False means the entry was cancelled and nothing was written; names that are too long raise an
// error instead.
bool TDataModuleOGIL::SaisirUtilisateurOGIL() {
  QString nom, prenom;
  if (!saisirNoms(nom, prenom)) return false;
  SetNomUtilisateur(nom, prenom);
  return true;
}

// Adds a row for the current year to each individual of statut 1 who has none, so a second run
// skips those already created. The candidates are first copied to memory because q is reused for
// the generator and the inserts, which would destroy the list being read.
void TDataModuleOGIL::CreerOgilIndividus(const QString& nom, const QString& prenom) {
  struct Candidat {
    int id;
    int tranche;
    bool sansTranche;
  };
  std::vector<Candidat> candidats;
  lirePeriode();
  TZylClientDataSet& q = *cds2_;
  q.OpenSQL(QStringLiteral("select i.id , i.QUOTIENT_FAMILIAL from INDIVIDU i left join OGIL_INDIVIDU o on o.INDIVIDU = "
                           "i.id and o.annee = (select anneecourante from parametres_generaux) where o.individu is null "
                           "and i.statut = 1 "));
  for (q.First(); !q.Eof(); q.Next()) {
    const Field& t = q.FieldByName(QStringLiteral("QUOTIENT_FAMILIAL"));
    candidats.push_back({q.FieldByName(QStringLiteral("ID")).AsInteger(), t.IsNull() ? 0 : t.AsInteger(), t.IsNull()});
  }
  q.Close();
  // The rows are inserted together or not at all. Generator values are not given back by a
  // rollback, so gaps in ID are normal after a failure.
  ConnexionQuotient::EnUneTransaction([&] {
    for (const Candidat& c : candidats) {
      const int id = q.GetSQLInteger(QStringLiteral("select gen_id(OGIL_INDIVIDU,1) from rdb$database"));
      // A null tranche, 0 and 10 give SAN_JUS; tranche 3, for example, gives ATT_JUS.
      const bool sansJustificatif = c.sansTranche || c.tranche == 0 || c.tranche == 10;
      q.Close();
      q.SetText(QStringLiteral(
          "insert into OGIL_INDIVIDU (ID, INDIVIDU, QUOTIENT_FAMILIAL_ID, ANNEE, TRIMESTRE, TYPE_JUST_QF, NOM_USER, "
          "PRENOM_USER, DATE_CREATE) values (:ID, :INDIVIDU, :TRANCHE, :ANNEE, :TRIMESTRE, :TYPE, :NOM, :PRENOM, "
          "current_timestamp)"));
      ParamList& p = q.Params();
      p.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
      p.ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(c.id);
      p.ParamByName(QStringLiteral("TRANCHE")).SetAsInteger(c.tranche);
      p.ParamByName(QStringLiteral("ANNEE")).SetAsInteger(AnneeCourante);
      p.ParamByName(QStringLiteral("TRIMESTRE")).SetAsInteger(TrimestreCourant);
      p.ParamByName(QStringLiteral("TYPE")).SetAsString(sansJustificatif ? QStringLiteral("SAN_JUS")
                                                                          : QStringLiteral("ATT_JUS"));
      p.ParamByName(QStringLiteral("NOM")).SetAsString(nom);
      p.ParamByName(QStringLiteral("PRENOM")).SetAsString(prenom);
      q.Execute();
    }
  });
}

void TDataModuleOGIL::AttribuerTypesJustificatif() {
  if (!DemandeOuiNon(QStringLiteral("Confirmer l'attribution de type de justificatif aux élèves qui n'en ont pas ?"),
                     true))
    return;
  // The names are asked before the wait indicator appears, and cancelling either one leaves the
  // database untouched.
  QString nom, prenom;
  if (!saisirNoms(nom, prenom)) return;
  {
    ProgressionEnCours attente(QStringLiteral("Veuillez patienter..."));
    CreerOgilIndividus(nom, prenom);
  }
  AfficheMessage(QStringLiteral("Traitement terminé"));
}

void TDataModuleOGIL::ReinitialiserTranchesIndividus() {
  const TQuotientfamilialParams& p = TQuotientfamilialParams::Instance();
  TZylClientDataSet& q = *cds2_;
  ConnexionQuotient::EnUneTransaction([&] {
    q.Close();
    // The value set here must stay below 100, or the second update would take these rows as well.
    // Individuals with a null tranche are left alone by both updates.
    q.SetText(QStringLiteral("update INDIVIDU set QUOTIENT_FAMILIAL = :T where QUOTIENT_FAMILIAL is not null and "
                             "QUOTIENT_FAMILIAL < 100"));
    q.Params().ParamByName(QStringLiteral("T")).SetAsInteger(p.DerniereTrancheOrdinaire);
    q.Execute();
    q.SetText(QStringLiteral("update INDIVIDU set QUOTIENT_FAMILIAL = :T where QUOTIENT_FAMILIAL >= 100"));
    q.Params().ParamByName(QStringLiteral("T")).SetAsInteger(p.DerniereTranche);
    q.Execute();
  });
}

// Moves the rows of the preceding term instead of copying them: with current term 3, rows at 2
// become 3 and none remain at 2. Term 1 is refused because its predecessor belongs to another
// year, while the update looks only in the current one.
void TDataModuleOGIL::ReporterOgilIndividusTrimestre() {
  lirePeriode();
  if (TrimestreCourant == 1) throw Error(QStringLiteral("Cette procédure ne s'applique pas pour le 1ier trimestre"));
  cds2_->ExecSQL(QStringLiteral(
      "update OGIL_INDIVIDU oi1 set trimestre = (select trimestrecourant from parametres_generaux)  where annee = "
      "(select anneecourante from parametres_generaux)  and trimestre = ((select trimestrecourant from "
      "parametres_generaux) -1)"));
}

// Fills cds_ with the individuals whose stored tranche differs from the one trancheAttendue gives.
// That function may use cds2_ but must not touch cds_, which is being read. The returned dataset
// belongs to the module and the next comparison replaces its rows.
DataSet& TDataModuleOGIL::listeAComparer(const std::function<int(int)>& trancheAttendue) {
  // The designations of the year now current.
  Actualiser();
  TZylClientDataSet& c = *cds_;
  c.Close();
  // The three cast columns reserve typed places in the rows; the loop below fills them for the
  // individuals that differ.
  c.OpenSQL(QStringLiteral(
      "select distinct i.NOM, i.PRENOM, i.BADGE, i.QUOTIENT_FAMILIAL, i.ID as INDIVIDU, "
      "cast('' as varchar(60)) as QFPASBON, cast('' as varchar(60)) as QFBON, cast(0 as integer) as PASBON "
      "from INDIVIDU i join REGIME r on r.ID = i.REGIME "
      "where r.REGIME_OGIL is not null and exists (select 1 from OGIL_INDIVIDU o where o.INDIVIDU = i.ID and "
      "o.ANNEE = ") + AnneeCouranteSQL + QStringLiteral(") order by i.NOM, i.PRENOM"));
  ConnexionQuotient::EnUneTransaction([&] {
    for (c.First(); !c.Eof(); c.Next()) {
      const Field& t = c.FieldByName(QStringLiteral("QUOTIENT_FAMILIAL"));
      // Null counts as 0, so an individual without a tranche is not listed when 0 is expected.
      // With 2 stored and 4 expected, the row gets both designations and PASBON = 1.
      const int avant = t.IsNull() ? 0 : t.AsInteger();
      const int attendue = trancheAttendue(c.FieldByName(QStringLiteral("INDIVIDU")).AsInteger());
      if (attendue == avant) continue;
      c.Edit();
      c.FieldByName(QStringLiteral("QFBON")).SetAsString(GetTrancheDesignation(attendue));
      c.FieldByName(QStringLiteral("QFPASBON")).SetAsString(GetTrancheDesignation(avant));
      c.FieldByName(QStringLiteral("PASBON")).SetAsInteger(1);
      c.Post();
    }
  });
  // Set only after the loop: earlier it would hide the rows not yet compared.
  c.SetFilter(QStringLiteral("PASBON = 1"));
  c.SetFiltered(true);
  c.First();
  return c;
}

// Calls the procedure once for each individual of the list, inside the transaction of
// listeAComparer. No row returned counts as 0, which is a difference for anyone holding another
// tranche.
DataSet& TDataModuleOGIL::GetIndividusTrancheAMettreAJour() {
  return listeAComparer([this](int individu) {
    TZylClientDataSet& q = *cds2_;
    q.Close();
    q.SetText(QStringLiteral("select QFID from UPDATE_TRANCHE_INDIVIDU(:ID)"));
    q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
    q.Open();
    const int qfid = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("QFID")).AsInteger();
    q.Close();
    return qfid;
  });
}

// Same comparison as above, with the expected tranche taken from the individual's OGIL procedure;
// here too a missing row counts as 0.
DataSet& TDataModuleOGIL::GetIndividusTrancheOgilDifferente() {
  return listeAComparer([this](int individu) {
    TZylClientDataSet& q = *cds2_;
    q.Close();
    q.SetText(QStringLiteral("select QFID_FORFAIT from GET_TRANCHE_OGILINDIVIDU(:ID)"));
    q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
    q.Open();
    const int qfid = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("QFID_FORFAIT")).AsInteger();
    q.Close();
    return qfid;
  });
}

// Each call reads the table again into the same dataset, so a reference kept from an earlier call
// shows the new rows.
DataSet& TDataModuleOGIL::ListeTranches() {
  trancheTarif_->OpenSQL(QStringLiteral("select * from OGIL_TRANCHE_TARIF order by code"));
  return *trancheTarif_;
}

// The parameter is the term being entered: 3 moves the current year's rows from 2 to 3. Taking it
// from the caller makes the result independent of the term stored in the general parameters.
void TOGILCloture::ClotureTrimestrielle(IZylDataset& dataSet, int trimestre) {
  dataSet.ExecSQL(QStringLiteral("update OGIL_INDIVIDU oi1  set trimestre = %1 where  annee = (select anneecourante "
                                 "from parametres_generaux)  and trimestre = %2")
                      .arg(trimestre)
                      .arg(trimestre - 1));
  // The returned list is not used here; the call serves to run the procedure for each individual
  // concerned.
  TDataModuleOGIL::Instance().GetIndividusTrancheAMettreAJour();
}

// The reset comes first, so the comparison starts from the tranches it leaves. Actualiser, called
// within the second step, also reloads the designations for the year then current.
void TOGILCloture::ClotureAnnuelle() {
  TDataModuleOGIL& m = TDataModuleOGIL::Instance();
  m.ReinitialiserTranchesIndividus();
  m.GetIndividusTrancheAMettreAJour();
}
