/*
 * Rebuilds one workstation's unvalidated rows of DROITS_CONSTATES for the current year and
 * quarter. Calculer reads the parameters, deletes the old rows, selects the individuals in two
 * separate sets and runs CalculerIndividu on them; the rows pile up in Lignes and ecrire inserts
 * them at the end. For one individual, an Etat carries the open row and running totals between the
 * helpers, which fill rows through nouvelleLigne and close them through poster. Valider then turns
 * the rows into validated ones, while CalculerCommun marks how they compare with those validated
 * before. The flags set by DetecterColonnes decide which optional columns are written and queried,
 * so it belongs ahead of these steps.
 */
#include "banking/droits_constates.h"
#include "aids/bourse_dm.h"
#include "aids/bourses.h"
#include "aids/quotient_familial_aide.h"
#include "app/session/droits_actions.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field_value.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QSet>
#include <algorithm>

namespace DroitsConstates {

namespace {
QVariant mv(Money m) { return QVariant::fromValue(m); }
// A null or missing value counts as zero, so sums over nullable columns need no test of their own.
Money montant(const QVariant& v) { return v.isValid() && !v.isNull() ? FieldValue::toMoney(v) : Money(); }
const Money Zero;

// Every column a run writes, the optional ones last.
const char* const kColonnes[] = {
    "ID", "INDIVIDU", "NOM", "NOMPRENOM", "DIVISION", "DIVISIONTRI", "REGIMETRI", "REGIME", "REGIMEID",
    "ETABLISSEMENT", "BADGE", "LIGNE", "JOURS", "MONTANT", "MONTANT_SS_TOTAL", "NATIONAL_CYCLE", "PART", "JOURS_B",
    "MONTANT_B", "PRINCIPE", "TYPE_PD", "PRIME_D", "PRIME_D_SS_TOTAL", "TYPE_PP", "PRIME_P", "PRIME_P_SS_TOTAL",
    "AIDE", "PAYE", "BOURSEDEDUIT", "VERSER_M", "VERSER_T", "DU", "RO", "RO_MT", "QUOTIENT_FAMILIAL", "POSTE"};

// Two values differ as SQL's "<>" says: an empty one is no difference.
QString differe(const QString& c, const QString& a, const QString& b) {
  return a + S(".") + c + S(" <> ") + b + S(".") + c;
}
// ... and are the same unless they differ.
QString egal(const QString& c, const QString& a, const QString& b) {
  return S("(") + a + S(".") + c + S(" = ") + b + S(".") + c + S(" or ") + a + S(".") + c + S(" is null or ") + b +
         S(".") + c + S(" is null)");
}
// Builds the inside of an "in (...)" list. An empty list would leave "in ()", which is not valid
// SQL, so the caller tests for that first.
QString ids(const QList<int>& l) {
  QStringList t;
  for (int i : l) t << QString::number(i);
  return t.join(S(","));
}
}  // namespace

// ---------------------------------------------------------------- the bonuses

void TPrimeList::Ajouter(const QString& lettre, Money m) {
  // Entry numbers count from 1, which leaves 0 free to mean "no entry yet". Amounts under the same
  // letter merge: Q 10, Q 5 and E 20 give two entries, Q 15 and E 20, and a total of 35.
  int entree = 0;
  if (lettre == S("A")) {
    // "A" remembers its entry number in entreeA_ and so skips the search that the other letters go
    // through.
    if (entreeA_ == 0) {
      entrees_.append({lettre, Zero});
      entreeA_ = int(entrees_.size());
    }
    entree = entreeA_;
  } else {
    entree = IndexOf(lettre);
    if (entree == 0) {
      // Thrown before anything is appended or added, so the list and its total stay as they were.
      if (entrees_.size() >= Maximum) throw Error(S("Trop de primes différentes"));
      entrees_.append({lettre, Zero});
      entree = int(entrees_.size());
    }
  }
  Entree& e = entrees_[entree - 1];
  e.lettre = lettre;
  e.montant += m;
  total_ += m;
}

// Returns the number counted from 1, or 0 when the letter has no entry; subtract 1 before indexing
// entrees_.
int TPrimeList::IndexOf(const QString& lettre) const {
  for (int i = 0; i < entrees_.size(); ++i)
    if (entrees_[i].lettre == lettre) return i + 1;
  return 0;
}

// A number without an entry gives zero here and an empty letter in GetTypePrime, so a caller may
// count past the end of the list.
Money TPrimeList::GetMontant(int entree) const { return Existe(entree) ? entrees_[entree - 1].montant : Zero; }
QString TPrimeList::GetTypePrime(int entree) const { return Existe(entree) ? entrees_[entree - 1].lettre : QString(); }

// ---------------------------------------------------------------- the rules

int GenreBourse(int code) {
  // Brings the 1100 and 1200 series back to the base kind: 1203 gives 3, 1105 gives 5, and 7 stays
  // 7. A result above 12 becomes 0, as with 1113, which leaves 13.
  int genre = code;
  // The higher series is tested first; otherwise 1203 would lose only 1100, leave 103 and end up
  // as 0.
  if (genre >= 1200) genre -= 1200;
  else if (genre >= 1100) genre -= 1100;
  return genre > 12 ? 0 : genre;
}

QString LettrePrime(int genre, int typePrimeEntree) {
  switch (genre) {
    case 1:
    // Kinds 1 and 2 have columns of their own, filled in ajouterLigneBourses, and so take no bonus
    // letter.
    case 2: return QString();
    case 3: return S("Q");
    case 4: return S("E");
    case 5:
      // Kind 5 is split by its entry type. An unknown type gives an empty letter, and
      // ajouterLigneBourses then adds nothing to the bonus lists.
      switch (typePrimeEntree) {
        case 1: return S("S");
        case 2: return S("P");
        case 3: return S("T");
        default: return QString();
      }
    case 6: return S("M");
    case 7: return S("I");
    // Kind 0, which GenreBourse gives for codes it can't place, lands here together with 8 to 12,
    // so they share the one "A" entry.
    default: return S("A");
  }
}

QString LettreVersement(const QVariant& typeRegt) {
  // Must come before the switch: toInt() on a null gives 0, which would be taken for "V".
  if (!typeRegt.isValid() || typeRegt.isNull()) return QString();
  switch (typeRegt.toInt()) {
    case 0: return S("V");
    case 1: return S("C");
    case 2: return S("M");
    default: return QString();
  }
}

// Splits the deducted grant B between the current charge, up to what is left of it in S, and the
// rest. B = 100 with S = 60 gives 60 and 40; with S zero or negative the whole 100 goes to autres.
// The two parts add up to B whenever B is positive.
Repartition RepartirBourseDeduite(Money B, Money S) {
  Repartition r;
  if (B <= Zero) return r;
  if (S > Zero) {
    r.courant = std::min(B, S);
    r.autres = B - r.courant;
  } else {
    r.autres = B;
  }
  return r;
}

// Gives the number of days the tariff rows agree on, -1 when they disagree and 0 for an empty
// list: 5, 5 gives 5, while 5, 4 gives -1.
int JoursTarifs(const QList<int>& jours) {
  int d = 0;
  for (int j : jours) {
    if (d == 0) d = j;
    else if (d != j) d = -1;
  }
  return d;
}

// Shares reste out among the aids in list order. With reste = 100, a fixed aid of 30 then two
// others of 90 and 20 show 30, 70 and 0. The result has one amount per aid in the same order,
// because ajouterLignesAides reads both lists by the same index.
QList<Money> MontantsAides(const QList<AideDetail>& aides, Money reste) {
  QList<Money> r;
  for (const AideDetail& a : aides) {
    Money montre;
    // A fixed aid shows its full amount even when that takes reste below zero; the aids after it
    // that are not fixed then show zero.
    if (a.sousServiceFixe) montre = a.montant;
    else if (reste > Zero) montre = std::min(a.montant, reste);
    reste -= montre;
    r << montre;
  }
  return r;
}

// A column that was not set, or was set to null, reads as zero.
Money Ligne::m(const QString& c) const { return montant(v.value(c)); }
void Ligne::setMoney(const QString& c, Money x) { v.insert(c, mv(x)); }

// The position in this list is the sort code that OrdreTri, GetRequeteIndividus and the sort in
// Calculer switch on, so the order here must follow theirs.
QStringList LibellesTri() { return {S("Nom/Prénom"), S("Division"), S("Régime")}; }

// Ending on id keeps one person's rows in the order they were built, since ecrire numbers them in
// sequence, and keeps namesakes from mixing.
QString OrdreTri(int tri) {
  switch (tri) {
    case 1: return S(" order by divisiontri, nomprenom, id");
    case 2: return S(" order by regimetri, nomprenom, id");
    default: return S(" order by nomprenom,id");
  }
}

// ---------------------------------------------------------------- the run

struct TCalculDroitsConstates::Etat {
  const Individu* ind = nullptr;
  // D collects the bonuses whose ParamPaye is false and P those where it is true; entry i of both
  // goes on the same row.
  TPrimeList D, P;
  TArrayTDesMt detail;
  // N is the running net amount that ends up in the Total row; A is the aid read back from the
  // first row and taken off in getMontantDu.
  Money N, A;
  Ligne courante;
  // True while courante holds a row that poster has not yet added to Lignes.
  bool ouverte = false;
  // Set by the helpers once there is more than a plain first row; it decides whether a Total row
  // is written.
  bool plusieurs = false;
  int ligne1 = -1;  // in Lignes
  int premiere = 0;  // the individual's first row in Lignes
  // Both wallets belong to the engine and may be null, so they are tested before use.
  TPorteMonnaieForfait* forfait = nullptr;
  TPorteMonnaieTicket* ticket = nullptr;
};

TCalculDroitsConstates::TCalculDroitsConstates(const Options& o)
    : o_(o), moteur_(std::make_unique<TCalculSoldes>()), quotient_(std::make_unique<TQuotientFamilialAide>()) {
  moteur_->CreerModules();
}

// Defaulted here because unique_ptr needs the complete types of the engine and the quotient to
// delete them.
TCalculDroitsConstates::~TCalculDroitsConstates() = default;

void TCalculDroitsConstates::DetecterColonnes(Attachment& att) {
  Transaction tr(att, Isolation::ReadOnly);
  QSet<QString> noms;
  {
    // Reads the column names from Firebird's system tables, where they are padded with blanks,
    // hence the trim. The enclosing block ends the statement before the commit.
    Statement s(tr, S("select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf "
                      "where rf.RDB$RELATION_NAME = 'DROITS_CONSTATES'"));
    s.open();
    while (s.next()) noms.insert(s.value(0).toString().trimmed().toUpper());
  }
  tr.commit();
  // The two halves of the split are written together, so one column without the other counts as
  // none; the two aid columns follow the same rule.
  colonnes.split = noms.contains(S("BOURSEDEDUITAUTRES")) && noms.contains(S("BOURSEDEDUITCOURANT"));
  colonnes.aides = noms.contains(S("AIDE_DES")) && noms.contains(S("AIDE_MT"));
  colonnes.montantTotal = noms.contains(S("MONTANT_TOTAL"));
  TBourseDM* b = moteur_->BourseDM();
  // Needs the table's column and also an engine module that can supply the step.
  colonnes.echelon = b != nullptr && noms.contains(S("BOURSENAT_TYPE")) && b->EchelonDisponible();
}

bool TCalculDroitsConstates::regimeSelectionne(int regime) const {
  // An empty selection means no restriction, so it accepts whatever regime is asked for.
  return o_.regimes.isEmpty() || o_.regimes.contains(regime);
}

// Joins the selection's conditions with "and", without a leading "where" or "and"; the result is
// empty when nothing is selected, which callers test before adding their own keyword.
QString TCalculDroitsConstates::GetFiltreSelection(int mode) const {
  QStringList c;
  if (!o_.filtreEtablissement.trimmed().isEmpty()) c << o_.filtreEtablissement;
  if (!o_.filtreDivision.trimmed().isEmpty()) c << o_.filtreDivision;
  if (o_.quotientFamilial && !o_.filtreTranche.trimmed().isEmpty()) c << o_.filtreTranche;
  if (!o_.regimes.isEmpty()) {
    const QString l = ids(o_.regimes);
    if (mode == 0) {
      c << S("INDIVIDU.regime in (") + l + S(")");
    } else {
      // For reconstated individuals the regime may match the present one or one of the three
      // stored for the quarter, so the query must join RECONSTATATION under that very name, as
      // mode 1 does.
      c << S("( INDIVIDU.regime in (") + l + S(") or RECONSTATATION.regime1 in (") + l +
               S(") or RECONSTATATION.regime2 in (") + l + S(") or RECONSTATATION.regime3 in (") + l + S("))");
    }
  }
  for (QString& x : c) {
    x = x.trimmed();
    // A condition may come with its own "and "; it is cut off here because the join below adds
    // one, and two in a row would break the SQL.
    if (x.startsWith(S("and "), Qt::CaseInsensitive)) x = x.mid(4);
  }
  return c.join(S(" and "));
}

QString TCalculDroitsConstates::GetRequeteIndividus(int mode) {
  // INDIVIDU, BOURSE_INDIV and RECONSTATATION keep their names: the
  // selection's conditions and the holder condition are written on them.
  QString sql = S("select distinct INDIVIDU.BADGE, INDIVIDU.ID, INDIVIDU.NOM, INDIVIDU.PRENOM, "
                  "d.DESIGNATION as DIVISION, r.DESIGNATION as REGIME, e.CODE as ETABLISSEMENT, "
                  "INDIVIDU.REGIME as REGIMEID, INDIVIDU.DIVISION as DIVISIONID, r.TICKET, r.FORFAIT, ");
  // Without the quotient a typed null stands in its place, so the column count stays the same;
  // Calculer reads the columns by position.
  sql += o_.quotientFamilial ? S("qf.TRANCHE as QUOTIENT_FAMILIAL ") : S("cast(null as varchar(30)) as QUOTIENT_FAMILIAL ");
  sql += S("from INDIVIDU left join DIVISION d on d.ID = INDIVIDU.DIVISION "
           "left join REGIME r on r.ID = INDIVIDU.REGIME "
           "left join ETABLISSEMENT e on e.ID = INDIVIDU.ETABLISSEMENT ");
  if (o_.quotientFamilial)
    sql += S("left join QUOTIENT_FAMILIAL qf on qf.ID = INDIVIDU.QUOTIENT_FAMILIAL "
             "and qf.ANNEE = (select pg.ANNEECOURANTE from PARAMETRES_GENERAUX pg) ");
  // The reconstated individuals: a row of the quarter with days.
  const QString R = S("(select rc.INDIVIDU from RECONSTATATION rc where rc.ANNEE = ") + QString::number(annee_) +
                    S(" and rc.TRIMESTRE = ") + QString::number(trimestre_) +
                    S(" and (coalesce(rc.JOUR1, 0) <> 0 or coalesce(rc.JOUR2, 0) <> 0 or coalesce(rc.JOUR3, 0) <> 0))");
  // Mode 1 takes the individuals in R, mode 0 those outside it, so nobody is computed twice in a
  // run.
  if (mode == 1) {
    sql += S("left join RECONSTATATION on RECONSTATATION.INDIVIDU = INDIVIDU.ID and RECONSTATATION.ANNEE = ") +
           QString::number(annee_) + S(" and RECONSTATATION.TRIMESTRE = ") + QString::number(trimestre_) +
           S(" where INDIVIDU.ID in ") + R;
  } else {
    // The reduction term of the holder condition reaches BOURSES_DEF by a
    // subquery of its own: no join of it here.
    QString boursier = S("1 = 0");
    // Without the grant module the condition stays "1 = 0", so no one is picked as a grant holder
    // but the other reasons below still apply.
    if (TBourseDM* b = moteur_->BourseDM()) boursier = b->GetConditionBoursier();
    // Outside R, an individual is kept for a flat-rate regime, a grant, another grant in BOURSES,
    // or rows already in DROITS_CONSTATES. Joining BOURSE_INDIV may repeat a person, which the
    // "distinct" above removes.
    sql += S("left join BOURSE_INDIV on BOURSE_INDIV.INDIVIDU = INDIVIDU.ID where not (INDIVIDU.ID in ") + R +
           S(") and (r.FORFAIT = 1 or ") + boursier +
           S(" or exists (select 1 from BOURSES b where b.INDIVIDU = INDIVIDU.ID and b.AUTRE_BOURSE = 1) "
             "or exists (select 1 from DROITS_CONSTATES dc where dc.INDIVIDU = INDIVIDU.ID))");
  }
  const QString filtre = GetFiltreSelection(mode);
  if (!filtre.isEmpty()) sql += S(" and ") + filtre;
  switch (o_.tri) {
    // The numbers are positions in the select list: 3 and 4 are the names, 5 the division, 6 the
    // regime. Inserting a column ahead of them would change the sort without any error.
    case 1: sql += S(" order by 5, 3, 4"); break;
    case 2: sql += S(" order by 6, 3, 4"); break;
    default: sql += S(" order by 3, 4"); break;
  }
  return sql;
}

namespace {
// Follows the person responsible for the grant to their payment mode; the inner joins give no row
// when either is missing, and the payment letter then stays empty.
const char* const kPayeur =
    "select mr.TYPE_REGT from INDIVIDU i join RESPONSABLE rp on rp.ID = i.RESPONSABLE_BOURSE "
    "join MODE_REGLEMENT mr on mr.ID = rp.MODE where i.ID = ?";
// Amounts are read as positive numbers; ajouterLignesRemisesOrdre turns them into negative
// charges.
const char* const kRemisesOrdre =
    "select f.NB_JOURS, f.MONTANT, f.REFERENCE from FINANCES f where f.INDIVIDU = ? and f.TYPE_ENREG = 2 "
    "and f.MONTANT > 0 and f.TRIMESTRE = ? and f.ANNEE = ? order by f.ID";
// Both flags are held to 1 or null, so the descending sort puts the fixed aids first.
// MontantsAides then takes them off the remaining amount before the others share it.
const char* const kAides =
    "select a.MONTANT, ad.DESIGNATION, a.QF_SOUS_SERVICE, pm.SOUS_SERVICE, a.DATE_ATTRIBUTION from AIDE_INDIV a "
    "left join AIDES ad on ad.ID = a.AIDE left join PORTE_MONNAIE pm on pm.ID = a.PORTE_MONNAIE "
    "where a.INDIVIDU = ? and a.TRIMESTRE = ? and a.ANNEE = ? "
    "and (a.QF_SOUS_SERVICE = 1 or a.QF_SOUS_SERVICE is null) and (pm.SOUS_SERVICE = 1 or pm.SOUS_SERVICE is null) "
    "order by a.QF_SOUS_SERVICE desc, pm.SOUS_SERVICE desc, a.DATE_ATTRIBUTION desc";
QString requeteTarifs(int trimestre) {
  // The quarter becomes part of the column names, so quarter 2 reads JOUR2 and TARIF2. Any value
  // outside 1 to 3 falls back to 1, which keeps the names valid.
  const QString n = QString::number(trimestre >= 1 && trimestre <= 3 ? trimestre : 1);
  return S("select t.JOUR") + n + S(", t.TARIF") + n +
         S(" from TARIF t where t.REGIME = ? and t.FORFAIT_TICKET = 1 and t.ANNEE = ? order by t.ID");
}
}  // namespace

QStringList TCalculDroitsConstates::TextesRequetes() {
  // The texts depend on annee_, trimestre_, the column flags and the options as they stand at the
  // time of the call.
  QStringList t;
  t << GetRequeteIndividus(0) << GetRequeteIndividus(1) << S(kPayeur) << S(kRemisesOrdre) << S(kAides)
    << requeteTarifs(trimestre_) << RequeteAnciensTotaux() << RequeteExportCSV() << RequeteResultat() + OrdreTri(o_.tri)
    << RequeteAnciennesLignes() + OrdreTri(o_.tri) << RequeteNouvellesLignes() + OrdreTri(o_.tri);
  return t;
}

Statement& TCalculDroitsConstates::requete(Transaction& tr, const QString& cle, const QString& texte) {
  // A prepared statement belongs to its transaction, so the cache is emptied as soon as another
  // one is passed in.
  if (tr_ != &tr) {
    requetes_.clear();
    tr_ = &tr;
  }
  auto& r = requetes_[cle];
  // The text counts only the first time a key is used in a transaction; a key must therefore go
  // with a single text while the run lasts.
  if (!r) r = std::make_shared<Statement>(tr, texte);
  // Closing leaves the statement ready for new parameters. It also means the same key can't serve
  // two open cursors at once.
  r->close();
  return *r;
}

void TCalculDroitsConstates::lireParametres(Transaction& tr) {
  Statement s(tr, S("select pg.ANNEECOURANTE, pg.TRIMESTRECOURANT from PARAMETRES_GENERAUX pg"));
  s.open();
  // With no parameter row, the year and quarter keep their previous values.
  if (s.next()) {
    annee_ = s.value(0).toInt();
    trimestre_ = s.value(1).toInt();
  }
  s.close();
  // These names serve getDetailReconstatation, which knows the regimes only by id.
  regimes_.clear();
  Statement r(tr, S("select r.ID, r.DESIGNATION from REGIME r"));
  r.open();
  while (r.next()) regimes_.insert(r.value(0).toInt(), r.value(1).toString());
  r.close();
}

Ligne& TCalculDroitsConstates::nouvelleLigne(Etat& e) {
  // Returns the open row if there is one, which lets several helpers fill the same row in turn; a
  // fresh one is started only after poster. The sort columns are repeated on each row so that
  // ordering by them keeps a person's rows together.
  if (!e.ouverte) {
    e.courante = Ligne();
    const Individu& i = *e.ind;
    e.courante.set(S("INDIVIDU"), i.id);
    e.courante.set(S("NOMPRENOM"), i.nom + S(" ") + i.prenom);
    e.courante.set(S("BADGE"), i.badge);
    e.courante.set(S("DIVISIONTRI"), i.division);
    e.courante.set(S("REGIMETRI"), i.regime);
    e.courante.set(S("POSTE"), o_.poste);
    e.ouverte = true;
  }
  return e.courante;
}

void TCalculDroitsConstates::poster(Etat& e) {
  // With nothing open this does nothing, so callers may post after helpers that had nothing to
  // write.
  if (!e.ouverte) return;
  // Only line 1 carries the badge.
  if (e.courante[S("LIGNE")].toInt() != 1) e.courante.set(S("BADGE"), QVariant());
  else e.ligne1 = int(Lignes.size());
  Lignes << e.courante;
  e.ouverte = false;
}

Money TCalculDroitsConstates::getMontantDu(const Etat& e, const Ligne& l) const {
  Money base = e.N;
  // Under a regime selection, N may count only the reconstated periods of the chosen regimes, so
  // the wallet's full amount less its RemiseOrdre serves as the base.
  if (!o_.regimes.isEmpty() && e.forfait) base = e.forfait->GetMontant() - e.forfait->RemiseOrdre;
  // For example, a base of 300 with 120 of current grant and 50 of aid leaves 130. The result may
  // be negative; callers decide what to do then.
  return base - l.m(S("BOURSEDEDUITCOURANT")) - e.A;
}

void TCalculDroitsConstates::ajouterLigneBourses(Transaction& tr, Etat& e) {
  const Individu& ind = *e.ind;
  Ligne& l = nouvelleLigne(e);
  l.set(S("NOM"), ind.nom + S(" ") + ind.prenom);
  l.set(S("BADGE"), ind.badge);
  l.set(S("DIVISION"), ind.division);
  l.set(S("LIGNE"), 1);
  LignesExport << QString::number(ind.id) + S(";") + ind.nom + S(";") + ind.prenom;
  l.set(S("QUOTIENT_FAMILIAL"), ind.quotientFamilial.isEmpty() ? QVariant() : QVariant(ind.quotientFamilial));
  TBourseDM* bourse = moteur_->BourseDM();
  if (bourse != nullptr && bourse->BourseIndiv.Existe) {
    const auto& bi = bourse->BourseIndiv;
    QString type;
    // The first of step, rate and parts that applies fills PART, and the letter E, T or P tells
    // which one it was. With none of them, PART still receives the parts value and no letter is
    // set.
    if (bi.Echelon >= 1) {
      l.set(S("PART"), bi.Echelon);
      type = S("E");
    } else if (bi.Taux >= 1) {
      l.set(S("PART"), bi.Taux);
      type = S("T");
    } else {
      l.set(S("PART"), bi.Part);
      if (bi.Part > 0) type = S("P");
    }
    // Set whatever the table looks like; colonnesEcrites leaves the column out of the insert when
    // the table lacks it.
    if (!type.isEmpty()) l.set(S("BOURSENAT_TYPE"), type);
    l.set(S("NATIONAL_CYCLE"), bi.Cycle);
  }
  // Outside the selected regimes the row keeps its identity and grant description but none of
  // these amounts, and A below is then zero.
  if (regimeSelectionne(ind.regimeId)) {
    Statement& p = requete(tr, S("payeur"), S(kPayeur));
    p.setParam(0, ind.id);
    p.open();
    const QString lettre = p.next() ? LettreVersement(p.value(0)) : QString();
    p.close();
    Tventilation* v = moteur_->Ventilation();
    const Money versees = v ? v->GetBoursesVersees() : Zero;
    if (versees > Zero) {
      l.setMoney(S("VERSER_M"), versees);
      l.set(S("VERSER_T"), lettre.isEmpty() ? QVariant() : QVariant(lettre));
    }
    if (bourse != nullptr) {
      Money montantB;
      bool national = false;
      for (const TBourseDM::TLigne& b : bourse->LignesCalculees) {
        if (!b.Actif) continue;
        const int genre = GenreBourse(b.Bourse);
        if (genre == 1) {
          l.set(S("JOURS_B"), bourse->BourseIndiv.Jours);
          // Several active lines of kind 1 may exist; their amounts add up to a single MONTANT_B.
          montantB += b.ParamMontant;
          national = true;
        } else if (genre == 2) {
          l.setMoney(S("PRINCIPE"), b.ParamMontant);
        } else {
          const QString lp = LettrePrime(genre, b.TypePrimeEntree);
          // Zero amounts are dropped so that they don't take up an entry, and with it a row.
          if (!lp.isEmpty() && b.ParamMontant != Zero) (b.ParamPaye ? e.P : e.D).Ajouter(lp, b.ParamMontant);
        }
      }
      // The flag tells a national grant of zero, which is written, from no national grant at all,
      // which leaves the column empty.
      if (national) l.setMoney(S("MONTANT_B"), montantB);
    }
    const Money aide = v ? v->GetAidesForfait() : Zero;
    l.setMoney(S("AIDE"), aide);
    if (e.forfait) l.setMoney(S("PAYE"), e.forfait->Paye);
    // The deducted grants of both wallets are taken together before being split.
    const Money B = (e.forfait ? e.forfait->GetBoursesTotal() : Zero) + (e.ticket ? e.ticket->GetBoursesTotal() : Zero);
    l.setMoney(S("BOURSEDEDUIT"), B);
    if (colonnes.split) {
      // What is still owed on the flat rate before grants: 300 less 20 of remission, 50 of aid and
      // 100 paid leaves 130. A deducted grant of 200 then splits into 130 current and 70 other.
      const Money S_ = e.forfait ? e.forfait->GetMontant() - e.forfait->RemiseOrdre - aide - e.forfait->Paye : Zero;
      const Repartition r = RepartirBourseDeduite(B, S_);
      l.setMoney(S("BOURSEDEDUITCOURANT"), r.courant);
      l.setMoney(S("BOURSEDEDUITAUTRES"), r.autres);
    }
  }
  ajouterLignePrimes(e, 1);
  e.courante.set(S("ETABLISSEMENT"), ind.etablissement.isEmpty() ? QVariant() : QVariant(ind.etablissement));
  // A reconstated person takes their amounts from the detail list instead of the tariff; reading
  // both would count the charge twice in N.
  if (ind.reconstate) ajouterLigneReconstatation(e, 1);
  else ajouterMontantRegime(tr, e);
  e.A = e.courante.m(S("AIDE"));
  if (regimeSelectionne(ind.regimeId)) {
    // Provisional when more rows follow: CalculerIndividu replaces it once N is final. A zero or
    // negative result leaves DU empty here.
    const Money du = getMontantDu(e, e.courante);
    if (du > Zero) e.courante.setMoney(S("DU"), du);
  }
  poster(e);
}

void TCalculDroitsConstates::ajouterLignePrimes(Etat& e, int i) {
  // Returns before opening a row, so an index with no bonus on either side creates none. With two
  // entries in D and one in P, row 1 carries both kinds and row 2 only the one from D.
  if (!regimeSelectionne(e.ind->regimeId) || !(e.D.Existe(i) || e.P.Existe(i))) return;
  Ligne& l = nouvelleLigne(e);
  if (i >= 2) e.plusieurs = true;
  if (e.D.Existe(i)) {
    l.set(S("TYPE_PD"), e.D.GetTypePrime(i));
    l.setMoney(S("PRIME_D"), e.D.GetMontant(i));
    // The same amount goes to the subtotal column, which the Total row leaves empty, so sums over
    // it count each bonus once.
    l.setMoney(S("PRIME_D_SS_TOTAL"), e.D.GetMontant(i));
  }
  if (e.P.Existe(i)) {
    l.set(S("TYPE_PP"), e.P.GetTypePrime(i));
    l.setMoney(S("PRIME_P"), e.P.GetMontant(i));
    l.setMoney(S("PRIME_P_SS_TOTAL"), e.P.GetMontant(i));
  }
}

void TCalculDroitsConstates::ajouterMontantRegime(Transaction& tr, Etat& e) {
  const Individu& ind = *e.ind;
  // Writes straight into the open row, so nouvelleLigne must have been called before.
  Ligne& l = e.courante;
  l.set(S("REGIME"), ind.regime.isEmpty() ? QVariant() : QVariant(ind.regime));
  l.set(S("REGIMEID"), ind.regimeId == 0 ? QVariant() : QVariant(ind.regimeId));
  // Without a flat rate N stays at zero and only the regime is shown.
  if (!ind.forfait) return;
  if (e.forfait && e.forfait->TarifQuotient) {
    // The quotient has to be computed for this person before its number of days is read.
    quotient_->CalculerIndividu(ind.id);
    l.set(S("JOURS"), quotient_->GetNbJoursForfait());
    const Money m = e.forfait->GetMontant();
    l.setMoney(S("MONTANT"), m);
    l.setMoney(S("MONTANT_SS_TOTAL"), m);
    e.N = m;
    return;
  }
  Statement& s = requete(tr, S("tarifs"), requeteTarifs(trimestre_));
  s.setParam(0, ind.regimeId);
  s.setParam(1, annee_);
  s.open();
  QList<int> jours;
  Money T;
  while (s.next()) {
    jours << s.value(0).toInt();
    // Several tariff rows may apply to one regime; their amounts add up while their days are
    // compared.
    T += montant(s.value(1));
  }
  s.close();
  const int d = JoursTarifs(jours);
  // Days are shown only when the rows agree; on 0 or -1 the column stays empty.
  if (d != 0 && d != -1) l.set(S("JOURS"), d);
  if (T != Zero) {
    l.setMoney(S("MONTANT"), T);
    l.setMoney(S("MONTANT_SS_TOTAL"), T);
  }
  // Assigned rather than added: this is the first amount to enter N, and the remissions are taken
  // off it afterwards.
  e.N = T;
}

void TCalculDroitsConstates::ajouterLignesRemisesOrdre(Transaction& tr, Etat& e) {
  Statement& s = requete(tr, S("remises"), S(kRemisesOrdre));
  s.setParam(0, e.ind->id);
  s.setParam(1, trimestre_);
  s.setParam(2, annee_);
  s.open();
  while (s.next()) {
    const Money m = montant(s.value(1));
    // Posts the previous row, not the one being built, so the last remission stays open and the
    // second bonuses can join it.
    poster(e);
    Ligne& l = nouvelleLigne(e);
    l.set(S("RO"), S("RO - ") + s.value(2).toString());
    l.setMoney(S("RO_MT"), m.abs());
    l.set(S("JOURS"), s.value(0).isNull() ? QVariant() : QVariant(s.value(0).toInt()));
    // A remission of 20 shows as 20 in RO_MT and -20 in MONTANT, and brings an N of 300 down to
    // 280.
    l.setMoney(S("MONTANT"), -m);
    l.setMoney(S("MONTANT_SS_TOTAL"), -m);
    e.N -= m;
    e.plusieurs = true;
  }
  s.close();
}

TArrayTDesMt TCalculDroitsConstates::getDetailReconstatation() const {
  TArrayTDesMt r;
  TPorteMonnaieForfait* w = moteur_->GetPorteMonnaieForfait();
  if (w == nullptr) return r;
  // Stores the amount negated, so adding it to N lowers the net charge.
  auto ro = [&](const TRemiseOrdre& o, int regime) {
    r << TDesMt{S("RO - ") + o.Motif, regime, -o.Montant, true, o.Jours};
  };
  for (int n = 1; n <= 3; ++n) {
    // A period without a regime, or with one outside the selection, is passed over along with its
    // remissions.
    const TReconstatation* p = std::as_const(w->Reconstatations).GetPeriode(n);
    if (p == nullptr || p->Regime == 0 || !regimeSelectionne(p->Regime)) continue;
    r << TDesMt{regimes_.value(p->Regime), p->Regime, p->Montant, false, p->Jours};
    for (const auto& o : p->RemisesOrdre) ro(*o, p->Regime);
  }
  // Collects the distinct regimes of the remissions that belong to no period, in order of first
  // appearance, so that they can be grouped below.
  QList<int> vus;
  const auto& sans = w->Reconstatations.RemisesOrdreSansPeriode;
  for (const auto& o : sans)
    if (!vus.contains(o->Regime)) vus << o->Regime;
  for (int regime : vus) {
    if (!regimeSelectionne(regime)) continue;
    // A heading entry of zero amount and zero days names the regime ahead of its remissions; it
    // has no effect on N.
    r << TDesMt{regime == 0 ? SansRegime : regimes_.value(regime), regime, Zero, false, 0};
    for (const auto& o : sans)
      if (o->Regime == regime) ro(*o, regime);
  }
  return r;
}

void TCalculDroitsConstates::ajouterLigneReconstatation(Etat& e, int i) {
  // The index counts from 1, and one past the end opens no row, so callers can go on counting for
  // the bonuses.
  if (i < 1 || i > e.detail.size()) return;
  const TDesMt& d = e.detail[i - 1];
  Ligne& l = nouvelleLigne(e);
  // Set from the first entry on, so a reconstated person with any detail gets a Total row, even
  // when that detail is a single entry.
  e.plusieurs = true;
  // Remission entries are already negative, so one addition serves both sorts of entry.
  e.N += d.Montant;
  if (d.EstRO) {
    l.set(S("RO"), d.Designation);
    l.setMoney(S("RO_MT"), d.Montant.abs());
  } else {
    l.set(S("REGIME"), d.Designation);
  }
  l.set(S("REGIMEID"), d.Regime);
  l.setMoney(S("MONTANT"), d.Montant);
  l.setMoney(S("MONTANT_SS_TOTAL"), d.Montant);
  l.set(S("JOURS"), d.Jours);
}

void TCalculDroitsConstates::ajouterLignesAides(Transaction& tr, Etat& e) {
  Statement& s = requete(tr, S("aides"), S(kAides));
  s.setParam(0, e.ind->id);
  s.setParam(1, trimestre_);
  s.setParam(2, annee_);
  s.open();
  // An aid counts as fixed when either its own flag or that of its wallet is set.
  QList<AideDetail> aides;
  while (s.next())
    aides << AideDetail{s.value(1).toString(), montant(s.value(0)),
                        (!s.value(2).isNull() && s.value(2).toInt() != 0) ||
                            (!s.value(3).isNull() && s.value(3).toInt() != 0)};
  s.close();
  Tventilation* v = moteur_->Ventilation();
  // The flat-rate aid total known to the engine is the amount to share out; without that module it
  // is zero and only the fixed aids show.
  const QList<Money> montants = MontantsAides(aides, v ? v->GetAidesForfait() : Zero);
  for (int k = 0; k < aides.size(); ++k) {
    // Aids left with nothing after the sharing get no row.
    if (montants[k] <= Zero) continue;
    poster(e);
    Ligne& l = nouvelleLigne(e);
    l.set(S("AIDE_DES"), aides[k].designation);
    l.setMoney(S("AIDE_MT"), montants[k]);
    l.setMoney(S("MONTANT"), montants[k]);
    l.set(S("REGIMEID"), e.ind->regimeId == 0 ? QVariant() : QVariant(e.ind->regimeId));
    poster(e);
  }
}

void TCalculDroitsConstates::CalculerIndividu(Transaction& tr, const Individu& ind) {
  Etat e;
  e.ind = &ind;
  e.premiere = int(Lignes.size());
  // Comes before anything is read from the engine, since the wallets, grants and breakdown used
  // below are those of the person computed last.
  moteur_->CalculSoldeIndividu(ind.id);
  e.forfait = moteur_->GetPorteMonnaieForfait();
  e.ticket = moteur_->GetPorteMonnaieTicket();
  // Loaded ahead of the detail, which lists the wallet's remissions.
  if (e.forfait != nullptr && moteur_->CDMMonnaie() != nullptr) moteur_->CDMMonnaie()->LoadRemisesOrdreForfait(*e.forfait);
  if (e.forfait != nullptr && e.forfait->HasReconstatation()) e.detail = getDetailReconstatation();
  ajouterLigneBourses(tr, e);
  if (ind.reconstate) ajouterLigneReconstatation(e, 2);
  else ajouterLignesRemisesOrdre(tr, e);
  ajouterLignePrimes(e, 2);
  poster(e);
  // Every detail entry gets its row, past the tenth too.
  const int fin = std::max(TPrimeList::Maximum, ind.reconstate ? int(e.detail.size()) : 0);
  // Bonuses and detail entries with the same index share a row. Where neither has one, no row is
  // open and the post does nothing, so gaps leave no empty rows.
  for (int i = 3; i <= fin; ++i) {
    ajouterLignePrimes(e, i);
    if (ind.reconstate) ajouterLigneReconstatation(e, i);
    poster(e);
  }
  if (e.plusieurs) {
    Ligne& t = nouvelleLigne(e);
    // This word is what CalculerCommun and RemplirMontantTotal search for to find the row, so it
    // must not change on its own. The subtotal columns are left empty, otherwise sums over them
    // would count everything twice.
    t.set(S("REGIME"), S("Total"));
    t.setMoney(S("MONTANT"), e.N);
    const bool selectionne = regimeSelectionne(ind.regimeId);
    if (selectionne && e.D.Count() > 0) t.setMoney(S("PRIME_D"), e.D.GetTotal());
    if (selectionne && e.P.Count() > 0) t.setMoney(S("PRIME_P"), e.P.GetTotal());
    poster(e);
    if (selectionne && e.ligne1 >= 0) {
      Ligne& l1 = Lignes[e.ligne1];
      const Money du = getMontantDu(e, l1);
      l1.setMoney(S("DU"), du > Zero ? du : Zero);
    }
  }
  // Waits until N is final and starts at premiere, so other people's rows are left alone. The aid
  // rows are added afterwards and carry no total.
  if (colonnes.montantTotal)
    for (int k = e.premiere; k < Lignes.size(); ++k) Lignes[k].setMoney(S("MONTANT_TOTAL"), e.N);
  if (o_.detailAides) ajouterLignesAides(tr, e);
}

// Optional columns are named only when their flag is set, because an insert that names a column
// absent from the table fails. ecrire splits the text again on ", ", so the separator must match.
QString TCalculDroitsConstates::colonnesEcrites() const {
  QStringList c;
  for (const char* n : kColonnes) c << S(n);
  if (colonnes.echelon) c << S("BOURSENAT_TYPE");
  if (colonnes.split) c << S("BOURSEDEDUITCOURANT") << S("BOURSEDEDUITAUTRES");
  if (colonnes.aides) c << S("AIDE_DES") << S("AIDE_MT");
  if (colonnes.montantTotal) c << S("MONTANT_TOTAL");
  return c.join(S(", "));
}

void TCalculDroitsConstates::ecrire(Transaction& tr) {
  // Also keeps the generator from being called for nothing.
  if (Lignes.isEmpty()) return;
  const int n = int(Lignes.size());
  // A preview's rows go with its rollback: numbered below the table's
  // lowest id, the generator left where it is.
  const int dernier =
      Apercu ? std::min(selectValue(tr, S("select min(ID) from DROITS_CONSTATES")).toInt(), 0) - 1
             : selectValue(tr, S("select gen_id(DROITS_CONSTATES, ") + QString::number(n) + S(") from RDB$DATABASE"))
                   .toInt();
  const QStringList cols = colonnesEcrites().split(S(", "));
  QStringList marques;
  for (int k = 0; k < cols.size(); ++k) marques << S("?");
  Statement ins(tr, S("insert into DROITS_CONSTATES (") + cols.join(S(", ")) + S(") values (") + marques.join(S(", ")) +
                        S(")"));
  // The rows take the n numbers ending at dernier. If the generator returns 103 for three rows,
  // they get 101 to 103. In a preview where the lowest id is -4, dernier is -5 and they get -7 to
  // -5, still in ascending order.
  int id = dernier - n + 1;
  for (Ligne& l : Lignes) {
    l.set(S("ID"), id++);
    // Goes by column name, so the values follow the order of the insert whatever order the row was
    // filled in; a column the row lacks gives an invalid QVariant.
    for (int k = 0; k < cols.size(); ++k) ins.setParam(k, l.v.value(cols[k]));
    ins.execute();
  }
}

void TCalculDroitsConstates::Calculer(Attachment& att, const std::function<void(int, int)>& avancer) {
  Transaction tr(att);
  Calculer(tr, avancer);
  // Reached only when the run ends without an exception.
  tr.commit();
}

void TCalculDroitsConstates::Calculer(Transaction& tr, const std::function<void(int, int)>& avancer) {
  // This overload never commits; the caller owns the transaction and may roll it back, as a
  // preview does.
  const quint64 avant = tr.attachment().statementCount();
  Individus.clear();
  Lignes.clear();
  LignesExport.clear();
  try {
    lireParametres(tr);
    // Removes this workstation's unvalidated rows, leaving validated ones and those of other
    // workstations. It must precede the selection, since mode 0 also picks people for having rows
    // in the table.
    executeSql(tr, S("delete from DROITS_CONSTATES dc where dc.VALIDER is null and dc.POSTE = ?"), {o_.poste});
    if (avancer) avancer(5, 100);
    for (int mode = 0; mode <= 1; ++mode) {
      Statement s(tr, GetRequeteIndividus(mode));
      s.open();
      while (s.next()) {
        Individu i;
        // The indexes follow the select list of GetRequeteIndividus, so a change in one calls for
        // a change in the other.
        i.badge = s.value(0);
        i.id = s.value(1).toInt();
        i.nom = s.value(2).toString();
        i.prenom = s.value(3).toString();
        i.division = s.value(4).toString();
        i.regime = s.value(5).toString();
        i.etablissement = s.value(6).toString();
        i.regimeId = s.value(7).toInt();
        i.divisionId = s.value(8).toInt();
        i.ticket = s.value(9).toInt() == 1;
        i.forfait = !s.value(10).isNull() && s.value(10).toInt() != 0;
        i.quotientFamilial = s.value(11).toString();
        i.reconstate = mode == 1;
        Individus << i;
      }
      s.close();
      if (avancer) avancer(mode == 0 ? 10 : 15, 100);
    }
    // The run's order: the sort's keys over both sets.
    auto cle = [this](const Individu& i) {
      // The separator sorts below any printable character, so a name that begins another comes
      // first: "Du" followed by "Paul" goes ahead of "Dubois".
      const QString n = i.nom + QChar(1) + i.prenom;
      switch (o_.tri) {
        case 1: return i.division + QChar(1) + n;
        case 2: return i.regime + QChar(1) + n;
        default: return n;
      }
    };
    // Each query sorts only its own set, so the two are merged by sorting again. Equal keys keep
    // the order in which they were read.
    std::stable_sort(Individus.begin(), Individus.end(),
                     [&](const Individu& a, const Individu& b) { return cle(a) < cle(b); });
    int rang = 0;
    for (const Individu& i : std::as_const(Individus)) {
      if (avancer) avancer(rang, int(Individus.size()));
      ++rang;
      CalculerIndividu(tr, i);
    }
    ecrire(tr);
    // The statements are released while the transaction still exists. Resetting tr_ matters too: a
    // later transaction could sit at the same address and be taken for this one.
    requetes_.clear();
    tr_ = nullptr;
  } catch (...) {
    requetes_.clear();
    tr_ = nullptr;
    // Drops the rows of a broken run, so no partial result is left to be read; the exception goes
    // on to the caller.
    Lignes.clear();
    throw;
  }
  RequetesCalcul = tr.attachment().statementCount() - avant;
}

// ---------------------------------------------------------------- validation and reconstatation

int TCalculDroitsConstates::Valider(Attachment& att) {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  Transaction tr(att);
  try {
    executeSql(tr, S("delete from DROITS_CONSTATES dc where dc.VALIDER = 1 and dc.INDIVIDU in "
                     "(select d1.INDIVIDU from DROITS_CONSTATES d1 where d1.VALIDER is null and d1.LIGNE = 1 "
                     "and d1.POSTE = ?)"),
               {o_.poste});
    const qint64 n =
        executeSql(tr, S("update DROITS_CONSTATES set VALIDER = 1 where VALIDER is null and POSTE = ?"), {o_.poste});
    tr.commit();
    // Counts rows, not individuals.
    return int(n);
  } catch (...) {
    if (tr.isActive()) tr.rollback();
    throw;
  }
}

void TCalculDroitsConstates::CalculerCommun(Transaction& tr) {
  const QVariant poste = o_.poste;
  // Marks are 1 for changed, 0 for unchanged and 2 for new. The old ones are cleared on validated
  // rows and on this workstation's, not on the unvalidated rows of others.
  executeSql(tr, S("update DROITS_CONSTATES set COMMUN = null where VALIDER is not null or POSTE = ?"), {poste});
  const int v = selectValue(tr, S("select max(dc.VALIDER) as valider from DROITS_CONSTATES dc")).toInt();
  // With nothing validated the maximum is null and reads as 0; there is nothing to compare with,
  // so the marks stay empty.
  if (v <= 0) return;
  const QString V = QString::number(v);
  const QString C = colonnes.montantTotal ? S("MONTANT_TOTAL") : S("MONTANT");
  const QString courant = S("n.VALIDER is null and n.LIGNE = 1 and n.POSTE = ?");
  const QString valide = S("o.VALIDER = ") + V + S(" and o.LIGNE = 1");
  // One differing amount is enough to mark the person as changed.
  QStringList diff;
  for (const QString& c : {C, S("MONTANT_B"), S("VERSER_M"), S("DU"), S("PRINCIPE"), S("AIDE")})
    diff << differe(c, S("n"), S("o"));
  QString X = S("(select n.INDIVIDU from DROITS_CONSTATES n join DROITS_CONSTATES o on o.INDIVIDU = n.INDIVIDU and ") +
              valide + S(" where ") + courant + S(" and (") + diff.join(S(" or ")) + S("))");
  // One value per "?" in X, in order; whatever adds a placeholder there must add a value here.
  QVariantList px{poste};
  if (!colonnes.montantTotal) {
    X = S("(") + X.mid(1, X.size() - 2) +
        S(" union select n.INDIVIDU from DROITS_CONSTATES n join DROITS_CONSTATES o on o.INDIVIDU = n.INDIVIDU "
          "and o.VALIDER = ") +
        V + S(" and o.REGIME = 'Total' where n.VALIDER is null and n.POSTE = ? and n.REGIME = 'Total' "
              "and n.MONTANT <> o.MONTANT)");
    px << poste;
  }
  // Changed: their current and validated rows.
  executeSql(tr,
             S("update DROITS_CONSTATES set COMMUN = 1 where (COMMUN is null or COMMUN = 2) and "
               "((VALIDER is null and POSTE = ?) or VALIDER = ") +
                 V + S(") and INDIVIDU in ") + X,
             QVariantList{poste} + px);
  // Unchanged.
  if (colonnes.montantTotal) {
    // Each amount has to match or be empty on one side. Rows already marked 1 are left out by the
    // COMMUN test, so the changed ones must be marked first.
    QStringList eq;
    for (const QString& c : {C, S("MONTANT_B"), S("VERSER_M"), S("DU")}) eq << egal(c, S("n"), S("o"));
    executeSql(tr,
               S("update DROITS_CONSTATES set COMMUN = 0 where VALIDER is null and POSTE = ? and "
                 "(COMMUN is null or COMMUN = 2) and INDIVIDU in (select n.INDIVIDU from DROITS_CONSTATES n "
                 "join DROITS_CONSTATES o on o.INDIVIDU = n.INDIVIDU and ") +
                   valide + S(" where ") + courant + S(" and ") + eq.join(S(" and ")) + S(")"),
               {poste, poste});
  } else {
    QStringList eq;
    for (const QString& c : {C, S("MONTANT_B"), S("VERSER_M"), S("PRINCIPE"), S("DU")})
      eq << egal(c, S("DROITS_CONSTATES"), S("o"));
    executeSql(tr,
               S("update DROITS_CONSTATES set COMMUN = 0 where VALIDER is null and POSTE = ? and LIGNE = 1 and "
                 "(COMMUN is null or COMMUN = 2) and exists (select 1 from DROITS_CONSTATES o where "
                 "o.INDIVIDU = DROITS_CONSTATES.INDIVIDU and ") +
                   valide + S(" and ") + eq.join(S(" and ")) + S(")"),
               {poste});
  }
  // New individuals.
  executeSql(tr,
             S("update DROITS_CONSTATES set COMMUN = 2 where VALIDER is null and POSTE = ? and COMMUN is null and "
               "not exists (select 1 from DROITS_CONSTATES o where o.INDIVIDU = DROITS_CONSTATES.INDIVIDU and ") +
                 valide + S(")"),
             {poste});
}

void TCalculDroitsConstates::RemplirMontantTotal(Attachment& att,
                                                 const std::function<void(const QString&, int, int)>& progression) {
  Transaction tr(att);
  RemplirMontantTotal(tr, progression);
  tr.commit();
}

void TCalculDroitsConstates::RemplirMontantTotal(Transaction& tr,
                                                 const std::function<void(const QString&, int, int)>& progression) {
  // The ids are read in full and the cursor is ended before the updates start changing the rows it
  // selects on.
  QList<int> individus;
  {
    Statement s(tr, S("select distinct dc.INDIVIDU from DROITS_CONSTATES dc where dc.VALIDER > 0 and "
                      "dc.MONTANT_TOTAL is null and exists (select 1 from DROITS_CONSTATES t where "
                      "t.INDIVIDU = dc.INDIVIDU and t.VALIDER > 0 and upper(t.REGIME) = 'TOTAL')"));
    s.open();
    while (s.next()) individus << s.value(0).toInt();
  }
  auto lignes = std::make_unique<Statement>(
      tr, S("select dc.REGIME, dc.MONTANT from DROITS_CONSTATES dc where dc.INDIVIDU = ? and "
            "dc.VALIDER > 0 and dc.MONTANT_TOTAL is null order by dc.REGIME"));
  auto maj = std::make_unique<Statement>(
      tr, S("update DROITS_CONSTATES set MONTANT_TOTAL = ? where INDIVIDU = ? and VALIDER > 0 and "
            "MONTANT_TOTAL is null"));
  int rang = 0;
  for (int individu : individus) {
    if (progression) progression(ProgressionMontantTotal, rang++, int(individus.size()));
    lignes->setParam(0, individu);
    lignes->open();
    // The Total row's amount wins; premier, the first row by regime, serves when no Total is found
    // among the rows still to be filled.
    QVariant premier, total;
    bool vu = false;
    while (lignes->next()) {
      // A separate flag is needed because the first amount may itself be null.
      if (!vu) {
        premier = lignes->value(1);
        vu = true;
      }
      if (lignes->value(0).toString().compare(S("total"), Qt::CaseInsensitive) == 0 && !total.isValid())
        total = lignes->value(1);
    }
    lignes->close();
    maj->setParam(0, total.isValid() ? total : premier);
    maj->setParam(1, individu);
    maj->execute();
  }
  lignes.reset();
  maj.reset();
  if (progression) progression(ProgressionMontantTotalSuite, 0, 0);
  // People without a Total row: each row takes its own amount. Those who have one were handled in
  // the loop and are excluded here.
  executeSql(tr, S("update DROITS_CONSTATES set MONTANT_TOTAL = MONTANT where VALIDER > 0 and MONTANT_TOTAL is null "
                   "and not exists (select 1 from DROITS_CONSTATES t where t.INDIVIDU = DROITS_CONSTATES.INDIVIDU "
                   "and upper(t.REGIME) = 'TOTAL')"));
}

QString TCalculDroitsConstates::RequeteAnciensTotaux() const {
  // Sums the subtotal columns rather than MONTANT and PRIME_D, because those are also filled on
  // the Total rows and would count twice.
  QString sql = S("select sum(dc.MONTANT_SS_TOTAL) as montant, sum(dc.MONTANT_B) as montant_b, "
                  "sum(dc.PRIME_D_SS_TOTAL) as prime_d_ss_total, sum(dc.PRINCIPE) as principe, sum(dc.AIDE) as aide, "
                  "sum(dc.BOURSEDEDUIT) as BourseDeduit, sum(dc.PAYE) as paye, ");
  // Without the split columns, the whole deduction is given as current and the other part as 0, so
  // the result has the same columns either way.
  sql += colonnes.split ? S("sum(dc.BOURSEDEDUITCOURANT) as BOURSEDEDUITCOURANT, "
                            "sum(dc.BOURSEDEDUITAUTRES) as BOURSEDEDUITAUTRES, ")
                        : S("sum(dc.BOURSEDEDUIT) as BOURSEDEDUITCOURANT, 0 as BOURSEDEDUITAUTRES, ");
  sql += S("sum(dc.VERSER_M) as verser_M, sum(dc.DU) as du, sum(dc.PRIME_P_SS_TOTAL) as prime_p_ss_total "
           "from DROITS_CONSTATES dc where dc.VALIDER = 1 and dc.INDIVIDU in (select INDIVIDU.ID from INDIVIDU");
  const QString f = GetFiltreSelection(0);
  if (!f.isEmpty()) sql += S(" where ") + f;
  return sql + S(")");
}

QStringList TCalculDroitsConstates::ListeAnciensIndividus(Transaction& tr) const {
  // The first line is the heading of the semicolon-separated list, so the result is never empty.
  QStringList l{S("id;nom;prenom")};
  QString sql = S("select distinct INDIVIDU.ID, INDIVIDU.NOM, INDIVIDU.PRENOM from INDIVIDU join DROITS_CONSTATES dc "
                  "on dc.INDIVIDU = INDIVIDU.ID where dc.VALIDER = 1");
  const QString f = GetFiltreSelection(0);
  if (!f.isEmpty()) sql += S(" and ") + f;
  Statement s(tr, sql + S(" order by 2, 3"));
  s.open();
  while (s.next()) l << s.value(0).toString() + S(";") + s.value(1).toString() + S(";") + s.value(2).toString();
  return l;
}

QString TCalculDroitsConstates::RequeteExportCSV() const {
  // The zero is cast to a money type so that the column keeps a decimal type when the table has no
  // split.
  const QString split = colonnes.split ? S("sum(dc.BOURSEDEDUITCOURANT) as bourse_deduit_courant, "
                                           "sum(dc.BOURSEDEDUITAUTRES) as bourse_deduit_autres, ")
                                       : S("sum(dc.BOURSEDEDUIT) as bourse_deduit_courant, "
                                           "cast(0 as numeric(15,2)) as bourse_deduit_autres, ");
  // One row per individual; grouping by INDIVIDU as well as by name keeps namesakes apart. The
  // caller has to bind :POSTE.
  return S("select dc.NOMPRENOM as nomprenom, d.DESIGNATION as division, r.DESIGNATION as regime, "
           "sum(dc.MONTANT_SS_TOTAL) as montant_net, sum(dc.RO_MT) as RO, sum(dc.PAYE) as paye, "
           "sum(dc.MONTANT_B) as montant_bourses, sum(dc.BOURSEDEDUIT) as bourse_deduit, ") +
         split +
         S("sum(dc.PRIME_D_SS_TOTAL) as primes_deduct, sum(dc.PRIME_P_SS_TOTAL) as primes_non_deduct, "
           "sum(dc.PRINCIPE) as rem_principe, sum(dc.AIDE) as aides, sum(dc.VERSER_M) as A_verser, sum(dc.DU) as du "
           "from DROITS_CONSTATES dc join INDIVIDU i on i.ID = dc.INDIVIDU "
           "left join DIVISION d on d.ID = i.DIVISION left join REGIME r on r.ID = i.REGIME "
           "where dc.VALIDER is null and dc.POSTE = :POSTE "
           "group by dc.NOMPRENOM, dc.INDIVIDU, d.DESIGNATION, r.DESIGNATION order by dc.NOMPRENOM, dc.INDIVIDU");
}

QString TCalculDroitsConstates::RequeteResultat() const {
  // Ends with a space and no "order by", so that OrdreTri can be appended.
  return S("select * from DROITS_CONSTATES dc where dc.VALIDER is null and dc.POSTE = :POSTE ");
}
QString TCalculDroitsConstates::RequeteAnciennesLignes() const {
  // The validated side of the comparison: it relies on marks set by CalculerCommun and does not
  // look at the workstation.
  return S("select * from DROITS_CONSTATES dc where dc.VALIDER > 0 and dc.COMMUN = 1 ");
}
QString TCalculDroitsConstates::RequeteNouvellesLignes() const {
  // The current side: people whose amounts changed and new ones, who have no counterpart in the
  // validated rows.
  return S("select * from DROITS_CONSTATES dc where dc.VALIDER is null and dc.POSTE = :POSTE and "
           "(dc.COMMUN = 1 or dc.COMMUN = 2) ");
}

bool QuotientFamilialActif(Transaction& tr) {
  // A null setting reads as 0, and so as not in use.
  return selectValue(tr, S("select pg.USE_QUOTIENT_FAMILIAL from PARAMETRES_GENERAUX pg")).toInt() == 1;
}

bool AidesDuTrimestre(Transaction& tr) {
  // Looks at the quarter and year in the parameters table, not at annee_ and trimestre_, so it can
  // be called without a run.
  return selectValue(tr, S("select count(*) as N from AIDE_INDIV ai where ai.trimestre = (select pg.trimestrecourant "
                           "from parametres_generaux pg) and ai.annee = (select pg.anneecourante from "
                           "parametres_generaux pg)"))
             .toInt() > 0;
}

}  // namespace DroitsConstates
