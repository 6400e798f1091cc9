#pragma once
// Automatic direct debits: for the wallets marked for debit among the chosen
// services and individuals, the amount owed, split between the individual's
// one or two payers, written as debit receipts (FINANCES TYPE_ENREG 1 in the
// mode "<PRELEVEMENT>", one per individual and payer account) with one line
// per debited wallet and an optional fixed fee per receipt.
//
//   TPrelevementAuto run(services);
//   TChoixPrelevement choix;   // what the window collects
//   run.Executer(choix);       // checks the payers, asks, writes and reports
//
// Each individual is one transaction: his receipts, lines, fee, re-spread
// product credit and register rows are committed together or not at all (a
// failure rolls him back, is listed under "ERREURS " and counts nothing).
// Debits not worked out from a balance (the meals eaten over a period, the
// regime's fixed amount) are registered in PRELEVEMENT_GENERE: a later run
// skips the wallet for an overlapping period or the same quarter.
#include "aids/reglement_info.h"
#include "finance/produits.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ProgressionScope;

class TCalculSoldes;

// A debit shared by two payers: the second payer's share, account, BIC and
// payee next to the first payer's.
class TIndividuReglementInfoPrelev2 : public TIndividuReglementInfo {
public:
  int Pourcentage = 0;   // first payer's share, percent
  int Pourcentage2 = 0;  // second payer's share, percent (0: no second payer)
  QString NumeroCompte2;
  QString BIC2;
  QString TireBeneficiaire2;

  // The first share, 100 when neither share is set.
  int GetPourcentage() const { return Pourcentage == 0 && Pourcentage2 == 0 ? 100 : Pourcentage; }
  int GetPourcentage2() const { return Pourcentage2; }
  // The first payer's check, then, when the second payer has a share, his
  // payee, account (with his own BIC) and second mandate.
  void Verifier(bool boursier, bool prelevement) override;
};

// One entry of a debit that also settles older quarters.
class TPrelevement {
public:
  int PorteMonnaie = 0;
  Money Montant;
  int Service = 0;
  int SousService = 0;
  int Trimestre = 0;
  int Annee = 0;
  // Against the current quarter: 0 the same, 1 earlier, 2 later.
  int Position = 0;
  QString GetLibelle() const;
};

class TPrelevementList {
public:
  std::vector<TPrelevement> Entrees;
  Money GetTotal() const;
};

// A line of a pending debit receipt (not the transfer window's TLignePrelevement:
// two types of one name in one program would share their inline code).
struct TLignePrelevementAuto {
  int Id = 0;
  int PorteMonnaie = 0;
  Money Montant;
  QString Libelle;
  std::optional<int> Compte;
  std::optional<int> PMFraisDetail;
  bool Frais = false;  // the fixed fee's line
};

// A wallet registered as debited for a period or a quarter.
struct TRegistrePrelevement {
  int PorteMonnaie = 0;
  int ModeCalcul = 0;  // 1 meals eaten, 2 flat rate at the regime's amount, 3 ticket at the regime's amount
  int Annee = 0;
  int Trimestre = 0;
  DateTime Debut, Fin;
};

// A debit receipt waiting for the individual's write.
struct TRecuPrelevement {
  int Id = 0;
  int Individu = 0;
  QString NomPrenom;
  Money Montant;
  QString Compte;  // the payer's account: RIB and REFERENCE
  QString Tire, Bic, Rum;
  std::optional<qint64> Badge;
  std::optional<int> Compensation, Organisme;
  int SepaIsNotFirst = 0;
  bool AvecFrais = false;
  QList<TLignePrelevementAuto> Lignes;
  QList<TRegistrePrelevement> Registre;
};

