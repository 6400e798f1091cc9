#pragma once
// The individual's photocopier accounts: his photocopier wallet of the year
// (service 7), one counter row per photocopier tariff of his regime (from
// R_PHOTOCOPIEUR_INDIV) with the copies still payable, the free copies
// granted to him and the payment flags; and the repair of duplicate
// PHOTOCOPIEUR_INDIV rows.
//
//   TPhotocopieurIndiv p(connexion);
//   p.Charger(individu);
//   p.Compteurs[0].GRATUITES = 10;  p.GratuitesModifiees = true;
//   WriteGuard g(connexion);  p.Enregistrer(g.transaction());  g.commit();
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <optional>

class SqlConnection;
class Transaction;

struct TCompteurPhotocopie {
  int ID = 0, INDIVIDU = 0, TARIF = 0, GRATUITES = 0, CONSOMMES = 0;
  Money MONTANTCONSO, TARIFUNITAIRE;
  int GRATUITTARIF = 0, GRATUITTOTAL = 0, GRATUITCONSO = 0, GRATUITRESTANT = 0, PAYANTCONSO = 0;
  int PRESTATION = 0;
  QString PRESTATIONDES;
  int PayantRestant = 0;
};

class TPhotocopieurIndiv {
public:
  explicit TPhotocopieurIndiv(SqlConnection* connexion);

  // The photocopier wallet of the individual (created when missing): the
  // wallet module's GetIDPorteMonnaie(individu, 7, year, quarter, 0).
  std::function<int(int individu)> IdPorteMonnaie;
  // The same looked up only (0 when missing): loading reads with it when
  // given, and the save makes a missing wallet only when its payment flags
  // are not those it was shown with.
  std::function<int(int individu)> TrouverIdPorteMonnaie;
  // The counter row of (individu, prestation), created when missing
  // (GetIDPhotocopieurIndiv).
  std::function<int(int individu, int prestation)> IdCompteur;
  // The all-services balance in single-wallet mode when computed; nullopt
  // otherwise (the wallet's closed balance is used).
  std::function<std::optional<Money>(int individu)> SoldeServiceUnique;
  // Asked when the procedure fails: "Erreur :" + error + "\r" + "Voulez vous
  // executer la réparation ?"; true runs the repair.
  std::function<bool(const QString& question)> DemanderReparation;
  std::function<void(const QString& message)> Informer;

  int Individu = 0;
  int IdPM = 0;
  Money SoldeAnterieur, Paye, Consomme, SoldeCloture;
  bool RespectRegime = false, Prepaiement = false, Prelevement = false;
  // The payment flags as loaded.
  bool RespectRegimeLu = false, PrepaiementLu = false, PrelevementLu = false;
  bool SoldeNegatif = false;
  bool Utilise = false;
  bool GratuitesModifiees = false;
  QList<TCompteurPhotocopie> Compteurs;

  void Charger(int individu);
  // The free copies (when edited) and the payment flags, in the caller's
  // transaction.
  void Enregistrer(Transaction& tr);

  // Copies the balance still pays: whole copies of the rounded balance at
  // the unit price; 0 for a negative balance or a free copy.
  static int PayantRestant(Money solde, Money tarifUnitaire);
  // Merges the PHOTOCOPIEUR_INDIV rows of one individual and prestation,
  // all in one transaction: the group's first row takes the sums, the
  // others' passages move to it (the counters' triggers off: the sums are
  // there already) and the others go. The number of groups merged.
  static int ReparerPhotocopieurIndiv(SqlConnection& connexion);

private:
  SqlConnection* connexion_;
};
