// "Etiquettes" run as the user runs them: the layout read for this
// workstation, the labels of each kind, the division options.
#include "reports/individuals/etiquettes_forms.h"
#include "foundation/data/parameters.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/report/prepared_report.h"
#include "platform/testing/recording_user_interaction.h"
#include "reports/informations/formes_informations_test_support.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

namespace {
class EtiquettesFormTest : public FormesInformationsTest {
protected:
  // Returns the label texts in print order, blank labels included, and leaves the dataset's cursor
  // at the end.
  QStringList textes(TFEtatCommunsEtiquettes& f) {
    QStringList out;
    for (f.DataSDS.First(); !f.DataSDS.Eof(); f.DataSDS.Next()) out << f.DataSDS.FieldByName(U("TextToprint")).AsString();
    return out;
  }
  // The guardians' layout for this computer, as "Mise en page" leaves it.
  void miseEnPage(int type) {
    // Whatever the kind asked for, the values written are those of the login model, which is
    // enough for AffecterVariablesMiseEnPage to find each parameter.
    TParameters& p = EnsureParameters();
    for (const auto& m : Etiquettes::ParametresMiseEnPage())
      p.SetLocalValue(Etiquettes::Section(type), U(m.Nom), U(m.ModeleLogins));
  }
};
}  // namespace

// A new database: the logins' model is installed and copied for this
// computer, 3 columns and 12 rows, so 37 labels take two pages.
TEST_F(EtiquettesFormTest, LoginLabelsOnANewDatabase) {
  // Starting from zero proves that the 11 rows counted below were written by showing the window.
  ASSERT_EQ(scalar(U("select count(*) from PARAMETERS where SECTION = 'Etiquettes des logins'")).toInt(), 0);
  TFEtatCommunsEtiquettes f;
  // The kind has to be set before the window is shown, because FormShow reads it to choose panels,
  // title and order.
  f.setProperty("ReportType", int(EtiquettesLogin));
  montrer(f, U("etiquettes_logins.png"));
  EXPECT_EQ(f.windowTitle(), U("Etiquettes des logins / passe"));
  EXPECT_EQ(scalar(U("select count(*) from PARAMETERS where SECTION = 'Etiquettes des logins' and COMPUTER = '<MODEL>'"))
                .toInt(),
            11);
  EXPECT_EQ(f.RadioGroupTri->GetSelectedCaption(), U("Division"));
  EXPECT_EQ(f.RadioGroupDivision->Items(), (QStringList{U("A coté du nom"), U("En dessous du nom")}));
  EXPECT_TRUE(f.CheckBoxNoBadge->isHidden());
  f.CheckBoxURLWEB->setChecked(true);
  f.EditURLWEB->setText(U("https://ent.lycee.fr"));
  verifier(f, visualiser(f, f.Visualiser), U("Communs/Etiquettes"));
  EXPECT_EQ(textes(f), (QStringList{U("MARTIN Léa - 2NDE A\r\nLogin : lea.martin\r\nPasse : a1b2c3\r\nhttps://ent.lycee.fr"),
                                    U("FOURNIER Jules - TERM C\r\nLogin : jules.fournier\r\nPasse : x9y8z7\r\nhttps://ent.lycee.fr")}));
  EXPECT_EQ(f.Rapport()->variable(U("Columns")).toString(), U("3"));

  // With 3 columns and 12 rows a page holds 36 labels, so 37 is the smallest count that needs a
  // second page.
  f.EditBadgeDebut->setText(U("1"));
  f.EditBadgeFin->setText(U("37"));
  const PreparedReport pages = visualiser(f, f.ButtonBadges);
  EXPECT_EQ(pages.pageCount(), 2) << "36 labels a page";
  verifier(f, pages, U("Communs/Etiquettes.Badges.seul"));
  // Badge labels run from the highest number down, so the first record carries 37.
  f.DataSDS.First();
  EXPECT_EQ(f.DataSDS.FieldByName(U("TextToprint")).AsString(), U("Badge n°37"));
}

