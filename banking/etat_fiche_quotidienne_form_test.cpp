// "Fiche quotidienne d'encaissements" and "Gestion des FQE" on copies of the
// school with the sheet's receipts, offscreen: the settings at show, the
// preview and its template, the validation driven through the preview's
// printing into a PDF (the questions answered), the register of the sheets.
#include "banking/etat_fiche_quotidienne_form.h"
#include "banking/num_fqe_archive_form.h"
#include "app/session/verification_zyl_password.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/valid_sup_form.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_etablissement_tiers.h"
#include "platform/testing/school_fqe.h"
#include "platform/testing/test_support.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/formes_etats_test_support.h"
#include "foundation/ui/progress_form.h"
#include <QtCore/QTimer>
#include <QtWidgets/QProgressBar>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Stands in for the maintenance password check. It counts how often it is asked and answers with
// `accepte`, which starts at refusal, so a test can tell a deletion stopped by the pass from one
// stopped earlier, when `demandes` is still 0.
class PasseMaintenance : public IVerificationZylPassword {
public:
  bool verifierZylPassword() override {
    ++demandes;
    return accepte;
  }
  int demandes = 0;
  bool accepte = false;
};

// Gives the tests a school with the sheet's receipts, the form opened on one day, and a scripted
// way through preview, question and confirmation. The derived register fixture builds its
// validated sheets with the same helpers.
class FormFQETest : public FormesEtatsTest {
protected:
  // The base class must run first, because it provides the `db` that the school data goes into.
  // Existing sheets and stamps are then wiped, so that the counts of `tamponnes()` and
  // `feuilles()` start at zero and a test adds the earlier sheets it needs.
  void SetUp() override {
    FormesEtatsTest::SetUp();
    Ecole::Tiers::Ajouter(*db);
    Ecole::FQE::Ajouter(*db);
    exec(U("delete from NUM_FQE_AN"));
    exec(U("update FINANCES set NUM_FQE = null"));
    exec(U("update VENTILATION set NUM_FQE = null"));
    // Turns validation on by the school's setting. The tests that expect an unnumbered sheet thus
    // show that something other than this setting held it back.
    exec(U("update PARAM_APPLI set FQE_VALIDER = 1"));
    precedent = SetVerificationZylPassword(&passe);
    modelesSources();
  }
  // The form goes before the base class takes down what it works on. The previous password check
  // is put back because `passe` dies with the fixture and the registered pointer would dangle.
  void TearDown() override {
    form.reset();
    SetVerificationZylPassword(precedent);
    FormesEtatsTest::TearDown();
  }
  // `avant` runs once the program's modules are up, before the form is made.
  TFEtatFinancesFicheQuotidienne& ouvrir(const std::function<void()>& avant = nullptr) {
    demarrer();
    connecter();
    if (avant) avant();
    form = std::make_unique<TFEtatFinancesFicheQuotidienne>();
    // Fixes today's date, so that the year in the sheet numbers stays 2026 whatever day the tests
    // run. It is set before the form is shown, since the label of the next number is filled by
    // then.
    form->Aujourdhui = [] { return QDate(2026, 3, 2); };
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Both ends of the period are set to the same day, so the sheet covers the receipts of that
    // single day.
    form->DateBetweenPanel->EditDebut()->SetDate(DateTime::fromQDate(Ecole::FQE::Jour1));
    form->DateBetweenPanel->EditFin()->SetDate(DateTime::fromQDate(Ecole::FQE::Jour1));
    return *form;
  }
  // The three ways through validation: declining it, accepting it but cancelling the confirmation,
  // and accepting it with the word OUI typed.
  enum class Reponse { Non, OuiSansOUI, OuiAvecOUI };
  // "Visualiser", then the preview's print into a PDF with the questions
  // answered; true when the PDF was written.
  bool imprimer(Reponse r, const char* pngOUI = nullptr) {
    // A file left by an earlier call is removed first. Without this, a refused print after a
    // successful one would still find the PDF and return true.
    const QString pdf = dossier.filePath(U("fqe.pdf"));
    QFile::remove(pdf);
    ui.answers = {r == Reponse::Non ? MsgButton::Non : MsgButton::Oui};
    // The steps are registered before the click, because `click()` returns only once the modal
    // windows have closed. The confirmation comes up while the preview's step is still inside
    // `print()`, so the second step runs nested in the first.
    ModalScript script;
    script.then("ReportPreview", [&](QWidget* w) {
      auto* apercu = static_cast<ReportPreview*>(w);
      // Kept before printing, so that a test can later compare what the preview showed with what
      // was archived.
      montre = apercu->prepared();
      ReportPreviewChoices c = ProgramPreviewChoices();
      // Replaces the printer dialog: the printer is turned towards the PDF file and `true` stands
      // for the user's acceptance. No real printer or dialog takes part.
      c.printDialog = [pdf](QWidget*, QPrinter& p, int, int) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
      };
      apercu->setChoices(c);
      apercu->print();
      apercu->close();
    });
    // The confirmation step is added only for a yes. After a no the window must not open, and a
    // registered step would then remain pending and fail the check below.
    if (r != Reponse::Non)
      script.then("TFormValidSup", [&](QWidget* w) {
        auto* d = static_cast<TFormValidSup*>(w);
        EXPECT_EQ(d->windowTitle(), U("Confirmation"));
        EXPECT_EQ(d->SkinLabel1->text(), TFEtatFinancesFicheQuotidienne::TexteConfirmation);
        if (r == Reponse::OuiAvecOUI) QTest::keyClicks(d->EditOUI, U("OUI"));
        if (pngOUI != nullptr) EXPECT_TRUE(SaveScreenshot(*d, QString::fromLatin1(pngOUI)));
        (r == Reponse::OuiAvecOUI ? d->Valider : d->Annuler)->click();
      });
    form->Visualiser->click();
    // Zero pending steps proves that the expected windows did open. Otherwise a missing PDF could
    // simply mean that the preview never came up.
    EXPECT_EQ(script.pending(), 0);
    return QFile::exists(pdf);
  }
  // Counts stamped allocation lines, not receipts. A receipt split over two lines counts twice
  // here and once in FINANCES.
  int tamponnes() { return scalar(U("select count(*) from VENTILATION where NUM_FQE is not null")).toInt(); }
  int feuilles() { return scalar(U("select count(*) from NUM_FQE_AN")).toInt(); }

  std::unique_ptr<TFEtatFinancesFicheQuotidienne> form;
  PasseMaintenance passe;
  // The check that was registered before the test, held so that `TearDown` can restore it.
  IVerificationZylPassword* precedent = nullptr;
  PreparedReport montre;
  QTemporaryDir dossier;
  LocaleScope locale;
};

