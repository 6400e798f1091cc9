// The movement history frame on the school: its rows, their growth, the
// information panel, and the opening and deletion of a movement through
// the window registry (recording factories stand for the windows).
#include "finance/historique_mouvement_frame.h"
#include "app/data/cdm.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "foundation/ui/grid_zyl.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

namespace H = Ecole::Historique;
constexpr int Yves = Ecole::Planning::Yves;
using F = TFrameHistoriqueMouvement;

class HistoriqueFrameTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so it is checked before
    // building on it.
    if (HasFatalFailure()) return;
    creer();
    frame = std::make_unique<F>();
    frame->resize(900, 380);
  }
  void TearDown() override {
    // The frame goes first, then the openers and deletion handlers: they are kept outside the
    // fixture and capture test variables, so leaving them would let a later test call into
    // destroyed objects.
    frame.reset();
    SetOuvreurFenetre(nullptr);
    SetOuvreurEncaissement(nullptr);
    OublierClassesFenetres();
    CdmTest::TearDown();
  }
  QString cell(int col, int row) const { return frame->MouvementGrid->Cells(col, row); }
  // The row of a movement on a service (the first one).
  int rangee(int piece, const QString& serviceDebut) const {
    // A movement can have lines on several wallets, as the transfer has on Restauration and Caf,
    // so its number alone does not name one row; the service prefix picks the line. -1 means no
    // match.
    for (int r = 1; r < frame->MouvementGrid->RowCount(); ++r)
      if (cell(F::ColPiece, r) == QString::number(piece) && cell(F::ColService, r).startsWith(serviceDebut)) return r;
    return -1;
  }
  // More lines for Yves: `n` scholarship payments on his ticket wallet in December 2023.
  void ajouterLignes(int n) {
    for (int i = 0; i < n; ++i) {
      // One id serves the movement and its ventilation line. The day is 1 + i, so at most 31 lines
      // fit in December before the date becomes invalid.
      const int id = 13320 + i;
      exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, NOM_PRENOM, TYPE_ENREG, SUPPRESSION, "
             "NON_MODIFIABLE) values (?, ?, 1.00, ?, 'PLANNING Yves', 5, 0, 0)"),
           {id, Yves, QDateTime(QDate(2023, 12, 1 + i), QTime(8, 0))});
      // SUPPRESSION 0 keeps the line in the history query, and the December dates put these lines
      // above Yves's own, whose newest is 13/11/2023.
      exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON) "
             "values (?, ?, ?, 1.00, 0, 0, 0)"),
           {id, id, H::TicketYves});
    }
  }
  std::unique_ptr<F> frame;
  LocaleScope locale;  // French amounts
};

TEST_F(HistoriqueFrameTest, FillsOneRowPerLineNewestFirstAndSelectsTheFirst) {
  frame->Load(Yves, 6);
  EXPECT_EQ(frame->MouvementGrid->RowCount(), F::LignesAuDepart) << "nine lines fit in the thirteen rows";
  EXPECT_EQ(frame->MouvementGrid->Title(),
            (QStringList{U("Date"), U("Nature"), U("Service"), U("Compte"), U("Montant"), U("N°Enreg."), U("infos"),
                         QString()}));
  // The first seven columns are compared; the eighth is the hidden information.
  EXPECT_EQ(frame->MouvementGrid->Rows(1).mid(0, 7),
            (QStringList{U("13/11/2023"), U("Virement bourse : Ventilation reçue"),
                         U("Restauration - Ticket - T1 2023-2024"), QString(), U("2,00"),
                         QString::number(H::VirementBourse), U("8")}));
  const int ticket = rangee(H::Reglement, U("Restauration"));
  ASSERT_GT(ticket, 0);
  EXPECT_EQ(cell(F::ColCompte, ticket), U("7067"));
  EXPECT_EQ(cell(F::ColMontant, ticket), U("40,00"));
  EXPECT_EQ(frame->MouvementGrid->ColAlignment(F::ColMontant), 2);
  EXPECT_TRUE(cell(F::ColPiece, H::NombreLignes + 1).isEmpty());
  EXPECT_EQ(frame->MouvementGrid->Row(), 1);
  EXPECT_TRUE(frame->MouvementGrid->isColumnHidden(F::ColInfo));
  EXPECT_TRUE(frame->ContientMouvements());
}

