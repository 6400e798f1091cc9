// The value, choice and pick dialogs: their results on OK and on cancel.
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/printer_choice.h"
#include "foundation/ui/select_one_value_form.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Looks the button up by the name "Valider", so each dialog scripted here with this helper must
// have a button of that name.
void ok(QWidget* w) { child<QPushButton>(w, "Valider")->click(); }
// Sends Escape to the window itself, so the cancel cases follow the keyboard path instead of a
// click on a button.
void escape(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }

// Each step is queued before the call it answers, because the call gives its result only once the
// dialog has closed.
TEST(GetValeurForm, SaisirTexte) {
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Référence"));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("Référence du lot"));
    auto* edit = child<QLineEdit>(w, "Edit");
    EXPECT_EQ(edit->text(), QStringLiteral("L1"));
    EXPECT_TRUE(edit->hasFocus());
    // One form carries an editor for each kind of value, so the editors that a text entry does not
    // use have to be hidden.
    EXPECT_TRUE(child<QSpinBox>(w, "SpinEdit")->isHidden());
    edit->setText(QStringLiteral("Lot d'août"));
    // There is no click on "Valider" here: Return typed in the edit has to accept the dialog by
    // itself.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(SaisirTexte(QStringLiteral("Référence"), QStringLiteral("Référence du lot"), QStringLiteral("L1")),
            QStringLiteral("Lot d'août"));
  script.then("TGetValeurForm", [](QWidget* w) {
    // An empty title falls back to this default.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Saisir une valeur"));
    escape(w);
  });
  // Cancelling gives an empty text and not the starting "x", so a caller cannot tell a cancel from
  // a text that was emptied.
  EXPECT_EQ(TGetValeurForm::SaisirTexte(QString(), QString(), QStringLiteral("x")), QString());
}

// With the whole int range open to the user, no number is left over to mean "cancelled", so a
// cancel is reported by an error.
TEST(GetValeurForm, SaisirEntierTakesAnyIntegerAndRaisesOnCancel) {
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    auto* spin = child<QSpinBox>(w, "SpinEdit");
    // A QSpinBox runs from 0 to 99 unless told otherwise, so the form has to widen the range or
    // larger values would be clamped.
    EXPECT_EQ(spin->minimum(), INT_MIN);
    EXPECT_EQ(spin->maximum(), INT_MAX);
    EXPECT_EQ(spin->value(), 3);
    spin->setValue(INT_MAX);
    ok(w);
  });
  EXPECT_EQ(SaisirEntier(QStringLiteral("Copies"), QStringLiteral("Nombre"), 3), INT_MAX);
  script.then("TGetValeurForm", escape);
  EXPECT_EQ(MessageErreur([] { TGetValeurForm::SaisirEntier(QString(), QString()); }), QStringLiteral("Saisie annulée"));
}

TEST(GetValeurForm, SaisirMontantIsExact) {
  // Records the message shown for the unreadable amount, which is compared after the dialog has
  // closed.
  RecordingUserInteraction ui;
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    // With no arguments, the title and the label both take this same default text.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Saisir le montant"));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("Saisir le montant"));
    auto* edit = child<TZylCurrencyEdit>(w, "CurrencyEdit1");
    EXPECT_TRUE(edit->hasFocus());
    // An amount that does not read is typed again, never taken as 0.
    edit->setText(QStringLiteral("12a"));
    ok(w);
    // The refused OK must leave the dialog open, since the same step goes on to type a second
    // amount into it.
    EXPECT_TRUE(w->isVisible());
    // A decimal comma and a trailing euro sign are both accepted: "1234567,89 €" reads as
    // 1234567.89.
    edit->setText(QStringLiteral("1234567,89 €"));
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::SaisirMontant(), Money::fromString(u"1234567.89"));
  EXPECT_EQ(ui.lastText(), QStringLiteral("Montant invalide : 12a"));

  script.then("TGetValeurForm", [](QWidget* w) {
    // 0.1 has no exact binary form. Building the expected amounts from text keeps floating point
    // out of the comparison, and 0.10 must equal 0.1.
    EXPECT_EQ(child<TZylCurrencyEdit>(w, "CurrencyEdit1")->Valeur(), Money::fromString(u"0.1"));
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::SaisirMontant(QStringLiteral("Avoir"), QString(), Money::fromString(u"0.10")),
            Money::fromString(u"0.1"));
  script.then("TGetValeurForm", escape);
  EXPECT_EQ(MessageErreur([] { TGetValeurForm::SaisirMontant(); }), QStringLiteral("Saisie annulée"));
}

