// The guardian frames of an individual's file over the school's second
// central module: Emma Bernard has her five guardians (IBANs), Chloé Dupont
// a guardian with a plain RIB, Gabriel Dubois none.
#include "individuals/responsables/frame_responsable.h"
#include "app/data/cdm2_test_support.h"
#include "banking/bic_data_module.h"
#include "banking/responsables_prelevement.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/check_list_items.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/help_bic_frame.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "foundation/ui/zyl_db_lookup_combo.h"
#include "individuals/responsables/form_select_responsable_type.h"
#include "individuals/responsables/frame_responsable_list.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {
// Reads as FR76, bank 20041, branch 00001, account 01234567890, key 63. The tests get a refused
// identifier by raising the last digit to 64, which no longer matches the key computed from the
// rest.
const QString IbanPoste = QStringLiteral("FR7620041000010123456789063");  // 20041 / 00001

// Switches on each optional role and display, so a test only has to turn off or lock what it
// studies. The lock settings keep their defaults here.
ReglagesResponsables tousLesRoles() {
  ReglagesResponsables r;
  r.BoursesActives = true;
  r.Prelevement = true;
  r.DeuxPrelevements = true;
  r.AfficherRIB = true;
  return r;
}

}  // namespace

// Common ground of the frame tests: a window that owns the frames, the list that drives them and,
// for tests that need it, the BIC module. The frames work on the datasets of cdm2, so rows must be
// placed and changed there before a load.
class FrameResponsableTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this test the
    // lines below would run on a module that was not set up.
    if (HasFatalFailure()) return;
    module();
    cdm2->IndividuCDS.Open();
    fenetre = std::make_unique<QWidget>();
    fenetre->setWindowTitle(QStringLiteral("Responsables"));
    // A layout built with the window as its parent installs itself there, which is what lets
    // ajouter() reach it through layout().
    new QVBoxLayout(fenetre.get());
    liste = std::make_unique<TFrameResponsableList>();
  }
  void TearDown() override {
    // The registered object can be a local of the test body, already destroyed at this point, so
    // the pointer is cleared before anything else and no later test can reach it.
    EnregistrerResponsablesPrelevement(nullptr);
    liste.reset();
    // Deletes the frames too, as children of the window. It has to happen before the base
    // TearDown, because the frames point to datasets of the central module.
    fenetre.reset();
    bic.reset();
    Cdm2Test::TearDown();
  }
  // Moves the current row of the individuals, from which the frames take their guardian links. The
  // frames go on showing the previous guardians until Charger() is called.
  void individu(int id) {
    ASSERT_TRUE(cdm2->IndividuCDS.Locate(QStringLiteral("ID"), id));
  }
  // The window owns the frame and the list only refers to it. IBAN or RIB mode is fixed when the
  // frame is made, so a test that depends on it sets its ScopedBankSettings before calling this.
  TFrameResponsable* ajouter(const char* colonne, const ReglagesResponsables& r = tousLesRoles()) {
    auto* frame = new TFrameResponsable(fenetre.get(), r);
    frame->setObjectName(QString::fromLatin1(colonne));
    fenetre->layout()->addWidget(frame);
    liste->AjouterFrame(frame, QString::fromLatin1(colonne));
    return frame;
  }
  // Registers the roles in the order of their kinds, so that ParType() answers 0 for the first
  // legal guardian, 1 for the second, 2 for the scholarship one, 3 and 4 for the two direct-debit
  // ones.
  void cinqRoles(const ReglagesResponsables& r = tousLesRoles()) {
    for (const char* c : {"responsable", "responsable2", "responsable_bourse", "responsable_prelev",
                          "responsable_prelev2"})
      ajouter(c, r);
  }
  // Reads the table itself and not a dataset, so it shows what has really been written and ignores
  // input still pending in a frame. A null column comes back as an empty string.
  QString colonne(int id, const char* col) {
    return scalar(QStringLiteral("select ") + QString::fromLatin1(col) + QStringLiteral(" from RESPONSABLE where ID = ?"),
                  {id})
        .toString();
  }
  // The school's identifiers of Claire Bernard and Marc Dupont with their
  // keys put right (the shown ones are then grouped, not flagged).
  void identifiantsValides() {
    // The key is 97 less the remainder by 97 of 89 x bank + 15 x branch + 3 x account. For 18206,
    // 00001 and 05555666677 the remainder is 21, which gives 76; for the account 09876543210 below
    // it is 88, which gives 09. Call this before Charger(), or the frame keeps the values it has
    // read.
    exec(QStringLiteral("update RESPONSABLE set RIB = 'FR7618206000010555566667776' where ID = 3"));
    exec(QStringLiteral("update RESPONSABLE set RIB = '18206000010987654321009' where ID = 2"));
  }
  // Claire's frame, her row in edit; the BIC table knows 20041/00001.
  TFrameResponsable* claireEnSaisie() {
    // The table is changed before the load so that the frame reads the valid IBAN. The caller must
    // already have chosen IBAN mode, and ends with Annuler() to drop the row left in edit.
    identifiantsValides();
    exec(QStringLiteral("insert into BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET, BIC) values (20041, 1, 'PSSTFRPPNCE')"));
    bic = std::make_unique<TBIC_DataModule>();
    TFrameResponsable* f = ajouter("responsable");
    individu(Ecole::Individu::BernardEmma);
    f->Charger();
    f->EditerOuCreer(false);
    return f;
  }
  // Gives the value in the dataset's current row, pending changes included, where colonne() gives
  // the one stored in the table.
  static QString texte(DataSet* ds, const char* col) { return ds->FieldByName(QString::fromLatin1(col)).AsString(); }

  std::unique_ptr<QWidget> fenetre;
  std::unique_ptr<TFrameResponsableList> liste;
  std::unique_ptr<TBIC_DataModule> bic;
};

