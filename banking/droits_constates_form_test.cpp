// "Droits constatés et bourses Sconet" and "Reconstatation Sconet" on copies
// of the school with the receivables pupils, offscreen: the show in both
// modes (caption, the tab "Tranches" with family-quotient pricing, the aids'
// controls), the run previewed then validated or not after the question,
// the export lines' file, the closing that validates this workstation's
// run and nobody else's, the read-only consultation, the CSV refusal.
#include "banking/droits_constates_form.h"
#include "app/session/login_consultation_test_support.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/errors.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/school_droits_constates.h"
#include "platform/testing/mode_fichier.h"
#include "platform/testing/saisie_en_attente.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/formes_etats_test_support.h"
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {
namespace E = Ecole::DroitsConstates;
namespace DC = DroitsConstates;

bool contient(const PreparedReport& r, const QString& texte) {
  for (const PreparedPage& p : r.pages)
    for (const PreparedItem& i : p.items)
      if (i.lines.join(U(" ")).contains(texte)) return true;
  return false;
}

class FormDroitsConstatesTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    E::Ajouter(*db);
    modelesSources();
  }
  void TearDown() override {
    form.reset();
    FormesEtatsTest::TearDown();
  }
  TFEtatRecettesRestaurationDroitsConstatesGEP& ouvrir(bool reconstatation = false) {
    demarrer();
    connecter();
    form = std::make_unique<TFEtatRecettesRestaurationDroitsConstatesGEP>();
    if (reconstatation) form->setProperty("Reconstatation", true);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->FrameListBox_Division1->UnCheckAll();
    form->FrameListBox_Division1->SetIDsCoches(QString::number(E::Division));
    return *form;
  }
  // "Visualiser", the preview read and closed.
  void visualiser() {
    ModalScript script;
    script.then("ReportPreview", [this](QWidget* w) {
      auto* apercu = static_cast<ReportPreview*>(w);
      montre = apercu->prepared();
      apercu->close();
    });
    form->Visualiser->click();
    EXPECT_EQ(script.pending(), 0) << ui.texts().join(U("|")).toStdString();
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  void ligneAutrePoste(int id, const char* poste) {
    exec(U("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT, POSTE) values (?, 1, 1, 5, ?)"),
         {id, U(poste)});
  }

  std::unique_ptr<TFEtatRecettesRestaurationDroitsConstatesGEP> form;
  PreparedReport montre;
};
}  // namespace

TEST_F(FormDroitsConstatesTest, BothModesShowTheirCaptionAndTheTranchesWithFamilyQuotientPricing) {
  SkinProgramme skin;
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) "
         "select first 1 507000, a.ID, 507000, 10, 2, 2024 from AIDES a"));
  for (bool reconstatation : {false, true}) {
    SCOPED_TRACE(reconstatation);
    TFEtatRecettesRestaurationDroitsConstatesGEP& f = ouvrir(reconstatation);
    EXPECT_EQ(f.windowTitle(), reconstatation ? DC::TitreReconstatation : DC::Titre);
    EXPECT_TRUE(f.QuotientFamilial);
    EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.PageTranches)));
    EXPECT_GT(f.ListBox4->Count(), 0);
    EXPECT_TRUE(f.AidesTrimestre);
    EXPECT_TRUE(f.CheckBoxDetailAides->isVisible());
    EXPECT_TRUE(f.ButtonDetailAides->isVisible());
    f.PageControl1->setCurrentWidget(f.PageTranches);
    EXPECT_TRUE(SaveScreenshot(f, reconstatation ? U("droits_constates_reconstatation.png")
                                                  : U("droits_constates.png")));
    form.reset();
  }
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 0"));
  TFEtatRecettesRestaurationDroitsConstatesGEP& g = ouvrir();
  EXPECT_FALSE(g.QuotientFamilial);
  EXPECT_FALSE(g.PageControl1->isTabVisible(g.PageControl1->indexOf(g.PageTranches)));
}