TEST(GetValeurForm, SaisirDate) {
  // Fixes the current time before the dialog opens, so that the default date is predictable.
  const ClockScope clock(DateTime::fromDateTime(2031, 5, 17, 8, 30));
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("Saisissez une date"));
    auto* date = child<TZyldateEdit>(w, "DateEdit");
    // The default is the current day alone: 17 May 2031 at 08:30 gives 17 May 2031 without the
    // time.
    EXPECT_EQ(date->Date(), DateTime::fromDate(2031, 5, 17));
    date->SetDate(DateTime::fromDate(2026, 9, 1));
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::SaisirDate(QStringLiteral("Rentrée")), DateTime::fromDate(2026, 9, 1));
  script.then("TGetValeurForm", escape);
  // The date entry has its own cancel message, "Action abandonnée", where the text of the other
  // entries is "Saisie annulée".
  EXPECT_EQ(MessageErreur([] { TGetValeurForm::SaisirDate(QString()); }), QStringLiteral("Action abandonnée"));
}

// The tests expect positions in this list (0, 1 and 2), so reordering it changes their expected
// results.
const QStringList Services{QStringLiteral("Restauration"), QStringLiteral("Cafétéria"), QStringLiteral("Accès")};

TEST(GetValeurForm, SaisirChoixListe) {
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    auto* combo = child<TZylDatasetComboBox>(w, "Combo");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Cafétéria"));
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::SaisirChoixListe(Services, QString(), QStringLiteral("Service"), 1), 1);
  // A caption typed in full picks its item; a text no item has picks none.
  script.then("TGetValeurForm", [](QWidget* w) {
    child<TZylDatasetComboBox>(w, "Combo")->setEditText(QStringLiteral("Accès"));
    ok(w);
  });
  // The starting index is 0, so the result 2 can come only from matching the typed text "Accès"
  // against the items.
  EXPECT_EQ(TGetValeurForm::SaisirChoixTableau(Services, QString(), QString(), 0), 2);
  script.then("TGetValeurForm", [](QWidget* w) {
    child<TZylDatasetComboBox>(w, "Combo")->setEditText(QStringLiteral("Piscine"));
    ok(w);
  });
  // The answer is -1 and not the starting index 0, so a text without a match does not quietly keep
  // the earlier choice.
  EXPECT_EQ(TGetValeurForm::SaisirChoixListe(Services, QString(), QString(), 0), -1);
  script.then("TGetValeurForm", escape);
  // A cancel raises an error here, which keeps it apart from the -1 of an accepted text that
  // matches nothing.
  EXPECT_EQ(MessageErreur([] { TGetValeurForm::SaisirChoixListe(Services, QString(), QString(), 0); }),
            QStringLiteral("Saisie annulée"));
}

TEST(GetValeurForm, SaisirChoixRadio) {
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    auto* radio = child<TZylRadioGroup>(w, "RadioGroup");
    // The radio choice replaces the usual panel, and the caption goes to the title of the group.
    EXPECT_TRUE(child<QWidget>(w, "Panel1")->isHidden());
    EXPECT_EQ(radio->title(), QStringLiteral("Service"));
    EXPECT_EQ(radio->ItemIndex(), 0);
    radio->SetItemIndex(2);
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::SaisirChoixRadio(Services, QStringLiteral("Service"), 0), 2);
  script.then("TGetValeurForm", escape);
  // Unlike the list choice, a cancelled radio choice raises nothing: it returns -1, even though
  // item 0 was selected.
  EXPECT_EQ(TGetValeurForm::SaisirChoixRadio(Services, QStringLiteral("Service"), 0), -1);
}

