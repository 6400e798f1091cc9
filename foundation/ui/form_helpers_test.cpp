// Enabling a window by the control tags, the text of any input control and
// the check of a bank details field.
#include "foundation/ui/form_helpers.h"
#include "foundation/common/rib_iban.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Qt greys out the children of a disabled panel whatever their own state:
// the state the helpers set is the control's own.
bool ownEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

// The fixture holds a panel with one control for each tag case, and a tab page with an untagged
// edit and a grid. The pointers are plain because `form` owns the whole tree through Qt parenting
// and deletes it with the fixture.
class ActiverControlesTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto add = [](QWidget* parent, QWidget* w, const char* name, int tag) {
      w->setParent(parent);
      w->setObjectName(QLatin1String(name));
      SetTag(w, tag);
      return w;
    };
    panel = add(&form, new QWidget, "Panel1", 0);
    toujoursActif = add(panel, new QPushButton, "ButtonAide", -9);
    toujoursInactif = add(panel, new QLineEdit, "EditCode", -8);
    figeActif = add(panel, new QCheckBox, "CheckActif", -5);
    figeInactif = add(panel, new QComboBox, "ComboFige", -5);
    // Tag -5 is tried from both starting states: CheckActif starts enabled and this combo starts
    // disabled. Neither may change in either direction, which a single starting state could not
    // show.
    figeInactif->setEnabled(false);
    label = add(panel, new QLabel(QStringLiteral("Nom")), "LabelNom", 0);
    nonSkinne = add(panel, new QLineEdit, "EditNonSkinne", -1);
    // addTab moves the page into the tab widget's own inner container, so the helper has to go
    // down several levels to reach EditPage and DBGrid1. The page itself is given no tag.
    auto* tabs = new QTabWidget(&form);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    tabs->addTab(page, QStringLiteral("Général"));
    editPage = add(page, new QLineEdit, "EditPage", 0);
    grille = static_cast<TZyldbGrid*>(add(page, new TZyldbGrid, "DBGrid1", 0));
  }

  QWidget form;
  QWidget* panel;
  QWidget* toujoursActif;
  QWidget* toujoursInactif;
  QWidget* figeActif;
  QWidget* figeInactif;
  QWidget* label;
  QWidget* nonSkinne;
  QWidget* page;
  QWidget* editPage;
  TZyldbGrid* grille;
};

// The tags split the panel's children: 0 and -1 follow the request, -9 stays enabled, -8 ends
// disabled and -5 keeps what it had. The grid is the exception among the controls with tag 0: it
// stays enabled, so that it can still be scrolled, and turns read-only instead.
TEST_F(ActiverControlesTest, DisablingHonoursEveryTag) {
  ActiverControles(&form, false);
  EXPECT_TRUE(ownEnabled(&form));
  EXPECT_FALSE(ownEnabled(panel));
  EXPECT_TRUE(ownEnabled(toujoursActif));
  EXPECT_FALSE(ownEnabled(toujoursInactif));
  EXPECT_TRUE(ownEnabled(figeActif));
  EXPECT_FALSE(ownEnabled(figeInactif));
  EXPECT_TRUE(ownEnabled(label));
  EXPECT_FALSE(ownEnabled(nonSkinne));
  EXPECT_TRUE(ownEnabled(page));
  EXPECT_FALSE(ownEnabled(editPage));
  EXPECT_TRUE(ownEnabled(grille));
  EXPECT_TRUE(grille->ReadOnly());
}

// Disabling first gives the second call something to undo; on a fresh form most of these controls
// are enabled already.
TEST_F(ActiverControlesTest, EnablingHonoursEveryTag) {
  ActiverControles(&form, false);
  ActiverControles(&form, true);
  EXPECT_TRUE(ownEnabled(panel));
  EXPECT_TRUE(ownEnabled(toujoursActif));
  EXPECT_FALSE(ownEnabled(toujoursInactif));
  EXPECT_TRUE(ownEnabled(figeActif));
  EXPECT_FALSE(ownEnabled(figeInactif));
  EXPECT_TRUE(ownEnabled(nonSkinne));
  EXPECT_TRUE(ownEnabled(editPage));
  EXPECT_TRUE(grille->isEnabled());
  EXPECT_FALSE(grille->ReadOnly());
  // A label or a page disabled by hand is enabled again whatever is asked.
  label->setEnabled(false);
  page->setEnabled(false);
  // The call passes false on purpose: the label and the page come back even though disabling is
  // asked.
  ActiverControles(&form, false);
  EXPECT_TRUE(ownEnabled(label));
  EXPECT_TRUE(ownEnabled(page));
}

