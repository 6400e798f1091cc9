/*
 * Holds the state behind a dialog that splits an individual's current quarter into up to three
 * regime periods, prices them and stores them. Charger comes first, since it reads the quarter and
 * year that the pricing and the queries use. ChoisirRegime and ChangerJours then update a period
 * and have its amount worked out by the shared monnaie_ object, whose result fields are copied
 * right after each call. Valider checks the periods and writes them with the individual's regime
 * in one guarded block; Precedents reads the earlier quarters.
 */
#include "banking/reconstatation_edition.h"
#include "app/session/droits_actions.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"

namespace {
using Valeurs = std::initializer_list<std::pair<const char*, QVariant>>;

// A missing column and a null both read as 0, which the rest of the code takes as no regime or no
// row.
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(S(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
// The dataset is reused from query to query, so it is closed before its text changes, and the
// values are set after the text that names them.
void preparer(TZylClientDataSet& ds, const QString& sql, Valeurs v) {
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, valeur] : v) ds.Params().ParamByName(QString::fromLatin1(nom)).SetValue(valeur);
}
void ouvrir(TZylClientDataSet& ds, const QString& sql, Valeurs v) {
  preparer(ds, sql, v);
  ds.Open();
}
void executer(TZylClientDataSet& ds, const QString& sql, Valeurs v) {
  preparer(ds, sql, v);
  ds.Execute();
  ds.Close();
}
// Counterpart of `entier`: 0, no regime in memory, goes back to the base as null.
QVariant regimeOuNull(int r) { return r > 0 ? QVariant(r) : QVariant(); }
}  // namespace

QString TReconstatationEdition::TPeriode::TexteTarif() const {
  // Flat rates of different day counts have no common one to show.
  if (JoursTrimestre <= 0) return MontantToStr(Tarif) + S("€");
  return MontantToStr(Tarif) + S("€ / ") + QString::number(JoursTrimestre) + S(" jours");
}

QString TReconstatationEdition::TPeriode::TexteMontant() const { return MontantToStr(Montant) + S(" €"); }

TReconstatationEdition::TReconstatationEdition(TCDMMonnaie& monnaie, int individu)
    : Individu(individu), monnaie_(monnaie) {}

// The order of the queries matters: the quarter and year read first are the key of the period row
// read last.
void TReconstatationEdition::Charger() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select TRIMESTRECOURANT, ANNEECOURANTE from PARAMETRES_GENERAUX"));
  Trimestre = entier(ds, "TRIMESTRECOURANT");
  Annee = entier(ds, "ANNEECOURANTE");
  ouvrir(ds, S("select NOM, PRENOM, BADGE, REGIME, REGIME_NEXT_TRIMESTRE from INDIVIDU where ID = :ID"),
         {{"ID", Individu}});
  if (!ds.IsEmpty()) {
    Nom = ds.FieldByName(S("NOM")).AsString();
    Prenom = ds.FieldByName(S("PRENOM")).AsString();
    Badge = entier(ds, "BADGE");
    RegimeIndividu = entier(ds, "REGIME");
    RegimeSuivant = entier(ds, "REGIME_NEXT_TRIMESTRE");
  }
  ouvrir(ds,
         S("select * from RECONSTATATION where INDIVIDU = :INDIVIDU and TRIMESTRE = :TRIMESTRE and ANNEE = :ANNEE"),
         {{"INDIVIDU", Individu}, {"TRIMESTRE", Trimestre}, {"ANNEE", Annee}});
  // Clears what an earlier load or the user left, so that a quarter without a row does not keep
  // old periods.
  Periodes = {};
  if (ds.IsEmpty()) {
    Id = 0;
    // With no stored row the quarter starts as one period under the individual's present regime.
    // The Id of 0 tells Valider to look for a row or create one.
    Periodes[0].Regime = RegimeIndividu;
  } else {
    Id = entier(ds, "ID");
    for (int n = 1; n <= 3; ++n) {
      Periodes[n - 1].Regime = entier(ds, QStringLiteral("REGIME%1").arg(n).toLatin1().constData());
      const Field* j = ds.FindField(QStringLiteral("JOUR%1").arg(n));
      // Null days give an empty text, which ChoisirRegime can fill with the quarter's count; a
      // stored 0 gives "0" and is kept.
      Periodes[n - 1].JoursTexte = j && !j->IsNull() ? QString::number(j->AsInteger()) : QString();
    }
  }
  ds.Close();
  // Period 1 as if chosen, the later ones when they have a regime and days.
  DernierePeriode = 1;
  // Passing false for `clic` keeps the stored days; true would replace them with the whole
  // quarter's count.
  ChoisirRegime(1, Periodes[0].Regime, false);
  // Periods are taken in ascending order, as choosing one deactivates the one before it. A later
  // period with a regime but no days above 0 is not priced here.
  for (int n = 2; n <= 3; ++n)
    if (Periodes[n - 1].Regime > 0 && Periodes[n - 1].JoursTexte.toInt() > 0) ChoisirRegime(n, Periodes[n - 1].Regime, false);
    else if (Periodes[n - 1].Regime <= 0) Periodes[n - 1].Saisie = false;
}

