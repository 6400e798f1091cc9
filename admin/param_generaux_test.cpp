// The general parameters without their window: the password rule, the year
// typing, the ordered save in one transaction and the reservation planning,
// on a copy of the school.
#include "admin/param_generaux_dm.h"
#include "admin/param_generaux_regles.h"
#include "admin/resa_jours.h"
#include "app/data/cdm.h"
#include "app/data/cdm_test_support.h"
#include "aids/bourse_dm.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/data/parameters.h"
#include "platform/base/date_time.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- rules

struct CasMotPasse {
  // Text typed, then the message expected for it; an empty message means the password is accepted.
  const char* motPasse;
  const char* message;
};

class RegleMotPasseTest : public ::testing::TestWithParam<CasMotPasse> {};

TEST_P(RegleMotPasseTest, GivesTheFirstBrokenRule) {
  EXPECT_EQ(RegleMotPasse(U(GetParam().motPasse)), U(GetParam().message));
}

// The empty password is accepted although it is under four characters, and lengths 4 and 8 are
// both inside the range. "élève1" has six characters, so it is refused for its accents and not for
// its length.
INSTANTIATE_TEST_SUITE_P(Cas, RegleMotPasseTest,
                         ::testing::Values(CasMotPasse{"", ""}, CasMotPasse{"abc", "4 caractères minimum"},
                                           CasMotPasse{"abcd", ""}, CasMotPasse{"Ab12Cd34", ""},
                                           CasMotPasse{"abcdefghi", "8 caractères maximum"},
                                           // the length is told before the characters
                                           CasMotPasse{"a-b", "4 caractères minimum"},
                                           CasMotPasse{"ab-cd", "Les caractères doivent être alphanumériques"},
                                           CasMotPasse{"élève1", "Les caractères doivent être alphanumériques"},
                                           CasMotPasse{"ab cd", "Les caractères doivent être alphanumériques"}));

// The rule used during typing has no lower bound but still checks the characters: "ab_" gets the
// character message here, where the full rule would stop at its three characters.
TEST(RegleMotPasseFrappe, TellsLengthOnlyAboveEight) {
  EXPECT_EQ(RegleMotPasseFrappe(U("abc")), QString()) << "a short password is still being typed";
  EXPECT_EQ(RegleMotPasseFrappe(U("abcdefghi")), U("8 caractères maximum"));
  EXPECT_EQ(RegleMotPasseFrappe(U("ab_")), U("Les caractères doivent être alphanumériques"));
}

// A school year is named by its autumn: 2025 runs from 1 September 2025 to 30 June 2026. Each
// quarter starts the day after the one before ends, so no day falls between two quarters.
TEST(AnneeTapee, FillsTheThreeQuartersOfTheSchoolYear) {
  const TPeriodesTrimestres p = PeriodesDeLAnnee(2025);
  EXPECT_EQ(p.Debut[0], QDate(2025, 9, 1));
  EXPECT_EQ(p.Fin[0], QDate(2025, 12, 31));
  EXPECT_EQ(p.Debut[1], QDate(2026, 1, 1));
  EXPECT_EQ(p.Fin[1], QDate(2026, 3, 31));
  EXPECT_EQ(p.Debut[2], QDate(2026, 4, 1));
  EXPECT_EQ(p.Fin[2], QDate(2026, 6, 30));
  EXPECT_EQ(AnneeScolaireTexte(2024), U("2024/2025"));
  EXPECT_EQ(AnneeTapee(U("2025")), 2025);
  // A text that is not a whole number gives no value at all, not 0 or the leading 20, so the
  // caller can tell it from a year.
  EXPECT_EQ(AnneeTapee(U("20a5")), std::nullopt) << "no number leaves the pickers";
}

// ---------------------------------------------------------------- the save

