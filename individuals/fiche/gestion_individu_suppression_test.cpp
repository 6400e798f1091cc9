// The individual's file: the navigator's "Supprimer", and the passage
// list's Delete key, popup item and double click, under offscreen Qt.
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "app/data/nav_frame.h"
#include "app/session/verification_zyl_password.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/valid_sup_form.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/fiche/fiche_suppression_test_support.h"
#include "individuals/suppression/fenetres_suppression.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/testing/journal_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_edit.h"
#include "terminals/badge.h"
#include "terminals/passages/detail_cafet_form.h"
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>
#include <deque>

namespace {
namespace E = Effacement;

// The questions and the pass answered from queues, each recorded in order;
// the messages without their delays.
class Reponses : public JournalUserInteraction, public IVerificationZylPassword, public IConfirmationParOUI {
public:
  Reponses() { NoterDelais = false; }
  // A test fills these before it acts: one entry for each maintenance pass or typed OUI it
  // expects, in the order they will be asked.
  std::deque<bool> passes, ouis;
  // The request is written to the journal before its answer is taken, so the journal shows what
  // was asked whatever the reply.
  bool verifierZylPassword() override {
    journal << U("mot de passe");
    return Suivante(passes, "pass");
  }
  bool confirmerParOUI(const QString&) override {
    journal << U("OUI");
    return Suivante(ouis, "OUI");
  }
};

// Puts the deletion data set into the base in avantDemarrage, over a reset program state.
// Googletest builds a new fixture for each test, so the answer queues and the journal start empty
// every time.
class SuppressionFormTest : public FicheFormTest {
protected:
  void avantDemarrage() override {
    ResetProgramState();
    Effacement::Inserer(*db);
  }
  void SetUp() override {
    FicheFormTest::SetUp();
  }
  // The window opener is global, and the double click test installs one that captures its own
  // local list. It is removed here, or a later test could call into a variable that no longer
  // exists.
  void TearDown() override {
    SetOuvreurFenetre(nullptr);
    FicheFormTest::TearDown();
  }
  int compte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }

  Reponses reponses;
};

// Follows an accepted deletion through the real button: the question, the typed OUI, then the
// closing message. The row must leave INDIVIDU and appear once in SUP_INDIVIDU.
TEST_F(SuppressionFormTest, SupprimerDeletesTheShownIndividualAndShowsTheListsNext) {
  TFGestionIndividu& f = ouvrir(E::Marius);
  ASSERT_EQ(f.Nom->text(), U("EFFACE"));
  ASSERT_EQ(f.Fiche()->IdCourant(), E::Marius);
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {true};
  f.NavFrame1->Supprimer->click();
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = ?"), {E::Marius}), 0);
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = ?"), {E::Marius}), 1);
  // The whole journal is compared, so an extra question or a changed order fails as surely as a
  // missing one.
  EXPECT_EQ(reponses.journal, (QStringList{U("question: Confirmation de la suppression de l'individu EFFACE"), U("OUI"),
                                           U("message: La suppresion est terminée")}));
  EXPECT_NE(f.Fiche()->IdCourant(), E::Marius);
  EXPECT_GT(f.Fiche()->IdCourant(), 0);
  // After the deletion the file must stand on the record that the central list now has as current,
  // not merely on some other individual.
  EXPECT_EQ(f.Fiche()->IdCourant(), module->ListIndividuCDS.FieldByName(U("ID")).AsInteger());
}

TEST_F(SuppressionFormTest, ARefusedDeletionShowsHimAgain) {
  exec(U("create exception E_EFFACE 'Suppression interdite'"));
  // The trigger makes the database itself refuse the delete. Its literal 600 has to be the ID of
  // E::Marius, otherwise the deletion would succeed and the test would prove nothing.
  exec(U("create trigger T_INDIVIDU_PROTEGE for INDIVIDU before delete as begin if (old.ID = 600) then exception "
         "E_EFFACE; end"));
  TFGestionIndividu& f = ouvrir(E::Marius);
  reponses.answers = {MsgButton::Oui};
  reponses.ouis = {true};
  f.NavFrame1->Supprimer->click();
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = ?"), {E::Marius}), 1);
  // An assertion that stops the test, because the next line reads entry 2: the question is entry
  // 0, the OUI entry 1 and the error message entry 2.
  ASSERT_EQ(reponses.journal.size(), 3);
  EXPECT_TRUE(reponses.journal[2].startsWith(U("message: Impossible de supprimer l'individu : ")));
  // The refusal must leave the file on him, with his name shown and outside edit mode.
  EXPECT_EQ(f.Fiche()->IdCourant(), E::Marius);
  EXPECT_EQ(f.Nom->text(), U("EFFACE"));
  EXPECT_TRUE(f.BrowseMode);
}

