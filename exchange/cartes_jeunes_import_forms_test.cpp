// The youth-card import windows: opened by their menu classes, each run
// from its buttons on the runs' block, pictured with the skin.
#include "exchange/cartes_jeunes_import_forms.h"
#include "app/session/droits_actions.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "exchange/correspondance_colonne.h"
#include "exchange/import_sconet_form.h"
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/recherche/recherche_individu.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_cartes_jeunes_import.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

namespace CJ = Ecole::CartesJeunesImport;

// Each test runs on the connected school with the import block added, a temporary folder as
// VARNOKE_HOME and a recording ui. A test queues its answers in ui.answers before the step that
// asks for them, then reads the messages back from ui.shown. The windows' hooks for results and
// choices are set to lambdas, so no step needs a user.
class CartesJeunesFormsTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    ancienHome_ = qgetenv("VARNOKE_HOME");
    // Set ahead of the base SetUp, so that the base and the windows opened later see the temporary
    // folder; the old value is kept for TearDown to put back.
    qputenv("VARNOKE_HOME", tmp.path().toUtf8());
    EcoleConnecteeTest::SetUp();
    CJ::Ajouter(*db);
  }
  void TearDown() override {
    // A static call, tied to no window or run object of a test, so it has to be made here; it
    // comes before the base undoes its own set-up.
    TCorrespondanceColonneDM::Liberer();
    EcoleConnecteeTest::TearDown();
    qputenv("VARNOKE_HOME", ancienHome_);
  }
  QString ecrire(const QStringList& lignes, const QString& nom) {
    const QString chemin = tmp.path() + QLatin1Char('/') + nom;
    EcrireLignesFichier(chemin, lignes, EncodageFichier::Utf8);
    return chemin;
  }
  // The grid's column of that title, as texts.
  static QStringList colonne(QTableWidget* g, const QString& titre) {
    // The title is matched without regard to case. A title that isn't there gives an empty list,
    // and two columns of the same title would be read one after the other. Each header and cell
    // must hold an item, as its text is read directly.
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c)
      if (g->horizontalHeaderItem(c)->text().compare(titre, Qt::CaseInsensitive) == 0)
        for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
    return out;
  }
  QTemporaryDir tmp;
  QByteArray ancienHome_;
  RecordingUserInteraction ui;
};

// Finds each window class by its registered name and builds it through its factory rather than by
// its constructor, so a missing registration fails here. The registry is emptied before, to hold
// just what EnregistrerFenetresEchanges puts there, and after, to leave nothing to the next test.
TEST_F(CartesJeunesFormsTest, TheMenuClassesOpenTheThreeWindows) {
  OublierClassesFenetres();
  EnregistrerFenetresEchanges();
  SkinProgramme skin;
  ui.answers.push_back(MsgButton::Non);  // Grand Est: not APPLICAM readers
  struct Cas {
    const char* classe;
    const char* titre;
  };
  for (const Cas& c : {Cas{"TTraiterFichierOccitanieForm", "Importation fichier carte jeune Occitanie"},
                       Cas{"TFormImportationCarteJeuneRhonesAlpes", "Importation fichier carte jeune Auvergne Rhônes Alpes"},
                       Cas{"TImportGrandEstForm", "Importation de fichiers carte jeunes Grand Est"}}) {
    SCOPED_TRACE(c.classe);
    const FabriqueFenetre* fabrique = TrouverClasseFenetre(U(c.classe));
    ASSERT_TRUE(fabrique);
    EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
    std::unique_ptr<QWidget> w(fabrique->Creer(0, -1));
    EXPECT_EQ(w->windowTitle(), U(c.titre));
  }
  // The one queued answer has been taken, so the question was asked while the windows were being
  // built.
  EXPECT_TRUE(ui.answers.empty());
  OublierClassesFenetres();
}

