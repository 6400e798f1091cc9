/*
 * Checks the role mapping, the group locking, the copy dialog's targets and texts, and the
 * splitting of the direct-debit rate. Rules with many combinations run as parameterised suites,
 * where a small struct holds the inputs next to the expected results and its name field, if it has
 * one, becomes the test's suffix. The rate tests run on in-memory datasets with a recorder
 * standing in for the user interface, so both the stored values and the message shown can be
 * compared. Settings are filled in by hand, except in the last test, which reads them without a
 * central module.
 */
#include "individuals/responsables/roles_responsables.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_def.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

struct TypeCase {
  const char* colonne;
  int type;
};

// Carries no state of its own; it only ties the TypeCase values to the test body below.
class TypeResponsableTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeResponsableTest, FromTheColumnNameInAnyCase) {
  EXPECT_EQ(TypeResponsable(U(GetParam().colonne)), GetParam().type);
}

// An unknown name and an empty one both fall through to 0, the same kind as responsable. The
// mixed-case entries cover the lower-casing done before the comparison.
INSTANTIATE_TEST_SUITE_P(Cases, TypeResponsableTest,
                         ::testing::Values(TypeCase{"responsable", 0}, TypeCase{"RESPONSABLE", 0},
                                           TypeCase{"responsable2", 1}, TypeCase{"Responsable_Bourse", 2},
                                           TypeCase{"responsable_prelev", 3}, TypeCase{"RESPONSABLE_PRELEV2", 4},
                                           TypeCase{"tuteur", 0}, TypeCase{"", 0}));

TEST(TypeResponsable, FromTheRoleDatasetName) {
  EXPECT_EQ(TypeDepuisNomDataset(QStringLiteral("ResponsableCDS")), 0);
  EXPECT_EQ(TypeDepuisNomDataset(QStringLiteral("Responsable2CDS")), 1);
  EXPECT_EQ(TypeDepuisNomDataset(QStringLiteral("ResponsableBourseCDS")), 2);
  EXPECT_EQ(TypeDepuisNomDataset(QStringLiteral("ResponsablePrelevCDS")), 3);
  EXPECT_EQ(TypeDepuisNomDataset(QStringLiteral("ResponsablePrelev2CDS")), 4);
  // Unlike the column lookup, which falls back to 0, an unknown or null dataset name gives -1, so
  // a caller can tell it from the first guardian.
  EXPECT_EQ(TypeDepuisNomDataset(QStringLiteral("IndividuCDS")), -1);
  EXPECT_EQ(TypeDepuisNomDataset(QString()), -1);
}

// The first three values are the arguments of EtatGroupe in their order; actif and tag are the
// expected result.
struct GroupeCase {
  const char* name;
  bool vieScolaire, consultation;
  int verrou;
  bool actif;
  int tag;
};

class EtatGroupeTest : public ::testing::TestWithParam<GroupeCase> {};

TEST_P(EtatGroupeTest, LockedOnlyBySchoolLifeSetting) {
  const GroupeCase& c = GetParam();
  const EtatGroupeResponsable e = EtatGroupe(c.vieScolaire, c.consultation, c.verrou);
  EXPECT_EQ(e.Actif, c.actif);
  EXPECT_EQ(e.Tag, c.tag);
}

