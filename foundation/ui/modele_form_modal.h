#pragma once
// The second base of modal dialogs, kept apart from TFormModale because
// dialogs name the one they derive from; it behaves the same way.
#include <QtWidgets/QDialog>

class TModeleFormModal : public QDialog {
  Q_OBJECT
public:
  explicit TModeleFormModal(QWidget* parent = nullptr);
  ~TModeleFormModal() override;

  void SetModalResult(int result) { done(result); }
  void AssurerCreation();

protected:
  // Once, before the first showing: applies the skin (see TFormModale).
  virtual void FormCreate();
  void showEvent(QShowEvent* event) override;
  void reject() override;

private:
  bool created_ = false;
};
