// The passages' windows on the school's copy, under the program's skin: the
// manual passage window in its states, the passage list and its search, the
// multi-date list, the VAT rates, the meal-credit alarm and the holiday plan.
// Each picture is saved in <build>/screenshots.
#include "foundation/common/pourcentages_saisis_cas.h"
#include "access/decision_test_support.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm_test_support.h"
#include "finance/cdm_monnaie.h"
#include "access/planning_acces_frame.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/photos/frame_photo_display.h"
#include "individuals/photos/photos_test_support.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/wait.h"
#include "terminals/passages/editeurs_passages_forms.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "terminals/passages/passage_manuel_form.h"
#include "terminals/passages/recherche_passage_form.h"
#include <QtTest/QTest>
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

namespace FA = Ecole::FinanceAcces;

// The fixture under the window tests. It fills contexte with the inherited datasets, the balance
// engine and two callbacks, and fenetre() hands that context to a window. A test then types in the
// window's edits and compares what they show with Regles(), the window's entry and rules, and with
// the rows in the database.
class PassagesFormsTest : public DecisionTest {
protected:
  void SetUp() override {
    // The inherited set-up comes first: the statements and the dataset addresses below rest on
    // what it prepares.
    DecisionTest::SetUp();
    // The reservations and the common room in use; BLANC Hugo's tickets paid ahead.
    exec(U("update SERVICE set ACTIF = 1 where ID in (4, 9)"));
    // In SQL a null plus 100 is null, so without coalesce a wallet that has no earlier balance
    // would stay without money. The 100 is added to what is there, not put in its place.
    exec(U("update PORTE_MONNAIE set SOLDE_ANTERIEUR = coalesce(SOLDE_ANTERIEUR, 0) + 100 where ID = ?"),
         {FA::TicketBlanc});
    // The context receives addresses of fixture members. That holds because the windows are locals
    // of the test bodies and are destroyed before the fixture.
    contexte.CalculSoldes = &calcul;
    contexte.DataSet = &q;
    contexte.DataSetAux = &aux;
    contexte.PassageDataSet = &passages;
    // The deletion runs in the transaction active on sql at the time of the call, so one must be
    // open then. Nothing is committed here.
    contexte.SupprimerPassage = [this](int id) {
      executeSql(*sql.ActiveTransaction(), U("delete from PASSAGE where ID = ?"), {id});
    };
    // The wallet's label is the same text whatever the four numbers are, so these tests do not
    // depend on how a label is looked up.
    contexte.LibellePorteMonnaie = [](int, int, int, int) { return U("Restauration"); };
  }
  // Gives a window that is already on screen, since isVisible() is false for a child of a hidden
  // window. The wait is an EXPECT and not an ASSERT because a fatal assertion can stand only in a
  // function returning void. Set contexte before calling this, as the window is built from it.
  std::unique_ptr<TFPassageManuel> fenetre(int id = -1) {
    std::unique_ptr<TFPassageManuel> f(TFrmModele::CreateAvecId<TFPassageManuel>(0, id, contexte));
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    return f;
  }
  // BLANC Hugo's lunch of Tuesday 18 March 2025 typed in the window.
  void dejeuner(TFPassageManuel& f) {
    f.AjouterClick();
    f.EditJour->setDate(QDate(2025, 3, 18));
    f.DBHeure->setText(U("12:00"));
    f.DBLNom->setCurrentIndex(f.DBLNom->findData(FA::BlancHugo));
    // Qt emits activated for a user's choice, not for setCurrentIndex, so the signal is sent by
    // hand to run what a real choice would. The same pair of lines comes back wherever a list is
    // used. findData gives -1 for an absent value, which leaves the list without a choice.
    emit f.DBLNom->activated(f.DBLNom->currentIndex());
    f.DBLPrestation->setCurrentIndex(f.DBLPrestation->findData(Ecole::Prestation::Dejeuner));
    emit f.DBLPrestation->activated(f.DBLPrestation->currentIndex());
  }

  RecordingUserInteraction ui;
  SkinProgramme skin;
  // Declared before contexte, which holds its address, and so destroyed after it.
  TCalculSoldes calcul;
  TContextePassageManuel contexte;
};

TEST_F(PassagesFormsTest, TheLunchIsCheckedThenRecordedAndBrowsed) {
  auto f = fenetre();
  dejeuner(*f);
  EXPECT_EQ(f->EditSolde->text(), f->Regles().SoldeTexte);
  // The comparison above would also pass with two empty texts; this line rules that out.
  EXPECT_FALSE(f->EditSolde->text().isEmpty());
  QTest::mouseClick(f->BtnCheckAcces, Qt::LeftButton);
  EXPECT_EQ(f->EditMessageControle->text(), f->Regles().MessageControle);
  // A check does not end the entry: the window stays in edition, with "Valider" open and "Ajouter"
  // closed until the passage is recorded or given up.
  EXPECT_TRUE(f->Regles().Edition);
  EXPECT_TRUE(f->BtnValider->isEnabled());
  EXPECT_FALSE(f->BtnAjouter->isEnabled());
  ASSERT_TRUE(SaveScreenshot(*f, U("passage_manuel_service1.png")));
  // Counted after the check, so that the one row more can come from "Valider" alone.
  const int avant = passagesEcrits();
  QTest::mouseClick(f->BtnValider, Qt::LeftButton);
  // On failure the messages the window showed are printed, which usually tells why the passage was
  // not written.
  ASSERT_EQ(passagesEcrits(), avant + 1) << ui.texts().join(U(" | ")).toStdString();
  // Recording brings the window back to browsing: the entry panel is closed, "Ajouter" opens again
  // and the passage just written stays on view.
  EXPECT_FALSE(f->Regles().Edition);
  EXPECT_TRUE(f->BtnAjouter->isEnabled());
  EXPECT_FALSE(f->PanelSaisie->isEnabled());
  EXPECT_EQ(f->DBLNom->currentData().toInt(), FA::BlancHugo);
  ASSERT_TRUE(SaveScreenshot(*f, U("passage_manuel_consultation.png")));
}

