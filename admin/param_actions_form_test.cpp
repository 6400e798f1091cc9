// The general parameters' immediate actions in the window, the holidays,
// saved-databases and help editors, the device dialogs, the configuration
// wizard and the further options, on a copy of the school (ids 608 000 -
// 608 999), with the recording interaction and pictures of each dialog.
#include "admin/data_mod_module.h"
#include "admin/fenetres_admin.h"
#include "admin/param_actions.h"
#include "admin/param_configuration.h"
#include "admin/param_dialogues.h"
#include "admin/param_editeurs.h"
#include "admin/param_generaux_form.h"
#include "admin/param_generaux_test_support.h"
#include "admin/param_peripheriques.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/bank_settings.h"
#include "app/session/login_consultation_test_support.h"
#include "finance/lecteur_cheque_magtek_form.h"
#include "finance/pre_encaissement_dm.h"
#include "foundation/data/help.h"
#include "foundation/ui/parameters_form.h"
#include "foundation/data/parameters.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "letters/courriers_test_support.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <functional>
#include <memory>

namespace {

// Adds to the general parameters' fixture the second central module, the skin and small helpers. A
// test first writes its rows with exec(), then calls ouvrir(), so the window opens on them. Dialog
// answers are queued in ui.answers before the click that needs them, and what was shown is read
// back from ui.shown.
class ParamActionsFormTest : public ParamGenerauxFenetreTest {
protected:
  // The window goes first, then the modules behind it, and the base class's clean-up last: cdm2
  // was built on the raw pointer of serveur, which belongs to the base fixture. Deleting a null
  // letters module is harmless, so tests that never opened one need no special case.
  void TearDown() override {
    f.reset();
    module.reset();
    cdm2.reset();
    delete DataModCourrier();
    LibererPreEncaissementDM();
    ParamGenerauxFenetreTest::TearDown();
  }
  // The start-up's modules, the second central one included.
  void demarrerTout() {
    // A module already made means the start-up has run. A test can therefore call this early, to
    // prepare a login or data, and ouvrir() can call it again without building anything twice.
    if (module) return;
    demarrer();
    // Only the raw pointer is passed: serveur keeps the ownership.
    cdm2 = std::make_unique<TCDM2>(nullptr, serveur.get());
    creer();
  }
  // The page is given as a pointer to member because the window does not exist yet when the test
  // names it; it is resolved on f once the window is open. Null leaves the window on the page it
  // opens with.
  TFParamGeneraux& ouvrir(QWidget* TFParamGeneraux::*page = nullptr) {
    demarrerTout();
    ouvrirFenetre(0);
    // The lambda reads zylAccepte at each call, so a test can change the answer between two clicks
    // without installing the hook again.
    f->VerifierZyl = [this] { return zylAccepte; };
    if (page) allerA(f.get()->*page);
    return *f;
  }
  // Keeps the texts of the entries of kind "ask", in the order shown; plain messages are left out.
  // Clearing ui.shown empties this list too.
  QStringList questions() const {
    QStringList out;
    for (const auto& s : ui.shown)
      if (s.kind == QLatin1String("ask")) out << s.text;
    return out;
  }
  // A picture that cannot be saved fails the test but does not stop it, since this is an EXPECT.
  void photo(QWidget& w, const char* nom) {
    EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(w), QString::fromLatin1(nom)));
  }
  // The box receives the focus (the window may not be the active one).
  static void focaliser(QWidget* w) {
    // The event is delivered synchronously, so the box's focus handling has run before the next
    // line. It does not move the application's real focus, which is why a test can send it again
    // to the same box.
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
  }
  // Lets the modal steps of a script run.
  static void attendre(ModalScript& script) {
    // Events keep being processed while waiting, so the steps still queued can run. Ten seconds is
    // the limit, after which the remaining count is reported as a failure.
    QTRY_COMPARE_WITH_TIMEOUT(script.pending(), 0, 10000);
  }

  SkinProgramme skin;
  std::unique_ptr<TCDM2> cdm2;
  // Refused by default: a test that needs the override accepted has to say so.
  bool zylAccepte = false;
};

// ---------------------------------------------------------------- "Etats"

TEST_F(ParamActionsFormTest, NumberingBoxTurnsTheSignOnTheFirstClickOnly) {
  // The sign carries the state of the box and the absolute value the number: 7 shows it ticked,
  // one click stores -7, and the next accepted click gives 7 back. The number itself is never
  // lost.
  exec(U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = 7"));
  ouvrir(&TFParamGeneraux::TabSheetEtat);
  QCheckBox* numero = f->CheckNumBordereau;
  EXPECT_TRUE(numero->isChecked());
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), 7) << "opening never toggles";
  EXPECT_TRUE(numero->isEnabled()) << "acts in view mode";
  // Entering the box allows one toggle. The click after this turns 7 into -7, the following one
  // leaves -7, and only a new entry lets the box act again.
  focaliser(numero);
  numero->click();
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), -7);
  numero->click();
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), -7) << "a second click in the box";
  // Focus goes to another control first, so that the next focus event stands for a real return to
  // the box.
  f->Modifier->setFocus();
  focaliser(numero);
  numero->click();
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), 7);
  photo(*f, "param_actions_etats.png");
}

// The numbering box writes at once, in view mode too: a setting of the
// general parameters, refused without their right (the box disabled,
// reached anyway it is refused and shows the stored state again).
TEST_F(ParamActionsFormTest, NumberingBoxNeedsTheParametersRight) {
  exec(U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = 12"));
  // The start-up comes before the consult-only login; ouvrir() then finds the module in place and
  // opens the window under that login.
  demarrerTout();
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation login(*db);
  ouvrir(&TFParamGeneraux::TabSheetEtat);
  QCheckBox* numero = f->CheckNumBordereau;
  EXPECT_FALSE(numero->isEnabled());
  // Enabling the box by hand gets past the first barrier, to show that the action checks the right
  // itself and does not rely on the disabled control.
  numero->setEnabled(true);
  focaliser(numero);
  // Emptied so that the last entry read below can only come from this click.
  ui.shown.clear();
  numero->click();
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), 12);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back().text, MessageFonctionRefusee(FonctionParametres));
  EXPECT_TRUE(numero->isChecked()) << "the stored state shown again";
  // Called without the window, the refusal arrives as an Error instead of a shown message.
  // ADD_FAILURE covers the case where nothing is thrown, which would otherwise pass unnoticed.
  try {
    ParamActions::InverserNumeroBordereau();
    ADD_FAILURE() << "the numbering was turned";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), MessageFonctionRefusee(FonctionParametres));
  }
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), 12);
}

