#pragma once
// The rights held by the data layer: which rights may write each table of
// the program's databases, and the writes that are not records. The
// session's guard (GardeDroitsSession), installed by TDMLogin on the thread
// that made it, answers platform/db's write guard (garde_ecriture.h) from
// this map and the profile of DMLogin: a write to a table whose rights the
// profile holds none of is refused with a French message naming the action
// and the table, and its transaction can no longer commit. Without logins
// (a new database, an override run) or without DMLogin everything passes;
// the windows keep their own checks, which speak first.
//
// A schema change (DDL) or a statement built while a block runs (EXECUTE
// STATEMENT) needs the tools' function, outside the schema's steps
// (MotifHorsEnregistrement::Schema).
//
// A domain right is held per action: an insert needs the domain's add
// right, an update its change right, a delete its delete right. A window
// whose action writes in other ways (a receipt added updates the wallets, a
// new individual is updated once inserted and deleted on cancel, an
// individual deleted is copied into the SUP_ tables) names its action in a
// scope (ActionEnregistrement, or ActionEnCours which checks it first,
// app/session/droits_actions.h): inside it, the writes to that domain's
// tables are judged by the action's right, whatever their kind. A procedure
// or a generator moved takes any of the domain's three rights. A function
// right is held when the function is granted; the logins' management when
// the profile manages logins (PROFIL.MAJ_LOGIN).
//
// A maintainer adding a table adds it to CarteDroitsTables (with every
// right whose actions write it) or to TablesHorsEnregistrements (with the
// reason why what it holds is not a record); a procedure to
// ProceduresEcrivant; DroitsTablesTest fails on a table, a procedure or a
// generator of the schema found in no list.
#include "app/session/droits_actions.h"
#include "platform/db/garde_ecriture.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

struct DroitTable {
  enum class Genre : quint8 { Domaine, Fonction, GestionLogins };
  Genre genre;
  quint8 numero = 0;
  bool operator==(const DroitTable&) const = default;
};

struct TableDroits {
  const char* table;
  std::vector<DroitTable> droits;
};

// Every table that holds records, with the rights whose actions write it.
const std::vector<TableDroits>& CarteDroitsTables();

struct TableHorsEnregistrements {
  const char* table;
  const char* raison;
};
// The tables whose every write is not a record, with why.
const std::vector<TableHorsEnregistrements>& TablesHorsEnregistrementsGarde();

struct MotifHors {
  MotifHorsEnregistrement motif;
  std::vector<const char*> tables;
  const char* raison;
};
// The writes that are not records although their table holds records: the
// tables each reason's scope may write, with why.
const std::vector<MotifHors>& MotifsHorsEnregistrements();

// The procedures of the schema and the tables each one writes (none: it
// reads only); a procedure that writes takes the rights of its tables.
const QHash<QString, QStringList>& ProceduresEcrivant();

// Whether a statement read by LireEcrituresSql writes anything: a
// procedure the list knows to write nothing (it only reads) does not.
bool EcritQuelqueChose(const EcrituresSql& ecritures);

// The generators not named after a table, with the table whose rights move
// them (a generator named after a table takes that table's).
const QHash<QString, QStringList>& GenerateursTables();

// The name of a right as the profiles' window shows it ("Encaissements",
// "Importations passages / individus", "Gestion des logins").
QString NomDroit(const DroitTable& droit);

// What the session's guard decided for one target, for the tests.
struct DecisionGarde {
  CibleEcriture cible;
  QString table;            // the table the decision is about (a schema change's or built statement's name)
  enum class Issue : quint8 { Droit, HorsEnregistrement, Motif, Administrateur, Refus } issue;
};

class GardeDroitsSession : public GardeEcriture {
public:
  // The program's guard (one per process).
  static GardeDroitsSession& Instance();
  void Verifier(const Attachment& base, const EcrituresSql& ecritures) override;

  // The refusal's message for a target ("Votre profil ne permet pas de
  // modifier la table INDIVIDU (droits : …)").
  static QString MessageRefus(const CibleEcriture& cible, const QString& table, const std::vector<DroitTable>& droits);
  // Which of a domain's three rights judges a target: the action open in
  // that domain on this thread (ActionEnregistrement), or else the write's
  // kind; none (any of the three) for a procedure or a generator.
  static std::optional<GenreAction> ActionJugee(quint8 domaine, CibleEcriture::Genre genre);

  // Told every decision taken under a login (tests): nullptr by default.
  std::function<void(const DecisionGarde&)> Observateur;

private:
  struct Droits {
    quint64 serie = 0;
    const void* module = nullptr;
    bool actif = false;
    bool administrateur = false;
    std::array<bool, 3> domaines[11] = {};  // add, change, delete (GenreAction's order)
    bool fonctions[7] = {};
    bool logins = false;
  };
  const Droits& droitsSession();
  bool detient(const Droits& d, const DroitTable& droit, CibleEcriture::Genre genre) const;
  std::optional<DecisionGarde::Issue> permis(const Droits& d, const QString& table, CibleEcriture::Genre genre) const;
  void verifierCible(const Droits& d, const CibleEcriture& cible, const QStringList& tables, bool toutes);
  void verifierOutils(const Droits& d, const CibleEcriture& cible);

  Droits droits_;
};
