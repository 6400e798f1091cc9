// The finances selection over FinancesCDS, on the school, at a fixed instant.
#include "app/data/cdm2_test_support.h"
#include "app/data/finances_selection.h"
#include "app/session/etab_selected.h"
#include "foundation/data/global_connection.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"

namespace {
QString ids(TZylClientDataSet& ds) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("ID").AsString();
  return out.join(',');
}
}  // namespace

class FinancesSelectionTest : public Cdm2Test {
protected:
  void prepare() override {
    // A remittance order (type 2) and a receipt of last year.
    exec("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, RECU, NOM_PRENOM, TYPE_ENREG) "
         "values (5, 5, 48, '2025-01-10 09:00:00', 0, 'BERNARD Emma', 2)");
    exec("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, RECU, NOM_PRENOM, TYPE_ENREG) "
         "values (6, 2, 10, '2023-06-10 09:00:00', 7, 'MARTIN Sophie', 1)");
  }
  ClockScope horloge{DateTime::fromDateTime(2025, 1, 20, 10, 0, 0)};
};

TEST_F(FinancesSelectionTest, DefaultPeriodAndReceiptsOnly) {
  TFinancesSelection& s = *module().Selection;
  EXPECT_EQ(s.DateDebut, DateTime::fromDateTime(2024, 1, 26, 10, 0, 0));  // 360 days back
  EXPECT_EQ(s.DateFin, DateTime::fromDateTime(2025, 4, 20, 10, 0, 0));    // 90 days ahead
  s.Charger();
  EXPECT_EQ(ids(*s.DataSet), "3,2,1,4,400");  // by name, type 1, within the period
  s.AppliquerFiltreType(0);
  EXPECT_EQ(ids(*s.DataSet), "5,3,2,1,4,400");  // every type
  s.SetTypeEnreg(2);
  EXPECT_EQ(ids(*s.DataSet), "5");
}

TEST_F(FinancesSelectionTest, ChargerByIndividualAndByPeriod) {
  TFinancesSelection& s = *module().Selection;
  s.AppliquerFiltreType(0);
  s.IndividuFiltre = Ecole::Individu::MartinHugo;
  s.Charger();
  EXPECT_EQ(ids(*s.DataSet), "6");  // whatever the period
  s.SetPeriode(DateTime::fromDate(2025, 1, 8), DateTime::fromDate(2025, 1, 9));
  EXPECT_EQ(s.IndividuFiltre, 0);
  EXPECT_EQ(ids(*s.DataSet), "2,4,400");  // whole days, both ends
  s.Reinitialiser();
  EXPECT_EQ(ids(*s.DataSet), "5,3,2,1,4,400");
}

TEST_F(FinancesSelectionTest, ChargerKeepsTheEstablishmentsShown) {
  auto etabDs = new TZylClientDataSet;
  BindToGlobalConnection(*etabDs);
  ini->WriteString("Options", "ListEtabNotSelected", "1");
  TEtabSelected etab(nullptr, etabDs, ini.get());
  EtabSelected = &etab;
  TFinancesSelection& s = *module().Selection;
  s.AppliquerFiltreType(0);
  s.Charger();
  EtabSelected = nullptr;
  // The lycée's pupils are hidden; the commensal SIMON Camille stays.
  EXPECT_EQ(ids(*s.DataSet), "4");
}

TEST_F(FinancesSelectionTest, LocaliserIdInsideOutsideAndHidden) {
  TFinancesSelection& s = *module().Selection;
  s.Charger();
  EXPECT_TRUE(s.LocaliserId(2));  // in the selection
  EXPECT_EQ(s.IdCourant(), 2);
  EXPECT_EQ(s.IdSelectionne, 0);
  EXPECT_TRUE(s.LocaliserId(6));  // outside the period: shown alone
  EXPECT_EQ(s.IdSelectionne, 6);
  EXPECT_EQ(ids(*s.DataSet), "6");
  EXPECT_FALSE(s.LocaliserId(5));  // a remittance order under the receipts filter
  EXPECT_EQ(s.IdCourant(), 0);
  EXPECT_FALSE(s.LocaliserId(999));
  s.RetablirSelection();
  EXPECT_EQ(s.IdSelectionne, 0);
  EXPECT_EQ(ids(*s.DataSet), "3,2,1,4,400");
}

TEST_F(FinancesSelectionTest, LocaliserRecuAndTypeChanges) {
  TFinancesSelection& s = *module().Selection;
  s.Charger();
  EXPECT_TRUE(s.LocaliserRecu(2));
  EXPECT_EQ(s.IdCourant(), 2);
  EXPECT_TRUE(s.LocaliserRecu(7));
  EXPECT_EQ(s.RecuSelectionne, 7);
  EXPECT_EQ(s.IdCourant(), 6);
  // With a single receipt shown a new type reloads the default period.
  s.SetTypeEnreg(2);
  EXPECT_EQ(s.RecuSelectionne, 0);
  EXPECT_EQ(ids(*s.DataSet), "5");
  EXPECT_TRUE(s.ChargerId(6));
  EXPECT_FALSE(s.ChargerId(999));
}
