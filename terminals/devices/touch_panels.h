#pragma once
// The touch panels' rows in the shared database: the settings common to
// every panel (TOUCHPANEL_PARAMS), the properties of each panel
// (LECTEUR_TOUCHPANEL) and the queue of remote commands (TOUCHPANEL_ACTION,
// done when the panel writes TOUCHPANEL_ACTION_DONE). The panels and their
// server program read and write the same rows.
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>

// TOUCHPANEL_PARAMS: its one row, each posted change written at once.
class TTouchPanelParams {
public:
  TTouchPanelParams();

  // False when the table cannot be read; Erreur() then says why.
  bool Ouvrir();
  const QString& Erreur() const { return erreur_; }
  // "La table TOUCHPANEL_PARAMS n'existe pas(<error>)"
  static QString TexteTableAbsente(const QString& erreur);

  // The optional columns of older databases.
  bool AvecTempo() const;
  bool AvecAlarme() const;
  bool AvecCondition() const;

  // LIST_INDIVIDU_WHERE; an empty condition stores NULL (every individual).
  QString Condition() const;
  void SetCondition(const QString& condition);
  // " : des sélections ont été faites", or nothing for every individual.
  static QString LibelleSelections(const QString& condition);

  // Posts a pending edit; writes what is not written yet. Errors are shown.
  void Enregistrer();
  TZylClientDataSet& Params() { return params_; }

private:
  void appliquer();
  TZylClientDataSet params_;
  QString erreur_;
};

// LECTEUR_TOUCHPANEL: one row per panel, with its reader's designation and
// connection (none for ID 0) and MODELE (empty where the column is missing).
class TTouchPanelListe {
public:
  TTouchPanelListe();

  void Ouvrir();
  bool AvecModele() const { return avecModele_; }

  // After the question: every panel takes the stored properties at its
  // next start (DO_MAJ_CONFIG 1), in one write. False when answered non.
  bool Valider();
  // Drops what was not written, then no panel takes the stored properties.
  void Annuler();
  // A value typed, not yet written.
  bool Modifiee() const { return liste_.IsEditing() || liste_.ChangeCount() > 0; }

  // "Les propriétés seront appliquées au prochain démarrage du TouchPanel"
  // when the current panel will take them, else empty.
  QString TexteMiseAJour() const;
  // Checks the edited values against the ranges the panels accept.
  static void VerifierPlages(DataSet& ds);
  static const QString QuestionValider;
  static const QString AideProprietes;

  TZylClientDataSet& Liste() { return liste_; }

private:
  void marquer(int valeur);
  void appliquer();
  TZylClientDataSet liste_;
  QHash<int, QPair<QString, QString>> lecteurs_;
  bool avecModele_ = false;
};

// The queue of remote commands and its history.
class TTouchPanelCommandes {
public:
  struct Element {
    int Id = 0;
    QString Designation;
  };

  TTouchPanelCommandes();

  // The command types offered (5 and above).
  QList<Element> Types();
  // The panels: the readers with properties, by designation.
  QList<Element> Panneaux();

  // Queues a command of that type: one row for every panel (LECTEUR NULL)
  // when `tous`, else one per panel given, in one write. Returns the rows
  // queued (none when no panel is given).
  int Enregistrer(int type, const QList<int>& panneaux, bool tous);
  // The buttons' command: queued, then said so for 650 ms; with no panel,
  // nothing is queued and the user is told.
  void Commander(int type, const QList<int>& panneaux, bool tous);

  static const QString RequeteHistorique;
  // The commands of the last five days; reopened on the same command.
  void OuvrirHistorique();
  TZylClientDataSet& Historique() { return historique_; }

private:
  TZylClientDataSet historique_;
  TZylClientDataSet travail_;
};
