/*
 * Drives the OGIL export window, both for a user clicking buttons and for an unattended run asked
 * for on the command line. The constructor builds the widgets and reads the command line;
 * FormCreate must follow, since it creates the log, the FTP module and the export object that the
 * handlers use. Each export copies the boxes and dates into the export object through
 * AppliquerOptions, runs it, and the button handlers then reopen the history. The export object
 * talks back through callbacks set in FormCreate for its questions, results and busy state. In
 * automatic mode showEvent starts one timer that exports, and a second timer then sends the log
 * and closes the window.
 */
#include "exchange/export_ogil_form.h"
#include "aids/quotient_familial_params.h"
#include "app/session/droits_actions.h"
#include "app/start_options.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/process_utils.h"
#include "foundation/ui/file_dialogs.h"
#include "exchange/ogil_transfert_forms.h"
#include "foundation/common/constants.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_values.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/log_memo_echo.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/message_exception.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The state is set before the constructor connects the toggled handlers, so a default of true
// triggers none of them. The name goes through QLatin1String and must stay plain ASCII, while the
// caption is a QString and can carry accents.
QCheckBox* boite(QWidget* parent, const char* nom, const QString& texte, bool coche) {
  auto* c = new QCheckBox(texte, parent);
  c->setObjectName(QLatin1String(nom));
  c->setChecked(coche);
  return c;
}

QLabel* labelBleu(QWidget* parent, const char* nom, const QString& texte) {
  auto* l = new QLabel(texte, parent);
  l->setObjectName(QLatin1String(nom));
  l->setStyleSheet(QStringLiteral("color: blue;"));
  return l;
}

}  // namespace

// Only computes the path and creates nothing; FormCreate makes the folder. Without an ini object,
// or with an empty install path, the home folder is the base, so a home of /home/u gives
// /home/u/OGIL.
QString TFormOGILExport::DossierExport() {
  // The program's folder is read-only: the files and their logs live in
  // the install folder.
  const TVarnokeCSv2Ini* ini = GlobalIni();
  const QString base = ini && !ini->InstallPath().isEmpty() ? ini->InstallPath() : QDir::homePath();
  return QDir(base).filePath(QStringLiteral("OGIL"));
}

