// The services window and the prestations editor on the school, offscreen,
// opened through the window-class registry as the main menu opens them.
#include "access/fenetres_prestations.h"
#include "access/gestion_prestation_form.h"
#include "access/gestion_prestation_test_lignes.h"
#include "access/gestion_service_form.h"
#include "app/session/droits_actions.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/list_frame.h"
#include "app/data/nav_frame.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/valid_sup_form.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "terminals/devices/cafeteria_frame.h"
#include "terminals/devices/extended_grid.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {
using namespace Ecole;

// Each test drives a real window through its own widgets, then reads the database with compte to
// see what was stored, so a check on a widget and a check on a row are independent of each other.
// The registry supplies the windows, prompts holds the answers given in advance and the messages
// shown, and a ModalScript handles the dialogs that run their own event loop. The editor under
// test is kept in prestations, and the services dialog belongs to the test that asked for it.
class FenetresPrestationsTest : public Cdm2Test {
protected:
  // The program's skin, as the client sets it before any window: the pictures show what the user sees.
  SkinProgramme skin;
  // The access service, the photocopier and the common room in use besides
  // the school's restaurant, products and cafeteria.
  void prepare() override {
    // With these three the school has six services in use: 1, 2, 3, 5, 7 and 9. Several tests
    // count on that number, as 5 after one is unticked, 7 after service 8 is switched on and 6
    // when a change is refused, so another service added here changes their figures.
    exec(U("update SERVICE set ACTIF = 1 where ID in (3, 7, 9)"));
    // The statements run one by one in the list's order: the prestation, its opening row, the
    // slots that name that row, then the reader, with the generators last.
    for (const QString& ligne : LignesEtudeDuSoir()) exec(ligne);
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this test the
    // set-up would go on over a school that was not prepared.
    if (HasFatalFailure()) return;
    centraux = creerModulesCentraux();
    // The names must be registered before services() or ouvrir() look them up; TearDown forgets
    // them again, so each test starts from its own registration.
    EnregistrerFenetresPrestations();
  }
  // The order matters: the editor goes first, while the login and the central modules still exist,
  // and DMLogin is cleared before the object it points to is freed. The setting reader is removed
  // too, so that debug mode does not carry over into the next test.
  void TearDown() override {
    prestations.reset();
    DMLogin = nullptr;
    login.reset();
    OublierClassesFenetres();
    SetLecteurReglagePoste(nullptr);
    Cdm2Test::TearDown();
  }
  // The value goes through QVariant::toInt, which gives 0 for a null or for text that is not a
  // number. An expected 0 is therefore firmest on a count(*), which returns a number even when no
  // row matches.
  int compte(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
  TCDMMonnaie& monnaie() { return *CDMMonnaie(); }

  // Builds a new dialog at each call and hands it over to the caller, not yet shown. The cast
  // gives null if the registered factory makes some other class.
  std::unique_ptr<TFGestionService> services() {
    const FabriqueFenetre* f = TrouverClasseFenetre(U("TFGestionService"));
    EXPECT_TRUE(f && f->Genre == GenreFenetre::Dialogue);
    return std::unique_ptr<TFGestionService>(qobject_cast<TFGestionService*>(f->Creer(0, -1)));
  }
  // Creates the editor, shows it and waits until it is exposed, since focus and visibility are
  // checked afterwards. The reference stays valid until the next ouvrir, a reset of prestations or
  // TearDown. A second call builds the new window before the old one is freed, so a test that
  // wants them apart resets prestations first.
  TFGestionPrestation& ouvrir() {
    const FabriqueFenetre* f = TrouverClasseFenetre(U("TFGestionPrestation"));
    EXPECT_TRUE(f && f->Genre == GenreFenetre::Editeur);
    prestations.reset(qobject_cast<TFGestionPrestation*>(f->Creer(0, -1)));
    prestations->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(prestations.get()));
    return *prestations;
  }
  // Moves the editor's own dataset straight to the row, without the navigation buttons, and the
  // page and fields are expected to follow. An ASSERT here leaves the helper alone; the calling
  // test continues.
  void allerA(int id) {
    ASSERT_TRUE(prestations);
    ASSERT_TRUE(prestations->PrestationsCDS.Locate(U("ID"), id)) << id;
  }
  // Setting the index in code does not send activated, which Qt keeps for a choice made by the
  // user, so the signal is emitted by hand after the index is in place.
  void choisirService(TFGestionPrestation& f, int service) {
    const int i = f.ComboService->findData(service);
    ASSERT_GE(i, 0) << service;
    f.ComboService->setCurrentIndex(i);
    emit f.ComboService->activated(i);
  }
  // Selecting everything first makes the typed text replace the old content, and real key events
  // pass through the field's mask and validator, which setText would not exercise in the same way.
  static void taper(QLineEdit* e, const QString& texte) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texte);
  }
  // The readers that could be added, in the combo's order; listes gives those already attached.
  // For the evening study the first holds all the readers of service 3 and the second just
  // "Parking entrée".
  QStringList offerts(TFGestionPrestation& f) {
    QStringList out;
    for (int i = 0; i < f.CadreList1->ComboBox1->count(); ++i) out << f.CadreList1->ComboBox1->itemText(i);
    return out;
  }
  // The readers of a service, in the order of the reader combo's query.
  QStringList lecteursDuService(int service) {
    // scalar brings back a single value, so the names are joined with '|' in the query and split
    // here, which requires that no name contains that character. Skipping empty parts makes a
    // service without readers give an empty list, not a list of one empty name.
    return scalar(U("select list(DESIGNATION, '|') from (select DESIGNATION from LECTEUR where SERVICE = ?)"), {service})
        .toString()
        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
  }
  QStringList listes(TFGestionPrestation& f) {
    QStringList out;
    for (int i = 0; i < f.CadreList1->listBox1->count(); ++i) out << f.CadreList1->listBox1->item(i)->text();
    return out;
  }
  // Replaces the source of the workstation's settings: General/debug reads "1" when oui is true,
  // and any other key reads as a null string. The flag is captured by value because the function
  // is called long after this method has returned.
  void debug(bool oui) {
    SetLecteurReglagePoste([oui](const QString& s, const QString& k) {
      return oui && s == U("General") && k == U("debug") ? U("1") : QString();
    });
  }

  // Puts a real login behind DMLogin, from which the windows take the user's rights. The result of
  // the check is not tested here, so the callers assert the right they depend on before they open
  // a window.
  void connecter(const char* utilisateur, const char* motPasse) {
    login = std::make_unique<TDMLogin>();
    login->VerifierLogin(utilisateur, motPasse);
    DMLogin = login.get();
  }

  // TearDown releases these two explicitly. Left to the destructors, members go in reverse order
  // of declaration, and the login would be freed before the window.
  std::unique_ptr<TFGestionPrestation> prestations;
  std::unique_ptr<TDMLogin> login;
};

