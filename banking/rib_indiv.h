#pragma once
// The bank details of the guardians as the quick-entry dialog "RIB des
// responsables" reads, checks, stores and shows them, by the workstation's
// mode: in RIB mode a French RIB of 23 characters without dots (bank code,
// branch code, account, key), shown dotted; in IBAN mode a compact IBAN
// (a valid French RIB typed there becomes its French IBAN), shown grouped.
// A stored value the rules refuse is shown as it is.
#include <QtCore/QString>

namespace RIBIndiv {
// The dialog's statements.
QString RequeteIndividus();
QString RequeteResponsablesBourse();
QString RequeteResponsables();

// "RIB Invalide" in RIB mode, the program's IBAN message in IBAN mode.
QString MessageInvalide(bool modeIBAN);
bool EstValide(const QString& texte, bool modeIBAN);
// The value to store; raises MessageInvalide for a text the mode refuses.
// An empty text stays empty.
QString Stocker(const QString& texte, bool modeIBAN);
QString Afficher(const QString& stocke, bool modeIBAN);
}  // namespace RIBIndiv
