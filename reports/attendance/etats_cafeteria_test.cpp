// The cafeteria and common-room reports' rules: the VAT of a line, the
// per-individual figures and VAT totals of the statistics, and, on the school
// with its cafeteria sales (platform/testing/school_cafeteria_acces.h), what
// each statement lists; every variant prepared by the server.
#include "reports/attendance/etats_cafeteria.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_cafeteria_acces.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace {
using namespace EtatsCafeteria;
namespace CA = Ecole::CafeteriaAcces;

Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

TEST(EtatsCafeteria, AmountsOfALine) {
  struct Cas {
    const char* ttc;
    const char* passage;
    int type;
    const char* taux;
    bool tva;
    const char* montant;
    const char* ht;
    const char* tvaAttendue;
  };
  const Cas cas[] = {
      {"10.00", "10.00", 0, "5.5", true, "10.00", "9.48", "0.52"},
      {"10.00", "10.00", 0, "0", true, "10.00", "10.00", "0.00"},
      {"7.00", "10.00", 0, "5.5", true, "7.00", "6.64", "0.36"},
      {"6.00", "6.00", 0, "20", true, "6.00", "5.00", "1.00"},
      // A manual passage without articles: the passage's amount.
      {"0", "3.00", 1, "0", true, "3.00", "3.00", "0.00"},
      {"0", "3.00", 1, "0", false, "3.00", "0", "0"},
      // A reader's passage without articles stays at 0.
      {"0", "3.00", 0, "0", false, "0", "0", "0"},
      // 0.125 to the even cent.
      {"0.125", "0", 0, "0", true, "0.12", "0.12", "0.00"},
  };
  for (const Cas& c : cas) {
    const MontantsLigne m = CalculerLigne(M(c.ttc), M(c.passage), c.type, M(c.taux), c.tva);
    EXPECT_EQ(m.montant, M(c.montant)) << c.ttc << " " << c.taux;
    EXPECT_EQ(m.montantHT, M(c.ht)) << c.ttc << " " << c.taux;
    EXPECT_EQ(m.montantTVA, M(c.tvaAttendue)) << c.ttc << " " << c.taux;
  }
}

TEST(EtatsCafeteria, ReceiptsConsumptionAndVatTotals) {
  // A withdrawal lowers the receipts.
  EXPECT_EQ(Encaisse({{0, M("50")}, {1, M("5")}, {0, M("2.50")}}), M("47.50"));

  // Two rates the same day count one day; a rate 0 and a row without VAT
  // have no total; the rates in the order first met.
  FiguresIndividu f;
  QList<TotalTVA> totaux;
  CumulerConsommation({{QDate(2025, 5, 12), M("10"), M("5.5"), M("9.48")},
                       {QDate(2025, 5, 12), M("6"), M("20"), M("5")},
                       {QDate(2025, 5, 13), M("8"), std::nullopt, std::nullopt},
                       {QDate(2025, 5, 14), M("4"), M("0"), M("4")},
                       {QDate(2025, 5, 14), M("2.11"), M("5.5"), M("2")}},
                      true, f, totaux);
  EXPECT_EQ(f.consomme, M("30.11"));
  EXPECT_EQ(f.nbJour, 3);
  EXPECT_EQ(f.consoHT, M("28.48"));
  ASSERT_EQ(totaux.size(), 2);
  EXPECT_EQ(totaux[0].taux, M("5.5"));
  EXPECT_EQ(totaux[0].montant, M("0.63"));
  EXPECT_EQ(totaux[1].taux, M("20"));
  EXPECT_EQ(totaux[1].montant, M("1"));

  // Without VAT: no before-tax total nor rates.
  FiguresIndividu sans;
  QList<TotalTVA> aucun;
  CumulerConsommation({{QDate(2025, 5, 12), M("10"), M("5.5"), M("9.48")}}, false, sans, aucun);
  EXPECT_EQ(sans.consoHT, Money());
  EXPECT_TRUE(aucun.isEmpty());
}

TEST(EtatsCafeteria, FiveRatesFillThreeLabelsAndAppendToTheThird) {
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const QList<QPair<QString, QString>> v =
      VariablesTVA({{M("5.5"), M("0.52")}, {M("20"), M("1")}, {M("10"), M("0.30")}, {M("2.1"), M("0.05")},
                    {M("8.5"), M("1.25")}});
  QMap<QString, QString> m;
  for (const auto& [nom, valeur] : v) m.insert(nom, valeur);
  EXPECT_EQ(m.keys(), (QStringList{U("LabelTVA1"), U("LabelTVA2"), U("LabelTVA3"), U("MtTVA1"), U("MtTVA2"), U("MtTVA3")}));
  EXPECT_EQ(m[U("LabelTVA1")], U("Taux à 5,50 % : "));
  EXPECT_EQ(m[U("MtTVA1")], U("0,52"));
  EXPECT_EQ(m[U("LabelTVA3")], U("Taux à 10,00 % : "));
  EXPECT_EQ(m[U("MtTVA3")], U("0,30. Taux à 2,10 % : 0,05. Taux à 8,50 % : 1,25"));
  // One rate: one label, one amount.
  EXPECT_EQ(VariablesTVA({{M("20"), M("1")}}).size(), 2);
}