class ParamGenerauxDMTest : public CdmTest {
protected:
  // The whole INI file as text. A file that cannot be opened reads as an empty string, so a
  // comparison of two reads also holds when the file is absent both times.
  QString iniTexte() {
    QFile f(ini->IniFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // toInt gives 0 for a null, so a query that must tell a null from a stored 0 has to use
  // coalesce.
  int entier(const QString& sql) { return scalar(sql).toInt(); }
};

// One changed field per store lands, and the values kept outside the bound
// fields go to their columns, PARAMETERS rows and INI keys.
TEST_F(ParamGenerauxDMTest, EachStoreReceivesItsChange) {
  creer();
  TParamGenerauxDM dm;
  dm.Ouvrir();
  TSaisieParamGeneraux s = dm.LireSaisie();
  // The dates already in the school's copy. The arrays count from 0, so Fin[2] is the end of the
  // third quarter.
  EXPECT_EQ(s.Debut[0], QDate(2024, 9, 2));
  EXPECT_EQ(s.Fin[2], QDate(2025, 7, 4));
  // The bound fields below are set without an Edit of their own, so Modifier has to come first.
  // The meal row is different: it is edited and posted by itself.
  dm.Modifier();
  dm.ParamGeneraux().FieldByName(U("ETAT_MAXNBRENCAISS")).SetAsInteger(17);
  dm.ParamBourses().FieldByName(U("PRIMEEQUIPPAYE")).SetAsInteger(0);
  dm.VieScolaire().FieldByName(U("NOT_SAVE")).SetAsInteger(1);
  dm.Repas().First();
  // The ID is kept so that the same meal can be looked up in the database once the save is done.
  const int repas = dm.Repas().FieldByName(U("ID")).AsInteger();
  dm.Repas().Edit();
  dm.Repas().FieldByName(U("BADGE_JETABLE")).SetAsInteger(1);
  dm.Repas().Post();
  // These values travel in the structure and not in a dataset: the date ends in
  // PARAMETRES_GENERAUX, GestionDecouvert in PARAM_APPLI, UseReduction in PARAM_BOURSES,
  // ProposerDernierMontant and DisplayGroupe in the local and global parameters, NoSkinOnMainForm
  // in the INI file.
  s.Debut[0] = QDate(2024, 9, 3);
  s.GestionDecouvert = true;
  s.ProposerDernierMontant = true;
  s.DisplayGroupe = true;
  s.NoSkinOnMainForm = true;
  s.UseReduction = true;
  // An empty text means that every part was written; a part left out would be named in it.
  EXPECT_EQ(dm.Enregistrer(s, {}), QString());

  EXPECT_EQ(entier(U("select ETAT_MAXNBRENCAISS from PARAMETRES_GENERAUX")), 17);
  EXPECT_EQ(scalar(U("select DEBUTT1 from PARAMETRES_GENERAUX")).value<DateTime>().toQDate(), QDate(2024, 9, 3));
  EXPECT_EQ(entier(U("select PRIMEEQUIPPAYE from PARAM_BOURSES")), 0);
  EXPECT_EQ(entier(U("select USE_REDUCTION from PARAM_BOURSES")), 1);
  EXPECT_EQ(entier(U("select NOT_SAVE from PARAM_VIE_SCOLAIRE")), 1);
  EXPECT_EQ(entier(U("select GESTION_DECOUVERT from PARAM_APPLI")), 1);
  EXPECT_EQ(entier(QStringLiteral("select BADGE_JETABLE from REPAS where ID = %1").arg(repas)), 1);
  // Nothing above sets modif_suspension: the save writes this row on its own. The refused save
  // further down checks that none is left.
  EXPECT_EQ(entier(U("select count(*) from PARAMS where \"SECTION\" = 'VIE_SCOLAIRE' and DESIGNATION = "
                     "'modif_suspension'")),
            1);
  EXPECT_EQ(EnsureParameters().GetLocalValue(U("encaissement"), U("ProposerDernierMontant")), U("1"));
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("options"), U("display_groupe")), U("1"));
  EXPECT_TRUE(iniTexte().contains(U("NoSkinOnMainForm=1"))) << iniTexte().toStdString();
  // The central module's dataset was read again, in browse state.
  EXPECT_EQ(dm.ParamGeneraux().State(), DataSetState::Browse);
  EXPECT_EQ(dm.ParamGeneraux().FieldByName(U("ETAT_MAXNBRENCAISS")).AsInteger(), 17);
  // The other modules read the settings again.
  ASSERT_TRUE(monnaie->ParamGenerauxCDS.Active());
  // This is the copy held by another module, filled before the save. It shows 17 only if the save
  // makes that module read its settings again.
  EXPECT_EQ(monnaie->ParamGenerauxCDS.FieldByName(U("ETAT_MAXNBRENCAISS")).AsInteger(), 17);
  // A flag held in memory, which has to follow USE_REDUCTION without the module being made anew.
  EXPECT_TRUE(bourses->UseReductionBourses);
}

