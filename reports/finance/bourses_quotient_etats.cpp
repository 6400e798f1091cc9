/*
 * Builds the SQL for the scholarship, family quotient and aid reports, and computes the rows and
 * totals that SQL alone does not give. Most functions only return query text: the caller passes
 * filters that are already SQL fragments, and the fixed conditions and sort order are added around
 * them. Columns are sorted, and partly read, by position, so the order of a select list is part of
 * its contract. Calculation helpers then turn rows into amounts and accumulate them in lists owned
 * by the caller. Functions given an Attachment read in their own read-only transaction, while the
 * last group uses datasets bound to the global connection.
 */
#include "reports/finance/bourses_quotient_etats.h"
#include "aids/bourses.h"
#include "aids/data_module_ogil.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "finance/calcul_soldes.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtCore/QDate>

namespace {
// These six columns open several select lists, and the sort clauses count on their places: badge
// 1, name 2, first name 3, establishment 4, division 5, regime 6. Inserting a column here shifts
// the numeric "order by" lists.
const char* const kIdentite =
    "INDIVIDU.BADGE BADGE, INDIVIDU.NOM NOM, INDIVIDU.PRENOM PRENOM, ETABLISSEMENT.CODE ETABLISSEMENT,"
    " DIVISION.DESIGNATION DIVISION, REGIME.DESIGNATION REGIME";
// Left joins keep an individual who has no establishment, division or regime. The spaces at both
// ends matter, as the text is glued between other fragments.
const char* const kJointures =
    " left join ETABLISSEMENT on ETABLISSEMENT.ID = INDIVIDU.ETABLISSEMENT"
    " left join DIVISION on DIVISION.ID = INDIVIDU.DIVISION left join REGIME on REGIME.ID = INDIVIDU.REGIME ";
}  // namespace

// ---------------------------------------------------------------- scholarship lists

namespace BoursesListe {
// Matches the scholarship itself together with its T1 and T2 reminder codes, so a list for one
// kind also brings in its reminders.
QString GetConditionTypeBourse(int typeBourse) {
  return S(" in (%1,%2,%3)")
      .arg(typeBourse)
      .arg(TRappelBourses::GetCodeRappel(typeBourse, TRappelBourses::TypeRappelT1()))
      .arg(TRappelBourses::GetCodeRappel(typeBourse, TRappelBourses::TypeRappelT2()));
}

// The two modes filter different tables. With deductionTrimestres the rows come from
// PORTE_MONNAIE, typeBourse plays no part, and the current quarter of the current year is left
// out; otherwise the active rows of MPI are taken for the given kind and its reminders.
QString GetConditionListe(const TSelection& sel, int typeBourse, bool deductionTrimestres) {
  QString w;
  if (deductionTrimestres) {
    w = S(" where PORTE_MONNAIE.BOURSES > 0 and not (PORTE_MONNAIE.TRIMESTRE = (select first 1 TRIMESTRECOURANT from"
          " PARAMETRES_GENERAUX) and PORTE_MONNAIE.ANNEE = (select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX))");
    // The year and quarter filters are applied only in this mode. Blank fragments are skipped,
    // since a dangling "and" would break the statement.
    for (const QString& c : {sel.Annees, sel.Trimestres})
      if (!c.trimmed().isEmpty()) w += S(" and ") + c;
  } else {
    w = S(" where MPI.TYPE_BOURSE ") + GetConditionTypeBourse(typeBourse) + S(" and MPI.actif <> 0 ");
  }
  for (const QString& c : {sel.Etablissements, sel.Divisions, sel.Regimes})
    if (!c.trimmed().isEmpty()) w += S(" and ") + c;
  // The entry class filter counts for kind 5 alone and is ignored for the others, even when the
  // selection carries one.
  if (typeBourse == 5 && !deductionTrimestres && !sel.ClassesEntree.trimmed().isEmpty())
    w += S(" and ") + sel.ClassesEntree;
  return w;
}

// Gives column positions, not names: index 2 yields "5,2,3", that is division, then name and first
// name. Position 7 is the first column after the shared identity ones. An index outside 0 to 4
// falls back to name order.
QString Tri(int index) {
  static const char* const tris[] = {"2,3", "1,2,3", "5,2,3", "6,2,3", "7,2,3"};
  return S(tris[index >= 0 && index < 5 ? index : 0]);
}

// The columns after the identity ones must keep the names and order used by RequeteDeductions, so
// that both lists can be read the same way.
QString RequeteListe(const TSelection& sel, int typeBourse, const QString& tri) {
  return S("SELECT ") + S(kIdentite) +
         S(", MPI.DESIGNATION_BOURSE as BOURSE, cast(MPI.MONTANT as numeric(8,2)) MONTANT,"
           " MPI.TYPE_BOURSE as TYPE_BOURSE, MPI.PAYE PAYE from MONTANT_BOURSES_INDIV MPI"
           " join INDIVIDU on INDIVIDU.ID = MPI.INDIVIDU") +
         S(kJointures) + GetConditionListe(sel, typeBourse, false) + S(" order by ") + tri;
}

// Returns the shape of RequeteListe from another table, with TYPE_BOURSE and PAYE fixed at 0. The
// label is assembled in SQL, for example "2023/2 - Produit" when there is no sub-service; the
// coalesce calls are needed because one null operand would make the whole concatenation null.
QString RequeteDeductions(const TSelection& sel, const QString& tri) {
  return S("SELECT ") + S(kIdentite) +
         S(", PORTE_MONNAIE.ANNEE || '/' || coalesce(PORTE_MONNAIE.TRIMESTRE, '') || ' - ' ||"
           " coalesce(SOUS_SERVICE.DESIGNATION, 'Produit') as BOURSE, PORTE_MONNAIE.BOURSES as MONTANT,"
           " 0 as TYPE_BOURSE, 0 as PAYE from INDIVIDU"
           " join PORTE_MONNAIE on PORTE_MONNAIE.INDIVIDU = INDIVIDU.ID"
           " join SERVICE on SERVICE.ID = PORTE_MONNAIE.SERVICE"
           " left join SOUS_SERVICE on SOUS_SERVICE.ID = PORTE_MONNAIE.SOUS_SERVICE") +
         S(kJointures) + GetConditionListe(sel, 0, true) + S(" order by ") + tri;
}

// The last two characters of the label are tried first, so "Bourse T2" gives "Rappel T2" whatever
// its kind. The code range is consulted only when the label does not end in T1 or T2, and anything
// else gives an empty text.
QString RappelTrimestre(const QString& bourse, int typeBourse, bool avecRappels) {
  if (!avecRappels) return QString();
  const QString fin = bourse.right(2);
  if (fin == S("T1") || fin == S("T2")) return S("Rappel ") + fin;
  // The lines named after their kind: the reminder code tells the quarter.
  if (typeBourse >= 1101 && typeBourse <= 1299) return S("Rappel T") + QString::number(TRappelBourses::GetTypeRappel(typeBourse));
  return QString();
}
}  // namespace BoursesListe