// ---------------------------------------------------------------- services

TEST_F(FenetresPrestationsTest, ServicesUntickedAndValidatedAreWrittenAndNoLongerInUse) {
  // Checked first, so that the opposite answer after "Valider" proves a change and not a service
  // that was never in use.
  ASSERT_TRUE(monnaie().IsServiceUtilise(5));
  auto d = services();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  EXPECT_EQ(d->windowTitle(), U("Services"));
  // One tick box for each row of SERVICE, whether it is in use or not.
  ASSERT_EQ(d->CasesActif.size(), compte(U("select count(*) from SERVICE")));
  EXPECT_TRUE(d->labelOneService->text().isEmpty());
  int cafeteria = -1;
  for (int i = 0; i < d->Designations.size(); ++i)
    if (d->Designations[i]->text() == U("Cafétéria")) cafeteria = i;
  // The designations and the tick boxes share their indexes, so the position found by name is used
  // on CasesActif; -1 must stop the test before that.
  ASSERT_GE(cafeteria, 0);
  EXPECT_TRUE(d->CasesActif[cafeteria]->isChecked());
  ASSERT_TRUE(SaveScreenshot(*d, U("gestion_service.png")));

  d->CasesActif[cafeteria]->click();
  d->Valider->click();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(compte(U("select ACTIF from SERVICE where ID = 5")), 0);
  // Six in use less the cafeteria leaves five.
  EXPECT_EQ(compte(U("select count(*) from SERVICE where ACTIF = 1")), 5) << "only the one unticked changed";
  EXPECT_FALSE(monnaie().IsServiceUtilise(5)) << "the services in use are read again";
  EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join(U("|")).toStdString();
}

