#pragma once
// TFSearchFinances: finds one movement of the central finances selection
// (TCDM2::FinancesCDS) by record number, receipt number, name, badge,
// drawer or period. The receipt, remittance-order and transfer forms open
// it from their search button; the menu's "Rechercher un mouvement" gives
// it the kind to search (property "TypeMouvement") and the movement found
// then opens in the window of its kind.
//
//   TFSearchFinances f;  if (f.Rechercher(&cdm2->FinancesCDS, "ID", true, 0) == ModalResult::mrOk) ...
#include "foundation/ui/form_modale.h"
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class DataSet;
class QLabel;
class QLineEdit;
class QPushButton;
class TFinancesSelection;
class TZyldateEdit;
class TZyldbGrid;

class TFSearchFinances : public TFormModale {
  Q_OBJECT
public:
  explicit TFSearchFinances(QWidget* parent = nullptr);
  ~TFSearchFinances() override;

  // The dataset whose rows are searched (the grid shows it).
  void SetDataSet(DataSet* dataSet);
  // Attaches the dataset and shows the form, modally with the flag (its
  // modal result; 0 otherwise).
  int Afficher(DataSet* dataSet, bool modal);
  // The record forms' entry: Afficher (the key and the last number are not used).
  int Rechercher(DataSet* dataSet, const QString& cle, bool modal, int inutilise);
  // Searches the movements of one kind on the finances selection and opens
  // the one chosen in its window; true when one was chosen.
  static bool RechercherMouvement(int typeEnreg);

  // The row chosen with "Valider" (0 until then) and the field searched.
  int IdChoisi = 0;
  QString ChampRecherche;
  bool Trouve = false;

  // "Valider", Enter and the grid's double click.
  void ValiderClick();
  // F5: the list again, unsorted, every kind, on its first row.
  void Recharger();
  // A column title: sorts on that column (again: the other way).
  void TitreClick(int colonne);
  void PeriodeClick();
  void DateSingleClick();
  void ButtonCurrentYearClick();

  TZyldbGrid* DBGrid1;
  QLineEdit *EditID, *EditRECU, *EditNOM_PRENOM, *EditBADGE, *EditTIRE;
  QPushButton *ButtonID, *ButtonRECU;
  TZyldateEdit* DateSingle;
  QPushButton* ButtonSingleDateRefresh;
  QWidget* DateBetweenPanel;
  TZyldateEdit *DateDebut, *DateFin;
  QPushButton *ButtonDateBetweenRefresh, *ButtonCurrentYear;
  QLabel *labelSearch, *LabelDate;
  QPushButton *Valider, *Annuler;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

private:
  TFinancesSelection* selection() const;
  QList<QLineEdit*> edits() const;
  void entrerEdit(QLineEdit* edit);
  void colorer(QLineEdit* active);
  void afficherPeriode();
  void oublierTris();
  void montrer();

  QPointer<DataSet> dataSet_;
  QStringList trisCrees_;
  bool montre_ = false;
};
