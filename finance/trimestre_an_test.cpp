// The quarter and school-year chooser: its labels, positions, parse and
// comparisons, and the "Exercice" dialog it opens.
#include "finance/get_trimestre_annee_form.h"
#include "finance/trimestre_an.h"
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <gtest/gtest.h>
#include <functional>

namespace {
// Resets the program state around each test. Tests below register a dialog routine and none
// unregisters it; the one that expects an Error without a dialog counts on this reset, and a
// routine that captures a test's locals by reference must not outlive that test.
class TrimestreAnTest : public ::testing::Test {
protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

}  // namespace

TEST_F(TrimestreAnTest, LabelsIndexesParseAndComparisons) {
  EXPECT_EQ(TTrimestreAn::TrimestreAnneeToStr(1, 2023), "T1 23/24");
  // Both years keep their last two digits, so the end of the century wraps: 2099 and 2100 give
  // 99/00.
  EXPECT_EQ(TTrimestreAn::TrimestreAnneeToStr(3, 2099), "T3 99/00");

  // Current period: quarter 2 of 2024. Each case starts from the selection
  // (quarter, year), does one thing and ends on a selection.
  struct Case {
    const char* name;
    int trimestre, annee;
    std::function<QString(TTrimestreAn&)> faire;
    const char* resultat;  // what the operation answered, as text
    // The selection expected afterwards, which also shows which readers write: GetIndex fills an
    // empty selection and CompareTrimestreAnnee stores the pair it is given, while
    // GetLibelleTrimestreAnnee leaves 0, 0 alone.
    int trimestreFinal, anneeFinal;
  };
  const auto texte = [](int n) { return QString::number(n); };
  // Less obvious rows: the index of quarter 3 with year 0 takes only the year from the current
  // period and ends on 3, 2024. Quarter 1 of 2020 answers 0 and stays selected, so giving that
  // index back to SetIndex would move to quarter 3 of 2023. In a label the parenthesis wins over
  // the words: "Année suivante (T1 24/25)" ends on 2024, not 2025. A "T1 23/24" is read only from
  // the sixth character on, counted from 1; before that the text falls back to the current
  // quarter. CompareTrimestreAnnee takes the year first.
  const Case cases[] = {
      {"short label", 1, 2023, [](TTrimestreAn& t) { return t.GetTrimestreAnneeStr(); }, "T1 23/24", 1, 2023},
      {"label, earlier year", 3, 2023, [](TTrimestreAn& t) { return t.GetLibelle(); }, "Année précédente (T3 23/24)", 3,
       2023},
      {"label, later year", 1, 2025, [](TTrimestreAn& t) { return t.GetLibelle(); }, "Année suivante (T1 25/26)", 1,
       2025},
      {"label, current year", 3, 2024, [](TTrimestreAn& t) { return t.GetLibelle(); }, "Trimestre 3", 3, 2024},
      {"label of any quarter", 0, 0, [](TTrimestreAn& t) { return t.GetLibelleTrimestreAnnee(2, 2022); },
       "Année précédente (T2 22/23)", 0, 0},
      {"index of a fresh selector", 0, 0, [&](TTrimestreAn& t) { return texte(t.GetIndex()); }, "2", 2, 2024},
      {"index, year 0 only", 3, 0, [&](TTrimestreAn& t) { return texte(t.GetIndex()); }, "3", 3, 2024},
      {"index, earlier year", 1, 2020, [&](TTrimestreAn& t) { return texte(t.GetIndex()); }, "0", 1, 2020},
      {"index, later year", 3, 2025, [&](TTrimestreAn& t) { return texte(t.GetIndex()); }, "4", 3, 2025},
      {"set index 0", 1, 2024, [](TTrimestreAn& t) { t.SetIndex(0); return QString(); }, "", 3, 2023},
      {"set index 1", 0, 0, [](TTrimestreAn& t) { t.SetIndex(1); return QString(); }, "", 1, 2024},
      {"set index 3", 0, 0, [](TTrimestreAn& t) { t.SetIndex(3); return QString(); }, "", 3, 2024},
      {"set index 4", 0, 0, [](TTrimestreAn& t) { t.SetIndex(4); return QString(); }, "", 1, 2025},
      {"set index 5", 1, 2020, [](TTrimestreAn& t) { t.SetIndex(5); return QString(); }, "", 1, 2020},
      {"set index -1", 1, 2020, [](TTrimestreAn& t) { t.SetIndex(-1); return QString(); }, "", 1, 2020},
      {"reset", 1, 2020, [](TTrimestreAn& t) { t.Reinitialiser(); return QString(); }, "", 2, 2024},
      {"parse Trimestre 3", 1, 2020,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("Trimestre 3")); return QString(); }, "", 3, 2024},
      {"parse lower case", 1, 2020,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("trimestre 1")); return QString(); }, "", 1, 2024},
      {"parse next year's label", 0, 0,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("Année suivante (T1 24/25)")); return QString(); }, "", 1, 2024},
      {"parse previous year's label", 0, 0,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("Année précédente (T3 22/23)")); return QString(); }, "", 3,
       2022},
      {"parse previous year alone", 1, 2020,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("Année précédente")); return QString(); }, "", 3, 2023},
      {"parse next year alone", 1, 2020,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("année suivante")); return QString(); }, "", 1, 2025},
      {"a bare short label is the current quarter", 1, 2020,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("T1 23/24")); return QString(); }, "", 2, 2024},
      {"T at position 5 is not read", 1, 2020,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("abcdT1 23/24")); return QString(); }, "", 2, 2024},
      {"T at position 6 is read", 1, 2020,
       [](TTrimestreAn& t) { t.SetTrimestreAnneeStr(S("abcdeT1 23/24")); return QString(); }, "", 1, 2023},
      {"compare, current", 2, 2024, [&](TTrimestreAn& t) { return texte(t.Comparer()); }, "0", 2, 2024},
      {"compare, earlier quarter", 1, 2024, [&](TTrimestreAn& t) { return texte(t.Comparer()); }, "1", 1, 2024},
      {"compare, later quarter", 3, 2024, [&](TTrimestreAn& t) { return texte(t.Comparer()); }, "2", 3, 2024},
      {"compare, earlier year, later quarter", 3, 2023, [&](TTrimestreAn& t) { return texte(t.Comparer()); }, "1", 3,
       2023},
      {"compare, later year, earlier quarter", 1, 2025, [&](TTrimestreAn& t) { return texte(t.Comparer()); }, "2", 1,
       2025},
      {"compare a given year and quarter", 0, 0,
       [&](TTrimestreAn& t) { return texte(t.CompareTrimestreAnnee(2024, 3)); }, "2", 3, 2024},
      {"current", 2, 2024, [](TTrimestreAn& t) { return t.EstCourant() ? S("oui") : S("non"); }, "oui", 2, 2024},
      {"not current", 2, 2023, [](TTrimestreAn& t) { return t.EstCourant() ? S("oui") : S("non"); }, "non", 2, 2023},
  };
  for (const Case& c : cases) {
    // A new selector for each case, so that no selection carries over; the fields are set
    // directly, which reaches states SetIndex cannot give, such as quarter 3 with year 0.
    TTrimestreAn t(nullptr, 2024, 2);
    t.Trimestre = c.trimestre;
    t.Annee = c.annee;
    EXPECT_EQ(c.faire(t), S(c.resultat)) << c.name;
    EXPECT_EQ(t.Trimestre, c.trimestreFinal) << c.name;
    EXPECT_EQ(t.Annee, c.anneeFinal) << c.name;
    EXPECT_EQ(t.TrimestreCourant, 2) << c.name;
    EXPECT_EQ(t.AnneeCourante, 2024) << c.name;
  }
}

