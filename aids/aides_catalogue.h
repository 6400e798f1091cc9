#pragma once
// The aid catalogue (table AIDES) as the aids' windows and runs read it:
// one typed row per aid, the optional columns (TICKET_REPAS,
// MONTANT_TICKET_REPAS, MONTANT_MAX) read as absent when the database
// lacks them.
//
//   TCatalogueAides catalogue;
//   catalogue.Charger();
//   const TAideCatalogue* a = catalogue.Trouver(id);
//   if (a && a->EstPlafonnee()) ...
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>

class TZylClientDataSet;

struct TAideCatalogue {
  int Id = 0;
  QString Designation;
  bool ReportAutomatique = false;
  Money Pourcent;
  bool TicketRepas = false;
  Money MontantTicketRepas;
  Money MontantMax;
  int PrestationQuotient = 0;
  int SousServiceQuotient = 0;

  bool EstQuotient() const { return PrestationQuotient != 0; }
  bool EstTicket() const { return TicketRepas; }
  bool EstPlafonnee() const { return MontantMax > Money(); }
  bool EstPourcent() const { return !Pourcent.isZero(); }
};

class TCatalogueAides {
public:
  // "select * from AIDES", in designation order.
  void Charger();
  const QList<TAideCatalogue>& Aides() const { return aides_; }
  const TAideCatalogue* Trouver(int id) const;
  // The first aid of that designation (case-insensitive), nullptr when none.
  const TAideCatalogue* TrouverDesignation(const QString& designation) const;
  // Which optional columns the table has.
  bool ColonneTicketRepas = false, ColonneMontantTicketRepas = false, ColonneMontantMax = false;

private:
  QList<TAideCatalogue> aides_;
};

// "Ajouter une aide": a trimmed, non-blank designation not yet in the
// catalogue (case-insensitive) becomes a new aid; an existing one raises
// "Cette désignation existe déjà"; a blank text adds nothing. True when a
// row was added.
bool AjouterDesignationAide(const QString& texte);

// The aid's designation without the cap suffix " (max : … €)".
QString DesignationSansPlafond(const QString& texte);
// The designation as the grids show it: with " (max : 30,00 €)" for a capped aid.
QString DesignationAvecPlafond(const TAideCatalogue& aide);