// ------------------------------------------------------------------ look

struct ModeCase {
  // One display mode with the individual to load, the two labels expected in that mode and the
  // name of its screenshot.
  const char* name;
  bool iban;
  int individu;
  const char* libelleRIB;
  const char* libelleBIC;
  const char* png;
};

class FrameResponsableModeTest : public FrameResponsableTest, public ::testing::WithParamInterface<ModeCase> {};

// The direct-debit guardian with the rate; in IBAN mode the BIC, its help
// and the RIB line under the IBAN.
TEST_P(FrameResponsableModeTest, ShowsTheModesControls) {
  const ModeCase& c = GetParam();
  // Must stand before ajouter(), since the frame reads the program's mode only once, in its
  // constructor.
  ScopedBankSettings banque(c.iban);
  // Links individual 3 to guardian 2 for the direct debit, and to guardian 4 as second debtor. The
  // RIB case then expects the identifier that identifiantsValides() gives to guardian 2.
  exec(QStringLiteral("update INDIVIDU set RESPONSABLE_PRELEV = 2, RESPONSABLE_PRELEV2 = 4 where ID = 3"));
  identifiantsValides();
  // The dataset has been open since SetUp, before the links were changed, so it is reopened to
  // read them.
  cdm2->IndividuCDS.Close();
  cdm2->IndividuCDS.Open();
  individu(c.individu);
  TFrameResponsable* f = ajouter("responsable_prelev");
  f->Charger();
  fenetre->resize(900, 330);
  // The checks below use isVisible(), which is false for any child of a window that is not shown,
  // even one the frame means to display.
  fenetre->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));

  EXPECT_EQ(f->GroupBoxCoordonnees->title(), U("Coordonnées"));
  EXPECT_EQ(f->LabelTelephone1->text(), U("Téléphone 1"));
  EXPECT_EQ(f->LabelIdCheque->text(), U("Id. chèque"));
  EXPECT_EQ(f->ButtonCopierCoordonnees->text(), U("Copier"));
  EXPECT_EQ(f->ButtonLireRIB->text(), U("->"));
  EXPECT_EQ(f->LabelRIB->text(), U(c.libelleRIB));
  EXPECT_EQ(f->LabelBIC->text(), U(c.libelleBIC));
  EXPECT_EQ(f->EditRIB->isIBAN(), c.iban);
  EXPECT_EQ(f->EditBIC->isVisible(), c.iban);
  EXPECT_EQ(f->FrameHelpBIC1->isVisible(), c.iban);
  EXPECT_EQ(f->EditRIB2->isVisible(), c.iban);
  EXPECT_EQ(f->LabelRIB2->text(), c.iban ? U("RIB") : QString());
  // In RIB mode the BIC edit is not just hidden but bound to no dataset, so it can neither show
  // nor change the column.
  EXPECT_EQ(f->EditBIC->GetDataSet() != nullptr, c.iban);
  EXPECT_FALSE(f->CheckBoxNoPrintCourrier->isVisible());  // not a legal guardian
  EXPECT_TRUE(f->ButtonTaux->isVisible());
  EXPECT_EQ(f->LabelTaux->text(), U("Taux %"));
  EXPECT_EQ(f->ButtonTaux->text(), U("..."));
  EXPECT_TRUE(f->EditTaux->isReadOnly());
  EXPECT_EQ(f->ComboMode->Text(), c.iban ? U("<PRELEVEMENT>") : U("Chèque"));
  EXPECT_EQ(f->ComboDomiciliation->itemText(0), U("<Aucune>"));
  EXPECT_FALSE(f->EditRIB->EstInvalide());
  if (c.iban) {
    EXPECT_EQ(f->EditRIB->text(), U("FR76 1820 6000 0105 5556 6667 776"));
    // The French IBAN without its first four characters is the RIB: FR76 is dropped and the other
    // 23 digits are cut into 5, 5, 11 and 2.
    EXPECT_EQ(f->EditRIB2->text(), U("18206.00001.05555666677.76"));
    EXPECT_EQ(f->EditBIC->text(), U("AGRIFRPP882"));
    EXPECT_EQ(f->EditTaux->text(), U("60"));
    EXPECT_EQ(f->BICChange().BIC(), U("AGRIFRPP882"));
  } else {
    EXPECT_EQ(f->EditRIB->text(), U("18206.00001.09876543210.09"));
    EXPECT_EQ(f->EditTaux->text(), U("100"));
    EXPECT_TRUE(f->BICChange().BIC().isEmpty());
  }
  RenderScreenshot(*fenetre, U(c.png));
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameResponsableModeTest,
                         ::testing::Values(ModeCase{"IBAN", true, Ecole::Individu::BernardEmma, "IBAN", "BIC",
                                                    "individuals_frame_responsable_iban.png"},
                                           ModeCase{"RIB", false, Ecole::Individu::DupontChloe, "RIB", "",
                                                    "individuals_frame_responsable_rib.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One role with the settings that matter to it, and whether the mail check box and the rate must
// be offered.
struct ActiverCase {
  const char* colonne;
  bool deuxPrelevements;
  bool noPrint;
  bool taux;
};

class FrameResponsableActiverTest : public FrameResponsableTest, public ::testing::WithParamInterface<ActiverCase> {};

// No individual is chosen and nothing is loaded: what is checked here comes from Activer() alone,
// which ajouter() reaches through the list.
TEST_P(FrameResponsableActiverTest, WhatEachRoleShows) {
  const ActiverCase& c = GetParam();
  ReglagesResponsables r = tousLesRoles();
  r.DeuxPrelevements = c.deuxPrelevements;
  TFrameResponsable* f = ajouter(c.colonne, r);
  EXPECT_EQ(f->Type(), TypeResponsable(U(c.colonne)));
  EXPECT_EQ(f->Dataset(), cdm2->GetResponsableCDS(U(c.colonne)));
  EXPECT_TRUE(f->Dataset()->Active());  // the empty row until a load
  // The window is never shown in this test, so isVisible() would be false throughout;
  // isVisibleTo() tells whether the control would appear once the frame does.
  EXPECT_EQ(f->CheckBoxNoPrintCourrier->isVisibleTo(f), c.noPrint);
  EXPECT_EQ(f->ButtonTaux->isVisibleTo(f), c.taux);
  // The rate edit is bound only where the rate is offered, so a role without a rate leaves that
  // column alone.
  EXPECT_EQ(f->EditTaux->GetDataSet() != nullptr, c.taux);
  EXPECT_EQ(f->EditMail->DataField(), U("MAIL"));
}

// The first row gives the column in upper case and must find the same role and dataset. The last
// repeats the fourth with a single direct-debit guardian, where there is no share to set and the
// rate disappears.
INSTANTIATE_TEST_SUITE_P(Cases, FrameResponsableActiverTest,
                         ::testing::Values(ActiverCase{"RESPONSABLE", true, true, false},
                                           ActiverCase{"responsable2", true, true, false},
                                           ActiverCase{"responsable_bourse", true, false, false},
                                           ActiverCase{"responsable_prelev", true, false, true},
                                           ActiverCase{"responsable_prelev2", true, false, true},
                                           ActiverCase{"responsable_prelev", false, false, false}));

TEST_F(FrameResponsableTest, ActiverNeedsAColumnName) {
  // Made directly and not through ajouter(), to call Activer() outside the list. Being a local,
  // the frame leaves its parent window when the test ends, before TearDown deletes that window, so
  // it is not deleted twice.
  TFrameResponsable f(fenetre.get(), tousLesRoles());
  EXPECT_EQ(MessageErreur([&] { f.Activer(QString()); }),
            U("Erreur TFrameResponsable.activate : champ IndividuResponsable_fieldname vide"));
}

// ------------------------------------------------------------------ load, create, save, cancel

TEST_F(FrameResponsableTest, ChargerOfANullLinkShowsTheEmptyRow) {
  ScopedBankSettings banque(true);
  cinqRoles();
  individu(Ecole::Individu::BernardEmma);
  liste->Charger();
  TFrameResponsable* f = liste->ParType(0);
  EXPECT_EQ(f->EditResponsable->text(), U("BERNARD CLAIRE"));  // an upper-case edit
  // Emma's guardians were loaded first so that the controls have something to lose: a load that
  // merely skipped a null link would leave her guardians on screen under Gabriel's name.
  individu(Ecole::Individu::DuboisGabriel);
  liste->Charger();
  for (TFrameResponsable* frame : liste->Frames()) {
    EXPECT_TRUE(frame->Dataset()->IsEmpty()) << frame->Colonne().toStdString();
    EXPECT_TRUE(frame->EditRIB->text().isEmpty());
    EXPECT_TRUE(frame->EditResponsable->text().isEmpty());
  }
}

// A new individual: a new row for each role, its id in the link column,
// NoPrintCourrier 1 for the second legal guardian only, the bank edits empty.
TEST_F(FrameResponsableTest, ForcedCreationGivesEachRoleANewRow) {
  ScopedBankSettings banque(true);
  cinqRoles();
  individu(Ecole::Individu::BernardEmma);
  liste->Charger();
  individu(Ecole::Individu::DuboisGabriel);
  // The individual's row must be in edit before the creation, because each frame writes the ID of
  // its new guardian into a column of that row.
  cdm2->IndividuCDS.Edit();
  liste->EditerOuCreer(true);
  QSet<int> ids;
  for (TFrameResponsable* f : liste->Frames()) {
    const int id = f->Dataset()->FieldByName(QStringLiteral("ID")).AsInteger();
    EXPECT_GT(id, Ecole::Responsable::GirardPierre);
    ids.insert(id);
    EXPECT_EQ(cdm2->IndividuCDS.FieldByName(f->Colonne()).AsInteger(), id);
    EXPECT_EQ(f->Dataset()->FieldByName(QStringLiteral("NOPRINTCOURRIER")).AsInteger(), f->Type() == 1 ? 1 : 0);
    EXPECT_TRUE(f->EditRIB->text().isEmpty());
    EXPECT_TRUE(f->EditRIB2->text().isEmpty());
  }
  // Five frames must give five different IDs; had two roles shared a new row, the set would be
  // smaller.
  EXPECT_EQ(ids.size(), 5);
  // Both sides are dropped: the links in the individual's row here, the new guardian rows in the
  // frames by the next call.
  cdm2->IndividuCDS.Cancel();
  liste->Annuler();
}

// Saving fills the drawee, stores the identifier run together, teaches the
// BIC table the BIC typed with a new IBAN; the empty row of no guardian is
// never written.
TEST_F(FrameResponsableTest, EnregistrerWritesTheGuardian) {
  ScopedBankSettings banque(true);
  bic = std::make_unique<TBIC_DataModule>();
  TFrameResponsable* f = ajouter("responsable");
  individu(Ecole::Individu::DuboisGabriel);
  f->Charger();
  const int avant = scalar(QStringLiteral("select count(*) from RESPONSABLE")).toInt();
  // Gabriel has no guardian, so this row is typed into the dataset by hand, without
  // EditerOuCreer() and so without a link. Saving must discard it: the count in the table stays
  // the same and the dataset leaves edit mode.
  f->Dataset()->Append();
  f->Dataset()->FieldByName(QStringLiteral("RESPONSABLE")).SetAsString(QStringLiteral("SANS FICHE"));
  f->Enregistrer();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from RESPONSABLE")).toInt(), avant);
  EXPECT_FALSE(f->Dataset()->IsEditing());

  cdm2->IndividuCDS.Edit();
  f->EditerOuCreer(true);
  const int id = f->Dataset()->FieldByName(QStringLiteral("ID")).AsInteger();
  f->Dataset()->FieldByName(QStringLiteral("RESPONSABLE")).SetAsString(QStringLiteral("DUBOIS Paul"));
  f->Dataset()->FieldByName(QStringLiteral("BIC")).SetAsString(QStringLiteral("PSSTFRPPNCE"));
  // Typed with spaces in the control and not in the field, so the stored value checked below also
  // proves that saving takes the text from the edit and removes the grouping.
  f->EditRIB->setText(QStringLiteral("FR76 2004 1000 0101 2345 6789 063"));
  f->Verifier();
  f->Enregistrer();
  EXPECT_EQ(colonne(id, "TIRE_BENEFICIAIRE"), U("DUBOIS Paul"));
  EXPECT_EQ(colonne(id, "RIB"), IbanPoste);
  // Bank 20041 and branch 1 come from the IBAN typed above, and the BIC from the guardian's row. A
  // count of 1 shows the triple was added, and added once.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from BIC_CODE_BANQUE where CODE_BANQUE = 20041 and "
                                  "CODE_GUICHET = 1 and BIC = 'PSSTFRPPNCE'"))
                .toInt(),
            1);
  cdm2->IndividuCDS.Cancel();
}

