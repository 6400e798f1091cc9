// "Ordre de recettes Restauration validé" on copies of the school with the
// revenue-order pupils, offscreen: the show (caption, number, pages, the
// options panel), the preview closed without printing, the validation
// driven through the preview's printing into a PDF, the refusal and its
// three choices, the parent (period, lists, memo, the radio group) and the
// picker of validated orders with its deletions.
#include "banking/etat_ordre_recettes_valider_form.h"
#include "app/session/form_pass.h"
#include "app/session/installation_settings.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "foundation/common/messages.h"
#include "foundation/data/parameters.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_ort.h"
#include "platform/testing/test_support.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/formes_etats_test_support.h"
#include "foundation/ui/report_run.h"
#include "foundation/data/varnoke_ini.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
namespace E = Ecole::ORT;
const QString Titre = U("Ordre de recettes Restauration validé");

bool contient(const PreparedReport& r, const QString& texte) {
  for (const PreparedPage& p : r.pages)
    for (const PreparedItem& i : p.items)
      if (i.lines.join(U(" ")).contains(texte)) return true;
  return false;
}

class FormORTTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    E::Ajouter(*db);
    modelesSources();
    ReglagesInstallation r;
    r.CodeAdministrateur = PasswordHash::Hash("ADMIN-7");
    InjecterReglagesInstallation(r);
    MotPasse::ReinitialiserEtat(DateTime::now());
  }
  void TearDown() override {
    form.reset();
    InjecterReglagesInstallation(std::nullopt);
    MotPasse::ReinitialiserEtat(DateTime::now());
    FormesEtatsTest::TearDown();
  }
  // `avant` runs once the program's modules are up, before the form is made.
  TFEtatRecettesOrdreRecettesValider& ouvrir(const std::function<void()>& avant = nullptr) {
    demarrer();
    connecter();
    if (avant) avant();
    form = std::make_unique<TFEtatRecettesOrdreRecettesValider>();
    form->SetService(1);
    form->Horloge = [] { return QDateTime(QDate(2025, 3, 3), QTime(9, 0)); };
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->DateBetweenPanel->EditDebut()->SetDate(DateTime::fromQDate(E::Debut));
    form->DateBetweenPanel->EditFin()->SetDate(DateTime::fromQDate(E::Fin));
    // The revenue-order pupils alone.
    for (int id : {E::Alice, E::Bruno, E::Chloe, E::David})
      form->IndividusChoisis().Items().Add(QString::number(id), QString::number(id));
    return *form;
  }
  // "Visualiser"; the preview printed into a PDF (`reponse` to the question)
  // or closed; `suite` handles what follows in the first preview.
  QString pdf(const char* nom) { return dossier.filePath(U(nom)); }
  ReportPreviewChoices versPdf(const QString& fichier) {
    ReportPreviewChoices c = ProgramPreviewChoices();
    c.printDialog = [fichier](QWidget*, QPrinter& p, int, int) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(fichier);
      return true;
    };
    return c;
  }
  void imprimer(bool imprime, ModalScript& script) {
    script.then("ReportPreview", [this, imprime](QWidget* w) {
      auto* apercu = static_cast<ReportPreview*>(w);
      montre = apercu->prepared();
      if (imprime) {
        apercu->setChoices(versPdf(pdf("ort.pdf")));
        apercu->print();
      }
      apercu->close();
    });
  }
  int nombre(const QString& sql) { return scalar(sql).toInt(); }

  std::unique_ptr<TFEtatRecettesOrdreRecettesValider> form;
  PreparedReport montre;
  QTemporaryDir dossier;
  LocaleScope locale;
};