// The run's export lines name pupils: their file is its owner's alone under
// the usual umask, new or replacing one others could read.
TEST_F(FormDroitsConstatesTest, TheRunIsValidatedOnlyOnYes) {
  const UmaskUsuel umask;
  TFEtatRecettesRestaurationDroitsConstatesGEP& f = ouvrir();
  ui.answers = {MsgButton::Non};
  visualiser();
  EXPECT_TRUE(contient(montre, U("DROIT Bruno")));
  EXPECT_TRUE(contient(montre, U("RO - GREVE")));
  EXPECT_TRUE(ui.texts().contains(DC::Question));
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where VALIDER = 1")), 0);
  const int lignes = nombre(U("select count(*) from DROITS_CONSTATES where VALIDER is null and POSTE = ?"),
                            {GetNomOrdinateur()});
  EXPECT_GT(lignes, 5);
  // The export lines of the last run, in the per-user folder.
  QFile fichier(f.DossierFichiers() + U("/") + DC::FichierConstatations);
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(fichier.readAll()).split(U("\r\n"), Qt::SkipEmptyParts).size(), 5);
  fichier.close();
  EXPECT_EQ(ModeFichier(fichier.fileName()), mode_t(0600));
  ASSERT_TRUE(fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther));

  // Answered once per run: closing after the question validates nothing more.
  ui.answers = {MsgButton::Oui};
  visualiser();
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where VALIDER = 1")), lignes);
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(fichier.readAll()).split(U("\r\n"), Qt::SkipEmptyParts).size(), 5);
  EXPECT_EQ(ModeFichier(fichier.fileName()), mode_t(0600));
}

TEST_F(FormDroitsConstatesTest, ClosingInPlainModeValidatesThisWorkstationsRunOnly) {
  struct Cas {
    bool reconstatation, consultation;
    int valides;
  };
  for (const Cas c : {Cas{false, false, 1}, Cas{true, false, 0}, Cas{false, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.reconstatation) + " " + std::to_string(c.consultation));
    exec(U("delete from DROITS_CONSTATES"));
    ligneAutrePoste(-1, "AUTRE-POSTE");
    exec(U("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT, POSTE) values (-2, 2, 1, 5, ?)"),
         {GetNomOrdinateur()});
    ouvrir(c.reconstatation);
    GlobalIni()->ConsultationSeule = c.consultation;
    form->close();
    form.reset();
    GlobalIni()->ConsultationSeule = false;
    EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where VALIDER = 1")), c.valides);
    EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where ID = -1 and VALIDER is null")), 1);
    EXPECT_TRUE(ui.texts().filter(DC::Question).isEmpty());
  }
}

// Validating needs the change right on the receipts: without it the run is
// previewed with no question and nothing is validated, neither by
// "Visualiser" nor by closing, and the validation called alone is refused;
// with it, closing validates as before. The preview keeps nothing: the
// workstation's previous run stays as it was, the generator where it was.
TEST_F(FormDroitsConstatesTest, OnlyAProfileThatMayChangeTheReceiptsValidates) {
  Ecole::Droits::AjouterConsultation(*db);
  for (const auto& [droit, valides] : {std::pair{1, 0}, std::pair{101, 1}}) {
    SCOPED_TRACE(droit);
    exec(U("delete from DROITS_CONSTATES"));
    exec(U("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT, POSTE) values (-2, 2, 1, 5, ?)"),
         {GetNomOrdinateur()});
    ouvrir();
    ui.shown.clear();
    {
      LoginConsultation login(*db, {{"ENCAISSEMENT", droit}});
      form->close();
      form.reset();
    }
    EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where VALIDER = 1")), valides);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(U(" / ")).toStdString();
  }
  exec(U("delete from DROITS_CONSTATES"));
  exec(U("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT, POSTE) values (-2, 2, 1, 5, ?)"),
       {GetNomOrdinateur()});
  const int generateur = nombre(U("select gen_id(DROITS_CONSTATES, 0) from rdb$database"));
  ouvrir();
  LoginConsultation login(*db, {{"ENCAISSEMENT", 1}});  // view only, as the profile was added
  ui.answers = {MsgButton::Oui};
  visualiser();
  EXPECT_TRUE(contient(montre, U("DROIT Bruno")));
  EXPECT_TRUE(ui.texts().filter(DC::Question).isEmpty());
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES")), 1);
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where ID = -2 and VALIDER is null")), 1);
  EXPECT_EQ(nombre(U("select gen_id(DROITS_CONSTATES, 0) from rdb$database")), generateur);
  try {
    form->ValiderDroitsConstates(true);
    ADD_FAILURE() << "not refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Votre profil ne permet pas de modifier"));
  }
  EXPECT_TRUE(ui.texts().filter(DC::Question).isEmpty());
  form->close();
  form.reset();
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where VALIDER = 1")), 0);
}

