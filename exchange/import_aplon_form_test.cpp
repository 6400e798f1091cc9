/*
 * Plays the Aplon wizard as a user would, against a test school database and small workbooks
 * written for the occasion. The fixture's helpers chain: fenetre opens a window on the temporary
 * folder, jusquEtape3 loads the workbook and picks the establishment, mapper ties the two regime
 * codes, and jusquEtape6 goes on to the run. They rely on that order, as each starts from the step
 * where the one before stopped. Results are read from the database, the log file, the lines'
 * states and the messages recorded by ui. Etape() counts from 0, so step 6 of the wizard is 5
 * here.
 */
#include "exchange/import_aplon_form.h"
#include "app/session/login_consultation_test_support.h"
#include "exchange/import_apb_forms.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/logger.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/school_import_aplon.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>
#include <set>
#include <xlsxwriter.h>

namespace P = Ecole::ImportAplon;

namespace {
// Sixteen titles, in the order the cells of kLignes follow. The fifth, "Code appellation", holds
// the regime code (DEX or EXT); the guardian starts at the seventh and his bank details at the
// thirteenth. Shorter lines simply leave the last columns empty.
const char* const kEntete =
    "Code,Nom,Prénom,Classe,Code appellation,Libellé,Nom 1,Prénom 1,Rue,Complément rue,Code postal,Commune,Banque,"
    "Domiciliation,Iban,Bic";
// The fixture's family and namesakes, a newcomer of each regime in a new
// division, and a guardian with his bank details.
const char* const kLignes[] = {
    "1,LEGRAND,Jean Pierre Paul,TAPL,DEX",  // JEAN-PIERRE: Modification
    "3,ROUX,Emma,TAPL,DEX",                 // two namesakes: doublon
    "4,BLANC,Louis,1APL,DEX",               // identique
    "5,NOUVEAU,Ext,NOUVDIV,EXT",            // Creation
    ("6,NOUVEAU,Dex,NOUVDIV,DEX,,DURAND,Anne,3 rue Basse,,69002,Lyon,CIC,Villeurbanne,"
     "FR76 3000 4000 0312 3456 7890 143,CMCIFRPP"),  // Creation with its guardian
};
}  // namespace

