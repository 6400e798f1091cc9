// The report form base under offscreen Qt, on the school's copy: its hooks
// on the templates it loads, the print date and the signatures, the
// remembered controls, the archive frame's place and the CSV export.
#include "foundation/common/user_settings.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_radio_group.h"
#include "foundation/ui/control_tag.h"
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/testing/mode_fichier.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/frame_choose_etab.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

// The statement raises an Error with exactly that text.
#define EXPECT_THROW_MSG(statement, texte)                              \
  do {                                                                  \
    try {                                                               \
      statement;                                                        \
      ADD_FAILURE() << "no error";                                      \
    } catch (const Error& e) {                                          \
      EXPECT_EQ(e.message(), texte);                                    \
    }                                                                   \
  } while (false)

// The tests rely on this template having a "main" dataset, a "PageFooter1" band and a
// "MemoSignature" object, but no "MemoSignature1".
const QString kModele = QStringLiteral(VARNOKE_TESTDATA "/Divisions.rpt.xml");
// A fixed clock for the hooks, so file names and the printed date can be compared exactly.
const QDateTime kQuatorzeMars(QDate(2025, 3, 14), QTime(9, 5));

// A report form over DIVISION as the derived forms are made: its controls
// in the constructor, its "Visualiser" that may run the base's first.
class TFEtatTestDivisions : public TFModelEtat {
public:
  // Passing false leaves out the view button, which is how the export's error for a form without
  // one is reached.
  explicit TFEtatTestDivisions(bool avecVisualiser = true) {
    setObjectName(QStringLiteral("FEtatTestDivisions"));
    setWindowTitle(QStringLiteral("Divisions"));
    resize(600, 300);
    RadioGroupTri = new TZylRadioGroup(this);
    RadioGroupTri->setObjectName(QStringLiteral("RadioGroupTri"));
    RadioGroupTri->setTitle(QStringLiteral("Tri d'impression"));
    for (const char* t : {"Désignation", "Numéro", "Effectif"}) RadioGroupTri->AjouterItem(QString::fromUtf8(t));
    // The first item is the starting choice, so a restored index of 2 can only come from the saved
    // value.
    RadioGroupTri->SetItemIndex(0);
    RadioGroupTri->setGeometry(10, 40, 200, 110);
    CheckDetail = new QCheckBox(QStringLiteral("Détail"), this);
    CheckDetail->setObjectName(QStringLiteral("CheckDetail"));
    CheckDetail->setGeometry(230, 40, 120, 22);
    CheckExclue = new QCheckBox(QStringLiteral("Jamais gardée"), this);
    CheckExclue->setObjectName(QStringLiteral("CheckExclue"));
    CheckExclue->setGeometry(230, 70, 160, 22);
    // Tagged in the constructor because FormCreate builds the remembered list, and an exclusion
    // has to be in place by then.
    ExclureControleMemorise(CheckExclue);
    // A line edit is not among the kinds remembered by default, so this one is kept only when a
    // test registers it.
    EditNote = new QLineEdit(this);
    EditNote->setObjectName(QStringLiteral("EditNote"));
    EditNote->setGeometry(230, 100, 160, 22);
    if (avecVisualiser) {
      Visualiser = new QPushButton(QStringLiteral("Visualiser"), this);
      Visualiser->setObjectName(QStringLiteral("Visualiser"));
      Visualiser->setGeometry(480, 250, 100, 28);
      // Goes through the virtual method, so the click made by ExporterCSV reaches the override
      // below and is counted.
      connect(Visualiser, &QPushButton::clicked, this, [this] { VisualiserClick(); });
    }
    Data.FieldDefs().Add("ID", FieldType::Integer, 0, true);
    Data.FieldDefs().Add("DESIGNATION", FieldType::String, 40);
    Data.CreateDataSet();
  }
  // Stands for a derived form's run: base first, then the rows, then the export dataset. Rows are
  // added to those already there, so a second run with the same lines would double them.
  void VisualiserClick() override {
    ++visualisations;
    if (appelerBase) TFModelEtat::VisualiserClick();
    for (const QString& l : lignes) {
      Data.Append();
      // The row being appended is not yet counted, so adding 1 numbers the rows from 1, as the
      // expected CSV shows.
      Data.FieldByName("ID").SetAsInteger(int(Data.RecordCount() + 1));
      Data.FieldByName("DESIGNATION").SetAsString(l);
      Data.Post();
    }
    SetExportDataSet(&Data);
    // Off by default, so that tests can fill and export the data without running a report. When
    // on, the template is loaded and run as in a real form.
    if (lancer) {
      Report& etat = ChargerEtatChemin(kModele);
      etat.bindDataset(QStringLiteral("main"), &Data);
      RunReport(this, Data, etat);
    }
  }
  bool lancer = false;
  // Runs the creation step without showing the window; values are restored at the first show, so
  // tests of restoring call show() instead.
  void creer() { AssurerCreation(); }