struct CroissanceCas {
  int ajoutees;  // lines added to Yves's nine
  int rangees;   // rows of the grid, title row included
};

class HistoriqueCroissance : public HistoriqueFrameTest, public ::testing::WithParamInterface<CroissanceCas> {};

// From the 11th line on the grid grows by one row per line, and keeps its
// rows for a shorter history loaded later, emptied.
TEST_P(HistoriqueCroissance, GrowsFromTheEleventhLineAndNeverShrinks) {
  const CroissanceCas& c = GetParam();
  ajouterLignes(c.ajoutees);
  frame->Load(Yves, 6);
  const int n = H::NombreLignes + c.ajoutees;
  EXPECT_EQ(frame->MouvementGrid->RowCount(), c.rangees);
  EXPECT_FALSE(cell(F::ColPiece, n).isEmpty());
  EXPECT_TRUE(cell(F::ColPiece, n + 1).isEmpty());
  // The shorter history must leave no cell of the longer one behind: rows 3 and up are checked
  // across all their columns, the hidden one included, though the row count stays.
  frame->Load(Yves, 5);  // two lines
  EXPECT_EQ(frame->MouvementGrid->RowCount(), c.rangees);
  EXPECT_FALSE(cell(F::ColNature, 2).isEmpty());
  for (int r = 3; r < c.rangees; ++r)
    EXPECT_EQ(frame->MouvementGrid->Rows(r).join(QString()), QString()) << "row " << r;
  // An empty history on a large grid: ContientMouvements must go by the cells, not by the row
  // count.
  frame->Load(Ecole::Planning::Zoe, 6);
  EXPECT_FALSE(frame->ContientMouvements()) << "Zoé has no movement";
  EXPECT_EQ(frame->MouvementGrid->RowCount(), c.rangees);
}

// 9 + 1 = 10 lines still fit in 13 rows; 11 lines need 11 + 3 = 14; 15 lines need 15 + 3 = 18.
INSTANTIATE_TEST_SUITE_P(Lignes, HistoriqueCroissance,
                         ::testing::Values(CroissanceCas{1, 13}, CroissanceCas{2, 14}, CroissanceCas{6, 18}));

// One movement line and the call its opening should record; %1 in ouvert is replaced with the
// movement number.
struct OuvertureCas {
  int piece;
  const char* service;
  const char* ouvert;  // "" when nothing opens
};

// Replaces both ways of opening a window with recorders, so a test sees the request without any
// window being built.
class HistoriqueOuverture : public HistoriqueFrameTest, public ::testing::WithParamInterface<OuvertureCas> {
protected:
  void SetUp() override {
    HistoriqueFrameTest::SetUp();
    if (HasFatalFailure()) return;
    SetOuvreurFenetre([this](const QString& classe, const QString&, int mode, int id) -> QWidget* {
      ouverts << classe + U(" mode ") + QString::number(mode) + U(" id ") + QString::number(id);
      return nullptr;
    });
    SetOuvreurEncaissement([this](int genre, int drapeau, int valeur) -> QWidget* {
      ouverts << U("OuvrirEncaissement(%1, %2, %3)").arg(genre).arg(drapeau).arg(valeur);
      return nullptr;
    });
  }
  QStringList ouverts;
};

