/*
 * Shows the records of a kiosk's telecollections in a grid, with the text of the current row in a
 * pane beside it. Four radio buttons choose the view, and a day or a date range gives the
 * condition; both ways end in afficher(), which runs the query through log_ and binds the grid and
 * the pane to the result. The first load waits for a short timer started when the window is shown,
 * and demarre_ keeps view and date changes from querying before that. The window also stores a
 * ticket from a text file, deletes a record and prints the pane.
 */
#include "terminals/devices/telecollecte_log_form.h"
#include "platform/ui/impression_fichier.h"
#include "terminals/devices/colonnes_grille.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_files.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/ui/push_button.h"
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Indexed like RadioVues and the captions in the constructor: the three must keep the same order,
// and index 3 must remain the cash levels, which Demarrer may hide.
const VueBorne Vues[4] = {VueBorne::Telecollectes, VueBorne::Tickets, VueBorne::Enregistrements, VueBorne::NiveauxCash};
}

TFormTelecollecteLog::TFormTelecollecteLog(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormTelecollecteLog"));
  setWindowTitle(QStringLiteral("Télecollecte"));

  auto* groupeVues = new QGroupBox(this);
  auto* lv = new QHBoxLayout(groupeVues);
  auto* boutons = new QButtonGroup(this);
  const char* noms[4] = {"Telecollectes", "Tickets", "Enregistrements", "Niveaux Cash"};
  for (int i = 0; i < 4; ++i) {
    RadioVues[i] = new QRadioButton(QString::fromUtf8(noms[i]), groupeVues);
    RadioVues[i]->setObjectName(QStringLiteral("RadioVue%1").arg(i));
    boutons->addButton(RadioVues[i], i);
    lv->addWidget(RadioVues[i]);
  }
  lv->addStretch(1);
  // Done before the signals are connected, and idClicked answers clicks and not setChecked, so
  // this starts no query.
  RadioVues[0]->setChecked(true);

  auto* panelJour = new QWidget(this);
  panelJour->setObjectName(QStringLiteral("PanelJour"));
  LabelJour = new QLabel(TTelecollecteLog::LibelleJour(VueBorne::Telecollectes), panelJour);
  LabelJour->setObjectName(QStringLiteral("LabelJour"));
  EditJour = new TZyldateEdit(panelJour);
  EditJour->setObjectName(QStringLiteral("EditJour"));
  BtnAfficherJour = NamedPushButton(panelJour, "BtnAfficherJour", QStringLiteral("Afficher >"));
  auto* lj = new QHBoxLayout(panelJour);
  lj->setContentsMargins(0, 0, 0, 0);
  lj->addWidget(LabelJour);
  lj->addWidget(EditJour);
  lj->addWidget(BtnAfficherJour);
  lj->addStretch(1);

  auto* panelPlageLigne = new QWidget(this);
  PanelPlage = new TZylDateBetweenPanel(panelPlageLigne);
  PanelPlage->setObjectName(QStringLiteral("PanelPlage"));
  BtnAfficherPlage = NamedPushButton(panelPlageLigne, "BtnAfficherPlage", QStringLiteral("Afficher >"));
  auto* lp = new QHBoxLayout(panelPlageLigne);
  lp->setContentsMargins(0, 0, 0, 0);
  lp->addWidget(PanelPlage);
  lp->addWidget(BtnAfficherPlage);
  lp->addStretch(1);

  PanelAttente = new QLabel(QStringLiteral("Récupération des enregistrements en cours"), this);
  PanelAttente->setObjectName(QStringLiteral("PanelAttente"));
  PanelAttente->setAlignment(Qt::AlignCenter);
  PanelAttente->setStyleSheet(QStringLiteral("background: #fff6c0; font-weight: bold; padding: 6px;"));
  PanelAttente->hide();
  LabelTitre = new QLabel(this);
  LabelTitre->setObjectName(QStringLiteral("LabelTitre"));
  LabelTitre->setStyleSheet(QStringLiteral("font-weight: bold;"));
  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetReadOnly(true);
  // Without this policy the grid would not emit the signal that opens MenuGrille.
  Grille->setContextMenuPolicy(Qt::CustomContextMenu);
  MemoMsg = new QPlainTextEdit(this);
  MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
  MemoMsg->setReadOnly(true);
  MemoMsg->setFont(QFont(QStringLiteral("Monospace"), 9));
  MenuGrille = new QMenu(this);
  QAction* ticket = MenuGrille->addAction(QStringLiteral("Enregistrer un ticket de telecollecte "));
  QAction* supprimer = MenuGrille->addAction(QStringLiteral("Supprimer l'enregistrement sélectionné"));

  BtnImprimer = NamedPushButton(this, "BtnImprimer", QStringLiteral("Imprimer"));
  Button1 = NamedPushButton(this, "Button1", QStringLiteral("Button1"));
  // A developer's dump of the list: shown only in debug mode.
  Button1->setVisible(IsDebugMode());
  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));
  auto* bas = new QHBoxLayout;
  bas->addWidget(Button1);
  bas->addStretch(1);
  bas->addWidget(BtnImprimer);
  bas->addWidget(BtnFermer);
  auto* centre = new QHBoxLayout;
  centre->addWidget(Grille, 3);
  centre->addWidget(MemoMsg, 2);
  auto* l = new QVBoxLayout(this);
  l->addWidget(groupeVues);
  l->addWidget(panelJour);
  l->addWidget(panelPlageLigne);
  l->addWidget(PanelAttente);
  l->addWidget(LabelTitre);
  l->addLayout(centre, 1);
  l->addLayout(bas);
  resize(980, 560);

  TimerDemarrage = new QTimer(this);
  // One shot of 1.5 seconds, so the window and its waiting message can appear before the first
  // query holds up the interface.
  TimerDemarrage->setSingleShot(true);
  TimerDemarrage->setInterval(1500);
  connect(TimerDemarrage, &QTimer::timeout, this, GuardedSlot([this] { Demarrer(); }));
  connect(boutons, &QButtonGroup::idClicked, this, GuardedSlot([this] { vueChangee(); }));
  connect(BtnAfficherJour, &QPushButton::clicked, this, GuardedSlot([this] { AfficherJour(); }));
  connect(BtnAfficherPlage, &QPushButton::clicked, this, GuardedSlot([this] { AfficherPlage(); }));
  // Demarrer sets the two ends of the range itself; demarre_ is still false then, so a change
  // reported at that moment loads nothing.
  PanelPlage->OnDateChange = [this](TZylDateBetweenPanel&) {
    if (demarre_) GuardedSlot([this] { AfficherJour(); })();
  };
  // A scroll area reports this point in the coordinates of its viewport, so it is the viewport
  // that converts it to the screen.
  connect(Grille, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { MenuGrille->popup(Grille->viewport()->mapToGlobal(p)); });
  connect(ticket, &QAction::triggered, this, GuardedSlot([this] {
            FileDialogs::Request r;
            r.caption = QStringLiteral("Enregistrer un ticket de telecollecte ");
            r.filter = QStringLiteral("Fichier texte (*.txt);;Tous les fichiers (*)");
            const QString fichier = FileDialogs::choose(this, r);
            // An empty name means the file dialog was cancelled.
            if (!fichier.isEmpty()) EnregistrerTicket(fichier);
          }));
  connect(supprimer, &QAction::triggered, this, GuardedSlot([this] { SupprimerSelection(); }));
  connect(BtnImprimer, &QPushButton::clicked, this, GuardedSlot([this] {
            QPrinter printer;
            QPrintDialog dialogue(&printer, this);
            if (ExecDialogueImpression(dialogue)) Imprimer(printer);
          }));
  connect(Button1, &QPushButton::clicked, this, GuardedSlot([this] { EcrireListe(); }));
  connect(BtnFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

// The callbacks capture this window, and log_ is destroyed before the child widgets; both links
// are cut first so that nothing calls or reads a dead object.
TFormTelecollecteLog::~TFormTelecollecteLog() {
  PanelPlage->OnDateChange = nullptr;
  log_.Liste().AfterScroll = nullptr;
  Grille->SetDataSet(nullptr);
}

void TFormTelecollecteLog::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // A window can be shown several times; the start must happen once, so it is skipped when done or
  // already waiting.
  if (demarre_ || TimerDemarrage->isActive()) return;
  PanelAttente->show();
  TimerDemarrage->start();
}