// A workstation in read-only consultation previews the run as a profile
// without the right does: every right granted, still nothing is kept —
// the workstation's previous run stays as it was, the generator where it
// was — nothing is asked, and closing validates nothing.
TEST_F(FormDroitsConstatesTest, AReadOnlyConsultationWorkstationPreviewsTheRunAndKeepsNothing) {
  exec(U("delete from DROITS_CONSTATES"));
  exec(U("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT, POSTE) values (-2, 2, 1, 5, ?)"),
       {GetNomOrdinateur()});
  const int generateur = nombre(U("select gen_id(DROITS_CONSTATES, 0) from rdb$database"));
  ouvrir();
  GlobalIni()->ConsultationSeule = true;
  ui.answers = {MsgButton::Oui};
  visualiser();
  form->close();
  form.reset();
  GlobalIni()->ConsultationSeule = false;
  EXPECT_TRUE(contient(montre, U("DROIT Bruno")));
  EXPECT_TRUE(ui.texts().filter(DC::Question).isEmpty());
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES")), 1);
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where ID = -2 and VALIDER is null")), 1);
  EXPECT_EQ(nombre(U("select gen_id(DROITS_CONSTATES, 0) from rdb$database")), generateur);
}

// A row the database refuses: the error shown, no preview, no question,
// nothing of the run kept, and closing validates nothing.
TEST_F(FormDroitsConstatesTest, ARefusedRunShowsItsErrorAndAsksNothing) {
  exec(U("alter table DROITS_CONSTATES add constraint CHK_DC_TEST check (INDIVIDU <> ?)").replace(
      U("?"), QString::number(E::Bruno)));
  ouvrir();
  ModalScript script;
  form->Visualiser->click();
  EXPECT_FALSE(ui.texts().isEmpty());
  EXPECT_TRUE(ui.texts().filter(DC::Question).isEmpty());
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES")), 0);
  form->close();
  form.reset();
  EXPECT_TRUE(ui.texts().filter(DC::Question).isEmpty());
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES")), 0);
}

TEST_F(FormDroitsConstatesTest, ReconstatationShowsTheChangedRowsAndRefusesTheCsvExport) {
  TFEtatRecettesRestaurationDroitsConstatesGEP& plain = ouvrir();
  ui.answers = {MsgButton::Oui};
  visualiser();
  (void)plain;
  form.reset();
  exec(U("update DROITS_CONSTATES set MONTANT_TOTAL = 1 where INDIVIDU = ? and LIGNE = 1"), {E::Alice});
  TFEtatRecettesRestaurationDroitsConstatesGEP& f = ouvrir(true);
  ui.answers = {MsgButton::Non};
  visualiser();
  EXPECT_TRUE(contient(montre, U("DROIT Alice")));
  EXPECT_FALSE(contient(montre, U("DROIT Bruno")));
  EXPECT_EQ(f.NouvellesLignes.RecordCount(), 1);
  try {
    f.ExporterCSV();
    ADD_FAILURE() << "no refusal";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), DC::MessageExportReconstatation);
  }
}

// A click on "Visualiser" and the window's close queued while the run's
// progress window moves wait until the run has ended (not validated): the
// click then runs a second computation, validated, in place of the first,
// and the window closes after it.
TEST_F(FormDroitsConstatesTest, TheUsersClickAndCloseDuringTheRunWaitUntilItHasEnded) {
  TFEtatRecettesRestaurationDroitsConstatesGEP& f = ouvrir();
  SaisieEnAttente saisie(*f.Visualiser, f);
  // The progress window's bar, once shown, queues the user's input.
  struct Jauge : QObject {
    SaisieEnAttente* saisie = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->objectName() == U("FProgress"))
        if (auto* barre = o->findChild<QProgressBar*>())
          QObject::connect(barre, &QProgressBar::valueChanged, saisie, [s = saisie] { s->Envoyer(); });
      return false;
    }
  } jauge;
  jauge.saisie = &saisie;
  qApp->installEventFilter(&jauge);
  int parRun = 0;
  ModalScript script;
  for (int i = 0; i < 2; ++i)
    script.then("ReportPreview", [&](QWidget* w) {
      parRun = nombre(U("select count(*) from DROITS_CONSTATES where POSTE = ?"), {GetNomOrdinateur()});
      static_cast<ReportPreview*>(w)->close();
    });
  ui.answers = {MsgButton::Non, MsgButton::Oui};
  saisie.Verifier([&] { f.Visualiser->click(); });
  qApp->removeEventFilter(&jauge);
  EXPECT_EQ(script.pending(), 0) << "the held click did not run again after the first run";
  EXPECT_EQ(saisie.ClicsApres, 1);
  EXPECT_EQ(ui.texts().filter(DC::Question).size(), 2);
  EXPECT_GT(parRun, 5);
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where POSTE = ?"), {GetNomOrdinateur()}), parRun);
  EXPECT_EQ(nombre(U("select count(*) from DROITS_CONSTATES where VALIDER = 1")), parRun);
}