TEST_F(FenetresPrestationsTest, AnnulerWritesNothingYetTheServicesAreReadAgain) {
  auto d = services();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  // Every tick is inverted, those in use and those not, so a single one written by mistake would
  // upset the counts below.
  for (QCheckBox* c : d->CasesActif) c->click();
  // Another workstation switched the drinks on meanwhile: the close reads it.
  exec(U("update SERVICE set ACTIF = 1 where ID = 8"));
  // The row already says 1 while the answer is still no: IsServiceUtilise works from what was read
  // earlier, and it takes the window's closing to refresh it.
  ASSERT_FALSE(monnaie().IsServiceUtilise(8));
  d->Annuler->click();
  EXPECT_FALSE(d->isVisible());
  // The two counts work together: seven among the listed numbers shows that each of them is in
  // use, and seven in all shows that no other service is.
  EXPECT_EQ(compte(U("select count(*) from SERVICE where ACTIF = 1 and ID in (1, 2, 3, 5, 7, 8, 9)")), 7);
  EXPECT_EQ(compte(U("select count(*) from SERVICE where ACTIF = 1")), 7);
  EXPECT_TRUE(monnaie().IsServiceUtilise(8));

  // Closed by its title bar alike.
  exec(U("update SERVICE set ACTIF = 0 where ID = 8"));
  // The same dialog is shown a second time, and close() takes the title bar's path instead of the
  // "Annuler" button's.
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  d->close();
  EXPECT_FALSE(monnaie().IsServiceUtilise(8));
}

TEST_F(FenetresPrestationsTest, TheSingleServiceFinanceIsSaidNotChanged) {
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  auto d = services();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  EXPECT_EQ(d->labelOneService->text(), U("La gestion financière sur service unique est activée"));
  EXPECT_TRUE(d->CheckBoxOneService->isChecked());
  // The box reflects the parameter but stays hidden, so the label is what tells the user, and
  // "Valider" must leave the stored 1 as it is.
  EXPECT_FALSE(d->CheckBoxOneService->isVisible());
  ASSERT_TRUE(SaveScreenshot(*d, U("gestion_service_service_unique.png")));
  d->Valider->click();
  EXPECT_EQ(compte(U("select FINANCE_ONE_SERVICE from PARAMETRES_GENERAUX")), 1);
}

// The change goes through the services window and not through SQL, so the test covers the whole
// path: tick, stored row, services read again, then the combo and the list of an editor opened
// later.
TEST_F(FenetresPrestationsTest, AServiceSwitchedOffLeavesThePrestationsWindowOpenedAfterwards) {
  auto d = services();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  for (int i = 0; i < d->Designations.size(); ++i)
    if (d->Designations[i]->text() == U("Accès")) d->CasesActif[i]->click();
  d->Valider->click();
  ASSERT_EQ(compte(U("select ACTIF from SERVICE where ID = 3")), 0);

  TFGestionPrestation& f = ouvrir();
  // findData gives -1 when no entry carries the value. The evening study belongs to service 3 and
  // goes with it, while the lunch, of service 1, remains.
  EXPECT_EQ(f.ComboService->findData(3), -1);
  EXPECT_FALSE(f.PrestationsCDS.Locate(U("ID"), Prestations::Etude));
  EXPECT_TRUE(f.PrestationsCDS.Locate(U("ID"), Prestation::Dejeuner));
}

// The program's prestation list feeds other windows' choices and lookups:
// the editor opened and browsed leaves its query, its filter, its rows and
// its current row as they were, and browses every prestation of the
// services in use in a list of its own.
TEST_F(FenetresPrestationsTest, TheEditorBrowsesItsOwnListAndLeavesTheProgramsAlone) {
  TZylClientDataSet& centrale = cdm()->PrestationCDS;
  // A filter, a known query and a current row chosen on purpose give the program's list a state
  // that any interference would disturb.
  centrale.SetFilter(U("SERVICE = 1"));
  centrale.SetFiltered(true);
  const QString texte = centrale.CommandText();
  QList<int> lignes;
  for (centrale.First(); !centrale.Eof(); centrale.Next()) lignes << centrale.FieldByName(U("ID")).AsInteger();
  // The loop above leaves the cursor past the last row, so the current row is set after it.
  ASSERT_TRUE(centrale.Locate(U("ID"), Prestation::Diner));

  TFGestionPrestation& f = ouvrir();
  f.NavFrame1->Premier->click();
  f.NavFrame1->Suivant->click();
  f.NavFrame1->Dernier->click();
  // The last row by designation is worked out over all the services in use; an editor browsing the
  // filtered list would stop at the last prestation of service 1.
  EXPECT_EQ(f.DBEdit1->text(),
            scalar(U("select first 1 DESIGNATION from PRESTATION where SERVICE in ") +
                   monnaie().GetTousServicesUtilisesSQL() + U(" order by DESIGNATION desc"))
                .toString())
      << "the editor's list is not the program's filtered one";

  EXPECT_EQ(centrale.CommandText(), texte);
  EXPECT_TRUE(centrale.Filtered());
  EXPECT_EQ(centrale.Filter(), U("SERVICE = 1"));
  // Read before the loop below, which moves the cursor itself.
  EXPECT_EQ(centrale.FieldByName(U("ID")).AsInteger(), Prestation::Diner);
  QList<int> apres;
  for (centrale.First(); !centrale.Eof(); centrale.Next()) apres << centrale.FieldByName(U("ID")).AsInteger();
  EXPECT_EQ(apres, lignes);
}

