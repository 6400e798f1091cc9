#pragma once
// The access decision: a badge or an individual presented at a reader, for a
// service, at a moment. Decider identifies the individual, finds the
// prestations open then, prices each, runs the checks and ends authorised or
// refused with a result code and a message; it never raises.
//
//   TClientAllowAcces a;
//   a.DataSet = &q; a.DataSetAux = &aux; a.PassageDataSet = &passages;   // one SqlConnection
//   a.SetBadge(texte);  a.SetLecteur(1);  a.SetDateHeure(DateTime::now());
//   a.Decider();
//   if (a.Autorise || a.RefusEnregistrable) ...   // record the passage
//
// One decision is one transaction on the SqlConnection of DataSet: begun
// when none is running, committed before Decider returns. Its statements
// are constant texts with bound values, prepared once by the attachment.
#include "access/acces_class.h"
#include "access/code_refus.h"
#include "access/custom_allow_acces.h"
#include "access/reservation.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

class DataSet;
class LectureDecision;
class CacheDecision;
class Transaction;
class TCalculSoldes;
class TCDMMonnaie;
class TPhotocopiePassage;
class TPorteMonnaieForfait;
class TPorteMonnaieOneServiceFinance;
class TPorteMonnaieTicket;
class TZylClientDataSet;
class Statement;
class tBadge;

// The decision's settings, read once for the process (ResetProgramState
// forgets them): a change of the settings tables is seen after a restart.
class TAllowAccesGeneralParams {
public:
  static const TAllowAccesGeneralParams& Instance(TZylClientDataSet& dataSet);
  static void Oublier();

  bool CalendrierActif = false;       // CALENDRIER_ACCES has INDIVIDU and rows
  bool BadgeTempoActif = false;       // PARAM_APPLI.BADGE_TEMPO_ACTIF = 1
  bool RestoQuotaJour = false;        // PARAM_APPLI.RESTO_USE_MAX_PASS = 1
  bool CafetForfaitMidiLiee = false;  // PARAMETRES_GENERAUX.CAFET_FORFAIT_MIDI_LIEE = 1
  bool CafetAllowed = false;          // PARAMS badge_jetable / cafet_allowed = '1'
  bool CafetLiee = false;             // PARAMETRES_GENERAUX.CAFET_LIEE = 1: the cafeteria pays from the restaurant
  // The current quarter is not a setting of the process: each decision
  // reads it (TAllowAcces::trimestreCourant).
};

// The chosen PRESTATION row.
struct TInfoPrestation {
  int ID = 0;
  int SERVICE = 0;
  int NB_PLACE = 0;
  int NB_RESERVATION = -1;
  bool CONTROLE_PARITE = false;
  bool ARCHIVAGE_PASSAGE = false;
  bool REMISE_PRINCIPE = false;
};

class TAllowAcces : public QObject, public TCustomAllowAcces {
public:
  // A decision or a recording that another workstation's for the same
  // individual kept from going on: nothing of it is written.
  static inline const QString TexteAutrePoste = QStringLiteral(
      "Passage non enregistré : un autre poste enregistre un passage pour cet individu, réessayez.");
  // How long, in waits of the transaction's lock time (10 s unless the
  // connection says otherwise), a decision or a recording waits in all for
  // the individual's lock or for a wallet another writer holds before giving
  // up with TexteAutrePoste. A try that fails because the holder has just
  // committed (an update conflict, a row inserted meanwhile) is made again
  // at once within that time.
  static constexpr int EssaisVerrou = 2;
  // That time for a transaction: 20 s with the default lock time (a
  // transaction without time-out counts as the default).
  static qint64 AttenteVerrouMs(const Transaction& tr);

  explicit TAllowAcces(QObject* owner = nullptr);
  ~TAllowAcces() override;

  // ------------------------------------------------------------ inputs
  void SetBadge(const QString& texte);
  void SetDateHeure(DateTime moment);
  // The meal date of a reservation, else DateHeure.
  DateTime GetDateHeurePassage() const;
  void SetIndividu(int individu);
  int GetIndividu() const;
  // Any error is logged and leaves the reader as it was.
  void SetLecteur(int lecteur);
  // Service 7 also creates the photocopies of the passage.
  void SetService(int service);
  // The copies asked, and whether they must all be allowed.
  void SetPhotocopies(int nombre, bool nombreImpose);
  void SetCalculSoldes(TCalculSoldes* calcul);
  void SetMessage(const QString& texte) { Message = texte; }

