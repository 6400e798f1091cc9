#pragma once
// The validated meal-ticket revenue orders: per individual, what his ticket
// wallets recorded over a period (debits issued, other receipts, payments
// cashed, meals and their amount), his balance at both ends and the
// scholarships and aids the order deducts; the order's number, its link to
// a parent order and its validation.
//
//   ORT::Options o;  o.debut = d;  o.fin = f;  o.boursesAides = true;
//   ORT::TCalculORT calcul(o);                    // an engine of its own
//   calcul.PreparerRequetes(tr);
//   ORT::Ligne l = calcul.Calculer(tr, individu);
//
// An order lives in memory until it is validated: a preview or a
// discarded order writes nothing. ORT::Valider takes the named lock "ORT",
// reads the number again (it must be the one printed), takes the copy's id
// and writes ORT and every line in one transaction; any failure rolls back
// and nothing is archived. The copy is written once that transaction is
// committed (banking/copie_validee.h).
#include "banking/copie_validee.h"
#include "platform/base/money.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <optional>

class ClientDataSet;
class SqlConnection;
class Statement;
class TCalculSoldes;
class TQuotientFamilialAide;
class Transaction;

namespace ORT {

inline const QString NomVerrou = QStringLiteral("ORT");
inline const QString MessageVerrou = QStringLiteral("Données verrouillées");
inline const QString MessageNumeroChange = QStringLiteral(
    "Un autre ordre de recettes a été validé entre-temps : veuillez visualiser l'ordre à nouveau");
inline const QString MessageAbsent =
    QStringLiteral("L'enregistrement n'existe pas dans la base de données (table ORT)");

// The totals of an individual's ticket wallets from a day onward.
struct Totaux {
  Money emis, recu, encaisse, consomme, consommeResa, boursesVirement;
  int nbRepas = 0;
  friend bool operator==(const Totaux&, const Totaux&) = default;
};

// The individual's line in the parent order (existe false: none).
struct LigneParent {
  bool existe = false;
  Money boursesDeduit, boursesDejaDeduit, aidesDeduit, aidesDejaDeduit;
  Money aidesDeduitOGIL, aidesDeduitNoOGIL, aidesDeduitResaNoConso;
  Money aidesDejaDeduitOGIL, aidesDejaDeduitNoOGIL, aidesDejaDeduitResaNoConso;
  Money soldeFin;
};

struct Options {
  int service = 1;
  QDate debut, fin;
  bool boursesAides = false;  // "Prise en compte des bourses et aides"
  bool separeResa = false;    // "Séparer consommé réservation et restauration"
  bool detailAides = false;   // "Prise en compte…" and "Détails des aides"
  bool cafetLiee = false;     // PARAMETRES_GENERAUX.CAFET_LIEE = 1
  bool quotientFamilial = false;  // PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL = 1
  // Validation active and linked to a parent order.
  bool lie = false;
  int parent = 0;
  bool parentTrimestreCourant = false;
};

// What the balances engine and the aid modules give for one individual.
struct Sources {
  Money soldeActuel;  // rounded ticket balance of the quarter
  bool payeExcedant = false;
  Money aidesCalcul, aidesTicketRepas, aideQuotientTicket;  // W's figures of the quarter
  Money boursesTotal, aidesTotal;
  Money aideQFPeriode;           // GetAideTicketPeriode(D, F), when asked
  Money aideTicketRepasPeriode;  // GetAideTicketRepasPeriode(D, F), when asked
  Money aidesResaNonConsommees;  // aids-detail mode
  Money precedentBourses, precedentAides;  // the previous quarter's ticket wallet
};

struct Ligne {
  int individu = 0;
  int typeRecord = 0;  // 0 unlinked, 1 in the parent, 2 new to the chain
  int ortParent = 0;
  Money soldeDebut, soldeDebutDelta, soldeFin;
  Money boursesDeduit, boursesDejaDeduit, boursesDeduitReste, boursesDeduitTrimestre;
  Money aidesDeduit, aidesDejaDeduit;
  Money aidesDeduitOGIL, aidesDeduitNoOGIL, aidesDeduitResaNoConso;
  Money aidesDejaDeduitOGIL, aidesDejaDeduitNoOGIL, aidesDejaDeduitResaNoConso;
  int nrepas = 0;
  Money conso, consoResa, consoResto, encaisse, emis, recu;
  Totaux debut, fin;  // the totals from D and from F + 1
  Money soldeSansDeduction;  // the balance before any deduction
};

// The scholarships deducted, S the final balance before deductions, B the
// scholarships left and A the aids left (the first matching row):
// B ≤ 0 and A ≤ 0 → min(B, 0); S ≥ 0 and paid excess → min(B, 0);
// −S ≥ B + A → B; −S ≥ B → B; no paid excess → B; otherwise −S.
Money BoursesDeduites(Money S, Money B, Money A, bool payeExcedant);

// The line of an individual from his gathered figures and his parent line.
Ligne CalculerLigne(const Options& o, const Sources& s, const Totaux& debut, const Totaux& fin,
                    const LigneParent& parent);

// The per-individual computation on the global connection, with a balances
// engine of its own (its own scholarship and wallet modules) and a family
// quotient module, created once and reused for every individual.
class TCalculORT {
public:
  explicit TCalculORT(const Options& o);
  ~TCalculORT();
  const Options& options() const { return o_; }

