/*
 * Works out which tranche applies to one individual from his OGIL_INDIVIDU rows, writes it onto
 * his PASSAGE rows and re-prices them. ChargerIndividu comes first: it fills cds_ with the
 * registrations and sets Individu, the year and the quarter that the later methods read. Other
 * statements run on temp_, one after the other, so a result is copied into a vector or a hash
 * before the next statement starts. Changes that take several statements run in one transaction.
 * GetOGIlIndiv and GetOGIlIndivAnneeSuivante load the individual themselves and fill a TOGIlIndiv.
 */
#include "aids/quotient/ogil_indiv.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient_familial_params.h"
#include "aids/quotient/connexion_quotient.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {
// A QPointer goes null by itself when the application, its parent, deletes the module, so
// Instance() then makes a new one instead of returning a dead object.
QPointer<TdataModOgilIndiv> g_instance;
[[maybe_unused]] const bool ogilIndivResetRegistered = RegisterProgramStateReset(&TdataModOgilIndiv::Liberer);

// A value bound to a named parameter.
struct Valeur {
  // Tells which one of the three values below is set; the other two keep their defaults.
  enum class Genre { Entier, Montant, Date } genre;
  int entier = 0;
  Money montant;
  DateTime date;
  // The constructors are left implicit so that a call can write {"I", individu} without naming
  // Valeur.
  Valeur(int v) : genre(Genre::Entier), entier(v) {}
  Valeur(Money v) : genre(Genre::Montant), montant(v) {}
  Valeur(DateTime v) : genre(Genre::Date), date(v) {}
};
using Liens = std::initializer_list<std::pair<const char*, Valeur>>;

void lier(Param& p, const Valeur& v) {
  switch (v.genre) {
    case Valeur::Genre::Entier: p.SetAsInteger(v.entier); break;
    case Valeur::Genre::Montant: p.SetAsMoney(v.montant); break;
    case Valeur::Genre::Date: p.SetAsDate(v.date); break;
  }
}

// The order matters: the dataset is reused for one statement after another, so it is closed, given
// its new text, and then its parameters are looked up by name in that text.
void preparer(TZylClientDataSet& q, const QString& sql, Liens liens) {
  q.Close();
  q.SetText(sql);
  for (const auto& [nom, v] : liens) lier(q.Params().ParamByName(QLatin1String(nom)), v);
}

void executer(TZylClientDataSet& q, const QString& sql, Liens liens) {
  preparer(q, sql, liens);
  q.Execute();
}

// Leaves q open on its result; the caller reads it and closes it before temp_ serves again.
void ouvrir(TZylClientDataSet& q, const QString& sql, Liens liens) {
  preparer(q, sql, liens);
  q.Open();
}

// Keeps null apart from 0. Callers for whom both mean the same add value_or(0); the reservation's
// consuming passage and the calculated designation need the difference.
std::optional<int> entier(const DataSet& ds, const char* champ) {
  const Field& f = ds.FieldByName(QLatin1String(champ));
  if (f.IsNull()) return std::nullopt;
  return f.AsInteger();
}

// Null becomes the zero date that dateNulle recognises. The time of day is cut off, so later
// comparisons are between whole days.
DateTime date(const DataSet& ds, const char* champ) {
  const Field& f = ds.FieldByName(QLatin1String(champ));
  return f.IsNull() ? DateTime() : f.AsDateTime().datePart();
}

bool dateNulle(DateTime d) { return d.ticks() == 0; }

// One registration as the rules walk them.
struct Inscription {
  int id = 0;
  int tranche = 0;
  int trimestre = 0;
  DateTime debutTicket;  // 0: none
};

// Copies the rows so that callers can walk them again and sort them. The walk leaves the dataset
// past its last row: a caller that needs a current row must call Locate or First afterwards.
std::vector<Inscription> inscriptions(TZylClientDataSet& cds) {
  std::vector<Inscription> out;
  for (cds.First(); !cds.Eof(); cds.Next())
    out.push_back({entier(cds, "ID").value_or(0), entier(cds, "QUOTIENT_FAMILIAL_ID").value_or(0),
                   entier(cds, "TRIMESTRE").value_or(0), date(cds, "DATE_DEBUT_TICKET")});
  return out;
}

// Pasted into statements as a subquery, so the year is the one in the database when the statement
// runs, not the one held in AnneeCourante.
const QString AnneeCouranteSQL = QStringLiteral("(select anneecourante from parametres_generaux)");
}  // namespace