// Touches neither the database nor the log: ftp_, export_ and log_ stay null until FormCreate.
// Handlers connected here must therefore allow for a null export_, which also remains if
// FormCreate fails early.
TFormOGILExport::TFormOGILExport(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormOGILExport"));
  setWindowTitle(QStringLiteral("Exportations OGIL"));

  LabelVersion = new QLabel(QStringLiteral("version : ") + GetVersionProgramme(), this);
  LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
  PanelEnCours = new QLabel(QStringLiteral("Exportation des fichiers en cours ..."), this);
  PanelEnCours->setObjectName(QStringLiteral("PanelEnCours"));
  PanelEnCours->setAlignment(Qt::AlignCenter);
  PanelEnCours->setStyleSheet(QStringLiteral("font-weight: bold;"));
  PanelEnCours->hide();

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // The two pages are created without a parent because addTab hands them to the tab widget, which
  // then deletes them.
  TabExport = new QWidget;
  TabExport->setObjectName(QStringLiteral("TabExport"));
  TabHistorique = new QWidget;
  TabHistorique->setObjectName(QStringLiteral("TabHistorique"));
  PageControl->addTab(TabExport, QStringLiteral("Exportation"));
  PageControl->addTab(TabHistorique, QStringLiteral("Historiques"));

  // Options.
  CheckNePasEnvoyer = boite(TabExport, "CheckNePasEnvoyer", QStringLiteral("Ne pas envoyer le fichier par FTP "), false);
  CheckMethodeORT = boite(TabExport, "CheckMethodeORT", QStringLiteral("Méthode ORT"), false);
  CheckAncienneMethode = boite(TabExport, "CheckAncienneMethode",
                               QStringLiteral("Ancienne méthode : régime de l'individu au lieu de régime du passage"), false);
  CheckLogFTP = boite(TabExport, "CheckLogFTP", QStringLiteral("Enregistrer le log du transfert FTP"), true);
  CheckVersion2019 = boite(TabExport, "CheckVersion2019", QStringLiteral("Version 2019"), true);
  // The default given here does not last: FormCreate replaces it with the value held by
  // TQuotientFamilialOGIL and enables the box only in debug mode.
  CheckAnneeSuivante = boite(TabExport, "CheckAnneeSuivante",
                             QStringLiteral("Année suivante (non pris en compte depuis 1102  24/06/20)"), false);
  CheckToutExporter = boite(TabExport, "CheckToutExporter", QStringLiteral("Tout exporter"), true);
  CheckEleves = boite(TabExport, "CheckEleves", QStringLiteral("Elèves"), true);
  CheckRepas = boite(TabExport, "CheckRepas", QStringLiteral("Repas élèves quotient"), true);
  CheckRepasConvives = boite(TabExport, "CheckRepasConvives", QStringLiteral("Repas autres convives"), true);
  CheckRepasRes = boite(TabExport, "CheckRepasRes", QStringLiteral("Resas élèves quotient"), true);
  CheckPassBorne = boite(TabExport, "CheckPassBorne", QStringLiteral("Repas par horaires"), true);
  CheckAfficherResultat = boite(TabExport, "CheckAfficherResultat", QStringLiteral("Afficher le résultat"), false);
  LabelNePasEnvoyer = labelBleu(TabExport, "LabelNePasEnvoyer", QStringLiteral("Les fichiers ne sont pas envoyés par FTP"));
  LabelMethodeORT = labelBleu(TabExport, "LabelMethodeORT", QStringLiteral("Calcul des repas par la méthode ORT"));
  LabelAncienneMethode = labelBleu(
      TabExport, "LabelAncienneMethode",
      QStringLiteral("Calcul des repas par ancienne méthode : régime de l'individu au lieu de régime du passage"));

  Periode = new TZylDateBetweenPanel(TabExport);
  Periode->setObjectName(QStringLiteral("Periode"));

  ButtonExporterEleves = NamedPushButton(TabExport, "ButtonExporterEleves", QStringLiteral("Exporter les élèves"));
  ButtonExportRepas = NamedPushButton(TabExport, "ButtonExportRepas", QStringLiteral("Exporter les repas"));
  ButtonExportRepasConvives =
      NamedPushButton(TabExport, "ButtonExportRepasConvives", QStringLiteral("Exporter les repas des convives"));
  ButtonExportRepasRes = NamedPushButton(TabExport, "ButtonExportRepasRes", QStringLiteral("Exporter les repas réservés"));
  ButtonExportPassBorne =
      NamedPushButton(TabExport, "ButtonExportPassBorne", QStringLiteral("Exporter les repas par horaire"));
  ButtonExportConfigures =
      NamedPushButton(TabExport, "ButtonExportConfigures", QStringLiteral("Exporter les fichiers repas configurés"));
  ButtonTest = NamedPushButton(TabExport, "ButtonTest", QStringLiteral("Test"));
  ButtonRegimes = NamedPushButton(TabExport, "ButtonRegimes", QStringLiteral("Régimes OGIL"));
  ButtonStatutDivisions = NamedPushButton(TabExport, "ButtonStatutDivisions", QStringLiteral("Statut des divisions"));
  ButtonConfigFTP = NamedPushButton(TabExport, "ButtonConfigFTP", QStringLiteral("Configuration FTP"));
  ButtonOuvrirDossier = NamedPushButton(TabExport, "ButtonOuvrirDossier", QStringLiteral("Ouvrir dossier des fichiers"));
  ButtonDossierLog = NamedPushButton(TabExport, "ButtonDossierLog", QStringLiteral("Ouvrir dossier log"));
  ButtonEnvoyerLog = NamedPushButton(TabExport, "ButtonEnvoyerLog", QStringLiteral("Envoyer le log"));
  ButtonSheduler = NamedPushButton(TabExport, "ButtonSheduler", QStringLiteral("Transfert automatique "));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));

  MemoLog = new QPlainTextEdit(this);
  MemoLog->setObjectName(QStringLiteral("MemoLog"));
  MemoLog->setReadOnly(true);

  auto* options = new QGroupBox(QStringLiteral("Options"), TabExport);
  auto* lo = new QVBoxLayout(options);
  for (QWidget* w : std::initializer_list<QWidget*>{CheckNePasEnvoyer, CheckMethodeORT, CheckAncienneMethode, CheckLogFTP,
                                                    CheckVersion2019, CheckAnneeSuivante, CheckAfficherResultat})
    lo->addWidget(w);
  auto* selection = new QGroupBox(QStringLiteral("Fichiers repas"), TabExport);
  auto* ls = new QVBoxLayout(selection);
  for (QWidget* w : std::initializer_list<QWidget*>{CheckToutExporter, CheckEleves, CheckRepas, CheckRepasConvives,
                                                    CheckRepasRes, CheckPassBorne})
    ls->addWidget(w);
  ls->addStretch(1);
  auto* periode = new QGroupBox(QStringLiteral("Période"), TabExport);
  auto* lp = new QVBoxLayout(periode);
  lp->addWidget(Periode);
  auto* labels = new QVBoxLayout;
  labels->addWidget(LabelNePasEnvoyer);
  labels->addWidget(LabelMethodeORT);
  labels->addWidget(LabelAncienneMethode);

  auto* boutons = new QGridLayout;
  const QList<QPushButton*> liste{ButtonExporterEleves,   ButtonExportRepas,      ButtonExportRepasConvives,
                                  ButtonExportRepasRes,   ButtonExportPassBorne,  ButtonExportConfigures,
                                  ButtonTest,             ButtonRegimes,          ButtonStatutDivisions,
                                  ButtonConfigFTP,        ButtonOuvrirDossier,    ButtonDossierLog,
                                  ButtonEnvoyerLog,       ButtonSheduler};
  // Fills the grid three buttons to a row in list order. Index 7, ButtonRegimes, lands on row 7 /
  // 3 = 2, column 7 % 3 = 1, so inserting a button in the list shifts all those after it.
  for (int i = 0; i < liste.size(); ++i) boutons->addWidget(liste[i], i / 3, i % 3);

  auto* haut = new QHBoxLayout;
  haut->addWidget(options, 2);
  haut->addWidget(selection, 1);
  auto* colonne = new QVBoxLayout;
  colonne->addWidget(periode);
  colonne->addStretch(1);
  haut->addLayout(colonne, 1);
  auto* le = new QVBoxLayout(TabExport);
  le->addLayout(haut);
  le->addLayout(labels);
  le->addLayout(boutons);

  GridHistorique = new TZyldbGrid(TabHistorique);
  GridHistorique->setObjectName(QStringLiteral("GridHistorique"));
  auto* lh = new QVBoxLayout(TabHistorique);
  lh->addWidget(GridHistorique);

  auto* bas = new QHBoxLayout;
  bas->addWidget(LabelVersion);
  bas->addStretch(1);
  bas->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(PanelEnCours);
  l->addWidget(PageControl, 3);
  l->addWidget(MemoLog, 1);
  l->addLayout(bas);
  resize(1000, 760);

  // The blue labels follow their boxes; the two methods exclude each other.
  connect(CheckNePasEnvoyer, &QCheckBox::toggled, this, [this](bool coche) {
    // The label still shows the state before the click, because MajLabels runs afterwards. The
    // warning thus appears only when sending is switched back on from a displayed "not sent"
    // state; calling MajLabels first would hide the label and silence the warning.
    if (!coche && !LabelNePasEnvoyer->isHidden())
      AfficheMessage(QStringLiteral("Attention, les fichiers seront envoyés aux sites ou notActif = 0"));
    MajLabels();
  });
  connect(CheckMethodeORT, &QCheckBox::toggled, this, [this](bool coche) {
    // Unchecking the other box fires its own toggled handler with false, which only refreshes the
    // labels, so the two handlers cannot call each other endlessly. Both boxes may be unchecked
    // together.
    if (coche) CheckAncienneMethode->setChecked(false);
    MajLabels();
  });
  connect(CheckAncienneMethode, &QCheckBox::toggled, this, [this](bool coche) {
    if (coche) CheckMethodeORT->setChecked(false);
    MajLabels();
  });
  connect(CheckToutExporter, &QCheckBox::toggled, this, [this] { MajLabels(); });

  // The exports number their files in the school's settings and keep their
  // journal: the exchanges' function (the automatic run is the installation's).
  for (QPushButton* b : {ButtonExporterEleves, ButtonExportRepas, ButtonExportRepasConvives, ButtonExportRepasRes,
                         ButtonExportPassBorne, ButtonExportConfigures})
    b->setEnabled(FonctionAccordee(FonctionImport));
  connect(ButtonExporterEleves, &QPushButton::clicked, this, GuardedClick([this] { ButtonExporterElevesClick(); }));
  // One handler serves the five meal buttons. The pointer b is captured by value and tells
  // ButtonExportRepasClick which kind of file to make.
  for (QPushButton* b : {ButtonExportRepas, ButtonExportRepasConvives, ButtonExportRepasRes, ButtonExportPassBorne,
                         ButtonExportConfigures})
    connect(b, &QPushButton::clicked, this, GuardedClick([this, b] { ButtonExportRepasClick(b); }));
  connect(ButtonTest, &QPushButton::clicked, this, GuardedClick([this] { ButtonTestClick(); }));
  connect(ButtonRegimes, &QPushButton::clicked, this, GuardedClick([this] {
            TFormOGILRegimes f(this);
            f.exec();
          }));
  connect(ButtonStatutDivisions, &QPushButton::clicked, this, GuardedClick([this] {
            TFormOgilDivisionStatut2 f(this);
            f.exec();
          }));
  connect(ButtonConfigFTP, &QPushButton::clicked, this, GuardedClick([this] {
            // The configuration can be opened even when FormCreate failed before making the export
            // object; it then receives an empty Uai.
            TFormOGILFTPConfig f(this, export_ ? export_->Uai : QString());
            f.exec();
          }));
  connect(ButtonOuvrirDossier, &QPushButton::clicked, this, [] { ExplorerDossier(DossierExport()); });
  connect(ButtonDossierLog, &QPushButton::clicked, this,
          [] { ExplorerDossier(QDir(DossierExport()).filePath(QStringLiteral("log"))); });
  connect(ButtonEnvoyerLog, &QPushButton::clicked, this, GuardedClick([this] { EnvoyerLogClick(); }));
  connect(ButtonSheduler, &QPushButton::clicked, this, GuardedClick([this] { ButtonShedulerClick(); }));

  // The flags are read here and not in FormCreate, so that they can still be changed between
  // construction and creation. A command line that says nothing about debug counts as false.
  const StartOptions ligne = StartOptions::Parse(QCoreApplication::arguments());
  Repas = ligne.Repas;
  Eleves = ligne.Eleves;
  Debug = ligne.Debug.value_or(false);
  TimerExecTransfert = new QTimer(this);
  TimerExecTransfert->setObjectName(QStringLiteral("TimerExecTransfert"));
  TimerExecTransfert->setInterval(200);
  // Single shot, so one start gives one export. The 200 ms wait lets showEvent return and the
  // window appear before the export occupies the event loop.
  TimerExecTransfert->setSingleShot(true);
  connect(TimerExecTransfert, &QTimer::timeout, this, [this] { TimerExecTransfertTimer(); });
  TimerClose = new QTimer(this);
  TimerClose->setObjectName(QStringLiteral("TimerClose"));
  TimerClose->setInterval(500);
  TimerClose->setSingleShot(true);
  connect(TimerClose, &QTimer::timeout, this, [this] { TimerCloseTimer(); });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(GridHistorique->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int colonne) {
    // The names follow the order of the columns given to SetColonnes in FormCreate and must change
    // with it: a click on section 2 sorts on REPAS. The bound of 7 is the length of this array,
    // and the Active test ignores clicks when the history could not be opened.
    static const char* const champs[] = {"ID", "DATE_HEURE", "REPAS", "FILENAME", "ERREUR", "N_REPAS", "ETABID"};
    if (colonne >= 0 && colonne < 7 && historique_.Active()) historique_.ToggleSort(QLatin1String(champs[colonne]));
  });
}