TEST_F(PassagesFormsTest, AReservationHasNoHourAndAReservedDate) {
  auto f = fenetre();
  f->AjouterClick();
  // Service 4 is one of the two that SetUp makes active.
  f->DBLService->setCurrentIndex(f->DBLService->findData(4));
  emit f->DBLService->activated(f->DBLService->currentIndex());
  f->DBLNom->setCurrentIndex(f->DBLNom->findData(FA::BlancHugo));
  emit f->DBLNom->activated(f->DBLNom->currentIndex());
  // For this service the day and the hour give way to the reserved date, under a label that
  // changes with it, while the meal can be chosen.
  EXPECT_FALSE(f->DBHeure->isVisible());
  EXPECT_TRUE(f->EditDateRepasResa->isVisible());
  EXPECT_FALSE(f->EditJour->isVisible());
  EXPECT_EQ(f->LabelDate->text(), U("Date réservée"));
  EXPECT_TRUE(f->DBLRepas->isEnabled());
  ASSERT_TRUE(SaveScreenshot(*f, U("passage_manuel_service4.png")));
}

TEST_F(PassagesFormsTest, TheCommonRoomWithVATAndAdmission) {
  exec(U("insert into TAUX_TVA (TAUX) values (5.5)"));
  // The rate is put on the regime before the window is opened and BLANC Hugo chosen, so that it is
  // in place when the amounts are computed.
  exec(U("update REGIME set TAUX_TVA = 5.5 where ID = 900"));
  // Has to be set before fenetre(), which passes the context to the new window.
  contexte.ForfaitAdmission = true;
  auto f = fenetre();
  f->AjouterClick();
  f->DBLNom->setCurrentIndex(f->DBLNom->findData(FA::BlancHugo));
  emit f->DBLNom->activated(f->DBLNom->currentIndex());
  f->DBLService->setCurrentIndex(f->DBLService->findData(9));
  emit f->DBLService->activated(f->DBLService->currentIndex());
  // The choice of the service may already have brought a prestation. One is picked here only when
  // the list has none, which Qt tells by an index of -1.
  if (f->DBLPrestation->currentIndex() < 0) {
    f->DBLPrestation->setCurrentIndex(f->DBLPrestation->findData(FA::Foyer));
    emit f->DBLPrestation->activated(f->DBLPrestation->currentIndex());
  }
  f->EditMontantHT->setText(U("4,00"));
  // setText does not emit textEdited, so the signal is sent by hand, as a key press would do.
  emit f->EditMontantHT->textEdited(f->EditMontantHT->text());
  EXPECT_TRUE(f->EditMontantHT->isVisible());
  EXPECT_TRUE(f->GroupAdmission->isVisible());
  EXPECT_EQ(f->LabelTVA->text(), U("TTC. TVA:5.5%"));
  // 4,00 before tax at 5.5 % gives 4.00 x 1.055 = 4.22, with nothing to round.
  EXPECT_EQ(f->EditMontant->text(), MontantToStr(Money::fromString(u"4.22")));
  ASSERT_TRUE(SaveScreenshot(*f, U("passage_manuel_service9_tva.png")));
}

// The amount before tax typed key by key is read once the edit is left, at
// the cent by the installation's rule: the edit then shows the amount the
// amount with tax is computed from; a text that is no amount changes
// nothing.
TEST_F(PassagesFormsTest, TheAmountBeforeTaxShownIsTheOneUsed) {
  exec(U("insert into TAUX_TVA (TAUX) values (5.5)"));
  exec(U("update REGIME set TAUX_TVA = 5.5 where ID = 900"));
  auto f = fenetre();
  f->AjouterClick();
  f->DBLNom->setCurrentIndex(f->DBLNom->findData(FA::BlancHugo));
  emit f->DBLNom->activated(f->DBLNom->currentIndex());
  f->DBLService->setCurrentIndex(f->DBLService->findData(9));
  emit f->DBLService->activated(f->DBLService->currentIndex());
  if (f->DBLPrestation->currentIndex() < 0) {
    f->DBLPrestation->setCurrentIndex(f->DBLPrestation->findData(FA::Foyer));
    emit f->DBLPrestation->activated(f->DBLPrestation->currentIndex());
  }
  // A hidden edit cannot take the focus or the keys sent below, so the test stops here if the
  // service did not bring it up.
  ASSERT_TRUE(f->EditMontantHT->isVisible());
  // Both rounding rules are tried on 4,005, half-way between 4,00 and 4,01, where the rule has to
  // choose the cent.
  for (const bool vrai : {false, true}) {
    // Lives for one turn of the loop, so the expected amounts below are computed under the same
    // rule as the window's.
    RegleArrondiPour regle(vrai);
    f->EditMontantHT->setFocus();
    // With the whole text selected, the first key replaces what the turn before left in the edit.
    f->EditMontantHT->selectAll();
    QTest::keyClicks(f->EditMontantHT, U("4,005"));
    // Qt sends this signal on Enter or when the focus leaves; neither happens here, so it is
    // emitted by hand.
    emit f->EditMontantHT->editingFinished();
    const Money ht = MontantSaisi(U("4,005"));
    EXPECT_EQ(f->Regles().MontantHT, ht) << vrai;
    EXPECT_EQ(f->EditMontantHT->text(), MontantToStr(ht)) << vrai;
    EXPECT_EQ(f->EditMontant->text(), MontantToStr(f->Regles().Entree.MONTANT)) << vrai;
  }
  // The amount with tax left by the last turn of the loop is the reference for the wrong text that
  // follows.
  const QString ttc = f->EditMontant->text();
  f->EditMontantHT->selectAll();
  // The last character is the letter O, not a zero.
  QTest::keyClicks(f->EditMontantHT, U("4,0O"));
  emit f->EditMontantHT->editingFinished();
  EXPECT_EQ(f->EditMontant->text(), ttc) << "not read as 0";
}