// The other actions of the pages that write at once, in view mode too,
// each a setting of the general parameters: without their right each is
// disabled and, reached anyway, refused before any question, nothing
// written: the quotient dates of every individual, the purges of the
// letters' and reports' archives, the late tickets' switch (a setting of
// every workstation) and the further options.
TEST_F(ParamActionsFormTest, TheOtherImmediateActionsNeedTheParametersRight) {
  BaseCourriers::CreerBase(*ini);
  // One archived letter, so that a purge going through would be seen as a count falling from 1 to
  // 0.
  BaseCourriers::Exec(*ini,
                      U("insert into ARCHIVE_COURRIER (ID, INDIVIDU, NOM, PRENOM, JOUR, NOM_LETTRE) "
                        "values (608020, 1, 'MARTIN', 'Léa', ?, 'Relance')"),
                      {QVariant::fromValue(DateTime::fromDate(2024, 1, 5))});
  // The same date on each individual serves as a marker. Clearing the dates or setting 31 May 2025
  // would both lower the number of rows that still carry 31 January.
  exec(U("update INDIVIDU set QUOTIENT_FAMILIAL_DATE = date '2025-01-31'"));
  // This computer's skin row is made from it on opening: its box shows.
  exec(U("update PARAM_APPLI set TYPE_SKIN = 0"));
  demarrerTout();
  EnsureParameters().SetGlobalValue(U("general"), U("retard_ticket"), U("0"));
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation login(*db);
  const QString quotients = U("select count(*) from INDIVIDU where QUOTIENT_FAMILIAL_DATE = date '2025-01-31'");
  const int individus = scalar(U("select count(*) from INDIVIDU")).toInt();
  // With no individual the later comparison would be 0 against 0 and would prove nothing.
  ASSERT_GT(individus, 0);
  // Count and names together show an added mode as well as a renamed one; the card terminal's
  // dialog can create a row in this table.
  const QString modes = U("select count(*) || '/' || list(DESIGNATION) from MODE_REGLEMENT");
  const QString modesAvant = scalar(modes).toString();
  ouvrir();
  ASSERT_EQ(EnsureParameters().GetLocalValue(U("general"), U("TYPE_SKIN")), U("0"));
  // coalesce is needed because joining a null gives null, and list() skips nulls: a parameter
  // without content would drop out of the comparison.
  const QString parametres = U("select count(*) || '/' || list(\"SECTION\" || NAME || COMPUTER || coalesce(CONTENT, '')) "
                               "from PARAMETERS");
  // Taken after the window has opened, since opening itself writes this computer's skin row. Taken
  // earlier, the comparison at the end would fail for that reason alone.
  const QString parametresAvant = scalar(parametres).toString();
  bool dateDemandee = false;
  // Returns a usable date rather than cancelling, so that an action wrongly let through would
  // really write and be caught by the counts as well as by the flag.
  f->DemanderDateQuotient = [&] {
    dateDemandee = true;
    return QDate(2025, 5, 31);
  };
  // Gives a valid target, so that a backup wrongly started would leave copie.gdb behind, which is
  // looked for below.
  f->ChoisirSauvegarde = [&](const QString&, const QString&) { return tmp.filePath(U("copie.gdb")); };
  // The further options' dialog, were it opened, is closed and counted.
  int dialogues = 0;
  // A modal dialog runs its own event loop, in which this timer still fires. Without it, a dialog
  // opened by mistake would block the test instead of failing it.
  QTimer fermeur;
  QObject::connect(&fermeur, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++dialogues;
      d->reject();
    }
  });
  fermeur.start(20);
  // The control is found by its object name as a QAbstractButton, the common base of push buttons
  // and check boxes, so that one loop serves both.
  struct Cas {
    QWidget* TFParamGeneraux::*page;
    const char* bouton;
  };
  int vus = 0;
  for (const Cas& c : {Cas{&TFParamGeneraux::TabSheetAffichage, "ButtonQuotientValider"},
                       Cas{&TFParamGeneraux::TabSheetAffichage, "ButtonQuotientDate"},
                       Cas{&TFParamGeneraux::TabSheetEtat, "ButtonPurgeCourriers"},
                       Cas{&TFParamGeneraux::TabSheetEtat, "ButtonPurgeEtats"},
                       Cas{&TFParamGeneraux::TabSheet2, "CheckRetardTicket"},
                       Cas{&TFParamGeneraux::TabSheetFinances, "CheckModeIBAN"},
                       Cas{&TFParamGeneraux::TabSheet2, "ButtonOptionsComplementaires"},
                       Cas{&TFParamGeneraux::TabSheet2, "ButtonAutresParametres"},
                       Cas{&TFParamGeneraux::TabSheet2, "CheckTypeSkin"},
                       Cas{&TFParamGeneraux::TabSheetFinances, "ButtonTerminalCB"}}) {
    SCOPED_TRACE(c.bouton);
    allerA(f.get()->*c.page);
    auto* b = f->findChild<QAbstractButton*>(QString::fromLatin1(c.bouton));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isEnabled());
    b->setEnabled(true);
    ui.shown.clear();
    // A "Oui" is ready in case a question is asked, so the action would then go on to write and be
    // noticed. It is removed at the end of the round, or it would answer for the next button.
    ui.answers.push_back(MsgButton::Oui);
    b->click();
    EXPECT_TRUE(questions().isEmpty()) << questions().join(U(" | ")).toStdString();
    // The empty case is tested first because back() may not be called on an empty list; a click
    // that shows nothing then fails by comparing an empty text with the refusal.
    EXPECT_EQ(ui.shown.isEmpty() ? QString() : ui.shown.back().text, MessageFonctionRefusee(FonctionParametres));
    ui.answers.clear();
    ++vus;
  }
  // Confirms that the loop went through the ten controls listed above.
  EXPECT_EQ(vus, 10);
  EXPECT_FALSE(dateDemandee);
  EXPECT_EQ(scalar(quotients).toInt(), individus);
  EXPECT_EQ(BaseCourriers::Lignes(*ini).size(), 1);
  EXPECT_FALSE(QFile::exists(tmp.filePath(U("copie.gdb"))));
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("general"), U("retard_ticket")), U("0"));
  EXPECT_FALSE(f->CheckRetardTicket->isChecked()) << "the stored state shown again";
  // The actions reached without the window: refused the same.
  for (const auto& action : std::initializer_list<std::function<void()>>{
           [] { ParamActions::ValiderQuotientTous(); },
           [] { ParamActions::DefinirDateQuotientTous(QDate(2025, 5, 31)); },
           [] { ParamActions::SetRetardTicket(true); }, [] { ParamActions::SetModeIBANInstallation(true); },
           [] { EditerOptionsComplementaires(); }, [] { ParamActions::SetTypeSkinPoste(true); }}) {
    try {
      action();
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), MessageFonctionRefusee(FonctionParametres));
    }
  }
  // Checked a second time, because the direct calls just made could have written even though the
  // buttons had not.
  EXPECT_EQ(scalar(quotients).toInt(), individus);
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("general"), U("retard_ticket")), U("0"));
  EXPECT_EQ(dialogues, 0) << "a dialog that writes was shown (further options, parameters, card terminal)";
  // The key was never stored, so it reads as empty. A "0" here would already mean that something
  // had been written.
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("general"), U("mode_iban")), QString());
  EXPECT_FALSE(f->CheckModeIBAN->isChecked());
  EXPECT_EQ(EnsureParameters().GetLocalValue(U("general"), U("TYPE_SKIN")), U("0"));
  EXPECT_FALSE(f->CheckTypeSkin->isChecked()) << "the stored state shown again";
  EXPECT_EQ(scalar(parametres).toString(), parametresAvant);
  EXPECT_EQ(scalar(modes).toString(), modesAvant);
}