// Saved as it was read, a switch never set stays unset, a letter of 0 stays
// 0: the switches read as off are written only once one is changed.
TEST_F(ParamGenerauxDMTest, SwitchesSavedAsReadKeepWhatIsStored) {
  // The starting values mix nulls with a 0 and a 2. A save that turned each "off" into 0, or each
  // "not 0" into 1, would change at least one of them.
  exec(U("update PARAM_APPLI set GESTION_DECOUVERT = null, FQE_VALIDER = null, LETTRE_FICHE_INDIVIDU = 0"));
  exec(U("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = null, USE_REDUCTION = null, QUOTIENT_BEFORE_VENTIL = 2"));
  exec(U("update PARAMETRES_GENERAUX set CAFET_LIEE = null, CAFET_FORFAIT_MIDI_LIEE = null"));
  // Eight columns are read as one text, one character each. The coalesce is needed because joining
  // a null makes the whole text null. The three tables are crossed without a condition, which
  // gives a single row only while each holds one row.
  const QString sql = U("select coalesce(a.GESTION_DECOUVERT, '-') || coalesce(a.FQE_VALIDER, '-') || "
                        "coalesce(a.LETTRE_FICHE_INDIVIDU, '-') || coalesce(b.USE_QUOTIENT_BOURSE, '-') || "
                        "coalesce(b.USE_REDUCTION, '-') || coalesce(b.QUOTIENT_BEFORE_VENTIL, '-') || "
                        "coalesce(g.CAFET_LIEE, '-') || coalesce(g.CAFET_FORFAIT_MIDI_LIEE, '-') "
                        "from PARAM_APPLI a, PARAM_BOURSES b, PARAMETRES_GENERAUX g");
  const QString avant = scalar(sql).toString();
  // Read by position: the third character is LETTRE_FICHE_INDIVIDU at 0, the sixth is
  // QUOTIENT_BEFORE_VENTIL at 2, and the six dashes are nulls.
  ASSERT_EQ(avant, U("--0--2--"));
  creer();
  {
    // The block ends this object before the next one is made, so the second part starts from what
    // the database holds.
    TParamGenerauxDM dm;
    dm.Ouvrir();
    const TSaisieParamGeneraux s = dm.LireSaisie();
    dm.Modifier();
    EXPECT_EQ(dm.Enregistrer(s, {}), QString());
  }
  EXPECT_EQ(scalar(sql).toString(), avant);
  // One switched on: written as 1, the others kept.
  TParamGenerauxDM dm;
  dm.Ouvrir();
  TSaisieParamGeneraux s = dm.LireSaisie();
  dm.Modifier();
  s.FqeValider = true;
  EXPECT_EQ(dm.Enregistrer(s, {}), QString());
  // Only the second position changed, from a dash to 1. The text reads dash, 1, 0 and not minus
  // ten: GESTION_DECOUVERT is still null and the letter is still 0.
  EXPECT_EQ(scalar(sql).toString(), U("-10--2--"));
}

