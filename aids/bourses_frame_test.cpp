// The individual's scholarship page and account on the school's holders.
#include "aids/bourses_frame.h"
#include "aids/bourse_dm.h"
#include "finance/calcul_soldes.h"
#include "finance/monnaie_test_support.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/common/pourcentage_saisi.h"
#include "foundation/common/pourcentages_saisis_cas.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/write_guard.h"
#include "platform/testing/pourcentage_hors_limites.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/wait.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {
// Expected amounts are written with a dot, "90.00", and compared as Money; m() below turns the
// same literal into the text the page displays.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

namespace Boursier = Ecole::Bourses::Boursier;
}  // namespace

// Keeps one module, one engine and one page at a time, all replaced by ouvrir(). The tests act on
// the widgets, then compare three places: the grid's cells, module_->BourseIndiv and the stored
// rows.
class BoursesFrameTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is tested here
    // before db is dereferenced.
    if (HasFatalFailure()) return;
    Ecole::Bourses::Ajouter(*db);
  }
  void TearDown() override {
    // The page was given raw pointers to the engine and the module, and the engine one to the
    // module, so they go in that order, and before the base class takes down what the engine was
    // connected to.
    frame_.reset();
    calcul_.reset();
    module_.reset();
    MonnaieTest::TearDown();
  }
  // The page on the individual, opened for editing as the file opens it.
  TBoursesFrame& ouvrir(int individu, bool edition = true) {
    // The previous page and engine go before the module they point to is replaced below. A
    // TBoursesFrame& returned by an earlier call therefore dangles after this line: tests that
    // reopen the page take the new reference.
    frame_.reset();
    calcul_.reset();
    creer();
    module_ = std::make_unique<TBourseDM>(nullptr, nullptr, false);
    calcul_ = std::make_unique<TCalculSoldes>();
    calcul_->SetCDMMonnaie(monnaie.get());
    // The engine and the page work on the same module, which is why a test can read in module_
    // what was typed on the page and have calcul_ compute from it.
    calcul_->SetBourseDM(module_.get());
    frame_ = std::make_unique<TBoursesFrame>(nullptr, module_.get(), calcul_.get());
    frame_->resize(900, 560);
    frame_->EditerBoursesIndividu(individu);
    frame_->AfficherBourses();
    // With edition false the page stays in browsing mode, where a change in an edit does not reach
    // the module.
    frame_->SetActif(edition);
    return *frame_;
  }
  // The grid's visible rows: "designation|amount|assignment|Actif", processed rows marked *.
  QStringList grille() const {
    // Row 0 is left out, so the first line of the list is grid row 1. Columns: 1 active, 2
    // designation, 3 amount, 4 assignment, 8 "1" when processed. A processed national line of
    // 150.00 reads "Bourse nationale|150.00|Déduire|Actif*", the amount being in the program's own
    // format.
    QStringList l;
    const QTableWidget& g = *frame_->Grid;
    for (int r = 1; r < g.rowCount(); ++r)
      l << g.item(r, 2)->text() + S("|") + g.item(r, 3)->text().trimmed() + S("|") + g.item(r, 4)->text() + S("|") +
               g.item(r, 1)->text() + (g.item(r, 8)->text() == S("1") ? S("*") : QString());
    return l;
  }
  // Gives the grid row as setCurrentCell expects it, that of the first match if a designation
  // appears twice, and -1 when it is absent.
  int ligne(const char* designation) const {
    for (int r = 1; r < frame_->Grid->rowCount(); ++r)
      if (frame_->Grid->item(r, 2)->text() == S(designation)) return r;
    return -1;
  }
  // Stands for a user's typing: QLineEdit::setText does not emit textEdited, so the signal is
  // emitted by hand once the edit already holds the new text.
  void taper(QLineEdit* e, const QString& texte) {
    e->setText(texte);
    emit e->textEdited(texte);
  }
  // Goes through the program's own formatting, so the expected texts do not fix a decimal
  // separator or a currency sign.
  QString m(const char* t) { return MontantToStr(M(t)); }

  // Members are destroyed in reverse order of declaration: the page, the engine, then the module.
  // Keep this order, since each one points to those declared above it.
  std::unique_ptr<TBourseDM> module_;
  std::unique_ptr<TCalculSoldes> calcul_;
  std::unique_ptr<TBoursesFrame> frame_;
};

