/*
 * Puts the pupil import's own behaviour on the shared wizard base: the mode and its captions, the
 * working folders, the reading of the file, the regime save and the run. The mode comes first,
 * since captions, folder names and help page depend on it; folders and log are then made once, on
 * the first call that needs them. ButtonImportClick gathers the choices of the steps into one
 * parameter object and hands it to execution_, which does the work and reports through callbacks.
 * The registration of the exchange windows closes the code.
 */
#include "exchange/import_sconet_form.h"
#include "app/session/droits_actions.h"
#include "exchange/cartes_jeunes_import_forms.h"
#include "exchange/fiches_forms.h"
#include "exchange/echanges_jours_forms.h"
#include "exchange/import_simple_forms.h"
#include "exchange/export_ogil_form.h"
#include "exchange/import_apb_forms.h"
#include "exchange/import_aplon_form.h"
#include "app/start_options.h"
#include "app/window_classes.h"
#include "exchange/import_gep_form.h"
#include "exchange/import_sconet_col_title_form.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/help.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/selection/selection_frames.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

// fichier_ belongs to the base class and so exists before execution_ is built on it. creation_ is
// taken here and handed to the log later, so the log carries the moment the window was built, not
// that of the run.
TImportSconetForm::TImportSconetForm(QWidget* parent, SqlConnection* connexion)
    : TAssistantImportFichier(parent, connexion),
      execution_(std::make_unique<TExecutionImportSiecle>(fichier_, connexion)),
      creation_(QDateTime::currentDateTime()) {
  setObjectName(QStringLiteral("ImportSconetForm"));
  ButtonOptions = NamedPushButton(PanelOptions, "ButtonOptions", QStringLiteral("Options ..."));
  ButtonColtitle = NamedPushButton(PanelOptions, "ButtonColtitle", QStringLiteral("Titres des colonnes ..."));
  ButtonColtitle2 = NamedPushButton(PanelOptions, "ButtonColtitle2", QStringLiteral("Titres (F7)"));
  // The cast is not checked: PanelOptions must have been given a QHBoxLayout by the base class.
  // Another kind of layout there would make the calls below undefined.
  auto* lo = static_cast<QHBoxLayout*>(PanelOptions->layout());
  lo->addWidget(ButtonOptions);
  lo->addWidget(ButtonColtitle);
  lo->addWidget(ButtonColtitle2);
  lo->addStretch(1);
  connect(ButtonColtitle, &QPushButton::clicked, this, GuardedSlot([this] {
            // The editor lives on the stack and works on the wizard's connection; exec() returns
            // once it is closed, so it is destroyed before the slot ends.
            TImportSconetFormColTitle f(this, connexion_);
            f.exec();
          }));
  connect(ButtonColtitle2, &QPushButton::clicked, this,
          GuardedSlot([this] { AfficherTitresColonnesSiecle(NomMode(), connexion_); }));
  connect(ButtonOptions, &QPushButton::clicked, this, GuardedSlot([] {
            AfficheMessage(QStringLiteral("Sconet/WithEtabWhereClause : ") +
                           (GlobalIni() ? GlobalIni()->ReadString(QStringLiteral("Sconet"),
                                                                  QStringLiteral("WithEtabWhereClause"), QStringLiteral("0"))
                                        : QStringLiteral("0")));
          }));

  // The installation path is read before the last source folder, which falls back on it when the
  // workstation has none stored.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) CheminInstallation = ini->InstallPath();
  // 1. The command line's "siecle".
  if (StartOptions::Parse(QCoreApplication::arguments()).Siecle) fichier_.ModeSiecle();
  // The captions contain the mode name, so they are set once the command line has had its say. An
  // opener that changes the mode later goes through ModeSiecle, which sets them again.
  majCaptions();
  // 2. The options and the second column-title button in debug mode only.
  const bool debug = IsDebugMode() || IsDebogueurActif();
  // Only the buttons depend on debug mode. F7 opens the titles window without this test, in
  // keyPressEvent.
  PanelOptions->setVisible(debug);
  ButtonColtitle2->setVisible(debug);

  // 6. The workstation's last choices (the establishments and the first
  // badge are read by the steps' base).
  QString code;
  if (TVarnokeCSv2Ini* ini = GlobalIni()) {
    dossierInitial_ = ini->ReadString(QStringLiteral("Sconet"), QStringLiteral("Source"), CheminInstallation);
    code = ini->ReadString(QStringLiteral("Sconet"), QStringLiteral("Etablissement"), QString());
  }
  if (!code.isEmpty()) {
    // The code is a single character, so a longer stored text is cut: "SX" gives "S".
    CodeEtablissement->setText(code.left(1));
  }
  afficherEtape(0);
}