// An amount typed with a third decimal is one amount: the passage stores,
// the window shows and the admission row holds the amount at the cent by
// the installation's rule, and an amount that is not one is refused in
// French with nothing written, not recorded as 0.
TEST_F(PassagesFormsTest, ATypedAmountIsReadOnceAndAWrongOneIsRefused) {
  // The common room open every day, 07:00 to 19:00, to BLANC Hugo's regime.
  semer({"insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI,"
         " VENDREDI, SAMEDI, DIMANCHE) values (13150, 1, 904, 1, 904, 1, 1, 1, 1, 1, 1, 1)",
         "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (13150, 13150, '1899-12-30 07:00:00',"
         " '1899-12-30 19:00:00')",
         "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI,"
         " VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN) values (13151, 1, 904, 3, 900, 1, 1, 1, 1, 1, 1, 1,"
         " '1899-12-30 07:00:00', '1899-12-30 19:00:00')",
         "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, NB_JOUR_SEM,"
         " ANNEE) values (13150, 904, 900, 4.00, 4.00, 4.00, 2, 0, 0, 2024)"});
  contexte.ForfaitAdmission = true;
  // Forced if the common room's wallet cannot pay: the amounts are what is looked at here.
  ui.answers = {MsgButton::Oui};
  // Fills a whole entry for the common room up to the two amounts, without validating it. It calls
  // AjouterClick first, so the window must not be in the middle of another entry.
  const auto saisir = [&](TFPassageManuel& f, const QString& montant, const QString& admission) {
    f.AjouterClick();
    f.EditJour->setDate(QDate(2025, 3, 18));
    f.DBHeure->setText(U("16:00"));
    f.DBLNom->setCurrentIndex(f.DBLNom->findData(FA::BlancHugo));
    emit f.DBLNom->activated(f.DBLNom->currentIndex());
    f.DBLService->setCurrentIndex(f.DBLService->findData(9));
    emit f.DBLService->activated(f.DBLService->currentIndex());
    if (f.DBLPrestation->currentIndex() < 0) {
      f.DBLPrestation->setCurrentIndex(f.DBLPrestation->findData(FA::Foyer));
      emit f.DBLPrestation->activated(f.DBLPrestation->currentIndex());
    }
    // The amounts go in after the individual, the service and the prestation, so they replace
    // whatever those choices put in the two edits.
    f.EditMontant->setText(montant);
    f.EditForfaitAdmission->setText(admission);
  };
  auto f = fenetre();
  // Both amounts fall on half a cent: 1,255 between 1,25 and 1,26, and 0,505 between 0,50 and
  // 0,51. Storing the third decimal, or rounding differently in two places, would show up below.
  saisir(*f, U("1,255"), U("0,505"));
  const int avant = passagesEcrits();
  QTest::mouseClick(f->BtnValider, Qt::LeftButton);
  ASSERT_EQ(passagesEcrits(), avant + 1) << ui.texts().join(U(" | ")).toStdString();
  // The highest ID is taken as the passage just recorded; the assertion above has made sure that
  // one was added.
  const int id = scalar(U("select max(ID) from PASSAGE")).toInt();
  const Money attendu = MontantSaisi(U("1,255"));
  EXPECT_EQ(FieldValue::toMoney(scalar(U("select MONTANT from PASSAGE where ID = ?"), {id})), attendu);
  EXPECT_EQ(f->EditMontant->text(), MontantToStr(attendu));
  // The admission is held as a detail row tied to the passage by IDPASSAGE. max() brings the
  // answer down to a single value, null if there is no such row.
  EXPECT_EQ(FieldValue::toMoney(scalar(U("select max(PRIXUNITAIRE) from CFDETAIL where IDPASSAGE = ?"), {id})),
            MontantSaisi(U("0,505")));

  // One edit is wrong in each case: first the amount, with a letter O for a zero, then the
  // admission, with two commas, beside an amount that is good.
  for (const auto& [montant, admission] : {std::pair{U("12,5O"), U("")}, std::pair{U("3,00"), U("1,2,3")}}) {
    // Emptied so that the message looked for below belongs to this case and not to the one before.
    ui.shown.clear();
    saisir(*f, montant, admission);
    const int n = passagesEcrits();
    QTest::mouseClick(f->BtnValider, Qt::LeftButton);
    EXPECT_EQ(passagesEcrits(), n) << montant.toStdString() << " " << admission.toStdString();
    EXPECT_TRUE(f->Regles().Edition) << "the entry is kept to be mended";
    EXPECT_TRUE(ui.texts().join(U(" | ")).contains(U("n'est pas un montant"))) << ui.texts().join(U(" | ")).toStdString();
    // The refused entry is still open; it is cancelled so that the next turn can start a new one
    // with AjouterClick.
    QTest::mouseClick(f->BtnAnnuler, Qt::LeftButton);
  }
}

