// The reference-table editors on the school, offscreen: the common pattern
// (chained additions, the designation check, the delete button), the
// refusal to delete a row still in use, and each member's own rules.
#include "admin/code_banque_form.h"
#include "admin/editeurs_reference.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "app/data/record_form_test_support.h"
#include "app/window_classes.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_editeurs.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {
namespace E = Ecole::Editeurs;

// Gives each test a database completed with the editors' sample rows, the central modules and a
// tracked window. The order matters both ways: rows are inserted in prepare, modules are created
// in SetUp before an editor asks for their datasets, and the window goes before the modules do.
class EditeursTest : public Cdm2Test {
protected:
  SkinProgramme skin;
  void prepare() override {
    E::Ajouter(*db);
    for (const QString& s : reglages) exec(s);
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be checked here
    // before the modules are used.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
  }
  void TearDown() override {
    // The window goes first because it still points to the modules' datasets. The QPointer is null
    // when a test has already deleted its window, and deleting null does nothing.
    delete form.data();
    Cdm2Test::TearDown();
  }
public:
  // Public because the table of deletion cases calls it through an EditeursTest reference, which
  // protected access refuses even inside a test derived from this class.
  template <class T>
  T* ouvrir() {
    T* f = TFrmModele::CreateAvecId<T>(0, 0);
    form = f;
    f->show();
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    return f;
  }
protected:
  // Sends real key presses, so the editors' event filters and textChanged slots run as they do for
  // a user; setText would skip the filters. Selecting everything first makes the typing replace
  // the old value.
  static void taper(QLineEdit* edit, const QString& texte) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texte);
  }
  // The ASSERT leaves only this helper, not the test that called it. Events still queued by the
  // move are handled before the caller reads the controls.
  void aller(TFEditeurReference* f, int id) {
    ASSERT_TRUE(f->Donnees()->Locate(U("ID"), id)) << id;
    QCoreApplication::processEvents();
  }
  // A null result or no number reads as 0, so a query for an ID that yields 0 means that nothing
  // was found.
  int nombre(const QString& sql) { return scalar(sql).toInt(); }
  // Keeps the plain messages only; questions are checked apart, through prompts.questions().
  QStringList messages() const {
    QStringList m;
    for (const auto& s : prompts.shown)
      if (s.kind == U("message")) m << s.text;
    return m;
  }

  QStringList reglages;
  QPointer<QWidget> form;
};

// ---------------------------------------------------------------- the pattern

