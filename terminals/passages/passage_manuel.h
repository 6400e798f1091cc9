#pragma once
// A passage recorded by hand ("Régularisation passage"): the entry the
// window edits, the settings that shape it, and what it asks of the access
// decision engine. The window only shows it; every rule is here.
//
//   TPassageManuel p(contexte);           // raises without function right 6
//   p.Ajouter();                          // a new entry: service 1, today
//   p.Entree.INDIVIDU = 900; p.Entree.PRESTATION = 1; ...
//   p.CheckAcces();                       // decides, writes nothing
//   p.Valider();                          // records, then shows the passage
//
// The engine is a fresh TClientAllowAcces at every check, on the three
// datasets of the context (one connection). Each recorded date is one
// transaction: the engine's PASSAGE rows, the admission row CFDETAIL and the
// VAT row TVA_PASSAGE are written together or not at all.
#include "access/allow_acces.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <functional>
#include <memory>

class TCalculSoldes;
class SqlConnection;
class TCDMMonnaie;
class TZylClientDataSet;

// The PASSAGE fields of the entry; 0 and a null DateTime stand for NULL.
struct TEntreePassage {
  int ID = 0;
  DateTime JOUR;
  DateTime HEURE;
  int BADGE = 0;
  int SERVICE = 0;
  int PRESTATION = 0;
  Money MONTANT;
  QString MESSAGES;
  int INDIVIDU = 0;
  int REFUS = 0;
  int IDREPAS = 0;
  int TYPEBADGE = 0;  // 0 client, 1 disposable, 2 technical; -1 none chosen
  int TYPE_PASSAGE = 1;
  int FORCED = 0;
  DateTime DATE_REPAS_RESA;
  int NOMBRE = 0;
  int PORTE_MONNAIE = 0;
  int NON_MODIFIABLE = 0;
  // Carried, never edited.
  int PASSAGE = 0, LECTEUR = 0, FCT_BADGE = 0, REGIME = 0, RESERVATION = 0, REMISE_POSSIBLE = 0;
  QString BADGE12;

  // DATE_REPAS_RESA for a reservation, else JOUR.
  DateTime DisplayDate() const { return SERVICE == 4 ? DATE_REPAS_RESA : JOUR; }
};

// What the form works with; the window fills it from the program's modules.
struct TContextePassageManuel {
  TCalculSoldes* CalculSoldes = nullptr;  // its modules on the datasets' connection
  TZylClientDataSet* DataSet = nullptr;
  TZylClientDataSet* DataSetAux = nullptr;
  TZylClientDataSet* PassageDataSet = nullptr;
  bool DroitPassagesManuels = true;       // function right 6 "PassagesManuels"
  bool ForfaitAdmission = false;          // INI Options/PassageReguleForfaitAdmission = 1
  int IdImprimante = 0;                   // INI Options/IDImprimantePassageRegularise
  // Tcdm::SupprimerPassage and Tcdm::GetLibellePorteMonnaie unless given.
  std::function<void(int passage)> SupprimerPassage;
  std::function<QString(int service, int sousService, int trimestre, int annee)> LibellePorteMonnaie;
};

class TPassageManuel {
public:
  static inline const QString TextePresence = QStringLiteral("<PRESENCE>");
  static constexpr int NombrePassagesMax = 10;

  explicit TPassageManuel(const TContextePassageManuel& contexte);
  ~TPassageManuel();

  // ------------------------------------------------------------ settings
  // TAUX_TVA has a row (counted at creation; a failed count leaves it off).
  bool ModeTVA() const { return modeTVA_; }
  bool FinanceOneService() const;

  // ------------------------------------------------------------ the entry
  TEntreePassage Entree;
  bool Edition = false;
  bool PremiereSaisie = true;
  bool MultiDate = false;
  // The dates of the multi-date mode (the window's list, in date order).
  QList<QDate> Dates;
  // The text of EditNPassage.
  QString NombrePassages = QStringLiteral("1");
  // The prestation's display text, "<PRESENCE>" for a presence.
  QString DesignationPrestation() const;