TEST_F(FormORTTest, ShowGivesCaptionNumberPagesAndOptions) {
  SkinProgramme skin;
  exec(U("update or insert into PARAMETERS values ('Etats', 'OrdreRecetteAvecLecteurs', '<GLOBAL>', '', 'string', '1') "
         "matching (SECTION, NAME, COMPUTER)"));
  TFEtatRecettesOrdreRecettesValider& f = ouvrir();
  EXPECT_EQ(f.windowTitle(), Titre);
  EXPECT_EQ(f.ORTFrame1->LabelNumero->text(), U("Ordre de recettes N° 1"));
  EXPECT_EQ(f.PageControl1->currentWidget(), f.PageValider);
  EXPECT_TRUE(f.AvecLecteurs);
  EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.PageLecteurs)));
  ASSERT_GT(f.ListBox5->Count(), 0);
  EXPECT_EQ(f.ListBox5->Items().Caption(0), U("Passages régularisés"));
  EXPECT_TRUE(f.ORTFrame1->ValidationActive());
  // Without the family quotient's tariffs the options panel stays hidden
  // and its boxes unticked.
  EXPECT_FALSE(f.PanelOptionsAides->isVisible());
  EXPECT_FALSE(f.SepareConsoResa());
  EXPECT_FALSE(f.DetailAides());
  // Picked individuals make the lists irrelevant.
  f.ListBox3->UnCheckAll();
  f.ListBox3->CheckID(1);
  EXPECT_EQ(f.GetRequestWhere().simplified(), U("INDIVIDU.id in (506000,506001,506002,506003)"));
  EXPECT_EQ(f.Individus().size(), 4);
  f.IndividusChoisis().Items().Clear();
  EXPECT_TRUE(f.GetRequestWhere().contains(U("INDIVIDU.REGIME")));
  f.PageControl1->setCurrentWidget(f.PageLecteurs);
  EXPECT_TRUE(SaveScreenshot(f, U("ordre_recettes_valider_lecteurs.png")));
}

TEST_F(FormORTTest, OptionsPanelFollowsTheFamilyQuotientAndTheBoxes) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  exec(U("update TARIF set USE_QUOTIENT_FAMILIAL = 1, DEBIT_RESA = 1 where ID = 3"));
  exec(U("update PARAM_APPLI set ORT_DETAILAIDESCONSO = 1"));
  TFEtatRecettesOrdreRecettesValider& f = ouvrir();
  EXPECT_TRUE(f.PanelOptionsAides->isVisible());
  EXPECT_TRUE(f.CheckBoxSepareResa->isChecked());
  EXPECT_TRUE(f.checkbox_detailAides->isChecked());
  EXPECT_TRUE(f.CheckBoxDetailLigne->isVisible());
  EXPECT_FALSE(f.DetailAides());  // "Prise en compte des bourses et aides" unticked
  f.CheckBoxBourses->click();
  EXPECT_TRUE(f.DetailAides());
  EXPECT_EQ(CheminModeleORT(f.DetailAides(), f.SepareConsoResa()), U("Recettes\\ORTConsoPaysageBoursesValiderNewAides"));
  f.checkbox_detailAides->click();
  EXPECT_FALSE(f.CheckBoxDetailLigne->isVisible());
  EXPECT_EQ(CheminModeleORT(f.DetailAides(), f.SepareConsoResa()), U("Recettes\\ORTConsoPaysageBoursesValiderNew"));
  f.CheckBoxBourses->click();
  EXPECT_FALSE(f.PanelOptionsAides->isVisible());
  EXPECT_FALSE(f.checkbox_detailAides->isChecked());  // the boxes keep their state
  EXPECT_TRUE(f.CheckBoxSepareResa->isChecked());
  f.CheckBoxConsoOnly->click();
  EXPECT_FALSE(f.CheckBoxBourses->isVisible());
  EXPECT_EQ(CheminModeleORT(false, false), U("Recettes\\ORTConsoPaysageBoursesValider"));
}

