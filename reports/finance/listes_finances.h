#pragma once
// The statements of the guardians' list ("Responsables"), of the pupils on
// direct debit ("Fiches prélevées"), of the refunds and of the transfers
// between wallets, without widgets; and the bank details' clean-up of the
// refunds' hidden button.
//
// The lists' and frames' conditions name the table INDIVIDU: the queries
// join it under that name (the transfers: the debited individual).
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>

class Attachment;

namespace ListesFinances {

// ------------------------------------------------ "Responsables"
struct OptionsResponsables {
  bool bourses = false;              // "Responsables bourses": the scholarship guardian
  bool onlyPreleve = false;          // "Fiches "prélevées" uniquement"
  bool responsablePrelevement = false;  // the payer box shown and ticked
  bool ribEnPlusIban = false;        // "Afficher les RIB en plus des IBAN" shown and ticked
  bool avecMail = false;             // the e-mail column
};
// The SELECT of one guardian alias ("resp" or "resp_prelev"), up to its joins.
QString SelectResponsable(const QString& alias, const OptionsResponsables& o);
// The conditions of the lists (each with its leading " and "), then with
// "prélevées" the current quarter's debited wallets; " where " before a
// non-empty text.
QString WhereResponsables(const QString& conditionsListes, const OptionsResponsables& o, int annee, int trimestre);
// The whole statement: the single variant, or with the payer box the union
// of the guardian without RIB-bearing payer and of the payer with one.
QString RequeteResponsables(const OptionsResponsables& o, const QString& where, const QString& orderBy);
// Whether the row is hidden ("Hide" 1) when the finance filter is ticked or
// for the scholarship kind; std::nullopt-like -1 when "Hide" is not set.
struct SoldesLigne {
  Money boursesVersees, totalBourses, soldeForfait, soldeTicket, soldeFrais;
};
int Cacher(const OptionsResponsables& o, bool filtreFinance, const SoldesLigne& s);

// PARAMETRES_GENERAUX.RESPONSABLE_PRELEV; the number of guardians with an
// e-mail address.
QString RequeteResponsablePrelev();
QString RequeteNombreMails();

// ------------------------------------------------ "Fiches prélevées"
// The services offered: 1, 2, 7 and 5 when active.
QString RequeteServicesPrelevement();
// The two type lists: the checked values (PRELEV_MT_FIXE) and whether all are checked.
struct TypesPrelevement {
  QList<int> forfait;  // of 0 "Montant fixe", 1 "Solde"
  bool forfaitTout = false;
  QList<int> ticket;   // of 0 "Consommés", 1 "Montant fixe", 2 "Solde"
  bool ticketTout = false;
};
// The sub-service condition (no leading " and "); empty when both lists are whole.
QString ConditionSousService(const TypesPrelevement& t);
// The conditions of the lists (each with its leading " and "), then the
// sub-service condition; " where " before it, " where 1 = 1 " when empty.
QString WherePrelevements(const QString& conditionsListes, const TypesPrelevement& t);
QString RequetePrelevements(const QString& where, bool responsablePrelevement, const QString& orderBy);
// "Rest. Forfait Mt fixe" … for the restaurant's rows, the service's text otherwise.
QString ServicePrelev(int sousService, int prelevMtFixe, const QString& service);

// ------------------------------------------------ refunds and transfers
// `champLogin`: TFrameEtatSelectuserLogin::GetChampLogin's text;
// `conditions`: the lists', period's and logins' conditions, each with its
// leading " and ".
QString RequeteRemboursements(const QString& champLogin, const QString& conditions, const QString& orderBy);
QString RequeteVirements(const QString& champLogin, const QString& conditions, const QString& orderBy);

// The bank details of `table`.`colonne` written without their dots, in one
// transaction: only the values holding a dot are rewritten, NULL stays
// NULL. A failure leaves the table as it was (the error is raised).
// Returns the number of rows rewritten.
int RIBupdate(Attachment& att, const QString& table, const QString& colonne);
// The four columns the refunds' button cleans, in order.
QList<std::pair<QString, QString>> ColonnesRIB();
}  // namespace ListesFinances
