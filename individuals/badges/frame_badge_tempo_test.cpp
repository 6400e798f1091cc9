/*
 * Builds a small copy of an individual's identity panel over a real record and checks how the
 * temporary badge frame fits into it, binds to it and lists the badges. Each test first writes the
 * settings it needs, then calls fiche(), which puts the test's own datasets in place of the
 * central module's and returns the panel's controls. The members own the window and the datasets,
 * and TearDown takes them down in a fixed order.
 */
#include "individuals/badges/frame_badge_tempo.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "individuals/badges/badge_tempo.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include "foundation/data/ecole_connectee_test_support.h"
#include <gtest/gtest.h>

// The part of an individual's file the frame works with: the identity
// panel, its badge edit and first-name label and edit, over Chloé Dupont
// (temporary badge 30001, in use).
class FrameBadgeTempoTest : public EcoleConnecteeTest {
protected:
  void TearDown() override {
    // The replacements are withdrawn first, as the globals would otherwise point to datasets
    // already destroyed.
    RemplacerSourcesBadgeTempo(nullptr, nullptr);
    // The window goes before the individual's dataset, because the frame's controls inside it are
    // bound to that dataset.
    fenetre.reset();
    individu.reset();
    requete.reset();
    paramAppli.reset();
    EcoleConnecteeTest::TearDown();
  }
  // The settings are read once the test has written them.
  void sources() {
    paramAppli = std::make_unique<TZylClientDataSet>();
    BindToGlobalConnection(*paramAppli);
    // The dataset stays closed here. The first check opens it and later checks reuse its rows, so
    // a setting changed after that first check would go unseen.
    paramAppli->SetCommandText(QStringLiteral("select * from PARAM_APPLI"));
    requete = std::make_unique<TZylClientDataSet>();
    BindToGlobalConnection(*requete);
    // Only plain pointers are handed over; the fixture keeps the ownership.
    RemplacerSourcesBadgeTempo(paramAppli.get(), requete.get());
  }
  TFicheBadgeTempo fiche() {
    // The sources must be in place before a frame is built, since its constructor already reads
    // the settings.
    sources();
    individu = std::make_unique<TZylClientDataSet>();
    BindToGlobalConnection(*individu);
    individu->OpenSQL(QStringLiteral("select * from INDIVIDU where ID = ") +
                      QString::number(Ecole::Individu::DupontChloe));
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(440, 90);
    fenetre->setWindowTitle(QStringLiteral("Fiche"));
    auto* panel = new QWidget(fenetre.get());
    panel->setObjectName(QStringLiteral("PanelIdentite"));
    panel->setGeometry(0, 0, 440, 90);
    QPalette p = panel->palette();
    // A colour of its own lets the test tell that the switch took the panel's background and not a
    // default one.
    p.setColor(QPalette::Window, QColor(0xCC, 0xE0, 0xF5));
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
    auto* labelNom = new QLabel(QStringLiteral("Nom"), panel);
    labelNom->setGeometry(4, 8, 40, 20);
    auto* nom = new QLineEdit(QStringLiteral("DUPONT"), panel);
    nom->setGeometry(44, 6, 100, 22);
    auto* label = new QLabel(U("Prénom"), panel);
    label->setGeometry(150, 8, 50, 20);
    auto* prenom = new QLineEdit(U("Chloé"), panel);
    prenom->setGeometry(200, 6, 120, 22);
    auto* badge = new QLineEdit(QStringLiteral("1003"), panel);
    // The y of 6 gives the frame's expected position, and the right edge at 410 leaves room for
    // the shift of 12 in a panel 440 wide.
    badge->setGeometry(330, 6, 80, 22);
    TFicheBadgeTempo f;
    f.PanelIdentite = panel;
    f.EditBadge = badge;
    f.LabelPrenom = label;
    f.EditPrenom = prenom;
    f.Individu = individu.get();
    // Counts the calls and moves nothing, so the geometries checked later come from AjusterFiche's
    // own shifts.
    f.DisposerBandeauDivisionRegime = [this] { ++bandeaux; };
    return f;
  }

  std::unique_ptr<TZylClientDataSet> paramAppli, requete, individu;
  std::unique_ptr<QWidget> fenetre;
  int bandeaux = 0;
};

