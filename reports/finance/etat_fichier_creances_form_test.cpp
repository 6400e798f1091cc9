// "Fichier des créances": the balances form in claims mode on a copy of the
// school with the claims school, offscreen. Its controls, then each way a
// run goes: the questions before the lines, the templates and the working
// files, the result window, the save dialog and the folder remembered.
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "foundation/common/messages.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/win1252.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_creances.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/finance/etat_general_soldes_form.h"
#include "reports/finance/fichier_creances.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/etats_test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {
namespace Cr = Ecole::Creances;
const QString Gabarits = QStringLiteral(VARNOKE_FICHIERS_CREANCES);

class EtatFichierCreancesFormTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    Cr::Ajouter(*db);
    ini->debug = true;
    ini->DebugEtatPath = QStringLiteral(VARNOKE_REPORT_TEMPLATES);
    ini->SetInstallPath(installation.path());
    demarrer();
    selectionner(QString(), true);
    precedent = FileDialogs::setChooser([this](QWidget*, const FileDialogs::Request& r) {
      demandes << r;
      return r.kind == FileDialogs::Request::Open ? reponseOuvrir : reponseEnregistrer;
    });
  }
  void TearDown() override {
    FileDialogs::setChooser(precedent);
    form.reset();
    EtatsTest::TearDown();
  }
  TFEtatGeneralSoldes& ouvrir() {
    form = std::make_unique<TFEtatGeneralSoldes>();
    form->setProperty("ModeSoldes", 1);
    form->setProperty("Mode", S("fichierCreances"));
    form->DossierGabarits = Gabarits;
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->Onglets.ListBox1->UnCheckAll();
    form->Onglets.ListBox1->CheckID(Cr::Etablissement);
    form->Onglets.ListBox1->CheckID(Cr::Annexe);
    form->edit_creances_constatationNum->setValue(5);
    return *form;
  }
  // The click; the result window's text when it shows (then closed).
  QString creer(bool resultatAttendu = true, const QString& capture = QString()) {
    ModalScript script;
    QString texte;
    if (resultatAttendu)
      script.then("TFRichEditInfo", [&](QWidget* w) {
        auto* r = static_cast<TFRichEditInfo*>(w);
        texte = r->LabelMessage->text() + S("\n") + r->Texte();
        if (!capture.isEmpty()) {
          r->resize(1100, 420);
          QApplication::processEvents();
          EXPECT_TRUE(SaveScreenshot(*r, capture));
        }
        r->close();
      });
    form->Visualiser->click();
    EXPECT_EQ(script.pending(), 0) << "result window";
    return texte;
  }
  // FMEREF of each record of a written FME.dbf.
  static QStringList eleves(const QString& chemin) {
    QStringList l;
    TableDbf t(chemin);
    for (int i = 0; i < t.NombreEnregistrements(); ++i) l << Win1252::decode(t.Valeur(i, S("FMEREF")));
    l.sort();
    return l;
  }
  QString fme() const { return installation.filePath(NomFME); }
  QString fmedk() const { return installation.filePath(NomFMEDK); }

  std::unique_ptr<TFEtatGeneralSoldes> form;
  QTemporaryDir installation, destination;
  FileDialogs::Chooser precedent;
  QList<FileDialogs::Request> demandes;
  QString reponseOuvrir, reponseEnregistrer;
  LocaleScope locale;
};
}  // namespace

