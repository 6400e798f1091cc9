// "Gestion des comptes" and "Accès aux comptes" on copies of the school,
// offscreen: the pages a user sees in edit, what typing and the navigator
// buttons do, and the report of the corrections.
#include "finance/modif_porte_monnaies_form.h"
#include "app/data/cdm.h"
#include "app/data/cdm_test_support.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/etat_acces_compte_form.h"
#include "finance/frame_pm.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "foundation/ui/modal_script.h"
#include "foundation/common/messages.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/skin_test_support.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/formes_etats_test_support.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "reports/dm.h"
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
namespace So = Ecole::Soldes;

Money enMonnaie(const QVariant& v) {
  return v.canConvert<Money>() && v.typeId() != QMetaType::Int ? v.value<Money>() : Money::fromDouble(v.toDouble());
}

// Shares one balances engine between the program-wide slot and the form under test. Tests call
// ouvrir() for a shown form, act on its public widgets, then read the database through the base
// fixture to see what was really written.
class ModifPorteMonnaiesFormTest : public FormesEtatsTest {
protected:
  // The engine receives the wallet module before SetCalculSoldes publishes it, so nothing can pick
  // up a half-connected engine. The list is opened here because ListeSur has to find a row in it
  // before any form exists.
  void SetUp() override {
    FormesEtatsTest::SetUp();
    demarrer();
    creer();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetCDMMonnaie(monnaie.get());
    SetCalculSoldes(calcul.get());
    module->ListIndividuCDS.Open();
  }
  // The period hook is static and may hold a lambda on a finished test's locals, so it is dropped
  // first. The form goes before the engine it points to, and the program-wide pointer is cleared
  // before that engine is freed.
  void TearDown() override {
    TFModifPorteMonnaies::SetSaisiePeriode(nullptr);
    form.reset();
    SetCalculSoldes(nullptr);
    calcul.reset();
    FormesEtatsTest::TearDown();
  }
  // The form shown on LAMBERT Rose.
  TFModifPorteMonnaies& ouvrir(int individu = So::LambertRose) {
    // The list is placed before the form is built, so the first display already falls on the
    // wanted individual.
    ListeSur(individu);
    form = std::make_unique<TFModifPorteMonnaies>(nullptr, calcul.get(), monnaie.get());
    form->setProperty("Login", U("econome"));
    form->resize(820, 560);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
  }
  // An ASSERT inside a helper leaves the helper, not the test: a missing individual is reported as
  // a failure, but the caller carries on.
  void ListeSur(int individu) { ASSERT_TRUE(module->ListIndividuCDS.Locate(U("ID"), individu)); }
  // Types into an edit as the user does: focus, select all, keys.
  static void taper(QLineEdit* e, const QString& texte) {
    // Events are processed between focus and selection so that whatever the form does on focus is
    // finished first. The keys then replace the whole text; without the selection they would be
    // inserted into the amount already displayed.
    e->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    e->selectAll();
    QTest::keyClicks(e, texte);
  }
  // Row 900 is there before the test acts, so leaving it out makes 0 mean that no correction was
  // written.
  int historiques() { return scalar(U("select count(*) from MODIF_PORTEMONNAIE where ID <> 900")).toInt(); }
  // The report run to its preview: the pages shown, the preview closed.
  PreparedReport visualiser(TFEtatAccesCompte& e, int lignes, const char* png = nullptr) {
    // The prepared report is copied out while the preview is still open, since the callers render
    // it to PDF after the window has closed.
    PreparedReport montre;
    ModalScript script;
    script.then("ReportPreview", [&](QWidget* w) {
      auto* apercu = static_cast<ReportPreview*>(w);
      montre = apercu->prepared();
      if (png != nullptr) {
        apercu->resize(1000, 700);
        RenderScreenshot(*apercu, QString::fromLatin1(png));
      }
      apercu->close();
    });
    // The script must be in place before this click, because the preview is opened and closed
    // during it. A pending count of 0 afterwards proves that the preview did appear.
    e.Visualiser->click();
    EXPECT_EQ(e.Lignes, lignes);
    EXPECT_EQ(script.pending(), 0);
    return montre;
  }

