/*
 * Computes one row of forfait, scholarship and aid figures per selected individual for the current
 * quarter, and keeps the rows in R_DROITS_CONSTATES_NEW under the workstation's name. Calculer
 * selects the individuals, has CalculerLigne turn the balance engine's results into a map of
 * columns, then replaces the workstation's rows in one transaction. The report and totals
 * statements read them back, beside the rows kept under '<Saved>'. Valider moves the workstation's
 * rows to '<Saved>' and Supprimer drops them, so both act on what Calculer last wrote. The
 * Reconstatation functions stand apart and read the RECONSTATATION records directly.
 */
#include "reports/finance/droits_constates_zyl.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_aide.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/workstation.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
Money cent(Money m) { return m.round(2, RoundingMode::HalfEven); }
// Every amount stored in a row passes through here, so the table holds cents and two computations
// of the same figure compare equal.
QVariant M(Money m) { return QVariant::fromValue(cent(m)); }

// An empty list gives an empty text, and "in ()" is not valid SQL, so callers test for emptiness
// first.
QString listeIds(const QList<int>& ids) {
  QStringList l;
  for (int id : ids) l << QString::number(id);
  return l.join(QLatin1Char(','));
}
// The list's condition on a field: its ids, or "is null" when only "Aucun" is checked.
QString conditionIds(const QString& champ, const QList<int>& ids) {
  return ids.isEmpty() ? champ + S(" is null") : champ + S(" in (") + listeIds(ids) + S(")");
}
// Returns the condition without its field, starting with a blank, so that one text can follow
// three column names. The labels are quoted because, unlike ids, they are free text.
QString conditionLibelles(const QStringList& libelles) {
  if (libelles.isEmpty()) return S(" is null");
  QStringList l;
  for (const QString& t : libelles) l << QuotedStr(t);
  return S(" in (") + l.join(QLatin1Char(',')) + S(")");
}
// Joins conditions with " and ". A blank condition is skipped, and a text made of blanks alone
// counts as empty, so the result never starts with a stray "and".
void ajouter(QString& w, const QString& condition) {
  if (condition.trimmed().isEmpty()) return;
  if (!w.trimmed().isEmpty()) w += S(" and ");
  w += condition;
}
// Both period texts begin and end with a blank because they are placed directly between an "=" and
// the next keyword.
const char* const kPeriodeTrimestre =
    " (select first 1 TRIMESTRECOURANT from PARAMETRES_GENERAUX) ";
const char* const kPeriodeAnnee = " (select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX) ";
}  // namespace

namespace DroitsConstatesZyl {
// The list serves twice: RequeteEtat compares the saved and new rows on these columns, and
// ColonnesNulles starts from them. A column added here therefore changes which rows are shown as
// different and also which are deleted as empty.
QStringList ColonnesComparees() {
  return {S("RG1_MONTANT_BRUT"),         S("RG2_MONTANT_BRUT"),      S("RG3_MONTANT_BRUT"),
          S("RG1_REMISE_ORDRE"),         S("RG2_REMISE_ORDRE"),      S("RG3_REMISE_ORDRE"),
          S("REMISE_ORDRE_SANS_REGIME"), S("BN_MONTANT"),            S("PRINCIPE_MONTANT"),
          S("QUALIFICATION_MONTANT"),    S("EQUIPEMENT_MONTANT"),    S("ENTREE_MONTANT"),
          S("MERITE_MONTANT"),           S("INTERNAT_MONTANT"),      S("AUTRES_BOURSES_NON_DEDUCTIBLE"),
          S("AUTRES_BOURSES_DEDUCTIBLE"), S("AIDES")};
}
// The columns that must all be zero for Calculer to drop a row: the compared ones plus the
// deductions, balances and payments.
QStringList ColonnesNulles() {
  QStringList l = ColonnesComparees();
  l << S("DEDUIT_FORFAIT") << S("DEDUIT_TICKET") << S("DEDUIT_FRAIS") << S("SOLDE_FORFAIT")
    << S("SOLDE_FORFAIT_ANTERIEUR") << S("DEJA_PAYE") << S("A_VERSER") << S("DU_FAMILLE");
  return l;
}
// The year given is the one in which the school year starts: quarter 1 of 2024 reads "1° Trimestre
// 2024 - 2025".
QString GetLibelleTrimestre(int trimestre, int annee) {
  return QString::number(trimestre) + S("° Trimestre ") + QString::number(annee) + S(" - ") + QString::number(annee + 1);
}
}  // namespace DroitsConstatesZyl

using namespace DroitsConstatesZyl;