void TFormTelecollecteLog::Demarrer() {
  TimerDemarrage->stop();
  const DateTime aujourdhui = DateTime::today();
  // The day starts at yesterday and the range at the last 30 days: on 31 March they give 30 March,
  // and 1 March to 31 March.
  EditJour->SetDate(aujourdhui.addDays(-1));
  PanelPlage->EditDebut()->SetDate(aujourdhui.addDays(-30));
  PanelPlage->EditFin()->SetDate(aujourdhui);
  // Must come before AvecNiveauxCash, whose answer rests on the columns found here.
  log_.SonderColonnes();
  // The coin levels offered where the coin machine keeps them.
  RadioVues[3]->setVisible(log_.AvecNiveauxCash());
  // A hidden button could otherwise stay checked and leave the window on a view that is not
  // offered.
  if (!log_.AvecNiveauxCash() && RadioVues[3]->isChecked()) RadioVues[0]->setChecked(true);
  // Set after the dates and the view are settled, so that the single load below is the first.
  demarre_ = true;
  AfficherJour();
}

VueBorne TFormTelecollecteLog::VueChoisie() const {
  for (int i = 0; i < 4; ++i)
    if (RadioVues[i]->isChecked()) return Vues[i];
  return VueBorne::Telecollectes;
}

// Chooses a view from code. setChecked does not emit idClicked, so vueChangee is called by hand.
void TFormTelecollecteLog::ChoisirVue(VueBorne vue) {
  // In an exclusive group the checked button ignores setChecked(false); checking the wanted one is
  // what releases the other, so the order of the loop does not matter.
  for (int i = 0; i < 4; ++i) RadioVues[i]->setChecked(Vues[i] == vue);
  vueChangee();
}