// VerrouHorsVieScolaire sets the lock outside school-life mode and expects it to be ignored. The
// last case combines lock and browsing and uses 2 instead of 1, since any value other than 0
// locks; the Tag must still be -10.
INSTANTIATE_TEST_SUITE_P(Cases, EtatGroupeTest,
                         ::testing::Values(GroupeCase{"Saisie", false, false, 0, true, 0},
                                           GroupeCase{"Consultation", false, true, 0, false, 0},
                                           GroupeCase{"VerrouHorsVieScolaire", false, false, 1, true, 0},
                                           GroupeCase{"VieScolaireSansVerrou", true, false, 0, true, 0},
                                           GroupeCase{"VieScolaireVerrou", true, false, 1, false, -10},
                                           GroupeCase{"VieScolaireVerrouConsultation", true, true, 2, false, -10}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- copy candidates

struct CandidatsCase {
  const char* name;
  // Passed on as written, so some cases use upper case to show that the source role is recognised
  // in any case.
  const char* source;
  bool bourses, deuxPrelevements;
  // "label -> column" in the dialog's order; '*' after the column: named by
  // TIRE_BENEFICIAIRE.
  QStringList attendus;
};

class CandidatsCopieTest : public ::testing::TestWithParam<CandidatsCase> {};

// Every case has a direct-debit guardian; the two-debtor cases a second one.
TEST_P(CandidatsCopieTest, OrderAndConditions) {
  const CandidatsCase& c = GetParam();
  ReglagesResponsables r;
  r.BoursesActives = c.bourses;
  r.Prelevement = true;
  r.DeuxPrelevements = c.deuxPrelevements;
  QStringList vus;
  // Flattens each target into one string, so a single list comparison covers label, column, naming
  // flag, order and number of targets. Libelle already ends in a space, hence "Responsable LEGAL 1
  // : " becomes "Responsable LEGAL 1 : -> responsable".
  for (const CandidatCopie& cand : CandidatsCopie(U(c.source), r))
    vus << cand.Libelle + QStringLiteral("-> ") + cand.Colonne + (cand.ParTireBeneficiaire ? QStringLiteral("*") : QString());
  EXPECT_EQ(vus, c.attendus);
}

namespace {
// The expected strings in the flattened form built above. Prelev and Prelev1Tire stand for the
// same column: the first is its entry when there is one direct-debit guardian, the second, with
// the star, when there are two.
const QString Bourse = QStringLiteral("Responsable BOURSE : -> responsable_bourse");
const QString Prelev = QStringLiteral("Responsable PRELEVEMENT : -> responsable_prelev");
const QString Legal1 = QStringLiteral("Responsable LEGAL 1 : -> responsable");
const QString Legal2 = QStringLiteral("Responsable LEGAL 2 : -> responsable2");
const QString Prelev1Tire = QStringLiteral("Responsable 1 PRELEVEMENT : -> responsable_prelev*");
const QString Prelev2Tire = QStringLiteral("Responsable 2 PRELEVEMENT : -> responsable_prelev2*");
}  // namespace

// The source role never appears among its own targets. With one direct-debit guardian the
// PRELEVEMENT entry comes before the legal ones; with two, the pair comes after them, and it
// disappears entirely when the source is either of the two. The test names must stay unique within
// the suite, as googletest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, CandidatsCopieTest,
    ::testing::Values(
        // One direct-debit guardian, scholarships off.
        CandidatsCase{"Legal1_SansBourse", "responsable", false, false, {Prelev, Legal2}},
        CandidatsCase{"Legal2_SansBourse", "responsable2", false, false, {Prelev, Legal1}},
        CandidatsCase{"Prelev_SansBourse", "responsable_prelev", false, false, {Legal1, Legal2}},
        // One direct-debit guardian, scholarships on.
        CandidatsCase{"Legal1_Bourse", "RESPONSABLE", true, false, {Bourse, Prelev, Legal2}},
        CandidatsCase{"Legal2_Bourse", "responsable2", true, false, {Bourse, Prelev, Legal1}},
        CandidatsCase{"Bourse_Bourse", "responsable_bourse", true, false, {Prelev, Legal1, Legal2}},
        CandidatsCase{"Prelev_Bourse", "responsable_prelev", true, false, {Bourse, Legal1, Legal2}},
        // Two direct-debit guardians.
        CandidatsCase{"Legal1_Deux", "responsable", true, true, {Bourse, Legal2, Prelev1Tire, Prelev2Tire}},
        CandidatsCase{"Legal2_Deux", "responsable2", true, true, {Bourse, Legal1, Prelev1Tire, Prelev2Tire}},
        CandidatsCase{"Bourse_Deux", "responsable_bourse", true, true, {Legal1, Legal2, Prelev1Tire, Prelev2Tire}},
        CandidatsCase{"Prelev_Deux", "responsable_prelev", true, true, {Bourse, Legal1, Legal2}},
        CandidatsCase{"Prelev2_Deux", "RESPONSABLE_PRELEV2", true, true, {Bourse, Legal1, Legal2}},
        CandidatsCase{"Legal1_DeuxSansBourse", "responsable", false, true, {Legal2, Prelev1Tire, Prelev2Tire}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopieResponsableTextes, MessageAndCaptions) {
  EXPECT_EQ(MessageCopieResponsable(true, U("D'ALEMBERT Hélène")),
            U("Copier les données civiles du responsable \"D'ALEMBERT Hélène\" vers : "));
  EXPECT_EQ(MessageCopieResponsable(false, QStringLiteral("MARTIN Sophie")),
            U("Copier les données financières du responsable \"MARTIN Sophie\" vers : "));
  // The two candidates differ in ParTireBeneficiaire, so the same pair of names must give a
  // different caption for each.
  const CandidatCopie legal{QStringLiteral("Responsable LEGAL 1 : "), QStringLiteral("responsable"), false};
  const CandidatCopie prelev{QStringLiteral("Responsable 2 PRELEVEMENT : "), QStringLiteral("responsable_prelev2"), true};
  EXPECT_EQ(legal.Legende(QStringLiteral("MARTIN Sophie"), QStringLiteral("M. et Mme MARTIN")),
            QStringLiteral("Responsable LEGAL 1 : MARTIN Sophie"));
  // An empty name gives "aucun" even though the other name is filled in: the caption never falls
  // back from one to the other. The last check below shows the same for the direct-debit side.
  EXPECT_EQ(legal.Legende(QString(), QStringLiteral("M. et Mme MARTIN")), QStringLiteral("Responsable LEGAL 1 : aucun"));
  EXPECT_EQ(prelev.Legende(QStringLiteral("MARTIN Sophie"), QStringLiteral("M. et Mme MARTIN")),
            QStringLiteral("Responsable 2 PRELEVEMENT : M. et Mme MARTIN"));
  EXPECT_EQ(prelev.Legende(QStringLiteral("MARTIN Sophie"), QString()), QStringLiteral("Responsable 2 PRELEVEMENT : aucun"));
}

// ---------------------------------------------------------------- rate

TEST(TauxPrelevement, DialogTextsAndBounds) {
  EXPECT_EQ(LegendeTaux(3), U("Taux de prélèvement % RESPONSABLE 1"));
  EXPECT_EQ(LegendeTaux(4), U("Taux de prélèvement % RESPONSABLE 2"));
  // The kind decides which guardian the typed rate belongs to, and the second line names the other
  // one, so kinds 3 and 4 give mirrored texts.
  EXPECT_EQ(LibelleTaux(3), U("Taux (de 0 à 100%) de prélévement sur \"RESPONSABLE 1\"\n"
                              "Le complément est prélevé sur \"RESPONSABLE 2\""));
  EXPECT_EQ(LibelleTaux(4), U("Taux (de 0 à 100%) de prélévement sur \"RESPONSABLE 2\"\n"
                              "Le complément est prélevé sur \"RESPONSABLE 1\""));
  // Both bounds are valid, and the nearest values outside them, -1 and 101, are refused. The
  // streamed value shows which rate failed.
  for (int t : {0, 30, 70, 100}) EXPECT_TRUE(TauxValide(t)) << t;
  for (int t : {-1, 101, 1000}) EXPECT_FALSE(TauxValide(t)) << t;
  EXPECT_EQ(MessageTauxInvalide(), U("Le taux doit être compris entre 0 et 100%"));
}

namespace {
// Builds a dataset with a single row holding the given rate. The row is posted so that it starts
// outside edit mode, leaving premierEnSaisie alone to decide whether the first guardian's row is
// being edited. The column is declared in upper case while the code under test asks for it in
// lower case, so the lookup has to ignore case.
void ligneTaux(ClientDataSet& ds, int taux) {
  ds.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer, 0);
  ds.FieldDefs().Add(QStringLiteral("PRELEVEMENT_TAUX_POURCENT"), FieldType::Integer, 0);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
  ds.FieldByName(QStringLiteral("PRELEVEMENT_TAUX_POURCENT")).SetAsInteger(taux);
  ds.Post();
}
// Reads the current row, which is the only one ligneTaux creates.
int taux(const ClientDataSet& ds) { return ds.FieldByName(QStringLiteral("PRELEVEMENT_TAUX_POURCENT")).AsInteger(); }
}  // namespace

struct TauxCase {
  const char* name;
  // The rate typed for the first guardian; premier and second are the rates expected in the two
  // rows afterwards.
  int saisi;
  bool premierEnSaisie;  // the first guardian's row is being edited already
  bool accepte;
  int premier, second;
};

class TauxAppliqueTest : public ::testing::TestWithParam<TauxCase> {};

// The school's split: 60 % on the first direct-debit guardian, 40 % on the second.
TEST_P(TauxAppliqueTest, SplitsTheRateOrRefusesIt) {
  const TauxCase& c = GetParam();
  // Has to exist before the call under test, so that a refusal message ends up in texts().
  RecordingUserInteraction ui;
  ClientDataSet premier, second;
  // Starting from 60 and 40, which differ from every accepted result below, makes an unwanted or a
  // missing write visible.
  ligneTaux(premier, 60);
  ligneTaux(second, 40);
  if (c.premierEnSaisie) premier.Edit();
  EXPECT_EQ(AppliquerTauxPrelevement(premier, second, c.saisi), c.accepte);
  EXPECT_EQ(taux(premier), c.premier);
  EXPECT_EQ(taux(second), c.second);
  // A row edited by the user stays in edit; the other is posted.
  EXPECT_EQ(premier.IsEditing(), c.premierEnSaisie);
  // The second row is never being edited beforehand, so an accepted rate must open and post it,
  // and a refused one must not open it at all.
  EXPECT_FALSE(second.IsEditing());
  // Exactly one message is expected on refusal and none on success.
  EXPECT_EQ(ui.texts(), c.accepte ? QStringList{} : QStringList{U("Le taux doit être compris entre 0 et 100%")});
}

// Zero and Cent check that a complement of 100 or 0 is written like any other. CentUnEnSaisie
// checks that a refusal leaves an edit already under way open, with the old rates of 60 and 40 in
// place.
INSTANTIATE_TEST_SUITE_P(Cases, TauxAppliqueTest,
                         ::testing::Values(TauxCase{"Soixante_dix", 70, false, true, 70, 30},
                                           TauxCase{"Zero", 0, false, true, 0, 100},
                                           TauxCase{"Cent", 100, false, true, 100, 0},
                                           TauxCase{"EnSaisie", 70, true, true, 70, 30},
                                           TauxCase{"CentUn", 101, false, false, 60, 40},
                                           TauxCase{"MoinsUn", -1, false, false, 60, 40},
                                           TauxCase{"CentUnEnSaisie", 101, true, false, 60, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TauxPrelevement, ShownForTheTwoDebtorsOnly) {
  ReglagesResponsables r;
  r.DeuxPrelevements = true;
  // Covers all five kinds: with two direct-debit guardians only 3 and 4 show the rate, and without
  // the second one no kind does, not even 3.
  for (int type = 0; type < 5; ++type) EXPECT_EQ(TauxAffiche(type, r), type >= 3) << type;
  r.DeuxPrelevements = false;
  for (int type = 0; type < 5; ++type) EXPECT_FALSE(TauxAffiche(type, r)) << type;
  // Without the central module every setting is off.
  const ReglagesResponsables central = ReglagesResponsablesCentraux();
  EXPECT_FALSE(central.BoursesActives || central.Prelevement || central.DeuxPrelevements || central.AfficherRIB);
  EXPECT_EQ(central.VerrouCoordonnees + central.VerrouFinances, 0);
}
