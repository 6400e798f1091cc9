// "Paiement des bourses" under offscreen Qt: its boxes in either mode, the
// restart it asks for, a simulation through the anomaly list, and a
// picture of each.
#include "aids/paiement_bourses_form.h"
#include "aids/fenetres_aides_lots.h"
#include "admin/lancer_vrk.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/saisie_en_attente.h"
#include "platform/testing/school_paiement_bourses.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QPointer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {

class PaiementBoursesFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    Ecole::Bourses::Ajouter(*db);
    Ecole::PaiementBourses::Ajouter(*db);
    preparer();
    creer();
    cdm2 = std::make_unique<TCDM2>();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetBourseDM(bourses.get());
    calcul->SetCDMMonnaie(monnaie.get());
    SetCalculSoldes(calcul.get());
    SetModeIBAN(true);
    // The program was started for the payment; a restart starts nothing.
    TLancerVRKv2::SetActionRelance(relance_bourses);
    TLancerVRKv2::SetProgrammeLanceur(U("/bin/true"));
  }
  void TearDown() override {
    TLancerVRKv2::SetProgrammeLanceur(QString());
    TLancerVRKv2::Reinitialiser();
    OublierClassesFenetres();
    SetCalculSoldes(nullptr);
    calcul.reset();
    cdm2.reset();
    CdmTest::TearDown();
  }
  virtual void preparer() {}
  QStringList libelles(const TFPaiementBourses& f) {
    QStringList l;
    for (const QCheckBox* c : f.CasesBourses) l << c->text() + U("=") + QString::number(Tag(c));
    return l;
  }
  LocaleScope francais;
  SkinProgramme skin;
  std::unique_ptr<TCDM2> cdm2;
  std::unique_ptr<TCalculSoldes> calcul;
};

TEST_F(PaiementBoursesFormTest, BoxesGiveTheirKindsAndAllOrNoneTicksThem) {
  EnregistrerFenetresAidesLots();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFPaiementBourses"));
  ASSERT_NE(fabrique, nullptr);
  EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);

  TFPaiementBourses f;
  EXPECT_EQ(f.windowTitle(), U("Paiement des bourses"));
  EXPECT_EQ(libelles(f), (QStringList{U("Bourses nationales=1"), U("Remise de principe=2"),
                                      U("Prime de qualification=3"), U("Prime d'équipement=4"), U("Prime d'entrée=5"),
                                      U("Bourse au mérite=6"), U("Prime d'internat=7"), U("Autres bourses=8"),
                                      U("Quotients bourses=9")}));
  EXPECT_TRUE(f.CheckBoxBoursesDeductibles->isChecked());
  EXPECT_TRUE(f.CheckBoxSimul->isChecked());
  EXPECT_TRUE(f.TypesChoisis().isEmpty());
  f.ButtonAll->click();
  EXPECT_EQ(f.TypesChoisis(), (TArrayTypeBourse{BourseNationale, RemisePrincipe, PrimeQualification, PrimeEquipement,
                                                PrimeEntree, BourseMerite, PrimeInternat, AutreBourse, Quotient_Bourses1,
                                                Quotient_Bourses2, Quotient_Bourses3, quotient_bourses4}));
  f.resize(560, 600);
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_paiement_bourses.png"));
  f.ButtonNone->click();
  EXPECT_TRUE(f.TypesChoisis().isEmpty());
  // Nothing chosen, deductions off: refused.
  f.CheckBoxBoursesDeductibles->setChecked(false);
  f.Valider->click();
  EXPECT_EQ(ui.lastText(), U("Selectionner au moins une bourse à traiter"));
}

class PaiementBoursesReductionTest : public PaiementBoursesFormTest {
protected:
  void preparer() override { exec(U("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 0, USE_REDUCTION = 1")); }
};

TEST_F(PaiementBoursesReductionTest, ReductionModeRenamesTheQuotientBox) {
  TFPaiementBourses f;
  EXPECT_TRUE(f.ModeReduction());
  EXPECT_EQ(f.CheckBoxQuotient->text(), U("Réduction bourses"));
  f.CheckBoxQuotient->setChecked(true);
  EXPECT_EQ(f.TypesChoisis(), TArrayTypeBourse{Reduction_bourse});
  f.resize(560, 600);
  RenderScreenshot(SkinProgramme::Habiller(f), U("aids_paiement_bourses_reduction.png"));
}

TEST_F(PaiementBoursesFormTest, SimulationShowsTheAnomalyListAndStaysOpen) {
  const int recus = scalar(U("select count(*) from FINANCES")).toInt();
  TFPaiementBourses f;
  f.CasesBourses[7]->setChecked(true);  // "Autres bourses"
  f.resize(560, 600);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QString titre, message, texte;
  ModalScript script;
  script.then("TFRichEditInfo", [&](QWidget* w) {
    titre = w->windowTitle();
    for (QLabel* l : w->findChildren<QLabel*>()) message += l->text() + U("|");
    for (QGroupBox* g : w->findChildren<QGroupBox*>()) message += g->title() + U("|");
    texte = w->findChild<QTextEdit*>()->toPlainText();
    w->resize(560, 320);
    SaveScreenshot(*w, U("aids_paiement_bourses_anomalies.png"));
    static_cast<QDialog*>(w)->reject();
  });
  f.Valider->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titre, U("Liste des anomalies"));
  EXPECT_TRUE(message.contains(U("Il y a "))) << message.toStdString();
  EXPECT_TRUE(texte.contains(U("       PAIE Centime              :BIC_manquant"))) << texte.toStdString();
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.Gauge1->isHidden());
  EXPECT_EQ(scalar(U("select count(*) from FINANCES")).toInt(), recus);
}