// Runs the three answers in turn on one form, then a validation overtaken by a new receipt. The
// order matters: each stage relies on the counts left by the one before.
TEST_F(FormFQETest, GlobalModeShowsTheNextNumberAndValidatesOnlyAfterOUI) {
  SkinProgramme skin;
  exec(U("update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 1"));
  // The earlier sheet has overall number 57 and rank 4 in 2026. The next one must therefore be
  // number 58 with rank 5: the title and label show "2026 - 5", while the stamps and the archive
  // carry 58.
  exec(U("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, DATE_FQE, ID_TABLE_ARCHIVE) values (57, 2026, 4, current_timestamp, 0)"));
  TFEtatFinancesFicheQuotidienne& f = ouvrir();
  EXPECT_EQ(f.windowTitle(), U("Fiche quotidienne d'encaissements"));
  EXPECT_TRUE(f.ValidationActive);
  EXPECT_TRUE(f.BilanParPeriode);
  EXPECT_TRUE(f.PanelSaveFQE->isVisibleTo(&f));
  EXPECT_FALSE(f.ListBoxNumFQEEtab->isVisibleTo(&f));
  EXPECT_FALSE(f.ArchiveEtat_Frame1->isVisibleTo(&f)) << "the sheet archives itself at its validation";
  EXPECT_EQ(f.LabelNumFQE->text(), U("Numéro prochaine FQE : 2026 - 5"));
  EXPECT_EQ(f.ListBox2->Count(), 4);
  EXPECT_TRUE(f.ListBox3->Rules().Items().GetIDs().contains(U("1200")));
  f.CheckBoxDetail->setChecked(true);
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, U("fiche_quotidienne_globale.png")));

  // No: printed, nothing stamped.
  EXPECT_TRUE(imprimer(Reponse::Non));
  // The preview already carries the next number although the answer was no. Showing a number does
  // not reserve it: no row is added, and the same number serves the later validation.
  EXPECT_EQ(f.Rapport()->variable(U("Titre")).toString(), U("Fiche quotidienne d'encaissements n° 2026 - 5"));
  EXPECT_EQ(f.Rapport()->variable(U("Tri")).toString(), U("Mode"));
  EXPECT_TRUE(f.Rapport()->variable(U("Selections")).toString().startsWith(U("Sélections\r\nPériode du 12/05/2025")));
  EXPECT_EQ(tamponnes(), 0);
  EXPECT_EQ(feuilles(), 1);
  const QString texte = montre.texts(1).join(U("\n"));
  for (const QString& attendu : {U("Fiche quotidienne d'encaissements n° 2026 - 5"), U("RESTAURATION TICKET"),
                                 U("Détail des ventilations"), U("ARAGO Jules")})
    EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();

  // Yes without OUI: nothing printed, nothing stamped.
  EXPECT_FALSE(imprimer(Reponse::OuiSansOUI));
  // The cancelled confirmation is reported to the user, and the missing PDF shows that it came
  // before the printing.
  EXPECT_TRUE(ui.texts().contains(U("Impression annulée"))) << ui.texts().join(U(" / ")).toStdString();
  EXPECT_EQ(tamponnes(), 0);

  // Yes and OUI: printed, stamped, archived under its number, recorded.
  EXPECT_TRUE(imprimer(Reponse::OuiAvecOUI, "fiche_quotidienne_oui.png"));
  EXPECT_TRUE(f.FicheValidee);
  // Five allocation lines are stamped for the four receipts counted next, as one receipt is split
  // over two lines. Both tables must carry the number.
  EXPECT_EQ(tamponnes(), 5);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where NUM_FQE = 58")).toInt(), 4);
  // An archived copy reads as its name, a bar and the overall number, hence 58 and not the rank 5
  // shown in the title.
  EXPECT_EQ(copies(), QStringList{U("Fiche quotidienne d'encaissements|58")});
  EXPECT_EQ(scalar(U("select NUM_AN from NUM_FQE_AN where NUM_FQE = 58")).toInt(), 5);
  // With rank 5 used, the open form must move on to rank 6 without being reopened.
  EXPECT_EQ(f.LabelNumFQE->text(), U("Numéro prochaine FQE : 2026 - 6"));
  // The archived copy is the printed sheet with its number.
  const PreparedReport archive = etats->ChargerArchive(scalarEtats(U("select max(ID) from ARCHIVE_ETATS")).toInt());
  EXPECT_EQ(archive.texts(1), montre.texts(1));

  // A receipt entered after the next preview: refused, nothing printed.
  ui.answers = {MsgButton::Oui};
  // A separate folder keeps this run's file apart from the `fqe.pdf` written by the successful
  // validation above.
  QTemporaryDir sortie;
  const QString refusee = sortie.filePath(U("fiche_refusee.pdf"));
  ModalScript script;
  script.then("ReportPreview", [&](QWidget* w) {
    // Inserted inside the preview's step, when the sheet on screen is already prepared but not yet
    // validated. The receipt falls on 12/05/2025, within the period, so the data no longer matches
    // what the user saw.
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, SUPPRESSION) "
           "values (504900, 1, 5.00, '2025-05-12 17:30:00', 2, 1, 0)"));
    // The allocation line points to the new receipt through ENCAISSEMENT. It is the row that would
    // be stamped by mistake if the change went unnoticed.
    exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, "
           "VENTIL_ON) values (504900, 504900, 2, 5.00, 1, 0, 0, 0)"));
    auto* apercu = static_cast<ReportPreview*>(w);
    ReportPreviewChoices c = ProgramPreviewChoices();
    c.printDialog = [&](QWidget*, QPrinter& p, int, int) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(refusee);
      return true;
    };
    apercu->setChoices(c);
    apercu->print();
    apercu->close();
  });
  script.then("TFormValidSup", [](QWidget* w) {
    auto* d = static_cast<TFormValidSup*>(w);
    QTest::keyClicks(d->EditOUI, U("OUI"));
    d->Valider->click();
  });
  f.Visualiser->click();
  EXPECT_EQ(script.pending(), 0);
  // No step is left pending, so OUI was typed and accepted before the refusal came. The comparison
  // with the current receipts thus stands even after a full confirmation.
  EXPECT_EQ(ui.lastText(), FQE::MessageFicheChangee);
  EXPECT_FALSE(QFile::exists(refusee));
  EXPECT_TRUE(scalar(U("select NUM_FQE from VENTILATION where ID = 504900")).isNull());
  // The one copy is that of sheet 58, so the refused validation archived nothing.
  EXPECT_EQ(copies().size(), 1);
}