// Saves the boxes on every way out of the window, cancel included. The exception is swallowed
// because one leaving a destructor would end the program. The list must match optionsSauvees, or a
// box would be saved without being restored, or the reverse.
TFormOGILExport::~TFormOGILExport() {
  try {
    SauveControles({CheckNePasEnvoyer, CheckMethodeORT, CheckLogFTP, CheckVersion2019, CheckToutExporter, CheckEleves,
                    CheckRepas, CheckRepasConvives, CheckRepasRes, CheckPassBorne});
  } catch (const std::exception&) {
  }
  // The grid is a child widget, deleted by the base class after the members are gone. Detaching it
  // now keeps it from holding a pointer to the destroyed historique_.
  GridHistorique->SetDataSet(nullptr);
  // The application log is never left on this window's log.
  if (log_ && ApplicationLog() == log_.get()) SetApplicationLog(logPrecedent_);
}

// Leaves out CheckAncienneMethode and CheckAnneeSuivante, whose values FormCreate takes from
// TQuotientFamilialOGIL, and CheckAfficherResultat, which starts unchecked at each opening.
QList<QObject*> TFormOGILExport::optionsSauvees() const {
  return {CheckNePasEnvoyer, CheckMethodeORT, CheckLogFTP, CheckVersion2019, CheckToutExporter,
          CheckEleves,       CheckRepas,      CheckRepasConvives, CheckRepasRes, CheckPassBorne};
}