TEST_F(CartesJeunesFormsTest, OccitanieWindowImportsShowsTheHistoryAndAssociates) {
  SkinProgramme skin;
  // Written before the window is built, because the window takes its settings at opening:
  // CREATE_INDIVIDU_NOT_EXITS '1' shows as the ticked box and ETAB_DEFAUT 625000 as "Lycée Carte
  // Jeune".
  exec(U("update or insert into CARTE_JEUNE_OCC_FTP (ID, ETAB_DEFAUT, CREATE_INDIVIDU_NOT_EXITS, MAJ_INDIV_STATUT) values (1, 625000, '1', '0') matching (ID)"));
  TTraiterFichierOccitanieForm f;
  QStringList resultat;
  f.AfficherLignes = [&](const QStringList& l, const QString& caption, const QString& message) {
    resultat = l;
    EXPECT_EQ(caption, U("Résultat"));
    EXPECT_EQ(message, U("Résultat de l'importation"));
  };
  EXPECT_EQ(f.PageControl->currentWidget(), f.TabHistorique) << "the history tab is active at opening";
  EXPECT_TRUE(f.CheckCreer->isChecked());
  EXPECT_EQ(f.ComboEtab->currentText(), U("Lycée Carte Jeune"));
  EXPECT_EQ(f.ComboStatut->itemText(0), U("Tous les statuts"));
  EXPECT_TRUE(f.RadioFormats[2]->isChecked());
  // 625901 is found by its file number 625100 and modified, 625001 is the badge its holder already
  // has, 625903 fits two individuals, 625904 and 625930 are created, and 625905 belongs to someone
  // else.
  f.EditFichier->setText(ecrire({U("Numéro de carte;Nom du jeune;Prénom du jeune;Dossier"), U("625901;Autrenom;Paul;625100"),
                                 U("625001;Memebadge;Julie;"), U("625903;Homonyme;Anne;"), U("625904;Inconnu;Zoé;"),
                                 U("625905;Voleur;Jean;"), U("625930;Sansdossier;Léo;")},
                                U("occitanie.csv")));
  f.ButtonImporter->click();
  ASSERT_FALSE(resultat.isEmpty()) << ui.texts().join("\n").toStdString();
  EXPECT_TRUE(resultat.contains(U("-Création de l'individu : INCONNU -ZOE -625904")));
  EXPECT_EQ(colonne(f.Grille, U("statut")).size(), 6);
  QStringList st = colonne(f.Grille, U("statut"));
  st.sort();
  EXPECT_EQ(st, QStringList({U("Badge identique"), U("Badge modifié"), U("Créé"), U("Créé"), U("Doublon"), U("Erreur")}));
  EXPECT_TRUE(f.Memo->toPlainText().contains(U("Table temporaire crée")));
  // One status.
  f.ComboStatut->setCurrentIndex(f.ComboStatut->findText(U("Doublon")));
  // Called after each change of the status box, so the grid is loaded with the chosen status
  // before it is read; index 0 brings back all statuses.
  f.AfficherHistorique();
  EXPECT_EQ(colonne(f.Grille, U("nom")), QStringList({U("HOMONYME")}));
  f.ComboStatut->setCurrentIndex(0);
  f.AfficherHistorique();
  RenderScreenshot(f, U("carte_jeune_occitanie_historique.png"));
  f.PageControl->setCurrentWidget(f.TabManuel);
  RenderScreenshot(f, U("carte_jeune_occitanie_manuel.png"));
  f.PageControl->setCurrentWidget(f.TabHistorique);

  // "Associer un individu" on the doubled row: its file number is empty, the
  // individual has none: the question, then the update.
  int ligne = -1;
  const QStringList noms = colonne(f.Grille, U("nom"));
  ligne = int(noms.indexOf(U("HOMONYME")));
  ASSERT_GE(ligne, 0);
  f.Grille->selectRow(ligne);
  // Plays the individual search: fills in the person chosen and returns true, as a confirmed
  // choice would. The name given here is the one quoted in the question.
  f.ChoisirIndividu = [](TIndivInfo& info) {
    info.id = CJ::HomonymeDeux;
    info.nom = U("HOMONYME");
    info.prenom = U("Anne");
    return true;
  };
  ui.answers.push_back(MsgButton::Oui);
  f.AssocierIndividu();
  EXPECT_EQ(ui.shown.last().text, U("Voulez vous associer l'individu sélectionné HOMONYME Anne à l'individu de la ligne : "
                                    "Dossier =  - Nom/prenom : HOMONYME ANNE"));
  EXPECT_EQ(colonne(f.Grille, U("statut")).at(ligne), U("Carte mise à jour"));
  EXPECT_EQ(scalar(U("select badge from INDIVIDU where id = ?"), {CJ::HomonymeDeux}).toInt(), 625903);
  // The same file number: said, nothing asked.
  exec(U("update CARTE_JEUNE_OCCITANIE_IMPORT set dossier = 625100 where nom = 'HOMONYME'"));
  // The row was changed by SQL, so the grid is reloaded and the row looked up again. Its file
  // number, 625100, is now the one CJ::Occitan already has.
  f.AfficherHistorique();
  f.Grille->selectRow(int(colonne(f.Grille, U("nom")).indexOf(U("HOMONYME"))));
  f.ChoisirIndividu = [](TIndivInfo& info) {
    info.id = CJ::Occitan;
    return true;
  };
  f.AssocierIndividu();
  EXPECT_EQ(ui.shown.last().text, U("l'individu sélectionné a déjà le numéro de dossier 625100"));
  // Another file number: the replacing question, answered no.
  f.ChoisirIndividu = [](TIndivInfo& info) {
    info.id = CJ::Dormaz;
    return true;
  };
  // CJ::Dormaz has 625114 and the row 625100, so replacing has to be confirmed; after a no, 625114
  // must still be there.
  ui.answers.push_back(MsgButton::Non);
  f.AssocierIndividu();
  EXPECT_EQ(ui.shown.last().text, U("L'individu séléctionné à déjà un numéro de dossier 625114. Voulez vous remplacer son numéro "
                                    "par le dossier 625100 du fichier d'import HOMONYME ANNE"));
  EXPECT_EQ(scalar(U("select dossier from INDIVIDU where id = ?"), {CJ::Dormaz}).toInt(), 625114);
  // A profile without the import function: "Associer un individu" (its
  // pop-up menu) is refused before the search and the question, and the
  // individual and the history row keep their values.
  {
    Ecole::Droits::AjouterConsultation(*db);
    LoginConsultation consultation(*db);
    f.Grille->selectRow(int(colonne(f.Grille, U("nom")).indexOf(U("HOMONYME"))));
    bool cherche = false;
    // Notes that the search was opened and would pick CJ::Dormaz. With the yes queued below, a
    // missing refusal would go right through to the update and show in the database checks.
    f.ChoisirIndividu = [&](TIndivInfo& info) {
      cherche = true;
      info.id = CJ::Dormaz;
      return true;
    };
    // Cleared so that the loop below looks at the messages of this attempt alone.
    ui.shown.clear();
    ui.answers.push_back(MsgButton::Oui);
    QAction* associer = f.Grille->findChild<QAction*>(U("MenuAssocier"));
    ASSERT_NE(associer, nullptr);
    // Goes through the menu action and not AssocierIndividu, to cover the path a user takes.
    associer->trigger();
    EXPECT_FALSE(cherche) << "the individual search opened";
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, MessageFonctionRefusee(FonctionImport));
    for (const auto& m : ui.shown) EXPECT_NE(m.kind, U("ask")) << m.text.toStdString();
    EXPECT_EQ(scalar(U("select dossier from INDIVIDU where id = ?"), {CJ::Dormaz}).toInt(), 625114);
    EXPECT_EQ(scalar(U("select count(*) from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id = ?"), {CJ::Dormaz}).toInt(), 0);
  }
  // Closing stores the settings.
  f.ComboEtab->setCurrentIndex(f.ComboEtab->findData(CJ::Etablissement));
  f.CheckCreer->setChecked(false);
  // Closing with Rejected stores the settings too: the create flag goes from the '1' set at the
  // start to 0, hence "625000/0".
  f.done(QDialog::Rejected);
  EXPECT_EQ(scalar(U("select etab_defaut || '/' || create_individu_not_exits from CARTE_JEUNE_OCC_FTP")).toString(), U("625000/0"));
}

