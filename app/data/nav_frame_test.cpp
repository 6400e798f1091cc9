// The navigator over an in-memory dataset: its states and what each does to
// the dataset, the buttons it offers, the cancel of one record, the combo
// and the search.
#include "app/data/nav_frame.h"
#include "app/data/record_form_test_support.h"
#include "foundation/common/constants.h"
#include "foundation/ui/search_form.h"
#include "foundation/ui/skin_data.h"
#include "foundation/ui/skin_unit.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace {

// Builds the colour from the same three components as SetCouleurEtat, so the tests compare like
// with like.
QColor couleur(TCouleur c) { return QColor(c.r, c.g, c.b); }

// Serves both as a base class of the parameterised test and as a local object in the plain ones.
// The dataset is declared before the frame, so the frame is destroyed first and can still take its
// scroll handler off a living dataset.
class NavFixture {
public:
  // The tests count on this order: the last row is 12, the one before it 9, the first 4. Durand
  // and Dupont share only "Du", which lets a search for "dup" tell them apart.
  StatutsEnMemoire ds{{4, "Commensaux"}, {7, "Durand"}, {9, "Dupont"}, {12, "Martin"}};
  std::unique_ptr<TNavFrame> frame;
  // Counts the calls of OnChangeEtat, that is the button updates made since the last reset.
  int changements = 0;
  bool dernierDrapeau = false;

  // Separate from the construction of the fixture, so that a test can first set the globals the
  // frame's constructor reads, or empty or close the dataset.
  TNavFrame& creer() {
    frame = std::make_unique<TNavFrame>();
    frame->SetDataSet(&ds);
    frame->OnChangeEtat = [this](QObject* sender, bool consultation) {
      EXPECT_EQ(sender, frame.get());
      ++changements;
      dernierDrapeau = consultation;
    };
    // The constructor updated the buttons before a dataset was known; without this call Vide would
    // still be true with four rows present.
    frame->MajBoutons();
    return *frame;
  }
  QColor fond() const { return frame->palette().color(QPalette::Window); }
};

// ---------------------------------------------------------------- transitions

struct Transition {
  const char* nom;
  int depuis;  // 0, 1 (after Ajouter), 2 (after Modifier)
  const char* action;
  // Copied to GereDataSet; false means that the form, not the frame, works on the dataset.
  bool gere;
  bool autoApply;
  int etat;
  const char* legende;
  // The dataset calls expected, in the order insert, edit, post, cancel, delete, apply: {0, 0, 1,
  // 0, 0, 1} is one post and one apply, and {} is none.
  Compte attendu;
};

class NavTransitionTest : public ::testing::TestWithParam<Transition>, public NavFixture {};

TEST_P(NavTransitionTest, StateCaptionColourAndDatasetEffect) {
  const Transition& t = GetParam();
  TNavFrame& f = creer();
  // Set before the starting state is reached, so that in the unmanaged rows Ajouter or Modifier
  // does not open the dataset either.
  f.GereDataSet = t.gere;
  f.AutoApply = t.autoApply;
  ds.Locate("ID", 7);
  if (t.depuis == 1) f.AjouterClick();
  if (t.depuis == 2) f.ModifierClick();
  // In the managed cases that start from an insert or an edit, a value is typed so that the record
  // holds real input when it is validated or cancelled.
  if (ds.State() == DataSetState::Insert || ds.State() == DataSetState::Edit)
    ds.FieldByName("DESIGNATION").SetAsString(U("Saisie"));
  // Forgets the insert or edit made to reach the starting state: only the action under test is
  // counted.
  ds.compte = {};
  const QString action = QString::fromLatin1(t.action);
  // An action name missing from this chain fails the test instead of passing with nothing done.
  if (action == "Ajouter") f.AjouterClick();
  else if (action == "Modifier") f.ModifierClick();
  else if (action == "Valider") f.ValiderClick();
  else if (action == "Annuler") f.AnnulerClick();
  else if (action == "RetourNavigation") f.RetourNavigation();
  else FAIL() << t.action;

  EXPECT_EQ(f.Etat, t.etat);
  EXPECT_EQ(f.STATUS->text(), U(t.legende));
  EXPECT_EQ(fond(), couleur(t.etat == 1 ? CouleurNavAjout : t.etat == 2 ? CouleurNavModification : CouleurNavConsultation));
  EXPECT_EQ(ds.compte, t.attendu);
  // The global flag must follow the frame's state, including when the dataset is not managed.
  EXPECT_EQ(EnSaisie, t.etat != 0);
}