// Sets a period's regime and refreshes its rate, days and amount. The periods form a chain:
// choosing a regime for period 2 or 3 deactivates the previous one, and removing it makes that one
// active again, so changes are made from the end.
void TReconstatationEdition::ChoisirRegime(int n, int regime, bool clic) {
  TPeriode& p = Periode(n);
  p.Regime = regime;
  if (regime <= 0) {
    p.Saisie = false;
    p.JoursTexte.clear();
    p.Montant = Money();
    p.TarifExiste = false;
    if (n > 1) Periode(n - 1).Active = true;
    return;
  }
  if (n == 1) DernierePeriode = std::max(DernierePeriode, 1);
  else {
    Periode(n - 1).Active = false;
    DernierePeriode = std::max(DernierePeriode, n);
  }
  // Called with 0 days to get the rate and the quarter's day count. The fields are copied at once
  // because `calculer` calls the same object again with the typed days.
  monnaie_.CalculTarifForfait(Individu, Trimestre, false, 0, regime);
  p.TarifExiste = monnaie_.CTFTrouve;
  p.Tarif = monnaie_.CTFTarif;
  p.JoursTrimestre = monnaie_.CTFJoursCommun;
  if (!p.TarifExiste) {
    // Without a rate the period keeps its regime but takes no days and counts for nothing in the
    // total.
    p.Saisie = false;
    p.Tarif = Money();
    p.Montant = Money();
    return;
  }
  p.Saisie = true;
  // Flat rates of different day counts (-1) have no count to offer: the days are typed.
  if (clic || p.JoursTexte.trimmed().isEmpty())
    p.JoursTexte = p.JoursTrimestre > 0 ? QString::number(p.JoursTrimestre) : QString();
  calculer(n);
}

void TReconstatationEdition::ChangerJours(int n, const QString& texte) {
  Periode(n).JoursTexte = texte;
  calculer(n);
}

// Works out the amount from the days as typed. Empty text, "0", a negative number or text such as
// "12x" shows the full rate, while "45" asks monnaie_ for the amount of 45 days. Without a regime
// or a rate it leaves the amount ChoisirRegime set.
void TReconstatationEdition::calculer(int n) {
  TPeriode& p = Periode(n);
  if (p.Regime <= 0 || !p.TarifExiste) return;
  const QString t = p.JoursTexte.trimmed();
  if (t.isEmpty() || t == S("0")) {
    p.Montant = p.Tarif;
    return;
  }
  bool ok = false;
  const int jours = t.toInt(&ok);
  if (!ok || jours <= 0) {
    p.Montant = p.Tarif;
    return;
  }
  monnaie_.CalculTarifForfait(Individu, Trimestre, false, jours, p.Regime);
  p.Montant = monnaie_.CTFMontant;
}

// A regime without a rate does not hide the total; only a period that has a rate but is not open
// for entry does.
bool TReconstatationEdition::CumulVisible() const {
  for (const TPeriode& p : Periodes)
    if (p.Regime > 0 && p.TarifExiste && !p.Saisie) return false;
  return true;
}

Money TReconstatationEdition::Cumul() const {
  Money total;
  for (const TPeriode& p : Periodes)
    if (p.Regime > 0 && p.Saisie) total += p.Montant;
  return total;
}