// A double click opens the selected movement in the window of its kind.
TEST_P(HistoriqueOuverture, ADoubleClickOpensTheMovementByItsKind) {
  const OuvertureCas& c = GetParam();
  frame->Load(Yves, 6);
  const int r = rangee(c.piece, U(c.service));
  ASSERT_GT(r, 0);
  // Emitting doubleClicked by hand does not move the current cell, and the frame reads the current
  // row rather than the signal's index, so the row is selected first.
  frame->MouvementGrid->SetCurrentCell(F::ColNature, r);
  emit frame->MouvementGrid->doubleClicked(frame->MouvementGrid->model()->index(r, F::ColNature));
  const QString attendu = QString(QLatin1String(c.ouvert)).arg(c.piece);
  EXPECT_EQ(ouverts, attendu.isEmpty() ? QStringList() : QStringList{attendu});
}

// A refund goes through the payment opener with 3 as its first argument, the receipt, remittance
// order and transfer through a window class in mode 0; a scholarship payment opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Types, HistoriqueOuverture,
    ::testing::Values(OuvertureCas{H::Reglement, "Restauration", "TFEncaissement mode 0 id %1"},
                      OuvertureCas{H::RemiseOrdre, "Restauration", "TFRemiseOrdre mode 0 id %1"},
                      OuvertureCas{H::Remboursement, "Caf", "OuvrirEncaissement(3, 0, %1)"},
                      OuvertureCas{H::Virement, "Restauration", "TFVirement mode 0 id %1"},
                      OuvertureCas{H::PaiementBourse, "Restauration", ""}));

TEST_F(HistoriqueFrameTest, AnEmptyRowOpensNothingAndTheHostMayTakeTheDoubleClick) {
  QStringList ouverts;
  SetOuvreurFenetre([&](const QString& classe, const QString&, int, int) -> QWidget* {
    ouverts << classe;
    return nullptr;
  });
  frame->Load(Yves, 6);
  // Row 10 lies below the nine lines but inside the 13-row grid, so it can be selected and has no
  // movement number.
  frame->MouvementGrid->SetCurrentCell(F::ColNature, H::NombreLignes + 1);
  frame->MouvementGridDblClick();
  EXPECT_TRUE(ouverts.isEmpty());
  int hote = 0;
  // Once the host sets its handler, the frame's own opening is replaced, not added to.
  frame->OnMouvementGridDblClick = [&] { ++hote; };
  frame->MouvementGrid->SetCurrentCell(F::ColNature, 1);
  frame->MouvementGridDblClick();
  EXPECT_EQ(hote, 1);
  EXPECT_TRUE(ouverts.isEmpty()) << "the host decides whether the movement opens";
}

// One line to delete, the window class that should be asked and the answer expected from
// SupprimerMouvement.
struct SuppressionCas {
  int piece;
  const char* service;
  const char* classe;  // the window asked; "" for none
  bool supprime;
};

class HistoriqueSuppression : public HistoriqueFrameTest, public ::testing::WithParamInterface<SuppressionCas> {};

// The deletion goes to the window of the kind, which says whether it
// deleted; scholarship movements cannot be deleted here.
TEST_P(HistoriqueSuppression, DeletesThroughTheWindowOfTheKind) {
  const SuppressionCas& c = GetParam();
  QStringList demandes;
  // All three classes are registered for each case, so a request sent to the wrong window shows up
  // under that window's name. nom is captured by value because it ends with the loop turn, before
  // the handler runs.
  for (const char* classe : {"TFEncaissement", "TRemiseOrdreShow", "TFVirement"}) {
    const QString nom = U(classe);
    EnregistrerSuppressionFenetre(nom, [&demandes, nom](int id) {
      demandes << nom + U(" ") + QString::number(id);
      return true;
    });
  }
  frame->Load(Yves, 6);
  const int r = rangee(c.piece, U(c.service));
  ASSERT_GT(r, 0);
  frame->MouvementGrid->SetCurrentCell(F::ColNature, r);
  EXPECT_EQ(frame->SupprimerMouvement(), c.supprime);
  // Either one window was asked and no message appeared, or no window was asked and the user was
  // told why.
  if (*c.classe) {
    EXPECT_EQ(demandes, QStringList{U(c.classe) + U(" ") + QString::number(c.piece)});
    EXPECT_TRUE(ui.shown.isEmpty());
  } else {
    EXPECT_TRUE(demandes.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{U("Impossible de supprimer ce type de mouvement")});
  }
}

