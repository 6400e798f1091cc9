/*
 * Shows the rows of PARAMETERS in an editable grid, narrowed by four filter lists. Refresh turns
 * the chosen filters into SQL conditions and reads the rows into dataSDS_, where edits wait until
 * "Valider" applies them or "Annuler" drops them. Anything that reads the rows again at the user's
 * request first goes through keepPendingEdits, as a new reading would lose them. PrepareOpen turns
 * the same window into one for a single section, with the filters set by program and hidden.
 */
#include "foundation/ui/parameters_form.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Positions of the columns in the list given by setColumns. showColumns hides columns by these
// numbers, so the two orders must change together.
enum Column { ColSection, ColName, ColComputer, ColDesignation, ColType, ColContent };

TZylDatasetComboBox* makeCombo(QWidget* parent, const char* objectName, const QString& field, const QString& label) {
  auto* combo = new TZylDatasetComboBox(parent);
  combo->setObjectName(QLatin1String(objectName));
  combo->SetFieldname(field);
  combo->SetFieldLabel(label);
  combo->SetStringIdentifiers(true);
  combo->SetNoChoiceAllowed(true);
  combo->setMinimumWidth(150);
  return combo;
}
}  // namespace

TFParameters::TFParameters(QWidget* parent)
    : TFormModale(parent), dataSDS_(std::make_unique<TZylClientDataSet>()),
      scratch_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(QStringLiteral("FParameters"));
  setWindowTitle(QStringLiteral("Paramètres"));
  resize(920, 520);

  PanelFilter = new QWidget(this);
  PanelFilter->setObjectName(QStringLiteral("PanelFilter"));
  auto* filters = new QHBoxLayout(PanelFilter);
  filters->setContentsMargins(0, 0, 0, 0);
  ComboBoxSection = makeCombo(PanelFilter, "ComboBoxSection", QStringLiteral("SECTION"), QStringLiteral("Section"));
  ComboBoxName = makeCombo(PanelFilter, "ComboBoxName", QStringLiteral("NAME"), QStringLiteral("Nom"));
  ComboBoxComputer = makeCombo(PanelFilter, "ComboBoxComputer", QStringLiteral("COMPUTER"), QStringLiteral("Machine"));
  // The quotes belong to the SQL identifier. The grid names the same column TYPE without them,
  // because there it is a field of the dataset and not SQL text.
  ComboBoxType = makeCombo(PanelFilter, "ComboBoxType", QStringLiteral("\"TYPE\""), QStringLiteral("Type"));
  for (TZylDatasetComboBox* combo : {ComboBoxSection, ComboBoxName, ComboBoxComputer, ComboBoxType}) {
    filters->addWidget(new QLabel(combo->FieldLabel(), PanelFilter));
    filters->addWidget(combo, 1);
  }

  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setWordWrap(true);

  DBGrid = new TZyldbGrid(this);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));

  Valider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
  Annuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));
  ButtonDefaut = NamedPushButton(this, "ButtonDefaut", QStringLiteral("Defaut"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonDefaut);
  buttons->addStretch(1);
  buttons->addWidget(Valider);
  buttons->addWidget(Annuler);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelFilter);
  layout->addWidget(LabelMessage);
  layout->addWidget(DBGrid, 1);
  layout->addLayout(buttons);

  BindToGlobalConnection(*dataSDS_);
  BindToGlobalConnection(*scratch_);
  // A refused row is told to the user; the window then stays open with the edits.
  dataSDS_->SetShowReconcileErrors(true);
  DBGrid->SetDataSet(dataSDS_.get());
  setColumns(false);

  // The lists come first because Refresh builds its conditions from them. The signals are
  // connected only further down, so that filling the lists does not set off filterChanged.
  loadCombos();
  Refresh();
  EnsureParameters();

  for (TZylDatasetComboBox* combo : {ComboBoxSection, ComboBoxName, ComboBoxComputer, ComboBoxType})
    connect(combo, &QComboBox::currentIndexChanged, this, GuardedSlot([this, combo] { filterChanged(*combo); }));
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, GuardedSlot([this] { AnnulerClick(); }));
  connect(ButtonDefaut, &QPushButton::clicked, this, GuardedClick([this] { ButtonDefautClick(); }));
}