TEST_F(EditeursTest, TownsChainAdditionsRefuseAnEmptyDesignationAndHaveNoDeletion) {
  auto* f = ouvrir<TFGestionVille>();
  EXPECT_EQ(f->windowTitle(), U("Domiciliations"));
  // isVisible is meaningful here because ouvrir has waited for the window to be shown; a child of
  // a hidden window would report false in any case.
  EXPECT_FALSE(f->NavFrame1->Supprimer->isVisible());
  EXPECT_FALSE(f->EditDesignation->isEnabled()) << "browsing";

  f->NavFrame1->Ajouter->click();
  EXPECT_EQ(f->NavFrame1->Etat, 1);
  EXPECT_TRUE(f->EditDesignation->isEnabled());
  EXPECT_TRUE(f->NavFrame1->Ajouter->isEnabled()) << "records are chained";
  taper(f->EditDesignation, U("MARSEILLE"));
  // The second "Ajouter" validates the first record before starting another.
  f->NavFrame1->Ajouter->click();
  // Counted in the database while the second record is open, which proves that the first was
  // applied and not merely posted in memory.
  EXPECT_EQ(nombre(U("select count(*) from VILLE where DESIGNATION = 'MARSEILLE'")), 1);
  EXPECT_EQ(f->NavFrame1->Etat, 1);
  EXPECT_TRUE(f->EditDesignation->text().isEmpty());

  // An empty designation is refused; the record stays in creation.
  f->NavFrame1->Valider->click();
  EXPECT_EQ(messages(), QStringList{U("Absence de désignation")});
  EXPECT_EQ(f->NavFrame1->Etat, 1);
  taper(f->EditDesignation, U("NICE"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_FALSE(f->EditDesignation->isEnabled());
  EXPECT_EQ(nombre(U("select count(*) from VILLE where DESIGNATION = 'NICE'")), 1);
  // Neither the chained addition nor the refused validation may have left a blank row behind.
  EXPECT_EQ(nombre(U("select count(*) from VILLE where DESIGNATION is null or DESIGNATION = ''")), 0);
}

// ---------------------------------------------------------------- references

struct CasSuppression {
  std::function<TFEditeurReference*(EditeursTest&)> Ouvrir;
  const char* Nom;
  // A row named elsewhere, whose deletion must be refused. 0 skips that half of the case, as for
  // the other scholarship.
  int Utilise;
  // Compared as a prefix, so a case can stop before a number of references that depends on the
  // sample rows.
  const char* Message;
  int Libre;
  const char* Table;
};

// Runs the same two steps over the editors that allow deletion: the row in use must survive in the
// table and in the list, and remain current; the free row must leave both.
TEST_F(EditeursTest, ARowInUseIsKeptAFreeOneIsDeleted) {
  const CasSuppression cas[] = {
      {[](EditeursTest& t) { return t.ouvrir<TFgestionOrgaBanque>(); }, "bank", 1,
       "Suppression impossible : LA BANQUE POSTALE est utilisé par 1 enregistrement(s) de FINANCES", E::OrganismeLibre,
       "ORGANISME_BANCAIRE"},
      {[](EditeursTest& t) { return t.ouvrir<TFGestionGroupe>(); }, "group", 1,
       "Suppression impossible : Internat est utilisé par ", E::GroupeLibre, "GROUPE"},
      {[](EditeursTest& t) { return t.ouvrir<TFGestionTypeAcces>(); }, "access type", 1,
       "Suppression impossible : ", E::TypeAccesLibre, "TYPE_ACCES"},
      {[](EditeursTest& t) { return t.ouvrir<TFGestionFrais>(); }, "fee", E::FraisFoyer,
       "Suppression impossible : Cotisation foyer est utilisé par 2 enregistrement(s) de FRAIS_LIEN", E::FraisLibre,
       "FRAIS"},
      {[](EditeursTest& t) { return t.ouvrir<TFAutreBourse>(); }, "other scholarship", 0, "", E::BourseLibre,
       "BOURSES_DEF"},
      {[](EditeursTest& t) { return t.ouvrir<TFModeReglement>(); }, "mode", 1,
       "Suppression impossible : Chèque est utilisé par ", E::ModeLibre, "MODE_REGLEMENT"},
      {[](EditeursTest& t) { return t.ouvrir<TFormZones>(); }, "zone", E::ZoneInternat,
       "Suppression impossible : Internat est utilisé par 1 enregistrement(s) de LECTEUR", E::ZoneSelf, "ZONE"},
  };
  for (const CasSuppression& c : cas) {
    SCOPED_TRACE(c.Nom);
    // Without this, the messages of the previous case would be counted in the size check below.
    prompts.shown.clear();
    TFEditeurReference* f = c.Ouvrir(*this);
    const QString table = QString::fromUtf8(c.Table);
    if (c.Utilise) {
      aller(f, c.Utilise);
      // Taken before the click to show that the refusal did not remove the row from memory while
      // the database kept it.
      const int avant = f->Donnees()->RecordCount();
      f->NavFrame1->Supprimer->click();
      ASSERT_EQ(messages().size(), 1);
      EXPECT_TRUE(messages().first().startsWith(QString::fromUtf8(c.Message))) << messages().first().toStdString();
      EXPECT_EQ(nombre(U("select count(*) from ") + table + U(" where ID = ") + QString::number(c.Utilise)), 1);
      EXPECT_EQ(f->Donnees()->RecordCount(), avant) << "the list stays as it was";
      EXPECT_EQ(f->Donnees()->FieldByName(U("ID")).AsInteger(), c.Utilise);
    }
    aller(f, c.Libre);
    // Prepared before the click, because the click opens a modal question and does not return
    // until that is answered.
    CliquerDansFenetreModale(U("Oui"));
    f->NavFrame1->Supprimer->click();
    EXPECT_EQ(nombre(U("select count(*) from ") + table + U(" where ID = ") + QString::number(c.Libre)), 0);
    EXPECT_FALSE(f->Donnees()->Locate(U("ID"), c.Libre));
    // Closes this editor before the next case opens its own, and sets form to null, so TearDown
    // does not delete it a second time.
    delete f;
  }
}

// ---------------------------------------------------------------- fee products

TEST_F(EditeursTest, FeeAmountChangedRewritesTheLinesOnlyWhenAsked) {
  auto* f = ouvrir<TFGestionFrais>();
  EXPECT_EQ(f->windowTitle(), U("Produits annexes"));
  aller(f, E::FraisFoyer);
  // The order counts. The first pass stores 11.5 and, answered no, leaves the two linked lines at
  // 10; the second moves from 11.5 to 12.5, so the amount differs again and the question returns,
  // this time answered yes.
  for (const bool oui : {false, true}) {
    SCOPED_TRACE(oui);
    prompts.shown.clear();
    f->NavFrame1->Modifier->click();
    // One pass types a point, the other a comma, so both ways of entering decimals are covered.
    taper(f->EditMontant, oui ? U("12.5") : U("11,5"));
    prompts.answers = {oui ? MsgButton::Oui : MsgButton::Non};
    f->NavFrame1->Valider->click();
    ASSERT_EQ(prompts.questions().size(), 1);
    EXPECT_EQ(prompts.questions().first(),
              U("Souhaitez vous mettre à jour le montant de ce produit annexe pour les individus concernés ? "));
    EXPECT_EQ(nombre(U("select count(*) from FRAIS where ID = 800000 and MONTANT = ") + (oui ? U("12.5") : U("11.5"))), 1)
        << "a typed point became a comma, read as the decimal separator";
    // Two lines are expected in both passes: still at 10 after the refusal, at 12.5 after the
    // agreement.
    EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where FRAIS = 800000 and MONTANT = ") +
                     (oui ? U("12.5") : U("10"))),
              2);
  }
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 1 and MONTANT = 120")), 1) << "another product's line";
  // A designation of 41 characters is refused, the record stays in edit.
  prompts.shown.clear();
  f->NavFrame1->Modifier->click();
  // One character over the limit; the 40 typed afterwards sits exactly on it and must pass.
  taper(f->EditDesignation, QString(41, QLatin1Char('x')));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  ASSERT_FALSE(prompts.shown.isEmpty());
  EXPECT_EQ(prompts.shown.last().text, U("La désignation du produit ne doit pas faire plus de 40 caractères"));
  EXPECT_EQ(scalar(U("select DESIGNATION from FRAIS where ID = 800000")).toString(), U("Cotisation foyer"));
  taper(f->EditDesignation, QString(40, QLatin1Char('x')));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(scalar(U("select DESIGNATION from FRAIS where ID = 800000")).toString(), QString(40, QLatin1Char('x')));
}

