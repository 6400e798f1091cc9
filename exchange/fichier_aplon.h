#pragma once
// TFichierAplon: the pupils' sheet of an Aplon workbook read into memory for
// the Aplon import wizard.
//
//   TFichierAplon fichier;
//   fichier.NomFichier = "/imports/aplon.xlsx";
//   fichier.ChargerFichier();        // raises Error with the user's message
//   for (int i : fichier.OrdreDivision()) fichier.Valeur(i, "Nom");
//
// The workbook is saved as one CSV per sheet ("name.1.csv", "name.2.csv"…);
// the first holds the pupils, its header titles mapped (trimmed, any case)
// to the fixed fields below. The regime codes (RegimeSconetVRK) and
// divisions (DivisionSconetCDS) met outlive a reading: going back to the
// first step and on again keeps them.
#include "exchange/fichier_siecle.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

class SqlConnection;

class TFichierAplon {
public:
  using RegimeAplon = TFichierSiecle::RegimeSconet;
  using DivisionAplon = TFichierSiecle::DivisionSconet;
  using RegimeVRK = TFichierSiecle::RegimeVRK;

  struct Champ {
    QString nom;
    bool obligatoire = false;
    int colonne = -1;  // -1: not in the file
    // The characters its column holds (0: not written as read); a longer
    // name or designation is kept cut, a longer code left out, either way
    // with a line in the log.
    int taille = 0;
    bool sansCoupe = false;
  };
  // One stored line; ImportStatut and ImportCode are the line's state once
  // imported ("Creation" 1, "Modification" 2, "doublon" 3, "identique" 4).
  struct Ligne {
    QStringList valeurs;  // one text per field, in field order
    int numero = 0;       // the line of the pupils' CSV (the header is line 1; 0: not from a file)
    QString ImportStatut;
    int ImportCode = 0;
  };

  explicit TFichierAplon(SqlConnection* connexion = nullptr);

  QString NomFichier;
  // "Conserver les csv existants": the CSV files of an earlier conversion
  // ("name.1.csv", "name.2.csv") are read as they are.
  bool ConserverCsv = false;
  // The question when the workbook has a single sheet (true goes on); by
  // default the user interaction's yes/no question.
  std::function<bool(const QString&)> Question;
  // False for a profile that may not import: the reading then records no
  // code in REGIME_APLON.
  bool NoterRegimes = true;
  // The import log (by default kept in Journal).
  std::function<void(const QString&)> Journaliser;
  QStringList Journal;
  // Called with the record count before the lines, then after each line.
  std::function<void(int position, int total)> Progression;

  // Converts the workbook and reads its first sheet; raises Error with the
  // user's message when it cannot be used.
  void ChargerFichier();
  // ',' when the header splits at it into 3 pieces or more, else ';' when
  // into more than 2; raises otherwise.
  static QChar DetecterSeparateur(const QString& entete);
  // The column of a field (-1 when none).
  int ColonneDuChamp(const QString& champ) const;
  // Stores one split line (its regime code and division listed first).
  void AjouterLigne(const QStringList& pieces);

  const std::vector<Champ>& Champs() const { return champs_; }
  std::vector<Ligne>& SconetCDS() { return lignes_; }
  const std::vector<Ligne>& SconetCDS() const { return lignes_; }
  QString Valeur(int ligne, const QString& champ) const;
  // The rows by division ("Classe"), then as read.
  std::vector<int> OrdreDivision() const;
  // Lines of the pupils' CSV longer than 20 characters.
  int NombreEnregistrements = 0;

  std::vector<RegimeAplon>& RegimeSconetVRK() { return regimes_; }
  std::vector<DivisionAplon>& DivisionSconetCDS() { return divisions_; }
  const std::vector<RegimeVRK>& RegimesVRK() const { return regimesVRK_; }
  // The pick list of "Varnoke CS": an empty entry, then every REGIME.
  QStringList ListeRegimesVRK() const;
  // False once the codes could not be recorded in REGIME_APLON.
  bool RegimesEnregistrables() const { return regimesEnregistrables_; }
  // Step 3 left: the correspondence written (REGIME.REGIME_APLON, regimes
  // made from unmapped codes), each code's rid set; false, with
  // "Impossible d'enregistrer les régimes" logged, when it fails.
  bool EnregistrerRegimes();

private:
  void journaliser(const QString& texte);
  int indexChamp(const QString& nom) const;
  SqlConnection& connexion() const;

  SqlConnection* connexion_ = nullptr;
  std::vector<Champ> champs_;
  std::vector<Ligne> lignes_;
  std::vector<RegimeAplon> regimes_;
  std::vector<DivisionAplon> divisions_;
  std::vector<RegimeVRK> regimesVRK_;
  bool regimesEnregistrables_ = true;
  int colonneRegime_ = -1, colonneClasse_ = -1;
  int numeroLigne_ = 0;  // the line AjouterLigne stores
};
