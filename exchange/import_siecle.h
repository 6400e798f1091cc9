#pragma once
// TImportSiecle: the run of the SIECLE pupil import over the lines of a
// TFichierSiecle already read.
//
//   TImportSiecle import(fichier);
//   OptionsImportSiecle options;
//   options.etablissement = 1; options.typeEtablissement = 2; options.premierBadge = 5000;
//   options.division = options.regime = true;
//   ResultatImportSiecle r = import.Importer(options);   // raises Error when stopped
//
// The whole run is one transaction: a stop, or an error that is not one
// line's, writes nothing. Each line runs in a savepoint of it: a line the
// rules refuse, or whose rows the database refuses, leaves nothing of
// itself and a line in the log, and the run goes on.
#include "exchange/fichier_siecle.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <map>
#include <vector>

class SqlConnection;
class Transaction;

struct OptionsImportSiecle {
  int etablissement = 0;
  int typeEtablissement = 2;  // 1 collège, 2 lycée: the cycle of the divisions
  int premierBadge = 1;
  bool badgesExternes = false;  // "Affecter des badges aux externes"
  // "Mise à jour des rubriques": what an existing individual's line may overwrite.
  bool division = false;     // "Division"
  bool regime = false;       // "Régime"
  bool bourses = false;      // "Bourses"
  bool civiles = false;      // "Coordonnées civiles"
  bool financieres = false;  // "Coordonnées financières"
  // The file's regime codes to import; empty: every line.
  QStringList regimes;
  // Sconet/WithEtabWhereClause = "1": only the establishment's individuals are considered.
  bool filtreEtablissement = false;
  // Called before the lines with (0, count), then before each line; false
  // asks the run to stop. By default the user interaction's progress window.
  std::function<bool(int position, int total)> progression;
};

struct ResultatImportSiecle {
  int crees = 0;
  int modifies = 0;
  int divisionsCreees = 0;
  int problemes = 0;
};

// The line being imported, as the guardians' import (the next step of the
// run) receives it.
struct LigneImportSiecle {
  TFichierSiecle& fichier;
  int ligne;            // the row of SconetCDS
  int etat;             // 1 new, 2 by name, 3 by INE, 4 same INE as the line before
  int individu;         // the individual's id
  Transaction& transaction;
  QHash<QString, QVariant>& fiche;  // the individual's columns (RESPONSABLE, RESPONSABLE_BOURSE, ...)
};

class TImportSiecle {
public:
  // `connexion`: by default the program's connection.
  explicit TImportSiecle(TFichierSiecle& fichier, SqlConnection* connexion = nullptr);

  // The guardians of a line (legal, scholarship, second legal guardian):
  // each hook empty until the guardians' import is installed.
  struct Responsables {
    std::function<void(LigneImportSiecle&)> ImporterResponsable;
    std::function<void(LigneImportSiecle&)> ImporterResponsableBourse;
    std::function<void(LigneImportSiecle&, bool nouveau)> CopierResponsableBourse;
    std::function<void(LigneImportSiecle&)> ImporterResponsable2;
    // Before the lines, in the run's transaction (the guardians and the
    // reference tables are read once); after each line, told whether the
    // line was kept (its savepoint released) or went back to its savepoint.
    std::function<void(Transaction&)> Debut;
    std::function<void(bool gardee)> FinLigne;
  };
  Responsables HooksResponsables;

  // The import log: one line per problem (by default kept in Journal).
  std::function<void(const QString&, int niveau)> Log;
  QStringList Journal;

  ResultatImportSiecle Importer(const OptionsImportSiecle& options);
  // The options of the run in progress (or of the last one).
  const OptionsImportSiecle& Options() const { return options_; }
  // One problem line in the log, counted.
  void Journaliser(const QString& texte);

  // ------------------------------------------------------------ the rules
  // Given names alike: the same letters-only words, or one list the start
  // of the other, or (loosely) the same first word.
  static bool PrenomsProches(const QString& a, const QString& b);
  enum class Proximite { Aucune, Memes, Debut, PremierSeul };
  static Proximite ProximitePrenoms(const QString& a, const QString& b);
  // "EXT" at the first, second or third character of the code.
  static bool EstExterne(const QString& regime);