// The override guards only one direction. Unticking calls VerifierZyl and a refusal leaves the box
// ticked; ticking goes through without the call.
TEST_F(ParamActionsFormTest, FqeBoxNeedsTheOverrideOnlyToUntick) {
  exec(U("update PARAM_APPLI set FQE_VALIDER = 1"));
  ouvrir(&TFParamGeneraux::TabSheetEtat);
  f->Modifier->click();
  QCheckBox* fqe = f->CheckFqeValider;
  ASSERT_TRUE(fqe->isChecked());
  zylAccepte = false;
  fqe->click();
  EXPECT_TRUE(fqe->isChecked()) << "refused override";
  zylAccepte = true;
  fqe->click();
  EXPECT_FALSE(fqe->isChecked());
  int demandes = 0;
  // This hook accepts and counts. If ticking did ask, the box would still end up ticked, and only
  // the count would show it.
  f->VerifierZyl = [&] { return ++demandes > 0; };
  fqe->click();
  EXPECT_TRUE(fqe->isChecked());
  EXPECT_EQ(demandes, 0) << "ticking asks nothing";
}

// All modes and no mode are both stored as null; only a partial choice is written, as a list of
// ids separated by commas. A reader of the column can therefore not tell "all" from "none".
TEST_F(ParamActionsFormTest, RemittanceModesAllOrNoneStoreNull) {
  exec(U("update PARAM_APPLI set BORDEREAU_MODES = '1'"));
  ouvrir(&TFParamGeneraux::TabSheetEtat);
  auto* bouton = controle<QPushButton>("ButtonModesBordereau");
  EXPECT_FALSE(bouton->isEnabled()) << "edit mode only";
  f->Modifier->click();
  ASSERT_TRUE(bouton->isEnabled());
  struct Cas {
    QList<int> coches;  // empty: "Tous"
    bool tous;
    QVariant attendu;
  };
  // The first round ticks modes 1 and 3 and expects "1,3". The second presses "Tous" and the third
  // leaves everything unticked; an invalid QVariant as the expected value means that the column
  // must be null.
  const QList<Cas> cas{{{1, 3}, false, U("1,3")}, {{}, true, QVariant()}, {{}, false, QVariant()}};
  for (const Cas& c : cas) {
    ModalScript script;
    // The step is registered before the click that opens the dialog, so that it is already waiting
    // for it. The class name given here is what makes the static_cast below valid.
    script.then("TFormSelectValues", [&](QWidget* w) {
      auto* d = static_cast<TFormSelectValues*>(w);
      EXPECT_EQ(d->LabelMessage->text(), U("Sélectionner les modes à afficher dans le Bordereau de remise de chèques"));
      // Starts from nothing ticked. Otherwise the choice stored beforehand would stay ticked and
      // mix with the one this round makes.
      d->Aucun->click();
      if (c.tous) d->Tous->click();
      for (int id : c.coches) d->ListeValeurs->CheckID(id);
      if (c.coches == QList<int>{1, 3}) photo(*d, "param_actions_modes_bordereau.png");
      d->Valider->click();
    });
    bouton->click();
    attendre(script);
    // The dialog alone is not enough: the column is read only after the window's own "Valider" has
    // saved the record.
    f->Valider->click();
    const QVariant v = scalar(U("select BORDEREAU_MODES from PARAM_APPLI"));
    if (c.attendu.isValid())
      EXPECT_EQ(v.toString(), c.attendu.toString());
    else
      EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
    // The button works in edit mode only, so the next round needs "Modifier" again after the save.
    f->Modifier->click();
  }
}

TEST_F(ParamActionsFormTest, LettersPurgeFromThePageWithTheBackupProposedInTheBackupFolder) {
  BaseCourriers::CreerBase(*ini);
  // One letter on each side of the purge date of 30 June 2024: the one of 29 June is to go, the
  // one of 1 July is to stay, which leaves one row.
  for (const auto& [id, jour] : {std::pair{608001, QDate(2024, 6, 29)}, std::pair{608002, QDate(2024, 7, 1)}})
    BaseCourriers::Exec(*ini,
                        U("insert into ARCHIVE_COURRIER (ID, INDIVIDU, NOM, PRENOM, JOUR, NOM_LETTRE) "
                          "values (?, 1, 'MARTIN', 'Léa', ?, 'Relance')"),
                        {id, QVariant::fromValue(DateTime::fromQDate(jour))});
  ouvrir(&TFParamGeneraux::TabSheetEtat);
  controle<QDateEdit>("DatePurgeCourriers")->setDate(QDate(2024, 6, 30));
  QString titre, proposition;
  const QString copie = tmp.filePath(U("sauvegarde/courriers.gdb"));
  // Records the title and the path proposed, then answers with another path. The copy must land at
  // the path chosen, not at the one proposed.
  f->ChoisirSauvegarde = [&](const QString& t, const QString& p) {
    titre = t;
    proposition = p;
    return copie;
  };
  ui.answers.push_back(MsgButton::Oui);
  controle<QPushButton>("ButtonPurgeCourriers")->click();
  EXPECT_EQ(questions(), QStringList{U("Souhaitez-vous sauvegarder les courriers à purger ? ")});
  EXPECT_EQ(titre, U("Sauvegarde base courriers"));
  // The proposed name carries the purge date, not today's: 30 June 2024 at midnight gives
  // 2024.06.30_00H00.
  EXPECT_TRUE(proposition.endsWith(U("/courriers.2024.06.30_00H00.gdb"))) << proposition.toStdString();
  EXPECT_TRUE(proposition.startsWith(ini->GetBackupFolder())) << proposition.toStdString();
  // The order counts: the purge is announced first and the end of the whole treatment after it.
  EXPECT_EQ(messages(), (QStringList{U("La base des couuiers a été purgée "), U("Traitement terminé")}));
  EXPECT_TRUE(QFile::exists(copie));
  EXPECT_EQ(BaseCourriers::Lignes(*ini).size(), 1);
}

// The backup comes before the deletion and decides on it. When a copy is wanted but fails, no
// letter is removed; when the user declines the copy, the purge goes on without one.
TEST_F(ParamActionsFormTest, AFailedCopyStopsThePurgeAndDecliningStillPurges) {
  BaseCourriers::CreerBase(*ini);
  BaseCourriers::Exec(*ini,
                      U("insert into ARCHIVE_COURRIER (ID, INDIVIDU, NOM, PRENOM, JOUR, NOM_LETTRE) "
                        "values (608010, 1, 'MARTIN', 'Léa', ?, 'Relance')"),
                      {QVariant::fromValue(DateTime::fromDate(2024, 1, 5))});
  ouvrir(&TFParamGeneraux::TabSheetEtat);
  f->ChoisirSauvegarde = [&](const QString&, const QString&) { return tmp.filePath(U("x.gdb")); };
  // Makes the copy fail without touching the disk. The hook stays in place for the second click as
  // well, so that purge can succeed only because "Non" skips the copy.
  f->CopieSauvegarde = [](const QString&, const QString&) { return false; };
  ui.answers.push_back(MsgButton::Oui);
  controle<QPushButton>("ButtonPurgeCourriers")->click();
  EXPECT_EQ(BaseCourriers::Lignes(*ini).size(), 1) << "nothing purged";
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_TRUE(ui.shown.back().text.contains(U("Impossible de sauvegarder"))) << ui.shown.back().text.toStdString();
  EXPECT_FALSE(messages().contains(U("Traitement terminé")));
  ui.answers.push_back(MsgButton::Non);
  controle<QPushButton>("ButtonPurgeCourriers")->click();
  EXPECT_TRUE(BaseCourriers::Lignes(*ini).isEmpty());
}

