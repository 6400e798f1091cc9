// The regime form's small editors on the school, offscreen: the blocking
// days window, the month counts of a family-quotient tariff and the weekly
// midday-evening counter.
#include "access/passages_semaine_frame.h"
#include "access/quotient_mois_tarif_frame.h"
#include "access/reglages_regime.h"
#include "access/resa_tarif_form.h"
#include "app/data/cdm2_test_support.h"
#include "app/session/dm_login.h"
#include "foundation/common/date_routines.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
// The tests rely on this tariff starting without rows in TARIF_QUOTIENT_MOIS: several expect a
// count of 0 after a save that must not happen.
constexpr int Tarif = Suspensions::TarifQf;

// Shared ground of the three editors' tests: the school database of Cdm2Test, the skin, and small
// readers that look at the tables directly, so that what a frame shows is checked against what is
// stored.
class RegimeFramesTest : public Cdm2Test {
protected:
  // The program's skin, as the client sets it before any window: the pictures show what the user sees.
  SkinProgramme skin;
  // Both hooks are static and hold lambdas that capture a test's locals by reference. They are
  // emptied here, or a later test opening a dialog would call into a dead stack frame.
  void TearDown() override {
    TFResaTarif::Montrer = nullptr;
    TQuotientMoisCourantTarifFrame::Montrer = nullptr;
    Cdm2Test::TearDown();
  }
  int compte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  // NULL turns into 0 through toInt, so a 0 from here does not prove that a row was written; the
  // tests count the rows separately for that.
  int jours(int mois) {
    return compte(U("select NJOUR_VRAI from TARIF_QUOTIENT_MOIS where TARIF = ? and MOIS = ?"), {Tarif, mois});
  }
  SqlConnection& connexion() { return *serveur->Database(); }
};

// ---------------------------------------------------------------- blocking days

TEST_F(RegimeFramesTest, MondayAndFridayTickExactlyTheirBoxesAndReadBackUnchanged) {
  TFrameResa f;
  const TJoursSemaine lundiVendredi = StrToJoursSemaine(U("1000100"));
  f.SetJours(lundiVendredi);
  QStringList coches;
  // The search is recursive, since the boxes are children of the group box and not of the frame
  // itself.
  for (QCheckBox* c : f.findChildren<QCheckBox*>())
    if (c->isChecked()) coches << c->text();
  EXPECT_EQ(coches, (QStringList{U("Lundi"), U("Vendredi")}));
  EXPECT_EQ(f.GroupBox1->title(), U("Sélection"));
  EXPECT_EQ(f.GetJours(), lundiVendredi);
  // SetJours must write the false days too, not just tick the true ones; an empty mask after a
  // filled one shows it.
  f.SetJours(TJoursSemaine{});
  EXPECT_EQ(JoursSemaineToStr(f.GetJours()), U("0000000")) << "a later load unticks the days it leaves out";
}

// However the window ends, the days read back are the boxes as they stand;
// a frame opened outside editing keeps the days it was given.
TEST_F(RegimeFramesTest, TheWindowHandsBackItsDaysHoweverItClosesAndOnlyChangesThemWhileEditing) {
  struct Cas {
    bool edition;
    bool parFermer;
    const char* attendu;
  };
  // Starts from Monday and Friday and clicks Wednesday in all four cases: "1010100" where editing
  // is on, "1000100" where the disabled frame ignores the click.
  const Cas cas[] = {{true, true, "1010100"}, {true, false, "1010100"}, {false, true, "1000100"},
                     {false, false, "1000100"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << "edition " << c.edition << ", Fermer " << c.parFermer);
    // Stays -1 unless the hook runs, which would fail the check on the modal result below.
    int resultat = -1;
    // Stands in for exec(): the window is shown without a nested event loop, driven by the test,
    // and closed before the hook returns.
    TFResaTarif::Montrer = [&](TFResaTarif& f) {
      f.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
      EXPECT_EQ(f.Fdays->GroupBox1->title(), U("Réservation bloquante"));
      QTest::mouseClick(f.Fdays->CheckBox3, Qt::LeftButton);
      // One picture is enough, so the other three cases skip it.
      if (c.edition && c.parFermer) {
        EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("resa_tarif.png")));
      }
      if (c.parFermer) QTest::mouseClick(f.Button1, Qt::LeftButton);
      else QTest::keyClick(&f, Qt::Key_Escape);
      resultat = f.result();
      return resultat;
    };
    EXPECT_EQ(JoursSemaineToStr(TFResaTarif::Choisir(nullptr, StrToJoursSemaine(U("1000100")), c.edition)),
              U(c.attendu));
    // "Fermer" ends the dialog with done(1), Escape with QDialog's reject, which is 0.
    EXPECT_EQ(resultat, c.parFermer ? 1 : 0);
  }
}

