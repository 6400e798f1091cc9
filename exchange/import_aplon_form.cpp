/*
 * Drives the Aplon wizard on top of the shared import assistant: relabels its steps, reads the
 * chosen workbook into fichier_, then hands that to TImportAplon and reports the outcome. Control
 * passes from chargerFichier on step 1, through the base's steps and ButtonSaveRegimeClick, to
 * ButtonImportClick, which also fills the log. Every log line goes through ecrire or Journaliser,
 * and both call PreparerDossiers first, so the folder and the logger exist before the first write.
 * The lines' states live in fichier_, where the closing counts and the list read them after the
 * run.
 */
#include "exchange/import_aplon_form.h"
#include "app/session/droits_actions.h"
#include "exchange/execution_siecle.h"
#include "exchange/import_apb_forms.h"
#include "exchange/import_sconet_col_title_form.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/common/workstation.h"
#include "foundation/data/help.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace {
// The window's heights without and with the list of the lines.
constexpr int kHauteur = 422;
// ButtonListClick switches between the two heights, so the grid gets its room without squeezing
// the steps above it.
constexpr int kHauteurListe = 630;
}  // namespace

// creation_ is taken once here, so NomLog gives the same name for as long as the window lives,
// even when the run starts many minutes later.
TImportAplonForm::TImportAplonForm(QWidget* parent, SqlConnection* connexion)
    : TAssistantImportFichier(parent, connexion), creation_(QDateTime::currentDateTime()) {
  setObjectName(S("ImportAplonForm"));
  setWindowTitle(S("Importation Aplon"));
  // Needed before the remembered folder is read below, since it is the default handed to that
  // read. The log folder is built from it only at the first need, so a caller can still replace it
  // after construction.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) CheminInstallation = ini->InstallPath();
  filtreFichier_ = S("Fichier excel et texte (*.xls *.xlsx *.csv *.txt);;Tous les types de fichiers (*)");

  // Step 1: "Conserver les csv existants" under a debugger only.
  LabelFichier->setText(S("Fichier à importer"));
  CheckConserverCsv = new QCheckBox(S("Conserver les csv existants"), PanelOptions);
  CheckConserverCsv->setObjectName(S("CheckConserverCsv"));
  // The cast holds only while the base gives PanelOptions a horizontal layout; another layout
  // there would make this undefined behaviour.
  static_cast<QHBoxLayout*>(PanelOptions->layout())->addWidget(CheckConserverCsv);
  static_cast<QHBoxLayout*>(PanelOptions->layout())->addStretch(1);
  PanelOptions->setVisible(IsDebogueurActif());
  // Step 2
  GroupeType->setTitle(S("Type d'établissement (Pour les bourses uniquemment)"));
  note(NoteEtablissement, S("Choisir l'établissement auquel affecter les nouveaux individus"));
  note(NoteType, S("Permet d'affecter \"Cycle\" de la division pour la gestion des bourses"));
  // Step 3
  DBGridSconetVRK->setHorizontalHeaderLabels({S("Importer ?"), S("Fichier Aplon"), S("Varnoke CS")});
  // Step 4
  note(NoteBadge, S("Nota : Les individus existants gardent leur badge."));
  // Step 5: no grants in an Aplon file.
  GroupeRubriques->setTitle(S("Individus existants : Mise à jour des rubriques "));
  CheckBourses->setVisible(false);
  note(NoteRubriques, S("Pour les nouveaux individus, toutes les rubriques seront mises à jour"));
  // Step 6: the result and the list, after the run (the list in debug mode too).
  ButtonDisplayResult = NamedPushButton(ButtonImport->parentWidget(), "ButtonDisplayResult", S("Afficher le résultat"));
  ButtonList = NamedPushButton(ButtonImport->parentWidget(), "ButtonList", S("Afficher la liste"));
  {
    auto* page = qobject_cast<QVBoxLayout*>(ButtonImport->parentWidget()->layout());
    auto* h = new QHBoxLayout;
    h->addWidget(ButtonDisplayResult);
    h->addWidget(ButtonList);
    h->addStretch(1);
    // Inserts the row just before the page's last item, so that item stays at the bottom.
    page->insertLayout(page->count() - 1, h);
  }
  ButtonDisplayResult->setVisible(false);
  // In debug mode the list can be opened before any run; it then shows the lines with whatever
  // state they hold at that moment.
  ButtonList->setVisible(IsDebugMode());
  SconetDbGrid = new QTableWidget(this);
  SconetDbGrid->setObjectName(S("SconetDbGrid"));
  SconetDbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SconetDbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SconetDbGrid->verticalHeader()->setVisible(false);
  SconetDbGrid->setVisible(false);
  // Only the grid's stretch factor of 1 is set here, so that it takes the extra height when the
  // window grows to show it.
  disposition_->insertWidget(1, SconetDbGrid, 1);
  connect(ButtonDisplayResult, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDisplayResultClick(); }));
  connect(ButtonList, &QPushButton::clicked, this, GuardedSlot([this] { ButtonListClick(); }));
  connect(SconetDbGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { SconetDbGridTitleClick(c); });

  // The user's last folder and establishment code (errors ignored).
  QString code;
  // Both reads share one try: if the folder's read fails, the code is not read either and its
  // field keeps the base's content.
  try {
    dossierInitial_ = LireRegistreProgramme(true, S("Aplon_Source"), CheminInstallation);
    code = LireRegistreProgramme(true, S("Aplon_Etablissement"), QString());
  } catch (const std::exception&) {
  }
  // Only the first character of the remembered text is put back, although MemoriserChoix stores
  // the whole field.
  if (!code.isEmpty()) CodeEtablissement->setText(code.left(1));

  OuvrirAPB = [](TFImportAPB& f) { f.exec(); };
  resize(width(), kHauteur);
  afficherEtape(0);
}