// Validating stamps the receipts: a profile that may not modify them, or a
// workstation in read-only consultation, prints the sheet as it stands,
// without a number and without being asked; the profile may not delete a
// numbered sheet from "Gestion des FQE" either (refused before the
// maintenance pass).
TEST_F(FormFQETest, AConsultOnlyLoginOrWorkstationStampsAndDeletesNothing) {
  Ecole::Droits::AjouterConsultation(*db);
  exec(U("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, DATE_FQE, ID_TABLE_ARCHIVE) values (57, 2026, 4, current_timestamp, 0)"));
  // Each case sets one restriction and leaves the other off, so that either must be enough by
  // itself to prevent the stamping.
  struct Cas {
    const char* nom;
    bool profilConsultation, posteConsultation;
  };
  // Counts completed rounds, so that the test also fails if one of the two cases was not played to
  // its end.
  int vus = 0;
  for (const Cas c : {Cas{"consult-only profile", true, false}, Cas{"read-only consultation workstation", false, true}}) {
    SCOPED_TRACE(c.nom);
    // The login and the workstation mode are set through `avant`, after the modules are up and
    // before the form exists, so the form is made and shown with the restriction already in force.
    TFEtatFinancesFicheQuotidienne& f = ouvrir([this, c] {
      connecterLogins();
      if (c.profilConsultation) login->VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
      GlobalIni()->ConsultationSeule = c.posteConsultation;
    });
    // The setting still says that sheets are validated. The missing number and question below
    // therefore come from the profile or the workstation.
    EXPECT_TRUE(f.ValidationActive);
    // Every question answered yes, OUI typed in the confirmation if it comes.
    ui.shown.clear();
    ui.answers = {MsgButton::Oui};
    int confirmations = 0;
    // A timer watches for the confirmation because it should not come. A script step would stay
    // pending, and an unexpected modal window with nobody to answer it would block the test. Here
    // it is answered and counted, and the count must stay 0.
    QTimer guetteur;
    guetteur.setInterval(20);
    QObject::connect(&guetteur, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TFormValidSup*>(QApplication::activeModalWidget());
      if (d == nullptr || !d->isVisible()) return;
      ++confirmations;
      QTest::keyClicks(d->EditOUI, U("OUI"));
      d->Valider->click();
    });
    guetteur.start();
    const QString pdf = dossier.filePath(U("fqe_consultation.pdf"));
    QFile::remove(pdf);
    {
      ModalScript script;
      script.then("ReportPreview", [&](QWidget* w) {
        auto* apercu = static_cast<ReportPreview*>(w);
        ReportPreviewChoices choix = ProgramPreviewChoices();
        choix.printDialog = [pdf](QWidget*, QPrinter& p, int, int) {
          p.setOutputFormat(QPrinter::PdfFormat);
          p.setOutputFileName(pdf);
          return true;
        };
        apercu->setChoices(choix);
        apercu->print();
        apercu->close();
      });
      f.Visualiser->click();
      EXPECT_EQ(script.pending(), 0);
    }
    guetteur.stop();
    // The workstation mode sits in a global object, so it is put back before the checks and does
    // not leak into the code that follows.
    GlobalIni()->ConsultationSeule = false;
    EXPECT_TRUE(QFile::exists(pdf)) << "the sheet was not printed";
    // The title has no number at all, unlike a sheet printed after a plain no, which keeps the
    // next number.
    EXPECT_EQ(f.Rapport()->variable(U("Titre")).toString(), U("Fiche quotidienne d'encaissements"));
    EXPECT_FALSE(ui.texts().contains(TFEtatFinancesFicheQuotidienne::Question)) << ui.texts().join(U(" / ")).toStdString();
    EXPECT_EQ(confirmations, 0);
    EXPECT_FALSE(f.FicheValidee);
    EXPECT_EQ(tamponnes(), 0);
    EXPECT_EQ(scalar(U("select count(*) from FINANCES where NUM_FQE is not null")).toInt(), 0);
    EXPECT_EQ(feuilles(), 1);
    EXPECT_TRUE(copies().isEmpty());
    ++vus;
  }
  EXPECT_EQ(vus, 2);

  // The register under the consult-only profile: both deletions refused
  // before the pass, by their buttons.
  login->VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
  TNUMFQE_ArchiveForm d;
  // The pass would be granted if asked for. The refusals below can then come only from the
  // profile, and `demandes` at 0 shows that they come first.
  passe.accepte = true;
  // Makes sheet 57 the current row, so that deleting the selection has something to act on.
  ASSERT_TRUE(d.CDSNumFQE.Locate(U("NUM_FQE"), 57));
  ui.shown.clear();
  d.ButtonSupprimerSelection->click();
  d.ButtonSupprimerTout->click();
  EXPECT_EQ(ui.texts().count(U("Votre profil ne permet pas de supprimer")), 2) << ui.texts().join(U(" / ")).toStdString();
  EXPECT_EQ(passe.demandes, 0);
  EXPECT_FALSE(d.Modifie);
  EXPECT_EQ(feuilles(), 1);
}

