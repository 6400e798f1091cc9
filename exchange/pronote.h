#pragma once
// The Pronote link: Pronote's pupil numbers tied to individuals
// (PRONOTE_ELEVE, from Pronote's "EXP_ELE.txt") and the meal absences
// appended to Pronote's dBase file "AES_MVT.dbf" (which Pronote reads and
// marks TRAITE 1 once taken).
//
//   TPronoteDataModule dm;
//   dm.ImporterEleves("/pronote/EXP_ELE.txt", false);   // Importes(), Erreurs()
//   dm.Exporter(debut, fin, "/pronote/AES_MVT.dbf", 1, 0);
//   dm.Exportees();                                      // absences appended
//
// TAbsenceDataModule computes the absences of one day and one prestation
// (ABSENCES rows, ETAT 1 when the access engine allowed the meal, else 0);
// an ABSENCES row once computed is kept. An exported absence is marked
// (PRONOTE_ID, PRONOTE_ETAT 1) in the same transaction as its record is
// written: the new file is written beside the old one and replaces it, then
// the marks commit; a failure before leaves both unchanged, and marks the
// database refuses bring the old file back.
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TZylClientDataSet;

struct ParametresPronote {
  QDate derniereExportation;  // null when never exported
  QString fichierAImporter;
  QString fichierAExporter;   // empty: the default file
  int prestationMidi = 0;
  int prestationSoir = 0;
};

class TAbsenceDataModule {
public:
  TAbsenceDataModule();
  ~TAbsenceDataModule();
  // True: the engine allows the individual the prestation that day. By
  // default the access engine's restaurant test, nothing written; a
  // failure other than a refusal is raised (not taken for a decision).
  std::function<bool(int individu, int prestation, const QDate& jour)> Decider;
  // Progress: a step's text and maximum, then each position (false: cancelled).
  std::function<void(const QString& texte, int maximum)> Etape;
  std::function<bool(int position)> Pas;

  // The linked pupils without an accepted or forced passage at the
  // prestation that day and without an ABSENCES row of that day and
  // prestation get one. Raises "Traitement annulé" on cancel (nothing kept).
  // The number of rows added.
  int CalculerAbsences(const QDate& jour, int prestation);

private:
  std::unique_ptr<TZylClientDataSet> q_, aux_, passages_;
};

class TPronoteDataModule {
public:
  TPronoteDataModule();
  ~TPronoteDataModule();

  // The install folder's "client/pronote/AES_MVT.dbf".
  static QString FichierExportParDefaut();
  ParametresPronote LireParametres();
  void EcrireParametres(const ParametresPronote& p);

  // "Importer": links every line's pupil number to the one individual of
  // that name (told apart by division when several). All the links of a
  // file are one transaction, each line in a savepoint.
  void ImporterEleves(const QString& fichier, bool remplacer);
  // "Exporter": the settings stored, then ExporterJour for each day.
  void Exporter(const QDate& debut, const QDate& fin, const QString& fichier, int prestationMidi, int prestationSoir);
  void ExporterJour(const QDate& jour);

  // "pupil number name first-name division"
  static QString LignePronote(const QString& numero, const QString& nom, const QString& prenom, const QString& division);

  const QStringList& Importes() const { return importes_; }
  const QStringList& Erreurs() const { return erreurs_; }
  bool ErreursAjoutees() const { return erreursAjoutees_; }
  int Exportees() const { return exportees_; }
  TAbsenceDataModule& Absences() { return absences_; }
  // Progress of the import (one step per line).
  std::function<void(int position, int maximum)> Jauge;
  // Puts the new dBase file in place of Pronote's; false when it cannot
  // (Pronote holding its file open).
  std::function<bool(const QString& nouveau, const QString& chemin)> RemplacerFichier;

private:
  void erreur(const QString& texte);

  TAbsenceDataModule absences_;
  ParametresPronote parametres_;
  QStringList importes_, erreurs_;
  bool erreursAjoutees_ = false;
  int exportees_ = 0;
};