TEST_F(FormORTTest, APreviewClosedStoresNothingAndTheNumberComesAgain) {
  TFEtatRecettesOrdreRecettesValider& f = ouvrir();
  ModalScript script;
  imprimer(false, script);
  f.Visualiser->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(contient(montre, Titre + U(" - N°1")));
  EXPECT_TRUE(contient(montre, U("ORTEGA Alice")));
  EXPECT_EQ(f.Donnees.RecordCount(), 4);
  EXPECT_EQ(f.IndividusCalcules, 4);
  EXPECT_EQ(nombre(U("select count(*) from ORT")), 0);
  EXPECT_EQ(nombre(U("select count(*) from ORT_INDIVIDU")), 0);
  EXPECT_FALSE(f.OrdrePendant);
  EXPECT_EQ(f.ORTFrame1->GetNumORT(), 1);
  EXPECT_EQ(copies(), QStringList());
}

// What the waiting windows say, in order: the waiting window while the
// individuals are read, the progress of the computation, the loading, the
// report's creation.
TEST_F(FormORTTest, TheWaitingWindowsFollowTheRun) {
  TFEtatRecettesOrdreRecettesValider& f = ouvrir();
  QStringList messages;
  QTimer guetteur;
  QObject::connect(&guetteur, &QTimer::timeout, [&] {
    const TFProgress* w = TFProgress::Current();
    const QString m = w ? w->MessageWait() : QString();
    if (!m.isEmpty() && (messages.isEmpty() || messages.last() != m)) messages << m;
  });
  guetteur.start(0);
  ModalScript script;
  imprimer(false, script);
  f.Visualiser->click();
  guetteur.stop();
  EXPECT_EQ(script.pending(), 0);
  ASSERT_GE(messages.size(), 4) << messages.join(U(" | ")).toStdString();
  EXPECT_EQ(messages.mid(0, 4), (QStringList{U("Calcul de l'état en cours ...."), U("Calcul de l'état en cours ....."),
                                             U("Chargement de l'état en cours ... "),
                                             U("Création de l'état en cours ...")}));
  EXPECT_EQ(TFProgress::Current(), nullptr);
}

TEST_F(FormORTTest, PrintingValidatesTheOrderItsLinesAndItsCopy) {
  TFEtatRecettesOrdreRecettesValider& f = ouvrir();
  ui.answers = {MsgButton::Oui};
  ModalScript script;
  imprimer(true, script);
  f.Visualiser->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(QFile::exists(pdf("ort.pdf")));
  EXPECT_TRUE(ui.texts().contains(TFEtatRecettesOrdreRecettesValider::Question));
  EXPECT_EQ(nombre(U("select count(*) from ORT where ID = 1")), 1);
  EXPECT_EQ(nombre(U("select count(*) from ORT_INDIVIDU where ORT = 1 and TYPE_RECORD = 0")), 4);
  EXPECT_EQ(copies(), QStringList{Titre + U("|1")});
  EXPECT_EQ(nombre(U("select ARCHIVE_ETATS from ORT where ID = 1")),
            scalarEtats(U("select ID from ARCHIVE_ETATS where NUM = 1")).toInt());
  EXPECT_EQ(f.ORTFrame1->GetNumORT(), 2);

  // The next order, linked to the first: Alice's line is of the chain.
  f.ORTFrame1->SelectionnerParent(1);
  ASSERT_TRUE(f.ORTFrame1->EstLieParent());
  f.DateBetweenPanel->EditDebut()->SetDate(DateTime::fromQDate(E::Debut));
  ui.answers = {MsgButton::Non};
  ModalScript refus;
  imprimer(false, refus);
  f.Visualiser->click();
  EXPECT_EQ(refus.pending(), 0);
  EXPECT_TRUE(contient(montre, Titre + U(" - N°2 (Etat d'origine : N°1)")));
  EXPECT_EQ(nombre(U("select count(*) from ORT")), 1);
}

