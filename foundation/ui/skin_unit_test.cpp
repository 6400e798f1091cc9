// The skin service: which element each control takes, and a walk over a
// small form with the program's skin file.
#include "foundation/ui/control_tag.h"
#include "foundation/ui/skin_data.h"
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/testing/qt_printers.h"
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {
const QString SkinV2 = QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn");

// The parent owns the new control; with a null parent the caller has to hand it to a container. A
// tag of 0 is not written, since Tag reads 0 on a control that was never given one.
template <class T>
T* make(QWidget* parent, const char* name, int tag = 0) {
  auto* w = new T(parent);
  w->setObjectName(QLatin1String(name));
  if (tag) SetTag(w, tag);
  return w;
}

// One control inside a window that owns it; `build` returns the control.
struct ElementCase {
  const char* label;
  // Runs inside the test body, so the table itself holds no widget. The control returned may sit
  // deeper than a direct child of the window, as a tab page does.
  std::function<QWidget*(QWidget* window)> build;
  int style;
  // UTF-8 text, read back with fromUtf8 because one element name has an accent. The empty text
  // stands for no element and compares equal to the null QString that SkinElementFor returns.
  const char* element;
};

// Found by GoogleTest through the argument's type, so that a failing case is shown by its label
// and not as raw bytes.
void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.label; }

class ElementFor : public ::testing::TestWithParam<ElementCase> {};

// No skin has to be loaded for these cases: SkinElementFor looks at the control and the style
// only, never at the shared state.
TEST_P(ElementFor, FollowsTheTableInOrder) {
  QDialog window;
  QWidget* control = GetParam().build(&window);
  EXPECT_EQ(SkinElementFor(control, GetParam().style), QString::fromUtf8(GetParam().element));
}

QWidget* button(QWidget* w, const char* name, int tag = 0) { return make<QPushButton>(w, name, tag); }
// Returns the page and not the tab widget. The page is made without a parent because addTab takes
// it over, and it must be inside the tab widget before the element is asked for.
QWidget* tabSheet(QWidget* w) {
  auto* tabs = make<QTabWidget>(w, "PageControl1");
  auto* page = make<QWidget>(nullptr, "TabSheet1");
  tabs->addTab(page, QStringLiteral("Général"));
  return page;
}
QWidget* notebookPage(QWidget* w) {
  auto* notebook = make<QStackedWidget>(w, "Notebook1");
  auto* page = make<QWidget>(nullptr, "Page1");
  notebook->addWidget(page);
  return page;
}
QWidget* radioGroup(QWidget* w) {
  auto* group = make<QGroupBox>(w, "RadioGroup1");
  make<QRadioButton>(group, "Radio1");
  return group;
}
// The name alone would give "Button valider"; the icon has to win, so the case expects no element.
// The pixmap is filled and set because a button with a null icon counts as an ordinary one.
QWidget* bitmapButton(QWidget* w) {
  auto* b = make<QPushButton>(w, "Valider");
  QPixmap glyph(8, 8);
  glyph.fill(Qt::green);
  b->setIcon(QIcon(glyph));
  return b;
}