// No letters database is created here. The purge has to stop at the failed opening with one
// message, before it offers to back up something it cannot read.
TEST_F(ParamActionsFormTest, LettersPurgeWithoutLettersDatabaseAsksNothing) {
  ouvrir(&TFParamGeneraux::TabSheetEtat);
  controle<QPushButton>("ButtonPurgeCourriers")->click();
  EXPECT_TRUE(questions().isEmpty());
  ASSERT_EQ(ui.shown.size(), 1) << ui.texts().join(U(" | ")).toStdString();
  // Only the beginning is compared, so the text may go on with details of the failure.
  EXPECT_TRUE(ui.shown.back().text.startsWith(TDataModCourrier::MessageOuverture));
}

// Access to the reports' database is checked before the backup question, so the user is not asked
// about a purge that cannot take place.
TEST_F(ParamActionsFormTest, ReportsPurgeNeedsTheReportsDatabase) {
  ouvrir(&TFParamGeneraux::TabSheetEtat);
  controle<QPushButton>("ButtonPurgeEtats")->click();
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.back().text, U("La base des états n'est pas accessible"));
  EXPECT_TRUE(questions().isEmpty());
}

// ---------------------------------------------------------------- "Cafétéria"

TEST_F(ParamActionsFormTest, FamilyColourChosenByDoubleClickIsStoredOnSave) {
  ouvrir(&TFParamGeneraux::Cafeteria);
  auto* grille = controle<TZyldbGrid>("GrilleFamilles");
  int dialogues = 0;
  // Stands in for the colour dialog, always answers pure red, and counts its calls to tell a click
  // that was ignored from one that was handled.
  f->ChoisirCouleur = [&](const QColor&) -> std::optional<QColor> {
    ++dialogues;
    return QColor(255, 0, 0);
  };
  // The signal is emitted directly, so no mouse position or visible cell is needed. In view mode
  // the handler must return before it opens the colour choice.
  emit grille->doubleClicked(grille->model()->index(0, 0));
  EXPECT_EQ(dialogues, 0) << "view mode";
  f->Modifier->click();
  // The id is noted before saving, so that the stored row can be found whichever record is current
  // afterwards.
  const int id = f->DM().FamilleArticleCDS.FieldByName(QStringLiteral("ID")).AsInteger();
  emit grille->doubleClicked(grille->model()->index(0, 0));
  EXPECT_EQ(dialogues, 1);
  // The designation on its colour, the text in the inverse colour.
  EXPECT_TRUE(f->LabelFamille->styleSheet().contains(U("#ff0000"))) << f->LabelFamille->styleSheet().toStdString();
  // Inverting each channel of red (255, 0, 0) gives (0, 255, 255), which keeps the designation
  // readable on its own colour.
  EXPECT_TRUE(f->LabelFamille->styleSheet().contains(U("#00ffff")));
  photo(*f, "param_actions_cafeteria_couleur.png");
  f->Valider->click();
  // The database keeps red in the low byte, the reverse of Qt's order: #ff0000 is stored as
  // 0x0000FF, that is 255. Writing the Qt value unchanged would give blue.
  EXPECT_EQ(scalar(U("select COULEUR from FAMILLE_ARTICLE where ID = ?"), {id}).toInt(), 0x0000FF);
}

// ---------------------------------------------------------------- "Finances"

TEST_F(ParamActionsFormTest, CardTerminalSwitchedOnTwiceMakesOneMode) {
  // Renames a mode that may already bear the terminal's designation, so that the first activation
  // has to create one.
  exec(U("update MODE_REGLEMENT set DESIGNATION = 'Carte' where DESIGNATION = '<CARTE BANCAIRE>'"));
  ouvrir(&TFParamGeneraux::TabSheetFinances);
  cdm2->ModeReglementCDS.Open();  // as the start-up leaves it
  // The first round creates the payment mode; the second has to find it and add no other, hence
  // the count of 1 after both.
  for (int fois = 0; fois < 2; ++fois) {
    ModalScript script;
    script.then("TCarteBancaireConfigForm", [&](QWidget* w) {
      auto* d = static_cast<TCarteBancaireConfigForm*>(w);
      EXPECT_EQ(d->windowTitle(), U("Terminal carte configuration"));
      d->SpinPort->setValue(4);
      d->CheckActive->setChecked(true);
      if (fois == 0) photo(*d, "param_actions_terminal_cb.png");
      d->Valider->click();
    });
    controle<QPushButton>("ButtonTerminalCB")->click();
    attendre(script);
  }
  EXPECT_EQ(scalar(U("select count(*) from MODE_REGLEMENT where DESIGNATION = '<CARTE BANCAIRE>'")).toInt(), 1);
  // Instance() is shared by the application, so validating the dialog has to refresh it. Writing
  // the settings alone would leave the running program on the old port and state.
  EXPECT_TRUE(TCarteBancaireConfig::Instance().Activated) << "the shared settings reloaded";
  EXPECT_EQ(TCarteBancaireConfig::Instance().Com, 4);
  // Reading the list again must also leave it open, as the start-up had it; a closed dataset would
  // fail the search that follows.
  ASSERT_TRUE(cdm2->ModeReglementCDS.Active());
  EXPECT_TRUE(cdm2->ModeReglementCDS.Locate(QStringLiteral("DESIGNATION"), U("<CARTE BANCAIRE>"), {}))
      << "the central list read again";
  // Off again: the dialog writes "0".
  ModalScript script;
  script.then("TCarteBancaireConfigForm", [&](QWidget* w) {
    auto* d = static_cast<TCarteBancaireConfigForm*>(w);
    // The dialog opened anew shows what the previous rounds stored, so this also checks that the
    // state is read back.
    EXPECT_TRUE(d->CheckActive->isChecked());
    d->CheckActive->setChecked(false);
    d->Valider->click();
  });
  controle<QPushButton>("ButtonTerminalCB")->click();
  attendre(script);
  EXPECT_FALSE(TCarteBancaireConfig::Instance().Activated);
}