// Keeps what outlives a single window: the recorded messages, the path of the workbook to load and
// the last log shown. A test may therefore open several windows in turn on the same database and
// see what one leaves to the next.
class ImportAplonFormTest : public EcoleConnecteeTest {
protected:
  // The base opens the database first, as the Aplon rows are added to it.
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    P::Ajouter(*db);
    classeur = ecrireClasseur(U("aplon.xlsx"), lignes());
  }
  // Returns a new list at each call, so a test can append a line of its own without touching the
  // others.
  static QStringList lignes() {
    QStringList l{U(kEntete)};
    for (const char* t : kLignes) l << U(t);
    return l;
  }
  // A workbook made like Aplon's: the pupils' sheet, then (unless
  // `uneFeuille`) the financial one.
  QString ecrireClasseur(const QString& nom, const QStringList& lignes, bool uneFeuille = false) {
    // The name must differ between workbooks of one test, or the second would replace the first in
    // the temporary folder.
    const QString chemin = tmp.path() + U("/") + nom;
    lxw_workbook* wb = workbook_new(QFile::encodeName(chemin).constData());
    lxw_worksheet* eleves = workbook_add_worksheet(wb, "Eleves");
    for (int r = 0; r < lignes.size(); ++r) {
      // Splitting keeps the empty parts, so the two commas after DEX still leave "Libellé" its own
      // column. No value may contain a comma itself.
      const QStringList cellules = lignes[r].split(QLatin1Char(','));
      for (int c = 0; c < cellules.size(); ++c)
        if (!cellules[c].isEmpty())
          worksheet_write_string(eleves, lxw_row_t(r), lxw_col_t(c), cellules[c].toUtf8().constData(), nullptr);
    }
    // The second sheet holds a single title; leaving it out is enough to bring up the question
    // about missing financial data.
    if (!uneFeuille) worksheet_write_string(workbook_add_worksheet(wb, "Finances"), 0, 0, "Code", nullptr);
    // libxlsxwriter writes the file only on closing, and frees the workbook then, so the path is
    // of no use before this line.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return chemin;
  }
  // The path is replaced before anything needs the log, so the folders land in the temporary one.
  // The log window is replaced by a copy into logAffiche, which would otherwise wait for a user.
  std::unique_ptr<TImportAplonForm> fenetre() {
    auto f = std::make_unique<TImportAplonForm>(nullptr, &sql);
    f->CheminInstallation = tmp.path();
    f->AfficherLog = [this](const QStringList& l) { logAffiche = l; };
    return f;
  }
  // Steps 1 and 2 passed: the workbook read, the establishment of code P.
  void jusquEtape3(TImportAplonForm& f) {
    // An ASSERT in a helper only leaves the helper: after a failure here the calling test still
    // goes on, and its later errors follow from this one.
    f.EditFichier->setText(classeur);
    f.ButtonSuivant->click();
    ASSERT_EQ(f.Etape(), 1) << ui.lastText().toStdString();
    f.CodeEtablissement->setText(U("P"));
    f.ButtonSuivant->click();
    ASSERT_EQ(f.Etape(), 2) << ui.lastText().toStdString();
  }
  // Makes the code's row current, because the combo and the check box act on the current row. An
  // unknown code leaves the selection where it was.
  void ligneRegime(TImportAplonForm& f, const QString& code) {
    for (int i = 0; i < f.DBGridSconetVRK->rowCount(); ++i)
      if (f.DBGridSconetVRK->item(i, 1)->text() == code) f.DBGridSconetVRK->setCurrentCell(i, 1);
  }
  // Each selection must come before its combo change, otherwise the regime would go to the row
  // chosen earlier.
  void mapper(TImportAplonForm& f) {
    ligneRegime(f, U("EXT"));
    f.ComboRegimeVRKChange(U("EXTERNE"));
    ligneRegime(f, U("DEX"));
    f.ComboRegimeVRKChange(U("DEMI-EXTERNE"));
  }
  void jusquEtape6(TImportAplonForm& f) {
    // Three clicks, for e = 2, 3 and 4, taking the wizard from index 2 to 5; it must therefore be
    // called from step 3.
    for (int e = 2; e < 5; ++e) f.ButtonSuivant->click();
    ASSERT_EQ(f.Etape(), 5);
  }
  QStringList dump() {
    // Covers the tables a run writes to, so that equal dumps before and after show that it left
    // nothing.
    return LignesTables(*db, {"ETABLISSEMENT", "ORGANISME_BANCAIRE", "VILLE", "RESPONSABLE", "REGIME", "DIVISION",
                              "INDIVIDU", "PORTE_MONNAIE"});
  }
  std::set<QString> statuts(TImportAplonForm& f) {
    // A set of "code:state" pairs makes the comparison independent of the order of the lines, and
    // a failure names the pupil concerned.
    std::set<QString> r;
    for (int i = 0; i < int(f.Fichier().SconetCDS().size()); ++i)
      r.insert(f.Fichier().Valeur(i, U("Code")) + U(":") + f.Fichier().SconetCDS()[size_t(i)].ImportStatut);
    return r;
  }
  SkinProgramme skin;
  RecordingUserInteraction ui;
  QString classeur;
  QStringList logAffiche;
};