// Neighbouring cases change one input to show which test decides: "Valider" goes from its own
// element to "ButtonBeige" with style 1, to "Button" in lower case and to nothing with tag -1.
// Style 2 on a page control falls through both tab names and gives nothing. The last case has no
// parent, which makes it a window, and a window gets its element from ApplySkinToForm only.
INSTANTIATE_TEST_SUITE_P(
    Controls, ElementFor,
    ::testing::Values(
        ElementCase{"page control", [](QWidget* w) { return make<QTabWidget>(w, "PageControl1"); }, 0, "Tab"},
        ElementCase{"page control bottom", [](QWidget* w) { return make<QTabWidget>(w, "PageControl1"); }, 1, "Tab bas"},
        ElementCase{"page control style 2", [](QWidget* w) { return make<QTabWidget>(w, "PageControl1"); }, 2, ""},
        ElementCase{"tab sheet", tabSheet, 1, "Tab bas"},
        ElementCase{"group box", [](QWidget* w) { return make<QGroupBox>(w, "GroupBox1"); }, 0, "PanelRondTitreTransp"},
        ElementCase{"radio group", radioGroup, 0, "PanelRondTitreTransp"},
        ElementCase{"date range panel", [](QWidget* w) { return make<TZylDateBetweenPanel>(w, "PanelPeriode"); }, 0,
                    "PanelInvisible"},
        ElementCase{"notebook", [](QWidget* w) { return make<QStackedWidget>(w, "Notebook1"); }, 0, "PanelRondNoTitreGris"},
        ElementCase{"notebook page", notebookPage, 0, "PanelCarréNoTitreBeige"},
        ElementCase{"panel", [](QWidget* w) { return make<QFrame>(w, "Panel1"); }, 0, "PanelInvisible"},
        ElementCase{"radio button", [](QWidget* w) { return make<QRadioButton>(w, "RadioOui"); }, 0, "Radio"},
        ElementCase{"warning check box", [](QWidget* w) { return make<QCheckBox>(w, "CheckWarningSolde"); }, 0, "CheckRed"},
        ElementCase{"check box", [](QWidget* w) { return make<QCheckBox>(w, "CheckBoxActif"); }, 0, "Check"},
        ElementCase{"label", [](QWidget* w) { return make<QLabel>(w, "SkinLabel1"); }, 0, "Label"},
        ElementCase{"edit", [](QWidget* w) { return make<QLineEdit>(w, "EditNom"); }, 0, "Edit"},
        ElementCase{"bitmap button", bitmapButton, 0, ""},
        ElementCase{"tool button", [](QWidget* w) { return make<QToolButton>(w, "BitBtn1"); }, 0, ""},
        ElementCase{"Valider", [](QWidget* w) { return button(w, "Valider"); }, 0, "Button valider"},
        ElementCase{"Valider style 1", [](QWidget* w) { return button(w, "Valider"); }, 1, "ButtonBeige"},
        ElementCase{"valider lower case", [](QWidget* w) { return button(w, "valider"); }, 0, "Button"},
        ElementCase{"Precedent", [](QWidget* w) { return button(w, "Precedent"); }, 0, "Button precedent"},
        ElementCase{"Rafraichir", [](QWidget* w) { return button(w, "Rafraichir"); }, 0, "Button valider"},
        ElementCase{"Refuser", [](QWidget* w) { return button(w, "Refuser"); }, 0, "Button annuler"},
        ElementCase{"Aide", [](QWidget* w) { return button(w, "Aide"); }, 0, "ButtonBeige"},
        ElementCase{"tag 20", [](QWidget* w) { return button(w, "ButtonOptions", 20); }, 0, "ButtonBeige"},
        ElementCase{"tag -20", [](QWidget* w) { return button(w, "ButtonOptions", -20); }, 0, "ButtonBeige"},
        ElementCase{"other button", [](QWidget* w) { return button(w, "ButtonOptions", 21); }, 0, "Button"},
        ElementCase{"tag -1", [](QWidget* w) { return button(w, "Valider", -1); }, 0, ""},
        ElementCase{"combo box", [](QWidget* w) { return make<QComboBox>(w, "ComboService"); }, 0, ""},
        ElementCase{"window", [](QWidget*) { return make<QWidget>(nullptr, "Form1"); }, 0, ""}));

class SkinService : public ::testing::Test {
protected:
  // From a program that has loaded no skin yet (a case of this program
  // starts under the program's skin).
  void SetUp() override {
    ResetSkins();
    // The style sheet belongs to the application and ResetSkins does not touch it, so it has to be
    // emptied separately or an earlier look would show in the colours read below.
    qApp->setStyleSheet(QString());
  }
  void TearDown() override {
    // The shared state lets go of the engine first, then the engine is destroyed, and the style
    // sheet is emptied last so that the next case starts plain.
    ResetSkins();
    engine.reset();
    qApp->setStyleSheet(QString());
  }
  // Held by pointer so that a case can destroy the engine halfway through; the reset in TearDown
  // then finds null and does nothing.
  std::unique_ptr<TSkinEngine> engine = std::make_unique<TSkinEngine>();
};