namespace BoursesProratisation {
QString GetConditionProratisation(bool primes, const BoursesListe::TSelection& sel) {
  QString w = primes ? S(" where MPI.TYPE_BOURSE in (3,6,7) and MPI.actif <> 0 ")
                     : S(" where MPI.TYPE_BOURSE=1 and MPI.actif <> 0 ");
  // Keeps only amounts other than zero whose JOURS differs from 90. A null JOURS or MONTANT is
  // dropped too, because comparing null is never true in SQL.
  w += S(" and BI.JOURS<>90 and MPI.MONTANT<>0 ");
  for (const QString& c : {sel.Etablissements, sel.Divisions, sel.Regimes})
    if (!c.trimmed().isEmpty()) w += S(" and ") + c;
  return w;
}

// The join text stops on "and", so the fragment from SQLBourseIndivRetenue completes the join
// condition and must be built for the same alias, BI.
QString Requete(bool primes, const BoursesListe::TSelection& sel, const QString& tri) {
  return S("SELECT ") + S(kIdentite) +
         S(", cast(MPI.MONTANT as numeric(8,2)) MONTANT, MPI.PAYE PAYE, BI.JOURS JOURS,"
           " MPI.DESIGNATION_BOURSE DESIGNATION_BOURSE, BI.PART PART, BI.TAUX TAUX, MPI.TYPE_BOURSE TYPE_BOURSE,"
           " MPI.MONTANTBRUT MONTANTBRUT from MONTANT_BOURSES_INDIV MPI join INDIVIDU on INDIVIDU.ID = MPI.INDIVIDU"
           " join BOURSE_INDIV BI on BI.INDIVIDU = INDIVIDU.ID and") +
         SQLBourseIndivRetenue(S("BI")) + S(kJointures) + GetConditionProratisation(primes, sel) + S(" order by ") + tri;
}

// Only kind 1 is described by its figures; other kinds keep their own designation. Parts win over
// the rate: part 3 with taux 2 gives "3 parts", and part 0 with taux 2 gives "Taux 2".
QString DesignationBourse(int typeBourse, int part, int taux, const QString& designation) {
  if (typeBourse != 1) return designation;
  if (part > 0) return QString::number(part) + S(" parts");
  if (taux > 0) return S("Taux ") + QString::number(taux);
  // Neither: nothing, never the previous row's text.
  return QString();
}
}  // namespace BoursesProratisation

