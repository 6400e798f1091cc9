#pragma once
// The small editors beside the manual passages: the VAT rates (TAUX_TVA,
// whose rows switch the VAT handling of manual passages on) and the
// meal-credit alarm threshold of each regime (REGIME.ALARM_CREDITREPAS).
// Both keep their rows in memory and write them in one transaction.
//
//   TTauxTVAListe t(connexion);  t.Charger();  t.Taux << Money::fromString(u"5.5");  t.Enregistrer();
//   TSeuilsAlarme s(connexion);  s.Charger();  s.ToutRegler(3);  s.Enregistrer();
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class SqlConnection;

class TTauxTVAListe {
public:
  explicit TTauxTVAListe(SqlConnection& connexion) : connexion_(connexion) {}
  void Charger();
  // The table becomes the list (an empty list empties it).
  void Enregistrer();
  QList<Money> Taux;

private:
  SqlConnection& connexion_;
};

class TSeuilsAlarme {
public:
  struct Ligne {
    int Regime = 0;
    QString Designation;
    int Seuil = 0;
  };
  static inline const QString TexteRegle = QStringLiteral(
      " Une alarme est affichée si le crédit repas est inférieur ou égal  au seuil indiqué\n"
      " Si valeur = 0 -> pas d'alarme");

  explicit TSeuilsAlarme(SqlConnection& connexion) : connexion_(connexion) {}
  // "select id,designation,ALARM_CREDITREPAS from REGIME order by designation"
  void Charger();
  const QList<Ligne>& Lignes() const { return lignes_; }
  void SetSeuil(int ligne, int seuil);
  // "->": every regime takes the value (in the list, not yet saved).
  void ToutRegler(int seuil);
  bool Modifie() const { return modifie_; }
  // The changed thresholds, one transaction.
  void Enregistrer();
  // Back to what the database holds.
  void Annuler() { Charger(); }
  // The window closes: pending changes are saved only when the user says
  // so ("Enregistrer les modifications ?"), else dropped.
  void Fermer();

private:
  SqlConnection& connexion_;
  QList<Ligne> lignes_;
  QList<int> lus_;
  bool modifie_ = false;
};

// "select id, designation from regime order by designation"
QList<QPair<int, QString>> ListeRegimes(SqlConnection& connexion);