// Each step's captions, notes and refusals, the back and next rules, a
// picture of each step, and the summary as the user reads it.
TEST_F(ImportAplonFormTest, SixStepsTheirCaptionsMessagesPicturesAndSummary) {
  auto f = fenetre();
  EXPECT_EQ(f->windowTitle(), U("Importation Aplon"));
  EXPECT_EQ(f->LabelFichier->text(), U("Fichier à importer"));
  EXPECT_EQ(f->DBGridSconetVRK->horizontalHeaderItem(0)->text(), U("Importer ?"));
  EXPECT_EQ(f->DBGridSconetVRK->horizontalHeaderItem(1)->text(), U("Fichier Aplon"));
  EXPECT_EQ(f->DBGridSconetVRK->horizontalHeaderItem(2)->text(), U("Varnoke CS"));
  // On the first step there is nothing to go back to.
  EXPECT_FALSE(f->ButtonPrecedent->isEnabled());
  RenderScreenshot(*f, U("import_aplon_etape1.png"));
  // The folders are there before any file is chosen, let alone imported.
  EXPECT_TRUE(QDir(tmp.path() + U("/Database/Aplon/copy")).exists());

  f->ButtonSuivant->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez choisir un fichier à importer"));
  EXPECT_EQ(f->Etape(), 0);
  f->EditFichier->setText(classeur);
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 1) << ui.lastText().toStdString();
  EXPECT_TRUE(f->ButtonPrecedent->isEnabled());

  EXPECT_EQ(f->GroupeType->title(), U("Type d'établissement (Pour les bourses uniquemment)"));
  EXPECT_EQ(f->NoteEtablissement->text(), U("Choisir l'établissement auquel affecter les nouveaux individus"));
  EXPECT_EQ(f->NoteType->text(), U("Permet d'affecter \"Cycle\" de la division pour la gestion des bourses"));
  // The code is checked before the establishment, so both are emptied to obtain the first message.
  f->CodeEtablissement->clear();
  f->ListeEtablissement->setCurrentIndex(-1);
  f->ButtonSuivant->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez renseigner un code établissement"));
  f->CodeEtablissement->setText(U("P"));
  // The list has to be cleared again after the code is typed, since typing a known code selects
  // its establishment, as the lower-case "p" below shows.
  f->ListeEtablissement->setCurrentIndex(-1);
  f->ButtonSuivant->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez renseigner un établissement"));
  EXPECT_EQ(f->Etape(), 1);
  // A lower-case code finds the establishment too, and its type ticks the matching radio button.
  f->CodeEtablissement->setText(U("p"));
  EXPECT_EQ(f->ListeEtablissement->currentText(), U("Lycée Aplon"));
  EXPECT_TRUE(f->RadioLycee->isChecked());
  RenderScreenshot(*f, U("import_aplon_etape2.png"));
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 2);

  // The file's codes, both to import; mapped to the school's regimes.
  ASSERT_EQ(f->DBGridSconetVRK->rowCount(), 2);
  // Row 0 is DEX and row 1 EXT; both start as "oui" without any choice by the user.
  EXPECT_EQ(f->DBGridSconetVRK->item(0, 0)->text(), U("oui"));
  mapper(*f);
  RenderScreenshot(*f, U("import_aplon_etape3.png"));
  f->ButtonSuivant->click();
  EXPECT_EQ(f->NoteBadge->text(), U("Nota : Les individus existants gardent leur badge."));
  f->EditBadge->setValue(630600);
  RenderScreenshot(*f, U("import_aplon_etape4.png"));
  f->ButtonSuivant->click();
  EXPECT_EQ(f->GroupeRubriques->title(), U("Individus existants : Mise à jour des rubriques "));
  EXPECT_EQ(f->NoteRubriques->text(), U("Pour les nouveaux individus, toutes les rubriques seront mises à jour"));
  // Nothing about existing pupils is updated unless the user asks for it.
  for (QCheckBox* c : {f->CheckDivision, f->CheckRegime, f->CheckCiviles, f->CheckFinancieres})
    EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
  // "All" must skip the grants box: it is hidden for Aplon, so the user could neither see nor
  // untick it.
  f->ButtonAllRubriques->click();
  EXPECT_TRUE(f->CheckFinancieres->isChecked());
  EXPECT_FALSE(f->CheckBourses->isChecked());
  f->ButtonNoRubriques->click();
  EXPECT_FALSE(f->CheckFinancieres->isChecked());
  f->CheckDivision->setChecked(true);
  f->CheckCiviles->setChecked(true);
  RenderScreenshot(*f, U("import_aplon_etape5.png"));
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 5);
  EXPECT_FALSE(f->ButtonSuivant->isEnabled());
  EXPECT_EQ(f->ButtonPrecedent->text(), U("<- Précédent"));
  EXPECT_FALSE(f->ButtonDisplayResult->isVisible());
  RenderScreenshot(*f, U("import_aplon_etape6.png"));

  // Each block ends with an empty line except the last. The 6 records match the workbook's six
  // rows, titles included, for five pupils.
  const QStringList attendu{U("-Fichier aplon : "),
                            classeur,
                            U("-N enregistrements : 6"),
                            U(""),
                            U("-Etablissement : Lycée Aplon"),
                            U("-Code établissement : P"),
                            U("-Type établissement : Lycée"),
                            U(""),
                            U("-Régimes Aplon importés vers :"),
                            U("DEX importé vers DEMI-EXTERNE"),
                            U("EXT importé vers EXTERNE"),
                            U(""),
                            U("-Affecter les badges à partir de :630600"),
                            U("-Badges non affectés aux externes"),
                            U(""),
                            U("-Données à modifier :"),
                            U("  - Division"),
                            U("  - Coordonnées civiles")};
  EXPECT_EQ(f->Resume(), attendu);
  EXPECT_EQ(f->MemoResume->toPlainText(), attendu.join(U("\n")));
  // "<- Précédent" on step 6 goes back; the fifth block leaves the summary.
  f->ButtonPrecedent->click();
  // The first 14 entries run from the file to the line on external pupils' badges, so the
  // separator before the fifth block goes away with it.
  EXPECT_EQ(f->Etape(), 4);
  EXPECT_EQ(f->Resume(), attendu.mid(0, 14));
  // Back to step 1 and on: the file is read again, its choices kept.
  for (int e = 4; e > 0; --e) f->ButtonPrecedent->click();
  // Clicking on from here loads the workbook afresh. The regime chosen for DEX must survive that
  // second reading, which the last check verifies.
  ASSERT_EQ(f->Etape(), 0);
  f->ButtonSuivant->click();
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 2);
  EXPECT_EQ(f->DBGridSconetVRK->item(0, 2)->text(), U("DEMI-EXTERNE"));
}

