#pragma once
// Disposable badges ("badges jetables"): ranges of numbers sold to visitors
// (BADGE_JETABLE, one row a sale) and the numbers in circulation
// (BADGE_JETABLE_GESTION, one row a number with its active flag and sale).
//
// A sale is written in one transaction: its checks, the card payment last
// (a new sale in the card mode), the sale row and the activation of its
// numbers. An accepted card payment is committed alone in
// PAIEMENT_CB_ATTENTE (the money was taken) and bound to the sale in the
// sale's transaction; a sale that then fails keeps the payment pending, and
// the next validation stores it without charging the card again.
#include "platform/base/money.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <optional>

class TZylClientDataSet;

class TBadgeJetableTicket {
public:
  // A number of five digits 1 to 8 (each a draw of 0 to 8 raised to at least
  // 1) inside no sold range, up to 10,000 draws; then raises "Impossible de
  // trouver un numéro disponible. Veuillez reéssayer". `chiffre` draws 0 to 8.
  static int NumeroLibre(TZylClientDataSet& ds, const std::function<int()>& chiffre = {});
};

// One sale as the form holds it.
struct VenteBadgesJetables {
  int Id = 0;
  int Debut = 0, Fin = 0;
  Money Montant;  // unit price
  int Mode = 0;
  QVariant Organisme, Compensation, Compte, Aide;
  Money AideMontant;
  QDate DateEnc;
  QString Tire, Reference;
  int Recu = 0;

  int Quantite() const { return Fin - Debut + 1; }
  Money MontantDu() const;
  // Due less the aid.
  Money MontantEncaisse() const { return MontantDu() - AideMontant; }
};

class TBadgesJetables {
public:
  explicit TBadgesJetables(QObject* connection = nullptr);
  ~TBadgesJetables();

  static QString CarteBancaire() { return QStringLiteral("<CARTE BANCAIRE>"); }
  static QString MessageTransactionAnnulee();

  // Ticket mode (PARAMS "BJ" / "BJTicket" = "1"): ranges continue below 10,000.
  bool ModeTicket = false;
  // The card terminal is switched on, and its payment (PayByCard).
  bool CarteActive = false;
  std::function<bool(Money)> PayerParCarte;

  // The optional columns of BADGE_JETABLE.
  bool ColonneCompte() const { return compte_; }
  bool ColonneAide() const { return aide_; }
  bool ColonneAideMontant() const { return aideMontant_; }
  // PARAM_BOURSES.AIDE_BADGE_JETABLE_ACTIF = 1 (false when missing).
  bool AideActive();
  // The designation of a payment mode ("" when none).
  QString DesignationMode(int mode);

  // The sales shown by the sale window, the last numbers first; only the
  // sale `id` when given.
  QList<VenteBadgesJetables> Ventes(int id = 0);
  // "Rechercher": the sale holding the badge number.
  std::optional<int> VenteDuBadge(int badge);
  // The choices of the window's lists (id, designation), by designation.
  enum class Liste { Modes, Organismes, Villes, Comptes, Aides };
  QList<QPair<int, QString>> Choix(Liste liste);

  // "Ajouter": after the last sale (below 10,000 in ticket mode) with its
  // price and account, or 1-1; dated `jour`.
  VenteBadgesJetables Proposer(QDate jour);
  // "Générer un ticket": a proposal on a free number.
  VenteBadgesJetables ProposerTicket(QDate jour, const std::function<int()>& chiffre = {});

  // The smallest number of [debut, fin] already sold (one query).
  std::optional<int> PremierVendu(int debut, int fin);
  // The checks in order; raises the first message.
  void Verifier(const VenteBadgesJetables& v, bool modification);

  // A card payment accepted and not yet bound to a stored sale.
  struct PaiementEnAttente {
    int Id = 0;
    Money Montant;
  };
  const std::optional<PaiementEnAttente>& Paiement() const { return paiement_; }
  // "Valider": a new sale (Id given back) or the changes of a stored one.
  void Enregistrer(VenteBadgesJetables& v, bool nouveau);
  // "CB" on a stored sale: true when accepted (REFERENCE stored with the
  // payment bound to the sale, in one transaction after the payment).
  bool PaiementCarte(VenteBadgesJetables& v);
  // "Supprimer": refused when a number of the sale was used; otherwise the
  // sale deleted and its numbers deactivated together.
  void Supprimer(int id);
  // Stores the receipt number (RECU) of a sale.
  void EcrireRecu(int id, int recu);

  // The activation form: the first number proposed (max(Badge) + 1).
  int PremierNumeroGestion();
  // Sets ACTIF on every number of the range, inserting the missing ones,
  // in one transaction.
  void Activer(int debut, int fin, bool actif);

  // The report of the badges (never used ones only when `inutilises`):
  // the statement binding ":MIN" and ":MAX".
  static QString SqlEtat(bool inutilises);

private:
  void ecrireVente(const VenteBadgesJetables& v, bool nouveau);
  std::unique_ptr<TZylClientDataSet> ds_;
  bool compte_ = false, aide_ = false, aideMontant_ = false;
  std::optional<PaiementEnAttente> paiement_;
};