  std::unique_ptr<TCalculSoldes> calcul;
  std::unique_ptr<TFModifPorteMonnaies> form;
  LocaleScope locale;
};

// Covers what opening the edit mode unlocks, page by page, and which fields stay closed or hidden
// according to the kind of wallet.
TEST_F(ModifPorteMonnaiesFormTest, EachPageInEdit) {
  TFModifPorteMonnaies& f = ouvrir();
  EXPECT_EQ(f.windowTitle(), U("Gestion des comptes"));
  EXPECT_EQ(f.EditNomPrenom->text(), U("LAMBERT ROSE"));
  EXPECT_EQ(f.EditBadge->text(), U("1250"));
  EXPECT_FALSE(f.PageControl1->widget(0)->isEnabled()) << "browse: the pages are closed";
  EXPECT_TRUE(f.NavFrame1->Ajouter->isHidden());
  EXPECT_TRUE(f.NavFrame1->Supprimer->isHidden());
  f.NavFrame1->Modifier->click();
  ASSERT_TRUE(f.Edition());
  EXPECT_FALSE(f.NavFrame1->Modifier->isEnabled());
  // These names are indexed by page number, so they must follow the order of the tabs and number
  // at least NombrePagesPM.
  const char* noms[] = {"ticket", "forfait", "produits", "cafeteria", "photocopie"};
  for (int i = 0; i < NombrePagesPM; ++i) {
    f.PageControl1->setCurrentIndex(i);
    EXPECT_TRUE(f.PageControl1->widget(i)->isEnabled());
    QApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(f, U("modif_porte_monnaies_%1.png").arg(QLatin1String(noms[i]))));
  }
  // What each page lets the user change.
  EXPECT_FALSE(f.FrameNewPMTicket->EditSA->isReadOnly());
  EXPECT_FALSE(f.FrameNewPMTicket->EditMt->isReadOnly());
  EXPECT_TRUE(f.FrameNewPMTicket->EditBourses->isReadOnly());
  EXPECT_TRUE(f.FrameNewPMTicket->EditRO->isHidden());
  EXPECT_FALSE(f.FrameNewPMForfait->EditRO->isReadOnly());
  // The flat rate's amount is closed here for the same reason that the model throws on it: Saisir
  // refuses ChampPM::Montant for that page.
  EXPECT_TRUE(f.FrameNewPMForfait->EditMt->isReadOnly());
  EXPECT_EQ(f.FrameNewPMForfait->LabelMt->text(), U("Montant"));
  EXPECT_TRUE(f.FrameNewPMFrais->EditRepasConso->isHidden());
  EXPECT_TRUE(f.FrameNewPMFrais->EditAides->isHidden()) << "shown only from a stored row";
  EXPECT_TRUE(f.FrameNewPMCafet->EditBourses->isHidden());
  EXPECT_TRUE(f.FrameNewPMPhoto->EditRepasConso->isHidden());
  EXPECT_TRUE(f.FramePMTicket->EditSA->isReadOnly()) << "the situation before is never typed in";
  EXPECT_EQ(f.FramePMForfait->EditSolde->text(), U("-72,50"));
}

TEST_F(ModifPorteMonnaiesFormTest, TypingUpdatesTheNewSituationAndValidationWritesItWithTheLogin) {
  TFModifPorteMonnaies& f = ouvrir();
  f.NavFrame1->Modifier->click();
  f.PageControl1->setCurrentIndex(int(PagePM::Forfait));
  // The balance moves by the difference between the old and new payment: from -72,50 to -42,50 is
  // 30 more, hence 50 paid before and 80 now.
  taper(f.FrameNewPMForfait->EditPayed, U("80"));
  EXPECT_EQ(f.FrameNewPMForfait->EditSolde->text(), U("-42,50"));
  EXPECT_EQ(f.FramePMForfait->EditSolde->text(), U("-72,50"));
  f.PageControl1->setCurrentIndex(int(PagePM::Cafet));
  // The cafeteria starts at 1,25 with nothing paid, so 12,5 typed without its second decimal gives
  // 1,25 + 12,50 = 13,75.
  taper(f.FrameNewPMCafet->EditPayed, U("12,5"));
  EXPECT_EQ(f.FrameNewPMCafet->EditSolde->text(), U("13,75"));
  f.NavFrame1->Valider->click();
  EXPECT_FALSE(f.Edition());
  // Two wallets were retyped on two different pages and one click saves both, with one history row
  // per corrected wallet.
  EXPECT_EQ(historiques(), 2);
  // Follows the login from the window's property, through the model, down to the rows.
  EXPECT_EQ(scalar(U("select count(*) from MODIF_PORTEMONNAIE where ID <> 900 and LOGIN = 'econome'")).toInt(), 2);
  EXPECT_EQ(enMonnaie(scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {So::CafetLambert})),
            Money::fromString(u"12.50"));
  EXPECT_EQ(f.FramePMCafet->EditPayed->text(), U("12,50")) << "read again";
}