// The run: every line imported in one go, the counts by state in the dated
// log, the result window, the list of the lines sorted by a title, the
// user's choices remembered and the file kept beside the log.
TEST_F(ImportAplonFormTest, TheRunImportsCountsAndShowsItsList) {
  // Counts the pupils without a wallet before the run. It must be above zero, or finding none
  // afterwards would prove nothing.
  const int sansAvant = scalar(U("select count(*) from INDIVIDU i where not exists "
                                 "(select 1 from PORTE_MONNAIE p where p.INDIVIDU = i.ID)"))
                            .toInt();
  ASSERT_GT(sansAvant, 0);
  auto f = fenetre();
  jusquEtape3(*f);
  mapper(*f);
  f->ButtonSuivant->click();
  f->EditBadge->setValue(630600);
  f->ButtonSuivant->click();
  f->ButtonSuivant->click();
  ASSERT_EQ(f->Etape(), 5);
  f->ButtonImport->click();
  EXPECT_TRUE(ui.texts().contains(U("Importation terminée")));
  EXPECT_EQ(f->LabelInfo->text(), U("Importation terminée"));
  EXPECT_EQ(f->ButtonPrecedent->text(), U("Fermer"));
  EXPECT_FALSE(f->ButtonImport->isEnabled());
  // One line for each outcome, and two creations. The namesake's line gets its own state, and the
  // run goes on past it.
  EXPECT_EQ(statuts(*f), (std::set<QString>{U("1:Modification"), U("3:doublon"), U("4:identique"), U("5:Creation"),
                                            U("6:Creation")}));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU i where not exists "
                     "(select 1 from PORTE_MONNAIE p where p.INDIVIDU = i.ID)"))
                .toInt(),
            0);
  const int dex = scalar(U("select ID from INDIVIDU where NOM = 'NOUVEAU' and PRENOM = 'Dex'")).toInt();
  // The external newcomer comes first in the file but takes no badge, as that option is off; the
  // first number therefore goes to the next one.
  EXPECT_EQ(scalar(U("select BADGE from INDIVIDU where ID = ?"), {dex}).toInt(), 630600);
  // The file gives the account number in groups of four; it is stored without the spaces.
  EXPECT_EQ(scalar(U("select r.RIB from RESPONSABLE r join INDIVIDU i on i.RESPONSABLE = r.ID where i.ID = ?"), {dex})
                .toString(),
            U("FR7630004000031234567890143"));

  // The log: its name, the head of the run and the counts by state.
  const QString log = tmp.path() + U("/Database/Aplon/") + f->NomLog();
  // The name depends on the window's creation time, so asking for it after the run still gives the
  // file written during it.
  EXPECT_TRUE(f->NomLog().endsWith(U(".Log.Import.aplon.txt")));
  ASSERT_TRUE(QFile::exists(log)) << log.toStdString();
  QFile fichierLog(log);
  ASSERT_TRUE(fichierLog.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(fichierLog.readAll());
  // The counts add up to the five lines: 1 identical, 1 modified, 2 created and 1 not treated.
  for (const char* l : {"****** Paramètres de l'importation **********", "-Fichier aplon : ",
                        "Début de l'importation", "ROUX Emma\t: Individu non traité :  Plusieurs fiches portent ce nom/prénom",
                        "Fin de l'importation", "Nombre d'individus identiques : 1", "Nombre d'individus modifiés : 1",
                        "Nombre d'individus créés : 2", "Nombre d'individus non traités (doublon) : 1",
                        "Nombre de divisions créées : 1"})
    EXPECT_TRUE(texte.contains(U(l))) << l;
  EXPECT_TRUE(logAffiche.contains(U("Nombre d'individus créés : 2")));
  // "Afficher le résultat" shows it again.
  logAffiche.clear();
  // Emptying the copy first means the text found below can only come from this click. isVisibleTo
  // is used because the window itself need not be on screen.
  ASSERT_TRUE(f->ButtonDisplayResult->isVisibleTo(f.get()));
  f->ButtonDisplayResult->click();
  EXPECT_TRUE(logAffiche.contains(U("Fin de l'importation")));

  // The file copied beside the log; the choices kept for the next time.
  EXPECT_EQ(QDir(tmp.path() + U("/Database/Aplon")).entryList({U("*.aplon.xlsx")}).size(), 1);
  EXPECT_EQ(LireRegistreProgramme(true, U("Aplon_Etablissement"), QString()), U("P"));
  EXPECT_EQ(LireRegistreProgramme(true, U("Aplon_Source"), QString()), tmp.path());
  // A new window reads the stored code in its constructor, and the code alone selects the
  // establishment again.
  auto suivante = fenetre();
  EXPECT_EQ(suivante->CodeEtablissement->text(), U("P"));
  EXPECT_EQ(suivante->ListeEtablissement->currentText(), U("Lycée Aplon"));

  // The list of the lines with their state, the window taller; a title
  // sorts by it, a second click the other way.
  ASSERT_TRUE(f->ButtonList->isVisibleTo(f.get()));
  f->ButtonList->click();
  EXPECT_TRUE(f->SconetDbGrid->isVisibleTo(f.get()));
  EXPECT_EQ(f->height(), 630);
  const int colCode = 1;
  EXPECT_EQ(f->SconetDbGrid->horizontalHeaderItem(colCode)->text(), U("ImportCode"));
  EXPECT_EQ(f->SconetDbGrid->rowCount(), 5);
  // The codes are 1, 1, 2, 3 and 4, so ascending order starts with a creation (1) and descending
  // order with the identical line (4).
  f->SconetDbGridTitleClick(colCode);
  EXPECT_EQ(f->SconetDbGrid->item(0, colCode)->text(), U("1"));
  f->SconetDbGridTitleClick(colCode);
  EXPECT_EQ(f->SconetDbGrid->item(0, colCode)->text(), U("4"));
  RenderScreenshot(*f, U("import_aplon_liste.png"));
  f->ButtonList->click();
  EXPECT_FALSE(f->SconetDbGrid->isVisibleTo(f.get()));
  EXPECT_EQ(f->height(), 422);

  // A second run of the same file: nobody created, no wallet.
  auto encore = fenetre();
  // No call to mapper here: the regimes chosen in the first window were recorded at its step 3 and
  // are found again.
  jusquEtape3(*encore);
  jusquEtape6(*encore);
  encore->ButtonImport->click();
  EXPECT_EQ(encore->Resultat().crees, 0);
  EXPECT_EQ(encore->Resultat().portesMonnaie, 0);
  // The line modified and the two created the first time now match the database; the namesake is
  // refused again.
  EXPECT_EQ(statuts(*encore), (std::set<QString>{U("1:identique"), U("3:doublon"), U("4:identique"),
                                                 U("5:identique"), U("6:identique")}));
  // "Fermer" closes the wizard.
  encore->ButtonPrecedent->click();
  // After a successful run the same button closes with mrOk, unlike the APB detour, which gives
  // mrCancel.
  EXPECT_EQ(encore->result(), ModalResult::mrOk);
}

