// The family-quotient registration windows on a copy of the school with the
// family-quotient rows of platform/testing/school_quotient_aide.h (year
// 2024, quarter 2; tranche bounds 500, 800, 1200; last ordinary tranche 10),
// offscreen, in the program's skin.
#include "aids/quotient/forms_ogil.h"
#include "aids/quotient/ogil_indiv.h"
#include "aids/quotient/saisie_ogil.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/date_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/clock.h"
#include "platform/base/program_state.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/lignes_requete.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_quotient_aide.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {
namespace Q = Ecole::QuotientAide;

// Runs the family-quotient frames and windows offscreen against a copy of the school database and
// checks both what they show and the rows they leave in OGIL_INDIVIDU, PASSAGE and INDIVIDU. SetUp
// puts in place what the windows share: the global connection, the quotient parameters, a fixed
// clock, the remembered operator names and the answer to the date dialog. A typical test creates a
// form, loads it, chooses a proof type and a value or tranche through the helpers, calls
// ValiderClick and then reads the table back. Messages shown to the user land in ui instead of
// opening a box.
class FormsOgilTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    ResetProgramState();
    Q::Ajouter(*db);
    // Uses the attachment of the fixture's own database, so the windows reading through the global
    // connection and the test's own queries work on the same rows.
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    TQuotientfamilialParams::Recreer(nullptr, nullptr);
    // In March: no registration for the next school year.
    SetClock([] { return DateTime::fromDateTime(2025, 3, 10, 9, 0); });
    // The names a form proposes when the individual has no registration yet;
    // NoRegistrationShowsRememberedNamesAndIsCreated reads them back.
    MemoriserOperateurOgil(S("GESTION"), S("Paul"));
    // Default answer for the whole fixture: a validation that asks for a date without the test
    // expecting it is reported as a failure and cancelled, instead of waiting on a dialog nobody
    // can answer. Tests that expect the dialog install their own function over this one.
    TFormOgilIndividu::DemanderDate() = [](TFormQFDateDebutTicket&) {
      ADD_FAILURE() << "date dialog not expected";
      return false;
    };
  }
  // Undoes SetUp from the outside in: the global connection is cleared before sql closes, so
  // nothing global points to a closed connection, and the base class, which owns the database,
  // comes last.
  void TearDown() override {
    ResetProgramState();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // A null result reads as 0 here, so a comparison with 0 is only conclusive on a query that
  // cannot return null, such as a count.
  int entier(const QString& q, const QVariantList& p = {}) { return scalar(q, p).toInt(); }
  // The texts in the order they were shown since the test began, or since ui.shown was last
  // cleared.
  QStringList messages() const {
    QStringList l;
    for (const auto& s : ui.shown) l << s.text;
    return l;
  }
  // "trimestre:tranche[:date]" of the individual's registrations of 2024, by id.
  QString inscriptions(int individu) {
    // A null date makes the whole ':' || date null, which coalesce turns into nothing: a flat-rate
    // registration reads "2:1", a ticket one "2:4:2025-01-20". The inner select orders the rows
    // before list joins them. Without a registration the list is null and the result an empty
    // string.
    return scalar(S("select list(TRIMESTRE || ':' || QUOTIENT_FAMILIAL_ID || coalesce(':' || DATE_DEBUT_TICKET, ''), ' ')"
                    " from (select * from OGIL_INDIVIDU where INDIVIDU = ? and ANNEE = 2024 order by ID)"),
                  {individu})
        .toString();
  }
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
  // emitted by hand. This also covers choosing the position that is already current, where
  // setCurrentIndex signals nothing.
  static void choisirType(TFrameQuotientFamilialOGIL& f, int position) {
    f.ComboOGIL_TYPE_JUST_QF->setCurrentIndex(position);
    emit f.ComboOGIL_TYPE_JUST_QF->activated(position);
  }
  // Sends real key events, so the edit's own filtering sees every character as it does for a user.
  // The old text is cleared first: the typed value replaces it rather than extending it.
  static void taper(QLineEdit* e, const QString& texte) {
    e->clear();
    e->setFocus();
    QTest::keyClicks(e, texte);
  }

  SkinProgramme skin;
  SqlConnection sql;
  RecordingUserInteraction ui;
  // Declared after ui because it holds its address: members are destroyed in reverse order, so the
  // recorder outlives its installation.
  ScopedUserInteraction scoped{&ui};
};

