#pragma once
// The program's start: one instance per user, the settings and switches,
// the connection (with the database chooser when it fails or is asked for),
// the login, then the shared modules and the main window in a fixed order,
// the event loop, and everything freed in reverse order at the end.
//
// Every object and every outside effect comes through the hooks, so that
// main() and the tests run the same sequence: main() gives the real ones,
// tests record what is created and answer the questions.
#include "app/start_options.h"
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

// An object the start-up owns; freed when its handle goes.
using ObjetDemarrage = std::shared_ptr<void>;

struct ChoixBaseDemarrage {
  bool Ok = false;
  QString Connexion;          // the chosen connection string
  bool EtatsSeulement = false;  // "Ne visualiser que les états"
};

struct HooksDemarrage {
  // 1 to 3. Several copies allowed (General/debug or MultiVarnokeCSv2)?
  // Otherwise the lock; a system message when another copy holds it.
  std::function<bool()> PlusieursInstances;
  std::function<ObjetDemarrage()> PrendreVerrou;  // null when held elsewhere
  std::function<void(const QString& message, const QString& titre)> MessageSysteme;
  // The progress window: a text opens it, an empty text closes it.
  std::function<void(const QString& texte)> Progression;
  // 5 to 8. The workstation settings, the debug switches applied to them,
  // the diagnostic log when the settings ask for it, "NOT_VRKPRINT".
  std::function<ObjetDemarrage()> CreerReglages;
  std::function<void(bool debug)> AppliquerDebug;
  std::function<ObjetDemarrage()> CreerJournalDiagnostic;  // null: not asked for
  std::function<void()> SansVRKPrint;
  // 9, 12. The database chooser, on its first page or on "locale"; its
  // answer replaces the connection string for this run (the hook does).
  std::function<ChoixBaseDemarrage(bool pageLocale)> ChoisirBase;
  std::function<void(bool consultationSeule, bool etatsSeulement)> ConsultationChoisie;
  // 11, 12. The server module (connects when created) and a new attempt.
  std::function<ObjetDemarrage()> CreerServeur;
  std::function<bool()> ServeurConnecte;
  // The connection settings asked for in debug mode, cancelled: the program
  // ends at once, without the question of another database.
  std::function<bool()> ConnexionAbandonnee;
  std::function<bool()> Reconnecter;
  std::function<bool(const QString& question)> DemanderOuiNon;
  // The schema brought up to date before the login module reads it (an
  // archive consulted is only checked); false: the database cannot be used,
  // the hook said why, and the program ends.
  std::function<bool()> MettreSchemaAJour;
  // 13. The login module, and the dialog when logins are enforced.
  std::function<ObjetDemarrage()> CreerLogin;
  std::function<bool()> LoginActif;
  std::function<bool()> Identifier;
  // 15, 16. Named factories, created in the order given.
  std::vector<std::pair<QString, std::function<ObjetDemarrage()>>> ModulesSession;  // step 15
  std::vector<std::pair<QString, std::function<ObjetDemarrage()>>> ModulesDonnees;  // step 16
  std::function<void()> ConnecterBaseEtats;
  // 17 to 20.
  std::function<ObjetDemarrage()> CreerFenetrePrincipale;
  std::function<ObjetDemarrage()> CreerCalculSoldes;
  std::function<ObjetDemarrage()> CreerBIC;
  std::function<int()> Boucle;  // runs until the main window closes
  // A step that raised: written to the diagnostic log and shown.
  std::function<void(const QString& message)> SignalerErreur;
};

// Returns the exit code: 0 after the main window closed or after a silent
// end (chooser cancelled, no connection and "non", login refused), 1 when
// a step raised.
int Demarrer(const StartOptions& options, HooksDemarrage& hooks);

// The question of a failed connection.
QString QuestionAutreBase();