// Whatever is typed, the new situation counts the cent the installation's
// rule gives (the cafeteria's balance is 1,25 before what is paid).
TEST_F(ModifPorteMonnaiesFormTest, TypedAmountsGoToTheCent) {
  TFModifPorteMonnaies& f = ouvrir();
  f.NavFrame1->Modifier->click();
  f.PageControl1->setCurrentIndex(int(PagePM::Cafet));
  // The form stays open through both passes: each entry replaces the one before, so a balance that
  // kept something of the previous case would show up in the next.
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      taper(f.FrameNewPMCafet->EditPayed, QString::fromUtf8(c.texte));
      // The expected text is built with MontantToStr from 1.25 plus the case's amount, so the
      // comparison bears on the cent counted and not on the way it is formatted.
      EXPECT_EQ(f.FrameNewPMCafet->EditSolde->text(), MontantToStr(Money::fromString(u"1.25") + MontantAttendu(c, vrai)))
          << c.texte << " " << vrai;
    }
  }
}

TEST_F(ModifPorteMonnaiesFormTest, MealsThatAreNotAWholeNumberStopTheValidationBeforeAnyWrite) {
  TFModifPorteMonnaies& f = ouvrir();
  f.NavFrame1->Modifier->click();
  f.PageControl1->setCurrentIndex(int(PagePM::Cafet));
  // A valid amount is entered on another page first. It must stay unwritten too, which shows that
  // the meals are checked before the first wallet is saved.
  taper(f.FrameNewPMCafet->EditPayed, U("9"));
  f.PageControl1->setCurrentIndex(int(PagePM::Ticket));
  taper(f.FrameNewPMTicket->EditRepasConso, U("2,5"));
  f.NavFrame1->Valider->click();
  EXPECT_EQ(ui.lastText(), U("2,5 n'est pas une valeur entière correcte ! "));
  EXPECT_EQ(historiques(), 0);
  EXPECT_EQ(enMonnaie(scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {So::CafetLambert})), Money());
  EXPECT_TRUE(f.Edition()) << "the entry stays to be corrected";
  EXPECT_EQ(f.PageControl1->currentIndex(), int(PagePM::Ticket));
}

// An amount field left holding what is no amount is not stored as 0: the
// validation stops on it, names it, and writes nothing.
TEST_F(ModifPorteMonnaiesFormTest, AnAmountThatIsNotOneStopsTheValidationBeforeAnyWrite) {
  struct Cas {
    PagePM page;
    const char* texte;
  };
  // Three ways of not being an amount, on three pages: a trailing letter, a second decimal
  // separator and a plain word.
  for (const Cas& c : {Cas{PagePM::Photo, "12a"}, Cas{PagePM::Forfait, "1,2,3"}, Cas{PagePM::Ticket, "douze"}}) {
    TFModifPorteMonnaies& f = ouvrir();
    f.NavFrame1->Modifier->click();
    f.PageControl1->setCurrentIndex(int(PagePM::Cafet));
    taper(f.FrameNewPMCafet->EditPayed, U("9"));
    f.PageControl1->setCurrentIndex(int(c.page));
    // The last branch stands for the ticket page, so a case added for another page needs its own
    // branch here or it would be typed into the ticket panel.
    TFramePM* panneau = c.page == PagePM::Photo ? f.FrameNewPMPhoto
                        : c.page == PagePM::Forfait ? f.FrameNewPMForfait
                                                    : f.FrameNewPMTicket;
    taper(panneau->EditPayed, QString::fromUtf8(c.texte));
    // Moves away from the faulty page before validating. Finding that page current again
    // afterwards proves that the form went back to it by itself.
    f.PageControl1->setCurrentIndex(int(PagePM::Cafet));
    // Emptied so that a message left from earlier cannot pass for the one expected now.
    ui.shown.clear();
    f.NavFrame1->Valider->click();
    EXPECT_EQ(ui.lastText(), QString::fromUtf8(c.texte) + U(" n'est pas un montant correct ! ")) << c.texte;
    EXPECT_EQ(historiques(), 0) << c.texte;
    EXPECT_EQ(enMonnaie(scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {So::CafetLambert})), Money()) << c.texte;
    EXPECT_TRUE(f.Edition()) << "the entry stays to be corrected";
    EXPECT_EQ(f.PageControl1->currentIndex(), int(c.page)) << c.texte;
    EXPECT_EQ(panneau->EditPayed->text(), QString::fromUtf8(c.texte)) << "what was typed stays";
    f.NavFrame1->Annuler->click();
    // The old form is destroyed before the next turn builds another. Otherwise the new one would
    // be constructed while the old still holds the list's scroll hook, and would save that hook as
    // the one to give back.
    form.reset();
  }
}