  TZylRadioGroup* RadioGroupTri = nullptr;
  QCheckBox* CheckDetail = nullptr;
  QCheckBox* CheckExclue = nullptr;
  QLineEdit* EditNote = nullptr;
  QPushButton* Visualiser = nullptr;
  ClientDataSet Data;
  QStringList lignes;
  bool appelerBase = true;
  int visualisations = 0;
};

class ModeleEtatTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    demarrer();
  }
  void option(const QString& sql) { exec(sql); }
  // The prepared report's texts, page after page.
  static QStringList textes(const PreparedReport& p) {
    QStringList out;
    // Prepared pages are numbered from 1, so the last page is pageCount() itself.
    for (int i = 1; i <= p.pageCount(); ++i) out << p.texts(i);
    return out;
  }
};

// Two copies of one template show that earlier reports keep their hooks while Rapport() moves to
// the newest, and that a failed load changes nothing.
TEST_F(ModeleEtatTest, EveryTemplateLoadedIsHookedAndTheLastIsTheReport) {
  TFEtatTestDivisions f;
  f.creer();
  f.Maintenant = [] { return kQuatorzeMars; };
  f.Ecoule = [] { return qint64(1600); };
  Report& premier = f.ChargerEtatChemin(kModele);
  Report& second = f.ChargerEtatChemin(kModele);
  EXPECT_EQ(f.Rapport(), &second);
  // An open dataset without rows is enough here: preparing still fires the begin and end hooks.
  ClientDataSet vide;
  vide.FieldDefs().Add("ID", FieldType::Integer);
  vide.FieldDefs().Add("DESIGNATION", FieldType::String, 40);
  vide.CreateDataSet();
  premier.bindDataset("main", &vide);
  second.bindDataset("main", &vide);

  // Without the base's VisualiserClick no time is shown.
  premier.prepare();
  EXPECT_EQ(f.EditExecTime->text(), QString());
  // The first report was prepared, yet the second one is named: the begin hook gives the proposed
  // name to the form's current report, which is the last loaded.
  EXPECT_EQ(second.fileName(), U("Divisions_14-03-25 09H05"));
  // The qualified call skips the test override and starts the clock alone, adding no rows.
  f.TFModelEtat::VisualiserClick();
  second.prepare();
  // The injected 1600 ms is shown as whole seconds, the remainder dropped.
  EXPECT_EQ(f.EditExecTime->text(), U("1 sec"));

  EXPECT_THROW_MSG(f.ChargerEtatChemin(U("/nulle/part/Absent.rpt.xml")),
                   U("le fichier état /nulle/part/Absent.rpt.xml n'existe pas "));
  // Loading fails before the list of reports is touched, so the second report is still current.
  EXPECT_EQ(f.Rapport(), &second);
}

TEST_F(ModeleEtatTest, PrintDateInEveryFooterOnlyWhenTheBandLeavesRoom) {
  option(U("update MODULE_OPTIONS set ETATAJOUTERDATE = 1"));
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.FieldDefs().Add("DESIGNATION", FieldType::String, 40);
  ds.CreateDataSet();
  // Forty rows spread the report over more than one page, which lets the loop below check the
  // footer on each page.
  for (int i = 0; i < 40; ++i) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(i);
    ds.FieldByName("DESIGNATION").SetAsString(QStringLiteral("Division %1").arg(i));
    ds.Post();
  }
  const QString date = U("vendredi 14 mars 2025 - 09:05");
  ASSERT_TRUE(dm->EtatAjouterDate());
  struct Cas { double hauteurPixels; bool date; };
  // The two footers sit on either side of the room needed: 20 pixels is about 5.3 mm and gets no
  // date, 300 pixels is about 79.4 mm and gets one.
  for (const Cas c : {Cas{20, false}, Cas{300, true}}) {
    TFEtatTestDivisions f;
    f.creer();
    f.Maintenant = [] { return kQuatorzeMars; };
    Report& r = f.ChargerEtatChemin(kModele);
    // The template stores the height as text in millimetres, hence the conversion at 96 pixels to
    // the inch. It is changed after loading and before preparing, when the begin hook reads it.
    r.findBand("PageFooter1")->attrs.insert("height", QString::number(c.hauteurPixels * 25.4 / 96));
    r.bindDataset("main", &ds);
    const PreparedReport p = r.prepare();
    ASSERT_GT(p.pageCount(), 1);
    for (int i = 1; i <= p.pageCount(); ++i)
      EXPECT_EQ(p.texts(i).contains(date), c.date) << c.hauteurPixels << " page " << i;
  }
  // Without the option: none.
  option(U("update MODULE_OPTIONS set ETATAJOUTERDATE = 0"));
  // A new form over the same rows with the option at 0, so the option alone accounts for the
  // missing date.
  TFEtatTestDivisions f;
  f.creer();
  f.Maintenant = [] { return kQuatorzeMars; };
  Report& r = f.ChargerEtatChemin(kModele);
  r.bindDataset("main", &ds);
  EXPECT_FALSE(textes(r.prepare()).contains(date));
}