// The remittance order is deleted through TRemiseOrdreShow but opened through TFRemiseOrdre in the
// opening cases above. The refund shares TFEncaissement with the receipt.
INSTANTIATE_TEST_SUITE_P(
    Types, HistoriqueSuppression,
    ::testing::Values(SuppressionCas{H::Reglement, "Restauration", "TFEncaissement", true},
                      SuppressionCas{H::RemiseOrdre, "Restauration", "TRemiseOrdreShow", true},
                      SuppressionCas{H::Remboursement, "Caf", "TFEncaissement", true},
                      SuppressionCas{H::Virement, "Caf", "TFVirement", true},
                      SuppressionCas{H::PaiementBourse, "Restauration", "", false},
                      SuppressionCas{H::VirementBourse, "Restauration", "", false}));

TEST_F(HistoriqueFrameTest, AWindowThatKeepsTheMovementOrNoWindowAtAllDeletesNothing) {
  // TFEncaissement gets a handler that refuses; the transfer's class gets none, so its deletion
  // must fail as well.
  EnregistrerSuppressionFenetre(U("TFEncaissement"), [](int) { return false; });
  frame->Load(Yves, 6);
  frame->MouvementGrid->SetCurrentCell(F::ColNature, rangee(H::Reglement, U("Restauration")));
  EXPECT_FALSE(frame->SupprimerMouvement());
  frame->MouvementGrid->SetCurrentCell(F::ColNature, rangee(H::Virement, U("Caf")));
  EXPECT_FALSE(frame->SupprimerMouvement()) << "the transfer form registered no deletion";
  frame->MouvementGrid->SetCurrentCell(F::ColNature, H::NombreLignes + 1);
  EXPECT_FALSE(frame->SupprimerMouvement()) << "an empty row";
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(HistoriqueFrameTest, TheInformationPanelShowsTheSelectedRowsText) {
  exec(U("update MODULE_OPTIONS set HISTOMOUVEMENTINFOCOMP = 0"));
  frame->Load(Yves, 6);
  // isHidden looks at the widget's own flag; isVisible would be false for every child here because
  // the frame is not shown.
  EXPECT_TRUE(frame->PanelShowInfo->isHidden()) << "the option is off";
  exec(U("update MODULE_OPTIONS set HISTOMOUVEMENTINFOCOMP = 1"));
  // Load reads the option again, so the change takes effect on the same frame.
  frame->Load(Yves, 6);
  EXPECT_FALSE(frame->PanelShowInfo->isHidden());
  EXPECT_TRUE(frame->PanelInfo->isHidden());
  const int remboursement = rangee(H::Remboursement, U("Caf"));
  frame->MouvementGrid->SetCurrentCell(F::ColNature, remboursement);
  frame->ImageShowInfo->click();
  EXPECT_FALSE(frame->PanelInfo->isHidden());
  EXPECT_TRUE(frame->ImageShowInfo->isHidden());
  EXPECT_FALSE(frame->ImageCloseInfos->isHidden());
  EXPECT_EQ(frame->PanelInfo->text(), U("Motif : Départ - Mode : Espèces  - Tiré : PLANNING MARIE"));
  // Another row selected while it shows: its text follows.
  const int remise = rangee(H::RemiseOrdre, U("Restauration"));
  frame->MouvementGrid->SetCurrentCell(F::ColNature, remise);
  // This movement has neither mode nor drawer, so the reason stands alone.
  EXPECT_EQ(frame->PanelInfo->text(), U("Motif : Absence maladie"));
  frame->MouvementGrid->SetCurrentCell(F::ColNature, remboursement);
  RenderScreenshot(*frame, U("finance_historique_mouvement.png"));
  frame->ImageCloseInfos->click();
  EXPECT_TRUE(frame->PanelInfo->isHidden());
  EXPECT_FALSE(frame->ImageShowInfo->isHidden());
}

}  // namespace