// ---------------------------------------------------------------- month counts

TEST_F(RegimeFramesTest, TheFirstValidationWritesTwelveRowsAndTheSecondUpdatesThemInPlace) {
  // Set before the frame is built, because its month label is checked straight after construction,
  // ahead of Charger.
  exec(U("update PARAMETRES_GENERAUX set MOIS_COURANT = 3"));
  TQuotientMoisCourantTarifFrame courant;
  EXPECT_EQ(courant.labelMoisCourant->text(), TMoisConvert::MoisToStr(3));
  courant.Charger(Tarif);
  EXPECT_EQ(courant.EditNJour->text(), U("0")) << "no row for the month";
  int notifications = 0;
  courant.OnConfiguration = [&] { ++notifications; };

  // Neither -1 can come from the dialog or the count, so a hook that did not run is noticed.
  double mars = -1;
  int rowsPendant = -1;
  // One hook serves both openings. It notes the March value found on arrival, types new counts,
  // validates and counts the rows while the dialog object still exists.
  TQuotientMoisCourantTarifFrame::Montrer = [&](TQuotientMoisTarifForm& f) {
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    TQuotientMoisTarifFrame& q = *f.QuotientMoisTarifFrame1;
    EXPECT_EQ(q.Tarif(), Tarif);
    mars = q.EditMois(3)->value();
    // First opening: March is 0, so 18 is typed. Second: March shows 18, so 21 is typed, which
    // tells the update from the first insert.
    q.EditMois(3)->setValue(mars == 0 ? 18 : 21);
    q.EditMois(12)->setValue(9);
    // The notification comes after the dialog is done, so the counter is still 0 during the first
    // opening alone.
    if (notifications == 0) {
      EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("quotient_mois_tarif.png")));
    }
    QTest::mouseClick(q.ButtonValiderTarifMois, Qt::LeftButton);
    rowsPendant = compte(U("select count(*) from TARIF_QUOTIENT_MOIS where TARIF = ?"), {Tarif});
    return f.result();
  };
  QTest::mouseClick(courant.ButtonQuotientsMois, Qt::LeftButton);
  EXPECT_EQ(mars, 0);
  EXPECT_EQ(rowsPendant, 12) << "the months left at 0 are written too";
  // Twelve rows less March (18) and December (9) leaves ten at 0.
  EXPECT_EQ(compte(U("select count(*) from TARIF_QUOTIENT_MOIS where TARIF = ? and NJOUR_VRAI = 0"), {Tarif}), 10);
  EXPECT_EQ(courant.GetNJour(), 18);
  EXPECT_EQ(notifications, 1);

  // Opened again: the stored months are shown, and changed in place.
  QTest::mouseClick(courant.ButtonQuotientsMois, Qt::LeftButton);
  EXPECT_EQ(mars, 18);
  // Still 12 and not 24: the second validation found its rows by month.
  EXPECT_EQ(compte(U("select count(*) from TARIF_QUOTIENT_MOIS where TARIF = ?"), {Tarif}), 12);
  EXPECT_EQ(jours(3), 21);
  EXPECT_EQ(jours(12), 9);
  EXPECT_EQ(courant.GetNJour(), 21);
  EXPECT_EQ(notifications, 2);
}

