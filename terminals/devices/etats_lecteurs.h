#pragma once
// The readers' states as the acquisition program writes them, and the
// stations that run it (SCANNING_CONTROL), to which the client queues
// commands that the control program beside it carries out.
#include "foundation/data/zyl_client_dataset.h"

class TLecteurEtat {
public:
  TLecteurEtat();
  static const QString Requete;
  // Reads the states again; errors reach the caller.
  void Ouvrir();
  TZylClientDataSet& Etats() { return etats_; }

private:
  TZylClientDataSet etats_;
};

class TScanningControl {
public:
  enum Action { Demarrer = 1, Arreter = 2, Redemarrer = 3 };

  TScanningControl();

  void Ouvrir();
  // Reads the stations again and comes back to the current one.
  void Rafraichir();
  QString PosteCourant() const;

  // After the question for the current station; false when answered non.
  bool Commander(int action);
  static QString Question(const QString& poste);
  static const QString NoteAction;

  // A delay of 0 (no check) or from 10 to 300 seconds for the current
  // station, with its message; any other raises and writes nothing.
  void SetControleEtat(int secondes);
  int ControleEtat() const;
  static const QString DelaiRefuse;

  TZylClientDataSet& Postes() { return postes_; }

private:
  void ecrire(const QString& colonne, int valeur, const QString& poste);
  TZylClientDataSet postes_;
  TZylClientDataSet travail_;
};
