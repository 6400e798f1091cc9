#pragma once
// TExportResaManager: "RESA_EXPORT.txt", one ';'-terminated line per
// individual who reserved a meal for today, and per individual whose regime
// is listed in "CONFIG_REGIME_TO_ADD.txt" (diners who eat without
// reserving) and who holds a flat-rate wallet of the current quarter.
//
//   TZylClientDataSet ds;                      // bound by the caller
//   TExportResaManager m(nullptr, QString(), dossier);
//   m.DataSet = &ds;
//   m.Executer();
//   if (!m.Erreur.isEmpty()) …  else if (!m.Information.isEmpty()) …
//
// Errors never leave the object: they are appended to Erreur.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

class TZylClientDataSet;

class TExportResaManager {
public:
  // One exported individual.
  struct Transport {
    int ID = 0;
    int BadgeNum = 0;
    QString NomPrenom;
    int divisionId = 0;
    QString DivisionName;
    int RegimeId = 0;
    QString RegimeName;
    int statut = 0;
    int IsForfait = 0;
    QString Commentating;
    // The ten fields, each followed by ';' (';' removed from the comment,
    // its line breaks made blanks).
    QString Ligne() const;
    // Why the line cannot be written, empty when it can: no name, or a
    // name, division or regime holding ';' (the separator) or a line break.
    QString Faute() const;
  };

  // An empty name gives "RESA_EXPORT.txt"; a folder that does not exist
  // gives the current folder.
  TExportResaManager(QObject* owner, const QString& nomFichier, const QString& dossier);

  TExportResaManager& Executer();

  QString NomFichier;
  QString Dossier;              // ends with the separator
  QString FichierConfigRegime;  // Dossier + "CONFIG_REGIME_TO_ADD.txt"
  QStringList RegimesAAjouter{QStringLiteral("NomRegime1"), QStringLiteral("NomRegime2"), QStringLiteral("NomRegime3")};
  QString Erreur;
  QString Information;
  // The individuals whose line could not be written (Transport::Faute),
  // each "NOM Prénom (n° id) : why"; the others are in the file.
  QStringList Refus;
  // The dataset the query runs through, set and freed by the caller.
  TZylClientDataSet* DataSet = nullptr;
  std::vector<Transport> Transports;

private:
  void lireRegimes();
  void requete();
  void ecrire();
};
