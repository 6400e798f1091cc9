#pragma once
// "Lecteur de secours": the catch-up import of a passage file, in the mode
// its menu entry gives (the "Source" property: 2 backup reader, 3 pocket
// terminal or tablet, 4 hand reader, 6 another client's export). The rules
// are TImportPassages's; the window gives the file, the service
// confirmation, the prestation chooser, and shows, saves and prints the
// report.
#include "app/session/droits_actions.h"
#include "foundation/ui/form_modale.h"
#include "terminals/passages/jeux_decision.h"
#include "terminals/passages/import_passages.h"
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTextEdit;
class TFrameHelp;
class TZylClientDataSet;

class TFRattrapageStylo : public TFormModale {
  Q_OBJECT
public:
  // Without datasets in `contexte`, the program's scratch datasets and
  // balances engine are used.
  explicit TFRattrapageStylo(QWidget* parent = nullptr, TContexteImport contexte = {});
  ~TFRattrapageStylo() override;

  // The mode (2, 3, 4 or 6) and its layout; the "Source" property when shown.
  void SetMode(int mode);
  int Mode() const { return mode_; }
  // Mode 3: 0 PDA, 1 Android (registry value "android_ou_pda").
  int TypeTablette() const { return typeTablette_; }

  QLabel* LabelFichier;
  QLineEdit* EditFichier;
  QPushButton* ButtonParcourir;
  QPushButton* ButtonTouchPanelFolder;
  QCheckBox* CheckBoxSelectService;
  QPushButton* ButtonImport;
  QPushButton* ButtonAndroid_ou_pda;
  QPushButton* ButtonTestADB;
  QProgressBar* ProgressBar;
  QTextEdit* LogMemo;
  QPushButton* ButtonSauve;
  QPushButton* ButtonPrint;
  QPushButton* ButtonFermer;
  TFrameHelp* FrameHelp;

  void ImportClick();
  void Android_ou_pdaClick();
  void TestADBClick();
  void TouchPanelFolderClick();
  void ParcourirClick();
  // The report as RTF (".rtf") or text, asking before replacing a file.
  void SauveClick();
  void Sauver(const QString& chemin);
  void PrintClick();
  // The report under its title on the printer.
  void Imprimer(QPrinter& printer);

protected:
  void FormCreate() override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void disposer();
  // The right of the entry that opened the window: the Handkey entry's
  // (domain 3, change: its menu is the file's), the import function's for
  // the others.
  bool importAccorde() const;
  // The Handkey entry's catch-up is named to the data layer as a change of the individuals' files.
  void exigerDroitImport(std::optional<ActionEnCours>& action) const;
  void choisirTablette(bool toujours);
  std::unique_ptr<TJeuxDecision> jeux_;
  TContexteImport contexte_;
  int mode_ = 2;
  int typeTablette_ = 1;
  QString filtre_;
  bool modeLu_ = false;
};