TEST_F(BoursesFrameTest, PartsAfterARateClearTheRateAndTheEchelon) {
  TBoursesFrame& f = ouvrir(Boursier::Taux);
  ASSERT_EQ(f.EditTaux->value(), 2);
  // The module follows the spin edit at once, the grid only when the timer has fired: hence the
  // direct checks on BourseIndiv and the wait before the grid is read.
  f.EditParts->setValue(2);
  EXPECT_EQ(f.EditTaux->value(), 0);
  EXPECT_EQ(f.EditEchelon->value(), 0);
  EXPECT_EQ(module_->BourseIndiv.Taux, 0);
  EXPECT_EQ(module_->BourseIndiv.Part, 2);
  EXPECT_TRUE(f.TimerDoBourseChange->isActive());
  // The one-shot recomputation: 2 parts of 45.00 in cycle 1.
  ASSERT_TRUE(WaitUntil([&] { return !f.TimerDoBourseChange->isActive(); }));
  EXPECT_EQ(grille(), QStringList{S("Bourse nationale|") + m("90.00") + S("|Déduire|Actif")});
  // The page's saving expects to run inside a transaction opened by its caller; WriteGuard::run
  // plays the part of the file's validation.
  WriteGuard::run(sql, [&] { f.EnregistrerBoursesFrame(); });
  // The cleared echelon shows as 0 in the spin edit but is stored as null; the coalesce spells it
  // out, so that a stored 0 would fail.
  EXPECT_EQ(scalar(S("select PART || '/' || TAUX || '/' || coalesce(cast(ECHELON as varchar(5)), 'null') from BOURSE_INDIV where ID = 23000"))
                .toString(),
            S("2/0/null"));
}

TEST_F(BoursesFrameTest, DaysAboveTwoHundredSeventyAreIgnored) {
  TBoursesFrame& f = ouvrir(Boursier::Taux);
  taper(f.DBJours, S("300"));
  // The refused 300 leaves the 90 days held before, and the amount with them.
  EXPECT_EQ(module_->BourseIndiv.Jours, 90);
  EXPECT_EQ(grille(), QStringList{S("Bourse nationale|") + m("168.00") + S("|Déduire|Actif")});
  // 270 itself is accepted. The amount follows the days: 168.00 for 90 days gives 168.00 x 270 /
  // 90 = 504.00. The grid is read without waiting, because a change of days recomputes at once,
  // unlike the spin edits.
  taper(f.DBJours, S("270"));
  EXPECT_EQ(module_->BourseIndiv.Jours, 270);
  EXPECT_EQ(grille(), QStringList{S("Bourse nationale|") + m("504.00") + S("|Déduire|Actif")});
}