TEST_F(ModifPorteMonnaiesFormTest, CancelGoesBackToTheStoredFigures) {
  TFModifPorteMonnaies& f = ouvrir();
  f.NavFrame1->Modifier->click();
  f.PageControl1->setCurrentIndex(int(PagePM::Photo));
  taper(f.FrameNewPMPhoto->EditSA, U("100"));
  // The 100 typed above was already in the new situation, so 0,00 afterwards can come only from
  // going back to the stored wallet.
  f.NavFrame1->Annuler->click();
  EXPECT_FALSE(f.Edition());
  EXPECT_EQ(f.FrameNewPMPhoto->EditSA->text(), U("0,00"));
  EXPECT_EQ(historiques(), 0);
}

TEST_F(ModifPorteMonnaiesFormTest, ThePeriodBoxChoosesTheQuarterShown) {
  TFModifPorteMonnaies& f = ouvrir();
  bool accepte = false;
  // The hook captures accepte by reference, so the same lambda first refuses and later accepts. It
  // changes the quarter in both cases, to show that values set by a cancelled dialog are ignored.
  TFModifPorteMonnaies::SetSaisiePeriode([&](int& annee, int& trimestre) {
    EXPECT_EQ(annee, Annee);
    EXPECT_EQ(trimestre, Trimestre);
    annee = Annee;
    trimestre = 1;
    return accepte;
  });
  // Qt has already unticked the box when its click handler runs, so on a refusal the form has to
  // tick it again itself.
  f.CheckBoxTCourant->click();
  EXPECT_TRUE(f.CheckBoxTCourant->isChecked()) << "cancelled: ticked again";
  EXPECT_EQ(f.LabelPeriode->text(), QString());
  accepte = true;
  f.CheckBoxTCourant->click();
  EXPECT_FALSE(f.CheckBoxTCourant->isChecked());
  EXPECT_EQ(f.LabelPeriode->text(), U("T1 2024"));
  // Each quarter has its own ticket wallet: the identifier changes with the period chosen and
  // comes back with the box ticked again below.
  EXPECT_EQ(f.FrameNewPMTicket->IdPorteMonnaie, So::TicketLambertT1);
  EXPECT_FALSE(f.FrameNewPMFrais->EditAides->isHidden()) << "a stored products row shows its aids";
  f.CheckBoxTCourant->click();
  EXPECT_EQ(f.FrameNewPMTicket->IdPorteMonnaie, So::TicketLambert);
}

TEST_F(ModifPorteMonnaiesFormTest, MovingInTheListShowsTheOtherIndividual) {
  TFModifPorteMonnaies& f = ouvrir();
  // Moves the module's list and not the form. The display follows through the scroll hook that the
  // form sets on that list.
  ListeSur(Individu::MartinLea);
  EXPECT_EQ(f.EditNomPrenom->text(), U("MARTIN LÉA"));
  EXPECT_EQ(f.FrameNewPMForfait->IdPorteMonnaie, 2);
  form.reset();
  ListeSur(So::LambertRose);  // the list's scroll hook is given back
}

