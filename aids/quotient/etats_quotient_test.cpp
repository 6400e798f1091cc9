// The family-quotient reports' rows and variables, headless, on the school
// with the monthly block: the queries run on the server, the detail's OGIL
// lookups, the justification filter and sort, and the month's amounts.
#include "aids/quotient/etats_quotient.h"
#include "aids/quotient/quotient_mois.h"
#include "app/data/cdm_test_support.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/school_quotient_mois.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace QM = Ecole::QuotientMois;

// Shared base of the three tests: it prepares the school with the monthly quotient data and offers
// a textual form of a dataset to compare with.
class EtatsQuotientTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // A fatal assertion leaves only the function it is in, so the base's failure has to be checked
    // before db is used.
    if (HasFatalFailure()) return;
    QM::Ajouter(*db);
    demarrer();
    creer();
  }
  // Flattens a dataset into one string, fields joined by ":" and rows by " | ", so that a single
  // comparison covers values, number of rows and order. An empty field leaves nothing between its
  // colons: "TRANCHE_A:::TRANCHE_A" has neither justification nor value.
  static QString lignes(ClientDataSet& ds, const QStringList& champs) {
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      QStringList v;
      for (const QString& c : champs) v << ds.FieldByName(c).AsString();
      l << v.join(U(":"));
    }
    return l.join(U(" | "));
  }
  // A member rather than a local of SetUp, so that it lasts through the test body.
  LocaleScope francais;
};

TEST_F(EtatsQuotientTest, TheQuotientReportsRowsWithAndWithoutDetail) {
  struct Cas {
    const char* nom;
    bool detail, avecQuotient;
    QStringList justificatifs;
    const char* tri;
    const char* attendu;
  };
  // The last column shows where the tranche comes from. Dette has TRANCHE_A in the file and
  // TRANCHE_B in the OGIL record: "liste" expects A at the end, "détail" expects B. Credit has no
  // record, so the file's A stays in both.
  const QList<Cas> cas{
      {"liste", false, true, {}, "Nom/Prénom",
       "QFMOIS:Aides:TRANCHE_B:::TRANCHE_B | QFMOIS:Credit:TRANCHE_A:::TRANCHE_A | QFMOIS:Dette:TRANCHE_A:::TRANCHE_A | "
       "QFMOIS:Parti:TRANCHE_A:::TRANCHE_A | QFMOIS:Sans du:TRANCHE_A:::TRANCHE_A"},
      // Without the box the regime without OGIL type comes too.
      {"tous les régimes", false, false, {}, "Nom/Prénom",
       "QFMOIS:Aides:TRANCHE_B:::TRANCHE_B | QFMOIS:Credit:TRANCHE_A:::TRANCHE_A | QFMOIS:Dette:TRANCHE_A:::TRANCHE_A | "
       "QFMOIS:Parti:TRANCHE_A:::TRANCHE_A | QFMOIS:Sans QF:TRANCHE_A:::TRANCHE_A | QFMOIS:Sans du:TRANCHE_A:::TRANCHE_A"},
      // The detail: each row's last OGIL record, its tranche in place of the file's.
      {"détail", true, true, {}, "Nom/Prénom",
       "QFMOIS:Aides:TRANCHE_B:Avis d'imposition:720:TRANCHE_B | QFMOIS:Credit:TRANCHE_A:::TRANCHE_A | "
       "QFMOIS:Dette:TRANCHE_A:Attestation CAF:650:TRANCHE_B | QFMOIS:Parti:TRANCHE_A:::TRANCHE_A | "
       "QFMOIS:Sans du:TRANCHE_A:::TRANCHE_A"},
      // One type kept: rows without OGIL record go too.
      {"un justificatif", true, true, {U("Attestation CAF")}, "Nom/Prénom",
       "QFMOIS:Dette:TRANCHE_A:Attestation CAF:650:TRANCHE_B"},
      {"tri justificatif", true, true, {}, "Type justificatif",
       "QFMOIS:Credit:TRANCHE_A:::TRANCHE_A | QFMOIS:Parti:TRANCHE_A:::TRANCHE_A | "
       "QFMOIS:Sans du:TRANCHE_A:::TRANCHE_A | QFMOIS:Dette:TRANCHE_A:Attestation CAF:650:TRANCHE_B | "
       "QFMOIS:Aides:TRANCHE_B:Avis d'imposition:720:TRANCHE_B"},
  };
  for (const Cas& c : cas) {
    TChoixQuotientFamilial choix;
    choix.Detail = c.detail;
    choix.IndividusAvecQuotient = c.avecQuotient;
    choix.Justificatifs = c.justificatifs;
    // Restricts the rows to one division, so that the school's other individuals do not enter the
    // expected text.
    choix.Conditions = {U("INDIVIDU.DIVISION in (760000)")};
    choix.Tri = U(c.tri);
    // The columns are looked up from the caption, as the window's radio group pairs them; an
    // unknown caption would leave the default "2,3,1".
    for (const auto& [libelle, ordre] : EtatsQuotient::TrisQuotientFamilial())
      if (libelle == choix.Tri) choix.OrdreTri = ordre;
    ClientDataSet ds;
    EtatsQuotient::RemplirQuotientFamilial(ds, choix);
    EXPECT_EQ(lignes(ds, {U("nom"), U("prenom"), U("quotient_familial"), U("justificatif"), U("qf_valeur"),
                          U("quotient_familial_ogil")}),
              U(c.attendu))
        << c.nom;
  }
}

