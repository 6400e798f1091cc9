#pragma once
// The rules of the tools window "Outils" that are not a dialog of their own:
// the trigger and index checks and their activation, the external
// re-indexing, and the carry of the closed balances.
//
//   const QStringList noms = TriggersInactifs();   // the check's rows
//   ActiverTriggers(noms);                         // refused while another program is attached
//
// Activating changes the metadata under every workstation: it runs only
// when no other attachment is open on the database, one statement at a
// time; the first failure stops the loop (the earlier ones stay done).
#include "platform/base/errors.h"
#include "platform/db/requete_lecture.h"  // the select window's guard
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TVarnokeCSv2Ini;

// ------------------------------------------------------------ checks
// The names (trimmed) of the inactive user triggers, in name order.
QStringList TriggersInactifs();
// The inactive indexes, names descending: in debug mode the unique ones only.
QStringList IndexInactifs(bool debug);
// "alter trigger <name> active" / "alter index <name> active" for each name,
// in order, on the global connection, after the check that no other
// program is attached (TVarnokeCSv2Ini::CheckOtherConnections). A failure
// raises "Activation impossible de <name> : <server text>".
void ActiverTriggers(const QStringList& noms);
void ActiverIndex(const QStringList& noms);
// The attachments of this program the check allows (the server module's).
int ConnexionsPropres();

// ------------------------------------------------------------ external re-indexing
// The program of the setting Outils/ReIndexation.
QString ProgrammeReindexation(const TVarnokeCSv2Ini& ini);
// Refuses with a configured server ("Ce programme ne peut être executer que
// sur le serveur") or with another attachment, then starts the program with
// "-auto" without waiting ("Impossible de lancer le process <command line>"
// when it cannot start) and calls `terminer`.
void LancerReindexationExterne(TVarnokeCSv2Ini& ini, int connexionsPropres, const std::function<void()>& terminer);

// ------------------------------------------------------------ closings
// The closed balances of the previous quarter carried into the current
// quarter's restaurant wallets, ticket and flat rate, in one transaction.
void ReporterSoldesCloturesRestauration();

// ------------------------------------------------------------ simple backup
// The explanation of the simple backup ("?").
QString ExplicationSauvegardeSimple();

