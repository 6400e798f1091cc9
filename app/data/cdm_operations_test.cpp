// The central module's operations: start-up checks, wallets, passages and
// the maintenance tools.
#include "app/data/cdm_test_support.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

// ---------------------------------------------------------------- parameters

TEST_F(CdmTest, VerifierParametresPassesOnTheSchoolAndANewDatabase) {
  Tcdm& m = creer();
  EXPECT_NO_THROW(m.VerifierParametres());
  // VerifierEtablissementPrincipal ends with the header call on every path that does not throw, so
  // one check means exactly one call.
  EXPECT_EQ(appelsCoordEtab(), 1);
}

// Runs the same fixture on a copy of the empty template database instead of the school.
class CdmNouvelleBase : public CdmTest {
protected:
  QString sourceDatabase() const override { return TestDb::templatePath(); }
};

TEST_F(CdmNouvelleBase, VerifierParametresPassesOnANewDatabase) {
  // A new database gets its school year from the day it is made, and has no
  // establishment yet: the main one stays unset.
  Tcdm& m = creer();
  EXPECT_NO_THROW(m.VerifierParametres());
  // With no row in ETABLISSEMENT there is no lowest id to adopt, so no update is made and the
  // start-up check still passes.
  EXPECT_EQ(scalar(U("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")).toInt(), 0);
  EXPECT_EQ(appelsCoordEtab(), 1);
}

// One broken setting, or several: the name becomes the test's suffix, the statements spoil the
// copy, and the error raised must begin with the given text.
struct VerifCase {
  const char* nom;
  QStringList sql;
  QString debut;  // start of the text raised
};

class CdmVerifierParametres : public CdmTest, public ::testing::WithParamInterface<VerifCase> {};

TEST_P(CdmVerifierParametres, TheFirstFailingCheckWins) {
  // Run before the module is created, so that it meets the spoiled settings from the start.
  for (const QString& sql : GetParam().sql) exec(sql);
  Tcdm& m = creer();
  try {
    m.VerifierParametres();
    // Reached only if nothing was thrown; without it a check that stopped failing would let the
    // test pass.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(GetParam().debut)) << e.message().toStdString();
  }
}

// The four texts are written out again here, not shared with the module, so that a change to the
// wording shown to users makes a case fail.
const QString Annee = U(
    "Vous devez impérativement renseigner les propriétés \"trimestre courant\" et \"année courante\" depuis le menu "
    "\"fichier/Paramètres Généraux / onglet général\"\r Vérifier aussi les pèriodes des trimestres (même onglet)");
const QString Periodes = U(
    "Vous devez renseigner correctement les périodes des trimestres depuis le menu \"fichier/Paramètres Généraux / "
    "onglet général\"");
const QString Jours = U(
    "Vous devez renseigner correctement le nombre de jours des trimestres depuis le menu \"fichier/Paramètres "
    "Généraux / onglet général\"");
const QString Repas = U(
    "Les propriétés \"Paramètres Généraux / restauration \" \r doivent être renseignées pour un bon fonctionnement "
    "du logiciel.");

