// The receipt lists' statements on the school with their receipts
// (platform/testing/school_encaissements.h): the rows each variant lists,
// the brackets' totals, the payer's name, the templates' names, and every
// variant and sort prepared by the server.
#include "reports/finance/encaissements_listes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_encaissements.h"
#include "platform/testing/test_support.h"
#include "reports/script_sql.h"
#include <gtest/gtest.h>

namespace {

using namespace EncaissementsListes;
namespace EE = Ecole::Encaissements;
// The end carries a time because a bare date means midnight, which would lose the receipts of the
// last day. It has no leading "and": the ventilation statements add it, the other tests do so
// themselves.
const QString kPeriode = S("FINANCES.DATE_ENCAISSEMENT between '2025-05-19' and '2025-05-21 23:59:59'");

class EncaissementsListesTest : public SchoolDbTest {
protected:
  // The base class comes first, as it provides `db`; the receipts are then added and the
  // connection attached to that same database. The global connection is set before `ds` is bound
  // to it.
  void SetUp() override {
    SchoolDbTest::SetUp();
    EE::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
  }
  // Undone in reverse order. The global pointer is cleared because `sql` dies with the fixture,
  // and `sql` closes before the base class because it was given just a raw pointer to `db`.
  void TearDown() override {
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // The values of `colonne` of the statement's rows, in order.
  QStringList colonne(const QString& requete, const char* nom) {
    // Closing first lets one test run several statements through the same dataset. Values are
    // compared as text, so an amount of 65.50 is expected as "65.5".
    ds.Close();
    ds.OpenSQL(requete);
    QStringList r;
    for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName(S(nom)).AsString();
    return r;
  }
  // Declared before `ds`, so that it is destroyed after the dataset that reads through it.
  SqlConnection sql;
  TZylClientDataSet ds;
};

TEST_F(EncaissementsListesTest, VentilationLinesOfReceiptsOrOfRefunds) {
  TDateModuleScriptSQL().MajServicesVentiles();
  OptionsVentilations o;
  // Sorting on the line's id fixes the row order, which the list comparisons depend on.
  const QString tri = S("vid");
  EXPECT_EQ(colonne(RequeteVentilations(o, kPeriode, QString(), tri), "vid"),
            (QStringList{S("518000"), S("518001"), S("518002"), S("518003"), S("518004"), S("518005")}));
  EXPECT_EQ(colonne(RequeteVentilations(o, kPeriode, QString(), tri), "SERVICE"),
            (QStringList{S("Restauration - Forfait - T2 24/25"), S("Restauration - Ticket - T3 09/10"),
                         S("Restauration - Forfait - T2 24/25"), S("Produits - Carte de self"), S("Cafétéria"),
                         S("Cafétéria")}));
  // The same period now gives the one refund line, which the six receipt lines above did not
  // include.
  o.remboursements = true;
  EXPECT_EQ(colonne(RequeteVentilations(o, kPeriode, QString(), tri), "vid"), QStringList{S("518006")});
  // The lists' conditions: the accounts of the ventilation lines.
  o.remboursements = false;
  EXPECT_EQ(colonne(RequeteVentilations(o, kPeriode, S(" and VENTILATION.COMPTE in (4)"), tri), "vid"),
            (QStringList{S("518004"), S("518005")}));
  // Without period every receipt of the school is listed, these among them.
  EXPECT_GT(colonne(RequeteVentilations(o, QString(), QString(), tri), "vid").size(), 6);

  // The six lines fall into four groups: 518000 and 518002 share a label, and so do 518004 and
  // 518005.
  EXPECT_EQ(colonne(RequeteTotauxServices(false, kPeriode, QString()), "SERVICE"),
            (QStringList{S("Restauration - Forfait - T2 24/25"), S("Restauration - Ticket - T3 09/10"),
                         S("Produits - Carte de self"), S("Cafétéria")}));
  // The four sums make 132.5, which is also the total of the five receipts of the period (60,
  // 25.5, 30, 5 and 12) in the receipts test.
  EXPECT_EQ(colonne(RequeteTotauxServices(false, kPeriode, QString()), "MONTANT"),
            (QStringList{S("65.5"), S("20"), S("5"), S("42")}));
  // A refund is summed as a positive amount; its type alone tells it from a receipt.
  EXPECT_EQ(colonne(RequeteTotauxServices(true, kPeriode, QString()), "MONTANT"), QStringList{S("10")});
}

// A line taken off a receipt in the movement's editor stays in VENTILATION,
// marked SUPPRESSION 1: its wallet got nothing, so no list shows or counts it.
TEST_F(EncaissementsListesTest, ALineTakenOffAReceiptIsNeitherListedNorCounted) {
  TDateModuleScriptSQL().MajServicesVentiles();
  // SIMON Camille's cash receipt of 12.00 had a second line of 7.00 on the
  // cafeteria, taken off; the receipt was on two lines of the restaurant.
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
       "SERVICE_VENTILE, DATE_DELETE) values (518090, 518004, 9, 7.00, 4, 0, 1, 0, 'Cafétéria', '2025-05-21')");
  // This one has no SERVICE_VENTILE: if counted, its 15.00 would form an extra group with an empty
  // label.
  exec("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
       "DATE_DELETE) values (518091, 518000, 2, 15.00, 1, 0, 1, 0, '2025-05-19')");
  OptionsVentilations o;
  // The expected ids, sums and counts are those of the school without the two added lines.
  EXPECT_EQ(colonne(RequeteVentilations(o, kPeriode, QString(), S("vid")), "vid"),
            (QStringList{S("518000"), S("518001"), S("518002"), S("518003"), S("518004"), S("518005")}));
  EXPECT_EQ(colonne(RequeteTotauxServices(false, kPeriode, QString()), "MONTANT"),
            (QStringList{S("65.5"), S("20"), S("5"), S("42")}));
  EXPECT_EQ(colonne(RequeteTotauxServices(false, kPeriode, QString()), "NOMBRE"),
            (QStringList{S("2"), S("1"), S("1"), S("2")}));
  // Nor does the account of a line taken off select its receipt.
  OptionsEncaissements e;
  // Receipts are selected through the alias v, so the account condition reads v.COMPTE here and
  // VENTILATION.COMPTE in the ventilation lists.
  e.avecColonneRejet = true;
  EXPECT_EQ(colonne(RequeteEncaissements(e, S(" and ") + kPeriode + S(" and v.COMPTE in (1)") + ConditionRejet(e),
                                         S("DATE_ENCAISSEMENT,FINANCES.ID")),
                    "PIECE"),
            (QStringList{S("518000"), S("518001")}));
  // Account 4 also carries the debit 518003, but ConditionRejet removes it as rejected, which
  // leaves 518004.
  EXPECT_EQ(colonne(RequeteEncaissements(e, S(" and ") + kPeriode + S(" and v.COMPTE in (4)") + ConditionRejet(e),
                                         S("DATE_ENCAISSEMENT,FINANCES.ID")),
                    "PIECE"),
            (QStringList{S("518004")}));
  // Until now the removed line shared account 4 with a kept line of its receipt, so it could not
  // show a difference. On account 2 it is alone: 518004 would be listed if removed lines were
  // joined.
  exec("update VENTILATION set COMPTE = 2 where ID = 518090");
  EXPECT_EQ(colonne(RequeteEncaissements(e, S(" and ") + kPeriode + S(" and v.COMPTE in (2)") + ConditionRejet(e),
                                         S("DATE_ENCAISSEMENT,FINANCES.ID")),
                    "PIECE"),
            (QStringList{S("518000")}));
}

// One sort and one period for all variants, so the differences between the expected lists come
// from the options alone.
TEST_F(EncaissementsListesTest, ReceiptsRejectedDebitsAndNumberedReceipts) {
  const QString periode = S(" and ") + kPeriode;
  const QString tri = S("DATE_ENCAISSEMENT,FINANCES.ID");
  // `pieces` and `montants` are parallel: the amount at a position belongs to the receipt at the
  // same position.
  struct Cas {
    const char* nom;
    bool rejetes, recus, colonneRejet;
    QStringList pieces;
    QStringList montants;
  };
  // Receipt 518003 is the rejected debit: absent from the first list, alone in the second, and
  // back in the last, where no column can tell it apart. It comes before 518002 there because the
  // sort is by date first, then by id. 518002 has no RECU, so the numbered list skips it.
  const QList<Cas> cas = {
      {"Encaissements", false, false, true, {S("518000"), S("518001"), S("518002"), S("518004")},
       {S("60"), S("25.5"), S("5"), S("12")}},
      {"Prélèvements rejetés", true, false, true, {S("518003")}, {S("30")}},
      {"Liste des reçus", false, true, true, {S("518000"), S("518001"), S("518004")}, {S("60"), S("25.5"), S("12")}},
      {"Sans colonne de rejet", false, false, false, {S("518000"), S("518001"), S("518003"), S("518002"), S("518004")},
       {S("60"), S("25.5"), S("30"), S("5"), S("12")}},
  };
  for (const Cas& c : cas) {
    OptionsEncaissements o;
    o.prelevementsRejetes = c.rejetes;
    o.listeRecus = c.recus;
    o.avecColonneRejet = c.colonneRejet;
    // The condition is built from the same options as the statement and added to `where`, as the
    // function expects of its callers.
    const QString requete = RequeteEncaissements(o, periode + ConditionRejet(o), tri);
    EXPECT_EQ(colonne(requete, "PIECE"), c.pieces) << c.nom;
    EXPECT_EQ(colonne(requete, "MONTANT"), c.montants) << c.nom;
  }
}

TEST_F(EncaissementsListesTest, BracketsTotalsNameTheEmptyBracketSans) {
  exec(S("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  OptionsVentilations o;
  // This option is what puts the bracket join and column into the statement; without it TRANCHE
  // would be null on all rows and a single "sans" row would result.
  o.quotient = true;
  ds.Close();
  ds.OpenSQL(RequeteVentilations(o, kPeriode, QString(), S("TRANCHE,NOM,PRENOM,DATE_ENCAISSEMENT")));
  ClientDataSet tranches;
  // `ds` must already be open: the totals are made from its rows, not from a new query.
  RemplirTranches(ds, tranches);
  // Each text is bracket, count and amount. The counts 1, 3 and 2 cover the six ventilation lines,
  // and 25.5, 47 and 60 make the same 132.5 as the services' totals. "sans" is expected between
  // the two others, at its sorted place after renaming.
  QStringList lignes;
  for (tranches.First(); !tranches.Eof(); tranches.Next())
    lignes << tranches.FieldByName(S("TRANCHE")).AsString() + S(" ") + tranches.FieldByName(S("NOMBRE")).AsString() +
                  S(" ") + tranches.FieldByName(S("MONTANT")).AsMoney().toString();
  // Chloé's and Camille's lines have no bracket of the current year: "sans".
  EXPECT_EQ(lignes, (QStringList{S("COLLEGE BASE 1 25.5"), S("sans 3 47"), S("TRANCHE_B 2 60")}));
  EXPECT_FALSE(ds.Eof()) << "the detail is back on its first row";
}

TEST_F(EncaissementsListesTest, PayerOtherThanTheIndividual) {
  struct Cas {
    const char *nomPrenom, *attendu;
  };
  // The first two are the individual's own name, full or alone. The empty text differs from both,
  // so it is returned as it is, which is still empty.
  for (const Cas& c : {Cas{"MARTIN Léa", ""}, Cas{"MARTIN", ""}, Cas{"DURAND Paul", "DURAND Paul"}, Cas{"", ""}})
    EXPECT_EQ(Origine(S(c.nomPrenom), S("MARTIN"), S("Léa")), S(c.attendu)) << c.nomPrenom;
  // An empty name on the receipt of an individual without first name is his own.
  EXPECT_EQ(Origine(QString(), QString(), QString()), QString());
}

TEST_F(EncaissementsListesTest, TemplatesOfEachFormatAndList) {
  // The receipts' list has a single template, so landscape and simple are ignored even when both
  // are set.
  EXPECT_EQ(ModeleEncaissements(true, true, true), S("Finances\\recu"));
  EXPECT_EQ(ModeleEncaissements(false, false, false), S("Finances\\EncaissementsPortrait"));
  EXPECT_EQ(ModeleEncaissements(false, true, false), S("Finances\\EncaissementsPaysage"));
  EXPECT_EQ(ModeleEncaissements(false, false, true), S("Finances\\EncaissementsPortraitSimple"));
  EXPECT_EQ(ModeleEncaissements(false, true, true), S("Finances\\EncaissementsPaysageSimple"));
}

TEST_F(EncaissementsListesTest, SummaryPerEstablishmentModeAndService) {
  // Keeps what follows the first "FINANCES.", giving "DATE_ENCAISSEMENT between ...". The summary
  // reads a view without joining FINANCES, so the prefix would be an unknown table there.
  const QString where = kPeriode.section(S("FINANCES."), 1);  // on the view's DATE_ENCAISSEMENT
  // The cafeteria's debit and cash, each its mode's line.
  EXPECT_EQ(colonne(RequeteBilan(5, where), "MODE"), (QStringList{S("<PRELEVEMENT>"), S("Espèces")}));
  // 30 and 12 make the 42 that the services' totals give for the cafeteria.
  EXPECT_EQ(colonne(RequeteBilan(5, where), "MONTANT"), (QStringList{S("30"), S("12")}));
  // With the last argument true the rows are per service alone, without establishment or mode.
  EXPECT_EQ(colonne(RequeteBilan(2, where, true), "MONTANT"), (QStringList{S("5")}));
}

// The list "Années/trimestres" reads every year and quarter of the wallets.
TEST_F(EncaissementsListesTest, TheYearsAndQuartersListReadsEveryQuarter) {
  // Looks for three known entries, as the school's wallets may have others. The entry without "-
  // T" is a wallet whose quarter is null, the case joinsVues pairs explicitly.
  const QStringList l = colonne(RequeteAnneesTrimestres(), "ID");
  EXPECT_TRUE(l.contains(S("2009/2010 - T3"))) << l.join(S(", ")).toStdString();
  EXPECT_TRUE(l.contains(S("2024/2025 - T2")));
  EXPECT_TRUE(l.contains(S("2024/2025"))) << "a yearly wallet";
}

// Every variant, with every sort of the forms, is one the server accepts.
TEST_F(EncaissementsListesTest, EveryVariantAndSortIsPrepared) {
  // Statements are gathered here and prepared together at the end. What is tested is that the
  // server accepts their tables, aliases and sorts, not the rows they return.
  QStringList requetes;
  // Shared by the ventilation and receipt statements, so it names only tables joined in both, and
  // in the services' totals as well.
  const QString listes = S(" and INDIVIDU.ETABLISSEMENT in (1) and INDIVIDU.REGIME in (1,2) and FINANCES.MODE in (1) "
                           "and FINANCES.ORGANISME in (1) and FINANCES.COMPENSATION in (1) and USER_LOGIN in ('admin')");
  const QStringList trisVentilations = {
      S("NOM,PRENOM,DATE_ENCAISSEMENT"), S("BADGE,DATE_ENCAISSEMENT"), S("DIVISION,NOM,PRENOM,DATE_ENCAISSEMENT"),
      S("REGIME,NOM,PRENOM,DATE_ENCAISSEMENT"), S("DATE_ENCAISSEMENT,FINANCES.ID"), S("MODE,NOM,PRENOM,DATE_ENCAISSEMENT"),
      S("ORGANISME,NOM,PRENOM,DATE_ENCAISSEMENT"), S("COMPENSATION,NOM,PRENOM,DATE_ENCAISSEMENT"),
      S("COMPTE,NOM,PRENOM,DATE_ENCAISSEMENT"), S("TRANCHE,NOM,PRENOM,DATE_ENCAISSEMENT")};
  // Eight combinations, each with ten sorts and one totals statement: 88 statements.
  for (bool remb : {false, true})
    for (bool qf : {false, true})
      for (bool bornes : {false, true}) {
        // The values follow the order of the struct's fields, so a field added or moved there
        // changes their meaning here. The login column goes with the bracket, which covers both of
        // its forms without a fourth loop.
        OptionsVentilations o{remb, qf, bornes, qf ? S(", FINANCES.USER_LOGIN as LOGIN ") : QString()};
        const QString w = listes + S(" and VENTILATION.COMPTE in (1) and R_SERVICE_SOUS_SERVICE.ID in ('1-1') "
                                     "and R_PM_ANNEE_TRIMESTRE.ANNEE_TRIMESTRE in ('2024/2025 - T2')") +
                          (bornes ? S(" and FINANCES.ID_BORNE in (3)") : QString());
        for (const QString& t : trisVentilations) requetes << RequeteVentilations(o, kPeriode, w, t);
        // The totals take no sort, so one statement per combination is enough. They receive the
        // same conditions as the list.
        requetes << RequeteTotauxServices(remb, kPeriode, w);
      }
  // BADGE and REGIME are written with their table here, unlike the ventilation sorts.
  const QStringList trisEncaissements = {
      S("NOM,PRENOM,DATE_ENCAISSEMENT"), S("INDIVIDU.BADGE,DATE_ENCAISSEMENT"), S("DIVISION,NOM,PRENOM,DATE_ENCAISSEMENT"),
      S("INDIVIDU.REGIME,NOM,PRENOM,DATE_ENCAISSEMENT"), S("DATE_ENCAISSEMENT,FINANCES.ID"), S("FINANCES.ID,DATE_ENCAISSEMENT"),
      S("MODE,NOM,PRENOM,DATE_ENCAISSEMENT"), S("ORGANISME,NOM,PRENOM,DATE_ENCAISSEMENT"),
      S("COMPENSATION,NOM,PRENOM,DATE_ENCAISSEMENT"), S("TRANCHE,NOM,PRENOM,DATE_ENCAISSEMENT")};
  // Eight combinations with ten sorts each: 80 statements. avecColonneRejet stays true, so
  // ConditionRejet always contributes a condition.
  for (bool rejetes : {false, true})
    for (bool recus : {false, true})
      for (bool qf : {false, true}) {
        OptionsEncaissements o{rejetes, recus, qf, true, qf ? S(", FINANCES.USER_LOGIN as LOGIN ") : QString()};
        for (const QString& t : trisEncaissements)
          requetes << RequeteEncaissements(o, listes + S(" and v.COMPTE in (1) and ") + kPeriode + ConditionRejet(o), t);
      }
  // ETABLISSEMENT is qualified because the joined variant also reads a table of that name. There
  // is no leading "and", since RequeteBilan puts one before it.
  const QString bilan = S("R_BILAN_QUOTIDIENNE.ETABLISSEMENT in (1) and R_BILAN_QUOTIDIENNE.ID_SERVICE in (1,2) and ") +
                        kPeriode.section(S("FINANCES."), 1);
  for (int service : {1, 5, 7, 2}) requetes << RequeteBilan(service, bilan);
  requetes << RequeteBilan(2, bilan, true);
  requetes << RequeteNombreBornes() << RequeteBornes() << RequeteComptes() << RequeteServices() << RequeteAnneesTrimestres();
  // The list holds 88 + 80 + 10 = 178 statements; an empty result is what the test accepts.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

}  // namespace
