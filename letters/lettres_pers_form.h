#pragma once
// TFLettresPers2 "Gestion des lettres personnalisées": the editor of the
// letter models (table LETTRES through LettresDM()). A model is an RTF
// letter written in the rich-text editor, or a Word document edited in the
// desktop's word processor through the "word" page (TWordFrame). The editor
// shows the tokens in their Word form ("[PRENOM]") and stores them in their
// canonical form ("[PNOM]"); it offers the token tree, formulas between '#'
// tried out with the evaluator, selection criteria, a print preview and a
// help page. Opened modally by the menu's "Lettres personnalisées":
//
//   std::unique_ptr<TFLettresPers2> f(TFrmModele::CreateNonMDI<TFLettresPers2>(-1));
//   f->ShowModal();
#include "app/data/modele_form.h"
#include <QtCore/QPointer>
#include <functional>
#include <optional>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QTextCharFormat;
class QButtonGroup;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTextBrowser;
class QTextEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TDBEdit;
class TLettresDM;
class TNavFrame;
class TRegleLettre;
class TWordFrame;

class TFLettresPers2 : public TFrmModele {
  Q_OBJECT
public:
  explicit TFLettresPers2(const Creation& creation);
  ~TFLettresPers2() override;

  TNavFrame* NavFrame1 = nullptr;
  QTextEdit* RichEditTmp = nullptr;  // hidden scratch buffer
  QMenuBar* MainMenu1 = nullptr;
  QMenu* MenuFichier = nullptr;
  QMenu* MenuEdition = nullptr;
  QMenu* MenuAide = nullptr;
  QMenu* PopupMenuConvertir = nullptr;
  QAction* FileNewItem = nullptr;
  QAction* FileOpenItem = nullptr;
  QAction* FileSaveItem = nullptr;
  QAction* FileSaveAsItem = nullptr;
  QAction* FilePrintItem = nullptr;
  QAction* FileExitItem = nullptr;
  QAction* EditUndoItem = nullptr;
  QAction* EditCutItem = nullptr;
  QAction* EditCopyItem = nullptr;
  QAction* EditPasteItem = nullptr;
  QAction* EditFontItem = nullptr;
  QAction* ConvertirRtfWordItem = nullptr;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabModele = nullptr;
  QWidget* TabApercu = nullptr;
  QWidget* TabAide = nullptr;
  // Parameters panel.
  QWidget* PanelParametres = nullptr;
  TDBEdit* DBEditDesignation = nullptr;
  QGroupBox* RadioGroupIsWord = nullptr;
  QButtonGroup* BoutonsIsWord = nullptr;
  QRadioButton* RadioRtf = nullptr;
  QRadioButton* RadioWord = nullptr;
  QLabel* LabelConvertir = nullptr;
  QPushButton* ButtonRTFToWord = nullptr;
  QPushButton* Buttonhelp = nullptr;
  // Right side.
  QGroupBox* GroupCriteres = nullptr;
  QTextEdit* RichEditCriteres = nullptr;
  QWidget* PanelCriteresOperateurs = nullptr;
  QTreeWidget* TreeViewTokens = nullptr;
  QWidget* PanelFormuleOperateurs = nullptr;
  // Centre.
  QStackedWidget* PagesModele = nullptr;
  QWidget* PageRtf = nullptr;
  QWidget* PageWord = nullptr;
  QToolBar* ToolBar = nullptr;
  QToolBar* ToolBarPolice = nullptr;
  QAction* OpenButton = nullptr;
  QAction* SaveButton = nullptr;
  QAction* PrintButton = nullptr;
  QAction* UndoButton = nullptr;
  QAction* CutButton = nullptr;
  QAction* CopyButton = nullptr;
  QAction* PasteButton = nullptr;
  QSpinBox* FontSize = nullptr;
  QAction* BoldButton = nullptr;
  QAction* ItalicButton = nullptr;
  QAction* UnderlineButton = nullptr;
  QAction* LeftAlign = nullptr;
  QAction* CenterAlign = nullptr;
  QAction* RightAlign = nullptr;
  QAction* BulletsButton = nullptr;
  QAction* ColorButton = nullptr;
  QFontComboBox* FontName = nullptr;
  QPushButton* FormuleOpenButton = nullptr;
  TRegleLettre* Ruler = nullptr;
  QTextEdit* Editor = nullptr;
  QWidget* PanelFormule = nullptr;
  QTextEdit* EditFormule = nullptr;
  QPushButton* FormuleInsertButton = nullptr;
  QPushButton* FormuleCheckButton = nullptr;
  QPushButton* FormuleCloseButton = nullptr;
  QPushButton* FormuleHlpButton = nullptr;
  QLabel* PanelHintWord = nullptr;
  TWordFrame* WordFrame1 = nullptr;
  // Other tabs.
  QPrintPreviewWidget* RichPreview = nullptr;
  QTextBrowser* WebBrowser1 = nullptr;
  QPlainTextEdit* MemoAide = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};

  // ------------------------------------------------------------ state
  int IdAffiche = -1;
  // The letter (RTF) and the criteria as the record shown put them in the
  // editors (display form); none for a new record. A save that finds them
  // so keeps the stored ones.
  std::optional<QByteArray> LettreAffichee;
  std::optional<QString> CriteresAffiches;
  QPointer<QTextEdit> Cible;  // the editor or the criteria edit that last had the focus
  bool CibleEditeur = true;
  bool EnValidation = false;
  bool MajBarreOutils = false;
  QString NomFichier;  // the caption's file name

  // ------------------------------------------------------------ handlers
  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  void MasterCDSChange(DataSet& dataSet) override;
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1SupprimerClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void LettresDSDataChange();
  void TreeViewTokensDblClick(QTreeWidgetItem* item);
  void OnEnterEditor();
  void OnEnterCriteres();
  void EditorSelectionChange();
  void SelectionChange(QTextEdit* edit);
  void PageControl1Change(int index);
  void FormuleOpenButtonClick();
  void FormuleInsertButtonClick();
  void FormuleCheckButtonClick();
  void FormuleCloseButtonClick();
  void FormuleHlpButtonClick();
  void FormuleOperatorButtonAddClick(const QString& operateur);
  void CriteresOperatorButton1Click(const QString& operateur);
  void RadioGroupIsWordClick();
  void ButtonhelpClick();
  void ButtonRTFToWordClick();
  void WordFrame1ButtonModifierDocClick();
  void WordFrame1ButtonSaveWordFileClick();
  void WordFrame1ButtonDeleteDocClick();
  // Text editing.
  void FileNew();
  void FileOpen();
  void FileSave();
  void FileSaveAs();
  void FilePrint();
  // A file dropped on the window or chosen in the open dialog.
  void OuvrirFichierTexte(const QString& fichier, bool lectureSeule = false);
  // "Enregistrer les modifications dans %s?": false when cancelled.
  bool EnregistrerSiModifie();
  void EcrireFichier(const QString& fichier);

  // The edit mode rules: editors, tree, tool bar, ruler, operators.
  void SetModeEdition(bool edition);
  bool ModeEdition() const { return modeEdition_; }
  // Shows the model of the list's current row when its id changed.
  void AfficherModele(bool forcer = false);
  // The tree of the tokens, with the quarter nodes of the database.
  void ConstruireArbre();
  QTreeWidgetItem* ElementArbre(const QString& chemin) const;
  // The page follows the model's kind (1 = "word").
  void SuivreGenreModele();
  void MajCaption();
  void MajStatut();

  // Dialogs of the text editing (tests give their own).
  static std::function<QString(QWidget*, const QString& filtre, bool& lectureSeule)> DemanderFichierOuvrir;
  static std::function<QString(QWidget*, const QString& filtre)> DemanderFichierEnregistrer;
  static std::function<bool(QPrinter&)> DemanderImpression;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  TLettresDM& lettres() const;
  // The constructor's steps: the menus, the pages, the status bar, then the wiring.
  void construireMenus(QVBoxLayout* racine);
  void construireNavigateur(QVBoxLayout* racine);
  void construirePageModele();
  void construireParametres();
  void construirePageRtf();
  void construirePageWord();
  QWidget* construireColonneDroite();
  void construirePageApercu();
  void construirePageAide();
  void construireBarreEtat(QVBoxLayout* racine);
  void brancher();
  void construireBarreOutils(QWidget* parent);
  void appliquerFormat(const std::function<void(QTextCharFormat&)>& change);
  void majBarreOutils();
  void majActionsEdition();
  QString nomWordDeLaSelection(QTextEdit* edit) const;
  bool modeEdition_ = false;
  bool construit_ = false;
};

// Registers "TFLettresPers2" (the menu's "Lettres personnalisées").
void EnregistrerLettresPers();