// ---------------------------------------------------------------- prestations: pages and readers

TEST_F(FenetresPrestationsTest, EachServiceShowsItsPageAndOffersItsReaders) {
  TFGestionPrestation& f = ouvrir();
  EXPECT_EQ(f.windowTitle(), U("Prestations"));
  EXPECT_EQ(f.HelpContext, 8);
  EXPECT_TRUE(f.NavFrame1->Ajouter->isVisible());
  // The services a prestation may have, among those in use.
  QStringList offertsService;
  for (int i = 0; i < f.ComboService->count(); ++i) offertsService << f.ComboService->itemData(i).toString();
  // Service 2 is in use as well but is not one a prestation may have, and 8 is missing because it
  // is switched off.
  EXPECT_EQ(offertsService, (QStringList{U("1"), U("3"), U("5"), U("7"), U("9")}));

  allerA(Prestation::Dejeuner);
  EXPECT_EQ(f.DBEdit1->text(), U("Déjeuner"));
  // The page follows the service: the restaurant's 1 shows page 1, access (3) page 2, the
  // cafeteria (5) and service 9 share page 3, and the photocopier has page 4.
  EXPECT_EQ(f.Notebook1->currentIndex(), 1);
  EXPECT_TRUE(f.CheckRemise->isChecked());
  EXPECT_EQ(f.Hdeb[0]->displayText(), U("11:00"));
  EXPECT_EQ(f.Hfin[0]->displayText(), U("14:00"));
  // A masked field still displays its separator when blank, so comparing with an empty string
  // would fail.
  EXPECT_TRUE(GestionPrestation::HeureVideTexte(f.Hdeb[1]->displayText())) << "the second slot is blank";
  EXPECT_EQ(listes(f), (QStringList{U("Self entrée"), U("Self sortie")}));
  EXPECT_EQ(offerts(f), lecteursDuService(1));
  // While browsing, the opening hours and the designation are disabled; the test that adds a
  // prestation checks that they become enabled.
  EXPECT_FALSE(f.GroupBoxAcces->isEnabled());
  EXPECT_FALSE(f.DBEdit1->isEnabled());
  EXPECT_FALSE(f.ButtonShowClavierCafet->isVisible());
  ASSERT_TRUE(SaveScreenshot(f, U("gestion_prestation_restauration.png")));

  allerA(Prestations::Etude);
  EXPECT_EQ(f.DBEdit1->text(), U("ÉTUDE DU SOIR"));
  EXPECT_EQ(f.Notebook1->currentIndex(), 2);
  EXPECT_EQ(f.EditNbPlaceAcces->text(), U("40"));
  EXPECT_EQ(f.EditNbReservationAcces->text(), U("12"));
  EXPECT_TRUE(f.CheckControleParite->isChecked());
  EXPECT_TRUE(f.CheckArchivage->isChecked());
  // The days count from Monday at 0, so 2 is Wednesday, stored as 0 in the study's opening row.
  EXPECT_FALSE(f.CheckJours[2]->isChecked());
  // The stored slots start at 07:30, 12:00, 17:00 and 19:00; index 2 shows the third, and the
  // fourth has no field.
  EXPECT_EQ(f.Hdeb[2]->displayText(), U("17:00")) << "three of its four slots";
  EXPECT_EQ(listes(f), QStringList{U("Parking entrée")});
  EXPECT_EQ(offerts(f), lecteursDuService(3));
  EXPECT_TRUE(offerts(f).contains(U("Parking sortie")));
  ASSERT_TRUE(SaveScreenshot(f, U("gestion_prestation_acces.png")));

  allerA(Prestation::Cafeteria);
  EXPECT_EQ(f.Notebook1->currentIndex(), 3);
  EXPECT_TRUE(f.ButtonShowClavierCafet->isVisible());
  EXPECT_TRUE(f.ButtonShowClavierCafet->isEnabled()) << "the keyboard can be looked at while browsing";
  EXPECT_EQ(f.CafeteriaFrame1->Grille()->Cells(1, 1), U("Café"));
  EXPECT_EQ(offerts(f), lecteursDuService(5));
  ASSERT_TRUE(SaveScreenshot(f, U("gestion_prestation_cafeteria.png")));

  allerA(FinanceAcces::Photocopieur);
  EXPECT_EQ(f.Notebook1->currentIndex(), 4);
  EXPECT_FALSE(f.ButtonShowClavierCafet->isVisible());
  EXPECT_TRUE(offerts(f).isEmpty());
  ASSERT_TRUE(SaveScreenshot(f, U("gestion_prestation_photocopieur.png")));

  // A service chosen while editing brings its page and its readers.
  allerA(Prestation::Diner);
  // The service is changed on a dinner being edited and then cancelled: the page goes from 1 to 2,
  // then 3, and back to 1, and the row's service is still 1 at the end of the test.
  f.NavFrame1->Modifier->click();
  choisirService(f, 3);
  EXPECT_EQ(f.Notebook1->currentIndex(), 2);
  EXPECT_EQ(offerts(f), lecteursDuService(3));
  choisirService(f, 9);
  EXPECT_EQ(f.Notebook1->currentIndex(), 3);
  EXPECT_TRUE(f.ButtonShowClavierCafet->isVisible());
  f.NavFrame1->Annuler->click();
  EXPECT_EQ(f.Notebook1->currentIndex(), 1);

  // "..." opens the readers' window, not built yet: it says so, and the
  // readers offered are read again for the prestation's service.
  {
    QString texte;
    // The handler is queued before the click, because the click does not return until the dialog
    // is closed. No pending step afterwards proves that the dialog did open.
    ModalScript script;
    script.then("QDialog", [&texte](QWidget* w) {
      texte = w->findChild<QLabel*>() ? w->findChild<QLabel*>()->text() : QString();
      static_cast<QDialog*>(w)->accept();
    });
    f.CadreList1->Button1->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(texte, TexteFenetreAttente());
  }
  EXPECT_EQ(offerts(f), lecteursDuService(1));
  EXPECT_EQ(compte(U("select SERVICE from PRESTATION where ID = ?"), {Prestation::Diner}), 1);
}