TEST_F(ModifPorteMonnaiesFormTest, TheRegistryOpensTheFormWithItsLogin) {
  // The registry is shared by the whole process, so it is emptied before and after, which keeps
  // this registration from mixing with others.
  OublierClassesFenetres();
  EnregistrerModifPorteMonnaies();
  const FabriqueFenetre* fab = TrouverClasseFenetre(U("TFModifPorteMonnaies"));
  ASSERT_TRUE(fab);
  EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
  // No module is passed here, so the window falls back on the program's, among them the engine
  // published by SetUp.
  std::unique_ptr<QWidget> w(fab->Creer(0, -1));
  ASSERT_TRUE(w->setProperty("Login", U("intendant"))) << "a declared property, not a dynamic one";
  EXPECT_EQ(static_cast<TFModifPorteMonnaies*>(w.get())->Modele().Login, U("intendant"));
  OublierClassesFenetres();
}

// ---------------------------------------------------------------- the report

TEST_F(ModifPorteMonnaiesFormTest, TheReportListsTheCorrectionsOfThePeriodUncutArchivedAndExported) {
  // The previous balance is 0 on both sides and gives no line, while the payment changes and gives
  // one. With the fixture's own correction that makes the 2 lines expected below.
  exec(U("insert into MODIF_PORTEMONNAIE (ID, PORTE_MONNAIE, DATE_MODIF, LOGIN, OLDSA, NEWSA, OLDPAYE, NEWPAYE) "
         "values (13803, ?, '2025-03-10 09:00:00', 'compta', 0, 0, 1.5, 12345.67)"),
       {So::CafetLambert});
  modelesSources();
  connecter();
  SkinProgramme skin;
  TFEtatAccesCompte e;
  EXPECT_EQ(e.windowTitle(), U("Accès aux comptes"));
  e.resize(520, 320);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  // The base's frame and button: the archive at the top right, the CSV
  // button left of "Visualiser".
  ASSERT_TRUE(e.ArchiveEtat_Frame1->isVisibleTo(&e));
  // A 5 pixel margin on the right and 2 at the top: at a width of 520 the frame starts at 515 less
  // its own width.
  EXPECT_EQ(e.ArchiveEtat_Frame1->pos(), QPoint(e.width() - e.ArchiveEtat_Frame1->width() - 5, 2));
  // The period panel's origin is converted to window coordinates first, since a child's own
  // position is relative to its parent.
  EXPECT_LT(e.ArchiveEtat_Frame1->geometry().bottom(), e.findChild<QWidget*>(U("Periode"))->mapTo(&e, QPoint(0, 0)).y());
  EXPECT_TRUE(e.ButtonExportCSV->isVisibleTo(&e));
  EXPECT_EQ(e.ButtonExportCSV->pos(), QPoint(e.Visualiser->x() - 40, e.Visualiser->y()));
  // click() toggles, so a box already ticked must be left alone. The archived copy checked further
  // down depends on it.
  if (!e.ArchiveEtat_Frame1->CheckBoxArchivate->isChecked()) e.ArchiveEtat_Frame1->CheckBoxArchivate->click();
  e.Periode->EditDebut()->SetDate(DateTime::fromDate(2025, 3, 1));
  e.Periode->EditFin()->SetDate(DateTime::fromDate(2025, 3, 31));
  e.RadioGroupTri->SetItemIndex(2);
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(e, U("etat_acces_compte.png")));
  // The fixture's previous balance and our paid amount.
  const PreparedReport montre = visualiser(e, 2, "etat_acces_compte_apercu.png");
  ASSERT_NE(e.Rapport(), nullptr);
  EXPECT_TRUE(e.Rapport()->templateFile().endsWith(U("General/AccesCompte.rpt.xml")));
  EXPECT_EQ(e.Rapport()->variable(U("Tri")).toString(), U("Date"));
  EXPECT_EQ(e.Rapport()->variable(U("Title")).toString(), U("Accès aux comptes"));
  EXPECT_TRUE(e.Rapport()->variable(U("Selections")).toString().startsWith(U("Sélections\r\nPériode du 01/03/2025 au 31/03/2025")))
      << e.Rapport()->variable(U("Selections")).toString().toStdString();
  QTemporaryDir dossier;
  const QString pdf = dossier.path() + U("/acces.pdf");
  ReportRenderer::writePdf(montre, pdf);
  // Formatted amounts may be grouped with a no-break or narrow no-break space; both become plain
  // spaces so that "12 345,67" can be found.
  const QString texte = PdfText(pdf).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
  for (const QString& attendu : {U("12 345,67"), U("LAMBERT Rose"), U("Solde antérieur"), U("Accès aux comptes"),
                                 U("Période du JJ/MM/AAAA au JJ/MM/AAAA"), U("2 modification(s)"),
                                 dm->CDSCoordEtab.FieldByName(U("DESIGNATION")).AsString()})
    EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();

  // The copy archived under the caption, reopened with its pages.
  EXPECT_EQ(copies(), QStringList{U("Accès aux comptes|1")});
  // The highest identifier is the copy just archived, and its first page must carry the same texts
  // as the preview.
  const PreparedReport archive = etats->ChargerArchive(scalarEtats(U("select max(ID) from ARCHIVE_ETATS")).toInt());
  EXPECT_EQ(archive.texts(1), montre.texts(1));

  // The CSV export runs "Visualiser" again and writes the report's lines.
  const QString fichier = dossier.filePath(U("acces.csv"));
  // setChooser hands back the chooser it replaces. It is kept and put back after the export, since
  // this lambda refers to a local path.
  const auto avant = FileDialogs::setChooser([&](QWidget*, const FileDialogs::Request&) { return fichier; });
  ui.answers = {ModalResult::mrNo};  // "open it?"
  ModalScript script;
  script.then("ReportPreview", [](QWidget* w) { w->close(); });
  e.ExporterCSV(nullptr);
  FileDialogs::setChooser(avant);
  EXPECT_EQ(script.pending(), 0);
  QFile csv(fichier);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> lignes = csv.readAll().split('\n');
  // A heading and two corrections. Splitting on the line feed leaves the carriage return at the
  // end of each line, which is why the expected heading has one.
  ASSERT_GE(lignes.size(), 3);
  EXPECT_EQ(lignes[0], QByteArray("Badge;NomPrenom;Service;ValeurModif;OldValue;NewValue;Date;login\r"));
  // The date sort puts the latest first, so the correction of the 10th comes just under the
  // heading.
  EXPECT_TRUE(lignes[1].contains("LAMBERT Rose") && lignes[1].contains("compta")) << lignes[1].toStdString();
  e.close();
}

