// The search dialogs on the school's central list, under offscreen Qt.
#include "individuals/recherche/recherche_forms.h"
#include "aids/quotient/forms_ogil.h"
#include "foundation/data/global_connection.h"
#include "individuals/fenetres_individus.h"
#include "app/data/cdm_test_support.h"
#include "foundation/ui/clavier_azerty_frame.h"
#include "foundation/ui/clavier_virtuel_form.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/list_box_items.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_list_box.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "terminals/badge.h"
#include <QtTest/QTest>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

namespace Ind = Ecole::Individu;

// Builds on CdmTest: the base set-up runs before creer(), and the shared dialogs are deleted
// before the base tears down.
class RechercheFormsTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    creer();
  }
  void TearDown() override {
    // The shared dialogs read this test's module: none may outlive it.
    TIndivInfo vide;
    // FRecherche() creates its dialog on demand, so this also works after a test that never opened
    // it. The instance may be built here just to be deleted.
    delete FRecherche();
    delete FRechercheIndiv();
    CdmTest::TearDown();
  }
  static int id(DataSet* ds) { return ds->FieldByName(U("ID")).AsInteger(); }
  // Walks the list with First and Next, so it sees the rows the current filter lets through and
  // leaves the list at its end, not on the row it stood on. The ids are sorted, so expected lists
  // are written in ascending id order whatever sort the dialog has applied.
  static QList<int> visibles(DataSet* ds) {
    QList<int> ids;
    for (ds->First(); !ds->Eof(); ds->Next()) ids << id(ds);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Answers the mail question with `texte` (cancels when it is null).
  static void repondreMail(ModalScript& script, const QString& texte) {
    // The step runs once the question is shown, so it must be queued before the click that opens
    // it. Null and empty differ here: QString() cancels, while an empty but non-null text would be
    // typed and validated.
    script.then("TGetValeurForm", [texte](QWidget* w) {
      auto* d = static_cast<TGetValeurForm*>(w);
      EXPECT_EQ(d->windowTitle(), U("Renseigner le mail"));
      EXPECT_EQ(d->Label1->text(), U("Renseigner le mail"));
      if (texte.isNull()) {
        d->Annuler->click();
        return;
      }
      d->Edit->setText(texte);
      d->Valider->click();
    });
  }
};

TEST_F(RechercheFormsTest, FileModeShowsAddMailAndTemporaryBadge) {
  TFRecherche f;
  // ModeFiche is set before show(), and the button and its caption are checked after it.
  f.ModeFiche = true;
  f.resize(640, 420);
  f.show();
  EXPECT_EQ(f.windowTitle(), U("Recherche"));
  EXPECT_EQ(f.minimumSize(), QSize(585, 230));
  EXPECT_TRUE(f.BtnAjouter->isVisible());
  EXPECT_EQ(f.BtnValider->text(), U("Ouvrir"));
  EXPECT_TRUE(f.BtnMail->isVisible());
  EXPECT_TRUE(f.PanelBadge2->isVisible());
  QTest::keyClicks(f.EditNom, U("dup"));
  EXPECT_EQ(f.EditNom->text(), U("DUP"));
  // "dup" fits both DUPONT pupils of the data; the row expected is Chloe's, with the list sorted
  // on NomPrenom by the first letter typed.
  EXPECT_EQ(id(f.Liste()), Ind::DupontChloe);
  RenderScreenshot(f, U("individuals_recherche_fiche.png"));
  f.close();
}

// No row means no choice: the button is disabled, and Return must not get round it by closing the
// dialog.
TEST_F(RechercheFormsTest, EmptyFilteredListDisablesValidation) {
  TFRecherche f;
  f.show();
  ASSERT_TRUE(f.ComboBoxDivision->SelectID(U("3")));
  ASSERT_TRUE(f.ComboBoxRegime->SelectID(U("6")));
  // The combos were set from code, so the filter is applied by an explicit call. Division 3 and
  // regime 6 together match nobody.
  f.Filtrer();
  EXPECT_EQ(f.Liste()->RecordCount(), 0);
  EXPECT_FALSE(f.BtnValider->isEnabled());
  QTest::keyClick(&f, Qt::Key_Return);
  EXPECT_TRUE(f.isVisible());
  // Delete in a combo removes its condition and the list has rows again.
  QTest::keyClick(f.ComboBoxRegime, Qt::Key_Delete);
  // TexteFiltre skips the emptied condition, so no stray " and " is left beside the division.
  EXPECT_EQ(f.Liste()->Filter(), U("division=3"));
  EXPECT_TRUE(f.BtnValider->isEnabled());
  f.close();
}

