#pragma once
// The suspensions of one division or one regime, on their editors: the grid
// and its edit controls, written on the host's "Valider".
//   FSuspension->RemplirServices();                       // at the host's creation
//   OuvrirSuspensions(ds, 3, 12);                        // access/suspension_lignes.h
//   FSuspension->Charger(ds);
//   FSuspension->Enregistrer(ds, 3, 12);                  // inside the host's transaction, or its own
#include "access/suspension_grille.h"

class DataSet;
class TZylClientDataSet;

class TFSuspension : public TSuspensionGrille {
  Q_OBJECT
public:
  static inline const QString TexteEchec = QStringLiteral("Toutes les modifications n'ont pu être validées.");

  explicit TFSuspension(QWidget* parent = nullptr);
  ~TFSuspension() override;

  // The SERVICE rows of the prestations' services in use, then "Tous
  // services" when the restaurant is in use.
  void RemplirServices();
  void Charger(DataSet& suspensions);
  // Joins the transaction running on the connection (the host's, which then
  // decides and gets the error); otherwise writes in one of its own, and a
  // failure rolls it all back and shows TexteEchec. The grid then shows what
  // the database holds.
  void Enregistrer(TZylClientDataSet& suspensions, int regroupement, int valeur);
  // The owner is deleted: so are its suspensions (errors raised).
  void SupprimerSuspensions(int regroupement, int valeur);
  QString TexteService(int service) const override;

protected:
  QStringList Cellules(int ligne) const override;
};