// A meal row the database refuses: every database step rolls back, the
// handler's message is the one shown, the INI file is not written.
TEST_F(ParamGenerauxDMTest, ARefusedMealRowStoresNothingAnywhere) {
  // The trigger fires on an update of REPAS, so reading the meals works as usual and the refusal
  // comes only when the changed row is saved.
  exec(U("create exception E_REPAS_REFUSE 'repas refusé'"));
  exec(U("create trigger T_REPAS_REFUSE for REPAS before update as begin exception E_REPAS_REFUSE; end"));
  creer();
  // Read after creer(), so the comparison at the end covers only what the window's data module
  // does from here on.
  const QString iniAvant = iniTexte();
  TParamGenerauxDM dm;
  dm.Ouvrir();
  TSaisieParamGeneraux s = dm.LireSaisie();
  dm.Modifier();
  // Changes to two other tables go into the same save, so that the rollback has something to undo
  // besides the meal row.
  dm.ParamGeneraux().FieldByName(U("ETAT_MAXNBRENCAISS")).SetAsInteger(17);
  dm.ParamBourses().FieldByName(U("PRIMEEQUIPPAYE")).SetAsInteger(0);
  dm.Repas().First();
  dm.Repas().Edit();
  dm.Repas().FieldByName(U("BADGE_JETABLE")).SetAsInteger(1);
  dm.Repas().Post();
  s.ProposerDernierMontant = true;
  s.NoSkinOnMainForm = true;
  // The refusal reaches the test by two ways: the exception stops the caller, and the database's
  // text is found among the messages shown.
  EXPECT_THROW(dm.Enregistrer(s, {}), ERefusEnregistrement);
  dm.Annuler();

  ASSERT_FALSE(ui.shown.empty());
  EXPECT_TRUE(ui.shown.back().text.contains(U("repas refusé"))) << ui.shown.back().text.toStdString();
  EXPECT_NE(entier(U("select coalesce(ETAT_MAXNBRENCAISS, 0) from PARAMETRES_GENERAUX")), 17);
  // The save tried to write 0. A null is read as 1 here, so both an untouched null and an
  // untouched 1 pass, and only a written 0 fails.
  EXPECT_EQ(entier(U("select coalesce(PRIMEEQUIPPAYE, 1) from PARAM_BOURSES")), 1);
  EXPECT_EQ(entier(U("select count(*) from PARAMS where DESIGNATION = 'modif_suspension'")), 0);
  EXPECT_NE(EnsureParameters().GetLocalValue(U("encaissement"), U("ProposerDernierMontant")), U("1"));
  EXPECT_EQ(iniTexte(), iniAvant);
  // The cancel sequence left the stores as the database has them.
  EXPECT_EQ(dm.ParamGeneraux().State(), DataSetState::Browse);
  // Checks the value as well as the state: the 17 typed before the refusal must be gone from
  // memory too, or the next save would send it.
  EXPECT_NE(dm.ParamGeneraux().FieldByName(U("ETAT_MAXNBRENCAISS")).AsInteger(), 17);
}

// PARAM_APPLI refused: the rest of the save stands, and the text returned
// says what was not written.
TEST_F(ParamGenerauxDMTest, ARefusedApplicationRowIsSaidAndTheRestStands) {
  exec(U("create exception E_APPLI_REFUSE 'appli refusée'"));
  exec(U("create trigger T_APPLI_REFUSE for PARAM_APPLI before update as begin exception E_APPLI_REFUSE; end"));
  creer();
  TParamGenerauxDM dm;
  dm.Ouvrir();
  TSaisieParamGeneraux s = dm.LireSaisie();
  dm.Modifier();
  dm.ParamGeneraux().FieldByName(U("ETAT_MAXNBRENCAISS")).SetAsInteger(23);
  // This is the change meant for PARAM_APPLI, the table the trigger guards. The 23 above goes to
  // another table and must survive the refusal.
  s.GestionDecouvert = true;
  QString compteRendu;
  // Unlike a refused meal row, this refusal does not throw. A caller that ignores the returned
  // text would not learn that part of the save is missing.
  EXPECT_NO_THROW(compteRendu = dm.Enregistrer(s, {}));
  EXPECT_TRUE(compteRendu.startsWith(U("Non enregistré :\rParamètres de l'application"))) << compteRendu.toStdString();
  EXPECT_TRUE(compteRendu.contains(U("appli refusée"))) << compteRendu.toStdString();
  EXPECT_EQ(entier(U("select ETAT_MAXNBRENCAISS from PARAMETRES_GENERAUX")), 23);
  EXPECT_EQ(entier(U("select coalesce(GESTION_DECOUVERT, 0) from PARAM_APPLI")), 0);
}

