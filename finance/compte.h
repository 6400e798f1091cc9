#pragma once
// The accounting accounts (COMPTE) as the accounts window saves them: the
// checks before a save, the ID of a new account and the writing of its
// allotment ("affectation": service, sub-service, status, product, quarter
// position, establishment, regime).
//
//   TComptes comptes;                       // the program's connection and server module
//   switch (comptes.Verifier(designation, numero, id, serviceChoisi)) { ... }   // the field to focus
//   comptes.Preparer(compteCDS, affectation, insertion);   // then post and apply
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>

class DataSet;
class QObject;
class TServeurRDM;
class TZylClientDataSet;

// Service numbers of an allotment.
namespace ServiceCompte {
constexpr int Restauration = 1;
constexpr int Produit = 2;
constexpr int Cafeteria = 5;
constexpr int Photocopie = 7;
}  // namespace ServiceCompte

// The field a refused check names, for the window to focus.
enum class ChampCompte { Aucun, Designation, Numero };

// The allotment columns the account list has: older databases lack some,
// and what is missing is neither shown nor written.
struct ColonnesCompte {
  bool Service = false;
  bool SousService = false;
  bool Statut = false;
  bool Frais = false;
  bool TrimestreCompte = false;
  bool Etablissement = false;
  bool Regime = false;
  static ColonnesCompte De(const DataSet& comptes);
};

// An allotment as chosen; a null value stores Null. The sub-service and the
// quarter position belong to restaurant accounts, the product to product
// accounts: for any other service they are stored Null, whatever the
// hidden lists still hold.
struct AffectationCompte {
  QVariant Service, SousService, Statut, Frais, TrimestreCompte, Etablissement, Regime;
  // The value of a list whose empty entry, and any identifier 0 or below, is Null
  // (service, sub-service, status).
  static QVariant Positif(int id) { return id > 0 ? QVariant(id) : QVariant(); }
  // The value of a list whose identifiers are all meaningful, 0 included
  // (quarter position, establishment, regime): -1, nothing chosen, is Null.
  static QVariant Choisi(int id) { return id >= 0 ? QVariant(id) : QVariant(); }
};

class TComptes {
public:
  // `connection`: an SqlConnection or IBDatabase (nullptr: the program's);
  // `serveur`: the module that gives new identifiers (nullptr: the program's).
  explicit TComptes(QObject* connection = nullptr, TServeurRDM* serveur = nullptr);
  ~TComptes();
  TComptes(const TComptes&) = delete;
  TComptes& operator=(const TComptes&) = delete;

  // The accounts other than `id` whose number is `numero` whatever the
  // case; `id` null (an account not saved yet): every account.
  int NombreNumerosEgaux(const QString& numero, const QVariant& id);

  // The checks before a save, in order: a designation, a number, a number
  // not already used (shared only by accounts with a service, after the
  // user confirms). A refusal shows its message and names its field;
  // Aucun lets the save go on.
  ChampCompte Verifier(const QString& designation, const QString& numero, const QVariant& id, bool serviceChoisi);

  // A new account's ID: the generator COMPTE, moved past the highest ID
  // in use. The typed number is never the ID: numbers are shared and not
  // always integers, and an ID taken from one would collide with the
  // generator's.
  int NouvelId();

  // Before the record posts (editing it again when a failed apply left it
  // posted): the designation in capitals, the ID of a new account when it
  // has none yet, the allotment.
  void Preparer(DataSet& compte, const AffectationCompte& affectation, bool insertion);
  // The allotment columns the record has.
  static void EcrireAffectation(DataSet& compte, const AffectationCompte& affectation);
  // The allotment lists of the accounts window (id, designation): the
  // products by designation, the account quarters by id.
  static QString RequeteFrais();
  static QString RequeteTrimestres();

private:
  std::unique_ptr<TZylClientDataSet> select_;
  TServeurRDM* serveur_;
};