TEST(EtatsCafeteria, CaptionsOfTheServices) {
  EXPECT_EQ(Service(0), 5);
  EXPECT_EQ(CaptionStatistiques(9), U("Statistiques foyer"));
  EXPECT_EQ(CaptionStatistiques(0), U("Statistiques ") + LibelleCafeteria());
  EXPECT_EQ(CaptionListeDetail(9), U("Liste détail foyer"));
  EXPECT_EQ(CaptionForfaits(), U("Liste des forfaits d'admission ") + LibelleCafeteria());
}

class EtatsCafeteriaTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    CA::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
  }
  void TearDown() override {
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  static Periode mai() { return {QDate(2025, 5, 1), QDate(2025, 5, 16)}; }
  SqlConnection sql;
  TZylClientDataSet ds;
};

TEST_F(EtatsCafeteriaTest, FiguresOfAnIndividual) {
  EXPECT_TRUE(ModeTVA(ds, kCompteTauxStatistiques));
  EXPECT_TRUE(ModeTVA(ds, kCompteTauxListe));
  EXPECT_FALSE(ModeTVA(ds, U("select count(*) from TABLE_ABSENTE")));

  auto solde = [](int individu, int service) { return individu == CA::Zoe && service == 5 ? M("30") : Money(); };
  QList<TotalTVA> totaux;
  // The period ends before today: the receipts (20.00) and the sale (4.00)
  // after it are taken back from the current balance.
  FiguresIndividu f = CalculerIndividu(ds, CA::Zoe, 5, mai(), true, totaux, solde, QDate(2025, 6, 1));
  EXPECT_EQ(f.encaisse, M("45"));       // 50.00 less the 5.00 withdrawal
  EXPECT_EQ(f.consomme, M("24"));       // 10 + 6 + 3 + 5, the refused sale left out
  EXPECT_EQ(f.nbJour, 2);               // two rates on the 12th count once
  EXPECT_EQ(f.consoHT, M("22.48"));     // 9.48 + 5.00 + the 13th without VAT rows (8.00)
  EXPECT_EQ(f.solde, M("14"));          // 30 - 20 + 4
  ASSERT_EQ(totaux.size(), 2);
  EXPECT_EQ(totaux[0].montant, M("0.52"));
  EXPECT_EQ(totaux[1].montant, M("1"));

  // The period ends today: the current balance.
  QList<TotalTVA> t2;
  EXPECT_EQ(CalculerIndividu(ds, CA::Zoe, 5, mai(), true, t2, solde, QDate(2025, 5, 16)).solde, M("30"));
  // The common room's wallet of Yves.
  QList<TotalTVA> t3;
  const FiguresIndividu foyer = CalculerIndividu(ds, CA::Yves, 9, mai(), false, t3, nullptr, QDate(2025, 5, 16));
  EXPECT_EQ(foyer.consomme, M("2"));
  EXPECT_EQ(foyer.nbJour, 1);
}

