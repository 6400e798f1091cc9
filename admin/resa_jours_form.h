#pragma once
// TResaJoursForm ("Réservation"): the day-correspondence planning of meal
// reservations (rules: TResaJoursDM). One grid row per reserved weekday
// from row 2 (row 0 the titles, row 1 "(facultatif)" over the optional
// columns); the controls under the grid edit the current row, each tied to
// its column by its tag. "Valider" stores the grid in one transaction,
// "Annuler" reads it again, "Fermer" closes without saving, "->" puts the
// default planning in the grid.
#include "admin/resa_jours.h"
#include "foundation/ui/modele_form_modal.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TGridZyl;
class TZylMaskEdit;

class TResaJoursForm : public TModeleFormModal {
  Q_OBJECT
public:
  explicit TResaJoursForm(QWidget* parent = nullptr, QObject* connection = nullptr);
  ~TResaJoursForm() override;

  enum Colonne { ColJour, ColDebutJour, ColDebutHeure, ColFinJour, ColFinHeure, ColPrestation, ColLecteur };
  static constexpr int PremiereLigne = 2;

  TGridZyl* Grille;
  QComboBox* ComboJour;
  QComboBox* ComboDebutJour;
  TZylMaskEdit* EditDebutHeure;
  QComboBox* ComboFinJour;
  TZylMaskEdit* EditFinHeure;
  QComboBox* ComboPrestation;
  QComboBox* ComboLecteur;
  QLabel* LabelNote;
  QPushButton* Valider;
  QPushButton* Annuler;
  QPushButton* Fermer;
  QPushButton* ButtonDefaut;
  QCheckBox* CheckMercredi;
  QPushButton* ButtonAide;

  // The grid from the database (`relire`) or from the rows in hand.
  void ChargerPlanning(bool relire);
  // Stores the grid; closes with OK when stored, else the message shows
  // and the dialog stays open.
  void EnregistrerPlanning();
  // After the question, the default planning in the grid (stored by "Valider").
  void ConfigurationParDefaut(bool avecMercredi);
  // The grid's data rows.
  QList<TLignePlanning> LignesGrille() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ligneChoisie(int ligne);
  void ecrireCellule(int colonne, const QString& texte);
  void remplirGrille(const QList<TLignePlanning>& lignes);

  TResaJoursDM dm_;
  QList<TLignePlanning> lignes_;
  bool affichage_ = false;
};
