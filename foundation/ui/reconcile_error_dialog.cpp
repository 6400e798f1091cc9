/*
 * Shows one refused row in a modal window and turns the checked radio button into a
 * ReconcileAction. Ask builds the form from the request, runs it and reads Action once exec has
 * returned. The constructor fills the grid a single time, matching the three value lists to the
 * field names by index. The radio buttons are the sole store of the choice, so SetAction and
 * Action both go through them, and the dialog result decides whether that choice counts.
 */
#include "foundation/ui/reconcile_error_dialog.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// A list shorter than the field names gives an empty cell, while a value that is there but null or
// invalid gives "<Null>", so the two cases stay distinct on screen. The upper bound alone is
// tested: i must not be negative.
QString shown(const QVariantList& values, int i) {
  if (i >= values.size()) return QString();
  const QVariant& v = values.at(i);
  return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("<Null>");
}

// Modify leaves the switch to share the final return, which also gives a value outside the
// enumeration a text.
QString kindText(UpdateKind kind) {
  switch (kind) {
    case UpdateKind::Insert: return QStringLiteral("Ajout");
    case UpdateKind::Delete: return QStringLiteral("Suppression");
    case UpdateKind::Modify: break;
  }
  return QStringLiteral("Modification");
}
}  // namespace

TReconcileErrorForm::TReconcileErrorForm(const ReconcileRequest& request, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TReconcileErrorForm"));
  setWindowTitle(QStringLiteral("Erreur de mise à jour"));
  setModal(true);

  auto* type = new QLabel(QStringLiteral("%1 refusée sur %2").arg(kindText(request.updateKind), request.tableName), this);
  LabelErreur = new QLabel(request.errorText, this);
  LabelErreur->setObjectName(QStringLiteral("LabelErreur"));
  // Plain text keeps a "<" or "&" in the database's message from being read as markup.
  LabelErreur->setTextFormat(Qt::PlainText);
  LabelErreur->setWordWrap(true);

  GrilleValeurs = new QTableWidget(int(request.fieldNames.size()), 4, this);
  GrilleValeurs->setObjectName(QStringLiteral("GrilleValeurs"));
  GrilleValeurs->setHorizontalHeaderLabels({QStringLiteral("Champ"), QStringLiteral("Valeur modifiée"),
                                            QStringLiteral("Valeur d'origine"), QStringLiteral("Valeur actuelle")});
  GrilleValeurs->verticalHeader()->hide();
  GrilleValeurs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int i = 0; i < request.fieldNames.size(); ++i) {
    GrilleValeurs->setItem(i, 0, new QTableWidgetItem(request.fieldNames.at(i)));
    GrilleValeurs->setItem(i, 1, new QTableWidgetItem(shown(request.newValues, i)));
    GrilleValeurs->setItem(i, 2, new QTableWidgetItem(shown(request.oldValues, i)));
    GrilleValeurs->setItem(i, 3, new QTableWidgetItem(shown(request.currentValues, i)));
  }
  GrilleValeurs->horizontalHeader()->setStretchLastSection(true);

  auto* actions = new QGroupBox(QStringLiteral("Action"), this);
  // The four buttons share one parent, which makes them exclusive: checking one unchecks the
  // others. SetAction relies on this, as it never unchecks anything.
  Ignorer = new QRadioButton(QStringLiteral("Ignorer (garder la modification pour plus tard)"), actions);
  Annuler = new QRadioButton(QStringLiteral("Annuler la modification"), actions);
  Corriger = new QRadioButton(QStringLiteral("Corriger (reprendre la saisie)"), actions);
  Abandonner = new QRadioButton(QStringLiteral("Abandonner toutes les mises à jour"), actions);
  Ignorer->setObjectName(QStringLiteral("Ignorer"));
  Annuler->setObjectName(QStringLiteral("Annuler"));
  Corriger->setObjectName(QStringLiteral("Corriger"));
  Abandonner->setObjectName(QStringLiteral("Abandonner"));
  auto* actionsLayout = new QVBoxLayout(actions);
  for (QRadioButton* b : {Ignorer, Annuler, Corriger, Abandonner}) actionsLayout->addWidget(b);
  // One button is checked from the start, so OK without a click gives Skip.
  Ignorer->setChecked(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(type);
  layout->addWidget(LabelErreur);
  layout->addWidget(GrilleValeurs, 1);
  layout->addWidget(actions);
  layout->addWidget(buttons);
  resize(640, 420);
}

ReconcileAction TReconcileErrorForm::Action() const {
  // Tested before the buttons, because a rejected window still has one checked. A form that has
  // not been closed yet also gives Abort, since its result is not Accepted.
  if (result() != QDialog::Accepted) return ReconcileAction::Abort;
  if (Annuler->isChecked()) return ReconcileAction::Cancel;
  if (Corriger->isChecked()) return ReconcileAction::Correct;
  if (Abandonner->isChecked()) return ReconcileAction::Abort;
  return ReconcileAction::Skip;
}

void TReconcileErrorForm::SetAction(ReconcileAction action) {
  switch (action) {
    case ReconcileAction::Cancel: Annuler->setChecked(true); break;
    case ReconcileAction::Correct: Corriger->setChecked(true); break;
    case ReconcileAction::Abort: Abandonner->setChecked(true); break;
    // Skip comes here, as does an action that has no button of its own.
    default: Ignorer->setChecked(true); break;
  }
}

ReconcileAction TReconcileErrorForm::Ask(const ReconcileRequest& request) {
  // activeWindow may be null; the form then simply has no parent.
  TReconcileErrorForm form(request, QApplication::activeWindow());
  form.exec();
  return form.Action();
}
