#pragma once
// The base of the report forms, in its least form until the report
// framework brings the templates: a preview of pages the form paints itself
// from its report variables, with zoom, print, PDF and close. Variables are
// kept as the templates read them (quoted text constants).
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QDialog>

class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;
class QAction;

class TFModelEtat : public QDialog {
  Q_OBJECT
public:
  explicit TFModelEtat(QWidget* parent = nullptr);
  ~TFModelEtat() override;

  // Sets (or replaces) a variable: its value is a quoted text constant.
  void SetVariable(const QString& nom, const QString& valeur);
  bool VariableExiste(const QString& nom) const;
  // The variable's text, unquoted ("O'NEIL" for 'O''NEIL'); empty when missing.
  QString TexteVariable(const QString& nom) const;
  const QList<QPair<QString, QString>>& Variables() const { return variables_; }
  void ViderVariables() { variables_.clear(); }

  // Paints the pages again in the preview.
  void Preparer();
  // Writes the pages to a PDF file; false when it cannot be written.
  bool ImprimerPdf(const QString& chemin);

  QPrintPreviewWidget* Apercu = nullptr;
  QToolBar* BarreOutils = nullptr;
  QAction *ActionZoomPlus = nullptr, *ActionZoomMoins = nullptr, *ActionPageEntiere = nullptr,
          *ActionImprimer = nullptr, *ActionPdf = nullptr, *ActionFermer = nullptr;

protected:
  // One page: the form draws it in the page's rectangle (device pixels).
  virtual void PeindrePage(QPainter& peintre, const QRectF& page) = 0;

private:
  void peindre(QPrinter* imprimante);
  void exporterPdf();

  QList<QPair<QString, QString>> variables_;
};
