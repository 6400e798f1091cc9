#pragma once
// TFSauvegarde: the backup window (caption "Sauvegarde"): normal (the
// server's backup, zipped into a time-stamped "_data.gbz"), simple (an
// engine copy of the database zipped into a ".ZylZip") or complete (the four
// databases, the till's files and the workstation's settings in
// "VRKV2_DATA.zip"). The runs are TSauvegardeBase's; the window keeps the
// destination and the annex box per user and echoes its log
// ("Sauvegarde.log" in the install folder).
//
// The tools window sets the property ModeSimple before showing it: the
// simple mode then stays for the form's life.
#include "admin/sauvegarde.h"
#include "foundation/ui/form_modale.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TLogger;

class TFSauvegarde : public TFormModale {
  Q_OBJECT
  Q_PROPERTY(bool ModeSimple READ ModeSimple WRITE SetModeSimple)
public:
  explicit TFSauvegarde(QWidget* parent = nullptr);
  ~TFSauvegarde() override;
  // The backup's help page, which F1 opens.
  static constexpr int ContexteAide = 5;

  bool ModeSimple() const { return simple_; }
  void SetModeSimple(bool value) { simple_ = value; }

  QComboBox* ComboBoxPath;
  QCheckBox* CheckBoxSaveAll;
  QPushButton* Valider;
  QPushButton* Annuler;
  QPlainTextEdit* MemoLog;
  QWidget* PanelWait;
  QWidget* IdentP;
  DialoguesFichiers Dialogues;

  void AjouterLog(const QString& texte, bool date);
  // OK: the backup chosen; raises what the run raised.
  void ValiderClick();
  // 620×390 with the memo when the box is ticked (or in debug mode), else 510×150.
  void AppliquerTaille();

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

private:
  bool simple_ = false;
  bool memoAttache_ = false;
  bool montre_ = false;
  QString dernierDossier_;
  QString dossierBase_;
  TLogger* logger_ = nullptr;
};

// The system's file and folder pickers, for the backup and restore windows.
DialoguesFichiers DialoguesSysteme(QWidget* parent);
// The panel "IdentP" of both windows: the "Localisation" row (the combo
// "ComboBoxPath") over the box of the annex databases.
QWidget* PanneauLocalisation(QWidget* parent, const QString& texteAnnexes, const QString& nomAnnexes, QComboBox*& combo,
                             QCheckBox*& annexes);