// Defined here because the header only forward-declares TLogger, and the unique_ptr needs the
// complete type to delete it.
TImportAplonForm::~TImportAplonForm() = default;

// ---------------------------------------------------------------- folder and log

bool TImportAplonForm::PreparerDossiers() {
  // The logger doubles as the "already done" mark, which makes repeated calls from showEvent,
  // ecrire and Journaliser cheap. After a failure it stays null, so the next call tries again and
  // shows the message again.
  if (logger_) return true;
  try {
    dossier_ = PreparerDossiersImport(CheminInstallation, S("Aplon"));
  } catch (const std::exception& e) {
    AfficheMessageErreur(MessageException(e));
    return false;
  }
  // The logger must be set before the two ecrire calls: ecrire calls back into this method, and
  // only the test at the top ends that recursion.
  logger_ = std::make_unique<TLogger>(nullptr, dossier_ + NomLog(), 6);
  ecrire(S("Log sauvegardé dans :"));
  ecrire(logger_->FileName());
  return true;
}

QString TImportAplonForm::NomLog() const { return TExecutionImportSiecle::NomLog(creation_, S("aplon")); }

void TImportAplonForm::showEvent(QShowEvent* event) {
  TAssistantImportFichier::showEvent(event);
  // The close is queued so that it happens from the event loop, not while the window is still
  // being shown.
  if (!PreparerDossiers()) QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
}

void TImportAplonForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F7) {
    // Caught here because an exception must not travel out of a Qt event handler. The key is
    // consumed even after a failure.
    try {
      AfficherTitresColonnesAplon(connexion_);
    } catch (const std::exception& e) {
      AfficheMessageErreur(MessageException(e));
    }
    return;
  }
  TAssistantImportFichier::keyPressEvent(event);
}

void TImportAplonForm::ecrire(const QString& texte) {
  // Without a folder the line is dropped from the file and from journal_ alike, so the window that
  // shows the log never holds more than was sent to the logger.
  if (!PreparerDossiers()) return;
  journal_ << texte;
  logger_->Write(texte, 2);
}

void TImportAplonForm::Journaliser(const QString& texte) {
  // Counted before the folder is checked, so Problemes() stays right even when the line cannot be
  // logged. ecrire, at level 2, counts nothing.
  problemes_ << texte;
  if (!PreparerDossiers()) return;
  journal_ << texte;
  logger_->Write(texte, 1);
}

// ---------------------------------------------------------------- step 1