// Several cases spoil two settings to pin the order of the checks. AnneeNulle also zeroes NJOURST1
// yet expects the year text, PeriodeT2Vide also zeroes NJOURST3 yet expects the period text, and
// JoursT3 also removes the meal times yet expects the day-count text. Moving a check in
// VerifierParametres breaks one of them.
INSTANTIATE_TEST_SUITE_P(
    Cas, CdmVerifierParametres,
    ::testing::Values(
        VerifCase{"AnneeNulle", {U("update PARAMETRES_GENERAUX set ANNEECOURANTE = 0, NJOURST1 = 0")}, Annee},
        VerifCase{"TrimestreNul", {U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 0")}, Annee},
        VerifCase{"PeriodeT2Vide",
                  {U("update PARAMETRES_GENERAUX set FINT2 = DEBUTT2, NJOURST3 = 0")}, Periodes},
        VerifCase{"PeriodeT3Absente", {U("update PARAMETRES_GENERAUX set DEBUTT3 = null, FINT3 = null")}, Periodes},
        VerifCase{"JoursT3", {U("update PARAMETRES_GENERAUX set NJOURST3 = 0"), U("update REPAS set HEURE_FIN = null")},
                  Jours},
        VerifCase{"RepasSansHoraires", {U("update REPAS set HEURE_FIN = null")}, Repas},
        VerifCase{"RepasAMinuit",
                  {U("update REPAS set HEURE_DEBUT = '1899-12-30 00:00:00', HEURE_FIN = '1899-12-30 00:00:00'")},
                  Repas}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CdmTest, TheMainEstablishmentIsTheFirstOneWhenUnset) {
  exec(U("update PARAMETRES_GENERAUX set MAIN_ETABLISSEMENT = 0"));
  Tcdm& m = creer();
  m.VerifierEtablissementPrincipal();
  EXPECT_EQ(scalar(U("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")).toInt(), Ecole::Etablissement::Lycee);
  // Read through the dataset, not the table: it fails if the module writes the new value without
  // reloading ParamGenerauxCDS.
  EXPECT_EQ(m.ParamGenerauxCDS.FieldByName(U("MAIN_ETABLISSEMENT")).AsInteger(), Ecole::Etablissement::Lycee);
  EXPECT_EQ(appelsCoordEtab(), 1);
}

TEST_F(CdmTest, ASetMainEstablishmentIsKept) {
  // A value other than 0 skips the lookup of the lowest id, while the header establishment is
  // still loaded once.
  exec(U("update PARAMETRES_GENERAUX set MAIN_ETABLISSEMENT = 2"));
  Tcdm& m = creer();
  m.VerifierEtablissementPrincipal();
  EXPECT_EQ(scalar(U("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")).toInt(), 2);
  EXPECT_EQ(appelsCoordEtab(), 1);
}

TEST_F(CdmTest, CompleterValeursNullesFillsTheSixColumns) {
  exec(U("update PARAMETRES_GENERAUX set CAFET_LIEE = null"));
  exec(U("update PARAM_VIE_SCOLAIRE set RENUMBADGE = null"));
  // Row 1 mixes three nulls with a set value of 4, so one row shows both that nulls are filled and
  // that a value is kept.
  exec(U("update REGIME set NPASSAGESCAFETERIA = null, NPASSAGESPHOTOCOPIE = null, NPASSAGESBOISSONS = null, "
         "NPASSAGESACCES = 4 where ID = 1"));
  exec(U("update REGIME set NPASSAGESACCES = null where ID = 2"));
  Tcdm& m = creer();
  m.CompleterValeursNulles();
  EXPECT_EQ(scalar(U("select CAFET_LIEE from PARAMETRES_GENERAUX")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from PARAM_VIE_SCOLAIRE where RENUMBADGE is null")).toInt(), 0);
  // Three columns filled with 1 add up to 3; a column left null would make the whole sum null,
  // which does not read as 3.
  EXPECT_EQ(scalar(U("select NPASSAGESCAFETERIA + NPASSAGESPHOTOCOPIE + NPASSAGESBOISSONS from REGIME where ID = 1"))
                .toInt(),
            3);
  EXPECT_EQ(scalar(U("select NPASSAGESACCES from REGIME where ID = 1")).toInt(), 4);  // a value stays
  EXPECT_EQ(scalar(U("select NPASSAGESACCES from REGIME where ID = 2")).toInt(), 1);
}

// ---------------------------------------------------------------- wallets

namespace {
// The count expected for one individual is 2, one wallet per sub-service.
const QString CompteWallets = U(
    "select count(*) from PORTE_MONNAIE where SERVICE = 1 and ANNEE = 2024 and TRIMESTRE = 3 and INDIVIDU = ?");
}

TEST_F(CdmTest, CreerPorteMonnaiesMakesBothWalletsOnceForEveryone) {
  const int individus = scalar(U("select count(*) from INDIVIDU")).toInt();
  // Made beforehand for individual 1, sub-service 1, without the two flags that CreerPorteMonnaies
  // sets to 1. It lets the test tell a wallet that was kept from one that was made again.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) values "
         "(gen_id(PORTE_MONNAIE, 1), 1, 1, 1, 3, 2024)"));
  Tcdm& m = creer();
  m.CreerPorteMonnaies(3, 2024);
  for (int id : {1, 12, 20}) EXPECT_EQ(scalar(CompteWallets, {id}).toInt(), 2) << id;
  // Two per individual with the earlier wallet included: a duplicate for individual 1 would give
  // one more.
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where SERVICE = 1 and ANNEE = 2024 and TRIMESTRE = 3"))
                .toInt(),
            2 * individus);
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where SERVICE = 1 and ANNEE = 2024 and TRIMESTRE = 3 "
                     "and (coalesce(RESPECT_REGIME, 0) <> 1 or coalesce(PREPAIEMENT, 0) <> 1)"))
                .toInt(),
            1);  // only the one made beforehand
  // The second call finds no missing wallet, so the total must not move.
  m.CreerPorteMonnaies(3, 2024);
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where SERVICE = 1 and ANNEE = 2024 and TRIMESTRE = 3"))
                .toInt(),
            2 * individus);
}

