#pragma once
// TFicheIndividu: the rules of the individual's file, without a screen. The
// form (TFGestionIndividu) owns one and calls it from its navigator:
//
//   TFicheIndividu fiche(CDM2()->IndividuCDS, ServeurRDM()->Database(), CDMMonnaie());
//   fiche.LireIndividu(id);                       // "select * from INDIVIDU where ID = :ID"
//   fiche.Ajouter();                              // the row is stored at once, NOM = its id
//   if (fiche.Modifier(id, [&] { /* the frames start editing */ })) ...   // "Données verrouillées" when refused
//   fiche.Valider(validation);                    // checks and every step in ONE transaction
//   fiche.Annuler(insertion);                     // deletes the row "Ajouter" stored
//
// Validation. Everything a validation writes (the frames' rows, the
// individual, the wallets' settings) goes through datasets and statements
// of the one SqlConnection given here, inside one transaction: the checks
// count inside it, any error rolls everything back, the file returns to
// browsing on the stored values and the record lock is released. The
// photo (another database), the biometric database and the remittance
// orders of the family quotient come after the commit.
#include "finance/cdm_monnaie.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class SqlConnection;
class TLock;
class TVarnokeCSv2Ini;

// The four ids of the last search filter (0: not set): defaults of a new record.
struct TFiltreEnAttente {
  int Division = 0;
  int Regime = 0;
  int Statut = 0;
  int Etablissement = 0;
  bool Vide() const { return !Division && !Regime && !Statut && !Etablissement; }
};

// What the file's wallet pages hold for one restaurant wallet.
struct TTypePaiement {
  bool RespectRegime = true;
  bool Prepaiement = true;
  bool Prelevement = false;
  // The debit kind chosen: forfait 0 "Montant fixe (régime)", 1 "Solde";
  // ticket 0 "Consommés", 1 "Montant fixe (régime)", 2 "Solde"; -1 none.
  int TypePrelevement = -1;
  Money Decouvert;
};

// The checks the form's frames and pages bring to CheckIndividu.
struct TVerificationsFiche {
  std::function<void()> VerifierResponsables;  // the guardians list
  std::function<void()> VerifierBourses;       // the scholarship frame
  std::function<void()> VerifierSuspensions;   // his own suspensions' periods
  TTypePaiement Forfait, Ticket;
  // Shows a page ("Situation", "PageForfait", "PageTicket") before a debit check fails.
  std::function<void(const QString& page)> MontrerPage;
};

// One named step of the validation, supplied by the form.
struct TEtapeValidation {
  QString Nom;
  std::function<void()> Action;
};

struct TValidationFiche {
  TVerificationsFiche Verifications;
  // Before the row: "Suspensions", "Responsables", the biometric count, the portal logins.
  QList<TEtapeValidation> AvantIndividu;
  // "Inscription année suivante" when the OGIL link shows it (OGIL_ANNEE).
  bool OgilVisible = false;
  bool InscriptionAnneeSuivante = false;
  // After the row and the wallets: "Cafeteria", "Foyer", "Bourses", "Produits",
  // "Photocopieur", "Retard", "Calendrier".
  QList<TEtapeValidation> ApresIndividu;
  // After the commit: "Photo", "Morpho", "Quotient".
  QList<TEtapeValidation> ApresCommit;
  // Access-only workstation: no wallet is written.
  bool AccesSeul = false;
};

class TFicheIndividu : public QObject {
public:
  // `individu`: the record dataset (bound to `connection`, or to a provider
  // over it); `monnaie`: the wallet module (its datasets on `connection`).
  TFicheIndividu(TZylClientDataSet& individu, SqlConnection* connection, TCDMMonnaie* monnaie,
                 TVarnokeCSv2Ini* ini = nullptr, QObject* owner = nullptr);
  ~TFicheIndividu() override;

  // ------------------------------------------------------------ settings
  // PARAM_APPLI.BADGE_TEMPO_ACTIF, BADGE_TEMPO_AND_BADGE1, GESTION_DECOUVERT (read at creation).
  bool BadgeTempoActif = false;
  bool BadgeTempoEtBadge1 = false;
  bool GestionDecouvert = false;
  int AnneeCourante = 0;
  void LireParametres();

  // ------------------------------------------------------------ state
  TFiltreEnAttente PendingFilter;
  // The row "Ajouter" stored and not validated yet.
  int JustCreatedId = 0;
  // The individual whose badge an edit took, and that badge: his badge is
  // cleared by the validation only when the record still holds it.
  int BadgeARetirer = 0;
  qint64 BadgeRetire = 0;

  TZylClientDataSet& Individu() const { return individu_; }
  int IdCourant() const;
  // Opens the record on the individual; false when no row (the record is then empty).
  bool LireIndividu(int id);

