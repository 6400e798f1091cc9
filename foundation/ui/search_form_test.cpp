// The search text dialog, single and multi-field.
#include "foundation/ui/search_form.h"
#include "foundation/ui/modal_script.h"
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
// In lower case, so that a caption, shown capitalised, can be told from a label returned as given.
const QStringList NomPrenom{QStringLiteral("nom"), QStringLiteral("prénom")};

TEST(SearchForm, SingleField) {
  ModalScript script;
  // The step is queued before the call it serves, since SaisieRecherche blocks in exec() until the
  // window closes.
  script.then("TSearch_Form", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Recherche"));
    EXPECT_EQ(child<QLabel>(w, "SkinLabel1")->text(), QStringLiteral("Nom de famille"));
    auto* edit = child<QLineEdit>(w, "MainEdit");
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("Dur"));
    // Return in the field triggers OK, the default button.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(SaisieRecherche(QStringLiteral("NOM DE FAMILLE")), QStringLiteral("Dur"));
  script.then("TSearch_Form", [](QWidget* w) {
    // A text is present when Escape is pressed, so the empty result comes from the cancel and not
    // from an empty field.
    child<QLineEdit>(w, "MainEdit")->setText(QStringLiteral("x"));
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_EQ(SaisieRecherche(QStringLiteral("nom")), QString());
}

TEST(SearchForm, MultiFieldsEmptyEachOther) {
  ModalScript script;
  script.then("TSearch_Form", [](QWidget* w) {
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("Nom"));
    EXPECT_EQ(child<QLabel>(w, "Label2")->text(), QStringLiteral("Prénom"));
    EXPECT_TRUE(child<QLineEdit>(w, "MainEdit")->isHidden());
    EXPECT_TRUE(child<QLineEdit>(w, "Edit3")->isHidden());
    auto* edit1 = child<QLineEdit>(w, "Edit1");
    auto* edit2 = child<QLineEdit>(w, "Edit2");
    EXPECT_TRUE(edit1->hasFocus());
    // Key events are needed here: setText() would not emit textEdited, and the other fields would
    // keep their text.
    QTest::keyClicks(edit1, QStringLiteral("DU"));
    QTest::keyClicks(edit2, QStringLiteral("Le"));
    EXPECT_EQ(edit1->text(), QString());
    QTest::keyClicks(edit1, QStringLiteral("M"));
    EXPECT_EQ(edit2->text(), QString());
    // clear() is a change by program and leaves edit2 alone; the typing that follows makes "Le"
    // the only text.
    edit1->clear();
    QTest::keyClicks(edit2, QStringLiteral("Le"));
    child<QPushButton>(w, "OK")->click();
  });
  QString label;
  EXPECT_EQ(SaisieRechercheMulti(NomPrenom, label), QStringLiteral("Le"));
  EXPECT_EQ(label, QStringLiteral("Prénom"));

  // Nothing typed: the first label as given and an empty text.
  script.then("TSearch_Form", [](QWidget* w) { child<QPushButton>(w, "OK")->click(); });
  // `label` still holds "Prénom" from the previous call, so the next check proves that it was
  // overwritten.
  EXPECT_EQ(SaisieRechercheMulti(NomPrenom, label), QString());
  EXPECT_EQ(label, QStringLiteral("nom"));

  // A third label brings up the third row, which stayed hidden with two.
  script.then("TSearch_Form", [](QWidget* w) {
    EXPECT_FALSE(child<QLineEdit>(w, "Edit3")->isHidden());
    EXPECT_EQ(child<QLabel>(w, "label3")->text(), QStringLiteral("Classe"));
    QTest::keyClicks(child<QLineEdit>(w, "Edit3"), QStringLiteral("6A"));
    QTest::keyClick(w, Qt::Key_Escape);
  });
  // A marker value: Escape must leave the caller's label as it was, even though "6A" had been
  // typed.
  label = QStringLiteral("inchangé");
  EXPECT_EQ(SaisieRechercheMulti(NomPrenom + QStringList{QStringLiteral("CLASSE")}, label), QString());
  EXPECT_EQ(label, QStringLiteral("inchangé"));
}
}  // namespace
