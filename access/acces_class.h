#pragma once
// The rule objects the access decision loads: one tariff (TARIF), one reader
// (LECTEUR), the opening time slots of a prestation (HEURE_ACCES), the
// individual of a decision and the process-wide group switch. Each loads
// through a dataset the caller binds; every value is bound, never pasted.
//   TTarif tarif;
//   tarif.Charger(2, regime, 1, q, prestation);   // raises "Pas de tarif"
//   Money prix = tarif.GetTarifTTC();
// The access decision loads them through prepared statements in its own
// transaction instead (the overloads taking a Transaction): the same rows,
// read the same way, without a dataset's fields built for each.
#include "access/rc_types.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>

class LigneLue;
class Statement;
class Transaction;
class TZylClientDataSet;

class TTarif {
public:
  // A tariff never loaded blocks every day: nothing may be sold on it.
  TTarif();

  // The regime's TARIF row of the prestation (the lowest ID when several);
  // the price is TARIF1 for the cafeteria (service 5), whatever the quarter,
  // else the quarter's column. Raises Error "Pas de tarif" when there is none.
  void Charger(int trimestre, int regime, int service, TZylClientDataSet& q, int prestation);
  // The TARIF row of that id, price of the quarter; "Pas de tarif" when missing.
  void ChargerParId(int id, TZylClientDataSet& q, int service, int trimestre);
  // The same two through prepared statements in the transaction.
  void Charger(int trimestre, int regime, int service, Transaction& tr, int prestation);
  void ChargerParId(int id, Transaction& tr, int service, int trimestre);
  // The current row of a select of TARIF's columns with the quarter's price
  // as TARIF_TRIMESTRE (the text of ChargerParId, or a join that brings it).
  void Lire(const Statement& st);
  // The price column of the quarter: TARIF1 for the cafeteria (service 5)
  // whatever the quarter, else TARIF<trimestre>; raises Error for a quarter
  // other than 1 to 3.
  static QString ColonnePrix(int service, int trimestre);

  // Day 1 (Monday) to 7: a meal without reservation is refused that day.
  bool JourBloquant(int jour) const;
  // The price with the VAT rate when one is set, to the ten-thousandth (not
  // rounded to the cent: the caller rounds what it charges).
  Money GetTarifTTC() const;
  // Copies every field but the VAT rate and the quotient flag; the copy's
  // price is the source's price with VAT.
  void Assign(const TTarif& source);

  // The individual's regime has a tariff of this school year (or of every
  // year) for a prestation of the service; kind 0 is any kind, else
  // FORFAIT_TICKET (1 flat rate, 2 ticket) must match.
  static bool ExisteTarifIndividu(TZylClientDataSet& q, int individu, int forfaitTicket, int service);

  TJoursSemaine JoursBloquants;
  Money Tarif;
  int ID = 0;
  int PRESTATION = 0;
  int REGIME = 0;
  bool FORFAIT_TICKET = false;  // true for a flat rate (1)
  bool PREPAIEMENT = false;
  int NB_JOUR_SEM = 0;
  bool DEBIT_RESA = false;
  Money TauxTVA;  // percent, 0 unless the caller sets REGIME.TAUX_TVA
  bool USE_QUOTIENT_FAMILIAL = false;

private:
  void lireLigne(const LigneLue& ligne);
};

class TLecteur;

// How a reader is loaded; a test or a terminal link may give its own.
class ILecteurChargement {
public:
  virtual ~ILecteurChargement() = default;
  virtual void Charger(int lecteur, TZylClientDataSet& q) = 0;
};

class TLecteur : public ILecteurChargement {
public:
  // Raises EAccesException 34 "Lecteur non référencé" when no LECTEUR row has
  // the id. A reservation reader (service 4) without a meal serves lunch (2).
  void Charger(int lecteur, TZylClientDataSet& q) override;
  // The same through a prepared statement in the transaction.
  void Charger(int lecteur, Transaction& tr);

  int ID = 0;
  QString DESIGNATION;
  quint8 SERVICE = 0;
  quint8 TYPE_LECTEUR = 0;
  int REPAS = 0;
  bool ENTREE = false;
  int PRESTATION = 0;
  bool SAVE_PRESENCE = false;

private:
  void lireLigne(const LigneLue& ligne);
};

// One opening slot of a prestation: times of day only (30/12/1899).
struct THeureAcces {
  int ID = 0;
  int ACCES = 0;
  DateTime HEURE_DEBUT;
  DateTime HEURE_FIN;
};

// A prestation's opening slots as edited.
class TAcces {
public:
  // Rows of HEURE_ACCES in the column order ID, ACCES, HEURE_DEBUT, HEURE_FIN.
  void Charger(TZylClientDataSet& q);
  // Appends one row per slot to the dataset (opened when closed) and applies
  // them in one go; raises Error with the database's message when a row is
  // refused, every row then being left unapplied.
  void Enregistrer(TZylClientDataSet& q) const;

  QList<THeureAcces> Heures;
};

// The individual of a decision.
class TIndividu {
public:
  // 2 when the individual's regime has a restaurant tariff (service 1) of the
  // current school year, else 1.
  static int TypeRestauration(int individu, TZylClientDataSet& q);
  static int TypeRestauration(int individu, Transaction& tr);

  int Restauration = 1;
  int ID = 0;
  qint64 BADGE = 0;
  QString NOM;
  QString PRENOM;
  int DIVISION = 0;
  QString Classe;
  int REGIME = 0;
  QString NomRegime;
  int STATUT = 0;
};

// The group switch of the establishment (PARAMETRES_GENERAUX.ACCESS_ON_GROUPE
// = 1), read once per run of the program.
class TParamControleAcces {
public:
  static TParamControleAcces& Instance();
  bool ACCESS_ON_GROUPE = false;

private:
  TParamControleAcces() = default;
};
