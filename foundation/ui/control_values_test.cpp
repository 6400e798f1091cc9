/*
 * Checks that control values survive being stored in the user registry and in JSON files, and that
 * the progress gauge advances as expected. Form supplies one control of each kind; changer moves
 * them all off their initial values and valeurs flattens them to strings, so a round trip is
 * judged by comparing two lists. The registry tests start from a cleared program key, and the file
 * tests write into a temporary folder. Both groups also pin what happens on missing, mistyped or
 * unknown values: which controls keep their value and which calls throw.
 */
#include "foundation/ui/control_values.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A settings form as the report forms have them: one control of each kind
// kept, some inside a named panel, some inside an unnamed one.
struct Form : QWidget {
  Form() {
    setObjectName(QStringLiteral("FormOptions"));
    // Named, unlike the second container: a control inside it is saved as PanelHaut/CheckDetail,
    // while one in the unnamed container keeps its bare name, such as RadioPortrait.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelHaut"));
    auto* anonymous = new QWidget(this);
    Tri = new TZylRadioGroup(panel);
    Tri->setObjectName(QStringLiteral("RadioTri"));
    Tri->AjouterItem(U("Nom"));
    Tri->AjouterItem(U("Classe"));
    Tri->AjouterItem(U("Date"));
    Tri->SetItemIndex(0);
    Detail = new QCheckBox(U("Détail"), panel);
    Detail->setObjectName(QStringLiteral("CheckDetail"));
    Portrait = new QRadioButton(U("Portrait"), anonymous);
    Portrait->setObjectName(QStringLiteral("RadioPortrait"));
    Chemin = new QLineEdit(anonymous);
    Chemin->setObjectName(QStringLiteral("EditChemin"));
    Notes = new QTextEdit(this);
    Notes->setObjectName(QStringLiteral("MemoNotes"));
    Classe = new QComboBox(this);
    Classe->setObjectName(QStringLiteral("ComboClasse"));
    // Filling an empty combo box selects its first item, so the form starts at index 0 and
    // changer's index 1 is a real change.
    Classe->addItems({U("6e A"), U("6e B"), U("5e A")});
    Rafraichir = new QTimer(this);
    Rafraichir->setObjectName(QStringLiteral("TimerRafraichir"));
    // The timer is never started: its interval is the value under test, not its ticking.
    Rafraichir->setInterval(2000);
    Copies = new QSpinBox(this);
    Copies->setObjectName(QStringLiteral("SpinCopies"));
    Jour = new QDateEdit(QDate(2024, 1, 1), this);
    Jour->setObjectName(QStringLiteral("DateJour"));
    Volume = new QSlider(this);
    Volume->setObjectName(QStringLiteral("SliderVolume"));
  }

  // Every kept value to something else than at creation.
  void changer() {
    Tri->SetItemIndex(2);
    Detail->setChecked(true);
    Portrait->setChecked(true);
    // Accents, a semicolon and double quotes must come back unaltered from both the registry and
    // the JSON file.
    Chemin->setText(U("/srv/école/exports ; \"2024\""));
    // A line break and a tab, which a one-line edit would not exercise.
    Notes->setPlainText(U("ligne 1\nligne\t2"));
    Classe->setCurrentIndex(1);
    Rafraichir->setInterval(750);
    Copies->setValue(3);
    // A leap day, valid in 2024; the bad-file cases use February 30 to get a refusal.
    Jour->setDate(QDate(2024, 2, 29));
    Volume->setValue(40);
  }

  // The order is relied on: the registry test replaces entries 7, 8 and 9 (spin box, date, slider)
  // by position. A control added here goes at the end, or those indexes must follow.
  QStringList valeurs() const {
    return {QString::number(Tri->ItemIndex()), QString::number(Detail->isChecked()),
            QString::number(Portrait->isChecked()), Chemin->text(), Notes->toPlainText(),
            QString::number(Classe->currentIndex()), QString::number(Rafraichir->interval()),
            QString::number(Copies->value()), Jour->date().toString(Qt::ISODate), QString::number(Volume->value())};
  }

  // The controls belong to their Qt parents and go with the Form, so nothing deletes them by hand
  // and the pointers are good only while the Form lives.
  TZylRadioGroup* Tri;
  QCheckBox* Detail;
  QRadioButton* Portrait;
  QLineEdit* Chemin;
  QTextEdit* Notes;
  QComboBox* Classe;
  QTimer* Rafraichir;
  QSpinBox* Copies;
  QDateEdit* Jour;
  QSlider* Volume;
};

