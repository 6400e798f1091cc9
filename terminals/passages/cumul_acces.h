#pragma once
// The "cumul" of the access test window: the weekly access slots of one
// individual for the restaurant prestation (1), combined from his own, his
// regime's and his division's ACCES rows, then merged per reader and day.
// Rows are in memory ({prestation, reader, the seven day flags, DEBUT,
// FIN}); Intersecter and Fusionner are pure, Calculer reads the rows.
//
//   TCumulAcces::Resultat r = TCumulAcces::Calculer(q, individu);
//   // r.Lignes: the combined rows, r.Fusion: the merged slots
//
// The effective access the weekly plans draw is AccesIndividuel's (other
// rules: exclusive rows replace, groups take part); this one is the test
// window's own diagnostics and writes nothing.
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <array>

class ClientDataSet;
class DataSet;
class TZylClientDataSet;

struct LigneCumul {
  int Prestation = 1;
  int Lecteur = 0;              // 0 (or a null column): every reader
  std::array<bool, 7> Jours{};  // Monday first
  DateTime Debut;               // a null column reads as 0 (30/12/1899 00:00)
  DateTime Fin;

  bool Jour(int jour) const { return jour >= 1 && jour <= 7 && Jours[std::size_t(jour - 1)]; }
  friend bool operator==(const LigneCumul&, const LigneCumul&) = default;
};

class TCumulAcces {
public:
  // The day columns' names, Monday first: "Lundi" … "Dimanche".
  static const QStringList& NomsJours();

  // Each row of A against the rows of B on the same reader (B's reader 0,
  // null or A's; every B row when A's reader is 0), for each day of A's
  // row that B's row also has: the later start, the earlier end, B's reader
  // unless 0 (then A's); a row of that one day when start < end. Prestation 1.
  static QList<LigneCumul> Intersecter(const QList<LigneCumul>& a, const QList<LigneCumul>& b);
  // Per distinct reader (ascending) and day (Monday first), the rows of that
  // reader or of reader 0 having the day, in DEBUT order: a row whose DEBUT
  // is not after the current end and whose FIN is not before the current
  // start widens the slot, any other opens a new one. One row per slot,
  // with that day alone and the reader.
  static QList<LigneCumul> Fusionner(const QList<LigneCumul>& lignes);

  struct Resultat {
    bool AvecHeritage = false;  // PARAMETRES_GENERAUX.AccesExclusif_WithHerited
    QList<LigneCumul> Lignes;   // the combined rows (shown in the grid dialog)
    QList<LigneCumul> Fusion;   // the merged slots (the page's grid)
  };
  // Reads the individual's division and regime, the setting and his,
  // his regime's and his division's rows of prestation 1 through `q` (left
  // closed), then combines and merges them. Nothing is written.
  static Resultat Calculer(TZylClientDataSet& q, int individu);
  // The rows of an open dataset of "select a.*, al.lecteur from acces a
  // left join acces_lecteurs al on al.acces=a.id ...".
  static QList<LigneCumul> Lire(DataSet& q);
  // Empties `cds` (created on the first call: PRESTATION, LECTEUR, Lundi …
  // Dimanche, DEBUT, FIN) and fills it with the rows.
  static void VersDataSet(const QList<LigneCumul>& lignes, ClientDataSet& cds);
};