TEST_F(EtatsCafeteriaTest, SaleAtTwoRatesCountsOnce) {
  // 14/05: a sale of 12.00, 5.00 of it at 5.5 % (4.74 before tax) and 7.00
  // at 20 % (5.83): one VAT row per rate.
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, "
         "TYPE_PASSAGE, FORCED, LECTEUR, PORTE_MONNAIE) values (513040, '2025-05-14', '1899-12-30 12:40:00', 513000, "
         "5, 3, 12.00, 513000, 0, 2, 0, 0, 3, 513000)"));
  exec(U("insert into CFDETAIL values (513040, 513040, 513000, 'Salade', 513000, 1, 5.00)"));
  exec(U("insert into CFDETAIL values (513041, 513040, 513000, 'Bière sans alcool', 513001, 1, 7.00)"));
  exec(U("insert into TVA_PASSAGE values (513040, 5.5, 4.74)"));
  exec(U("insert into TVA_PASSAGE values (513040, 20, 5.83)"));

  QList<TotalTVA> totaux;
  const FiguresIndividu f = CalculerIndividu(ds, CA::Zoe, 5, mai(), true, totaux, nullptr, QDate(2025, 5, 16));
  EXPECT_EQ(f.consomme, M("36"));    // 24 + 12, the sale once
  EXPECT_EQ(f.nbJour, 3);
  EXPECT_EQ(f.consoHT, M("33.05"));  // 22.48 + 4.74 + 5.83
  ASSERT_EQ(totaux.size(), 2);
  // Each rate its VAT: 0.52 + 0.26 at 5.5 %, 1.00 + 1.17 at 20 %; all of it
  // is the sales less their amounts before tax.
  EXPECT_EQ(totaux[0].montant, M("0.78"));
  EXPECT_EQ(totaux[1].montant, M("2.17"));
  EXPECT_EQ(totaux[0].montant + totaux[1].montant, f.consomme - f.consoHT);
  // Without VAT mode the same.
  QList<TotalTVA> aucun;
  EXPECT_EQ(CalculerIndividu(ds, CA::Zoe, 5, mai(), false, aucun, nullptr, QDate(2025, 5, 16)).consomme, M("36"));

  // The detail list: each article of the sale once.
  ChoixDetail c;
  c.individu = CA::Zoe;
  c.periode = {QDate(2025, 5, 14), QDate(2025, 5, 14)};
  c.tva = true;
  RequeteListeDetail(c).Appliquer(ds);
  DeclarerChampsListeDetail(ds, true);
  ds.Open();
  QStringList lignes;
  Money total, totalHT;
  for (; !ds.Eof(); ds.Next()) {
    lignes << ds.FieldByName(U("PLAT")).AsString() + U("|") + ds.FieldByName(U("MONTANTHT")).AsMoney().toFixed(2);
    total += ds.FieldByName(U("MONTANT")).AsMoney();
    totalHT += ds.FieldByName(U("MONTANTHT")).AsMoney();
  }
  ds.Close();
  lignes.sort();
  // Each article its share of the sale's 10.57 before tax.
  EXPECT_EQ(lignes, (QStringList{U("Bière sans alcool 7.00|6.17"), U("Salade 5.00|4.40")}));
  EXPECT_EQ(total, M("12"));
  EXPECT_EQ(totalHT, M("10.57"));
}

TEST_F(EtatsCafeteriaTest, StatisticsDatasetReadsTheFiguresOfEachIndividual) {
  QMap<int, FiguresIndividu> figures;
  figures[CA::Zoe].consomme = M("24");
  figures[CA::Zoe].nbJour = 2;
  ds.SetCommandText(RequeteIndividusStatistiques({U("INDIVIDU.id in (513000, 513001)")}, 0));
  DeclarerChampsStatistiques(ds, [&](int id) { return figures.value(id); });
  ds.Open();
  QStringList lignes;
  for (; !ds.Eof(); ds.Next())
    lignes << ds.FieldByName(U("NOM")).AsString() + U(" ") + ds.FieldByName(U("consomme")).AsMoney().toFixed(2) +
                  U(" ") + ds.FieldByName(U("NbJour")).AsString();
  EXPECT_EQ(lignes, (QStringList{U("CAFE 24.00 2"), U("FOYER 0.00 0")}));
}

TEST_F(EtatsCafeteriaTest, DetailListLinesWithTheirVat) {
  ChoixDetail c;
  c.individu = CA::Zoe;
  c.periode = mai();
  c.tva = true;
  c.tri = 5;  // "Chronologique"
  RequeteListeDetail(c).Appliquer(ds);
  DeclarerChampsListeDetail(ds, true);
  ds.Open();
  QStringList lignes;
  for (; !ds.Eof(); ds.Next())
    lignes << ds.FieldByName(U("PLAT")).AsString() + U("|") + ds.FieldByName(U("MONTANT")).AsMoney().toFixed(2) +
                  U("|") + ds.FieldByName(U("MONTANTHT")).AsMoney().toFixed(2) + U("|") +
                  ds.FieldByName(U("MONTANTTVA")).AsMoney().toFixed(2) + U("|") + ds.FieldByName(U("REPAS")).AsString();
  ds.Close();
  // The meal is the one whose hours hold the sale's hour (16:00: "Après-midi").
  EXPECT_EQ(lignes, (QStringList{U("Jus 3.00|3.00|2.84|0.16|Midi"), U("Sandwich 7.00|7.00|6.64|0.36|Midi"),
                                 U("Soda 6.00|6.00|5.00|1.00|Après-midi"), U("|3.00|3.00|0.00|Midi"),
                                 U("Forfait d'admission 5.00|5.00|5.00|0.00|Midi")}));

  // The lists and the tills: the common room's sale of Yves only.
  ChoixDetail foyer;
  foyer.service = 9;
  foyer.conditionsListes = {U("INDIVIDU.DIVISION in (513001)")};
  foyer.periode = mai();
  RequeteListeDetail(foyer).Appliquer(ds);
  ds.Open();
  ASSERT_FALSE(ds.Eof());
  EXPECT_EQ(ds.FieldByName(U("NOM")).AsString(), U("FOYER"));
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  ds.Close();
}

