// The closing dialogs under offscreen Qt on the school with the closings'
// rows: their controls, the annual options each handed to the engine, the
// progress, and closings run through "Valider" and the timer with the real
// engine (success, a failure mid-run, other programs attached).
#include "banking/cloture_forms.h"
#include "admin/lancer_vrk.h"
#include "admin/save_restore.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "banking/cloture.h"
#include "banking/cloture_annuelle.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/testing/saisie_en_attente.h"
#include "platform/testing/school_cloture.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextEdit>
#include <deque>
#include <gtest/gtest.h>

namespace {

constexpr int O = MsgButton::Oui;
constexpr int N = MsgButton::Non;

class ClotureFormsTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    Ecole::Cloture::Ajouter(*db);
    demarrer();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetCDMMonnaie(monnaie.get());
    calcul->SetBourseDM(bourses.get());
    SetCalculSoldes(calcul.get());
    // Never the test program as a launcher.
    TLancerVRKv2::SetProgrammeLanceur(U("/bin/true"));
  }
  void TearDown() override {
    SetCalculSoldes(nullptr);
    calcul.reset();
    TLancerVRKv2::Reinitialiser();
    TLancerVRKv2::SetProgrammeLanceur(QString());
    CdmTest::TearDown();
  }
  // The test's own attachments are this program's.
  template <class F>
  void preparer(F& f) {
    // Started for that closing: no restart.
    TLancerVRKv2::SetActionRelance(std::is_same_v<F, TFClotureT> ? relance_cloture_T : relance_cloture_A);
    f.Moteur().ConnexionsAutorisees = TsaveRestore::NombreAutresConnexions();
    f.Quitter = [this] { ++quitter; };
  }
  QString etat() {
    QStringList s;
    for (const char* t : {"FINANCES", "VENTILATION", "PORTE_MONNAIE", "AIDE_INDIV", "BOURSES", "INDIVIDU"})
      s << U("%1=%2").arg(QLatin1String(t)).arg(scalar(U("select count(*) from %1").arg(QLatin1String(t))).toInt());
    for (const char* c : {"PAYE", "SOLDE_ANTERIEUR", "SOLDECLOTURER", "AIDES", "MONTANT_CLOTURE"})
      s << U("%1=%2").arg(QLatin1String(c)).arg(scalar(U("select sum(%1) from PORTE_MONNAIE").arg(QLatin1String(c))).toString());
    s << U("ISCLOTURER=") + scalar(U("select count(*) from PORTE_MONNAIE where ISCLOTURER = 1")).toString();
    s << U("PERIODE=") + periode();
    return s.join(U(" "));
  }
  QString periode() { return scalar(U("select ANNEECOURANTE || '.' || TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toString(); }
  // A click on "Valider" and the dialog's close queued at the first move of
  // its gauge wait until the closing the timer runs has ended: the period
  // moves once to `apres`. `reponses`: "Valider"'s questions, then no to
  // the first question of a "Valider" after the run.
  template <class F>
  void saisieApresLaCloture(std::deque<int> reponses, const QString& apres) {
    F f;
    preparer(f);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ui.answers = std::move(reponses);
    ModalScript infos(180000);
    infos.then("TFRichEditInfo", [](QWidget* w) { w->close(); });
    f.Valider->click();
    ASSERT_TRUE(f.TimerExecute->isActive());
    // The run as the timer starts it.
    f.TimerExecute->stop();
    SaisieEnAttente saisie(*f.Valider, f);
    saisie.Verifier([&] { f.TimerExecuteTimer(); }, f.Gauge1);
    EXPECT_EQ(infos.pending(), 0);
    EXPECT_EQ(periode(), apres) << ui.texts().join(U(" / ")).toStdString();
  }

  LocaleScope francais;
  std::unique_ptr<TCalculSoldes> calcul;
  int quitter = 0;
};

// ------------------------------------------------------------------ controls

TEST_F(ClotureFormsTest, TheQuarterlyDialogBeforeValider) {
  SkinProgramme skin;
  TFClotureT f;
  preparer(f);
  EXPECT_EQ(f.windowTitle(), U("Clôture"));
  EXPECT_EQ(f.Valider->text(), U("   Valider"));
  EXPECT_EQ(f.Annuler->text(), U("   annuler"));
  EXPECT_EQ(f.GroupBox1->title(), U("Clôture du trimestre 2"));
  EXPECT_EQ(f.Gauge1->orientation(), Qt::Vertical);
  EXPECT_EQ(f.SkinLabel1->text().split(QLatin1Char('\n')).size(), 3);
  EXPECT_EQ(f.TimerExecute->interval(), 100);
  EXPECT_FALSE(f.TimerExecute->isActive());
  SkinProgramme::Appliquer(f);
  RenderScreenshot(f, U("banking_cloture_trimestrielle.png"));
  // Shown once: the restart was not needed and is forgotten.
  EXPECT_EQ(TLancerVRKv2::GetActionRelance(), relance_noAction);
}

TEST_F(ClotureFormsTest, TheAnnualOptionsTheirDefaultsAndTheirEngineOptions) {
  SkinProgramme skin;
  TFClotureAnnu f;
  preparer(f);
  EXPECT_EQ(f.windowTitle(), U("Clôture annuelle"));
  EXPECT_EQ(f.Valider->text(), U("Valider"));
  EXPECT_EQ(f.Annuler->text(), U("Fermer"));
  EXPECT_EQ(f.width(), 505);
  // 31 December of the previous calendar year for the three dates.
  const DateTime fin = DateTime::fromDate(DateTime::today().year() - 1, 12, 31);
  for (TZyldateEdit* e : {f.EditDateDeletePassages, f.EditDateDeleteMouvements, f.EditDateProduitSolder})
    EXPECT_EQ(e->Date(), fin);
  struct Defaut {
    QCheckBox* boite;
    bool coche;
  };
  for (const Defaut& d : {Defaut{f.CBDateDeletePassages, false}, Defaut{f.CBDateDeleteMouvements, false},
                          Defaut{f.CBDivisionTempo, true}, Defaut{f.CheckBoxTempoEleves, true},
                          Defaut{f.CheckBoxTempoCommensaux, false}, Defaut{f.CBDeleteRegimeEleve, false},
                          Defaut{f.CBDeleteSuplAcces, false}, Defaut{f.CBDeleteLimitAcces, false},
                          Defaut{f.CBKeepSoldeAntEleveForfait, true}, Defaut{f.CBResetBourses, false},
                          Defaut{f.CBdeleteCommensaux, false}, Defaut{f.CheckBoxCopierCalendrier, true},
                          Defaut{f.CheckBoxProduitSolder, true}})
    EXPECT_EQ(d.boite->isChecked(), d.coche) << d.boite->text().toStdString();
  EXPECT_EQ(f.RGDeleteElevesIndex(), 0);
  EXPECT_EQ(f.CheckBoxProduitSolder->toolTip(), U("Les produits non soldés ne sont jamais supprimés"));
  // The school assigns products: the option is there.
  EXPECT_FALSE(f.CheckBoxProduitSolder->isHidden());
  // The sub-boxes follow their box.
  f.CBDivisionTempo->setChecked(false);
  EXPECT_FALSE(f.CheckBoxTempoEleves->isEnabled());
  EXPECT_FALSE(f.CheckBoxTempoCommensaux->isEnabled());
  f.CBDivisionTempo->setChecked(true);
  EXPECT_TRUE(f.CheckBoxTempoEleves->isEnabled());
  EXPECT_TRUE(f.CheckBoxTempoCommensaux->isEnabled());
  SkinProgramme::Appliquer(f);
  RenderScreenshot(f, U("banking_cloture_annuelle.png"));

  // The defaults as the engine gets them.
  TClotureAnnuelle& m = f.MoteurAnnuel();
  f.TransmettreOptions(m);
  EXPECT_TRUE(m.DatePassages.isNull());
  EXPECT_TRUE(m.DateMouvements.isNull());
  EXPECT_EQ(m.DateProduitsSoldes, fin);
  EXPECT_TRUE(m.TempoEleves);
  EXPECT_FALSE(m.TempoCommensaux);
  EXPECT_TRUE(m.ReporterSoldesForfait);
  EXPECT_TRUE(m.CopierCalendriers);
  EXPECT_FALSE(m.SupprimerRegimesEleves || m.SupprimerAccesIndividu || m.SupprimerAccesExclusifs || m.RazBourses ||
               m.SupprimerCommensaux);
  EXPECT_EQ(m.SupprimerEleves, 0);

  // Each control, flipped alone, moves its own option.
  struct Cas {
    const char* nom;
    std::function<void()> changer;
    std::function<bool()> option;
  };
  const DateTime jour = DateTime::fromDate(2024, 6, 30);
  const std::vector<Cas> cas = {
      {"passages", [&] { f.CBDateDeletePassages->setChecked(true); f.EditDateDeletePassages->SetDate(jour); },
       [&] { return m.DatePassages == jour; }},
      {"mouvements", [&] { f.CBDateDeleteMouvements->setChecked(true); f.EditDateDeleteMouvements->SetDate(jour); },
       [&] { return m.DateMouvements == jour; }},
      {"tempo off", [&] { f.CBDivisionTempo->setChecked(false); }, [&] { return !m.TempoEleves && !m.TempoCommensaux; }},
      {"tempo commensaux", [&] { f.CBDivisionTempo->setChecked(true); f.CheckBoxTempoCommensaux->setChecked(true); },
       [&] { return m.TempoEleves && m.TempoCommensaux; }},
      {"tempo eleves off", [&] { f.CheckBoxTempoEleves->setChecked(false); }, [&] { return !m.TempoEleves; }},
      {"regimes", [&] { f.CBDeleteRegimeEleve->setChecked(true); }, [&] { return m.SupprimerRegimesEleves; }},
      {"acces individu", [&] { f.CBDeleteSuplAcces->setChecked(true); }, [&] { return m.SupprimerAccesIndividu; }},
      {"acces exclusifs", [&] { f.CBDeleteLimitAcces->setChecked(true); }, [&] { return m.SupprimerAccesExclusifs; }},
      {"report forfait off", [&] { f.CBKeepSoldeAntEleveForfait->setChecked(false); },
       [&] { return !m.ReporterSoldesForfait; }},
      {"raz bourses", [&] { f.CBResetBourses->setChecked(true); }, [&] { return m.RazBourses; }},
      {"eleves tous", [&] { f.RGDeleteElevesItems[1]->setChecked(true); }, [&] { return m.SupprimerEleves == 1; }},
      {"eleves sauf boursiers", [&] { f.RGDeleteElevesItems[2]->setChecked(true); },
       [&] { return m.SupprimerEleves == 2; }},
      {"commensaux", [&] { f.CBdeleteCommensaux->setChecked(true); }, [&] { return m.SupprimerCommensaux; }},
      {"calendriers off", [&] { f.CheckBoxCopierCalendrier->setChecked(false); }, [&] { return !m.CopierCalendriers; }},
      {"produits", [&] { f.EditDateProduitSolder->SetDate(jour); }, [&] { return m.DateProduitsSoldes == jour; }},
      {"produits off", [&] { f.CheckBoxProduitSolder->setChecked(false); }, [&] { return m.DateProduitsSoldes.isNull(); }},
  };
  // Applied one after the other on the same dialog, each case checked
  // against its own option.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    c.changer();
    f.TransmettreOptions(m);
    EXPECT_TRUE(c.option());
  }
}

TEST_F(ClotureFormsTest, WithoutAssignedProductsTheProductsOptionIsHidden) {
  exec(U("delete from FRAIS_LIEN"));
  TFClotureAnnu f;
  EXPECT_TRUE(f.CheckBoxProduitSolder->isHidden());
  EXPECT_TRUE(f.EditDateProduitSolder->isHidden());
  f.CheckBoxProduitSolder->setChecked(true);
  f.TransmettreOptions(f.MoteurAnnuel());
  EXPECT_TRUE(f.MoteurAnnuel().DateProduitsSoldes.isNull());
}

TEST_F(ClotureFormsTest, ProgressMovesTheGaugeAndTheLabel) {
  TFClotureT f;
  f.LabelMsg->setText(U("avant"));
  f.AfficherProgression(0, QString());
  EXPECT_TRUE(f.Gauge1->isHidden());
  EXPECT_EQ(f.LabelMsg->text(), U("avant"));
  f.AfficherProgression(0.42, QString());
  EXPECT_FALSE(f.Gauge1->isHidden());
  EXPECT_EQ(f.Gauge1->value(), 42);
  EXPECT_EQ(f.LabelMsg->text(), U("avant"));
  f.AfficherProgression(0.666, U("Clôture des porte-monnaies"));
  EXPECT_EQ(f.Gauge1->value(), 67);
  EXPECT_EQ(f.LabelMsg->text(), U("Clôture des porte-monnaies"));
}

TEST_F(ClotureFormsTest, RegisteredInPlaceOfTheirPlaceholders) {
  OublierClassesFenetres();
  EnregistrerFenetresCloture();
  for (const char* classe : {"TFClotureT", "TFClotureAnnu"}) {
    const FabriqueFenetre* fabrique = TrouverClasseFenetre(QString::fromLatin1(classe));
    ASSERT_NE(fabrique, nullptr) << classe;
    EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
    std::unique_ptr<QWidget> w(fabrique->Creer(-1, -1));
    EXPECT_EQ(w->metaObject()->className(), QByteArray(classe));
  }
  OublierClassesFenetres();
}

// Shown in a program not started for the closing: the marker, the launcher
// and the end of the application.
TEST_F(ClotureFormsTest, ShownOutsideARestartItRestartsTheProgram) {
  QTemporaryDir dossier;
  TLancerVRKv2::SetDossier(dossier.path());
  TFClotureAnnu f;
  f.Quitter = [this] { ++quitter; };
  TLancerVRKv2::SetActionRelance(relance_noAction);
  f.show();
  QTRY_VERIFY(f.isHidden());
  EXPECT_EQ(ui.texts(), QStringList({U("L'application va être relancée pour accéder à la clôture annuelle")}));
  EXPECT_TRUE(QFileInfo::exists(TLancerVRKv2::GetFichierRelance(relance_cloture_A)));
  EXPECT_EQ(quitter, 1);
  TLancerVRKv2::SetDossier(QString());
}

// ------------------------------------------------------------------ runs

// Valider, the questions, the server backup, then the timer: the quarter
// moves on, the information lines are shown and written, the application
// is asked to end.
TEST_F(ClotureFormsTest, AQuarterlyClosingThroughTheDialogAndItsTimer) {
  SkinProgramme skin;
  TFClotureT f;
  preparer(f);
  SkinProgramme::Appliquer(f);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Launch; the unprocessed scholarship: not viewed, go on.
  ui.answers = {O, N, O};
  QString titreInfos, texteInfos;
  // The engine runs first: the window comes once the closing is done.
  ModalScript script(180000);
  script.then("TFRichEditInfo", [&](QWidget* w) {
    titreInfos = w->windowTitle();
    if (auto* t = w->findChild<QTextEdit*>()) texteInfos = t->toPlainText();
    SaveScreenshot(*w, U("banking_cloture_informations.png"));
    w->close();
  });
  f.Valider->click();
  EXPECT_TRUE(f.TimerExecute->isActive());
  EXPECT_FALSE(f.Annuler->isEnabled());
  QTRY_COMPARE_WITH_TIMEOUT(quitter, 1, 120000);
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(periode(), U("2024.3"));
  EXPECT_EQ(titreInfos, U("Information sur la clôture"));
  EXPECT_TRUE(texteInfos.contains(U("Bourse non traitée à la clôture : CLOT Nonconstate"))) << texteInfos.toStdString();
  // The log of the period now current, and the archive of the server.
  EXPECT_TRUE(QFileInfo::exists(QDir(ini->GetClosingFolder()).filePath(U("CLOTURE.TRIM.2024.3.log"))));
  EXPECT_EQ(scalar(U("select count(*) from BASE_SAVED where AN = 2024 and TRIMESTRE = 2 and BASE_SAVED_TYPE = 1")).toInt(), 1);
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.last().text, U("La clôture est terminée. \r\rVOUS DEVEZ IMPERATIVEMENT RELANCER VUVORODA et les "
                                    "autres programmes VarnokeCSv2 éventuellement ouverts"));
  EXPECT_TRUE(ui.answers.empty());
}

