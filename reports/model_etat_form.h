#pragma once
// TFApercuPeint: the painted preview the receipt and the account-access
// report still stand on until they move onto templates and the report form
// base (reports/framework/modele_etat_form.h); it goes with them. It is a preview of pages the form paints itself
// from its report variables, with zoom, print, PDF and close. Variables are
// kept as the templates read them (quoted text constants). A form given a
// dataset prints its rows as a list, page after page, each column as wide
// as its widest value (a value is never cut); the template is looked for
// and logged, not read.
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QDialog>

class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;
class QAction;
class DataSet;

class TFApercuPeint : public QDialog {
  Q_OBJECT
public:
  explicit TFApercuPeint(QWidget* parent = nullptr);
  ~TFApercuPeint() override;

  // Sets (or replaces) a variable: its value is a quoted text constant.
  void SetVariable(const QString& nom, const QString& valeur);
  bool VariableExiste(const QString& nom) const;
  // The variable's text, unquoted ("O'NEIL" for 'O''NEIL'); empty when missing.
  QString TexteVariable(const QString& nom) const;
  const QList<QPair<QString, QString>>& Variables() const { return variables_; }
  void ViderVariables() { variables_.clear(); }

  // The template the report names: looked for and logged.
  void SetModele(const QString& chemin);
  const QString& Modele() const { return modele_; }
  bool ModeleExiste() const { return modeleExiste_; }
  // The rows listed (not owned; nullptr: none) and the captions of their
  // columns by field name (a field without caption shows its name).
  void SetDataSet(DataSet* ds) { dataSet_ = ds; }
  DataSet* GetDataSet() const { return dataSet_; }
  void SetTitreColonne(const QString& champ, const QString& titre);

  // Paints the pages again in the preview.
  void Preparer();
  // Writes the pages to a PDF file; false when it cannot be written.
  bool ImprimerPdf(const QString& chemin);

  QPrintPreviewWidget* Apercu = nullptr;
  QToolBar* BarreOutils = nullptr;
  QAction *ActionZoomPlus = nullptr, *ActionZoomMoins = nullptr, *ActionPageEntiere = nullptr,
          *ActionImprimer = nullptr, *ActionPdf = nullptr, *ActionFermer = nullptr;

  // The pages the report takes on that page size.
  int NombrePages(QPainter& peintre, const QRectF& page);

protected:
  // One page: the form draws it in the page's rectangle (device pixels).
  // By default the dataset's list (its first page).
  virtual void PeindrePage(QPainter& peintre, const QRectF& page);
  // Page `numero` (from 0); by default the list's page, else PeindrePage.
  virtual void PeindrePageNumero(QPainter& peintre, const QRectF& page, int numero);

private:
  struct MiseEnPage;
  MiseEnPage miseEnPage(QPainter& peintre, const QRectF& page) const;
  void peindreListe(QPainter& peintre, const QRectF& page, int numero);
  void peindre(QPrinter* imprimante);
  void exporterPdf();

  QList<QPair<QString, QString>> variables_;
  QString modele_;
  bool modeleExiste_ = false;
  DataSet* dataSet_ = nullptr;
  QList<QPair<QString, QString>> titres_;
};