class ControlesRegistre : public ::testing::Test {
protected:
  // Runs before each test, so values left by an earlier test or an interrupted run cannot be read
  // back. NothingSavedYet depends on the key being gone.
  void SetUp() override { OuvrirRegistre(RacineRegistre::CurrentUser)->remove(CleRegistre(CleProgramme(), QString())); }
  // Reads the registry directly under the control's object name, so what a save wrote is checked
  // without going through the restore code.
  QVariant stored(const char* name) { return LireRegistreValeur(RacineRegistre::CurrentUser, CleProgramme(), U(name)); }
  Form form;
};
}  // namespace

TEST_F(ControlesRegistre, SavedAndRestoredUnderTheProgramKey) {
  form.changer();
  // The spin box and the date are left out of the list, while the slider is passed in to show that
  // a kind not kept is skipped without an error.
  SauveControles({form.Tri, form.Detail, form.Portrait, form.Chemin, form.Notes, form.Classe, form.Rafraichir, form.Volume});
  EXPECT_EQ(stored("RadioTri").toInt(), 2);
  EXPECT_EQ(stored("CheckDetail").toInt(), 1);  // check states as 0/1
  EXPECT_EQ(stored("EditChemin").toString(), form.Chemin->text());
  EXPECT_EQ(stored("TimerRafraichir").toInt(), 750);
  EXPECT_FALSE(stored("SliderVolume").isValid());  // not a kind the settings keep

  Form fresh;
  // Taken before the restore, to supply the creation values expected for the three controls the
  // registry does not bring back.
  const QStringList before = fresh.valeurs();
  RestaureControles({fresh.Tri, fresh.Detail, fresh.Portrait, fresh.Chemin, fresh.Notes, fresh.Classe, fresh.Rafraichir,
                     fresh.Volume});
  QStringList expected = form.valeurs();
  expected[7] = before[7];  // the spin box, date and slider were not saved
  expected[8] = before[8];
  expected[9] = before[9];
  EXPECT_EQ(fresh.valeurs(), expected);

  // One control alone, and unchecked states come back unchecked.
  form.Detail->setChecked(false);
  // Overwrites the 1 stored above with 0. fresh.Detail is still checked from the first restore, so
  // finding it unchecked proves that the 0 was read.
  SauveControle(*form.Detail);
  RestaureControle(*fresh.Detail);
  EXPECT_FALSE(fresh.Detail->isChecked());
}

// A control added to a form since its values were last saved.
TEST_F(ControlesRegistre, AMissingValueLeavesItsControlAndTheOthersAreRestored) {
  form.changer();
  // Saving three controls creates the program key but leaves no value for the combo box, the check
  // box or the memo.
  SauveControles({form.Tri, form.Chemin, form.Rafraichir});

  Form fresh;
  // Index 2 and a checked box differ from the creation state, so a control wrongly reset to its
  // default would show.
  fresh.Classe->setCurrentIndex(2);
  fresh.Detail->setChecked(true);
  // The controls without a stored value stand before others in the list: one missing value must
  // not end the loop.
  RestaureControles({fresh.Classe, fresh.Tri, fresh.Detail, fresh.Chemin, fresh.Rafraichir});
  EXPECT_EQ(fresh.Classe->currentIndex(), 2);  // missing integer: kept
  EXPECT_TRUE(fresh.Detail->isChecked());      // missing check state: kept
  EXPECT_EQ(fresh.Tri->ItemIndex(), 2);        // the ones after them restored
  EXPECT_EQ(fresh.Chemin->text(), form.Chemin->text());
  EXPECT_EQ(fresh.Rafraichir->interval(), 750);

  // One at a time the read error reaches the caller; a missing text empties the edit.
  EXPECT_THROW(RestaureControle(*fresh.Classe), Error);
  EXPECT_EQ(fresh.Classe->currentIndex(), 2);
  fresh.Notes->setPlainText(U("brouillon"));
  // The key exists and only the value is missing, so the text comes back empty. Without the key
  // the same call throws, as NothingSavedYet shows.
  RestaureControle(*fresh.Notes);
  EXPECT_EQ(fresh.Notes->toPlainText(), QString());
}

TEST_F(ControlesRegistre, AValueOfTheWrongKindIsAReadError) {
  // Texts are stored where the combo box and the check box expect integers; EditChemin gets a
  // proper text as the control case.
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleProgramme(), U("ComboClasse"), U("deux"));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleProgramme(), U("CheckDetail"), U("oui"));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleProgramme(), U("EditChemin"), U("/tmp"));
  form.Classe->setCurrentIndex(1);
  // Caught by hand rather than with EXPECT_THROW because the message is checked too: it must name
  // the value and the key.
  try {
    RestaureControle(*form.Classe);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de lire la valeur ComboClasse dans software\\foundation_control_values_tests"));
  }
  EXPECT_EQ(form.Classe->currentIndex(), 1);
  // The list form does not pass the read errors on: the two mistyped controls keep their state and
  // the edit after them still receives /tmp.
  RestaureControles({form.Classe, form.Detail, form.Chemin});
  EXPECT_EQ(form.Classe->currentIndex(), 1);
  EXPECT_FALSE(form.Detail->isChecked());
  EXPECT_EQ(form.Chemin->text(), U("/tmp"));
}

