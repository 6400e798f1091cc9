#pragma once
// The balance-display options every reader shares, kept on the pseudo-reader
// LECTEUR 0 ("lecteur défaut"). A database without that row gets it on the
// first load; one whose row has lost its name gets the name back.
//
//   TLecteurDefaut d;
//   d.Charger();            // before binding the boxes to d.Lecteur()
//   ...                     // the boxes edit the row
//   d.Enregistrer();        // raises "Erreur d'enregistrement des propriétés communes : ..."
#include "foundation/data/zyl_client_dataset.h"

class TLecteurDefaut {
public:
  static const QString Designation;  // "lecteur défaut"

  TLecteurDefaut();

  // Opens row 0, creating or naming it. A failure to name it is shown; a
  // failure to open or create it raises.
  void Charger();
  // Posts the edit (ENTREE 1 when empty) and writes what changed.
  void Enregistrer();
  // Drops the edit and the changes not written.
  void Annuler();

  // LECTEUR has DISPLAYSOLDE_NREPASSEUL (older databases lack it).
  bool AvecRepasSeul() const { return repasSeul_; }
  TZylClientDataSet& Lecteur() { return lecteur_; }

private:
  void appliquer();
  TZylClientDataSet lecteur_;
  bool repasSeul_ = false;
};