// The dialog is validated exactly as it opened. The three keys must be in the file all the same,
// so writing cannot depend on a value having changed.
TEST_F(ParamActionsFormTest, ChequeReaderSettingsWriteTheThreeKeysEvenUnchanged) {
  ini->LecteurChequeComConnected = 1;
  ini->LecteurChequeComNum = 3;
  ini->LecteurChequeMagtekUSB = 0;
  ouvrir(&TFParamGeneraux::TabSheetFinances);
  ModalScript script;
  script.then("TFormLecteurChequeMagtek", [&](QWidget* w) {
    auto* d = static_cast<TFormLecteurChequeMagtek*>(w);
    EXPECT_TRUE(d->CheckCom->isChecked());
    EXPECT_EQ(d->SpinCom->value(), 3);
    EXPECT_FALSE(d->CheckUSB->isChecked());
    photo(*d, "param_actions_lecteur_cheques.png");
    d->ButtonValiderReglages->click();
  });
  controle<QPushButton>("ButtonLecteurCheques")->click();
  attendre(script);
  // Opens the ini file by its path instead of asking the ini object, whose members were set by
  // hand above and would prove nothing about the file.
  QSettings fichier(tmp.path() + U("/VarnokeCSv2.ini"), QSettings::IniFormat);
  EXPECT_EQ(fichier.value(U("Options/LecteurChequeComNum")).toString(), U("3"));
  EXPECT_EQ(fichier.value(U("Options/LecteurChequeComConnected")).toString(), U("1"));
  EXPECT_EQ(fichier.value(U("Options/LecteurChequeMagtekUSB")).toString(), U("0"));
}

TEST_F(ParamActionsFormTest, PreReceiptPanelTogglesAfterThePassword) {
  ouvrir(&TFParamGeneraux::TabSheetFinances);
  ASSERT_TRUE(f->PanelPreEncaissement->isVisible());
  EXPECT_EQ(f->LabelPreEncaissement->text(), U("pré-encaissement désactivé sur ce poste"));
  EXPECT_EQ(f->ButtonPreEncaissement->text(), U("Activer"));
  EXPECT_FALSE(f->ButtonNPassages->isVisible());
  // With the password refused the click must change nothing; the same click with the password
  // accepted turns the function on.
  motPasseAccepte = false;
  f->ButtonPreEncaissement->click();
  EXPECT_FALSE(TPreEncaissementDM::GetPreEncaissementActiver());
  motPasseAccepte = true;
  f->ButtonPreEncaissement->click();
  EXPECT_TRUE(TPreEncaissementDM::GetPreEncaissementActiver());
  EXPECT_EQ(f->LabelPreEncaissement->text(), U("pré-encaissement activé sur ce poste"));
  EXPECT_EQ(f->ButtonPreEncaissement->text(), U("Désactiver"));
  EXPECT_TRUE(f->ButtonNPassages->isVisible());
  photo(*f, "param_actions_finances.png");
  // The password flag is still set to accepted here, so this step proves that the function can be
  // turned off, not whether the password is asked again.
  f->ButtonPreEncaissement->click();
  EXPECT_FALSE(TPreEncaissementDM::GetPreEncaissementActiver());
  EXPECT_EQ(f->ButtonPreEncaissement->text(), U("Activer"));
}

// ---------------------------------------------------------------- "Application", "Affichage"

TEST_F(ParamActionsFormTest, SkinBoxAndLateTicketWriteAtOnce) {
  // Opening the window copies this value into the computer's own parameter. The box therefore
  // starts ticked, and the click has to store "0".
  exec(U("update PARAM_APPLI set TYPE_SKIN = 1"));
  ouvrir(&TFParamGeneraux::TabSheet2);
  ASSERT_TRUE(f->CheckTypeSkin->isVisible());
  EXPECT_TRUE(f->CheckTypeSkin->isChecked());
  f->CheckTypeSkin->click();
  EXPECT_EQ(EnsureParameters().GetLocalValue(U("general"), U("TYPE_SKIN")), U("0")) << "in view mode, at once";
  // Unlike the skin, which is a local value of this computer, the late tickets' switch is a global
  // value shared by the workstations; the two checks read them through different calls.
  f->CheckRetardTicket->click();
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("general"), U("retard_ticket")), U("1"));
  photo(*f, "param_actions_application.png");
}

// The IBAN mode: stored for every workstation, this one following at once,
// and the guardians' bank details turned over by the conversion window's
// preset (here a stand-in dialog that records the preset it was made with).
TEST_F(ParamActionsFormTest, TheIbanModeIsStoredAndOpensTheConversionPreset) {
  const ScopedBankSettings remis(false);
  QList<int> presets;
  FabriqueFenetre conversion;
  conversion.Genre = GenreFenetre::Dialogue;
  // Notes the preset received as its first argument and returns a dialog to be shown. The list is
  // captured by reference, so this factory may not stay registered after the test has ended.
  conversion.Creer = [&presets](int mode, int) -> QWidget* {
    presets << mode;
    auto* d = new QDialog;
    // The zero delay lets the dialog reject itself as soon as an event loop runs, so the modal
    // call returns without anyone clicking.
    QTimer::singleShot(0, d, &QDialog::reject);
    return d;
  };
  EnregistrerClasseFenetre(U("TRIBToIBANForm"), std::move(conversion));
  ouvrir(&TFParamGeneraux::TabSheetFinances);
  ASSERT_TRUE(f->CheckModeIBAN->isVisible());
  EXPECT_FALSE(f->CheckModeIBAN->isChecked());
  photo(*f, "param_actions_finances.png");
  f->CheckModeIBAN->click();
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("general"), U("mode_iban")), U("1")) << "in view mode, at once";
  EXPECT_TRUE(ModeIBAN());
  // Ticking asks for the conversion towards IBAN; unticking, further down, adds the opposite
  // preset to the same list.
  EXPECT_EQ(presets, QList<int>{kConversionRIBVersIBAN});
  f->CheckModeIBAN->click();
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("general"), U("mode_iban")), U("0"));
  EXPECT_FALSE(ModeIBAN());
  EXPECT_EQ(presets, (QList<int>{kConversionRIBVersIBAN, kConversionIBANVersRIB}));
  EnregistrerClasseFenetre(U("TRIBToIBANForm"), FabriqueFenetre{});
}

TEST_F(ParamActionsFormTest, QuotientDatesFromTheDisplayPage) {
  ouvrir(&TFParamGeneraux::TabSheetAffichage);
  f->DemanderDateQuotient = [] { return QDate(2025, 5, 31); };
  controle<QPushButton>("ButtonQuotientDate")->click();
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where QUOTIENT_FAMILIAL_DATE = date '2025-05-31'")).toInt(),
            scalar(U("select count(*) from INDIVIDU")).toInt());
  // Cancelling the date is signalled by an exception, which the window turns into a message. The
  // return type is written out because a body that only throws would be deduced as void.
  f->DemanderDateQuotient = []() -> QDate { throw Error(U("Action abandonnée")); };
  controle<QPushButton>("ButtonQuotientDate")->click();
  EXPECT_EQ(ui.shown.back().text, U("Action abandonnée"));
  // The step before gave each individual a date, so finding no null shows that the cancelled
  // action cleared nothing.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where QUOTIENT_FAMILIAL_DATE is null")).toInt(), 0)
      << "cancelled: nothing changed";
  // Validating the quotients empties the date of each individual, and does so at once, without a
  // confirmation.
  controle<QPushButton>("ButtonQuotientValider")->click();
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where QUOTIENT_FAMILIAL_DATE is not null")).toInt(), 0);
  EXPECT_TRUE(questions().isEmpty()) << "no question";
  photo(*f, "param_actions_affichage.png");
}