// ---------------------------------------------------------------- passages

struct CasTouche {
  const char* nom;
  bool touche;        // the Delete key, else the popup's item
  // Picks the passage used: the modifiable one of 14/01/2025 or the locked one of 15/01/2025, for
  // which the pass is also asked.
  bool modifiable;
  bool droit6;        // with logins enforced
  bool lectureSeule;
  bool passe;         // the maintenance pass given
  // The expected outcome: the row moved to PASSAGE_DELETED, one reload of the list and the flag
  // raised for the individual; otherwise none of these.
  bool supprime;
};

// Googletest finds this overload by its name and prints the case's name in a failure, instead of
// the bytes of the struct.
void PrintTo(const CasTouche& c, std::ostream* os) { *os << c.nom; }

class PassageToucheTest : public SuppressionFormTest, public ::testing::WithParamInterface<CasTouche> {};

// Runs one case through the key or the popup's handler and expects the same result from both. For
// KeyLockedPassRefused, ouvert is true, Oui and a refused pass are queued, the journal holds the
// question then the pass, and the passage stays with no reload.
TEST_P(PassageToucheTest, KeyAndPopupAlike) {
  const CasTouche& c = GetParam();
  TFGestionIndividu& f = ouvrir(E::Lou);
  f.Contexte.LoginsActifs = true;
  // The ordinary rights are all granted, so that function right 6 and the read-only mode alone
  // decide whether the deletion is open.
  for (TDroits& d : f.Contexte.Droits) {
    d.Modifier = d.Ajouter = d.Visualiser = true;
    d.Aucun = false;
  }
  f.Contexte.DroitPassagesManuels = c.droit6;
  f.Contexte.ConsultationSeule = c.lectureSeule;
  int recharges = 0;
  // Takes the place of the real list reload, which makes the number of reloads countable.
  f.RechargerPassages = [&] { ++recharges; };
  const bool ouvert = c.droit6 && !c.lectureSeule;
  EXPECT_EQ(f.PopupPassagesOuvert(), ouvert);
  // Answers are queued just for what should be asked: nothing when the action is closed, and a
  // pass only for a locked passage.
  if (ouvert) reponses.answers = {MsgButton::Oui};
  if (ouvert && !c.modifiable) reponses.passes = {c.passe};
  const TFGestionIndividu::TLignePassage ligne{c.modifiable ? E::PassageModifiable : E::PassageNonModifiable,
                                              c.modifiable ? U("14/01/2025") : U("15/01/2025"), U("Restauration")};
  if (c.touche) {
    // Another key must come back unhandled and leave the passage alone; Delete is reported handled
    // even in the cases where the deletion is closed.
    EXPECT_FALSE(f.PassageGridKeyDown(Qt::Key_Insert, ligne));
    EXPECT_TRUE(f.PassageGridKeyDown(Qt::Key_Delete, ligne));
  } else {
    f.Supprimerlepassage1Click(ligne);
  }
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where ID = ?"), {ligne.Id}), c.supprime ? 0 : 1);
  EXPECT_EQ(compte(U("select count(*) from PASSAGE_DELETED where ID = ?"), {ligne.Id}), c.supprime ? 1 : 0);
  EXPECT_EQ(recharges, c.supprime ? 1 : 0);
  EXPECT_EQ(f.RechargerIndividuAuChangement, c.supprime);
  QStringList attendu;
  if (ouvert) {
    attendu << (c.modifiable
                    ? U("question: Confirmer la suppression du passage du 14/01/2025 de EFFACE Lou ?")
                    : U("question: Ce passage de EFFACE Lou est non modifiable.\r\rVoulez vous tout de même le supprimer ?"));
    if (!c.modifiable) attendu << U("mot de passe");
  }
  EXPECT_EQ(reponses.journal, attendu);
}

