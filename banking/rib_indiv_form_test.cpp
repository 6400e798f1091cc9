// "RIB des responsables" under offscreen Qt on the school with its
// guardians' bank details (Ecole::Disquette): finding an individual by badge
// and by name, a RIB typed with dots and blanks stored as 23 characters and
// shown dotted, the copies between the two guardians, the closing refused
// on an invalid RIB, the IBAN mode, the bank organisations' update, and the
// developer's RIB test form.
#include "banking/rib_indiv_form.h"
#include "app/data/cdm_test_support.h"
#include "app/data/cdm2.h"
#include "platform/data/index_def.h"
#include "banking/rib_indiv.h"
#include "foundation/common/bank_settings.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_disquette.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace {

namespace I = Ecole::Disquette::Individu;
namespace R = Ecole::Disquette::Responsable;

class RIBIndivTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    Ecole::Disquette::Ajouter(*db);
    demarrer();
  }
  QString rib(int responsable) {
    const QVariant v = scalar(U("select RIB from RESPONSABLE where ID = ?"), {responsable});
    return v.isNull() ? U("<null>") : v.toString();
  }
  int individu(TRIBIndivForm& f) { return f.CDS.FieldByName(U("ID")).AsInteger(); }
  // The field the individuals are sorted on, empty when none.
  QString tri(TRIBIndivForm& f) {
    const IndexDef* def = f.CDS.IndexName().isEmpty() ? nullptr : f.CDS.IndexDefs().Find(f.CDS.IndexName());
    return def ? def->fields.toUpper() : QString();
  }
  void taper(QLineEdit* e, const char* texte) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, U(texte));
  }
};

TEST(RIBIndiv, StoredAndShownByTheMode) {
  ScopedBankSettings fr(false);
  struct Cas {
    bool iban;
    const char *saisie, *stocke, *affiche;
  };
  for (const Cas& c : {Cas{false, "20041 00001.11122233344 43", "20041000011112223334443", "20041.00001.11122233344.43"},
                       Cas{false, "", "", ""},
                       Cas{true, "fr76 1820 6000 0144 4555 6667 706", "FR7618206000014445556667706",
                           "FR76 1820 6000 0144 4555 6667 706"},
                       Cas{true, "20041 00001 11122233344 43", "FR7620041000011112223334443",
                           "FR76 2004 1000 0111 1222 3334 443"}}) {
    EXPECT_EQ(RIBIndiv::Stocker(U(c.saisie), c.iban), U(c.stocke)) << c.saisie;
    EXPECT_EQ(RIBIndiv::Afficher(U(c.stocke), c.iban), U(c.affiche)) << c.saisie;
  }
  EXPECT_FALSE(RIBIndiv::EstValide(U("20041000011112223334444"), false));
  EXPECT_FALSE(RIBIndiv::EstValide(U("FR7618206000014445556667707"), true));
  EXPECT_EQ(RIBIndiv::MessageInvalide(false), U("RIB Invalide"));
  EXPECT_EQ(RIBIndiv::MessageInvalide(true), U("IBAN invalide"));
  // A stored value that does not parse is shown as it is.
  EXPECT_EQ(RIBIndiv::Afficher(U("1234"), false), U("1234"));
}

TEST_F(RIBIndivTest, FindingByBadgeAndByName) {
  TRIBIndivForm f;
  ASSERT_TRUE(f.CDS.Locate(U("ID"), I::Caron));
  // "1": sorted by badge; "12": the badge 12 exactly, not 120.
  QTest::keyClicks(f.EditBadge, U("1"));
  EXPECT_EQ(tri(f), U("BADGE"));
  QTest::keyClicks(f.EditBadge, U("2"));
  EXPECT_EQ(individu(f), I::Arnaud);
  EXPECT_EQ(f.ResponsableBourseAffiche(), R::ArnaudPaul);
  EXPECT_EQ(f.ResponsableAffiche(), R::ArnaudClaire);
  EXPECT_EQ(f.DBEditTireRespBourse->text(), U("ARNAUD Paul"));
  QTest::keyClicks(f.EditBadge, U("0"));
  EXPECT_EQ(individu(f), I::Barbier);
  // Letters are refused.
  QTest::keyClicks(f.EditBadge, U("a"));
  EXPECT_EQ(f.EditBadge->text(), U("120"));
  // A name prefix in lower case: upper-cased, the badge cleared, sorted by name.
  QTest::keyClicks(f.NomTedit, U("durand e"));
  EXPECT_EQ(f.NomTedit->text(), U("DURAND E"));
  EXPECT_TRUE(f.EditBadge->text().isEmpty());
  EXPECT_EQ(tri(f), U("NOMPRENOM"));
  EXPECT_EQ(individu(f), I::Durand);
  // No guardian: empty fields.
  EXPECT_EQ(f.ResponsableBourseAffiche(), 0);
  EXPECT_TRUE(f.DBEditRIBRespBourse->text().isEmpty());
  EXPECT_FALSE(f.DBEditRIBRespBourse->isEnabled());
  // A title click sorts on its column, again the other way.
  f.DBGrid1TitleClick(0);
  EXPECT_EQ(tri(f), U("BADGE"));
}

