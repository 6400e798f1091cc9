#pragma once
// TImportYPareo: the import of a YPareo export (";" text, Windows-1252, a
// header line, one learner per line of at least 12 pieces) into one
// establishment, over TImportSimple: each learner found or created, with his
// guardian (name, address, phone, IBAN), regime, division and badge; saved at
// the end in one transaction (establishments, towns, bank organisations,
// guardians, regimes, divisions, individuals).
#include "exchange/import_simple.h"
#include <QtCore/QList>
#include <QtCore/QString>

struct LigneYPareo {
  QString Nom, Prenom, Matricule, responsable, TireNom, adresse1Resp, adresse2Resp, CodePostalResp, VilleResp,
      telResp, Regime, Division, IBAN;
  int NIndiv = 0;
  QString Message;
};

struct OptionsYPareo {
  int etablissement = 0;
  QString code;               // the establishment's code (required)
  int premierBadge = 1;
  bool affecterExternes = false;
  bool modifierRegime = false, modifierDivision = false, modifierResponsable = false;
};

class TImportYPareo : public TImportSimple {
public:
  using TImportSimple::TImportSimple;

  // Reads the file into Lignes (header skipped, lines of 12 pieces or more,
  // the file's quote character removed, widths and treatments applied).
  void LireFichier(const QString& chemin);
  // Steps 3 and 5 to 9: reads the module, walks the rows from the last to
  // the first, saves everything in one transaction (the new establishment
  // first), ends the log. Raises on a save failure, with nothing written.
  void Importer(const OptionsYPareo& options);
  // The rows of the report: NIndiv above 1.
  QList<LigneYPareo> LignesRapport() const;

  QList<LigneYPareo> Lignes;

private:
  void importerLigne(LigneYPareo& l, const OptionsYPareo& o, int& badge);
  void responsable(const LigneYPareo& l, const OptionsYPareo& o);
};