// The month counts are the regime's prices: a profile that may not change
// regimes reads them, its "Valider" disabled, and a click that reaches the
// button anyway is refused and writes nothing.
TEST_F(RegimeFramesTest, AProfileThatMayNotChangeRegimesStoresNoMonthCount) {
  // The profile must exist before VerifierLogin can log in with it.
  Ecole::Droits::AjouterConsultation(*db);
  TDMLogin login;
  login.VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
  // DMLogin points at a local, so it is set back to nullptr below before that local goes out of
  // scope.
  DMLogin = &login;
  RecordingUserInteraction ui;
  {
    // The inner block destroys the form while DMLogin is still set.
    TQuotientMoisTarifForm f;
    TQuotientMoisTarifFrame& q = *f.QuotientMoisTarifFrame1;
    q.Charger(Tarif);
    q.EditMois(3)->setValue(18);
    EXPECT_FALSE(q.ButtonValiderTarifMois->isEnabled());
    // QAbstractButton::click does nothing on a disabled button, so it is enabled by hand to reach
    // the handler's own check of the profile.
    q.ButtonValiderTarifMois->setEnabled(true);
    q.ButtonValiderTarifMois->click();
    EXPECT_EQ(ui.lastText(), U("Votre profil ne permet pas de modifier"));
  }
  DMLogin = nullptr;
  EXPECT_EQ(compte(U("select count(*) from TARIF_QUOTIENT_MOIS where TARIF = ?"), {Tarif}), 0);
}

TEST_F(RegimeFramesTest, CountsTypedWithDecimalsAreStoredRoundedToTheNearestDay) {
  // Goes straight to the storage function. Three months are given, and the nine others must come
  // out as rows holding 0.
  ReglagesRegime::EnregistrerJoursMois(connexion(), Tarif, {{1, 20.4}, {2, 20.6}, {3, 0.5}});
  EXPECT_EQ(jours(1), 20);
  EXPECT_EQ(jours(2), 21);
  EXPECT_EQ(jours(3), 1) << "half a day is a day";
  EXPECT_EQ(jours(4), 0);
  // JoursMois leaves out months without a row, so a size of 12 proves that all were written.
  EXPECT_EQ(ReglagesRegime::JoursMois(connexion(), Tarif).size(), 12);
}

TEST_F(RegimeFramesTest, AnUnsavedTariffOnlyShowsTheMessage) {
  TQuotientMoisCourantTarifFrame courant;
  // Tariff 0 is a regime not yet stored, with no key to attach month rows to.
  courant.Charger(0);
  int ouverts = 0, notifications = 0;
  // Counts the openings; the dialog must not be reached at all here.
  TQuotientMoisCourantTarifFrame::Montrer = [&](TQuotientMoisTarifForm&) { return ++ouverts; };
  courant.OnConfiguration = [&] { ++notifications; };
  QTest::mouseClick(courant.ButtonQuotientsMois, Qt::LeftButton);
  EXPECT_EQ(prompts.texts(),
            QStringList{U("Vous devez d'abord valider le régime avant de modifier les tarifs au mois")});
  EXPECT_EQ(ouverts, 0);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(compte(U("select count(*) from TARIF_QUOTIENT_MOIS where TARIF = ?"), {Tarif}), 0);
}

TEST_F(RegimeFramesTest, ACurrentMonthOutsideTheYearShowsMoisInconnuAndNoDays) {
  // January and December hold days on purpose: if month 13 were wrapped or clamped into the year,
  // 20 or 15 would appear instead of 0.
  ReglagesRegime::EnregistrerJoursMois(connexion(), Tarif, {{1, 20}, {12, 15}});
  exec(U("update PARAMETRES_GENERAUX set MOIS_COURANT = 13"));
  TQuotientMoisCourantTarifFrame courant;
  EXPECT_EQ(courant.labelMoisCourant->text(), U("mois ??"));
  courant.Charger(Tarif);
  EXPECT_EQ(courant.EditNJour->text(), U("0"));
  EXPECT_EQ(courant.GetNJour(), 0);
}

