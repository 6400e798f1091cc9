// The accounts window on the school's second central module, opened by the
// main window.
#include "finance/compte_form.h"
#include "app/client_main_test_support.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "app/data/record_form_test_support.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "finance/fenetres_finance.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/search_form.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

namespace {

// Runs the real window inside the main window, on the module's own account dataset. The tests act
// through clicks and keys, then compare what the window shows with what a separate query reads
// from the database.
class CompteFormTest : public FenetrePrincipaleTest<Cdm2Test> {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base set-up only leaves that function, so it is tested here before
    // the module is used.
    if (HasFatalFailure()) return;
    comptes = &module().CompteCDS;
    // The window classes are registered before any test opens one by name.
    EnregistrerFenetresFinance();
    montrerPrincipale();
    principale->activateWindow();
  }
  TFCompte* ouvrir() {
    auto* f = qobject_cast<TFCompte*>(principale->OpenMdiForm("TFCompte", U("Comptes")));
    // Lets pending show and focus events run, so that the tests find the window settled.
    QCoreApplication::processEvents();
    return f;
  }
  // The first column of the first row, or an invalid QVariant when the query gives no row. Its
  // dataset is its own, so the window's current record does not move.
  QVariant scalaire(const QString& sql) {
    TZylClientDataSet q;
    q.AttachProvider(serveur->Provider("QueryProvider"));
    q.OpenSQL(sql);
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
  }
  int nombreComptes() { return scalaire(U("select count(*) from COMPTE")).toInt(); }
  // "NUMERO|DESIGNATION|SERVICE,SOUS_SERVICE,STATUT,FRAIS,TRIMESTRE_COMPTE,ETABLISSEMENT,REGIME" (- for Null).
  QString enBase(int id) {
    // Read through the server's provider and not from the window's dataset, so a change that was
    // posted but not applied would not appear here.
    TZylClientDataSet q;
    q.AttachProvider(serveur->Provider("QueryProvider"));
    q.OpenSQL(U("select * from COMPTE where ID = %1").arg(id));
    if (q.IsEmpty()) return U("(aucun)");
    QStringList affectation;
    // A column the table lacks adds nothing, not even a dash: on a database without the seven
    // columns the text ends right after the second bar.
    for (const char* c : {"SERVICE", "SOUS_SERVICE", "STATUT", "FRAIS", "TRIMESTRE_COMPTE", "ETABLISSEMENT", "REGIME"})
      if (const Field* f = q.FindField(QLatin1String(c))) affectation << (f->IsNull() ? U("-") : f->AsString());
    return q.FieldByName("NUMERO").AsString() + U("|") + q.FieldByName("DESIGNATION").AsString() + U("|") +
           affectation.join(QLatin1Char(','));
  }
  // Selecting everything first makes the typed text replace the old one, and real key events go
  // through the validator and mark the edit as modified.
  static void taper(TDBEdit* edit, const QString& texte) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texte);
  }
  // The user picks the entry of that identifier.
  static void choisir(TZylComboBox* combo, const QString& id) {
    ASSERT_TRUE(combo->SelectID(id)) << id.toStdString();
    // Selecting by code does not emit activated, so it is emitted by hand; without it
    // ComboServiceClick would not run and the lists would not swap.
    emit combo->activated(combo->currentIndex());
  }
  static void choisirProduit(TDBLookupCombo* combo, const QString& libelle) {
    const int i = combo->findText(libelle);
    ASSERT_GE(i, 0) << libelle.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
  }
  // Returns the texts of plain messages in order since the test began. Questions are passed over,
  // as the tests read them separately, and any other kind of prompt fails the test.
  QStringList messages() const {
    QStringList out;
    for (const auto& s : prompts.shown)
      if (s.kind == QLatin1String("message")) out << s.text;
      else if (s.kind != QLatin1String("ask")) ADD_FAILURE() << s.kind.toStdString() << ": " << s.text.toStdString();
    return out;
  }
  static QStringList libelles(const TZylComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  // What the allotment group shows: "label:text" of each visible list.
  static QString affichage(TFCompte* f) {
    // Visibility is taken relative to the form, so the result does not depend on whether the form
    // itself is on screen. A caption must be shown or hidden together with its list.
    QStringList out;
    const std::pair<QLabel*, QWidget*> lignes[] = {
        {f->LabelService, f->ComboService},     {f->LabelSousService, f->ComboSous_service},
        {f->LabelStatut, f->ComboStatut},       {f->LabelFrais, f->ComboFrais},
        {f->LabelTrimestre, f->ComboTrimestre}, {f->LabelEtab, f->ComboEtab},
        {f->LabelRegime, f->comboRegime}};
    for (const auto& [label, liste] : lignes) {
      EXPECT_EQ(label->isVisibleTo(f), liste->isVisibleTo(f)) << label->text().toStdString();
      if (liste->isVisibleTo(f)) out << label->text() + U(":") + static_cast<QComboBox*>(liste)->currentText();
    }
    return out.join(U(" | "));
  }

  TZylClientDataSet* comptes = nullptr;
};

