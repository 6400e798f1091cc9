#pragma once
// "Liste des codes BIC": the editor of the BIC table, with its searches,
// the entry of one row, the guardians' BIC of a branch, the duplicate and
// guardian lists, and import and export of a text file. The rules are
// TBICCodeBanque's; this window maps its controls to them.
//
//   TBICCodeBanqueForm f;  f.exec();   // pending changes applied on closing
#include "banking/bic_code_banque.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class DataSetModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTextEdit;
class QVBoxLayout;
class QWidget;
class TFrameHelpBIC;
class TZylIBANEdit;

class TBICCodeBanqueForm : public TFormModale {
  Q_OBJECT
public:
  explicit TBICCodeBanqueForm(QWidget* parent = nullptr);
  ~TBICCodeBanqueForm() override;

  TBICCodeBanque& Table() { return *table_; }
  // The workstation setting of the IBAN calculator page (Banque/UrlCalculIBAN).
  static QString UrlCalculIBAN();

  void Chercher(QLineEdit* source);
  void ButtonAdd2Click();
  void ButtonChangeBICClick();
  void ButtonDeleteClick();
  void editIBANExit();
  void ButtonValideChangeBICClick();
  void FermerSaisie();
  void AfficherListe(const TListeBIC& liste);
  void ImporterUnFichier();
  void ButtonImportClick();
  void FermerImport();
  void ExporterVersUnFichier();
  bool ModeAjout() const { return ajout_; }

  QTableView* RxDBGrid1 = nullptr;
  DataSetModel* model_ = nullptr;
  QLineEdit* EditSelectBIC = nullptr;
  QLineEdit* EditSelectCodeBanque = nullptr;
  QLineEdit* EditSelectCodeGuichet = nullptr;
  QPushButton* ButtonAdd2 = nullptr;
  QPushButton* ButtonChangeBIC = nullptr;
  QPushButton* ButtonDelete = nullptr;
  QStackedWidget* Pages = nullptr;
  QWidget* PanelTable = nullptr;
  QWidget* GroupBoxchangeBIC = nullptr;
  QLabel* labelBICModif = nullptr;
  QLineEdit* editCodeBanque = nullptr;
  QLineEdit* editCodeGuichet = nullptr;
  QLineEdit* editBIC = nullptr;
  TZylIBANEdit* editIBAN = nullptr;
  QPushButton* ButtonCheckIBAN = nullptr;
  QPushButton* ButtonValideChangeBIC = nullptr;
  QPushButton* ButtonCancelChangeBIC = nullptr;
  QPushButton* ButtonValider = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonDoublons = nullptr;
  QPushButton* ButtonSameBIC = nullptr;
  QPushButton* ButtonBICSelected = nullptr;
  QPushButton* ButtonAllBIC = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* LabelSiteIBAN = nullptr;
  QWidget* GroupBoxImport = nullptr;
  QPushButton* ButtonImport = nullptr;
  QPushButton* ButtonCloseImport = nullptr;
  QTextEdit* RichEditImportHelp = nullptr;
  QPlainTextEdit* MemoImportErreur = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  TFrameHelpBIC* FrameHelpBIC1 = nullptr;

  void done(int result) override;

private:
  void construireMenus();
  void construireTable();
  QVBoxLayout* colonneDroite();
  void construireSaisie();
  void construireImport();
  void relier();

  std::unique_ptr<TBICCodeBanque> table_;
  QAction* majMenu_ = nullptr;
  QAction* importer_ = nullptr;
  QAction* exporter_ = nullptr;
  QAction* majLigne_ = nullptr;
  QAction* listeBIC_ = nullptr;
  QAction* listeGuichet_ = nullptr;
  bool ajout_ = false;
};