// The colour in the middle of a control as drawn.
QColor centre(QWidget* w) {
  // The middle is computed from the image's own size, which differs from the widget's size on a
  // scaled display.
  const QImage image = w->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(SkinService, WalksAFormByKindNameAndTag) {
  QDialog form;
  form.resize(400, 300);
  auto* panel = make<QWidget>(&form, "PanelHaut");
  auto* valider = make<QPushButton>(panel, "Valider");
  valider->setText(QStringLiteral("Valider"));
  valider->setGeometry(10, 10, 100, 30);
  // Tag 99 on a simple control does not stop it from being skinned: the walk reaches it as a child
  // of the panel and it takes "Button". Compare the frame with the same tag below.
  auto* tagged99 = make<QPushButton>(panel, "ButtonTag99", 99);
  auto* edit = make<QLineEdit>(panel, "EditNom");
  auto* warning = make<QCheckBox>(panel, "CheckWarningSolde");
  // The same tag on a container ends the walk there, so neither the frame nor the button inside it
  // gets an element, although "Fermer" is a listed name.
  auto* left99 = make<QFrame>(&form, "PanelImage", 99);
  auto* inside99 = make<QPushButton>(left99, "Fermer");
  // Tag -1 wins over the listed name "Annuler". This button is the unskinned reference for the
  // colour check at the end.
  auto* never = make<QPushButton>(&form, "Annuler", -1);
  never->setGeometry(120, 10, 100, 30);
  auto* tabs = make<QTabWidget>(&form, "PageControl1");
  auto* sheet = make<QWidget>(nullptr, "TabSheet1");
  auto* sheetEdit = make<QLineEdit>(sheet, "EditPrenom");
  tabs->addTab(sheet, QStringLiteral("Identité"));
  auto* group = make<QGroupBox>(&form, "RadioGroup1");
  auto* radio = make<QRadioButton>(group, "RadioOui");
  auto* period = make<TZylDateBetweenPanel>(&form, "PanelPeriode");
  auto* scroll = make<QScrollArea>(&form, "ScrollBox1");
  // setWidget puts the label under the scroll area's viewport and not directly under the scroll
  // area; the "Label" expected below shows that the walk still gets to it.
  auto* scrolled = make<QLabel>(nullptr, "LabelDetail");
  scroll->setWidget(scrolled);

  InitSkinFile(engine.get(), SkinV2);
  ASSERT_TRUE(SkinningOn());
  EXPECT_EQ(SkinKind(), SkinKindEngine);
  // The form has to be named by this call: the walk that follows finds no element for a window and
  // goes straight on to its children, so "FormEnfant" stays in place.
  ApplySkinToForm(&form, QStringLiteral("FormEnfant"));
  ApplySkinRecursive(&form, 0);

  const std::pair<QWidget*, const char*> expected[] = {
      {&form, "FormEnfant"}, {panel, "PanelInvisible"}, {valider, "Button valider"}, {tagged99, "Button"},
      {edit, "Edit"}, {warning, "CheckRed"}, {left99, ""}, {inside99, ""}, {never, ""}, {tabs, "Tab"},
      {sheet, "Tab"}, {sheetEdit, "Edit"}, {group, "PanelRondTitreTransp"}, {radio, "Radio"},
      {scrolled, "Label"}, {period, "PanelInvisible"}};
  for (auto [widget, element] : expected)
    EXPECT_EQ(SkinElementOf(widget), QLatin1String(element)) << widget->objectName().toStdString();

  // The skin file's rules reach the controls: "Button valider" is drawn green,
  // the button left alone keeps the platform's look.
  form.show();
  const QColor green = centre(valider);
  // A margin rather than an exact colour: with red at 100, green must be above 140.
  EXPECT_GT(green.green(), green.red() + 40) << green.name().toStdString();
  const QColor plain = centre(never);
  // Red and green nearly level means a neutral colour, without the green of the skinned button.
  EXPECT_LT(std::abs(plain.green() - plain.red()), 30) << plain.name().toStdString();
}

TEST_F(SkinService, StyleOneGoesToTheControlOnlyAndTheFormNameIsRemembered) {
  QDialog form;
  auto* tabs = make<QTabWidget>(&form, "PageControl1");
  auto* sheet = make<QWidget>(nullptr, "TabSheet1");
  auto* ok = make<QPushButton>(sheet, "Valider");
  tabs->addTab(sheet, QStringLiteral("Passages"));
  InitSkinFile(engine.get(), SkinV2);
  // Style 1 reaches the page control alone. Its sheet is walked with style 0 and takes "Tab",
  // although SkinElementFor asked directly with style 1 would give it "Tab bas".
  ApplySkinRecursive(tabs, 1);
  EXPECT_EQ(SkinElementOf(tabs), "Tab bas");
  EXPECT_EQ(SkinElementOf(sheet), "Tab");
  EXPECT_EQ(SkinElementOf(ok), "Button valider");

  ApplySkinToForm(&form, QStringLiteral("FormDialog"));
  QDialog other;
  // An empty name reuses the last one given, here "FormDialog" from the other window.
  ApplySkinToForm(&other, QString());
  EXPECT_EQ(SkinElementOf(&other), "FormDialog");
  EXPECT_EQ(SkinFormElement(), "FormDialog");
}

TEST_F(SkinService, RunsUnskinnedWithoutASkinFile) {
  QDialog form;
  auto* ok = make<QPushButton>(&form, "Valider");
  // The path is no file, so the engine is never asked to load it. It is remembered all the same,
  // which is why SkinEngine() returns it while skinning is off.
  InitSkinFile(engine.get(), QStringLiteral("/nulle/part/VarnokeCSv2.skn"));
  EXPECT_FALSE(SkinningOn());
  EXPECT_EQ(SkinEngine(), engine.get());
  EXPECT_EQ(SkinKind(), SkinKindNone);
  ApplySkinToForm(&form, QStringLiteral("FormEnfant"));
  ApplySkinRecursive(&form, 0);
  ApplySkinToControl(ok, 0);
  ApplySkinElement(ok, QStringLiteral("ButtonBeige"));
  EXPECT_EQ(SkinElementOf(&form), "");
  EXPECT_EQ(SkinElementOf(ok), "");
  EXPECT_TRUE(qApp->styleSheet().isEmpty());

  // A file that loaded once, then a missing one: skinning goes off again.
  InitSkinFile(engine.get(), SkinV2);
  EXPECT_TRUE(SkinningOn());
  // An empty file name takes the same path as a missing file and clears the flag set by the load
  // before it.
  InitSkinFile(engine.get(), QString());
  EXPECT_FALSE(SkinningOn());
  // The engine gone, nothing is skinned either.
  InitSkinFile(engine.get(), SkinV2);
  // The flag is still true at this point; skinning goes off because the shared state's pointer to
  // the engine turns null.
  engine.reset();
  EXPECT_FALSE(SkinningOn());
  ApplySkinElement(ok, QStringLiteral("ButtonBeige"));
  EXPECT_EQ(SkinElementOf(ok), "");
}

TEST_F(SkinService, TheAutomaticComponentStylesEveryWindowOnceActivated) {
  TSkinData data;
  // A missing file returns before anything is stored, so both the component and the kind keep
  // their values from the reset.
  InitSkinData(&data, QStringLiteral("/nulle/part/VRKv2_VCL.skn"));
  EXPECT_EQ(SkinData(), nullptr);
  EXPECT_EQ(SkinKind(), SkinKindNone);
  InitSkinData(&data, QStringLiteral(VARNOKE_SKINS_DIR "/VRKv2_VCL.skn"));
  EXPECT_EQ(SkinData(), &data);
  EXPECT_EQ(SkinKind(), SkinKindData);
  EXPECT_TRUE(data.Active());
  QDialog form;
  auto* ok = make<QPushButton>(&form, "ButtonOk");
  ok->setGeometry(0, 0, 100, 30);
  form.show();
  // No Apply function was called and "ButtonOk" is not a listed name: the blue comes from the
  // style sheet the component puts on the application.
  const QColor blue = centre(ok);
  EXPECT_GT(blue.blue(), blue.red() + 60) << blue.name().toStdString();
  data.SetActive(false);
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST(ControlTag, ReadsZeroUntilSetAndWalksOnlyTheControlsOfAContainer) {
  QDialog form;
  auto* edit = make<QLineEdit>(&form, "EditNom");
  EXPECT_EQ(Tag(edit), 0);
  SetTag(edit, -8);
  EXPECT_EQ(Tag(edit), -8);
  auto* tabs = make<QTabWidget>(&form, "PageControl1");
  auto* sheet = make<QWidget>(nullptr, "TabSheet1");
  tabs->addTab(sheet, QStringLiteral("A"));
  // The dialog has the form as parent but is a window of its own, so it must not appear among the
  // form's controls.
  QDialog child(&form);  // another window, not a control of the form
  EXPECT_EQ(ControlesEnfants(&form), (QList<QWidget*>{edit, tabs}));
  // A QTabWidget also has an inner stack and a tab bar as children; only the sheet is expected.
  EXPECT_EQ(ControlesEnfants(tabs), QList<QWidget*>{sheet});
  EXPECT_TRUE(IsConteneur(&form));
  EXPECT_TRUE(IsConteneur(tabs));
  // The sheet is empty, so a container is recognised by its kind and not by having children.
  EXPECT_TRUE(IsConteneur(sheet));
  EXPECT_FALSE(IsConteneur(edit));
}
}  // namespace