TEST_F(RechercheFormsTest, PlainWindowHandsTheChoiceToItsOpener) {
  TFRecherche f;
  int choisi = 0;
  // IdChoisi is already set when OnValider runs, since the callback comes after a validation that
  // was accepted.
  f.OnValider = [&] { choisi = f.IdChoisi; };
  f.show();
  QTest::keyClicks(f.EditNom, U("girard"));
  f.BtnValider->click();
  EXPECT_EQ(choisi, Ind::GirardLina);
  EXPECT_TRUE(f.isVisible());
  f.close();
}

TEST_F(RechercheFormsTest, RechercherIndividuCancelledClearsTheRecord) {
  // The record starts filled in, so that the zeros and empty names expected below can only come
  // from the cancelled search.
  TIndivInfo info{5, U("BERNARD"), U("Emma"), 1005};
  ModalScript script;
  script.then("TFRecherche", [](QWidget* w) {
    auto* f = static_cast<TFRecherche*>(w);
    EXPECT_EQ(f->BtnAnnuler->text(), U("Aucun"));
    f->BtnAnnuler->click();
  });
  RechercherIndividu(false, info);
  // Nothing left pending proves that the dialog was really shown and the step ran; without it, the
  // checks inside the lambda could be skipped unnoticed.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(info.id, 0);
  EXPECT_EQ(info.badge, 0);
  EXPECT_TRUE(info.nom.isEmpty());
  EXPECT_TRUE(info.prenom.isEmpty());
}

TEST_F(RechercheFormsTest, RechercherIndividuReturnsTheRowFoundByName) {
  TIndivInfo info;
  ModalScript script;
  script.then("TFRecherche", [](QWidget* w) {
    auto* f = static_cast<TFRecherche*>(w);
    QTest::keyClicks(f->EditNom, U("roux"));
    f->BtnValider->click();
  });
  // Recreating the dialog drops the filters and sort a previous call may have left on the shared
  // instance.
  RechercherIndividu(true, info);
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(info.id, Ind::RouxAlice);
  EXPECT_EQ(info.nom, U("ROUX"));
  EXPECT_EQ(info.prenom, U("Alice"));
  EXPECT_EQ(info.badge, 1018);
}

TEST_F(RechercheFormsTest, ReaderDigitsAnywhereInTheDialogPositionTheList) {
  exec(U("insert into SITES (ID) values ('345')"));
  TFRecherche f;
  f.show();
  tValidBadge::LibererGlobal();
  f.Grille->setFocus();
  // The keys go to the grid, not to an edit. They gather one by one in SaisieBadgeClavier, and the
  // twelfth completes a printed badge, which is decoded and looked up in BADGE. The buffer is
  // emptied at that moment, ready for the next reading.
  QTest::keyClicks(f.Grille, U("003450010097"));
  EXPECT_EQ(id(f.Liste()), Ind::DurandManon);
  EXPECT_TRUE(f.SaisieBadgeClavier.isEmpty()) << f.SaisieBadgeClavier.toStdString();
  f.close();
}

// A badge typed finds its pupil and stays; another pupil highlighted in the
// list, by the arrow keys as by a click, empties it (it no longer names the
// one chosen).
TEST_F(RechercheFormsTest, AnotherRowHighlightedByKeysOrClicksEmptiesTheBadge) {
  TFRecherche f;
  f.show();
  // The mouse pass needs a window that is laid out, as it clicks at the position of a cell.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The first pass moves with an arrow key, the second with a click. Each starts again from the
  // badge 1018 typed into an empty edit.
  for (const bool clic : {false, true}) {
    f.EditBadge->setFocus();
    f.EditBadge->clear();
    QTest::keyClicks(f.EditBadge, U("1018"));
    ASSERT_EQ(id(f.Liste()), Ind::RouxAlice);
    EXPECT_EQ(f.EditBadge->text(), U("1018")) << "the badge's own move keeps it";
    // The row number is read again in each pass: the first digit typed toggles the sort on BADGE,
    // so the same pupil may stand elsewhere the second time.
    const int ligne = f.Grille->currentIndex().row();
    // Takes the row above, or the one below when the pupil is on the first row: row 4 gives 3, row
    // 0 gives 1. The key pressed below follows the same choice.
    const int autre = ligne > 0 ? ligne - 1 : ligne + 1;
    if (clic) {
      // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
      // grid itself.
      QTest::mouseClick(f.Grille->viewport(), Qt::LeftButton, {},
                        f.Grille->visualRect(f.Grille->model()->index(autre, 1)).center());
    } else {
      f.Grille->setFocus();
      QTest::keyClick(f.Grille, autre < ligne ? Qt::Key_Up : Qt::Key_Down);
    }
    EXPECT_NE(id(f.Liste()), Ind::RouxAlice) << clic;
    EXPECT_TRUE(f.TexteBadge.isEmpty()) << clic;
    EXPECT_TRUE(f.EditBadge->text().isEmpty()) << clic;
  }
  f.close();
}

