#pragma once
// TResponsablesSiecle: the guardians of the SIECLE pupil import (legal,
// scholarship and second legal guardian) with their bank details, installed
// into the hooks of a TImportSiecle.
//
//   TImportSiecle import(fichier);
//   TResponsablesSiecle responsables(import);   // installs the hooks
//   import.Importer(options);                   // civiles / financieres decide
//   responsables.ApprendreBIC(connexion);       // after the run's commit
//
// The guardians (RESPONSABLE), the towns (VILLE), the bank organisations
// (ORGANISME_BANCAIRE) and the bank names (CODE_BANQUE, when the table
// answers) are read once per run. Rows are written with statements on the
// line's transaction, so that a refused line takes its guardians, towns and
// organisations back with it; the in-memory tables take a line's rows only
// once its savepoint is released. A problem of a guardian (a bad RIB, IBAN
// or BIC, a link to a missing row) is one line of the import's log and the
// line goes on; a guardian's row the database refuses takes the whole line
// back (pupil, guardians, bank details) with "pupil : guardian : reason"
// in the log, and the run goes on with the next line.
#include "exchange/import_siecle.h"
#include "platform/base/errors.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <map>
#include <optional>
#include <utility>

class QObject;

class TResponsablesSiecle {
public:
  explicit TResponsablesSiecle(TImportSiecle& import);

  // ------------------------------------------------------------ the hooks
  // Legal guardian (INDIVIDU.RESPONSABLE) or scholarship guardian
  // (INDIVIDU.RESPONSABLE_BOURSE).
  void ImporterResponsable(LigneImportSiecle& l, bool bourse);
  // Second legal guardian (INDIVIDU.RESPONSABLE2), when PARAM_APPLI.module2017 = 1.
  void ImporterResponsable2(LigneImportSiecle& l);
  // PARAM_APPLI.SIECLE_2018 = 1: the scholarship guardian is a copy of the
  // legal one (all his columns for a new pupil, else those the options allow).
  void CopierResponsableBourse(LigneImportSiecle& l, bool nouveau);

  // ------------------------------------------------------------ the rules
  // A text of 9 characters once trimmed gets a leading "0"; any other is
  // returned as it came.
  static QString FormaterTelephone(const QString& texte);
  // The first of the lines longer than 2 characters once trimmed, then the
  // next one, each cut to 50 (the import's log says so); nullopt where
  // there is none.
  // `coupees`, when given, receives each line taken that was cut, whole.
  static std::pair<std::optional<QString>, std::optional<QString>> Adresses(const QStringList& lignes,
                                                                            QStringList* coupees = nullptr);

  // The (BIC, IBAN) pairs of the lines kept, to be learnt after the commit.
  const QList<std::pair<QString, QString>>& PairesBIC() const { return pairesBIC_; }
  // Learns those pairs the BIC table does not know yet (mode 0); returns
  // how many rows were added. `connexion`: nullptr for the program's.
  int ApprendreBIC(QObject* connexion = nullptr);

private:
  using Ligne = QHash<QString, QVariant>;  // a row, by upper-case column name
  struct Organisme {
    int id = 0;
    QString designation;
    QString codeBanque;
  };
  // The rows met or written, committed (kept lines) and pending (this line).
  struct Tables {
    std::map<int, Ligne> responsables;
    QHash<QString, int> villes;  // upper-case designation
    QList<Organisme> organismes;
  };

  void debut(Transaction& tr);
  void finLigne(bool gardee);
  QString val(const LigneImportSiecle& l, const char* champ) const;
  QString individu(const LigneImportSiecle& l) const;
  void journaliser(const QString& texte);
  int nouvelId(Transaction& tr, const char* generateur);
  std::optional<Ligne> responsable(int id) const;
  // Inserts a new row or updates the columns that changed. A row the
  // database refuses raises GuardianRefused ("guardian : reason"): the
  // pupil's line goes back whole.
  bool enregistrer(Transaction& tr, const Ligne& ligne, bool nouveau);
  // The refusal of a guardian's row, told with the pupil's name.
  Error refus(const LigneImportSiecle& l, const Error& e) const;

  void AffecterRIB(LigneImportSiecle& l, Ligne& r, const QString& texte);
  void AffecterIBAN(LigneImportSiecle& l, Ligne& r, const QString& iban, const QString& bic);
  void AffecterBanque(LigneImportSiecle& l, Ligne& r);
  void AffecterAdresse(LigneImportSiecle& l, Ligne& r);
  // A guardian's or payer's name at the width of RESPONSABLE's name columns,
  // the cut logged (`champ` names it).
  QString couperNom(LigneImportSiecle& l, const QString& champ, const QString& nom);
  // The organisation of a bank code: created from CODE_BANQUE when its
  // name is not one yet, then taken when one carries the code.
  void OrganismeDeBanque(Transaction& tr, Ligne& r, const QString& codeBanque);
  int ChercherVille(Transaction& tr, const QString& designation);
  int ChercherOrganisme(Transaction& tr, const QString& designation);

  TImportSiecle& import_;
  Tables tables_;
  Tables attente_;  // this line's rows, until its savepoint is released
  QStringList colonnes_;  // RESPONSABLE's columns in their order
  QHash<int, QString> codesBanque_;  // CODE_BANQUE: bank code -> name
  QList<std::pair<QString, QString>> pairesBIC_;
  QList<std::pair<QString, QString>> pairesAttente_;
  bool avecMail_ = false;
  bool avecBIC_ = false;
  bool avecResponsable2_ = false;
};