// Two datasets, because the registrations must stay open in cds_ while temp_ runs the other
// queries and updates.
TdataModOgilIndiv::TdataModOgilIndiv(QObject* owner) : QObject(owner), cds_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))), temp_(ConnexionQuotient::Lie(QStringLiteral("OGIL"))) {
  cds_->DefaultReconcileError = false;
  cds_->ShowMessageErrorOnReconcileError = false;
  cds_->AddField(QStringLiteral("TRANCHE_DESIGNATION"), FieldType::String, 30, FieldKind::Calculated);
  // Runs per row. A null tranche shows as empty text, and the designation is cut to the 30
  // characters the field was declared with.
  cds_->OnCalcFields = [](DataSet& ds) {
    const auto t = entier(ds, "QUOTIENT_FAMILIAL_ID");
    ds.FieldByName(QStringLiteral("TRANCHE_DESIGNATION"))
        .SetAsString(t ? TDataModuleOGIL::Instance().GetTrancheDesignation(*t).left(30) : QString());
  };
  lirePeriode();
}

// Runs its queries on temp_, so it must not be called while rows of another query are still being
// read there.
void TdataModOgilIndiv::lirePeriode() {
  PrixBase = TDataModuleOGIL::GetMontantTicketTrancheZero(*temp_);
  AnneeCourante = temp_->GetSQLInteger(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX"));
  TrimestreCourant = temp_->GetSQLInteger(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
}

// The constructor is public, so the object destroyed may not be the shared one; only the shared
// one clears the pointer.
TdataModOgilIndiv::~TdataModOgilIndiv() {
  if (g_instance == this) g_instance = nullptr;
}

TdataModOgilIndiv& TdataModOgilIndiv::Instance() {
  if (!g_instance) g_instance = new TdataModOgilIndiv(QCoreApplication::instance());
  return *g_instance;
}

// Deleting a null pointer does nothing, so this can be called before any module was made or twice
// in a row.
void TdataModOgilIndiv::Liberer() {
  delete g_instance.data();
  g_instance = nullptr;
}

// The period and the tranches are refreshed before the query opens, so the rows are shown with
// current designations. Rows without a year are loaded too. With 2024 as current year, the
// next-year load takes the rows of 2025 or of no year, and of those the ones of quarter 1.
void TdataModOgilIndiv::ChargerIndividu(int individu, bool anneeSuivante) {
  lirePeriode();
  TDataModuleOGIL::Instance().Actualiser();
  Individu = individu;
  AnneeSuivante = anneeSuivante;
  if (anneeSuivante)
    ouvrir(*cds_,
           QStringLiteral("select * from OGIL_INDIVIDU where INDIVIDU = :I and (annee = ") + AnneeCouranteSQL +
               QStringLiteral(" + 1 or annee is null) and trimestre = 1 order by DATE_DEBUT_TICKET desc"),
           {{"I", individu}});
  else
    ouvrir(*cds_,
           QStringLiteral("select * from OGIL_INDIVIDU where INDIVIDU = :I and (annee = ") + AnneeCouranteSQL +
               QStringLiteral(" or annee is null) order by trimestre desc, DATE_DEBUT_TICKET desc"),
           {{"I", individu}});
  // Reset first, since the module is reused from one individual to the next and the query below
  // runs only when the setting is 1.
  Collegien = false;
  if (TQuotientfamilialParams::Instance().OgilUseCollege == 1) {
    ouvrir(*temp_,
           QStringLiteral("select e.OGIL_LYCEE0_COLLEGE1 from INDIVIDU i join ETABLISSEMENT e on e.ID = i.ETABLISSEMENT "
                          "where i.ID = :I"),
           {{"I", individu}});
    // An individual without an establishment drops out of the join and gives an empty result,
    // which counts as not collégien.
    Collegien = !temp_->IsEmpty() && entier(*temp_, "OGIL_LYCEE0_COLLEGE1").value_or(0) == 1;
    temp_->Close();
  }
}

// The tranche kept on the individual himself, used when he has no registration. 0 stands for a
// null tranche as well as for an unknown individual.
int TdataModOgilIndiv::trancheIndividu() {
  ouvrir(*temp_, QStringLiteral("select QUOTIENT_FAMILIAL from INDIVIDU where ID = :I"), {{"I", Individu}});
  const int t = temp_->IsEmpty() ? 0 : entier(*temp_, "QUOTIENT_FAMILIAL").value_or(0);
  temp_->Close();
  return t;
}

// Example: id 10110 is dated 10 September with tranche 1, id 10111 is dated 2 October with tranche
// 2. On 20 September the October row is met first and taken provisionally, then gives way to
// 10110, the one already started. On 3 October both have started and the later date wins, so the
// result is 2.
int TdataModOgilIndiv::GetTrancheCourante() {
  const DateTime aujourdhui = DateTime::today();
  std::optional<Inscription> choisie;
  for (const Inscription& i : inscriptions(*cds_)) {
    // The next-year load holds quarter 1 rows only and the current quarter says nothing about
    // them, so the filter is for the current year alone.
    if (!AnneeSuivante && i.trimestre != TrimestreCourant) continue;
    // Today counts as started. A date still to come ranks with the undated registrations, where
    // the id decides.
    const bool datee = !dateNulle(i.debutTicket) && i.debutTicket <= aujourdhui;
    const bool choisieDatee = choisie && !dateNulle(choisie->debutTicket) && choisie->debutTicket <= aujourdhui;
    // A registration dated up to today wins over any other; among those the
    // latest date, then the higher id; without any, the higher id.
    bool prendre = !choisie;
    if (!prendre && datee)
      prendre = !choisieDatee || i.debutTicket > choisie->debutTicket ||
                (i.debutTicket == choisie->debutTicket && i.id > choisie->id);
    else if (!prendre && !choisieDatee)
      prendre = i.id > choisie->id;
    if (prendre) choisie = i;
  }
  // There are registrations, but none of the current quarter: the first row, which the query's
  // order makes the latest quarter's, gives the tranche.
  if (!choisie && !cds_->IsEmpty()) {
    cds_->First();
    return entier(*cds_, "QUOTIENT_FAMILIAL_ID").value_or(0);
  }
  if (!choisie) return trancheIndividu();
  // Walking the list left the dataset at its end; callers rely on CDS standing on the registration
  // chosen.
  cds_->Locate(QStringLiteral("ID"), choisie->id);
  return choisie->tranche;
}

// Takes the individual as a parameter and asks the database, so it does not depend on who is
// loaded and leaves cds_ where it is. No row or a null gives 0.
int TdataModOgilIndiv::GetTrancheForfaitOGIL(int individu) {
  ouvrir(*temp_, QStringLiteral("select QFID_forfait as QFID from GET_TRANCHE_OGILINDIVIDU(:I)"), {{"I", individu}});
  const int t = temp_->IsEmpty() ? 0 : entier(*temp_, "QFID").value_or(0);
  temp_->Close();
  return t;
}

// Nothing to remove means no transaction and no reload, so the dataset keeps its position.
// Otherwise the individual is loaded again, because cds_ would still show the deleted rows.
void TdataModOgilIndiv::supprimerInscriptions(const QList<int>& ids) {
  if (ids.isEmpty()) return;
  ConnexionQuotient::EnUneTransaction([&] {
    for (int id : ids) executer(*temp_, QStringLiteral("delete from OGIL_INDIVIDU where ID = :ID"), {{"ID", id}});
  });
  ChargerIndividu(Individu, AnneeSuivante);
}

void TdataModOgilIndiv::SupprimerDatesApres(DateTime date) {
  QList<int> ids;
  // With 1 October as date, a registration of 2 November goes and one of 10 September stays; one
  // dated 1 October itself stays as well. Undated ones are kept in both uses.
  for (const Inscription& i : inscriptions(*cds_))
    if (!dateNulle(i.debutTicket) && (dateNulle(date) || i.debutTicket > date.datePart())) ids << i.id;
  supprimerInscriptions(ids);
}

void TdataModOgilIndiv::SupprimerTrimestreSuivant() {
  QList<int> ids;
  // Dated or not, the loaded rows of the quarter after the current one are taken: in quarter 2,
  // those of quarter 3.
  for (const Inscription& i : inscriptions(*cds_))
    if (i.trimestre == TrimestreCourant + 1) ids << i.id;
  supprimerInscriptions(ids);
}

// Passages of a closed period keep their tranche and price: locked ones,
// those of a closed wallet and those before the current quarter.
QString TdataModOgilIndiv::conditionPeriodeOuverte() const {
  // To be appended to a where clause whose PASSAGE alias is p. A null lock counts as unlocked, and
  // a passage without a wallet passes the second test. The last test compares JOUR with the start
  // date of the current quarter, DEBUTT2 in quarter 2; when that date is null, 1900 takes its
  // place and no passage is too old.
  return QStringLiteral(
      " and coalesce(p.NON_MODIFIABLE, 0) = 0"
      " and not exists (select 1 from PORTE_MONNAIE pmc where pmc.ID = p.PORTE_MONNAIE and pmc.ISCLOTURER = 1)"
      " and p.JOUR >= coalesce((select first 1 decode(TRIMESTRECOURANT, 1, DEBUTT1, 2, DEBUTT2, 3, DEBUTT3) "
      "from PARAMETRES_GENERAUX), date '1900-01-01')");
}

// His ticket wallet of the current quarter and year (parameter :I).
QString TdataModOgilIndiv::conditionPorteMonnaieTicket() const {
  return QStringLiteral(" and p.PORTE_MONNAIE in (select pm.ID from PORTE_MONNAIE pm where pm.INDIVIDU = :I"
                        " and pm.SERVICE = 1 and pm.SOUS_SERVICE = 2 and pm.TRIMESTRE = %1 and pm.ANNEE = %2)")
      .arg(TrimestreCourant)
      .arg(AnneeCourante);
}

// Each dated update covers everything from its date on, and the next one overwrites the later
// part. With tranche 1 from 10 January and tranche 2 from 2 February, the first run puts 1 on
// January and February, the second puts 2 on February. Earliest first is therefore required.
void TdataModOgilIndiv::MajPassagesTranche() {
  std::vector<Inscription> liste = inscriptions(*cds_);
  std::vector<Inscription> datees, nonDatees;
  for (const Inscription& i : liste) (dateNulle(i.debutTicket) ? nonDatees : datees).push_back(i);
  std::stable_sort(datees.begin(), datees.end(),
                   [](const Inscription& a, const Inscription& b) { return a.debutTicket < b.debutTicket; });
  // The undated registrations of another quarter are not the quarter's.
  ouvrir(*temp_, QStringLiteral("select ID, ANNEE from OGIL_INDIVIDU where INDIVIDU = :I"), {{"I", Individu}});
  // The year is not part of Inscription and rows without one are loaded too; they are noted as 0
  // here and so do not match the current year below.
  QHash<int, int> annees;
  for (temp_->First(); !temp_->Eof(); temp_->Next())
    annees.insert(entier(*temp_, "ID").value_or(0), entier(*temp_, "ANNEE").value_or(0));
  temp_->Close();
  ConnexionQuotient::EnUneTransaction([&] {
    for (const Inscription& i : datees)
      executer(*temp_,
               QStringLiteral("update PASSAGE p set p.QUOTIENT_FAMILIAL = :T where p.JOUR >= :D and p.individu = :I "
                              "and p.service in (1,4)") +
                   conditionPeriodeOuverte(),
               {{"T", i.tranche}, {"D", i.debutTicket}, {"I", Individu}});
    // Runs after the dated ones, so on the passages of the quarter's ticket wallet an undated
    // registration has the last word.
    for (const Inscription& i : nonDatees) {
      if (i.trimestre != TrimestreCourant || annees.value(i.id) != AnneeCourante) continue;
      executer(*temp_,
               QStringLiteral("update PASSAGE p set p.QUOTIENT_FAMILIAL = :T where p.individu = :I and p.service in (1,4)") +
                   conditionPorteMonnaieTicket() + conditionPeriodeOuverte(),
               {{"T", i.tranche}, {"I", Individu}});
    }
  });
}

// The updates all start at the same date, so the last one run decides: the latest ticket start.
// Undated registrations sort first, their date being 0.
void TdataModOgilIndiv::MajPassagesTrancheDepuis(DateTime date) {
  std::vector<Inscription> liste = inscriptions(*cds_);
  std::stable_sort(liste.begin(), liste.end(),
                   [](const Inscription& a, const Inscription& b) { return a.debutTicket < b.debutTicket; });
  ConnexionQuotient::EnUneTransaction([&] {
    for (const Inscription& i : liste) MajPassagesTrancheDepuisDate(i.tranche, date);
  });
}

// Service 1 is compared by its JOUR and service 4 by DATE_REPAS_RESA, the day of the meal booked.
// The same day is bound under two names, D and D2.
void TdataModOgilIndiv::MajPassagesTrancheDepuisDate(int tranche, DateTime date) {
  executer(*temp_,
           QStringLiteral("update PASSAGE p set p.QUOTIENT_FAMILIAL = :T where ((p.JOUR >= :D and p.service = 1) or "
                          "(p.DATE_REPAS_RESA >= :D2 and p.service = 4)) and p.individu = :I") +
               conditionPeriodeOuverte(),
           {{"T", tranche}, {"D", date.datePart()}, {"D2", date.datePart()}, {"I", Individu}});
}

// Picks passages with an amount of 0 and changes their tranche alone. The tranche is worked out
// before the update is prepared, since GetTrancheCourante may need temp_ itself; it also moves
// CDS.
void TdataModOgilIndiv::MajPassagesGratuitsForfait() {
  const int tranche = GetTrancheCourante();
  executer(*temp_,
           QStringLiteral("update PASSAGE p set p.QUOTIENT_FAMILIAL = :T where p.individu = :I and p.montant = 0 and "
                          "p.service in (1,4) and p.PORTE_MONNAIE in (select pm.id from PORTE_MONNAIE pm where "
                          "pm.TRIMESTRE = :Q and pm.ANNEE = ") +
               AnneeCouranteSQL +
               QStringLiteral(" and pm.INDIVIDU = p.INDIVIDU and pm.SERVICE = 1 and pm.SOUS_SERVICE = 1)") +
               conditionPeriodeOuverte(),
           {{"T", tranche}, {"I", Individu}, {"Q", TrimestreCourant}});
}

// Takes one of three ways: the collégien's own tranche price, a price per tranche with the base as
// floor, or base price with the aid noted beside it. Prices are read once before the transaction,
// and locked or closed passages are left out in all three.
void TdataModOgilIndiv::RecalculerPassages(bool trimestreCourantSeul, DateTime date) {
  const DateTime d = date.datePart();
  // The passages concerned: those of his ticket wallet of the quarter, or
  // the meals from the date on.
  const QString selection = trimestreCourantSeul
                                ? conditionPorteMonnaieTicket()
                                : QStringLiteral(" and ((p.JOUR >= :D and p.service = 1) or (p.DATE_REPAS_RESA >= :D2 "
                                                 "and p.service = 4))");
  // Completes a statement's own parameters with those of the selection, so that each call names
  // just what is special to it.
  const auto liens = [&](std::initializer_list<std::pair<const char*, Valeur>> autres) {
    std::vector<std::pair<const char*, Valeur>> v(autres);
    v.push_back({"I", Individu});
    if (!trimestreCourantSeul) {
      v.push_back({"D", d});
      v.push_back({"D2", d});
    }
    return v;
  };
  // Prepares and binds, nothing more: the caller follows with Execute for an update or Open for a
  // query.
  const auto executerListe = [&](const QString& sql, const std::vector<std::pair<const char*, Valeur>>& v) {
    temp_->Close();
    temp_->SetText(sql);
    // The word boundary in the pattern keeps :D from being found inside :D2. The reservation
    // query, for instance, has :D alone, so D2 is passed over.
    for (const auto& [nom, val] : v) {
      // The date of the selection is bound only where the text has it.
      if (!sql.contains(QRegularExpression(QLatin1Char(':') + QLatin1String(nom) + QStringLiteral("\\b")))) continue;
      lier(temp_->Params().ParamByName(QLatin1String(nom)), val);
    }
  };
  const QString ouverte = conditionPeriodeOuverte();

  // The ticket prices of the current year.
  QHash<int, Money> prix;
  temp_->OpenSQL(QStringLiteral("select id, montant_ticket from quotient_familial where annee = ") + AnneeCouranteSQL);
  for (temp_->First(); !temp_->Eof(); temp_->Next())
    prix.insert(entier(*temp_, "ID").value_or(0), temp_->FieldByName(QStringLiteral("MONTANT_TICKET")).AsMoney());
  temp_->Close();
  // Read again here because a price may have changed since the individual was loaded.
  PrixBase = TDataModuleOGIL::GetMontantTicketTrancheZero(*temp_);
  const Money base = PrixBase;
  // One integer of a query on the base price; 0 for none.
  const auto entierLu = [&](const QString& sql) {
    // min and max over no rows still return one row holding null, hence the test on the field
    // besides the one on emptiness.
    ouvrir(*temp_, sql, {{"B", base}});
    const int n = temp_->IsEmpty() || temp_->Fields(0).IsNull() ? 0 : temp_->Fields(0).AsInteger();
    temp_->Close();
    return n;
  };

  ConnexionQuotient::EnUneTransaction([&] {
    if (Collegien) {
      // Only passages that already carry the tranche in force are touched. Free ones stay free,
      // and those at the right price are not rewritten.
      const int t = GetTrancheCourante();
      const Money p = prix.value(t);
      executerListe(QStringLiteral("update passage p set p.montant = :P where p.MONTANT > 0 and p.montant <> :P2 and "
                                   "p.QUOTIENT_FAMILIAL = :T and p.QUOTIENT_FAMILIAL is not null and p.individu = :I") +
                        selection + ouverte,
                    liens({{"P", p}, {"P2", p}, {"T", t}}));
      temp_->Execute();
      return;
    }
    // With a base of 3.00 and tranches 1, 2 and 3 at 1.00, 2.00 and 3.50, the first one above the
    // base is 3: tranches 1 and 2 pay 3.00 and tranche 3 pays 3.50. If none is above the base, the
    // first is 0, the update for lower tranches finds nothing and the loop gives each tranche its
    // own price.
    if (!TQuotientfamilialParams::UseAideParPassage()) {
      const int premiere = entierLu(QStringLiteral("select min(id) as minid from quotient_familial where annee = ") +
                                        AnneeCouranteSQL + QStringLiteral(" and id <> 0 and montant_ticket > :B"));
      const int derniere = temp_->GetSQLInteger(QStringLiteral("select max(id) as maxid from quotient_familial where "
                                                               "annee = ") +
                                                AnneeCouranteSQL + QStringLiteral(" and montant_ticket >= 0 "));
      // Tranches below the first one priced above the base pay the base.
      executerListe(QStringLiteral("update passage p set p.montant = :P where p.MONTANT > 0 and p.QUOTIENT_FAMILIAL < :F "
                                   "and p.QUOTIENT_FAMILIAL is not null and p.individu = :I") +
                        selection + ouverte,
                    liens({{"P", base}, {"F", premiere}}));
      temp_->Execute();
      for (int n = premiere; n <= derniere; ++n) {
        // Tranche ids have gaps, such as from 10 to 100, and the loop counts through them.
        if (!prix.contains(n)) continue;
        executerListe(QStringLiteral("update passage p set p.montant = :P where p.MONTANT > 0 and p.QUOTIENT_FAMILIAL = :T "
                                     "and p.QUOTIENT_FAMILIAL is not null and p.individu = :I and p.service in (1,4)") +
                          selection + ouverte,
                      liens({{"P", prix.value(n)}, {"T", n}}));
        temp_->Execute();
      }
      return;
    }

    // The aid of each ticket meal is kept on its passage.
    const int limite = entierLu(QStringLiteral("select max(id) from quotient_familial where montant_ticket <= :B and annee = ") +
                                AnneeCouranteSQL);
    // With a base of 3.00, a tranche at 1.20 gives an aid of 1.80 and one at 3.40 gives none; the
    // aid does not go below 0.
    const auto aideDe = [&](Money s) { return s < base ? base - s : Money(); };
    // When working from a date, passages are still limited to his ticket wallets, but of whatever
    // quarter.
    const QString portefeuilleTicket =
        trimestreCourantSeul ? conditionPorteMonnaieTicket()
                             : QStringLiteral(" and p.PORTE_MONNAIE in (select pm.ID from PORTE_MONNAIE pm where "
                                              "pm.INDIVIDU = :I and pm.SERVICE = 1 and pm.SOUS_SERVICE = 2)");

    // Reservations: paid, accepted, with a tranche, and the passage that
    // consumed each one.
    struct Resa {
      int id, tranche;
      // Empty while no passage refers to the reservation.
      std::optional<int> consommee;
    };
    // Read to the end before any update, since the updates use temp_ too. A consumed reservation
    // is set to 0 below and so is not selected again by a later run; its meal is then handled with
    // the restaurant passages.
    std::vector<Resa> resas;
    executerListe(QStringLiteral("select p.ID, p.QUOTIENT_FAMILIAL, (select first 1 c.ID from PASSAGE c where "
                                 "c.RESERVATION = p.ID) as CONSOMMEE from PASSAGE p where p.individu = :I and "
                                 "p.service = 4 and p.montant > 0 and p.QUOTIENT_FAMILIAL > 0 and (p.REFUS = 0 or "
                                 "p.FORCED = 1)") +
                      portefeuilleTicket +
                      (trimestreCourantSeul ? QString() : QStringLiteral(" and p.DATE_REPAS_RESA >= :D")) +
                      ouverte,
                  liens({}));
    temp_->Open();
    for (temp_->First(); !temp_->Eof(); temp_->Next())
      resas.push_back({entier(*temp_, "ID").value_or(0), entier(*temp_, "QUOTIENT_FAMILIAL").value_or(0),
                       entier(*temp_, "CONSOMMEE")});
    temp_->Close();
    // The booking moment is kept from the first run on.
    const QString reservee = QStringLiteral(
        "DATE_DE_RESERVATION = coalesce(DATE_DE_RESERVATION, cast(JOUR as date) + cast(heure as time)), "
        "JOUR = date_repas_resa");
    // The booking moment is built from JOUR before JOUR becomes the meal's day. On a second run
    // JOUR is already the meal's day, and coalesce keeps it from replacing the moment noted first.
    for (const Resa& r : resas) {
      const Money s = prix.value(r.tranche);
      const Money aide = aideDe(s);
      if (!r.consommee) {
        executer(*temp_, QStringLiteral("update PASSAGE set ") + reservee + QStringLiteral(", montant = :S, aide = :A where id = :ID"),
                 {{"S", s}, {"A", r.tranche < limite ? aide : Money()}, {"ID", r.id}});
        continue;
      }
      // Once consumed, the reservation costs nothing and the meal carries price and aid; otherwise
      // the same meal would be charged twice.
      executer(*temp_, QStringLiteral("update PASSAGE set ") + reservee + QStringLiteral(", montant = 0 where id = :ID"),
               {{"ID", r.id}});
      // The meal that consumed it is re-priced only in the open period,
      // as every other passage is.
      if (r.tranche < limite)
        executer(*temp_, QStringLiteral("update PASSAGE p set p.AIDE = :A, p.montant = :B where p.id = :ID") + ouverte,
                 {{"A", aide}, {"B", base}, {"ID", *r.consommee}});
      else
        executer(*temp_, QStringLiteral("update PASSAGE p set p.AIDE = 0, p.montant = :S where p.id = :ID") + ouverte,
                 {{"S", s}, {"ID", *r.consommee}});
    }

    // Restaurant passages on his ticket wallet with a tranche.
    struct Repas {
      int id, tranche;
      Money montant;
      // Null means no aid was ever noted, which differs from an aid of 0.
      std::optional<Money> aide;
    };
    std::vector<Repas> repas;
    // Left out are meals at 0 with an aid already noted whose reservation still has an amount:
    // there the reservation is what is paid.
    executerListe(QStringLiteral("select p.ID, p.QUOTIENT_FAMILIAL, p.MONTANT, p.AIDE from PASSAGE p where "
                                 "p.individu = :I and p.service = 1 and (p.REFUS = 0 or p.FORCED = 1) and "
                                 "p.QUOTIENT_FAMILIAL > 0 and ((p.MONTANT > 0 or p.AIDE is null) or not exists (select 1 "
                                 "from PASSAGE r where r.ID = p.RESERVATION and r.MONTANT <> 0))") +
                      portefeuilleTicket +
                      (trimestreCourantSeul ? QString() : QStringLiteral(" and p.JOUR >= :D")) + ouverte,
                  liens({}));
    temp_->Open();
    for (temp_->First(); !temp_->Eof(); temp_->Next()) {
      const Field& a = temp_->FieldByName(QStringLiteral("AIDE"));
      repas.push_back({entier(*temp_, "ID").value_or(0), entier(*temp_, "QUOTIENT_FAMILIAL").value_or(0),
                       temp_->FieldByName(QStringLiteral("MONTANT")).AsMoney(),
                       a.IsNull() ? std::nullopt : std::optional<Money>(a.AsMoney())});
    }
    temp_->Close();
    for (const Repas& r : repas) {
      const Money s = prix.value(r.tranche);
      // The higher of the two prices is charged: at a base of 3.00, tranche price 1.20 gives 3.00
      // with 1.80 of aid, and 3.40 gives 3.40 with none.
      const Money montant = std::max(s, base);
      const Money aide = aideDe(s);
      // Skips rows already right. A null aid does not pass this test, so it gets written even when
      // it comes to 0.
      if (r.aide && *r.aide == aide && r.montant == montant) continue;
      executer(*temp_, QStringLiteral("update PASSAGE set AIDE = :A, montant = :M where id = :ID"),
               {{"A", aide}, {"M", montant}, {"ID", r.id}});
    }
  });
}

// Reads the current row of cds_, so the caller positions it first. A registration without a year
// leaves the year the caller has set.
void TdataModOgilIndiv::remplirDepuisInscription(TOGIlIndiv& o) {
  o.Id = entier(*cds_, "ID").value_or(0);
  o.Tranche = entier(*cds_, "QUOTIENT_FAMILIAL_ID").value_or(0);
  o.QfValeur = cds_->FieldByName(QStringLiteral("QF_VALEUR")).AsMoney();
  o.TypeJustQf = cds_->FieldByName(QStringLiteral("TYPE_JUST_QF")).AsString();
  o.Trimestre = entier(*cds_, "TRIMESTRE").value_or(0);
  o.Annee = entier(*cds_, "ANNEE").value_or(o.Annee);
  o.DateDebutTicket = date(*cds_, "DATE_DEBUT_TICKET");
}

// Looks the tranche up by o.Tranche, which must be filled before. With no row in the view, the
// designation stays empty and the amounts keep their defaults.
void TdataModOgilIndiv::remplirDepuisVue(TOGIlIndiv& o) {
  ouvrir(*temp_, QStringLiteral("select * from QUOTIENT_FAMILIAL_DISPLAY_AIDE where ID = :T"), {{"T", o.Tranche}});
  if (!temp_->IsEmpty()) {
    o.TrancheDesignation = temp_->FieldByName(QStringLiteral("DESIGNATION")).AsString();
    o.Montant = temp_->FieldByName(QStringLiteral("MONTANT")).AsMoney();
    o.MontantTicket = temp_->FieldByName(QStringLiteral("MONTANT_TICKET")).AsMoney();
    o.AideForfait = temp_->FieldByName(QStringLiteral("AIDE_FORFAIT")).AsMoney();
    o.AideTicket = temp_->FieldByName(QStringLiteral("AIDE_TICKET")).AsMoney();
  }
  temp_->Close();
}

TOGIlIndiv& TdataModOgilIndiv::GetOGIlIndiv(int individu, int trimestre) {
  // Replaces the object of the previous request, so a reference returned earlier is no longer
  // valid.
  ogil_ = std::make_unique<TOGIlIndiv>();
  TOGIlIndiv& o = *ogil_;
  o.Individu = individu;
  o.Annee = AnneeCourante;
  o.Trimestre = trimestre;
  ChargerIndividu(individu, false);
  const std::vector<Inscription> liste = inscriptions(*cds_);
  std::optional<Inscription> prise;
  // Asked for quarter 2, it looks for a registration of quarter 3. The list has the latest date
  // first within a quarter, so the first match is kept. In the last quarter this search is
  // skipped.
  if (TrimestreCourant != 3)
    for (const Inscription& i : liste)
      if (i.trimestre == trimestre + 1) {
        prise = i;
        break;
      }
  // Otherwise the latest ticket start date wins. The strict comparison leaves the first row in
  // place when none is dated, which is one of the latest quarter.
  if (!prise)
    for (const Inscription& i : liste)
      if (!prise || i.debutTicket > prise->debutTicket) prise = i;
  if (prise) {
    cds_->Locate(QStringLiteral("ID"), prise->id);
    remplirDepuisInscription(o);
  } else {
    o.Tranche = trancheIndividu();
  }
  remplirDepuisVue(o);
  return o;
}

TOGIlIndiv& TdataModOgilIndiv::GetOGIlIndivAnneeSuivante(int individu) {
  ogil_ = std::make_unique<TOGIlIndiv>();
  TOGIlIndiv& o = *ogil_;
  o.Individu = individu;
  o.Annee = AnneeCourante + 1;
  o.Trimestre = 1;
  ChargerIndividu(individu, true);
  // Without a registration for next year, the object goes back with Id 0 and no tranche or
  // amounts; unlike GetOGIlIndiv, his own tranche is not used.
  if (cds_->IsEmpty()) return o;
  cds_->First();
  remplirDepuisInscription(o);
  remplirDepuisVue(o);
  return o;
}