// The form's own run on the first day, detail and badges shown: its preview
// is the template's golden text line by line, and what it bound is the
// template's fixture (which `reporttool test` turns into that same text).
TEST_F(FormFQETest, TheFormsRunGivesTheTemplatesGoldenText) {
  SkinProgramme skin;
  // The family quotient and the badge aid are switched on, so that the parts of the template
  // depending on them appear in the golden text. The checks on `QuotientFamilial` and `useAideBJ`
  // confirm that the form picked them up.
  exec(U("update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 0, USE_QUOTIENT_FAMILIAL = 1"));
  exec(U("update PARAM_BOURSES set AIDE_BADGE_JETABLE_ACTIF = 1"));
  exec(U("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, DATE_FQE, ID_TABLE_ARCHIVE) values (57, 2026, 4, current_timestamp, 0)"));
  TFEtatFinancesFicheQuotidienne& f = ouvrir();
  f.CheckBoxDetail->setChecked(true);
  f.CheckBoxBJ->setChecked(true);
  QString fixture;
  ModalScript script;
  // Both results are taken while the preview is open: the prepared pages and the data bound to the
  // report. Closing without printing means that no validation question is asked.
  script.then("ReportPreview", [&](QWidget* w) {
    montre = static_cast<ReportPreview*>(w)->prepared();
    fixture = QString::fromUtf8(FixtureDe(*f.Rapport()));
    w->close();
  });
  f.Visualiser->click();
  ASSERT_EQ(script.pending(), 0);
  EXPECT_TRUE(f.QuotientFamilial);
  EXPECT_TRUE(f.Rapport()->variable(U("useAideBJ")).toBool());
  const QString modele = QStringLiteral(VARNOKE_REPORT_TEMPLATES "/Finances/FicheQuotidienne");
  const QString pdf = dossier.filePath(U("fqe_golden.pdf"));
  ReportRenderer::writePdf(montre, pdf);
  // The comparison goes through a real PDF, whose text is read back, so it covers the rendering as
  // well as the prepared report.
  ExpectGoldenText(PdfText(pdf), modele + U(".expected.txt"));
  ExpectGoldenText(fixture, modele + U(".fixture.json"));
  // This picture is only for looking at; nothing compares it.
  ReportRenderer::renderImage(montre, 1, 100).save(ScreenshotFolder() + U("/apercu_fiche_quotidienne.png"));
  // A preview writes nothing.
  EXPECT_EQ(tamponnes(), 0);
  EXPECT_EQ(feuilles(), 1);
}

