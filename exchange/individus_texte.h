#pragma once
// The text file of individuals, one per line "Badge;Nom;prenom;division;régime"
// (Windows-1252, no header): its import into one establishment
// (TImportIndividusTexte, over TImportSimple) and its export
// (TExportIndividusTexte).
#include "exchange/import_simple.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class SqlConnection;

// One line of the file and what the import did with it.
struct LigneIndividuTexte {
  QVariant Badge;   // integer, null when empty
  QString Nom, Prenom, Division, Regime;
  int NIndiv = 0;   // candidates found; -1: left unchanged
  int Numero = 0;   // the line of the file
  QString Message;  // " Modif  Reg. ", " Existant", " création"…
};

class TImportIndividusTexte : public TImportSimple {
public:
  using TImportSimple::TImportSimple;

  // Reads the file into Lignes (pieces not trimmed; lines with fewer than 2
  // pieces or without name left out; a named line of more or fewer pieces
  // than the format's 5 logged and left out). A badge that is not a number
  // raises its conversion error, naming the line.
  void LireFichier(const QString& chemin);
  // Steps 3 to 8 for the establishment: reads the module, walks the lines,
  // saves (regimes, divisions, individuals) in one transaction, ends the log.
  // Raises on a save failure, with nothing written.
  void Importer(int etablissement);
  // The lines of the report: NIndiv 0 or more, by NIndiv.
  QList<LigneIndividuTexte> LignesRapport() const;
  // Nothing to report: no line kept and the log only its two lines.
  bool RienAFaire() const { return LignesRapport().isEmpty() && !LogRempli(); }

  QList<LigneIndividuTexte> Lignes;
  int Crees = 0, Modifies = 0;

private:
  void importerLigne(LigneIndividuTexte& l);
  void completerIndividu(const LigneIndividuTexte& l);
};

class TExportIndividusTexte {
public:
  // `connexion`: by default the program's connection.
  explicit TExportIndividusTexte(SqlConnection* connexion = nullptr);

  // The lists of the window's selection (id, designation, by designation).
  TZylClientDataSet Divisions, Regimes, Etablissements;
  void OuvrirListes();

  // The query of the tab "Sélection": the conditions (each without "and")
  // joined by " AND ", then the status when only one box is ticked.
  static QString RequeteSelection(const QStringList& conditions, bool eleve, bool commensal);
  // Runs a select and writes its rows' first five columns joined by ";"
  // (CR LF, Windows-1252) into the file, replaced; returns the number of rows.
  // Raises "Seule une requête de sélection peut être exécutée" for any other
  // statement, and an error when the query gives fewer than five columns
  // (nothing written then).
  int Exporter(const QString& requete, const QString& fichier);

  // The free query kept in "Export_Individus.sql" of the folder (the default
  // one when the file is missing), and written back.
  static QString RequeteLibreParDefaut() { return QStringLiteral("select badge,nom,prenom from INDIVIDU"); }
  static QString CheminRequeteLibre(const QString& dossier);
  static QString LireRequeteLibre(const QString& dossier);
  static void EcrireRequeteLibre(const QString& dossier, const QString& requete);

private:
  SqlConnection* connexion_;
};