  virtual void Decider();

  // ------------------------------------------------------------ the checks
  void InitIndivInfos();
  void InitAccesInfos();
  void ChercherPrestations(int lecteur);
  void ControleCalendrier();
  // The calendar is checked for this decision (its count read with the individual).
  bool calendrierAControler();
  void CheckQuotas();
  void ControleQuotaJour();
  void CheckReservationRepas();
  void ControleCapacite();
  void CheckBadgeJetable();
  void ForcerRefus();
  // Writes a presence row of the individual (and the "<PRESENCE>"
  // prestation the first time); its id, 0 without individual. Outside a
  // decision it runs in a transaction on PassageDataSet's connection (the
  // caller's when one runs).
  int EnregistrePresence(int individu, int badge, bool manuel, int lecteur, DateTime moment);

  // ------------------------------------------------------------ class functions
  // The restaurant prestation of a meal (week day −1: any); EDateTimeAcces 33 when none.
  static int GetPrestationRepas(TZylClientDataSet& q, int repas, int jour);
  int GetPrestationRepas(int repas, int jour = -1);
  // The text listing the restaurant prestations (ID, DESIGNATION) of a meal.
  static QString GetSQLPrestationsRepas(int repas, int jour);
  // The meal whose hours overlap the prestation's opening slots, 0 when none.
  static int GetRepasPrestation(TZylClientDataSet& q, int prestation);
  // The meal whose hours hold the time, 0 when none or on error.
  static int GetRepasHeure(TZylClientDataSet& q, DateTime heure);

  // ------------------------------------------------------------ recording and tests
  // Records the decision in one transaction on PassageDataSet's connection
  // (the caller's when one runs, else its own, committed here): the PASSAGE
  // row, the reservation consumed, occupancy and parity, the disposable
  // badge, the photocopies, the forced link, the late ticket. The id of the
  // PASSAGE row written, 0 when none. Any error but the logged ones rolls
  // the whole recording back and raises with the server's text.
  virtual int ValiderPassage();
  // Appends NbPassages rows (id 0: from the generator); the id of the last.
  int CreatePassage(TZylClientDataSet& passages, int id);
  // The occupancy move of an access prestation and its parity rows.
  void Enregistre_ControleParite();
  // The late ticket (service 10) of the badge's owner, at DateHeure.
  void TicketRetard(int badge);
  // Whether the individual may take the restaurant prestation (or the
  // prestation of the meal) that day, without writing anything.
  bool TestAccesRestauration(int individu, int prestation, TZylClientDataSet& dataSet, DateTime moment);
  // The same answer, but only a refusal (an access exception of a refusal
  // code: suspension, no regime, closed plan...) gives false: any other
  // failure (the database, a lock, the system) is raised to the caller, who
  // must not take it for a decision.
  bool DeciderAccesRestauration(int individu, int prestation, TZylClientDataSet& dataSet, DateTime moment);
  // Whether an access exception of this code is a refusal, not a failure.
  static bool EstRefus(tCodeRefus code);
  bool TestAccesRepas(int individu, int repas, TZylClientDataSet& dataSet, DateTime moment);
  // The reservation rules for a meal booked by hand (or at a terminal when
  // neither `manuel` nor TypePassage says manual); raises the refusal.
  void TestReservation(int individu, int repas, bool manuel, int prestation, DateTime moment, DateTime dateRepas);