// With no row to edit, Modifier starts an insertion with ID 1. The year is checked before the
// quarter, and each refusal leaves the entry open, so the same object can be saved again after one
// field is filled.
TEST_F(ParamGenerauxDMTest, AnEmptyTableGetsRowOneAndNeedsTheYearAndQuarter) {
  exec(U("delete from PARAMETRES_GENERAUX"));
  creer();
  TParamGenerauxDM dm;
  dm.Ouvrir();
  TSaisieParamGeneraux s = dm.LireSaisie();
  dm.Modifier();
  EXPECT_EQ(dm.ParamGeneraux().State(), DataSetState::Insert);
  EXPECT_EQ(dm.ParamGeneraux().FieldByName(U("ID")).AsInteger(), 1);
  try {
    dm.Enregistrer(s, {});
    // Reached only when the save lets the missing year through; without this line the test would
    // pass with no exception at all.
    ADD_FAILURE() << "saved without a year";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U("l'année courante doit être renseignée"));
  }
  dm.ParamGeneraux().FieldByName(U("ANNEECOURANTE")).SetAsInteger(2025);
  try {
    dm.Enregistrer(s, {});
    ADD_FAILURE() << "saved without a quarter";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U("le trimestre courant doit être renseigné"));
  }
  // The row is being inserted, not changed, and IsEditing has to hold for that state as well.
  EXPECT_TRUE(dm.ParamGeneraux().IsEditing()) << "still in edit";
  dm.ParamGeneraux().FieldByName(U("TRIMESTRECOURANT")).SetAsInteger(1);
  dm.Enregistrer(s, {});
  EXPECT_EQ(entier(U("select ID from PARAMETRES_GENERAUX where ANNEECOURANTE = 2025")), 1);
}

// The school year is 1950 to 2100 and the quarter 1 to 3: another value
// typed (a first installation) is refused as a missing one, still in edit,
// nothing written; the bounds themselves are taken.
TEST_F(ParamGenerauxDMTest, AYearOrQuarterOutOfItsRangeIsRefusedAsMissing) {
  exec(U("delete from PARAMETRES_GENERAUX"));
  creer();
  TParamGenerauxDM dm;
  dm.Ouvrir();
  const TSaisieParamGeneraux s = dm.LireSaisie();
  const QString annee = U("l'année courante doit être renseignée");
  const QString trimestre = U("le trimestre courant doit être renseigné");
  struct Cas {
    int annee, trimestre;
    QString refus;
  };
  // An empty refusal marks a pair that must be saved. Each refused pair has one wrong value only,
  // so the message shows which check answered. The accepted bounds come last: 1950 with quarter 3,
  // then 2100 with quarter 1 over the same row.
  const Cas cas[] = {{1949, 1, annee}, {2101, 2, annee}, {25, 1, annee},      {2025, 4, trimestre},
                     {2025, -1, trimestre}, {1950, 3, QString()}, {2100, 1, QString()}};
  int vus = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.annee) + "/" + std::to_string(c.trimestre));
    // Called on each turn, because the turn before ended the edit, either by a save or by Annuler.
    dm.Modifier();
    dm.ParamGeneraux().FieldByName(U("ANNEECOURANTE")).SetAsInteger(c.annee);
    dm.ParamGeneraux().FieldByName(U("TRIMESTRECOURANT")).SetAsInteger(c.trimestre);
    try {
      dm.Enregistrer(s, {});
      EXPECT_TRUE(c.refus.isEmpty()) << "saved";
      // Year and quarter are compared as one number: 1950 and 3 give 19503. An accepted quarter
      // has one digit, so two different pairs cannot give the same number.
      EXPECT_EQ(entier(U("select ANNEECOURANTE * 10 + TRIMESTRECOURANT from PARAMETRES_GENERAUX where ID = 1")),
                c.annee * 10 + c.trimestre);
    } catch (const TSaisieException& e) {
      EXPECT_EQ(e.message(), c.refus);
      EXPECT_TRUE(dm.ParamGeneraux().IsEditing()) << "still in edit";
      // Drops the refused values, so that the next case does not start from them.
      dm.Annuler();
    }
    ++vus;
  }
  EXPECT_EQ(vus, 7);
  // The last accepted pair is the one stored, which also shows that the second save replaced row
  // 1.
  EXPECT_EQ(entier(U("select ANNEECOURANTE from PARAMETRES_GENERAUX where ID = 1")), 2100);
}

