#pragma once
// TDataModGetIndividu: the name matcher of the youth-card imports. It
// keeps in memory the keys of every named individual (name key: letters
// A-Z only; first-name key: the first word, letters A-Z only) and tells
// which individual a file row designates.
//
//   TDataModGetIndividu matcher;
//   matcher.PreparerTable(journal);               // at the start of each import run
//   int id = matcher.ChercherIndividu("DEL REY", "Élodie");   // 0 none, -1 ambiguous
//   int id2 = matcher.ChercherParDossier(1234);              // 0 none
//
// The keys are read once: individuals created afterwards are not found by
// name until PreparerTable runs again, which is why each import run
// prepares its own. Nothing is written to the database (a table
// INDIVIDU_NOMPRENOM left by older versions is not touched).
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <functional>
#include <vector>

class TDataModGetIndividu {
public:
  // `connexion`: the database (by default the program's connection).
  explicit TDataModGetIndividu(QObject* connexion = nullptr);

  // Reads the keys of every individual "where nom is not null order by nom,
  // prenom". Database errors reach the caller.
  void PreparerTable();
  // The same between the two lines of the import's log
  // "Création de la table temporaire en cours ..." and "Table temporaire crée".
  void PreparerTable(const std::function<void(const QString&)>& journal);
  bool Preparee() const { return preparee_; }

  // Letters A-Z only, accents folded: "D'Ormaz-Le Quivel" -> "DORMAZLEQUIVEL".
  static QString FormatNom(const QString& nom);
  // Every character other than A-Z (after folding) a blank, then cut before
  // the first blank: "Jean-Pierre" -> "JEAN", " Jean" -> "".
  static QString FormatPrenom(const QString& prenom);
  // Upper-cased on a-z only (accented letters kept).
  static QString MajusculeAscii(const QString& texte);

  // 0 when nobody matches, -1 when several match and nothing separates
  // them, else INDIVIDU.id. A null date is "no date". Never raises.
  int ChercherIndividu(const QString& nom, const QString& prenom, const QDate& dateNaissance = QDate()) const;
  // 0 for the number 0 (no statement) or when no individual has it; a
  // database error is raised again in debug mode, else gives 0.
  int ChercherParDossier(int dossier);

private:
  struct Cle {
    int id = 0;
    QString nomUpper, prenomUpper, nomFormat, prenomFormat;
    QDate dateNaissance;
  };
  // The date rule: the last of the rows born on that day; 0 for none or no date.
  int ChoisirParDateNaissance(const std::vector<const Cle*>& lignes, const QDate& dateNaissance) const;

  TZylClientDataSet cds_;
  std::vector<Cle> cles_;                       // in the order read
  QHash<QString, std::vector<int>> parNom_;     // name key -> indexes in cles_, in order
  bool preparee_ = false;
};