TEST_F(FrameResponsableTest, AnnulerDropsPendingChanges) {
  ScopedBankSettings banque(true);
  TFrameResponsable* f = ajouter("responsable");
  individu(Ecole::Individu::BernardEmma);
  f->Charger();
  f->EditerOuCreer(false);
  EXPECT_EQ(f->Dataset()->State(), DataSetState::Edit);
  f->Dataset()->FieldByName(QStringLiteral("VILLE")).SetAsString(QStringLiteral("NANTES"));
  // One change is posted to the dataset and the next is left in edit, because Annuler() has to
  // undo both kinds. A plain cancel of the current edit would bring back the address but keep
  // NANTES.
  f->Dataset()->Post();
  f->Dataset()->Edit();
  f->Dataset()->FieldByName(QStringLiteral("ADRESSE1")).SetAsString(QStringLiteral("1 rue Neuve"));
  f->Annuler();
  EXPECT_FALSE(f->Dataset()->IsEditing());
  EXPECT_EQ(f->EditVille->text(), U("PARIS"));
  EXPECT_EQ(f->EditAdresse1->text(), U("4 place d'Italie"));
  EXPECT_EQ(colonne(Ecole::Responsable::BernardClaire, "VILLE"), U("PARIS"));
}

// An identifier and a BIC to check in one mode, with the error expected and the control it must
// point to; both are empty when the input is accepted.
struct VerifierCase {
  const char* name;
  bool iban;
  const char* rib;
  const char* bic;
  const char* message;  // "" when accepted
  const char* controle;
};