// A wallet refused mid-run: the database is as it was, the message says so,
// the dialog stays with its buttons and the application goes on.
TEST_F(ClotureFormsTest, AFailureMidRunLeavesTheDatabaseAsItWas) {
  exec(U("create exception CLOTURE_TEST 'porte monnaie refusé'"));
  exec(U("create trigger CLOTURE_TEST_REFUS for PORTE_MONNAIE active before update position 99 as begin "
         "if (new.INDIVIDU = 17003 and new.ISCLOTURER = 1 and old.ISCLOTURER = 0) then exception CLOTURE_TEST; end"));
  TFClotureT f;
  preparer(f);
  f.show();
  const QString avant = etat();
  ui.answers = {O, N, O};
  f.Valider->click();
  QTRY_VERIFY_WITH_TIMEOUT(!f.TimerExecute->isActive() && f.Annuler->isEnabled(), 120000);
  EXPECT_EQ(etat(), avant);
  EXPECT_EQ(quitter, 0);
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_TRUE(ui.shown.last().text.startsWith(
      U("La clôture s'est mal passée. La base de données n'a pas été modifiée.\r Erreur : ")));
  EXPECT_TRUE(ui.shown.last().text.contains(U("porte monnaie refusé"))) << ui.shown.last().text.toStdString();
  EXPECT_TRUE(f.isVisible());
}