// What every wallet row of one run shares.
struct TContextePrelevement {
  TCalculSoldes* Calcul = nullptr;
  int Annee = 0;
  int Trimestre = 0;
  DateTime Date;   // the run's day
  int Mode = 0;    // MODE_REGLEMENT "<PRELEVEMENT>"
  int FraisId = 0; // FRAIS "Frais fixe prélèvement"
  Money Frais;     // fixed fee per receipt; none when 0
  bool LimiteActive = false;
  int Operateur = 0;  // 0 <, 1 >, 2 <=, 3 >=, 4 =
  Money Limite;
  bool AncienneCreance = false;  // PARAM_APPLI.On_Ancienne_Creance
  bool ResponsablePrelev = false;
  bool ResponsablePrelev2 = false;
  DateTime Debut, Fin;  // the period of the meals eaten
  // The receipts that carry the fee, and the product lines made for fees:
  // they live as long as the window.
  QSet<int> RecusAvecFrais;
  QSet<int> DetailsFrais;
  // Accounts organised by service (COMPTE has a service on some row).
  struct Compte {
    int Id = 0;
    std::optional<int> Service, SousService, Statut, Trimestre, Frais;
  };
  bool ComptesParService = false;
  QList<Compte> Comptes;
  // The pending receipts of the individual being debited.
  std::vector<TRecuPrelevement>* Recus = nullptr;
  // Lines of the wallets skipped as already debited.
  QStringList* DejaPreleves = nullptr;
  // A new id of the table's generator.
  std::function<int(const QString& table)> NouvelId;
};

// The debit of one wallet row of one individual.
class TPrelevementIndiv {
public:
  explicit TPrelevementIndiv(TContextePrelevement& contexte);
  ~TPrelevementIndiv();

  int Individu = 0;
  int Service = 0;
  int SousService = 0;  // 1 flat rate, 2 ticket
  Money MontantTarif;
  Money MontantDu;
  Money MontantPreleve;
  Money SoldeTicketEgal;  // the target balance of ticket debits (0: none)
  int NumPrelevForfait = 0;  // 0 a third, 1 a half, 2 the whole shortfall
  std::unique_ptr<TIndividuReglementInfo> Info;
  ArrayAnomaliePaiement Anomalies;
  QStringList LignesAnomalies;
  std::vector<std::unique_ptr<TMouvementProduit>> Produits;
  int DernierRecu = 0;
  int DerniereLigne = 0;

  void SetSoldeTicketEgal(Money montant) { SoldeTicketEgal = montant; }
  // Loads the payers and checks them for a debit; false (the anomalies kept)
  // when the check fails.
  bool Verifier(int individu);
  // Loads the payers; no row adds Individu_Manquant and raises
  // EPaiementBourse, any other failure adds Erreur_Traitement and raises.
  void ChargerReglementInfo(int individu);

  void PrelevementForfait(int individu, int regime, int prelevMtFixe, int porteMonnaie);
  void PrelevementTicket(int individu, int regime, int prelevMtFixe, DateTime debut, DateTime fin, int porteMonnaie);
  void PrelevementProduits(int individu);
  void PrelevementSolde(int individu, int service, int porteMonnaie);

  // The amount debited for the row.
  Money GetMontant() const;
  QStringList GetAnomalies() const { return LignesAnomalies; }
  // Whether the payee object holds two payers sharing the debit.
  const TIndividuReglementInfoPrelev2* DeuxPayeurs() const {
    return dynamic_cast<const TIndividuReglementInfoPrelev2*>(Info.get());
  }

  // Splits an amount between the payers by their shares.
  void Repartir(int porteMonnaie, int service, const TMouvementProduit* produit, const QString& libelle,
                int sousService, Money montant);
  // Writes one payer's part (payer 1 or 2) into the pending receipts.
  void EnregistrerPrelevement(int porteMonnaie, int service, int payeur, const TMouvementProduit* produit,
                              const QString& libelle, int sousService, Money montant);
  // Writes an old-quarter settlement into payer 1's receipt.
  void EnregistrerListe(const TPrelevementList& liste);
  // The account of a restaurant line of the sub-service (quarter code q) or
  // of a products line (fee id); 0 when none.
  int GetCompte(int service, int sousService, int q, int frais) const;
  int ChercherCompte(int porteMonnaie, int service, int sousService, int q, int frais);