// The articles of a cafeteria prestation are looked at while browsing and
// changed only while it is edited: typed in browse they would show changed
// and be lost without a word.
TEST_F(FenetresPrestationsTest, TheCafeteriaArticlesChangeOnlyWhileThePrestationIsEdited) {
  TFGestionPrestation& f = ouvrir();
  allerA(Prestation::Cafeteria);
  // Looked up by its object name, since the frame's inner fields are reached as children here; the
  // assertion stops the test before a null pointer is used.
  auto* designation = f.CafeteriaFrame1->findChild<QLineEdit*>(U("ID_CAFETERIAARTICLEDESIGNATION"));
  ASSERT_NE(designation, nullptr);
  TExtendedGrid* grille = f.CafeteriaFrame1->Grille();
  grille->setFocus();
  // Column first, then row: (0, 2) selects the line whose name is read below as Cells(1, 2).
  grille->SetCurrentCell(0, 2);
  EXPECT_EQ(designation->text(), U("Eau minérale")) << "the rows can be looked at";
  EXPECT_FALSE(designation->isEnabled());
  // The grid has the focus, so the key really reaches it and the unchanged cell shows a refusal,
  // not a lost key.
  QTest::keyClick(grille, Qt::Key_Delete);
  EXPECT_EQ(grille->Cells(1, 2), U("Eau minérale")) << "Delete removes nothing while browsing";

  f.NavFrame1->Modifier->click();
  grille->SetCurrentCell(0, 1);
  EXPECT_TRUE(designation->isEnabled());
  f.NavFrame1->Annuler->click();
  EXPECT_FALSE(designation->isEnabled());
}

// ---------------------------------------------------------------- add, modify, check

