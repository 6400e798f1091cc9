#pragma once
// The rights of a window's write actions, checked in the actions and not
// only in their buttons (a key, a script or a shortcut reaches an action
// whose button is hidden). Answers from the profile of DMLogin
// (app/session/dm_login.h); without the module or without logins every
// right is granted.
//
//   void TFMaFenetre::Supprimer() {
//     ExigerDroit(DomaineBadgesJetables, ActionDroit::Supprimer);   // before any question
//     ...
#include "platform/db/garde_ecriture.h"
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class QObject;

enum class ActionDroit { Ajouter, Modifier, Supprimer };

// The profiles' rights domains (the columns of PROFIL, TDMLogin::ColonneDomaine).
constexpr quint8 DomaineEncaissements = 1;   // "ENCAISSEMENT": receipts, wallets, revenue orders
constexpr quint8 DomaineRemisesOrdre = 2;    // "RO"
constexpr quint8 DomaineFicheIndiv = 3;      // "FICHE_INDIV"
constexpr quint8 DomaineDivisions = 4;       // "DIVISION"
constexpr quint8 DomaineRegimes = 5;         // "REGIME"
constexpr quint8 DomaineBourses = 6;         // "BOURSES": scholarships and aids
constexpr quint8 DomaineBadgesJetables = 7;  // "BADGES_JETABLES"
constexpr quint8 DomaineGroupes = 8;         // "GROUPE"
constexpr quint8 DomaineBadges = 10;         // "BADGES"

bool DroitAccorde(quint8 domaine, ActionDroit action);
// "Votre profil ne permet pas d'ajouter" (de modifier, de supprimer).
QString MessageDroitRefuse(ActionDroit action);
// Raises Error(MessageDroitRefuse(action)) when the right is refused.
void ExigerDroit(quint8 domaine, ActionDroit action);

// A window's action checked (ExigerDroit) and named to the data layer for
// the writes made until the end of its scope (ActionEnregistrement,
// platform/db/garde_ecriture.h): they are judged by that right whatever
// their kind (a receipt added updates the wallets, an individual deleted is
// copied into the SUP_ tables).
//
//   void TFMaFenetre::Supprimer() {
//     const ActionEnCours action(DomaineBadgesJetables, ActionDroit::Supprimer);  // before any question
//     ...
class ActionEnCours {
public:
  ActionEnCours(quint8 domaine, ActionDroit action);
  ActionEnCours(const ActionEnCours&) = delete;
  ActionEnCours& operator=(const ActionEnCours&) = delete;
  static GenreAction Genre(ActionDroit action);

private:
  ActionEnregistrement portee_;
};

// The function rights (TDMLogin::GetDroitFonction), checked the same way
// at the top of an action that uses the function:
//   ExigerDroitFonction(FonctionPassagesManuels);
constexpr quint8 FonctionSauvegarde = 0;       // "sauvegarde": the database backed up
constexpr quint8 FonctionRestauration = 1;     // "RESTAURATION": a backup restored over the database
constexpr quint8 FonctionCloture = 2;          // "Clôtures": the quarterly and annual closings
constexpr quint8 FonctionOutils = 3;           // "Menu Utilitaires"
constexpr quint8 FonctionParametres = 4;       // "Paramètres généraux / établissements / prestations ..."
constexpr quint8 FonctionImport = 5;           // "Importations passages / individus"
constexpr quint8 FonctionPassagesManuels = 6;  // "PassagesManuels"
bool FonctionAccordee(quint8 fonction);
// "Vous n'avez pas l'autorisation d'accéder aux passages manuels" for the
// manual passages, "Vous n'avez pas accés à cette fonction" otherwise.
QString MessageFonctionRefusee(quint8 fonction);
// Raises Error(MessageFonctionRefusee(fonction)) when the right is refused.
void ExigerDroitFonction(quint8 fonction);

// The domain a record window took from its AppliquerDroits (its property
// "domaineDroits"); nothing is refused for a window that has none.
void ExigerDroitFenetre(const QObject& fenetre, ActionDroit action);
