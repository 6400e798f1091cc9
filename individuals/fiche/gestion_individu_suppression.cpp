// The individual's file: deleting the shown individual, and opening or
// deleting one of his passages from the passage list. The rules are those
// of TSuppressionIndividu and TSuppressionPassage (fiche_suppression.h).
#include "app/data/cdm.h"
#include "app/session/droits_actions.h"
#include "app/data/nav_frame.h"
#include "access/fiche_frames.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/server_rdm.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/ui/db_edit.h"
#include "terminals/passages/detail_cafet_form.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTabWidget>

namespace {
// Gives null when there is no server module instead of failing, so the callers here hand on a
// connection that may be null.
SqlConnection* connexion() { return ServeurRDM() ? ServeurRDM()->Database() : nullptr; }

// Passed to TSuppressionPassage as the deletion itself. It throws when the central module is
// absent, so that a call which deleted nothing cannot pass for a deletion done.
void supprimerPassage(int id) {
  Tcdm* c = cdm();
  if (!c) throw Error(QStringLiteral("Le module central n'est pas ouvert"));
  c->SupprimerPassage(id);
}
// The Delete key of a passage grid, handed to the file.
class ToucheSupprimerPassage : public QObject {
public:
  // The grid is the filter's parent, so Qt destroys the filter with the grid and nobody has to
  // keep a pointer to it.
  ToucheSupprimerPassage(QTableWidget* grille, std::function<bool(int key)> touche)
      : QObject(grille), touche_(std::move(touche)) {}
  // Returning true stops the event before the grid sees it. An exception must not travel through
  // Qt's event dispatch, so it is shown here and the key counts as handled.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    try {
      return touche_(static_cast<QKeyEvent*>(event)->key());
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
      return true;
    }
  }

private:
  std::function<bool(int)> touche_;
};

// Looks a column up by its header text and returns the first match, or -1 when no header carries
// that title.
int colonne(const QTableWidget* grille, const QString& titre) {
  for (int c = 0; c < grille->columnCount(); ++c)
    if (const QTableWidgetItem* h = grille->horizontalHeaderItem(c); h && h->text() == titre) return c;
  return -1;
}
}  // namespace

// Reads cells by column title, so the order of the columns is free. A missing column, an absent
// item or row -1 (no current row) gives empty text, and the id then becomes 0 because toInt fails
// on it.
TFGestionIndividu::TLignePassage TFGestionIndividu::LignePassage(const QTableWidget* grille, int row) const {
  const auto cellule = [&](const char* titre) {
    const int c = colonne(grille, QString::fromLatin1(titre));
    const QTableWidgetItem* item = c >= 0 && row >= 0 ? grille->item(row, c) : nullptr;
    return item ? item->text() : QString();
  };
  return {cellule("id").toInt(), cellule("Date"), cellule("Service")};
}

// Call it once per grid: a second call would add a second set of connections and a second key
// filter, and one gesture would then run twice.
void TFGestionIndividu::BrancherPassageGrid(QTableWidget* grille) {
  grille->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grille, &QWidget::customContextMenuRequested, this, GuardedSlot([this, grille](const QPoint& point) {
            // Closed to this workstation or profile: the popup does not open.
            if (!PopupPassagesOuvert()) return;
            QMenu menu(grille);
            QAction* supprimer = menu.addAction(QStringLiteral("Supprimer le passage "));
            supprimer->setObjectName(QStringLiteral("Supprimerlepassage1"));
            // The menu returns null when dismissed, which never equals the action. The row acted
            // on is the grid's current row, read after the menu closes.
            if (menu.exec(grille->viewport()->mapToGlobal(point)) == supprimer)
              Supprimerlepassage1Click(LignePassage(grille, grille->currentRow()));
          }));
  connect(grille, &QTableWidget::cellDoubleClicked, this,
          GuardedSlot([this, grille](int row, int) { PassageGridDblClick(LignePassage(grille, row)); }));
  grille->installEventFilter(new ToucheSupprimerPassage(
      grille, [this, grille](int key) { return PassageGridKeyDown(key, LignePassage(grille, grille->currentRow())); }));
}

