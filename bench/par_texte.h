#pragma once
// The time of each statement text over a part of a bench, for its table:
// runs per unit (individual, line, passage), p50 and the share of the time;
// the texts met only once (a text made for one call: prepared anew).
//   ParTexte t;
//   ... the timed work ...
//   t.Arreter();
//   t.Imprimer(2054, "individual");
#include "platform/db/statement_timing.h"
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

class ParTexte {
public:
  ParTexte() {
    courant() = this;
    SetStatementTimer(&ParTexte::noter);
  }
  ~ParTexte() { Arreter(); }
  ParTexte(const ParTexte&) = delete;
  ParTexte& operator=(const ParTexte&) = delete;

  void Arreter() {
    if (courant() != this) return;
    SetStatementTimer(nullptr);
    courant() = nullptr;
  }

  // Texts met once in the run.
  QStringList UneFois() const {
    QStringList out;
    for (auto it = temps_.cbegin(); it != temps_.cend(); ++it)
      if (it->size() == 1) out << it.key().simplified().left(150);
    std::sort(out.begin(), out.end());
    return out;
  }

  void Imprimer(int unites, const char* unite, int lignes = 20) const {
    struct Ligne {
      QString texte;
      double total = 0, p50 = 0;
      std::size_t n = 0;
    };
    std::vector<Ligne> tout;
    double somme = 0;
    for (auto it = temps_.cbegin(); it != temps_.cend(); ++it) {
      std::vector<qint64> v = *it;
      std::sort(v.begin(), v.end());
      Ligne l;
      l.texte = it.key().simplified().left(140);
      l.n = v.size();
      for (qint64 ns : v) l.total += double(ns) / 1000.0;
      l.p50 = double(v[v.size() / 2]) / 1000.0;
      somme += l.total;
      tout.push_back(l);
    }
    std::sort(tout.begin(), tout.end(), [](const Ligne& a, const Ligne& b) { return a.total > b.total; });
    const double u = std::max(1, unites);
    std::printf("    statement texts %d, time in statements %.1f us per %s; by total time:\n", int(tout.size()),
                somme / u, unite);
    std::printf("    %9s %7s %6s  %s\n", "p50 us", "per", "share", "text");
    for (std::size_t i = 0; i < tout.size() && int(i) < lignes; ++i)
      std::printf("    %9.1f %7.2f %5.1f%%  %s\n", tout[i].p50, double(tout[i].n) / u,
                  100.0 * tout[i].total / std::max(1e-9, somme), qPrintable(tout[i].texte));
    const QStringList once = UneFois();
    std::printf("    statement texts seen once %d\n", int(once.size()));
    for (int i = 0; i < once.size() && i < 10; ++i) std::printf("      %s\n", qPrintable(once[i]));
    if (once.size() > 10) std::printf("      ... and %d more\n", int(once.size()) - 10);
  }

private:
  static ParTexte*& courant() {
    static ParTexte* c = nullptr;
    return c;
  }
  static void noter(const QString& sql, qint64 ns) {
    if (courant()) courant()->temps_[sql].push_back(ns);
  }
  QHash<QString, std::vector<qint64>> temps_;
};