// "Annuler" in the progress window at each of its steps: "Opération
// annulée", no preview, the window closed, nothing written; the next
// "Visualiser" runs in full.
TEST_F(FormFQETest, CancellingTheProgressAtAnyStepWritesNothing) {
  // The same form serves all the rounds, so a cancelled run that left something behind would
  // disturb the next one or the full run at the end.
  TFEtatFinancesFicheQuotidienne& f = ouvrir();
  f.CheckBoxDetail->setChecked(true);
  // These are the values the progress bar must stop at. Were 50 skipped, the round for 50 would
  // cancel at 75 and the check of `arrivee` against `etape` would fail.
  for (int etape : {25, 50, 75, 85, 100}) {
    SCOPED_TRACE(etape);
    // Minus one means not cancelled yet. Once set, it also stops the timer from clicking a second
    // time while the cancelled run unwinds.
    int arrivee = -1;
    QTimer annuler;
    // With an interval of 0 the timer fires whenever the event loop runs, so it gets its turn as
    // soon as the treatment processes events at a step.
    annuler.setInterval(0);
    bool apercu = false;
    QObject::connect(&annuler, &QTimer::timeout, [&] {
      // A preview opened after all: noted and closed.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("ReportPreview")) {
          apercu = true;
          w->close();
        }
      TFProgress* p = TFProgress::Current();
      if (p == nullptr || p->ProgressBar->value() < etape || arrivee >= 0) return;
      arrivee = p->ProgressBar->value();
      p->ButtonCancel->click();
    });
    annuler.start();
    // Forgets the messages of the previous round; otherwise the last text could be an older
    // "Opération annulée".
    ui.shown.clear();
    f.Visualiser->click();
    annuler.stop();
    EXPECT_EQ(arrivee, etape);
    EXPECT_FALSE(apercu);
    EXPECT_EQ(ui.lastText(), U("Opération annulée"));
    EXPECT_EQ(TFProgress::Current(), nullptr);
    EXPECT_FALSE(f.FicheValidee);
    EXPECT_EQ(tamponnes(), 0);
    EXPECT_EQ(feuilles(), 0);
    EXPECT_EQ(copies(), QStringList());
  }
  EXPECT_TRUE(imprimer(Reponse::Non));
  EXPECT_EQ(tamponnes(), 0);
}

// With one numbering per establishment, the rank follows the establishment while the overall
// number keeps running across the register.
TEST_F(FormFQETest, PerEstablishmentModeListsEachEstablishmentsLastSheet) {
  SkinProgramme skin;
  exec(U("update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 1, NUM_FQE_ETAB = 1"));
  // The lycée's last sheet has number 12 and rank 3; the two others have none. The list therefore
  // shows "2026 / 3" for the first and a bare name for the others.
  exec(U("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, DATE_FQE, ETABLISSEMENT, ID_TABLE_ARCHIVE) "
         "values (12, 2026, 3, current_timestamp, 1, 0)"));
  TFEtatFinancesFicheQuotidienne& f = ouvrir();
  ASSERT_TRUE(f.ListBoxNumFQEEtab->isVisibleTo(&f));
  QStringList libelles;
  for (int i = 0; i < f.ListBoxNumFQEEtab->count(); ++i) libelles << f.ListBoxNumFQEEtab->item(i)->text();
  EXPECT_EQ(libelles, (QStringList{U("Lycée Jean Moulin : 2026 / 3"), U("Collège Les Tilleuls"),
                                   U("Lycée professionnel Arago")}));
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, U("fiche_quotidienne_etablissements.png")));
  // Only the lycée: its own next rank in the title, its own row.
  f.ListBox1->UnCheckAll();
  f.ListBox1->CheckID(1);
  EXPECT_TRUE(imprimer(Reponse::OuiAvecOUI));
  // Rank 4 follows the lycée's rank 3, and the row checked next has number 13, which follows 12.
  EXPECT_EQ(f.Rapport()->variable(U("Titre")).toString(), U("Fiche quotidienne d'encaissements n° 2026 - 4"));
  EXPECT_EQ(scalar(U("select count(*) from NUM_FQE_AN where NUM_FQE = 13 and ETABLISSEMENT = 1 and NUM_AN = 4")).toInt(), 1);
  EXPECT_EQ(feuilles(), 2);
  // Only the lycée's receipts are stamped: Léa's two lines and Camille's.
  EXPECT_EQ(tamponnes(), 3);
  // The list is refreshed by the validation itself, on the form still open.
  EXPECT_EQ(f.ListBoxNumFQEEtab->item(0)->text(), U("Lycée Jean Moulin : 2026 / 4"));
}