TEST_F(CartesJeunesFormsTest, RhonesAlpesWindowConfirmsImportsAndDeletes) {
  SkinProgramme skin;
  TFormImportationCarteJeuneRhonesAlpes f;
  // The run writes its log below this folder, so it is set before the first import to keep the log
  // among the temporary files.
  f.Run().DossierInstallation = tmp.path();
  QString message;
  f.AfficherLignes = [&](const QStringList&, const QString&, const QString& m) { message = m; };
  EXPECT_EQ(f.PageControl->currentWidget(), f.TabManuel);
  EXPECT_FALSE(f.CheckBoxBadgeIndividu->isHidden()) << "BADGE has INDIVIDU";
  f.EditFichier->setText(ecrire({U("numero carte;UID;nom;prenom;opposition"), U("625911;UIDOPPOSE1;Oppose;Marc;OPPOSITION"),
                                 U("625912;UIDNOUVEL1;Nouveluid;Claire;"), U("625903;UIDHOMON01;Homonyme;Anne;")},
                                U("ra.csv")));
  // Refused confirmation: nothing read.
  ui.answers.push_back(MsgButton::Non);
  f.ButtonImporter->click();
  EXPECT_TRUE(ui.shown.last().text.startsWith(U("ATTENTION !!! : Les badges du fichier seront enregistrés dans le badge \"principal\" ou \"badge1\"")));
  // The warning was shown and the result hook was not reached, so the no stopped the import.
  EXPECT_TRUE(message.isEmpty());
  // With this box ticked the BADGE row also carries the individual's id, which the query on
  // UIDNOUVEL1 reads back.
  f.CheckBoxBadgeIndividu->setChecked(true);
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonImporter->click();
  EXPECT_TRUE(message.startsWith(U("Résultat de l'importation - Le log est sauvé dans le fichier ") + tmp.path())) << message.toStdString();
  EXPECT_EQ(scalar(U("select individu from BADGE where badge_num = 'UIDNOUVEL1'")).toInt(), CJ::NouvelUid);
  EXPECT_TRUE(f.Memo->toPlainText().contains(U("-Suppression du badge en opposition de l'individu : OPPOSE MARC")));
  f.PageControl->setCurrentWidget(f.TabHistorique);
  QStringList st = colonne(f.Grille, U("statut"));
  st.sort();
  EXPECT_EQ(st, QStringList({U("Badge modifié"), U("Carte en opposition"), U("Doublon")}));
  RenderScreenshot(f, U("carte_jeune_rhonesalpes_historique.png"));
  f.PageControl->setCurrentWidget(f.TabManuel);
  RenderScreenshot(f, U("carte_jeune_rhonesalpes_manuel.png"));
  f.ButtonAide->click();
  RenderScreenshot(f, U("carte_jeune_rhonesalpes_aide.png"));
  f.ButtonFermerAide->click();
  // Deleting the doubled rows, then the day.
  f.ComboStatut->setCurrentIndex(f.ComboStatut->findText(U("Doublon")));
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonDelete->click();
  EXPECT_EQ(ui.shown.last().text, U("Confirmez la suppression des enregistrements affichés"));
  // Three history rows were written and just the double was displayed, so two are left.
  EXPECT_EQ(scalar(U("select count(*) from CARTE_JEUNE_RHONESALPES_IMPORT")).toInt(), 2);
  // Index 0 stands for all statuses, so this second deletion takes the two rows left.
  f.ComboStatut->setCurrentIndex(0);
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonDelete->click();
  EXPECT_EQ(scalar(U("select count(*) from CARTE_JEUNE_RHONESALPES_IMPORT")).toInt(), 0);
  EXPECT_EQ(f.Grille->rowCount(), 0);
}