TEST_F(PassagesFormsTest, SeveralDaysAndTheTouchScreen) {
  auto f = fenetre();
  dejeuner(*f);
  QTest::mouseClick(f->ButtonNdays, Qt::LeftButton);
  EXPECT_TRUE(f->FrameMultiDate->isVisible());
  EXPECT_FALSE(f->EditJour->isVisible());
  f->FrameMultiDate->DateEdit->setDate(QDate(2025, 3, 20));
  QTest::mouseClick(f->FrameMultiDate->ButtonAdd, Qt::LeftButton);
  // 18 March was not added with "+": the day already typed in the entry becomes the first date of
  // the list when the button opens it.
  EXPECT_EQ(f->FrameMultiDate->Dates(), (QList<QDate>{QDate(2025, 3, 18), QDate(2025, 3, 20)}));
  ASSERT_TRUE(SaveScreenshot(*f, U("passage_manuel_plusieurs_jours.png")));
  auto t = fenetre();
  // The touch mode is turned on before the entry begins. The name is then typed in an edit, and
  // the hour cannot be changed.
  t->ActiverClavierVirtuel();
  t->AjouterClick();
  EXPECT_TRUE(t->EditNom->isVisible());
  EXPECT_FALSE(t->DBHeure->isEnabled());
  t->EditNom->setText(U("blanc"));
  emit t->EditNom->textEdited(t->EditNom->text());
  // A part of the name in small letters is enough to find BLANC Hugo, with no choice in a list.
  EXPECT_EQ(t->Regles().Entree.INDIVIDU, FA::BlancHugo);
  ASSERT_TRUE(SaveScreenshot(*t, U("passage_manuel_tactile.png")));
}

// With the photo database beside the school's, the window shows the photo of
// the individual typed, none for an individual without one, and a new entry
// clears it.
TEST_F(PassagesFormsTest, ThePhotoOfTheIndividualIsShownWithThePhotoDatabase) {
  const QString chemin = tmp.path() + U("/photos.gdb");
  // The database is created and its connection closed at once; the row is then written through a
  // connection of its own.
  Schema::createPhotosDatabase(TestDb::optionsFor(chemin))->detach();
  QByteArray bmp;
  // The picture is encoded as BMP in memory, and these bytes go into the photo column.
  QBuffer tampon(&bmp);
  tampon.open(QIODevice::WriteOnly);
  ASSERT_TRUE(ImageDeTest(90, 120).save(&tampon, "BMP"));
  {
    auto att = Attachment::attach(TestDb::optionsFor(chemin));
    Transaction tr(*att);
    executeSql(tr, U("insert into PHOTO (INDIVIDU, PHOTO) values (?, ?)"), {FA::BlancHugo, bmp});
    // Another connection sees the photo only once it is committed. The block then ends, and with
    // it this connection, before the photo module opens the database.
    tr.commit();
  }
  SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(chemin)));
  // Deletes the photo module when the test ends, even if an assertion returns early. Being
  // declared before the window, it is destroyed after it, so the window does not outlive the
  // module it reads from.
  struct Retrait {
    ~Retrait() { delete DataModPhotos(); }
  } retrait;

  auto f = fenetre();
  ASSERT_TRUE(f->FramePhotoDisplay1->isVisible());
  dejeuner(*f);
  EXPECT_EQ(f->FramePhotoDisplay1->IdIndividu, FA::BlancHugo);
  EXPECT_TRUE(f->FramePhotoDisplay1->PhotoPresente);
  ASSERT_TRUE(SaveScreenshot(*f, U("passage_manuel_photo.png")));
  f->AjouterClick();
  // A new entry has no individual yet, which the frame holds as 0.
  EXPECT_EQ(f->FramePhotoDisplay1->IdIndividu, 0);
  EXPECT_FALSE(f->FramePhotoDisplay1->PhotoPresente);
  f->DBLNom->setCurrentIndex(f->DBLNom->findData(Ecole::Individu::MartinLea));
  emit f->DBLNom->activated(f->DBLNom->currentIndex());
  EXPECT_EQ(f->FramePhotoDisplay1->IdIndividu, Ecole::Individu::MartinLea);
  // MARTIN Léa has no row in PHOTO: the frame follows the individual but has no photo, and the one
  // of BLANC Hugo does not come back.
  EXPECT_FALSE(f->FramePhotoDisplay1->PhotoPresente);
}

TEST_F(PassagesFormsTest, WithoutThePhotoDatabaseThereIsNoPhotoFrame) {
  // No database is created at this path, so the module exists but is not connected, which the
  // assertion below confirms before the window is opened.
  SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(tmp.path() + U("/absente.gdb"))));
  struct Retrait {
    ~Retrait() { delete DataModPhotos(); }
  } retrait;
  ASSERT_FALSE(DataModPhotos()->Connecte);
  auto f = fenetre();
  EXPECT_FALSE(f->FramePhotoDisplay1->isVisible());
  dejeuner(*f);
  // An individual has been chosen, yet the frame was not given one: without a connection it is
  // left alone.
  EXPECT_EQ(f->FramePhotoDisplay1->IdIndividu, 0);
}

