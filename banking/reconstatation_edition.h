#pragma once
// A regime change inside the current quarter ("Reconstatation"): up to
// three successive regimes of one individual with the days spent in each
// (RECONSTATATION, one row per individual, year and quarter; its amounts
// are the database's). Validated, the individual's regime becomes the last
// period's and his next-quarter regime is set, in one transaction.
//
//   TReconstatationEdition e(*CDMMonnaie(), individu);
//   e.Charger();                       // the row, or a new one on his regime
//   e.ChoisirRegime(2, regime);        // period 2 locks period 1
//   e.ChangerJours(2, "12");
//   e.RegimeSuivant = 0;
//   bool change = e.Valider();         // true when his regime changed
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <array>

class TCDMMonnaie;
class TZylClientDataSet;

class TReconstatationEdition {
public:
  TReconstatationEdition(TCDMMonnaie& monnaie, int individu);

  struct TPeriode {
    int Regime = 0;
    QString JoursTexte;     // JOURn as typed; empty: null
    bool Active = true;     // the regime picker may change
    bool Saisie = false;    // day field, labels and amount shown
    bool TarifExiste = false;
    Money Tarif;            // the quarter's flat rate of the regime
    int JoursTrimestre = 0;
    Money Montant;          // the amount text: share of the days, or the whole tariff
    QString TexteTarif() const;   // "170,40€ / 56 jours"
    QString TexteMontant() const; // "170,40 €"
  };

  const int Individu;
  int Annee = 0;
  int Trimestre = 0;
  int RegimeIndividu = 0;
  QString Nom, Prenom;
  int Badge = 0;
  // The row read (0: a new one, created by Valider).
  int Id = 0;
  std::array<TPeriode, 3> Periodes;
  int DernierePeriode = 1;
  // The next-quarter regime (0: none).
  int RegimeSuivant = 0;

  TPeriode& Periode(int n) { return Periodes.at(n - 1); }
  // Opening steps 2 to 4: the row of the quarter (or REGIME1 := his regime),
  // the periods shown as if chosen, the next-quarter regime.
  void Charger();
  // Regime n chosen (0: none); `clic`: by the user (the days become the
  // quarter's day count), else while loading (kept unless empty).
  void ChoisirRegime(int n, int regime, bool clic = true);
  void ChangerJours(int n, const QString& texte);
  // Hidden when a period with a regime and a tariff has its amount hidden.
  bool CumulVisible() const;
  Money Cumul() const;

  // Regime 3 without regime 2: "Régime 2 non renseigné", false. Else the
  // row (deleted when no regime is left), the individual's regime and
  // change date, the next-quarter regime: one transaction; raises the
  // server's text with nothing written. `change` true when his regime changed.
  bool Valider(bool* change = nullptr);

  // The earlier quarters of the year with a regime ("Trimestres précédents").
  struct TLignePrecedente {
    int Trimestre = 0;
    std::array<QString, 3> Regimes;
    std::array<QVariant, 3> Jours;
    std::array<QVariant, 3> Montants;
    QVariant Total;
  };
  QList<TLignePrecedente> Precedents() const;
  // MODULE_OPTIONS.REGIMESRECONSTATEAFFICHER = 1 (false on error).
  static bool AfficherPrecedents();
  // The dialog's height by the rows of the previous quarters shown: 308, 454, 536.
  static int HauteurDialogue(int lignesPrecedentes);
  static int HauteurPrecedents(int lignesPrecedentes);

private:
  void calculer(int n);
  TCDMMonnaie& monnaie_;
};