TEST_F(BoursesFrameTest, ProcessedLinesAreUntouchableAndOnlyOtherScholarshipsGo) {
  TBoursesFrame& f = ouvrir(Boursier::Traite);
  const QStringList avant = grille();
  ASSERT_EQ(avant, (QStringList{S("Bourse nationale|") + m("150.00") + S("|Déduire|Actif*"),
                                S("Bourse au mérite|") + m("90.00") + S("|Déduire|Actif"),
                                S("Bourse départementale|") + m("60.00") + S("|Verser|Actif")}));
  // The national line is processed: its spin edits are locked.
  EXPECT_EQ(Tag(f.EditParts), -8);
  EXPECT_FALSE(f.EditParts->isEnabled());
  // The lock goes line by line: merit is not processed yet, so its box stays usable although the
  // national line is locked.
  EXPECT_TRUE(f.BourseMeriteDBCheck->isEnabled());

  // Row 1 is the processed national line. The activation box, the assignment list and the Delete
  // key act on the current row, and each must leave this one as it is.
  f.Grid->setCurrentCell(1, 2);
  f.ActifCB->click();
  f.ComboBox1->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // signal is sent by hand.
  emit f.ComboBox1->activated(1);
  QTest::keyClick(f.Grid, Qt::Key_Delete);
  EXPECT_EQ(grille(), avant);
  // A computed line is not deleted either.
  f.Grid->setCurrentCell(2, 2);
  QTest::keyClick(f.Grid, Qt::Key_Delete);
  EXPECT_EQ(grille(), avant);
  // The other scholarship goes, and its value is the one typed.
  f.Grid->setCurrentCell(3, 2);
  // A comma is accepted as the decimal separator, and one decimal is completed to the cent: "75,5"
  // becomes 75.50.
  taper(f.Valeur, S("75,5"));
  EXPECT_EQ(f.Grid->item(3, 3)->text().trimmed(), m("75.50"));
  QTest::keyClick(f.Grid, Qt::Key_Delete);
  EXPECT_EQ(grille(), avant.mid(0, 2));
  // The module's total follows the deletion: 150.00 + 90.00 = 240.00, with nothing left of the
  // 75.50 just typed.
  EXPECT_EQ(module_->TotalActif, M("240.00"));
}

TEST_F(BoursesFrameTest, AChoiceSurvivesARecomputation) {
  TBoursesFrame& f = ouvrir(Boursier::Traite);
  const int merite = ligne("Bourse au mérite");
  // The list and the value edit apply to the selected row, so the row is chosen before each
  // change: merit goes to "Verser", then the departmental one gets its amount.
  f.Grid->setCurrentCell(merite, 2);
  f.ComboBox1->setCurrentIndex(1);
  emit f.ComboBox1->activated(1);
  f.Grid->setCurrentCell(ligne("Bourse départementale"), 2);
  taper(f.Valeur, S("75,50"));
  taper(f.DBJours, S("45"));  // recomputes at once: merit 45.00
  // Each line keeps what must not be recomputed: the processed national line its 150.00, merit its
  // "Verser" while its amount drops from 90.00 to 45.00, the departmental one its typed 75.50.
  EXPECT_EQ(grille(), (QStringList{S("Bourse nationale|") + m("150.00") + S("|Déduire|Actif*"),
                                   S("Bourse au mérite|") + m("45.00") + S("|Verser|Actif"),
                                   S("Bourse départementale|") + m("75.50") + S("|Verser|Actif")}));
  // Added from the list, with the definition's amount.
  f.LookUpAutresBoursesClick(f.LookUpAutresBourses->findData(23002));
  EXPECT_TRUE(grille().contains(S("EXONERATION PARTIELLE|") + m("20.00") + S("|Déduire|Actif")));
  WriteGuard::run(sql, [&] { f.EnregistrerBoursesFrame(); });
  // PAYE is 1 for "Verser" and 0 for "Déduire". The inner select sorts by BOURSE so that the list
  // comes out in a fixed order.
  EXPECT_EQ(scalar(S("select list(BOURSE || '=' || MONTANT || '/' || PAYE, ' ') from (select * from BOURSES where"
                     " INDIVIDU = 23005 order by BOURSE)"))
                .toString(),
            S("1=150.00/0 6=45.00/1 13=75.50/1 23002=20.00/0"));
}

TEST_F(BoursesFrameTest, DeductionAmountRequiredWhenLimitedOrImposed) {
  TBoursesFrame& f = ouvrir(Boursier::Taux);
  EXPECT_FALSE(f.DBEditMontantDeduction->isVisibleTo(&f));
  // Index 1 is "Limitée" and index 0 "Normale", the order in which the page builds its radios.
  f.RadiosDeduction[1]->click();  // "Limitée"
  EXPECT_TRUE(f.DBEditMontantDeduction->isVisibleTo(&f));
  EXPECT_EQ(f.LabelMontantDeduction->text(), S("Montant"));
  try {
    f.ValiderDeduction();
    ADD_FAILURE() << "accepted without amount";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), S("En mode limité ou imposé le montant de déduction des bourses doit être renseigné"));
    // The exception carries the edit at fault, not only a message, so that the file can bring the
    // user to it.
    EXPECT_EQ(e.Controle(), f.DBEditMontantDeduction);
  }
  taper(f.DBEditMontantDeduction, S("100"));
  EXPECT_NO_THROW(f.ValiderDeduction());
  f.RadiosDeduction[0]->click();
  EXPECT_FALSE(f.DBEditMontantDeduction->isVisibleTo(&f));
}