// One setting and what the frame should look like under it. The setting is SQL text, put as it
// stands into the update.
struct FrameCase {
  const char* name;
  const char* etBadge1;  // PARAM_APPLI.BADGE_TEMPO_AND_BADGE1
  bool actifVisible;
  const char* png;
};

class FrameBadgeTempoCasTest : public FrameBadgeTempoTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameBadgeTempoCasTest, PlacedUnderTheBadgeAndBound) {
  const FrameCase& c = GetParam();
  // Written before fiche(), so the settings dataset opens on the new value.
  exec(QStringLiteral("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = ") + U(c.etBadge1));
  TFicheBadgeTempo f = fiche();
  ASSERT_TRUE(TFrameBadgeTempo::BadgeTempoUtilise());
  TFrameBadgeTempo::AjusterFiche(f);
  // Only its address is kept, for Fiche(). The frame belongs to the panel and is destroyed with
  // the window.
  QObject proprietaire;
  auto* frame = new TFrameBadgeTempo(&proprietaire, f);

  EXPECT_EQ(frame->objectName(), QStringLiteral("FrameBadgeTempo1"));
  EXPECT_EQ(frame->parentWidget(), f.PanelIdentite);
  EXPECT_EQ(frame->Fiche(), &proprietaire);
  // The badge edit's y plus its height of 22.
  EXPECT_EQ(frame->pos(), QPoint(2, 6 + 22));
  EXPECT_EQ(Tag(frame), -9);
  EXPECT_EQ(Tag(frame->ButtonListe), -9);
  EXPECT_EQ(frame->ButtonListe->text(), QStringLiteral("..."));
  EXPECT_EQ(frame->ButtonListe->toolTip(), QStringLiteral("Afficher la liste des badges tempo"));
  EXPECT_EQ(frame->CheckBoxActif->text(), QStringLiteral("Actif"));
  EXPECT_TRUE(frame->CheckBoxActif->font().bold());
  EXPECT_TRUE(frame->EditBadgeTempo->font().bold());
  EXPECT_EQ(frame->CheckBoxActif->palette().color(QPalette::Window), QColor(0xCC, 0xE0, 0xF5));
  // isVisibleTo tells whether the switch itself was hidden, even though the window has not been
  // shown by the test.
  EXPECT_EQ(frame->CheckBoxActif->isVisibleTo(f.PanelIdentite), c.actifVisible);
  // A hidden switch must be unbound as well, so both follow the same expected value.
  EXPECT_EQ(frame->CheckBoxActif->GetDataSet() != nullptr, c.actifVisible);
  EXPECT_EQ(frame->EditBadgeTempo->GetDataSet(), f.Individu);
  EXPECT_EQ(frame->EditBadgeTempo->text(), QStringLiteral("30001"));
  RenderScreenshot(*fenetre, U(c.png));
  // Chloé's badge is in use, so the switch starts checked. One click puts the dataset in edit
  // mode, and posting stores the unchecked value 0.
  if (c.actifVisible) {
    EXPECT_TRUE(frame->CheckBoxActif->isChecked());
    frame->CheckBoxActif->click();
    // Stops here when the click did not start an edit, as Post would then have nothing to store.
    ASSERT_TRUE(f.Individu->IsEditing());
    f.Individu->Post();
    EXPECT_EQ(f.Individu->FieldByName(QStringLiteral("BADGE_TEMPO_ACTIF")).AsInteger(), 0);
  }
}

