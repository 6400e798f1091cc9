#pragma once
// The payment kiosks' records (telecollections, tickets, recordings, coin
// levels) and the kiosk functions forbidden to regimes or establishments.
// The kiosks write the records; the client reads them, records a
// telecollection ticket a kiosk could not send, and keeps the prohibitions.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include <QtCore/QList>

enum class VueBorne { Telecollectes, Tickets, Enregistrements, NiveauxCash };

class TTelecollecteLog {
public:
  TTelecollecteLog();

  // Which optional columns BORNE_TELECOLLECTE (and BORNE_TICKET) have, and
  // whether the coin machine's levels table is there.
  void SonderColonnes();
  bool AvecRemise() const { return avecRemise_; }
  bool AvecSansContact() const { return avecSansContact_; }

  // The condition of the day button: telecollections run in the night after
  // the day (21:00 to 06:30), the other records from 00:00 to the next 00:00.
  static QString ConditionJour(VueBorne vue, DateTime jour);
  QString Requete(VueBorne vue, const QString& condition) const;
  // "Telecollecte du 04/03/2025", or the view's name followed by the range's words.
  static QString Titre(VueBorne vue, const QString& suite);
  static QString LibelleJour(VueBorne vue);

  // Writes a pending change of the list first (errors shown), then reads the view.
  void Afficher(VueBorne vue, const QString& condition);
  VueBorne Vue() const { return vue_; }
  // Whether the database holds the coin machine's levels (SonderColonnes).
  bool AvecNiveauxCash() const { return avecNiveauxCash_; }
  // MSG of the current row; empty for the coin levels.
  QString Message() const;

  // Records a telecollection ticket (the lines of a file) for that kiosk
  // (0: none) and instant.
  void EnregistrerTicket(const QStringList& lignes, DateTime dateHeure, int borne);
  // Deletes the current row, in the workstation's debug mode only.
  void SupprimerCourant();
  static const QString SuppressionRefusee;
  // Posts and writes a pending change (the window closes); errors shown.
  void EnregistrerEnAttente();
  // Every field of every row, each value followed by a line feed.
  void EcrireListe(const QString& chemin);

  TZylClientDataSet& Liste() { return liste_; }

private:
  TZylClientDataSet liste_;
  VueBorne vue_ = VueBorne::Telecollectes;
  bool avecRemise_ = false;
  bool avecSansContact_ = false;
  bool avecNiveauxCash_ = false;
};

// The prohibitions of both kinds in one list, by name.
class TBorneInterdit {
public:
  TBorneInterdit();

  static const QString RequeteListe;
  // The functions, establishments and regimes, then the list.
  void Charger();
  void Afficher();

  // After the question; false when answered non. Kiosk 0 is every kiosk.
  bool AjouterRegime(int borne, int regime, int fonction);
  bool AjouterEtablissement(int borne, int etablissement, int fonction);
  // The current row of the list, after the question.
  bool SupprimerCourant();

  TZylClientDataSet& Liste() { return liste_; }
  TZylClientDataSet& Fonctions() { return fonctions_; }
  TZylClientDataSet& Etablissements() { return etablissements_; }
  TZylClientDataSet& Regimes() { return regimes_; }

private:
  QString nom(TZylClientDataSet& liste, int id) const;
  TZylClientDataSet liste_, fonctions_, etablissements_, regimes_, travail_;
};