TEST_F(FenetresPrestationsTest, AjouterStartsARestaurantPrestationOpenEveryDayAndValiderStoresIt) {
  TFGestionPrestation& f = ouvrir();
  f.NavFrame1->Ajouter->click();
  // Etat is 1 while a prestation is being added and 0 once it is stored; a refused check leaves it
  // at 1, so the user can correct the entry.
  EXPECT_EQ(f.NavFrame1->Etat, 1);
  EXPECT_EQ(f.ServiceChoisi(), 1);
  EXPECT_EQ(f.Notebook1->currentIndex(), 1);
  EXPECT_FALSE(f.CheckRemise->isChecked());
  for (QCheckBox* j : f.CheckJours) EXPECT_TRUE(j->isChecked());
  // The mask's colon and blanks are removed before the test for emptiness.
  for (QLineEdit* h : f.Hdeb) EXPECT_TRUE(h->text().remove(QLatin1Char(':')).trimmed().isEmpty());
  EXPECT_TRUE(listes(f).isEmpty());
  EXPECT_TRUE(f.GroupBoxAcces->isEnabled());
  EXPECT_TRUE(f.DBEdit1->isEnabled());
  EXPECT_TRUE(f.Hdeb[0]->isEnabled());
  EXPECT_TRUE(f.CadreList1->ComboBox1->isEnabled());

  // A slot with a start only: the message, the focus on its end, nothing written.
  taper(f.DBEdit1, U("PETIT DÉJEUNER"));
  // Four digits are enough, as the mask supplies the colon: 0730 is stored as 07:30:00, which the
  // query further down finds.
  taper(f.Hdeb[0], U("0730"));
  const int avant = compte(U("select count(*) from PRESTATION"));
  f.NavFrame1->Valider->click();
  EXPECT_EQ(prompts.lastText(), U("Heure incorrecte"));
  EXPECT_EQ(QApplication::focusWidget(), f.Hfin[0]);
  EXPECT_EQ(f.NavFrame1->Etat, 1);
  EXPECT_EQ(compte(U("select count(*) from PRESTATION")), avant);

  taper(f.Hfin[0], U("0830"));
  f.CadreList1->ComboBox1->setCurrentIndex(0);
  // Called directly in place of a click; it attaches the reader selected in the combo, here the
  // first one offered.
  f.CadreList1->AjoutBtnClick();
  ASSERT_TRUE(SaveScreenshot(f, U("gestion_prestation_ajout.png")));
  f.NavFrame1->Valider->click();
  EXPECT_EQ(f.NavFrame1->Etat, 0);
  const int id = compte(U("select ID from PRESTATION where DESIGNATION = 'PETIT DÉJEUNER'"));
  ASSERT_GT(id, 0);
  EXPECT_EQ(compte(U("select SERVICE from PRESTATION where ID = ?"), {id}), 1);
  // The slot is tied to the prestation through its ACCES row, by REGROUPEMENT 1 and VALEUR equal
  // to the prestation's ID. The cast drops the date stored with each hour, so that the time alone
  // is compared.
  EXPECT_EQ(compte(U("select count(*) from HEURE_ACCES h join ACCES a on a.ID = h.ACCES where a.REGROUPEMENT = 1 "
                     "and a.VALEUR = ? and cast(h.HEURE_DEBUT as time) = '07:30:00'"),
                   {id}),
            1);
  EXPECT_EQ(compte(U("select count(*) from PRESTATION_LECTEUR where PRESTATION = ?"), {id}), 1);
  EXPECT_EQ(f.DBEdit1->text(), U("PETIT DÉJEUNER")) << "the new prestation stays shown";
  EXPECT_EQ(f.NavFrame1->DBLookupComboBox1->Text(), U("PETIT DÉJEUNER"));
}

// The designation is typed in capitals and is unique whatever its case:
// "déjeuner" is the "Déjeuner" already stored.
TEST_F(FenetresPrestationsTest, TheDesignationIsUpperCaseAndUniqueWhateverItsCase) {
  TFGestionPrestation& f = ouvrir();
  f.NavFrame1->Ajouter->click();
  ASSERT_EQ(f.NavFrame1->Etat, 1);
  // Typed key by key, accents included, as from the keyboard.
  const auto frapper = [&](const QString& texte) {
    f.DBEdit1->setFocus();
    f.DBEdit1->selectAll();
    // The character travels as the event's text, with no key code needed, which lets "é" arrive in
    // lower case and the field do the conversion itself.
    for (const QChar c : texte) QTest::sendKeyEvent(QTest::Click, f.DBEdit1, Qt::Key_unknown, QString(c), Qt::NoModifier);
  };
  frapper(U("déjeuner"));
  EXPECT_EQ(f.DBEdit1->text(), U("DÉJEUNER"));
  const int avant = compte(U("select count(*) from PRESTATION"));
  f.NavFrame1->Valider->click();
  EXPECT_EQ(prompts.lastText(), U("Désignation déjà existante"));
  EXPECT_EQ(f.NavFrame1->Etat, 1);
  EXPECT_EQ(compte(U("select count(*) from PRESTATION")), avant);
  // The refusal left the editor adding, so a free name typed over the first is enough to save
  // without starting again.
  frapper(U("veillée"));
  EXPECT_EQ(f.DBEdit1->text(), U("VEILLÉE"));
  f.NavFrame1->Valider->click();
  EXPECT_EQ(f.NavFrame1->Etat, 0) << prompts.lastText().toStdString();
  EXPECT_EQ(compte(U("select count(*) from PRESTATION where DESIGNATION = 'VEILLÉE'")), 1);
}