// The window as the menu opens it: the program's central modules and the
// shared balances engine, no context given. The decision runs on the
// program's connection and the lunch is recorded.
class PassageProgrammeTest : public CdmTest {
protected:
  // The shared pointer is cleared before the engine is destroyed, so nobody can reach a dead
  // engine. The engine goes before the base's modules, whose addresses it was given.
  void TearDown() override {
    SetCalculSoldes(nullptr);
    calcul.reset();
    CdmTest::TearDown();
  }
  std::unique_ptr<TCalculSoldes> calcul;
};

TEST_F(PassageProgrammeTest, TheWindowOfTheMenuDecidesAndRecordsOnTheProgramsConnection) {
  creer();
  // The engine can be built only after creer(), as it is given the bourses and monnaie modules; it
  // must be shared through SetCalculSoldes before the window opens, since no context carries it
  // here.
  calcul = std::make_unique<TCalculSoldes>();
  calcul->SetBourseDM(bourses.get());
  calcul->SetCDMMonnaie(monnaie.get());
  SetCalculSoldes(calcul.get());
  std::unique_ptr<TFPassageManuel> f(TFrmModele::CreateAvecId<TFPassageManuel>(0, -1));
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
  f->AjouterClick();
  f->EditJour->setDate(QDate(2025, 3, 18));
  f->DBHeure->setText(U("12:00"));
  f->DBLNom->setCurrentIndex(f->DBLNom->findData(Ecole::Individu::MartinLea));
  emit f->DBLNom->activated(f->DBLNom->currentIndex());
  f->DBLPrestation->setCurrentIndex(f->DBLPrestation->findData(Ecole::Prestation::Dejeuner));
  emit f->DBLPrestation->activated(f->DBLPrestation->currentIndex());
  f->CheckAccesClick();
  const QString verdict = f->EditMessageControle->text();
  // The wording after the first word is left open. What matters is that a verdict came out and
  // that it is not an error text.
  EXPECT_TRUE(verdict.startsWith(U("Accès"))) << verdict.toStdString();
  EXPECT_FALSE(verdict.contains(U("Erreur"))) << verdict.toStdString();
  // Counts the passages of this individual, this day and type 1, so that other rows in the table
  // do not disturb the comparison.
  const auto passages = [&] {
    return scalar(U("select count(*) from PASSAGE where INDIVIDU = ? and JOUR = '2025-03-18' and TYPE_PASSAGE = 1"),
                  {Ecole::Individu::MartinLea}).toInt();
  };
  const int avant = passages();
  f->ValiderClick();
  EXPECT_EQ(passages(), avant + 1) << ui.texts().join(U(" | ")).toStdString();
}

// ------------------------------------------------------------------ the list

class ListeTest : public PassagesFormsTest {
protected:
  void SetUp() override {
    PassagesFormsTest::SetUp();
    // Two passages of the same day that differ in hour, individual and message. By hour descending
    // 13100 comes first, by message ascending 13100 again, by message descending 13101, so the
    // first row tells which order is in force.
    semer({"insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, MONTANT, TYPEBADGE, TYPE_PASSAGE,"
           " REFUS, FORCED, MESSAGES) values (13100, '2025-03-18', '1899-12-30 12:00:00', 900, 1, 1, 3.20, 0, 1, 0, 0,"
           " 'Passage régularisé')",
           "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, MONTANT, TYPEBADGE, TYPE_PASSAGE,"
           " REFUS, FORCED, MESSAGES) values (13101, '2025-03-18', '1899-12-30 08:10:00', 902, 1, 1, 3.20, 0, 0, 0, 0,"
           " 'Zèbre')"});
    liste.SetConnection(&sql);
  }
  // The callback the list window uses to load a day. It drops the former query, then builds one
  // with the date written as year-month-day. NomPrenom is a computed column, named so that the
  // list can search on it like a real one.
  void ouvrir(DateTime jour) {
    liste.Reset();
    liste.OpenSQL(U("select (select trim(NOM || ' ' || PRENOM) from INDIVIDU i where i.ID = p.INDIVIDU) as"
                    " NomPrenom, p.ID, p.HEURE, p.MONTANT, p.MESSAGES from PASSAGE p where p.JOUR = '") +
                  jour.toString(U("yyyy-MM-dd")) + U("' order by p.HEURE desc"));
  }
  // A member of the derived fixture, hence destroyed before the inherited sql it is connected to.
  TZylClientDataSet liste;
};

TEST_F(ListeTest, TheTitleChoosesTheSearchColumnAndTheSearchFindsTheRow) {
  TFRecherchePassage r(nullptr, false, &liste, [this](DateTime jour) { ouvrir(jour); });
  r.SetJour(QDate(2025, 3, 18));
  r.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
  ASSERT_EQ(liste.RecordCount(), 2);
  EXPECT_EQ(r.ColonneRecherche(), U("NomPrenom"));
  // The query puts 13100 first, so reaching 13101 shows that the search moved the cursor. The name
  // is typed in small letters.
  r.Rechercher(U("gris"));
  EXPECT_EQ(liste.FieldByName(U("ID")).AsInteger(), 13101);
  // The message column, sorted ascending then descending.
  int colonneMessage = -1;
  for (int c = 0; c < r.Grille->model()->columnCount(); ++c)
    if (r.Grille->model()->headerData(c, Qt::Horizontal).toString() == U("Message")) colonneMessage = c;
  ASSERT_GE(colonneMessage, 0);
  r.ChoisirColonne(colonneMessage);
  EXPECT_EQ(r.ColonneRecherche(), U("MESSAGES"));
  EXPECT_EQ(r.LabelColonne->text(), U("MESSAGES"));
  liste.First();
  EXPECT_EQ(liste.FieldByName(U("ID")).AsInteger(), 13100);
  // Choosing the same column a second time turns the order round, and "Zèbre" comes before
  // "Passage régularisé".
  r.ChoisirColonne(colonneMessage);
  liste.First();
  EXPECT_EQ(liste.FieldByName(U("ID")).AsInteger(), 13101);
  // The cursor stands on 13101 at this point, so the search has to move it to find the text
  // beginning with "Passage".
  r.Rechercher(U("pass"));
  EXPECT_EQ(liste.FieldByName(U("ID")).AsInteger(), 13100);
  ASSERT_TRUE(SaveScreenshot(r, U("liste_passages.png")));
  r.reject();
  // Closing with reject() still gives the current row as the chosen passage.
  EXPECT_EQ(r.IdChoisi(), 13100);
  // The dataset belongs to the caller, so the sort made for the list is taken off when the window
  // closes.
  EXPECT_TRUE(liste.IndexName().isEmpty());
}

