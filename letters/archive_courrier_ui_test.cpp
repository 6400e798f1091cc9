// The letter archive's windows on the school: the archive window by day and
// by individual, its three pages, its deletions behind the administrator
// password and its PDF row; the individual's archive frame and its double
// click; the letters run window's pages.
#include "app/session/form_pass.h"
#include "app/session/installation_settings.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "app/window_classes.h"
#include "foundation/ui/get_valeur_form.h"
#include <QtCore/QStandardPaths>
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_radio_group.h"
#include "letters/archive_courrier_form.h"
#include "letters/archive_courrier_frames.h"
#include "letters/convertisseur_documents.h"
#include "letters/courriers_test_support.h"
#include "letters/docx_test_support.h"
#include "letters/etat_courriers_form.h"
#include "letters/form_preview.h"
#include "letters/lettres_dm.h"
#include "letters/page_pdf_test_support.h"
#include "platform/base/date_time.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_courriers.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/etats_test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtPdf/QPdfDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtTest/QTest>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// Each test gets a fresh letter base, a known administrator password, the windows registered by
// class name and a fake desktop opener. SetUp touches state shared by the whole process
// (environment, password state, window registry, converter), and TearDown puts it back so that the
// tests do not depend on their order.
class ArchiveCourrierUiTest : public EtatsTest {
protected:
  void SetUp() override {
    // First, because the lines below already use the school database and the temporary folder.
    EtatsTest::SetUp();
    Courriers::Ajouter(*db);
    qputenv("VARNOKE_HOME", tmp.path().toLocal8Bit());
    demarrer();
    creer();
    ini->SetInstallPath(tmp.path() + U("/install"));
    QDir().mkpath(ini->InstallPath());
    // Without this TFrameArchiveCourrier::Actif answers false and AfficherIndividu returns before
    // reading anything.
    ini->SaveCourrier = true;
    ReglagesInstallation r;
    // Hashed in capitals while the tests type it in lower case, which also checks that the case of
    // the typed password does not matter.
    r.CodeAdministrateur = PasswordHash::Hash("ADMIN-7");
    InjecterReglagesInstallation(r);
    // Forgets what earlier attempts left in memory, as the deletion tests enter wrong passwords on
    // purpose.
    MotPasse::ReinitialiserEtat(DateTime::now());
    lettres = std::make_unique<TLettresDM>();
    BaseCourriers::CreerBase(*ini);
    EnregistrerFenetresCourriers();
    // The desktop's handler records what it is asked to open.
    QDir().mkpath(tmp.path() + U("/bin"));
    QFile x(tmp.path() + U("/bin/xdg-open"));
    x.open(QIODevice::WriteOnly);
    // The shell's "$1" is the file to open, while %1 is filled in by arg() with the temporary
    // folder. Each call adds one line to "ouverts", whose mere existence proves that the opener
    // ran.
    x.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> %1/ouverts\n").arg(tmp.path()).toUtf8());
    x.close();
    // A file without the execute right would be passed over in the search through PATH.
    x.setPermissions(x.permissions() | QFileDevice::ExeOwner);
    ancienPath_ = qgetenv("PATH");
    // Put in front so that this xdg-open is found before the desktop's own. The former PATH stays
    // behind it, as other programs are still needed.
    qputenv("PATH", (tmp.path() + U("/bin:")).toLocal8Bit() + ancienPath_);
  }
  void TearDown() override {
    qputenv("PATH", ancienPath_);
    BaseCourriers::Liberer();
    OublierClassesFenetres();
    InjecterReglagesInstallation(std::nullopt);
    MotPasse::ReinitialiserEtat(DateTime::now());
    InstallerConvertisseur(nullptr);
    lettres.reset();
    // Last, once the letter connections and the data module made on top of the base fixture are
    // gone.
    EtatsTest::TearDown();
  }
  // Léo: an RTF letter mailed or not, a Word letter, a PDF letter; Zoé: one RTF letter.
  void quatreLettres(bool mail) {
    // The order of the four calls matters: the tests find the letters by ID, 1 for Léo's RTF
    // letter, 2 for his Word letter and 3 for his PDF.
    TDataModCourrier& dm = AssurerDataModCourrier();
    const QString docx = tmp.path() + U("/l.docx");
    QFile d(docx);
    d.open(QIODevice::WriteOnly);
    d.write(DocxDeTest({P({R("Cher ROUGE")})}));
    d.close();
    const QString pdf = tmp.path() + U("/l.pdf");
    QFile p(pdf);
    p.open(QIODevice::WriteOnly);
    // Not a readable PDF, which is enough here: its bytes are only stored, written out again and
    // compared.
    p.write("%PDF-1.4 archive");
    p.close();
    // In code page 1252 the escape \'e9 is "é", so the page must show "Bonjour Léo ROUGE,".
    const QStringList rtf{U("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}"),
                          U("\\pard\\plain\\f0\\fs24 Bonjour L\\'e9o ROUGE,\\par"), U("}")};
    dm.ArchiverLettre({Courriers::Leo, U("ROUGE"), U("Léo")}, U("AVIS DE RENTREE"),
                      mail ? U("paul.rouge@example.fr") : QString(), QString(), rtf);
    // A letter made from a file passes its path and no RTF lines; the RTF letters do the reverse.
    dm.ArchiverLettre({Courriers::Leo, U("ROUGE"), U("Léo")}, U("LETTRE WORD"), QString(), docx, {});
    dm.ArchiverLettre({Courriers::Leo, U("ROUGE"), U("Léo")}, U("CONVOCATION"), QString(), pdf, {});
    dm.ArchiverLettre({Courriers::Zoe, U("VERT"), U("Zoé")}, U("AVIS DE RENTREE"), QString(), QString(), rtf);
  }
  static void repondre(ModalScript& script, const char* code) {
    // Must be called before the click that asks for the password: that click blocks in the dialog,
    // and this step runs inside it.
    script.then("TFormMotPasse", [code](QWidget* w) {
      auto* form = static_cast<TFormMotPasse*>(w);
      form->EditPasse->setText(U(code));
      form->Valider();
      // A right password closes the form. A wrong one leaves it open, and without this rejection
      // the modal call would never return.
      if (form->isVisible()) static_cast<QDialog*>(form)->reject();
    });
  }
  void montrer(QWidget& f, const QString& png) {
    f.show();
    // The ASSERT macros return from the function they stand in, so this helper has to return void,
    // and a failure here is recorded without stopping the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(f, png));
  }