TEST_F(EtatsQuotientTest, TheQuotientReportsVariablesAndSorts) {
  TChoixQuotientFamilial c;
  c.Detail = true;
  c.Tri = U("Badge");
  c.Selections = U("Sélections\r\nDivisions : QF MOIS DIV");
  const QVariantMap v = EtatsQuotient::VariablesQuotientFamilial(c);
  EXPECT_EQ(v.value(U("Title")).toString(), U("Quotient familial"));
  EXPECT_EQ(v.value(U("Tri")).toString(), U("Badge"));
  // The type is checked on its own because toBool() would also accept a number or a string.
  EXPECT_EQ(v.value(U("detail")).typeId(), QMetaType::Bool);
  EXPECT_TRUE(v.value(U("detail")).toBool());
  EXPECT_EQ(v.value(U("Selections")).toString(), c.Selections);
  QStringList tris;
  for (const auto& t : EtatsQuotient::TrisQuotientFamilial()) tris << t.first + U("=") + t.second;
  // The figures are column positions in the query, counted from 1, so reordering its columns
  // changes these sorts.
  EXPECT_EQ(tris, QStringList({U("Nom/Prénom=2,3,1"), U("Badge=1,2,3"), U("Division=5,2,3,1"), U("Régime=6,2,3,1"),
                               U("Quotient=8,2,3"), U("Type justificatif=2,3")}));
}

// Three rows of year 2024, two in January and one in February, plus one of 2023, check the choice
// of month and year and the computed balance.
TEST_F(EtatsQuotientTest, TheAmountsDueOfOneMonth) {
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO, N_REPAS)"
         " values (760001, 1, 2024, 20.00, 7.50, 0, 0, 0, 11)"));
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO, N_REPAS)"
         " values (760003, 1, 2024, 36.00, 0, 0, 5.00, 1.00, 13)"));
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, RO, N_REPAS)"
         " values (760002, 2, 2024, 20.00, 23.00, 0, 0, 0, 12)"));
  // Another year's row of the same month stays out.
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT) values (760002, 1, 2023, 9.00)"));
  const QStringList champs{U("nomprenom"), U("badge"), U("montant"), U("paye"), U("RO"), U("aides"), U("TransfertSA"),
                           U("encaissement")};
  struct Cas {
    int mois;
    QStringList conditions;
    const char* attendu;
  };
  // TransfertSA is what was paid, plus aids and RO, less the amount: 0 + 5 + 1 - 36 = -30.00 for
  // Aides, 7.50 - 20 = -12.50 for Dette, and 23 - 20 = 3.00 for Credit. The case with month 0
  // expects January's rows.
  const QList<Cas> cas{
      // January when nothing else is chosen.
      {0, {}, "QFMOIS Aides:760003:36.00:0.00:1.00:5.00:-30.00: | QFMOIS Dette:760001:20.00:7.50:0.00:0.00:-12.50:"},
      {2, {}, "QFMOIS Credit:760002:20.00:23.00:0.00:0.00:3.00:"},
      {1, {U("INDIVIDU.BADGE = 760001")}, "QFMOIS Dette:760001:20.00:7.50:0.00:0.00:-12.50:"},
  };
  for (const Cas& c : cas) {
    TChoixQFMontantDu choix;
    choix.Mois = c.mois;
    choix.Conditions = c.conditions;
    ClientDataSet ds;
    EtatsQuotient::RemplirQFMontantDu(ds, choix);
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      QStringList v;
      for (const QString& f : champs) {
        const Field& x = ds.FieldByName(f);
        // A null gives an empty text, which is why the expected rows end with a colon:
        // encaissement is null. Money is written with two decimals, so 20 reads "20.00".
        v << (x.IsNull() ? QString() : x.DataType() == FieldType::Money ? x.AsMoney().toFixed(2) : x.AsString());
      }
      l << v.join(U(":"));
    }
    EXPECT_EQ(l.join(U(" | ")), U(c.attendu)) << c.mois;
  }
  EXPECT_EQ(EtatsQuotient::MessageQFMontantDu(1), U("Procédure de fin du mois de janvier"));
}

}  // namespace