TEST_F(ParamActionsFormTest, EstablishmentsAreStoredInTheIni) {
  selectionner(QString(), true);
  ouvrir(&TFParamGeneraux::TabSheet2);
  ModalScript script;
  script.then("TFormSelectEtab", [&](QWidget* w) {
    auto* d = static_cast<TFormSelectEtab*>(w);
    photo(*d, "param_actions_etablissements.png");
    // Validated with the selection as it opened: the key must be written to the ini and the
    // restart message shown even so.
    d->Valider->click();
  });
  controle<QPushButton>("ButtonEtablissements")->click();
  attendre(script);
  EXPECT_TRUE(ui.texts().contains(U("L'application doit être relancée pour que les modifications soient prises en compte")))
      << ui.texts().join(U(" | ")).toStdString();
  QSettings fichier(tmp.path() + U("/VarnokeCSv2.ini"), QSettings::IniFormat);
  EXPECT_TRUE(fichier.contains(U("Options/AfficheCommensaux")));
}

// ---------------------------------------------------------------- editors

TEST_F(ParamActionsFormTest, HolidayDeletionQuestionWithAnEmptyEnd) {
  demarrerTout();
  // The end date is left null on purpose: the deletion question quotes both dates and has to cope
  // with the missing one.
  exec(U("insert into CONGE (DEBUT, FIN, TOUS_LES_ANS, DESIGNATION) values (date '2025-05-01', null, 1, 'Fête du travail 608')"));
  THolidaysForm d;
  // "Supprimer" acts on the current row, so the holiday is located first.
  ASSERT_TRUE(d.CongeCDS.Locate(QStringLiteral("DESIGNATION"), U("Fête du travail 608"), {}));
  d.resize(640, 420);
  RenderScreenshot(SkinProgramme::Habiller(d), U("param_actions_jours_feries.png"));
  ui.answers.push_back(MsgButton::Non);
  d.Supprimer->click();
  // An empty end gives an empty text after "au ", not a zero date or an error.
  EXPECT_EQ(questions().back(), U("Confirmez vous la suppression des congés du 01/05/2025 au "));
  ui.answers.push_back(MsgButton::Oui);
  d.Supprimer->click();
  // The new row is filled in but not posted by the test; closing the form has to post it and apply
  // it together with the deletion.
  d.Ajouter->click();
  d.CongeCDS.FieldByName(QStringLiteral("DEBUT")).SetAsDateTime(DateTime::fromDate(2025, 12, 25));
  d.CongeCDS.FieldByName(QStringLiteral("DESIGNATION")).SetAsString(U("Noël 608"));
  d.Fermer->click();
  EXPECT_EQ(scalar(U("select count(*) from CONGE where DESIGNATION = 'Fête du travail 608'")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from CONGE where DESIGNATION = 'Noël 608'")).toInt(), 1) << "closing applies";
}

// "Configuration › Paramètres" (a menu of every set, the cafeteria one
// too) opens the settings of every computer: a consult-only profile reads
// them and changes none; the parameters' profile edits them.
TEST_F(ParamActionsFormTest, TheParametersWindowOfTheMenuIsReadOnlyWithoutTheRight) {
  demarrerTout();
  EnregistrerFenetresAdmin();
  // The window is made through the registered class, as the menu reaches it, so the rule is
  // checked on what the factory returns and not on a form built by hand.
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFParameters"));
  ASSERT_TRUE(fabrique && fabrique->Creer);
  int vus = 0;
  // The administrator comes first because the consult-only login exists only in the second round.
  // The login is declared before the window, so the window is destroyed while the login still
  // holds.
  for (const bool consultation : {false, true}) {
    SCOPED_TRACE(consultation ? "consultation" : "administrateur");
    std::unique_ptr<LoginConsultation> login;
    if (consultation) {
      Ecole::Droits::AjouterConsultation(*db);
      login = std::make_unique<LoginConsultation>(*db);
    }
    // The factory returns a bare pointer, which this unique_ptr takes over, so each round's window
    // is destroyed before the next is made.
    std::unique_ptr<QWidget> w(fabrique->Creer(0, -1));
    // This local f hides the fixture's window of the same name inside the loop.
    auto* f = qobject_cast<TFParameters*>(w.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DBGrid->ReadOnly(), consultation);
    EXPECT_EQ(f->Valider->isEnabled(), !consultation);
    EXPECT_EQ(f->ButtonDefaut->isEnabled(), !consultation);
    ++vus;
  }
  EXPECT_EQ(vus, 2);
}

// The holidays are read by the access rules of every workstation: a
// consult-only profile sees them (from the general parameters' ">") and
// changes none, by the buttons, the grid, a script or the closing.
TEST_F(ParamActionsFormTest, HolidaysAreReadOnlyForAConsultOnlyProfile) {
  demarrerTout();
  exec(U("insert into CONGE (DEBUT, FIN, TOUS_LES_ANS, DESIGNATION) "
         "values (date '2025-12-20', date '2026-01-04', 0, 'Vacances de Noël 608')"));
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation login(*db);
  // The missing end dates are replaced by an empty text, or their rows would disappear from the
  // list and a change to them would go unseen.
  const QString conges = U("select count(*) || '/' || list(DEBUT || '-' || coalesce(FIN, '') || DESIGNATION) from CONGE");
  const QString avant = scalar(conges).toString();
  {
    THolidaysForm d;
    for (QPushButton* b : {d.Ajouter, d.Supprimer}) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(d.Grille->ReadOnly());
    int refus = 0;
    for (const auto& action : std::initializer_list<std::function<void()>>{[&] { d.AjouterClick(); },
                                                                            [&] { d.SupprimerClick(); }}) {
      // A deletion wrongly let through would be confirmed by this answer and then show in the
      // final comparison; it is cleared afterwards so that the next action starts with none.
      ui.answers.push_back(MsgButton::Oui);
      try {
        action();
        ADD_FAILURE() << "not refused";
      } catch (const Error& e) {
        EXPECT_EQ(e.message(), MessageFonctionRefusee(FonctionParametres));
        ++refus;
      }
      ui.answers.clear();
    }
    EXPECT_EQ(refus, 2);
    // A row changed in the dataset all the same is not applied on closing.
    ASSERT_TRUE(d.CongeCDS.Locate(U("DESIGNATION"), U("Vacances de Noël 608"), {}));
    // Post puts the change into the form's dataset only. It is closing that applies pending rows
    // to the database, and there the right has to be checked again.
    d.CongeCDS.Edit();
    d.CongeCDS.FieldByName(U("FIN")).SetAsDateTime(DateTime::fromDate(2026, 1, 31));
    d.CongeCDS.Post();
    d.Fermer->click();
  }
  EXPECT_EQ(scalar(conges).toString(), avant);
}

TEST_F(ParamActionsFormTest, SavedDatabasesRegisterClosedWithNoStoresNothing) {
  demarrerTout();
  const int avant = scalar(U("select count(*) from BASE_SAVED")).toInt();
  {
    TSaved_BaseForm d;
    d.EditFichier->setText(U("/sauvegardes/ecole_608.gdb"));
    d.AjouterLocale->click();
    RenderScreenshot(SkinProgramme::Habiller(d), U("param_actions_bases_sauvees.png"));
    // "Non" must drop the added row: the number of saved databases stays what it was before the
    // form was opened.
    ui.answers.push_back(MsgButton::Non);
    d.Fermer->click();
    EXPECT_EQ(questions().back(), U("Voulez-vous appliquer les modifications ? "));
  }
  EXPECT_EQ(scalar(U("select count(*) from BASE_SAVED")).toInt(), avant);
  {
    TSaved_BaseForm d;
    d.EditFichier->setText(U("/sauvegardes/ecole_608.gdb"));
    d.AjouterLocale->click();
    // The same entry, validated this time, so that the two blocks differ only in the way the form
    // is left.
    EXPECT_TRUE(d.ValiderClick());
  }
  // The stored row must have received a date and a positive id, neither of which was typed.
  EXPECT_EQ(scalar(U("select count(*) from BASE_SAVED where FILENAME = '/sauvegardes/ecole_608.gdb' "
                     "and DATE_SAVE is not null and ID > 0"))
                .toInt(),
            1);
}

// The path of a local database is typed no longer than the register's
// column, as the grid's cells are: the reference is stored, never refused
// by the engine at "Valider".
TEST_F(ParamActionsFormTest, ALocalDatabasePathStopsAtItsColumnsWidth) {
  demarrerTout();
  const QString dossier = U("/sauvegardes/Lycée Jean-Moulin d'Île-de-France/");
  // The filler takes what the folder and the four characters of ".gdb" leave of 300, so the path
  // is 45 characters too long whatever the folder's length. The accents are there because the
  // limit counts characters, not encoded bytes.
  const QString chemin = dossier + QString(300 - int(dossier.size()) - 4, QLatin1Char('x')) + U(".gdb");
  ASSERT_EQ(chemin.size(), 300);
  TSaved_BaseForm d;
  d.EditFichier->setText(chemin);
  // The field itself cuts the text at 255, so what the user sees is what gets stored.
  EXPECT_EQ(d.EditFichier->text(), chemin.left(255));
  d.AjouterLocale->click();
  EXPECT_TRUE(d.ValiderClick());
  EXPECT_EQ(scalar(U("select FILENAME from BASE_SAVED where FILENAME starting with '/sauvegardes/Lycée Jean-Moulin'"))
                .toString(),
            chemin.left(255));
}

TEST_F(ParamActionsFormTest, SavedDatabasesRegisterIsReadOnlyForAConsultOnlyProfile) {
  demarrerTout();
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation login(*db);
  // Inserted by a direct statement, which the consult-only login does not stop; the form then has
  // a row to show and to leave unchanged.
  exec("insert into BASE_SAVED (ID, AN, TRIMESTRE, FILENAME) values (60801, 2025, 1, '/sauvegardes/ecole_2025.gdb')");
  const QString avant = scalar(U("select count(*) || '/' || list(FILENAME || coalesce(\"COMMENT\", '')) from BASE_SAVED"))
                            .toString();
  {
    TSaved_BaseForm d;
    for (QPushButton* b : {d.AjouterReference, d.AjouterLocale, d.SupprimerReference, d.Valider})
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Reached all the same (a script): refused before the generator moves.
    try {
      d.Ajouter(U("/sauvegardes/ecole_608.gdb"));
      ADD_FAILURE() << "added for a consult-only profile";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), MessageFonctionRefusee(FonctionParametres));
    }
    // A row changed in the dataset all the same is neither offered nor applied on closing.
    d.BaseSavedCDS.Locate(U("ID"), 60801);
    d.BaseSavedCDS.Edit();
    d.BaseSavedCDS.FieldByName(U("COMMENT")).SetAsString(U("changé"));
    d.BaseSavedCDS.Post();
    // The number of questions is noted before closing, so that the comparison concerns the closing
    // alone. The "Oui" queued next would let a question wrongly asked lead to a write, which the
    // final check would catch.
    const int vus = int(questions().size());
    ui.answers.push_back(MsgButton::Oui);
    d.Fermer->click();
    EXPECT_EQ(int(questions().size()), vus);
  }
  EXPECT_EQ(scalar(U("select count(*) || '/' || list(FILENAME || coalesce(\"COMMENT\", '')) from BASE_SAVED")).toString(),
            avant);
}

