// The remittance-order windows on a copy of the school with the REMISE
// pupils, under offscreen Qt: the record form opened by the main window on
// an order and for the file's individual (regime combo, amount order,
// validation), the collective dialog and its result, and the regime change
// dialog with three periods and the earlier quarters. Each renders a PNG.
#include "banking/remise_ordre_form.h"
#include "banking/fenetres_remises_ordre.h"
#include "banking/reconstatation_form.h"
#include "banking/remise_ordre_collective_form.h"
#include "individuals/recherche/recherche_forms.h"
#include "individuals/selection/selection_frames.h"
#include "app/session/dm_login.h"
#include "platform/testing/school_droits.h"
#include "app/client_main_test_support.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "app/session/dm_login.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_list_box.h"
#include "platform/data/field.h"
#include "platform/testing/school_remises_ordre.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>

namespace {

namespace R = Ecole::RemisesOrdre;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

class RemisesOrdreFormsTest : public FenetrePrincipaleTest<Cdm2Test> {
protected:
  void prepare() override {
    R::Ajouter(*db);
    exec(U("update MODULE_OPTIONS set REGIMESRECONSTATEAFFICHER = 1"));
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    EnregistrerFenetresRemisesOrdre();
    EnregistrerFenetresRemiseCollective();
    montrerPrincipale(QSize(1280, 860));
  }
  TFRemiseOrdre* ouvrir(int mode, int id) {
    auto* f = dynamic_cast<TFRemiseOrdre*>(principale->OpenMdiFormOnRecord(U("TFRemiseOrdre"), U("Remise d'ordre"), mode, id));
    QCoreApplication::processEvents();
    return f;
  }
  void photo(QWidget* w, const char* nom) {
    QCoreApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(*w, QString::fromLatin1(nom)));
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }

  SkinProgramme skin;
};

TEST_F(RemisesOrdreFormsTest, OpenedFromTheHistoryOnAnOrder) {
  QPointer<TFRemiseOrdre> f = ouvrir(0, R::ROEvaFausse);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), U("Remises d'ordre"));
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("ID")).AsInteger(), R::ROEvaFausse);
  EXPECT_EQ(f->NbJours->text(), U("3"));
  EXPECT_FALSE(f->MontantRemiseP->isHidden());
  EXPECT_EQ(f->MontantRemiseP->text(), MontantToStr(M("9.00")));
  EXPECT_EQ(f->EditTrimestre->value(), 2);
  EXPECT_EQ(f->PanelRegime->text(), U("FORFAIT 4 JOURS"));
  EXPECT_EQ(f->Forfait->text(), MontantToStr(M("170.40")));
  EXPECT_EQ(f->LabelNJourTrimestre->text(), U("/ 56"));
  EXPECT_FALSE(f->NbJours->isEnabled()) << "browsing";
  photo(principale.get(), "remise_ordre_consultation.png");

  // Changed to 4 days through the navigator: amount and history follow.
  QTest::mouseClick(f->NavFrame1->Modifier, Qt::LeftButton);
  EXPECT_FALSE(f->NomPrenomLCB->isEnabled()) << "the individual of an order never changes";
  EXPECT_FALSE(f->EditTrimestre->isEnabled());
  f->NbJours->setFocus();
  f->NbJours->setText(U("4"));
  emit f->NbJours->textEdited(U("4"));
  EXPECT_EQ(f->MontantRemiseP->text(), MontantToStr(M("12.17")));
  QTest::mouseClick(f->NavFrame1->Valider, Qt::LeftButton);
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = ?"), {R::ROEvaFausse}).value<Money>(), M("12.17"));
  EXPECT_EQ(nombre(U("select count(*) from H_FINANCE where ID = ?"), {R::ROEvaFausse}), 2);
  f->close();
}