// Sets up the log first, so that a failure in the rest can be written to it. Everything after that
// sits in one try block: an error leaves the window open but marked as aborted, or closes it
// shortly after in automatic mode.
void TFormOGILExport::FormCreate() {
  TFormModale::FormCreate();
  const QString dossier = DossierExport();
  const QString dossierLog = QDir(dossier).filePath(QStringLiteral("log"));
  // mkpath creates the missing parents too, so this one call makes both the export folder and its
  // log sub-folder.
  QDir().mkpath(dossierLog);
  fichierLog_ = QDir(dossierLog).filePath(QStringLiteral("OGILEXPORT_") + HorodatageFichier() + QStringLiteral(".log"));
  log_ = std::make_unique<TLogger>(nullptr, fichierLog_, 6);
  log_->FlushEachLine();
  log_->SetEcho(LogEchoFor(MemoLog));
  // Must be read before SetApplicationLog replaces it, otherwise the destructor would have no
  // earlier logger to give back.
  logPrecedent_ = ApplicationLog();
  SetApplicationLog(log_.get());
  LogMessage(QStringLiteral("Version application : ") + GetVersionProgramme());
  try {
    for (QObject* o : optionsSauvees()) {
      // Each box has its own try, so one setting that cannot be restored leaves that box at its
      // constructor default and does not stop the others.
      try {
        RestaureControle(*o);
      } catch (const std::exception&) {
      }
    }
    // Must exist before the export object, which receives its raw pointer. The header declares
    // ftp_ before export_ for the same reason: members are destroyed in reverse order, so the
    // export goes first.
    ftp_ = std::make_unique<TDataModuleFTP>();
    BindToGlobalConnection(historique_);
    historique_.OpenSQL(QStringLiteral("select * from OGIL_TRANSFERT_FTP order by date_heure desc "));
    GridHistorique->SetDataSet(&historique_);
    GridHistorique->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridHistorique->SetColonnes({{QStringLiteral("ID"), QStringLiteral("id"), 60},
                                 {QStringLiteral("DATE_HEURE"), QStringLiteral("date_heure"), 140},
                                 {QStringLiteral("REPAS"), QStringLiteral("repas"), 50},
                                 {QStringLiteral("FILENAME"), QStringLiteral("filename"), 280},
                                 {QStringLiteral("ERREUR"), QStringLiteral("erreur"), 250},
                                 {QStringLiteral("N_REPAS"), QStringLiteral("n_repas"), 60},
                                 {QStringLiteral("ETABID"), QStringLiteral("etabid"), 60}});
    export_ = std::make_unique<TExportOGIL>(dossier, ftp_.get());
    // The period proposed to the user is the one the export object starts with; AppliquerOptions
    // later writes the edited dates back into the same fields.
    Periode->EditDebut()->setDate(export_->Debut);
    Periode->EditFin()->setDate(export_->Fin);
    // Runs after the saved boxes are restored, on purpose in that order: if the value is true, the
    // toggled handler unchecks a restored CheckMethodeORT, so this setting wins over the saved
    // one. If it is false the box does not change and the ORT choice stays.
    CheckAncienneMethode->setChecked(TQuotientFamilialOGIL::GetAncienneMethodeRegimeIndiv());
    CheckAnneeSuivante->setChecked(TQuotientFamilialOGIL::IsInscriptionAnneeSuivante(export_->AnneeCourante));
    CheckAnneeSuivante->setEnabled(IsDebugMode());
    ButtonConfigFTP->setVisible(IsDebugMode());
    TZylClientDataSet q;
    BindToGlobalConnection(q);
    // Rows without a numero, or with one not above '0', are skipped. Only the first row is used,
    // so with several establishments the lowest id is taken.
    q.OpenSQL(QStringLiteral("select numero, id, designation from etablissement where numero is not null and numero > '0' "
                             "order by id"));
    // With no matching row, Uai and EtabId keep the values the export object was built with.
    if (!q.IsEmpty()) {
      export_->Uai = q.FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
      export_->EtabId = q.FieldByName(QStringLiteral("ID")).AsInteger();
    }
    q.Close();
    const QString cle = QStringLiteral("software\\VarnokeCSv2.exe");
    export_->NomUtilisateur =
        LireRegistreStr(RacineRegistre::CurrentUser, cle, QStringLiteral("OGIL_NOM_USER"), QStringLiteral("Zyl"));
    export_->PrenomUtilisateur =
        LireRegistreStr(RacineRegistre::CurrentUser, cle, QStringLiteral("OGIL_PRENOM_USER"), QStringLiteral("Zidovove"));
    // The window's questions.
    export_->MessageBref = [](const QString& m) { AfficheMessageTempo(m, 650); };
    // The callbacks capture the window, which owns export_ and so outlives them. They must all be
    // set before an export runs, since it is through them that it reaches the user.
    export_->OuvrirRegimes = [this] {
      TFormOGILRegimes f(this);
      f.exec();
    };
    export_->QuestionDivisions = [](const QString& q) { return DemandeOuiNon(q, true); };
    export_->OuvrirStatutDivisions = [this] {
      TFormOgilDivisionStatut2 f(this);
      f.exec();
    };
    // Each line is given to the table twice, as variants for the cell values and as the original
    // strings. ButtonTestClick calls this callback directly as well.
    export_->Resultat = [](const QString& texte, const LignesOGIL& l) {
      ResultTable t(l.entete);
      for (const QStringList& ligne : l.lignes) {
        QVariantList v;
        for (const QString& s : ligne) v << s;
        t.addRow(v, ligne);
      }
      AfficherResultatDataset(t, QStringLiteral("Export repas"), texte);
    };
    // Qt stacks override cursors, so every call with true needs one with false or the wait cursor
    // stays. Pending events are run at the end so the panel is repainted before the export blocks
    // the event loop.
    export_->Occupe = [this](bool occupe) {
      PanelEnCours->setVisible(occupe);
      if (occupe)
        QApplication::setOverrideCursor(Qt::WaitCursor);
      else
        QApplication::restoreOverrideCursor();
      RunPendingEvents();
    };
    export_->Automatique = Automatique();
  } catch (const std::exception& ex) {
    LogMessage(QStringLiteral("Export avorté : ") + MessageException(ex));
    // Makes CodeSortie return 1. In automatic mode the close timer is started at once, and
    // showEvent, finding it active, does not launch the export.
    avorte_ = true;
    if (Automatique()) TimerClose->start();
  }
  // Called explicitly because toggled fires only on a change: boxes that kept their default have
  // not yet brought the labels and the file boxes into line.
  MajLabels();
  // An unattended run shows just the progress panel and the log. With the debug flag the pages
  // stay visible, so the options in use can be seen.
  if (Automatique() && !Debug) {
    PageControl->hide();
    PanelEnCours->show();
  }
  if (Automatique() && QSystemTrayIcon::isSystemTrayAvailable()) {
    TrayIcon = new QSystemTrayIcon(windowIcon(), this);
    TrayIcon->setToolTip(QStringLiteral("OGIL : transferts automatiques"));
    auto* menu = new QMenu(this);
    // This entry has no action attached and serves as the menu's title. "Afficher" brings back the
    // window that showEvent minimised.
    menu->addAction(QStringLiteral("Transfert OGIL"));
    menu->addAction(QStringLiteral("Afficher"), this, [this] { showNormal(); });
    TrayIcon->setContextMenu(menu);
    TrayIcon->show();
  }
}