// The search column is painted in the search colour, the others are not.
TEST_F(ListeTest, OnlyTheSearchColumnIsPaintedInTheSearchColour) {
  TFRecherchePassage r(nullptr, false, &liste, [this](DateTime jour) { ouvrir(jour); });
  r.SetJour(QDate(2025, 3, 18));
  r.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
  ASSERT_EQ(liste.RecordCount(), 2);
  // 15793151 is 0xF0FBFF; read as blue, green, red it gives blue F0, green FB and red FF, hence
  // the order of the arguments here.
  const QColor recherche(0xFF, 0xFB, 0xF0);  // 15793151, a BGR value
  auto fond = [&](int colonne) {
    // The row that is not selected, at the cell's right edge where no text is.
    const int ligne = liste.RecNo() == 1 ? 1 : 0;
    // The viewport is grabbed, not the whole grid, because visualRect gives its coordinates within
    // the viewport; the headers would shift the pixel.
    const QImage image = r.Grille->viewport()->grab().toImage();
    const QRect cellule = r.Grille->visualRect(r.Grille->model()->index(ligne, colonne));
    return image.pixelColor(cellule.right() - 2, cellule.center().y());
  };
  EXPECT_EQ(fond(0), recherche);
  EXPECT_NE(fond(1), recherche);
  r.ChoisirColonne(1);
  EXPECT_EQ(fond(1), recherche);
  EXPECT_NE(fond(0), recherche);
  // The search edit wears the same colour as the column it searches.
  EXPECT_EQ(r.Edit1->palette().color(QPalette::Base), recherche);
}

// Another day in the picker reopens the list on that day.
TEST_F(ListeTest, ADayChangeReopensTheList) {
  TFRecherchePassage r(nullptr, false, &liste, [this](DateTime jour) { ouvrir(jour); });
  r.SetJour(QDate(2025, 3, 18));
  r.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
  ASSERT_EQ(liste.RecordCount(), 2);
  r.EditDatePassage->setDate(QDate(2025, 3, 19));
  // Qt emits this when the focus leaves the edit or Enter is pressed; setDate does not, so it is
  // sent by hand.
  emit r.EditDatePassage->editingFinished();
  EXPECT_EQ(liste.RecordCount(), 0);
  r.EditDatePassage->setDate(QDate(2025, 3, 18));
  emit r.EditDatePassage->editingFinished();
  // Coming back to 18 March finds both rows again: the day is queried anew.
  EXPECT_EQ(liste.RecordCount(), 2);
  EXPECT_EQ(r.Grille->model()->rowCount(), 2);
}

TEST_F(ListeTest, AnEmptyDayGivesNoPassage) {
  TFRecherchePassage r(nullptr, false, &liste, [this](DateTime jour) { ouvrir(jour); });
  r.SetJour(QDate(2025, 3, 19));
  r.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
  EXPECT_EQ(liste.RecordCount(), 0);
  r.Ouvrir();
  r.reject();
  // 0 stands for no passage chosen. It is the first case given to the manual window in the next
  // test.
  EXPECT_EQ(r.IdChoisi(), 0);
}

TEST_F(ListeTest, TheManualWindowLoadsThePassageTheListGives) {
  // A forced passage keeps "Passage régularisé" in MESSAGES; its text is "Passage forcé".
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, MONTANT, TYPEBADGE, TYPE_PASSAGE, REFUS,"
         " FORCED, MESSAGES) values (13102, '2025-03-19', '1899-12-30 12:00:00', 900, 1, 1, 3.20, 0, 1, 12, 1,"
         " 'Passage régularisé')"));
  auto f = fenetre();
  // 13102 comes last on purpose for the end of the test: it leaves a text in the message edit,
  // without which checking that a new entry clears it would prove nothing.
  const QList<QPair<int, QString>> cas{{0, U("")}, {13100, U("Passage régularisé")}, {13101, U("Zèbre")},
                                       {13102, U("Passage forcé")}};
  for (const auto& [id, message] : cas) {
    // Stands in for the list window and answers at once with the case's ID. The initialised
    // capture copies the value, as a structured binding could not be captured by its name before
    // C++20.
    f->ChoisirPassage = [id = id](QDate) { return id; };
    f->RechercherClick();
    EXPECT_EQ(f->Regles().Entree.ID, id);
    EXPECT_EQ(f->DBEditMessage->text(), message) << id;
  }
  // A new entry starts without the browsed text.
  f->AjouterClick();
  EXPECT_EQ(f->DBEditMessage->text(), U(""));
}

