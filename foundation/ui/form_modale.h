#pragma once
// Base of the program's modal dialogs: skinned as "FormEnfant" with all its
// controls, results in ModalResult numbers (Escape and the close box give
// mrCancel).
//
//   class TFormOptions : public TFormModale {
//   public:
//     TFormOptions() { …build the controls…  connect(Valider, …, [this] { SetModalResult(ModalResult::mrOk); }); }
//   protected:
//     void FormCreate() override { TFormModale::FormCreate(); …what needs every control… }
//   };
//   TFormOptions form;  if (form.exec() == ModalResult::mrOk) …
#include <QtWidgets/QDialog>

class TFormModale : public QDialog {
  Q_OBJECT
public:
  explicit TFormModale(QWidget* parent = nullptr);
  ~TFormModale() override;

  // Closes a modal showing with that result (exec() returns it).
  void SetModalResult(int result) { done(result); }
  // Runs FormCreate now unless it already ran.
  void AssurerCreation();

protected:
  // Once, when the form is first shown or AssurerCreation is called, after
  // the derived constructor built every control: applies the skin.
  virtual void FormCreate();
  void showEvent(QShowEvent* event) override;
  void reject() override;

private:
  bool created_ = false;
};

// The skin of a modal dialog: "FormEnfant" on the window, then its controls.
void AppliquerSkinFormModale(QWidget* form);
