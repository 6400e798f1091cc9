// The totals of the daily receipts sheet on a copy of the school with two
// days of receipts (Ecole::FQE): each dataset's rows for a day, with and
// without each list's restriction, the family-quotient totals, the
// disposable-badge rows and their default account, the detail lines; every
// statement prepared by the server.
#include "banking/fiche_quotidienne.h"
#include "platform/data/field.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_etablissement_tiers.h"
#include "platform/testing/school_fqe.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// Each row as its fields joined with "|", amounts with two decimals.
QStringList rangees(ClientDataSet& ds, const QStringList& champs) {
  // The walk moves the dataset's own cursor and leaves it at the end, which is why the dataset
  // comes in non-const. Rows come out in the dataset's order, so comparing the result with a list
  // checks the sorting as well as the values.
  QStringList r;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    QStringList l;
    for (const QString& c : champs) {
      const Field& f = ds.FieldByName(c);
      l << (f.DataType() == FieldType::Money ? f.AsMoney().toString(2) : f.AsString());
    }
    r << l.join(QLatin1Char('|'));
  }
  return r;
}
// The order of the names in these lists is the order of the fields in every expected string below,
// so adding or moving a column means editing each expectation built on that list.
const QStringList kTotaux{U("MODE"), U("SERVICE"), U("NO_COMPTE"), U("COMPTE"), U("MONTANT"), U("AIDE_MONTANT")};
const QStringList kServices{U("SERVICE_TRI"), U("SERVICE"), U("MONTANT"), U("AIDE_MONTANT")};
const QStringList kComptes{U("NO_COMPTE"), U("COMPTE"), U("MONTANT")};
const QStringList kDetail{U("MODE"), U("SERVICE"), U("NO_COMPTE"), U("BADGE"), U("NOM"), U("PRENOM"), U("MONTANT"),
                          U("BJ_AIDE")};

// The base SetUp runs first because both additions write through db. Each test then starts from
// jour, a one-day selection with no list restricted, and changes only copies of it.
class FicheQuotidienneTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Ecole::Tiers::Ajouter(*db);
    Ecole::FQE::Ajouter(*db);
    jour.debut = jour.fin = Ecole::FQE::Jour1;
  }
  // The same d is filled again and again within a test, so each call also relies on Remplir
  // emptying the datasets first. The returned reference is to that member: the next call replaces
  // what it shows. Clearing positions keeps only the progress of the latest filling.
  FQE::Donnees& remplir(const FQE::Selection& sel, FQE::Donnees::Options o) {
    positions.clear();
    d.Remplir(*db, sel, o, [this](int p) { positions << p; });
    return d;
  }
  FQE::Selection jour;
  FQE::Donnees d;
  QList<int> positions;
};