// A trigger that raises an exception whenever a slot is deleted makes the database itself refuse
// in the middle of a save. The test then checks that nothing of the attempt remains, either in the
// tables or on the screen.
TEST_F(FenetresPrestationsTest, ARefusedSaveShowsTheErrorAndLeavesThePrestationAsStored) {
  exec(U("create exception E_TEST_REFUS 'tranches refusées'"));
  exec(U("create trigger T_TEST_REFUS for HEURE_ACCES active before delete position 0 as "
         "begin exception E_TEST_REFUS; end"));
  TFGestionPrestation& f = ouvrir();
  allerA(Prestations::Etude);
  f.NavFrame1->Modifier->click();
  // Blanking both ends of the three visible slots is a valid entry, unlike a start without an end,
  // so the save gets as far as deleting rows and meets the trigger.
  for (int i = 0; i < 3; ++i) {
    f.Hdeb[std::size_t(i)]->clear();
    f.Hfin[std::size_t(i)]->clear();
  }
  // The designation lives in another table than the slots, so finding the old one again shows that
  // the change did not survive on its own.
  taper(f.DBEdit1, U("AUTRE"));
  f.NavFrame1->Valider->click();
  EXPECT_TRUE(prompts.lastText().contains(U("tranches refusées"))) << prompts.lastText().toStdString();
  EXPECT_EQ(f.NavFrame1->Etat, 0);
  EXPECT_EQ(f.DBEdit1->text(), U("ÉTUDE DU SOIR"));
  EXPECT_EQ(f.Hdeb[0]->displayText(), U("07:30"));
  // All four slots are still there, including the one the editor does not show.
  EXPECT_EQ(compte(U("select count(*) from HEURE_ACCES where ACCES = ?"), {Prestations::OuvertureEtude}), 4);
}

TEST_F(FenetresPrestationsTest, WithoutTheGeneralParametersRightNothingCanBeChanged) {
  connecter(User::Cpe, "vie.scolaire");
  // Makes sure that the missing right is what the test observes, and not a user who has it after
  // all.
  ASSERT_FALSE(DMLogin->GetDroitFonction(4));
  TFGestionPrestation& f = ouvrir();
  for (TBoutonNav* b : {f.NavFrame1->Ajouter, f.NavFrame1->Modifier, f.NavFrame1->Valider, f.NavFrame1->Annuler,
                        f.NavFrame1->Supprimer}) {
    // Each button is checked twice: it refuses the action, and it takes no visible room in the
    // bar.
    EXPECT_TRUE(b->Refuse()) << b->text().toStdString();
    EXPECT_FALSE(b->isVisible() && b->width() > 0) << b->text().toStdString();
  }
  EXPECT_TRUE(f.NavFrame1->Suivant->isVisible()) << "the prestations can still be looked at";
  // The window opened under the first user is closed before the login is replaced; the next one is
  // built under the new rights.
  prestations.reset();

  connecter(User::Admin, "admin");
  TFGestionPrestation& g = ouvrir();
  EXPECT_FALSE(g.NavFrame1->Ajouter->Refuse());
  EXPECT_TRUE(g.NavFrame1->Ajouter->isVisible());
}

// The services in use are the parameters' too: without function 4 the ticks
// and "Valider" are disabled, and "Valider" refused (a key, a script).
TEST_F(FenetresPrestationsTest, WithoutTheGeneralParametersRightNoServiceIsSwitched) {
  connecter(User::Cpe, "vie.scolaire");
  ASSERT_FALSE(DMLogin->GetDroitFonction(4));
  auto d = services();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  EXPECT_FALSE(d->Valider->isEnabled());
  ASSERT_FALSE(d->CasesActif.isEmpty());
  for (QCheckBox* c : d->CasesActif) EXPECT_FALSE(c->isEnabled());
  // click() does nothing on a disabled button, so the widgets are enabled by force to reach the
  // check made when "Valider" runs.
  d->CasesActif.first()->setEnabled(true);
  d->CasesActif.first()->click();
  d->Valider->setEnabled(true);
  d->Valider->click();
  EXPECT_EQ(prompts.lastText(), MessageFonctionRefusee(FonctionParametres));
  // The six services in use are untouched although a tick was changed.
  EXPECT_EQ(compte(U("select count(*) from SERVICE where ACTIF = 1")), 6);
}