// Returns false after a message when the entry is refused, with nothing written. A missing
// connection raises an error instead. `change` may be null; it becomes true only when the
// individual's regime was changed and committed.
bool TReconstatationEdition::Valider(bool* change) {
  if (change) *change = false;
  // The individual's regime and its quarter's periods: his file's change right.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // The last period with a regime decides what the individual ends the quarter with: regimes 4, 7
  // and none give `dernier` = 2 and a final regime of 7.
  const int dernier = Periodes[2].Regime > 0 ? 3 : (Periodes[1].Regime > 0 ? 2 : 1);
  if (Periodes[2].Regime > 0 && Periodes[1].Regime <= 0) {
    AfficheMessage(S("Régime 2 non renseigné"));
    return false;
  }
  // A period is charged on its stored days (none or 0: nothing, fewer than 0:
  // a credit), while the dialog shows the whole quarter's tariff for a text it
  // cannot read as days: only a whole number of days above 0 is stored.
  for (int n = 1; n <= 3; ++n) {
    const TPeriode& p = Periode(n);
    // Periods without a regime or a rate have no days to enter, so they must not block the
    // validation.
    if (p.Regime <= 0 || !p.Saisie || !p.TarifExiste) continue;
    bool ok = false;
    const int j = p.JoursTexte.trimmed().toInt(&ok);
    if (!ok || j <= 0) {
      AfficheMessage(S("Période ") + QString::number(n) +
                     S(" : le nombre de jours de présence doit être un nombre entier supérieur à 0."));
      return false;
    }
  }
  const int final = Periodes[dernier - 1].Regime;
  SqlConnection* connexion = GlobalSQLConnection();
  if (!connexion) throw Error(S("la base n'est pas connectée"));
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Days go in as null when the period has no regime or its text is not a number, which can still
  // happen for a period the check above skipped.
  auto jours = [this](int n) -> QVariant {
    const TPeriode& p = Periode(n);
    bool ok = false;
    const int j = p.JoursTexte.trimmed().toInt(&ok);
    return p.Regime > 0 && ok ? QVariant(j) : QVariant();
  };
  // Works on a copy: if a write throws, Id still holds the value from before the attempt.
  int id = Id;
  const bool regimeChange = final != RegimeIndividu;
  {
    WriteGuard guard(*connexion);
    // A final regime of 0 means that none of the three periods has one, since a regime in period 2
    // or 3 would have been picked first. The quarter's row then has no reason to stay.
    if (final <= 0) {
      if (id > 0) executer(ds, S("delete from RECONSTATATION where ID = :ID"), {{"ID", id}});
      id = 0;
    } else {
      // One row per individual and quarter: one another window stored
      // since this one read none is his.
      if (id <= 0) {
        ouvrir(ds,
               S("select first 1 ID from RECONSTATATION where INDIVIDU = :INDIVIDU and ANNEE = :ANNEE"
                 " and TRIMESTRE = :TRIMESTRE order by ID"),
               {{"INDIVIDU", Individu}, {"ANNEE", Annee}, {"TRIMESTRE", Trimestre}});
        id = ds.IsEmpty() ? 0 : ds.Fields(0).AsInteger();
        ds.Close();
      }
      if (id <= 0) {
        // The new row gets only its keys; the update that follows fills in the periods for new and
        // existing rows alike.
        id = Identifiers::GetNewId(ds, S("RECONSTATATION")).toInt();
        executer(ds,
                 S("insert into RECONSTATATION (ID, INDIVIDU, ANNEE, TRIMESTRE) values (:ID, :INDIVIDU, :ANNEE, "
                   ":TRIMESTRE)"),
                 {{"ID", id}, {"INDIVIDU", Individu}, {"ANNEE", Annee}, {"TRIMESTRE", Trimestre}});
      }
      executer(ds,
               S("update RECONSTATATION set INDIVIDU = :INDIVIDU, ANNEE = :ANNEE, TRIMESTRE = :TRIMESTRE, "
                 "REGIME1 = :R1, JOUR1 = :J1, REGIME2 = :R2, JOUR2 = :J2, REGIME3 = :R3, JOUR3 = :J3 where ID = :ID"),
               {{"INDIVIDU", Individu},
                {"ANNEE", Annee},
                {"TRIMESTRE", Trimestre},
                {"R1", regimeOuNull(Periodes[0].Regime)},
                {"J1", jours(1)},
                {"R2", regimeOuNull(Periodes[1].Regime)},
                {"J2", jours(2)},
                {"R3", regimeOuNull(Periodes[2].Regime)},
                {"J3", jours(3)},
                {"ID", id}});
    }
    // The date in INDIVIDU.RECONSTATATION moves only with an actual change of regime, so editing
    // days alone leaves it as it was.
    if (regimeChange)
      executer(ds, S("update INDIVIDU set REGIME = :REGIME, RECONSTATATION = :JOUR where ID = :ID"),
               {{"REGIME", regimeOuNull(final)}, {"JOUR", DateToStrVide(DateTime::today())}, {"ID", Individu}});
    // Written on every validation, changed or not; no next regime is stored as null.
    executer(ds, S("update INDIVIDU set REGIME_NEXT_TRIMESTRE = :REGIME where ID = :ID"),
             {{"REGIME", regimeOuNull(RegimeSuivant)}, {"ID", Individu}});
    guard.commit();
  }
  // Memory follows the base only after the commit. With RegimeIndividu updated, validating again
  // without a new choice reports no change.
  Id = id;
  if (regimeChange) RegimeIndividu = final;
  if (change) *change = regimeChange;
  return true;
}