  // ------------------------------------------------------------ state
  quint8 Service = 0;
  qint16 DelaiForcage = 60;
  DateTime DateHeure;
  QString Message;
  std::unique_ptr<tBadge> Badge;
  std::unique_ptr<TLecteur> Lecteur;
  bool SansHoraire = false;
  std::unique_ptr<TTarif> Tarif;
  int IdRepas = 0;
  Money PrixUnitaire;
  TCalculSoldes* CalculSoldes = nullptr;
  bool FinanceControlee = false;
  bool ReservationControlee = false;
  int IdPorteMonnaie = 0;
  std::unique_ptr<TReservation> Reservation;
  std::unique_ptr<TResaDone> ResaDone;
  int PassageForce = 0;
  std::unique_ptr<TPhotocopiePassage> Photocopie;
  bool PresenceEnregistree = false;
  QStringList Prestations;
  quint8 TypePassage = 0;
  int JourSemaine = 0;
  DateTime Heure;
  int Prestation = 0;
  bool SansControleDroits = false;
  bool SansRefusFinance = false;
  bool SansRefusResa = false;
  bool RefusEnregistrable = false;
  bool Force = false;
  QString MessageSupp;
  int NbPassages = 1;
  bool Autorise = false;
  tCodeRefus CodeRefus = CR_NoReponse;
  int IdPassage = 0;
  std::unique_ptr<TIndividu> Individu;
  TInfoPrestation InfoPrestation;
  // The occupancy the passage leaves (entry +1, exit −1) and the move
  // itself, which the recording adds to the stored count.
  int Occupation = 0;
  int MouvementOccupation = 0;
  TZylClientDataSet* DataSet = nullptr;
  TZylClientDataSet* DataSetAux = nullptr;
  TZylClientDataSet* PassageDataSet = nullptr;
  ::DataSet* RepasDataSet = nullptr;

  // ------------------------------------------------------------ money
  // The money side of the passage (allow_acces_finance.cpp): whether the
  // wallet can pay it, the consumption taken in memory only so that the
  // caller shows the balance after the passage. A shortage raises
  // EFinanceException 1 unless a pending pre-receipt covers the passage.
  // Never sets Autorise: the decision does.
  void CheckFinance();
  // The individual's balances by the balances engine (fees skipped) and
  // its wallets. Without a bound engine the decision makes one of its own.
  virtual void ChargerSoldes();
  // The flat-rate or ticket check of the restaurant wallets.
  virtual void ControleSolde();
  // A restaurant passage that consumes a paid reservation: the ticket
  // wallet's figures for display, nothing checked; errors are logged.
  void LoadPMTicketInfos();

  // Credit the scholarship distribution left over (capped aids no wallet
  // took), which covers a ticket shortage.
  Money CreditSupplementaire;
  // The wallets of the balances engine's module, taken again at each
  // ChargerSoldes: valid until that engine computes another individual.
  TPorteMonnaieForfait* PMForfait = nullptr;
  TPorteMonnaieTicket* PMTicket = nullptr;
  TPorteMonnaieOneServiceFinance* PMOneService = nullptr;  // single-account mode only
  // For display: the balance after the passage, the prepayment rule, the
  // end of rights of a flat rate (null: none) and the meals still paid.
  Money Solde;
  bool Prepaye = false;
  DateTime FinDroits;
  int CreditRepas = 0;
  // The kind of pending pre-receipt that let a short passage through
  // (1 flat rate, 2 ticket; 0 none): the decision only asks, the recording
  // counts the passage on it.
  int GenrePreEncaissement = 0;

protected:
  bool deciderEtapes();
  void verifierConnexions();
  void choisirPrestation(int prestation);
  std::unique_ptr<TTarif> chargerTarif(int prestation);
  // The tariff the regime's rule names (0: none), its row read into `tarif`
  // (`lu`) with the rule.
  int tarifDuRegime(int prestation, TTarif& tarif, bool& lu);
  // Takes the individual's row of PASSAGE_VERROU in the transaction that
  // decides or records: another workstation deciding for him waits until
  // that transaction ends, then reads what it wrote. A conflict is tried
  // again within AttenteVerrouMs(its transaction); then an EAccesException of code
  // CR_DataBaseError whose message is TexteAutrePoste.
  // Taken once per stretch of its transaction: the recording after a
  // decision of the same transaction finds it held.
  void verrouillerIndividu(LectureDecision& l);
  int verrouIndividu_ = 0;
  quint64 verrouSerial_ = 0;
  // The `essai`-th try of `quoi` in `tr` failed on a lock conflict `e`,
  // `depuisMs` after the first began: logged; true when another try is
  // worth making.
  bool reessayer(const Transaction& tr, const QString& quoi, int essai, qint64 depuisMs, const QString& erreur) const;
  // PARAMETRES_GENERAUX.TRIMESTRECOURANT, read once per decision (0 when unset).
  int trimestreCourant();
  int trimestre_ = 0;
  void chargerRegime();
  int repasDeLHeure();
  void prestationOuverte(int prestation);
  LectureDecision& lecture();
  // Recording helpers (passage_enregistrement.cpp).
  void verifierConnexionsPassage();
  void testerDroitsRestauration();
  void chargerIndividuTest(int individu, TZylClientDataSet& dataSet, DateTime moment);
  bool argentDu();
  // The PASSAGE rows of the decision (NbPassages, the first with `id`
  // when not 0), in the decision's transaction; the last row's ID.
  int creerLignes(LectureDecision& l, int id);
  // The amount of a passage let in, before the family quotient.
  Money montantDuPassage(LectureDecision& l, bool forfait, bool resaPayee);
  // The family-quotient bracket of a passage let in (0: none).
  int trancheDuPassage(TCDMMonnaie* monnaie, bool forfait);
  // One PASSAGE row, tried again while another writer holds its wallet; its ID.
  int insererPassage(LectureDecision& l, const QString& sql, const QVariantList& valeurs,
                     const std::function<QStringList()>& noms);
  // The copies of a photocopy passage (PASSAGE_PHOTOCOPIE), never blocking it.
  void enregistrerPhotocopies(LectureDecision& l, int passage, TCDMMonnaie* monnaie);