// ---------------------------------------------------------------- the frame

TEST_F(FormsOgilTest, PositionTableTimesEditable) {
  // For each proof type, which of the value and the tranche can be entered. A typed 850 lies
  // between the bounds 800 and 1200 and gives tranche 3; types without a value fall back to the
  // default 10, except position 5, which starts with no tranche (-1) and leaves the choice to the
  // user.
  struct {
    int position;
    bool valeur, tranche;
    int trancheChoisie;  // after the change, 850 typed where allowed
  } cas[] = {
      {0, false, false, 10}, {1, true, false, 3},  {2, true, false, 3},  {3, true, false, 3},
      {4, false, false, 10}, {5, false, true, -1}, {6, false, true, 10}, {7, false, false, 10},
  };
  TFrameQuotientFamilialOGIL f;
  ASSERT_EQ(f.ComboOGIL_TYPE_JUST_QF->count(), 8);
  EXPECT_EQ(f.ComboOGIL_TYPE_JUST_QF->itemText(0), S("Non défini"));
  EXPECT_EQ(f.CodeJustificatif(), S("SAN_JUS"));
  EXPECT_EQ(f.ComboTranche->itemText(0), S("Non défini "));
  EXPECT_EQ(f.TrancheParDefaut(), 10);
  // The same frame goes through the positions in order, so each case also checks that nothing
  // remains of the one before it.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.position);
    f.SetEditable(true);
    choisirType(f, c.position);
    if (c.valeur) taper(f.EditOGil_Valeur_QF2, S("850"));
    EXPECT_EQ(f.EditOGil_Valeur_QF2->isEnabled(), c.valeur);
    EXPECT_EQ(f.ComboTranche->isEnabled(), c.tranche);
    EXPECT_TRUE(f.ComboOGIL_TYPE_JUST_QF->isEnabled());
    EXPECT_EQ(f.GetTranche(), c.trancheChoisie);
    // Leaving a type that takes a value empties the edit: the 850 typed at position 3 must be gone
    // at position 4. Position 7 is exempt from this check.
    if (!c.valeur && c.position != 7) {
      EXPECT_TRUE(f.EditOGil_Valeur_QF2->text().isEmpty());
    }
    SaveScreenshot(SkinProgramme::Habiller(f), S("ogil_frame_position_%1.png").arg(c.position));
    // Read-only wins over the position: all three controls are locked, and the next turn has to
    // unlock them again according to its type.
    f.SetEditable(false);
    EXPECT_FALSE(f.EditOGil_Valeur_QF2->isEnabled() || f.ComboTranche->isEnabled() ||
                 f.ComboOGIL_TYPE_JUST_QF->isEnabled());
  }
}

TEST_F(FormsOgilTest, ValueTypedGivesTheTranche) {
  TFrameQuotientFamilialOGIL f;
  f.SetEditable(true);
  choisirType(f, 1);
  // tape is what the user types, lu what the edit keeps: characters other than digits are dropped,
  // so "7-0,0" becomes 700. Against the bounds 500, 800 and 1200, 450 gives tranche 1, 700 gives
  // 2, 850 gives 3, and 1300, above the last bound, gives the default 10.
  struct {
    const char* tape;
    const char* lu;
    int tranche;
  } cas[] = {{"850", "850", 3}, {"1300", "1300", 10}, {"450", "450", 1}, {"8a5b0", "850", 3}, {"7-0,0", "700", 2}};
  for (const auto& c : cas) {
    taper(f.EditOGil_Valeur_QF2, S(c.tape));
    EXPECT_EQ(f.EditOGil_Valeur_QF2->text(), S(c.lu)) << c.tape;
    EXPECT_EQ(f.GetTranche(), c.tranche) << c.tape;
  }
  // A collège pupil: the collège tranches, the default one 100 above.
  TQuotientfamilialParams::Instance().OgilUseCollege = 1;
  // Shows the frame again without a registration, for a collège pupil; the type has to be chosen
  // again afterwards.
  f.Afficher(nullptr, 0, true);
  EXPECT_EQ(f.TrancheParDefaut(), 110);
  choisirType(f, 1);
  taper(f.EditOGil_Valeur_QF2, S("700"));
  // 700 lies between 500 and 800, the second tranche, hence 2 + 100.
  EXPECT_EQ(f.GetTranche(), 102);
}