  // ------------------------------------------------------------ rules
  // The services (as texts) suspended on `jour` for the individual: one
  // query over his division (owner 2), regime (3) and himself (5), less
  // his SUSPENSION_INACTIF rows. A suspension without a service is one of
  // every service ("6").
  QStringList GetSuspendedServices(int individu, DateTime jour = DateTime::today());
  // A regime change of the quarter is recorded for the individual (RECONSTATATION).
  bool ChangementRegimeTrimestre(int individu, int trimestre);
  // Raises TSaisieException("BadgeE", "Badge déjà existant") (a smart card
  // asks first) for a number another individual has.
  void CheckBadgeUnique(qint64 badge, int modele);
  // Raises "Badge temporaire déjà existant" / "Badge temporaire est identique à un badge existant".
  void CheckBadgeTempoUnique(qint64 badge);
  // Every check in order; the first failure raises TSaisieException.
  void CheckIndividu(const TVerificationsFiche& v);

  // "Ajouter": CreateIndividu, the filter written again, the only
  // establishment taken.
  void Ajouter();
  // The row stored at once with NOM = its id, then back in edit with NOM
  // emptied, its badge and the filter's ids; raises "Impossible de créer l'individu".
  void CreateIndividu();
  // A division chosen in the record: the establishment of the division
  // (kept when the division names none), then the status: 1 with a
  // division; without one, 2 when the status was none (0 or empty).
  void DivisionChoisie();
  // Gives the badge to the shown individual (see the .cpp); false when refused.
  bool AssignBadge(qint64 badge);
  // The number a card registration read for the shown individual: checked
  // as a badge (its message shown when refused), with the temporary-badge
  // feature the old badge offered as temporary badge, then written (in the
  // fields while editing, at once otherwise). False when nothing changed.
  bool EnregistrerNumeroCarte(qint64 numero);
  // A stored individual has this badge.
  bool BadgeStocke(qint64 badge);
  // The badge is enrolled on the hand readers (HANDKEY_USERS).
  bool BadgeHandKey(qint64 badge);
  // The badge has its card numbers registered (a BADGE row).
  bool BadgeEnrole(qint64 badge);
  // The badge number of a typed or read text (the badge parser on this connection).
  qint32 ParseBadgeText(const QString& texte);
  // Twelve digits typed while browsing: with `rechercher`
  // (Options/SearchIndivOnPassBadge) the individual with that badge is
  // located in `liste` and his id returned (0 when nobody has it);
  // otherwise the question, then AssignBadge (0). A text the parser refuses
  // shows its message for 1500 ms (-1).
  int BadgeTape(const QString& texte, DataSet* liste, bool rechercher);
  // The forfait and ticket wallet settings of the current quarter, written
  // to a wallet only when they differ from what it stores (as the file reads
  // it: an empty flag unchecked, an empty debit kind or overdraft none).
  void SaveTypePaiement(int forfaitId, const TTypePaiement& forfait, int ticketId, const TTypePaiement& ticket);

  // ------------------------------------------------------------ edit cycle
  TLock& RecordLock() const { return *lock_; }
  // Takes the record lock on ("INDIVIDU", id) and his SUSPENSION_INACTIF rows.
  bool Verrouiller(int id);
  void Deverrouiller();
  // "Modifier": the lock, then the record and the restaurant wallets in
  // edit and `entrerEdition` (the form's frames). "Données verrouillées"
  // when refused (false); any error releases the lock and is raised.
  bool Modifier(int id, bool restaurant, const std::function<void()>& entrerEdition);
  // "Valider": true when written. A TSaisieException leaves the record in
  // edit (nothing written, lock kept); any other error rolls back, reloads
  // the stored individual, releases the lock and is raised.
  bool Valider(const TValidationFiche& v);
  // "Annuler": the wallets' and the record's edits dropped, the row of
  // "Ajouter" deleted, the lock released.
  void Annuler(bool insertion);

  // The ids of the noted steps, in the order they ran (for the log and the tests).
  QStringList EtapesJouees;

private:
  void ecrireFiltre();
  void retourNavigation(int id);
  int compter(const QString& sql, const QVariantList& valeurs);

  // The restaurant wallets (forfait, ticket) as entering edit left them: a
  // missing one is made in memory and written only when its save holds
  // something else than that.
  struct TPorteMonnaieEntree {
    bool Nouveau = false;
    QVariantList Valeurs;
  };
  TPorteMonnaieEntree entree_[2];

  TZylClientDataSet& individu_;
  SqlConnection* connection_;
  TCDMMonnaie* monnaie_;
  TVarnokeCSv2Ini* ini_;
  std::unique_ptr<TZylClientDataSet> requete_;
  std::unique_ptr<TLock> lock_;
};

// Badge digits typed while the file is browsing.
class TSaisieBadge {
public:
  enum class Action { Rien, Focus, Badge };
  // A key: digits go into the text; from the eighth on the focus should
  // leave the edits (Focus); at twelve the text is complete (Badge, the
  // text in `complet`, emptied here).
  Action Touche(QChar c, QString* complet = nullptr);
  void Vider() { Texte.clear(); }
  QString Texte;
};