  std::unique_ptr<TLettresDM> lettres;
  QByteArray ancienPath_;
};

TEST_F(ArchiveCourrierUiTest, ByDayWithoutMailColumnThenByIndividualOnTheThreePages) {
  SkinProgramme skin;
  auto soffice = std::make_unique<ConvertisseurSoffice>();
  // The converter works with a profile folder of the test's own, under the temporary folder.
  soffice->DossierProfil = tmp.path() + U("/soffice");
  InstallerConvertisseur(std::move(soffice));
  quatreLettres(false);
  {
    TArchive_courrierForm f;
    EXPECT_EQ(f.windowTitle(), U("Courriers archivés"));
    // With neither individual nor letter given, the window lists the current day: the four letters
    // have just been archived, three of Léo's and one of Zoé's.
    EXPECT_EQ(f.LabelInfo->text(), U("Courriers archivés le ") + QDate::currentDate().toString(U("dd/MM/yy")) + U(" : 4"));
    EXPECT_FALSE(f.MailVisible());
    // Four columns, as no archived letter carries a mail address yet.
    EXPECT_EQ(f.DBGrid1->Colonnes().size(), 4);
    EXPECT_FALSE(f.ActionMail->isVisible());
    EXPECT_FALSE(f.DateEdit->font().strikeOut());
    // Ordered by name: Léo's three, then Zoé's.
    EXPECT_EQ(f.CDS.FieldByName(U("NOM")).AsString(), U("ROUGE"));
  }
  // A mailed letter brings the column and the mail actions.
  BaseCourriers::Liberer();
  BaseCourriers::Exec(*ini, U("update ARCHIVE_COURRIER set MAIL = 'paul.rouge@example.fr' where ID = 1"));
  // Letter 2 is located among all of Léo's, not shown alone, so the label still counts three. One
  // mailed letter has also taken the grid from four columns to five.
  TArchive_courrierForm f(nullptr, Courriers::Leo, 2);
  EXPECT_TRUE(f.MailVisible());
  EXPECT_EQ(f.DBGrid1->Colonnes().size(), 5);
  EXPECT_EQ(f.LabelInfo->text(), U("Courriers archivés de ROUGE Léo : 3"));
  EXPECT_TRUE(f.DateEdit->font().strikeOut());
  EXPECT_EQ(f.CDS.FieldByName(U("ID")).AsInteger(), 2);
  EXPECT_EQ(f.Pages->currentIndex(), 1);  // the Word letter
  f.showMaximized();
  // click() and not setChecked(): the frame loads on the clicked signal, which setChecked does not
  // send.
  f.WordFrame->CheckBoxAuto->click();
  EXPECT_FALSE(f.WordFrame->Fichier().isEmpty());
  EXPECT_EQ(f.WordFrame->WordContainer->Document()->pageCount(), 1);
  EXPECT_TRUE(AttendrePageDessinee(*f.WordFrame->WordContainer->Vue()));  // the page drawn by the PDF view
  montrer(f, U("archive_courrier_word.png"));
  ASSERT_TRUE(f.CDS.Locate(U("ID"), 1));
  // Called by hand after each Locate, so the check of the page does not depend on the grid passing
  // on the change of row.
  f.AfficherLettreCourante();
  EXPECT_EQ(f.Pages->currentIndex(), 0);
  EXPECT_TRUE(f.RichEdit->toPlainText().startsWith(U("Bonjour Léo ROUGE,")));
  montrer(f, U("archive_courrier_rtf.png"));
  ASSERT_TRUE(f.CDS.Locate(U("ID"), 3));
  f.AfficherLettreCourante();
  EXPECT_EQ(f.Pages->currentIndex(), 2);
  montrer(f, U("archive_courrier_pdf.png"));
  // The PDF row opened through "temp.pdf" of the install folder.
  f.ButtonPdf->click();
  QFile t(ini->InstallPath() + U("/temp.pdf"));
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll(), QByteArray("%PDF-1.4 archive"));
  // temp.pdf is there as soon as the click returns, but the opener is a separate process and has
  // to be waited for.
  EXPECT_TRUE(WaitUntil([&] { return QFile::exists(tmp.path() + U("/ouverts")); }, 10000))
      << "the opener did not run";
  // The Word row's save and print send the user to the word processor.
  ASSERT_TRUE(f.CDS.Locate(U("ID"), 2));
  f.AfficherLettreCourante();
  // Created only now, so that it holds just the two messages below, in the order of the two
  // actions.
  RecordingUserInteraction ui;
  f.ActionEnregistrer->trigger();
  f.ActionImprimer->trigger();
  EXPECT_EQ(ui.texts(),
            (QStringList{U("Cliquer sur \"Ouvrir le fichier dans Word\" et enregistrer le fichier depuis Word"),
                         U("Cliquer sur \"Ouvrir le fichier dans Word\" et imprimer le fichier depuis Word")}));
}

