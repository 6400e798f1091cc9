// Renders a skinned dialog, the on-screen keyboard and both grids into
// <build>/screenshots so that a reviewer can look at them.
#include "platform/testing/screenshot.h"
#include "foundation/ui/clavier_azerty_frame.h"
#include "foundation/ui/clavier_virtuel_form.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/etat_affichage_type_dialog.h"
#include "foundation/ui/form_modale.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_db_grid.h"
#include <QtWidgets/QApplication>
#include "platform/data/client_dataset.h"
#include "platform/ui/nomme.h"
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void render(QWidget& w, const char* name) { RenderScreenshot(w, QLatin1String(name)); }


// A dialog of the program as a later form would build it.
class TFormReglementEssai : public TFormModale {
public:
  // The object names matter here: they decide the elements in SkinElementFor, so renaming
  // "Valider", "Annuler" or "Aide" changes the picture.
  TFormReglementEssai() {
    setWindowTitle(QStringLiteral("Règlement"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = nomme(new QWidget(this), "PanelHaut");
    auto* grid = new QGridLayout(panel);
    grid->addWidget(nomme(new QLabel(QStringLiteral("Nom :"), panel), "LabelNom"), 0, 0);
    grid->addWidget(nomme(new QLineEdit(QStringLiteral("DUPONT Élodie"), panel), "EditNom"), 0, 1);
    grid->addWidget(nomme(new QLabel(QStringLiteral("Montant :"), panel), "LabelMontant"), 1, 0);
    grid->addWidget(nomme(new QLineEdit(QStringLiteral("12,50"), panel), "EditMontant"), 1, 1);
    layout->addWidget(panel);

    auto* group = nomme(new QGroupBox(QStringLiteral("Mode de règlement"), this), "RadioGroupMode");
    auto* modes = new QHBoxLayout(group);
    for (const char* mode : {"Espèces", "Chèque", "Carte bancaire"}) modes->addWidget(new QRadioButton(QString::fromUtf8(mode), group));
    // Item 1 is the second button, "Chèque". The cast holds because the loop above puts nothing
    // but radio buttons into this layout.
    static_cast<QRadioButton*>(modes->itemAt(1)->widget())->setChecked(true);
    layout->addWidget(group);

    auto* tabs = nomme(new QTabWidget(this), "PageControl1");
    // Tabs below the pages go with the bottom tab element that FormCreate asks for with style 1.
    tabs->setTabPosition(QTabWidget::South);
    // Made without a parent, since addTab below takes the page over.
    auto* options = nomme(new QWidget, "TabOptions");
    auto* optionsLayout = new QVBoxLayout(options);
    auto* recu = nomme(new QCheckBox(QStringLiteral("Imprimer le reçu"), options), "CheckBoxRecu");
    recu->setChecked(true);
    optionsLayout->addWidget(recu);
    // "Warning" in the object name gives this box "CheckRed", while the one above takes "Check",
    // so the picture shows both.
    optionsLayout->addWidget(nomme(new QCheckBox(QStringLiteral("Solde négatif autorisé"), options), "CheckWarningSolde"));
    tabs->addTab(options, QStringLiteral("Options"));
    tabs->addTab(nomme(new QWidget, "TabHistorique"), QStringLiteral("Historique"));
    layout->addWidget(tabs);
    // Kept because style 1 can only be applied later, in FormCreate.
    tabsSkin = tabs;

    auto* buttons = new QHBoxLayout;
    auto* aide = nomme(new QPushButton(QStringLiteral("Aide"), this), "Aide");
    buttons->addWidget(aide);
    buttons->addStretch();
    auto* rafraichir = nomme(new QPushButton(QStringLiteral("Options"), this), "ButtonOptions");
    // "ButtonOptions" is not a listed name, so the tag decides and gives "ButtonBeige".
    SetTag(rafraichir, 20);
    buttons->addWidget(rafraichir);
    buttons->addWidget(nomme(new QPushButton(QStringLiteral("Valider"), this), "Valider"));
    buttons->addWidget(nomme(new QPushButton(QStringLiteral("Annuler"), this), "Annuler"));
    layout->addLayout(buttons);
    resize(430, 330);
  }

protected:
  void FormCreate() override {
    // The base goes first so that "Tab bas" is the last element put on the page control; skinning
    // it again with style 0 would bring back "Tab".
    TFormModale::FormCreate();
    ApplySkinToControl(tabsSkin, 1);
  }

private:
  QTabWidget* tabsSkin;
};

TEST(SkinsScreenshots, SkinnedDialog) {
  // Declared before the forms, so it is destroyed after them.
  TSkinEngine engine;
  InitSkinFile(&engine, QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn"));
  // Stops the case when the skin does not load, since the pictures would then show the plain look
  // under the skinned names.
  ASSERT_TRUE(SkinningOn());
  TFormReglementEssai form;
  render(form, "skin_form_modale.png");
  // Checks that the form skinned its own controls: this case never calls an Apply function itself.
  EXPECT_EQ(SkinElementOf(form.findChild<QPushButton*>(QStringLiteral("Valider"))), "Button valider");
  TFormEtatAffichageType affichage;
  render(affichage, "etat_affichage_type.png");
  ResetSkins();
}

TEST(SkinsScreenshots, UnskinnedDialog) {
  // Qt's own look: the case starts under the program's skin.
  ResetSkins();
  // Needed besides the reset, which forgets the engine but leaves the application's style sheet as
  // it was.
  qApp->setStyleSheet(QString());
  TFormReglementEssai form;
  // The same form without an engine: the skin call in its FormCreate returns at once.
  render(form, "skin_form_modale_sans_skin.png");
}

TEST(SkinsScreenshots, OnScreenKeyboard) {
  QLineEdit edit;
  TFormClavierVirtuel::AfficherClavier(&edit, -1, -1);
  TFormClavierVirtuel* clavier = TFormClavierVirtuel::Instance();
  ASSERT_NE(clavier, nullptr);
  render(*clavier, "clavier_virtuel.png");
  // The keyboard is deleted here, while the edit it was opened for still exists.
  delete clavier;
}

TEST(SkinsScreenshots, Grids) {
  QWidget parent;
  auto* layout = new QVBoxLayout(&parent);
  auto* grid = new TGridZyl(&parent);
  layout->addWidget(grid);
  grid->SetColCount(4);
  grid->SetRowCount(6);
  // The columns take 130 + 3 x 90 = 400 pixels, which fits the parent's width of 440.
  grid->SetColWidth(0, 130);
  grid->SetColWidth(1, 90);
  grid->SetColWidth(2, 90);
  grid->SetColWidth(3, 90);
  grid->SetTitle({"Service", "Crédit", "Débit", "Solde"});
  const QStringList rows[] = {{"Restauration", "45,00", "38,40", "6,60"},
                              {"Cafétéria", "10,00", "12,30", "-2,30"},
                              {"Accès", "", "", ""},
                              {"Frais", "120,00", "120,00", "0,00"}};
  // Data starts at row 1 and leaves row 0 to the titles; rows 1 to 4 are filled and row 5 stays
  // blank.
  for (int r = 0; r < 4; ++r) grid->SetRows(r + 1, rows[r]);
  for (int c = 1; c < 4; ++c) grid->SetColAlignment(c, 2);
  grid->SetColAlignment(0, 0);
  grid->SetCellstyle(csLowered);
  grid->SetBevelWidth(1);
  QFont title = grid->font();
  title.setBold(true);
  grid->SetTitleFont(title);
  grid->SetCurrentCell(3, 2);
  parent.resize(440, 200);
  render(parent, "grid_zyl.png");

  ClientDataSet ds;
  ds.FieldDefs().Add("NOM", FieldType::String, 30);
  ds.FieldDefs().Add("ACTIF", FieldType::SmallInt);
  ds.FieldDefs().Add("RESA", FieldType::SmallInt);
  ds.FieldDefs().Add("SOLDE", FieldType::Money, 2);
  // The fields have to be defined before the data set is created, and it must exist before the
  // first Append.
  ds.CreateDataSet();
  // The three records show each box both ticked and empty, and a positive, a negative and a zero
  // balance.
  for (auto [nom, actif, resa, solde] : {std::tuple{"DURAND Paul", 1, 0, "12.5"}, std::tuple{"MARTIN Léa", 0, 1, "-3.2"},
                                         std::tuple{"ZOLA Émile", 1, 1, "0"}}) {
    ds.Append();
    ds.FieldByName("NOM").SetAsString(QString::fromUtf8(nom));
    ds.FieldByName("ACTIF").SetAsInteger(actif);
    ds.FieldByName("RESA").SetAsInteger(resa);
    ds.FieldByName("SOLDE").SetAsString(solde);
    ds.Post();
  }
  // After the last Post the cursor is on the third record; this brings it back to the first before
  // the grid is attached.
  ds.First();
  // Declared after the data set, so the grid is destroyed first and never outlives the data it
  // points to.
  TZyldbGrid dbGrid;
  dbGrid.SetDataSet(&ds);
  // The widths add up to 160 + 60 + 70 + 80 = 370 pixels, within the 420 given below.
  dbGrid.SetColonnes({{"NOM", "Nom", 160},
                      {"ACTIF", "Actif", 60, false, TZyldbGrid::CouleurCaseACocher},
                      {"RESA", "Réservé", 70, true, TZyldbGrid::CouleurCaseACocher},
                      {"SOLDE", "Solde", 80}});
  dbGrid.resize(420, 130);
  render(dbGrid, "zyl_db_grid.png");
}
}  // namespace