// `make` is a factory so that the widget is built inside the test body and not with the table of
// cases: Qt needs a QApplication before any widget exists.
struct TexteCase {
  const char* name;
  std::function<QWidget*()> make;
  QString expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const TexteCase& c, std::ostream* os) { *os << c.name; }

class GetTexteControleCases : public ::testing::TestWithParam<TexteCase> {};

TEST_P(GetTexteControleCases, ReadsTheControl) {
  // The control has no parent, so the smart pointer is its owner and deletes it.
  std::unique_ptr<QWidget> control(GetParam().make());
  EXPECT_EQ(GetTexteControle(control.get()), GetParam().expected);
}

// Adding items to an empty QComboBox selects the first one, so an index of -1 must be set after
// addItems to leave nothing selected.
QComboBox* combo(QStringList items, int index) {
  auto* c = new QComboBox;
  c->addItems(items);
  c->setCurrentIndex(index);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    FormHelpers, GetTexteControleCases,
    ::testing::Values(
        TexteCase{"MaskEditWithLiterals",
                  [] {
                    // The expected text keeps both the literal colon and the blank of the last
                    // position, which was not filled: nothing is trimmed.
                    auto* e = new TZylMaskEdit;
                    e->SetEditMask(QStringLiteral("!99:99;1;_"));
                    e->SetPositions(QStringLiteral("12:3 "));
                    return e;
                  },
                  QStringLiteral("12:3 ")},
        TexteCase{"ComboSelected", [] { return combo({QStringLiteral("Lundi"), QStringLiteral("Mardi")}, 1); },
                  QStringLiteral("Mardi")},
        TexteCase{"ComboNothingSelected", [] { return combo({QStringLiteral("Lundi")}, -1); }, QString()},
        TexteCase{"ComboEmpty", [] { return combo({}, -1); }, QString()},
        TexteCase{"Edit", [] { return new QLineEdit(QStringLiteral("Dupont")); }, QStringLiteral("Dupont")},
        TexteCase{"Amount",
                  [] {
                    auto* e = new TZylCurrencyEdit;
                    e->setText(QStringLiteral("12,50"));
                    return e;
                  },
                  QStringLiteral("12,50")},
        TexteCase{"Memo", [] { return new QPlainTextEdit(QStringLiteral("l1\nl2")); }, QStringLiteral("l1\nl2")},
        TexteCase{"Spin",
                  [] {
                    auto* s = new QSpinBox;
                    // 42 lies within the default range of a QSpinBox, 0 to 99; a larger value
                    // would be clamped and the expected text would not match.
                    s->setValue(42);
                    return s;
                  },
                  QStringLiteral("42")},
        TexteCase{"CheckBoxTicked",
                  [] {
                    auto* c = new QCheckBox;
                    c->setChecked(true);
                    return c;
                  },
                  QStringLiteral("X")},
        TexteCase{"CheckBoxClear", [] { return new QCheckBox; }, QString()},
        TexteCase{"Label", [] { return new QLabel(QStringLiteral("Nom")); }, QString()}),
    [](const ::testing::TestParamInfo<TexteCase>& info) { return std::string(info.param.name); });

// Spaces alone count as an empty field and are accepted. The two account numbers differ only in
// their last digit, 06 against 07, so the second fails on its check alone. An accepted value must
// show no message, a refused one exactly one.
TEST(FormHelpers, VerifieEditRIBIBAN) {
  RecordingUserInteraction ui;
  QLineEdit edit;
  edit.setText(QStringLiteral("   "));
  EXPECT_TRUE(VerifieEditRIBIBAN(&edit));
  edit.setText(QStringLiteral("FR1420041010050500013M02606"));
  EXPECT_TRUE(VerifieEditRIBIBAN(&edit));
  EXPECT_TRUE(ui.shown.isEmpty());
  edit.setText(QStringLiteral("FR1420041010050500013M02607"));
  EXPECT_FALSE(VerifieEditRIBIBAN(&edit));
  // ASSERT stops the test here when no message was recorded, before lastText is read.
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.lastText(), TRIB_IBAN::Libelle() + QStringLiteral(" incorrect"));
}
}  // namespace