// The claims mode as the menu opens it, on screen; a run with both
// questions answered: the debtors in the result window, both files copied
// to the folder chosen, which is remembered.
TEST_F(EtatFichierCreancesFormTest, ClaimsModeAndARunSavedToAFolder) {
  SkinProgramme skin;
  TFEtatGeneralSoldes& f = ouvrir();
  EXPECT_EQ(f.windowTitle(), S("Fichier des créances"));
  EXPECT_EQ(f.ComboService->GetSelectedIntID(), 1);
  EXPECT_FALSE(f.ComboService->isVisibleTo(&f));
  EXPECT_EQ(f.LabelService->text(), QString());
  EXPECT_FALSE(f.CheckBoxFinDroit->isVisibleTo(&f));
  EXPECT_FALSE(f.CheckSoldeNul->isVisibleTo(&f));
  EXPECT_FALSE(f.CheckSoldeNul->isChecked());
  EXPECT_FALSE(f.ArchiveEtat_Frame1->isVisibleTo(&f));
  EXPECT_EQ(f.Visualiser->text(), S("Créer le fichier"));
  QStringList filtres;
  for (int i = 0; i < f.ComboFilter->count(); ++i) filtres << f.ComboFilter->itemText(i);
  EXPECT_EQ(filtres, QStringList({QString(), S("débiteurs"), S("créditeurs")}));
  EXPECT_EQ(f.ComboFilter->currentText(), S("débiteurs"));
  EXPECT_TRUE(f.GroupBox_fichierCreances->isVisibleTo(&f));
  EXPECT_EQ(f.RadioGroup_creances_reconstatation->Items(), QStringList({S("Reconstatation"), S("Constatation")}));
  EXPECT_EQ(f.RadioGroup_creances_reconstatation->ItemIndex(), -1);
  EXPECT_EQ(f.dateEdir_creances_dateLimitePaiement->Date().dayNumber(), DateTime::today().dayNumber());
  EXPECT_EQ(f.height(), 600);
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_fichier_creances_form.png")));

  reponseEnregistrer = destination.filePath(S("FME.dbf"));
  ui.answers = {1, MsgButton::Oui};  // "Constatation", the deadline confirmed
  const QString resultat = creer(true, S("etat_fichier_creances_resultat.png"));
  EXPECT_TRUE(resultat.contains(S("Fichier créé"))) << resultat.left(300).toStdString();
  for (const char* nom : {"CREANCE Alice", "CREANCE Bruno", "CREANCE Chloé", "CREANCE Denis", "4112-2", "00077"})
    EXPECT_TRUE(resultat.contains(S(nom))) << nom;
  EXPECT_FALSE(resultat.contains(S("CREANCE Emma"))) << "a creditor";
  const QString date = DateTime::today().toString(S("dd/MM/yyyy"));
  EXPECT_EQ(ui.texts().mid(0, 2),
            QStringList({S("Choisir entre :\nReconstatation\nConstatation"),
                         S("La date de limite de paiement renseignée :  ") + date + S(" est elle correcte ? ")}));
  EXPECT_EQ(f.RadioGroup_creances_reconstatation->ItemIndex(), 1);
  EXPECT_EQ(ui.lastText(), S("Les fichiers ont été créés : ") + reponseEnregistrer);
  ASSERT_EQ(demandes.size(), 1);
  EXPECT_EQ(demandes[0].caption, S("Enregistrer le fichier"));
  EXPECT_TRUE(demandes[0].proposed.endsWith(S("/FME.dbf"))) << demandes[0].proposed.toStdString();
  EXPECT_EQ(eleves(destination.filePath(S("FME.dbf"))),
            QStringList({S("CREANCE Alice"), S("CREANCE Bruno"), S("CREANCE Chloé"), S("CREANCE Denis")}));
  TableDbf dk(destination.filePath(S("FMEDK.dbf")));
  EXPECT_EQ(dk.Valeur(0, S("FMENOTR")), QByteArray("25205"));
  EXPECT_EQ(TableDbf(destination.filePath(S("FME.dbf"))).Valeur(0, S("FMETYPE")), QByteArray("C"));
  EXPECT_EQ(LireRegistreProgramme(true, DossierFichiersCreances, S("?")), destination.path());
  EXPECT_TRUE(ui.progressLog.join(S("|")).contains(S("Enregistrement du fichier en cours .....")))
      << ui.progressLog.join(S("|")).toStdString();

  // The next run proposes the remembered folder; cancelled, the files stay
  // in the user's folder and the folder is forgotten.
  demandes.clear();
  reponseEnregistrer.clear();
  ui.answers = {MsgButton::Oui};  // the choice is made
  creer();
  ASSERT_EQ(demandes.size(), 1);
  EXPECT_EQ(demandes[0].proposed, destination.filePath(S("FME.dbf")));
  EXPECT_EQ(eleves(fme()).size(), 4);
  EXPECT_TRUE(QFileInfo::exists(fmedk()));
  EXPECT_EQ(LireRegistreProgramme(true, DossierFichiersCreances, S("?")), S("?")) << "emptied";
  EXPECT_EQ(ui.texts().filter(S("Choisir entre :")).size(), 1) << "asked only while nothing is chosen";
}

