// The blocks of the account situation sheet on the balances school: which
// wallets give a block, in which order the sheet lists them, and their lines.
#include "reports/attendance/situation_fiche.h"
#include "finance/monnaie_test_support.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/school_balances_etats.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace So = Ecole::BalancesEtats;

class SituationFicheTest : public MonnaieTest {
protected:
  // The base class must run first, as the balances data is added to the db it leaves ready.
  void SetUp() override {
    MonnaieTest::SetUp();
    So::Ajouter(*db);
  }
  // Refills pm and returns the service of each row in table order. The rows stay in pm, so infos
  // and the direct field reads that follow concern the latest call.
  QStringList blocs(int individu, const QSet<int>& services) {
    TSituationFiche::Remplir(individu, services, pm);
    QStringList l;
    for (pm.First(); !pm.Eof(); pm.Next()) l << pm.FieldByName(S("service")).AsString();
    return l;
  }
  // A missing block gives an empty text, which makes the contains checks fail instead of reading
  // some other row.
  QString infos(const char* service) {
    return pm.Locate(S("service"), S(service)) ? pm.FieldByName(S("Infos")).AsString() : QString();
  }
  ClientDataSet pm;
  LocaleScope locale;
};
}  // namespace

TEST_F(SituationFicheTest, ServicesOfferedAndTheIdentity) {
  const auto services = TSituationFiche::Services(creer());
  QStringList textes;
  for (const auto& s : services) textes << QString::number(s.first) + S(" ") + s.second;
  // Photocopie is not offered here, yet the next test gets a Photocopie block: Remplir goes by the
  // set it is given and does not consult Services.
  EXPECT_EQ(textes, QStringList({S("1 Restauration"), S("2 Produits"), S("5 Cafétéria")})) << "the school's services in use";
  EXPECT_EQ(TSituationFiche::NomPrenom(So::Cleo), S("SOLDE Cléo"));
}

TEST_F(SituationFicheTest, BlocksInTheSheetsOrder) {
  const QSet<int> tous{1, 2, 5, 7};
  EXPECT_EQ(blocs(So::Dan, tous), QStringList({S("Photocopie"), S("Cafétéria"), S("Produits"), S("Restauration ticket")}))
      << "a ticket regime has no flat-rate block";
  // Eve has the flat-rate wallet, which is built first in Remplir and therefore comes last in the
  // sheet.
  const QStringList eve = blocs(So::Eve, tous);
  ASSERT_FALSE(eve.isEmpty());
  EXPECT_EQ(eve.first(), S("Photocopie"));
  EXPECT_EQ(eve.last(), S("Restauration forfait"));
  EXPECT_EQ(blocs(So::Dan, {1}), QStringList({S("Restauration ticket")}));
}

TEST_F(SituationFicheTest, LinesOfTheBlocks) {
  blocs(So::Eve, {1});
  ASSERT_TRUE(pm.Locate(S("service"), S("Restauration forfait")));
  EXPECT_EQ(pm.FieldByName(S("montant_des")).AsString(), S("Montant"));
  // The last line also ends in CRLF, so without SkipEmptyParts the split would add an empty
  // seventh entry.
  const QStringList lignes = infos("Restauration forfait").split(S("\r\n"), Qt::SkipEmptyParts);
  QStringList libelles;
  // Keeps what stands before the first " : ", that is the label without its amount.
  for (const QString& l : lignes) libelles << l.section(S(" : "), 0, 0);
  EXPECT_EQ(libelles, QStringList({S("Solde"), S("Montant"), S("Repas consommés"), S("Payé"), S("Remises d'ordre"),
                                   S("Solde antérieur")}))
      << "no scholarship nor aid: six lines";
  EXPECT_TRUE(lignes[3].startsWith(S("Payé : 100,00 € "))) << lignes[3].toStdString();
  // The cafeteria without the products: its own wallet's figures.
  EXPECT_EQ(blocs(So::Dan, {5}), QStringList({S("Cafétéria")}));
  // The balance agrees with the two lines checked below: 5 paid less 2 consumed leaves 3.
  EXPECT_EQ(pm.FieldByName(S("solde")).AsMoney(), Money::fromInt(3));
  EXPECT_TRUE(infos("Cafétéria").contains(S("Consommé : 2,00 € \r\n"))) << infos("Cafétéria").toStdString();
  EXPECT_TRUE(infos("Cafétéria").contains(S("Payé : 5,00 € \r\n")));
}