// ---------------------------------------------------------------- browsing

TEST_F(CompteFormTest, BrowseShowsEachAllotment) {
  // A QPointer, so that a window deleted meanwhile would read as null instead of dangling.
  QPointer<TFCompte> f = ouvrir();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), U("Comptes"));
  // Asking for the same class again must bring back the existing window.
  EXPECT_EQ(ouvrir(), f.data()) << "one window";
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->width(), 250);
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->ShownField(), U("numero"));
  // The quick list by number: the lettered account first.
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->itemText(0), U("7061A"));
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->count(), nombreComptes());
  EXPECT_EQ(f->NumeroDB->text(), U("7061A"));
  EXPECT_EQ(f->DesignationDB->text(), U("DIVERS"));
  EXPECT_FALSE(f->NumeroDB->isEnabled()) << "no entry while browsing";
  EXPECT_FALSE(f->ComboService->isEnabled());
  EXPECT_EQ(affichage(f), U("Service: | Statut: | Etablissement: | Régime:"));
  // Cafeteria is in use at the school, photocopies are not.
  EXPECT_EQ(libelles(f->ComboService), (QStringList{U(""), U("Restauration"), U("Produit"), U("Cafétéria")}));
  EXPECT_EQ(libelles(f->ComboTrimestre),
            (QStringList{U(""), U("Trimestre courant"), U("Trimestre antérieur"), U("Trimestre suivant"),
                         U("Exercice antérieur")}));

  // The test moves the module's dataset, not the window: the allotment shown must follow through
  // MasterCDSChange, and the quick list with it.
  ASSERT_TRUE(comptes->Locate("ID", 900));
  EXPECT_EQ(affichage(f), U("Service:Restauration | Sous service:Forfait | Statut: | Trimestre:Trimestre antérieur | "
                            "Etablissement: | Régime:"));
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->KeyValue().toInt(), 900);
  ASSERT_TRUE(SaveScreenshot(*f->CadreMdi(), U("compte_browse.png")));

  // For a product account the product replaces the sub-service and the quarter.
  ASSERT_TRUE(comptes->Locate("ID", 901));
  EXPECT_EQ(affichage(f), U("Service:Produit | Statut: | Produit:Carte de self | Etablissement: | Régime:"));

  // A service the school no longer uses is shown as stored, and kept by a save.
  ASSERT_TRUE(comptes->Locate("ID", 902));
  EXPECT_EQ(affichage(f), U("Service:Photocopie | Statut: | Etablissement: | Régime:"));
  f->NavFrame1->Modifier->click();
  taper(f->DesignationDB, U("photocopieur"));
  f->NavFrame1->Valider->click();
  // The 7 survives because selectionner gave the unoffered service an entry of its own, which
  // AffectationChoisie then read back; with the empty entry selected the save would have stored
  // Null. The designation was typed in small letters and is stored in capitals.
  EXPECT_EQ(enBase(902), U("7063|PHOTOCOPIEUR|7,-,-,-,-,-,-"));
  EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
}

