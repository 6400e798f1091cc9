// A report form over DIVISION run as the user runs it, on the school's copy
// with its reports database: the selection's statement, the test's template
// with the shared header bound to the header
// establishment, the signatures, the preview, the golden text of its PDF and
// the copy archived at the end of the document.
#include "foundation/data/global_connection.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_etablissement_tiers.h"
#include "platform/testing/school_etats.h"
#include "platform/testing/test_support.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/etats_test_support.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// "Divisions": the establishment list, "Visualiser", the template
// "Informations\Division".
class TFEtatDivisions : public TFModelEtat {
public:
  TFEtatDivisions() {
    setObjectName(QStringLiteral("FEtatDivisions"));
    setWindowTitle(QStringLiteral("Divisions"));
    resize(420, 300);
    ListBox1 = new TZylDatasetCheckListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->SetFieldname(QStringLiteral("DIVISION.ETABLISSEMENT"));
    ListBox1->SetFieldLabel(QStringLiteral("Etablissements"));
    ListBox1->setGeometry(10, 40, 260, 200);
    Visualiser = new QPushButton(QStringLiteral("Visualiser"), this);
    Visualiser->setObjectName(QStringLiteral("Visualiser"));
    Visualiser->setGeometry(300, 250, 100, 28);
    // Going through the lambda calls the virtual VisualiserClick, so a click runs the override
    // below and the base class's part only through it.
    connect(Visualiser, &QPushButton::clicked, this, [this] { VisualiserClick(); });
    BindToGlobalConnection(Data);
    RemplirListeEtablissements(*ListBox1);
  }
  // Turns the checked establishments into the tail of the statement. The result is glued directly
  // between the join and " order by", so the clause has to bring its own leading space and may be
  // empty when nothing restricts.
  QString GetRequestWhere() {
    QString etabs;
    AjouterFiltreEtablissement(etabs, ListBox1->Rules());
    return ModeleEtat::ClauseWhere({}, {etabs});
  }
  // Prepares everything before the run: the base class's step first, then the statement, the
  // template with its variables and datasets, the signatures and the export. RunReport comes last
  // because it works on what was bound before it.
  void VisualiserClick() override {
    TFModelEtat::VisualiserClick();
    // The dataset may still be open from an earlier click, so it is closed before its statement
    // changes.
    Data.Close();
    // Both tables have a DESIGNATION column; the alias ETABLISSEMENT keeps the two apart in the
    // result. The inner join leaves out a division whose establishment does not exist.
    Data.SetText(QStringLiteral("select DIVISION.ID, DIVISION.DESIGNATION, ETABLISSEMENT.DESIGNATION as ETABLISSEMENT "
                                "from DIVISION join ETABLISSEMENT on ETABLISSEMENT.ID = DIVISION.ETABLISSEMENT") +
                 GetRequestWhere() + QStringLiteral(" order by DIVISION.DESIGNATION"));
    Report& etat = ChargerEtat(QStringLiteral("Informations\\Division"));
    etat.setVariableIfDeclared(QStringLiteral("Title"), windowTitle());
    etat.setVariableIfDeclared(QStringLiteral("Selections"),
                               TexteSelections({ListBox1->GetSelectionLabel(QString())}));
    etat.bindDataset(QStringLiteral("main"), &Data);
    AjouterSignatures();
    SetExportDataSet(&Data);
    RunReport(this, Data, etat);
  }
  void creer() { AssurerCreation(); }

  TZylDatasetCheckListBox* ListBox1;
  QPushButton* Visualiser;
  // A member and not a local of VisualiserClick, because the report and the export are both given
  // its address.
  TZylClientDataSet Data;
};

class EtatDivisionsTest : public EtatsTest {
protected:
  // The rows, names and parameter are written before demarrer(), so that whatever it reads already
  // finds them. New test data belongs ahead of that call too.
  void SetUp() override {
    EtatsTest::SetUp();
    // The third establishment and its three divisions.
    Ecole::Tiers::Ajouter(*db);
    Ecole::Etats::Ajouter(*db);
    // Without a where clause the update gives every establishment the same two names, the third
    // one included, so the expected text does not depend on whose names are printed.
    exec(U("update ETABLISSEMENT set CHEF_ETABLISSEMENT = 'M. Durand', AGENT_COMPTABLE = 'Mme Zola'"));
    exec(U("insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values ('Etats', 'Signatures', '1')"));
    demarrer();
    // The tests' templates folder: its Communs is the source tree's.
    ini->debug = true;
    ini->DebugEtatPath = QStringLiteral(VARNOKE_TESTDATA);
  }
};

TEST_F(EtatDivisionsTest, PreviewGoldenTextAndArchive) {
  // Creates the reports database if it does not exist yet and fills `etats`, which the check of
  // the archived copy uses at the end.
  connecter();
  selectionner(QString(), true);
  TFEtatDivisions f;
  f.creer();
  f.show();
  ASSERT_TRUE(f.ArchiveEtat_Frame1->isVisibleTo(&f));
  // A click toggles the box, so it is sent only when the box is unchecked; otherwise it would
  // switch archiving off.
  if (!f.ArchiveEtat_Frame1->CheckBoxArchivate->isChecked()) f.ArchiveEtat_Frame1->CheckBoxArchivate->click();
  f.ListBox1->UnCheckAll();
  f.ListBox1->CheckID(Ecole::Tiers::Etablissement);

  PreparedReport montre;
  ModalScript script;
  // The step is registered before the click because the preview opens during it. The prepared
  // report is copied out first, since the preview is closed straight afterwards and the checks
  // below need its pages.
  script.then("ReportPreview", [&](QWidget* w) {
    auto* apercu = static_cast<ReportPreview*>(w);
    montre = apercu->prepared();
    apercu->close();
  });
  f.Visualiser->click();
  // No step left pending proves that the preview did open; without this check `montre` could
  // simply be an empty report.
  ASSERT_EQ(script.pending(), 0);
  ASSERT_EQ(montre.pageCount(), 1);
  ASSERT_NE(f.Rapport(), nullptr);
  // Compares addresses: the header must be bound to the data module's own dataset, not to another
  // one with equal rows.
  EXPECT_EQ(f.Rapport()->boundDataset(QStringLiteral("header")), &dm->CDSCoordEtab);

  QTemporaryDir dossier;
  const QString pdf = dossier.filePath(QStringLiteral("divisions.pdf"));
  ReportRenderer::writePdf(montre, pdf);
  ExpectGoldenText(PdfText(pdf), QStringLiteral(VARNOKE_TESTDATA "/Informations/Division.expected.txt"));

  // The copy archived under the caption, numbered 1, reopens with its pages.
  EXPECT_EQ(copies(), QStringList{U("Divisions|1")});
  // The highest ID is the copy just archived, the only one according to the check above.
  const PreparedReport archive = etats->ChargerArchive(scalarEtats(U("select max(ID) from ARCHIVE_ETATS")).toInt());
  EXPECT_EQ(archive.texts(1), montre.texts(1));
  f.close();
}

}  // namespace