// Three rows whose identifiers (10, 20, 30) differ from their positions (0, 1, 2), so a position
// returned in place of an identifier fails the test.
class PickDataset : public ::testing::Test {
protected:
  void SetUp() override {
    ds.FieldDefs().Add("ID", FieldType::Integer);
    ds.FieldDefs().Add("DESIGNATION", FieldType::String, 30);
    ds.CreateDataSet();
    for (auto [id, text] : {std::pair{10, "Externe"}, std::pair{20, "Demi-pensionnaire"}, std::pair{30, "Interne"}}) {
      ds.Append();
      ds.FieldByName("ID").SetAsInteger(id);
      ds.FieldByName("DESIGNATION").SetAsString(QString::fromUtf8(text));
      ds.Post();
    }
    // Appending leaves the dataset on the last row, the one with ID 30. Going back to the first
    // makes the later check on the current row meaningful.
    ds.First();
  }
  ClientDataSet ds;
};

TEST_F(PickDataset, SaisirDatasetID) {
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    auto* combo = child<TZylDatasetComboBox>(w, "Combo");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Demi-pensionnaire"));
    // Position 2 is the third row, "Interne", so the expected identifier is 30.
    combo->setCurrentIndex(2);
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::SaisirDatasetID(ds, QString(), QStringLiteral("Régime"), 20), std::optional<int>(30));
  // The dataset itself has moved to the chosen row, so a caller can read its other fields.
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 30);
  // Nothing chosen is no value, never an identifier a caller could store.
  script.then("TGetValeurForm", [](QWidget* w) {
    // "Pensionnaire" is only a part of "Demi-pensionnaire", so a partial match must not count as a
    // choice.
    child<TZylDatasetComboBox>(w, "Combo")->setEditText(QStringLiteral("Pensionnaire"));
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::SaisirDatasetID(ds, QString(), QString(), 20), std::nullopt);
  script.then("TGetValeurForm", escape);
  EXPECT_EQ(MessageErreur([this] { TGetValeurForm::SaisirDatasetID(ds, QString(), QString(), 20); }),
            QStringLiteral("Saisie annulée"));
}

// This window reports a cancel through its return value, nullopt for a dataset and -1 for a list,
// where SaisirDatasetID raises an error.
TEST_F(PickDataset, SelectOneValue) {
  ModalScript script;
  script.then("TFSelectOneValue", [](QWidget* w) {
    EXPECT_EQ(child<QLabel>(w, "LabelFieldLabel")->text(), QStringLiteral("Régime"));
    EXPECT_EQ(child<QLabel>(w, "LabelMsg")->text(), QStringLiteral("Sélectionner une valeur"));
    // No row has the identifier 0, so the window opens with nothing selected.
    EXPECT_EQ(child<TZylDatasetComboBox>(w, "combo")->currentIndex(), -1);
    child<TZylDatasetComboBox>(w, "combo")->setCurrentIndex(0);
    ok(w);
  });
  EXPECT_EQ(TFSelectOneValue::SelectValueDataset(ds, QStringLiteral("Régime"), QString(), 0), std::optional<int>(10));
  script.then("TFSelectOneValue", [](QWidget* w) {
    EXPECT_EQ(child<QLabel>(w, "LabelMsg")->text(), QStringLiteral("Régime de l'élève"));
    EXPECT_EQ(child<TZylDatasetComboBox>(w, "combo")->currentText(), QStringLiteral("Interne"));
    escape(w);
  });
  // The row with ID 30 was selected when Escape came, yet the result is empty: a preselected value
  // is not an answer.
  EXPECT_EQ(TFSelectOneValue::SelectValueDataset(ds, QString(), QStringLiteral("Régime de l'élève"), 30), std::nullopt);

  script.then("TFSelectOneValue", [](QWidget* w) { ok(w); });
  EXPECT_EQ(TFSelectOneValue::SelectValueList(Services, QString(), QString(), 2), 2);
  script.then("TFSelectOneValue", escape);
  EXPECT_EQ(TFSelectOneValue::SelectValueList(Services, QString(), QString(), 2), -1);
}