// There is no Modifier and no Enregistrer here: the password is written by the call itself, so
// cancelling the window later would not take it back. True selects the global value and false the
// local one; both use the same section and key and must not overwrite each other.
TEST_F(ParamGenerauxDMTest, StartPasswordsAreStoredAtOnce) {
  creer();
  TParamGenerauxDM dm;
  dm.SetMotPasseDemarrage(true, U("Tous2024"));
  dm.SetMotPasseDemarrage(false, U("Poste1"));
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("general"), U("pass")), U("Tous2024"));
  EXPECT_EQ(EnsureParameters().GetLocalValue(U("general"), U("pass")), U("Poste1"));
  EXPECT_EQ(dm.MotPasseDemarrage(true), U("Tous2024"));
  dm.SetMotPasseDemarrage(false, QString());
  EXPECT_EQ(dm.MotPasseDemarrage(false), QString()) << "an empty password is allowed";
}

// LierEchelons answers whether the boarding column is to be shown, and echelon 1 decides: false
// while its INTERNAT is 0, true once it is 10.
TEST_F(ParamGenerauxDMTest, EchelonOneWithoutBoardingHidesTheBoardingColumn) {
  exec(U("delete from BOURSE_ECHELON"));
  exec(U("insert into BOURSE_ECHELON (ID, MONTANT, MERITE, INTERNAT) values (0, 0, 0, 0)"));
  exec(U("insert into BOURSE_ECHELON (ID, MONTANT, MERITE, INTERNAT) values (1, 100, 0, 0)"));
  exec(U("insert into BOURSE_ECHELON (ID, MONTANT, MERITE, INTERNAT) values (2, 200, 0, 0)"));
  creer();
  {
    TParamGenerauxDM dm;
    // Called before EchelonsCDS is used: the record count and the edits below work on what it
    // loaded.
    EXPECT_FALSE(dm.LierEchelons());
    EXPECT_EQ(dm.EchelonsCDS.RecordCount(), 2) << "echelon 0 filtered out";
    dm.EchelonsCDS.First();
    dm.EchelonsCDS.Edit();
    dm.EchelonsCDS.FieldByName(U("MONTANT")).SetAsString(U("150"));
    dm.EchelonsCDS.Post();
    // Post keeps the change in the dataset's own log. EnregistrerEchelons sends it to the table
    // and empties the log, hence 1 and then 0.
    EXPECT_EQ(dm.EchelonsCDS.ChangeCount(), 1);
    dm.EnregistrerEchelons();
    EXPECT_EQ(dm.EchelonsCDS.ChangeCount(), 0);
  }
  EXPECT_EQ(entier(U("select cast(MONTANT as integer) from BOURSE_ECHELON where ID = 1")), 150);
  exec(U("update BOURSE_ECHELON set INTERNAT = 10 where ID = 1"));
  // A new object, so the answer comes from the row just updated and not from echelons loaded
  // earlier.
  TParamGenerauxDM dm;
  EXPECT_TRUE(dm.LierEchelons());
}

// ---------------------------------------------------------------- planning

class ResaJoursTest : public CdmTest {
protected:
  // The planning as the database holds it, one text per row, read through a new object so that
  // nothing kept by the one under test can show. An empty prestation and an empty reader still
  // leave their separators, hence the two spaces that end some expected texts.
  QStringList enBase() {
    QStringList out;
    TResaJoursDM planning;
    for (const TLignePlanning& l : planning.Charger())
      out << l.Jour + ' ' + l.DebutJour + ' ' + l.DebutHeure + ' ' + l.FinJour + ' ' + l.FinHeure + ' ' + l.Prestation +
                 ' ' + l.Lecteur;
    return out;
  }
};

TEST_F(ResaJoursTest, TheDefaultPlanningWithAndWithoutWednesday) {
  creer();
  const QList<TLignePlanning> sans = TResaJoursDM::ConfigurationParDefaut(false);
  ASSERT_EQ(sans.size(), 4);
  // The order is reserved day, opening day and hour, closing day and hour, prestation, reader.
  // Thursday still opens on Wednesday in the planning where Wednesday itself cannot be reserved.
  EXPECT_EQ(sans[2], (TLignePlanning{U("jeudi"), U("mercredi"), U("11:00"), U("jeudi"), U("10:30"), {}, {}}));
  EXPECT_EQ(sans[0].DebutJour, U("vendredi")) << "Monday opens on Friday";
  EXPECT_EQ(TResaJoursDM::ConfigurationParDefaut(true).size(), 5);

  TResaJoursDM planning;
  planning.Enregistrer(sans);
  EXPECT_EQ(enBase(), QStringList({U("lundi vendredi 11:00 lundi 10:30  "), U("mardi lundi 11:00 mardi 10:30  "),
                                   U("jeudi mercredi 11:00 jeudi 10:30  "),
                                   U("vendredi jeudi 11:00 vendredi 10:30  ")}));
  // The stored positions: Thursday's window opens on day 3 at 11:00.
  EXPECT_EQ(scalar(U("select DEBUT from RESA_JOURS where JOUR_RESERVER = 4")).value<DateTime>().toQDateTime(),
            QDateTime(QDate(1900, 1, 2), QTime(11, 0)));
}