TEST_F(TrimestreAnTest, UnreadableLabelsRaiseAndKeepTheFirstGuess) {
  struct Case {
    const char* texte;
    int trimestre, annee;
  };
  // Each text gets as far as a first guess from its words before the unreadable part raises:
  // "Année suivante (Tx 24/25)" has already set quarter 1 of 2025 when the x is met.
  const Case cases[] = {
      {"Trimestre", 2, 2024},                      // no digit after "trimestre "
      {"Trimestre x", 2, 2024},
      {"Année suivante (Tx 24/25)", 1, 2025},      // step 1's guess kept
      {"Année précédente (T3 2x/23)", 3, 2023},
      {"Année précédente (T3", 3, 2023},
  };
  for (const Case& c : cases) {
    TTrimestreAn t(nullptr, 2024, 2);
    // Quarter 3 of 2019 is the expected result of no case, so a selection left untouched cannot
    // pass for a kept guess.
    t.Trimestre = 3;
    t.Annee = 2019;
    try {
      t.SetTrimestreAnneeStr(S(c.texte));
      ADD_FAILURE() << c.texte;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), S("SetTrimestreAnneeStr : Valeur incorrect ") + S(c.texte));
    }
    EXPECT_EQ(t.Trimestre, c.trimestre) << c.texte;
    EXPECT_EQ(t.Annee, c.annee) << c.texte;
  }
}