namespace BoursesQuotient {
// Both variants expose the same column names, so one reader serves both. In reduction mode
// QUOTIENT1 carries the reduction percentage instead of a quotient, and the demand for at least
// one positive quotient is lifted.
QString Requete(bool reduction, const QStringList& conditions, const QString& tri) {
  const QString quotients = S("(BI.QUOTIENT1 > 0 or BI.QUOTIENT2 > 0 or BI.QUOTIENT3 > 0 or BI.QUOTIENT4 > 0)");
  return S("SELECT ") + S(kIdentite) + S(", INDIVIDU.ID as INDIVIDU, ") +
         (reduction ? S("BD.REDUCTION as QUOTIENT1") : S("BI.QUOTIENT1")) +
         S(", BI.QUOTIENT2, BI.QUOTIENT3, BI.QUOTIENT4, ") +
         (reduction ? S("BD.DESIGNATION || ' ' || BD.REDUCTION || '%' as QUOTIENT_DES") : S("' ' as QUOTIENT_DES")) +
         S(" from INDIVIDU join BOURSE_INDIV BI on BI.INDIVIDU = INDIVIDU.ID and") + SQLBourseIndivRetenue(S("BI")) +
         (reduction ? S(" left join BOURSES_DEF BD on BD.ID = BI.REDUCTION_BOURSES_DEF") : QString()) + S(kJointures) +
         ModeleEtat::ClauseWhere({S("INDIVIDU.STATUT = 1"), reduction ? QString() : quotients}, conditions) +
         S(" order by ") + tri;
}

// The balance calculation must run first, as the reduction and quotient objects read below are
// fetched from the engine after it. When there is no object or no positive amount, the result is
// returned untouched, without Deduit being set.
TMontants Calculer(TCalculSoldes& moteur, int individu, bool reduction) {
  moteur.CalculSoldeIndividu(individu, false);
  TMontants m;
  if (reduction) {
    TReductionBourses* r = moteur.ReductionBourses();
    if (r == nullptr || !(r->GetMontantReduction() > Money())) return m;
    m.Base = Base(r->MontantTicket, r->Montant);
    // A reduction is a single amount, so it fills the first slot and the total alike.
    m.Mt[0] = m.Total = r->GetMontantReduction();
    m.IdReduction = r->IdReduction;
    m.Deduit = true;
    return m;
  }
  TQuotientBourses* q = moteur.QuotientBourses();
  if (q == nullptr || !(q->GetTotal() > Money())) return m;
  m.Base = Base(q->MontantTicket, q->Montant);
  // The engine numbers its deductions from 1 to 4, while the array runs from 0 to 3.
  for (int i = 0; i < 4; ++i) m.Mt[i] = q->GetDeduction(i + 1);
  m.Total = q->GetTotal();
  m.Deduit = true;
  return m;
}

// Groups by Id in order of first appearance, and the designation of the first entry is kept.
// Adding 10 and then 15 under the same id leaves one line with Montant 25 and Nombre 2.
void AjouterReduction(QList<TTotalReduction>& totaux, int id, const QString& designation, Money montant) {
  for (TTotalReduction& t : totaux)
    if (t.Id == id) {
      t.Montant += montant;
      ++t.Nombre;
      return;
    }
  totaux << TTotalReduction{id, designation, montant, 1};
}

// Tells which part the deduction bears on. A part counts only when strictly positive, and the text
// is empty when neither does.
QString Base(Money partTicket, Money partForfait) {
  const bool t = partTicket > Money(), f = partForfait > Money();
  if (t && f) return S("forfait et ticket");
  if (t) return S("consommé ticket");
  if (f) return S("montant forfait");
  return QString();
}
}  // namespace BoursesQuotient

// ---------------------------------------------------------------- family quotient