TEST_F(ClotureFormsTest, TheUsersClickAndCloseDuringAQuarterlyClosingWaitUntilItHasEnded) {
  // Launch; the unprocessed scholarship: not viewed, go on; then no.
  saisieApresLaCloture<TFClotureT>({O, N, O, N}, U("2024.3"));
}

TEST_F(ClotureFormsTest, TheUsersClickAndCloseDuringAnAnnualClosingWaitUntilItHasEnded) {
  TCDM2 central2;
  // Launch; quarter 2: go on anyway; an unprocessed scholarship: go on; then no.
  saisieApresLaCloture<TFClotureAnnu>({O, O, O, N}, U("2025.1"));
}

// Another program attached: refused with its line, nothing asked, nothing run.
TEST_F(ClotureFormsTest, AnotherAttachmentIsRefusedBeforeAnyQuestion) {
  TFClotureAnnu f;
  preparer(f);
  auto autre = attachAgain();
  const QString avant = etat();
  f.Valider->click();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, U("message"));
  EXPECT_EQ(ui.shown[0].text.split(QLatin1Char('\r')),
            QStringList({U("Des programmes de la famille VarnokecsV2 sont ouverts sur ce poste ou sur d'autres postes "
                           ": la clôture ne peut être faite qu'une fois ces programmes fermés."),
                         U("Il y a 1 autre(s) connection(s) active(s) sur la base de données")}));
  EXPECT_FALSE(f.TimerExecute->isActive());
  EXPECT_EQ(etat(), avant);
  autre->detach();
}