TEST_F(ArchiveCourrierUiTest, DeletionsAskThePasswordOncePerWindow) {
  quatreLettres(false);
  TArchive_courrierForm f;
  {
    ModalScript script;
    repondre(script, "FAUX");
    f.ButtonSupprimer->click();
    // No step left pending proves that the password was really asked; otherwise the unchanged
    // count below would prove nothing.
    EXPECT_EQ(script.pending(), 0);
  }
  // Read from the base and not from the window's dataset, so it shows that no letter was deleted
  // in the archive itself.
  EXPECT_EQ(BaseCourriers::Lignes(*ini).size(), 4);
  {
    ModalScript script;
    repondre(script, "admin-7");
    f.ButtonSupprimer->click();
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_EQ(f.CDS.RecordCount(), 3);
  // Accepted once: delete-all asks no more.
  f.ButtonSupprimerTout->click();
  EXPECT_EQ(f.CDS.RecordCount(), 0);
  EXPECT_EQ(f.LabelInfo->text(), U("Courriers archivés le ") + QDate::currentDate().toString(U("dd/MM/yy")) + U(" : 0"));
}

TEST_F(ArchiveCourrierUiTest, TheFileFrameListsTheLettersAndOpensTheWindowOnTheDoubleClickedOne) {
  SkinProgramme skin;
  quatreLettres(true);
  TFrameArchiveCourrier frame;
  frame.resize(620, 220);
  // Also does the first-use set-up, so the mail column below comes from the address given to Léo's
  // first letter.
  frame.AfficherIndividu(Courriers::Leo);
  ASSERT_EQ(frame.CDS.RecordCount(), 3);
  EXPECT_TRUE(frame.MailVisible());
  EXPECT_EQ(frame.DBGrid->toolTip(), U("Double clique sur la ligne pour afficher la lettre"));
  ASSERT_TRUE(frame.CDS.Locate(U("ID"), 3));
  int vu = 0;
  QString label;
  ModalScript script;
  // The values are copied out while the window is open, because Ouvrir destroys it before
  // returning. The rejection is what lets its exec() end.
  script.then("TArchive_courrierForm", [&](QWidget* w) {
    auto* f = static_cast<TArchive_courrierForm*>(w);
    vu = f->CDS.FieldByName(U("ID")).AsInteger();
    label = f->LabelInfo->text();
    static_cast<QDialog*>(f)->reject();
  });
  frame.Ouvrir();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(vu, 3);
  EXPECT_EQ(label, U("Courriers archivés de ROUGE Léo : 3"));
  montrer(SkinProgramme::Habiller(frame), U("frame_archive_courrier.png"));
  // Deletion: the password every time.
  {
    ModalScript s;
    repondre(s, "FAUX");
    frame.Supprimer();
    EXPECT_EQ(s.pending(), 0);
    // The grid was read again when the archive window closed, so it still holds Léo's three
    // letters and the wrong password removed none.
    EXPECT_EQ(frame.CDS.RecordCount(), 3);
  }
  // Each turn has its own script that must be used up, which shows that the frame, unlike the
  // archive window, asks every time. Two deletions take the list from three letters to one.
  for (int i = 0; i < 2; ++i) {
    ModalScript s;
    repondre(s, "admin-7");
    frame.Supprimer();
    EXPECT_EQ(s.pending(), 0);
  }
  EXPECT_EQ(frame.CDS.RecordCount(), 1);
  // An individual without letters: an empty list.
  frame.AfficherIndividu(Courriers::Tim);
  EXPECT_EQ(frame.CDS.RecordCount(), 0);
}

TEST_F(ArchiveCourrierUiTest, TheRunWindowsPagesAndItsSelectionRule) {
  SkinProgramme skin;
  TFEtatCourrier2 f;
  f.AssurerCreation();
  EXPECT_EQ(f.windowTitle(), U("Courriers"));
  EXPECT_EQ(f.ImprimerB->text(), U("Executer"));
  EXPECT_EQ(f.RadioGroupMail->ItemIndex(), 1);
  EXPECT_TRUE(f.CheckBoxSansMail->isHidden());
  EXPECT_TRUE(f.ButtonExportCSV->isHidden());
  EXPECT_FALSE(f.ArchiveEtat_Frame1->isHidden());
  EXPECT_FALSE(f.EditPdfDirectory->text().isEmpty());
  montrer(f, U("etat_courriers_etablissements.png"));
  // "Filtres Choisis :": nothing while every status is ticked; the statuses
  // left ticked once one is unticked.
  EXPECT_EQ(f.TreeFiltres->topLevelItemCount(), 0);
  // At least two statuses are needed: with one alone, unticking it would leave no ticked status to
  // list. With two, the tree must show one.
  ASSERT_GT(f.ListBox4->Count(), 1);
  f.PageControl->setCurrentIndex(3);
  f.ListBox4->setCurrentIndex(f.ListBox4->model()->index(0, 0));
  // Space toggles the current item, here the first status, which was ticked like the others.
  QTest::keyClick(f.ListBox4, Qt::Key_Space);
  ASSERT_EQ(f.TreeFiltres->topLevelItemCount(), 1);
  EXPECT_EQ(f.TreeFiltres->topLevelItem(0)->text(0), U("Statuts"));
  EXPECT_EQ(f.TreeFiltres->topLevelItem(0)->childCount(), f.ListBox4->Count() - 1);
  montrer(f, U("etat_courriers_filtres.png"));
  f.ListBox4->CheckAll();
  EXPECT_EQ(f.TreeFiltres->topLevelItemCount(), 0);
  f.PageControl->setCurrentIndex(0);
  EXPECT_TRUE(f.ArchiveEtat_Frame1->CheckBoxArchivate->isChecked());
  EXPECT_GE(f.ComboModele->findText(U("AVIS DE RENTREE")), 0);
  f.RadioGroupMail->SetItemIndex(0);
  // The handler is called directly after the index is set, so the test does not rely on a click
  // signal from the group.
  f.RadioGroupMailClick();
  EXPECT_FALSE(f.CheckBoxSansMail->isHidden());
  f.PageControl->setCurrentIndex(5);
  montrer(f, U("etat_courriers_autres.png"));
  // Individuals picked: the other selection pages are closed, "Autres" open.
  f.Individus->Items().Add(QString::number(Courriers::Leo), U("ROUGE Léo"));
  f.PageControl->setCurrentIndex(4);
  RecordingUserInteraction ui;
  // The refused page is left at once: the message is given and the window stays on page 4, whereas
  // page 5 below is accepted.
  f.PageControl->setCurrentIndex(2);
  EXPECT_EQ(ui.texts(), QStringList{TFEtatCourrier2::MessageOngletsIndividus});
  EXPECT_EQ(f.PageControl->currentIndex(), 4);
  f.PageControl->setCurrentIndex(5);
  EXPECT_EQ(f.PageControl->currentIndex(), 5);
  // The picked individual's key, 605000, becomes the id list, and the clause on NO_COURRIER is
  // still added. The text is compared exactly, spaces included.
  EXPECT_EQ(f.GetWhere(), U(" where INDIVIDU.id in (605000) AND  (INDIVIDU.NO_COURRIER = 0 or INDIVIDU.NO_COURRIER is null) "));
  // No model chosen.
  f.ComboModele->setCurrentIndex(-1);
  f.BoutonVisualiserClick();
  EXPECT_EQ(ui.lastText(), U("Vous devez choisir un modèle de lettre !"));
  static_cast<QDialog&>(f).reject();
}

TEST_F(ArchiveCourrierUiTest, TheDefaultPdfFolderIsClosedToOthers) {
  // The letters' PDF files are named after the pupils: the folder the
  // program makes for them lists them to its owner alone, and one an older
  // version left open is closed.
  const QFileDevice::Permissions autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  const QString attendu = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(U("courriers_varnoke"));
  // Removed first so that the first turn has to create the folder; the second then finds it in
  // place.
  QDir(attendu).removeRecursively();
  int vus = 0;
  for (bool ouvert : {false, true}) {
    // Opens the existing folder to reading and entry by group and others (755 in octal), so
    // DossierPdfInitial has to take those rights away and not merely create the folder.
    if (ouvert) QFile::setPermissions(attendu, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString dossier = TFEtatCourrier2::DossierPdfInitial();
    EXPECT_EQ(dossier, attendu);
    EXPECT_TRUE(QFileInfo(dossier).isDir());
    // The mask keeps only the rights of group and others, so 0 means the owner alone has access.
    // The cast gives the test macro a plain integer to compare and print.
    EXPECT_EQ(int(QFileInfo(dossier).permissions() & autres), 0) << (ouvert ? "left open before" : "made");
    ++vus;
  }
  // Makes sure that both turns ran, the folder made and the folder left open.
  EXPECT_EQ(vus, 2);
}

TEST_F(ArchiveCourrierUiTest, PrintingToPdfFilesNeedsNoPrinterAndNoPrinterIsSaid) {
  // The printer dialog's answers, as on a workstation without any printer:
  // the PDF box ticked (the run goes on: no model chosen is then said), or
  // not (said), or the dialog cancelled (nothing).
  TFEtatCourrier2 f;
  f.AssurerCreation();
  // With no model the accepted run stops at that message, which shows that it got past the printer
  // check without printing anything.
  f.ComboModele->setCurrentIndex(-1);
  const struct {
    bool pdf, valider;
    const char* message;  // the last message, or nullptr for none
  } cas[] = {
      {true, true, "Vous devez choisir un modèle de lettre !"},
      {false, true, "Aucune imprimante n'est choisie : choisir une imprimante ou cocher \"Imprimer vers un fichier PDF\""},
      {true, false, nullptr},
  };
  int vus = 0;
  for (const auto& c : cas) {
    // Put back before each case, as the setting lives in the shared module and would carry over
    // from the previous one.
    LettresDM()->PrintToPdf = false;
    RecordingUserInteraction ui;
    ModalScript s;
    s.then("TGetValeurForm", [&c](QWidget* w) {
      auto* v = static_cast<TGetValeurForm*>(w);
      // No printer picked, as when the workstation has none to offer.
      v->Combo->setCurrentIndex(-1);
      v->CheckBoxOption->setChecked(c.pdf);
      if (c.valider) v->Valider->click();
      else static_cast<QDialog*>(v)->reject();
    });
    f.ImprimerBClick();
    EXPECT_EQ(s.pending(), 0);
    if (c.message) EXPECT_EQ(ui.lastText(), U(c.message)) << c.pdf;
    else EXPECT_TRUE(ui.texts().isEmpty());
    // The ticked box counts only if the dialog is accepted: the three cases give true, false and
    // false, the last one with the box ticked but the dialog cancelled.
    EXPECT_EQ(LettresDM()->PrintToPdf, c.pdf && c.valider);
    ++vus;
  }
  EXPECT_EQ(vus, 3);
  static_cast<QDialog&>(f).reject();
}
}  // namespace