TEST_F(RechercheFormsTest, SideListCopiedBackOnOkOnly) {
  TZylDatasetListBox box;
  box.Items().Add(U("7"), U("ROBERT Jade 1007"));
  auto ajouterPetit = [](QWidget* w) {
    auto* f = static_cast<TFRechercheIndiv*>(w);
    EXPECT_TRUE(f->PanelListe->isVisible());
    QTest::keyClicks(f->EditNom, U("PETIT"));
    f->BtnPlus->click();
    // Two entries: ROBERT, copied from the box on opening, and PETIT, just added. The count is the
    // same in both rounds, so nothing of the cancelled one is carried into the next.
    EXPECT_EQ(f->ListBoxIndividus->Items().Count(), 2);
  };
  ModalScript script;
  script.then("TFRechercheIndiv", [&](QWidget* w) {
    ajouterPetit(w);
    static_cast<TFRechercheIndiv*>(w)->BtnAnnuler->click();
  });
  ChoisirIndividusListBox(box, true);
  // The box still holds ROBERT alone: what was added went to the dialog's side list, and
  // cancelling copies nothing back.
  EXPECT_EQ(box.Items().GetIDs(), QStringList{U("7")});
  script.then("TFRechercheIndiv", [&](QWidget* w) {
    ajouterPetit(w);
    static_cast<TFRechercheIndiv*>(w)->BtnValider->click();
  });
  ChoisirIndividusListBox(box, true);
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(box.Items().GetIDs(), (QStringList{U("7"), U("6")}));
}

// The list's window closed (the list gone) while the search shows, then
// the search validated: nothing is copied back, and the search serves the
// next list.
TEST_F(RechercheFormsTest, SideListGoneWhileTheSearchShows) {
  // QPointer becomes null by itself when the list is deleted, which the test checks at the end of
  // the first search.
  QPointer<TZylDatasetListBox> partie = new TZylDatasetListBox;
  partie->Items().Add(U("7"), U("ROBERT Jade 1007"));
  auto valider = [](QWidget* w) {
    auto* f = static_cast<TFRechercheIndiv*>(w);
    f->ListBoxIndividus->Items().Add(U("6"), U("PETIT Hugo 1006"));
    f->BtnValider->click();
  };
  ModalScript script;
  script.then("TFRechercheIndiv", [&](QWidget* w) {
    // The deletion happens inside the modal call, while ChoisirIndividusListBox still has its
    // reference to the box. After the dialog returns, that reference may no longer be used.
    delete partie.data();
    valider(w);
  });
  ChoisirIndividusListBox(*partie, true);
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(partie.isNull());
  TZylDatasetListBox suivante;
  script.then("TFRechercheIndiv", valider);
  ChoisirIndividusListBox(suivante, true);
  EXPECT_EQ(script.pending(), 0);
  // One PETIT only: the entry validated for the list that went away must not reappear in the side
  // list of this second search.
  EXPECT_EQ(suivante.Items().GetIDs(), QStringList{U("6")});
}