// The value is no longer than QF_VALEUR keeps (13 digits): the digits past
// them are not typed, and no amount overflows while typing or saving.
TEST_F(FormsOgilTest, ValueNoLongerThanItsColumn) {
  TFrameQuotientFamilialOGIL f;
  f.SetEditable(true);
  choisirType(f, 1);
  // Twenty digits are typed and thirteen stay. Even those exceed a 32-bit integer, so both the
  // search for the tranche and Verifier must work on a wider number.
  EXPECT_NO_THROW(taper(f.EditOGil_Valeur_QF2, S("99999999999999999999")));
  EXPECT_EQ(f.EditOGil_Valeur_QF2->text(), S("9999999999999"));
  EXPECT_EQ(f.GetTranche(), 10) << "above every bound: the default tranche";
  EXPECT_NO_THROW(f.Verifier());
}

// Verifier reports a refusal by throwing the text meant for the user, and the tests compare that
// text exactly, trailing space included. ADD_FAILURE after the call is reached only when nothing
// was thrown.
TEST_F(FormsOgilTest, VerifierAndEcrire) {
  TFrameQuotientFamilialOGIL f;
  f.SetEditable(true);
  choisirType(f, 2);
  try {
    f.Verifier();
    ADD_FAILURE() << "no value accepted";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Vous devez saisir une valeur supérieure à zéro pour le quotient "));
  }
  choisirType(f, 5);
  try {
    f.Verifier();
    ADD_FAILURE() << "no tranche accepted";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Vous devez saisir une tranche"));
  }
  // The combo is searched by tranche id, not by position, so the test does not depend on the order
  // of its items.
  f.ComboTranche->setCurrentIndex(f.ComboTranche->findData(4));
  EXPECT_NO_THROW(f.Verifier());
  EXPECT_TRUE(f.Modifie());
  // The next-year registration written from the frame.
  f.AfficherAnneeSuivante(Q::Aide, false);
  f.SetEditable(true);
  choisirType(f, 1);
  taper(f.EditOGil_Valeur_QF2, S("450"));
  // Written as quarter 1 of the year after the school's current 2024. The 450 typed is below the
  // first bound, 500, hence tranche 1; the names are those passed here, not read from a form.
  f.EnregistrerAnneeSuivante(S("GESTION"), S("Paul"));
  EXPECT_EQ(scalar(S("select ANNEE || ':' || TRIMESTRE || ':' || QUOTIENT_FAMILIAL_ID || ':' || TYPE_JUST_QF || ':' ||"
                     " cast(QF_VALEUR as integer) || ':' || NOM_USER from OGIL_INDIVIDU where INDIVIDU = ? and ANNEE = 2025"),
                   {Q::Aide})
                .toString(),
            S("2025:1:1:CAF_QF:450:GESTION"));
}

// The next-year frame shows the tranche its registration holds, an ordinary
// one for a collège pupil as well.
TEST_F(FormsOgilTest, NextYearFrameShowsItsStoredTranche) {
  // Tranche 4 differs from the default of both kinds of pupil, so a frame that ignored the stored
  // row and fell back to its default would be noticed.
  exec("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID) values (21999, ?, 2025, 1, 4)",
       {Q::Aide});
  for (bool collegien : {false, true}) {
    SCOPED_TRACE(collegien);
    TFrameQuotientFamilialOGIL f;
    f.AfficherAnneeSuivante(Q::Aide, collegien);
    EXPECT_EQ(f.GetTranche(), 4);
    // Loading a registration must not count as a change made by the user.
    EXPECT_FALSE(f.Modifie());
  }
}

// ---------------------------------------------------------------- the individual's registration