TEST_F(EtatsCafeteriaTest, AdmissionFeesAndSummary) {
  ChoixDetail c;
  c.periode = mai();
  RequeteForfaits(c).Appliquer(ds);
  ds.Open();
  QStringList lignes;
  for (; !ds.Eof(); ds.Next())
    lignes << ds.FieldByName(U("FAMILLE")).AsString() + U("|") + ds.FieldByName(U("PLAT")).AsString() + U("|") +
                  ds.FieldByName(U("MONTANT")).AsMoney().toFixed(2);
  ds.Close();
  EXPECT_EQ(lignes, QStringList{U("Forfait|Forfait d'admission 5.00|5.00")});

  c.conditionsListes = {U("INDIVIDU.DIVISION in (513000)")};
  RequeteBilanDetail(c).Appliquer(ds);
  ds.Open();
  QStringList bilan;
  for (; !ds.Eof(); ds.Next())
    bilan << ds.FieldByName(U("PLAT")).AsString() + U("|") + ds.FieldByName(U("NOMBRE")).AsString() + U("|") +
                 ds.FieldByName(U("MONTANT")).AsMoney().toFixed(2);
  ds.Close();
  // Summed per article; the refused sale of the 14th sold nothing.
  EXPECT_TRUE(bilan.contains(U("Sandwich|2|7.00"))) << bilan.join(U("; ")).toStdString();
  EXPECT_TRUE(bilan.contains(U("Soda|2|6.00"))) << bilan.join(U("; ")).toStdString();
  EXPECT_TRUE(bilan.contains(U("Jus|1|3.00"))) << bilan.join(U("; ")).toStdString();
  // Only the cafeteria's passages: not the gate's of the same pupil.
  RequeteBilanDetail(c).Appliquer(ds);
  ds.Open();
  QStringList lecteurs;
  for (; !ds.Eof(); ds.Next()) lecteurs << ds.FieldByName(U("LECTEUR")).AsString();
  ds.Close();
  EXPECT_FALSE(lecteurs.contains(U("Portail B"))) << lecteurs.join(U("; ")).toStdString();
}

TEST_F(EtatsCafeteriaTest, EveryVariantIsPreparedByTheServer) {
  QStringList requetes;
  const QStringList listes{U("INDIVIDU.ETABLISSEMENT in (1)"), U("INDIVIDU.DIVISION in (513000)"),
                           U("INDIVIDU.REGIME in (3)"), U("INDIVIDU.STATUT in (1)")};
  for (int tri = 0; tri < TrisStatistiques().size(); ++tri) requetes << RequeteIndividusStatistiques(listes, tri);
  requetes << RequeteIndividusStatistiques({}, 0);
  for (bool tva : {false, true}) {
    requetes << RequeteConsommation(1, 5, mai(), tva).sql << RequeteConsommation(1, 9, {}, tva).sql;
    for (int tri = 0; tri < TrisListeDetail().size(); ++tri)
      for (int variante = 0; variante < 4; ++variante) {
        ChoixDetail c;
        c.tva = tva;
        c.tri = tri;
        c.individu = variante & 1 ? CA::Zoe : 0;
        c.conditionsListes = listes;
        c.conditionLecteurs = U("PASSAGE.lecteur in (3)");
        c.repas = variante & 2 ? 0 : 2;
        c.periode = mai();
        c.heures = {QTime(11, 0), QTime(14, 0)};
        requetes << RequeteListeDetail(c).sql;
        if (tri < TrisBilanDetail().size()) requetes << RequeteBilanDetail(c).sql;
        if (tri < TrisForfaits().size()) requetes << RequeteForfaits(c).sql;
      }
  }
  requetes << RequeteEncaisse(1, 5, mai()).sql << RequeteEncaisse(1, 5, {}).sql
           << RequeteConsommationApres(1, 5, QDate(2025, 5, 16)).sql << kCompteTauxStatistiques << kCompteTauxListe
           << kPrestationsCafeteria;
  for (const Tri& t : TrisPrestationCafet()) requetes << kSelectPrestationCafet + U(" ORDER BY ") + t.second;
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

}  // namespace