TImportSconetForm::~TImportSconetForm() = default;

// ---------------------------------------------------------------- mode and folders

void TImportSconetForm::SetMode(const QString& mode) {
  // Any other text is ignored without a message, and nothing here leads back out of SIECLE mode.
  if (mode.compare(QStringLiteral("siecle"), Qt::CaseInsensitive) == 0) ModeSiecle();
}

void TImportSconetForm::ModeSiecle() {
  fichier_.ModeSiecle();
  majCaptions();
}

void TImportSconetForm::majCaptions() {
  const QString m = NomMode();
  setWindowTitle(QStringLiteral("Importation ") + m);
  LabelChargement->setText(QStringLiteral("Chargement du fichier ") + m + QStringLiteral(" ..."));
  LabelFichier->setText(QStringLiteral("Fichier ") + m + QStringLiteral(" à importer"));
  DBGridSconetVRK->setHorizontalHeaderLabels(
      {QStringLiteral("Importer ?"), QStringLiteral("Fichier ") + m, QStringLiteral("Varnoke CS v2")});
}

// May be called as often as needed: after a success it returns at once. The flag is raised only at
// the end, so a failure is shown to the user and the next call tries again. Code that writes to
// the log calls this first, because the log is opened here.
bool TImportSconetForm::PreparerDossiers() {
  if (dossiersPrets_) return true;
  try {
    execution_->PreparerDossiers(CheminInstallation, NomMode());
  } catch (const std::exception& e) {
    AfficheMessageErreur(MessageException(e));
    return false;
  }
  execution_->OuvrirLog(creation_);
  dossiersPrets_ = true;
  return true;
}

void TImportSconetForm::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // The mode is settled by now: the opener sets it after the creation.
  if (!PreparerDossiers()) QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
}

void TImportSconetForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F7) {
    // An event handler has no GuardedSlot around it, and an exception must not travel through Qt's
    // event loop; it is therefore turned into a message here.
    try {
      AfficherTitresColonnesSiecle(NomMode(), connexion_);
    } catch (const std::exception& e) {
      AfficheMessageErreur(MessageException(e));
    }
    // F7 stops here and is not passed on to the base class.
    return;
  }
  TFormModale::keyPressEvent(event);
}

void TImportSconetForm::ButtonSaveRegimeClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  QString erreur;
  if (!AssistantSiecle::EnregistrerRegimes(fichier_, erreur, connexion_)) {
    // The log gets the general sentence at level 1 and the detail, if there is one, at level 2.
    // Each write first makes sure the folders exist; when they cannot be made the text is dropped.
    if (PreparerDossiers()) execution_->Ecrire(QStringLiteral("Impossible d'enregistrer les régimes"), 1);
    if (!erreur.isEmpty() && PreparerDossiers()) execution_->Ecrire(erreur, 2);
  }
  // The grid is filled again after a failure as well as after a success.
  remplirRegimes();
}

void TImportSconetForm::ButtonAideClick() {
  THelp::AfficherAideFichier(fichier_.NomMode() == QLatin1String("SIECLE") ? QStringLiteral("ImportSiecle.htm")
                                                                           : QStringLiteral("ImportSconet.htm"),
                             false);
}

// ---------------------------------------------------------------- step 1

bool TImportSconetForm::chargerFichier() {
  // The file name, the right to mark titles and both callbacks are set before lireFichier, which
  // runs ChargerFichier with them. The callbacks capture this window; fichier_ is part of it, so
  // they cannot outlive it.
  fichier_.NomFichier = EditFichier->text();
  // Reading is open to anyone; marking the titles found is the import's.
  fichier_.NoterTitresTrouves = FonctionAccordee(FonctionImport);
  fichier_.Journaliser = [this](const QString& t) {
    if (PreparerDossiers()) execution_->Ecrire(t, 1);
  };
  fichier_.Progression = progressionChargement();
  return lireFichier([this] { fichier_.ChargerFichier(); },
                     QStringLiteral("Chargement du fichier ") + NomMode() + QStringLiteral(" ..."));
}