// The two cases differ by one setting: at 0 the switch is there and bound, at 1 it is neither
// shown nor bound. The temporary badge itself is used in both.
INSTANTIATE_TEST_SUITE_P(Cases, FrameBadgeTempoCasTest,
                         ::testing::Values(FrameCase{"AvecActif", "0", true, "individuals_frame_badge_tempo.png"},
                                           FrameCase{"BesoinDuBadge1", "1", false,
                                                     "individuals_frame_badge_tempo_sans_actif.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Room is made beside the first name and the badge, after the banner layout.
TEST_F(FrameBadgeTempoTest, AjusterFicheMakesRoom) {
  TFicheBadgeTempo f = fiche();
  TFrameBadgeTempo::AjusterFiche(f);
  EXPECT_EQ(bandeaux, 1);
  // 150 + 40 for the label. The edit goes from 200 to 240 and narrows from 120 to 80, so it still
  // ends at 320. The badge edit goes from 330 to 342 and keeps its width.
  EXPECT_EQ(f.LabelPrenom->geometry(), QRect(190, 8, 50, 20));
  EXPECT_EQ(f.EditPrenom->geometry(), QRect(240, 6, 80, 22));
  EXPECT_EQ(f.EditBadge->geometry(), QRect(342, 6, 80, 22));
}

// Without temporary badges the file keeps its layout and a frame binds nothing.
TEST_F(FrameBadgeTempoTest, UnusedLeavesTheFileAlone) {
  exec(QStringLiteral("update PARAM_APPLI set BADGE_TEMPO_ACTIF = 0"));
  TFicheBadgeTempo f = fiche();
  EXPECT_FALSE(TFrameBadgeTempo::BadgeTempoUtilise());
  TFrameBadgeTempo::AjusterFiche(f);
  // AjusterFiche returns before the banner layout, so not even the callback runs.
  EXPECT_EQ(bandeaux, 0);
  EXPECT_EQ(f.LabelPrenom->geometry(), QRect(150, 8, 50, 20));
  EXPECT_EQ(f.EditBadge->geometry(), QRect(330, 6, 80, 22));
  // The bare constructor neither places nor binds, so Lier is called by hand. As a local, the
  // frame is destroyed at the end of the test, before the panel that is its parent.
  TFrameBadgeTempo frame(f.PanelIdentite);
  frame.Lier(f.Individu);
  EXPECT_FALSE(frame.EditBadgeTempo->isVisibleTo(f.PanelIdentite));
  EXPECT_EQ(frame.EditBadgeTempo->GetDataSet(), nullptr);
  EXPECT_EQ(frame.CheckBoxActif->GetDataSet(), nullptr);
}

// "..." shows the list in the result window; with BADGE_TEMPO_AND_BADGE1
// every temporary badge, Arthur Moreau's unused one too, named with one
// blank for his missing first name.
TEST_F(FrameBadgeTempoTest, ListButtonShowsTheTemporaryBadges) {
  // This badge is switched off, so it shows whether the list leaves out the filter on the switch.
  exec(QStringLiteral("update INDIVIDU set BADGE_TEMPO = 30002, BADGE_TEMPO_ACTIF = 0, PRENOM = null where ID = ?"),
       {Ecole::Individu::MoreauArthur});
  // At 0 the filter would drop Moreau and leave three rows instead of four.
  exec(QStringLiteral("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = 1"));
  TFicheBadgeTempo f = fiche();
  QObject proprietaire;
  auto* frame = new TFrameBadgeTempo(&proprietaire, f);

  const ResultTable liste = TFrameBadgeTempo::Liste();
  // with the badge tools' two temporary badges (TANGUY, TARDIEU), by name
  ASSERT_EQ(liste.rowCount(), 4);
  // The column is found by the query's quoted alias, blank included.
  const int nom = liste.columnIndex(QStringLiteral("nom prenom"));
  // The index is used on the rows just below, so a missing column has to stop the test here.
  ASSERT_GE(nom, 0);
  EXPECT_EQ(liste.rowValues(0)[nom].toString(), U("DUPONT Chloé"));
  EXPECT_EQ(liste.rowValues(1)[nom].toString(), U("MOREAU "));
  EXPECT_EQ(liste.rowValues(2)[nom].toString(), U("TANGUY Basile"));

  QString texte;
  ModalScript script;
  // The step is queued before the click, as the result window opens and has to be closed while the
  // click is being handled. It copies the text out because the window is closed at the end of the
  // step.
  script.then("TFRichEditInfo", [&texte](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), U("Résultat"));
    texte = static_cast<TFRichEditInfo*>(w)->Texte();
    w->close();
  });
  frame->ButtonListe->click();
  // No step left over means the window did open and was handled; only then do the checks on the
  // text mean something.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(texte.contains(QStringLiteral("30002"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(U("DUPONT Chloé"))) << texte.toStdString();
}