// The flags follow the order of the struct: key, modifiable, right 6, read-only, pass given,
// deleted. The pass has no effect in the modifiable and closed cases, where it is not asked for.
INSTANTIATE_TEST_SUITE_P(
    Cas, PassageToucheTest,
    ::testing::Values(CasTouche{"KeyModifiable", true, true, true, false, false, true},
                      CasTouche{"PopupModifiable", false, true, true, false, false, true},
                      CasTouche{"KeyLockedWithPass", true, false, true, false, true, true},
                      CasTouche{"PopupLockedWithPass", false, false, true, false, true, true},
                      CasTouche{"KeyLockedPassRefused", true, false, true, false, false, false},
                      CasTouche{"PopupLockedPassRefused", false, false, true, false, false, false},
                      CasTouche{"KeyWithoutRight6", true, true, false, false, false, false},
                      CasTouche{"KeyLockedWithoutRight6", true, false, false, false, false, false},
                      CasTouche{"PopupWithoutRight6", false, true, false, false, false, false},
                      CasTouche{"KeyReadOnly", true, true, true, true, false, false},
                      CasTouche{"PopupReadOnlyLocked", false, false, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(SuppressionFormTest, AfterAPassageDeletionTheNextPageChangeReloadsTheIndividual) {
  TFGestionIndividu& f = ouvrir(E::Lou);
  reponses.answers = {MsgButton::Oui};
  f.Supprimerlepassage1Click({E::PassageModifiable, U("14/01/2025"), U("Restauration")});
  ASSERT_TRUE(f.RechargerIndividuAuChangement);
  // The change goes straight to the database, behind the file's back, so the new first name can
  // appear on screen only through a reload.
  exec(U("update INDIVIDU set PRENOM = 'Louise' where ID = ?"), {E::Lou});
  // Qt signals a page change only when the current page really differs, so the file must not
  // already be on Historiques here.
  f.InformationTPC->setCurrentWidget(f.Historiques);
  EXPECT_FALSE(f.RechargerIndividuAuChangement);
  EXPECT_EQ(f.Prenom->text(), U("Louise"));
}

TEST_F(SuppressionFormTest, DoubleClickOpensTheCafeteriaDetailOrTheManualPassage) {
  TFGestionIndividu& f = ouvrir(E::Lou);
  QList<QStringList> ouvertures;
  // Stands in for the opening of windows: it notes the class, the caption, the mode and the id,
  // and returns no window.
  SetOuvreurFenetre([&](const QString& classe, const QString& libelle, int mode, int id) -> QWidget* {
    ouvertures << QStringList{classe, libelle, QString::number(mode), QString::number(id)};
    return nullptr;
  });
  // The detail opens on the passage, alone in its list.
  QStringList details;
  // The cast relies on the script giving this function a window of the class it was registered
  // for. The result set at the end closes the detail, without which ShowModal would not return.
  const auto detail = [&](QWidget* w) {
    auto* d = static_cast<TFormDetailCafet*>(w);
    details << QString::number(d->Detail().Passage) + U(" ") + d->LabelListe->text();
    d->SetModalResult(ModalResult::mrCancel);
  };
  {
    ModalScript script;
    script.then("TFormDetailCafet", detail);
    f.PassageGridDblClick({E::PassageModifiable, U("14/01/2025"), U("Cafétéria")});
  }
  EXPECT_EQ(details, QStringList{QString::number(E::PassageModifiable) + U(" Passage sélectionné")});
  EXPECT_EQ(f.ReturnToId, E::Lou);
  // The other service goes to the manual passages window, which receives the passage's id, 601,
  // and mode 0.
  f.PassageGridDblClick({E::PassageNonModifiable, U("15/01/2025"), U("Restauration")});
  EXPECT_EQ(ouvertures, (QList<QStringList>{{U("TFPassageManuel"), U("Passages manuels"), U("0"), U("601")}}));
  // Without function right 6 (logins enforced) nothing opens.
  f.Contexte.LoginsActifs = true;
  f.Contexte.DroitPassagesManuels = false;
  // Put back to 0 so that the last check can tell whether a closed double click stopped before it
  // noted the individual to return to.
  f.ReturnToId = 0;
  f.PassageGridDblClick({E::PassageModifiable, U("14/01/2025"), U("Foyer")});
  f.PassageGridDblClick({E::PassageNonModifiable, U("15/01/2025"), U("Restauration")});
  EXPECT_EQ(details.size(), 1);
  EXPECT_EQ(ouvertures.size(), 1);
  EXPECT_EQ(f.ReturnToId, 0);
}

// ---------------------------------------------------------------- typed confirmation window

TEST(ConfirmationParOUIFenetre, TheRegisteredWindowAsksForOuiOnTheDeletionsLines) {
  // Uses the real confirmation window, not the queued answers: registers it, then drives it from
  // the keyboard, once to accept and once to refuse.
  ResetProgramState();
  RecordingUserInteraction ui;
  InstallerFenetresSuppression();
  const QString message =
      U("Les historiques des passages et des mouvements financiers de cet individu seront également supprimés. ") +
      QLatin1Char('\r') + U("Pour confirmer la suppression de l'individu EFFACE taper OUI puis valider");
  ModalScript script;
  script.then("TFormValidSup", [](QWidget* w) {
    // The message separates its two sentences with a carriage return; the label must show a line
    // feed in its place, giving "supprimés. \nPour confirmer".
    EXPECT_FALSE(child<QLabel>(w, "SkinLabel1")->text().contains(QLatin1Char('\r')));
    EXPECT_TRUE(child<QLabel>(w, "SkinLabel1")->text().contains(U("supprimés. \nPour confirmer")));
    auto* edit = child<QLineEdit>(w, "EditOUI");
    QTest::keyClicks(edit, U("OUI"));
    // The window has to be on screen before it is captured, and Return comes last since it closes
    // the dialog.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(SaveScreenshot(*w, U("individuals_suppression_oui.png")));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_TRUE(DemanderConfirmationParOUI(message));
  ModalScript refus;
  // Escape, with nothing typed, must count as a refusal.
  refus.then("TFormValidSup", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_FALSE(DemanderConfirmationParOUI(message));
  // The registration is global, so it is withdrawn before other tests run.
  SetConfirmationParOUI(nullptr);
}

}  // namespace

namespace {
// A passage grid of the list's shape, given to the file.
QTableWidget* grille(TFGestionIndividu& f) {
  // Nine columns under the list's titles, of which Date, Service and id are filled, those being
  // the ones LignePassage reads. The form owns the grid.
  auto* g = new QTableWidget(2, 9, &f);
  g->setHorizontalHeaderLabels({U("Date"), U("Heure"), U("Badge"), U("Service"), U("Prestation"), U("Message"),
                                U("Montant"), U("Aide"), U("id")});
  const QStringList lignes[] = {{U("14/01/2025"), U("Restauration"), U("600")},
                                {U("15/01/2025"), U("Restauration"), U("601")}};
  for (int r = 0; r < 2; ++r) {
    g->setItem(r, 0, new QTableWidgetItem(lignes[r][0]));
    g->setItem(r, 3, new QTableWidgetItem(lignes[r][1]));
    g->setItem(r, 8, new QTableWidgetItem(lignes[r][2]));
  }
  f.BrancherPassageGrid(g);
  g->show();
  return g;
}
}  // namespace

// Goes through the installed event filter with a real key press, where the parameterised cases
// call the handler directly.
TEST_F(SuppressionFormTest, TheGridsDeleteKeyAsksAsThePopupDoes) {
  TFGestionIndividu& f = ouvrir(E::Lou);
  QTableWidget* g = grille(f);
  const TFGestionIndividu::TLignePassage l = f.LignePassage(g, 1);
  EXPECT_EQ(l.Id, E::PassageNonModifiable);
  EXPECT_EQ(l.Date, U("15/01/2025"));
  EXPECT_EQ(l.Service, U("Restauration"));
  // The filter reads the current row at the moment of the key, so this choice decides that passage
  // 601 is the one asked about.
  g->setCurrentCell(1, 0);
  reponses.answers = {MsgButton::Oui};
  // With the pass refused, the question and the pass are both recorded, yet the passage must
  // remain.
  reponses.passes = {false};
  QTest::keyClick(g, Qt::Key_Delete);
  EXPECT_EQ(reponses.journal, (QStringList{U("question: Ce passage de EFFACE Lou est non modifiable.\r\rVoulez vous tout "
                                             "de même le supprimer ?"),
                                           U("mot de passe")}));
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where ID = ?"), {E::PassageNonModifiable}), 1);
  // Closed to the profile: the key asks nothing.
  f.Contexte.LoginsActifs = true;
  f.Contexte.DroitPassagesManuels = false;
  reponses.journal.clear();
  g->setCurrentCell(0, 0);
  QTest::keyClick(g, Qt::Key_Delete);
  EXPECT_TRUE(reponses.journal.isEmpty());
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where ID = ?"), {E::PassageModifiable}), 1);
}

// The name field alone is emptied; the record is still loaded. The blank name must stop the
// deletion before any question, and Marius must still be in the database.
TEST_F(SuppressionFormTest, SupprimerOnAnEmptyNameSaysSo) {
  TFGestionIndividu& f = ouvrir(E::Marius);
  f.Nom->setText(QString());
  f.NavFrame1SupprimerClick();
  EXPECT_EQ(reponses.journal, QStringList{U("message: Individu inexistant")});
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = ?"), {E::Marius}), 1);
}