// The workstation's name is the key of its rows in the table. An empty one is replaced by the
// computer's name, so two stations given the same name would share and overwrite one set of rows.
TDroitsConstatesZyl::TDroitsConstatesZyl(Attachment& att, const QString& poste)
    : Poste(poste.isEmpty() ? GetNomOrdinateur() : poste), att_(att), moteur_(std::make_unique<TCalculSoldes>()) {
  // The engine's modules are created before BourseDM() is used on the next lines.
  moteur_->CreerModules();
  // Set before any individual is computed, so that it holds for the whole run.
  moteur_->BourseDM()->CreerBourseIndivManquante = false;
  // Some databases lack this column. The flag guards each place that writes, selects or sorts on
  // it, since naming a missing column would make the whole statement fail.
  RegimeSelectUtilisable = ColonneExiste(att_, Table, S("REGIME_SELECT"));
  UseEchelon = moteur_->BourseDM()->UseEchelon();
  Transaction tr(att_, Isolation::ReadOnly);
  // The period is read once for the object's life, whereas RequeteIndividus looks it up again in
  // the parameters whenever it runs.
  Trimestre = selectValue(tr, S("select first 1 TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toInt();
  Annee = selectValue(tr, S("select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
  // The designations are kept in memory so that CalculerLigne can name a régime without a query
  // per individual. A régime added afterwards is unknown to this object and gives an empty name.
  Statement s(tr, S("select ID, DESIGNATION from REGIME"));
  s.open();
  while (s.next()) regimes_.insert(s.value(0).toInt(), s.value(1).toString());
  s.close();
  tr.commit();
}

// Defined here because destroying the unique_ptr needs the complete TCalculSoldes type, which this
// file includes.
TDroitsConstatesZyl::~TDroitsConstatesZyl() = default;

// Builds the conditions without the word "where". Variant 0 is meant for a statement that joins
// RECONSTATATION, the other for one that reads the computed rows as RDC1; mixing them up would
// name a table absent from the statement.
QString TDroitsConstatesZyl::GetRequestWhere(const TSelectionDroitsConstates& sel, bool sansBlanc, int variante) {
  QString w = sansBlanc ? QString() : S(" ");
  // Individuals chosen by name override everything else: the establishment, division, status and
  // régime filters are ignored.
  if (!sel.Individus.isEmpty()) {
    ajouter(w, S("INDIVIDU.id in (") + listeIds(sel.Individus) + S(")"));
    return w;
  }
  ajouter(w, sel.Etablissements);
  ajouter(w, sel.Divisions);
  ajouter(w, sel.Statuts);
  if (sel.RegimesFiltrent) {
    // An individual is kept when his current régime is selected or when one of his three
    // reconstated periods is, so a pupil who changed régime during the quarter is still found
    // under the old one.
    if (variante == 0) {
      ajouter(w, S(" (") + conditionIds(S("INDIVIDU.regime"), sel.Regimes) + S(" or ") +
                     conditionIds(S("RECONSTATATION.regime1"), sel.Regimes) + S(" or ") +
                     conditionIds(S("RECONSTATATION.regime2"), sel.Regimes) + S(" or ") +
                     conditionIds(S("RECONSTATATION.regime3"), sel.Regimes) + S(") "));
    } else {
      // The computed rows hold the periods' régimes as designations, not ids, so they are compared
      // with the labels. The current régime still comes from INDIVIDU and is compared by id.
      const QString c = conditionLibelles(sel.RegimesLibelles);
      ajouter(w, S(" (") + conditionIds(S("INDIVIDU.regime"), sel.Regimes) + S(" or (RDC1.REGIME1 ") + c +
                     S(") or (RDC1.REGIME2 ") + c + S(") or (RDC1.REGIME3 ") + c + S("))"));
    }
  }
  return w;
}

// Keeps whoever may have something to show: a forfait régime now or in a reconstated period, an
// active scholarship line (with an amount for codes up to 7, even without one from 8), a non-zero
// forfait purse for the quarter, or a right in the scholarship record. Those who end up with
// nothing but zeros are deleted later by Calculer.
QString TDroitsConstatesZyl::RequeteIndividus(const TSelectionDroitsConstates& sel) const {
  const QString t = S(kPeriodeTrimestre), a = S(kPeriodeAnnee);
  // The quarter and year of RECONSTATATION are tested in the join and not in the "where", so an
  // individual without such a record stays in the list.
  QString sql =
      S("select INDIVIDU.ID, INDIVIDU.NOM, INDIVIDU.PRENOM, INDIVIDU.BADGE, DIVISION.DESIGNATION as DIVISION,"
        " REGIME.DESIGNATION as REGIME_COURANT, INDIVIDU.REGIME as REGIMEID from INDIVIDU"
        " left join DIVISION on DIVISION.ID = INDIVIDU.DIVISION left join REGIME on REGIME.ID = INDIVIDU.REGIME"
        " left join BOURSE_INDIV BI on BI.INDIVIDU = INDIVIDU.ID and") +
      SQLBourseIndivRetenue(S("BI")) +  // his scholarship record, one: one row per individual
      S(" left join RECONSTATATION on RECONSTATATION.INDIVIDU = INDIVIDU.ID and RECONSTATATION.TRIMESTRE =") +
      t + S("and RECONSTATATION.ANNEE =") + a +
      S("where (REGIME.FORFAIT = 1"
        " or exists(select 1 from REGIME rr where rr.FORFAIT = 1 and rr.ID in (RECONSTATATION.REGIME1,"
        " RECONSTATATION.REGIME2, RECONSTATATION.REGIME3))"
        " or exists(select 1 from BOURSES b where b.INDIVIDU = INDIVIDU.ID and b.ACTIF = 1"
        " and ((b.BOURSE <= 7 and b.MONTANT <> 0) or b.BOURSE >= 8))"
        " or exists(select 1 from PORTE_MONNAIE pm where pm.INDIVIDU = INDIVIDU.ID and pm.SERVICE = 1"
        " and pm.SOUS_SERVICE = 1 and pm.TRIMESTRE =") +
      t + S("and pm.ANNEE =") + a +
      S("and (coalesce(pm.SOLDE_ANTERIEUR, 0) <> 0 or coalesce(pm.PAYE, 0) <> 0 or coalesce(pm.BOURSES, 0) <> 0"
        " or coalesce(pm.AIDES, 0) <> 0))"
        " or BI.PART > 0 or BI.TAUX > 0") +
      (UseEchelon ? S(" or BI.ECHELON > 0") : QString()) + S(" or BI.REMISE_PRINCIPE > 0)");
  // The tests above are enclosed in one pair of parentheses, so this "and" applies to all of them
  // and not just to the last "or".
  const QString w = GetRequestWhere(sel, true, 0);
  if (!w.trimmed().isEmpty()) sql += S(" and ") + w;
  return sql + S(" order by INDIVIDU.ID");
}

namespace {
// SommeBourses: the line of the kind and, with the reminders option, those
// of its two reminders; each the first line of its code, when active. The
// paid flag of the last line found.
struct TSomme {
  Money Montant;
  bool Trouvee = false;
  bool Paye = false;
  // Taken from the kind's own line and never from a reminder; 0 sends CalculerLigne to the
  // scholarship record instead.
  int TypePrimeEntree = 0;
};
// Adds up to three lines into one amount. A kind of 100.00 with an active first-quarter reminder
// of 20.00 gives 120.00 when the option is on, and 100.00 when it is off.
TSomme SommeBourses(TBourseDM& b, int kind) {
  TSomme s;
  QList<int> codes;
  if (b.RappelAutoT1)
    codes << TRappelBourses::GetCodeRappel(kind, TRappelBourses::TypeRappelT1())
          << TRappelBourses::GetCodeRappel(kind, TRappelBourses::TypeRappelT2());
  // The kind comes after its reminders on purpose: the paid flag is overwritten at each line
  // found, so the kind's own flag wins when its line is active and a reminder's serves otherwise.
  codes << kind;
  for (int code : codes) {
    const TBourseDM::TLigne* l = b.TrouverLigne(code);
    // A missing or inactive line leaves the amount and the flags untouched.
    if (l == nullptr || !l->Actif) continue;
    s.Montant += l->ParamMontant;
    s.Trouvee = true;
    s.Paye = l->Paye;
    if (code == kind) s.TypePrimeEntree = l->TypePrimeEntree;
  }
  return s;
}
// A scholarship already paid is not deductible, hence "0" for paid and "1" for unpaid, as text.
QString deductible(const TSomme& s) { return s.Paye ? S("0") : S("1"); }
}  // namespace

// Returns only the columns that apply to the individual; an absent key is left out of the insert
// and so stays at the column's default. The period columns depend on the régimes ticked, while the
// scholarship, aid and balance columns are filled only when the current régime is ticked.
QVariantMap TDroitsConstatesZyl::CalculerLigne(int individu, const TSelectionDroitsConstates& sel, int regimeCourant) {
  // Must come first: the purses, scholarship lines and ventilation read below are the engine's
  // state for the last individual computed. The references taken next are valid for this
  // individual alone.
  moteur_->CalculSoldeIndividu(individu, false);
  TCDMMonnaie& monnaie = *moteur_->CDMMonnaie();
  TBourseDM& b = *moteur_->BourseDM();
  TPorteMonnaieForfait& f = *moteur_->GetPorteMonnaieForfait();
  // Kept ahead of the reads of RemiseOrdre and of the periods' own orders, which both appear
  // below.
  monnaie.LoadRemisesOrdreForfait(f);
  // A negative régime means that the caller does not know it, and it is then read from INDIVIDU.
  // Calculer passes the value from its own list, where a null has become 0, and so avoids a query
  // per individual.
  if (regimeCourant < 0) {
    Transaction tr(att_, Isolation::ReadOnly);
    regimeCourant = selectValue(tr, S("select REGIME from INDIVIDU where ID = ?"), {individu}).toInt();
    tr.commit();
  }
  const bool courantCoche = sel.RegimeCoche(regimeCourant);
  const QString designationCourant = regimes_.value(regimeCourant);
  QVariantMap r;
  // The total of the orders on the forfait, from which both branches subtract what they assign to
  // a régime.
  const Money totalRO = cent(f.RemiseOrdre);
  if (f.HasReconstatation()) {
    int retenu = 0;
    // Only the ticked régimes are written. A ticked period without data still gets its columns,
    // with zeros, and régime 0 leaves a null name.
    for (int n = 1; n <= 3; ++n) {
      const int regime = f.Reconstatations.GetRegime(n);
      if (!sel.RegimeCoche(regime)) continue;
      const TReconstatation* p = std::as_const(f.Reconstatations).GetPeriode(n);
      const QString k = QString::number(n);
      r.insert(S("REGIME") + k, regime != 0 ? QVariant(regimes_.value(regime)) : QVariant());
      r.insert(S("RG") + k + S("_JOURS_BRUT"), p ? p->Jours : 0);
      r.insert(S("RG") + k + S("_MONTANT_BRUT"), M(p ? p->Montant : Money()));
      r.insert(S("RG") + k + S("_JOURS_REMISE_ORDRE"), p ? p->GetJoursRemisesOrdre() : 0);
      r.insert(S("RG") + k + S("_REMISE_ORDRE"), M(p ? p->GetMontantRemisesOrdre() : Money()));
      // The last ticked period with a positive amount wins; it names the row when the current
      // régime is not ticked.
      if (p && p->Montant > Money()) retenu = regime;
    }
    // What the periods do not account for: orders of 30.00 in all with 22.00 in the periods leave
    // 8.00 here, so the report's total still adds up.
    r.insert(S("REMISE_ORDRE_SANS_REGIME"), M(totalRO - f.Reconstatations.GetTotalRemisesOrdre()));
    // The current régime names the row when it is ticked, otherwise the last period retained does.
    // With neither, the column is left out. The name is cut to 20 characters.
    if (RegimeSelectUtilisable) {
      if (courantCoche)
        r.insert(S("REGIME_SELECT"), designationCourant.left(20));
      else if (retenu != 0)
        r.insert(S("REGIME_SELECT"), regimes_.value(retenu).left(20));
    }
  } else {
    // Without reconstated periods the current régime is the only one there is, so it names the row
    // whether or not it is ticked.
    if (RegimeSelectUtilisable) r.insert(S("REGIME_SELECT"), designationCourant.left(20));
    Transaction tr(att_, Isolation::ReadOnly);
    Statement s(tr, S("select REGIME, JOURS_BRUT, MONTANT_BRUT, JOURS_REMISE_ORDRE, MONTANT_REMISE_ORDRE"
                      " from RDC_GET_INFO_CURRENT_REGIME(?)"));
    s.setParam(0, individu);
    s.open();
    // When the procedure returns no row, none of these columns is written, not even the orders
    // without régime.
    if (s.next()) {
      const Money ro = s.isNull(4) ? Money() : cent(s.value(4).value<Money>());
      r.insert(S("REGIME1"), s.value(0));
      r.insert(S("RG1_JOURS_BRUT"), s.value(1));
      r.insert(S("RG1_MONTANT_BRUT"), M(s.isNull(2) ? Money() : s.value(2).value<Money>()));
      r.insert(S("RG1_JOURS_REMISE_ORDRE"), s.value(3));
      r.insert(S("RG1_REMISE_ORDRE"), M(ro));
      // As for the reconstated periods, the part of the orders outside the régime goes to its own
      // column.
      r.insert(S("REMISE_ORDRE_SANS_REGIME"), M(totalRO - ro));
    }
    s.close();
    tr.commit();
    // Must follow the procedure's row, because inserting under the same key replaces its days and
    // gross amount with those of the quotient tariff. The orders read above are kept.
    if (f.TarifQuotient) {
      r.insert(S("RG1_JOURS_BRUT"), monnaie.QuotientAide ? monnaie.QuotientAide->GetNbJoursForfait() : 0);
      r.insert(S("RG1_MONTANT_BRUT"), M(f.GetMontant()));
    }
  }
  // These figures belong to the individual and not to a period, so they appear only under his
  // current régime. Otherwise someone selected through an earlier period would bring his whole
  // balance into the totals.
  if (courantCoche) {
    const TBourseDM::TBourseIndivValeurs& bi = b.BourseIndiv;
    for (int kind = 1; kind <= 7; ++kind) {
      const TSomme s = SommeBourses(b, kind);
      // A kind without a positive sum writes nothing at all, so its parts, rate or class stay
      // empty along with its amount.
      if (!(s.Montant > Money())) continue;
      switch (kind) {
        case 1:
          r.insert(S("BN_PART"), bi.Part);
          r.insert(S("BN_JOURS"), bi.Jours);
          r.insert(S("BN_MONTANT"), M(s.Montant));
          r.insert(S("BN_TAUX"), bi.Taux);
          r.insert(S("BN_CYCLE"), bi.Cycle);
          if (UseEchelon) r.insert(S("ECHELON"), bi.Echelon);
          break;
        case 2:
          r.insert(S("PRINCIPE_TAUX"), bi.RemisePrincipe);
          r.insert(S("PRINCIPE_MONTANT"), M(s.Montant));
          break;
        case 3:
          r.insert(S("QUALIFICATION_MONTANT"), M(s.Montant));
          r.insert(S("QUALIFICATION_DEDUCTIBLE"), deductible(s));
          break;
        case 4:
          r.insert(S("EQUIPEMENT_MONTANT"), M(s.Montant));
          r.insert(S("EQUIPEMENT_DEDUCTIBLE"), deductible(s));
          break;
        // The line's own type comes before the scholarship record's. Type 1 gives "Sec.", 2 gives
        // "Prem." and any other value "Term."; RequeteTotaux looks for these exact texts, so they
        // must change together.
        case 5: {
          const int type = s.TypePrimeEntree != 0 ? s.TypePrimeEntree : bi.PrimeEntree;
          r.insert(S("ENTREE_CLASSE"), type == 1 ? S("Sec.") : type == 2 ? S("Prem.") : S("Term."));
          r.insert(S("ENTREE_MONTANT"), M(s.Montant));
          r.insert(S("ENTREE_DEDUCTIBLE"), deductible(s));
          break;
        }
        case 6:
          r.insert(S("MERITE_MONTANT"), M(s.Montant));
          r.insert(S("MERITE_DEDUCTIBLE"), deductible(s));
          break;
        case 7:
          r.insert(S("INTERNAT_MONTANT"), M(s.Montant));
          r.insert(S("INTERNAT_DEDUCTIBLE"), deductible(s));
          break;
      }
    }
    // From here on the columns are written even at zero, unlike those of the seven kinds.
    r.insert(S("AUTRES_BOURSES_NON_DEDUCTIBLE"), M(b.GetMontantAutresBoursesPayees(false)));
    r.insert(S("AUTRES_BOURSES_DEDUCTIBLE"), M(b.GetMontantAutresBoursesAPayer(false)));
    r.insert(S("AIDES"), M(f.GetAidesTotal()));
    r.insert(S("REDOUBLANT"), bi.Redoublant ? 1 : 0);
    r.insert(S("DEDUIT_FORFAIT"), M(f.GetBoursesTotal()));
    r.insert(S("DEDUIT_TICKET"), M(moteur_->GetPorteMonnaieTicket()->GetBoursesTotal()));
    r.insert(S("DEDUIT_FRAIS"), M(moteur_->GetPorteMonnaieFrais()->GetBoursesTotal()));
    r.insert(S("SOLDE_FORFAIT_ANTERIEUR"), M(f.SoldeAnterieur));
    // Rounded once and used for both columns, so the amount due by the family is always the exact
    // opposite of the negative balance shown.
    const Money solde = cent(f.GetSolde());
    r.insert(S("SOLDE_FORFAIT"), M(solde));
    r.insert(S("DEJA_PAYE"), M(f.Paye));
    // The engine may have no ventilation for this individual, and nothing is then to be paid out.
    r.insert(S("A_VERSER"), M(moteur_->Ventilation() ? moteur_->Ventilation()->GetBoursesVersees() : Money()));
    // A balance of -35.20 gives 35.20 due; a zero or positive balance gives 0. A zero here, unlike
    // an empty value, lets Calculer delete the row when the rest is zero too.
    r.insert(S("DU_FAMILLE"), M(solde < Money() ? -solde : Money()));
  }
  // Otherwise DU_FAMILLE stays empty: the all-zero deletion keeps the row.
  return r;
}

// Replaces the workstation's rows and returns how many remain once the empty ones are deleted.
// When the progress function returns false an Error is thrown, which can happen only before the
// first write, so a cancelled run leaves the previous rows as they were.
int TDroitsConstatesZyl::Calculer(const TSelectionDroitsConstates& sel,
                                  const std::function<bool(int, int)>& progression) {
  struct Source {
    int Id = 0;
    QVariant Nom, Prenom, Badge, Division, Regime;
    int RegimeId = 0;
  };
  // The list is read in full and its transaction closed before the calculations, which open
  // transactions of their own.
  QList<Source> sources;
  {
    Transaction tr(att_, Isolation::ReadOnly);
    Statement s(tr, RequeteIndividus(sel));
    s.open();
    // An empty text is stored as null, so both forms of "no value" look the same in the table.
    const auto texte = [&](int c) { return s.isNull(c) || s.value(c).toString().isEmpty() ? QVariant() : s.value(c); };
    while (s.next())
      sources << Source{s.value(0).toInt(), texte(1), texte(2), s.isNull(3) ? QVariant() : s.value(3), texte(4),
                        texte(5), s.value(6).toInt()};
    s.close();
    tr.commit();
  }
  // The rows of every individual first, written afterwards in one transaction.
  QList<QVariantMap> lignes;
  for (int i = 0; i < sources.size(); ++i) {
    // The position passed is the number of individuals already done, from 0 up to one less than
    // the total.
    if (progression && !progression(i, sources.size())) throw Error(S("Opération annulée"));
    const Source& src = sources[i];
    QVariantMap r = CalculerLigne(src.Id, sel, src.RegimeId);
    r.insert(S("INDIVIDU"), src.Id);
    r.insert(S("COMPUTER"), Poste);
    r.insert(S("NOM"), src.Nom);
    r.insert(S("PRENOM"), src.Prenom);
    r.insert(S("BADGE"), src.Badge);
    r.insert(S("DIVISION"), src.Division);
    r.insert(S("REGIME_COURANT"), src.Regime);
    lignes << r;
  }
  // The last chance to cancel, announced with the position equal to the total, after the
  // calculations and before anything is written.
  if (progression && !progression(sources.size(), sources.size())) throw Error(S("Opération annulée"));
  // This workstation's rows, the work of its preview (docs/sessions.md).
  const EcritureHorsEnregistrement travail(MotifHorsEnregistrement::TravailPoste);
  // The removal of the old rows, the inserts and the clean-up share one transaction, so other
  // connections see the old set or the new one but never a mixture.
  Transaction tr(att_);
  executeSql(tr, S("delete from R_DROITS_CONSTATES_NEW where COMPUTER = ?"), {Poste});
  // Rows differ in their columns, since absent figures are left out, so one statement is prepared
  // for each distinct list and reused by the rows that share it.
  QMap<QString, std::shared_ptr<Statement>> insertions;  // by column list
  for (const QVariantMap& r : lignes) {
    // A QVariantMap returns its keys sorted, so rows with the same columns always give the same
    // text and find the same statement, whatever order they were filled in.
    const QStringList colonnes = r.keys();
    const QString cle = colonnes.join(QLatin1Char(','));
    auto& st = insertions[cle];
    if (!st) {
      QStringList marques;
      for (int i = 0; i < colonnes.size(); ++i) marques << S("?");
      st = std::make_shared<Statement>(tr, S("insert into R_DROITS_CONSTATES_NEW (") + cle + S(") values (") +
                                               marques.join(QLatin1Char(',')) + S(")"));
    }
    // The parameters follow the order of the column list from which the statement was written.
    for (int i = 0; i < colonnes.size(); ++i) st->setParam(i, r.value(colonnes[i]));
    st->execute();
  }
  // The prepared statements were made on this transaction, so they are released before it is
  // committed.
  insertions.clear();
  // A column never written (an absent period, a scholarship kind he does
  // not have) counts as 0; an empty DU_FAMILLE (his regime not selected)
  // keeps the row.
  QStringList nuls;
  for (const QString& c : ColonnesNulles())
    nuls << (c == S("DU_FAMILLE") ? c + S(" = 0") : S("coalesce(") + c + S(", 0) = 0"));
  executeSql(tr, S("delete from R_DROITS_CONSTATES_NEW where COMPUTER = ? and ") + nuls.join(S(" and ")), {Poste});
  // Counted after the deletion, so the caller learns the number of rows the report can show.
  const int n = selectValue(tr, S("select count(*) from R_DROITS_CONSTATES_NEW where COMPUTER = ?"), {Poste}).toInt();
  tr.commit();
  return n;
}

// Each order ends with the name and first name, so that equal badges, divisions or régimes are
// still listed alphabetically. An unknown index sorts by name.
QString TDroitsConstatesZyl::Tri(int index) const {
  // The saved rows before the workstation's ones, whatever its name.
  const QString d = S("iif(RDC1.COMPUTER = '<Saved>', 0, 1), ");
  switch (index) {
    case 1: return d + S("RDC1.BADGE, RDC1.NOM, RDC1.PRENOM");
    case 2: return d + S("RDC1.DIVISION, RDC1.NOM, RDC1.PRENOM");
    // Databases without REGIME_SELECT fall back to the current régime, which every computed row
    // has.
    case 3: return d + (RegimeSelectUtilisable ? S("RDC1.REGIME_SELECT") : S("RDC1.REGIME_COURANT")) +
                   S(", RDC1.NOM, RDC1.PRENOM");
    default: return d + S("RDC1.NOM, RDC1.PRENOM");
  }
}

namespace {
// Shared by the report and the totals. The conditions of GetRequestWhere rely on the names RDC1
// and INDIVIDU, and the left joins keep rows that have no individual. The final blank separates it
// from the "where" that follows.
const char* const kFrom =
    " from R_DROITS_CONSTATES_NEW RDC1 left join INDIVIDU on INDIVIDU.ID = RDC1.INDIVIDU"
    " left join ETABLISSEMENT on ETABLISSEMENT.ID = INDIVIDU.ETABLISSEMENT ";
}

// Reads the workstation's rows, or with `reconstatation` sets them against the saved ones and
// shows those that differ. The caller must give a value to the :POSTE parameter in both cases.
QString TDroitsConstatesZyl::RequeteEtat(const TSelectionDroitsConstates& sel, bool reconstatation, int tri) const {
  QString sql = S("select RDC1.REGIME_COURANT, ") + (RegimeSelectUtilisable ? S("RDC1.REGIME_SELECT, ") : QString()) +
                S("RDC1.BADGE, RDC1.NOM NOM, RDC1.PRENOM PRENOM, ETABLISSEMENT.CODE ETABLISSEMENT, RDC1.DIVISION,"
                  " INDIVIDU.REGIME as REGIMEID");
  // The periods' amounts keep their columns' own width.
  for (int n = 1; n <= 3; ++n) {
    const QString k = QString::number(n);
    sql += S(", RDC1.REGIME") + k + S(", RDC1.RG") + k + S("_JOURS_BRUT, cast(RDC1.RG") + k +
           S("_MONTANT_BRUT as numeric(15,2)) as RG") + k + S("_MONTANT_BRUT, RDC1.RG") + k +
           S("_JOURS_REMISE_ORDRE, cast(RDC1.RG") + k + S("_REMISE_ORDRE as numeric(15,2)) as RG") + k +
           S("_REMISE_ORDRE");
  }
  // ECHELON is present in both cases, as a constant 0 when unused, so whoever reads the dataset
  // finds the same columns.
  sql += S(", cast(RDC1.REMISE_ORDRE_SANS_REGIME as numeric(15,2)) as REMISE_ORDRE_SANS_REGIME, RDC1.BN_PART, ") +
         (UseEchelon ? S("RDC1.ECHELON") : S("0 as ECHELON")) +
         S(", RDC1.BN_TAUX, RDC1.BN_CYCLE, RDC1.BN_JOURS, RDC1.BN_MONTANT, RDC1.PRINCIPE_TAUX, RDC1.PRINCIPE_MONTANT,"
           " RDC1.QUALIFICATION_MONTANT, RDC1.QUALIFICATION_DEDUCTIBLE, RDC1.EQUIPEMENT_MONTANT,"
           " RDC1.EQUIPEMENT_DEDUCTIBLE, RDC1.ENTREE_CLASSE, RDC1.ENTREE_MONTANT, RDC1.ENTREE_DEDUCTIBLE,"
           " RDC1.MERITE_MONTANT, RDC1.MERITE_DEDUCTIBLE, RDC1.INTERNAT_MONTANT, RDC1.INTERNAT_DEDUCTIBLE,"
           " RDC1.AUTRES_BOURSES_NON_DEDUCTIBLE, RDC1.AUTRES_BOURSES_DEDUCTIBLE, RDC1.AIDES, RDC1.REDOUBLANT,"
           " RDC1.DEDUIT_FORFAIT, RDC1.DEDUIT_TICKET, RDC1.DEDUIT_FRAIS, RDC1.SOLDE_FORFAIT_ANTERIEUR,"
           " RDC1.SOLDE_FORFAIT, RDC1.DEJA_PAYE, RDC1.A_VERSER, RDC1.DU_FAMILLE, RDC1.COMPUTER") +
         S(kFrom);
  const QString w = GetRequestWhere(sel, true, 1);
  if (!reconstatation) {
    sql += S("where RDC1.COMPUTER = :POSTE");
    if (!w.isEmpty()) sql += S(" and ") + w;
  } else {
    // "is not distinct from" treats two nulls as equal, where "=" would make every row with an
    // empty column look changed. A null and a 0.00 do count as different.
    QStringList egales;
    for (const QString& c : ColonnesComparees()) egales << S("RDC2.") + c + S(" is not distinct from RDC1.") + c;
    // A row is hidden when the other set has one for the same individual with all compared columns
    // equal. If BN_MONTANT goes from 105.00 to 120.00, the saved and the new row both appear; an
    // individual present in one set alone appears as well. Rows without an individual are shown
    // whatever the filters.
    sql += S("where RDC1.COMPUTER in ('<Saved>', :POSTE) and ((not exists(select 1 from R_DROITS_CONSTATES_NEW RDC2"
             " where RDC2.INDIVIDU = RDC1.INDIVIDU and ((RDC1.COMPUTER = '<Saved>' and RDC2.COMPUTER = :POSTE)"
             " or (RDC1.COMPUTER <> '<Saved>' and RDC2.COMPUTER = '<Saved>')) and ") +
           egales.join(S(" and ")) + S(")") + (w.isEmpty() ? QString() : S(" and ") + w) +
           S(") or RDC1.INDIVIDU is null)");
  }
  return sql + S(" order by ") + Tri(tri);
}

QString TDroitsConstatesZyl::RequeteTotaux(const QString& where) const {
  // Each figure summed in the widest exact type: a row adds up to four of
  // its amounts (each as wide as numeric(15,2)) before the sum over rows.
  const auto somme = [](const QString& c) { return S("sum(cast(") + c + S(" as numeric(18,2)))"); };
  // Rows that fail the condition give null, which sum ignores. When no row passes, the result is
  // null and not 0.
  const auto sommeSi = [](const QString& c, const QString& si) {
    return S("sum(case when ") + si + S(" then cast(") + c + S(" as numeric(18,2)) end)");
  };
  // Counts the rows that meet the condition, since count skips the nulls produced by the others.
  const auto compteSi = [](const QString& si) { return S("count(case when ") + si + S(" then 1 end)"); };
  QStringList c;
  // Each amount is brought to 0 when null before the addition, because a single null would empty
  // the sum for the whole row.
  c << S("count(*) as NOMBRE")
    << somme(S("coalesce(RDC1.RG1_MONTANT_BRUT, 0) + coalesce(RDC1.RG2_MONTANT_BRUT, 0) + "
               "coalesce(RDC1.RG3_MONTANT_BRUT, 0)")) +
           S(" as MONTANT_BRUT")
    << somme(S("coalesce(RDC1.RG1_REMISE_ORDRE, 0) + coalesce(RDC1.RG2_REMISE_ORDRE, 0) + "
               "coalesce(RDC1.RG3_REMISE_ORDRE, 0) + coalesce(RDC1.REMISE_ORDRE_SANS_REGIME, 0)")) +
           S(" as REMISE_ORDRE");
  for (const char* x : {"SOLDE_FORFAIT_ANTERIEUR", "DEJA_PAYE", "AIDES"})
    c << somme(S("RDC1.") + S(x)) + S(" as ") + S(x);
  // The three rates are totalled for cycle 1 alone; scholarships of other cycles are found only in
  // the overall BN_MONTANT.
  for (int taux = 1; taux <= 3; ++taux) {
    const QString si = S("RDC1.BN_MONTANT <> 0 and RDC1.BN_CYCLE = 1 and RDC1.BN_TAUX = ") + QString::number(taux);
    c << sommeSi(S("RDC1.BN_MONTANT"), si) + S(" as CYCLE1_TAUX") + QString::number(taux)
      << compteSi(si) + S(" as N_CYCLE1_TAUX") + QString::number(taux);
  }
  c << somme(S("RDC1.BN_MONTANT")) + S(" as BN_MONTANT") << compteSi(S("RDC1.BN_MONTANT <> 0")) + S(" as N_BN_MONTANT")
    << S("sum(RDC1.BN_PART) as BN_PART")
    << compteSi(S("RDC1.BN_MONTANT <> 0 and RDC1.BN_PART > 0")) + S(" as BN_PART_NINDIV")
    << sommeSi(S("RDC1.BN_MONTANT"), S("RDC1.BN_MONTANT <> 0 and RDC1.BN_PART > 0")) + S(" as BN_PART_MONTANT");
  // Without the échelon the column may not be named, so constants take its place and the report
  // still finds both fields.
  if (UseEchelon)
    c << sommeSi(S("RDC1.BN_MONTANT"), S("RDC1.BN_MONTANT <> 0 and RDC1.ECHELON > 0")) + S(" as ECHELON_MONTANT")
      << compteSi(S("RDC1.BN_MONTANT <> 0 and RDC1.ECHELON > 0")) + S(" as N_ECHELON");
  else
    c << S("cast(0 as numeric(18,2)) as ECHELON_MONTANT") << S("0 as N_ECHELON");
  c << somme(S("RDC1.PRINCIPE_MONTANT")) + S(" as PRINCIPE_MONTANT")
    << compteSi(S("RDC1.PRINCIPE_MONTANT <> 0")) + S(" as N_PRINCIPE_MONTANT");
  // The class texts are those written by CalculerLigne for the entry bonus, so a row with any
  // other text would be counted in none of the three.
  for (const auto& [nom, classe] : {std::pair{"SEC", "Sec."}, std::pair{"PREM", "Prem."}, std::pair{"TERM", "Term."}}) {
    const QString si = S("RDC1.ENTREE_MONTANT <> 0 and RDC1.ENTREE_CLASSE = ") + QuotedStr(S(classe));
    c << sommeSi(S("RDC1.ENTREE_MONTANT"), si) + S(" as ENTREE_") + S(nom)
      << compteSi(si) + S(" as N_ENTREE_") + S(nom);
  }
  // The name of each count is spelled out because one of them is shortened,
  // N_AUTRES_BOURSES_NON_DEDUCT, and so cannot be derived from its amount's name.
  for (const auto& [x, n] : {std::pair{"QUALIFICATION_MONTANT", "N_QUALIFICATION_MONTANT"},
                             std::pair{"EQUIPEMENT_MONTANT", "N_EQUIPEMENT_MONTANT"},
                             std::pair{"INTERNAT_MONTANT", "N_INTERNAT_MONTANT"},
                             std::pair{"MERITE_MONTANT", "N_MERITE_MONTANT"},
                             std::pair{"AUTRES_BOURSES_NON_DEDUCTIBLE", "N_AUTRES_BOURSES_NON_DEDUCT"},
                             std::pair{"AUTRES_BOURSES_DEDUCTIBLE", "N_AUTRES_BOURSES_DEDUCTIBLE"}})
    c << somme(S("RDC1.") + S(x)) + S(" as ") + S(x) << compteSi(S("RDC1.") + S(x) + S(" <> 0")) + S(" as ") + S(n);
  for (const char* x : {"DEDUIT_FORFAIT", "DEDUIT_TICKET", "DEDUIT_FRAIS", "SOLDE_FORFAIT"})
    c << somme(S("RDC1.") + S(x)) + S(" as ") + S(x);
  // Positive and negative balances are also summed apart, because they offset each other in
  // SOLDE_FORFAIT: -50.00 and 30.00 give -20.00 there, but -50.00 and 30.00 here.
  c << sommeSi(S("RDC1.SOLDE_FORFAIT"), S("RDC1.SOLDE_FORFAIT < 0")) + S(" as SOLDE_FORFAIT_DEB")
    << sommeSi(S("RDC1.SOLDE_FORFAIT"), S("RDC1.SOLDE_FORFAIT > 0")) + S(" as SOLDE_FORFAIT_CRED")
    << somme(S("RDC1.A_VERSER")) + S(" as A_VERSER");
  // The text received must carry its own "where", as the two functions below produce it.
  return S("select ") + c.join(S(", ")) + S(kFrom) + where;
}

// Restricts the totals to the saved rows. Those without an individual are kept whatever the
// selection, since no filter on INDIVIDU could match them.
QString TDroitsConstatesZyl::WhereAnciensTotaux(const TSelectionDroitsConstates& sel, bool reconstatation) const {
  QString w = S("where RDC1.COMPUTER = '<Saved>'");
  // The test for an empty selection is needed because the "or" would otherwise be followed
  // directly by the closing parenthesis.
  if (!sel.Vide()) w += S(" and (RDC1.INDIVIDU is null or ") + GetRequestWhere(sel, true, 1) + S(")");
  // Outside the reconstatation only rows whose INDIVIDU is 0 remain; a null does not pass this
  // test, so the rows admitted just above are left out too.
  if (!reconstatation) w += S(" and RDC1.INDIVIDU = 0 ");
  return w;
}

// The same for the workstation's rows, through the :POSTE parameter, but without the exception for
// rows that have no individual.
QString TDroitsConstatesZyl::WhereNouveauxTotaux(const TSelectionDroitsConstates& sel, bool reconstatation) const {
  QString w = S("where RDC1.COMPUTER = :POSTE");
  if (!sel.Vide()) w += S(" and ") + GetRequestWhere(sel, true, 1);
  if (!reconstatation) w += S(" and RDC1.INDIVIDU = 0 ");
  return w;
}

// Makes the workstation's rows the saved reference. Only the individuals it computed are replaced;
// the saved rows of others stay, so the reference can be built up over several selections.
void TDroitsConstatesZyl::Valider() {
  Transaction tr(att_);
  executeSql(tr, S("delete from R_DROITS_CONSTATES_NEW where COMPUTER = '<Saved>' and INDIVIDU in"
                   " (select n.INDIVIDU from R_DROITS_CONSTATES_NEW n where n.COMPUTER = ?)"),
             {Poste});
  // Must follow the deletion: once renamed, the new rows could no longer be told from the old
  // ones. After the commit the workstation has no rows left of its own.
  executeSql(tr, S("update R_DROITS_CONSTATES_NEW set COMPUTER = '<Saved>' where COMPUTER = ?"), {Poste});
  tr.commit();
}

// Drops the workstation's preview and leaves the saved rows alone.
void TDroitsConstatesZyl::Supprimer() {
  // Declared before the transaction, so it is still in force when the transaction ends.
  const EcritureHorsEnregistrement travail(MotifHorsEnregistrement::TravailPoste);
  Transaction tr(att_);
  executeSql(tr, S("delete from R_DROITS_CONSTATES_NEW where COMPUTER = ?"), {Poste});
  tr.commit();
}

// The values handed to the report's template. The selections are joined into one text, a line each
// under a heading, which stands alone when there are none.
QVariantMap TDroitsConstatesZyl::Variables(bool reconstatation, const QString& tri, const QString& trimestre,
                                           const QStringList& selections) const {
  QString sel = S("Sélections\r\n");
  for (const QString& s : selections) sel += s + S("\r\n");
  return {{S("Title"), reconstatation ? TitreReconstatation : TitreBordereau},
          {S("Tri"), tri},
          {S("trimestre"), trimestre},
          {S("echelon"), UseEchelon ? 1 : 0},
          {S("Selections"), sel}};
}

// ---------------------------------------------------------------- reconstated records

namespace Reconstatation {
// Keeps the records of the current quarter that have days in at least one of the three periods.
// The page conditions come without a leading "and", and blank ones are skipped.
QString GetRequestWhere(const TSelection& sel) {
  QString w = S(" (jour1 > 0 or jour2 > 0 or jour3> 0)  and trimestre=(select trimestrecourant from PARAMETRES_GENERAUX)"
                "  and annee=(select ANNEECOURANTE from PARAMETRES_GENERAUX) ");
  for (const QString& c : {sel.Etablissements, sel.Divisions, sel.Regimes})
    if (!c.trimmed().isEmpty()) w += S(" and ") + c;
  return S("where ") + w;
}

// The numbers are positions in the select list of GetRequeteReconstatation: 1 badge, 2 name, 3
// first name, 5 division, 6 régime. Moving a column there changes the sort without any error.
QString Tri(int index) {
  static const char* const tris[] = {"2,3,1", "1,2,3", "5,2,3,1", "6,2,3,1"};
  // An index outside the table falls back to the order by name.
  return S(tris[index >= 0 && index < 4 ? index : 0]);
}

// The inner join limits the list to individuals with a record. REGIME is joined four times, for
// the current régime and for each period. Details reads the numbered columns by name, so R1ID,
// REGIME1, JOUR1 and their like must keep their names.
QString GetRequeteReconstatation(const TSelection& sel, int tri) {
  return S("select INDIVIDU.BADGE, INDIVIDU.NOM, INDIVIDU.PRENOM, ETABLISSEMENT.CODE as ETABLISSEMENT,"
           " DIVISION.DESIGNATION as DIVISION, REGIME.DESIGNATION as REGIME, INDIVIDU.ID as INDIVIDU,"
           " R1.ID as R1ID, R2.ID as R2ID, R3.ID as R3ID, R1.DESIGNATION as REGIME1, R2.DESIGNATION as REGIME2,"
           " R3.DESIGNATION as REGIME3, RECONSTATATION.JOUR1, RECONSTATATION.JOUR2, RECONSTATATION.JOUR3,"
           " RECONSTATATION.MONTANT1, RECONSTATATION.MONTANT2, RECONSTATATION.MONTANT3, RECONSTATATION.MONTANT_TOTAL"
           " from INDIVIDU join RECONSTATATION on RECONSTATATION.INDIVIDU = INDIVIDU.ID"
           " left join ETABLISSEMENT on ETABLISSEMENT.ID = INDIVIDU.ETABLISSEMENT"
           " left join DIVISION on DIVISION.ID = INDIVIDU.DIVISION left join REGIME on REGIME.ID = INDIVIDU.REGIME"
           " left join REGIME R1 on R1.ID = RECONSTATATION.REGIME1 left join REGIME R2 on R2.ID = RECONSTATATION.REGIME2"
           " left join REGIME R3 on R3.ID = RECONSTATATION.REGIME3 ") +
         GetRequestWhere(sel) + S(" order by ") + Tri(tri);
}

// Adds up the days of the individual's orders for one régime in the current quarter. The lines are
// tested with "exists" and not joined, so an order of 5 days spread over 3 lines counts 5 and not
// 15.
int GetJoursRO(Attachment& att, int individu, int regime) {
  Transaction tr(att, Isolation::ReadOnly);
  const QVariant v = selectValue(
      tr,
      // Each order once, however many lines it has; a line taken off it counts for nothing.
      S("select sum(f.NB_JOURS) from FINANCES f"
        " where f.TYPE_ENREG = 2 and f.NB_JOURS is not null and f.NB_JOURS <> 0 and f.REGIME = ? and exists (select 1"
        " from VENTILATION v join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE where v.ENCAISSEMENT = f.ID"
        " and coalesce(v.SUPPRESSION, 0) = 0 and pm.INDIVIDU = ?"
        " and pm.ANNEE = (select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX)"
        " and pm.TRIMESTRE = (select first 1 TRIMESTRECOURANT from PARAMETRES_GENERAUX))"),
      {regime, individu});
  tr.commit();
  // The sum over no order is null and counts as 0 days.
  return v.isNull() ? 0 : v.toInt();
}

// Turns each record into up to three details, one per period with a régime. The statement must
// return the columns of GetRequeteReconstatation.
QList<TDetail> Details(Attachment& att, const QString& requete) {
  struct Periode {
    int Individu, Regime;
    QString Des;
    int Jours;
  };
  // The periods are collected first so that the reading transaction is closed before GetJoursRO
  // opens one for each of them.
  QList<Periode> periodes;
  {
    Transaction tr(att, Isolation::ReadOnly);
    Statement s(tr, requete);
    s.open();
    while (s.next())
      for (int n = 1; n <= 3; ++n) {
        const QString k = QString::number(n);
        // An unused period has a null régime, which reads as 0 and is skipped.
        const int regime = s.value(S("R") + k + S("ID")).toInt();
        if (regime > 0)
          periodes << Periode{s.value(S("INDIVIDU")).toInt(), regime, s.value(S("REGIME") + k).toString().left(50),
                              s.value(S("JOUR") + k).toInt()};
      }
    s.close();
    tr.commit();
  }
  QList<TDetail> l;
  // One query runs per period, so the time taken grows with the length of the list.
  for (const Periode& p : periodes)
    l << TDetail{p.Individu, p.Regime, p.Des, p.Jours, GetJoursRO(att, p.Individu, p.Regime)};
  return l;
}
}  // namespace Reconstatation
