#pragma once
// The actions of the general parameters' pages that act at once, outside
// the window's edit cycle: the remittance slip's numbering switch, the card
// terminal's payment mode, the purges of the letters and reports archives
// (with their optional backup), the family-quotient validation dates, this
// computer's skin type and the late-ticket switch.
//
//   if (ParamActions::NumeroBordereauActif()) ...;
//   ParamActions::InverserNumeroBordereau();          // the sign is the switch
//   ParamActions::PurgerCourriers(module, date, chemin, copie);
//
// Every statement is bound and runs in its own transaction on the
// program's connection (or the archive database's).
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <optional>

class TDataModCourrier;
class TDataModEtat;
class TVarnokeCSv2Ini;

namespace ParamActions {

// ------------------------------------------------------------ "Etats"
// PARAM_APPLI.BORDEREAU_MODES for the modes ticked: NULL (an invalid
// QVariant) when none or every one is ticked, else their comma text.
QVariant ModesBordereau(bool toutOuRien, const QString& idsCoches);
// The counter PARAM_APPLI.num_Bordereau_cheque is above 0.
bool NumeroBordereauActif();
// Turns the counter's sign (0 stays 0).
void InverserNumeroBordereau();

// The backup a purge proposes: prefix ("courriers." or "Etats.") + the
// date stamped "yyyy.MM.dd_hh'H'mm" + ".gdb".
QString NomSauvegardePurge(const QString& prefixe, const QDate& date);
// A consistent copy of an archive database (a path or "server:path") to a
// file; false when it failed.
using CopieBase = std::function<bool(const QString& base, const QString& destination)>;
bool CopierBaseArchive(const QString& base, const QString& destination);
// The error a failed backup raises: nothing is purged.
QString MessageEchecCopie(const QString& base, const QString& destination);
// Purges the letters archived before `date` (ARCHIVE_COURRIER.JOUR), after
// the backup of the letters database into `sauvegarde` when it is not
// empty; a failed copy raises MessageEchecCopie and purges nothing.
// Returns the rows deleted.
int PurgerCourriers(TDataModCourrier& courriers, const QString& base, const QDate& date, const QString& sauvegarde,
                    const CopieBase& copie = CopierBaseArchive);
// The same for the reports archive (TDataModEtat::PurgerArchives: the
// validated daily sheets stay); raises MessageBaseEtatsInaccessible when
// the module is not connected.
int PurgerEtats(TDataModEtat& etats, const QString& base, const QDate& date, const QString& sauvegarde,
                const CopieBase& copie = CopierBaseArchive);
extern const QString MessageBaseEtatsInaccessible;

// ------------------------------------------------------------ "Finances"
// The payment mode "<CARTE BANCAIRE>" (receipts never printed, type
// "Autre"), inserted once; true when it was inserted.
bool AssurerModeCarteBancaire();
extern const QString DesignationCarteBancaire;
// PRE_ENCAISSEMENT answers: the pre-receipt panel shows.
bool PreEncaissementsUtilisables();

// ------------------------------------------------------------ "Application"
// This computer's PARAMETERS value general/TYPE_SKIN: made from
// PARAM_APPLI.TYPE_SKIN when PARAM_APPLI has that column and the computer
// has no row yet; nullopt when the computer has no row (the box hides).
std::optional<bool> TypeSkinPoste();
// true: the plain skin on this computer (the remedy when the drawn skin
// blocks the program); switching it needs the parameters' right.
void SetTypeSkinPoste(bool skinSimple);
// The global PARAMETERS value general/retard_ticket ("1" or "0").
bool RetardTicket();
void SetRetardTicket(bool actif);
// The installation's IBAN mode as stored (foundation/data/reglage_iban.h);
// switching it needs the parameters' right and this workstation follows
// at once.
bool ModeIBANInstallation();
void SetModeIBANInstallation(bool iban);

// ------------------------------------------------------------ "Affichage"
// Every individual's quotient validation date cleared (no question).
void ValiderQuotientTous();
// Every individual's quotient validation date set.
void DefinirDateQuotientTous(const QDate& date);

}  // namespace ParamActions