// A click on "OK" and the window's close queued during a real payment wait
// until it has ended: the run goes on in its window, each payee is paid
// once, and the window is closed after.
TEST_F(PaiementBoursesFormTest, TheUsersClickAndCloseDuringThePaymentWaitUntilItHasEnded) {
  namespace I = Ecole::PaiementBourses::Individu;
  TFPaiementBourses f;
  f.CasesBourses[7]->setChecked(true);  // "Autres bourses"
  f.CheckBoxSimul->setChecked(false);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The anomalies before and after the payment, shown and closed.
  ModalScript listes;
  for (int i = 0; i < 2; ++i) listes.then("TFRichEditInfo", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  // "Traiter les fiches sans anomalie ?": yes; a second run asked after this one: no.
  ui.answers = {MsgButton::Oui, MsgButton::Non};
  SaisieEnAttente saisie(*f.Valider, f);
  saisie.Verifier([&] { f.Valider->click(); }, f.Gauge1);
  EXPECT_TRUE(ui.texts().contains(U("Traiter les fiches sans anomalie ?")));
  const QString paye = U("select count(*) from FINANCES where TYPE_ENREG = 5 and INDIVIDU = ?");
  EXPECT_EQ(scalar(paye, {I::Iban}).toInt(), 1);
  EXPECT_EQ(scalar(paye, {I::Especes}).toInt(), 1);
}

// In debug mode a row the database refuses during a payment opens the
// standard update-error dialog; otherwise the datasets keep their own handler.
TEST_F(PaiementBoursesFormTest, InDebugModeARefusedReceiptOpensTheUpdateErrorDialog) {
  exec(U("create exception E_RECU 'reçu refusé'"));
  exec(U("create trigger T_RECU for FINANCES before insert as begin exception E_RECU; end"));
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "plain");
    SetLecteurReglagePoste([debug](const QString& section, const QString& cle) {
      return debug && section == U("General") && cle == U("debug") ? U("1") : QString();
    });
    ui.reconcileRequests.clear();
    ui.reconcileAnswers = {ReconcileAction::Cancel};
    TFPaiementBourses f;
    f.Paiement().TypesChoisis = {AutreBourse};
    try {
      if (f.Paiement().Verifier(Ecole::PaiementBourses::Individu::Iban))
        f.Paiement().Payer(Ecole::PaiementBourses::Individu::Iban);
    } catch (const std::exception&) {
    }
    if (debug) {
      ASSERT_EQ(ui.reconcileRequests.size(), 1);
      EXPECT_EQ(ui.reconcileRequests[0].tableName.toUpper(), U("FINANCES"));
      EXPECT_TRUE(ui.reconcileRequests[0].errorText.contains(U("reçu refusé")))
          << ui.reconcileRequests[0].errorText.toStdString();
    } else {
      EXPECT_TRUE(ui.reconcileRequests.isEmpty());
    }
  }
  SetLecteurReglagePoste({});
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU = ?"), {Ecole::PaiementBourses::Individu::Iban}).toInt(),
            0);
}

// Shown in a program not started for the payment: the marker, the launcher
// and the end of the application; in debug mode the form simply opens.
TEST_F(PaiementBoursesFormTest, ShownOutsideARestartItRestartsTheProgram) {
  QTemporaryDir dossier;
  TLancerVRKv2::SetDossier(dossier.path());
  TLancerVRKv2::SetActionRelance(relance_noAction);
  {
    TFPaiementBourses f;
    int quitter = 0;
    f.Quitter = [&] { ++quitter; };
    f.show();
    QTRY_VERIFY(f.isHidden());
    EXPECT_EQ(ui.texts(), QStringList{U("L'application va être relancée pour accéder au paiement des bourses")});
    EXPECT_TRUE(QFileInfo::exists(TLancerVRKv2::GetFichierRelance(relance_bourses)));
    EXPECT_EQ(quitter, 1);
  }
  QFile::remove(TLancerVRKv2::GetFichierRelance(relance_bourses));
  ui.shown.clear();
  SetLecteurReglagePoste([](const QString& section, const QString& cle) {
    return section == U("General") && cle == U("debug") ? U("1") : QString();
  });
  {
    TFPaiementBourses f;
    int quitter = 0;
    f.Quitter = [&] { ++quitter; };
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // A closing the form posted when shown runs before this mark posted after.
    bool marque = false;
    QTimer::singleShot(0, &f, [&] { marque = true; });
    ASSERT_TRUE(WaitUntil([&] { return marque; }));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(quitter, 0);
    EXPECT_FALSE(QFileInfo::exists(TLancerVRKv2::GetFichierRelance(relance_bourses)));
  }
  SetLecteurReglagePoste({});
  TLancerVRKv2::SetDossier(QString());
}

// The window closed (and gone) while the TEMPO choice shows: the choice is
// kept for every report, and nothing of the window is touched.
TEST_F(PaiementBoursesFormTest, ClosedWhileTheTempoChoiceShows) {
  exec(U("update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = 0"));
  QPointer<TFPaiementBourses> f = new TFPaiementBourses;
  // 1: "NE PAS AFFICHER les divisions TEMPO dans tous les états"
  EXPECT_TRUE(SupprimePendantQuestion(ui, f, 1, [&] { f->ButtonDivisionsTempo->click(); }));
  EXPECT_EQ(scalar(U("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")).toInt(), 1);
}

}  // namespace