// The runs that stop, and the ones that go on without FMEDK.dbf: each
// message, what was written, what was asked.
TEST_F(EtatFichierCreancesFormTest, RunsThatStopOrGoOnWithoutTheHeaderFile) {
  // The deadline refused: nothing copied, no lines.
  ouvrir();
  ui.answers = {0, MsgButton::Non};
  creer(false);
  EXPECT_EQ(ui.lastText(), S("Veuillez resaisir la date"));
  EXPECT_FALSE(QFileInfo::exists(fme()));
  EXPECT_TRUE(demandes.isEmpty());

  // No template folder and no file chosen.
  ui.shown.clear();
  ouvrir().DossierGabarits = destination.filePath(S("vide"));
  ui.answers = {0, MsgButton::Oui};
  creer(false);
  EXPECT_EQ(ui.texts(), QStringList({S("Choisir entre :\nReconstatation\nConstatation"), ui.texts().value(1),
                                     S("Renseignez le chemin d'un fichier de créance....dbf existant (fichier vierge ou non)"),
                                     S("Vous devez renseigner le chemin d'un fichier FME...dbf existant")}));
  ASSERT_EQ(demandes.size(), 1);
  EXPECT_EQ(demandes[0].caption, S("Fichier FME.dbf"));
  EXPECT_EQ(demandes[0].kind, FileDialogs::Request::Open);
  EXPECT_FALSE(QFileInfo::exists(fme()));

  // No template folder, the school's own FME.dbf chosen beside an FMEDK.dbf
  // lacking FMENOTR: the header file's error told, FME still shown and offered.
  ui.shown.clear();
  demandes.clear();
  QDir().mkpath(destination.filePath(S("ecole")));
  reponseOuvrir = destination.filePath(S("ecole/FME.dbf"));
  ASSERT_TRUE(QFile::copy(Gabarits + S("/") + NomFMEVierge, reponseOuvrir));
  QList<DefinitionChampDbf> sansNumero = TFichierCreances::StructureFMEDK();
  sansNumero.removeLast();
  EcritureTableDbf(sansNumero).Enregistrer(destination.filePath(S("ecole/FMEDK.dbf")));
  ouvrir().DossierGabarits = destination.filePath(S("vide"));
  ui.answers = {0, MsgButton::Oui};
  const QString resultat = creer();
  EXPECT_TRUE(ui.texts().contains(S("Fichier FMEDK.dbf non mis à jour : Champ 'FMENOTR' non trouvé dans FMEDK.dbf")))
      << ui.texts().join(S("\n")).toStdString();
  EXPECT_TRUE(resultat.contains(S("CREANCE Alice")));
  ASSERT_EQ(demandes.size(), 2) << "the template, then the save";
  EXPECT_EQ(demandes[1].caption, S("Enregistrer le fichier"));
  EXPECT_EQ(eleves(fme()).size(), 4);
  EXPECT_EQ(TableDbf(reponseOuvrir).NombreEnregistrements(), 0) << "the school's template untouched";

  // No number for the main establishment: its message, no result window.
  ui.shown.clear();
  exec(S("update ETABLISSEMENT set NUMERO = null where ID = 1"));
  ouvrir();
  ui.answers = {0, MsgButton::Oui};
  creer(false);
  EXPECT_EQ(ui.lastText(), S("Le numéro de l'établissment principal n'est pas renseigné"));
}