// The configuration assistant's "Valider" writes the services, PARAM_APPLI
// and PARAMETRES_GENERAUX: the parameters' right. A consult-only profile
// finds it disabled and is refused it (a key, a script) before anything is
// written.
TEST_F(ParamActionsFormTest, TheAssistantsValiderIsRefusedToAConsultOnlyProfile) {
  demarrerTout();
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation login(*db);
  exec(U("update PARAM_APPLI set SUSPENSION_NOT_ACTIF = 0"));
  {
    TFormParametresROZa3 w;
    w.show();
    EXPECT_FALSE(w.Valider->isEnabled());
    // One step leads to the second page, which holds the suspensions box; the three further steps
    // reach the fifth and last page, where the assistant is validated.
    w.Suivant->click();
    w.CheckSuspensions->click();
    for (int i = 0; i < 3; ++i) w.Suivant->click();
    w.Valider->setEnabled(true);
    ui.shown.clear();
    w.Valider->click();
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown.last().text, MessageFonctionRefusee(FonctionParametres));
  }
  // The unticked box would have stored 1, so a 0 shows that the refusal came before the write.
  EXPECT_EQ(scalar(U("select SUSPENSION_NOT_ACTIF from PARAM_APPLI")).toInt(), 0);
}

TEST_F(ParamActionsFormTest, HelpRowValidatedIsFoundAtOnce) {
  demarrerTout();
  // The shared help is created before the row exists, so finding the row later shows that
  // validating refreshed it, not that it was loaded late.
  THelp::Instance();
  // An unknown id gives an entry with an empty file name, and no error.
  EXPECT_TRUE(THelp::GetHelpInfoID(608001).fileName.isEmpty());
  TFormHelpTable d;
  d.Ajouter->click();
  d.HelpCDS.FieldByName(QStringLiteral("ID")).SetAsInteger(608001);
  d.HelpCDS.FieldByName(QStringLiteral("FILENAME")).SetAsString(U("Aide_608.htm"));
  d.HelpCDS.FieldByName(QStringLiteral("TITRE")).SetAsString(U("Aide 608"));
  EXPECT_TRUE(d.ValiderClick());
  EXPECT_EQ(THelp::GetHelpInfoID(608001).fileName, U("Aide_608.htm"));
  d.resize(980, 480);
  RenderScreenshot(SkinProgramme::Habiller(d), U("param_actions_table_help.png"));
  // Answering "Non" leaves the row in place; only the wording of the question is checked here.
  ui.answers.push_back(MsgButton::Non);
  d.Supprimer->click();
  EXPECT_EQ(questions().back(), U("Confirmez la suppression"));
  // Releases the shared help, which would otherwise carry this test's row into the next one.
  THelp::Liberer();
}