// A badge or a name that finds nobody leaves the grid on the row found
// before: no guardian of that row is offered, so that a RIB typed next never
// lands on another individual's guardian. A click on the row shows them again.
TEST_F(RIBIndivTest, ABadgeOrANameThatFindsNobodyOffersNoGuardian) {
  TRIBIndivForm f;
  int cas = 0;
  for (const auto& [edit, texte] : {std::pair<QLineEdit*, const char*>{f.EditBadge, "1209"},
                                    std::pair<QLineEdit*, const char*>{f.NomTedit, "ZZZ"}}) {
    SCOPED_TRACE(texte);
    f.EditBadge->clear();
    QTest::keyClicks(f.EditBadge, U("12"));
    ASSERT_EQ(individu(f), I::Arnaud);
    ASSERT_EQ(f.ResponsableAffiche(), R::ArnaudClaire);
    f.EditBadge->clear();
    QTest::keyClicks(edit, U(texte));
    EXPECT_EQ(f.ResponsableBourseAffiche(), 0);
    EXPECT_EQ(f.ResponsableAffiche(), 0);
    EXPECT_FALSE(f.DBEditRIBRespBourse->isEnabled());
    EXPECT_FALSE(f.DBEditRIBResp->isEnabled());
    EXPECT_TRUE(f.DBEditRIBResp->text().isEmpty());
    emit f.DBGrid1->clicked(f.DBGrid1->currentIndex());
    EXPECT_NE(f.ResponsableAffiche(), 0) << "the row the grid stands on";
    edit->clear();
    ++cas;
  }
  EXPECT_EQ(cas, 2);
}

TEST_F(RIBIndivTest, ARibTypedIsStoredAtOnceAndCopiedBetweenTheGuardians) {
  ScopedBankSettings fr(false);
  TRIBIndivForm f;
  ASSERT_TRUE(f.CDS.Locate(U("ID"), I::Arnaud));
  // Shown dotted: a RIB, and in RIB mode the IBAN through its RIB part.
  EXPECT_EQ(f.DBEditRIBRespBourse->text(), U("20041.00001.11122233344.43"));
  EXPECT_EQ(f.DBEditRIBResp->text(), U("18206.00001.44455566677.06"));
  // Enter on the search edit goes to the RIB chosen in the radio group.
  f.show();
  f.activateWindow();
  f.RadioResp->setChecked(true);
  f.NomTedit->setFocus();
  QTest::keyClick(f.NomTedit, Qt::Key_Return);
  EXPECT_EQ(f.focusWidget(), f.DBEditRIBResp);
  // Typed with dots and blanks: 23 characters, shown dotted.
  taper(f.DBEditRIBRespBourse, "30006 00001.12345678901 89");
  QTest::keyClick(f.DBEditRIBRespBourse, Qt::Key_Return);  // nothing
  EXPECT_TRUE(f.DBEditRIBRespBourseExit());
  EXPECT_EQ(rib(R::ArnaudPaul), U("30006000011234567890189"));
  EXPECT_EQ(f.DBEditRIBRespBourse->text(), U("30006.00001.12345678901.89"));
  // "->": the guardian takes the scholarship guardian's RIB; "<-" back.
  f.Button1to2Click();
  EXPECT_EQ(rib(R::ArnaudClaire), U("30006000011234567890189"));
  EXPECT_EQ(f.DBEditRIBResp->text(), U("30006.00001.12345678901.89"));
  taper(f.DBEditRIBResp, "20041000011112223334443");
  ASSERT_TRUE(f.DBEditRIBRespExit());
  f.Button2To1Click();
  EXPECT_EQ(rib(R::ArnaudPaul), U("20041000011112223334443"));
  // One guardian missing: nothing copied either way.
  ASSERT_TRUE(f.CDS.Locate(U("ID"), I::Barbier));
  EXPECT_EQ(f.ResponsableBourseAffiche(), 0);
  EXPECT_EQ(f.ResponsableAffiche(), R::BarbierAnne);
  f.Button2To1Click();
  f.Button1to2Click();
  EXPECT_EQ(rib(R::BarbierAnne), U("<null>"));
  EXPECT_EQ(rib(R::ArnaudPaul), U("20041000011112223334443"));
  f.hide();
}