TEST_F(RemisesOrdreFormsTest, FromTheFileAddingWithTheRegimeCombo) {
  cdm2->IndividuCDS.OpenSQL(U("select * from INDIVIDU where ID = ") + QString::number(R::Denis));
  QPointer<TFRemiseOrdre> f = ouvrir(1, -1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Controleur().Saisie, 1);
  EXPECT_EQ(f->IndividuRelocalise(), R::Denis);
  EXPECT_EQ(f->Controleur().Individu, R::Denis);
  EXPECT_FALSE(f->ROCollective->isEnabled());
  // His regime changed this quarter: the combo offers both, the last selected.
  EXPECT_FALSE(f->ComboRegime->isHidden());
  EXPECT_EQ(f->ComboRegime->count(), 2);
  EXPECT_EQ(f->ComboRegime->currentText(), U("INTERNE"));
  f->ComboRegime->setCurrentIndex(0);
  emit f->ComboRegime->activated(0);
  EXPECT_EQ(f->PanelRegime->text(), U("FORFAIT 4 JOURS"));
  f->NbJours->setText(U("2"));
  emit f->NbJours->textEdited(U("2"));
  EXPECT_EQ(f->MontantRemiseP->text(), MontantToStr(M("6.08")));
  f->MotifE->setText(U("Stage"));
  photo(principale.get(), "remise_ordre_ajout_regime.png");
  QTest::mouseClick(f->NavFrame1->Valider, Qt::LeftButton);
  EXPECT_EQ(f->Controleur().Saisie, 0) << prompts.lastText().toStdString();
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where INDIVIDU = ? and TYPE_ENREG = 2 and REGIME = 1 and "
                     "MONTANT = 6.08"),
                   {R::Denis}),
            1);
  // Its reason changed afterwards: the combo is back on the order's regime
  // and the order keeps its amount.
  QTest::mouseClick(f->NavFrame1->Modifier, Qt::LeftButton);
  EXPECT_FALSE(f->ComboRegime->isHidden());
  EXPECT_EQ(f->ComboRegime->currentText(), U("FORFAIT 4 JOURS"));
  f->MotifE->setText(U("Stage en entreprise"));
  emit f->MotifE->textEdited(f->MotifE->text());
  QTest::mouseClick(f->NavFrame1->Valider, Qt::LeftButton);
  EXPECT_EQ(f->Controleur().Saisie, 0) << prompts.lastText().toStdString();
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where INDIVIDU = ? and TYPE_ENREG = 2 and REGIME = 1 and "
                     "MONTANT = 6.08 and REFERENCE = 'STAGE EN ENTREPRISE'"),
                   {R::Denis}),
            1);
  f->close();
}

TEST_F(RemisesOrdreFormsTest, AnAmountOrderFromTheMenu) {
  QPointer<TFRemiseOrdre> f = ouvrir(0, -1);
  ASSERT_TRUE(f);
  QTest::mouseClick(f->NavFrame1->Ajouter, Qt::LeftButton);
  f->Badge->setText(U("750001"));
  emit f->Badge->textEdited(U("750001"));
  EXPECT_EQ(f->Controleur().Individu, R::Anne);
  EXPECT_TRUE(f->ComboRegime->isHidden());
  EXPECT_FALSE(f->MontantRemise->isHidden());
  f->MontantRemise->setFocus();
  f->MontantRemise->setText(U("12.5"));
  emit f->MontantRemise->textEdited(U("12.5"));
  EXPECT_TRUE(f->NbJours->isHidden());
  EXPECT_FALSE(f->NbJoursP->isHidden());
  f->MotifE->setText(U("Geste"));
  photo(principale.get(), "remise_ordre_montant.png");
  QTest::mouseClick(f->NavFrame1->Valider, Qt::LeftButton);
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where INDIVIDU = ? and TYPE_ENREG = 2 and MONTANT = 12.50"),
                   {R::Anne}),
            1)
      << prompts.lastText().toStdString();
  f->close();
}

// A consult-only profile creates no collective order: the button is
// disabled and the action refused before any question.
TEST_F(RemisesOrdreFormsTest, TheCollectiveDialogRefusesAConsultOnlyProfile) {
  Ecole::Droits::AjouterConsultation(*db);
  TDMLogin login;
  login.VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
  DMLogin = &login;
  struct Remise {
    ~Remise() { DMLogin = nullptr; }
  } remise;
  const int avant = nombre(U("select count(*) from FINANCES"), {});
  TFRemiseOrdreCollective d;
  EXPECT_FALSE(d.OKB->isEnabled());
  d.NbJours->setText(U("2"));
  d.EditMotif->setText(U("GREVE"));
  d.ButtonIndividus->click();
  for (int id : {R::Anne, R::Bruno, R::Fanny}) d.Individus().Items().Add(QString::number(id), QString::number(id));
  try {
    d.OKBClick();
    ADD_FAILURE() << "orders created";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Votre profil ne permet pas d'ajouter"));
  }
  EXPECT_EQ(nombre(U("select count(*) from FINANCES"), {}), avant);
}