void TFGestionIndividu::ConnecterSuppression() {
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));
  if (PassageGrid) {
    BrancherPassageGrid(PassageGrid);
    RechargerPassages = [this] { AfficherPassages(); };
  }
  // After a passage deletion the individual is reloaded at the next page change, not at once.
  // While he is being edited the flag stays raised, so what is typed is not overwritten. It is
  // lowered before the load, so a page change during the load cannot start another.
  connect(InformationTPC, &QTabWidget::currentChanged, this, GuardedSlot([this](int) {
            if (!RechargerIndividuAuChangement || !BrowseMode) return;
            RechargerIndividuAuChangement = false;
            LoadIndividu(fiche_->IdCourant());
          }));
}

void TFGestionIndividu::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Supprimer);
  if (!BrowseMode || !fiche_) return;
  if (Nom->text().trimmed().isEmpty()) {
    AfficheMessage(QStringLiteral("Individu inexistant"));
    return;
  }
  Tcdm* c = cdm();
  // The list and the balances may be null: the first when the central module is closed, the second
  // when Plan.SansSoldes is set.
  TSuppressionIndividu suppression(*fiche_, connexion(), c ? &c->ListIndividuCDS : nullptr,
                                   Plan.SansSoldes ? nullptr : CalculSoldes());
  suppression.Debug = Contexte.Debug;
  // The deletion rules reach the screen through these callbacks. They capture this form and must
  // be set before Executer runs.
  TEcranSuppression ecran;
  ecran.ViderSuspensions = [this] {
    FrameSuspension->ViderGrille();
    for (QCheckBox* c : CasesSuspension) c->hide();
  };
  ecran.AfficherCourant = [this] { AfficherDetailsIndividu(); };
  ecran.Annuler = [this] { NavFrame1AnnulerClick(); };
  ecran.AfficherErreurs = [](const QStringList& lignes, const QString& caption, const QString& message) {
    AfficherResultatLignes(lignes, caption, message);
  };
  suppression.Executer(ecran);
}

// The dataset is there because the constructor wants one; no connection is set on it, the question
// being about rights and not about data.
bool TFGestionIndividu::PopupPassagesOuvert() const {
  TZylClientDataSet requete;
  return TSuppressionPassage(Contexte, supprimerPassage, requete).PopupOuvert();
}

void TFGestionIndividu::Supprimerlepassage1Click(const TLignePassage& ligne) {
  TZylClientDataSet requete;
  requete.SetConnection(connexion());
  TSuppressionPassage passages(Contexte, supprimerPassage, requete);
  // The passage must be the shown individual's, and the question names him.
  DataSet& r = fiche_->Individu();
  const QString nom = r.Active() && !r.IsEmpty()
                          ? (r.FieldByName(QStringLiteral("NOM")).AsString() + QLatin1Char(' ') +
                             r.FieldByName(QStringLiteral("PRENOM")).AsString()).trimmed()
                          : QString();
  // A refusal normally leaves the list as it is. When the passage turned out to belong to someone
  // else, the list is out of step with the individual shown and is read again.
  if (!passages.Supprimer(ligne.Id, ligne.Date, fiche_->IdCourant(), nom)) {
    if (passages.AutreIndividu && RechargerPassages) RechargerPassages();
    return;
  }
  if (RechargerPassages) RechargerPassages();
  RechargerIndividuAuChangement = true;
}

// Delete is consumed even when the deletion is refused or closed to the profile; other keys go on
// to the grid.
bool TFGestionIndividu::PassageGridKeyDown(int key, const TLignePassage& ligne) {
  if (key != Qt::Key_Delete) return false;
  Supprimerlepassage1Click(ligne);
  return true;
}

// The order matters: rights and a usable id first, then the pending edit, and ReturnToId last, so
// a double click that opens nothing leaves it untouched.
void TFGestionIndividu::PassageGridDblClick(const TLignePassage& ligne) {
  TZylClientDataSet requete;
  const TSuppressionPassage::Ouverture ouverture = TSuppressionPassage(Contexte, supprimerPassage, requete).DoubleClic(ligne.Service);
  if (ouverture == TSuppressionPassage::Ouverture::Rien || ligne.Id <= 0) return;
  // A record typed and refused stays typed: nothing opens over it.
  if (!ValiderEditionEnCours()) return;
  ReturnToId = fiche_->IdCourant();
  if (ouverture == TSuppressionPassage::Ouverture::DetailCafet) {
    TFormDetailCafet detail(ligne.Id);
    detail.ShowModal();
    if (detail.Changed()) LoadIndividu(ReturnToId);
    return;
  }
  ouvrirSurEnregistrement(QStringLiteral("TFPassageManuel"), QStringLiteral("Passages manuels"), 0, ligne.Id);
}
