#pragma once
// TFramefraisIndiv: the products page of the individual's file. The rows,
// totals and save are TFraisIndiv's; the frame shows them and maps the
// user's gestures to it.
#include "finance/frais_indiv.h"
#include <QtWidgets/QFrame>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TGridZyl;
class TZylCurrencyEdit;
class TZyldateEdit;

class TFramefraisIndiv : public QFrame {
  Q_OBJECT

public:
  enum Colonne { ColActif, ColDate, ColDesignation, ColMontant, ColPaye, ColAides, ColSolde, ColOrigine, ColFLID, ColPMFID };

  explicit TFramefraisIndiv(QWidget* parent = nullptr);

  TGridZyl* FraisGrid;
  TZyldateEdit* DateDE;
  QComboBox* FraisLCB;
  TZylCurrencyEdit* MontantE;
  QCheckBox* CheckBoxActif;
  QLineEdit *EditTotalMontant, *EditTotalPaye, *EditTotalAides, *EditTotalSolde, *EditNoAffected,
      *EditAidesNotAffected;
  QPushButton* ButtonAidesProduit;
  QMenu* PopupMenu;
  bool EditionEnCours = false;

  void Charger(int individu);
  void ChargerIndividu(int individu, int regime, int division);
  void SetRegime(int regime);
  void SetDivision(int division);
  void Clear();
  void SetEdition(bool edition);
  // In the file's transaction, after its individual row; `individu` names
  // the individual just created when the frame had none.
  void Enregistrer(int individu = 0);

  TFraisIndiv& Produits() { return produits_; }
  int LigneCourante() const { return ligne_; }

  // The user's gestures, as the controls call them.
  void SelectionnerLigne(int ligne);
  void ChoisirProduit(int frais);
  void SaisirMontant(const QString& texte);
  // The amount typed, read once the edit is left and at the save: raises
  // TSaisieException "Montant invalide : <text>" for a text that is no amount.
  void LireMontant();
  void SaisirDate();
  void CocherActif(bool actif);
  void SupprimerProduit();
  // "Gérer aides": the aids of the individual's products, then the host
  // reloads the individual (OnAidesModifiees), or the frame itself alone.
  void GererAides();
  std::function<void()> OnAidesModifiees;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void chargerCatalogue();
  void montrer();
  void montrerLigne();
  TCatalogueFrais catalogue_;
  TFraisIndiv produits_;
  int ligne_ = 0;
  bool affichage_ = false;
  bool lectureMontant_ = false;
};