TEST_F(FormsOgilTest, NoRegistrationShowsRememberedNamesAndIsCreated) {
  TFormOgilIndividu f(Q::SansTarif);
  // The form is never shown here, so its creation is forced by hand; it must come before Charger,
  // which fills the controls.
  f.AssurerCreation();
  f.Charger(-1, false);
  EXPECT_FALSE(f.AnneeSuivanteVisible());
  // The height without the next-year group; NextYearGroupFromMay finds 440 with it.
  EXPECT_EQ(f.height(), 340);
  EXPECT_EQ(f.EditNom->text(), S("GESTION"));
  EXPECT_EQ(f.EditPrenom->text(), S("Paul"));
  // With no registration to read them from, both dates show the current day of the clock.
  EXPECT_EQ(f.Edit_Date_create->text(), S("10/03/2025"));
  EXPECT_EQ(f.Edit_date_maj->text(), S("10/03/2025"));
  // His tranche 2 is shown awaiting its proof.
  EXPECT_EQ(f.FrameQuotientFamilialOGIL1->GetTranche(), 2);
  EXPECT_EQ(f.FrameQuotientFamilialOGIL1->CodeJustificatif(), S("ATT_JUS"));
  RenderScreenshot(f, S("ogil_individu.png"));
  choisirType(*f.FrameQuotientFamilialOGIL1, 1);
  taper(f.FrameQuotientFamilialOGIL1->EditOGil_Valeur_QF2, S("450"));
  ASSERT_TRUE(f.ValiderClick());
  // Quarter 2 is the school's current one, and 450 gives tranche 1. No date follows, as the
  // individual is not marked as a ticket diner.
  EXPECT_EQ(inscriptions(Q::SansTarif), S("2:1"));
  EXPECT_EQ(f.Resultat(), 1);
}

// The name and first name of the family's user typed longer than their
// columns hold (100 characters each): the edits take no more, and what they
// show is what the registration keeps, instead of an update refused in
// silence that stored nothing.
TEST_F(FormsOgilTest, LongUserNamesTypedAreTheOnesStored) {
  TFormOgilIndividu f(Q::SansTarif);
  f.AssurerCreation();
  f.Charger(-1, false);
  // 113 and 112 characters, both past the limit of 100. The accents of the first name lie within
  // the part kept, so a limit counted in UTF-8 bytes would cut it shorter than 100 characters.
  const QString nom = U("DE LA TOUR D'AUVERGNE-LAURAGUAIS ") + QString(80, QLatin1Char('X'));
  const QString prenom = U("Marie-Hélène Éléonore ") + QString(90, QLatin1Char('y'));
  for (auto [edit, texte] : {std::pair{f.EditNom, nom}, std::pair{f.EditPrenom, prenom}}) {
    // With everything selected, the first key replaces the remembered name.
    edit->selectAll();
    for (const QChar c : texte) {
      // The line edit inserts the text carried by the event, not its key code, so accented letters
      // arrive whole without needing a key of their own.
      QKeyEvent touche(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &touche);
    }
    EXPECT_EQ(edit->text(), texte.left(100));
  }
  choisirType(*f.FrameQuotientFamilialOGIL1, 1);
  taper(f.FrameQuotientFamilialOGIL1->EditOGil_Valeur_QF2, S("450"));
  ASSERT_TRUE(f.ValiderClick()) << messages().join(S(" / ")).toStdString();
  // distinct must leave a single line: every registration of the individual carries the same
  // names, equal to what the edits show.
  EXPECT_EQ(LignesRequete(*db, S("select distinct NOM_USER || '|' || PRENOM_USER from OGIL_INDIVIDU where INDIVIDU = ?"),
                          {Q::SansTarif}),
            QStringList{f.EditNom->text() + S("|") + f.EditPrenom->text()});
}