// What the run imports: every regime "oui"; one "non", its lines are left;
// a division unticked, its lines are left.
TEST_F(ImportAplonFormTest, RegimeAndDivisionChoicesFilterTheRun) {
  struct Cas {
    const char* nom;
    bool extNon;
    bool sansNouvdiv;
    std::set<QString> importes;
  };
  const Cas cas[] = {
      {"every regime imported", false, false, {U("1"), U("4"), U("5"), U("6")}},
      {"EXT not imported", true, false, {U("1"), U("4"), U("6")}},
      {"NOUVDIV not ticked", false, true, {U("1"), U("4")}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto f = fenetre();
    jusquEtape3(*f);
    mapper(*f);
    if (c.extNon) {
      ligneRegime(*f, U("EXT"));
      f->CheckBoxImport->click();
      EXPECT_EQ(f->DBGridSconetVRK->item(f->DBGridSconetVRK->currentRow(), 0)->text(), U("non"));
    }
    if (c.sansNouvdiv) {
      // Stands in for the selection window: unticks the one division and answers as the OK button
      // would.
      f->ChoisirDivisions = [](TFormSelection& s) {
        TZylDatasetCheckListBox* l = s.GetCheckListBox();
        for (int i = 0; i < l->Count(); ++i)
          if (l->Items().Caption(i) == U("NOUVDIV")) l->Items().SetChecked(i, false);
        return int(ModalResult::mrOk);
      };
      f->ButtonChoixDivision->click();
      EXPECT_EQ(f->LabelDivisions->text(), U("Des divisions ont été sélectionnées"));
    }
    jusquEtape6(*f);
    // The third case expects no such line although the second chose "non", so that choice does not
    // carry over to a new window.
    EXPECT_EQ(f->Resume().contains(U("EXT NON importé")), c.extNon);
    f->ButtonImport->click();
    EXPECT_EQ(f->ButtonPrecedent->text(), U("Fermer"));
    std::set<QString> importes;
    for (int i = 0; i < int(f->Fichier().SconetCDS().size()); ++i) {
      const auto& l = f->Fichier().SconetCDS()[size_t(i)];
      if (l.ImportCode == TImportAplon::Creation || l.ImportCode == TImportAplon::Modification ||
          l.ImportCode == TImportAplon::identique)
        importes.insert(f->Fichier().Valeur(i, U("Code")));
    }
    EXPECT_EQ(importes, c.importes);
  }
}

// "Stop" after three lines: the message, nothing written but the division
// the run made (committed at once, for the other workstations), "Fermer";
// a failing wallet: the same.
TEST_F(ImportAplonFormTest, AStopOrAFailureWritesNothing) {
  // This division is set aside in both dumps, since it is the one row allowed to outlast a run
  // that failed.
  const QStringList gardee{U("|NOUVDIV|")};
  {
    auto f = fenetre();
    jusquEtape3(*f);
    mapper(*f);
    jusquEtape6(*f);
    // Taken after step 3 and not at the start, otherwise the recorded regimes would look like
    // something the run had left behind.
    const QStringList regimes = dump();  // step 3 wrote the correspondence
    // Clicks from inside the run, when the bar reaches 3. The same button is "<- Précédent" at
    // other times, so its caption is checked to avoid going back a step instead.
    QObject::connect(f->ProgressImport, &QProgressBar::valueChanged, f.get(), [&f](int v) {
      if (v == 3 && f->ButtonPrecedent->text() == U("Stop")) f->ButtonPrecedent->click();
    });
    f->ButtonImport->click();
    EXPECT_EQ(ui.lastText(),
              U("Importation stoppée : aucun élève n'a été enregistré ; la division créée pendant l'importation est conservée"));
    EXPECT_EQ(f->ButtonPrecedent->text(), U("Fermer"));
    EXPECT_EQ(LignesSauf(dump(), gardee), LignesSauf(regimes, gardee));
    // The lines' states are withdrawn as well, so nothing in the list suggests that a pupil was
    // imported.
    for (const auto& l : f->Fichier().SconetCDS()) EXPECT_EQ(l.ImportCode, 0);
  }
  {
    exec(U("create exception APLON_TEST 'portes monnaies refusés'"));
    // The trigger refuses every new wallet. Wallets come after the lines, so the run fails with
    // all its pupils already written in the transaction, and they must go with it.
    exec(U("create trigger APLON_TEST_PM for PORTE_MONNAIE before insert as begin exception APLON_TEST; end"));
    auto f = fenetre();
    jusquEtape3(*f);
    mapper(*f);
    jusquEtape6(*f);
    const QStringList regimes = dump();
    f->ButtonImport->click();
    // Only the beginning is compared, as the message ends with a pupil's number.
    EXPECT_TRUE(ui.lastText().startsWith(U("Impossible de créer le Porte monnaies forfait pour individu num ")))
        << ui.lastText().toStdString();
    EXPECT_EQ(f->ButtonPrecedent->text(), U("Fermer"));
    EXPECT_EQ(LignesSauf(dump(), gardee), LignesSauf(regimes, gardee));
  }
  // One row after two runs: the second found the division kept by the first and did not make
  // another.
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where DESIGNATION = 'NOUVDIV'")).toInt(), 1);
}

// Step 1's refusals: a file without "Code appellation", a one-sheet
// workbook answered "non"; the wizard stays on the step.
TEST_F(ImportAplonFormTest, AFileThatCannotBeUsedKeepsStep1) {
  struct Cas {
    QStringList lignes;
    bool uneFeuille;
    const char* message;
  };
  // The first file lacks the required regime column. The second has all its columns but only one
  // sheet, and the user declines to go on without the financial data.
  const Cas cas[] = {
      {{U("Code,Nom,Prénom,Classe"), U("1,NEUF,Ana,TAPL")}, false,
       "Des champs obligatoires manquent au fichier  :  - Code appellation"},
      {lignes(), true, "Importation annulée"},
  };
  int n = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message);
    auto f = fenetre();
    f->EditFichier->setText(ecrireClasseur(U("refus%1.xlsx").arg(++n), c.lignes, c.uneFeuille));
    // Queued before the click, because the question is asked while the click is being handled.
    if (c.uneFeuille) ui.answers.push_back(MsgButton::Non);
    f->ButtonSuivant->click();
    EXPECT_EQ(ui.lastText(), U(c.message));
    EXPECT_EQ(f->Etape(), 0);
    // The button must be usable again so that another file can be tried from the same window.
    EXPECT_TRUE(f->ButtonSuivant->isEnabled());
  }
  // ui keeps the messages of both cases, so the question is looked for among all of them; the last
  // text is the cancellation.
  EXPECT_TRUE(ui.texts().contains(U("Il manque les données financières, souhaitez vous continuer ?")));
}