TEST_F(RechercheFormsTest, SecondDialogWithItsSideList) {
  TFRechercheIndiv f;
  // Plus works with the side list shown; the keypad test below checks that a hidden list receives
  // nothing.
  f.AfficherListe(true);
  f.resize(720, 420);
  f.show();
  EXPECT_EQ(f.windowTitle(), U("d"));
  EXPECT_FALSE(f.BtnAjouter->isVisible());
  EXPECT_TRUE(f.PanelBadge2->isVisible());
  QTest::keyClicks(f.EditNom, U("MARTIN"));
  QTest::keyClick(&f, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClicks(f.EditNom, U(""));
  // The edit must be emptied first, otherwise GARCIA would be typed after MARTIN and match no
  // name.
  f.EditNom->clear();
  QTest::keyClicks(f.EditNom, U("GARCIA"));
  f.Plus();
  // The second call finds the same id already in the side list and is refused with a message, so
  // the count stays at two: MARTIN and GARCIA.
  f.Plus();
  EXPECT_EQ(f.ListBoxIndividus->Items().Count(), 2);
  // Twelve digits are a plain number in this dialog: nothing found.
  QTest::keyClicks(f.EditBadge, U("003450010097"));
  // The text reads as 3450010097, above 2147483647, the largest 32-bit integer. The conversion
  // fails, the exception is caught in BadgeChange, and BadgeTrouve keeps the false it was given
  // before the attempt.
  EXPECT_FALSE(f.BadgeTrouve);
  f.EditBadge->clear();
  RenderScreenshot(f, U("individuals_recherche_indiv_liste.png"));
  f.close();
}

// The keypad's "+" and "-" act as the buttons whichever control has the
// focus (the dialog opens on "Badge"); they type nothing in the edits. With
// the side list hidden they add nothing to it.
TEST_F(RechercheFormsTest, KeypadPlusAndMinusFromEveryControl) {
  TFRechercheIndiv f;
  f.AfficherListe(true);
  f.show();
  QTest::keyClicks(f.EditNom, U("MARTIN"));
  // Kept to check after each pass that neither "+" nor "-" was typed into the name.
  const QString nomTape = f.EditNom->text();
  // One control of each kind that can hold the focus: two edits, the grid, a combo and the side
  // list itself.
  const QList<QWidget*> controles{f.EditBadge, f.EditNom, f.Grille, f.ComboBoxDivision, f.ListBoxIndividus};
  int essais = 0;
  for (QWidget* w : controles) {
    SCOPED_TRACE(w->metaObject()->className());
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_EQ(f.ListBoxIndividus->Items().Count(), 1);
    // The entry is made current before "-" is pressed, and the focus then goes back to the control
    // under test.
    f.ListBoxIndividus->setCurrentIndex(f.ListBoxIndividus->model()->index(0, 0));
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Minus, Qt::KeypadModifier);
    // Emptying the list here also prepares the next pass: MARTIN can be added again without being
    // refused as a duplicate.
    EXPECT_EQ(f.ListBoxIndividus->Items().Count(), 0);
    EXPECT_TRUE(f.EditBadge->text().isEmpty());
    EXPECT_EQ(f.EditNom->text(), nomTape);
    ++essais;
  }
  EXPECT_EQ(essais, controles.size());
  f.AfficherListe(false);
  f.EditNom->setFocus();
  QTest::keyClick(f.EditNom, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(f.ListBoxIndividus->Items().Count(), 0);
  f.close();
}

// The temporary badge, in use or not: its edit, its column and the list's column.
TEST_F(RechercheFormsTest, TemporaryBadgeInUseOrNot) {
  int cas = 0;
  // The parameter is written before each dialog is constructed, because the temporary badge column
  // is part of the query its own list is opened with.
  for (const int actif : {0, 1}) {
    SCOPED_TRACE(actif);
    exec(U("update PARAM_APPLI set BADGE_TEMPO_ACTIF = %1").arg(actif));
    TFRechercheIndiv f;
    f.show();
    EXPECT_EQ(f.PanelBadge2->isVisible(), actif == 1);
    // FindField gives null for an absent column, so it can test for one without raising an error.
    EXPECT_EQ(f.ListeCDS.FindField(U("BADGE_TEMPO")) != nullptr, actif == 1);
    QStringList titres;
    for (const TColonneGrille& c : f.Grille->Colonnes()) titres << c.Title;
    EXPECT_EQ(titres.contains(U("Badge2")), actif == 1) << titres.join(U(",")).toStdString();
    f.close();
    ++cas;
  }
  EXPECT_EQ(cas, 2);
}

// A caller's list may lack a column the dialog searches or filters on (here
// no establishment nor temporary badge): that filter and that edit are not
// offered, and the others work.
TEST_F(RechercheFormsTest, ListOfTheCallerWithoutSomeColumns) {
  // Declared before the dialog, so destroyed after it: the dialog reads this list without owning
  // it.
  auto liste = std::make_unique<TZylClientDataSet>();
  BindToGlobalConnection(*liste);
  liste->OpenSQL(U("select i.ID, i.NOM, i.PRENOM, i.BADGE, i.STATUT, i.REGIME, i.DIVISION, d.DESIGNATION as "
                   "DLDIVISION, r.DESIGNATION as DLREGIME from INDIVIDU i left join DIVISION d on d.ID = i.DIVISION "
                   "left join REGIME r on r.ID = i.REGIME order by i.NOM"));
  // These two checks guard the test itself: if the query ever gained one of the columns, the
  // expectations below would prove nothing.
  ASSERT_FALSE(liste->FindField(U("ETABLISSEMENT")));
  ASSERT_FALSE(liste->FindField(U("BADGE_TEMPO")));
  TFRechercheIndiv f(liste.get());
  f.show();
  EXPECT_FALSE(f.PanelBadge2->isVisible());
  EXPECT_FALSE(f.ComboBoxEtablissement->isEnabled());
  EXPECT_TRUE(f.ComboBoxDivision->isEnabled());
  // A value is put in the disabled combo on purpose. The filter expected below holds the division
  // alone, so this choice must be ignored; a condition on a column the list lacks could not be
  // evaluated.
  ASSERT_TRUE(f.ComboBoxEtablissement->SelectID(U("1")));
  ASSERT_TRUE(f.ComboBoxDivision->SelectID(U("3")));
  // QComboBox emits activated on a user's choice, not on a selection made from code, so the signal
  // is emitted by hand to go through the dialog's own wiring.
  EXPECT_NO_THROW(emit f.ComboBoxDivision->activated(f.ComboBoxDivision->currentIndex()));
  EXPECT_EQ(liste->Filter(), U("division=3"));
  EXPECT_TRUE(liste->Filtered());
  // The query has no "where", so Ecole::Supprime::Individu is listed too, with the three others of
  // division 3.
  EXPECT_EQ(visibles(liste.get()), (QList<int>{Ind::DupontNathan, Ind::BernardEmma, Ind::FournierJules, Ecole::Supprime::Individu}));
  f.close();
}

// "Sélectionner un individu" of the OGIL registration of any individual is
// the shared picker, on the window's own list.
TEST_F(RechercheFormsTest, OgilRegistrationPicksItsIndividualWithTheSharedPicker) {
  // This is what fills the static ChoisirIndividu hook checked on the next line, which the
  // window's button goes through.
  EnregistrerFenetresIndividus();
  ASSERT_TRUE(TFormOgil_AllIndividus::ChoisirIndividu);
  {
    TFormOgil_AllIndividus f;
    ModalScript script;
    script.then("TFRechercheIndiv", [&](QWidget* w) {
      auto* r = static_cast<TFRechercheIndiv*>(w);
      // An inactive ListeCDS shows that the picker opened no list of its own and works on the one
      // it was handed.
      EXPECT_EQ(r->ListeCDS.Active(), false) << "the window's list, not the picker's own";
      r->EditNom->setFocus();
      QTest::keyClicks(r->EditNom, U("DURAND"));
      r->BtnValider->click();
    });
    f.ButtonSelectIndividu->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(f.Individu(), Ind::DurandManon);
    EXPECT_EQ(f.DBLookupComboBox1->currentData().toInt(), Ind::DurandManon);
  }
  // The hook is static and would outlive this test, so it is put back to null once the window is
  // gone.
  TFormOgil_AllIndividus::ChoisirIndividu = nullptr;
}

// The picker's four filter combos on the OGIL window's list: each narrows it
// to the active individuals of the value chosen (the list carries every field
// the combos filter on), none raises an unreadable filter.
TEST_F(RechercheFormsTest, OgilListFiltersOnEachComboOfThePicker) {
  // The picker is built on this window's list, so the window is declared first and destroyed last.
  TFormOgil_AllIndividus ogil;
  TFRechercheIndiv f(&ogil.Liste());
  struct Cas {
    TZylDatasetComboBox* combo;
    const char* colonne;
    int valeur;
  };
  const Cas cas[] = {{f.ComboBoxDivision, "DIVISION", Ecole::Division::SecondeA},
                     {f.ComboBoxRegime, "REGIME", Ecole::Regime::Forfait5},
                     {f.ComboBoxStatut, "STATUT", 1},
                     {f.ComboBoxEtablissement, "ETABLISSEMENT", Ecole::Etablissement::College}};
  int vus = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.colonne);
    // All four combos return to their first entry before one is set, so each pass tests a single
    // condition and not the sum of the previous ones.
    for (TZylDatasetComboBox* autre : {f.ComboBoxDivision, f.ComboBoxRegime, f.ComboBoxStatut, f.ComboBoxEtablissement})
      autre->setCurrentIndex(0);
    ASSERT_TRUE(c.combo->SelectID(QString::number(c.valeur)));
    EXPECT_NO_THROW(f.Filtrer());
    // The expected count comes straight from the database, apart from the dialog's filter. The
    // coalesce keeps individuals without a division: their null name would make "not like" null
    // and drop them.
    const int attendus =
        scalar(U("select count(*) from INDIVIDU i left join DIVISION d on d.ID = i.DIVISION where coalesce(d.DESIGNATION, "
                 "'') not like 'TEMPO%' and i.STATUT = 1 and i.%1 = %2")
                   .arg(QLatin1String(c.colonne))
                   .arg(c.valeur))
            .toInt();
    // A count of zero would let a filter that hides everything pass.
    ASSERT_GT(attendus, 0);
    EXPECT_EQ(visibles(f.Liste()).size(), attendus);
    ++vus;
  }
  EXPECT_EQ(vus, 4);
}