// The quarter written is the current one, unless a flat-rate diner is asked and chooses the next.
// In the third quarter there is no next one to offer, so the question is skipped, and the
// fixture's default answer would fail the test if it were asked.
TEST_F(FormsOgilTest, QuarterOfTheRegistration) {
  // Third quarter, flat-rate rows only: no dialog, quarter 3.
  exec(S("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  {
    // The inner block destroys this form before Liberer drops the registration module it worked
    // with.
    TFormOgilIndividu f(Q::Aide);
    f.AssurerCreation();
    // Set by hand after the creation and before Charger, in place of what the finance module would
    // give.
    f.ForfaitQF = true;
    f.Charger(-1, false);
    choisirType(*f.FrameQuotientFamilialOGIL1, 4);
    ASSERT_TRUE(f.ValiderClick());
    EXPECT_EQ(inscriptions(Q::Aide), S("3:10"));
  }
  TdataModOgilIndiv::Liberer();
  // First quarter, "Trimestre suivant": quarter 2.
  exec(S("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 1"));
  // Counts the calls, because the checks inside the function prove nothing if the dialog is never
  // asked for.
  int dialogues = 0;
  TFormOgilIndividu::DemanderDate() = [&](TFormQFDateDebutTicket& d) {
    ++dialogues;
    // The dialog is not on screen, so isVisible would be false for everything; isVisibleTo tells
    // whether the control would appear once the dialog is shown.
    EXPECT_TRUE(d.RadioGroupForfait->isVisibleTo(&d));
    EXPECT_FALSE(d.PaneldateDebut->isVisibleTo(&d));
    d.RadioTrimestreSuivant->setChecked(true);
    return true;
  };
  TFormOgilIndividu f(Q::Changement);
  f.AssurerCreation();
  f.ForfaitQF = true;
  f.Charger(-1, false);
  choisirType(*f.FrameQuotientFamilialOGIL1, 4);
  ASSERT_TRUE(f.ValiderClick());
  EXPECT_EQ(dialogues, 1);
  // The current quarter 1 plus one; type 4 takes no value and gives the default tranche 10.
  EXPECT_EQ(inscriptions(Q::Changement), S("2:10"));
}

// A ticket diner's new tranche applies from a date. Choosing 20/01 between his two registrations
// removes the later one, keeps the earlier one and carries the new tranche to the passages from
// that day on.
TEST_F(FormsOgilTest, TicketStartDateDeletesLaterRegistrationsAndRepricesPassages) {
  // His registrations: 10/01 (tranche 2) and 01/02 (tranche 3).
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, TYPE_JUST_QF, DATE_DEBUT_TICKET)"
         " values (21900, ?, 2024, 2, 3, 'CAF_QF', '2025-02-01')"),
       {Q::Passages});
  // Each passage as id:tranche:amount, a null tranche read as 0. Checking the starting state first
  // shows that the differences found below come from the validation.
  const QString avant = scalar(S("select list(ID || ':' || coalesce(QUOTIENT_FAMILIAL, 0) || ':' || MONTANT, ' ') from"
                                 " (select * from PASSAGE where INDIVIDU = ? order by ID)"),
                               {Q::Passages})
                            .toString();
  EXPECT_EQ(avant, S("21008:2:3.00 21009:2:3.00 21010:0:3.00"));
  TFormOgilIndividu::DemanderDate() = [](TFormQFDateDebutTicket& d) {
    EXPECT_FALSE(d.RadioGroupForfait->isVisibleTo(&d));
    EXPECT_TRUE(d.PaneldateDebut->isVisibleTo(&d));
    d.DateEdit->SetDate(DateTime::fromDate(2025, 1, 20));
    return true;
  };
  TFormOgilIndividu f(Q::Passages);
  f.AssurerCreation();
  f.TicketQF = true;
  f.Charger(-1, false);
  // The label names the latest start date, 01/02 with tranche 3, and not the first registration of
  // 10/01.
  EXPECT_EQ(f.LabelTrancheTicketDateDebut->text(),
            S("Ticket : TRANCHE_C depuis le : ") + DateToStrVide(DateTime::fromDate(2025, 2, 1)));
  f.FrameQuotientFamilialOGIL1->ComboTranche->setCurrentIndex(0);
  choisirType(*f.FrameQuotientFamilialOGIL1, 6);
  // Chosen after the type, because choosing type 6 sets the tranche back to the default 10.
  f.FrameQuotientFamilialOGIL1->ComboTranche->setCurrentIndex(f.FrameQuotientFamilialOGIL1->ComboTranche->findData(4));
  ASSERT_TRUE(f.ValiderClick());
  // The registration of 01/02 is gone; the new one from 20/01 has tranche 4.
  EXPECT_EQ(inscriptions(Q::Passages), S("2:2:2025-01-10 2:4:2025-01-20"));
  // The passages from 20/01 carry tranche 4 and are priced again; the one of 15/01 stays.
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from PASSAGE where ID = 21008")), 2);
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from PASSAGE where ID = 21009")), 4);
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from PASSAGE where ID = 21010")), 4);
  EXPECT_EQ(scalar(S("select cast(MONTANT as varchar(20)) from PASSAGE where ID = 21008")).toString(), S("3.00"));
  // Amount and aid are compared together, and only as different from 3.00 with 1.40 of aid; the
  // new price itself is not fixed by this test.
  EXPECT_NE(scalar(S("select MONTANT || ':' || coalesce(AIDE, 0) from PASSAGE where ID = 21009")).toString(),
            S("3.00:1.40"));
}

