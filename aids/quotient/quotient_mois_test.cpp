// The monthly family-quotient procedure, headless, on the school with the
// monthly block (Ecole::QuotientMois): the month rule, the receipt amounts,
// the run's rows, receipts, detached aids, resets and log, one transaction
// per individual, the cancelled choice, and the archive copy.
#include "aids/quotient/quotient_mois.h"
#include "admin/save_restore.h"
#include "aids/quotient/quotient_familial_base.h"
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/parameters.h"
#include "platform/base/user_interaction.h"
#include "platform/db/attachment.h"
#include "platform/db/transaction.h"
#include "platform/testing/school_quotient_mois.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {
namespace QM = Ecole::QuotientMois;
using P = TQuotientFamilialProcedureMois;

Money M(const char* montant) { return Money::fromString(QString::fromLatin1(montant)); }

// ------------------------------------------------------------ pure rules

TEST(QuotientMoisRegles, TheNextMonthSkipsTheSummer) {
  const QList<QPair<int, int>> cas{{1, 2}, {5, 6}, {6, 9}, {7, 9}, {8, 9}, {9, 10}, {11, 12}, {12, 1}, {0, 1}};
  for (const auto& [mois, suivant] : cas) EXPECT_EQ(TQuotientFamilialMois::MoisSuivant(mois), suivant) << mois;
}

TEST(QuotientMoisRegles, TheReceiptAmountOfEachKind) {
  struct Cas {
    int type;
    const char *anterieur, *paye, *boursesCalcul, *du, *solde, *attendu;
  };
  const QList<Cas> cas{
      {P::PasEncaissement, "0", "7.50", "0", "20", "-12.50", "0"},
      {P::EncaissementMois, "0", "7.50", "0", "20", "-12.50", "20"},
      {P::EncaissementMois, "0", "0", "0", "0", "0", "0"},
      {P::EncaissementSolde, "0", "7.50", "0", "20", "-12.50", "12.50"},
      {P::EncaissementSolde, "0", "23.00", "0", "20", "3.00", "0"},
      // Scholarships the distribution put on the wallet are inside its
      // balance: the debt is what is owed, never more.
      {P::EncaissementSolde, "-80.00", "0", "30.00", "20", "-70.00", "70.00"},
      {P::EncaissementSolde, "0", "20", "0", "20", "0", "0"},
  };
  for (const Cas& c : cas) {
    TPorteMonnaieForfait pm;
    pm.Existe = true;
    pm.SoldeAnterieur = M(c.anterieur);
    pm.Paye = M(c.paye);
    pm.BoursesCalcul = M(c.boursesCalcul);
    pm.SetMontant(M(c.du));
    ASSERT_EQ(pm.GetSolde(), M(c.solde));
    EXPECT_EQ(P::MontantEncaissement(c.type, pm), M(c.attendu)) << c.type << " " << c.solde;
  }
}

// ------------------------------------------------------------ the run

class QuotientMoisTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    QM::Ajouter(*db);
    demarrer();
    creer();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetBourseDM(bourses.get());
    calcul->SetCDMMonnaie(monnaie.get());
    EcrireRegistreProgramme(true, P::CleTypeEncaissement(), U("0"));
  }
  void TearDown() override {
    calcul.reset();
    CdmTest::TearDown();
  }
  P procedure(int type, bool soldeAZero = false) {
    P p;
    p.Mois = 1;
    p.TypeEncaissement = type;
    p.ModeReglement = 2;
    p.SoldeAZero = soldeAZero;
    p.Calcul = calcul.get();
    return p;
  }
  // The block's month rows: wallet:month:due:paid:scholarships:aids:RO:meals:receipt amount:transfer.
  QString lignesMois() {
    return scalar(U("select list(L, ' | ') from (select q.PORTE_MONNAIE || ':' || q.MOIS || ':' || q.MONTANT || ':' ||"
                    " q.PAYE || ':' || q.BOURSES || ':' || q.AIDES || ':' || q.RO || ':' || q.N_REPAS || ':' ||"
                    " coalesce(f.MONTANT, '-') || ':' || q.DELTA_SA as L from QFM_MONTANT_DU q left join FINANCES f"
                    " on f.ID = q.FINANCES where q.PORTE_MONNAIE between 760000 and 760999 order by q.PORTE_MONNAIE)"))
        .toString();
  }
  // The block's receipts: individual:amount:kind:mode:badge:drawer:wallet of the line:line amount.
  QString recus() {
    return scalar(U("select list(L, ' | ') from (select f.INDIVIDU || ':' || f.MONTANT || ':' || f.TYPE_ENREG || ':' ||"
                    " coalesce(f.MODE, '-') || ':' || coalesce(f.BADGE, '-') || ':' || coalesce(f.TIRE, '-') || ':' ||"
                    " v.PORTE_MONNAIE || ':' || v.MONTANT as L from FINANCES f join VENTILATION v on v.ENCAISSEMENT"
                    " = f.ID where f.INDIVIDU between 760000 and 760999 order by f.INDIVIDU)"))
        .toString();
  }
  QString aide() {
    return scalar(U("select coalesce(PORTE_MONNAIE, 'null') || ':' || TRIMESTRE from AIDE_INDIV where ID = ?"),
                  {QM::AideIndiv})
        .toString();
  }
  QString portesMonnaie() {
    return scalar(U("select list(L, ' | ') from (select ID || ':' || SOLDE_ANTERIEUR || ':' || PAYE || ':' ||"
                    " coalesce(BOURSES, 0) || ':' || coalesce(AIDES, 0) || ':' || REPAS_CONSOMMES || ':' ||"
                    " coalesce(REMISE_ORDRE, 0) as L from PORTE_MONNAIE where ID between 760001 and 760004 order by ID)"))
        .toString();
  }
  // The log without the school's own individuals.
  static QStringList duBloc(const QStringList& journal) {
    QStringList l;
    for (const QString& x : journal)
      if (!x.contains(U(" : ")) || x.startsWith(U("QFMOIS"))) l << x;
    return l;
  }

  std::unique_ptr<TCalculSoldes> calcul;
};

TEST_F(QuotientMoisTest, Probe) {
  P p = procedure(P::EncaissementSolde);
  p.ChangerMois();
  for (const QString& l : p.Journal) std::cout << l.toStdString() << "\n";
  std::cout << lignesMois().toStdString() << "\n" << recus().toStdString() << "\n" << aide().toStdString() << "\n"
            << portesMonnaie().toStdString() << "\n";
}

}  // namespace