  // The individual's regime row, read once per decision.
  struct Regime {
    bool charge = false;
    int NPassageResto = 0, NPassagesAcces = 0, NPassagesCafeteria = 0, NPassagesPhotocopie = 0;
    Money TauxTVA;
  } regime_;
  int groupe_ = 0;
  bool sansGroupe_ = true;
  // The calendar's and the suspensions' counts read with the individual,
  // for the checks made later in the decision with the same arguments.
  struct LuAvecIndividu {
    int individu = 0;
    DateTime moment;
    std::optional<int> calendrier;
    std::optional<int> suspensions;
    int division = 0, regime = 0, service = 0;
    bool avecHeure = false;
  } luAvecIndividu_;
  // The lunch's reservation read with the day's count (CheckQuotas) for
  // CheckReservationRepas, when nothing else is to be read to know whether
  // it will look for one.
  struct LigneResa {
    int ID = 0, PORTE_MONNAIE = 0;
    Money MONTANT, AIDE;
  };
  struct ResaLue {
    bool lue = false, trouvee = false;
    int individu = 0, prestation = 0, repas = 0;
    DateTime jour;
    LigneResa resa;
  } resaLue_;
  bool reservationALire();
  bool reservationALireSansInstruction();
  static LigneResa lireReservation(Statement& st, int premiere);
  void prendreReservation(const LigneResa& r);
  const TTarif* tarifCandidat_ = nullptr;
  std::unique_ptr<LectureDecision> lecture_;
  // What the decision keeps between passages, checked at its start (null
  // outside a decision).
  CacheDecision* cache_ = nullptr;
  // A customer's badge uses the cache on the strength of its last check:
  // the check's generation comes with the individual's read, and the
  // decision starts again, checked, when it moved (or when nobody has the
  // badge: then nothing was read to confirm it).
  bool cacheAConfirmer_ = false;
  struct CacheAVerifier {};  // not an error: nothing catches it but Decider
  // The reader SetLecteur was given: read again when the cache was emptied.
  int lecteurDemande_ = 0;
  void chargerLecteur(int lecteur, Transaction& tr, CacheDecision* cache);
  // The meal repasDeLHeure found in the decision and its RESA_POSSIBLE.
  int repasLu_ = 0;
  int resaPossibleLu_ = 0;

  // The money checks' own parts.
  void controleCafeteria();
  void controlePhotocopieur();
  // The wallet of a yearly service: PREPAIEMENT, RESPECT_REGIME and the
  // closed balance (or the single account's available balance).
  struct PorteMonnaieAnnuel {
    bool prepaiement = false;
    bool respectRegime = false;
  };
  PorteMonnaieAnnuel chargerPorteMonnaieAnnuel();
  bool preEncaissementPossible(int genre);
  TCalculSoldes& calculSoldes();
  bool financeOneService();
  std::unique_ptr<TCalculSoldes> calculSoldesPropre_;
};

// The engine the desktop program creates.
class TClientAllowAcces : public TAllowAcces {
public:
  using TAllowAcces::TAllowAcces;
};
