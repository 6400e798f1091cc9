#pragma once
// TFraisFrame: the products page of the division and regime editors. The
// rows and their save are TFraisGrille's; the frame shows them and maps the
// edits to it.
#include "finance/frais_grille.h"
#include <QtWidgets/QFrame>

class DataSet;
class QComboBox;
class TGridZyl;
class TZylClientDataSet;
class TZylCurrencyEdit;
class TZyldateEdit;

class TFraisFrame : public QFrame {
  Q_OBJECT

public:
  explicit TFraisFrame(QWidget* parent = nullptr);

  TGridZyl* FraisGrid;
  TZyldateEdit* DateDE;
  QComboBox* FraisLCB;
  TZylCurrencyEdit* MontantE;
  bool EditionEnCours = false;

  // The catalogue is read again at each load (TCDM2.FraisCDS's query).
  void Load(DataSet& liens);
  void Clear();
  void Verifier();
  void Enregistrer(TZylClientDataSet& liens, int regroupement, int valeur);
  void SupprimerFraisLien(int regroupement, int valeur);
  void SetEdition(bool edition);

  const QStringList& FraisSupprimes() const { return grille_.FraisSupprimes(); }
  TFraisGrille& Grille() { return grille_; }
  TCatalogueFrais& Catalogue() { return catalogue_; }

  // The user's gestures, as the controls call them.
  void SelectionnerLigne(int ligne);
  void ChoisirProduit(int frais);
  void SaisirMontant(const QString& texte);
  // The amount typed, read once the edit is left and before the save:
  // raises TSaisieException "Montant invalide : <text>" for a text that is
  // no amount.
  void LireMontant();
  void SaisirDate();
  void SupprimerLigne();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int ligne() const;
  void chargerCatalogue();
  void montrerGrille();
  void montrerLigne();
  TCatalogueFrais catalogue_;
  TFraisGrille grille_;
  bool affichage_ = false;
  bool lectureMontant_ = false;
  int ligne_ = 0;
};

// Reads the product catalogue again and fills its choice list ("<Aucun>"
// first) with the flag raised while the list is filled; the products pages
// of the editors and of the individual's file share it.
void ChargerCatalogueFrais(TCatalogueFrais& catalogue, QComboBox& liste, bool& remplissage);
