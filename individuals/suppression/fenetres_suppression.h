#pragma once
// Gives the deletion module its windows: the list "Fiches supprimées" to
// choose a deleted individual from (the record search window) and the memo
// window of error lines; gives the typed "OUI" of a deletion its window
// (TFormValidSup); registers the bulk-creation and personal-messages
// dialogs by class name. The program calls it at start-up.
void InstallerFenetresSuppression();