class FrameResponsableVerifierTest : public FrameResponsableTest, public ::testing::WithParamInterface<VerifierCase> {};

TEST_P(FrameResponsableVerifierTest, RefusesBadIdentifiers) {
  const VerifierCase& c = GetParam();
  ScopedBankSettings banque(c.iban);
  TFrameResponsable* f = ajouter("responsable");
  individu(Ecole::Individu::BernardEmma);
  f->Charger();
  f->EditerOuCreer(false);
  f->EditRIB->setText(U(c.rib));
  // The BIC edit is bound in IBAN mode only, so the BIC plays no part in the RIB cases.
  if (c.iban) f->Dataset()->FieldByName(QStringLiteral("BIC")).SetAsString(U(c.bic));
  QString message, controle;
  // If nothing is thrown, both strings stay empty and match the accepted cases, so one pair of
  // comparisons serves refused and accepted input alike.
  try {
    f->Verifier();
  } catch (const TSaisieException& e) {
    message = e.message();
    controle = e.Controle() ? e.Controle()->objectName() : QString();
  }
  EXPECT_EQ(message, U(c.message));
  EXPECT_EQ(controle, U(c.controle));
  f->Annuler();
}

// The refused identifiers differ from the accepted ones only in the last digit, 64 for 63. In
// BicCourt the IBAN is valid, so the check gets as far as the BIC, whose 6 characters are neither
// 8 nor 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameResponsableVerifierTest,
    ::testing::Values(VerifierCase{"IbanValide", true, "FR7620041000010123456789063", "PSSTFRPPNCE", "", ""},
                      VerifierCase{"IbanFaux", true, "FR7620041000010123456789064", "", "l'IBAN du responsable est invalide",
                                   "EditRIB"},
                      VerifierCase{"RibFaux", false, "20041000010123456789064", "", "le RIB du responsable est invalide",
                                   "EditRIB"},
                      VerifierCase{"RibValide", false, "20041000010123456789063", "", "", ""},
                      VerifierCase{"BicCourt", true, "FR7620041000010123456789063", "PSSTFR",
                                   "Le BIC doit avoir 8 ou 11 caractères", "EditBIC"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ copies

// Claire's contact details to Germaine and Olivier: their differing fields
// take Claire's values, their rows stay in edit, Claire's row is untouched.
TEST_F(FrameResponsableTest, ContactCopyToTwoTargets) {
  ScopedBankSettings banque(true);
  cinqRoles();
  individu(Ecole::Individu::BernardEmma);
  liste->Charger();
  liste->EditerOuCreer(false);
  TFrameResponsable* claire = liste->ParType(0);
  // Keeps the value of every field of the source row, to be compared with the same list after the
  // copy: the copy reads Claire's row and must not alter it.
  QVariantList avant;
  for (int i = 0; i < claire->Dataset()->FieldCount(); ++i) avant << claire->Dataset()->Fields(i).Value();

  QStringList legendes;
  ModalScript script;
  // Queued before the click because the dialog is modal: click() returns only once it is closed,
  // so its controls have to be handled from inside.
  script.then("TFormSelectResponsableType", [&](QWidget* w) {
    // This local hides the fixture's frame list inside the handler; here the name means the check
    // list of the dialog.
    auto* liste = child<TZylCheckListBox>(w, "ListeResponsables");
    legendes = liste->Items().GetCaptions();
    EXPECT_EQ(child<QLabel>(w, "LabelMessage")->text(),
              U("Copier les données civiles du responsable \"BERNARD Claire\" vers : "));
    EXPECT_TRUE(liste->IsNoneChecked());
    // Positions in the dialog are not kinds: entry 0 is the scholarship guardian, kind 2, and
    // entry 1 the second legal guardian, kind 1. Hence the kinds 1 and 2 checked after the copy.
    liste->Items().SetChecked(0, true);
    liste->Items().SetChecked(1, true);
    child<QPushButton>(w, "ButtonValider")->click();
  });
  claire->ButtonCopierCoordonnees->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(legendes, (QStringList{U("Responsable BOURSE : BERNARD Germaine"), U("Responsable LEGAL 2 : BERNARD Olivier"),
                                   U("Responsable 1 PRELEVEMENT : BERNARD Claire"),
                                   U("Responsable 2 PRELEVEMENT : BERNARD Olivier")}));
  for (int type : {1, 2}) {
    DataSet* cible = liste->ParType(type)->Dataset();
    EXPECT_EQ(cible->State(), DataSetState::Edit);
    for (const char* col : {"RESPONSABLE", "ADRESSE1", "CODE_POSTAL", "VILLE", "TELEPHONE", "MAIL"})
      EXPECT_EQ(texte(cible, col), texte(claire->Dataset(), col)) << col;
    EXPECT_TRUE(cible->FieldByName(QStringLiteral("TELECOPIE")).IsNull());
  }
  // The bank details are not part of it.
  EXPECT_EQ(texte(liste->ParType(1)->Dataset(), "RIB"), U("FR7620041000010222233334460"));
  EXPECT_EQ(texte(liste->ParType(3)->Dataset(), "ADRESSE1"), U("4 place d'Italie"));
  QVariantList apres;
  for (int i = 0; i < claire->Dataset()->FieldCount(); ++i) apres << claire->Dataset()->Fields(i).Value();
  EXPECT_EQ(apres, avant);
  liste->Annuler();
}

// The candidate to tick, by its position in the dialog, and the kind of the frame that must
// receive the copy.
struct CopieBanqueCase {
  const char* name;
  bool deuxPrelevements;
  int cocher;  // the candidate checked
  int cible;   // the target's kind
};

class FrameResponsableCopieBanqueTest : public FrameResponsableTest,
                                        public ::testing::WithParamInterface<CopieBanqueCase> {};

// Claire's bank details (IBAN typed, BIC) to the second legal guardian: the
// target's row takes them and its frame shows the IBAN, with the targets
// chosen as datasets (two direct-debit guardians) or as frames.
TEST_P(FrameResponsableCopieBanqueTest, BankCopyWithTheBIC) {
  const CopieBanqueCase& c = GetParam();
  ScopedBankSettings banque(true);
  ReglagesResponsables r = tousLesRoles();
  r.DeuxPrelevements = c.deuxPrelevements;
  cinqRoles(r);
  individu(Ecole::Individu::BernardEmma);
  liste->Charger();
  liste->EditerOuCreer(false);
  TFrameResponsable* source = liste->ParType(0);
  // The IBAN is only typed into the control, with its spaces, and not saved. The copy must start
  // from that text and not from the identifier last loaded, and the target's field must receive it
  // without spaces.
  source->EditRIB->setText(U("FR76 2004 1000 0101 2345 6789 063"));
  source->Dataset()->FieldByName(QStringLiteral("BIC")).SetAsString(QStringLiteral("PSSTFRPPNCE"));
  ModalScript script;
  script.then("TFormSelectResponsableType", [&](QWidget* w) {
    child<TZylCheckListBox>(w, "ListeResponsables")->Items().SetChecked(c.cocher, true);
    child<QPushButton>(w, "ButtonValider")->click();
  });
  source->ButtonCopierFinances->click();
  EXPECT_EQ(script.pending(), 0);
  TFrameResponsable* cible = liste->ParType(c.cible);
  EXPECT_EQ(texte(cible->Dataset(), "RIB"), IbanPoste);
  EXPECT_EQ(texte(cible->Dataset(), "BIC"), U("PSSTFRPPNCE"));
  EXPECT_EQ(texte(cible->Dataset(), "TIRE_BENEFICIAIRE"), U("BERNARD Claire"));
  EXPECT_EQ(cible->EditRIB->text(), U("FR76 2004 1000 0101 2345 6789 063"));
  EXPECT_EQ(cible->EditRIB2->text(), U("20041.00001.01234567890.63"));
  EXPECT_EQ(texte(cible->Dataset(), "ADRESSE1"), U("17 quai de Saône"));  // contact left alone
  liste->Annuler();
}

// The order of the candidates depends on the setting. With one direct debit, entry 2 is the second
// legal guardian, kind 1; with two, entry 3 is the second direct-debit guardian, kind 4. Both are
// Olivier, hence the same address in the last check.
INSTANTIATE_TEST_SUITE_P(Cases, FrameResponsableCopieBanqueTest,
                         ::testing::Values(CopieBanqueCase{"UnPrelevement", false, 2, 1},  // BOURSE, PRELEVEMENT, LEGAL 2
                                           CopieBanqueCase{"DeuxPrelevements", true, 3, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameResponsableTest, ChoisirFramesNeedsAnOpenFile) {
  // Destroying the list makes FrameResponsableList() return null, which is how the dialog sees
  // that no file is open.
  liste.reset();
  EXPECT_EQ(MessageErreur([] { TFormSelectResponsableType::ChoisirFrames(QStringLiteral("responsable"), true, tousLesRoles()); }),
            U("Erreur : FGestionIndividu est null"));
}

// ------------------------------------------------------------------ bank edit rules

struct SortieCase {
  // A text left in the bank edit, the BIC before and after, and the answer to give if a question
  // is expected.
  const char* name;
  const char* texte;
  const char* bicAvant;
  int reponse;  // to the question, 0 when none is asked
  const char* bicApres;
};

class FrameResponsableSortieTest : public FrameResponsableTest, public ::testing::WithParamInterface<SortieCase> {};

// Leaving the bank edit: a refused text is asked about, an empty BIC is
// filled from the BIC table, a BIC set is kept; the RIB line follows.
TEST_P(FrameResponsableSortieTest, LeavingTheBankEdit) {
  const SortieCase& c = GetParam();
  ScopedBankSettings banque(true);
  TFrameResponsable* f = claireEnSaisie();
  f->Dataset()->FieldByName(QStringLiteral("BIC")).SetAsString(U(c.bicAvant));
  fenetre->show();
  fenetre->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
  // Focus is put elsewhere first, so that finding it in the bank edit later can only come from the
  // answer Oui. The window has to be active before that, or the application would report no
  // focused control.
  f->EditTire->setFocus();
  // An answer is queued only where a question is expected. The checks after the call catch both
  // errors: an answer left over if nothing was asked, a recorded question if one was asked for a
  // valid text.
  if (c.reponse) prompts.answers.push_back(c.reponse);
  f->EditRIB->setText(U(c.texte));
  f->SortieRIB();
  EXPECT_TRUE(prompts.answers.empty());
  if (c.reponse) {
    EXPECT_EQ(prompts.lastText(), U("l'IBAN du responsable est invalide\nVoulez vous le modifier ?"));
    EXPECT_EQ(QApplication::focusWidget() == f->EditRIB, c.reponse == MsgButton::Oui);
    EXPECT_EQ(f->EditRIB2->text(), U("18206.00001.05555666677.76"));  // left as loaded
  } else {
    EXPECT_TRUE(prompts.questions().isEmpty());
    EXPECT_EQ(f->EditRIB2->text(), U("20041.00001.01234567890.63"));
  }
  EXPECT_EQ(texte(f->Dataset(), "BIC"), U(c.bicApres));
  f->Annuler();
}

// The third text is in lower case with spaces and still counts as valid; its bank and branch,
// 20041 and 00001, lead to the BIC that claireEnSaisie() put in the table. In the two refused
// cases the BIC stays empty whatever the answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameResponsableSortieTest,
    ::testing::Values(SortieCase{"InvalideOui", "FR7620041000010123456789064", "", MsgButton::Oui, ""},
                      SortieCase{"InvalideNon", "fr7620041000010123456789064", "", MsgButton::Non, ""},
                      SortieCase{"BICVideRempli", "fr76 2004 1000 0101 2345 6789 063", "", 0, "PSSTFRPPNCE"},
                      SortieCase{"BICGarde", "FR7620041000010123456789063", "AGRIFRPP882", 0, "AGRIFRPP882"}),
    [](const auto& info) { return std::string(info.param.name); });

// The RIB line gives the IBAN of France to the bank edit and always
// replaces the BIC.
TEST_F(FrameResponsableTest, LeavingTheRibLine) {
  ScopedBankSettings banque(true);
  TFrameResponsable* f = claireEnSaisie();
  // The test means something only if another BIC is there to be replaced, so it stops here if the
  // row was loaded without one.
  ASSERT_EQ(texte(f->Dataset(), "BIC"), U("AGRIFRPP882"));
  f->EditRIB2->setText(QStringLiteral("20041.00001.01234567890.63"));
  // The dots are removed and FR76 is put in front: 20041.00001.01234567890.63 becomes the value of
  // IbanPoste, shown in groups of four.
  f->SortieRIB2();
  EXPECT_EQ(f->EditRIB->text(), U("FR76 2004 1000 0101 2345 6789 063"));
  EXPECT_EQ(f->EditRIB->ValeurAEnregistrer(), IbanPoste);
  EXPECT_EQ(texte(f->Dataset(), "BIC"), U("PSSTFRPPNCE"));
  // A refused RIB is said, and nothing moves.
  f->EditRIB2->setText(QStringLiteral("20041.00001.01234567890.64"));
  f->SortieRIB2();
  EXPECT_EQ(prompts.lastText(), U("le RIB du responsable est invalide"));
  EXPECT_EQ(f->EditRIB->ValeurAEnregistrer(), IbanPoste);
  f->Annuler();
}

// The answers to the two follow-up questions, which also decide which guardians end up with the
// new identifier.
struct LireCase {
  const char* name;
  int bourses;      // answer to the scholarship question
  int prelevement;  // answer to the direct-debit question
};

class FrameResponsableLireTest : public FrameResponsableTest, public ::testing::WithParamInterface<LireCase> {};

// "->" on Olivier (browsed): his row takes the IBAN read at once; Germaine
// (same drawee) and Claire (direct debit) only when the user says so.
TEST_P(FrameResponsableLireTest, ReadIdentifierAndTheFollowUps) {
  const LireCase& c = GetParam();
  ScopedBankSettings banque(true);
  // The scholarship question concerns a guardian with the same drawee as the one being read, so
  // the drawee of guardian 5 is set to Olivier before the load.
  exec(QStringLiteral("update RESPONSABLE set TIRE_BENEFICIAIRE = 'BERNARD Olivier' where ID = 5"));
  exec(QStringLiteral("insert into BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET, BIC) values (20041, 1, 'PSSTFRPPNCE')"));
  bic = std::make_unique<TBIC_DataModule>();
  ReglagesResponsables r = tousLesRoles();
  r.DeuxPrelevements = false;
  for (const char* col : {"responsable", "responsable2", "responsable_bourse", "responsable_prelev"}) ajouter(col, r);
  individu(Ecole::Individu::BernardEmma);
  liste->Charger();
  TFrameResponsable* olivier = liste->ParType(1);
  // Takes the place of the pen dialog, which would otherwise open on the click. It returns lower
  // case and spaces, so the checks on the table also cover the clean-up of the text.
  olivier->SaisieRIB = [](bool modeIBAN, const QString&) {
    EXPECT_TRUE(modeIBAN);
    return QStringLiteral("fr76 2004 1000 0101 2345 6789 063");
  };
  // Answers are used in the order of the questions, scholarship first. Both questions are asked in
  // each case: a Non to the first does not prevent the second.
  prompts.answers = {c.bourses, c.prelevement};
  olivier->ButtonLireRIB->click();
  EXPECT_EQ(prompts.questions(),
            (QStringList{U("Voulez-vous aussi mettre à jour l'IBAN du responsable des bourses "),
                         U("Voulez-vous aussi mettre à jour l'IBAN du responsable des prélèvements ")}));
  // The table is read without any call to Enregistrer(): for a row that is not in edit, the
  // identifier is written during the click itself.
  EXPECT_EQ(colonne(Ecole::Responsable::BernardOlivier, "RIB"), IbanPoste);
  EXPECT_EQ(colonne(Ecole::Responsable::BernardOlivier, "BIC"), U("PSSTFRPPNCE"));  // the branch's BIC
  EXPECT_EQ(olivier->EditRIB->text(), U("FR76 2004 1000 0101 2345 6789 063"));
  // An equality of two conditions checks both directions: the row has the new IBAN after Oui and
  // must not have it after Non.
  EXPECT_EQ(colonne(Ecole::Responsable::BernardGermaine, "RIB") == IbanPoste, c.bourses == MsgButton::Oui);
  EXPECT_EQ(colonne(Ecole::Responsable::BernardClaire, "RIB") == IbanPoste, c.prelevement == MsgButton::Oui);
  EXPECT_EQ(liste->ParType(2)->EditRIB->ValeurAEnregistrer() == IbanPoste, c.bourses == MsgButton::Oui);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameResponsableLireTest,
                         ::testing::Values(LireCase{"OuiOui", MsgButton::Oui, MsgButton::Oui},
                                           LireCase{"NonOui", MsgButton::Non, MsgButton::Oui},
                                           LireCase{"OuiNon", MsgButton::Oui, MsgButton::Non}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameResponsableTest, ReadIdentifierRefusedOrCancelled) {
  ScopedBankSettings banque(false);
  TFrameResponsable* f = ajouter("responsable");
  individu(Ecole::Individu::DupontChloe);
  f->Charger();
  f->SaisieRIB = [](bool, const QString&) { return QStringLiteral("20041000010123456789064"); };
  f->LireRIBClick();
  EXPECT_EQ(prompts.lastText(), U("RIB non valide"));
  // An empty text stands for a cancelled dialog. After both attempts the stored RIB must be the
  // one loaded, and the row must not have been left in edit.
  f->SaisieRIB = [](bool, const QString&) { return QString(); };
  f->LireRIBClick();
  EXPECT_EQ(colonne(Ecole::Responsable::DupontMarc, "RIB"), U("18206000010987654321098"));
  EXPECT_FALSE(f->Dataset()->IsEditing());
}

// ------------------------------------------------------------------ rate

// 70 on the first direct-debit guardian gives 30 to the second; 101 and -1
// are refused and change nothing.
TEST_F(FrameResponsableTest, RateSplitsBetweenTheTwoDebtors) {
  ScopedBankSettings banque(true);
  cinqRoles();
  individu(Ecole::Individu::BernardEmma);
  liste->Charger();
  TFrameResponsable* premier = liste->ParType(3);
  TFrameResponsable* second = liste->ParType(4);
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), U("Taux de prélèvement % RESPONSABLE 1"));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(),
              U("Taux (de 0 à 100%) de prélévement sur \"RESPONSABLE 1\"\nLe complément est prélevé sur \"RESPONSABLE 2\""));
    auto* spin = child<QSpinBox>(w, "SpinEdit");
    EXPECT_EQ(spin->value(), 60);
    spin->setValue(70);
    child<QPushButton>(w, "Valider")->click();
  });
  premier->ButtonTaux->click();
  EXPECT_EQ(script.pending(), 0);
  // The other guardian receives the complement, 100 - 70 = 30, so the two rates still add up to
  // 100 after a change made on either frame.
  EXPECT_EQ(premier->EditTaux->text(), U("70"));
  EXPECT_EQ(second->EditTaux->text(), U("30"));
  EXPECT_FALSE(premier->Dataset()->IsEditing());  // browsed rows are posted
  // The handler is queued again on each turn, once per dialog opened, and the click is now on the
  // second guardian. QSpinBox clamps setValue() to its range, so the message can appear only if
  // the spin box itself lets 101 and -1 through.
  for (int refuse : {101, -1}) {
    script.then("TGetValeurForm", [refuse](QWidget* w) {
      EXPECT_EQ(w->windowTitle(), U("Taux de prélèvement % RESPONSABLE 2"));
      child<QSpinBox>(w, "SpinEdit")->setValue(refuse);
      child<QPushButton>(w, "Valider")->click();
    });
    second->ButtonTaux->click();
    EXPECT_EQ(prompts.lastText(), U("Le taux doit être compris entre 0 et 100%"));
    EXPECT_EQ(premier->EditTaux->text(), U("70"));
    EXPECT_EQ(second->EditTaux->text(), U("30"));
  }
}