// The annual closing through its dialog: the gauge shows while it runs,
// the dialog ends Accepted and the year is the next one.
TEST_F(ClotureFormsTest, AnAnnualClosingThroughTheDialogEndsAccepted) {
  TCDM2 central2;
  SkinProgramme skin;
  TFClotureAnnu f;
  preparer(f);
  SkinProgramme::Appliquer(f);
  bool vue = false;
  auto progression = f.Moteur().OnProgression;
  f.Moteur().OnProgression = [&](QObject* s, const QString& t, double fr) {
    progression(s, t, fr);
    if (!vue && fr > 0.3 && !t.isEmpty()) {
      vue = true;
      EXPECT_EQ(f.width(), 550);
      SaveScreenshot(f, U("banking_cloture_annuelle_en_cours.png"));
    }
  };
  // The engine runs first: the window comes once the closing is done.
  ModalScript script(180000);
  script.then("TFRichEditInfo", [&](QWidget* w) { w->close(); });
  // Launch; quarter 2: go on anyway; an unprocessed scholarship: go on.
  ui.answers = {O, O, O};
  int resultat = -1;
  QTimer::singleShot(0, &f, [&] { f.Valider->click(); });
  resultat = f.exec();
  EXPECT_EQ(resultat, QDialog::Accepted) << ui.lastText().toStdString();
  EXPECT_TRUE(vue);
  EXPECT_EQ(periode(), U("2025.1"));
  EXPECT_EQ(f.LabelMsg->text(), U("La clôture est terminée"));
  EXPECT_EQ(quitter, 0);
}

}  // namespace