  // The tariff of the quarter for the regime and kind (1 flat rate, 2 ticket).
  Money Tarif(int regime, int forfaitTicket) const;
  // The meals eaten over the period, aids deducted.
  Money Consommes(int individu, DateTime debut, DateTime fin) const;
  // Whether a ticket balance passes the limit.
  bool CompareSolde(Money solde) const;
  // 1 when fewer than 13 whole months lie between the last debit and `date`.
  static int SepaIsNotFirst(DateTime dernierPrelevement, DateTime date);

private:
  void prelevementForfaitAncienneCreance(int individu);
  void prelevementTicketAncienneCreance(int individu);
  bool dejaPreleve(const TRegistrePrelevement& r, const QString& libelle) const;
  TRecuPrelevement& recu(int payeur, bool parIndividuSeul);
  void ajouterFrais(TRecuPrelevement& r);
  TContextePrelevement& contexte_;
  QHash<int, int> comptesParPorteMonnaie_;
  // The register row of the debit being written: joins the first receipt.
  std::optional<TRegistrePrelevement> registreEnAttente_;
};

// What the window collects.
struct TChoixPrelevement {
  bool Forfait = false, Ticket = false, Produits = false, Cafeteria = false, Photocopie = false;
  bool ProduitsVisible = true;  // the products box is shown (service 2 in use)
  bool Simulation = true;
  int NumPrelevForfait = 0;
  DateTime Debut, Fin;
  bool LimiteActive = false;
  int Operateur = 0;
  Money Limite;
  bool SoldeTicketEgalActif = false;
  Money SoldeTicketEgal;
  Money Frais;
  QString Condition;   // GetConditionSelection of the window
};

// The windows and questions of a run, through the interface layer.
struct ServicesPrelevement {
  // A list window: caption, message, lines.
  std::function<void(const QString& caption, const QString& message, const QStringList& lignes)> AfficherLignes;
  // Progress: text, position (0..100); called after each row.
  std::function<void(const QString& texte, int pourcent)> Progression;
};

class TPrelevementAuto {
public:
  explicit TPrelevementAuto(ServicesPrelevement services = {});
  ~TPrelevementAuto();

  enum class Issue { Refus, Aucun, Simulation, Annule, Termine };
  // One run as the window's "OK". Termine: receipts written (the window closes).
  Issue Executer(const TChoixPrelevement& choix);

  // The wallets' selection.
  QString RequeteSelection(const TChoixPrelevement& choix) const;
  // Makes sure TYPE_FINANCE has row 9; reads On_Ancienne_Creance.
  void Initialiser();
  bool AncienneCreance = false;

  // Of the last run.
  QStringList Anomalies, Resultat, Erreurs;
  int NombreRecus = 0;
  int NombreLignes = 0;
  // Lives as long as the window: the fee's receipts and product lines.
  TContextePrelevement Contexte;

  static QString LigneResultat(const TPrelevementIndiv& p, const QString& nomPrenom, Money montant);
  static QString LigneResultatProduit(const TPrelevementIndiv& p, const QString& nomPrenom,
                                      const TMouvementProduit& produit, const QString& designation);
  static QString LigneRepartition(const TPrelevementIndiv& p);

private:
  struct Ligne;
  // The steps of Executer, in their order.
  bool choixValide(const TChoixPrelevement& choix) const;
  std::vector<Ligne> lireLignes(const TChoixPrelevement& choix);
  // The payers of every individual checked: those in anomaly kept in
  // Anomalies and their lines left out.
  void ecarterAnomalies(std::vector<Ligne>& lignes);
  // The simulation's end, or the user's answer to the run; nothing when it goes on.
  std::optional<Issue> confirmer(const TChoixPrelevement& choix, bool resteDesLignes);
  void preparerContexte(const TChoixPrelevement& choix);
  // One individual's lines [debut, fin) debited in one transaction: his
  // receipts written, or nothing and his anomaly or error kept.
  void preleverIndividu(const TChoixPrelevement& choix, const Ligne* debut, const Ligne* fin,
                        const QHash<int, QString>& designations, ProgressionScope& progression, int& position,
                        QStringList& dejaPreleves);
  Issue direResultat(const TChoixPrelevement& choix);
  int modePrelevement();
  int fraisFixe(Money montant);
  ServicesPrelevement services_;
};