TEST_F(ControlesRegistre, NothingSavedYet) {
  form.Chemin->setText(U("saisi"));
  RestaureControles({form.Chemin, form.Classe});
  EXPECT_EQ(form.Chemin->text(), U("saisi"));  // not emptied: there is no key to read from
  // Alone, the same restore reports the absent key to the caller, and the text typed is still
  // kept.
  EXPECT_THROW(RestaureControle(*form.Chemin), Error);
  EXPECT_EQ(form.Chemin->text(), U("saisi"));
  // Values are stored under the object name, so a control without one has nowhere to go and is
  // refused.
  QLineEdit unnamed;
  EXPECT_THROW(SauveControle(unnamed), Error);
}

class ControlesFichier : public ::testing::Test {
protected:
  QString file(const char* name) const { return dir.path() + QLatin1Char('/') + QString::fromLatin1(name); }
  // Deletes the folder and its contents when the fixture is destroyed, so each test starts with no
  // files.
  QTemporaryDir dir;
  Form form;
};

TEST_F(ControlesFichier, AFormSavedAndLoadedBack) {
  form.changer();
  SauveComposantFichier(form, file("options.json"));

  // The file is parsed here without the loader, so a change of format shows even if saving and
  // loading still agree with each other.
  QFile f(file("options.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
  EXPECT_EQ(root.value(U("format")).toString(), U("VarnokeCS composant"));
  EXPECT_EQ(root.value(U("composant")).toString(), U("FormOptions"));
  // QJsonObject gives its keys sorted, so the expected names are in alphabetical order rather than
  // in order of creation.
  const QJsonObject valeurs = root.value(U("valeurs")).toObject();
  // Named containers name the path; unnamed ones are passed through.
  EXPECT_EQ(valeurs.keys(), (QStringList{U("ComboClasse"), U("DateJour"), U("EditChemin"), U("MemoNotes"),
                                         U("PanelHaut/CheckDetail"), U("PanelHaut/RadioTri"), U("RadioPortrait"),
                                         U("SliderVolume"), U("SpinCopies"), U("TimerRafraichir")}));
  EXPECT_EQ(valeurs.value(U("DateJour")).toString(), U("2024-02-29"));
  // A check state is a JSON boolean here, not the 0 or 1 of the registry; the bad-file cases
  // refuse a 1 in its place.
  EXPECT_EQ(valeurs.value(U("PanelHaut/CheckDetail")).toBool(), true);

  Form fresh;
  ChargeComposantFichier(fresh, file("options.json"));
  // All ten values are compared, as the file also keeps the spin box, date and slider.
  EXPECT_EQ(fresh.valeurs(), form.valeurs());
}

TEST_F(ControlesFichier, TheFileIsNamedAfterTheComponentByDefault) {
  const QString previous = QDir::currentPath();
  // The default file name is relative, so the current directory is moved to the temporary folder
  // for the saves and loads.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  form.changer();
  SauveComposantFichier(*form.Chemin);  // one control alone
  SauveComposantFichier(form);
  Form fresh;
  ChargeComposantFichier(fresh);
  // Emptied so that the next load has something to restore, from the file of that one control.
  fresh.Chemin->clear();
  ChargeComposantFichier(*fresh.Chemin);
  // Put back before the checks, so later tests start from the usual directory and the temporary
  // folder is not in use when it is removed.
  QDir::setCurrent(previous);
  EXPECT_TRUE(QFile::exists(file("FormOptions")));
  EXPECT_TRUE(QFile::exists(file("EditChemin")));
  EXPECT_EQ(fresh.valeurs(), form.valeurs());
}

// A bad file changes nothing, not even the controls it names before the bad value.
TEST_F(ControlesFichier, ABadFileChangesNothing) {
  const QStringList before = form.valeurs();
  auto write = [&](const QByteArray& text) {
    // Local to the lambda: its destructor closes and flushes the file before the loader opens it.
    QFile f(file("bad.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  };
  // Stops right after the valeurs key; each case appends its own object and the closing brace.
  const QByteArray head = R"({"format": "VarnokeCS composant", "version": 1, "composant": "FormOptions", "valeurs": )";
  // Each case pairs a file text with a fragment of the expected message. Most put a valid
  // ComboClasse of 2 before the bad value, so applying values while still reading would move the
  // combo box off index 0. The last case turns version 1 into 2 by replacing the single "1," in
  // head.
  const struct {
    QByteArray text;
    const char* message;
  } cases[] = {
      {"[Options]\nx=1", "n'est pas un fichier de composant"},
      {R"({"format": "autre", "valeurs": {}})", "n'est pas un fichier de composant"},
      {head + R"({"ComboClasse": 2, "EditChemin": 12})" "}", "donne une valeur invalide pour EditChemin"},
      {head + R"({"ComboClasse": 2, "PanelHaut/CheckDetail": 1})" "}", "donne une valeur invalide pour PanelHaut/CheckDetail"},
      {head + R"({"ComboClasse": 1.5})" "}", "donne une valeur invalide pour ComboClasse"},
      {head + R"({"ComboClasse": 2, "DateJour": "2024-02-30"})" "}", "donne une valeur invalide pour DateJour"},
      {QByteArray(head).replace("1,", "2,") + "{}}", "vient d'une version plus récente"},
  };
  for (const auto& c : cases) {
    write(c.text);
    try {
      ChargeComposantFichier(form, file("bad.json"));
      // Not FAIL, which would leave the test: the remaining cases still run.
      ADD_FAILURE() << c.text.constData();
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().contains(U(c.message))) << e.message().toStdString();
    }
    // Compared after each case, so the text that let a value through is the one printed.
    EXPECT_EQ(form.valeurs(), before) << c.text.constData();
  }
  EXPECT_THROW(ChargeComposantFichier(form, file("absent.json")), Error);
}

TEST_F(ControlesFichier, ControlsTheFileDoesNotKnowKeepTheirValue) {
  QFile f(file("ancien.json"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"({"format": "VarnokeCS composant", "version": 1, "composant": "FormOptions",
              "valeurs": {"EditSupprime": "x", "ComboClasse": 2}})");
  // Flushes the text to disk; the loader opens the file through its own handle.
  f.close();
  form.Chemin->setText(U("gardé"));
  ChargeComposantFichier(form, file("ancien.json"));
  // EditSupprime matches no control and is ignored, without stopping the value listed with it.
  EXPECT_EQ(form.Classe->currentIndex(), 2);
  EXPECT_EQ(form.Chemin->text(), U("gardé"));
}

TEST_F(ControlesFichier, AFailedSaveKeepsThePreviousFile) {
  SauveComposantFichier(form, file("options.json"));
  QFile f(file("options.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray previous = f.readAll();
  f.close();
  // The folder absent does not exist, and saving does not create it.
  EXPECT_THROW(SauveComposantFichier(form, file("absent/options.json")), Error);
  // A folder where the file should be: nothing can replace it.
  ASSERT_TRUE(QDir(dir.path()).mkdir(U("dossier")));
  EXPECT_THROW(SauveComposantFichier(form, file("dossier")), Error);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), previous);
}

// The gauge repaints once per percent, however many steps the loop has.
TEST(AvanceJauge, OncePerPercent) {
  QProgressBar gauge;
  gauge.setRange(0, 1000);
  gauge.setValue(0);
  int changes = 0;
  // Qt emits valueChanged only when the value differs from the current one, so this counts visible
  // moves rather than calls.
  QObject::connect(&gauge, &QProgressBar::valueChanged, [&] { ++changes; });
  int compteur = 0;
  for (int i = 0; i < 1000; ++i) AvanceJauge(gauge, compteur);
  EXPECT_EQ(compteur, 1000);
  // With 1000 steps a percent is 10 steps: the gauge goes 10, 20, up to 990. The last call leaves
  // it there, short of the maximum, though the counter has reached 1000.
  EXPECT_EQ(changes, 99);  // 1 % to 99 %
  EXPECT_EQ(gauge.value(), 990);

  // Fewer steps than a hundred: every step shows.
  gauge.setRange(0, 7);
  gauge.setValue(0);
  // Zeroed after setValue, whose own change of value would otherwise be counted.
  changes = 0;
  compteur = 0;
  for (int i = 0; i < 7; ++i) AvanceJauge(gauge, compteur);
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(gauge.value(), 6);

  // A gauge without maximum never moves; the counter still counts.
  gauge.setRange(0, 0);
  // Read after setRange, which may itself reset the value when it falls outside the new range.
  const int shown = gauge.value();
  changes = 0;
  compteur = 5;
  AvanceJauge(gauge, compteur);
  EXPECT_EQ(compteur, 6);
  EXPECT_EQ(gauge.value(), shown);
  EXPECT_EQ(changes, 0);
}