// The printer source and the current printer outlive a test, so both are reset here. Otherwise the
// PDF test could find "Bureau" and "Cantine" still on offer.
class Printers : public ::testing::Test {
protected:
  void TearDown() override {
    SetSourceImprimantes(nullptr);
    SetImprimanteCourante(QString());
  }
};

TEST_F(Printers, ChoisirImprimante) {
  SetSourceImprimantes([] { return QStringList{QStringLiteral("Bureau"), QStringLiteral("Cantine")}; });
  SetImprimanteCourante(QStringLiteral("Cantine"));
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sélectionner une imprimante"));
    auto* combo = child<TZylDatasetComboBox>(w, "Combo");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Cantine"));
    combo->setCurrentIndex(0);
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::ChoisirImprimante(false), QStringLiteral("Bureau"));
  // With false, the choice is only returned and the current printer stays "Cantine".
  EXPECT_EQ(ImprimanteCourante(), QStringLiteral("Cantine"));
  script.then("TGetValeurForm", [](QWidget* w) {
    child<TZylDatasetComboBox>(w, "Combo")->setCurrentIndex(0);
    ok(w);
  });
  EXPECT_EQ(TGetValeurForm::ChoisirImprimante(true), QStringLiteral("Bureau"));
  // With true, the same choice also becomes the current printer.
  EXPECT_EQ(ImprimanteCourante(), QStringLiteral("Bureau"));
  script.then("TGetValeurForm", escape);
  EXPECT_EQ(TGetValeurForm::ChoisirImprimante(true), QString());
  // A cancel returns an empty name and leaves the current printer alone, even with true.
  EXPECT_EQ(ImprimanteCourante(), QStringLiteral("Bureau"));
}

TEST_F(Printers, ChoisirImprimantePDF) {
  // Without a print system only the program's current printer is offered.
  SetImprimanteCourante(QStringLiteral("Secrétariat"));
  // Goes in as the initial state of the box and comes back with the user's answer.
  bool pdf = false;
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(),
              QStringLiteral("Sélectionner une imprimante cocher \"impression ... pdf\""));
    auto* box = child<QCheckBox>(w, "CheckBoxOption");
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(box->text(), QStringLiteral("Imprimer vers un fichier PDF"));
    EXPECT_EQ(child<TZylDatasetComboBox>(w, "Combo")->currentText(), QStringLiteral("Secrétariat"));
    box->setChecked(true);
    ok(w);
  });
  // The printer name is returned even when PDF is ticked, so the caller has to look at the flag as
  // well.
  EXPECT_EQ(TGetValeurForm::ChoisirImprimantePDF(pdf), QStringLiteral("Secrétariat"));
  EXPECT_TRUE(pdf);
  script.then("TGetValeurForm", [](QWidget* w) {
    EXPECT_TRUE(child<QCheckBox>(w, "CheckBoxOption")->isChecked());
    // The box is cleared and the dialog then cancelled. The flag must still be true afterwards,
    // because only OK may write it back.
    child<QCheckBox>(w, "CheckBoxOption")->setChecked(false);
    escape(w);
  });
  EXPECT_EQ(TGetValeurForm::ChoisirImprimantePDF(pdf), QString());
  EXPECT_TRUE(pdf);
}
}  // namespace