TEST_F(TrimestreAnTest, EarlierBudgetYears) {
  struct Case {
    int trimestreCourant;
    int trimestre, annee;
    bool anterieur;
  };
  // Budget years follow from the quarter: with quarter 1 of 2024 current the budget year is 2024,
  // so quarter 1 of 2023 (2023) is earlier and quarter 2 of 2023 (2024) is not. With quarter 2 of
  // 2024 current it is 2025, and quarter 1 of the same school year (2024) becomes earlier.
  const Case cases[] = {
      // Current period: quarter 1 of 2024.
      {1, 1, 2023, true}, {1, 2, 2023, false}, {1, 3, 2023, false}, {1, 3, 2022, true}, {1, 1, 2024, false},
      {1, 3, 2024, false}, {1, 1, 2025, false},
      // Quarter 2 of 2024.
      {2, 1, 2024, true}, {2, 3, 2024, false}, {2, 2, 2024, false}, {2, 3, 2023, true}, {2, 1, 2025, false},
      // Quarter 3 of 2024.
      {3, 1, 2024, true}, {3, 2, 2024, false}, {3, 3, 2023, true}, {3, 3, 2022, true},
  };
  for (const Case& c : cases) {
    TTrimestreAn t(nullptr, 2024, c.trimestreCourant);
    t.Trimestre = c.trimestre;
    t.Annee = c.annee;
    EXPECT_EQ(t.EstExerciceAnterieur(), c.anterieur)
        << "current T" << c.trimestreCourant << " 2024, selected T" << c.trimestre << " " << c.annee;
  }
}

// The rules reach the dialog through the routine registered for it.
TEST_F(TrimestreAnTest, InputThroughTheRegisteredDialog) {
  // -1 is neither a year nor the 0 that means no cap, so the check on 0 proves the routine was
  // given it.
  int vuAnnee = 0, vuTrimestre = 0, vuMax = -1;
  int reponse = ModalResult::mrOk;
  // Notes what it was given and writes 2019 and 1 back whatever the answer, so that the caller
  // alone decides whether they count. It keeps references to the locals above, and `reponse` can
  // thus be changed between calls.
  SetSaisieTrimestreAnnee([&](int& annee, int& trimestre, int anneeMax) {
    vuAnnee = annee;
    vuTrimestre = trimestre;
    vuMax = anneeMax;
    annee = 2019;
    trimestre = 1;
    return reponse;
  });
  int annee = 2022, trimestre = 3;
  EXPECT_EQ(TTrimestreAn::SaisirTrimestreAnnee(annee, trimestre), ModalResult::mrOk);
  EXPECT_EQ(vuAnnee, 2022);
  EXPECT_EQ(vuTrimestre, 3);
  EXPECT_EQ(vuMax, 0);
  EXPECT_EQ(annee, 2019);
  EXPECT_EQ(trimestre, 1);
  reponse = ModalResult::mrCancel;
  EXPECT_EQ(TTrimestreAn::SaisirTrimestreAnnee(annee, trimestre), ModalResult::mrCancel);
  EXPECT_EQ(annee, 2019) << "unchanged";

  TTrimestreAn t(nullptr, 2024, 2);
  t.SetIndex(0);
  reponse = ModalResult::mrOk;
  TTrimestreAn::SaisirTrimestreAn(t, true);
  EXPECT_EQ(vuMax, 2023) << "earlier years only";
  EXPECT_EQ(t.Annee, 2019);
  t.Annee = 2025;  // a selection after the current year: no cap
  TTrimestreAn::SaisirTrimestreAn(t, true);
  EXPECT_EQ(vuMax, 0);
  t.Annee = 2024;
  TTrimestreAn::SaisirTrimestreAn(t, false);
  EXPECT_EQ(vuMax, 0);
  // A selection different from the 2019 and 1 the routine writes: if a refused answer were stored,
  // the checks at the end of the loop would see it.
  t.Annee = 2021;
  t.Trimestre = 2;
  // Cancel is not the only refusal: each result tried here raises the same error.
  for (int autre : {int(ModalResult::mrCancel), int(ModalResult::mrNone), int(ModalResult::mrNo)}) {
    reponse = autre;
    try {
      TTrimestreAn::SaisirTrimestreAn(t, false);
      ADD_FAILURE() << autre;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), S("Opération annulée"));
    }
    EXPECT_EQ(t.Annee, 2021);
    EXPECT_EQ(t.Trimestre, 2);
  }
}

