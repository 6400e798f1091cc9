#pragma once
// Bulk creation of individual records: a given number of records sharing a
// name, each with the next free badge number and the two restaurant wallets
// (flat rate, ticket) of the current quarter.
//
//   TCreationFichesAuto creation;             // on the program's connection
//   ParametresCreationFiches p;  p.Nom = "VISITEUR";  p.BadgeDebut = creation.BadgeDebutPropose();  p.Nombre = 10;
//   QStringList journal = creation.Executer(p);
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class QObject;
class TZylClientDataSet;

struct ParametresCreationFiches {
  QString Nom;
  QString Prenom;
  // Written only when greater than 0.
  int Etablissement = 0;
  int Regime = 0;
  int Division = 0;
  int BadgeDebut = 0;
  int Nombre = 0;
};

class TCreationFichesAuto {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr uses the program's.
  explicit TCreationFichesAuto(QObject* connection = nullptr);
  ~TCreationFichesAuto();

  // The combo lists ("ID", "DESIGNATION"), opened by ChargerListes.
  TZylClientDataSet& Etablissements() const { return *etablissements_; }
  TZylClientDataSet& Regimes() const { return *regimes_; }
  TZylClientDataSet& Divisions() const { return *divisions_; }
  void ChargerListes();
  // The highest badge in use plus one.
  int BadgeDebutPropose();

  // Checks the input (TSaisieException "EditNom" / "SpinNombre" / "SpinBadge", nothing
  // written), then creates the records under the progress window. Each
  // record and its wallets are written in a transaction of their own: a
  // failing record stops the run and raises, the earlier ones stay; a
  // failing wallet is logged and the run goes on. Returns the log lines.
  QStringList Executer(const ParametresCreationFiches& p);

private:
  void creerPorteMonnaie(int individu, int sousService, int trimestre, int annee);

  std::unique_ptr<TZylClientDataSet> nouvelles_, badges_, scratch_, ids_;
  std::unique_ptr<TZylClientDataSet> etablissements_, regimes_, divisions_;
};