TEST_F(ModifPorteMonnaiesFormTest, AReportOfManyLinesRunsOverSeveralPages) {
  // New balances run from 1 to 70 against an old balance of 0, so every row differs and gives
  // exactly one line.
  for (int i = 0; i < 70; ++i)
    exec(U("insert into MODIF_PORTEMONNAIE (ID, PORTE_MONNAIE, DATE_MODIF, LOGIN, OLDSA, NEWSA) "
           "values (?, ?, '2025-03-10 09:00:00', 'compta', 0, ?)"),
         {13810 + i, So::CafetLambert, i + 1});
  modelesSources();
  TFEtatAccesCompte e;
  // The same day at both ends keeps the fixture's correction out and leaves exactly these 70.
  e.Periode->EditDebut()->SetDate(DateTime::fromDate(2025, 3, 10));
  e.Periode->EditFin()->SetDate(DateTime::fromDate(2025, 3, 10));
  const PreparedReport montre = visualiser(e, 70);
  ASSERT_GE(montre.pageCount(), 2);
  QTemporaryDir dossier;
  const QString pdf = dossier.path() + U("/acces.pdf");
  ReportRenderer::writePdf(montre, pdf);
  const QString texte = PdfText(pdf);
  // The total printed in the page number must agree with the pages actually prepared.
  EXPECT_TRUE(texte.contains(QStringLiteral("Page 1/%1").arg(montre.pageCount()))) << texte.toStdString();
  // Every line is somewhere: the last new value printed.
  EXPECT_TRUE(texte.contains(U("70,00")));
}
}  // namespace
