/*
 * Shows the log table filtered by day and hour, and deletes all of it or what precedes a date. The
 * constructor builds the window with the grid hidden behind a hint; Afficher turns the two panels
 * into SQL conditions, reopens the dataset and reveals the grid. Both deletions go through a
 * second dataset and end in Afficher, so the grid shows what is left. The first dataset feeds the
 * grid's model, which the destructor has to detach.
 */
#include "foundation/ui/log_viewer_form.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/logger_table.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/ligne_courante.h"
#include "foundation/ui/valid_sup_form.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/ui/dataset_model.h"
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace {
// A connection given by the caller wins; without one the dataset uses the global connection.
void bind(TZylClientDataSet& ds, QObject* connection) {
  if (connection) ds.SetConnection(connection);
  else BindToGlobalConnection(ds);
}

DateTime toDateTime(const QDate& d) { return DateTime::fromQDate(d); }
}  // namespace

TdataModLogForm::TdataModLogForm(QWidget* parent, QObject* connection)
    : QDialog(parent), cds_(std::make_unique<TZylClientDataSet>()), exec_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(QStringLiteral("dataModLogForm"));
  setWindowTitle(QStringLiteral("Log"));
  resize(820, 520);
  bind(*cds_, connection);
  bind(*exec_, connection);

  const QDate today = QDate::currentDate();
  PanelDates = new TZylDateBetweenPanel(this);
  PanelDates->setObjectName(QStringLiteral("PanelDates"));
  // The panel builds its condition on this expression. The cast drops the time, so a row of
  // 23:59:59 still belongs to its day.
  PanelDates->Fieldname = QStringLiteral("cast(date_heure as date)");
  PanelHeures = new TZylTimeBetweenPanel(this);
  PanelHeures->setObjectName(QStringLiteral("PanelHeures"));
  PanelHeures->Fieldname = QStringLiteral("cast(date_heure as time)");
  LabelHint = new QLabel(QStringLiteral("Sélectionner \"date\" et éventuellement \"heure\" et cliquer sur afficher"), this);
  LabelHint->setAlignment(Qt::AlignCenter);

  model_ = new DataSetModel(this);
  model_->SetDataSet(cds_.get());
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setModel(model_);
  // Must come after setModel: it needs the view's selection model and does nothing when the view
  // shows another model.
  SuivreLigneCourante(*Grid, *model_);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setStretchLastSection(true);
  // Nothing is queried at opening; the hint fills the place of the grid until the first Afficher.
  Grid->hide();

  ButtonAfficher = new QPushButton(QStringLiteral("Afficher"), this);
  ButtonFichierLog = new QPushButton(QStringLiteral("Fichier log"), this);
  ButtonSupprimerTout = new QPushButton(QStringLiteral("Supprimer tout le log"), this);
  ButtonSupprimerAvant = new QPushButton(QStringLiteral("Supprimer le log avant le"), this);
  // One month back by default. Qt falls back to the last day of a shorter month, so 31 March gives
  // 28 or 29 February.
  DateSuppression = new QDateEdit(today.addMonths(-1), this);
  DateSuppression->setCalendarPopup(true);
  DateSuppression->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));

  auto* filters = new QGridLayout;
  filters->addWidget(PanelDates, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  // Spans both rows, beside the two buttons stacked in column 3.
  filters->addWidget(PanelHeures, 0, 1, 2, 1, Qt::AlignLeft | Qt::AlignTop);
  filters->setColumnStretch(2, 1);
  filters->addWidget(ButtonAfficher, 0, 3);
  filters->addWidget(ButtonFichierLog, 1, 3);

  auto* purge = new QHBoxLayout;
  purge->addWidget(ButtonSupprimerTout);
  purge->addStretch();
  purge->addWidget(ButtonSupprimerAvant);
  purge->addWidget(DateSuppression);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  // Hint and grid have the same stretch and only one is visible at a time, so they take turns in
  // the same space.
  layout->addWidget(LabelHint, 1);
  layout->addWidget(Grid, 1);
  layout->addLayout(purge);

  connect(ButtonAfficher, &QPushButton::clicked, this, [this] { Afficher(); });
  connect(ButtonSupprimerTout, &QPushButton::clicked, this, [this] { SupprimerTout(); });
  connect(ButtonSupprimerAvant, &QPushButton::clicked, this, [this] { SupprimerAvant(); });
  // The log file of this program: the viewer of the table has none of its own.
  connect(ButtonFichierLog, &QPushButton::clicked, this, [] {
    // Without an application log, or before its file exists, the click does nothing.
    if (TLogger* log = ApplicationLog(); log && QFileInfo::exists(log->FileName())) OuvrirFichier(log->FileName());
  });
}

TdataModLogForm::~TdataModLogForm() {
  // The model is a child of the dialog and is destroyed by the base class, after the unique_ptr
  // members. Without this it would still point to a dataset already freed.
  model_->SetDataSet(nullptr);
}

void TdataModLogForm::Afficher() {
  LabelHint->hide();
  Grid->show();
  // The previous result is closed first, as Afficher runs again on each click and after each
  // deletion.
  cds_->Close();
  cds_->OpenSQL(LoggerTable::SelectSQL(PanelDates->GetSQLCondition(false), PanelHeures->GetSQLCondition(false)));
  model_->SetColumns({{QStringLiteral("DATE_HEURE"), QStringLiteral("Date Heure")},
                      {QStringLiteral("MSG"), QStringLiteral("Message")},
                      {QStringLiteral("LECTEUR"), QStringLiteral("Lecteur")},
                      {QStringLiteral("LOG_LEVEL"), QStringLiteral("Niveau de Log")},
                      {QStringLiteral("COMPUTER_NAME"), QStringLiteral("Nom du PC")},
                      {QStringLiteral("PROGRAMME"), QStringLiteral("Nom du programme")}});
  // The widths of the Windows screens, widened where this platform's font needs more.
  const QFontMetrics fm(Grid->font());
  // One width per column set above, in the same order: a column added there needs an entry here,
  // or the loop reads past the end. If the sample date measures 100 pixels, the first column gets
  // 112 instead of 88.
  const int widths[] = {std::max(88, fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12), 407, 57, 74, 100, 120};
  for (int c = 0; c < model_->columnCount(); ++c)
    Grid->setColumnWidth(c, std::max(widths[c], fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 16));
}

void TdataModLogForm::SupprimerTout() {
  // Every program's log of every workstation goes: the user types it out.
  if (!TFormValidSup::ConfirmerParOUI(
          QStringLiteral("Tous les messages du log de tous les postes vont être supprimés.\n\nTapez OUI pour confirmer."),
          QStringLiteral("Supprimer tout le log")))
    return;
  // Reached only after the confirmation; a refusal returns above with the table and the grid
  // unchanged.
  exec_->ExecSQL(LoggerTable::DeleteAllSQL());
  Afficher();
}

void TdataModLogForm::SupprimerAvant() {
  // The chosen day itself is kept: with 5 March, the row of 4 March at 23:59:59 goes and the one
  // of 5 March at 00:00:00 stays.
  exec_->ExecSQL(LoggerTable::DeleteBeforeSQL(toDateTime(DateSuppression->date())));
  Afficher();
}