TEST_F(EtiquettesFormTest, GuardianLabelsNeedTheirLayout) {
  TFEtatCommunsEtiquettes f;
  f.setProperty("ReportType", int(EtiquettesResponsables));
  montrer(f, U("etiquettes_responsables.png"));
  EXPECT_TRUE(f.GroupBoxbadgeNum->isHidden());
  EXPECT_TRUE(f.PanelDivision->isHidden());
  // An empty callback takes the place of the preview, so no window opens during the run.
  f.MontrerEtat = [](Report&) {};
  try {
    f.VisualiserClick();
    ADD_FAILURE() << "no layout for this computer";
  } catch (const std::exception& e) {
    // The message names a layout field: the run got through the query and failed when the report
    // variables were read.
    EXPECT_EQ(QString::fromUtf8(e.what()), U("Le champ PageMarginLeft n'est pas défini dans les paramètres de mise en page"));
  }
  // Two children of one guardian: two labels, at the third position.
  miseEnPage(EtiquettesResponsables);
  auto* liste = f.Individus.get();
  liste->Items().Add(U("1"), U("MARTIN Léa"));
  liste->Items().Add(U("2"), U("MARTIN Hugo"));
  f.EditFirstEtiquette->setValue(3);
  f.VisualiserClick();
  const QStringList t = textes(f);
  // Position 3 puts two blank labels ahead of the two real ones, which makes 4 and places the
  // guardian's labels at indexes 2 and 3.
  ASSERT_EQ(t.size(), 4);
  EXPECT_EQ(t[0], U(" "));
  EXPECT_EQ(t[2], t[3]);
  EXPECT_EQ(t[2], U("MARTIN Sophie\r\n8 rue Monge\r\n\r\n75005 PARIS"));
}

TEST_F(EtiquettesFormTest, BadgeLabelsAndTheDivisionOptions) {
  miseEnPage(EtiquettesBadges);
  // Created before the click so that the message about the order is recorded instead of waiting
  // for an answer.
  RecordingUserInteraction ui;
  TFEtatCommunsEtiquettes f;
  f.setProperty("ReportType", int(EtiquettesBadges));
  montrer(f, U("etiquettes_badges.png"));
  EXPECT_FALSE(f.PanelDivision->isHidden());
  EXPECT_EQ(f.RadioGroupTri->GetSelectedCaption(), U("Nom"));
  // click() sends the clicked signal on which the handler depends; setChecked would tick the box
  // without changing the order.
  f.CheckBoxDivisionNewPage->click();
  EXPECT_EQ(ui.lastText(), Etiquettes::MessageTriDivision());
  EXPECT_EQ(f.RadioGroupTri->GetSelectedCaption(), U("Division"));

  // A bound that is not a whole number is cleared and refused.
  f.badgedebut->setText(U("12a"));
  // Called directly, not through the focus event, so the exception reaches the test instead of the
  // guard in eventFilter.
  EXPECT_THROW(f.CheckInteger(f.badgedebut), std::exception);
  EXPECT_TRUE(f.badgedebut->text().isEmpty());

  // Picked individuals override the badge filter: GIRARD Lina has none.
  f.Individus->Items().Add(U("20"), U("GIRARD Lina"));
  // These bounds are valid and would normally add a range, so their absence from the clause shows
  // that the picked individual wins.
  f.badgedebut->setText(U("1000"));
  f.badgefin->setText(U("1001"));
  EXPECT_EQ(f.GetRequestWhere(), U(" where  INDIVIDU.id in (20)"));
  Report* montre = nullptr;
  f.MontrerEtat = [&](Report& r) { montre = &r; };
  f.VisualiserClick();
  // Without a badge number the ten spaces that separate it from the division remain at the start
  // of the line.
  EXPECT_EQ(textes(f), QStringList{U("          Div: 2NDE A\r\nGIRARD Lina")});
  ASSERT_NE(montre, nullptr);
  Band* bande = montre->findBand(U("GroupHeaderDivision"));
  ASSERT_NE(bande, nullptr);
  // The page break was ticked and the order is now by division, so the band has both its break and
  // its grouping field.
  EXPECT_EQ(bande->attr(U("newPage")), U("true"));
  EXPECT_EQ(bande->attr(U("by")), U("DataSDS.division"));
}