TEST_F(FormsOgilTest, InformingMessagesDoNotStopTheValidation) {
  // The messages expected for each individual, in order. A missing division or regime is said
  // instead of its status or type, never both for the same item.
  struct {
    int individu;
    QStringList attendus;
  } cas[] = {
      {Q::SansDivision,
       {S("La division de l'individu n'est pas renseignée"), S("Le régime de l'individu n'est pas renseigné")}},
      {Q::SansType, {S("Le statut de la division n'est pas renseigné"), S("Le type de régime n'est pas renseigné")}},
      {Q::Aide, {}},
      // Commensals (STATUT 2) have no division and no OGIL regime type: only
      // a missing regime is said.
      {21016, {}},
      {21017, {S("Le régime de l'individu n'est pas renseigné")}},
  };
  exec(S("update DIVISION set OGIL_STATUT = 'ELEVE' where ID = 1"));
  exec(S("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, REGIME, QUOTIENT_FAMILIAL, ETABLISSEMENT)"
         " values (21016, 'QF', 'Commensal', 2, 21008, 2, 1)"));
  exec(S("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, QUOTIENT_FAMILIAL, ETABLISSEMENT)"
         " values (21017, 'QF', 'Commensal sans régime', 2, 2, 1)"));
  for (const auto& c : cas) {
    // The recorder keeps the messages of the whole test; without this, each case would also see
    // those of the cases before it.
    ui.shown.clear();
    TFormOgilIndividu f(c.individu);
    f.AssurerCreation();
    f.Charger(-1, false);
    choisirType(*f.FrameQuotientFamilialOGIL1, 4);
    EXPECT_TRUE(f.ValiderClick()) << c.individu;
    EXPECT_EQ(messages(), c.attendus) << c.individu;
    // Whatever was said, the registration must have been written.
    EXPECT_FALSE(inscriptions(c.individu).isEmpty()) << c.individu;
  }
}

TEST_F(FormsOgilTest, NextYearGroupFromMay) {
  // Replaces the March date of SetUp before the form is created, as the form decides from the date
  // whether to offer the next school year.
  SetClock([] { return DateTime::fromDateTime(2025, 6, 2, 9, 0); });
  TFormOgilIndividu f(Q::Aide);
  f.AssurerCreation();
  f.Charger(-1, false);
  EXPECT_TRUE(f.AnneeSuivanteVisible());
  EXPECT_EQ(f.height(), 440);
  RenderScreenshot(f, S("ogil_individu_annee_suivante.png"));
  TFrameQuotientFamilialOGIL& s = *f.FrameQuotientFamilialOGIL_AnneeSuivante;
  choisirType(s, 5);
  s.ComboTranche->setCurrentIndex(s.ComboTranche->findData(3));
  ASSERT_TRUE(f.ValiderClick());
  // Written as quarter 1 of 2025, beside the current year's registration and not in its place.
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL_ID from OGIL_INDIVIDU where INDIVIDU = ? and ANNEE = 2025 and TRIMESTRE = 1"),
                   {Q::Aide}),
            3);
  // Next year only: the next-year frame's tranche is the result.
  TFormOgilIndividu g(Q::AnneeSuivante);
  g.AssurerCreation();
  // With the second argument true only the next year is registered: the frame of the current
  // quarter is hidden, and Resultat takes its tranche from the other frame.
  g.Charger(-1, true);
  EXPECT_EQ(g.LabelAnneeSuivante->text(), S("Année courante non définie : inscription sur l'année suivante"));
  EXPECT_FALSE(g.FrameQuotientFamilialOGIL1->isVisibleTo(&g));
  choisirType(*g.FrameQuotientFamilialOGIL_AnneeSuivante, 5);
  g.FrameQuotientFamilialOGIL_AnneeSuivante->ComboTranche->setCurrentIndex(
      g.FrameQuotientFamilialOGIL_AnneeSuivante->ComboTranche->findData(4));
  ASSERT_TRUE(g.ValiderClick());
  EXPECT_EQ(g.Resultat(), 4);
}

// ---------------------------------------------------------------- the other windows

