#pragma once
// The possible column titles of the SIECLE pupil export (table SCONET_FILE),
// as the column-title editor shows and edits them.
//   TSconetFileDM titres;              // reads "select * from SCONET_FILE "
//   titres.Titres().Append(); ...      // the editor's grid
//   titres.Valider();                  // raises Error with the database's message
// The Aplon wizard's F7 shows the same columns of IMPORT_COLONNE for Aplon
// (`TSconetFileDM::Aplon`).
#include "foundation/data/zyl_client_dataset.h"

class TSconetFileDM {
public:
  explicit TSconetFileDM(QObject* connexion = nullptr);
  // The rows of IMPORT_COLONNE for Aplon.
  enum class Import { Aplon };
  TSconetFileDM(Import import, QObject* connexion = nullptr);
  // FIELDNAME, COL_TITLE, IS_THE_COL (shown "oui" for 1, "non" otherwise).
  TZylClientDataSet& Titres() { return titres_; }
  bool ModificationsEnAttente() const;
  // Posts a pending edit and writes the changes.
  void Valider();
  void Annuler();

private:
  void ouvrir(const QString& selection, QObject* connexion);
  TZylClientDataSet titres_;
};