TEST_F(FormFQETest, TheBoxesComeFromTheIniAndGoBackToIt) {
  // The ini is written before the form is made, since the boxes take their state from it at
  // opening.
  ini->WriteString(U("Etat"), U("FQE.Detail"), U("1"));
  ini->WriteString(U("Etat"), U("FQE.BJ"), U("1"));
  TFEtatFinancesFicheQuotidienne& f = ouvrir();
  EXPECT_TRUE(f.CheckBoxDetail->isChecked());
  EXPECT_FALSE(f.CheckBoxBJ->isChecked()) << "both checked: the badges are left out";
  f.CheckBoxDetail->setChecked(false);
  f.CheckBoxBJ->setChecked(true);
  // Closing is what writes the boxes back. The default "?" in the reads below would reveal a key
  // that was never written.
  f.close();
  EXPECT_EQ(ini->ReadString(U("Etat"), U("FQE.Detail"), U("?")), U("0"));
  EXPECT_EQ(ini->ReadString(U("Etat"), U("FQE.BJ"), U("?")), U("1"));
}

TEST_F(FormFQETest, WithoutTheReportsDatabaseTheSheetCannotBeValidated) {
  // `ouvrir()` is not used here because it connects the databases. The form must be made with a
  // reports module that is unconnected and whose file is gone.
  demarrer();
  etats = std::make_unique<TDataModEtat>();  // never connected: no Etats.gdb
  QFile::remove(cheminEtats());
  form = std::make_unique<TFEtatFinancesFicheQuotidienne>();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // The user is told as soon as the form is shown, and again at the attempt to validate further
  // down.
  EXPECT_TRUE(ui.texts().contains(TFEtatFinancesFicheQuotidienne::MessageBaseEtats));
  EXPECT_FALSE(form->PanelSaveFQE->isVisibleTo(form.get()));
  form->DateBetweenPanel->EditDebut()->SetDate(DateTime::fromQDate(Ecole::FQE::Jour1));
  form->DateBetweenPanel->EditFin()->SetDate(DateTime::fromQDate(Ecole::FQE::Jour1));
  // `imprimer` also checks that no step is pending, so the question and the confirmation still
  // come and the refusal falls after them.
  EXPECT_FALSE(imprimer(Reponse::OuiAvecOUI));
  EXPECT_EQ(ui.lastText(), TFEtatFinancesFicheQuotidienne::MessageBaseEtats);
  EXPECT_EQ(tamponnes(), 0);
  EXPECT_EQ(feuilles(), 0);
}

// The main database refusing the validation's commit (a commit trigger once
// a sheet was recorded), while the reports database would refuse to delete
// a copy: nothing stamped nor printed, and no copy of the sheet was ever
// written in the reports database.
TEST_F(FormFQETest, AValidationTheMainDatabaseRefusesLeavesNoCopy) {
  exec(U("create exception E_FQE_REFUSE 'validation refusée'"));
  // Marks the transaction that inserts a sheet. The USER_TRANSACTION context belongs to one
  // transaction, so the mark does not reach any other.
  exec(U("create trigger T_FQE_ECRIT for NUM_FQE_AN after insert as begin "
         "rdb$set_context('USER_TRANSACTION', 'FQE_ECRIT', '1'); end"));
  // Fails the commit only in a marked transaction. The test's own statements and the program's
  // other commits go through, and the validation breaks at its very last step.
  exec(U("create trigger T_FQE_REFUSE on transaction commit as begin "
         "if (rdb$get_context('USER_TRANSACTION', 'FQE_ECRIT') = '1') then exception E_FQE_REFUSE; end"));
  ouvrir();
  // Created after `ouvrir()`, which connects the reports database. With deletion blocked, a copy
  // written too early could not be removed again and would show up in the final check.
  execEtats(U("create exception E_COPIE_GARDEE 'copie gardée'"));
  execEtats(U("create trigger T_COPIE_GARDEE for ARCHIVE_ETATS before delete as begin exception E_COPIE_GARDEE; end"));
  EXPECT_FALSE(imprimer(Reponse::OuiAvecOUI));
  EXPECT_TRUE(ui.texts().join(U("|")).contains(U("validation refusée"))) << ui.texts().join(U("|")).toStdString();
  EXPECT_EQ(tamponnes(), 0);
  EXPECT_EQ(feuilles(), 0);
  EXPECT_EQ(copies(), QStringList()) << "a copy of a sheet that was never validated";
}

