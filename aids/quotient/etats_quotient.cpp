/*
 * Builds the queries and fills the row sets of two lists: the individuals with their family
 * quotient, and the amounts due for a month. The caller's choices carry SQL conditions and a sort
 * that are pasted into the query as text, so they must use its table names and aliases. Each
 * filling function reads through the global connection, rebuilds the fields of the caller's
 * dataset and leaves it on its first row. The remaining functions give the sort choices, the
 * report variables and two reference lists.
 */
#include "aids/quotient/etats_quotient.h"
#include "aids/requete_aides.h"
#include "app/data/listes_references.h"
#include "foundation/common/date_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/money.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <QtCore/QCollator>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <algorithm>

namespace {
int anneeCourante(TZylClientDataSet& ds) {
  return RequeteAides::Valeur(ds, S("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
}

// A column absent from the dataset gives an empty text just as a null does, so a mistyped name
// raises no error here.
QString texte(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(S(colonne));
  return f && !f->IsNull() ? f->AsString() : QString();
}

// The pieces joined by " and "; a piece the lists give with its own
// leading "and" loses it.
QString joindre(const QStringList& conditions) {
  QStringList c;
  for (QString x : conditions) {
    x = x.trimmed();
    // Four characters are removed, the word and its space: " and DIVISION.ID = 3" becomes
    // "DIVISION.ID = 3". Empty pieces are dropped, so no double "and" can appear.
    if (x.startsWith(S("and "), Qt::CaseInsensitive)) x = x.mid(4).trimmed();
    if (!x.isEmpty()) c << x;
  }
  return c.join(S(" and "));
}
}  // namespace

namespace EtatsQuotient {

// The numbers are column positions in the select of RequeteQuotientFamilial: "5,2,3,1" is
// division, name, first name, badge. Inserting a column there shifts them. The justification is
// not in that query, so its entry sorts by name and RemplirQuotientFamilial does the rest.
QList<QPair<QString, QString>> TrisQuotientFamilial() {
  return {{S("Nom/Prénom"), S("2,3,1")}, {S("Badge"), S("1,2,3")},   {S("Division"), S("5,2,3,1")},
          {S("Régime"), S("6,2,3,1")},   {S("Quotient"), S("8,2,3")}, {TriJustificatif(), S("2,3")}};
}

QString WhereQuotientFamilial(const TChoixQuotientFamilial& c) {
  QStringList conditions;
  // The inner brackets keep the "or" under the "not", so a null regime code is excluded like an
  // empty one.
  if (c.IndividusAvecQuotient) conditions << S(" not (REGIME.REGIME_OGIL = '' or REGIME.REGIME_OGIL is null) ");
  conditions << c.Conditions;
  const QString where = joindre(conditions);
  return where.isEmpty() ? QString() : S(" where ") + where;
}

// The year is tested in the join and not in the where: an individual whose tranche has no row for
// the current year stays in the list with a null designation.
QString RequeteQuotientFamilial(const TChoixQuotientFamilial& c) {
  // The lists' conditions name INDIVIDU: so does the query (an alias would
  // hide the table's name from them).
  return S("SELECT INDIVIDU.BADGE BADGE, INDIVIDU.NOM NOM, INDIVIDU.PRENOM PRENOM, ETABLISSEMENT.CODE ETABLISSEMENT,"
           " DIVISION.DESIGNATION DIVISION, REGIME.DESIGNATION REGIME, INDIVIDU.ID INDIVIDU,"
           " QUOTIENT_FAMILIAL.DESIGNATION as QUOTIENT_FAMILIAL"
           " FROM INDIVIDU"
           " LEFT JOIN QUOTIENT_FAMILIAL on QUOTIENT_FAMILIAL.ID = INDIVIDU.QUOTIENT_FAMILIAL"
           " and QUOTIENT_FAMILIAL.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX)"
           " LEFT JOIN ETABLISSEMENT on ETABLISSEMENT.ID = INDIVIDU.ETABLISSEMENT"
           " LEFT JOIN DIVISION on DIVISION.ID = INDIVIDU.DIVISION"
           " LEFT JOIN REGIME on REGIME.ID = INDIVIDU.REGIME") +
         WhereQuotientFamilial(c) + S(" order by ") + (c.OrdreTri.isEmpty() ? S("2,3,1") : c.OrdreTri);
}

// The rows are gathered in memory first, because the restriction on justifications and the sort by
// them need values read separately for each individual. The caller's dataset is rebuilt only
// afterwards, so an error while reading leaves it as it was.
void RemplirQuotientFamilial(ClientDataSet& lignes, const TChoixQuotientFamilial& c) {
  struct Ligne {
    QVariant badge;
    QString nom, prenom, etablissement, division, regime;
    int individu = 0;
    QString quotient, justificatif, quotientOgil;
    QVariant valeur, qfId;
    int ogilId = 0;
  };
  // Two datasets are needed: ogil is reopened for each individual while ds is still being read.
  TZylClientDataSet ds, ogil;
  BindToGlobalConnection(ds);
  BindToGlobalConnection(ogil);
  const int annee = anneeCourante(ogil);
  QList<Ligne> rows;
  ds.OpenSQL(RequeteQuotientFamilial(c));
  for (ds.First(); !ds.Eof(); ds.Next()) {
    Ligne l;
    l.badge = ds.FieldByName(S("BADGE")).Value();
    l.nom = texte(ds, "NOM");
    l.prenom = texte(ds, "PRENOM");
    l.etablissement = texte(ds, "ETABLISSEMENT");
    l.division = texte(ds, "DIVISION");
    l.regime = texte(ds, "REGIME");
    l.individu = ds.FieldByName(S("INDIVIDU")).AsInteger();
    l.quotient = texte(ds, "QUOTIENT_FAMILIAL");
    // Default for a list without detail, or for an individual without an OGIL record: both
    // quotient columns then show the same text.
    l.quotientOgil = l.quotient;
    if (c.Detail) {
      // A missing id converts to 0, and the next query is then made with 0.
      l.ogilId = RequeteAides::Valeur(ogil, S("select OGIL_ID from OGIL_GET_LAST_TRANCHE_ID(:I, :A)"),
                                      {{"I", l.individu}, {"A", annee}})
                     .toInt();
      RequeteAides::Ouvrir(ogil,
                           S("select qf.DESIGNATION as QUOTIENT_FAMILIAL, o.QF_VALEUR, o.QUOTIENT_FAMILIAL_ID,"
                             " otj.LIBELLE as TYPE_JUSTIF from OGIL_INDIVIDU o"
                             " left join QUOTIENT_FAMILIAL qf on qf.ID = o.QUOTIENT_FAMILIAL_ID"
                             " and qf.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX)"
                             " left join OGIL_TYPE_JUST_QF otj on otj.CODE = o.TYPE_JUST_QF where o.ID = :ID"),
                           {{"ID", l.ogilId}});
      if (!ogil.IsEmpty()) {
        l.justificatif = texte(ogil, "TYPE_JUSTIF");
        l.valeur = ogil.FieldByName(S("QF_VALEUR")).Value();
        l.qfId = ogil.FieldByName(S("QUOTIENT_FAMILIAL_ID")).Value();
        // Replaces the default even with an empty text, which happens when the recorded tranche
        // has no designation for the current year.
        l.quotientOgil = texte(ogil, "QUOTIENT_FAMILIAL");
      }
      ogil.Close();
      // A row without OGIL record has no justification: a restriction drops it.
      if (!c.Justificatifs.isEmpty() && !c.Justificatifs.contains(l.justificatif)) continue;
    }
    rows << l;
  }
  ds.Close();
  if (c.Detail && c.Tri == TriJustificatif()) {
    // French collation places accented letters beside their plain ones, where a comparison by
    // character code would put them after z. The sort is stable, so two rows with equal
    // justification and name keep the order of the query.
    QCollator coll(QLocale(QLocale::French, QLocale::France));
    std::stable_sort(rows.begin(), rows.end(), [&](const Ligne& a, const Ligne& b) {
      const int j = coll.compare(a.justificatif, b.justificatif);
      return j != 0 ? j < 0 : coll.compare(a.nom, b.nom) < 0;
    });
  }

  lignes.Close();
  // Without this, filling the same dataset a second time would add the definitions twice.
  lignes.FieldDefs().Clear();
  lignes.FieldDefs().Add(S("badge"), FieldType::Integer);
  lignes.FieldDefs().Add(S("nom"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("prenom"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("etablissement"), FieldType::String, 20);
  lignes.FieldDefs().Add(S("division"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("regime"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("individu"), FieldType::Integer);
  lignes.FieldDefs().Add(S("quotient_familial"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("justificatif"), FieldType::String, 100);
  lignes.FieldDefs().Add(S("qf_valeur"), FieldType::Integer);
  lignes.FieldDefs().Add(S("qf_id"), FieldType::Integer);
  lignes.FieldDefs().Add(S("ogil_id"), FieldType::Integer);
  lignes.FieldDefs().Add(S("quotient_familial_ogil"), FieldType::String, 50);
  lignes.CreateDataSet();
  for (const Ligne& l : rows) {
    lignes.Append();
    lignes.FieldByName(S("badge")).SetValue(l.badge);
    lignes.FieldByName(S("nom")).SetAsString(l.nom);
    lignes.FieldByName(S("prenom")).SetAsString(l.prenom);
    lignes.FieldByName(S("etablissement")).SetAsString(l.etablissement);
    lignes.FieldByName(S("division")).SetAsString(l.division);
    lignes.FieldByName(S("regime")).SetAsString(l.regime);
    lignes.FieldByName(S("individu")).SetAsInteger(l.individu);
    lignes.FieldByName(S("quotient_familial")).SetAsString(l.quotient);
    lignes.FieldByName(S("justificatif")).SetAsString(l.justificatif);
    // Null values are skipped so that the field stays null instead of showing 0. The OGIL id is
    // likewise written only with the detail.
    if (l.valeur.isValid() && !l.valeur.isNull()) lignes.FieldByName(S("qf_valeur")).SetValue(l.valeur);
    if (l.qfId.isValid() && !l.qfId.isNull()) lignes.FieldByName(S("qf_id")).SetValue(l.qfId);
    if (c.Detail) lignes.FieldByName(S("ogil_id")).SetAsInteger(l.ogilId);
    lignes.FieldByName(S("quotient_familial_ogil")).SetAsString(l.quotientOgil);
    lignes.Post();
  }
  lignes.First();
}

QVariantMap VariablesQuotientFamilial(const TChoixQuotientFamilial& c) {
  return {{S("Title"), S("Quotient familial")},
          {S("Tri"), c.Tri},
          {S("detail"), c.Detail},
          {S("Selections"), c.Selections}};
}

// Amounts reach the individual through PORTE_MONNAIE, while the left joins keep those without a
// payment or a division. The tables d, r and e give no column but stay available to conditions and
// sorts. The coalesce is needed because joining a null first name would make the whole name null,
// and the cut at 50 matches the field nomprenom.
QString RequeteQFMontantDu(const TChoixQFMontantDu& c, int annee) {
  // A month outside 1 to 12 falls back to 1: 0 and 13 both give 1, while 12 is kept. These two
  // conditions are present in every case, so the where clause is not left empty.
  QStringList conditions{S("q.ANNEE_SCOLAIRE = ") + QString::number(annee),
                         S("q.MOIS = ") + QString::number(c.Mois < 1 || c.Mois > 12 ? 1 : c.Mois)};
  conditions << c.Conditions;
  // The lists' conditions name INDIVIDU: the table keeps its name.
  return S("select cast(substring((INDIVIDU.NOM || ' ' || coalesce(INDIVIDU.PRENOM, ' ')) from 1 for 50) as"
           " varchar(50)) as NOMPRENOM, INDIVIDU.BADGE, q.MONTANT, q.PAYE, q.RO, q.AIDES, q.DELTA_SA as TRANSFERTSA,"
           " f.MONTANT as ENCAISSEMENT"
           " from QFM_MONTANT_DU q"
           " join PORTE_MONNAIE pm on pm.ID = q.PORTE_MONNAIE"
           " join INDIVIDU on pm.INDIVIDU = INDIVIDU.ID"
           " left join FINANCES f on q.FINANCES = f.ID"
           " left join DIVISION d on INDIVIDU.DIVISION = d.ID"
           " left join REGIME r on INDIVIDU.REGIME = r.ID"
           " left join ETABLISSEMENT e on e.ID = INDIVIDU.ETABLISSEMENT"
           " where ") +
         joindre(conditions) + S(" order by ") +
         (c.OrdreTri.isEmpty() ? S("INDIVIDU.NOM, INDIVIDU.PRENOM") : c.OrdreTri);
}

// Unlike the other list, these sorts use column names, so the alias d must remain in
// RequeteQFMontantDu. The last entry orders by the regime's id, not by its designation.
QList<QPair<QString, QString>> TrisQFMontantDu() {
  return {{S("Nom/Prénom"), S("INDIVIDU.NOM, INDIVIDU.PRENOM")},
          {S("Badge"), S("INDIVIDU.BADGE, INDIVIDU.NOM, INDIVIDU.PRENOM")},
          {S("Division"), S("d.DESIGNATION, INDIVIDU.NOM, INDIVIDU.PRENOM")},
          {S("Régime"), S("INDIVIDU.REGIME, INDIVIDU.NOM, INDIVIDU.PRENOM")}};
}

void RemplirQFMontantDu(ClientDataSet& lignes, const TChoixQFMontantDu& c) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // The year is read before the main query because both use the same dataset.
  const int annee = anneeCourante(ds);
  ds.OpenSQL(RequeteQFMontantDu(c, annee));
  lignes.Close();
  lignes.FieldDefs().Clear();
  lignes.FieldDefs().Add(S("nomprenom"), FieldType::String, 50);
  lignes.FieldDefs().Add(S("badge"), FieldType::Integer);
  for (const char* m : {"montant", "paye", "RO", "aides", "TransfertSA", "encaissement"})
    lignes.FieldDefs().Add(S(m), FieldType::Money);
  lignes.CreateDataSet();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    lignes.Append();
    lignes.FieldByName(S("nomprenom")).SetAsString(texte(ds, "NOMPRENOM"));
    lignes.FieldByName(S("badge")).SetValue(ds.FieldByName(S("BADGE")).Value());
    // The left names must match the fields defined above and the right ones the columns of the
    // query; a new amount has to be added in both lists.
    const QList<QPair<const char*, const char*>> montants{{"montant", "MONTANT"}, {"paye", "PAYE"},
                                                          {"RO", "RO"},           {"aides", "AIDES"},
                                                          {"TransfertSA", "TRANSFERTSA"}, {"encaissement", "ENCAISSEMENT"}};
    for (const auto& [dst, src] : montants) {
      const Field& f = ds.FieldByName(S(src));
      // A null amount leaves the field null, so a line without a payment is distinct from one with
      // a payment of zero.
      if (!f.IsNull()) lignes.FieldByName(S(dst)).SetAsMoney(f.AsMoney());
    }
    lignes.Post();
  }
  ds.Close();
  lignes.First();
}

// The month is passed on as it stands, without the fallback to 1 that the query applies.
QString MessageQFMontantDu(int mois) { return S("Procédure de fin du mois de ") + TMoisConvert::MoisToStr(mois); }

void OuvrirQuotientsAnnee(TZylClientDataSet& ds) {
  BindToGlobalConnection(ds);
  ds.OpenSQL(RequeteListeTranchesAnnee());
}

// The label serves as id as well, because RemplirQuotientFamilial compares the chosen
// justifications with labels and not with codes.
void OuvrirTypesJustificatif(TZylClientDataSet& ds) {
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select libelle as id, libelle as designation from OGIL_TYPE_JUST_QF order by libelle"));
}

}  // namespace EtatsQuotient