TEST_F(FormsOgilTest, DateDialogShapesAndList) {
  // Each part asked for adds to the height: 190 with the quarter choice alone, 230 with the date
  // alone, 280 with both.
  struct {
    bool forfait, t3, date;
    int hauteur;
    const char* nom;
  } formes[] = {{true, false, true, 280, "ogil_date_debut_forfait_ticket.png"},
                {true, true, false, 190, "ogil_date_debut_forfait_t3.png"},
                {false, false, true, 230, "ogil_date_debut_ticket.png"}};
  for (const auto& c : formes) {
    TFormQFDateDebutTicket d(c.forfait, c.t3, c.date);
    EXPECT_EQ(d.height(), c.hauteur) << c.nom;
    // The date proposed is today's, and the current quarter is chosen beforehand, also when the
    // quarter choice is hidden.
    EXPECT_EQ(d.GetDate(), DateTime::fromDate(2025, 3, 10));
    EXPECT_TRUE(d.TrimestreCourantChoisi());
    if (c.t3) {
      EXPECT_EQ(d.RadioTrimestreCourant->text(), S("Trimestre courant : 3 ième trimestre"));
    }
    d.ButtonDebutTrimestreClick();
    // The first day of the school's current quarter in the test data, earlier than today's 10/03.
    EXPECT_EQ(d.GetDate(), DateTime::fromDate(2025, 1, 6));
    RenderScreenshot(d, S(c.nom));
  }
  // The list shows the registrations held by the shared module, so the individual must be loaded
  // there before ModeListe.
  TdataModOgilIndiv::Instance().ChargerIndividu(Q::Passages, false);
  TFormQFDateDebutTicket liste(false, false, false);
  liste.ModeListe();
  EXPECT_EQ(liste.Annuler->text(), S("Fermer"));
  EXPECT_EQ(liste.DBCtrlGrid1->rowCount(), 1);
  EXPECT_EQ(liste.DBCtrlGrid1->item(0, 2)->text(), S("10/01/2025"));
  RenderScreenshot(liste, S("ogil_date_debut_liste.png"));
  try {
    liste.ButtonAddClick();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("non imlémenté"));
  }
}

TEST_F(FormsOgilTest, AllIndividualsFormSavesAndShowsTheTranche) {
  TFormOgil_AllIndividus f;
  EXPECT_EQ(f.windowTitle(), S("Quotient familial"));
  const int i = f.DBLookupComboBox1->findData(Q::Resa);
  // findData gives -1 for an individual missing from the list; stopping here keeps the rest from
  // running on no selection.
  ASSERT_GE(i, 0);
  EXPECT_TRUE(f.DBLookupComboBox1->itemText(i).startsWith(S("QF Resa")));
  f.DBLookupComboBox1->setCurrentIndex(i);
  // setCurrentIndex only moves the selection; the click handler is what loads the individual's
  // registration into the frame.
  f.DBLookupComboBox1Click();
  EXPECT_EQ(f.FrameQuotientFamilialOGIL1->GetTranche(), 2);
  choisirType(*f.FrameQuotientFamilialOGIL1, 1);
  taper(f.FrameQuotientFamilialOGIL1->EditOGil_Valeur_QF2, S("1100"));
  EXPECT_EQ(f.FrameQuotientFamilialOGIL1->GetTranche(), 3);
  ASSERT_TRUE(f.ValiderClick());
  EXPECT_EQ(inscriptions(Q::Resa), S("2:3"));
  // After saving, the window stays on the individual with the stored tranche and no pending
  // change. 1100 lies between 800 and 1200, hence tranche 3.
  EXPECT_EQ(f.FrameQuotientFamilialOGIL1->GetTranche(), 3);
  EXPECT_FALSE(f.FrameQuotientFamilialOGIL1->Modifie());
  RenderScreenshot(f, S("ogil_tous_individus.png"));
}

TEST_F(FormsOgilTest, OperatorNamesTheDatabaseRefusesAreSaidAndTheWindowStays) {
  TFormOgilIndividu f(Q::SansTarif);
  f.AssurerCreation();
  f.Charger(-1, false);
  choisirType(*f.FrameQuotientFamilialOGIL1, 1);
  taper(f.FrameQuotientFamilialOGIL1->EditOGil_Valeur_QF2, S("450"));
  // A first validation creates the row under the remembered names, so that the second one has an
  // existing registration to update.
  ASSERT_TRUE(f.ValiderClick());
  ASSERT_EQ(inscriptions(Q::SansTarif), S("2:1"));
  // Another operator's names on the registration, refused by the database
  // (a full disk alike): said, the window stays for another try.
  exec(S("create exception E_TEST_REFUS 'refusé par le test'"));
  // Refuses an update only when the name changes, so other updates of the registration still pass.
  // "is distinct from" also compares correctly when one of the names is null.
  exec(S("create trigger T_TEST_REFUS for OGIL_INDIVIDU before update as begin "
         "if (new.NOM_USER is distinct from old.NOM_USER) then exception E_TEST_REFUS; end"));
  f.EditNom->setText(S("AUTRE"));
  f.EditPrenom->setText(S("Jean"));
  // False tells the caller that an error was shown and that the window must not close.
  EXPECT_FALSE(f.ValiderClick());
  EXPECT_TRUE(ui.lastText().startsWith(S("Le nom de l'agent n'a pas été enregistré sur les inscriptions : ")))
      << ui.lastText().toStdString();
  // The database's own reason follows the program's sentence.
  EXPECT_TRUE(ui.lastText().contains(S("refusé par le test"))) << ui.lastText().toStdString();
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where NOM_USER = 'AUTRE'")), 0);
}