TEST_F(RechercheFormsTest, ChoisirIndividusReturnsTheSideListOnOkOnly) {
  ModalScript script;
  auto ajouter = [](TFRechercheIndiv* f, const QString& nom) {
    // The shared edit may still hold the previous name, which the new one would be appended to.
    f->EditNom->clear();
    QTest::keyClicks(f->EditNom, nom);
    f->BtnPlus->click();
  };
  script.then("TFRechercheIndiv", [&](QWidget* w) {
    auto* f = static_cast<TFRechercheIndiv*>(w);
    EXPECT_TRUE(f->PanelListe->isVisible());
    EXPECT_EQ(f->BtnAnnuler->text(), U("Annuler"));
    ajouter(f, U("ROUX"));
    f->BtnAnnuler->click();
  });
  // No value at all means cancelled, which callers can tell from a validated but empty list.
  EXPECT_FALSE(ChoisirIndividus(false).has_value());
  // Not recreated: the shared dialog still holds what was added.
  script.then("TFRechercheIndiv", [&](QWidget* w) {
    auto* f = static_cast<TFRechercheIndiv*>(w);
    // ROUX, id 18, was added in the round that was cancelled: cancelling returns nothing but does
    // not empty the shared side list.
    EXPECT_EQ(f->ListBoxIndividus->Items().GetIDs(), QStringList{U("18")});
    ajouter(f, U("DURAND"));
    f->BtnValider->click();
  });
  const std::optional<QStringList> ids = ChoisirIndividus(false);
  ASSERT_TRUE(ids.has_value());
  // The ids come in the order they were added, 18 before 9, not sorted.
  EXPECT_EQ(*ids, (QStringList{U("18"), U("9")}));
  // Recreated: an empty side list, validated after the question.
  ui.answers = {MsgButton::Oui};
  script.then("TFRechercheIndiv", [](QWidget* w) {
    auto* f = static_cast<TFRechercheIndiv*>(w);
    EXPECT_EQ(f->ListBoxIndividus->Items().Count(), 0);
    f->BtnValider->click();
  });
  const std::optional<QStringList> vide = ChoisirIndividus(true);
  EXPECT_EQ(script.pending(), 0);
  // Validated while empty: the optional has a value, and that value is an empty list.
  ASSERT_TRUE(vide.has_value());
  EXPECT_TRUE(vide->isEmpty());
  EXPECT_EQ(ui.lastText(), U("Attention, Aucun individu n'est sélectionné\rVoulez vous continuer ?"));
}