// ---------------------------------------------------------------- deletion

TEST_F(FenetresPrestationsTest, DeletionAsksThenWantsOUIAndDeletesAll) {
  TFGestionPrestation& f = ouvrir();
  allerA(Prestations::Etude);

  // "Non": nothing.
  prompts.answers.push_back(MsgButton::Non);
  f.NavFrame1->Supprimer->click();
  EXPECT_EQ(prompts.lastText(), U("Confirmation de la suppression de la prestation ÉTUDE DU SOIR ?"));
  EXPECT_EQ(compte(U("select count(*) from PRESTATION where ID = ?"), {Prestations::Etude}), 1);

  // OUI not typed: cancelled, said for 650 ms.
  prompts.answers.push_back(MsgButton::Oui);
  {
    // After "Oui" a second window asks for the word OUI; leaving it by "Annuler" must keep the
    // prestation even though the first question was accepted.
    ModalScript script;
    script.then("TFormValidSup", [](QWidget* w) {
      auto* v = static_cast<TFormValidSup*>(w);
      EXPECT_TRUE(v->SkinLabel1->text().startsWith(U("Attention, tous les tarifs des régimes")));
      v->Annuler->click();
    });
    f.NavFrame1->Supprimer->click();
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_EQ(prompts.shown.last().text, U("La suppresion est annulée"));
  EXPECT_EQ(prompts.shown.last().timeoutMs, 650);
  EXPECT_EQ(compte(U("select count(*) from PRESTATION where ID = ?"), {Prestations::Etude}), 1);

  prompts.answers.push_back(MsgButton::Oui);
  {
    ModalScript script;
    script.then("TFormValidSup", [](QWidget* w) {
      auto* v = static_cast<TFormValidSup*>(w);
      v->EditOUI->setText(U("OUI"));
      v->Valider->click();
    });
    f.NavFrame1->Supprimer->click();
    EXPECT_EQ(script.pending(), 0);
  }
  // The rows that depend on the prestation must go with it: its opening, the four slots and the
  // reader's link.
  EXPECT_EQ(compte(U("select count(*) from PRESTATION where ID = ?"), {Prestations::Etude}), 0);
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = ?"), {Prestations::OuvertureEtude}), 0);
  EXPECT_EQ(compte(U("select count(*) from HEURE_ACCES where ACCES = ?"), {Prestations::OuvertureEtude}), 0);
  EXPECT_EQ(compte(U("select count(*) from PRESTATION_LECTEUR where PRESTATION = ?"), {Prestations::Etude}), 0);
  // Two lists are checked because the editor browses its own: both have to lose the row.
  EXPECT_FALSE(f.PrestationsCDS.Locate(U("ID"), Prestations::Etude));
  EXPECT_FALSE(cdm()->PrestationCDS.Locate(U("ID"), Prestations::Etude)) << "the program's list is read again";
  EXPECT_EQ(f.NavFrame1->Etat, 0);
}

// Debug mode is set before the window opens. The list of questions must hold exactly the
// confirmation, and no ModalScript is prepared because the window asking for OUI is not expected.
TEST_F(FenetresPrestationsTest, InDebugModeDeletionAsksOnlyTheQuestion) {
  debug(true);
  TFGestionPrestation& f = ouvrir();
  allerA(FinanceAcces::Photocopieur);
  prompts.answers.push_back(MsgButton::Oui);
  f.NavFrame1->Supprimer->click();
  EXPECT_EQ(prompts.questions(), QStringList{U("Confirmation de la suppression de la prestation Photocopieur ?")});
  EXPECT_EQ(compte(U("select count(*) from PRESTATION where ID = ?"), {FinanceAcces::Photocopieur}), 0);
  // The photocopier has rows the evening study does not, in PHOTOCOPIEUR_INDIV and TARIF, so this
  // deletion covers those tables too.
  EXPECT_EQ(compte(U("select count(*) from PHOTOCOPIEUR_INDIV where PRESTATION = ?"), {FinanceAcces::Photocopieur}),
            0);
  EXPECT_EQ(compte(U("select count(*) from TARIF where PRESTATION = ?"), {FinanceAcces::Photocopieur}), 0);
}

}  // namespace