// The other scholarship's value and the deduction amount typed below the
// cent: the grid shows, the module holds and the validation stores the
// cent the installation's rule gives.
TEST_F(BoursesFrameTest, TypedAmountsGoToTheCent) {
  // Every typed text is tried under both rounding rules. regle is a named object so that it lives
  // through the whole inner loop.
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      SCOPED_TRACE(std::string(c.texte) + (vrai ? " vrai" : " inférieur"));
      // One expected amount serves four comparisons: the grid's cell, the module's deduction, then
      // the two stored columns. A place rounding differently from the others fails on its own
      // line.
      const Money attendu = MontantAttendu(c, vrai);
      TBoursesFrame& f = ouvrir(Boursier::Traite);
      const int autre = ligne("Bourse départementale");
      ASSERT_GT(autre, 0);
      f.Grid->setCurrentCell(autre, 2);
      taper(f.Valeur, QString::fromUtf8(c.texte));
      EXPECT_EQ(f.Grid->item(autre, 3)->text().trimmed(), MontantToStr(attendu));
      f.RadiosDeduction[1]->click();  // "Limitée"
      taper(f.DBEditMontantDeduction, QString::fromUtf8(c.texte));
      EXPECT_EQ(module_->BourseIndiv.DeductionMontant, attendu);
      WriteGuard::run(sql, [&] { f.EnregistrerBoursesFrame(); });
      EXPECT_EQ(scalar(S("select MONTANT from BOURSES where INDIVIDU = ? and BOURSE = 13"), {Boursier::Traite})
                    .value<Money>(),
                attendu);
      EXPECT_EQ(scalar(S("select DEDUCTION_MONTANT from BOURSE_INDIV where INDIVIDU = ?"), {Boursier::Traite})
                    .value<Money>(),
                attendu);
    }
  }
}

// A quotient percentage typed with a third decimal is the one the page
// computes with, shows and stores (BOURSE_INDIV.QUOTIENT1 keeps two
// decimals), and the page saves: a third decimal is not refused by the
// engine at the saving of the individual's file.
TEST_F(BoursesFrameTest, ATypedQuotientIsTheOneComputedShownAndStored) {
  // Written before ouvrir(), which builds a new module and page, so that both start with the
  // quotients in use.
  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1"));
  TBoursesFrame& f = ouvrir(Boursier::Quotient);
  taper(f.DBEditQuotient[0], S("12,345"));
  f.DoBourseChange();
  // The percentage is taken from the module after the computation, not written here as 12.34 or
  // 12.35: the test requires the same value everywhere, whichever way the third decimal is
  // rounded.
  const Money utilise = module_->BourseIndiv.Quotient1;
  WriteGuard::run(sql, [&] { f.EnregistrerBoursesFrame(); });
  EXPECT_EQ(scalar(S("select QUOTIENT1 from BOURSE_INDIV where INDIVIDU = ?"), {Boursier::Quotient}).value<Money>(),
            utilise);
  const QString montre = f.DBEditQuotient[0]->text();
  EXPECT_EQ(StrToFloatSouple(montre), utilise) << montre.toStdString();
  // Reopening destroys the page behind f, so the shown text was copied into montre first. The
  // second page starts from the stored row and must show the same text.
  TBoursesFrame& rouverte = ouvrir(Boursier::Quotient);
  EXPECT_EQ(module_->BourseIndiv.Quotient1, utilise);
  EXPECT_EQ(rouverte.DBEditQuotient[0]->text(), montre);
}