// ------------------------------------------------------------------ the list

namespace {
// Records the calls it receives, in order, and does nothing else, so a test can compare the whole
// sequence. Registration keeps a pointer to it, which TearDown clears.
struct SecondDebiteur : TResponsablesPrelevement {
  QStringList appels;
  void Charger() override { appels << "Charger"; }
  void EditerOuCreer(bool f) override { appels << (f ? "EditerOuCreer(force)" : "EditerOuCreer"); }
  void Enregistrer() override { appels << "Enregistrer"; }
  void Annuler() override { appels << "Annuler"; }
  void Verifier() override { appels << "Verifier"; }
  void ActiverSaisie(bool, bool) override { appels << "ActiverSaisie"; }
  void ActiverFinances() override { appels << "ActiverFinances"; }
};
}  // namespace

TEST_F(FrameResponsableTest, ListDrivesEveryFrameThenTheSecondDebtor) {
  ScopedBankSettings banque(true);
  EXPECT_EQ(FrameResponsableList(), liste.get());
  EXPECT_EQ(ResponsablesPrelevement(), nullptr);  // none registered
  cinqRoles();
  // A second frame on the first role, its column in upper case. It shares the kind and the dataset
  // of the first, so ParType() returns the newer one and saving has no separate row to merge.
  TFrameResponsable* autreLegal = ajouter("RESPONSABLE");
  EXPECT_EQ(liste->ParType(0), autreLegal);  // the last of its kind
  EXPECT_EQ(liste->Frames().size(), 6);
  SecondDebiteur second;
  // Registered before the first operation, because the list looks the object up at each call and a
  // call made earlier would be missing from the record.
  EnregistrerResponsablesPrelevement(&second);
  individu(Ecole::Individu::BernardEmma);
  liste->Charger();
  EXPECT_EQ(autreLegal->EditResponsable->text(), U("BERNARD CLAIRE"));
  liste->EditerOuCreer(false);
  liste->Verifier();
  liste->Enregistrer();
  liste->ActiverSaisie(false, true);
  liste->ActiverFinances();
  liste->Annuler();
  // One entry per operation, although six frames were driven each time: the second debtor is
  // called once after the loop and not once per frame.
  EXPECT_EQ(second.appels, (QStringList{"Charger", "EditerOuCreer", "Verifier", "Enregistrer", "ActiverSaisie",
                                        "ActiverFinances", "Annuler"}));
  for (TFrameResponsable* f : liste->Frames()) {
    // Browsing has disabled both groups and ActiverFinances() has enabled the bank group again.
    // The state is read after Annuler(), which must not change it.
    EXPECT_FALSE(f->GroupBoxCoordonnees->isEnabledTo(fenetre.get()));
    EXPECT_TRUE(f->GroupBoxFinances->isEnabledTo(fenetre.get()));
  }
  // The frames belong to the window and outlive the list; only the global pointer is cleared. The
  // reset in TearDown then finds nothing left to delete.
  liste.reset();
  EXPECT_EQ(FrameResponsableList(), nullptr);
}

