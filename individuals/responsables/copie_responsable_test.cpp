#include "individuals/responsables/copie_responsable.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_def.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// RESPONSABLE's columns in the table's order, then the later ones.
const QStringList OrdreTable{
    "ID",    "RESPONSABLE",       "ADRESSE1", "ADRESSE2", "CODE_POSTAL",  "VILLE",         "TELEPHONE",
    "TELECOPIE", "TIRE_BENEFICIAIRE", "MODE", "RIB",      "COMPENSATION", "ID_CHEQUE",     "DOMICILIATION",
    "ORGANISME", "MAIL",              "BIC",  "NOPRINTCOURRIER"};
// A role dataset listing them otherwise: every neighbour differs.
const QStringList OrdreMelange{
    "MAIL",      "BIC",           "ID",        "TELECOPIE", "TELEPHONE",         "VILLE",
    "CODE_POSTAL", "ADRESSE2",    "ADRESSE1",  "RESPONSABLE", "ORGANISME",       "DOMICILIATION",
    "ID_CHEQUE", "COMPENSATION",  "RIB",       "MODE",      "TIRE_BENEFICIAIRE", "NOPRINTCOURRIER"};

void creer(ClientDataSet& ds, const QStringList& colonnes) {
  for (const QString& c : colonnes) ds.FieldDefs().Add(c, FieldType::String, 40);
  ds.CreateDataSet();
}

// Each column gets its own name with a prefix, so that a value landing in
// the wrong column shows.
void remplir(ClientDataSet& ds, const QString& prefixe) {
  ds.Append();
  for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetAsString(prefixe + ds.Fields(i).FieldName());
  ds.Post();
}
}  // namespace

struct CopieCase {
  const char* name;
  bool civiles;
  bool modeIBAN;
  QStringList copiees;
};

class CopieResponsableTest : public ::testing::TestWithParam<CopieCase> {
protected:
  void SetUp() override {
    creer(source, OrdreTable);
    remplir(source, QStringLiteral("s-"));
    creer(cible, OrdreMelange);
    remplir(cible, QStringLiteral("c-"));
  }
  ClientDataSet source, cible;
};

// Each copied column takes the source's value of the same name, the others
// keep theirs, the target stays in edit and the source is untouched.
TEST_P(CopieResponsableTest, CopiesByColumnName) {
  const CopieCase& c = GetParam();
  cible.Edit();
  CopierDonneesResponsable(source, cible, c.civiles, c.modeIBAN);
  EXPECT_EQ(cible.State(), DataSetState::Edit);
  for (const QString& col : OrdreTable) {
    const QString attendu = (c.copiees.contains(col) ? QStringLiteral("s-") : QStringLiteral("c-")) + col;
    EXPECT_EQ(cible.FieldByName(col).AsString(), attendu) << col.toStdString();
    EXPECT_EQ(source.FieldByName(col).AsString(), QStringLiteral("s-") + col) << col.toStdString();
  }
  EXPECT_EQ(source.State(), DataSetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopieResponsableTest,
    ::testing::Values(
        CopieCase{"Civiles",
                  true,
                  false,
                  {"RESPONSABLE", "ADRESSE1", "ADRESSE2", "CODE_POSTAL", "VILLE", "TELEPHONE", "TELECOPIE", "MAIL"}},
        CopieCase{"CivilesModeIBAN",
                  true,
                  true,
                  {"RESPONSABLE", "ADRESSE1", "ADRESSE2", "CODE_POSTAL", "VILLE", "TELEPHONE", "TELECOPIE", "MAIL"}},
        CopieCase{"FinancieresModeRIB",
                  false,
                  false,
                  {"TIRE_BENEFICIAIRE", "MODE", "RIB", "COMPENSATION", "ID_CHEQUE", "DOMICILIATION", "ORGANISME"}},
        CopieCase{"FinancieresModeIBAN",
                  false,
                  true,
                  {"TIRE_BENEFICIAIRE", "MODE", "RIB", "COMPENSATION", "ID_CHEQUE", "DOMICILIATION", "ORGANISME",
                   "BIC"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A column that refuses its value is skipped; the others are still copied.
TEST_F(CopieResponsableTest, RefusingColumnIsSkipped) {
  cible.FieldByName(QStringLiteral("VILLE")).ReadOnly = true;
  cible.Edit();
  CopierDonneesResponsable(source, cible, true, false);
  EXPECT_EQ(cible.FieldByName(QStringLiteral("VILLE")).AsString(), QStringLiteral("c-VILLE"));
  EXPECT_EQ(cible.FieldByName(QStringLiteral("CODE_POSTAL")).AsString(), QStringLiteral("s-CODE_POSTAL"));
  EXPECT_EQ(cible.FieldByName(QStringLiteral("MAIL")).AsString(), QStringLiteral("s-MAIL"));
}

// A target row that is not being edited is not put in edit behind the
// user's back: it takes nothing.
TEST_F(CopieResponsableTest, BrowsedTargetIsLeftAlone) {
  const int avant = cible.ChangeCount();
  CopierDonneesResponsable(source, cible, true, true);
  EXPECT_EQ(cible.State(), DataSetState::Browse);
  EXPECT_EQ(cible.FieldByName(QStringLiteral("RESPONSABLE")).AsString(), QStringLiteral("c-RESPONSABLE"));
  EXPECT_EQ(cible.ChangeCount(), avant);
}

// A role dataset without some column (an older table) takes the others.
TEST(CopieResponsable, MissingColumnIsSkipped) {
  ClientDataSet source, cible;
  creer(source, OrdreTable);
  remplir(source, QStringLiteral("s-"));
  QStringList sansMail = OrdreMelange;
  sansMail.removeAll(QStringLiteral("MAIL"));
  creer(cible, sansMail);
  remplir(cible, QStringLiteral("c-"));
  cible.Edit();
  CopierDonneesResponsable(source, cible, true, false);
  EXPECT_EQ(cible.FieldByName(QStringLiteral("TELECOPIE")).AsString(), QStringLiteral("s-TELECOPIE"));
  EXPECT_EQ(cible.FindField(QStringLiteral("MAIL")), nullptr);
}