// Members are destroyed after this body but before the QWidget base deletes the child widgets, so
// without the explicit delete the grid would outlive its dataset. A child deleted here leaves its
// parent's list and is not deleted twice.
TFParameters::~TFParameters() {
  // The grid reads the dataset until it goes.
  delete DBGrid;
}

QString TFParameters::GetComputer(int kind) { return ParametersComputer(kind); }
QString TFParameters::GetModelstring() { return TParameters::GetModelstring(); }
QString TFParameters::GetGlobalstring() { return TParameters::GetGlobalstring(); }

void TFParameters::loadCombos() {
  const QList<QPair<TZylDatasetComboBox*, QString>> lists{{ComboBoxSection, QStringLiteral("SECTION")},
                                                          {ComboBoxName, QStringLiteral("NAME")},
                                                          {ComboBoxComputer, QStringLiteral("COMPUTER")},
                                                          {ComboBoxType, QStringLiteral("\"TYPE\"")}};
  for (const auto& [combo, column] : lists) {
    // The same column is read as ID and as DESIGNATION: the text shown in the list is also the
    // value the filter compares. One dataset serves the four lists in turn, so each list has to be
    // loaded before the dataset is closed.
    scratch_->OpenSQL(QStringLiteral("select distinct ") + column + QStringLiteral(" as ID, ") + column +
                      QStringLiteral(" as DESIGNATION  from PARAMETERS"));
    combo->LoadDataset(*scratch_);
    scratch_->Close();
  }
}

void TFParameters::setColumns(bool designationReadOnly) {
  DBGrid->SetColonnes({{QStringLiteral("SECTION"), QStringLiteral("Section"), 120},
                       {QStringLiteral("NAME"), QStringLiteral("Nom"), 120},
                       {QStringLiteral("COMPUTER"), QStringLiteral("Machine"), 70},
                       {QStringLiteral("DESIGNATION"), QStringLiteral("Désignation"), 300, designationReadOnly},
                       {QStringLiteral("TYPE"), QStringLiteral("Type"), 50},
                       {QStringLiteral("CONTENT"), QStringLiteral("Valeur"), 200}});
}

void TFParameters::showColumns() {
  // A column whose value is fixed by its filter says nothing.
  DBGrid->setColumnHidden(ColSection, ComboBoxSection->currentIndex() > 0);
  // Index 0 is the entry for no choice, so a filter fixes its column only above 0. Name and type
  // are also hidden, whatever their filters, once PrepareOpen has set the flag.
  DBGrid->setColumnHidden(ColName, nameAndTypeHidden_ || ComboBoxName->currentIndex() > 0);
  DBGrid->setColumnHidden(ColComputer, ComboBoxComputer->currentIndex() > 0);
  DBGrid->setColumnHidden(ColDesignation, false);
  DBGrid->setColumnHidden(ColType, nameAndTypeHidden_ || ComboBoxType->currentIndex() > 0);
  DBGrid->setColumnHidden(ColContent, false);
}

void TFParameters::Refresh() {
  QStringList conditions;
  // A list without a choice gives an empty condition and is left out; with no conditions at all,
  // the select is not narrowed by these filters.
  for (TZylDatasetComboBox* combo : {ComboBoxSection, ComboBoxName, ComboBoxComputer, ComboBoxType}) {
    const QString condition = combo->GetSQLCondition(false);
    if (!condition.isEmpty()) conditions << condition;
  }
  dataSDS_->OpenSQL(ParametersSelectSQL(conditions));
  dataSDS_->SetFilter(ParametersHidePassFilter());
  dataSDS_->SetFiltered(true);
  showColumns();
  // Remembers the filters that the rows on screen were read with, so that filterChanged can go
  // back to them.
  for (TZylDatasetComboBox* combo : {ComboBoxSection, ComboBoxName, ComboBoxComputer, ComboBoxType})
    shownIndex_[combo] = combo->currentIndex();
}

