#pragma once
// The possible column titles of the SIECLE pupil export (table SCONET_FILE),
// as the column-title editor shows and edits them.
//   TSconetFileDM titres;              // reads "select * from SCONET_FILE "
//   titres.Titres().Append(); ...      // the editor's grid
//   titres.Valider();                  // raises Error with the database's message
#include "foundation/data/zyl_client_dataset.h"

class TSconetFileDM {
public:
  explicit TSconetFileDM(QObject* connexion = nullptr);
  // FIELDNAME, COL_TITLE, IS_THE_COL (shown "oui" for 1, "non" otherwise).
  TZylClientDataSet& Titres() { return titres_; }
  bool ModificationsEnAttente() const;
  // Posts a pending edit and writes the changes.
  void Valider();
  void Annuler();

private:
  TZylClientDataSet titres_;
};