TEST_F(ModeleEtatTest, SignaturesAppendedToEachSignatureObject) {
  // Without a WHERE clause every establishment gets these names, so the result does not depend on
  // which one is the header.
  exec(U("update ETABLISSEMENT set CHEF_ETABLISSEMENT = 'M. Durand', AGENT_COMPTABLE = 'Mme Zola'"));
  // Reloads the header establishment so that the signature line is built from the updated names
  // rather than from rows read earlier.
  dm->OuvrirCoordEtabEnTete();
  const QString ligne = U("Le chef d'établissement : M. Durand   -    L'agent comptable : Mme Zola");
  TFEtatTestDivisions f;
  f.creer();
  Report& r = f.ChargerEtatChemin(kModele);
  f.AjouterSignatures();  // the setting is off
  EXPECT_EQ(r.findObject("MemoSignature")->text, QString());

  // Turned on while the form is open: the next call takes it into account without a new form or
  // template.
  exec(U("insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values ('Etats', 'Signatures', '1')"));
  // The template has no "MemoSignature1": only the first receives it.
  f.AjouterSignatures();
  f.AjouterSignatures();
  // Two calls give two lines, since the text is appended. Splitting on an optional carriage return
  // accepts either line ending.
  EXPECT_EQ(r.findObject("MemoSignature")->text.split(QRegularExpression("\r?\n")), QStringList({ligne, ligne}));
}

// Each inner block destroys its form, and that destruction is what saves the values; the next form
// with the same objectName reads them back.
TEST_F(ModeleEtatTest, RememberedControlsPerForm) {
  ini->SaveEtatsValue = true;
  {
    TFEtatTestDivisions f;
    f.creer();
    f.RadioGroupTri->SetItemIndex(2);
    f.CheckDetail->setChecked(true);
    f.CheckExclue->setChecked(true);
    f.EditNote->setText(U("pas gardée"));
  }
  const QString cle = U("Software\\Zyl\\VarnokeCSv2\\Etats\\FEtatTestDivisions");
  EXPECT_EQ(LireRegistreValeur(RacineRegistre::CurrentUser, cle, U("RadioGroupTri")).toInt(), 2);
  // Excluded by its tag, while the edit below is missing because its kind is not remembered by
  // default. Neither leaves a value under the form's key.
  EXPECT_FALSE(LireRegistreValeur(RacineRegistre::CurrentUser, cle, U("CheckExclue")).isValid());
  EXPECT_FALSE(LireRegistreValeur(RacineRegistre::CurrentUser, cle, U("EditNote")).isValid());
  {
    TFEtatTestDivisions f;
    // Shown rather than just created, because saved values are put back by FormShow.
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.RadioGroupTri->ItemIndex(), 2);
    EXPECT_TRUE(f.CheckDetail->isChecked());
    EXPECT_FALSE(f.CheckExclue->isChecked());
    f.hide();
  }

  // Setting off: a registered edit is kept, the rest not.
  ini->SaveEtatsValue = false;
  {
    TFEtatTestDivisions f;
    f.creer();
    // Registered after creation: with the setting off, FormCreate drops the list, and a control
    // added earlier would be lost with it.
    f.AjouterControleMemorise(f.EditNote, true);
    f.EditNote->setText(U("gardée"));
    f.RadioGroupTri->SetItemIndex(1);
  }
  EXPECT_EQ(LireRegistreValeur(RacineRegistre::CurrentUser, cle, U("EditNote")).toString(), U("gardée"));
  // Still the 2 saved by the earlier blocks: the list now holds the edit alone, so the group's new
  // index of 1 is not written.
  EXPECT_EQ(LireRegistreValeur(RacineRegistre::CurrentUser, cle, U("RadioGroupTri")).toInt(), 2);

  // Restored from a key without the controls' values: each keeps its value,
  // an edit empties.
  ini->SaveEtatsValue = true;
  TFEtatTestDivisions f;
  // The objectName ends the key, so a new name set before the form is shown gives a key with no
  // saved values.
  f.setObjectName(U("FEtatTestNeuf"));
  f.EditNote->setText(U("dessin"));
  f.creer();
  f.AjouterControleMemorise(f.EditNote, true);
  // Set between creation and show, so that an unwanted reset during the restore would be noticed.
  f.RadioGroupTri->SetItemIndex(1);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.RadioGroupTri->ItemIndex(), 1);
  EXPECT_EQ(f.EditNote->text(), QString());
  f.hide();
}

