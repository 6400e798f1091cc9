#pragma once
// TImportAplon: the run of the Aplon pupil import over the lines of a
// TFichierAplon already read and mapped (its regime codes' rid set).
//
//   TImportAplon import(fichier);
//   OptionsImportAplon o; o.etablissement = 1; o.premierBadge = 5000;
//   ResultatImportAplon r = import.Importer(o);   // raises Error on a stop
//
// The whole run (the provisional establishment, every line, the wallets) is
// ONE transaction: a stop, or an error that is not one line's, writes
// nothing. Each line runs in a savepoint: a line refused (namesakes) or
// whose rows the database refuses leaves nothing of itself and a line in
// the log, and the run goes on. The BIC pairs met are learnt after the
// commit, only when unknown.
#include "exchange/fichier_aplon.h"
#include "exchange/references_import.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <map>
#include <utility>

class SqlConnection;
class Transaction;

struct OptionsImportAplon {
  int etablissement = 0;
  // The provisional establishment: created at the run as "Etablissement " +
  // code (Type_Etablissement = typeEtablissement), its id `etablissement`.
  bool nouvelEtablissement = false;
  QString code;
  int typeEtablissement = 2;  // 1 collège, 2 lycée: the cycle of the divisions
  int premierBadge = 1;
  bool badgesExternes = false;  // "Affecter des badges aux externes"
  // "Individus existants : Mise à jour des rubriques".
  bool division = false, regime = false, civiles = false, financieres = false;
  // The regime codes to import; empty: every line.
  QStringList regimes;
  // Before the lines with (0, count), then before each line; false stops.
  std::function<bool(int position, int total)> progression;
  // The step under way ("Création des nouveaux portes monnaies ...").
  std::function<void(const QString&)> etat;
};

struct ResultatImportAplon {
  int crees = 0, modifies = 0, identiques = 0, doublons = 0;
  int divisionsCreees = 0;
  int problemes = 0;
  int portesMonnaie = 0;  // individuals given their two wallets
  int bicAppris = 0;
};

class TImportAplon {
public:
  enum TIndividuStatut { NonDefini = 0, Creation = 1, Modification = 2, doublon = 3, identique = 4 };
  static QString NomStatut(int statut);

  explicit TImportAplon(TFichierAplon& fichier, SqlConnection* connexion = nullptr);

  // The import log: one problem per call, counted (by default kept in Journal).
  std::function<void(const QString&)> Log;
  QStringList Journal;
  void Journaliser(const QString& texte);

  ResultatImportAplon Importer(const OptionsImportAplon& options);
  static QString MessageStop() { return MessageImportStoppe(0); }

  // The first given name in capitals without accents (before a blank or '-').
  static QString PremierMot(const QString& texte);

private:
  using Colonnes = QHash<QString, QVariant>;  // upper-case column names
  struct Division {
    int id = 0;
    QString designation;
    int cycle = 0;
  };
  // What a line changed, applied to the memory once its savepoint is kept.
  struct Effets {
    int statut = NonDefini;
    int id = 0;
    Colonnes individu;
    std::map<int, Colonnes> responsables;
    QList<int> badges;
    QList<Division> divisions;
    int divisionsCreees = 0;
    QList<std::pair<int, QString>> organismes, villes;
    QList<std::pair<QString, QString>> bic;
    QStringList coupes;  // the values cut, said once for the line
  };

  void lireDonnees(Transaction& tr);
  bool aImporter(int ligne) const;
  Effets importerLigne(Transaction& tr, int ligne);
  bool importerResponsable(Transaction& tr, int ligne, Effets& e, bool bourse);
  bool affecterIBAN(Colonnes& r, const QString& iban, const QString& bic, const QString& qui, Effets& e);
  int reference(Transaction& tr, const char* table, const QString& designation, Effets& e);
  int prochainBadge(Effets& e);
  void appliquer(const Effets& e);

  TFichierAplon& fichier_;
  SqlConnection* connexion_ = nullptr;
  OptionsImportAplon options_;
  ResultatImportAplon resultat_;
  // The divisions this run made, kept whatever becomes of its lines.
  int divisionsFaites_ = 0;
  int compteurBadge_ = 1;
  bool avecBIC_ = false;
  QSet<int> badgesPris_;
  std::map<int, Colonnes> individus_;
  QHash<QString, QList<int>> parNom_;  // upper-case name -> ids
  std::map<int, Colonnes> responsables_;
  QHash<QString, Division> divisions_;       // upper-case designation
  QHash<QString, int> organismes_, villes_;  // upper-case designation -> id
  QHash<int, QString> regimes_;              // id -> designation
  QList<std::pair<QString, QString>> pairesBIC_;
};
