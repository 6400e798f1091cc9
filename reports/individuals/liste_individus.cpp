/*
 * Turns the options of the individuals list into SQL. Where joins the separate conditions, and
 * Requete chooses table, columns and joins from a TVariante before adding that text and a sort.
 * The first eight columns keep their places in every variant, which is what lets Tris name them by
 * position. The two badge statements have other columns, so TriBadges turns the positions into
 * column names for them.
 */
#include "reports/individuals/liste_individus.h"
#include "foundation/common/sql_helpers.h"
#include "platform/base/texte_utf8.h"
#include "reports/framework/modele_etat_regles.h"
#include "reports/sql_varnoke.h"
#include <QtCore/QHash>

namespace {
// INDIVIDU.NOM (50), a blank and INDIVIDU.PRENOM (100): the name whole.
constexpr int LongueurNomPrenom = 151;

QString orderBy(const QString& champs) { return champs.isEmpty() ? QString() : S(" ORDER BY ") + champs; }

// Left joins keep an individual who has no establishment, division, regime or status. The text
// must follow a FROM that names or aliases INDIVIDU.
const QString kJointures = QStringLiteral(
    "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
    "left join DIVISION on DIVISION.id = INDIVIDU.division "
    "left join REGIME on REGIME.id = INDIVIDU.regime "
    "left join STATUT on STATUT.id = INDIVIDU.statut ");

// These fill positions 4 to 7 of the general list, so their order matters to the sorts.
const QString kColonnesRubriques = QStringLiteral(
    "ETABLISSEMENT.code ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, "
    "STATUT.designation STATUT ");
}  // namespace