  // VAT of the entry (services 5 and 9 in VAT mode).
  Money TauxTVA;
  Money MontantHT;
  bool TVAVisible = false;
  QString LibelleTVA() const;  // "TTC. TVA:" + rate + "%"
  // The admission fee ("dont admission").
  Money ForfaitAdmission;
  bool AdmissionVisible = false;
  bool MontantVisible = false;

  // What the last check or balance showed.
  QString MessageControle;
  QString SoldeTexte;
  QString FinDroitsTexte;
  bool Verdict = false;
  int DernierId = 0;
  TAllowAcces* Moteur() const { return moteur_.get(); }

  // ------------------------------------------------------------ operations
  // A new entry (records the one being edited first).
  void Ajouter();
  // Carries the entry's service into the layout flags (no statement).
  void AdapterService();
  // Service chosen: the prestations of the service (4 uses 1); the one
  // prestation left is taken. Returns the prestation filter " service = n".
  QString ChangerService(int service);
  void ChangerPrestation(int prestation);
  // The hour typed: a meal and its prestation when the fifth character is a digit.
  void SaisirHeure(const QString& texte);
  void ChoisirRepas(int repas);
  // A badge typed: the individual holding it, else none.
  void SaisirBadge(int badge);
  void ChoisirIndividu(int individu);
  void ChangerTypeBadge(int type);
  // The balance, the end of rights and the proposed amount.
  void AfficherSolde();
  // The amount excluding VAT typed: the amount with VAT rounded to the cent.
  void SaisirMontantHT(Money ht);

  // Decides without writing (a presence is allowed, code 45). Raises
  // TSaisieException on the first input error, named by its control.
  void CheckAcces();
  // Records the entry (every date of the list in multi-date mode).
  void Valider();
  // One date recorded in one transaction; the id written.
  int EnregistrerDate(const QDate& date);
  void Annuler();
  void ChargerPassage(int id);
  void Supprimer();
  // The ticket of the shown passage through the scanning program.
  void ImprimerTicket();

  // ------------------------------------------------------------ lists the window shows
  using Liste = QList<QPair<int, QString>>;
  // The services 1, 5, 9, 7, 4 and 3 that are in use.
  Liste ListeServices();
  // The prestations of a service (0: all) by designation; 4 lists those of 1.
  Liste ListePrestations(int service);
  Liste ListeRepas();
  // "NOM Prénom" of every individual with his badge, by name.
  struct LigneIndividu {
    int Id = 0;
    QString NomPrenom;
    int Badge = 0;
  };
  QList<LigneIndividu> ListeIndividus();
  // PARAM_VIE_SCOLAIRE.NOT_PASSAGE_REGUL = 1: school-life workstations may not add.
  bool VieScolaireSansAjout();

  // ------------------------------------------------------------ rules
  // The number of passages typed: a non-number reads 1, else 1 to 10.
  static int NombrePassagesSaisi(const QString& texte);
  // The first opening hour of the prestation (none: raises "Pas d'heure de
  // début de prestation") and the middle of its first slot (0 when the
  // start is not before the end).
  DateTime HeureDebutPrestation(int prestation);
  DateTime MilieuPrestation(int prestation);
  // The school year and quarter holding a day (PARAMETRES_GENERAUX).
  void PeriodeDuJour(const QDate& jour, int& annee, int& trimestre);
  // "ddd d mmm" and "dd.mm.yyyy" of the messages.
  static QString JourCourt(const QDate& d);

private:
  void verifierSaisie(const QDate& date);
  void preparerMoteur(const QDate& date);
  void decider(const QDate& date);
  QDate dateDeLEntree() const;
  TCDMMonnaie* monnaie() const;
  QVariant valeur(const QString& sql, const QVariantList& params = {});
  SqlConnection& connexion() const;

  TContextePassageManuel contexte_;
  std::unique_ptr<TClientAllowAcces> moteur_;
  bool modeTVA_ = false;
  QDate dateEnregistree_;
  bool enregistrement_ = false;
};
