#pragma once
// The window that asks what to do with a row the database refused while a
// dataset's changes were applied: the error, the row's values (as edited, as
// read, as they are now) and the action.
#include "platform/base/user_interaction.h"
#include <QtWidgets/QDialog>

class QRadioButton;
class QTableWidget;
class QLabel;

class TReconcileErrorForm : public QDialog {
  Q_OBJECT
public:
  explicit TReconcileErrorForm(const ReconcileRequest& request, QWidget* parent = nullptr);

  // The chosen action; closing the window without OK stops the whole apply.
  ReconcileAction Action() const;
  void SetAction(ReconcileAction action);

  // Shows the window modally and returns the action.
  static ReconcileAction Ask(const ReconcileRequest& request);

  QLabel* LabelErreur;
  QTableWidget* GrilleValeurs;
  QRadioButton* Ignorer;
  QRadioButton* Annuler;
  QRadioButton* Corriger;
  QRadioButton* Abandonner;
};