// Starts the unattended run once the window is shown. It does nothing in manual mode, after an
// aborted creation (TimerClose already running), or when a run is already scheduled.
void TFormOGILExport::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  if (!Automatique() || TimerClose->isActive() || TimerExecTransfert->isActive()) return;
  // Adds the minimised flag to the current state instead of replacing it, so a maximised window
  // keeps that state for when it is restored.
  if (!Debug) setWindowState(windowState() | Qt::WindowMinimized);
  TimerExecTransfert->start();
}

// Exports according to the command-line flags, pupils before meals: with "repas" alone, only the
// configured meal files are made. Both share one try, so a failure on the pupils skips the meals.
// The error goes to the log, not to a message box that would wait for a click, and the window
// closes either way.
void TFormOGILExport::TimerExecTransfertTimer() {
  // A single-shot timer is already stopped when it fires; this matters when the method is called
  // directly while the timer is pending.
  TimerExecTransfert->stop();
  try {
    AppliquerOptions();
    if (Eleves) export_->ExporterEleves();
    if (Repas) export_->ExporterFichiersRepasConfigures();
  } catch (const std::exception& ex) {
    LogMessage(MessageException(ex));
  }
  if (Automatique()) TimerClose->start();
}

void TFormOGILExport::TimerCloseTimer() {
  TimerClose->stop();
  // ftp_ is null when creation failed before making it; there is then no way to send the log and
  // the window just closes.
  if (Automatique() && ftp_) {
    try {
      ftp_->EnvoyerLog(export_ ? export_->Uai : QString());
      // Reached only if the sending did not throw. A failed sending is ignored so that it cannot
      // keep an unattended program open.
      LogMessage(QStringLiteral("Fichier log envoyé par FTP"));
    } catch (const std::exception&) {
    }
  }
  SetModalResult(ModalResult::mrCancel);
  close();
}