// The two modes passed to ActiverSaisie(), the two locks of the settings, and the state and tag
// expected for each group.
struct SaisieCase {
  bool vieScolaire;
  bool consultation;
  int verrouCoord, verrouFinances;
  bool coordActif, financesActif;
  int tagCoord, tagFinances;
};

class FrameResponsableSaisieTest : public FrameResponsableTest, public ::testing::WithParamInterface<SaisieCase> {};

TEST_P(FrameResponsableSaisieTest, GroupsFollowBrowsingAndSchoolLifeLocks) {
  const SaisieCase& c = GetParam();
  ReglagesResponsables r = tousLesRoles();
  r.VerrouCoordonnees = c.verrouCoord;
  r.VerrouFinances = c.verrouFinances;
  TFrameResponsable* f = ajouter("responsable", r);
  // The locks come with the settings given to the constructor, the modes with this call; a group's
  // state is the result of the two together.
  f->ActiverSaisie(c.vieScolaire, c.consultation);
  EXPECT_EQ(f->GroupBoxCoordonnees->isEnabledTo(fenetre.get()), c.coordActif);
  EXPECT_EQ(f->GroupBoxFinances->isEnabledTo(fenetre.get()), c.financesActif);
  EXPECT_EQ(Tag(f->GroupBoxCoordonnees), c.tagCoord);
  EXPECT_EQ(Tag(f->GroupBoxFinances), c.tagFinances);
}

// A lock counts only in school-life mode: the first row has both locks set and both groups
// enabled. Browsing disables both groups but leaves the tag at 0, while a lock in force sets it to
// -10. The last row combines them: both groups are disabled, and only the locked bank group
// carries the tag.
INSTANTIATE_TEST_SUITE_P(Cases, FrameResponsableSaisieTest,
                         ::testing::Values(SaisieCase{false, false, 1, 1, true, true, 0, 0},
                                           SaisieCase{true, false, 1, 0, false, true, -10, 0},
                                           SaisieCase{true, false, 0, 1, true, false, 0, -10},
                                           SaisieCase{false, true, 1, 1, false, false, 0, 0},
                                           SaisieCase{true, true, 0, 1, false, false, 0, -10}));