TEST_F(ResaJoursTest, RowsWithoutReservedDayAreNotStoredAndMissingDaysStopTheSave) {
  creer();
  TResaJoursDM planning;
  const QString prestation = planning.Prestations().value(0).second;
  // The days are given with a capital and come back in lower case, so their case does not matter
  // on saving. The second row has both ends of its window but no reserved day, and is left out
  // without an error.
  QList<TLignePlanning> lignes{{U("Mardi"), U("Lundi"), U("14:00"), U("Mardi"), U("09:00"), prestation, {}},
                               {{}, U("Lundi"), U("10:00"), U("Lundi"), U("11:00"), {}, {}}};
  planning.Enregistrer(lignes);
  EXPECT_EQ(enBase(), QStringList({U("mardi lundi 14:00 mardi 09:00 ") + prestation + ' '}));

  // Both rows have a reserved day, so they are not simply left out: the first lacks its opening
  // day, the second its closing day, and each has its own message.
  for (const auto& [ligne, message] :
       {std::pair{TLignePlanning{U("Jeudi"), {}, U("11:00"), U("Jeudi"), U("10:30"), {}, {}}, MessageJourDebutManquant},
        std::pair{TLignePlanning{U("Jeudi"), U("Mercredi"), U("11:00"), {}, U("10:30"), {}, {}}, MessageJourFinManquant}}) {
    try {
      planning.Enregistrer({ligne});
      ADD_FAILURE() << "saved without a day";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), message);
    }
    // The one row is the Tuesday saved above: the check comes before the old planning is lost.
    EXPECT_EQ(enBase().size(), 1) << "nothing saved";
  }
}

// The planning shows the prestation and the reader of each row by name,
// whatever their service: saved again as shown (a row added beside them),
// every row keeps its prestation and its reader.
TEST_F(ResaJoursTest, SavedAsLoadedEveryRowKeepsItsPrestationAndReader) {
  // Gives Tuesday's row a reader of another service than its prestation, the mix that a list
  // limited to one service could not show by name.
  exec(U("update RESA_JOURS set LECTEUR = 3 where JOUR_RESERVER = 2"));
  creer();
  TResaJoursDM planning;
  QList<TLignePlanning> lignes = planning.Charger();
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_EQ(lignes[0].Prestation, U("Réservation déjeuner")) << "a prestation of the reservations";
  EXPECT_EQ(lignes[1].Lecteur, U("Caisse cafétéria")) << "a reader of the cafeteria";
  // The added row uses the first and last minutes of a day, 00:00 and 23:59, and a prestation
  // taken by name from the list offered.
  lignes << TLignePlanning{U("Jeudi"), U("Mercredi"), U("23:59"), U("Jeudi"), U("00:00"),
                           planning.Prestations().value(0).second, {}};
  planning.Enregistrer(lignes);
  // One "day:prestation:reader" group per row, in day order. Null and 0 both read as 0 here; the
  // next test tells them apart.
  const QString stockees = U("select list(JOUR_RESERVER || ':' || coalesce(PRESTATION, 0) || ':' || coalesce(LECTEUR, 0), ' ') "
                             "from (select * from RESA_JOURS order by JOUR_RESERVER)");
  EXPECT_EQ(scalar(stockees).toString(),
            U("1:901:0 2:901:3 4:") + QString::number(planning.Prestations().value(0).first) + U(":0"));
}