QStringList TImportSconetForm::resumeFichier() const {
  QStringList r;
  // The line count includes the header: a file of one header and four pupils gives 5 lines and 4
  // loaded. Lines without a division are mentioned only when there are some.
  r << QStringLiteral("-Fichier ") + NomMode() + QStringLiteral(" : ") << fichier_.NomFichier
    << QStringLiteral("-N lignes : ") + QString::number(fichier_.NombreLignesFichier);
  if (fichier_.NombreLignesSansDivision > 0)
    r << QStringLiteral("-N lignes sans division : ") + QString::number(fichier_.NombreLignesSansDivision);
  r << QStringLiteral("-N lignes chargées : ") + QString::number(fichier_.NombreLignesChargees);
  return r;
}

// ---------------------------------------------------------------- the run

void TImportSconetForm::ButtonImportClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  // With no establishment to import into, the method ends before anything is remembered, run or
  // written.
  const EtablissementSiecle* e = etablissementImport();
  if (!e) return;
  ParametresExecutionSiecle p;
  p.resume = Resume();
  // A reference into p, so the options set through o are the ones Lancer receives.
  OptionsImportSiecle& o = p.options;
  remplirOptions(o, *e);
  // A new establishment is recognised by its designation, compared without regard to case.
  p.nouvelEtablissement = e->designation.compare(AssistantSiecle::NouvelEtablissement(), Qt::CaseInsensitive) == 0;
  p.code = CodeEtablissement->text();
  o.bourses = CheckBourses->isChecked();
  // Only the exact text "1" turns the filter on; an absent setting counts as "0", and without an
  // ini the option keeps its initial value. When on, pupils are looked for in the chosen
  // establishment alone.
  if (TVarnokeCSv2Ini* ini = GlobalIni())
    o.filtreEtablissement =
        ini->ReadString(QStringLiteral("Sconet"), QStringLiteral("WithEtabWhereClause"), QStringLiteral("0")) ==
        QLatin1String("1");

  // The bar follows the lines; the window answers at most every 50 ms.
  o.progression = progressionImport();
  execution_->Etat = [this](const QString& t) { afficherEtat(t); };
  // A named object, so that it lives until the method returns, whichever way that happens.
  const ExecutionImport execution(*this);
  // The choices are remembered before the run, so they are proposed next time even if the import
  // fails.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) TExecutionImportSiecle::MemoriserChoix(*ini, fichier_.NomFichier, p.code);
  try {
    const ResultatExecutionSiecle r = execution_->Lancer(p);
    // A stop before the copy is not an error: the label says so and neither the end message nor
    // the problem log is shown.
    if (r.arreteAvantCopie) {
      LabelInfo->setText(QStringLiteral("Importation abandonnée"));
      return;
    }
    AfficheMessage(QStringLiteral("Importation terminée"));
    if (!execution_->Problemes().isEmpty() && AfficherLog) AfficherLog(execution_->Problemes());
  } catch (const std::exception& ex) {
    // The text stays in the label after the message box is closed. Problems noted before the
    // failure are still shown, as they are after a success.
    LabelInfo->setText(MessageException(ex));
    AfficheMessageErreur(MessageException(ex));
    if (!execution_->Problemes().isEmpty() && AfficherLog) AfficherLog(execution_->Problemes());
  }
}

void EnregistrerFenetresEchanges() {
  // The class and its key are written separately: renaming a class does not change the text it is
  // registered under.
  EnregistrerDialogue<TImportSconetFormColTitle>("TImportSconetFormColTitle");
  EnregistrerDialogue<TImportSconetForm>("TImportSconetForm");
  EnregistrerDialogue<TFImportGep>("TFImportGep");
  EnregistrerFenetresImportsSimples();
  EnregistrerDialogue<TFormOGILExport>("TFormOGILExport");
  EnregistrerFenetresImportsEleves();
  EnregistrerFenetresFiches();
  EnregistrerFenetresEchangesJours();
  EnregistrerFenetresCartesJeunesImport();
  EnregistrerDialogue<TImportAplonForm>("TImportAplonForm");
}