// No fixture here: the frame keeps its dates in itself and needs no database.
TEST(MultiDate, ADateTwiceKeepsOneRowAndTheListStaysInDateOrder) {
  TFrameMultiDatePassage m;
  // Out of order, with 20 March twice, so both the sorting and the refusal of a double are
  // exercised.
  for (const QDate& d : {QDate(2025, 3, 20), QDate(2025, 3, 18), QDate(2025, 3, 20), QDate(2025, 3, 19)})
    m.AjouterDate(d);
  EXPECT_EQ(m.Dates(), (QList<QDate>{QDate(2025, 3, 18), QDate(2025, 3, 19), QDate(2025, 3, 20)}));
  ASSERT_EQ(m.Grille->count(), 3);
  EXPECT_EQ(m.Grille->item(0)->text(), TFrameMultiDatePassage::Texte(QDate(2025, 3, 18)));
  // "+" adds the picker's date and moves it to the next day.
  m.DateEdit->setDate(QDate(2025, 3, 21));
  m.ButtonAddClick();
  EXPECT_EQ(m.DateEdit->date(), QDate(2025, 3, 22));
  // Three dates were in the list and 21 March makes four; moving the picker on to 22 March adds
  // nothing by itself.
  EXPECT_EQ(m.Dates().size(), 4);
  // Row 0 is 18 March, the earliest. Once it is removed, 19 March heads the list.
  m.Grille->setCurrentRow(0);
  m.ButtonDelClick();
  EXPECT_EQ(m.Dates().first(), QDate(2025, 3, 19));
}

// ------------------------------------------------------------------ the small editors

TEST_F(PassagesFormsTest, TheVATRatesWindow) {
  std::unique_ptr<TFtauxTVA> f(TFrmModele::CreateAvecId<TFtauxTVA>(0, -1, &sql));
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
  // The school's two rates, and one more typed.
  ASSERT_EQ(f->Grille->rowCount(), 2);
  f->Inserer();
  // Rows count from 0, so the one inserted after the two existing rates is row 2.
  f->Grille->item(2, 0)->setText(U("10"));
  f->Valider();
  EXPECT_EQ(scalar(U("select count(*) from TAUX_TVA")).toInt(), 3);
  // Together with the total of three, one row at 10 shows that the new rate was added without
  // replacing another.
  EXPECT_EQ(scalar(U("select count(*) from TAUX_TVA where TAUX = 10")).toInt(), 1);
  ASSERT_TRUE(SaveScreenshot(*f, U("taux_tva.png")));
}

// A rate the column cannot hold as typed (a third decimal, a thousand and
// more) or a negative one is refused in French, the rates kept as they were,
// not refused by the engine's text nor stored otherwise.
TEST_F(PassagesFormsTest, TheVATRatesWindowRefusesARateItCannotKeepAsTyped) {
  std::unique_ptr<TFtauxTVA> f(TFrmModele::CreateAvecId<TFtauxTVA>(0, -1, &sql));
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
  // All the rates in one sorted text, so a single comparison notices a rate added, lost or
  // changed.
  const auto taux = [this] {
    return scalar(U("select list(TAUX, ';') from (select TAUX from TAUX_TVA order by TAUX)")).toString();
  };
  const QString avant = taux();
  f->Inserer();
  const int ligne = f->Grille->rowCount() - 1;
  // The three texts go one after the other into the same inserted row, which stays in the grid
  // after a refusal.
  for (const QString& texte : {U("5,555"), U("1000"), U("-5,5")}) {
    SCOPED_TRACE(texte.toStdString());
    f->Grille->item(ligne, 0)->setText(texte);
    try {
      f->Valider();
      // Reached only if saving did not throw. It records a failure without leaving the loop, so
      // the other texts are still tried.
      ADD_FAILURE() << "saved";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Taux de TVA invalide : ") + texte);
    }
    EXPECT_EQ(taux(), avant);
  }
}

// A VAT rate is a percentage: from 0 to 100 only, in French before saving.
class TauxTVASaisiTest : public PassagesFormsTest, public ::testing::WithParamInterface<PourcentageSaisiCas> {};

TEST_P(TauxTVASaisiTest, KeptFromZeroToHundredOnly) {
  const PourcentageSaisiCas& c = GetParam();
  std::unique_ptr<TFtauxTVA> f(TFrmModele::CreateAvecId<TFtauxTVA>(0, -1, &sql));
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
  // The cast gives two decimals to any rate, 10 being read as 10.00, so that it can be compared as
  // text with the case's stored value.
  const auto taux = [this] {
    return scalar(U("select list(cast(TAUX as numeric(9,2)), ';') from (select TAUX from TAUX_TVA order by TAUX)"))
        .toString();
  };
  const QString avant = taux();
  f->Inserer();
  f->Grille->item(f->Grille->rowCount() - 1, 0)->setText(U(c.texte));
  if (c.garde) {
    f->Valider();
    // The list is split so that whole rates are compared; searching the joined text would find
    // 5.50 inside 15.50.
    EXPECT_TRUE(taux().split(U(";")).contains(U(c.stocke))) << taux().toStdString();
    return;
  }
  try {
    f->Valider();
    ADD_FAILURE() << "saved";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Taux de TVA invalide : ") + U(c.texte));
  }
  EXPECT_EQ(taux(), avant);
  EXPECT_EQ(f->Grille->item(f->Grille->rowCount() - 1, 0)->text(), U(c.texte)) << "what was typed is kept";
}

