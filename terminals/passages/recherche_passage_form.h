#pragma once
// "Liste des passages": the passages of one day, searched on the column
// whose title was clicked; a passage opens the manual passage window. And
// the list of dates the manual passage window records in its multi-date
// mode.
#include "platform/base/date_time.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <functional>

class DataSet;
class DataSetModel;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

class TFRecherchePassage : public QDialog {
  Q_OBJECT
public:
  static constexpr int CouleurRecherche = 15793151;  // BGR, as the skin writes colours
  // `liste` and `ouvrir`: the central passage list and its opening on a day
  // (TCDM2) unless given.
  explicit TFRecherchePassage(QWidget* parent = nullptr, bool ouvrirFiche = true, DataSet* liste = nullptr,
                              std::function<void(DateTime)> ouvrir = {});
  ~TFRecherchePassage() override;

  QDateEdit* EditDatePassage;
  QPushButton* ButtonRafraichir;
  QLabel* LabelColonne;
  QLineEdit* Edit1;
  QTableView* Grille;
  QPushButton *ButtonValider, *ButtonAnnuler;

  // The day shown (a null date: today), before showing.
  void SetJour(const QDate& jour);
  void Rafraichir();
  // A title clicked: sorts on that column, which becomes the search column.
  void ChoisirColonne(int colonne);
  QString ColonneRecherche() const { return champRecherche_; }
  // The first row whose search column begins with the text, case-insensitive.
  void Rechercher(const QString& texte);
  // Opens the manual passage window on the current row and closes.
  void Ouvrir();
  // The current row's ID at closing (0: none).
  int IdChoisi() const { return idChoisi_; }
  DataSet* Liste() const { return liste_; }

protected:
  void showEvent(QShowEvent* event) override;
  void done(int resultat) override;

private:
  void peindreColonnes();
  int idCourant() const;
  DataSet* liste_;
  std::function<void(DateTime)> ouvrir_;
  DataSetModel* modele_;
  QString champRecherche_;
  int colonne_ = 0;
  int idChoisi_ = 0;
  bool ouvrirFiche_ = true;
};

class TFrameMultiDatePassage : public QFrame {
  Q_OBJECT
public:
  explicit TFrameMultiDatePassage(QWidget* parent = nullptr);

  QDateEdit* DateEdit;
  QPushButton *ButtonAdd, *ButtonDel;
  QListWidget* Grille;

  // Once each, kept in date order; the picker shows it.
  void AjouterDate(const QDate& date);
  // "+": the picker's date, then the picker moves to the next day.
  void ButtonAddClick();
  // "-": the current date.
  void ButtonDelClick();
  const QList<QDate>& Dates() const { return dates_; }
  void Vider();
  static QString Texte(const QDate& d);

private:
  void afficher(int courante);
  QList<QDate> dates_;
};