// The copy refused once by the reports database after the sheet is
// stamped: the sheet stays validated and printed, the user asked again,
// and the second try writes the copy under the id the sheet names.
TEST_F(FormFQETest, ACopyThatCannotBeWrittenAfterTheValidationIsAskedAgain) {
  ouvrir();
  // A Firebird sequence is not rolled back with the transaction. The failed insert takes value 1
  // and the retry gets 2, so the trigger refuses exactly the first attempt.
  execEtats(U("create sequence G_COPIE_REFUS"));
  execEtats(U("create exception E_COPIE_REFUSEE 'copie refusée'"));
  execEtats(U("create trigger T_COPIE_REFUSEE for ARCHIVE_ETATS before insert as begin "
              "if (gen_id(G_COPIE_REFUS, 1) = 1) then exception E_COPIE_REFUSEE; end"));
  const QString pdf = dossier.filePath(U("fqe.pdf"));
  // The first yes accepts the validation, the second asks for the copy to be tried again. The
  // queue being empty at the end shows that both questions were put.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  ModalScript script;
  script.then("ReportPreview", [&](QWidget* w) {
    auto* apercu = static_cast<ReportPreview*>(w);
    ReportPreviewChoices c = ProgramPreviewChoices();
    c.printDialog = [pdf](QWidget*, QPrinter& p, int, int) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(pdf);
      return true;
    };
    apercu->setChoices(c);
    apercu->print();
    apercu->close();
  });
  script.then("TFormValidSup", [&](QWidget* w) {
    auto* d = static_cast<TFormValidSup*>(w);
    QTest::keyClicks(d->EditOUI, U("OUI"));
    d->Valider->click();
  });
  form->Visualiser->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(ui.answers.empty());
  EXPECT_TRUE(QFile::exists(pdf));
  const int numero = scalar(U("select max(NUM_FQE) from NUM_FQE_AN")).toInt();
  const QStringList textes = ui.texts();
  // The message must name the sheet by its overall number and include the database's own error
  // text, so that the user knows which copy is missing and why.
  EXPECT_TRUE(std::any_of(textes.begin(), textes.end(), [&](const QString& t) {
    return t.startsWith(U("La fiche quotidienne n° ") + QString::number(numero) +
                        U(" est validée, mais sa copie n'a pas pu être archivée dans la base des états (")) &&
           t.contains(U("copie refusée"));
  })) << textes.join(U("|")).toStdString();
  EXPECT_TRUE(form->FicheValidee);
  EXPECT_GT(tamponnes(), 0);
  EXPECT_EQ(feuilles(), 1);
  EXPECT_EQ(copies().size(), 1);
  // The sheet holds the id of its copy from the validation on. The retry has to write under that
  // id, as a new one would leave the sheet pointing at nothing.
  EXPECT_EQ(scalar(U("select ID_TABLE_ARCHIVE from NUM_FQE_AN")).toInt(),
            scalarEtats(U("select ID from ARCHIVE_ETATS")).toInt());
}

// Starts the register tests from sheets produced by real validations, so that their copies and
// stamps are those the program writes.
class RegistreFQETest : public FormFQETest {
protected:
  // Two validated sheets of the lycée and the collège, then the register.
  void SetUp() override {
    FormFQETest::SetUp();
    exec(U("update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 1, NUM_FQE_ETAB = 1"));
    TFEtatFinancesFicheQuotidienne& f = ouvrir();
    // One establishment is ticked per run. The lycée gets number 1 and the collège number 2, each
    // with rank 1 of its own; the row added by hand becomes number 3, rank 2 of the lycée.
    f.ListBox1->UnCheckAll();
    f.ListBox1->CheckID(1);
    ASSERT_TRUE(imprimer(Reponse::OuiAvecOUI));
    f.ListBox1->UnCheckAll();
    f.ListBox1->CheckID(2);
    ASSERT_TRUE(imprimer(Reponse::OuiAvecOUI));
    ASSERT_EQ(feuilles(), 2);
    // A sheet whose copy could not be archived.
    exec(U("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, DATE_FQE, ETABLISSEMENT, ID_TABLE_ARCHIVE) "
           "values (3, 2026, 2, current_timestamp, 1, 0)"));
  }
  // Reads the labels in the register's current order and filter. The walk leaves the dataset at
  // its end, so a caller must place it again with `First` or `Locate` before acting on a row.
  QStringList designations(TNUMFQE_ArchiveForm& d) {
    QStringList r;
    for (d.CDSNumFQE.First(); !d.CDSNumFQE.Eof(); d.CDSNumFQE.Next())
      r << d.CDSNumFQE.FieldByName(U("DESIGNATION")).AsString();
    return r;
  }
};