INSTANTIATE_TEST_SUITE_P(Saisies, TauxTVASaisiTest, ::testing::ValuesIn(PourcentagesSaisis),
                         [](const auto& info) { return NomPourcentageSaisi(info.param); });

TEST_F(PassagesFormsTest, TheAlarmWindowAsksBeforeDroppingItsChanges) {
  TFormAlarmCreditRepas f(nullptr, &sql);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.Grille->horizontalHeaderItem(0)->text(), U("Régime"));
  EXPECT_EQ(f.Grille->horizontalHeaderItem(1)->text(), U("Seuil"));
  f.SpinSeuil->setValue(4);
  QTest::mouseClick(f.ButtonTous, Qt::LeftButton);
  // "Tous" copies the threshold of the spin box to all the regimes of the grid.
  for (int r = 0; r < f.Grille->rowCount(); ++r) EXPECT_EQ(f.Grille->item(r, 1)->text(), U("4"));
  ASSERT_TRUE(SaveScreenshot(f, U("alarme_credits_repas.png")));
  // The answer has to be ready before close(), which asks the question.
  ui.answers = {MsgButton::Non};
  f.close();
  EXPECT_EQ(ui.texts(), QStringList{U("Enregistrer les modifications ?")});
  // The 4 was in the grid alone: after "Non" no regime holds it in the database.
  EXPECT_EQ(scalar(U("select count(*) from REGIME where ALARM_CREDITREPAS = 4")).toInt(), 0);
}

// A threshold typed as anything but a whole number is refused naming the
// regime and the cell shows the threshold again, instead of a 0 (no alarm)
// written at the next "Valider".
TEST_F(PassagesFormsTest, TheAlarmWindowRefusesAThresholdThatIsNotANumber) {
  TFormAlarmCreditRepas f(nullptr, &sql);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The first row is used below, and item() gives a null pointer when the row does not exist.
  ASSERT_GT(f.Grille->rowCount(), 0);
  // A known threshold on all rows, so that the value coming back after a refusal can be recognised
  // as 3.
  f.SpinSeuil->setValue(3);
  QTest::mouseClick(f.ButtonTous, Qt::LeftButton);
  const QString regime = f.Grille->item(0, 0)->text();
  // A number followed by a letter, an empty cell, and a whole number too large for a 32-bit
  // integer, whose highest value is 2147483647.
  for (const char* saisie : {"2x", "", "99999999999"}) {
    f.Grille->item(0, 1)->setText(U(saisie));
    // The refusal comes as soon as the cell changes, before "Valider" is pressed.
    EXPECT_EQ(ui.lastText(), U("Le seuil du régime %1 doit être un nombre entier (\"%2\")").arg(regime, U(saisie)));
    EXPECT_EQ(f.Grille->item(0, 1)->text(), U("3")) << saisie;
  }
  // Spaces around the number are accepted, and so is a negative threshold.
  f.Grille->item(0, 1)->setText(U(" -2 "));
  QTest::mouseClick(f.ButtonValider, Qt::LeftButton);
  EXPECT_EQ(scalar(U("select ALARM_CREDITREPAS from REGIME where DESIGNATION = ?"), {regime}).toInt(), -2);
  // The other regimes were saved with the 3 given by "Tous": the total less the one regime set to
  // -2.
  EXPECT_EQ(scalar(U("select count(*) from REGIME where ALARM_CREDITREPAS = 3")).toInt(),
            scalar(U("select count(*) from REGIME")).toInt() - 1);
}

TEST_F(PassagesFormsTest, TheHolidayPlanOfARegime) {
  TFormPlanningAccesFerie f(nullptr, &sql);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const int i = f.ComboRegime->findData(FA::RegimeDemiPension3J);
  ASSERT_GE(i, 0);
  f.ComboRegime->setCurrentIndex(i);
  QTest::mouseClick(f.ButtonCharger, Qt::LeftButton);
  // The plan is not complete as soon as the click returns, so the test waits until no reload is
  // pending before it measures and takes the picture.
  ASSERT_TRUE(WaitUntil([&] { return f.Planning->Model().PendingReload.isEmpty(); }));
  // The plan fills the window below the regime's line.
  EXPECT_EQ(f.Planning->geometry().bottom(), f.height() - 1);
  EXPECT_EQ(f.Planning->width(), f.width());
  ASSERT_TRUE(SaveScreenshot(f, U("planning_acces_ferie_regime.png")));
}

// The holiday plan writes a regime's access rules at once: under a profile
// that may not change regimes it only shows them.
TEST_F(PassagesFormsTest, TheHolidayPlanIsReadOnlyWithoutTheRegimesRight) {
  Ecole::Droits::AjouterConsultation(*db);
  {
    LoginConsultation consultation(*db);
    // Makes sure the profile really lacks the right; otherwise the read-only check below would be
    // testing something else.
    ASSERT_FALSE(DroitAccorde(DomaineRegimes, ActionDroit::Modifier));
    TFormPlanningAccesFerie f(nullptr, &sql);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.ComboRegime->setCurrentIndex(f.ComboRegime->findData(FA::RegimeDemiPension3J));
    QTest::mouseClick(f.ButtonCharger, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return f.Planning->Model().PendingReload.isEmpty(); }));
    EXPECT_TRUE(f.Planning->AccessReadOnly());
  }
  TFormPlanningAccesFerie g(nullptr, &sql);
  // The plan can be changed from the moment the window is built, with no regime loaded, so the
  // read-only state above came from the profile.
  EXPECT_FALSE(g.Planning->AccessReadOnly());
}

}  // namespace