// ---------------------------------------------------------------- adding

TEST_F(CompteFormTest, AccountsAddedOneAfterAnotherTakeGeneratorIds) {
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  const int avant = nombreComptes();
  f->NavFrame1->Ajouter->click();
  EXPECT_EQ(f->NavFrame1->STATUS->text(), U("Création"));
  EXPECT_TRUE(f->NavFrame1->Ajouter->isEnabled()) << "accounts are typed one after another";
  EXPECT_TRUE(f->NumeroDB->isEnabled());
  EXPECT_TRUE(f->NumeroDB->hasFocus());
  EXPECT_EQ(affichage(f), U("Service: | Statut: | Etablissement: | Régime:"));
  taper(f->NumeroDB, U("706"));
  taper(f->DesignationDB, U("ventes midi"));
  // The capitals are already there while typing, before any save.
  EXPECT_EQ(f->DesignationDB->text(), U("VENTES MIDI"));
  choisir(f->ComboService, U("1"));
  choisir(f->ComboSous_service, U("1"));
  choisir(f->ComboStatut, U("1"));
  // Identifier 0 is the current quarter and not "nothing chosen": it must come back as 0 below,
  // not as a dash.
  choisir(f->ComboTrimestre, U("0"));
  choisir(f->ComboEtab, QString::number(Ecole::Etablissement::College));
  choisir(f->comboRegime, QString::number(Ecole::Regime::Interne));
  EXPECT_TRUE(f->NavFrame1->Ajouter->isEnabled());
  ASSERT_TRUE(SaveScreenshot(*f->CadreMdi(), U("compte_restauration.png")));

  // "Ajouter" again: this one is saved first, under the generator's id.
  f->NavFrame1->Ajouter->click();
  // Divers is the highest ID in the test data here, so the generator's next number is one above
  // it, unrelated to the typed number 706.
  const int premier = Ecole::Comptes::Divers + 1;
  // In column order: service 1, sub-service 1, status 1, no product since the service is not
  // Produit, quarter 0, then the establishment and the regime.
  EXPECT_EQ(enBase(premier), U("706|VENTES MIDI|1,1,1,-,0,2,%1").arg(Ecole::Regime::Interne));
  // The first account is saved and a new record is already open, so the state is insertion again
  // and not browsing.
  EXPECT_EQ(f->NavFrame1->Etat, 1);
  EXPECT_EQ(affichage(f), U("Service: | Statut: | Etablissement: | Régime:")) << "the new record's empty allotment";

  // The same number with a service, confirmed: a second account under the next id.
  taper(f->NumeroDB, U("706"));
  taper(f->DesignationDB, U("ventes soir"));
  choisir(f->ComboService, U("1"));
  choisir(f->ComboSous_service, U("2"));
  // The answer is queued before the click, because the question is asked and answered while the
  // click is being handled.
  prompts.answers.push_back(MsgButton::Oui);
  f->NavFrame1->Valider->click();
  EXPECT_EQ(prompts.questions(), QStringList{U("Attention ce numéro de compte est déjà utilisé\rConfirmez vous sa création")});
  // The quarter was left on its empty entry this time and is stored Null, where the first account
  // got 0.
  EXPECT_EQ(enBase(premier + 1), U("706|VENTES SOIR|1,2,-,-,-,-,-"));
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_FALSE(f->NumeroDB->isEnabled());
  // After the save the quick list stands on the new account.
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->KeyValue().toInt(), premier + 1);

  // Refused: the number is to be typed again, nothing written.
  f->NavFrame1->Ajouter->click();
  taper(f->NumeroDB, U("706"));
  taper(f->DesignationDB, U("ventes nuit"));
  choisir(f->ComboService, U("2"));
  // Answering no is a refusal: a message follows, the record stays in insertion and the number
  // takes the focus.
  prompts.answers.push_back(MsgButton::Non);
  f->NavFrame1->Valider->click();
  EXPECT_EQ(messages(), QStringList{U("Entrer un nouveau numéro")});
  EXPECT_EQ(f->NavFrame1->Etat, 1);
  EXPECT_TRUE(f->NumeroDB->hasFocus());
  // Only the two accounts saved above were added.
  EXPECT_EQ(nombreComptes(), avant + 2);
  f->NavFrame1->Annuler->click();
  // Cancelling leaves no pending change in the shared dataset.
  EXPECT_EQ(comptes->ChangeCount(), 0);
  // An answer left over would mean that an expected question was never asked.
  EXPECT_TRUE(prompts.answers.empty());
}