TEST_F(CdmTest, CreerPorteMonnaiesWithZeroTakesTheCurrentPeriod) {
  Tcdm& m = creer();
  // The copy's current period is term 2 of 2024, which is why the counts below look there.
  m.CreerPorteMonnaiesPeriodeCourante();
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where SERVICE = 1 and ANNEE = 2024 and TRIMESTRE = 2 and "
                     "INDIVIDU = ?"),
                   {Ecole::Individu::GirardLina})
                .toInt(),
            2);
  // Zeros lead to the same period as the call above, so the wallets already exist and the count
  // stays at 2.
  m.CreerPorteMonnaies(0, 0);
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where SERVICE = 1 and ANNEE = 2024 and TRIMESTRE = 2 and "
                     "INDIVIDU = ?"),
                   {Ecole::Individu::GirardLina})
                .toInt(),
            2);
}

TEST_F(CdmTest, AFailingIndividualDoesNotStopTheOthers) {
  exec(U("create exception E_PM 'Porte monnaie refusé'"));
  // Refuses both inserts for individual 7 and no others, so exactly two wallets fail.
  exec(U("create trigger T_PM for PORTE_MONNAIE before insert as begin if (new.INDIVIDU = 7) then exception E_PM; "
         "end"));
  Tcdm& m = creer();
  try {
    m.CreerPorteMonnaies(3, 2024);
    FAIL() << "the refusal must be reported";
  } catch (const Error& e) {
    // Both sub-services must be named: the failure on the first does not keep the second from
    // being tried.
    EXPECT_TRUE(e.message().contains(U("individu ID : 7 sous service 1"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(U("individu ID : 7 sous service 2")));
    EXPECT_TRUE(e.message().contains(U("Porte monnaie refusé")));
    // The blank after the 8 ends the number, so ids that merely begin with 8 would not match.
    EXPECT_FALSE(e.message().contains(U("individu ID : 8 ")));
  }
  EXPECT_EQ(scalar(CompteWallets, {7}).toInt(), 0);
  // Individuals on either side of the refused one have both wallets, which shows that the loop
  // went on and that the commit came before the error was thrown.
  EXPECT_EQ(scalar(CompteWallets, {6}).toInt(), 2);
  EXPECT_EQ(scalar(CompteWallets, {8}).toInt(), 2);
}

// ---------------------------------------------------------------- passages

TEST_F(CdmTest, SupprimerPassageWithTheTriggerLeavesTheRecordToTheDatabase) {
  Tcdm& m = creer();
  m.SupprimerPassage(1);
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where ID = 1")).toInt(), 0);
  // The trigger is active in this copy, so the trace comes from the database. Exactly one is
  // expected: the client must not add its own.
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE_DELETED where ID = 1")).toInt(), 1);
}

TEST_F(CdmTest, SupprimerPassageWithoutTheTriggerRecordsItself) {
  // Switched off before the first deletion, because that is when the module tests the trigger and
  // keeps the answer.
  exec(U("alter trigger DELETE_PASSAGE_SAVE inactive"));
  Tcdm& m = creer();
  m.SupprimerPassage(2);
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where ID = 2")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE_DELETED where ID = 2")).toInt(), 1);
  // The neighbouring passage is still there: only the id asked for is deleted.
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where ID = 3")).toInt(), 1);
}

TEST_F(CdmTest, AFailingRecordKeepsThePassage) {
  exec(U("alter trigger DELETE_PASSAGE_SAVE inactive"));
  exec(U("create exception E_PD 'Journal des passages plein'"));
  // Makes the client's own record fail, the trigger on PASSAGE being off, so the error comes
  // before the delete statement is reached.
  exec(U("create trigger T_PD for PASSAGE_DELETED before insert as begin exception E_PD; end"));
  Tcdm& m = creer();
  EXPECT_THROW(m.SupprimerPassage(4), std::exception);
  // The passage stays and no trace is left, as both statements share one transaction.
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where ID = 4")).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE_DELETED where ID = 4")).toInt(), 0);
}

// ---------------------------------------------------------------- maintenance tools