bool TImportAplonForm::chargerFichier() {
  problemes_.clear();
  const QString chemin = EditFichier->text();
  const QString extension = QFileInfo(chemin).suffix().toLower();
  // The suffix was lowered first, so "ELEVES.XLSX" counts as a workbook; a name without any suffix
  // goes to the APB import.
  if (extension != QLatin1String("xls") && extension != QLatin1String("xlsx")) {
    // Not a workbook: the APB import reads it.
    {
      // The inner block destroys the APB window before the wizard sets its own result. That result
      // is mrCancel however the APB window ended.
      TFImportAPB apb(this, connexion_);
      apb.SetFichier(chemin);
      if (OuvrirAPB) OuvrirAPB(apb);
    }
    SetModalResult(ModalResult::mrCancel);
    return false;
  }
  // ChargerFichier takes no argument, so the name, options and callbacks must all be in place
  // before lireFichier runs it.
  fichier_.NomFichier = chemin;
  fichier_.ConserverCsv = CheckConserverCsv->isChecked();
  // Reading is open to anyone; recording the codes met is the import's.
  fichier_.NoterRegimes = FonctionAccordee(FonctionImport);
  // Problems met while reading go to the same log and the same count as those of the run.
  fichier_.Journaliser = [this](const QString& t) { Journaliser(t); };
  fichier_.Progression = progressionChargement();
  return lireFichier([this] { fichier_.ChargerFichier(); }, QString());
}

QStringList TImportAplonForm::resumeFichier() const {
  return {S("-Fichier aplon : "), fichier_.NomFichier,
          S("-N enregistrements : ") + QString::number(fichier_.NombreEnregistrements)};
}

// ---------------------------------------------------------------- step 3 and help

void TImportAplonForm::ButtonSaveRegimeClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  // A failure is logged by the file ("Impossible d'enregistrer les régimes");
  // the import goes on with the codes' regimes of this passage.
  fichier_.EnregistrerRegimes();
  remplirRegimes();
}

void TImportAplonForm::ButtonAideClick() { THelp::AfficherAideFichier(S("ImportationAplon.htm"), false); }

// ---------------------------------------------------------------- the run

void TImportAplonForm::MemoriserChoix() {
  // A choice that cannot be stored must not prevent the import, so errors end here. The keys are
  // the ones the constructor reads; only the folder of the file is kept, not its name.
  try {
    EcrireRegistreProgramme(true, S("Aplon_Source"), QFileInfo(fichier_.NomFichier).absolutePath());
    EcrireRegistreProgramme(true, S("Aplon_Etablissement"), CodeEtablissement->text());
  } catch (const std::exception&) {
  }
}

void TImportAplonForm::CopierFichierImporte() {
  // A failed copy is logged as a problem and the run goes on.
  if (!CopierFichierImporteDate(fichier_.NomFichier, dossier_, QDateTime::currentDateTime()))
    Journaliser(S("Echec de copie du fichier Aplon"));
}

void TImportAplonForm::ButtonImportClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  const EtablissementSiecle* e = etablissementImport();
  // Leaves before anything is logged or cleared, so the previous result still stands.
  if (!e) return;
  // 1. The parameters at the head of the log.
  ecrire(S("****** Paramètres de l'importation **********"));
  for (const QString& l : Resume()) ecrire(l);
  ecrire(S("***********************************************"));
  ecrire(QDateTime::currentDateTime().toString(S("dd/MM/yy hh:mm")) + S(" Début de l'importation"));
  ecrire(QString());

  // 2. The window during the run.
  problemes_.clear();
  // Together with the cleared problems, this keeps a failed run from showing an earlier run's
  // figures. journal_ is not cleared: it holds the whole life of the window.
  resultat_ = ResultatImportAplon();
  const ExecutionImport execution(*this);

  // 3. The user's choices and the file kept beside the log.
  MemoriserChoix();
  CopierFichierImporte();

  // 4-5. The establishment (the provisional one is created by the run) and
  // the regimes to import (none listed: all).
  OptionsImportAplon o;
  remplirOptions(o, *e);
  // Choosing the "new establishment" entry, in either letter case, is what makes the run create
  // one named after the code below.
  o.nouvelEtablissement = e->designation.toLower() == AssistantSiecle::NouvelEtablissement().toLower();
  o.code = CodeEtablissement->text();

  // 7-8. The lines: the bar follows them, the window answers at most every
  // 50 ms and "Stop" ends the run before the next line.
  o.progression = progressionImport();
  o.etat = [this](const QString& t) { afficherEtat(t); };
  LabelInfo->setText(S("Traitement des données ..."));
  // Lets the label repaint and a click on "Stop" be handled before the work begins, hence the test
  // of stop_ below.
  RunPendingEvents();
  TImportAplon import(fichier_, connexion_);
  import.Log = [this](const QString& t) { Journaliser(t); };
  try {
    // An early stop is thrown as the same error a stop during the run gives, so both end in the
    // one catch below.
    if (stop_) throw Error(TImportAplon::MessageStop());
    resultat_ = import.Importer(o);
  } catch (const std::exception& ex) {
    // A stop or a failure: nothing of the run was saved.
    const QString texte = MessageException(ex);
    LabelInfo->setText(texte);
    // When the last problem logged already has this text, it is not written or counted twice.
    if (problemes_.isEmpty() || problemes_.last() != texte) Journaliser(texte);
    AfficheMessageErreur(texte);
    return;
  }

  // 10-11. The end and the counts by state.
  LabelInfo->setText(S("Importation terminée"));
  AfficheMessage(S("Importation terminée"));
  ecrire(S("Fin de l'importation"));
  // Counts the lines by the code the run left on them. A line with none of the four codes, such as
  // one left out by the user's choices, appears in no total.
  auto nombre = [this](int code) {
    const auto& lignes = fichier_.SconetCDS();
    return int(std::count_if(lignes.begin(), lignes.end(), [code](const auto& l) { return l.ImportCode == code; }));
  };
  ecrire(S("Nombre d'individus identiques : ") + QString::number(nombre(TImportAplon::identique)));
  ecrire(S("Nombre d'individus modifiés : ") + QString::number(nombre(TImportAplon::Modification)));
  ecrire(S("Nombre d'individus créés : ") + QString::number(nombre(TImportAplon::Creation)));
  ecrire(S("Nombre d'individus non traités (doublon) : ") + QString::number(nombre(TImportAplon::doublon)));
  ecrire(S("Nombre de divisions créées : ") + QString::number(resultat_.divisionsCreees));
  // Written out now so that the file on disk is complete while the window remains open.
  logger_->Flush();

  // 12. The log, and the buttons to see it again and the lines' list.
  ButtonDisplayResult->setVisible(true);
  ButtonList->setVisible(true);
  ButtonDisplayResultClick();
}

