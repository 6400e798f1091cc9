#pragma once
// The rows of the runs over a selection (Ecole::Lots, ids 14000 to 14099),
// written into a test's copy before its modules attach: individuals of the
// regime without tariff, whose wallets hold exactly the balances a case
// needs (flat rate: what was paid; ticket: paid - eaten).
#include "app/data/cdm_test_support.h"
#include "foundation/common/amount_routines.h"
#include "platform/testing/test_support.h"
#include <QtCore/QVariant>

class LotsTest : public CdmTest {
protected:
  static int individu(int n) { return Ecole::Lots::Premier + n; }
  // The k-th wallet (0 to 7) of the n-th individual.
  static int porteMonnaie(int n, int k) { return Ecole::Lots::Premier + 10 + n * 8 + k; }
  static QVariant V(const char* montant) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(montant))); }
  static Money M(const char* montant) { return Money::fromString(QString::fromLatin1(montant)); }

  // "LOTS<n> Élève<n>", badge 14000 + n, lycée, 1ERE B.
  void ajouterIndividu(int n) {
    exec(U("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, SEXE) "
           "values (?, ?, ?, ?, 0, 2, ?, 1, 1, 2)"),
         {individu(n), U("LOTS%1").arg(n), U("Élève%1").arg(n), individu(n), Ecole::Lots::Regime});
  }
  // A restaurant wallet (sub-service 1 flat rate, 2 ticket) of a quarter of 2024.
  void ajouterResto(int n, int k, int sousService, int trimestre, const char* paye, const char* consomme = "0",
                    bool cloture = false) {
    exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, "
           "CONSOMME, RESPECT_REGIME, PREPAIEMENT) values (?, ?, 1, ?, ?, 2024, 0, ?, ?, 1, 1)"),
         {porteMonnaie(n, k), individu(n), sousService, trimestre, V(paye), V(consomme)});
    // Wallets are born open: a closing is an update.
    if (cloture) exec(U("update PORTE_MONNAIE set ISCLOTURER = 1 where ID = ?"), {porteMonnaie(n, k)});
  }
  // The products wallet of 2024.
  void ajouterProduits(int n, int k, const char* paye) {
    exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, NON_AFFECTE, "
           "RESPECT_REGIME, PREPAIEMENT) values (?, ?, 2, 0, 2024, 0, ?, 0, 0, 0)"),
         {porteMonnaie(n, k), individu(n), V(paye)});
  }
  // Generators past the block, as the fixture keeps them.
  void avancerGenerateurs() {
    exec(U("set generator INDIVIDU to 14099"));
    exec(U("set generator PORTE_MONNAIE to 14099"));
  }

  // Every table a run may touch, counted, with the wallets' totals.
  QString etat() {
    QStringList s;
    for (const char* t : {"FINANCES", "VENTILATION", "PORTE_MONNAIE", "PM_FRAIS_DETAIL", "FRAIS_LIEN", "BOURSES",
                          "RESPONSABLE", "INDIVIDU"})
      s << U("%1=%2").arg(QLatin1String(t)).arg(scalar(U("select count(*) from %1").arg(QLatin1String(t))).toInt());
    s << U("PAYE=") + scalar(U("select sum(PAYE) from PORTE_MONNAIE")).toString();
    s << U("SOLDECLOTURER=") + scalar(U("select sum(SOLDECLOTURER) from PORTE_MONNAIE")).toString();
    s << U("NON_AFFECTE=") + scalar(U("select sum(NON_AFFECTE) from PORTE_MONNAIE")).toString();
    return s.join(U(" "));
  }
};