TEST_F(RemisesOrdreFormsTest, TheCollectiveDialogAndItsResult) {
  TFRemiseOrdreCollective d;
  EXPECT_EQ(d.windowTitle(), U("Remise collective"));
  EXPECT_FALSE(d.MontantRemise->isHidden());
  d.NbJours->setText(U("2"));
  emit d.NbJours->textEdited(U("2"));
  EXPECT_FALSE(d.MontantRemise->isEnabled());
  d.Jours[2]->click();
  d.Jours[0]->click();
  EXPECT_FALSE(d.Jours[2]->isChecked()) << "one weekday at most";
  d.Jours[0]->click();
  d.EditMotif->setText(U("GREVE"));
  RenderScreenshot(d, U("remise_collective_select.png"));
  d.ButtonIndividus->click();
  for (int id : {R::Anne, R::Bruno, R::Fanny}) d.Individus().Items().Add(QString::number(id), QString::number(id));
  RenderScreenshot(d, U("remise_collective_individus.png"));
  QStringList resultat;
  {
    ModalScript script;
    script.then("TFRemiseCollectiveShow", [&](QWidget* w) {
          resultat = static_cast<TFRemiseCollectiveShow*>(w)->Memo->toPlainText().split(QLatin1Char('\n'));
          // The gauge went to the third of three individuals; the caption is back.
          EXPECT_EQ(d.jauge->maximum(), 3);
          EXPECT_EQ(d.jauge->value(), 3);
          EXPECT_EQ(d.windowTitle(), U("Remise collective"));
          RenderScreenshot(*w, U("remise_collective_resultat.png"));
          static_cast<TFRemiseCollectiveShow*>(w)->Fermer->click();
        });
    prompts.answers.push_back(MsgButton::Oui);
    d.show();
    d.OKB->click();
  }
  EXPECT_EQ(resultat.size(), 3) << resultat.join(U("|")).toStdString();
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where REFERENCE = 'GREVE' and ID <> ?"), {R::ROAnne}), 3);
}

// The dialog closed while its result shows (the window goes, the result
// with it): the orders stay written and nothing of the dialog is touched.
TEST_F(RemisesOrdreFormsTest, TheCollectiveDialogClosedWhileItsResultShows) {
  QPointer<TFRemiseOrdreCollective> d = new TFRemiseOrdreCollective;
  d->NbJours->setText(U("2"));
  d->EditMotif->setText(U("GREVE"));
  d->ButtonIndividus->click();
  for (int id : {R::Anne, R::Bruno, R::Fanny}) d->Individus().Items().Add(QString::number(id), QString::number(id));
  ModalScript script;
  script.then("TFRemiseCollectiveShow", [&](QWidget*) { delete d.data(); });
  prompts.answers.push_back(MsgButton::Oui);
  d->show();
  d->OKB->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where REFERENCE = 'GREVE' and ID <> ?"), {R::ROAnne}), 3);
}

// The dialog closed (and gone) while the TEMPO choice shows: the choice is
// the program's and is kept, and nothing of the dialog is touched.
TEST_F(RemisesOrdreFormsTest, TheCollectiveDialogClosedWhileTheTempoChoiceShows) {
  exec(U("update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = 0"));
  QPointer<TFRemiseOrdreCollective> d = new TFRemiseOrdreCollective;
  d->show();
  // 1: "NE PAS AFFICHER les divisions TEMPO dans tous les états"
  EXPECT_TRUE(SupprimePendantQuestion(prompts, d, 1, [&] { d->ButtonDivisionsTempo->click(); }));
  ASSERT_FALSE(prompts.shown.isEmpty());
  EXPECT_EQ(prompts.shown.last().kind, U("choose"));
  EXPECT_EQ(scalar(U("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")).toInt(), 1);
}

// The dialog closed while the search of its "+" shows, then the search
// validated with an individual: the list it would fill is gone with the
// dialog, and the search is ready for the next one.
TEST_F(RemisesOrdreFormsTest, TheCollectiveDialogClosedWhileItsIndividualsSearchShows) {
  QPointer<TFRemiseOrdreCollective> d = new TFRemiseOrdreCollective;
  d->show();
  d->ButtonIndividus->click();
  ModalScript script;
  auto valider = [&](QWidget* w) {
    auto* f = static_cast<TFRechercheIndiv*>(w);
    f->ListBoxIndividus->Items().Add(QString::number(R::Anne), U("REMISE Anne"));
    f->BtnValider->click();
  };
  script.then("TFRechercheIndiv", [&](QWidget* w) {
    delete d.data();
    valider(w);
  });
  d->SelectMultipleIndividuFrame1->BtnPlus->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(d.isNull());
  // Another window's "+" still fills its own list.
  TFRemiseOrdreCollective autre;
  autre.show();
  autre.ButtonIndividus->click();
  script.then("TFRechercheIndiv", valider);
  autre.SelectMultipleIndividuFrame1->BtnPlus->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(autre.Individus().Items().GetIDs(), QStringList{QString::number(R::Anne)});
}

