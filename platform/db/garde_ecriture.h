#pragma once
// The data layer's second line behind the windows' rights: every statement
// the program runs reaches the engine through Statement (statement.cpp),
// which asks the write guard installed for its thread before running one
// that writes. The guard (the session's, app/session/droits_tables.h) knows
// which rights may write each table; a write the session may not make is
// refused there with its French message, before the engine sees it, and the
// transaction it would have joined can no longer commit: nothing is written.
//
//   // What a statement writes, read from its text once per text:
//   EcrituresSql e = LireEcrituresSql("update INDIVIDU set DATE_RUM = current_date where ID = ?");
//   // e.cibles == {{Modification, "INDIVIDU"}}
//
//   // The writes that are not records (a wallet made on reading, a default
//   // setting) run inside the scope of their reason, which the session's
//   // guard lets through for the tables the reason names:
//   EcritureHorsEnregistrement portee(MotifHorsEnregistrement::PorteMonnaieVide);
//
// Only the thread that installed the guard is guarded (the interface
// thread: the users' actions); the access decisions' and the terminals'
// threads are the installation's own work. A schema change (DDL) and a
// statement built while a block runs (EXECUTE STATEMENT, whose text is a
// literal no reading sees) are shown to the guard as such, not as the
// tables they touch; a generator moved by SET GENERATOR or ALTER SEQUENCE
// is shown as the generator.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <optional>

class Attachment;

// One thing a statement writes.
struct CibleEcriture {
  enum class Genre : quint8 {
    Ajout,         // insert into T
    Modification,  // update T, update or insert into T, merge into T
    Suppression,   // delete from T
    Procedure,     // execute procedure P, or select … from P(…) / join P(…)
    Generateur,    // gen_id(G, n) with n other than 0, next value for G, set generator G, alter sequence G
    Instruction,   // execute statement '…' (nom "EXECUTE STATEMENT"): what it runs cannot be read
    Schema,        // a schema change: CREATE, ALTER, RECREATE, DROP, DECLARE, COMMENT, GRANT, REVOKE,
                   // SET STATISTICS (nom: its first words, "CREATE TRIGGER")
  };
  Genre genre;
  QString nom;  // upper-cased, or as written between double quotes
  bool operator==(const CibleEcriture&) const = default;
};

struct EcrituresSql {
  QList<CibleEcriture> cibles;  // in the order of the text, each once
  bool vide() const { return cibles.isEmpty(); }
};

// Reads a statement's targets from its text (comments, literals, q'…'
// literals and quoted identifiers are read as the engine reads them);
// kept per text.
EcrituresSql LireEcrituresSql(const QString& sql);

// The writes that are not records, named where they run; the session's
// guard lists, for each, the tables it may write and why
// (app/session/droits_tables.cpp).
enum class MotifHorsEnregistrement : quint8 {
  Schema,               // the schema scripts and their upgrade steps
  PorteMonnaieVide,     // the year's empty wallet made when one is looked up and missing
  MotDePasseConnexion,  // a clear-text password replaced by its hash at the login
  ReglagesParDefaut,    // a missing settings row or default value written on reading
  AffichageTempo,       // whether the reports' division lists show the TEMPO divisions
  TravailPoste,         // the rows a report computes for this workstation and removes once shown
  Nombre_
};

// Inside its scope (on this thread), the writes its reason names pass.
class EcritureHorsEnregistrement {
public:
  explicit EcritureHorsEnregistrement(MotifHorsEnregistrement motif);
  ~EcritureHorsEnregistrement();
  EcritureHorsEnregistrement(const EcritureHorsEnregistrement&) = delete;
  EcritureHorsEnregistrement& operator=(const EcritureHorsEnregistrement&) = delete;
  // Whether a scope of that reason is open on this thread.
  static bool Active(MotifHorsEnregistrement motif);

private:
  MotifHorsEnregistrement motif_;
};

// A record action a window makes (add, change or delete, in a domain of
// the profiles' rights, app/session/droits_actions.h), named where it runs.
// The kind of a write does not follow the action: a receipt added updates
// the wallets and the individual, a new individual is updated once
// inserted and deleted when it is cancelled, an individual deleted is
// copied into the SUP_ tables. Inside the scope (on this thread), the
// session's guard judges the writes to that domain's tables by that
// action's right; outside any, by the write's own kind (an insert needs the
// add right, an update the change right, a delete the delete right). The
// scope grants nothing by itself: the profile must hold the action's right.
//
//   const ActionEnregistrement action(DomaineFicheIndiv, GenreAction::Ajout);
enum class GenreAction : quint8 { Ajout, Modification, Suppression };

class ActionEnregistrement {
public:
  ActionEnregistrement(quint8 domaine, GenreAction action);
  ~ActionEnregistrement();
  ActionEnregistrement(const ActionEnregistrement&) = delete;
  ActionEnregistrement& operator=(const ActionEnregistrement&) = delete;
  // The innermost action of that domain open on this thread, if any.
  static std::optional<GenreAction> Active(quint8 domaine);

private:
  quint8 domaine_;
};

class GardeEcriture {
public:
  virtual ~GardeEcriture() = default;
  // Raises Error, with the message to show, when the session may not make
  // these writes on that database.
  virtual void Verifier(const Attachment& base, const EcrituresSql& ecritures) = 0;
};

// Installs the guard for the statements of the calling thread (nullptr
// removes it); the guard must outlive its installation.
void InstallerGardeEcriture(GardeEcriture* garde);
// The guard of the calling thread, or nullptr.
GardeEcriture* GardeEcritureCourante();

// Statement's check: nothing when no guard is installed on this thread or
// the text writes nothing; otherwise the guard's refusal is raised.
void VerifierEcriture(const Attachment& base, const QString& sql);