// A file that is not a workbook goes to the APB window, the wizard closes.
TEST_F(ImportAplonFormTest, ACsvFileOpensTheApbImport) {
  const QString csv = tmp.path() + U("/apb.csv");
  {
    // The block closes the file, and so writes it out, before the wizard is given its path.
    QFile fichier(csv);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write("NOM;PRENOM\n");
  }
  auto f = fenetre();
  QString recu;
  QString titre;
  // Replaces the modal run, which would wait for a user. The APB window lives only during this
  // call, so its path and title are copied out here.
  f->OuvrirAPB = [&](TFImportAPB& apb) {
    recu = apb.Fichier();
    titre = apb.windowTitle();
  };
  f->EditFichier->setText(csv);
  f->ButtonSuivant->click();
  // Separators are normalised, since the window may hold the path in the platform's own form.
  EXPECT_EQ(QDir::fromNativeSeparators(recu), csv);
  EXPECT_EQ(titre, U("Importation Aplon"));
  EXPECT_EQ(f->result(), ModalResult::mrCancel);
  EXPECT_EQ(f->Etape(), 0);
}

// Two wizards opened in the same minute write into the same log.
TEST_F(ImportAplonFormTest, TwoRunsInOneMinuteShareTheLog) {
  // The name has the precision of a minute, so the two windows can fall on either side of a
  // change. One such miss is forgiven; two in a row fail the test.
  for (int essai = 0; essai < 2; ++essai) {
    auto a = fenetre();
    auto b = fenetre();
    if (a->NomLog() != b->NomLog()) continue;  // the minute turned between them
    ASSERT_TRUE(a->PreparerDossiers());
    ASSERT_TRUE(b->PreparerDossiers());
    // Both loggers are open at the same time on this one file.
    EXPECT_EQ(a->Logger()->FileName(), b->Logger()->FileName());
    EXPECT_TRUE(QRegularExpression(U("^\\d\\d\\.\\d\\d\\.\\d\\d_\\d\\dH\\d\\d\\.Log\\.Import\\.aplon\\.txt$"))
                    .match(a->NomLog())
                    .hasMatch())
        << a->NomLog().toStdString();
    return;
  }
  ADD_FAILURE() << "the minute turned twice";
}