namespace QuotientOgil {
// Builds one half of the report. Genre 0 with modification gives one row per recorded change; the
// other cases give the individual's own row, with the MAJ_ columns filled by constants. Both
// branches must list the same columns in the same order with compatible types, or the UNION in
// Requete fails; hence the typed casts of null.
QString Partie(int genre, bool modification, const QStringList& conditions) {
  QString sql =
      S(" SELECT distinct INDIVIDU.badge badge, (INDIVIDU.nom || ' ' || coalesce(INDIVIDU.prenom, '')) as nomprenom,"
        " INDIVIDU.id as individu, ETABLISSEMENT.code ETABLISSEMENT, DIVISION.designation DIVISION,"
        " REGIME.designation REGIME, INDIVIDU.quotient_familial ");
  if (genre == 0 && modification)
    sql += S(", 0 as iS_MAJ , oim.DATE_MAJ as MAJ_DATE_MAJ , oim.QF_VALEUR as MAJ_QF_VALEUR ,"
             " oim.TYPE_JUST_QF as MAJ_TYPE_JUST_QF , oim.QUOTIENT_FAMILIAL_ID as MAJ_QUOTIENT_FAMILIAL_ID ,"
             " oim.TRIMESTRE as MAJ_TRIMESTRE , oim.DATE_DEBUT_TICKET as MAJ_DATE_DEBUT_TICKET ");
  else
    sql += S(", -1 AS iS_MAJ ,cast(null as TIMESTAMP) as MAJ_DATE_MAJ ,cast(null as numeric(8,2)) as MAJ_QF_VALEUR"
             " ,cast(null as varchar(10)) as MAJ_TYPE_JUST_QF ,0 as MAJ_QUOTIENT_FAMILIAL_ID ,0 as MAJ_TRIMESTRE"
             " ,cast(null as DATE) as MAJ_DATE_DEBUT_TICKET ");
  // The regime join is an inner one on purpose of the filter it carries: individuals whose regime
  // has no regime_ogil disappear, whereas a missing establishment, division or quotient does not
  // remove anyone.
  sql += S(" from INDIVIDU left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement"
           " left join DIVISION on DIVISION.id = INDIVIDU.division"
           " join REGIME on REGIME.id = INDIVIDU.regime and REGIME.regime_ogil is not null and REGIME.regime_ogil <> ''"
           " left join STATUT on STATUT.id = INDIVIDU.statut"
           " left join QUOTIENT_FAMILIAL_DISPLAY QF on INDIVIDU.quotient_familial = QF.id ");
  if (genre == 0 && modification)
    sql += S(" join OGIL_INDIVIDU_MAJ oim on oim.individu = INDIVIDU.id and oim.DATE_MAJ >= :DEPUIS");
  QStringList fixes;
  // A subquery rather than a join keeps the individual's own row single, however many changes were
  // made since the date.
  if (genre == 1 && modification)
    fixes << S("INDIVIDU.id in (select oim.individu from OGIL_INDIVIDU_MAJ oim where oim.DATE_MAJ >= :DEPUIS)");
  return sql + ModeleEtat::ClauseWhere(fixes, conditions);
}

// With modification the caller's ordre is ignored. Columns 2, 8 and 9 are the full name, iS_MAJ
// and the change date, so under a name the -1 row comes ahead of the 0 rows, which follow by date.
QString Requete(bool modification, const QStringList& conditions, const QString& ordre) {
  if (modification)
    return Partie(1, true, conditions) + S(" UNION ") + Partie(0, true, conditions) + S(" order by 2, 8, 9");
  return Partie(1, false, conditions) + S(" order by ") + ordre;
}

// Sets the text and the parameter but does not open the dataset; that is left to the caller. An
// invalid date selects the plain list, whose text has no DEPUIS parameter to fill. A valid one
// starts at midnight, so changes made during that day are included.
void Preparer(ClientDataSet& ds, const QDate& depuis, const QStringList& conditions, const QString& ordre) {
  ds.Close();
  ds.SetCommandText(Requete(depuis.isValid(), conditions, ordre));
  if (depuis.isValid()) ds.Params().ParamByName(S("DEPUIS")).SetValue(depuis.startOfDay());
}

// Takes its values from a change row already read and only looks up the two labels, unlike
// LigneCourante, which queries the database.
TLigne LigneModification(int qfid, const QString& typeJustificatif, const QVariant& qfValeur, const QVariant& dateMaj,
                         const QVariant& debutTicket) {
  TDataModuleOGIL& ogil = TDataModuleOGIL::Instance();
  TLigne l;
  l.QFID = qfid;
  l.QF_VALEUR = qfValeur;
  l.DATE_MAJ = dateMaj;
  l.DATE_DEBUT_TICKET = debutTicket;
  l.Justificatif = ogil.GetTypeJustificatifLibelle(typeJustificatif);
  l.Tranche = ogil.GetTrancheDesignation(qfid);
  return l;
}

// Finds the individual's latest record for the year, then reads its details. A null or zero id
// means there is none: the quotient held on the individual is used instead, and the value and
// dates stay unset.
TLigne LigneCourante(Attachment& att, int individu, int quotientFamilial, int annee) {
  TLigne l;
  TDataModuleOGIL& ogil = TDataModuleOGIL::Instance();
  Transaction tr(att, Isolation::ReadOnly);
  const QVariant id = selectValue(tr, S("select OGIL_ID from OGIL_GET_LAST_TRANCHE_ID(?, ?)"), {individu, annee});
  QString code;
  if (!id.isNull() && id.toInt() != 0) {
    Statement s(tr, S("select QUOTIENT_FAMILIAL_ID, QF_VALEUR, DATE_MAJ, DATE_DEBUT_TICKET, TYPE_JUST_QF"
                      " from OGIL_INDIVIDU where ID = ?"));
    s.setParam(0, id);
    if (s.execute() > 0) {
      l.QFID = s.value(0).toInt();
      l.QF_VALEUR = s.value(1);
      l.DATE_MAJ = s.value(2);
      l.DATE_DEBUT_TICKET = s.value(3);
      code = s.value(4).toString();
    }
  } else {
    l.QFID = quotientFamilial;
  }
  tr.commit();
  // An empty supporting document code, whether from the record or because there was no record, is
  // looked up as ATT_JUS.
  l.Justificatif = ogil.GetTypeJustificatifLibelle(code.isEmpty() ? S("ATT_JUS") : code);
  l.Tranche = ogil.GetTrancheDesignation(l.QFID);
  return l;
}
}  // namespace QuotientOgil