// Looks for the program in turn at the path kept in the registry, in the program folder, in its
// OGIL sub-folder, and finally by asking the user. If it is already running the user is told, but
// the launch below still takes place.
void TFormOGILExport::ButtonShedulerClick() {
  const QString nom = ProgrammeTransfert();
  if (TProcessUtils::IsProcessusActif(nom) && !Automatique())
    AfficheMessageTempo(QStringLiteral("Le programme d'envoi OGIL est déjà lancé, veuillez ouvrir son interface depuis "
                                       "l'icone à côté de la date"),
                        650);
  QString chemin = LireRegistreStr(RacineRegistre::CurrentUser, CleProgramme(), nom, QString());
  // A registered path whose file has since gone is treated like no path at all, so the search
  // starts again.
  if (chemin.isEmpty() || !QFileInfo::exists(chemin)) {
    const QString dossier = GetDossierProgramme();
    if (QFileInfo::exists(QDir(dossier).filePath(nom)))
      chemin = QDir(dossier).filePath(nom);
    else if (QFileInfo::exists(QDir(dossier).filePath(QStringLiteral("OGIL/") + nom)))
      chemin = QDir(dossier).filePath(QStringLiteral("OGIL/") + nom);
    else {
      FileDialogs::Request r;
      r.caption = nom;
      r.proposed = nom;
      chemin = FileDialogs::choose(this, r);
      // Only a file picked by the user is remembered. One found in the program folders is not
      // written to the registry and is looked up again at each click.
      if (!chemin.isEmpty()) EcrireRegistreStr(RacineRegistre::CurrentUser, CleProgramme(), nom, chemin);
    }
  }
  // The second existence test also covers a cancelled dialog, which leaves the path empty and
  // leads to the message below.
  if (!chemin.isEmpty() && QFileInfo::exists(chemin)) {
    // Started detached, so the launched program keeps running after this one closes.
    if (!QProcess::startDetached(chemin, {QStringLiteral("-show")}))
      AfficheMessageTempo(QStringLiteral("Impossible de lancer ") + chemin, 650);
  } else {
    AfficheMessageTempo(QStringLiteral("Le lanceur des transferts automatiques OGIL n'existe pas : ") + nom, 650);
  }
}

