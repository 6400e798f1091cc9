#pragma once
// Stand-ins for the two report data modules, until the report framework
// brings the real ones: the start-up creates them and the central data
// module asks for the header establishment once the main one is known.
#include <QtCore/QObject>

class TDM : public QObject {
public:
  explicit TDM(QObject* owner = nullptr);
  ~TDM() override;

  // Loads the header establishment of the reports (nothing yet: the calls
  // are counted, so that the start-up's order can be checked).
  void OuvrirCoordEtabEnTete();
  int AppelsOuvrirCoordEtabEnTete() const { return appelsCoordEtab_; }

private:
  int appelsCoordEtab_ = 0;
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