// ---------------------------------------------------------------- wizard, further options

TEST_F(ParamActionsFormTest, WizardStoresTheFunctionsAndCancelAppliesNothing) {
  demarrerTout();
  exec(U("update PARAM_APPLI set SUSPENSION_NOT_ACTIF = 0, FQE_VALIDER = 1"));
  {
    TFormParametresROZa3 w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), U("Configuration VarnokeCSv3"));
    EXPECT_FALSE(w.Precedent->isVisible());
    const char* noms[] = {"param_actions_assistant_1.png", "param_actions_assistant_2.png",
                          "param_actions_assistant_3.png", "param_actions_assistant_4.png",
                          "param_actions_assistant_5.png"};
    // The five pages have indexes 0 to 4. "Précédent" is hidden on the first and "Suivant" on the
    // last, so each can be checked from the index alone.
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(w.Pages->currentIndex(), i);
      EXPECT_EQ(w.Suivant->isVisible(), i < 4);
      EXPECT_EQ(w.Precedent->isVisible(), i > 0);
      photo(w, noms[i]);
      if (i == 1) {
        // The column says "not active" while the box says "managed", so the two are opposite: a
        // stored 0 shows a tick, and removing the tick stores 1.
        EXPECT_TRUE(w.CheckSuspensions->isChecked());
        w.CheckSuspensions->click();
      }
      if (i == 3)
        for (TZylDBCheckBox* c : w.Restrictions) EXPECT_FALSE(c->isEnabled()) << c->text().toStdString();
      // At the last index the hidden button is clicked as well. "Précédent" then leading to index
      // 3 shows that the assistant had stayed on 4.
      w.Suivant->click();
    }
    w.Precedent->click();
    EXPECT_EQ(w.Pages->currentIndex(), 3);
    w.Suivant->click();
    w.Annuler->click();
  }
  EXPECT_EQ(scalar(U("select SUSPENSION_NOT_ACTIF from PARAM_APPLI")).toInt(), 0) << "cancelled";
  {
    TFormParametresROZa3 w;
    w.show();
    w.Suivant->click();
    w.CheckSuspensions->click();
    for (int i = 0; i < 3; ++i) w.Suivant->click();
    w.Valider->click();
  }
  EXPECT_EQ(scalar(U("select SUSPENSION_NOT_ACTIF from PARAM_APPLI")).toInt(), 1);
  // The restrictions were disabled throughout, so validating must leave their columns as they
  // were.
  EXPECT_EQ(scalar(U("select FQE_VALIDER from PARAM_APPLI")).toInt(), 1) << "restrictions untouched";
}

// An empty column is a managed function: shown ticked, nothing written on cancel.
TEST_F(ParamActionsFormTest, WizardShowsEmptyFunctionColumnsAsManaged) {
  demarrerTout();
  // The three columns cover the two ways of being ticked or not: null counts as managed, 1 as not
  // managed.
  exec(U("update PARAM_APPLI set BOURSE_NOT_ACTIF = null, AIDES_NOT_ACTIF = 1, SUSPENSION_NOT_ACTIF = null"));
  {
    TFormParametresROZa3 w;
    EXPECT_TRUE(w.CheckBourses->isChecked());
    EXPECT_FALSE(w.CheckAides->isChecked());
    EXPECT_TRUE(w.CheckSuspensions->isChecked());
    w.Annuler->click();
  }
  EXPECT_TRUE(scalar(U("select BOURSE_NOT_ACTIF from PARAM_APPLI")).isNull());
  {
    TFormParametresROZa3 w;
    // Validated without a click, the assistant writes what it shows: the nulls become 0 and the 1
    // stays.
    w.Valider->click();
  }
  // Joining a null would make the whole text null, so getting "0/1/0" also proves that none of the
  // three columns is still empty.
  EXPECT_EQ(scalar(U("select BOURSE_NOT_ACTIF || '/' || AIDES_NOT_ACTIF || '/' || SUSPENSION_NOT_ACTIF from PARAM_APPLI"))
                .toString(),
            U("0/1/0"));
}

TEST_F(ParamActionsFormTest, FurtherOptionsCancelledOrValidated) {
  demarrerTout();
  exec(U("delete from MODULE_OPTIONS"));
  exec(U("insert into MODULE_OPTIONS (ETATAJOUTERDATE, REMBOURSEMENTMOTIF) values (1, 0)"));
  // Cancelling comes first: the option is ticked in both rounds, and the second needs the row
  // still at 0 to show that validating is what wrote it.
  for (bool valider : {false, true}) {
    ModalScript script;
    script.then("TFormOptionsComplementaires", [&](QWidget* w) {
      auto* d = static_cast<TFormOptionsComplementaires*>(w);
      EXPECT_TRUE(d->Cases.value(U("ETATAJOUTERDATE"))->isChecked());
      EXPECT_FALSE(d->Cases.value(U("ETATRECONSTATETOTAUXREGIME"))->isVisible()) << "kept hidden";
      d->Cases.value(U("REMBOURSEMENTMOTIF"))->setChecked(true);
      if (!valider) photo(*d, "param_actions_options.png");
      (valider ? d->Valider : d->Annuler)->click();
    });
    EditerOptionsComplementaires();
    attendre(script);
    EXPECT_EQ(scalar(U("select REMBOURSEMENTMOTIF from MODULE_OPTIONS")).toInt(), valider ? 1 : 0);
  }
}

TEST_F(ParamActionsFormTest, PagesWithTheirActions) {
  exec(U("update PARAM_APPLI set TYPE_SKIN = 0"));
  ouvrir();
  for (QWidget* page : {f->TabSheetEtat, f->Cafeteria, f->PageVieScolaire, f->TabSheetControleAcces,
                        f->TabSheetBadges, f->TabSheetLecteurs}) {
    allerA(page);
    // The temporary byte array lives until the end of the call, so the pointer passed to photo()
    // stays valid while the file name is read.
    photo(*f, (U("param_actions_page_") + page->objectName() + U(".png")).toUtf8().constData());
  }
  // Every action button of the pages is usable in view mode.
  for (const char* nom : {"ButtonPurgeEtats", "ButtonPurgeCourriers", "ButtonTerminalCB", "ButtonLecteurCheques",
                          "ButtonEtablissements", "ButtonServices", "ButtonAutresParametres", "ButtonBasesSauvees",
                          "ButtonMailConfig", "ButtonQuotientValider", "ButtonQuotientDate", "ButtonTouchPanel",
                          "ButtonConfigLecteurs", "ButtonOptionsComplementaires"})
    EXPECT_TRUE(controle<QPushButton>(nom)->isEnabled()) << nom;
}

}  // namespace