TEST_F(RegistreFQETest, TheRegisterListsFiltersOpensAndDeletesTheSheets) {
  SkinProgramme skin;
  TNUMFQE_ArchiveForm d;
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.windowTitle(), U("Gestion des FQE"));
  EXPECT_EQ(designations(d), (QStringList{U("Lycée Jean Moulin : 2026 / 1"), U("Lycée Jean Moulin : 2026 / 2"),
                                          U("Collège Les Tilleuls : 2026 / 1")}));
  ASSERT_TRUE(SaveScreenshot(d, U("gestion_fqe.png")));
  d.ParEtablissement = false;
  d.ParAnnee = false;
  // The labels are calculated fields that depend on the two flags, so they must be recalculated
  // after a change. The rows keep their order: numbers 1, 3 and 2 stand where the three full
  // labels stood.
  d.CDSNumFQE.RefreshCalcFields();
  EXPECT_EQ(designations(d), (QStringList{U("1"), U("3"), U("2")}));
  d.ParEtablissement = true;
  d.ParAnnee = true;
  d.CDSNumFQE.RefreshCalcFields();

  // The collège alone.
  d.ComboEtab->setCurrentIndex(d.ComboEtab->findData(2));
  EXPECT_EQ(designations(d), QStringList{U("Collège Les Tilleuls : 2026 / 1")});
  // Its copy opens in the preview.
  ModalScript script;
  QStringList vu;
  script.then("ReportPreview", [&](QWidget* w) {
    vu = static_cast<ReportPreview*>(w)->prepared().texts(1);
    w->close();
  });
  // Reading the labels left the dataset at its end; this returns to the collège's sheet, which the
  // double click opens and the deletions below act on.
  d.CDSNumFQE.First();
  d.DBGrid1DblClick();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(vu.join(U(" ")).contains(U("RESTAURATION TICKET")));

  // Deleting needs the maintenance pass.
  passe.accepte = false;
  // The pass is asked for once and refused, and the three sheets remain. The same call then
  // succeeds when only the answer has changed.
  d.ButtondeleteSelectedClick();
  EXPECT_EQ(passe.demandes, 1);
  EXPECT_EQ(feuilles(), 3);
  passe.accepte = true;
  d.ButtondeleteSelectedClick();
  EXPECT_TRUE(d.Modifie);
  EXPECT_EQ(feuilles(), 2);
  EXPECT_EQ(copies(), QStringList{U("Fiche quotidienne d'encaissements|1")});
  // The receipts keep their stamp.
  EXPECT_EQ(scalar(U("select count(*) from VENTILATION where NUM_FQE = 2")).toInt(), 1);

  // A sheet without copy does not go alone.
  d.ComboEtab->setCurrentIndex(0);
  // Sheet 3 has archive id 0. Deleting it by itself changes nothing, whereas deleting everything
  // takes it along with sheet 1.
  ASSERT_TRUE(d.CDSNumFQE.Locate(U("NUM_FQE"), 3));
  d.ButtondeleteSelectedClick();
  EXPECT_EQ(feuilles(), 2);
  d.ButtonDeleteAllClick();
  EXPECT_EQ(feuilles(), 0);
  EXPECT_EQ(copies(), QStringList());
  // The stamps of both validations are still there: three lines for the lycée and one for the
  // collège.
  EXPECT_EQ(tamponnes(), 4);
}
// The main database refusing the sheets' deletion: every sheet and every
// archived copy is kept, and the user told (the copies used to go first,
// committed on their own).
TEST_F(RegistreFQETest, ADeletionTheMainDatabaseRefusesKeepsTheSheetsAndTheirCopies) {
  exec(U("create exception E_FQE_GARDE 'feuille gardée'"));
  // The trigger refuses the deletion of any sheet, so the failure comes from the database after
  // the pass has been granted.
  execSchema(U("create trigger T_FQE_GARDE for NUM_FQE_AN before delete as begin exception E_FQE_GARDE; end"),
             *GetGlobalConnection());
  const QStringList avant = copies();
  // Three sheets but two copies, since the third sheet has none. Without this check, an empty list
  // before and after would pass for copies that were kept.
  ASSERT_EQ(avant.size(), 2);
  TNUMFQE_ArchiveForm d;
  passe.accepte = true;
  d.ButtonDeleteAllClick();
  EXPECT_TRUE(ui.texts().contains(TNUMFQE_ArchiveForm::MessageSuppressionEtat)) << ui.texts().join(U("|")).toStdString();
  EXPECT_EQ(feuilles(), 3);
  EXPECT_EQ(copies(), avant) << "the copies of kept sheets were deleted";
}
}  // namespace