TEST_F(FicheQuotidienneTest, TheDaysTotalsByModeServiceAccountAndTranche) {
  // The view and the period procedure must give the same rows for one day, so a single set of
  // expectations serves both.
  for (const bool parPeriode : {false, true}) {
    SCOPED_TRACE(parPeriode ? "procedure" : "view");
    FQE::Donnees::Options o;
    o.parPeriode = parPeriode;
    o.quotient = true;
    remplir(jour, o);
    EXPECT_EQ(positions, (QList<int>{25, 50, 75, 85, 100}));
    // The refund of the same day is no receipt.
    EXPECT_EQ(rangees(d.Totaux, kTotaux),
              (QStringList{U("<CARTE BANCAIRE>|Cafétéria|7062|CAFETERIA|15.00|0.00"),
                           U("Chèque|Produits|7088|PRODUITS|40.00|0.00"),
                           U("Chèque|Restauration - Forfait - T2 2024-2025|7067|RESTAURATION FORFAIT|80.00|0.00"),
                           U("Chèque|Restauration - Ticket - T2 2024-2025|7067|RESTAURATION TICKET|25.50|0.00"),
                           U("Espèces|Restauration - Ticket - T2 2024-2025|7067|RESTAURATION TICKET|30.00|0.00")}));
    // Each grouping shares out the same 190.50. Here the two ticket receipts, 25.50 by cheque and
    // 30.00 in cash, merge into 55.50 because the mode is no longer part of the key. SERVICE_TRI
    // comes before the name in the order, which puts Produits (2) ahead of Cafétéria (5).
    EXPECT_EQ(rangees(d.Services, kServices),
              (QStringList{U("1|Restauration - Forfait - T2 2024-2025|80.00|0.00"),
                           U("1|Restauration - Ticket - T2 2024-2025|55.50|0.00"), U("2|Produits|40.00|0.00"),
                           U("5|Cafétéria|15.00|0.00")}));
    // Number 7067 gives two rows because the designation tells the accounts apart. The rows follow
    // the designation, not the number: 7088 comes before 7067.
    EXPECT_EQ(rangees(d.Comptes, kComptes),
              (QStringList{U("7062|CAFETERIA|15.00"), U("7088|PRODUITS|40.00"), U("7067|RESTAURATION FORFAIT|80.00"),
                           U("7067|RESTAURATION TICKET|55.50")}));
    // The tranches of the current school year; those without one together.
    EXPECT_EQ(rangees(d.QF, {U("QF"), U("MONTANT")}),
              (QStringList{U("|40.50"), U("COLLEGE BASE|30.00"), U("TRANCHE_B|120.00")}));
    EXPECT_EQ(d.Detail.RecordCount(), 0) << "no detail unless asked, the columns there all the same";
    EXPECT_NE(d.Detail.FindField(U("DATE_ENCAISSEMENT")), nullptr);
  }
  // The family quotient off: no tranche rows.
  remplir(jour, {});
  // The last pass of the loop left three tranche rows in d, so zero also shows that a filling
  // without the quotient clears the old ones.
  EXPECT_EQ(d.QF.RecordCount(), 0);
}

TEST_F(FicheQuotidienneTest, EachListRestrictsTheRows) {
  // Each case changes a copy of the day's selection and gives the account rows that must remain.
  // The account list holds ids, not numbers: id 2 keeps the ticket account alone, although the
  // fixed-price one is also numbered 7067. Over both days that one adds up to 80.00 + 50.00 =
  // 130.00.
  struct Cas {
    const char* quoi;
    std::function<void(FQE::Selection&)> choisir;
    QStringList comptes;
  } cas[] = {
      {"commensals", [](FQE::Selection& s) { s.statuts = {2}; }, {U("7062|CAFETERIA|15.00")}},
      {"cheques", [](FQE::Selection& s) { s.modes = {U("Chèque")}; },
       {U("7088|PRODUITS|40.00"), U("7067|RESTAURATION FORFAIT|80.00"), U("7067|RESTAURATION TICKET|25.50")}},
      {"account 2", [](FQE::Selection& s) { s.comptes = {2}; }, {U("7067|RESTAURATION TICKET|55.50")}},
      {"the third establishment", [](FQE::Selection& s) { s.etablissements = {Ecole::Tiers::Etablissement}; },
       {U("7067|RESTAURATION TICKET|25.50")}},
      {"pupils of the lycée by cash",
       [](FQE::Selection& s) {
         s.statuts = {1};
         s.modes = {U("Espèces")};
         s.etablissements = {1};
       },
       {}},
      {"the next day", [](FQE::Selection& s) { s.debut = s.fin = Ecole::FQE::Jour2; },
       {U("7067|RESTAURATION FORFAIT|50.00")}},
      {"both days", [](FQE::Selection& s) { s.fin = Ecole::FQE::Jour2; },
       {U("7062|CAFETERIA|15.00"), U("7088|PRODUITS|40.00"), U("7067|RESTAURATION FORFAIT|130.00"),
        U("7067|RESTAURATION TICKET|55.50")}},
  };
  for (const Cas& c : cas) {
    for (const bool parPeriode : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(c.quoi), parPeriode ? U("procedure") : U("view"))
                       .toStdString());
      // A fresh copy for each pass, so that one case's restrictions don't pile onto the next.
      FQE::Selection sel = jour;
      c.choisir(sel);
      FQE::Donnees::Options o;
      o.parPeriode = parPeriode;
      // Without the quotient QF stays empty, and its sum below could not match the others.
      o.quotient = true;
      remplir(sel, o);
      EXPECT_EQ(rangees(d.Comptes, kComptes), c.comptes);
      // Every dataset sums to the same total.
      Money comptes, totaux, services, qf;
      // The pairs hold pointers so that the loop adds into the four totals declared above. QF can
      // reach the same sum only because receipts without a tranche are kept, under an empty label.
      for (auto [ds, total] : {std::pair{&d.Comptes, &comptes}, std::pair{&d.Totaux, &totaux},
                               std::pair{&d.Services, &services}, std::pair{&d.QF, &qf}})
        for (ds->First(); !ds->Eof(); ds->Next()) *total += ds->FieldByName(U("MONTANT")).AsMoney();
      EXPECT_EQ(totaux, comptes);
      EXPECT_EQ(services, comptes);
      EXPECT_EQ(qf, comptes);
    }
  }
}

