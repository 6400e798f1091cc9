/*
 * Lets the user pick one value in a combo, from a dataset or from a list of texts, in a small
 * modal window. Each static function builds the form on the stack, sets its texts, fills the
 * combo, applies the preselection, then runs exec() and turns the selection into its result. OK is
 * the only button; closing in another way counts as no choice.
 */
#include "foundation/ui/select_one_value_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/zyl_combo_box.h"
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFSelectOneValue::TFSelectOneValue(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FSelectOneValue"));
  setWindowTitle(QStringLiteral("Sélection"));
  // Without a frame the window has no border of its own: the grey background showing through the
  // 4-pixel margin around the blue panel draws one.
  setWindowFlag(Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(124, 124, 124));
  setPalette(grey);
  resize(453, 176);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette blue = Panel1->palette();
  blue.setColor(QPalette::Window, QColor(98, 138, 213));
  blue.setColor(QPalette::WindowText, Qt::white);
  Panel1->setPalette(blue);
  LabelMsg = new QLabel(QStringLiteral("Sélectionner une valeur"), Panel1);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setAlignment(Qt::AlignCenter);
  QFont bold = LabelMsg->font();
  bold.setBold(true);
  LabelMsg->setFont(bold);
  LabelFieldLabel = new QLabel(QStringLiteral("Champ"), Panel1);
  LabelFieldLabel->setObjectName(QStringLiteral("LabelFieldLabel"));
  combo = new TZylDatasetComboBox(Panel1);
  combo->setObjectName(QStringLiteral("combo"));
  Valider = new QPushButton(QStringLiteral("OK"), Panel1);
  Valider->setObjectName(QStringLiteral("Valider"));
  Valider->setDefault(true);

  auto* grid = new QGridLayout(Panel1);
  grid->addWidget(LabelMsg, 0, 0, 1, 2);
  grid->addWidget(LabelFieldLabel, 1, 0);
  grid->addWidget(combo, 1, 1);
  grid->addWidget(Valider, 2, 1, Qt::AlignRight);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(Panel1);

  connect(Valider, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

TFSelectOneValue::~TFSelectOneValue() = default;

// An empty message keeps the constructor's "Sélectionner une valeur".
void TFSelectOneValue::preparer(const QString& fieldLabel, const QString& message) {
  LabelFieldLabel->setText(fieldLabel);
  if (!message.isEmpty()) LabelMsg->setText(message);
}

std::optional<int> TFSelectOneValue::SelectValueDataset(DataSet& dataset, const QString& fieldLabel,
                                                        const QString& message, int preselection) {
  TFSelectOneValue form;
  form.preparer(fieldLabel, message);
  form.combo->LoadDataset(dataset);
  // 0 stands for no preselection, so a row with identifier 0 cannot be preselected. An identifier
  // SelectID does not find also leaves the combo empty, rather than proposing an unrelated row.
  if (preselection == 0 || !form.combo->SelectID(QString::number(preselection))) form.combo->setCurrentIndex(-1);
  if (form.exec() != ModalResult::mrOk) return std::nullopt;
  const int id = form.combo->GetSelectedIntID();
  // OK with nothing selected gives -1 here, which becomes nullopt as a cancel does.
  return id == -1 ? std::nullopt : std::optional<int>(id);
}

int TFSelectOneValue::SelectValueList(const QStringList& items, const QString& fieldLabel, const QString& message,
                                      int preselection) {
  TFSelectOneValue form;
  form.preparer(fieldLabel, message);
  // The position doubles as the item's identifier; the result is read back as an index.
  for (int i = 0; i < items.size(); ++i) form.combo->AjouterItem(QString::number(i), items[i]);
  // Set even when there is no preselection, because a Qt combo selects its first item once filled.
  // With three items, 0 to 2 are accepted; 3 or -1 selects nothing.
  form.combo->setCurrentIndex(preselection >= 0 && preselection < items.size() ? preselection : -1);
  if (form.exec() != ModalResult::mrOk) return -1;
  return form.combo->currentIndex();
}