  // Prepares the statements the options call for; the parent's lines read.
  void PreparerRequetes(Transaction& tr);
  // The texts of the statements PreparerRequetes prepares.
  QStringList TextesRequetes() const;

  Ligne Calculer(Transaction& tr, int individu);
  Sources LireSources(Transaction& tr, int individu);
  // The procedure's totals (rounded) and the separate-reservation queries'.
  Totaux TotauxProcedure(Transaction& tr, int individu, const QDate& depuis);
  Totaux TotauxRequetes(Transaction& tr, int individu, const QDate& depuis);
  // The linked cafeteria's passages from that day (normal mode).
  void AjouterCafetLiee(Transaction& tr, int individu, const QDate& depuis, Totaux& t);
  Money AidesResaNonConsommees(Transaction& tr, int individu);
  const QHash<int, LigneParent>& LignesParent() const { return lignesParent_; }

  TCalculSoldes& moteur() { return *moteur_; }

private:
  Statement& requete(Transaction& tr, int indice);

  Options o_;
  std::unique_ptr<TCalculSoldes> moteur_;
  std::unique_ptr<TQuotientFamilialAide> quotient_;
  std::vector<std::unique_ptr<Statement>> requetes_;
  QHash<int, LigneParent> lignesParent_;
  Transaction* tr_ = nullptr;
};

// The number the next order takes: max(ID) + 1, 1 for an empty table.
int CalculerNumORT(Transaction& tr);

// A stored order as a parent.
struct Parent {
  int numero = 0;
  QDate debut, fin;
  bool boursesAides = false, consoOnly = false;
  int annee = 0, trimestre = 0;
  bool trimestreCourant = false;
  // The stored identifiers; empty: the list did not filter.
  QList<int> regimes, statuts, divisions, etablissements;
};
std::optional<Parent> LireParent(Transaction& tr, int numero);
// The period after a parent ending on `finParent`, chosen at `maintenant`.
struct Periode {
  QDate debut, fin;
};
Periode PeriodeApresParent(const QDate& finParent, const QDateTime& maintenant);
// "1,5,7"; and back.
QString JoindreIds(const QList<int>& ids);
QList<int> SeparerIds(const QString& texte);

// An order computed, waiting for its validation.
struct Ordre {
  int numero = 0;
  int parent = 0;  // 0 unlinked
  QDate debut, fin;
  bool boursesAides = false, consoOnly = false, detailAides = false, separeResa = false;
  // The identifiers of each list that filters (empty otherwise).
  QList<int> regimes, statuts, divisions, etablissements;
  QList<Ligne> lignes;
};

// The validation: the lock, the number read again (MessageNumeroChange
// when it is no longer `ordre.numero`), `copie.reserver()` giving the
// copy's id, then ORT (ARCHIVE_ETATS the copy) and every line in one
// transaction; on any failure rolled back and raised, nothing archived.
// Once committed, the copy is written (EcrireCopieValidee). Returns the
// copy's id.
int Valider(SqlConnection& connexion, const Ordre& ordre, const CopieValidee& copie);

// The report's rows: the order's lines with their individual's columns,
// then (linked) the parent's lines of individuals the order does not hold
// whose soldefin is not 0, as TYPE_RECORD 3; ordered by TYPE_RECORD then
// the sort (0 "Nom/Prénom", 1 "Badge", 2 "Division", 3 "Régime", 4 "Statut").
void RemplirEtat(Transaction& tr, const Ordre& ordre, int tri, ClientDataSet& ds);
// The sort's captions, in the radio group's order.
QStringList LibellesTri();

// The report window's reads, and the removal of stored orders.
struct Reglages {
  bool cafetLiee = false;         // PARAMETRES_GENERAUX.CAFET_LIEE = 1
  bool quotientFamilial = false;  // PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL = 1
};
// Nothing when PARAMETRES_GENERAUX has no row; raises the database's error.
std::optional<Reglages> LireReglages(Transaction& tr);
// The aids options are offered: a family-quotient tariff of the current
// year debits reservations and PARAM_APPLI.ORT_DETAILAIDESCONSO is set.
bool OptionsAidesOffertes(Transaction& tr);
// The readers of the page "Lecteurs" (id, designation): the restaurant's,
// and the linked cafeteria's when it is.
QString RequeteLecteurs(bool cafetLiee);
// The individuals under `where`, a condition on INDIVIDU built by the
// selection lists.
QList<int> IndividusSelectionnes(Transaction& tr, const QString& where);
// The numbers of the stored orders (ORT.ID).
QList<int> NumerosOrdres(Transaction& tr);
// Deletes the stored orders of these numbers (0 is no order), in the
// caller's transaction.
void SupprimerOrdres(Transaction& tr, const QList<int>& numeros);

}  // namespace ORT