TEST_F(RemisesOrdreFormsTest, TheRegimeChangeWithThreePeriodsAndTheEarlierQuarters) {
  TFReconstatation d(R::Bruno);
  EXPECT_EQ(d.windowTitle(), U("Reconstatation"));
  EXPECT_FALSE(d.FrameReconstationPrecedent1->isHidden());
  EXPECT_EQ(d.Regime[0]->currentText(), U("FORFAIT 5 JOURS"));
  EXPECT_EQ(d.Jour[0]->text(), U("70"));
  // Three periods: each later one locks the one before.
  auto choisir = [&](int n, const char* nom) {
    QComboBox* c = d.Regime[n - 1];
    c->setCurrentIndex(c->findText(QString::fromUtf8(nom)));
    emit c->activated(c->currentIndex());
  };
  d.Jour[0]->setText(U("30"));
  emit d.Jour[0]->textEdited(U("30"));
  choisir(2, "FORFAIT 4 JOURS");
  d.Jour[1]->setText(U("20"));
  emit d.Jour[1]->textEdited(U("20"));
  choisir(3, "INTERNE");
  d.Jour[2]->setText(U("10"));
  emit d.Jour[2]->textEdited(U("10"));
  EXPECT_FALSE(d.Regime[0]->isEnabled());
  EXPECT_FALSE(d.Regime[1]->isEnabled());
  EXPECT_EQ(d.Total[1]->text(), MontantToStr(M("60.85")) + U(" €"));
  d.RegimeNextTrimestreFrame1->ComboRegime->setCurrentIndex(d.RegimeNextTrimestreFrame1->ComboRegime->findText(U("INTERNE")));
  RenderScreenshot(d, U("reconstatation_trois_periodes.png"));
  d.show();
  d.Valider->click();
  EXPECT_TRUE(d.Changed);
  EXPECT_EQ(scalar(U("select REGIME from INDIVIDU where ID = ?"), {R::Bruno}).toInt(), 4);
  EXPECT_EQ(scalar(U("select REGIME_NEXT_TRIMESTRE from INDIVIDU where ID = ?"), {R::Bruno}).toInt(), 4);
}

// Days typed with the keyboard that are no count of days: "Valider" says so
// and keeps the dialog and what was typed; typed right, the period is stored
// and charged at the amount the dialog showed.
TEST_F(RemisesOrdreFormsTest, TheRegimeChangeRefusesDaysThatAreNoCountAndChargesWhatItShows) {
  TFReconstatation d(R::Bruno);
  d.show();
  const int lignes = scalar(U("select count(*) from RECONSTATATION where INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 2"), {R::Bruno}).toInt();
  d.Jour[0]->selectAll();
  QTest::keyClicks(d.Jour[0], U("-5"));
  d.Valider->click();
  EXPECT_FALSE(d.Changed);
  EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
  EXPECT_EQ(d.Jour[0]->text(), U("-5"));
  EXPECT_EQ(prompts.lastText(), U("Période 1 : le nombre de jours de présence doit être un nombre entier supérieur à 0."));
  EXPECT_EQ(scalar(U("select count(*) from RECONSTATATION where INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 2"), {R::Bruno}).toInt(), lignes);
  d.Jour[0]->selectAll();
  QTest::keyClicks(d.Jour[0], U("30"));
  const QString montre = d.Total[0]->text();
  d.Valider->click();
  EXPECT_EQ(scalar(U("select JOUR1 from RECONSTATATION where INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 2"), {R::Bruno}).toInt(), 30);
  EXPECT_EQ(MontantToStr(scalar(U("select MONTANT1 from RECONSTATATION where INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 2"), {R::Bruno}).value<Money>()) +
                U(" €"),
            montre);
}

// The regime change writes the individual's regime and the quarter's
// periods: without the file's change right its "Valider" is disabled and,
// reached anyway, refused before anything is written.
TEST_F(RemisesOrdreFormsTest, TheRegimeChangeRefusesAConsultOnlyProfile) {
  Ecole::Droits::AjouterConsultation(*db);
  const QString avant = scalar(U("select REGIME || '/' || coalesce(REGIME_NEXT_TRIMESTRE, 0) from INDIVIDU where ID = ?"),
                               {R::Bruno}).toString();
  const int reconstatations = nombre(U("select count(*) from RECONSTATATION"), {});
  LoginConsultation consultation(*db);
  TFReconstatation d(R::Bruno);
  EXPECT_FALSE(d.Valider->isEnabled());
  d.RegimeNextTrimestreFrame1->ComboRegime->setCurrentIndex(d.RegimeNextTrimestreFrame1->ComboRegime->findText(U("INTERNE")));
  try {
    d.ValiderClick();
    ADD_FAILURE() << "the regime change was written";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Votre profil ne permet pas de modifier"));
  }
  EXPECT_FALSE(d.Changed);
  EXPECT_EQ(scalar(U("select REGIME || '/' || coalesce(REGIME_NEXT_TRIMESTRE, 0) from INDIVIDU where ID = ?"), {R::Bruno})
                .toString(),
            avant);
  EXPECT_EQ(nombre(U("select count(*) from RECONSTATATION"), {}), reconstatations);
}

}  // namespace