TEST_F(EditeursTest, FeeDesignationStoredLongerIsKeptWhenLeftUntouched) {
  // Written directly in SQL, because the editor would refuse to store 45 characters.
  exec(U("update FRAIS set DESIGNATION = ? where ID = 800000"), {QString(45, QLatin1Char('y'))});
  auto* f = ouvrir<TFGestionFrais>();
  aller(f, E::FraisFoyer);
  f->NavFrame1->Modifier->click();
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0) << (prompts.shown.isEmpty() ? std::string() : prompts.shown.last().text.toStdString());
  EXPECT_EQ(scalar(U("select DESIGNATION from FRAIS where ID = 800000")).toString(), QString(45, QLatin1Char('y')));
  // Changed, it is held to 40 characters.
  f->NavFrame1->Modifier->click();
  // Shorter than the stored name but still over 40: the exception holds for an identical text, not
  // for any text that is no longer than before.
  taper(f->EditDesignation, QString(44, QLatin1Char('y')));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  EXPECT_EQ(scalar(U("select DESIGNATION from FRAIS where ID = 800000")).toString(), QString(45, QLatin1Char('y')));
}

// ---------------------------------------------------------------- payment modes

TEST_F(EditeursTest, DirectDebitModeIsNeitherDeletedNorRenamedNorTyped) {
  auto* f = ouvrir<TFModeReglement>();
  EXPECT_EQ(f->windowTitle(), U("Modes de règlement"));
  // Row 4 is the direct-debit mode, protected by its designation and not by its number.
  aller(f, 4);
  f->NavFrame1->Supprimer->click();
  EXPECT_EQ(messages(), QStringList{U("Ce mode ne peut être supprimé")});
  EXPECT_EQ(nombre(U("select count(*) from MODE_REGLEMENT where ID = 4")), 1);
  f->NavFrame1->Modifier->click();
  EXPECT_FALSE(f->EditDesignation->isEnabled()) << "shown, its designation cannot change";
  f->NavFrame1->Annuler->click();

  // A new mode starts with the defaults and cannot be named like it.
  prompts.shown.clear();
  f->NavFrame1->Ajouter->click();
  EXPECT_TRUE(f->EditDesignation->isEnabled());
  // Positions in the lists: 2 is "Ne jamais imprimer" for both receipts, 3 is "Autre" for the
  // type.
  EXPECT_EQ(f->RadioRecu->ItemIndex(), 2);
  EXPECT_EQ(f->RadioRecuBadge->ItemIndex(), 2);
  EXPECT_EQ(f->RadioType->ItemIndex(), 3);
  // The keys arrive one at a time, so the refusal falls on the closing bracket that completes the
  // name. That gives a single message and an empty edit.
  taper(f->EditDesignation, U("<PRELEVEMENT>"));
  EXPECT_EQ(messages(), QStringList{U("Le nouveau mode ne peut pas être désigné par <PRELEVEMENT>")});
  EXPECT_TRUE(f->EditDesignation->text().isEmpty());
  taper(f->EditDesignation, U("Virement bancaire"));
  f->RadioType->findChildren<QRadioButton*>().value(0)->click();
  f->NavFrame1->Valider->click();
  // The one row found is the original; the refused name was not stored a second time.
  EXPECT_EQ(nombre(U("select count(*) from MODE_REGLEMENT where DESIGNATION = '<PRELEVEMENT>'")), 1);
  // Reads as RECU 2, RECU_BADGE 2 and TYPE_REGT 0: the two defaults kept, and the first radio
  // button clicked.
  EXPECT_EQ(scalar(U("select RECU || RECU_BADGE || TYPE_REGT from MODE_REGLEMENT where DESIGNATION = 'Virement bancaire'"))
                .toString(),
            U("220"));
}