// A text that is no amount typed in any amount edit of the page (the other
// scholarship's value, the deduction amount, a quotient percentage): what
// the page holds stays what it was, and the file's checks refuse the text
// on its edit instead of the page reading it as 0 or as its first digits.
TEST_F(BoursesFrameTest, ATextThatIsNoAmountIsRefusedOnItsEdit) {
  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1"));
  struct Cas {
    const char* edit;
    const char* tape;
  };
  // The edits are looked up by object name. Each bad text begins like a number, so reading only
  // its first digits would give a plausible amount.
  const QList<Cas> cas{{"Valeur", "12x"}, {"DBEditMontantDeduction", "12x"}, {"DBEditQuotient1", "1,2,3"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.edit);
    TBoursesFrame& f = ouvrir(Boursier::Traite);
    const int autre = ligne("Bourse départementale");
    ASSERT_GT(autre, 0);
    f.Grid->setCurrentCell(autre, 2);
    f.RadiosDeduction[1]->click();  // "Limitée"
    auto* e = f.findChild<QLineEdit*>(S(c.edit));
    ASSERT_NE(e, nullptr);
    // A correct 12.50 is put in first, so that a misreading shows: "12x" taken as 12 or as 0 would
    // change what the page holds.
    taper(e, S("12,5"));
    // What the page holds for each edit: the grid's value, the deduction, the quotient.
    auto tenu = [&] {
      // The three values are compared together, so a bad text in one edit must not alter the other
      // two either.
      return f.Grid->item(autre, 3)->text().trimmed() + S("/") + module_->BourseIndiv.DeductionMontant.toString() +
             S("/") + module_->BourseIndiv.Quotient1.toString();
    };
    const QString avant = tenu();
    taper(e, S(c.tape));
    EXPECT_EQ(tenu(), avant);
    try {
      f.ValiderDeduction();
      ADD_FAILURE() << "accepted";
    } catch (const TSaisieException& x) {
      EXPECT_EQ(x.message(), S("Montant invalide : ") + S(c.tape));
      EXPECT_EQ(x.Controle(), e);
    }
  }
}

// Each "Quotient %" edit keeps a percentage from 0 to 100 only: the file's
// checks refuse one outside on its edit, before anything is written.
class QuotientSaisiTest : public BoursesFrameTest, public ::testing::WithParamInterface<PourcentageSaisiCas> {};

// Each case gives a text, whether it is kept (garde) and, if so, the amount stored (stocke). It is
// played on the four edits in turn, DBEditQuotient[i] going with colonnes[i].
TEST_P(QuotientSaisiTest, KeptFromZeroToHundredOnly) {
  const PourcentageSaisiCas& c = GetParam();
  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1"));
  const char* colonnes[] = {"QUOTIENT1", "QUOTIENT2", "QUOTIENT3", "QUOTIENT4"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(colonnes[i]);
    // The page is reopened for each edit, so that a text refused for one quotient is no longer
    // there when the next one is checked.
    TBoursesFrame& f = ouvrir(Boursier::Quotient);
    // Read as text, so that the comparison after a refusal also holds when the column is null.
    const QString avant = scalar(S("select %1 from BOURSE_INDIV where INDIVIDU = ?").arg(S(colonnes[i])),
                                 {Boursier::Quotient}).toString();
    taper(f.DBEditQuotient[i], S(c.texte));
    if (!c.garde) {
      try {
        f.ValiderDeduction();
        ADD_FAILURE() << "accepted";
      } catch (const TSaisieException& x) {
        EXPECT_EQ(x.message(), MessagePourcentageHorsLimites(S(c.texte)));
        EXPECT_EQ(x.Controle(), f.DBEditQuotient[i]);
      }
      EXPECT_EQ(f.DBEditQuotient[i]->text(), S(c.texte)) << "what was typed is kept";
      EXPECT_EQ(scalar(S("select %1 from BOURSE_INDIV where INDIVIDU = ?").arg(S(colonnes[i])), {Boursier::Quotient})
                    .toString(),
                avant);
      // A refused text stops at the check: the saving is not run, as in the file, where the checks
      // come before the writing.
      continue;
    }
    EXPECT_NO_THROW(f.ValiderDeduction());
    WriteGuard::run(sql, [&] { f.EnregistrerBoursesFrame(); });
    EXPECT_EQ(scalar(S("select cast(%1 as numeric(9,2)) from BOURSE_INDIV where INDIVIDU = ?").arg(S(colonnes[i])),
                     {Boursier::Quotient})
                  .value<Money>(),
              M(c.stocke));
  }
}

