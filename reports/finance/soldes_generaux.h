#pragma once
// The lines of the general balances report ("Soldes"): one line per
// individual with the balance of one service, or of all services, for a
// school year and quarter, for the next quarter or at a date. The report
// form (etat_general_soldes_form.h) gathers the selection; everything it
// computes is here, on an engine of its own, so that the main window's
// engine is never disturbed.
//
//   TSoldesGeneraux soldes;                     // its own engine and modules
//   TSelectionSoldes sel;
//   sel.Service = 1; sel.Annee = soldes.AnneeCourante; sel.Trimestre = soldes.TrimestreCourant;
//   soldes.CreerPorteMonnaiesManquants(sel, false, avertir);
//   ClientDataSet lignes;
//   soldes.Remplir(sel, lignes, {});            // filtered and sorted
#include "finance/trimestre_info.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

class ClientDataSet;
class TCalculSoldes;

// What the form's controls select.
struct TSelectionSoldes {
  // 1 restaurant, 2 fees, 5 cafeteria, 7 photocopier, 9 common room, 6 all services.
  int Service = 1;
  int Annee = 0;            // 0: no year
  int Trimestre = 0;        // the quarter's identifier ("Trimestre suivant": the current quarter); 0 none
  bool TrimestreActif = true;  // the quarter list is enabled
  bool TrimestreSuivant = false;
  int SousService = 0;      // 0 "Forfait + ticket", 1 flat rate, 2 ticket
  bool SousServiceActif = true;
  // The individuals' conditions of the lists, each with its leading " and "
  // (establishments, divisions, regimes, statuses), on INDIVIDU unaliased.
  QString ConditionsIndividus;
  bool NePasAfficherPreleves = false;
  bool QueRespectRegimeDesactive = false;
  bool QueBoursiers = false;
  QString ConditionBoursier;  // TBourseDM::GetConditionBoursier when QueBoursiers
  bool SoldeAnterieurCrediteur = true;
  bool SoldeAnterieurDebiteur = true;
  bool FinDroit = false;
  bool ADate = false;
  DateTime DateSolde;
  // 0 "Prépaiement", 1 "Postpaiement", 2 "Tous" (or none).
  int TypePaiement = 2;
  bool TypePaiementVisible = false;
  // The "Tri d'impression" item: 0 name, 1 badge, 2 division, 3 regime.
  int Tri = 0;
  // The "Display" formula (FormuleAffichage).
  QString Affichage = QStringLiteral("TRUE");
};

// The balance filter of the form's list: caption and formula of item 0 to 5.
struct TFiltreSolde {
  QString Titre;
  QString Formule;
};
TFiltreSolde FiltreSolde(int item, Money montant1, Money montant2);
// The amount as the edits show it ("####.##": no thousands, no trailing zeros, a point).
QString MontantFiltre(Money montant);
// The formula followed, when zero balances are hidden, by the clause that
// keeps only balances of at least half a cent.
QString FormuleAffichage(const QString& formule, bool soldesNuls);
// The formula as the line dataset's filter: the report's "TRUE" (every
// row) written "1=1".
QString FiltreLignes(const QString& affichage);
// |p| < 0.005 gives 0, otherwise to the cent, halves to the even cent.
Money ArrondirSolde(Money p);
// The sort fields of the "Tri d'impression" items.
QString ChampsTri(int tri);

// What the balances and the trial balances read and write alike.
namespace LignesSoldes {
// A missing or null column reads as 0 (or empty).
Money montant(const DataSet& ds, const char* nom);
int entier(const DataSet& ds, const char* nom);
QString texte(const DataSet& ds, const char* nom);
// The statement's parameter `nom`, when it has one.
void parametre(TZylClientDataSet& ds, const char* nom, int valeur);
// Opens the individuals' statement `sql` on the period and service.
void OuvrirRequete(TZylClientDataSet& requete, const QString& sql, int annee, int trimestre, int service, int sousService);
// Appends the row of `requete`'s individual: its id, badge, the `textes`
// columns and the three balances; the row stays in insert for the report's
// own columns, then Post.
void CommencerLigne(ClientDataSet& lignes, const DataSet& requete, std::initializer_list<const char*> textes,
                    Money anterieur, Money cloture, Money solde);
}  // namespace LignesSoldes

class TSoldesGeneraux {
public:
  // An engine of its own (TCalculSoldes::CreerModules) on the global connection.
  TSoldesGeneraux();
  ~TSoldesGeneraux();

  // Read at creation from PARAMETRES_GENERAUX.
  int AnneeCourante = 0;
  int TrimestreCourant = 0;
  TTrimestreInfo TrimestreInfo;
  void LireParametres();
  TCalculSoldes& Moteur() { return *moteur_; }

  // The selected period is the current one: the current year (or none)
  // with the current quarter (or service 2 in the current year).
  bool PeriodeCourante(const TSelectionSoldes& sel) const;

  // Statements (values bound as :ANNEE, :TRIMESTRE, :SERVICE ...).
  QString RequeteComptage(const TSelectionSoldes& sel) const;
  QString RequeteLignes(const TSelectionSoldes& sel) const;
  QString RequeteManquants(const TSelectionSoldes& sel, int sousService) const;
  QStringList RequetesCreation() const;
  static QString RequeteSoldeService6(bool avecTrimestre);
  static QStringList RequetesSoldeADate();

  int Compter(const TSelectionSoldes& sel);

  // The form's lists, identifier and caption: the wallets' school years
  // (the next one added in the third quarter); the services 1, 2, 5, 7, 9
  // in use then 6; the restaurant's sub-services.
  using TListe = QList<QPair<QString, QString>>;
  TListe Annees();
  TListe Services();
  TListe SousServices();
  // The scholarship holders' condition of the scholarship module.
  QString ConditionBoursier();

  // Creates the missing wallets of the current period (restaurant
  // sub-services 1 and 2, or the year's fees wallet for service 2) in one
  // transaction committed before the lines. Nothing in read-only
  // consultation. A wallet another workstation made meanwhile is skipped;
  // any other failure is told to `avertir` with its message and the others
  // stay. Returns the number created.
  // `forfaitSeul`: the restaurant's flat-rate wallets only (the account position).
  int CreerPorteMonnaiesManquants(const TSelectionSoldes& sel, bool consultationSeule,
                                  const std::function<void(const QString&)>& avertir, bool forfaitSeul = false);
  // Called between the list of the missing wallets and their inserts (tests:
  // another workstation at work meanwhile).
  std::function<void()> AvantCreation;

  // The report's rows: the query's columns and solde, decouvert, findroit,
  // NePasAfficher; the prepayment and "Display" filters in force; sorted.
  // `avance` is called after each line. Returns the number of rows computed.
  int Remplir(const TSelectionSoldes& sel, ClientDataSet& lignes, const std::function<void()>& avance);
  static void CreerLignes(ClientDataSet& lignes);

  // The balance at the end of `date` from the current `solde` of the
  // engine's individual.
  Money GetSoldeADate(const TSelectionSoldes& sel, int individu, Money solde, DateTime date);

private:
  struct Ligne {
    Money solde, decouvert;
    QString findroit;
    bool nePasAfficher = true;
  };
  Ligne calculer(const TSelectionSoldes& sel, int individu, Money soldeAnterieur, Money soldeCloture);
  Money somme(const QString& sql, const std::function<void(TZylClientDataSet&)>& lier);

  std::unique_ptr<TCalculSoldes> moteur_;
  TZylClientDataSet requete_;
  TZylClientDataSet calcul_;
};