// The same guardian as scholarship guardian and guardian: the RIB typed on
// one side is his on the other side at once, so that a copy back ("<-")
// copies what is stored, never the RIB he had before.
TEST_F(RIBIndivTest, OneGuardianInBothRolesShowsHisNewRibOnBothSides) {
  ScopedBankSettings fr(false);
  exec(U("update INDIVIDU set RESPONSABLE = RESPONSABLE_BOURSE where ID = ?"), {I::Arnaud});
  TRIBIndivForm f;
  ASSERT_TRUE(f.CDS.Locate(U("ID"), I::Arnaud));
  ASSERT_EQ(f.ResponsableBourseAffiche(), R::ArnaudPaul);
  ASSERT_EQ(f.ResponsableAffiche(), R::ArnaudPaul);
  f.show();
  taper(f.DBEditRIBRespBourse, "30006 00001 12345678901 89");
  ASSERT_TRUE(f.DBEditRIBRespBourseExit());
  EXPECT_EQ(f.DBEditRIBResp->text(), U("30006.00001.12345678901.89"));
  f.Button2To1Click();
  EXPECT_EQ(rib(R::ArnaudPaul), U("30006000011234567890189"));
  // Typed on the other side, back on the first.
  taper(f.DBEditRIBResp, "20041000011112223334443");
  ASSERT_TRUE(f.DBEditRIBRespExit());
  EXPECT_EQ(f.DBEditRIBRespBourse->text(), U("20041.00001.11122233344.43"));
  f.Button1to2Click();
  EXPECT_EQ(rib(R::ArnaudPaul), U("20041000011112223334443"));
  EXPECT_EQ(f.CDSResponsable.ChangeCount() + f.CDSResponsableBourse.ChangeCount(), 0);
  f.hide();
}

TEST_F(RIBIndivTest, ClosingWithAnInvalidRibStaysOnIt) {
  ScopedBankSettings fr(false);
  RecordingUserInteraction prompts;
  TRIBIndivForm f;
  ASSERT_TRUE(f.CDS.Locate(U("ID"), I::Arnaud));
  f.show();
  taper(f.DBEditRIBResp, "20041000011112223334444");  // wrong key
  EXPECT_FALSE(f.FormCloseQuery());
  EXPECT_EQ(prompts.lastText(), U("RIB Invalide"));
  EXPECT_EQ(f.focusWidget(), f.DBEditRIBResp);
  f.Fermer->click();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(rib(R::ArnaudClaire), U("FR7618206000014445556667706"));
  // Corrected: posted at the closing, which goes through.
  taper(f.DBEditRIBResp, "20041000011112223334443");
  f.Fermer->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(rib(R::ArnaudClaire), U("20041000011112223334443"));
}