TEST_F(RechercheFormsTest, MailButtonAsksTheMailAndFiltersUntilTheNextComboClick) {
  TFRecherche f;
  f.show();
  ASSERT_TRUE(f.BtnMail->isVisible());
  ModalScript script;
  repondreMail(script, U("Marc.Dupont@EXAMPLE.fr"));
  f.BtnMail->click();
  // The mail was typed in mixed case; both sides are put in upper case in the query, so it finds
  // the guardian of both pupils.
  EXPECT_EQ(visibles(f.Liste()), (QList<int>{Ind::DupontChloe, Ind::DupontNathan}));
  EXPECT_EQ(f.BtnMail->text(), U("Mail : Marc.Dupont@EXAMPLE.fr"));
  EXPECT_EQ(f.BtnMail->maximumWidth(), 200);
  // The guardian of the scholarship link only, and an apostrophe.
  repondreMail(script, QString::fromUtf8(Ecole::Recherche::MailOConnor).toUpper());
  f.BtnMail->click();
  // Found through responsable_bourse, the second link of the join. The apostrophe has to be
  // quoted, or it would end the SQL string early.
  EXPECT_EQ(visibles(f.Liste()), QList<int>{Ecole::Recherche::VidalTom});
  // A combo click puts the combos' filter back.
  ASSERT_TRUE(f.ComboBoxDivision->SelectID(U("3")));
  f.Filtrer();
  // The combos' filter replaces the one on the ids found by mail; the two are not combined.
  EXPECT_EQ(f.Liste()->Filter(), U("division=3"));
  // Cancelled: the button is back to normal, the list as it was.
  repondreMail(script, QString());
  f.BtnMail->click();
  EXPECT_EQ(f.BtnMail->text(), U("mail"));
  EXPECT_EQ(f.BtnMail->maximumWidth(), 50);
  // With no mail to look for, the search returns before it touches the list, so the division
  // filter stays in place and active.
  EXPECT_EQ(f.Liste()->Filter(), U("division=3"));
  EXPECT_TRUE(f.Liste()->Filtered());
  // Nobody: the message, and the list unfiltered.
  repondreMail(script, U("personne@example.fr"));
  f.BtnMail->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(ui.lastText(), U("Aucun individu ne correspond au mail : personne@example.fr"));
  // The filter is switched off before the result is known to be empty, so the combos' filter is
  // lost too and the full list shows behind the message.
  EXPECT_FALSE(f.Liste()->Filtered());
  f.close();
}