void TImportAplonForm::ButtonDisplayResultClick() {
  if (AfficherLog) AfficherLog(journal_);
}

void TImportAplonForm::remplirListe() {
  const auto& champs = fichier_.Champs();
  const auto& lignes = fichier_.SconetCDS();
  // The state first: the file's columns are many.
  QStringList titres{S("ImportStatut"), S("ImportCode")};
  for (const auto& c : champs) titres << c.nom;
  // With sorting on, each setItem could move the row being filled and scatter its remaining cells.
  SconetDbGrid->setSortingEnabled(false);
  SconetDbGrid->clear();
  SconetDbGrid->setColumnCount(int(titres.size()));
  SconetDbGrid->setHorizontalHeaderLabels(titres);
  SconetDbGrid->setRowCount(int(lignes.size()));
  const int n = int(champs.size());
  int r = 0;
  // i is the line's index in the file and r its row in the grid; they differ as soon as the
  // division order is not the file's order.
  for (int i : fichier_.OrdreDivision()) {
    const auto& l = lignes[size_t(i)];
    SconetDbGrid->setItem(r, 0, new QTableWidgetItem(l.ImportStatut));
    auto* code = new QTableWidgetItem;
    // Stored as a number, so that sorting this column compares integers, not text.
    code->setData(Qt::DisplayRole, l.ImportCode);
    SconetDbGrid->setItem(r, 1, code);
    for (int c = 0; c < n; ++c) SconetDbGrid->setItem(r, c + 2, new QTableWidgetItem(l.valeurs.value(c)));
    ++r;
  }
  SconetDbGrid->resizeColumnsToContents();
  // No column equals -1, so the first title clicked after a refill sorts ascending.
  triColonne_ = -1;
}

void TImportAplonForm::ButtonListClick() {
  // isHidden reads the grid's own flag, whereas isVisible would also be false whenever the window
  // itself is not shown. The grid is refilled at each opening to pick up the latest states.
  const bool montrer = SconetDbGrid->isHidden();
  if (montrer) remplirListe();
  SconetDbGrid->setVisible(montrer);
  resize(width(), montrer ? kHauteurListe : kHauteur);
}

void TImportAplonForm::SconetDbGridTitleClick(int colonne) {
  // A second click on the same title sorts the other way.
  triCroissant_ = colonne == triColonne_ ? !triCroissant_ : true;
  // Stored after the comparison above. Clicking column 1, 1, then 0 gives ascending, descending,
  // ascending.
  triColonne_ = colonne;
  SconetDbGrid->sortItems(colonne, triCroissant_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}