// The stored number is 7061A. Without a service the duplicate is refused outright, with no
// question, and correcting the number alone is enough to save.
TEST_F(CompteFormTest, LetteredNumberInAnotherCaseIsUsed) {
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  f->NavFrame1->Ajouter->click();
  taper(f->NumeroDB, U("7061a"));
  taper(f->DesignationDB, U("divers 2"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(messages(), QStringList{U("Ce numéro de compte est déjà utilisé")});
  EXPECT_TRUE(f->NumeroDB->hasFocus());
  taper(f->NumeroDB, U("7061B"));
  f->NavFrame1->Valider->click();
  // Nothing was chosen in the lists, so all seven columns are Null.
  EXPECT_EQ(enBase(Ecole::Comptes::Divers + 1), U("7061B|DIVERS 2|-,-,-,-,-,-,-"));
}

// Each check alone: its message, its field focused, nothing posted.
struct CheckCase {
  // Used as the suffix of the generated test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  const char* numero;
  const char* designation;
  const char* message;
  // The object name of the control that must hold the focus after the refusal.
  const char* focus;
};

class CompteFormCheckTest : public CompteFormTest, public ::testing::WithParamInterface<CheckCase> {};

// Each case breaks one rule only and is tried twice, by "Valider" and then by "Ajouter", which
// saves the current record first and so meets the same check.
TEST_P(CompteFormCheckTest, StopsTheSave) {
  const CheckCase& c = GetParam();
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  const int avant = nombreComptes();
  f->NavFrame1->Ajouter->click();
  // An empty text sends no key at all: the edit stays as the insertion left it.
  taper(f->NumeroDB, U(c.numero));
  taper(f->DesignationDB, U(c.designation));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(messages(), QStringList{U(c.message)});
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), U(c.focus));
  EXPECT_EQ(f->NavFrame1->Etat, 1);
  // Still inserting shows that the check returned before the post; the pending changes and the row
  // count confirm that nothing went further.
  EXPECT_EQ(comptes->State(), DataSetState::Insert) << "not posted";
  EXPECT_EQ(comptes->ChangeCount(), 0);
  EXPECT_EQ(nombreComptes(), avant);
  // Pressing "Ajouter" again goes through the same checks: no second record over it.
  f->NavFrame1->Ajouter->click();
  // The second refusal adds one message to the first.
  EXPECT_EQ(messages().size(), 2);
  EXPECT_EQ(comptes->State(), DataSetState::Insert);
  f->NavFrame1->Annuler->click();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompteFormCheckTest,
    ::testing::Values(CheckCase{"NoDesignation", "7090", "", "Absence de désignation", "DesignationDB"},
                      CheckCase{"NoNumber", "", "VENTES", "Absence de numéro de compte", "NumeroDB"},
                      CheckCase{"UsedWithoutService", "7088", "VENTES", "Ce numéro de compte est déjà utilisé",
                                "NumeroDB"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- allotment

TEST_F(CompteFormTest, ProductSwapsTheListsAndIsSaved) {
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  // A restaurant account that has a sub-service and a quarter, so that the change of service has
  // something to clear.
  ASSERT_TRUE(comptes->Locate("ID", 900));
  f->NavFrame1->Modifier->click();
  choisir(f->ComboService, U("2"));
  EXPECT_EQ(affichage(f), U("Service:Produit | Statut: | Produit: | Etablissement: | Régime:"));
  choisirProduit(f->ComboFrais, U("Voyage à Londres"));
  ASSERT_TRUE(SaveScreenshot(*f->CadreMdi(), U("compte_produit.png")));
  // Back to Restauration before saving: the hidden lists kept their choices, so the sub-service
  // and quarter reappear unchanged.
  choisir(f->ComboService, U("1"));
  EXPECT_EQ(affichage(f), U("Service:Restauration | Sous service:Forfait | Statut: | Trimestre:Trimestre antérieur | "
                            "Etablissement: | Régime:"));
  // Produit once more, this time for good; the product picked earlier is still selected.
  choisir(f->ComboService, U("2"));
  choisir(f->ComboStatut, U("2"));
  // Its number is shared with the other restaurant accounts: confirmed.
  prompts.answers.push_back(MsgButton::Oui);
  f->NavFrame1->Valider->click();
  EXPECT_EQ(prompts.questions().size(), 1);
  // The sub-service and quarter it no longer shows are not kept.
  EXPECT_EQ(enBase(900), U("7067|FORFAIT TRIMESTRE ANTERIEUR|2,-,2,2,-,-,-"));
  EXPECT_EQ(affichage(f), U("Service:Produit | Statut:Commensaux | Produit:Voyage à Londres | Etablissement: | Régime:"));
}

TEST_F(CompteFormTest, EmptyServiceStoresNull) {
  // The empty service has the identifier 0 in the list and must be stored as Null, not as 0.
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  ASSERT_TRUE(comptes->Locate("ID", 4));
  EXPECT_EQ(affichage(f), U("Service:Cafétéria | Statut: | Etablissement: | Régime:"));
  f->NavFrame1->Modifier->click();
  choisir(f->ComboService, U("0"));
  f->NavFrame1->Valider->click();
  // No other account has number 7062, so removing the service raises neither a question nor a
  // message.
  EXPECT_EQ(enBase(4), U("7062|CAFETERIA|-,-,-,-,-,-,-"));

  // A product account without service would share its number: refused.
  ASSERT_TRUE(comptes->Locate("ID", 901));
  f->NavFrame1->Modifier->click();
  choisir(f->ComboService, U("0"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(messages(), QStringList{U("Ce numéro de compte est déjà utilisé")});
  f->NavFrame1->Annuler->click();
  // The refusal and the cancel leave the stored row as it was, and the lists return to it.
  EXPECT_EQ(enBase(901), U("7088|CARTE DE SELF|2,-,-,1,-,-,-"));
  EXPECT_EQ(affichage(f), U("Service:Produit | Statut: | Produit:Carte de self | Etablissement: | Régime:"));
}

// ---------------------------------------------------------------- delete, search

TEST_F(CompteFormTest, DeleteIsWrittenAtOnce) {
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  ASSERT_TRUE(comptes->Locate("ID", Ecole::Comptes::Divers));
  // Armed before the click: the confirmation is modal and blocks the click until it is answered.
  CliquerDansFenetreModale(U("Oui"));
  f->NavFrame1->Supprimer->click();
  EXPECT_EQ(enBase(Ecole::Comptes::Divers), U("(aucun)"));
  // The deletion has been applied and is not waiting in the dataset.
  EXPECT_EQ(comptes->ChangeCount(), 0);
}

// An account the lines of receipts name is kept, the window naming them;
// nothing is asked.
TEST_F(CompteFormTest, AnAccountTheLinesNameIsKept) {
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  // The count is read from the data because the message must quote it, and it must be above 0 or
  // the test would prove nothing.
  const int lignes = scalaire(U("select count(*) from VENTILATION where COMPTE = 1")).toInt();
  ASSERT_GT(lignes, 0);
  ASSERT_TRUE(comptes->Locate("ID", 1));
  // Were it asked, the user would confirm.
  int questions = 0;
  // A timer can still fire inside the event loop of a modal window, so it would find and answer a
  // confirmation while the click is blocked. Each "Oui" it presses is counted, and the count must
  // stay 0.
  QTimer oui;
  oui.setInterval(10);
  QObject::connect(&oui, &QTimer::timeout, [&] {
    if (QWidget* w = QApplication::activeModalWidget())
      for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("Oui")) {
          ++questions;
          b->click();
          return;
        }
  });
  oui.start();
  f->NavFrame1->Supprimer->click();
  oui.stop();
  EXPECT_EQ(questions, 0);
  // Only the number and the designation are compared, the first two sections of the text.
  EXPECT_EQ(enBase(1).section(U("|"), 0, 1), U("7067|RESTAURATION FORFAIT"));
  EXPECT_EQ(messages(), QStringList{U("Suppression impossible : RESTAURATION FORFAIT est utilisé par %1 "
                                      "enregistrement(s) de VENTILATION")
                                        .arg(lignes)});
  EXPECT_EQ(comptes->ChangeCount(), 0);
  // The record must also remain in the window's dataset, not only in the database.
  EXPECT_TRUE(comptes->Locate("ID", 1)) << "still listed";
}

TEST_F(CompteFormTest, F3FindsByDesignationPrefixInAnyCase) {
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  f->NumeroDB->setFocus();
  // The reply is prepared before the key press, since the search window is modal and F3 does not
  // return until it closes.
  RepondreFenetreModale([](QWidget* w) {
    auto* recherche = qobject_cast<TSearch_Form*>(w);
    ASSERT_NE(recherche, nullptr);
    EXPECT_EQ(recherche->Label1->text(), U("Id"));
    EXPECT_EQ(recherche->Label2->text(), U("Designation"));
    // Small letters and only the start of the word, to cover both options passed to Locate.
    recherche->Edit2->setText(U("pro"));
    recherche->OK->click();
  });
  QTest::keyClick(f, Qt::Key_F3);
  EXPECT_EQ(comptes->FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(f->DesignationDB->text(), U("PRODUITS"));
  // The quick list follows the record that was found.
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->KeyValue().toInt(), 3);

  RepondreFenetreModale([](QWidget* w) {
    auto* recherche = qobject_cast<TSearch_Form*>(w);
    ASSERT_NE(recherche, nullptr);
    // The first edit searches by ID; this time the search starts from the button and not from F3.
    recherche->Edit1->setText(U("902"));
    recherche->OK->click();
  });
  f->NavFrame1->Recherche->click();
  EXPECT_EQ(f->DesignationDB->text(), U("PHOTOCOPIES"));
}

// ---------------------------------------------------------------- an older database

class CompteFormAncienneBaseTest : public CompteFormTest {
protected:
  // Takes away the seven columns that ColonnesCompte::De looks for, so that every flag of the
  // window is false.
  void prepare() override {
    exec(QStringLiteral("drop view COMPTES_INFOS"));  // an older database has none
    for (const char* c : {"SERVICE", "SOUS_SERVICE", "STATUT", "FRAIS", "TRIMESTRE_COMPTE", "ETABLISSEMENT", "REGIME"})
      exec(QStringLiteral("alter table COMPTE drop %1").arg(QLatin1String(c)));
  }
};

TEST_F(CompteFormAncienneBaseTest, WithoutTheColumnsTheListsAreHidden) {
  TFCompte* f = ouvrir();
  ASSERT_TRUE(f);
  // With no service, status, establishment or regime column the whole group is hidden, not just
  // its lists.
  EXPECT_FALSE(f->GroupAffectation->isVisibleTo(f));
  f->NavFrame1->Ajouter->click();
  taper(f->NumeroDB, U("7500"));
  taper(f->DesignationDB, U("ancien"));
  f->NavFrame1->Valider->click();
  // The save goes through with nothing after the second bar: absent columns are passed over, and
  // the number, designation and generated ID are still written.
  EXPECT_EQ(enBase(Ecole::Comptes::Divers + 1), U("7500|ANCIEN|"));
  EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
}

}  // namespace