// Lists the individual's earlier quarters of the same year that have at least one regime, so the
// first quarter gives an empty list. The left joins keep a row whose second or third regime is
// empty.
QList<TReconstatationEdition::TLignePrecedente> TReconstatationEdition::Precedents() const {
  QList<TLignePrecedente> lignes;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ouvrir(ds,
         S(" select trimestre, R1.designation as regime1_str, R2.designation as regime2_str , R3.designation as "
           "regime3_str,  JOUR1, JOUR2, JOUR3,  MONTANT1, MONTANT2, MONTANT3, MONTANT_TOTAL  from RECONSTATATION R  "
           " left join REGIME R1 on R.regime1 = R1.id   left join REGIME R2 on R.regime2 = R2.id  left join REGIME R3 "
           "on R.regime3 = R3.id  where Individu = :INDIVIDU and (regime1 is not null or regime2 is not null or "
           "regime3 is not null)  and trimestre < :TRIMESTRE and annee = :ANNEE order by trimestre"),
         {{"INDIVIDU", Individu}, {"TRIMESTRE", Trimestre}, {"ANNEE", Annee}});
  // A null, or a number of 0, is not shown.
  auto valeur = [&ds](const QString& nom) -> QVariant {
    const Field* f = ds.FindField(nom);
    if (!f || f->IsNull()) return {};
    const QVariant v = f->Value();
    // The conversion test comes first so that values that are not amounts pass through as they
    // are.
    if (v.canConvert<Money>() && v.value<Money>().isZero()) return {};
    return v;
  };
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TLignePrecedente l;
    l.Trimestre = entier(ds, "TRIMESTRE");
    for (int n = 1; n <= 3; ++n) {
      l.Regimes[n - 1] = ds.FieldByName(QStringLiteral("REGIME%1_STR").arg(n)).AsString();
      const Field& j = ds.FieldByName(QStringLiteral("JOUR%1").arg(n));
      // 0 days become an empty value too, so a cell shows either a real count or nothing.
      l.Jours[n - 1] = j.IsNull() || j.AsInteger() == 0 ? QVariant() : QVariant(j.AsInteger());
      l.Montants[n - 1] = valeur(QStringLiteral("MONTANT%1").arg(n));
    }
    l.Total = valeur(S("MONTANT_TOTAL"));
    lignes << l;
  }
  ds.Close();
  return lignes;
}

// The earlier quarters are optional: if the setting cannot be read they are left out, and the
// dialog can still open.
bool TReconstatationEdition::AfficherPrecedents() {
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    return ds.GetSQLInteger(S("select REGIMESRECONSTATEAFFICHER from MODULE_OPTIONS")) == 1;
  } catch (const std::exception&) {
    return false;
  }
}

// Both heights use the same three cases: no line, one line, and two or more. From the second line
// on the size stays fixed, so 2 and 10 lines both give 536 here and 228 below.
int TReconstatationEdition::HauteurDialogue(int lignes) { return lignes <= 0 ? 308 : (lignes == 1 ? 454 : 536); }
int TReconstatationEdition::HauteurPrecedents(int lignes) { return lignes <= 0 ? 0 : (lignes == 1 ? 128 : 228); }
