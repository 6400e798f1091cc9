#pragma once
// The lines of "Soldes essai" (TFEtatGeneralSoldesEssai2): the general
// balances computed another way, from the lighter batch wallets
// (TPorteMonnaiesIndiv on one TPorteMonnaieDM) instead of the balances
// engine, one line per individual and service. Kept beside "Soldes" to
// compare the two computations; the log lists each individual's balance.
//
//   TSoldesEssai essai;                          // its batch module, its lists
//   TSelectionSoldesEssai sel;
//   sel.Service = 1; sel.Annee = essai.AnneeCourante(); sel.Trimestre = essai.TrimestreCourant();
//   ClientDataSet lignes;
//   QStringList journal;
//   essai.Remplir(sel, lignes, {}, &journal);    // "Display" in force, sorted
#include "platform/base/money.h"
#include "reports/finance/soldes_generaux.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class ClientDataSet;
class TPorteMonnaieDM;

struct TSelectionSoldesEssai {
  // 1 restaurant, 2 fees, 5 cafeteria, 7 photocopier, 9 common room.
  int Service = 1;
  // Each applies only while its list is enabled; 0 for no choice.
  int Annee = 0;
  bool AnneeActive = true;
  int Trimestre = 0;
  bool TrimestreActif = true;
  int SousService = 0;  // 0 "Forfait + Ticket", 1 flat rate, 2 ticket
  bool SousServiceActif = true;
  // The individuals' conditions of the pages, each with its leading " and ".
  QString ConditionsIndividus;
  bool NePasAfficherPreleves = false;
  // "Prise en compte du solde antérieur".
  bool SoldeAnterieur = true;
  // "Afficher les soldes nuls".
  bool SoldesNuls = false;
  // The balance filter's formula (FiltreSolde).
  QString Formule = QStringLiteral("TRUE");
  // "Tri d'impression": 0 name, 1 badge, 2 division, 3 regime.
  int Tri = 0;
};

// The report's "Display": the formula, followed when zero balances are
// hidden by the clause that keeps balances of a cent or more.
QString AffichageSoldesEssai(const QString& formule, bool soldesNuls);
// |p| < 0.01 gives 0, otherwise to the cent (halves to the even cent).
Money ArrondirSoldeEssai(Money p);
// The ORDER BY lists of the sorts.
QString TriSoldesEssai(int tri);
// The line statement; values bound as :ANNEE, :TRIMESTRE, :SERVICE, :SOUS_SERVICE.
QString RequeteSoldesEssai(const TSelectionSoldesEssai& sel);
// The quarters the wallets of a year have (":ANNEE" bound).
QString RequeteTrimestresEssai();

class TSoldesEssai {
public:
  // Reads the current period; makes the batch module on the global connection.
  TSoldesEssai();
  ~TSoldesEssai();

  int AnneeCourante() const { return soldes_.AnneeCourante; }
  int TrimestreCourant() const { return soldes_.TrimestreCourant; }
  // The wallets' school years (as "Soldes"); the services 1, 2, 5, 7, 9 in
  // use (no "Tous services"); the quarters a year's wallets have, "Trimestre n".
  TSoldesGeneraux::TListe Annees();
  TSoldesGeneraux::TListe Services();
  TSoldesGeneraux::TListe SousServices();
  TSoldesGeneraux::TListe Trimestres(int annee);

  // A past period: a year chosen that is not the current one, or the
  // current one with another quarter (service 2 excepted).
  bool PeriodePassee(const TSelectionSoldesEssai& sel) const;
  // One line's balance: services 5 and 7 their closed balance; otherwise
  // the batch wallets of the individual, a past period its closed balance,
  // the current one 0 for service 2, the flat-rate, ticket or both balances
  // for service 1, "Tous services non traité" for any other. The previous
  // balance taken off when not taken into account; rounded.
  Money Solde(const TSelectionSoldesEssai& sel, int individu, Money soldeAnterieur, Money soldeCloture);

  // The report's rows (the statement's columns and `solde`), the "Display"
  // filter in force. With `journal`, one line per individual: name and
  // first name, a blank, the balance "0.000". Returns the rows computed.
  int Remplir(const TSelectionSoldesEssai& sel, ClientDataSet& lignes, const std::function<void()>& avance,
              QStringList* journal);
  static void CreerLignes(ClientDataSet& lignes);

  // In read-only consultation the batch wallets missing stay missing.
  void SetConsultationSeule(bool seule);
  TPorteMonnaieDM& Module() { return *module_; }

private:
  TSoldesGeneraux soldes_;
  std::unique_ptr<TPorteMonnaieDM> module_;
  TZylClientDataSet requete_;
  TZylClientDataSet travail_;
  bool creerManquants_ = true;
};

// The log's head: a line of asterisks, "Etat solde le " + the moment,
// "FilterFormula:" + the formula, then the selections.
QStringList EnteteJournalSoldesEssai(const DateTime& moment, const QString& formule, const QString& selections);