namespace ListeIndividus {

// HK exists only where a reader's table is joined, as Requete does for these two flags. Hand keys
// are tested first there too, so the column tested belongs to the table joined. That join is a
// left one, so a null means not enrolled.
QString ConditionEmpreinte(const TVariante& v, bool avec, bool sans) {
  if (!avec && !sans) return QString();
  if (v.AvecHandKey) return avec ? S(" HK.id is not null ") : S(" HK.id is null ");
  if (v.AvecMorpho) return avec ? S(" HK.badge is not null ") : S(" HK.badge is null ");
  return QString();
}

// Null and '' both count as no login, so the two conditions split the individuals without overlap.
// The quotes make SESSION a delimited name whose case must match.
QString ConditionLogin(bool avec, bool sans) {
  if (avec) return S(" (INDIVIDU.\"SESSION\" is not null and INDIVIDU.\"SESSION\" <> '') ");
  if (sans) return S(" (INDIVIDU.\"SESSION\" is null or INDIVIDU.\"SESSION\" = '') ");
  return QString();
}

// arg() fills the lowest-numbered marker first, so the year must come before the quarter: 2026 and
// 2 give pm.annee=2026 and pm.trimestre=2.
QString ConditionPreleves(int annee, int trimestre) {
  // One condition per individual: a join on the wallets listed him once per
  // direct-debited wallet of the quarter.
  return S(" exists (select 1 from PORTE_MONNAIE pm where pm.individu = INDIVIDU.id and pm.PRELEVEMENT=1 and "
           "pm.annee=%1 and pm.trimestre=%2) ")
      .arg(annee)
      .arg(trimestre);
}

// The neutral condition guarantees a where clause, to which RequeteBadgeTempo can add its own "
// and ".
QString Where(const QStringList& conditions) {
  const QString w = ModeleEtat::ClauseWhere(conditions, {});
  return w.isEmpty() ? S(" where 1 = 1 ") : w;
}

QString Requete(const TVariante& v, const QString& where, const QString& tri) {
  QString sql = S("SELECT INDIVIDU.badge BDG, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ") + kColonnesRubriques + S(", ");
  // Both dates take the name DATE_CREATE, so position 8 and the field's name hold for deleted
  // records too.
  sql += v.Supprimes ? S("INDIVIDU.date_deleted DATE_CREATE ") : S("INDIVIDU.date_create DATE_CREATE ");
  if (v.AvecLogin) sql += S(",INDIVIDU.\"SESSION\" login, INDIVIDU.MOT_PASSE pass ");
  // This one flag governs both the QF column and the QF join further down; without them the column
  // is still there, as null.
  const bool tranches = v.Tranches && !v.Supprimes;
  sql += tranches ? S(", QF.tranche as QF ") : S(", null as QF ");
  if (v.AvecRUM) sql += S(", INDIVIDU.RUM rum, INDIVIDU.date_rum date_rum ");
  // The group's column names its alias: the server refuses the table's name
  // once it is aliased.
  sql += v.Groupe ? S(", g.designation GROUPE ") : S(" , null as GROUPE ");
  // HK is present in each case, 0 without readers. With the terminals it is the badge itself, so
  // an enrolled individual has a value and the others null.
  if (v.AvecHandKey)
    sql += S(", HK.id as HK ");
  else if (v.AvecMorpho)
    sql += S(",  HK.badge as HK ");
  else
    sql += S(", 0 as HK  ");
  // The alias lets conditions and joins written for INDIVIDU work unchanged on the deleted
  // records.
  sql += v.Supprimes ? S("FROM SUP_INDIVIDU INDIVIDU ") : S("FROM INDIVIDU ");
  sql += kJointures;
  if (v.Groupe) sql += S("left join GROUPE g on g.id = INDIVIDU.groupe ");
  if (tranches) sql += S("left join QUOTIENT_FAMILIAL_DISPLAY QF on INDIVIDU.quotient_familial = QF.id ");
  if (v.AvecHandKey)
    sql += S(" left join HANDKEY_USERS HK on HK.id = INDIVIDU.badge ");
  else if (v.AvecMorpho)
    sql += S(" left join MORPHO_USERS HK on HK.badge = INDIVIDU.badge ");
  // An inner join, so individuals without a retained scholarship record drop out. The record must
  // have no excess paid and at least one of share, rate, echelon or principal remission.
  if (v.ExcedentBourse) {
    // Without echelons the module's condition is " 1 = 1 ": inside the "or"
    // it would keep every holder row, scholarship or not.
    const QString echelon = v.ConditionEchelon.trimmed();
    // His scholarship record, one: he is listed once.
    sql += S(" join BOURSE_INDIV BI on BI.individu=INDIVIDU.id and") + SQLBourseIndivRetenue(S("BI")) +
           S(" and ((BI.PAYE_EXCEDANT=0 or BI.PAYE_EXCEDANT is null) "
             "and (BI.PART>0 or BI.TAUX>0 or ");
    // Trimming makes " 1 = 1 " equal to the text compared here; any other condition becomes one
    // more branch of the "or".
    if (!echelon.isEmpty() && echelon != S("1 = 1")) sql += S(" ") + echelon + S(" or ");
    sql += S("BI.REMISE_PRINCIPE>0)) ");
  }
  return sql + where + S(" ") + orderBy(tri);
}

// "5,6,2,3,1" sorts on DIVISION, REGIME, NOM, PRENOM, BADGE. The bracket's designation is not in
// the select, so that sort needs a statement that joins QF, hence the tranche argument.
QList<std::pair<QString, QString>> Tris(bool supprimes, bool tranche) {
  QList<std::pair<QString, QString>> tris = {{S("Nom/Prénom"), S("2,3,1")},
                                             {S("Badge"), S("1,2,3")},
                                             {S("Division"), S("5,2,3,1")},
                                             {S("Régime"), S("6,2,3,1")},
                                             {S("Division/Régime"), S("5,6,2,3,1")},
                                             {supprimes ? S("Date suppression") : S("Date création"), S("8,2,3,1")}};
  if (tranche) tris.append({S("Tranche"), S("QF.designation")});
  return tris;
}

// Login is tested first and wins if both flags are set.
QString Modele(const TVariante& v) {
  if (v.AvecLogin) return S("General\\login");
  if (v.AvecRUM) return S("General\\rum");
  return S("General\\Individus");
}

// Badge 1011 with hk 1011 prints as "1011 #"; with hk 0, or with lecteurs false, it stays "1011".
QString BadgeAffiche(const QString& badge, qint64 hk, bool lecteurs) {
  return lecteurs && hk > 0 ? badge + S(" #") : badge;
}

// "2,3,1" becomes INDIVIDU.nom,INDIVIDU.prenom,INDIVIDU.badge. Parts not in the table are dropped,
// so "QF.designation" gives an empty sort, which suits statements that do not join QF.
QString TriBadges(const QString& tri) {
  static const QHash<QString, QString> colonnes = {
      {S("1"), S("INDIVIDU.badge")},        {S("2"), S("INDIVIDU.nom")},        {S("3"), S("INDIVIDU.prenom")},
      {S("4"), S("ETABLISSEMENT.code")},    {S("5"), S("DIVISION.designation")}, {S("6"), S("REGIME.designation")},
      {S("7"), S("STATUT.designation")},    {S("8"), S("INDIVIDU.date_create")}};
  QStringList champs;
  for (const QString& p : tri.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString c = colonnes.value(p.trimmed());
    if (!c.isEmpty()) champs << c;
  }
  return champs.join(S(","));
}

// The individual named INDIVIDU, as in the conditions of the form's lists.
QString RequeteBadgeTempo(const QString& where, const QString& tri) {
  // b1 is the badge marked 0 or null in IS_BADGE2, b2 the temporary one marked 1. Those tests sit
  // in the joins, so an individual without a matching BADGE row is still listed, with nulls. where
  // must not be empty, as an " and " follows it.
  return S("SELECT ") + TSQLVarnoke::NomPrenom(LongueurNomPrenom) +
         S(", INDIVIDU.badge as badge1, b1.badge b1badge, b1.BADGE_NUM as badge1_num,  INDIVIDU.BADGE_TEMPO as badge2, "
           "b2.badge b2Badge, b2.BADGE_NUM as badge2_num, ") +
         kColonnesRubriques + S("FROM INDIVIDU ") + kJointures +
         S("left join BADGE b1 on b1.BADGE = INDIVIDU.BADGE and (b1.IS_BADGE2 = 0 or b1.IS_BADGE2 is null) "
           "left join BADGE b2 on b2.BADGE = INDIVIDU.BADGE_TEMPO and b2.IS_BADGE2 = 1  ") +
         where + S(" and INDIVIDU.badge_tempo is not null ") + orderBy(TriBadges(tri));
}

QString RequeteTableBadge(const QString& where, const QString& tri) {
  // The left join keeps individuals whose badge has no row in BADGE; their badge1_num is null.
  return S("SELECT ") + TSQLVarnoke::NomPrenom(LongueurNomPrenom) + S(", INDIVIDU.badge as badge1, b1.BADGE_NUM as badge1_num,  ") +
         kColonnesRubriques + S("FROM INDIVIDU ") + kJointures + S("left join BADGE b1 on b1.BADGE = INDIVIDU.BADGE ") +
         where + S(" ") + orderBy(TriBadges(tri));
}

QString RequeteGroupes() { return S("select id , designation from GROUPE order by designation "); }

}  // namespace ListeIndividus