TEST_F(FicheQuotidienneTest, DetailLinesWithTheDisposableBadges) {
  FQE::Donnees::Options o;
  o.detail = true;
  o.badges = true;
  for (const bool aide : {false, true}) {
    SCOPED_TRACE(aide ? "with the aids" : "without the aids");
    o.useAideBJ = aide;
    remplir(jour, o);
    // Only the cheque sale carries an aid. Turning the option on changes its aid column from 0.00
    // to 5.00, while its amount stays 16.00.
    const QString a = aide ? U("5.00") : U("0.00");
    EXPECT_EQ(rangees(d.Detail, kDetail),
              (QStringList{U("<CARTE BANCAIRE>|Cafétéria|7062|5001|SIMON|Camille|15.00|0.00"),
                           U("Chèque|Produits|7088|1001|MARTIN|Léa|40.00|0.00"),
                           U("Chèque|Restauration - Forfait - T2 2024-2025|7067|1001|MARTIN|Léa|80.00|0.00"),
                           U("Chèque|Restauration - Ticket - T2 2024-2025|7067|501000|ARAGO|Jules|25.50|0.00"),
                           U("Espèces|Restauration - Ticket - T2 2024-2025|7067|1002|MARTIN|Hugo|30.00|0.00"),
                           U("Espèces|Badges jetables|7067||Badge 9100 à 9109|DURAND PAUL|42.00|0.00"),
                           U("Chèque|Badges jetables|7062||Badge 9110 à 9114|LEROY ANNE|16.00|") + a}));
    // The badge rows after the receipts': the amount received, the aid beside it.
    EXPECT_EQ(rangees(d.Totaux, kTotaux).mid(5),
              (QStringList{U("Chèque|Badges jetables|7062|CAFETERIA|16.00|") + a,
                           U("Espèces|Badges jetables|7067|RESTAURATION TICKET|42.00|0.00")}));
    // Sort value 100 puts the badges after the receipts' services. The row adds both sales, 42.00
    // + 16.00 = 58.00.
    EXPECT_EQ(rangees(d.Services, kServices).last(), U("100|Badges jetables|58.00|") + a);
    // The first four rows are the receipts' accounts. Badge sales are not merged into them: 7062
    // has its receipts row of 15.00 and a separate badge row of 16.00.
    EXPECT_EQ(rangees(d.Comptes, kComptes).mid(4),
              (QStringList{U("7062|CAFETERIA|16.00"), U("7067|RESTAURATION TICKET|42.00")}));
  }
}