  // An individual of the line's name (ChercherHomonymes): those with the
  // same given names, else those with close ones.
  struct Candidat {
    int id = 0;
    QString prenom;
    QString matricule;
    QDate naissance;
    bool parPremierPrenom = false;  // found by the first given name alone
  };
  // The matching of a line whose INE no individual holds, among the
  // candidates of its name: a new individual (etat 1) when there is none, or
  // when the only one holds an INE (another pupil); the one without an INE
  // (etat 2, his id) when one alone has none — found by the first given name
  // alone, only with the same birth date. Anything else is refused, the
  // refusal's text for the log in `refus` (`qui`: the line's name and given
  // names).
  struct Appariement {
    int etat = 1;
    int id = 0;
    QString refus;
  };
  static Appariement Apparier(const std::vector<Candidat>& candidats, const QDate& naissance, const QString& qui);

private:
  struct Individu {
    QHash<QString, QVariant> colonnes;  // upper-case column names
  };
  struct Division {
    int id = 0;
    QString designation;
    int cycle = 0;
  };
  struct Bourse {
    int id = 0;
    int individu = 0;
    QVariant redoublant, taux, part, echelon;
  };
  // What a line changed, kept once its savepoint is released.
  struct Effets {
    int etat = 0;
    int id = 0;
    Individu individu;
    QList<int> badges;
    QList<Division> divisions;  // created or corrected
    int divisionsCreees = 0;
    bool bourse = false;
    Bourse rowBourse;
    QString ine;  // upper case; empty: none
    QString qui;  // the line's name and given names
  };

  void lireDonnees(Transaction& tr);
  bool aImporter(int ligne) const;
  // One line in the run's transaction (its savepoint around it): the steps
  // below in their order; a refusal raises Error with the line marked.
  Effets ImporterLigne(Transaction& tr, int ligne);
  QString val(int ligne, const char* champ) const { return fichier_.Valeur(ligne, QString::fromUtf8(champ)); }
  // The individual the line is (etat: 4 for another line of the INE just
  // read; set to 1 new, 2 by name, 3 by INE), or a refusal.
  int apparier(Transaction& tr, TFichierSiecle::Ligne& l, const QString& ine, const QString& nom,
               const QString& prenoms, int& etat);
  // The stored row of a known individual, or a new row with its new ID.
  Individu ficheDeLaLigne(Transaction& tr, TFichierSiecle::Ligne& l, int etat, int& id, const QString& qui);
  // The identity columns, the establishment, the status and the internal number.
  void remplirIdentite(QHash<QString, QVariant>& c, int etat, int ligne, const TFichierSiecle::Ligne& l,
                       const QString& ine, const QString& nom, const QString& prenoms);
  // A badge for a pupil with a regime (externs only when asked) who has none.
  void attribuerBadge(QHash<QString, QVariant>& c, int etat, const QString& regime, Effets& effets);
  // The scholarship row of the individual with the line's figures; true
  // when it is new (its ID taken).
  bool bourseDeLaLigne(Transaction& tr, int ligne, int id, int etat, Bourse& bourse);
  // The line's division of the establishment, created or given its cycle.
  void divisionDeLaLigne(Transaction& tr, int ligne, QHash<QString, QVariant>& c, Effets& effets);
  // The regime, through the correspondence of the file's codes.
  void regimeDeLaLigne(const QString& regime, QHash<QString, QVariant>& c);
  void importerResponsables(Transaction& tr, int ligne, int etat, int id, QHash<QString, QVariant>& c);
  // The individual's row: inserted when new, else its changed columns.
  void ecrireIndividu(Transaction& tr, int etat, int id, const Individu& fiche, const Individu& avant);
  void ecrireBourse(Transaction& tr, int id, const Bourse& bourse, bool nouvelle);
  std::vector<Candidat> ChercherHomonymes(Transaction& tr, const QString& nom, const QString& prenoms);
  int ProchainBadge(Effets& effets);
  int NouvelId(Transaction& tr, const QString& generateur);
  void appliquer(const Effets& e);

  TFichierSiecle& fichier_;
  SqlConnection* connexion_ = nullptr;
  OptionsImportSiecle options_;
  ResultatImportSiecle resultat_;
  // The divisions this run made, kept whatever becomes of its lines.
  int divisionsFaites_ = 0;
  QString inePrecedent_;
  QHash<QString, QString> nomsParIne_;  // upper-case INE -> the name of the first line of this run that gave it
  int compteurBadge_ = 1;
  QSet<int> badgesPris_;
  std::map<int, Individu> individus_;
  QHash<QString, int> parMatricule_;  // upper-case INE -> id
  // Upper-case name -> ids; an entry whose individual has changed his name
  // since is skipped at the lookup.
  QHash<QString, QList<int>> parNom_;
  QHash<QString, Division> divisions_;  // upper-case designation
  std::map<int, Bourse> bourses_;       // by individual
  bool avecNumInterne_ = false;
  bool avecEchelon_ = false;
  int echelonMax_ = -1;  // -1: unknown
  bool colonnesBourse_ = false;
};
