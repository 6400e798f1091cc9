#pragma once
// Endowments: one amount credited to one wallet of every selected
// individual, each as a receipt (FINANCES, "Règlement", mode "<DOTATION>")
// with its line on the wallet (VENTILATION), the wallet and, for products,
// its unassigned line created when missing.
//
//   TDotation d;
//   d.ConditionSelection = "DIVISION.ID in (3)";   // the frames' condition
//   d.Eleve = true; d.Service = 2; d.Montant = Money::fromInt(10);
//   d.Executer();                                   // checks, question, run, result
//
// The run is one transaction: a stop or an error writes nothing at all.
// Identifiers come from the generators row by row.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>

class TZylClientDataSet;

class TDotation {
public:
  // The items of "RadioGroupService" and the wallet each credits.
  struct TService {
    QString Libelle;  // "Restauration forfait" …
    int Service = 0;
    int SousService = 0;  // 0: none
    QString Nom;      // the log's name: "Restauration", "Produits" …
  };
  static const QList<TService>& Services();

  // The frames' condition (establishments, divisions, regimes, joined by " AND ").
  QString ConditionSelection;
  bool Eleve = false, Commensal = false;
  int Boursier = 0;   // 0 "Tous", 1 "boursiers", 2 "non boursiers"
  bool Echelon = false;  // TBourseDM::UseEchelon
  int Service = -1;   // an item of Services(); -1 none
  Money Montant;
  QString MontantTexte;  // the amount as typed (the log's); MontantToStr when empty
  QString Reference;

  // Called every tenth individual (the window lets its messages run, so
  // that "   Annuler" can set ArretDemande).
  std::function<void()> TraiterMessages;
  bool ArretDemande = false;
  // The result window (lines, caption, message); AfficheMessage without it.
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherLignes;
  // The message label and the gauge (0 to 100; -1 hides it).
  std::function<void(const QString&)> EtatChange;
  std::function<void(int)> Jauge;
  // Running (Fermer and OK disabled) then idle again.
  std::function<void(bool)> EnCours;

  // The individuals' query of the choices.
  QString Requete() const;
  // "OK": false when a check or the question stops it, when nobody matches,
  // or when the run was stopped or failed (nothing written then).
  bool Executer();
  const QStringList& Resultat() const { return resultat_; }
  int Generees() const { return generees_; }

private:
  // The choices checked and the run confirmed (a message when not).
  bool saisieValide() const;
  // One individual's receipt of the amount and its line on his wallet.
  void enregistrer(TZylClientDataSet& ds, int mode, int porteMonnaie, int ligneProduit, const QString& libelle,
                   int individu, const QString& nomPrenom, const QVariant& badge);
  void etat(const QString& texte);
  void jauge(int position);

  QStringList resultat_;
  int generees_ = 0;
  DateTime jour_;  // the receipts' date: the run's day
};