TEST_F(FicheQuotidienneTest, TheBadgesWithoutAccountGoUnderTheDefaultAccount) {
  // The cases run in order on one database and build on each other: the third updates the setting
  // the second inserted, and the fourth deletes it. The first one's statement matches no row, so
  // it tests the data as seeded.
  struct Cas {
    const char* quoi;
    const char* sql;
    const char* compte;  // the per-mode, per-account and detail label
    const char* montant; // of that account's badge row in the account totals
  } cas[] = {
      {"the latest sale with an account", "update PARAMS set VALEUR = VALEUR where 1 = 0", "7062|CAFETERIA", "16.00"},
      {"the setting", "insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values ('Etats', 'Compte_Badge_Jetable', '1200')",
       "7061A|DIVERS", "16.00"},
      {"an unknown account in the setting", "update PARAMS set VALEUR = '999999' where DESIGNATION = 'Compte_Badge_Jetable'",
       "0|Badges jetables", "16.00"},
      // Both sales without account: one row of the two.
      {"no sale with an account",
       "delete from PARAMS where DESIGNATION = 'Compte_Badge_Jetable'; update BADGE_JETABLE set COMPTE = null",
       "0|Badges jetables", "58.00"},
  };
  FQE::Donnees::Options o;
  o.badges = true;
  o.detail = true;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // A case may hold several statements, run one at a time in the order written.
    for (const QString& sql : QString::fromUtf8(c.sql).split(U("; "))) exec(sql);
    remplir(jour, o);
    const QString compte = QString::fromUtf8(c.compte);
    EXPECT_EQ(d.Defaut.numero + U("|") + d.Defaut.designation, compte);
    QStringList badges;
    for (d.Totaux.First(); !d.Totaux.Eof(); d.Totaux.Next())
      if (d.Totaux.FieldByName(U("MODE")).AsString() == U("Chèque") &&
          d.Totaux.FieldByName(U("SERVICE")).AsString() == FQE::ServiceBadges)
        badges << d.Totaux.FieldByName(U("NO_COMPTE")).AsString() + U("|") + d.Totaux.FieldByName(U("COMPTE")).AsString();
    // Exactly one cheque row is expected. In the last case the cash sale falls under the same
    // default label too, but its mode keeps it in another row of Totaux, whereas Comptes merges
    // the two into 58.00.
    EXPECT_EQ(badges, QStringList{compte});
    // The account totals put the sale under the same label.
    EXPECT_TRUE(rangees(d.Comptes, kComptes).contains(compte + U("|") + QString::fromUtf8(c.montant))) << rangees(d.Comptes, kComptes).join(U("; ")).toStdString();
    EXPECT_TRUE(rangees(d.Detail, {U("NOM"), U("NO_COMPTE"), U("COMPTE")}).contains(U("Badge 9110 à 9114|") + compte));
  }
  // The mode list narrows the sales too.
  FQE::Selection especes = jour;
  // The cheque sale of 16.00 drops out, leaving the 42.00 paid in cash.
  especes.modes = {U("Espèces")};
  remplir(especes, o);
  EXPECT_EQ(rangees(d.Services, kServices).last(), U("100|Badges jetables|42.00|0.00"));
}

TEST_F(FicheQuotidienneTest, EveryStatementIsOneTheServerAccepts) {
  FQE::Selection tout = jour;
  tout.etablissements = {1, -1};
  tout.modes = {U("Chèque"), U("Espèces")};
  tout.comptes = {1, 2};
  tout.statuts = {1};
  QStringList requetes;
  // No list restricted against all four, view against procedure, aids off against on: eight
  // combinations, since each choice can change the text of the statements.
  for (const FQE::Selection& s : {jour, tout})
    for (const bool parPeriode : {false, true})
      for (const bool aide : {false, true}) {
        FQE::Donnees::Options o;
        o.parPeriode = parPeriode;
        o.useAideBJ = aide;
        for (const FQE::Requete& r : FQE::Donnees::Requetes(s, o)) requetes << r.texte;
      }
  // The statements are prepared from their text alone, without their values. An empty list means
  // that none was refused.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}
}  // namespace