namespace AidesQF {
// The always true condition guarantees a "where" even without any filter, because Requete appends
// its own conditions with "and".
QString GetRequestWhere(const QStringList& conditions) { return ModeleEtat::ClauseWhere({S("1 = 1")}, conditions); }

// Lists the tranches with zero amounts as the starting point of the totals; the casts give the
// zeros a two-decimal type rather than an integer one.
QString RequeteTotaux() {
  return S("SELECT QF.id as id, QF.designation as QF, QF.display as display, cast(0 as numeric(18,2)) as montant,"
           " cast(0 as numeric(18,2)) as aide, 0 as nombre FROM QUOTIENT_FAMILIAL_DISPLAY QF order by QF.id");
}

// Adds only to a tranche already in the list, so the list must be filled beforehand. A null
// tranche is ignored, and an unknown one creates no line.
void Ajouter(QList<TTotalTranche>& totaux, const QVariant& qf, Money montant, Money aide, int nombre) {
  if (qf.isNull()) return;
  for (TTotalTranche& t : totaux)
    if (t.Id == qf.toInt()) {
      t.Montant += montant;
      t.Aide += aide;
      t.Nombre += nombre;
      return;
    }
}

// One line per individual, aid, tranche and quarter of a school year: a
// period over two school years never adds up the same quarter of both.
QString Requete(const QString& where, const QString& ordre) {
  // Although passage is left joined, the appended conditions on its aide and service drop
  // individuals who have none. Any column added to the select without an aggregate must also enter
  // the group by list.
  return S("SELECT INDIVIDU.id AS INDIVIDU, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, e.code as ETABLISSEMENT,"
           " d.designation as division, r.designation as regime, A.designation as AIDE, A.ID AIDEID, QF.id as QF,"
           " QF.display_noMontant as QFDisplay, PORTE_MONNAIE.trimestre as trimestre, sum(passage.montant) as montant,"
           " sum(passage.aide) as aideMt, count(passage.id) nombre, PORTE_MONNAIE.annee as ANNEE FROM INDIVIDU"
           " left join passage on passage.INDIVIDU = INDIVIDU.id and passage.SERVICE = 1"
           " left join PORTE_MONNAIE on PORTE_MONNAIE.id = passage.porte_monnaie"
           " left join ETABLISSEMENT e on e.id = INDIVIDU.etablissement"
           " left join DIVISION d on d.id = INDIVIDU.division left join REGIME r on r.id = INDIVIDU.regime"
           " left join AIDES a on passage.PRESTATION = a.PRESTATION_QUOTIENT_F and a.SOUS_SERVICE_QUOTIENT_F = 2"
           " left join QUOTIENT_FAMILIAL_DISPLAY QF on INDIVIDU.quotient_familial = QF.id ") +
         where +
         S(" and passage.aide > 0 and passage.service = 1 "
           " group by INDIVIDU.id, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, e.code, a.designation, a.id,"
           " d.designation, r.designation, QF.id, QF.display_noMontant, PORTE_MONNAIE.trimestre, PORTE_MONNAIE.annee"
           " order by ") +
         ordre;
}
}  // namespace AidesQF