// ---------------------------------------------------------------- bank organisations

TEST_F(EditeursTest, BankCodeTakenWhenNoneAskedWhenAnother) {
  auto* f = ouvrir<TFgestionOrgaBanque>();
  QStringList recherches;
  // Stands in for the modal lookup: it records the text searched and always answers 10278, so the
  // test controls the code found.
  f->Chercher = [&](const QString& texte) {
    recherches << texte;
    return 10278;
  };
  aller(f, E::OrganismeLibre);
  // Clicked without "Modifier" first, so this takes the path that writes the code at once.
  f->BoutonCodeBanque->click();
  EXPECT_EQ(recherches, QStringList{U("BAN")});
  EXPECT_TRUE(prompts.questions().isEmpty());
  EXPECT_EQ(scalar(U("select CODE_BANQUE from ORGANISME_BANCAIRE where ID = 800000")).toString(), U("10278"));
  // The method's own Edit and Post must not leave the navigator in a changing state.
  EXPECT_EQ(f->NavFrame1->Etat, 0);

  // This organisation already holds 30004, so the same answer of 10278 now leads to the question:
  // refused, the old code stays; accepted, it is replaced.
  aller(f, E::OrganismeCode);
  prompts.answers = {MsgButton::Non};
  f->BoutonCodeBanque->click();
  EXPECT_EQ(prompts.questions(),
            QStringList{U("Le code banque est déjà renseigné, êtes vous certain de vouloir le changer ?")});
  EXPECT_EQ(scalar(U("select CODE_BANQUE from ORGANISME_BANCAIRE where ID = 800001")).toString(), U("30004"));
  prompts.answers = {MsgButton::Oui};
  f->BoutonCodeBanque->click();
  EXPECT_EQ(scalar(U("select CODE_BANQUE from ORGANISME_BANCAIRE where ID = 800001")).toString(), U("10278"));
}

