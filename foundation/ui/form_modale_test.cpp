// The modal dialog bases and the form opened once by TFormShowClass.
#include "foundation/common/messages.h"
#include "foundation/ui/form_modale.h"
#include "foundation/ui/form_show_class.h"
#include "foundation/ui/modele_form_modal.h"
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include "platform/testing/qt_printers.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A dialog of the program: controls built in the constructor, more work in FormCreate.
template <class Base>
class TFormEssai : public Base {
public:
  TFormEssai() {
    auto* layout = new QVBoxLayout(this);
    EditNom = new QLineEdit(this);
    EditNom->setObjectName(QStringLiteral("EditNom"));
    Valider = new QPushButton(QStringLiteral("Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    layout->addWidget(EditNom);
    layout->addWidget(Valider);
    // `this->` is required: the method comes from a base that depends on the template parameter,
    // and an unqualified name would not be looked up there.
    QObject::connect(Valider, &QPushButton::clicked, this, [this] { this->SetModalResult(ModalResult::mrOk); });
  }
  QLineEdit* EditNom;
  QPushButton* Valider;
  int creations = 0;

protected:
  void FormCreate() override {
    Base::FormCreate();
    ++creations;
    EditNom->setText(QStringLiteral("prêt"));
  }
};

template <class Base>
class ModalBase : public ::testing::Test {
protected:
  // The skins are global state, so they are reset before each test and again in TearDown, which
  // GoogleTest runs while `engine` still exists.
  void SetUp() override {
    ResetSkins();
    InitSkinFile(&engine, QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn"));
  }
  void TearDown() override { ResetSkins(); }
  TSkinEngine engine;
};

using Bases = ::testing::Types<TFormModale, TModeleFormModal>;
TYPED_TEST_SUITE(ModalBase, Bases);

// exec() blocks, so the checks on the open dialog are queued beforehand with a zero timer and run
// inside its event loop. The click on Valider is what ends that loop.
TYPED_TEST(ModalBase, OpensSkinnedAndReturnsItsResult) {
  TFormEssai<TypeParam> form;
  QTimer::singleShot(0, form.Valider, [&] {
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.EditNom->text(), QString::fromUtf8("prêt"));
    QTest::mouseClick(form.Valider, Qt::LeftButton);
  });
  EXPECT_EQ(form.exec(), ModalResult::mrOk);
  EXPECT_EQ(SkinElementOf(&form), "FormEnfant");
  EXPECT_EQ(SkinElementOf(form.Valider), "Button valider");
  EXPECT_EQ(SkinElementOf(form.EditNom), "Edit");

  // Escape (or the close box) answers mrCancel; creation ran once.
  QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
  EXPECT_EQ(form.exec(), ModalResult::mrCancel);
  EXPECT_EQ(form.creations, 1);
}

// Undoes the skin loaded by SetUp, then runs the creation without showing the window: FormCreate
// still runs once but applies no element.
TYPED_TEST(ModalBase, IsLeftUnskinnedWithoutASkin) {
  ResetSkins();
  TFormEssai<TypeParam> form;
  form.AssurerCreation();
  EXPECT_EQ(form.creations, 1);
  EXPECT_EQ(SkinElementOf(&form), "");
  EXPECT_EQ(SkinElementOf(form.Valider), "");
}

class TFormJournal : public QWidget {
public:
  TFormJournal() { ++made; }
  static inline int made = 0;
};

TEST(FormShowClass, ShowsOneFormUntilTheUserClosesIt) {
  QWidget owner;
  // The counter is static and outlives a test, hence the reset.
  TFormJournal::made = 0;
  TFormShowClass* show = TFormShowClass::De<TFormJournal>(&owner);
  EXPECT_EQ(show->OwnerForm(), &owner);
  EXPECT_EQ(show->Form(), nullptr);
  show->Afficher();
  QWidget* first = show->Form();
  ASSERT_NE(first, nullptr);
  first->showMinimized();
  show->Afficher();
  EXPECT_EQ(show->Form(), first);
  EXPECT_EQ(TFormJournal::made, 1);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->isMinimized());

  first->close();
  // close() only posts the deletion, and no event loop runs here to deliver it, so it is sent by
  // hand before Form() is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(show->Form(), nullptr);
  show->Afficher();
  // Compared with null and not with `first`, which now dangles and whose address could be reused;
  // the counter proves that a second form was built.
  EXPECT_NE(show->Form(), nullptr);
  EXPECT_EQ(TFormJournal::made, 2);
}
}  // namespace