// The real dialog, answered as a user would: the year typed, "Valider" or
// "Annuler" clicked.
TEST_F(TrimestreAnTest, TheExerciceDialog) {
  {
    // In a block of its own: a form counts as a top-level widget even when never shown, and one
    // left alive would fail the search for remaining forms further down.
    TGetTrimestreAnneeForm neuf;
    EXPECT_EQ(neuf.EditTrimestre->value(), 1);
    EXPECT_EQ(neuf.EditAn->value(), 2005);
    EXPECT_EQ(neuf.EditAn->maximum(), 3000);
  }
  InstallerSaisieTrimestreAnnee();
  // Must be called before the input it answers: that call blocks in the dialog's own event loop,
  // where this timer ticks every 20 ms until the form is the active modal widget.
  const auto repondre = [](std::function<void(TGetTrimestreAnneeForm&)> faire) {
    auto* essai = new QTimer(qApp);
    QObject::connect(essai, &QTimer::timeout, [essai, faire] {
      auto* form = dynamic_cast<TGetTrimestreAnneeForm*>(QApplication::activeModalWidget());
      if (!form) return;
      // Stopped before answering, because the simulated clicks and keys may run events and a
      // further tick would answer a second time.
      essai->stop();
      essai->deleteLater();
      faire(*form);
    });
    essai->start(20);
  };

  // The expectations in the answer run only if the dialog opens; the flag, checked afterwards,
  // proves that it did.
  bool regarde = false;
  repondre([&](TGetTrimestreAnneeForm& f) {
    regarde = true;
    EXPECT_EQ(f.windowTitle(), S("Exercice"));
    EXPECT_EQ(f.SkinLabel2->text(), S("Trimestre"));
    EXPECT_EQ(f.SkinLabel1->text(), S("année"));
    EXPECT_EQ(f.Button1->text(), S("Valider"));
    EXPECT_EQ(f.ButtonCancel->text(), S("Annuler"));
    EXPECT_EQ(f.EditTrimestre->minimum(), 1);
    EXPECT_EQ(f.EditTrimestre->maximum(), 3);
    EXPECT_EQ(f.EditAn->minimum(), 1990);
    EXPECT_EQ(f.EditAn->maximum(), 2023) << "capped at the year before the current one";
    EXPECT_EQ(f.EditAn->value(), 2023);
    EXPECT_EQ(f.EditTrimestre->value(), 3);
    // Both buttons in the bottom right corner.
    const QRect valider = f.Button1->geometry(), annuler = f.ButtonCancel->geometry();
    EXPECT_GT(valider.left(), f.width() / 3);
    EXPECT_GT(valider.top(), f.EditAn->geometry().bottom());
    EXPECT_LT(f.width() - annuler.right(), 30);
    EXPECT_LT(f.height() - annuler.bottom(), 30);
    f.EditAn->setValue(2031);  // beyond the cap: held at 2023
    // Selects the 2023 in place so that the typed digits replace it instead of being added to it.
    f.EditAn->selectAll();
    QTest::keyClicks(f.EditAn, QStringLiteral("2021"));
    f.EditTrimestre->setValue(2);
    RenderScreenshot(f, QStringLiteral("finance_exercice_dialog.png"));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  TTrimestreAn t(nullptr, 2024, 2);
  t.SetIndex(0);
  TTrimestreAn::SaisirTrimestreAn(t, true);
  EXPECT_TRUE(regarde);
  EXPECT_EQ(t.Annee, 2021);
  EXPECT_EQ(t.Trimestre, 2);

  // A fresh dialog: its own initial values, no cap; "Annuler" raises.
  repondre([](TGetTrimestreAnneeForm& f) {
    EXPECT_EQ(f.EditAn->maximum(), 3000);
    f.EditAn->setValue(2030);
    QTest::mouseClick(f.ButtonCancel, Qt::LeftButton);
  });
  try {
    TTrimestreAn::SaisirTrimestreAn(t, false);
    ADD_FAILURE() << "cancel";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Opération annulée"));
  }
  EXPECT_EQ(t.Annee, 2021);
  EXPECT_EQ(t.Trimestre, 2);
  // Includes hidden widgets, so a dialog merely closed and kept would be found here.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_EQ(dynamic_cast<TGetTrimestreAnneeForm*>(w), nullptr) << "every dialog freed";

  // The plain input: OK writes back, Escape leaves the values.
  repondre([](TGetTrimestreAnneeForm& f) {
    f.EditTrimestre->setValue(3);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  int annee = 2022, trimestre = 1;
  EXPECT_EQ(TTrimestreAn::SaisirTrimestreAnnee(annee, trimestre), ModalResult::mrOk);
  EXPECT_EQ(annee, 2022);
  EXPECT_EQ(trimestre, 3);
  repondre([](TGetTrimestreAnneeForm& f) {
    f.EditTrimestre->setValue(1);
    // Sent to the form itself, where Escape rejects a dialog; the 1 just set is dropped and the
    // caller keeps 3.
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  EXPECT_EQ(TTrimestreAn::SaisirTrimestreAnnee(annee, trimestre), ModalResult::mrCancel);
  EXPECT_EQ(trimestre, 3);
}

TEST_F(TrimestreAnTest, WithoutADialogTheInputSaysSo) {
  // No routine is registered here, so the input has nobody to ask and raises instead of returning
  // with the selection unchanged.
  TTrimestreAn t(nullptr, 2024, 2);
  EXPECT_THROW(TTrimestreAn::SaisirTrimestreAn(t, false), Error);
}