// Each row gives the name, starting state, action, GereDataSet, AutoApply, then the expected
// state, caption and calls. InsertValiderWithoutAutoApplyOnlyPosts, for example, starts in 1,
// posts once, applies nothing and stays in 1, because the form has yet to apply and call
// RetourNavigation.
INSTANTIATE_TEST_SUITE_P(
    Table, NavTransitionTest,
    ::testing::Values(
        Transition{"BrowseAjouterInserts", 0, "Ajouter", true, false, 1, "Création", {1, 0, 0, 0, 0, 0}},
        Transition{"InsertAjouterAgainDoesNotInsertTwice", 1, "Ajouter", true, false, 1, "Création", {}},
        Transition{"BrowseModifierEdits", 0, "Modifier", true, false, 2, "Modification", {0, 1, 0, 0, 0, 0}},
        Transition{"EditModifierAgainDoesNotEditTwice", 2, "Modifier", true, false, 2, "Modification", {}},
        Transition{"ModifierWhileCreatingKeepsCreation", 1, "Modifier", true, false, 1, "Création", {}},
        Transition{"InsertValiderWithAutoApplyPostsAndApplies", 1, "Valider", true, true, 0, "Visualisation",
                   {0, 0, 1, 0, 0, 1}},
        Transition{"EditValiderWithAutoApplyPostsAndApplies", 2, "Valider", true, true, 0, "Visualisation",
                   {0, 0, 1, 0, 0, 1}},
        Transition{"InsertValiderWithoutAutoApplyOnlyPosts", 1, "Valider", true, false, 1, "Création", {0, 0, 1, 0, 0, 0}},
        Transition{"EditValiderWithoutAutoApplyOnlyPosts", 2, "Valider", true, false, 2, "Modification",
                   {0, 0, 1, 0, 0, 0}},
        Transition{"InsertAnnulerCancels", 1, "Annuler", true, false, 0, "Visualisation", {0, 0, 0, 1, 0, 0}},
        Transition{"EditAnnulerCancels", 2, "Annuler", true, true, 0, "Visualisation", {0, 0, 0, 1, 0, 0}},
        Transition{"ValiderInBrowseDoesNothing", 0, "Valider", true, true, 0, "Visualisation", {}},
        Transition{"AnnulerInBrowseDoesNothing", 0, "Annuler", true, true, 0, "Visualisation", {}},
        Transition{"RetourNavigationFromEditTouchesNoDataset", 2, "RetourNavigation", true, true, 0, "Visualisation", {}},
        Transition{"UnmanagedAjouterOnlyChangesState", 0, "Ajouter", false, false, 1, "Création", {}},
        Transition{"UnmanagedModifierOnlyChangesState", 0, "Modifier", false, true, 2, "Modification", {}},
        Transition{"UnmanagedValiderKeepsTheStateEvenWithAutoApply", 1, "Valider", false, true, 1, "Création", {}},
        Transition{"UnmanagedAnnulerOnlyChangesState", 2, "Annuler", false, false, 0, "Visualisation", {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Goes through three deletions in a row: refused, accepted with AutoApply, then made without a
// question or an apply.
TEST(NavFrame, DeletionAsksAppliesAtOnceAndRecordsARefusal) {
  NavFixture n;
  TNavFrame& f = n.creer();
  f.AutoApply = true;
  n.ds.Locate("ID", 9);
  // The answer has to be prepared before the call, since SupprimerClick does not return until its
  // modal window closes.
  CliquerDansFenetreModale(U("Non"));
  f.SupprimerClick();
  EXPECT_TRUE(f.SuppressionRefusee);
  // A no reaches the dataset with no call at all, not even an apply.
  EXPECT_EQ(n.ds.compte, Compte{});
  EXPECT_EQ(n.ds.RecordCount(), 4);

  RepondreFenetreModale([](QWidget* w) {
    // The question is the navigator's own.
    bool trouve = false;
    for (QLabel* l : w->findChildren<QLabel*>())
      trouve |= l->text().contains(U("Confirmez vous la suppression de l'enregistrement en cours ?"));
    EXPECT_TRUE(trouve);
    // The ampersand marking a shortcut is removed before comparing, so the caption matches with or
    // without one.
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->isVisible() && b->text().remove('&') == U("Oui")) b->click();
  });
  f.SupprimerClick();
  EXPECT_FALSE(f.SuppressionRefusee);
  EXPECT_EQ(n.ds.compte.del, 1);
  EXPECT_EQ(n.ds.compte.apply, 1);
  // Row 9, Dupont, was current and is the one that went.
  EXPECT_EQ(n.ds.Designations(), (QStringList{U("Commensaux"), U("Durand"), U("Martin")}));

  // Without confirmation and without AutoApply: deleted, left for the form to apply.
  f.SansConfirmation = true;
  // No answer is prepared this time, as no window should open. The deletion stays as one pending
  // change.
  f.AutoApply = false;
  n.ds.compte = {};
  f.SupprimerClick();
  EXPECT_EQ(n.ds.compte, (Compte{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(n.ds.ChangeCount(), 1);
}

// ---------------------------------------------------------------- buttons

// A button's look: E enabled, d disabled, h hidden; in the order Ajouter,
// Modifier, Supprimer, Valider, Annuler, combo, Recherche, Premier.
QString boutons(const TNavFrame& f) {
  // Reads isHidden rather than isVisible: these frames are not shown on screen, so isVisible would
  // be false for each child. Hidden wins over disabled, so a refused button reads h whatever its
  // enabled state.
  QString s;
  for (const QWidget* w :
       {static_cast<const QWidget*>(f.Ajouter), static_cast<const QWidget*>(f.Modifier),
        static_cast<const QWidget*>(f.Supprimer), static_cast<const QWidget*>(f.Valider),
        static_cast<const QWidget*>(f.Annuler), static_cast<const QWidget*>(f.DBLookupComboBox1),
        static_cast<const QWidget*>(f.Recherche), static_cast<const QWidget*>(f.Premier)})
    s += w->isHidden() ? 'h' : w->isEnabled() ? 'E' : 'd';
  return s;
}

// An empty dataset and a closed one are separate cases because the frame must treat both as Vide.
enum class Donnees { Lignes, Vide, Fermee };
// The button that is refused after the frame is created, as a window does for a missing right.
enum class Refus { Aucun, Ajout, Modification, Suppression };

// One combination of state, data, refusal and settings, with the eight letters that boutons must
// return for it.
struct Matrice {
  const char* nom;
  int etat;
  Donnees donnees;
  Refus refus;
  bool consultationSeule;
  bool noDeleteInForms;
  bool suppressionEnCours;
  const char* attendu;
};

class MajBoutonsTest : public ::testing::TestWithParam<Matrice> {};

TEST_P(MajBoutonsTest, EnabledAndVisiblePerButton) {
  const Matrice& m = GetParam();
  ReglagesPoste reglages;
  // The settings are given before the frame is created, because its constructor reads them once to
  // hide buttons.
  reglages.ini->ConsultationSeule = m.consultationSeule;
  reglages.ini->NoDeleteInForms = m.noDeleteInForms;
  SuppressionEnCours = m.suppressionEnCours;
  NavFixture n;
  // Emptied before creer, so that the frame's first update already finds no row.
  if (m.donnees == Donnees::Vide) {
    while (!n.ds.IsEmpty()) n.ds.Delete();
  }
  if (m.donnees == Donnees::Fermee) n.ds.Close();
  TNavFrame& f = n.creer();
  // Refusing comes after creation but before the state changes, so the updates that follow have
  // the chance to bring the button back.
  if (m.refus == Refus::Ajout) f.Ajouter->Refuser();
  if (m.refus == Refus::Modification) f.Modifier->Refuser();
  if (m.refus == Refus::Suppression) f.Supprimer->Refuser();
  f.GereDataSet = false;  // the state alone: a closed dataset cannot insert
  if (m.etat == 1) f.AjouterClick();
  if (m.etat == 2) f.ModifierClick();
  // Leaves only the next update to count, hence the exact 1 expected below.
  n.changements = 0;
  f.MajBoutons();
  EXPECT_EQ(boutons(f), U(m.attendu));
  EXPECT_EQ(f.Vide, m.donnees != Donnees::Lignes);
  EXPECT_EQ(EnSaisie, m.etat != 0);
  EXPECT_EQ(n.changements, 1);
  EXPECT_EQ(n.dernierDrapeau, m.etat == 0);
  EXPECT_EQ(f.Navigateur->isEnabled(), m.etat == 0);
}

// In BrowseEmpty, "EdddddEE" keeps Ajouter, Recherche and Premier enabled: an empty dataset turns
// off only Modifier, Supprimer and the combo, while Valider and Annuler are off in browse anyway.
// In DeletionsWindowOpenEmpty, Supprimer is shown but disabled. In
// DeletionsWindowWithoutDeleteRight the refusal also hides the one button that mode leaves.
INSTANTIATE_TEST_SUITE_P(
    Matrix, MajBoutonsTest,
    ::testing::Values(
        Matrice{"BrowseWithRows", 0, Donnees::Lignes, Refus::Aucun, false, false, false, "EEEddEEE"},
        Matrice{"Insert", 1, Donnees::Lignes, Refus::Aucun, false, false, false, "dddEEddd"},
        Matrice{"Edit", 2, Donnees::Lignes, Refus::Aucun, false, false, false, "dddEEddd"},
        Matrice{"BrowseEmpty", 0, Donnees::Vide, Refus::Aucun, false, false, false, "EdddddEE"},
        Matrice{"BrowseClosed", 0, Donnees::Fermee, Refus::Aucun, false, false, false, "EdddddEE"},
        Matrice{"InsertIntoEmpty", 1, Donnees::Vide, Refus::Aucun, false, false, false, "dddEEddd"},
        Matrice{"NoAddRight", 0, Donnees::Lignes, Refus::Ajout, false, false, false, "hEEddEEE"},
        Matrice{"NoModifyRight", 0, Donnees::Lignes, Refus::Modification, false, false, false, "EhEddEEE"},
        Matrice{"NoDeleteRight", 0, Donnees::Lignes, Refus::Suppression, false, false, false, "EEhddEEE"},
        Matrice{"NoDeleteRightWhileEditing", 2, Donnees::Lignes, Refus::Suppression, false, false, false, "ddhEEddd"},
        Matrice{"ReadOnlyConsultation", 0, Donnees::Lignes, Refus::Aucun, true, false, false, "hhhhhEEE"},
        Matrice{"ReadOnlyConsultationEmpty", 0, Donnees::Vide, Refus::Aucun, true, false, false, "hhhhhdEE"},
        Matrice{"NoDeleteInForms", 0, Donnees::Lignes, Refus::Aucun, false, true, false, "EEhddEEE"},
        Matrice{"DeletionsWindowOpen", 0, Donnees::Lignes, Refus::Aucun, false, false, true, "hhEhhhhh"},
        Matrice{"DeletionsWindowOpenEmpty", 0, Donnees::Vide, Refus::Aucun, false, false, true, "hhdhhhhh"},
        Matrice{"DeletionsWindowWithoutDeleteRight", 0, Donnees::Lignes, Refus::Suppression, false, false, true,
                "hhhhhhhh"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(NavFrame, AShrunkButtonStaysInvisibleThroughLaterUpdates) {
  NavFixture n;
  TNavFrame& f = n.creer();
  f.Supprimer->Refuser();
  EXPECT_EQ(f.Supprimer->height(), 0);
  // Repeats the ways a button could come back: state changes, a plain update, setVisible and show,
  // the last of which goes through the overridden setVisible.
  for (int i = 0; i < 3; ++i) {
    f.AjouterClick();
    f.AnnulerClick();
    f.MajBoutons();
    f.Supprimer->setVisible(true);
    f.Supprimer->show();
  }
  EXPECT_TRUE(f.Supprimer->isHidden());
  EXPECT_EQ(f.Supprimer->height(), 0);
  // A neighbour is checked too, so that a frame hiding its buttons altogether would not pass.
  EXPECT_FALSE(f.Modifier->isHidden());
}

TEST(NavFrame, ARefusedButtonGivenBackShowsAtTheHeightGiven) {
  NavFixture n;
  TNavFrame& f = n.creer();
  f.Modifier->Refuser();
  // 25 differs from the 28 the constructor gives, so the height can only come from the argument.
  f.Modifier->Retablir(25);
  EXPECT_FALSE(f.Modifier->Refuse());
  EXPECT_FALSE(f.Modifier->isHidden());
  EXPECT_EQ(f.Modifier->height(), 25);
  f.MajBoutons();
  // Hiding and showing again proves that the refusal flag was cleared, not merely that the button
  // was shown once.
  f.Modifier->setVisible(false);
  f.Modifier->setVisible(true);
  EXPECT_FALSE(f.Modifier->isHidden()) << "an ordinary button again";
}

TEST(NavFrame, DeletionsWindowLeavesOnlySupprimerAtTenTen) {
  // Must be set before creer: the constructor is the only place where the frame looks at it.
  SuppressionEnCours = true;
  NavFixture n;
  TNavFrame& f = n.creer();
  EXPECT_EQ(f.Supprimer->pos(), QPoint(10, 10));
  // Goes through the direct children instead of a fixed list, so a widget added to the frame later
  // is checked as well. The comparison demands both that the others are hidden and that Supprimer
  // is not.
  for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_EQ(w->isHidden(), w != f.Supprimer) << w->objectName().toStdString();
}

TEST(NavFrame, CreationDefaultsAndCaptions) {
  NavFixture n;
  TNavFrame& f = n.creer();
  EXPECT_EQ(f.size(), QSize(629, 79));
  EXPECT_EQ(f.property("tag").toInt(), 99);
  EXPECT_EQ(f.palette().color(QPalette::WindowText), QColor(128, 0, 0));
  EXPECT_TRUE(f.GereDataSet);
  EXPECT_FALSE(f.AutoApply);
  EXPECT_FALSE(f.SansConfirmation);
  // The stored caption keeps its five blanks; painting may drop some, but only in its own copy.
  EXPECT_EQ(f.Ajouter->text(), U("     Ajouter"));
  EXPECT_EQ(f.Annuler->text(), U("     Annuler"));
  EXPECT_EQ(f.Recherche->text(), U("     &Rechercher"));
  EXPECT_TRUE(f.Premier->text().isEmpty());  // the skin's images, no skin-data engine here
  EXPECT_TRUE(f.Rafraichir->isHidden());
  EXPECT_EQ(f.STATUS->text(), U("Visualisation"));
}

TEST(NavFrame, MovesGetCaptionsOnlyWithTheSkinDataEngine) {
  QTemporaryDir dossier;
  const QString fichier = dossier.filePath("neutre.skn");
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("QFrame { }\n");
  // Closed before the skin is loaded, so that the rule written above is really on disk when the
  // file is read.
  f.close();
  TSkinData data;
  InitSkinData(&data, fichier);
  // Stops here if the engine did not start; the captions checked below would otherwise fail for a
  // misleading reason.
  ASSERT_EQ(SkinKind(), SkinKindData);
  // Created only now, because the constructor chooses between captions and icons once and does not
  // revise the choice.
  NavFixture n;
  TNavFrame& nav = n.creer();
  EXPECT_EQ(QStringList({nav.Premier->text(), nav.Precedent->text(), nav.Suivant->text(), nav.Dernier->text()}),
            (QStringList{"|<", "<", ">", ">|"}));
  // The skin state is shared by the whole program, so it is put back before the tests that follow.
  data.SetActive(false);
  ResetSkins();
}

// ---------------------------------------------------------------- cancel

TEST(NavFrameAnnuler, CancellingANewRecordKeepsAnotherPendingDeletion) {
  NavFixture n;
  TNavFrame& f = n.creer();
  n.ds.Locate("ID", 12);
  n.ds.Delete();  // waiting for the next validation
  ASSERT_EQ(n.ds.ChangeCount(), 1);
  n.ds.Locate("ID", 7);
  // The dataset is inserting when the cancel comes, so Annuler only calls Cancel and does not
  // revert the row it lands on.
  f.AjouterClick();
  n.ds.FieldByName("ID").SetAsInteger(50);
  n.ds.FieldByName("DESIGNATION").SetAsString(U("Nouveau"));
  f.AnnulerClick();
  // The one change left is the deletion of Martin, which is why the list below has three names.
  EXPECT_EQ(n.ds.ChangeCount(), 1);
  EXPECT_EQ(n.ds.Designations(), (QStringList{U("Commensaux"), U("Durand"), U("Dupont")}));
}

TEST(NavFrameAnnuler, CancellingAPostedNewRecordRemovesOnlyIt) {
  NavFixture n;
  TNavFrame& f = n.creer();
  n.ds.Locate("ID", 4);
  // Edited on the dataset directly, without the navigator, to leave a pending change that the
  // cancel must not undo.
  n.ds.Edit();
  n.ds.FieldByName("DESIGNATION").SetAsString(U("Commensaux 2"));
  n.ds.Post();
  f.AjouterClick();
  n.ds.FieldByName("ID").SetAsInteger(50);
  n.ds.FieldByName("DESIGNATION").SetAsString(U("Nouveau"));
  f.ValiderClick();  // posted; the form would apply (it fails, say)
  ASSERT_EQ(f.Etat, 1);
  // One change for the renamed row 4 and one for the new row 50.
  ASSERT_EQ(n.ds.ChangeCount(), 2);
  // Nothing is being typed any more, so the cancel goes by the row's status: Inserted after a
  // creation, hence reverted. The count falls from 2 to 1.
  f.AnnulerClick();
  EXPECT_EQ(n.ds.ChangeCount(), 1);
  EXPECT_EQ(n.ds.Designations(), (QStringList{U("Commensaux 2"), U("Durand"), U("Dupont"), U("Martin")}));
}

TEST(NavFrameAnnuler, CancellingAnEditRestoresOnlyThatRecord) {
  NavFixture n;
  TNavFrame& f = n.creer();
  n.ds.Locate("ID", 4);
  n.ds.Edit();
  n.ds.FieldByName("DESIGNATION").SetAsString(U("Commensaux 2"));
  n.ds.Post();
  n.ds.Locate("ID", 9);
  // Two rows are now concerned: 4, already changed and posted, and 9, opened by the navigator.
  f.ModifierClick();
  n.ds.FieldByName("DESIGNATION").SetAsString(U("Dupond"));
  f.ValiderClick();  // posted, still in edit until the form applies
  ASSERT_EQ(f.Etat, 2);
  // Row 9 has the status Modified and the navigator was in edit, so only this row is reverted and
  // "Dupond" becomes "Dupont" again.
  f.AnnulerClick();
  EXPECT_EQ(n.ds.Designations(), (QStringList{U("Commensaux 2"), U("Durand"), U("Dupont"), U("Martin")}));
  EXPECT_EQ(n.ds.ChangeCount(), 1);
  EXPECT_EQ(f.Etat, 0);
}

TEST(NavFrameAnnuler, TheComboGoesBackOnTheRememberedKey) {
  NavFixture n;
  TNavFrame& f = n.creer();
  n.ds.Locate("ID", 7);
  // Puts key 7 in the combo first: Locate moves the dataset, but no scroll handler is installed
  // here to make the combo follow.
  f.SynchroniserComboListe();
  ASSERT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 7);
  f.AjouterClick();
  // The key was taken before Ajouter emptied the combo, as the next check shows.
  EXPECT_EQ(f.CleMemorisee, 7);
  EXPECT_TRUE(f.DBLookupComboBox1->KeyValue().isNull());
  f.AnnulerClick();
  EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 7);
  EXPECT_EQ(f.DBLookupComboBox1->Text(), U("Durand"));

  // An empty combo remembers 0 and is left empty.
  f.DBLookupComboBox1->SetKeyValue(QVariant());
  // The combo is empty, so there is no key to remember: 0 is stored, and the cancel skips the step
  // that would set one.
  f.ModifierClick();
  EXPECT_EQ(f.CleMemorisee, 0);
  f.AnnulerClick();
  EXPECT_TRUE(f.DBLookupComboBox1->KeyValue().isNull());
}

// ---------------------------------------------------------------- combo and search

TEST(NavFrameCombo, MovesKeepTheComboOnTheRecord) {
  NavFixture n;
  TNavFrame& f = n.creer();
  // The combo follows through the move itself, as this frame has no scroll handler.
  f.DernierClick();
  EXPECT_EQ(f.DBLookupComboBox1->Text(), U("Martin"));
  f.PrecedentClick();
  EXPECT_EQ(f.DBLookupComboBox1->Text(), U("Dupont"));
  f.PremierClick();
  EXPECT_EQ(f.DBLookupComboBox1->Text(), U("Commensaux"));
  f.SuivantClick();
  // From row 4 the next one is 7.
  EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 7);
  EXPECT_FALSE(f.SynchroEnCours);

  // Premier does nothing while a record is being created.
  f.AjouterClick();
  // Called directly, since the disabled button would not pass on a click; the method has its own
  // guard for this state.
  f.PremierClick();
  EXPECT_EQ(n.ds.State(), DataSetState::Insert);
}

TEST(NavFrameCombo, ChoosingInTheComboMovesTheRecord) {
  NavFixture n;
  TNavFrame& f = n.creer();
  f.DBLookupComboBox1->show();
  f.DBLookupComboBox1->setFocus();
  // End chooses the last row of the list. That list is the navigator's own dataset, so the record
  // moves with the choice.
  QTest::keyClick(f.DBLookupComboBox1, Qt::Key_End);
  EXPECT_EQ(n.ds.FieldByName("ID").AsInteger(), 12);
  EXPECT_EQ(f.DBLookupComboBox1->Text(), U("Martin"));
}

TEST(NavFrameCombo, AChangedDesignationShowsAfterValidation) {
  NavFixture n;
  TNavFrame& f = n.creer();
  f.AutoApply = true;
  n.ds.Locate("ID", 9);
  f.SynchroniserComboListe();
  f.ModifierClick();
  n.ds.FieldByName("DESIGNATION").SetAsString(U("Dupond"));
  // The key is 9 before and after, so only the comparison of texts in ValiderClick can bring the
  // new name into the combo.
  f.ValiderClick();
  EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toInt(), 9);
  EXPECT_EQ(f.DBLookupComboBox1->Text(), U("Dupond"));
  EXPECT_EQ(n.ds.compte.apply, 1);

  // A new record shows in the combo too once validated.
  f.AjouterClick();
  // Here the key does change: Ajouter emptied the combo, and the validation sets it to 20 through
  // SynchroniserCombo.
  n.ds.FieldByName("ID").SetAsInteger(20);
  n.ds.FieldByName("DESIGNATION").SetAsString(U("Nouveau"));
  f.ValiderClick();
  EXPECT_EQ(f.DBLookupComboBox1->Text(), U("Nouveau"));
}

TEST(NavFrameCombo, SearchFindsAPartialDesignationIgnoringCase) {
  NavFixture n;
  TNavFrame& f = n.creer();
  RepondreFenetreModale([](QWidget* w) {
    auto* recherche = qobject_cast<TSearch_Form*>(w);
    ASSERT_NE(recherche, nullptr);
    // Lower case and incomplete on purpose: the first designation that starts this way, ignoring
    // case, is Dupont in row 9.
    recherche->MainEdit->setText(U("dup"));
    recherche->OK->click();
  });
  f.RechercheClick();
  EXPECT_EQ(n.ds.FieldByName("DESIGNATION").AsString(), U("Dupont"));
  EXPECT_EQ(f.DBLookupComboBox1->Text(), U("Dupont"));

  // Cancelled: nothing moves.
  CliquerDansFenetreModale(U("Annuler"));
  f.RechercheClick();
  // A cancelled search gives an empty text, and RechercheClick leaves before Locate.
  EXPECT_EQ(n.ds.FieldByName("ID").AsInteger(), 9);
}

// The form closed (the navigator gone with it) while the navigator's own
// question shows, then the question answered: the dataset, which outlives
// the form, is neither deleted from nor moved.
TEST(NavFrame, GoneWhileItsQuestionShowsItTouchesNothing) {
  // One operation that opens a window, with the answer that would change something if the frame
  // still acted on it.
  struct Cas {
    const char* nom;
    std::function<void(TNavFrame&)> action;
    std::function<void(QWidget*)> reponse;
  };
  const Cas cas[] = {
      {"deletion", [](TNavFrame& f) { f.SupprimerClick(); },
       [](QWidget* w) {
         for (QPushButton* b : w->findChildren<QPushButton*>())
           if (b->isVisible() && b->text().remove('&') == U("Oui")) b->click();
       }},
      {"search", [](TNavFrame& f) { f.RechercheClick(); },
       [](QWidget* w) {
         auto* recherche = qobject_cast<TSearch_Form*>(w);
         ASSERT_NE(recherche, nullptr);
         recherche->MainEdit->setText(U("dup"));
         recherche->OK->click();
       }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    NavFixture n;
    TNavFrame& f = n.creer();
    f.AutoApply = true;
    // Row 7 makes both failures visible: the deletion would remove it, and the search for "dup"
    // would move to 9.
    n.ds.Locate("ID", 7);
    n.ds.compte = {};
    bool repondu = false;
    RepondreFenetreModale([&](QWidget* w) {
      // The frame is destroyed while its own method waits on the stack for the window. The answer
      // comes only afterwards, so the method resumes with no frame left.
      n.frame.reset();
      c.reponse(w);
      repondu = true;
    });
    c.action(f);
    // Proves that a window did open; without it the test would pass if the operation had simply
    // returned early.
    EXPECT_TRUE(repondu);
    EXPECT_EQ(n.frame, nullptr);
    // From here on only the fixture is read: the reference f no longer refers to a living frame.
    EXPECT_EQ(n.ds.compte, Compte{});
    EXPECT_EQ(n.ds.RecordCount(), 4);
    EXPECT_EQ(n.ds.FieldByName("ID").AsInteger(), 7);
  }
}

TEST(NavFrameCombo, AFrameWithoutFormKeepsTheComboOnScrollAndLeavesNoHandler) {
  NavFixture n;
  n.creer();
  // Installs the scroll handler, since the dataset has none; without this call the combo would not
  // follow the Locate below.
  n.frame->AppliquerSkin();
  ASSERT_TRUE(bool(n.ds.AfterScroll));
  n.ds.Locate("ID", 12);
  EXPECT_EQ(n.frame->DBLookupComboBox1->Text(), U("Martin"));
  n.frame.reset();
  // The destructor must have taken the handler off, because it captured the frame that has just
  // gone.
  EXPECT_FALSE(bool(n.ds.AfterScroll));
  n.ds.First();  // nothing left to call
}

// ---------------------------------------------------------------- pictures

TEST(NavFrame, Screenshots) {
  NavFixture n;
  TNavFrame& f = n.creer();
  n.ds.Locate("ID", 7);
  // Gives the browse picture a filled combo, showing Durand.
  f.SynchroniserComboListe();
  RenderScreenshot(f, U("nav_frame_browse.png"));
  f.AjouterClick();
  RenderScreenshot(f, U("nav_frame_insert.png"));
  // Back to browse first, because Modifier does nothing while a record is being created.
  f.AnnulerClick();
  f.ModifierClick();
  RenderScreenshot(f, U("nav_frame_edit.png"));
  f.AnnulerClick();
  SuppressionEnCours = true;
  // A second fixture is needed: the first frame was created before the global was set and keeps
  // its full set of buttons.
  NavFixture seule;
  RenderScreenshot(seule.creer(), U("nav_frame_deletions_window.png"));
}

}  // namespace