// Derives what is visible from the boxes alone, so it can be called at any time and repeated.
// Hiding the five file boxes under "Tout exporter" does not change their checks: they come back as
// the user left them.
void TFormOGILExport::MajLabels() {
  LabelNePasEnvoyer->setVisible(CheckNePasEnvoyer->isChecked());
  LabelMethodeORT->setVisible(CheckMethodeORT->isChecked());
  LabelAncienneMethode->setVisible(CheckAncienneMethode->isChecked());
  const bool tout = CheckToutExporter->isChecked();
  for (QCheckBox* c : {CheckEleves, CheckRepas, CheckRepasConvives, CheckRepasRes, CheckPassBorne}) c->setVisible(!tout);
}

// The export object never reads the widgets, so this must run before each export or count; a box
// changed afterwards has no effect until the next call. It throws when creation failed before
// making the export object, which stops the caller before anything is exported.
void TFormOGILExport::AppliquerOptions() {
  if (!export_) throw Error(QStringLiteral("Export avorté"));
  TExportOGIL& e = *export_;
  e.NePasEnvoyer = CheckNePasEnvoyer->isChecked();
  e.MethodeORT = CheckMethodeORT->isChecked();
  e.AncienneMethode = CheckAncienneMethode->isChecked();
  e.LogTransfert = CheckLogFTP->isChecked();
  e.Version2019 = CheckVersion2019->isChecked();
  e.AnneeSuivante = CheckAnneeSuivante->isChecked();
  e.ToutExporter = CheckToutExporter->isChecked();
  // The selection is filled even when ToutExporter is set, with the checks of the hidden boxes;
  // both are handed over together.
  e.Selection[ogil_file_eleve] = CheckEleves->isChecked();
  e.Selection[ogil_file_repas] = CheckRepas->isChecked();
  e.Selection[ogil_file_repas_convives] = CheckRepasConvives->isChecked();
  e.Selection[ogil_file_repas_res] = CheckRepasRes->isChecked();
  e.Selection[ogil_file_passborne] = CheckPassBorne->isChecked();
  e.AfficherResultat = CheckAfficherResultat->isChecked();
  e.Debut = Periode->EditDebut()->date();
  e.Fin = Periode->EditFin()->date();
}