TEST_F(FormsOgilTest, DateFrameEditsAndEmptiesTheValidationDate) {
  exec(S("update INDIVIDU set QUOTIENT_FAMILIAL_DATE = '2025-01-15' where ID = ?"), {Q::Aide});
  auto ds = SaisieOgil::NouveauDataSet();
  ds->SetText(S("select ID, QUOTIENT_FAMILIAL_DATE from INDIVIDU where ID = ") + QString::number(Q::Aide));
  ds->Open();
  TFrameDateQF f;
  f.SetDataSet(ds.get());
  EXPECT_EQ(f.DateEdit->Date(), DateTime::fromDate(2025, 1, 15));
  // Until SetEdition(true) the button is disabled, even though a date is shown.
  EXPECT_FALSE(f.ButtonValidationQuotient->isEnabled());
  EXPECT_EQ(f.ButtonValidationQuotient->toolTip(), S("Validation quotient"));
  SaveScreenshot(SkinProgramme::Habiller(f), S("ogil_frame_date_qf.png"));
  f.SetEdition(true);
  // Both are needed: SetEdition unlocks the controls, while the record itself must be in edit
  // state to accept the new date.
  ds->Edit();
  f.DateEdit->SetDate(DateTime::fromDate(2025, 2, 3));
  // The date reaches the field as soon as it is set, without a separate saving step in the frame.
  EXPECT_EQ(ds->FieldByName(S("QUOTIENT_FAMILIAL_DATE")).AsDateTime(), DateTime::fromDate(2025, 2, 3));
  f.ButtonValidationQuotientClick();
  // Emptying stores null, not a zero date, and the edit goes blank with it.
  EXPECT_TRUE(ds->FieldByName(S("QUOTIENT_FAMILIAL_DATE")).IsNull());
  EXPECT_EQ(f.DateEdit->text().trimmed(), QString());
}
}  // namespace

// A name as long as its column opens the list: each name is shown cut to
// the list's width, never refused.
TEST_F(FormsOgilTest, AllIndividualsListOpensOnTheLongestNames) {
  const QString nom = S("DE LA TOUR D'AUVERGNE-LAURAGUAIS-ÉLÉONORE-SAINTESS");
  // Guards the test data: the name must fill its 50 characters, or the cuts checked below would
  // prove less.
  ASSERT_EQ(nom.size(), 50);
  exec("update INDIVIDU set NOM = ?, PRENOM = ? where ID = ?", {nom, S("Marie-Charlotte Eléonore"), Q::Resa});
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  SaisieOgil::OuvrirIndividusActifs(ds);
  ASSERT_TRUE(ds.Locate(S("ID"), Q::Resa));
  // Each column is cut on its own: 20 characters for NOM and for PRENOM, 35 for NOMPRENOM, where
  // this name alone fills the width and leaves no room for the first name.
  EXPECT_EQ(ds.FieldByName(S("NOM")).AsString(), nom.left(20));
  EXPECT_EQ(ds.FieldByName(S("PRENOM")).AsString(), S("Marie-Charlotte Eléo"));
  EXPECT_EQ(ds.FieldByName(S("NOMPRENOM")).AsString(), nom.left(35));
  ds.Close();
  TFormOgil_AllIndividus f;
  const int i = f.DBLookupComboBox1->findData(Q::Resa);
  ASSERT_GE(i, 0);
  EXPECT_TRUE(f.DBLookupComboBox1->itemText(i).startsWith(nom.left(35) + S("  |  "))) << f.DBLookupComboBox1->itemText(i).toStdString();
}