// The generator names each case after its content; Google Test requires these names to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Saisies, QuotientSaisiTest, ::testing::ValuesIn(PourcentagesSaisis),
                         [](const auto& info) { return NomPourcentageSaisi(info.param); });

// A quotient stored outside 0 to 100 before the database checked them is
// shown as stored, refused by the file's checks until corrected, then saved.
TEST_F(BoursesFrameTest, AStoredQuotientOutsideIsShownAndCorrected) {
  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1"));
  // The helper receives the name of the check constraint that stands in the way of a stored 150.
  // It runs before ouvrir(), so that the page reads this value.
  EcrirePourcentageHorsLimites(*db, "CHK_BOURSE_INDIV_QUOTIENT1",
                               S("update BOURSE_INDIV set QUOTIENT1 = 150 where INDIVIDU = %1").arg(Boursier::Quotient));
  TBoursesFrame& f = ouvrir(Boursier::Quotient);
  EXPECT_EQ(StrToFloatSouple(f.DBEditQuotient[0]->text()), M("150"));
  // Nothing has been typed yet: the check bears on what the edit holds, including a value that
  // came from the database.
  EXPECT_THROW(f.ValiderDeduction(), TSaisieException);
  taper(f.DBEditQuotient[0], S("40"));
  EXPECT_NO_THROW(f.ValiderDeduction());
  WriteGuard::run(sql, [&] { f.EnregistrerBoursesFrame(); });
  EXPECT_EQ(scalar(S("select QUOTIENT1 from BOURSE_INDIV where INDIVIDU = ?"), {Boursier::Quotient}).value<Money>(),
            M("40"));
}

TEST_F(BoursesFrameTest, ARefusedLineRollsTheValidationBack) {
  TBoursesFrame& f = ouvrir(Boursier::Taux);
  f.EditParts->setValue(3);
  module_->BourseIndiv.Part = 3;
  // The altered line must still be there at the saving, so nothing here lets the event loop run:
  // the timer started by setValue would recompute the lines.
  module_->LignesCalculees.first().Individu = 999999;  // refused by the database
  const QString avant = scalar(S("select PART || '/' || TAUX from BOURSE_INDIV where ID = 23000")).toString();
  EXPECT_THROW(WriteGuard::run(sql, [&] { f.EnregistrerBoursesFrame(); }), Error);
  // The parts and the lines are saved together or not at all: the row keeps its former parts and
  // rate, and no line stays in BOURSES.
  EXPECT_EQ(scalar(S("select PART || '/' || TAUX from BOURSE_INDIV where ID = 23000")).toString(), avant);
  EXPECT_EQ(scalar(S("select count(*) from BOURSES where INDIVIDU = 23000")).toInt(), 0);
}

TEST_F(BoursesFrameTest, CycleShownAndReadOnlyWhenBrowsing) {
  TBoursesFrame& s = ouvrir(Boursier::SansDivision, false);
  EXPECT_FALSE(s.ID_BN->isVisibleTo(&s));
  EXPECT_EQ(s.LabelNoCycle->text(), S("Division non renseignée"));
  s.EditParts->setValue(5);  // read-only: nothing changes
  EXPECT_EQ(module_->BourseIndiv.Part, 2);

  // For this individual the rate is what counts, so its edit and label take the place of the
  // parts, which are hidden.
  TBoursesFrame& t = ouvrir(Boursier::Taux);
  EXPECT_TRUE(t.EditTaux->isVisibleTo(&t));
  EXPECT_FALSE(t.EditParts->isVisibleTo(&t));
  EXPECT_EQ(t.LabelTaux->text(), S("Taux"));
  EXPECT_TRUE(t.LabelTaux->isVisibleTo(&t));

  // A division whose cycle is 0 gets its own message, distinct from the one for a missing
  // division. The update precedes the reopening, which reads the cycle again.
  exec(S("update DIVISION set CYCLE = 0 where ID = 4"));
  TBoursesFrame& z = ouvrir(Boursier::Taux);
  EXPECT_EQ(z.LabelNoCycle->text(), S("Cycle non renseigné sur la division"));
}