// Validating adds the order: a profile that may not add receipts finds the
// box unticked and disabled, prints the order unvalidated, and a box ticked
// anyway is refused before the question, nothing written.
TEST_F(FormORTTest, AProfileThatMayNotAddReceiptsPrintsTheOrderUnvalidated) {
  Ecole::Droits::AjouterConsultation(*db);
  TFEtatRecettesOrdreRecettesValider& f = ouvrir([this] {
    connecterLogins();
    login->VerifierLogin(U(Ecole::Droits::Login), U(Ecole::Droits::MotPasse));
  });
  EXPECT_FALSE(f.ORTFrame1->CheckBoxDoValidORT->isChecked());
  EXPECT_FALSE(f.ORTFrame1->CheckBoxDoValidORT->isEnabled());
  {
    ModalScript script;
    imprimer(true, script);
    f.Visualiser->click();
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_TRUE(contient(montre, TFEtatRecettesOrdreRecettesValider::TitreNonValide.trimmed()));
  EXPECT_FALSE(contient(montre, Titre + U(" - N°")));
  f.ORTFrame1->CheckBoxDoValidORT->setChecked(true);
  ui.shown.clear();
  ui.answers = {MsgButton::Oui};
  {
    ModalScript script;
    imprimer(true, script);
    f.Visualiser->click();
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_TRUE(ui.texts().contains(U("Votre profil ne permet pas d'ajouter"))) << ui.texts().join(U(" / ")).toStdString();
  EXPECT_FALSE(ui.texts().contains(TFEtatRecettesOrdreRecettesValider::Question));
  EXPECT_EQ(nombre(U("select count(*) from ORT")), 0);
  EXPECT_TRUE(copies().isEmpty());
}

// A workstation in read-only consultation, every right granted, prints the
// order unvalidated as well: the box unticked and disabled, nothing asked,
// nothing written.
TEST_F(FormORTTest, AReadOnlyConsultationWorkstationPrintsTheOrderUnvalidated) {
  TFEtatRecettesOrdreRecettesValider& f = ouvrir([] { GlobalIni()->ConsultationSeule = true; });
  EXPECT_FALSE(f.ORTFrame1->CheckBoxDoValidORT->isChecked());
  EXPECT_FALSE(f.ORTFrame1->CheckBoxDoValidORT->isEnabled());
  ui.answers = {MsgButton::Oui};
  {
    ModalScript script;
    imprimer(true, script);
    f.Visualiser->click();
    EXPECT_EQ(script.pending(), 0);
  }
  GlobalIni()->ConsultationSeule = false;
  EXPECT_TRUE(contient(montre, TFEtatRecettesOrdreRecettesValider::TitreNonValide.trimmed()));
  EXPECT_FALSE(contient(montre, Titre + U(" - N°")));
  EXPECT_FALSE(ui.texts().contains(TFEtatRecettesOrdreRecettesValider::Question)) << ui.texts().join(U(" / ")).toStdString();
  EXPECT_EQ(nombre(U("select count(*) from ORT")), 0);
  EXPECT_EQ(nombre(U("select count(*) from ORT_INDIVIDU")), 0);
  EXPECT_TRUE(copies().isEmpty());
}

TEST_F(FormORTTest, ARefusalOffersItsThreeChoices) {
  struct Cas {
    int choix;
    bool secondApercu;
  };
  for (const Cas c : {Cas{0, true}, Cas{1, true}, Cas{2, false}}) {
    SCOPED_TRACE(c.choix);
    TFEtatRecettesOrdreRecettesValider& f = ouvrir();
    ui.answers = {MsgButton::Non, c.choix};
    ModalScript script(20000);
    ReportPreview* premier = nullptr;
    PreparedReport second;
    script.then("ReportPreview", [&](QWidget* w) {
      premier = static_cast<ReportPreview*>(w);
      premier->setChoices(versPdf(pdf("refus.pdf")));
      // The three choices are asked from the window's timer: once it has
      // fired and its handler has run, no second preview can come.
      if (!c.secondApercu)
        QObject::connect(f.TimerPrintNoValider, &QTimer::timeout, premier,
                         [&] { QTimer::singleShot(0, premier, [&] { premier->close(); }); });
      premier->print();
      if (!f.TimerPrintNoValider->isActive()) {
        ADD_FAILURE() << "the refusal did not start the timer of its choices";
        premier->close();
      }
    });
    if (c.secondApercu)
      script.then("ReportPreview", [&](QWidget* w) {
        auto* apercu = static_cast<ReportPreview*>(w);
        second = apercu->prepared();
        apercu->setChoices(versPdf(pdf("second.pdf")));
        apercu->print();
        apercu->close();
        QTimer::singleShot(0, premier, [&] { premier->close(); });
      }, [&](QWidget* w) { return w != premier; });
    // Without a second step, a second preview would hold the first one
    // open: it is noted and closed.
    int inattendus = 0;
    QTimer garde;
    garde.setInterval(10);
    QObject::connect(&garde, &QTimer::timeout, [&] {
      auto* apercu = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
      if (apercu && premier && apercu != premier) {
        ++inattendus;
        apercu->close();
      }
    });
    if (!c.secondApercu) garde.start();
    f.Visualiser->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(inattendus, 0) << "a second preview";
    EXPECT_FALSE(QFile::exists(pdf("refus.pdf")));
    EXPECT_TRUE(ui.texts().contains(TFEtatRecettesOrdreRecettesValider::MessageRefus)) << ui.texts().join(U("|")).toStdString();
    EXPECT_EQ(f.DernierChoix, c.choix) << ui.texts().join(U("|")).toStdString();
    EXPECT_EQ(QFile::exists(pdf("second.pdf")), c.secondApercu);
    if (c.secondApercu) {
      EXPECT_TRUE(contient(second, TFEtatRecettesOrdreRecettesValider::TitreNonValide.trimmed()));
      EXPECT_FALSE(contient(second, U("N°1")));
    }
    EXPECT_EQ(nombre(U("select count(*) from ORT")), 0);
    EXPECT_EQ(copies(), QStringList());
    EXPECT_FALSE(f.OrdrePendant);
    EXPECT_TRUE(f.ORTFrame1->ValidationActive());  // asked again after the preview
    QFile::remove(pdf("second.pdf"));
    form.reset();
    ui.shown.clear();
  }
}

TEST_F(FormORTTest, TheParentGivesItsPeriodListsAndMemo) {
  SkinProgramme skin;
  exec(U("insert into ORT (ID, DEBUT, FIN, BOURSES_AIDES, ANNEE, TRIMESTRE, REGIME, DIVISION, CONSO_ONLY) "
         "values (1, '2025-01-06', '2025-03-03', 1, 2024, 2, '3', '2', 0)"));
  exec(U("insert into ORT (ID, DEBUT, FIN, BOURSES_AIDES, ANNEE, TRIMESTRE, CONSO_ONLY) "
         "values (2, '2025-01-06', '2025-03-10', 0, 2024, 2, 0)"));
  TFEtatRecettesOrdreRecettesValider& f = ouvrir();
  TORTFrame& o = *f.ORTFrame1;
  // Chosen on its fin day: 31 days from the next day.
  o.SelectionnerParent(1);
  EXPECT_TRUE(o.EstLieParent());
  EXPECT_TRUE(o.RadioLie->isChecked());
  EXPECT_EQ(f.DateBetweenPanel->EditDebut()->Date().toQDate(), QDate(2025, 3, 4));
  EXPECT_EQ(f.DateBetweenPanel->EditFin()->Date().toQDate(), QDate(2025, 4, 3));
  EXPECT_EQ(f.ListBox3->GetCheckedIDs(), QStringList{U("3")});
  EXPECT_EQ(f.FrameListBox_Division1->GetIDsCoches(), QStringList{U("2")});
  EXPECT_TRUE(f.ListBox1->IsAllChecked());
  EXPECT_TRUE(f.CheckBoxBourses->isChecked());
  EXPECT_FALSE(f.ListBox3->isEnabled());
  EXPECT_FALSE(f.DateBetweenPanel->EditDebut()->isEnabled());
  const QStringList memo = o.Memo->toPlainText().split(U("\n"));
  EXPECT_EQ(memo.value(0), U("ORT d'origine : N°1"));
  EXPECT_EQ(memo.value(2), U("De : 06/01/2025 à 03/03/2025"));
  EXPECT_TRUE(memo.contains(U("Régimes : TICKET"))) << memo.join(U("|")).toStdString();
  EXPECT_TRUE(memo.contains(U("Division : 1ERE B")));
  f.PageControl1->setCurrentWidget(f.PageValider);
  EXPECT_TRUE(SaveScreenshot(f, U("ordre_recettes_valider_parent.png")));

  // A fin after today: the period ends 30 days after it.
  o.SelectionnerParent(2);
  EXPECT_EQ(f.DateBetweenPanel->EditFin()->Date().toQDate(), QDate(2025, 4, 9));
  EXPECT_TRUE(f.ListBox3->IsAllChecked());

  // "Nouvel", then "Lié" again: unlinked until a parent is picked.
  o.RadioNouvel->click();
  EXPECT_FALSE(o.EstLieParent());
  EXPECT_TRUE(f.ListBox3->isEnabled());
  o.RadioLie->click();
  EXPECT_FALSE(o.EstLieParent());
  EXPECT_TRUE(o.RadioNouvel->isChecked());
  EXPECT_EQ(o.Memo->toPlainText(), ORT::MessageAbsent);

  // Unticking the validation unlinks and hides the parent panel.
  o.SelectionnerParent(1);
  o.CheckBoxDoValidORT->click();
  EXPECT_FALSE(o.ValidationActive());
  EXPECT_FALSE(o.PanelParent->isVisible());
  EXPECT_EQ(o.GetNumParent(), 0);
}

TEST_F(FormORTTest, ThePickerListsExistingOrdersAndItsDeletionsTakeTheOrder) {
  SkinProgramme skin;
  demarrer();
  connecter();
  exec(U("insert into ORT (ID, DEBUT, FIN, ANNEE, TRIMESTRE) values (1, '2025-01-06', '2025-01-31', 2024, 2)"));
  exec(U("insert into ORT (ID, DEBUT, FIN, ANNEE, TRIMESTRE) values (2, '2025-02-01', '2025-02-28', 2024, 2)"));
  exec(U("insert into ORT_INDIVIDU (ORT, TYPE_RECORD, INDIVIDU, SOLDEFIN) values (1, 0, 506000, 5)"));
  copieDatee(901, Titre, 1, DateTime::fromQDate(QDate(2025, 2, 1)));
  copieDatee(902, Titre, 7, DateTime::fromQDate(QDate(2025, 2, 2)));  // its order is gone
  copieDatee(903, Titre, 2, DateTime::fromQDate(QDate(2025, 3, 1)));
  TArchiveORTValiderEtatForm picker;
  picker.Lister(Titre);
  picker.resize(640, 420);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  QStringList nums;
  for (picker.CDS.First(); !picker.CDS.Eof(); picker.CDS.Next()) nums << picker.CDS.FieldByName(U("NUM")).AsString();
  EXPECT_EQ(nums, (QStringList{U("1"), U("2")}));
  EXPECT_EQ(picker.windowTitle(), U("Ordres de recettes validés"));
  EXPECT_EQ(picker.LabelSelection->text(), U("Sélectionner un ordre de recettes d'origine"));
  EXPECT_FALSE(picker.ButtondeleteSelected->isVisible());
  EXPECT_EQ(picker.CDS.FieldByName(U("NUM")).AsInteger(), 2);  // the last one current
  EXPECT_TRUE(SaveScreenshot(picker, U("ordre_recettes_valider_picker.png")));

  // The password once per window, under a debugger too (run the case under
  // strace to see it); the order, its lines and its copy go.
  ModalScript script;
  script.then("TFormMotPasse", [](QWidget* w) {
    auto* p = static_cast<TFormMotPasse*>(w);
    p->EditPasse->setText(U("ADMIN-7"));
    p->Valider();
  });
  ASSERT_TRUE(picker.CDS.Locate(U("NUM"), 1));
  picker.ButtondeleteSelectedClick();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(nombre(U("select count(*) from ORT where ID = 1")), 0);
  EXPECT_EQ(nombre(U("select count(*) from ORT_INDIVIDU")), 0);
  EXPECT_EQ(copies(), (QStringList{Titre + U("|7"), Titre + U("|2")}));
  picker.ButtonDeleteAllClick();  // no second prompt: a script-less one would hang
  EXPECT_EQ(nombre(U("select count(*) from ORT")), 0);
  EXPECT_EQ(copies(), QStringList{Titre + U("|7")});
  EXPECT_TRUE(picker.CDS.IsEmpty());
}

// The main database refusing the deletion's commit (a commit trigger once
// an order was deleted): the order, its lines and its archived copy are all
// kept, and the user told; the reports database was never committed alone.
TEST_F(FormORTTest, ADeletionTheMainDatabaseRefusesKeepsTheOrderAndItsCopy) {
  exec(U("create exception E_ORT_GARDE 'ordre gardé'"));
  exec(U("create trigger T_ORT_SUPPRIME for ORT after delete as begin "
         "rdb$set_context('USER_TRANSACTION', 'ORT_SUPPRIME', '1'); end"));
  exec(U("create trigger T_ORT_GARDE on transaction commit as begin "
         "if (rdb$get_context('USER_TRANSACTION', 'ORT_SUPPRIME') = '1') then exception E_ORT_GARDE; end"));
  demarrer();
  connecter();
  exec(U("insert into ORT (ID, DEBUT, FIN, ANNEE, TRIMESTRE) values (1, '2025-01-06', '2025-01-31', 2024, 2)"));
  exec(U("insert into ORT_INDIVIDU (ORT, TYPE_RECORD, INDIVIDU, SOLDEFIN) values (1, 0, 506000, 5)"));
  copieDatee(901, Titre, 1, DateTime::fromQDate(QDate(2025, 2, 1)));
  TArchiveORTValiderEtatForm picker;
  picker.Lister(Titre);
  ModalScript script;
  script.then("TFormMotPasse", [](QWidget* w) {
    auto* p = static_cast<TFormMotPasse*>(w);
    p->EditPasse->setText(U("ADMIN-7"));
    p->Valider();
  });
  ASSERT_TRUE(picker.CDS.Locate(U("NUM"), 1));
  picker.ButtondeleteSelectedClick();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(ui.texts().contains(TArchiveORTValiderEtatForm::MessageSuppression)) << ui.texts().join(U("|")).toStdString();
  EXPECT_EQ(nombre(U("select count(*) from ORT where ID = 1")), 1);
  EXPECT_EQ(nombre(U("select count(*) from ORT_INDIVIDU where ORT = 1")), 1);
  EXPECT_EQ(copies(), QStringList{Titre + U("|1")}) << "the copy of a kept order was deleted";
}

// The main database refusing the validation's commit (a commit trigger once
// an order was written), while the reports database would refuse to delete
// a copy: the order is not validated, nothing printed, and no copy of it
// was ever written in the reports database.
TEST_F(FormORTTest, AValidationTheMainDatabaseRefusesLeavesNoCopy) {
  exec(U("create exception E_ORT_REFUSE 'validation refusée'"));
  exec(U("create trigger T_ORT_ECRIT for ORT after insert as begin "
         "rdb$set_context('USER_TRANSACTION', 'ORT_ECRIT', '1'); end"));
  exec(U("create trigger T_ORT_REFUSE on transaction commit as begin "
         "if (rdb$get_context('USER_TRANSACTION', 'ORT_ECRIT') = '1') then exception E_ORT_REFUSE; end"));
  TFEtatRecettesOrdreRecettesValider& f = ouvrir();
  execEtats(U("create exception E_COPIE_GARDEE 'copie gardée'"));
  execEtats(U("create trigger T_COPIE_GARDEE for ARCHIVE_ETATS before delete as begin exception E_COPIE_GARDEE; end"));
  ui.answers = {MsgButton::Oui};
  ModalScript script;
  imprimer(true, script);
  f.Visualiser->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_FALSE(QFile::exists(pdf("ort.pdf")));
  EXPECT_TRUE(ui.texts().join(U("|")).contains(U("validation refusée"))) << ui.texts().join(U("|")).toStdString();
  EXPECT_EQ(nombre(U("select count(*) from ORT")), 0);
  EXPECT_EQ(copies(), QStringList()) << "a copy of an order that was never validated";
}

// The copy refused by the reports database once the order is committed:
// the order stays validated and printed, the user is told and asked again;
// a second try writes the copy under the id the order names, a "no" leaves
// the order without its copy.
TEST_F(FormORTTest, ACopyThatCannotBeWrittenAfterTheValidationIsAskedAgain) {
  const struct {
    const char* nom;
    int reessai;
    QStringList copies;
  } cas[] = {{"written again", MsgButton::Oui, {Titre + U("|1")}}, {"given up", MsgButton::Non, {}}};
  bool premier = true;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    TFEtatRecettesOrdreRecettesValider& f = ouvrir();
    if (premier) {
      // The first write of each case refused (a sequence moves whatever the transaction does).
      execEtats(U("create sequence G_COPIE_REFUS"));
      execEtats(U("create exception E_COPIE_REFUSEE 'copie refusée'"));
      execEtats(U("create trigger T_COPIE_REFUSEE for ARCHIVE_ETATS before insert as begin "
                  "if (mod(gen_id(G_COPIE_REFUS, 1), 2) = 1) then exception E_COPIE_REFUSEE; end"));
      premier = false;
    }
    ui.answers = {MsgButton::Oui, c.reessai};
    ModalScript script;
    imprimer(true, script);
    f.Visualiser->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(ui.answers.empty());
    EXPECT_TRUE(QFile::exists(pdf("ort.pdf")));
    const QStringList textes = ui.texts();
    EXPECT_TRUE(std::any_of(textes.begin(), textes.end(), [](const QString& t) {
      return t.startsWith(U("L'ordre de recettes n° 1 est validé, mais sa copie n'a pas pu être archivée dans la base "
                            "des états (")) &&
             t.contains(U("copie refusée")) && t.endsWith(U(").\r\rRéessayer l'archivage de la copie ?"));
    })) << textes.join(U("|")).toStdString();
    EXPECT_EQ(nombre(U("select count(*) from ORT where ID = 1")), 1);
    EXPECT_EQ(nombre(U("select count(*) from ORT_INDIVIDU where ORT = 1 and TYPE_RECORD = 0")), 4);
    EXPECT_EQ(copies(), c.copies);
    if (!c.copies.isEmpty())
      EXPECT_EQ(nombre(U("select ARCHIVE_ETATS from ORT where ID = 1")),
                scalarEtats(U("select ID from ARCHIVE_ETATS where NUM = 1")).toInt());
    form.reset();
    ui.shown.clear();
    exec(U("delete from ORT"));
    execEtats(U("delete from ARCHIVE_ETATS"));
    QFile::remove(pdf("ort.pdf"));
  }
}

TEST_F(FormORTTest, RefusalChoicePicture) {
  SkinProgramme skin;
  TShowMessageForm choix;
  choix.PrepareChoix(TFEtatRecettesOrdreRecettesValider::ChoixNonValide, 0);
  choix.SetMessage(TFEtatRecettesOrdreRecettesValider::QuestionNonValide);
  choix.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&choix));
  EXPECT_TRUE(SaveScreenshot(choix, U("ordre_recettes_valider_refus.png")));
}
}  // namespace