// The frame is placed during creation, so each case sets its design position before creer().
TEST_F(ModeleEtatTest, ArchiveFrameMovesOnlyFromNearTheTopRight) {
  connecter();
  struct Cas { QPoint dessin; bool deplace; };
  for (const Cas c : {Cas{{137, 3}, true}, Cas{{20, 40}, false}}) {
    TFEtatTestDivisions f;
    f.ArchiveEtat_Frame1->move(c.dessin);
    f.creer();
    ASSERT_FALSE(f.ArchiveEtat_Frame1->isHidden());
    // When moved, the frame ends 5 pixels from the form's right edge and 2 from the top: in a form
    // 600 wide, a frame 200 wide would go to x = 395.
    const QPoint attendu = c.deplace ? QPoint(f.width() - f.ArchiveEtat_Frame1->width() - 5, 2) : c.dessin;
    EXPECT_EQ(f.ArchiveEtat_Frame1->pos(), attendu) << c.dessin.x();
  }
  // Drops the reports database made by connecter(), after which a new form must hide its archive
  // frame.
  etats.reset();
  TFEtatTestDivisions sansBase;
  sansBase.creer();
  EXPECT_TRUE(sansBase.ArchiveEtat_Frame1->isHidden());
}

// The rows name pupils: the file is its owner's alone under the usual umask.
TEST_F(ModeleEtatTest, CsvExportOfTheReportsData) {
  const UmaskUsuel umask;
  QTemporaryDir dossier;
  QString propose;
  const QString fichier = dossier.filePath("divisions.csv");
  // Replaces the file dialog: it records the proposed name and returns the temporary path, and the
  // former chooser is put back at the end of the test.
  const auto avant = FileDialogs::setChooser([&](QWidget*, const FileDialogs::Request& r) {
    propose = r.proposed;
    return fichier;
  });
  // Answering no to the final question keeps the test from opening the written file in another
  // program.
  ui.answers = {ModalResult::mrNo};  // "open it?"

  TFEtatTestDivisions f;
  // The slash and the question mark cannot stay in a file name, so the proposed name below must
  // have lost both.
  f.setWindowTitle(U("Divisions/élèves?"));
  f.creer();
  f.Maintenant = [] { return kQuatorzeMars; };
  // The second label contains the separator, which forces the writer to quote that field.
  f.lignes = {U("3ème A"), U("Dupont; Martin")};
  f.ExporterCSV(nullptr);
  EXPECT_EQ(f.visualisations, 1);
  EXPECT_FALSE(f.ExportEnCours());
  EXPECT_EQ(propose, U("Divisionsélèves-2025.03.14_09H05"));
  QFile csv(fichier);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // Pins the format: semicolons between fields, CRLF after each line, a header row, quotes where
  // needed, and one byte (E8) for the accented letter instead of the two of UTF-8.
  EXPECT_EQ(csv.readAll(), QByteArray("ID;DESIGNATION\r\n1;3\xE8me A\r\n2;\"Dupont; Martin\"\r\n"));
  EXPECT_EQ(ModeFichier(fichier), mode_t(0600));
  ASSERT_GE(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, TFModelEtat::MessageInfoCSV);
  // Its two sentences on two lines, no stray "#13".
  EXPECT_FALSE(ui.shown[0].text.contains(QStringLiteral("#13"))) << ui.shown[0].text.toStdString();
  EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("fermez la fenêtre.\rAprès la fermeture"))) << ui.shown[0].text.toStdString();

  // No rows: the information, the run's "Rien à afficher", then nothing.
  ui.shown.clear();
  propose.clear();
  TFEtatTestDivisions vide;
  vide.creer();
  // The report really runs here, over no rows. The dataset is open but empty, so the export stops
  // before asking for a file and the proposed name stays empty.
  vide.lancer = true;
  vide.ExporterCSV(nullptr);
  EXPECT_EQ(ui.texts(), QStringList({TFModelEtat::MessageInfoCSV, U("Rien à afficher")}));
  EXPECT_TRUE(propose.isEmpty());

  // No "Visualiser": the error, after the information.
  TFEtatTestDivisions sans(false);
  sans.creer();
  // The information message comes first and the button is looked up next, so the error is raised
  // before any file is asked for.
  EXPECT_THROW_MSG(sans.ExporterCSV(nullptr), TFModelEtat::MessageSansVisualiser);
  FileDialogs::setChooser(avant);
}