void TFormTelecollecteLog::vueChangee() {
  const VueBorne vue = VueChoisie();
  LabelJour->setText(TTelecollecteLog::LibelleJour(vue));
  const bool cash = vue == VueBorne::NiveauxCash;
  // The parent is the day panel, so the label, the date and its button disappear together.
  EditJour->parentWidget()->setVisible(!cash);
  if (cash) {
    // Let the hidden day panel leave the screen before the query.
    QThread::msleep(100);
    RunPendingEvents();
  }
  // Before the start only the label and the panel change; Demarrer makes the first load with the
  // view chosen by then.
  if (demarre_) AfficherJour();
}

// Loads the chosen view with an SQL condition; the second text ends the title. It is the common
// end of the day and range displays.
void TFormTelecollecteLog::afficher(const QString& condition, const QString& suite) {
  // Read before pending events run, so that a click handled there cannot give this query a view
  // its condition was not built for.
  const VueBorne vue = VueChoisie();
  PanelAttente->show();
  // The query blocks the interface, so the waiting panel has to be painted now.
  RunPendingEvents();
  try {
    // The grid and the scroll callback are detached while the list is reloaded, so neither follows
    // rows that are being replaced.
    Grille->SetDataSet(nullptr);
    log_.Liste().AfterScroll = nullptr;
    log_.Afficher(vue, condition);
  } catch (...) {
    // On failure the panel must not stay on screen; the error goes on to the caller and the grid
    // stays detached until a load succeeds.
    PanelAttente->hide();
    throw;
  }
  PanelAttente->hide();
  LabelTitre->setText(TTelecollecteLog::Titre(vue, suite));
  Grille->SetDataSet(&log_.Liste());
  // Hidden before the columns are computed below. The field is looked up because a view may lack
  // it.
  if (Field* f = log_.Liste().FindField(QStringLiteral("MSG"))) f->Visible = false;
  // The ticket text is in the pane.
  Grille->SetColonnes(ColonnesAjustees(log_.Liste(), Grille->font()));
  log_.Liste().AfterScroll = [this](DataSet&) { MemoMsg->setPlainText(log_.Message()); };
  // The callback was set after the load and has not run for the row already current, so the pane
  // is filled once by hand.
  MemoMsg->setPlainText(log_.Message());
}

// The condition depends on the view as well as on the day. The title ends for example in " du
// 05/03/2024".
void TFormTelecollecteLog::AfficherJour() {
  const DateTime jour = EditJour->Date();
  afficher(TTelecollecteLog::ConditionJour(VueChoisie(), jour),
           QStringLiteral(" du ") + jour.toString(QStringLiteral("dd/MM/yyyy")));
}

void TFormTelecollecteLog::AfficherPlage() {
  afficher(PanelPlage->GetSQLConditionForField(QStringLiteral("dateheure"), false),
           PanelPlage->GetSelectionLabel(QString()));
}

// Stores a text file as a ticket for a date the user gives. Returns false when that date is not
// given, with nothing stored; other errors go to the caller.
bool TFormTelecollecteLog::EnregistrerTicket(const QString& fichier) {
  // Kiosk tickets are Windows texts; a UTF-8 file is read as such.
  QString texte = LireFichierTexte(fichier).texte;
  // Removes the carriage returns, which would otherwise stay at the end of the lines after the
  // split.
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lignes = texte.split(QLatin1Char('\n'));
  // A final line break leaves one empty string: "A\nB\n" splits into "A", "B" and "", and two
  // lines are kept. Blank lines before it stay.
  if (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
  DateTime date;
  try {
    date = TGetValeurForm::SaisirDate(QStringLiteral("Date de la télecollecte"));
  } catch (const Error&) {
    return false;  // the date was not given
  }
  // toInt gives 0 when the kiosk number is not set or is not a number.
  log_.EnregistrerTicket(lignes, date, ReglagePoste(QStringLiteral("Options"), QStringLiteral("NumeroBorne")).toInt());
  AfficherJour();
  return true;
}

void TFormTelecollecteLog::SupprimerSelection() {
  log_.SupprimerCourant();
  // Another row, or none, is current after the deletion, so the pane is brought up to date here
  // without counting on a scroll event.
  MemoMsg->setPlainText(log_.Message());
}

// The printer gets the pane's own text; the file is a Windows-1252 copy that its owner alone can
// access, not the source of the print.
void TFormTelecollecteLog::Imprimer(QPrinter& printer) {
  const QString chemin = CheminAppData(QStringLiteral("temp.txt"), QString(), true);
  EcrireLignesFichier(chemin, MemoMsg->toPlainText().split(QLatin1Char('\n')), EncodageFichier::Windows1252,
                      AccesFichier::ProprietaireSeul);
  MemoMsg->print(&printer);
}

void TFormTelecollecteLog::EcrireListe() {
  log_.EcrireListe(CheminAppData(QStringLiteral("tessssssst.txt"), QString(), true));
}

// Saves what is still pending before the base class ends the dialog; if that raises, the base is
// not reached and the window is not closed with the record lost.
void TFormTelecollecteLog::done(int result) {
  log_.EnregistrerEnAttente();
  TFormModale::done(result);
}
