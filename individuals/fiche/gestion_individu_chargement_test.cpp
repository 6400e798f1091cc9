// The individual's file as the operator moves from one individual to the
// next: the histories, the red strips, the Situation's boxes, the banner and
// the Informations' fields follow the individual shown; a copy and the
// temporary badge go through the edit. On the school's central modules under
// offscreen Qt.
#include "aids/fiche_frames.h"
#include "app/data/nav_frame.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "individuals/fiche/fiche_soldes.h"
#include "individuals/badges/frame_badge_tempo.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "individuals/recherche/recherche_individu.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "terminals/badges/frame_badge_tempo_vabrune.h"
#include "terminals/fiche_frames.h"
#include "terminals/terminal_tables.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace {
namespace Ind = Ecole::Individu;
namespace H = Ecole::Historiques;

// Drives a real individual's form on a school database and checks that what it shows and stores
// belongs to the individual on screen. A test sets parameters or rows by SQL, opens the form, acts
// through keys and clicks, then compares the widgets and the scripted message boxes with what SQL
// reads back. The typing helpers share one pending edit: text typed by taper counts as left only
// when quitter runs, which the next taper or cliquer does first. State that outlives a form, such
// as the login, the pressing mode and the registered window classes, is undone after each test.
class ChargementTest : public FicheFormTest {
protected:
  void TearDown() override {
    // These are globals, so a value left set here would leak into the next test of the same
    // process.
    ModePressing = false;
    TbadgeOubli::Oublier();
    // The global pointer is cleared before the object it points to is destroyed, so it never
    // dangles. The base class goes last because it tears down what the form stands on.
    DMLogin = nullptr;
    login.reset();
    OublierClassesFenetres();
    FicheFormTest::TearDown();
  }
  // The passage ids the grid lists, and those the database holds for an individual.
  static QStringList idsGrille(TFGestionIndividu& f) {
    // Column 8 of the grid carries the passage id. Cells that are missing or empty are skipped, so
    // an empty list gives an empty result.
    QStringList ids;
    for (int r = 0; r < f.PassageGrid->rowCount(); ++r)
      if (QTableWidgetItem* i = f.PassageGrid->item(r, 8); i && !i->text().isEmpty()) ids << i->text();
    // The sort is on text, so 10 comes before 9. That is harmless because idsPassages sorts the
    // same way, and it makes the comparison independent of the grid's display order.
    ids.sort();
    return ids;
  }
  QStringList idsPassages(int individu) {
    QStringList ids;
    // Ids are fetched one query at a time, since scalar returns a single value. The rows clause
    // counts from 1, hence i + 1: for two passages it asks for "rows 1 to 1", then "rows 2 to 2".
    // The order by ID keeps these windows from overlapping.
    for (int i = 0; i < lignes(U("select count(*) from PASSAGE where INDIVIDU = ?"), {individu}); ++i)
      ids << scalar(U("select ID from PASSAGE where INDIVIDU = ? order by ID rows %1 to %1").arg(i + 1), {individu})
                 .toString();
    ids.sort();
    return ids;
  }
  int lignes(const QString& sql, const QVariantList& p) { return scalar(sql, p).toInt(); }
  // The column name is spliced into the SQL because a name cannot be a bound parameter, so pass
  // only literals from the tests. The id is bound.
  QString colonne(const char* col, int id) {
    return scalar(U("select %1 from INDIVIDU where ID = ?").arg(QString::fromLatin1(col)), {id}).toString();
  }
  // Text typed over an edit's, as the operator does.
  void taper(QLineEdit* e, const QString& texte) {
    // Leaving the previous edit first lets it write its text before another one is typed in, so
    // several taper calls in a row each take effect.
    quitter();
    e->setFocus();
    e->selectAll();
    // Typing over the selection replaces it, but an empty string sends no key at all and would
    // leave the old text, so the selection is erased with Backspace.
    if (texte.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    else QTest::keyClicks(e, texte);
    // Remembered so that the next taper, cliquer or quitter can send this edit its focus-out.
    tape = e;
  }
  // A click of the mouse: the button takes the focus from the edit typed in
  // (which writes its text then), as on a screen with a focus to move.
  void cliquer(QWidget* bouton) {
    // Must come before the click: the button's handler has to find the typed text already written.
    quitter();
    QTest::mouseClick(bouton, Qt::LeftButton);
  }
  // Stands in for the loss of focus by sending the event straight to the edit. sendEvent is
  // synchronous, so the edit has handled it on return. Clearing tape afterwards means one typing
  // gives one focus-out, and a call with nothing pending does nothing.
  void quitter() {
    if (!tape) return;
    QFocusEvent sortie(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(tape, &sortie);
    tape = nullptr;
  }
  // A QPointer, so if the form and its edits are destroyed before quitter runs, it reads as null
  // and is not followed.
  QPointer<QLineEdit> tape;
  // Owns the login that the global DMLogin points to in the profile test; it has to live as long
  // as the form uses that global.
  std::unique_ptr<TDMLogin> login;
};

// ---------------------------------------------------------------- histories

// Every way the operator moves the file to another individual while the
// passages show: the grid lists the new one's, and the Delete key deletes
// his passage, naming him, never the previous one's.
struct Changement {
  // Also becomes the test's name suffix, so it must be unique in the suite and made of characters
  // allowed in a test name.
  const char* nom;
  int depart, arrivee;
  std::function<void(ChargementTest&, TFGestionIndividu&, int arrivee)> changer;
};
// GoogleTest picks this up to print a failing parameter by its name instead of dumping its bytes.
void PrintTo(const Changement& c, std::ostream* os) { *os << c.nom; }

class HistoriqueSuitTest : public ChargementTest, public ::testing::WithParamInterface<Changement> {
public:
  // Public because the changer functions are plain lambdas, not members, and cannot reach the
  // fixture's own module otherwise.
  Tcdm& central() { return *module; }
};

TEST_P(HistoriqueSuitTest, ThePassagesAreTheShownIndividualsAndSoIsTheOneDeleted) {
  const Changement& c = GetParam();
  // Two of the changers look the window class up by name and use the result at once, so it must be
  // registered before they run.
  EnregistrerFGestionIndividu();
  TFGestionIndividu& f = ouvrir(c.depart);
  // The history page is in front before the change, so the test covers a refresh of a page already
  // showing, not one filled when its tab is selected.
  f.InformationTPC->setCurrentWidget(f.Historiques);
  ASSERT_EQ(idsGrille(f), idsPassages(c.depart));
  const int avantDepart = idsPassages(c.depart).size(), avantArrivee = idsPassages(c.arrivee).size();
  // The deletion below needs a first row to act on.
  ASSERT_GT(avantArrivee, 0);

  c.changer(*this, f, c.arrivee);

  // An ASSERT that fails inside changer returns only from that function; this check is what stops
  // the test when the move did not happen. It reads the form opened at the start, so the openers
  // must bring the new individual into that same form.
  ASSERT_EQ(f.Fiche()->IdCourant(), c.arrivee);
  EXPECT_EQ(f.InformationTPC->currentWidget(), f.Historiques);
  EXPECT_EQ(idsGrille(f), idsPassages(c.arrivee));
  ASSERT_NE(f.PassageGrid->item(0, 0), nullptr);
  // Read before the deletion, which takes the row away; the date is needed to build the expected
  // question.
  const QString date = f.PassageGrid->item(0, 0)->text();
  f.PassageGrid->setCurrentCell(0, 0);
  // Drops the messages shown while moving, so the list compared below holds the deletion question
  // alone.
  ui.shown.clear();
  ui.answers = {MsgButton::Oui};
  QTest::keyClick(f.PassageGrid, Qt::Key_Delete);
  EXPECT_EQ(ui.texts(), QStringList{U("Confirmer la suppression du passage du %1 de %2 %3 ?")
                                        .arg(date, colonne("NOM", c.arrivee), colonne("PRENOM", c.arrivee))});
  EXPECT_EQ(idsPassages(c.depart).size(), avantDepart) << "the previous individual keeps his passages";
  EXPECT_EQ(idsPassages(c.arrivee).size(), avantArrivee - 1);
  EXPECT_EQ(idsGrille(f), idsPassages(c.arrivee));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, HistoriqueSuitTest,
    ::testing::Values(
        Changement{"QuickChoiceCombo", H::MercierPaul, Ind::MartinLea,
                   [](ChargementTest&, TFGestionIndividu& f, int id) {
                     // Setting the index from code does not emit activated, which Qt keeps for a
                     // choice by the user, so the signal is emitted by hand afterwards.
                     TDBLookupComboBox* combo = f.NavFrame1->DBLookupComboBox1;
                     const int i = combo->findData(id);
                     ASSERT_GE(i, 0);
                     combo->setCurrentIndex(i);
                     emit combo->activated(i);
                   }},
        Changement{"TypedBadge", H::MercierPaul, Ind::DupontNathan,
                   [](ChargementTest&, TFGestionIndividu& f, int) {
                     // The digits are sent to the window itself, not to an edit, and the id is
                     // left unused: the form has to find the individual from the number alone.
                     f.activateWindow();
                     QTest::keyClicks(&f, U("000000010040"));
                   }},
        Changement{"SearchInFileMode", H::MercierPaul, Ind::MartinLea,
                   [](ChargementTest& t, TFGestionIndividu&, int id) {
                     RechercheIndividu r(GenreRecherche::Recherche);
                     // Runs the search without its dialog. Locate puts the shared list on the
                     // wanted individual, Valider must accept that with default filters, and the
                     // opener then receives the mode and id. The casts hold because this suite is
                     // the one instantiated with these cases.
                     r.ModeFiche = true;
                     r.SetListe(&static_cast<HistoriqueSuitTest&>(t).central().ListIndividuCDS);
                     ASSERT_TRUE(static_cast<HistoriqueSuitTest&>(t).central().ListIndividuCDS.Locate(U("ID"), id));
                     ASSERT_EQ(r.Valider(ChoixFiltres{}), RechercheIndividu::Validation::Acceptee);
                     OuvrirFicheDepuisRecherche(r, [](int mode, int i) {
                       return TrouverClasseFenetre(U("TFGestionIndividu"))->Creer(mode, i);
                     });
                   }},
        Changement{"AnotherWindowsOpener", H::MercierPaul, Ind::DupontChloe,
                   [](ChargementTest&, TFGestionIndividu&, int id) {
                     TrouverClasseFenetre(U("TFGestionIndividu"))->Creer(0, id);
                   }}),
    [](const auto& info) { return std::string(info.param.nom); });

// The financial table shown after a change of individual is the one the
// view draws for him when asked again, not the previous one's.
TEST_F(ChargementTest, TheFinancialTableIsTheShownIndividuals) {
  TFGestionIndividu& f = ouvrir(H::MercierPaul);
  f.InformationTPC->setCurrentWidget(f.Historiques);
  // Chooses the view by its id, not its position in the combo, and emits activated by hand because
  // setCurrentIndex does not.
  const auto choisirTableau = [&f] {
    const int i = f.HistoriqueCB->IndexOfID(QString::number(VueTableauFinancier));
    ASSERT_GE(i, 0);
    f.HistoriqueCB->setCurrentIndex(i);
    emit f.HistoriqueCB->activated(i);
  };
  // Flattens the grid row by row. A missing cell gives an empty text instead of being skipped, so
  // the same index means the same cell in two grids of equal shape.
  const auto textes = [&f] {
    QStringList t;
    for (int r = 0; r < f.GridTableauFinancier->rowCount(); ++r)
      for (int c = 0; c < f.GridTableauFinancier->columnCount(); ++c)
        t << (f.GridTableauFinancier->item(r, c) ? f.GridTableauFinancier->item(r, c)->text() : QString());
    return t;
  };
  choisirTableau();
  const QStringList paul = textes();
  f.AfficherIndividu(Ind::MartinLea);
  const QStringList montre = textes();
  choisirTableau();
  EXPECT_EQ(montre, textes());
  EXPECT_NE(montre, paul);
}

// A passage another workstation gave to someone else since the list was
// read: refused with a message, the list read again, nothing deleted.
TEST_F(ChargementTest, APassageNoLongerHisIsNotDeletedFromHisList) {
  TFGestionIndividu& f = ouvrir(Ind::DupontNathan);
  f.InformationTPC->setCurrentWidget(f.Historiques);
  ASSERT_EQ(idsGrille(f).size(), 2);
  const int passage = f.PassageGrid->item(0, 8)->text().toInt();
  // Written straight to the database, so the open grid still lists the passage as Nathan's when
  // Delete is pressed.
  exec(U("update PASSAGE set INDIVIDU = ? where ID = ?"), {Ind::DupontChloe, passage});
  f.PassageGrid->setCurrentCell(0, 0);
  ui.shown.clear();
  QTest::keyClick(f.PassageGrid, Qt::Key_Delete);
  EXPECT_EQ(ui.texts(), QStringList{U("Ce passage n'est pas un passage de DUPONT Nathan : la liste des passages est relue.")});
  EXPECT_EQ(lignes(U("select count(*) from PASSAGE where ID = ?"), {passage}), 1);
  // The list must have been read again: it started with two passages and one now belongs to Chloé,
  // which leaves one.
  EXPECT_EQ(idsGrille(f), idsPassages(Ind::DupontNathan));
  EXPECT_EQ(idsGrille(f).size(), 1);
}

// ---------------------------------------------------------------- copy while editing

struct CasCopie {
  const char* nom;
  QString badgeTape;  // typed over the badge before "Copier l'individu"
  bool copie;
};
void PrintTo(const CasCopie& c, std::ostream* os) { *os << c.nom; }

class CopieEnEditionTest : public ChargementTest, public ::testing::WithParamInterface<CasCopie> {};

TEST_P(CopieEnEditionTest, TheEditIsValidatedFirstOrNothingIsCopied) {
  const CasCopie& c = GetParam();
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  // Counted before the copy so that the result can be checked as one more row, or as no new row
  // when the badge is refused.
  const int avant = lignes(U("select count(*) from INDIVIDU"), {});
  f.NavFrame1->Modifier->click();
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_TRUE(f.ButtonCopier->isEnabled());
  taper(f.Prenom, U("Chloe-Anne"));
  taper(f.BadgeE, c.badgeTape);
  ui.shown.clear();
  // A valid edit leads to the confirmation, answered with Oui; a badge already in use leads to a
  // plain message, closed with OK.
  ui.answers = {c.copie ? MsgButton::Oui : MsgButton::OK};
  // Uses cliquer, not click(), so the badge typed last is written before the copy starts.
  cliquer(f.ButtonCopier);
  if (c.copie) {
    EXPECT_EQ(lignes(U("select count(*) from INDIVIDU"), {}), avant + 1);
    EXPECT_EQ(colonne("PRENOM", Ind::DupontChloe), U("Chloe-Anne")) << "the edit is stored";
    // After a copy the form moves to the new file, so its current id is the copy's.
    const int copie = f.Fiche()->IdCourant();
    EXPECT_NE(copie, Ind::DupontChloe);
    EXPECT_EQ(colonne("PRENOM", copie), U("Chloe-Anne")) << "and copied";
    EXPECT_TRUE(f.BrowseMode);
    EXPECT_FALSE(f.Prenom->isEnabled());
    EXPECT_EQ(lignes(U("select count(*) from LOCK"), {}), 0) << "the source's lock released";
    EXPECT_EQ(ui.lastText(), U("La fiche individuelle a été copiée. La nouvelle fiche va être affichée"));
  } else {
    EXPECT_EQ(ui.texts(), QStringList{U("Badge déjà existant")});
    EXPECT_EQ(lignes(U("select count(*) from INDIVIDU"), {}), avant);
    EXPECT_FALSE(f.BrowseMode) << "the edit goes on";
    EXPECT_EQ(f.Fiche()->IdCourant(), Ind::DupontChloe);
    EXPECT_EQ(f.Prenom->text(), U("Chloe-Anne"));
    // Cancelling ends the edit, and the stored first name must still be the original: the refusal
    // may not have saved half of the changes.
    f.NavFrame1AnnulerClick();
    EXPECT_EQ(colonne("PRENOM", Ind::DupontChloe), U("Chloé"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, CopieEnEditionTest,
                         ::testing::Values(CasCopie{"ValidEdit", U("1003"), true},
                                           CasCopie{"RefusedEdit", U("1001"), false}),  // Léa's badge
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- temporary badge

struct CasBadgeTempo {
  const char* nom;
  const char* parametres;  // SET clause of PARAM_APPLI
  const char* classe;      // the frame's class, empty when none
};
void PrintTo(const CasBadgeTempo& c, std::ostream* os) { *os << c.nom; }

class BadgeTempoFicheTest : public ChargementTest, public ::testing::WithParamInterface<CasBadgeTempo> {};

TEST_P(BadgeTempoFicheTest, PlacedUnderTheBadgeAsTheInstallationSays) {
  const CasBadgeTempo& c = GetParam();
  // Done before opening, because the form is expected to have its badge frame, or none, as soon as
  // it is open.
  exec(U("update PARAM_APPLI set %1").arg(U(c.parametres)));
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  // Lets pending show and layout events run, so the positions and visibility read below are the
  // final ones.
  QApplication::processEvents();
  // An empty class name marks the case without a frame: neither the form's pointer nor a child of
  // that name may exist.
  if (!*c.classe) {
    EXPECT_EQ(f.FrameBadgeTempo1, nullptr);
    EXPECT_EQ(f.findChild<QWidget*>(U("FrameBadgeTempo1")), nullptr);
    return;
  }
  ASSERT_NE(f.FrameBadgeTempo1, nullptr);
  // The frame is held through a general pointer, so its kind is found by casting. If neither cast
  // succeeds, the "?" fails the comparison with the expected name.
  auto* cadre = dynamic_cast<TFrameBadgeTempo*>(f.FrameBadgeTempo1);
  auto* variante = dynamic_cast<TFrameBadgeTempoVabrune*>(f.FrameBadgeTempo1);
  EXPECT_EQ(QLatin1String(cadre ? "TFrameBadgeTempo" : variante ? "TFrameBadgeTempoVabrune" : "?"),
            QLatin1String(c.classe));
  // In the banner, under the badge edit, clear of the first name and inside the banner.
  EXPECT_EQ(f.FrameBadgeTempo1->parentWidget(), f.IdentitePanel);
  EXPECT_TRUE(f.FrameBadgeTempo1->isVisible());
  EXPECT_EQ(f.FrameBadgeTempo1->pos(), QPoint(2, f.BadgeE->y() + 22));
  EXPECT_TRUE(f.IdentitePanel->rect().contains(f.FrameBadgeTempo1->geometry()));
  EXPECT_FALSE(f.FrameBadgeTempo1->geometry().intersects(f.Prenom->geometry()));
  EXPECT_FALSE(f.FrameBadgeTempo1->geometry().intersects(f.LabelPrenom->geometry()));
  EXPECT_FALSE(f.FrameBadgeTempo1->geometry().intersects(f.BadgeE->geometry()));
  // The badge edit, the label and the first name are shifted right to make room. The first name
  // moves from 170 to 210 and narrows from 230 to 190, so its right side stays at 400.
  EXPECT_EQ(f.BadgeE->x(), 8 + 12);
  EXPECT_EQ(f.LabelPrenom->x(), 121 + 40);
  EXPECT_EQ(f.Prenom->geometry(), QRect(170 + 40, 30, 230 - 40, 22));
  EXPECT_TRUE(f.EditDivision2->isVisible()) << "division and regime on the banner";
  if (!cadre) {
    // The number bound to the record, the switch kept hidden, "..." usable while browsing.
    EXPECT_EQ(variante->EditBadgeTempo->text(), U("30001"));
    EXPECT_TRUE(variante->EditBadgeTempo->isVisible());
    EXPECT_FALSE(variante->checkbox->isVisible());
    EXPECT_TRUE(variante->ButtonListeBadge->isEnabled());
    EXPECT_EQ(variante->Fiche(), &f);
    RenderScreenshot(f, U("individuals_fiche_badge_tempo_variante.png"));
    // "...": the dialog for the individual shown; its number goes into the record being edited.
    int demande = 0;
    // Replaces the dialog with a function that notes the individual it is asked about and returns
    // a fixed number. It captures demande by reference, so the variable must outlive the click
    // below.
    variante->EnregistrerBadgeTempo = [&](int individu) {
      demande = individu;
      return 30444;
    };
    f.NavFrame1->Modifier->click();
    variante->ButtonListeBadge->click();
    EXPECT_EQ(demande, Ind::DupontChloe);
    EXPECT_EQ(variante->EditBadgeTempo->text(), U("30444"));
    cliquer(f.NavFrame1->Valider);
    EXPECT_EQ(colonne("BADGE_TEMPO", Ind::DupontChloe), U("30444"));
    return;
  }
  // Chloé's temporary badge, read; typed while editing and stored by "Valider".
  EXPECT_EQ(cadre->EditBadgeTempo->text(), U("30001"));
  EXPECT_TRUE(cadre->CheckBoxActif->isChecked());
  EXPECT_FALSE(cadre->EditBadgeTempo->isEnabled()) << "browsing";
  EXPECT_TRUE(cadre->ButtonListe->isEnabled());
  RenderScreenshot(f, U("individuals_fiche_badge_tempo.png"));
  f.NavFrame1->Modifier->click();
  ASSERT_TRUE(cadre->EditBadgeTempo->isEnabled());
  // The first attempt types a number already used as a badge. Valider must refuse it and leave the
  // edit open, which the second attempt then relies on.
  taper(cadre->EditBadgeTempo, U("1001"));  // Léa's badge
  ui.answers = {MsgButton::OK};
  cliquer(f.NavFrame1->Valider);

  EXPECT_EQ(ui.lastText(), U("Badge temporaire est identique à un badge existant"));
  ASSERT_FALSE(f.BrowseMode);
  taper(cadre->EditBadgeTempo, U("30777"));
  // This click does two things: it makes the edit write 30777, then unticks the box, which was
  // ticked on opening. Hence the 0 expected in BADGE_TEMPO_ACTIF.
  cliquer(cadre->CheckBoxActif);
  cliquer(f.NavFrame1->Valider);
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(colonne("BADGE_TEMPO", Ind::DupontChloe), U("30777"));
  EXPECT_EQ(colonne("BADGE_TEMPO_ACTIF", Ind::DupontChloe), U("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, BadgeTempoFicheTest,
    ::testing::Values(CasBadgeTempo{"Frame", "BADGE_TEMPO_ACTIF = 1, BADGE_TEMPO_VABRUNE = 0", "TFrameBadgeTempo"},
                      CasBadgeTempo{"Variant", "BADGE_TEMPO_ACTIF = 1, BADGE_TEMPO_VABRUNE = 1",
                                    "TFrameBadgeTempoVabrune"},
                      CasBadgeTempo{"NotUsed", "BADGE_TEMPO_ACTIF = 0", ""}),
    [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- next year's registration

TEST_F(ChargementTest, InscriptionAnneeSuivanteIsReadAndStored) {
  // In May after the school year's start: the next year's registrations are open.
  ClockScope mai(DateTime::fromDate(Ecole::Annee + 1, 5, 12));
  // The box reflects a year, not a flag: Annee + 1 in OGIL_ANNEE shows it ticked.
  exec(U("update INDIVIDU set OGIL_ANNEE = ? where ID = ?"), {Ecole::Annee + 1, Ind::DupontChloe});
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  QCheckBox* box = f.CheckboxOGILAnneeSuivante;
  ASSERT_TRUE(box->isVisible());
  EXPECT_TRUE(box->isChecked()) << "registered for next year";
  f.AfficherIndividu(Ind::DupontNathan);
  EXPECT_FALSE(box->isChecked());
  // Ticked for Nathan, unticked for Chloé: each validation stores it.
  f.NavFrame1->Modifier->click();
  box->click();
  f.NavFrame1->Valider->click();
  EXPECT_EQ(colonne("OGIL_ANNEE", Ind::DupontNathan), QString::number(Ecole::Annee + 1));
  EXPECT_TRUE(box->isChecked());
  f.AfficherIndividu(Ind::DupontChloe);
  f.NavFrame1->Modifier->click();
  box->click();
  f.NavFrame1->Valider->click();
  // Unticking writes the current school year back; it does not empty the column.
  EXPECT_EQ(colonne("OGIL_ANNEE", Ind::DupontChloe), QString::number(Ecole::Annee));
  EXPECT_FALSE(box->isChecked());
}

// ---------------------------------------------------------------- regime change

TEST_F(ChargementTest, TheRegimeChangeStripFollowsTheIndividualShown) {
  // Nathan's change of this quarter moved money; Manon's (in the school) did not.
  exec(U("insert into RECONSTATATION (ID, INDIVIDU, TRIMESTRE, ANNEE, REGIME1, JOUR1, REGIME2, JOUR2, MONTANT_TOTAL) "
         "values (500, ?, ?, ?, 2, 20, 3, 50, 12.50)"),
       {Ind::DupontNathan, Ecole::Trimestre, Ecole::Annee});
  TFGestionIndividu& f = ouvrir(Ind::DupontNathan);
  f.InformationTPC->setCurrentWidget(f.Situation);
  // Asks for visibility relative to the form, so the answer does not depend on the form itself
  // being on screen.
  EXPECT_TRUE(f.WarningReconstatation->isVisibleTo(&f));
  EXPECT_EQ(f.WarningReconstatation->text(), U("Changement de régime ce trimestre"));
  RenderScreenshot(f, U("individuals_fiche_changement_regime.png"));
  // Goes through both kinds of absence: a change that moved no money, and no change at all.
  for (int id : {Ind::DurandManon, Ind::DupontChloe}) {
    f.AfficherIndividu(id);
    EXPECT_FALSE(f.WarningReconstatation->isVisibleTo(&f)) << id;
  }
  {
    // On Chloé: no change of hers; the dialog is left as it opened.
    ModalScript script;
    // The reaction is registered before the click, since a modal dialog holds the caller until it
    // is closed. That pending() is 0 afterwards proves the dialog did open.
    script.then("TFReconstatation", [](QWidget* w) { child<QPushButton>(w, "Annuler")->click(); });
    f.ButtonReconstatation->click();
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_FALSE(f.WarningReconstatation->isVisibleTo(&f));
  f.AfficherIndividu(Ind::DupontNathan);
  EXPECT_TRUE(f.WarningReconstatation->isVisibleTo(&f));
}

// A profile that may change the file but not the regime: "Reconstatation"
// (clicked while editing: the edit is stored first) leaves the regime combo
// as the profile has it, in the next edit too.
TEST_F(ChargementTest, TheRegimeComboKeepsTheProfilesRightsAfterARegimeChange) {
  // The profile and the login are in place before the form opens, so the rights are there from its
  // first display.
  exec(U("update PROFIL set FICHE_INDIV = 1111 where ID = 3"));
  login = std::make_unique<TDMLogin>();
  login->VerifierLogin(U("cpe"), U("vie.scolaire"));
  DMLogin = login.get();
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1->Modifier->click();
  ASSERT_FALSE(f.BrowseMode);
  // These two checks set the situation up: the combo is closed to this profile while the button
  // beside it is usable. Without them, the later checks on the combo could pass for another
  // reason.
  ASSERT_FALSE(f.DBLookupRegime->isEnabled());
  ASSERT_TRUE(f.ButtonReconstatation->isEnabled());
  {
    ModalScript script;
    script.then("TFReconstatation", [](QWidget* w) { child<QPushButton>(w, "Annuler")->click(); });
    f.ButtonReconstatation->click();
    EXPECT_EQ(script.pending(), 0) << ui.texts().join(U("|")).toStdString();
  }
  EXPECT_FALSE(f.DBLookupRegime->isEnabled());
  // A second edit is opened because entering edit mode is what enables fields; the combo must stay
  // closed there as well.
  f.NavFrame1->Modifier->click();
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_FALSE(f.DBLookupRegime->isEnabled());
  f.NavFrame1AnnulerClick();
}

// ---------------------------------------------------------------- capitals

TEST_F(ChargementTest, NamesPlacesNationalitiesAndMandatesAreStoredInCapitals) {
  exec(U("update PARAMETRES_GENERAUX set RESPONSABLE_PRELEV2 = 1"));
  // Pairs an edit's object name with its column. The column name also serves as the test text: for
  // LIEU_NAISSANCE, "be-lieu_naissance" is typed and "BE-LIEU_NAISSANCE" expected, so a value
  // stored in the wrong column shows up.
  const std::pair<const char*, const char*> champs[] = {{"Nom", "NOM"},
                                                        {"DBEdit25", "MATRICULE"},
                                                        {"DBEditLieuNaissance", "LIEU_NAISSANCE"},
                                                        {"DBEditNationalite", "NATIONALITE"},
                                                        {"DBEditRUM", "RUM"},
                                                        {"DBEditRUM2", "RUM2"}};
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  f.NavFrame1->Modifier->click();
  ASSERT_FALSE(f.BrowseMode);
  for (const auto& [nom, colonneIndividu] : champs) {
    auto* e = f.findChild<QLineEdit*>(U(nom));
    ASSERT_NE(e, nullptr) << nom;
    // Climbs from the edit to the tab page that contains it and brings that page forward, so the
    // edit can be typed in. An edit outside the tabs ends the climb on null and leaves the current
    // page alone.
    QWidget* page = e->parentWidget();
    while (page && f.InformationTPC->indexOf(page) < 0) page = page->parentWidget();
    if (page) f.InformationTPC->setCurrentWidget(page);
    taper(e, U("be-") + QString::fromLatin1(colonneIndividu).toLower());
    // Capitals are expected as soon as the text is typed, not only once it is stored.
    EXPECT_EQ(e->text(), U("BE-") + U(colonneIndividu)) << nom;
  }
  cliquer(f.NavFrame1->Valider);
  ASSERT_TRUE(f.BrowseMode) << ui.lastText().toStdString();
  for (const auto& [nom, colonneIndividu] : champs)
    EXPECT_EQ(colonne(colonneIndividu, Ind::DupontChloe), U("BE-") + U(colonneIndividu)) << nom;
}

// ---------------------------------------------------------------- Informations, cafeteria, F6

struct CasInformations {
  const char* nom;
  std::vector<const char*> sql;  // run on the school first
  bool pressing;
  bool mail, dossier, passeBadgeOublie;
  const char* ongletCafeteria;
};
void PrintTo(const CasInformations& c, std::ostream* os) { *os << c.nom; }

class InformationsTest : public ChargementTest, public ::testing::WithParamInterface<CasInformations> {};

TEST_P(InformationsTest, FieldsShownWhereTheSchoolHasThem) {
  const CasInformations& c = GetParam();
  // Some of these statements drop a table or a column, so they run before the form opens and reads
  // them.
  for (const char* sql : c.sql) exec(U(sql));
  ModePressing = c.pressing;
  // Called after the SQL, which may have dropped the forgotten-badge table, and before the form
  // opens; TearDown calls it again for the next test.
  TbadgeOubli::Oublier();
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.InformationTPC->setCurrentWidget(f.Informations);
  // Returns whether the field shows, after checking that it has the right label and that both are
  // shown or hidden together. It uses EXPECT because ASSERT cannot be used in a function returning
  // a value; a missing field is reported, then counts as hidden.
  const auto visible = [&](const char* nom, const QString& libelle) {
    QWidget* champ = f.findChild<QWidget*>(U(nom));
    EXPECT_NE(champ, nullptr) << nom;
    if (!champ) return false;
    QWidget* label = nullptr;
    // The label has no name to look for, so it is found through the form layout holding the field;
    // layouts without it give a negative index and are passed over.
    for (QFormLayout* l : f.Informations->findChildren<QFormLayout*>())
      if (l->indexOf(champ) >= 0) label = l->labelForField(champ);
    EXPECT_NE(label, nullptr) << nom;
    if (auto* l = qobject_cast<QLabel*>(label)) EXPECT_EQ(l->text(), libelle);
    EXPECT_EQ(champ->isVisible(), label && label->isVisible()) << nom << ": with its label";
    return champ->isVisible();
  };
  EXPECT_EQ(visible("DBEditMail", U("mail élève")), c.mail);
  EXPECT_EQ(visible("DBEditDossier", U("Num dossier")), c.dossier);
  EXPECT_EQ(visible("DBEditbadgeOubliPass", U("Passe badge oublié")), c.passeBadgeOublie);
  EXPECT_EQ(f.PorteMonnaieTPC->tabText(f.PorteMonnaieTPC->indexOf(f.PageCafeteria)), U(c.ongletCafeteria));
  if (c.passeBadgeOublie) {
    f.NavFrame1->Modifier->click();
    taper(f.findChild<QLineEdit*>(U("DBEditbadgeOubliPass")), U("4321"));
    cliquer(f.NavFrame1->Valider);
    EXPECT_EQ(colonne("BADGE_OUBLI_PASS", Ind::MartinLea), U("4321"));
    RenderScreenshot(f, U("individuals_fiche_informations_badge_oublie.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, InformationsTest,
    ::testing::Values(
        // Older databases without the forgotten-badge table.
        CasInformations{"School", {"drop table BADGE_OUBLI_INDIVIDU"}, false, true, false, false, "Cafétéria"},
        CasInformations{"NumberedFiles",
                        {"drop table BADGE_OUBLI_INDIVIDU", "update INDIVIDU set DOSSIER = 4512 where ID = 7"}, false,
                        true, true, false, "Cafétéria"},
        // New databases have it.
        CasInformations{"ForgottenBadges", {}, false, true, false, true, "Cafétéria"},
        CasInformations{"NoMailColumnAndPressing", {"drop table BADGE_OUBLI_INDIVIDU", "alter table INDIVIDU drop MAIL"},
                        true, false, false, false, "Pressing"}),
    [](const auto& info) { return std::string(info.param.nom); });

// F6 lays the banner out as the program option does.
TEST_F(ChargementTest, F6LaysTheBannerOutWithDivisionAndRegime) {
  // Without the temporary badge frame the banner keeps its unshifted positions, so the label is
  // expected at 121 and not at 161.
  exec(U("update PARAM_APPLI set BADGE_TEMPO_ACTIF = 0"));
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  QApplication::processEvents();
  // The division must be hidden at the start, or its being visible later would prove nothing about
  // F6.
  ASSERT_FALSE(f.EditDivision2->isVisible());
  // The key goes to the focused widget when it lies inside this form, as a real key press would,
  // and otherwise to the form itself.
  const auto f6 = [&f] {
    QWidget* cible = QApplication::focusWidget();
    QTest::keyClick(cible && f.isAncestorOf(cible) ? cible : &f, Qt::Key_F6);
  };
  f6();
  QApplication::processEvents();
  EXPECT_EQ(f.NavFrame1->height(), 72);
  EXPECT_EQ(f.PanelFiltres->height(), 38);
  EXPECT_EQ(f.IdentitePanel->y(), 74);
  EXPECT_EQ(f.IdentitePanel->height(), 60);
  EXPECT_EQ(f.LabelPrenom->pos(), QPoint(121, 34));
  EXPECT_EQ(f.Prenom->x(), f.Nom->x()) << "under the name";
  // The two fields stack inside the 60 pixel banner: the division covers 4 to 26, the regime 30 to
  // 52, leaving 4 pixels between them.
  EXPECT_EQ(f.EditDivision2->geometry(), QRect(530, 4, 173, 22));
  EXPECT_EQ(f.EditRegime2->geometry(), QRect(530, 30, 173, 22));
  EXPECT_TRUE(f.EditDivision2->isVisible());
  EXPECT_EQ(f.EditDivision2->text(), U("TERM C"));
  // Again: the same layout.
  f6();
  EXPECT_EQ(f.Prenom->x(), f.Nom->x());
  EXPECT_EQ(f.IdentitePanel->height(), 60);
}
}  // namespace