// A form whose first page lists the establishments, Tag 1: the header's chooser.
class TFEtatTestEtabs : public TFEtatTestDivisions {
public:
  TFEtatTestEtabs() {
    // Set in the constructor, because the header chooser is built during creation and requires Tag
    // 1.
    SetTag(this, 1);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    Pages->setGeometry(10, 40, 400, 200);
    // Made without a parent: adding it to the tab widget gives it one, which also lets the form
    // find it by name.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    // A box layout on the page makes the chooser go in below the list through the layout, not by
    // computed coordinates.
    auto* l = new QVBoxLayout(TabSheet1);
    ListBox1 = new TZylDatasetCheckListBox(TabSheet1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    l->addWidget(ListBox1);
    Pages->addTab(TabSheet1, QStringLiteral("Etablissements"));
    RadioGroupTri->setGeometry(420, 40, 170, 110);
    CheckDetail->move(420, 160);
    CheckExclue->move(420, 185);
    EditNote->move(420, 212);
  }
  QTabWidget* Pages = nullptr;
  QWidget* TabSheet1 = nullptr;
  TZylDatasetCheckListBox* ListBox1 = nullptr;
};

// Follows the header through one checked establishment, then two, and looks both at the combo and
// at the dataset the shared header prints.
TEST_F(ModeleEtatTest, HeaderFollowsTheEstablishmentList) {
  TFEtatTestEtabs f;
  f.creer();
  ASSERT_NE(f.ChooseEtab, nullptr);
  EXPECT_EQ(f.ListeEnTete(), f.ListBox1);
  EXPECT_TRUE(f.ChooseEtab->ComboEtab->itemText(0).startsWith(U("Etablissement principal : ")));
  f.RemplirListeEtablissements(*f.ListBox1);
  const auto enTete = [&] { return dm->CDSCoordEtab.FieldByName("ID").AsInteger(); };
  // Starts from nothing checked, so that the next line leaves exactly one establishment selected.
  f.ListBox1->UnCheckAll();
  f.ListBox1->CheckID(Ecole::Etablissement::College);
  // Calls the handler that creation installed, as a user's click would. Its argument is ignored by
  // that handler.
  f.ListBox1->OnClickCheck(0);
  EXPECT_EQ(f.ChooseEtab->ComboEtab->currentIndex(), 1);
  EXPECT_EQ(enTete(), Ecole::Etablissement::College);
  // With two establishments checked there is no single choice, so the header returns to entry 0.
  f.ListBox1->CheckID(Ecole::Etablissement::Lycee);
  f.ListBox1->OnClickCheck(0);
  EXPECT_EQ(enTete(), Ecole::Etablissement::Lycee);  // the main one
  EXPECT_EQ(f.ChooseEtab->ComboEtab->currentIndex(), 0);

  // Tag 0: no chooser.
  TFEtatTestDivisions sans;
  // This form has neither the tag nor the page, so creation leaves the chooser null.
  sans.creer();
  EXPECT_EQ(sans.ChooseEtab, nullptr);
}

TEST_F(ModeleEtatTest, BaseFormPicture) {
  // The archive frame stays hidden without a connected reports database, so the connection must
  // exist before the form is created.
  connecter();
  SkinProgramme skin;
  TFEtatTestEtabs f;
  f.creer();
  f.RemplirListeEtablissements(*f.ListBox1);
  RenderScreenshot(f, U("reports_modele_etat_form.png"));
  EXPECT_TRUE(f.ButtonExportCSV->isVisibleTo(&f));
  // FormActivate places the button and sets the designation, not creation, so these checks depend
  // on the form having been shown for the picture. The view button at x = 480 gives 440.
  EXPECT_EQ(f.ButtonExportCSV->pos(), QPoint(f.Visualiser->x() - 40, f.Visualiser->y()));
  EXPECT_EQ(f.ArchiveEtat_Frame1->Designation(), U("Divisions"));
}

}  // namespace