// Saved as loaded, every record is written back as stored: its seconds,
// its positions before the week's Monday, its reader 0, a record without
// a reserved day the grid cannot show. A row changed is written from its
// texts, the others still as stored.
TEST_F(ResaJoursTest, SavedAsLoadedEveryRecordKeepsItsStoredValues) {
  // Day 3 is stored as 2 January 1900, so this Friday window opens on Thursday the 3rd at 11:00:30
  // and closes on Friday the 4th at 10:30:45. The hours shown have no seconds, so saving from the
  // texts would lose them.
  exec(U("insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) "
         "values (5, null, null, '1900-01-03 11:00:30', '1900-01-04 10:30:45')"));
  exec(U("insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) "
         "values (null, 901, 0, '1900-01-01 08:00:00', '1900-01-01 09:00:00')"));
  creer();
  // A null reads as a dash, so a reader stored as 0 cannot pass for an empty one, and both
  // timestamps are compared in full.
  const QString stockees =
      U("select list(coalesce(JOUR_RESERVER, '-') || '|' || coalesce(PRESTATION, '-') || '|' || coalesce(LECTEUR, '-') "
        "|| '|' || DEBUT || '|' || FIN, ' ; ') from (select * from RESA_JOURS order by JOUR_RESERVER, DEBUT)");
  const QString avant = scalar(stockees).toString();
  TResaJoursDM planning;
  QList<TLignePlanning> lignes = planning.Charger();
  // Two rows of the copy and the two added above. The record without a reserved day is loaded as
  // well, and unlike a new row without one it must be written back.
  ASSERT_EQ(lignes.size(), 4);
  planning.Enregistrer(lignes);
  EXPECT_EQ(scalar(stockees).toString(), avant);

  for (TLignePlanning& l : lignes)
    if (l.Jour == U("vendredi")) l.FinHeure = U("10:45");
  // Saved a second time without loading again: the rows must still be matched with their stored
  // records after the first save.
  planning.Enregistrer(lignes);
  // The changed row loses its 45 seconds, since its end is now built from the text 10:45.
  EXPECT_EQ(scalar(U("select FIN from RESA_JOURS where JOUR_RESERVER = 5")).value<DateTime>().toQDateTime(),
            QDateTime(QDate(1900, 1, 4), QTime(10, 45)));
  // With Wednesday on 2 January 1900, Monday is 31 December 1899, so this opening lies two days
  // before the week's first position.
  EXPECT_EQ(scalar(U("select DEBUT from RESA_JOURS where JOUR_RESERVER = 1")).value<DateTime>().toQDateTime(),
            QDateTime(QDate(1899, 12, 29), QTime(14, 0)))
      << "the rows not changed stay as stored";
  EXPECT_EQ(scalar(U("select count(*) from RESA_JOURS where JOUR_RESERVER is null and LECTEUR = 0")).toInt(), 1);
}

// A row the database refuses keeps the previous planning whole.
TEST_F(ResaJoursTest, ARefusedDuplicateKeepsThePreviousPlanning) {
  exec(U("delete from RESA_JOURS"));
  // Makes two rows with the same reserved day and the same reader impossible, so the refusal comes
  // from the database while the planning is being written.
  exec(U("create unique index UQ_RESA_JOURS_TEST on RESA_JOURS (JOUR_RESERVER, LECTEUR)"));
  creer();
  TResaJoursDM planning;
  planning.Enregistrer(TResaJoursDM::ConfigurationParDefaut(true));
  const QStringList avant = enBase();
  ASSERT_EQ(avant.size(), 5);
  // Four rows and a second Monday make five, as many as the planning already stored. The count
  // alone would not show a replacement, so the rows themselves are compared at the end.
  QList<TLignePlanning> doublon = TResaJoursDM::ConfigurationParDefaut(false);
  doublon << doublon.first();
  try {
    planning.Enregistrer(doublon);
    ADD_FAILURE() << "duplicate stored";
  } catch (const Error& e) {
    // Only the start is checked, up to the opening bracket; what follows it is left free.
    EXPECT_TRUE(e.message().startsWith(
        U("Erreur : Plusieurs enregistrements sont identiques, la configuration n'a pas été enregistrée (")))
        << e.message().toStdString();
  }
  EXPECT_EQ(enBase(), avant);
}
}  // namespace