TEST_F(BoursesFrameTest, ScholarshipAccountFigures) {
  ouvrir(Boursier::Parts);
  TFSituationBourse compte(nullptr, Boursier::Parts, module_.get(), calcul_.get());
  EXPECT_EQ(compte.windowTitle(), S("Compte boursier"));
  QStringList lignes;
  // This grid has its lines from row 0, unlike the page's. The four columns are the designation,
  // the amount, the part deducted and the part paid out.
  for (int r = 0; r < compte.Grid->rowCount(); ++r) {
    QStringList c;
    for (int k = 0; k < 4; ++k) c << compte.Grid->item(r, k)->text();
    lignes << c.join(S("|"));
  }
  // 3 parts of 48.00; the remise: 30 % of a flat rate below the 624.00 bearing it is 0.
  EXPECT_EQ(lignes, (QStringList{S("Parts ( 3 x ") + m("48.00") + S(" )|") + m("144.00") + S("|") + m("144.00") + S("|"),
                                 S("Prime de qualification|") + m("40.00") + S("|") + m("40.00") + S("|"),
                                 S("Bourse au mérite|") + m("90.00") + S("|") + m("90.00") + S("|"),
                                 S("Rappel T1 prime d'équipement|") + m("150.00") + S("||") + m("150.00"),
                                 S("Rappel T1 prime d'entrée|") + m("200.00") + S("||") + m("200.00"),
                                 S("Total bourses|") + m("624.00") + S("|") + m("274.00") + S("|") + m("350.00")}));
  // What the flat rate owes takes its share of the 274.00 deducted.
  const Tventilation& v = *calcul_->Ventilation();
  // A negative balance is money owed, hence the sign change. The wallet takes what it owes, up to
  // the 274.00 available: owing 100.00 it would take 100.00, owing 300.00 only 274.00.
  const Money du = -v.SoldeForfait;
  EXPECT_EQ(v.BoursesForfait, std::min(du, M("274.00")));
  EXPECT_EQ(compte.VentilOnForfait->text(), MontantToStr(calcul_->GetPorteMonnaieForfait()->GetBoursesTotal()));
  // The total deducted is the sum over the three wallets: flat rate, tickets and fees.
  EXPECT_EQ(compte.TotalDeduit->text(), MontantToStr(calcul_->GetPorteMonnaieForfait()->GetBoursesTotal() +
                                                     calcul_->GetPorteMonnaieTicket()->GetBoursesTotal() +
                                                     calcul_->GetPorteMonnaieFrais()->GetBoursesTotal()));
  // The two reminders are the lines paid out: 150.00 + 200.00 = 350.00.
  EXPECT_EQ(compte.BourseAPayer->text(), m("350.00"));
  EXPECT_EQ(compte.ExcedentPayable->text(), MontantToStr(v.Excedent));
  EXPECT_EQ(compte.APayer->text(), MontantToStr(v.GetBoursesVersees()));
  EXPECT_EQ(compte.DejaPayer->text(), m("0.00"));
}

