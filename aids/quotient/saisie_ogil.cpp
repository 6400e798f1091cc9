/*
 * Runs the SQL behind the registration windows. Lookups use a dataset of their own and return
 * plain values or lists, while registrations are opened on the caller's dataset, edited there and
 * handed back to Appliquer to be written in one transaction. The current year and quarter live in
 * PARAMETRES_GENERAUX and are read again by each call that needs them, so nothing is kept here
 * between calls.
 */
#include "aids/quotient/saisie_ogil.h"
#include "aids/quotient/connexion_quotient.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <algorithm>

namespace SaisieOgil {
namespace {
// The parentheses let this subquery be appended directly after "annee = ".
const QString AnneeSQL = QStringLiteral("(select ANNEECOURANTE from PARAMETRES_GENERAUX)");

// The dataset is closed before its text changes, and the parameters are set only once the new text
// is in place. The names in v are those of the statement without the colon.
void ouvrir(TZylClientDataSet& ds, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> v) {
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, valeur] : v) ds.Params().ParamByName(QLatin1String(nom)).SetValue(valeur);
  ds.Open();
}
// A missing column and a null both read as 0, so callers cannot tell them from a stored 0; the
// checks below take 0 as not filled in.
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
}  // namespace

std::unique_ptr<TZylClientDataSet> NouveauDataSet() { return ConnexionQuotient::Lie(QStringLiteral("Quotient familial")); }

QList<TrancheListe> Tranches(bool collegien) {
  auto ds = NouveauDataSet();
  ds->OpenSQL(collegien ? QStringLiteral("SELECT * FROM QUOTIENT_FAMILIAL where id >= 101 and annee = ") + AnneeSQL +
                              QStringLiteral(" order by id")
                        : QStringLiteral("SELECT * FROM QUOTIENT_FAMILIAL where id between 1 and 50 and annee = ") +
                              AnneeSQL + QStringLiteral(" order by id"));
  QList<TrancheListe> l;
  for (ds->First(); !ds->Eof(); ds->Next())
    l << TrancheListe{entier(*ds, "ID"), ds->FieldByName(QStringLiteral("DESIGNATION")).AsString()};
  return l;
}

// The order by id matters, because TrancheDeValeur returns the first tranche that fits. A null
// bound stays empty instead of becoming zero, and that search then passes over it.
QList<ReglesOgil::TrancheQF> TranchesAvecValeurs() {
  auto ds = NouveauDataSet();
  ds->OpenSQL(QStringLiteral("SELECT ID, VALEUR_QF FROM QUOTIENT_FAMILIAL where annee = ") + AnneeSQL +
              QStringLiteral(" order by id"));
  QList<ReglesOgil::TrancheQF> l;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const Field& v = ds->FieldByName(QStringLiteral("VALEUR_QF"));
    l << ReglesOgil::TrancheQF{entier(*ds, "ID"), v.IsNull() ? std::nullopt : std::optional<Money>(v.AsMoney())};
  }
  return l;
}

// Ids from 100 up are left out because TrancheParDefaut adds the 100 itself: a base of 10 becomes
// 110 for a collège pupil.
int TrancheBaseParDefaut() {
  return NouveauDataSet()->GetSQLInteger(QStringLiteral("SELECT max(id) FROM QUOTIENT_FAMILIAL where id < 100 and annee = ") +
                                         AnneeSQL);
}

// Only the opening is guarded. A failure there gives the same empty list as a table without rows,
// whereas a failure while reading the rows reaches the caller.
QList<std::pair<QString, QString>> TypesJustificatif() {
  auto ds = NouveauDataSet();
  QList<std::pair<QString, QString>> l;
  try {
    ds->OpenSQL(QStringLiteral("select CODE as ID, LIBELLE as DESIGNATION from OGIL_TYPE_JUST_QF order by ORDRE, CODE"));
  } catch (const std::exception&) {
    return l;  // an older database without the list
  }
  for (ds->First(); !ds->Eof(); ds->Next())
    l << std::pair{ds->FieldByName(QStringLiteral("ID")).AsString(), ds->FieldByName(QStringLiteral("DESIGNATION")).AsString()};
  return l;
}