// The title bar's close writes nothing, yet what the database holds then is
// shown and the regime form told.
TEST_F(RegimeFramesTest, ClosingTheDialogByItsTitleBarWritesNothingButReloadsAndNotifies) {
  // May is made the current month, as it is the one both typed in the dialog and inserted behind
  // it.
  exec(U("update PARAMETRES_GENERAUX set MOIS_COURANT = 5"));
  TQuotientMoisCourantTarifFrame courant;
  courant.Charger(Tarif);
  int notifications = 0;
  courant.OnConfiguration = [&] { ++notifications; };
  TQuotientMoisCourantTarifFrame::Montrer = [&](TQuotientMoisTarifForm& f) {
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Typed but not validated, so 22 must reach neither the table nor the frame.
    f.QuotientMoisTarifFrame1->EditMois(5)->setValue(22);
    // Another workstation stores May meanwhile.
    exec(U("insert into TARIF_QUOTIENT_MOIS (TARIF, MOIS, NJOUR_VRAI) values (?, 5, 17)"), {Tarif});
    f.close();
    return f.result();
  };
  QTest::mouseClick(courant.ButtonQuotientsMois, Qt::LeftButton);
  // The single row is the one inserted by the hook; a save on closing would have made twelve.
  EXPECT_EQ(compte(U("select count(*) from TARIF_QUOTIENT_MOIS where TARIF = ?"), {Tarif}), 1);
  // 17 differs from the 22 typed and from the 0 loaded earlier, so it can only come from a fresh
  // read.
  EXPECT_EQ(courant.GetNJour(), 17);
  EXPECT_EQ(notifications, 1);
}

// ---------------------------------------------------------------- weekly counter

TEST_F(RegimeFramesTest, TheWeeklyCounterReadsNullAsZeroStartsANewRegimeAtZeroAndKeepsToFourteen) {
  TFrameNPassagesSemMidiSoir f;
  QSpinBox* e = f.EditNPassagesSemMidiSoir;
  EXPECT_EQ(f.Label1->text(), U("Nbr passages sem. midi et soir"));
  // This regime has 5 stored, which gives the later zeros something to replace.
  f.Charger(Suspensions::QfMois);
  EXPECT_EQ(e->value(), 5);
  f.Charger(Regime::Ticket);
  EXPECT_EQ(e->value(), 0) << "NULL";
  // Loads 5 again first, otherwise the 0 after Charger(0) could be left over from the NULL regime.
  f.Charger(Suspensions::QfMois);
  f.Charger(0);
  EXPECT_EQ(e->value(), 0) << "\"Ajouter\" does not carry the previous regime's count";

  // The spin box's range brings values back to its ends: 15 becomes 14 and -1 becomes 0.
  e->setValue(15);
  EXPECT_EQ(e->value(), 14);
  e->setValue(-1);
  EXPECT_EQ(e->value(), 0);
  e->selectAll();
  // Typed keys take another path than setValue, through the box's input validation, so just the
  // upper bound is checked and not an exact value.
  QTest::keyClicks(e, U("99"));
  EXPECT_LE(e->value(), 14);

  e->setValue(14);
  // Saving for regime 0 must touch no row, hence the search for 14 over the whole table.
  f.Enregistrer(0);
  EXPECT_EQ(compte(U("select count(*) from REGIME where N_PASSAGES_SEMAINE_MIDI_SOIR = 14")), 0);
  f.Enregistrer(Regime::Ticket);
  EXPECT_EQ(compte(U("select N_PASSAGES_SEMAINE_MIDI_SOIR from REGIME where ID = ?"), {Regime::Ticket}), 14);
  // The other regime keeps its 5: the update is limited to one ID.
  EXPECT_EQ(compte(U("select N_PASSAGES_SEMAINE_MIDI_SOIR from REGIME where ID = ?"), {Suspensions::QfMois}), 5);
}
}  // namespace