// F7 shows IMPORT_COLONNE's rows for Aplon only, under their two titles.
TEST_F(ImportAplonFormTest, F7ShowsTheAplonColumnTitles) {
  exec(U("insert into IMPORT_COLONNE (IMPORT_NOM, FIELDNAME, COL_TITLE, IS_THE_COL) values ('APLON', 'Nom', 'NOM ELEVE', 1)"));
  // A row for another import, which must not appear in the window.
  exec(U("insert into IMPORT_COLONNE (IMPORT_NOM, FIELDNAME, COL_TITLE, IS_THE_COL) values ('AUTRE', 'Nom', 'NOM AUTRE', 1)"));
  auto f = fenetre();
  QStringList titres;
  QStringList cellules;
  ModalScript script;
  // Set up before the key press: the press does not return until the window is closed, and this
  // script closes it after reading the grid.
  script.then("TFormDBGrid", [&](QWidget* w) {
    lireGrille(w, titres, cellules);
    w->close();
  });
  QTest::keyClick(f.get(), Qt::Key_F7);
  // Nothing left pending means the window really opened; otherwise the two lists would only be
  // empty.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titres, (QStringList{U("Champ VRK"), U("Titre colonne")}));
  EXPECT_EQ(cellules, (QStringList{U("Nom"), U("NOM ELEVE")}));
}