// Nothing is created here: when the individual has no such registration, the dataset is open but
// empty.
void OuvrirInscriptionAnneeSuivante(TZylClientDataSet& ds, int individu) {
  ouvrir(ds,
         QStringLiteral("select * from OGIL_INDIVIDU where INDIVIDU = :I and ANNEE = (select ANNEECOURANTE + 1 from"
                        " PARAMETRES_GENERAUX) and TRIMESTRE = 1"),
         {{"I", individu}});
}

void OuvrirInscriptionTrimestreCourant(TZylClientDataSet& ds, int individu) {
  ouvrir(ds,
         QStringLiteral("select * from OGIL_INDIVIDU where INDIVIDU = :I and ANNEE = (select ANNEECOURANTE from"
                        " PARAMETRES_GENERAUX) and TRIMESTRE = (select TRIMESTRECOURANT from PARAMETRES_GENERAUX)"),
         {{"I", individu}});
}

int NouvelIdInscription() {
  auto ds = NouveauDataSet();
  return Identifiers::GetNewId(*ds, QStringLiteral("OGIL_INDIVIDU")).toInt();
}

void Appliquer(TZylClientDataSet& ds) {
  // Posting first brings the pending edit into the change count tested next; with no change, no
  // transaction is started.
  if (ds.IsEditing()) ds.Post();
  if (ds.ChangeCount() == 0) return;
  ConnexionQuotient::EnUneTransaction([&] {
    // ApplyUpdates reports refused rows through its return value, so the count is turned into an
    // exception that leaves the transaction block.
    if (ds.ApplyUpdates(0) > 0) throw Error(QStringLiteral("L'inscription n'a pas pu être enregistrée"));
  });
}

