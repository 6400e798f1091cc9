#pragma once
// The memo window: help texts, plain lists and text files, with the means
// to save them. Each entry creates the window, shows it modally and frees it.
#include <QtWidgets/QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TFMemoInfo : public QDialog {
  Q_OBJECT
public:
  // Result codes of the window.
  enum { Ferme = 0, Annule = 1, Enregistre = 2 };

  explicit TFMemoInfo(QWidget* parent = nullptr);

  static int ShowMemoInfoLines(const QStringList& lines, const QString& message);
  // With no title the top panel is collapsed; an empty caption keeps the window's.
  static int ShowMemoInfoCaption(const QString& text, const QString& title, const QString& caption);
  static int ShowMemoInfo(const QString& text, const QString& title);
  // The file's text; "Enregistrer dans un fichier" writes it back there.
  static int ShowMemoInfoFile(const QString& fileName, const QString& title);

  void SetMessage(const QString& message);
  void SetTitre(const QString& title);
  // Raises Error when the file cannot be read.
  void LoadFile(const QString& fileName);
  int Resultat() const { return resultat_; }
  const QString& FileName() const { return fileName_; }

  QWidget* PanelHaut = nullptr;
  QLabel* LabelMessage = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QPlainTextEdit* MemoInfos = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Annuler = nullptr;
  QPushButton* ButtonSavetoFile = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void enregistrer();

  QString fileName_;
  bool utf8_ = false;
  int resultat_ = Ferme;
};
