#pragma once
// The aids' tests: a copy of the school with the aids block
// (Ecole::Aides), the modules the start-up creates, a balances engine of
// the test's own on them, and the tables' contents to compare before and
// after an action.
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "platform/testing/school_aides.h"
#include "platform/testing/test_support.h"
#include <memory>

class AidesTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    Ecole::Aides::Ajouter(*db);
    preparer();
    creer();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetBourseDM(bourses.get());
    calcul->SetCDMMonnaie(monnaie.get());
  }
  void TearDown() override {
    calcul.reset();
    CdmTest::TearDown();
  }
  // Changes to the copy before the modules attach.
  virtual void preparer() {}

  static Money M(const char* montant) { return Money::fromString(QString::fromLatin1(montant)); }
  // A table's rows as text, in id order.
  QString lignes(const char* table, const char* colonnes) {
    return scalar(U("select list(L, ' | ') from (select %2 as L from %1 order by ID)")
                      .arg(QLatin1String(table), QLatin1String(colonnes)))
        .toString();
  }
  // Every table an aid or an endowment may touch.
  QString etat() {
    QStringList s;
    s << lignes("AIDE_INDIV", "ID || ':' || AIDE || ':' || INDIVIDU || ':' || coalesce(MONTANT, 'null') || ':' || "
                              "TRIMESTRE || ':' || coalesce(PORTE_MONNAIE, 'null')");
    s << lignes("AIDE_INDIV_PRODUIT", "ID || ':' || AIDE || ':' || INDIVIDU || ':' || coalesce(MONTANT, 'null') || ':' || "
                                      "coalesce(PM_FRAIS_DETAIL, 'null')");
    s << lignes("PORTE_MONNAIE", "ID || ':' || coalesce(AIDES, 'null') || ':' || coalesce(PAYE, 'null')");
    for (const char* t : {"FINANCES", "VENTILATION", "PM_FRAIS_DETAIL", "FRAIS_LIEN", "MODE_REGLEMENT"})
      s << U("%1=%2").arg(QLatin1String(t)).arg(scalar(U("select count(*) from %1").arg(QLatin1String(t))).toInt());
    return s.join(U("\n"));
  }

  LocaleScope francais;
  std::unique_ptr<TCalculSoldes> calcul;
};