// The constructor already disabled the button for users without the right, but this method is
// public and can be reached without the button, so the right is demanded again.
void TFormOGILExport::ButtonExporterElevesClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  AppliquerOptions();
  export_->ExporterEleves();
  // Runs the history query again so that the grid shows the transfers just recorded. An exception
  // from the export skips this and leaves the grid as it was.
  historique_.Reopen();
}

// Chooses the export from the button's address. ButtonExportConfigures makes the whole configured
// set, the others one kind of file each. The last case has no test of its own: a pointer matching
// none of the named buttons exports ogil_file_passborne, so a new button needs its own branch.
void TFormOGILExport::ButtonExportRepasClick(QPushButton* sender) {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  AppliquerOptions();
  if (sender == ButtonExportConfigures)
    export_->ExporterFichiersRepasConfigures();
  else
    export_->ExporterRepas(sender == ButtonExportRepas           ? ogil_file_repas
                           : sender == ButtonExportRepasConvives ? ogil_file_repas_convives
                           : sender == ButtonExportRepasRes      ? ogil_file_repas_res
                                                                 : ogil_file_passborne);
  historique_.Reopen();
}

// Counts the ogil_file_passborne meals with the current options and shows them through the result
// callback, whatever CheckAfficherResultat says. No export method is called, hence no reopening of
// the history.
void TFormOGILExport::ButtonTestClick() {
  AppliquerOptions();
  const LignesOGIL l = export_->CompterRepas(ogil_file_passborne);
  export_->Resultat(QStringLiteral("Export repas etablissement ") + export_->Uai, l);
}

// Unlike the automatic closing, an error here is not swallowed: it goes up to the click guard, and
// the confirmation appears only after the sending has returned normally.
void TFormOGILExport::EnvoyerLogClick() {
  if (!export_ || !ftp_) throw Error(QStringLiteral("Export avorté"));
  ftp_->EnvoyerLog(export_->Uai);
  AfficheMessage(QStringLiteral("Le fichier log a été envoyé par FTP"));
}