TEST_F(RechercheFormsTest, OnScreenKeyboardTypesTheSearch) {
  // Set before the dialog is built, and read through the shared settings object.
  ini->utiliserClavierVirtuel = true;
  {
    TFRecherche f;
    f.show();
    // Showing the dialog is not enough: the keyboard comes when an edit receives the focus.
    EXPECT_EQ(TFormClavierVirtuel::Instance(), nullptr);
    // The event is sent directly to the edit, so the test does not depend on the window really
    // being activated.
    QFocusEvent entree(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f.EditNom, &entree);
    TFormClavierVirtuel* clavier = TFormClavierVirtuel::Instance();
    ASSERT_NE(clavier, nullptr);
    EXPECT_TRUE(clavier->isVisible());
    EXPECT_EQ(clavier->x(), 300);
    EXPECT_EQ(f.pos(), QPoint(30, 20));
    TFrameClavierAzertyVRK* touches = clavier->FrameClavierAzertyVRK1;
    EXPECT_EQ(touches->Controle(), f.EditNom);
    for (const char* t : {"G", "I", "R"}) {
      QAbstractButton* touche = touches->Touche(QString::fromLatin1(t));
      ASSERT_NE(touche, nullptr) << t;
      touche->click();
    }
    // Each touch types into the edit as a real key would, so the list follows letter by letter and
    // ends on GIRARD.
    EXPECT_EQ(f.EditNom->text(), U("GIR"));
    EXPECT_EQ(id(f.Liste()), Ind::GirardLina);
    // Entering "Badge" moves the keyboard there.
    QApplication::sendEvent(f.EditBadge, &entree);
    // The same keyboard is reused; just the control it types into changes.
    EXPECT_EQ(TFormClavierVirtuel::Instance(), clavier);
    EXPECT_EQ(touches->Controle(), f.EditBadge);
    f.close();
  }
  // The dialog takes the keyboard with it.
  EXPECT_EQ(TFormClavierVirtuel::Instance(), nullptr);
}

// Counterpart of the previous test: the same focus event creates no keyboard when the option is
// off.
TEST_F(RechercheFormsTest, WithoutTheOptionNoKeyboard) {
  TFRecherche f;
  f.show();
  QFocusEvent entree(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(f.EditNom, &entree);
  EXPECT_EQ(TFormClavierVirtuel::Instance(), nullptr);
  f.close();
}

}  // namespace