TEST_F(RIBIndivTest, InIbanModeACompactIbanIsStored) {
  ScopedBankSettings iban(true);
  RecordingUserInteraction prompts;
  SkinProgramme skin;
  TRIBIndivForm f;
  ASSERT_TRUE(f.CDS.Locate(U("ID"), I::Arnaud));
  EXPECT_EQ(f.DBEditRIBResp->text(), U("FR76 1820 6000 0144 4555 6667 706"));
  f.show();
  taper(f.DBEditRIBResp, "fr76 3000 6000 0112 3456 7890 189");
  EXPECT_TRUE(f.DBEditRIBRespExit());
  EXPECT_EQ(rib(R::ArnaudClaire), U("FR7630006000011234567890189"));
  EXPECT_EQ(f.DBEditRIBResp->text(), U("FR76 3000 6000 0112 3456 7890 189"));
  // A French RIB typed there: its IBAN.
  taper(f.DBEditRIBRespBourse, "30006 00001 12345678901 89");
  EXPECT_TRUE(f.DBEditRIBRespBourseExit());
  EXPECT_EQ(rib(R::ArnaudPaul), U("FR7630006000011234567890189"));
  // A wrong check: "IBAN invalide", nothing stored.
  taper(f.DBEditRIBResp, "FR7630006000011234567890188");
  EXPECT_FALSE(f.DBEditRIBRespExit());
  EXPECT_EQ(prompts.lastText(), U("IBAN invalide"));
  EXPECT_EQ(rib(R::ArnaudClaire), U("FR7630006000011234567890189"));
  f.DBEditRIBResp->setText(U("FR76 3000 6000 0112 3456 7890 189"));
  f.hide();
  SkinProgramme::Appliquer(f);
  RenderScreenshot(f, U("banking_rib_indiv_iban.png"));
}

TEST_F(RIBIndivTest, TheBankOrganisationsFromTheRibs) {
  ScopedBankSettings fr(false);
  SkinProgramme skin;
  TCDM2 central(nullptr, serveur.get());
  TRIBIndivForm f;
  EXPECT_EQ(f.windowTitle(), U("RIB des responsables"));
  EXPECT_TRUE(f.CheckBoxOnlyEmptyOrgaBanque->isChecked());
  ASSERT_TRUE(f.CDS.Locate(U("ID"), I::Arnaud));
  SkinProgramme::Appliquer(f);
  RenderScreenshot(f, U("banking_rib_indiv.png"));
  auto organisme = [this](int id) { return scalar(U("select ORGANISME from RESPONSABLE where ID = ?"), {id}); };
  RecordingUserInteraction prompts;
  // Ticked: the empty ones only, no question (bank 20041: organisation 1).
  f.Button1Click();
  EXPECT_EQ(organisme(R::ArnaudPaul).toInt(), 1);
  EXPECT_EQ(organisme(R::ArnaudClaire).toInt(), 1);
  EXPECT_FALSE(prompts.texts().join(U(" ")).contains(U("Confirmez")));
  // Unticked: the question; no, nothing; yes, every one replaced.
  exec(U("update RESPONSABLE set RIB = '18206000014445556667706' where ID = ?"), {R::ArnaudClaire});
  f.CheckBoxOnlyEmptyOrgaBanque->setChecked(false);
  prompts.answers.push_back(MsgButton::Non);
  f.Button1Click();
  EXPECT_EQ(prompts.shown.last().text,
            U("Confirmez vous le remplacement des organismes bancaires existants par ceux correspondants aux RIB"));
  EXPECT_EQ(organisme(R::ArnaudClaire).toInt(), 1);
  prompts.answers.push_back(MsgButton::Oui);
  f.Button1Click();
  EXPECT_EQ(organisme(R::ArnaudClaire).toInt(), 2);
  EXPECT_TRUE(prompts.lastText().startsWith(U("Traitement terminé : "))) << prompts.lastText().toStdString();
}

TEST_F(RIBIndivTest, TheTestFormFormatsARib) {
  SkinProgramme skin;
  TForm_test f;
  EXPECT_EQ(f.windowTitle(), U("Form_test"));
  f.Edit1->setText(U("20041.00001.11122233344.43"));
  f.Button1Click();
  EXPECT_EQ(f.Memo1->toPlainText(), U("20041000011112223334443"));
  f.Edit1->setText(U("20041.00001.11122233344.44"));
  try {
    f.Button1Click();
    ADD_FAILURE() << "an invalid RIB is refused";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("RIB invalide"));
  }
  EXPECT_EQ(f.Memo1->toPlainText(), U("20041000011112223334443"));
  SkinProgramme::Appliquer(f);
  RenderScreenshot(f, U("banking_form_test.png"));
}

}  // namespace