// "Compte boursier" opened while the page is typed: the account is the one
// of what is typed (the merit bonus switched to "Verser" and prorated to 45
// days, the other scholarship added), and the file then saves what was
// typed, not what the account would have read anew.
TEST_F(BoursesFrameTest, TheAccountOpenedWhileTypingKeepsWhatIsTyped) {
  TBoursesFrame& f = ouvrir(Boursier::Traite);
  f.Grid->setCurrentCell(ligne("Bourse au mérite"), 2);
  f.ComboBox1->setCurrentIndex(1);
  emit f.ComboBox1->activated(1);
  taper(f.DBJours, S("45"));  // recomputes at once: merit 45.00
  f.LookUpAutresBoursesClick(f.LookUpAutresBourses->findData(23002));
  f.RadiosDeduction[1]->click();  // "Limitée"
  taper(f.DBEditMontantDeduction, S("100"));
  const QStringList avant = grille();

  QStringList titres, cellules;
  ModalScript script;
  // Registered before the click, because the account is modal: click() returns only once the
  // dialog is closed, which the reject() below does after its cells are read.
  script.then("TFSituationBourse", [&](QWidget* w) {
    lireGrille(w, titres, cellules);
    static_cast<QDialog*>(w)->reject();
  });
  f.ID_SITUATIONBOURSE->click();
  // Shows that the dialog did open; otherwise the cells would be empty for another reason.
  ASSERT_EQ(script.pending(), 0);
  // The cells come row after row, four to a row, so 4 to 7 are the second line: merit, 45.00,
  // nothing deducted, 45.00 paid out.
  EXPECT_EQ(cellules.mid(4, 4), (QStringList{S("Bourse au mérite"), m("45.00"), QString(), m("45.00")}));
  EXPECT_EQ(cellules.size(), 5 * 4);  // national, merit, other scholarships, exemption, total

  EXPECT_EQ(grille(), avant);
  EXPECT_EQ(module_->BourseIndiv.Jours, 45);
  WriteGuard::run(sql, [&] { f.EnregistrerBoursesFrame(); });
  // 45 days, deduction type 1, the index of "Limitée", and the 100.00 typed: the account has not
  // read the stored row back over them.
  EXPECT_EQ(scalar(S("select JOURS || '/' || DEDUCTION_TYPE || '/' || DEDUCTION_MONTANT from BOURSE_INDIV where"
                     " INDIVIDU = 23005"))
                .toString(),
            S("45/1/100.00"));
  EXPECT_EQ(scalar(S("select list(BOURSE || '=' || MONTANT || '/' || PAYE, ' ') from (select * from BOURSES where"
                     " INDIVIDU = 23005 order by BOURSE)"))
                .toString(),
            S("1=150.00/0 6=45.00/1 13=60.00/1 23002=20.00/0"));
}

// ---------------------------------------------------------------- pictures

TEST_F(BoursesFrameTest, Pictures) {
  SkinProgramme skin;
  // avant is an update run before the page opens, or null for none. The updates stay in force for
  // the following cases, so the order counts: ECHELON set for the second picture is cleared by the
  // third, and the last one turns the quotients off before using the reduction.
  struct Cas {
    const char* fichier;
    int individu;
    const char* avant;
  };
  for (const Cas& c : {Cas{"bourses_cycle1.png", Boursier::Taux, nullptr},
                       Cas{"bourses_cycle2_echelon.png", Boursier::Echelon, "update PARAM_BOURSES set ECHELON = 1"},
                       Cas{"bourses_sans_division.png", Boursier::SansDivision, "update PARAM_BOURSES set ECHELON = 0"},
                       Cas{"bourses_traitees.png", Boursier::Traite, nullptr},
                       Cas{"bourses_quotient.png", Boursier::Quotient, "update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1"},
                       Cas{"bourses_reduction.png", Boursier::Reduction,
                           "update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 0, USE_REDUCTION = 1"}}) {
    if (c.avant) exec(S(c.avant));
    TBoursesFrame& f = ouvrir(c.individu);
    SkinProgramme::Appliquer(f);
    RenderScreenshot(f, S(c.fichier));
  }
  // Undoes the last case's setting, so that the account is pictured without the reduction.
  exec(S("update PARAM_BOURSES set USE_REDUCTION = 0"));
  ouvrir(Boursier::Parts);
  TFSituationBourse compte(nullptr, Boursier::Parts, module_.get(), calcul_.get());
  RenderScreenshot(compte, S("compte_boursier.png"));
}