// A log that cannot be written is not announced as saved; the rows are
// imported all the same.
TEST_F(CartesJeunesFormsTest, RhonesAlpesWindowSaysWhenItsLogCouldNotBeSaved) {
  TFormImportationCarteJeuneRhonesAlpes f;
  f.Run().DossierInstallation = tmp.path();
  // A file where the logs' folder should be.
  EcrireLignesFichier(tmp.path() + U("/logImportCarteJeuneRhonesAlpes"), {U("x")});
  QString message;
  f.AfficherLignes = [&](const QStringList&, const QString&, const QString& m) { message = m; };
  f.EditFichier->setText(ecrire({U("numero carte;UID;nom;prenom"), U("625912;UIDNOUVEL1;Nouveluid;Claire")}, U("ra.csv")));
  ui.answers.push_back(MsgButton::Oui);
  f.ButtonImporter->click();
  EXPECT_EQ(message, U("Résultat de l'importation - Le log n'a pas pu être sauvé : Impossible d'écrire le fichier ") +
                         f.Run().FichierLog + U(" : le dossier indiqué est un fichier"));
  EXPECT_FALSE(QFile::exists(f.Run().FichierLog));
  EXPECT_EQ(scalar(U("select count(*) from CARTE_JEUNE_RHONESALPES_IMPORT")).toInt(), 1);
}