int AnneeCourante() { return NouveauDataSet()->GetSQLInteger(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX")); }
DateTime DebutTrimestreCourant() {
  auto ds = NouveauDataSet();
  // The clamp keeps the column name within DEBUTT1 to DEBUTT3: a quarter of 0 reads DEBUTT1, and 4
  // would read DEBUTT3.
  const int t = std::clamp(TrimestreCourant(), 1, 3);
  ds->OpenSQL(QStringLiteral("select DEBUTT%1 as D from PARAMETRES_GENERAUX").arg(t));
  const Field* f = ds->FindField(QStringLiteral("D"));
  // Falls back to today when no start date is set, so the caller always gets a date.
  return f && !f->IsNull() ? f->AsDateTime().datePart() : DateTime::today();
}

int TrimestreCourant() {
  return NouveauDataSet()->GetSQLInteger(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
}

// An unknown individual and one without a tranche both give 0.
int TrancheIndividu(int individu) {
  auto ds = NouveauDataSet();
  ouvrir(*ds, QStringLiteral("select QUOTIENT_FAMILIAL from INDIVIDU where ID = :I"), {{"I", individu}});
  return ds->IsEmpty() ? 0 : entier(*ds, "QUOTIENT_FAMILIAL");
}

// The left joins keep the individual's row even when the division or regime is missing, which is
// what the checks look for. An unknown individual gives an empty list, just as a complete one
// does.
QStringList MessagesInformatifs(int individu, bool collegien) {
  QStringList m;
  auto ds = NouveauDataSet();
  ouvrir(*ds,
         QStringLiteral("select i.STATUT, i.DIVISION, i.REGIME, d.OGIL_STATUT, r.REGIME_OGIL from INDIVIDU i"
                        " left join DIVISION d on d.ID = i.DIVISION left join REGIME r on r.ID = i.REGIME where i.ID = :I"),
         {{"I", individu}});
  if (ds->IsEmpty()) return m;
  const auto vide = [&](const char* nom) { return ds->FieldByName(QLatin1String(nom)).AsString().trimmed().isEmpty(); };
  // The division and the OGIL regime type are a pupil's (STATUT 1): a
  // commensal has neither.
  const bool eleve = entier(*ds, "STATUT") == 1;
  // The division's status is looked at only once a division is set, so this block adds one message
  // at most. A pupil outside collège with neither division nor regime gets two messages in all,
  // one here and one below.
  if (eleve && !collegien) {
    if (entier(*ds, "DIVISION") == 0)
      m << QStringLiteral("La division de l'individu n'est pas renseignée");
    else if (vide("OGIL_STATUT"))
      m << QStringLiteral("Le statut de la division n'est pas renseigné");
  }
  // The regime itself is asked of everyone, collège pupils included; only its type is limited to
  // the others.
  if (entier(*ds, "REGIME") == 0)
    m << QStringLiteral("Le régime de l'individu n'est pas renseigné");
  else if (eleve && !collegien && vide("REGIME_OGIL"))
    m << QStringLiteral("Le type de régime n'est pas renseigné");
  return m;
}

// The statement has no condition on year or quarter, so registrations of past years take the new
// names too. Any standard exception is raised again as an Error that keeps the original message
// after the explanation.
void EnregistrerNoms(int individu, const QString& nom, const QString& prenom) {
  try {
    auto ds = NouveauDataSet();
    ds->SetText(QStringLiteral("update OGIL_INDIVIDU set NOM_USER = :N, PRENOM_USER = :P where INDIVIDU = :I"));
    ds->Params().ParamByName(QStringLiteral("N")).SetAsString(nom);
    ds->Params().ParamByName(QStringLiteral("P")).SetAsString(prenom);
    ds->Params().ParamByName(QStringLiteral("I")).SetAsInteger(individu);
    ds->Execute();
  } catch (const std::exception& e) {
    throw Error(QStringLiteral("Le nom de l'agent n'a pas été enregistré sur les inscriptions : ") + MessageException(e));
  }
}

// The coalesce on the division keeps individuals without one, since a null would fail the "not
// like" test. The one on PRENOM stops a missing first name from making NOMPRENOM null. The year in
// the quotient join matters as well: tranches are stored per year, and without it an individual
// could appear once for each year.
void OuvrirIndividusActifs(TZylClientDataSet& ds) {
  ds.Close();
  // The establishment's id too: the individual picker filters this list on
  // its four combos (division, regime, status, establishment).
  ds.SetText(QStringLiteral(
      "select i.ID, cast(substring(i.NOM from 1 for 20) as varchar(20)) as NOM,"
      " cast(substring(i.PRENOM from 1 for 20) as varchar(20)) as PRENOM, i.BADGE, i.STATUT,"
      " i.REGIME, i.DIVISION, i.ETABLISSEMENT, r.DESIGNATION as DLREGIME, d.DESIGNATION as DLDIVISION, e.DESIGNATION as DLETAB,"
      " cast(substring(i.NOM || ' ' || coalesce(i.PRENOM, '') from 1 for 35) as varchar(35)) as NOMPRENOM,"
      " cast(substring(qf.DESIGNATION from 1 for 20) as varchar(20)) as QF, i.QUOTIENT_FAMILIAL as QFID"
      " from INDIVIDU i left join DIVISION d on d.ID = i.DIVISION left join REGIME r on r.ID = i.REGIME"
      " left join ETABLISSEMENT e on e.ID = i.ETABLISSEMENT"
      " left join QUOTIENT_FAMILIAL qf on qf.ID = i.QUOTIENT_FAMILIAL and qf.ANNEE = (select ANNEECOURANTE from"
      " PARAMETRES_GENERAUX) where coalesce(d.DESIGNATION, '') not like 'TEMPO%' and i.STATUT = 1 order by i.NOM"));
  ds.Open();
}
}  // namespace SaisieOgil
