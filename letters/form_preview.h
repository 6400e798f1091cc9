#pragma once
// The letter preview "Résultat": one merged letter, as text (page "RTF") or
// as a document (page "Word"), and the user's print and mail choices for it
// (letters/choix_apercu.h). The merge engine reaches it through
// VisualiserRTF/VisualiserWord, which InstallerApercuCourrier() points here.
//
// TWordContainer shows a letter's document as PDF: a PDF file as it is, a
// word document (".docx", ".doc", ".rtf"…) converted first by the document
// converter (letters/convertisseur_documents.h) into the user's cache folder.
#include "foundation/ui/form_modale.h"
#include "letters/choix_apercu.h"
#include <QtWidgets/QWidget>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTextEdit;
class QTimer;

enum class TWordPageFit { pfNone, pfFullPage, pfBestFit };

class TWordContainer : public QWidget {
  Q_OBJECT
public:
  explicit TWordContainer(QWidget* parent = nullptr);
  ~TWordContainer() override;

  // Loads the file (a word document converted to PDF); false when it
  // cannot be read or converted.
  bool ChargerDocument(const QString& fichier);
  const QString& CurrentDocFile() const { return currentDocFile_; }
  // Loads the file; a failure shows "Error loading " + the name (not for an
  // empty name) and leaves no current file.
  void SetCurrentDocFile(const QString& fichier);
  TWordPageFit PageFit() const { return pageFit_; }
  void SetPageFit(TWordPageFit fit);
  int Zoom() const { return zoom_; }
  void SetZoom(int pourcent);
  // Kept for the callers; a PDF view has no print command to hide.
  bool DisablePrint = true;
  bool CollateCopies = false;

  QPdfDocument* Document() const { return document_; }
  QPdfView* Vue() const { return vue_; }

private:
  QPdfDocument* document_;
  QPdfView* vue_;
  QString currentDocFile_;
  TWordPageFit pageFit_ = TWordPageFit::pfNone;
  int zoom_ = 100;
};

class TFormPreview : public TFormModale {
  Q_OBJECT
public:
  explicit TFormPreview(int mail, int impression, QWidget* parent = nullptr);
  ~TFormPreview() override;

  // Shows the letter's lines; closed with OK, gives the choices back.
  static void VisualiserRTF(const QStringList& lignes, const QString& caption, int& mail, int& impression,
                            bool& continuer, const QString& compte);
  // Shows the letter's file; without one, the panel telling that the letter
  // is open in its application.
  static void VisualiserWord(const QString& fichier, const QString& caption, int& mail, int& impression,
                             bool& continuer, const QString& compte);

  QStackedWidget* Notebook = nullptr;
  QWidget* PageRTF = nullptr;
  QWidget* PageWord = nullptr;
  QTextEdit* editor = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  TWordContainer* WordContainer1 = nullptr;
  QFrame* PanelShowWordFile = nullptr;
  QFrame* PanelBas = nullptr;
  QGroupBox* RadioGroupPrint = nullptr;
  QGroupBox* RadioGroupMail = nullptr;
  QButtonGroup* BoutonsPrint = nullptr;
  QButtonGroup* BoutonsMail = nullptr;
  QCheckBox* CheckBoxCancelGlimpse = nullptr;
  QLabel* LabelCount = nullptr;
  QPushButton* ButtonValider = nullptr;
  QTimer* TimerValider = nullptr;

  TChoixApercu& Choix() { return choix_; }
  void MontrerRTF(const QStringList& lignes);
  void MontrerWord(const QString& fichier);

protected:
  void FormCreate() override;

private:
  void preparerWord();
  TChoixApercu choix_;
  QString fichierWord_;
};

// Points the merge engine's preview at this dialog (letters' registration).
void InstallerApercuCourrier();
