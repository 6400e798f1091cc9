#pragma once
// The rules of the aid catalogue's editor "Aides" (table AIDES): which
// controls an aid shows, the check before a row is written and the check
// before one is deleted. The window (aids/aide_form.h) only binds them.
//
//   const TOptionsEditeurAides o = PreparerEditeurAides();   // on opening
//   const TVisibiliteAide v = VisibiliteAide(o, aide.EstQuotient());
//   ControlerAide(designation, id);        // raises "Absence de désignation"
//   const QString refus = RefusSuppressionAide(id, designation);
#include <QtCore/QString>

struct TOptionsEditeurAides {
  // PARAM_BOURSES.USE_AIDES_POURCENT = 1: percentages are typed.
  bool Pourcent = false;
  // PARAM_BOURSES.USE_AIDE_TICKET_REPAS = 1: the meal-ticket aids are offered.
  bool TicketRepas = false;
  // Which optional columns AIDES has.
  bool ColonneTicketRepas = false, ColonneMontantTicketRepas = false, ColonneMontantMax = false;
};

// The switches (read as off on any error) and the optional columns; a null
// TICKET_REPAS is set to 0 first (errors ignored).
TOptionsEditeurAides PreparerEditeurAides();

// What the editor shows for the current aid: a family-quotient aid is
// written by the family-quotient computation and shows none of these.
struct TVisibiliteAide {
  bool Plafond = false;        // PanelMontantMax
  bool Reaffectation = false;  // "Réaffectation Automatique"
  bool Pourcent = false;       // "% si aide proportionnelle"
  bool TicketRepas = false;    // GroupBoxTicketRepas
  bool operator==(const TVisibiliteAide&) const = default;
};
TVisibiliteAide VisibiliteAide(const TOptionsEditeurAides& options, bool quotient);

// Before a row is written (`id` 0 for a new one): a blank designation
// raises TSaisieException "Absence de désignation", a designation another
// aid already has (case-insensitive) "Cette désignation existe déjà", both
// on the control named `controle`; an aid that keeps its stored designation
// is never refused (older databases may hold twins). Every window finds an aid by its
// designation: two aids of one designation would be mistaken for each other.
void ControlerAide(const QString& designation, int id, const QString& controle = QStringLiteral("DesignationDB"));

// Empty when the aid may be deleted; otherwise why not: an aid still
// granted to individuals ("Suppression impossible : … est utilisé par …").
QString RefusSuppressionAide(int id, const QString& designation);