namespace AidesCollege {
// No fixed condition is needed here, since RequeteSource puts nothing but the sort after this
// clause.
QString GetRequestWhere(const QStringList& conditions) { return ModeleEtat::ClauseWhere({}, conditions); }

// REGIME is joined twice: r restricts the rows to regimes with a matching tariff, while the
// unaliased one supplies the designation. The tariff join can repeat an individual, which distinct
// undoes. Lignes reads the first seven columns by position, so their order must not change.
QString RequeteSource(const QString& where, const QString& ordre) {
  return S("SELECT distinct INDIVIDU.BADGE BADGE, INDIVIDU.NOM NOM, INDIVIDU.PRENOM PRENOM, ETABLISSEMENT.CODE"
           " ETABLISSEMENT, DIVISION.DESIGNATION DIVISION, REGIME.DESIGNATION REGIME, INDIVIDU.id INDIVIDU,"
           " QUOTIENT_FAMILIAL.designation as QFDes, INDIVIDU.regime rcourant, c.REGIME1 as r1, c.JOUR1 as j1,"
           " c.REGIME2 as r2, c.JOUR2 as j2, c.REGIME3 as r3, c.JOUR3 as j3 FROM INDIVIDU"
           " LEFT JOIN QUOTIENT_FAMILIAL on QUOTIENT_FAMILIAL.id = INDIVIDU.QUOTIENT_FAMILIAL"
           " and QUOTIENT_FAMILIAL.annee = (select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX)"
           " JOIN REGIME r on r.id = INDIVIDU.regime"
           " join TARIF t on t.regime = r.id and t.USE_QUOTIENT_FAMILIAL = 1 and t.FORFAIT_TICKET = 1"
           " LEFT JOIN ETABLISSEMENT ON ETABLISSEMENT.ID = INDIVIDU.ETABLISSEMENT"
           " LEFT JOIN DIVISION ON DIVISION.ID = INDIVIDU.DIVISION LEFT JOIN REGIME ON REGIME.ID = INDIVIDU.REGIME"
           " left join RECONSTATATION c on c.INDIVIDU = INDIVIDU.ID"
           " and c.trimestre = (select first 1 TRIMESTRECOURANT from PARAMETRES_GENERAUX)"
           " and c.annee = (select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX) ") +
         where + (ordre.isEmpty() ? QString() : S(" order by ") + ordre);
}

// Tries the view first and, if that read throws, takes tranche 0 of the current year. An exception
// from the second read reaches the caller; a null result counts as zero.
Money TarifBase(Attachment& att) {
  Transaction tr(att, Isolation::ReadOnly);
  QVariant v;
  try {
    v = selectValue(tr, S("select tarif from V_TARIFBASE_QF0_FORFAIT"));
  } catch (const std::exception&) {
    v = selectValue(tr, S("select qf.montant from QUOTIENT_FAMILIAL qf where qf.ANNEE = (select ANNEECOURANTE from"
                          " PARAMETRES_GENERAUX) and qf.ID = 0 "));
  }
  tr.commit();
  return v.isNull() ? Money() : v.value<Money>();
}

// The aid is the gap between the full price and the tranche price over the days left after
// deduction. With 60 days less 5, a base of 4.00 and a tranche of 2.50, 55 days give 220.00 and
// 137.50, so 82.50 of aid. Subtracting the rounded amounts keeps the three figures consistent.
TMontants Calculer(int njours, int roNJours, Money tarifBase, Money montantTranche) {
  TMontants m;
  const int jours = njours - roNJours;
  m.MontantMax = (tarifBase * jours).round(2, RoundingMode::HalfEven);
  m.MontantReel = (montantTranche * jours).round(2, RoundingMode::HalfEven);
  m.Aides = m.MontantMax - m.MontantReel;
  return m;
}

// Produces one line per individual, or up to three when regimes were recorded for the quarter.
// Reference data is loaded first, then each source row is completed with its tranche, days and
// deductions before the amounts are computed.
QList<TLigne> Lignes(Attachment& att, const QString& where, const QString& ordre) {
  const Money base = TarifBase(att);
  QList<TLigne> lignes;
  Transaction tr(att, Isolation::ReadOnly);
  const int trimestre = selectValue(tr, S("select first 1 TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toInt();
  const int annee = selectValue(tr, S("select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
  // Holds the current year's tranches only, so a tranche id belonging to another year is not found
  // later and its individual is skipped.
  QMap<int, QPair<QString, Money>> tranches;
  {
    Statement q(tr, S("select ID, TRANCHE, MONTANT from QUOTIENT_FAMILIAL where ANNEE = ?"));
    q.setParam(0, annee);
    q.open();
    while (q.next()) tranches.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).value<Money>()});
  }
  QMap<int, QString> regimes;
  {
    Statement q(tr, S("select ID, DESIGNATION from REGIME"));
    q.open();
    while (q.next()) regimes.insert(q.value(0).toInt(), q.value(1).toString());
  }
  // A column name cannot be a bound parameter, so it is composed: quarter 2 reads t.TARIF2. The
  // number comes from an integer conversion, so no free text enters the statement.
  const QString colonneTarif = S("t.TARIF") + QString::number(trimestre);
  // The sum is null when the regime has no matching tariff this year. The callers use it either as
  // a test of eligibility or as the number of days.
  const auto joursRegime = [&](int regime) {
    return selectValue(tr, S("select sum(") + colonneTarif +
                               S(") from TARIF t where t.USE_QUOTIENT_FAMILIAL = 1 and t.REGIME = ? and"
                                 " t.FORFAIT_TICKET = 1 and t.ANNEE = ?"),
                       {regime, annee});
  };
  // Fills the deducted days and amount of a line. Regime 0 means no regime filter, and the fourth
  // parameter must then not be set, as the text has no marker for it. A sum without group by
  // returns one row even when nothing matches, with null values that become zero.
  const auto ro = [&](TLigne& l, int regime) {
    Statement q(tr, S("select sum(f.NB_JOURS), sum(f.MONTANT) from FINANCES f where f.TYPE_ENREG = 2 and f.ANNEE = ?"
                      " and f.TRIMESTRE = ? and f.INDIVIDU = ?") +
                        (regime ? S(" and f.REGIME = ?") : QString()));
    q.setParam(0, annee);
    q.setParam(1, trimestre);
    q.setParam(2, l.Individu);
    if (regime) q.setParam(3, regime);
    q.execute();
    l.RONJours = q.value(0).toInt();
    l.ROMt = q.isNull(1) ? Money() : q.value(1).value<Money>();
  };
  Statement s(tr, RequeteSource(where, ordre));
  s.open();
  while (s.next()) {
    TLigne src;
    src.Badge = s.value(0).toString();
    src.Nom = s.value(1).toString();
    src.Prenom = s.value(2).toString();
    src.Etablissement = s.value(3).toString();
    src.Division = s.value(4).toString();
    src.Regime = s.value(5).toString();
    src.Individu = s.value(6).toInt();
    Statement g(tr, S("select QFID_FORFAIT from GET_TRANCHE_OGILINDIVIDU(?)"));
    g.setParam(0, src.Individu);
    // Without a tranche known for the year no price can be set, so the individual is left out of
    // the list.
    if (g.execute() == 0 || g.isNull(0) || !tranches.contains(g.value(0).toInt())) continue;
    const auto tranche = tranches.value(g.value(0).toInt());
    src.Tranche = tranche.first;
    src.MontantTranche = tranche.second;
    const int courant = s.value(S("RCOURANT")).toInt();
    QList<TLigne> nouvelles;
    // A first recorded regime switches to the per-regime lines; a null R1, as when no record
    // exists for the quarter, reads as 0 and leads to the single line below.
    if (s.value(S("R1")).toInt() != 0) {
      for (int n = 1; n <= 3; ++n) {
        const int regime = s.value(S("R%1").arg(n)).toInt();
        if (regime == 0) continue;
        const QVariant j = joursRegime(regime);
        // Here the tariff only decides whether the regime qualifies; the days themselves come from
        // the matching J column.
        if (j.isNull() || !(j.value<Money>() > Money())) continue;
        TLigne l = src;
        l.Regime = regimes.value(regime);
        l.Reconstate = regime != courant;
        l.NJours = s.value(S("J%1").arg(n)).toInt();
        ro(l, regime);
        nouvelles << l;
      }
    } else {
      // With no recorded regime, the days come from the current regime's tariff, and the
      // deductions are summed over all regimes.
      TLigne l = src;
      const QVariant j = joursRegime(courant);
      l.NJours = j.isNull() ? 0 : j.toInt();
      ro(l, 0);
      nouvelles << l;
    }
    for (TLigne& l : nouvelles) {
      l.M = Calculer(l.NJours, l.RONJours, base, l.MontantTranche);
      lignes << l;
    }
  }
  s.close();
  tr.commit();
  return lignes;
}
}  // namespace AidesCollege

namespace RappelsBourses {
// Keeps active entries whose code lies in 1101 to 1112 or 1201 to 1212. The name is taken from the
// entry, then from the designations by full code, and is otherwise composed.
QList<TLigne> LignesRappels(const QList<TBourseDM::TLigne>& lignes, const QHash<int, QString>& designations) {
  QList<TLigne> l;
  for (const TBourseDM::TLigne& x : lignes) {
    const bool rappel = (x.Bourse >= 1101 && x.Bourse <= 1112) || (x.Bourse >= 1201 && x.Bourse <= 1212);
    if (!x.Actif || !rappel) continue;
    QString designation = x.Designation.isEmpty() ? designations.value(x.Bourse) : x.Designation;
    if (designation.isEmpty()) {
      // "Rappel T1 " and the kind's designation, as the reminder codes are named.
      const QString genre = designations.value(x.Bourse % 100, QString::number(x.Bourse % 100));
      designation = S("Rappel T") + QString::number(TRappelBourses::GetTypeRappel(x.Bourse)) + S(" ") +
                    genre.left(1).toLower() + genre.mid(1);
    }
    l << TLigne{designation, x.ParamMontant, TRappelBourses::GetTypeRappel(x.Bourse)};
  }
  return l;
}

// Totals by name in order of first appearance, so lines with the same name are merged. Quarters
// other than 1 and 2 count in the per-name totals but in neither quarter total.
void Ajouter(TTotaux& totaux, const TLigne& ligne) {
  auto it = std::find_if(totaux.ParBourse.begin(), totaux.ParBourse.end(),
                         [&](const auto& p) { return p.first == ligne.Bourse; });
  if (it == totaux.ParBourse.end())
    totaux.ParBourse << qMakePair(ligne.Bourse, ligne.Montant);
  else
    it->second += ligne.Montant;
  if (ligne.Trimestre == 1) totaux.TotalT1 += ligne.Montant;
  if (ligne.Trimestre == 2) totaux.TotalT2 += ligne.Montant;
}

// The UNION removes identical rows, so an individual found in both tables appears once.
// whereBoursier must bring its own "where", and conditions must be empty or begin with "and",
// because it follows a complete condition in both halves.
QString RequeteCandidats(const QString& whereBoursier, const QString& conditions) {
  const QString colonnes =
      S("SELECT INDIVIDU.id, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code as etb,"
        " DIVISION.designation as division, REGIME.designation as regime ");
  const QString jointures =
      S("left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement left join DIVISION on DIVISION.id ="
        " INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime ");
  return colonnes + S(" FROM BOURSE_INDIV left join INDIVIDU on INDIVIDU.id = BOURSE_INDIV.individu ") + jointures +
         whereBoursier + S(" ") + conditions + S(" UNION ") + colonnes +
         S(" FROM BOURSES left join INDIVIDU on INDIVIDU.id = BOURSES.individu ") + jointures +
         S("WHERE (BOURSES.AUTRE_BOURSE = 1) ") + conditions;
}
}  // namespace RappelsBourses

// ---------------------------------------------------------------- the windows' reads

namespace LecturesEtatsBourses {
namespace {
// The first value of a statement, or `defaut` when it fails or gives none.
QVariant lire(const QString& sql, const QVariant& defaut = {}) {
  // A failed read, an empty result and a null value all end in the same default, so callers cannot
  // tell them apart.
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(sql);
    const QVariant v = ds.IsEmpty() || ds.Fields(0).IsNull() ? defaut : ds.Fields(0).Value();
    ds.Close();
    return v;
  } catch (const std::exception&) {
    return defaut;
  }
}
// Unlike lire, lets exceptions through and leaves the dataset open for the caller to use and
// close.
void ouvrir(TZylClientDataSet& ds, const QString& sql) {
  BindToGlobalConnection(ds);
  ds.OpenSQL(sql);
}
}  // namespace

int AnneeCourante() { return lire(S("select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX"), 0).toInt(); }

bool RappelsSaisis() { return lire(S("select count(*) from BOURSE_INDIV where RAPPEL_T1 = 1"), 0).toInt() > 0; }

bool ReductionUtilisee() { return lire(S("select USE_REDUCTION from PARAM_BOURSES"), 0).toInt() != 0; }

// With no default given, an unknown kind or a failed read yields a null variant rather than an
// empty name.
QVariant DesignationBourse(int typeBourse) {
  return lire(S("select DESIGNATION from BOURSES_DEF where BOURSES_DEF.ID = ") + QString::number(typeBourse));
}

void OuvrirAnneesPorteMonnaie(TZylClientDataSet& ds) {
  ouvrir(ds, S("select distinct annee as id, annee as designation from porte_monnaie order by annee"));
}

void OuvrirTrimestres(TZylClientDataSet& ds) { ouvrir(ds, S("select * from trimestre where id in (1,2,3) order by id ")); }

// Definitions without a reduction are excluded; the others are labelled with their rate, such as
// "Bourse 20%", and sorted by it.
void OuvrirReductions(TZylClientDataSet& ds) {
  ouvrir(ds, S("select ID, DESIGNATION || ' ' || REDUCTION || '%' as DESIGNATION from BOURSES_DEF"
               " where REDUCTION is not null order by REDUCTION"));
}

// Uses the same regime test as the join in QuotientOgil::Partie, so the choices offered match the
// regimes that report can contain.
void OuvrirRegimesOgil(TZylClientDataSet& ds) {
  ouvrir(ds, S("SELECT id, designation FROM REGIME where REGIME_OGIL is not null and REGIME_OGIL <> ''"));
}

// The label serves as both key and text, so a filter built from the chosen ID holds the label, not
// a code.
void OuvrirJustificatifsQuotient(TZylClientDataSet& ds) {
  ouvrir(ds, S("SELECT a.LIBELLE as ID, a.LIBELLE as designation FROM OGIL_TYPE_JUST_QF a "));
}
}  // namespace LecturesEtatsBourses