TEST_F(EditeursTest, BankCodeLookupSearchesByNameAndCodeAndSorts) {
  TCodeBanqueForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), U("Trouver un code banque ?"));
  EXPECT_EQ(form.CodeCourant(), 30004) << "listed by designation";
  QTest::keyClicks(form.EditNom, U("credit l"));
  EXPECT_EQ(form.CodeCourant(), 30002);
  // The code is searched by its beginning, 2004 leading to 20041, and typing it empties the name.
  // The reverse is checked just after, when typing a name empties the code.
  QTest::keyClicks(form.EditCode, U("2004"));
  EXPECT_TRUE(form.EditNom->text().isEmpty());
  EXPECT_EQ(form.CodeCourant(), 20041);
  form.EditNom->clear();
  QTest::keyClicks(form.EditNom, U("c"));
  EXPECT_TRUE(form.EditCode->text().isEmpty());
  EXPECT_EQ(form.CodeCourant(), 18206);
  // A title click sorts on that column, a second one reverses it.
  form.TitreClick(0);
  form.Codes.First();
  EXPECT_EQ(form.CodeCourant(), 10278);
  form.TitreClick(0);
  form.Codes.First();
  EXPECT_EQ(form.CodeCourant(), 30004);
  ASSERT_TRUE(SaveScreenshot(form, U("code_banque_form.png")));
}

// ---------------------------------------------------------------- other scholarships

TEST_F(EditeursTest, OtherScholarshipSavedWithItsDefaultsAndTheModuleListReRead) {
  auto* f = ouvrir<TFAutreBourse>();
  EXPECT_EQ(f->windowTitle(), U("Autres bourses"));
  f->NavFrame1->Ajouter->click();
  // Both boxes start clear although PAYE is 1 by default, since "Déductible" is its opposite.
  EXPECT_FALSE(f->CheckReaffect->isChecked());
  EXPECT_FALSE(f->CheckDeductible->isChecked());
  taper(f->EditDesignation, U("Bourse du foyer"));
  taper(f->EditMontant, U("25.5"));
  f->CheckDeductible->setChecked(true);
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  // The digits after the slash are AUTRE_BOURSE 1, TRIMESTRIELLE 0, REAFFECT_AUTO 0 and PAYE 0,
  // the last because "Déductible" was ticked. The 25.5 typed with a point comes back as 25.50.
  EXPECT_EQ(scalar(U("select MONTANT || '/' || AUTRE_BOURSE || TRIMESTRIELLE || REAFFECT_AUTO || PAYE from BOURSES_DEF "
                     "where DESIGNATION = 'Bourse du foyer'"))
                .toString(),
            U("25.50/1000"));
  const int id = nombre(U("select ID from BOURSES_DEF where DESIGNATION = 'Bourse du foyer'"));
  EXPECT_GT(id, E::BourseLibre);
  // An ASSERT, because the next line dereferences the module.
  ASSERT_NE(BourseDM(), nullptr);
  // Shows that the validation also reloaded the scholarship module's definitions, not just the
  // editor's own list.
  EXPECT_EQ(BourseDM()->DesignationsDef.value(id), U("Bourse du foyer"));
  EXPECT_EQ(f->Donnees()->FieldByName(U("ID")).AsInteger(), id) << "the list re-read on the new row";
}

