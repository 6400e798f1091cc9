#pragma once
// The print dialogs of the program. "Imprimer dans un fichier" (PDF) writes
// what the window shows (pupils' names, mails, amounts) into the file chosen
// in the dialog; Qt creates it with the umask's mode, or writes over an
// existing file and keeps its mode. So the file is made empty and owner-only
// here, before the first byte is printed into it. Every print dialog goes
// through ExecDialogueImpression, or through ReserverFichierImpression once
// a dialog of its own was accepted.
class QPrintDialog;
class QPrinter;

// Runs the dialog; accepted, the file it names is made owner-only (raises
// when it cannot be made). False when the dialog was cancelled.
bool ExecDialogueImpression(QPrintDialog& dialog);
// The printer prints into a file: that file, emptied, is owner-only from
// now on (raises "Impossible de créer le fichier …" with the cause). Nothing
// for a printer of the system.
void ReserverFichierImpression(const QPrinter& printer);
