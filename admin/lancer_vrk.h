#pragma once
// The restart of the client for a heavy task (the annual closing, the
// quarterly closing, the scholarship payment): the task's form, shown in a
// client that was not started for it, leaves a marker file named after the
// task in the user's install folder and starts the launcher, then the
// client ends; the launcher waits for it to end and starts it again; the
// new client's main window finds the marker, deletes it and opens the task.
//
//   if (TLancerVRKv2::DoitRelancer(relance_cloture_T)) {
//     AfficheMessage("L'application va être relancée pour accéder à la clôture trimestrielle");
//     TLancerVRKv2::Relancer(relance_cloture_T);   // marker, launcher started
//     qApp->quit();
//   } else TLancerVRKv2::ResetActionRelance();
//
// The launcher is the client itself, started with "--relancer <pid> 3000".
#include <QtCore/QString>
#include <QtCore/QStringList>

// Its value names are the marker files' names.
enum TRelanceAction { relance_noAction, relance_cloture_A, relance_cloture_T, relance_bourses };

class TLancerVRKv2 {
public:
  // The folder of the markers: the user's install folder (VARNOKE_HOME),
  // the program's folder without settings; a test sets its own ("": back
  // to the default).
  static void SetDossier(const QString& dossier);
  static QString Dossier();
  // The marker of the action: its enumeration name in that folder.
  static QString GetFichierRelance(TRelanceAction action);
  // The pending action: looked up once per process, the first marker found
  // in the order annual, quarterly, scholarships; that marker is deleted
  // (the others stay for a later start). A marker that cannot be deleted is
  // said: "le fichier "…" ne peut être supprimé, veuillez le supprimer manuellement".
  static TRelanceAction GetActionRelance();
  // The action's form must restart the client first: false under a
  // debugger, with General/debug, or when the client was started for it.
  static bool DoitRelancer(TRelanceAction action);
  // Writes the marker and starts the launcher for this process. Raises
  // "Impossible de lancer le process " + the command when it cannot start;
  // the marker stays, so the next start opens the action.
  static void Relancer(TRelanceAction action);
  // Forgets the pending action (the markers are not looked up again).
  static void ResetActionRelance();
  // The pending action as if read from a marker (start-up tests).
  static void SetActionRelance(TRelanceAction action);
  // The look-up forgotten: the next GetActionRelance reads the markers.
  static void Reinitialiser();

  // ---------------------------------------------------------- the launcher
  static bool EstOptionRelance(const QStringList& arguments);
  // The launcher closes every descriptor it inherited from the client but
  // the standard ones, first thing: the client's database file and engine
  // locks would otherwise stay held by the launcher, and by the client it
  // starts, which then cannot open its own database.
  static void FermerDescripteursHerites();
  // "--relancer <pid> <delay ms>": waits until the process ends, then the
  // delay, then starts `programme` with `arguments` detached. Returns the
  // exit code (1 with a message on standard error when the start fails).
  static int ExecuterLanceur(const QStringList& arguments, const QString& programme,
                             const QStringList& argumentsProgramme = {});
  // The command Relancer runs (the launcher's program and its arguments).
  static QString ProgrammeLanceur();
  static void SetProgrammeLanceur(const QString& programme);
};