// A profile without the import function goes through the steps and reads
// the file; the codes met are not recorded into REGIME_APLON for it (the
// import's own table): no write the data layer would refuse, and no
// "Impossible d'enregistrer les régimes" in its log.
TEST_F(ImportAplonFormTest, AConsultOnlyProfileReadsTheFileAndRecordsNoCode) {
  // Adds the consult-only profile; the object below then logs in with it for the rest of the test.
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  const QStringList avant = LignesTables(*db, {"REGIME_APLON", "REGIME"});
  // Adds a sixth pupil whose code, DP5, is new to the file. Replacing classeur is what makes
  // jusquEtape3 load this workbook.
  classeur = ecrireClasseur(U("aplon_code_neuf.xlsx"), lignes() << U("7,NEUF,Code,TAPL,DP5"));
  auto f = fenetre();
  jusquEtape3(*f);
  // DEX, EXT and the new DP5: the code is offered for mapping even though it is not recorded.
  ASSERT_EQ(f->DBGridSconetVRK->rowCount(), 3);
  EXPECT_EQ(f->Problemes(), 0);
  // The file reports that the codes could be recorded, so the unchanged tables below come from the
  // profile's rights.
  EXPECT_TRUE(f->Fichier().RegimesEnregistrables());
  mapper(*f);
  f->ButtonSuivant->click();
  EXPECT_EQ(f->Etape(), 3);
  // Compared after step 3 has been left, so this covers the reading of the file and the choice of
  // regimes together.
  EXPECT_EQ(LignesTables(*db, {"REGIME_APLON", "REGIME"}), avant);
}