TEST_F(CartesJeunesFormsTest, GrandEstWindowLoadsExecutesFiltersAndKeepsItsResult) {
  SkinProgramme skin;
  // Queued before the window is built, as the question on the reader comes from its constructor.
  // Yes gives the model 1 seen later in "625961/1".
  ui.answers.push_back(MsgButton::Oui);  // APPLICAM
  TImportGrandEstForm f(nullptr, tmp.path());
  EXPECT_EQ(f.LabelModele->text(), U("Lecteur de marque APPLICAM"));
  EXPECT_TRUE(f.Memo->toPlainText().contains(U("ColNom")));
  // ANDRÉ is found once, HOMONYME twice, DEL-REY not at all, and VOLEUR's badge belongs to someone
  // else: one row handled, two not handled, one in error.
  const QString fichier = ecrire({U("NOM;PRENOM;BADGE;UID"), U("ANDRÉ;Luc;625961;UIDGE00001"), U("HOMONYME;Anne;625963;"),
                                  U("VOLEUR;Jean;625905;"), U("DEL-REY;Marie;625960;")},
                                 U("grandest.csv"));
  f.ChoisirFichier = [&] { return fichier; };
  QString caption;
  f.AfficherResultat = [&](const QStringList&, const QString& c, const QString&) { caption = c; };
  // Answers are taken in the order they are queued, so this one must come before the one on the
  // columns; it is what ticks CheckUID.
  ui.answers.push_back(MsgButton::Oui);  // import the Mifare id
  ui.answers.push_back(MsgButton::Oui);  // the columns are right
  f.ButtonCharger->click();
  EXPECT_TRUE(f.CheckUID->isChecked());
  EXPECT_EQ(caption, U("Fichier ImportCarteJeuneGrandEst.ini"));
  EXPECT_EQ(f.Grille->rowCount(), 4);
  f.ButtonExecuter->click();
  EXPECT_EQ(scalar(U("select badge || '/' || modelebadge from INDIVIDU where id = ?"), {CJ::Andre}).toString(), U("625961/1"));
  EXPECT_EQ(f.GroupGrille->title(), U("Individus non traités"));
  EXPECT_EQ(f.LabelCompte->text(), U("2 individus non traités"));
  EXPECT_TRUE(f.Memo->toPlainText().contains(U("Insertion badge idMifare individu : ANDRE LUC 625961 UIDGE00001")));
  RenderScreenshot(f, U("carte_jeune_grand_est.png"));
  // Checking a radio button filters again at once, with no other call: 2 shows the errors and 1
  // the handled rows.
  f.RadioFiltres[2]->setChecked(true);
  EXPECT_EQ(f.GroupGrille->title(), U("Individus en erreur"));
  EXPECT_EQ(colonne(f.Grille, U("nom")), QStringList({U("VOLEUR")}));
  f.RadioFiltres[1]->setChecked(true);
  EXPECT_EQ(f.LabelCompte->text(), U("1 individus traités "));
  // Closing saves the result, which a new window reloads.
  f.done(QDialog::Rejected);
  ui.answers.clear();
  TImportGrandEstForm g(nullptr, tmp.path());
  EXPECT_TRUE(ui.answers.empty());
  // The second window works on the same folder. With the filter on the handled rows, the saved
  // result shows ANDRE alone, without his accent.
  g.RadioFiltres[1]->setChecked(true);
  g.Recharger();
  EXPECT_EQ(colonne(g.Grille, U("nom")), QStringList({U("ANDRE")}));
  // "..." writes -1 and closes.
  ui.answers.push_back(MsgButton::Oui);
  g.ButtonReset->click();
  EXPECT_EQ(g.result(), QDialog::Rejected);
  // Read again from the ini file, so the -1 is known to be on disk and not just in memory.
  g.Run().LireIni();
  EXPECT_EQ(g.Run().ModeleBadge, -1);
}

}  // namespace
