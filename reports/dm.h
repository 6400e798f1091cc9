#pragma once
// The two report data modules. TDataModEtat stands in until the report
// framework brings the reports database; TDM stands in for most of its
// members too, and has for real what the division lists use:
// SansDivisionsTempo, GetDataSetDivisions, ChoisirAffichageDivisionsTempo
// and SetSansDivisionsTempo (the rule hiding the temporary divisions, whose
// designation begins with "TEMPO", from the lists of every report).
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QObject>

class TDM : public QObject {
public:
  // Reads the TEMPO rule from PARAM_APPLI when the program's connection is
  // there (false without it, or on any error).
  explicit TDM(QObject* owner = nullptr);
  ~TDM() override;

  // Loads the header establishment of the reports into CDSCoordEtab (the
  // main establishment; the calls are counted, so that the start-up's order
  // can be checked). An older ETABLISSEMENT without BIC or BIC2 gives them
  // empty.
  void OuvrirCoordEtabEnTete();
  int AppelsOuvrirCoordEtabEnTete() const { return appelsCoordEtab_; }
  // "select * from ETABLISSEMENT ..." of that establishment (Id > 0) or of the main one.
  void OuvrirCoordEtab(int id);
  TZylClientDataSet CDSCoordEtab;

  // Hide the TEMPO divisions in every report: the version-3 behaviour
  // (PARAM_APPLI.ROZA3 = 1) with PARAM_APPLI.ETAT_NO_DISPLAY_TEMPO = 1.
  bool SansDivisionsTempo() const { return sansDivisionsTempo_; }
  // Reads the rule again from the database.
  void LireSansDivisionsTempo();

  // The divisions of the establishments this workstation shows (with their
  // establishment's designation), the TEMPO ones left out unless asked for;
  // the dataset's text is rebuilt, it opens when loaded.
  TZylClientDataSet& GetDataSetDivisions(bool avecTempo);
  // Its text; `filtreEtab` is the workstation's condition on DIVISION.etablissement (empty: all).
  static QString RequeteDivisions(const QString& filtreEtab, bool avecTempo);

  // Asks whether every report shows the TEMPO divisions; false when the
  // user cancels (nothing changes), else the choice is stored.
  bool ChoisirAffichageDivisionsTempo();
  // PARAM_APPLI.ETAT_NO_DISPLAY_TEMPO and the rule in memory.
  void SetSansDivisionsTempo(bool sans);

  TZylClientDataSet CDSOngletDivision;
  TZylClientDataSet CDSExec;
  // The central list of readers (id above 0, by designation); the access
  // slot dialog looks reader ids up in it.
  TZylClientDataSet CDSOngletDiversLecteur;

private:
  int appelsCoordEtab_ = 0;
  bool sansDivisionsTempo_ = false;
};

class TDataModEtat : public QObject {
public:
  explicit TDataModEtat(QObject* owner = nullptr);
  ~TDataModEtat() override;

  // Connects the reports database and loads the report list (nothing yet).
  void ConnecterBaseEtats(bool connecter, bool chargerListe);
};

// The program's modules (set by their constructors, cleared by their destructors).
TDM* DM();
TDataModEtat* DataModEtat();