// ---------------------------------------------------------------- zones

TEST_F(EditeursTest, NewZoneNumberedByItsGenerator) {
  auto* f = ouvrir<TFormZones>();
  EXPECT_EQ(f->windowTitle(), U("Zones"));
  f->NavFrame1->Ajouter->click();
  taper(f->EditDesignation, U("Gymnase"));
  f->NavFrame1->Valider->click();
  const int id = nombre(U("select ID from ZONE where DESIGNATION = 'Gymnase'"));
  EXPECT_GT(id, 0);
  // gen_id with a step of 0 reads the generator without advancing it. Equality proves that the
  // zone's ID came from it and that a single addition drew no further number.
  EXPECT_EQ(nombre(U("select gen_id(ZONE, 0) from RDB$DATABASE")), id);
}

// ---------------------------------------------------------------- registration

// Every menu entry's class opens its editor (and the prestation editor's
// reader button, which asks for "TFGestionLecteur", the readers editor).
TEST_F(EditeursTest, EveryClassOpensItsEditor) {
  EnregistrerEditeursReference();
  const std::pair<const char*, const char*> classes[] = {
      {"TFGestionVille", "Domiciliations"},       {"TFgestionOrgaBanque", "Organismes bancaires"},
      {"TFGestionGroupe", "Groupes"},             {"TFGestionRegroupement", "Regroupement"},
      {"TFGestionTypeAcces", "Type d'acces"},     {"TFGestionFrais", "Produits annexes"},
      {"TFAutreBourse", "Autres bourses"},        {"TFModeReglement", "Modes de règlement"},
      {"TCodeBanqueForm", "Trouver un code banque ?"}, {"TFGestionEtablissements", "Etablissements"},
      {"TFGestionDivision", "Divisions"},         {"TFGestionLecteur", "Lecteurs"},
  };
  // The caption and the class name are both checked, so a name registered with the wrong type is
  // caught even if the window opens.
  for (const auto& [classe, titre] : classes) {
    SCOPED_TRACE(classe);
    const FabriqueFenetre* f = TrouverClasseFenetre(QString::fromLatin1(classe));
    ASSERT_NE(f, nullptr);
    std::unique_ptr<QWidget> w(f->Creer(0, -1));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), U(titre));
    // metaObject gives the real class of the object behind the QWidget pointer, provided that
    // class declares Q_OBJECT.
    EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(classe));
  }
  // The registry is global to the program, so it is emptied for the tests that follow.
  OublierClassesFenetres();
}

// ---------------------------------------------------------------- pictures

TEST_F(EditeursTest, Screenshots) {
  // Takes one picture while browsing and one while changing, then cancels, so nothing is saved. An
  // ASSERT failing here ends this lambda only, and the remaining editors are still photographed.
  const auto photo = [&](TFEditeurReference* f, const QString& nom, int id) {
    aller(f, id);
    ASSERT_TRUE(SaveScreenshot(*f, nom + U("_browse.png")));
    f->NavFrame1->Modifier->click();
    ASSERT_TRUE(SaveScreenshot(*f, nom + U("_edit.png")));
    f->NavFrame1->Annuler->click();
  };
  photo(ouvrir<TFGestionVille>(), U("gestion_ville"), 1);
  photo(ouvrir<TFgestionOrgaBanque>(), U("gestion_orga_banque"), 1);
  photo(ouvrir<TFGestionGroupe>(), U("gestion_groupe"), 1);
  photo(ouvrir<TFGestionRegroupement>(), U("gestion_regroupement"), 2);
  photo(ouvrir<TFGestionTypeAcces>(), U("gestion_type_acces"), 1);
  photo(ouvrir<TFGestionFrais>(), U("gestion_frais"), E::FraisFoyer);
  photo(ouvrir<TFAutreBourse>(), U("autre_bourse"), E::BourseLibre);
  photo(ouvrir<TFModeReglement>(), U("mode_reglement"), 1);
  photo(ouvrir<TFormZones>(), U("form_zones"), E::ZoneInternat);
}

}  // namespace