// Settles pending edits before the rows are read again. True means the caller may go on: nothing
// is open, nothing has changed, the user gave the edits up, or all of them were written. False
// means a row was refused and the edits are still in the dataset, so the caller must not call
// Refresh.
bool TFParameters::keepPendingEdits() {
  if (!dataSDS_->Active()) return true;
  // A row still being typed has to leave edit mode first, or the count below could miss it.
  dataSDS_->CheckBrowseMode();
  if (dataSDS_->ChangeCount() == 0) return true;
  // Reading the rows again drops what was typed: the user says what becomes of it.
  if (!DemandeOuiNon(QStringLiteral("Les modifications en cours ne sont pas enregistrées.\r\rLes enregistrer ?"), true)) {
    dataSDS_->CancelUpdates();
    return true;
  }
  // A refused row is told by the reconcile message; the rows stay with their edits.
  return dataSDS_->ApplyUpdates(0) == 0;
}

// The list already shows the new choice when this runs. If the edits cannot be settled, it is put
// back: going from entry 2 to entry 5 with a refused row returns to 2. Signals are blocked
// meanwhile, as the change back would otherwise call this method again and ask the question a
// second time.
void TFParameters::filterChanged(TZylDatasetComboBox& combo) {
  if (!keepPendingEdits()) {
    // The rows being typed stay shown, under the filter they were read with.
    const QSignalBlocker block(&combo);
    combo.setCurrentIndex(shownIndex_.value(&combo, 0));
    return;
  }
  Refresh();
}

void TFParameters::choose(TZylDatasetComboBox& combo, const QString& id) {
  // A section or computer without rows yet is still the one asked for: it
  // is offered, so that the window shows its (empty) rows, not every row.
  if (!combo.SelectID(id)) {
    combo.AjouterItem(id, id);
    combo.SelectID(id);
  }
}

void TFParameters::PrepareOpen(const QString& caption, const QString& section, int computerKind,
                               const QString& message, bool fallBack) {
  {
    // Setting the lists would fire filterChanged for each change and read the rows every time.
    // With the signals blocked, both filters are set first and Refresh is called once.
    const QSignalBlocker blockSection(ComboBoxSection), blockComputer(ComboBoxComputer);
    choose(*ComboBoxSection, section);
    setWindowTitle(caption);
    // Kind 0 leaves the computer filter as it is, so the section's rows are not narrowed to one
    // machine.
    if (computerKind != 0) choose(*ComboBoxComputer, GetComputer(computerKind));
    Refresh();
    if (fallBack) {
      // The count is tested before each step, so the first computer with rows wins. With none for
      // the computer asked for, the global rows are tried, then the model rows; if those are empty
      // too, the window stays on the model with an empty grid.
      for (const QString& computer : {GetGlobalstring(), GetModelstring()}) {
        if (dataSDS_->RecordCount() > 0) break;
        choose(*ComboBoxComputer, computer);
        Refresh();
      }
    }
  }
  // The lists are hidden but still in use: later calls to Refresh, such as the one after "Defaut",
  // take their conditions from them.
  PanelFilter->hide();
  LabelMessage->setText(message);
  // Set before showColumns, which reads it, and kept for the life of the window, so that each
  // later Refresh leaves name and type hidden.
  nameAndTypeHidden_ = true;
  setColumns(true);
  showColumns();
}

int TFParameters::OpenParameters(const QString& caption, const QString& section, int computerKind,
                                 const QString& message, bool fallBack) {
  TFParameters form;
  form.PrepareOpen(caption, section, computerKind, message, fallBack);
  return form.exec();
}

void TFParameters::ValiderClick() {
  // Every pending row goes in one unit; a refusal writes nothing and keeps
  // the window open, so that no edit is lost without the user knowing.
  if (dataSDS_->ApplyUpdates(0) > 0) return;
  SetModalResult(ModalResult::mrOk);
}

void TFParameters::AnnulerClick() {
  if (dataSDS_->Active()) {
    // Cancel drops the row still being typed, then CancelUpdates the changes already posted in the
    // dataset. Unlike a change of filter, this asks no question.
    dataSDS_->Cancel();
    dataSDS_->CancelUpdates();
  }
  SetModalResult(ModalResult::mrCancel);
}

void TFParameters::ButtonDefautClick() {
  // Edits are settled before the model values are copied. If a row is refused, nothing is copied
  // and the window stays as it was; otherwise the final Refresh reads the rows again under the
  // same filters.
  if (!keepPendingEdits()) return;
  EnsureParameters().CopyModelValues(*dataSDS_);
  Refresh();
}