TEST_F(CdmTest, RecalerGenerateursRaisesOnlyTheLaggingOnes) {
  // One generator for each path of RecalerGenerateurs: REGIME lags behind its table, DIVISION is
  // already far ahead, SANS_TABLE has no table of its name, and SANS_ID has a table without an ID
  // column. Only the first may move.
  exec(U("alter sequence REGIME restart with 1"));
  exec(U("alter sequence DIVISION restart with 20000"));
  exec(U("create sequence SANS_TABLE"));
  exec(U("alter sequence SANS_TABLE restart with 3"));
  exec(U("create table SANS_ID (CODE integer)"));
  exec(U("create sequence SANS_ID"));
  Tcdm& m = creer();
  m.RecalerGenerateurs();
  const int maxRegime = scalar(U("select max(ID) from REGIME")).toInt();
  // One above the highest id, not equal to it, which is the target the module computes.
  EXPECT_EQ(scalar(U("select gen_id(REGIME, 0) from rdb$database")).toInt(), maxRegime + 1);
  EXPECT_EQ(scalar(U("select gen_id(DIVISION, 0) from rdb$database")).toInt(), 20000);
  EXPECT_EQ(scalar(U("select gen_id(SANS_TABLE, 0) from rdb$database")).toInt(), 3);
  EXPECT_EQ(scalar(U("select gen_id(SANS_ID, 0) from rdb$database")).toInt(), 0);
  // The next id handed out is a new one.
  EXPECT_GT(m.NouvelId(U("REGIME")), maxRegime);
}

TEST_F(CdmTest, RecalerGenerateursNamesTheGeneratorsItCouldNotRaise) {
  exec(U("alter sequence REGIME restart with 1"));
  // A table whose highest ID cannot be read (a failing disk stands as any
  // error of the database): its generator is named, the others are raised.
  exec(U("create table T_PANNE (X integer, ID computed by (X / 0))"));
  // The row is needed: the division by zero happens only when ID is computed for a row, and on an
  // empty table max(ID) would be null without any error.
  exec(U("insert into T_PANNE (X) values (1)"));
  exec(U("create sequence T_PANNE"));
  Tcdm& m = creer();
  try {
    m.RecalerGenerateurs();
    FAIL() << "no error";
  } catch (const Error& e) {
    // The text begins with the number of failures, then names the generator; a count of 1 shows
    // that no other one failed.
    EXPECT_TRUE(e.message().startsWith(U("1 générateur(s) non recalé(s) :\rT_PANNE : "))) << e.message().toStdString();
  }
  // REGIME is raised although T_PANNE failed, so one failure does not stop the loop.
  EXPECT_EQ(scalar(U("select gen_id(REGIME, 0) from rdb$database")).toInt(),
            scalar(U("select max(ID) from REGIME")).toInt() + 1);
}

TEST_F(CdmTest, NettoyerRIBResponsablesKeepsLettersAndDigits) {
  exec(U("update RESPONSABLE set RIB = '30002.00550.0000157845Z.02' where ID = 2"));
  // Holds spaces but no dot, so the module's query does not select it and its spaces remain.
  exec(U("update RESPONSABLE set RIB = 'FR76 3000 6000 0112 3456 7890 189' where ID = 3"));
  // Read before the run and compared afterwards, so the test does not depend on which value the
  // school copy holds.
  const QVariant autre = scalar(U("select RIB from RESPONSABLE where ID = 4"));
  Tcdm& m = creer();
  m.NettoyerRIBResponsables();
  EXPECT_EQ(scalar(U("select RIB from RESPONSABLE where ID = 2")).toString(), U("30002005500000157845Z02"));
  EXPECT_EQ(scalar(U("select RIB from RESPONSABLE where ID = 3")).toString(), U("FR76 3000 6000 0112 3456 7890 189"));
  EXPECT_EQ(scalar(U("select RIB from RESPONSABLE where ID = 4")), autre);
}

TEST_F(CdmTest, LancerTelemaintenanceRunsTheToolAndWaits) {
  // The folder lies under the test's temporary path and holds no tool yet, so the first call must
  // show one message with the missing path.
  const QString installation = tmp.path() + U("/install");
  ini->SetInstallPath(installation);
  Tcdm& m = creer();
  m.LancerTelemaintenance();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_TRUE(ui.shown[0].text.contains(U("outils/telemaintenance")));
  ui.shown.clear();

  ASSERT_TRUE(QDir().mkpath(installation + U("/outils")));
  QFile outil(installation + U("/outils/telemaintenance"));
  ASSERT_TRUE(outil.open(QIODevice::WriteOnly));
  // The script sleeps before it writes its trace next to itself, so the file can be there right
  // after the call only if the module waited for the script to end.
  outil.write("#!/bin/sh\nsleep 0.2\necho fini > \"$(dirname \"$0\")/trace\"\n");
  outil.close();
  // Without the owner's execute permission the script could not be started.
  outil.setPermissions(outil.permissions() | QFileDevice::ExeOwner);
  m.LancerTelemaintenance();
  EXPECT_TRUE(QFile::exists(installation + U("/outils/trace")));  // waited for
  // The earlier message was cleared, so an empty list means that the successful run reported
  // nothing.
  EXPECT_TRUE(ui.shown.isEmpty());
}
