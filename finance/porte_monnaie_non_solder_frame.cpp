/*
 * Shows the model's rows in a one-column list that folds down to a title bar. Operations that
 * change the rows go through the model and then redraw the list with montrer, so the grid holds no
 * data of its own. An amount comes from the host by Deplier, SetMontant or Ventiler, or from the
 * user when Affecter has to ask for one. Affecter ends by calling OnVentiler and folding the
 * panel.
 */
#include "finance/porte_monnaie_non_solder_frame.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Must stay above the 80 that EstDeplie compares with, since the height alone tells an open panel
// from a closed one.
constexpr int HauteurOuverte = 140;
}  // namespace

TPorteMonnaieNonSolderFrame::TPorteMonnaieNonSolderFrame(QWidget* parent, TCalculSoldes* calcul)
    : QFrame(parent), model_(calcul) {
  setObjectName(S("PorteMonnaieNonSolderFrame"));
  // A frame of its own: what it holds follows the host's edit state, not the frame.
  SetTag(this, -9);
  setFrameShape(QFrame::StyledPanel);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(1, 1, 1, 1);
  l->setSpacing(1);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(S("Panel1"));
  Panel1->setFixedHeight(26);
  Panel1->setAutoFillBackground(true);
  auto* t = new QHBoxLayout(Panel1);
  t->setContentsMargins(4, 1, 4, 1);
  ImageOpen = new QToolButton(Panel1);
  ImageOpen->setObjectName(S("ImageOpen"));
  ImageOpen->setArrowType(Qt::RightArrow);
  ImageOpen->setAutoRaise(true);
  ImageClose = new QToolButton(Panel1);
  ImageClose->setObjectName(S("ImageClose"));
  ImageClose->setArrowType(Qt::DownArrow);
  ImageClose->setAutoRaise(true);
  Titre = new QLabel(Panel1);
  Titre->setObjectName(S("Titre"));
  ButtonVentiler = new QPushButton(S("Affecter"), Panel1);
  ButtonVentiler->setObjectName(S("ButtonVentiler"));
  t->addWidget(ImageOpen);
  t->addWidget(ImageClose);
  t->addWidget(Titre, 1);
  t->addWidget(ButtonVentiler);
  l->addWidget(Panel1);
  Grille = new QTableWidget(0, 1, this);
  Grille->setObjectName(S("Grille"));
  Grille->setHorizontalHeaderLabels({S("designation")});
  Grille->horizontalHeader()->hide();
  Grille->verticalHeader()->hide();
  Grille->setColumnWidth(0, 290);
  Grille->horizontalHeader()->setStretchLastSection(true);
  Grille->verticalHeader()->setDefaultSectionSize(20);
  Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->addWidget(Grille, 1);

  DemanderMontant = [](Money du) {
    return TGetValeurForm::SaisirMontant(S("Saisir le montant"), S("Montant de l'encaissement"), du);
  };
  // OnOuvrir is tested at the click, so the host may set it after construction. It replaces the
  // default opening, and the panel stays folded unless the handler calls Deplier itself.
  connect(ImageOpen, &QToolButton::clicked, this, GuardedSlot([this] {
            if (OnOuvrir)
              OnOuvrir();
            else
              Deplier(true, Money());
          }));
  connect(ImageClose, &QToolButton::clicked, this, GuardedSlot([this] { Deplier(false); }));
  connect(ButtonVentiler, &QPushButton::clicked, this, GuardedClick([this] { Affecter(); }));
  // Folding shows, hides and resizes the widgets, so it has to come after they have been created.
  Deplier(false);
}

void TPorteMonnaieNonSolderFrame::montrer() {
  const QList<TLigneNonSoldee>& lignes = model_.Lignes();
  // The table owns its items: a smaller row count deletes the surplus ones, and setItem deletes
  // the one it replaces.
  Grille->setRowCount(int(lignes.size()));
  for (int r = 0; r < lignes.size(); ++r) {
    auto* item = new QTableWidgetItem(lignes[r].Designation);
    if (lignes[r].Solde.sign() < 0) item->setForeground(Qt::red);
    Grille->setItem(r, 0, item);
  }
}

int TPorteMonnaieNonSolderFrame::Charger(int individu, bool avecCourant) {
  const int r = model_.Charger(individu, avecCourant);
  montrer();
  return r;
}

void TPorteMonnaieNonSolderFrame::Deplier(bool ouvrir, Money montant) {
  if (!ouvrir) {
    // Title bar plus, above and below, the frame and the layout's margin of 1: with a frame width
    // of 1, 26 + 2 * 2 = 30.
    setFixedHeight(Panel1->height() + 2 * (frameWidth() + 1));
    Titre->setText(S("Trimestres non soldés : voir ->"));
    ImageOpen->show();
    ImageClose->hide();
    ButtonVentiler->hide();
    Grille->hide();
    return;
  }
  setFixedHeight(HauteurOuverte);
  Titre->setText(S("Trim. non soldés (") + S("sans") + S(" solde antérieur): masquer >"));
  ImageClose->show();
  ButtonVentiler->show();
  ImageOpen->hide();
  Grille->show();
  model_.Ouvrir(montant);
  montrer();
}

void TPorteMonnaieNonSolderFrame::SetMontant(Money montant) {
  model_.SetMontant(montant);
  montrer();
}

void TPorteMonnaieNonSolderFrame::Ventiler(Money montant) {
  model_.Ventiler(montant);
  montrer();
}

void TPorteMonnaieNonSolderFrame::MajDesignations() {
  model_.MajDesignations();
  montrer();
}

void TPorteMonnaieNonSolderFrame::Affecter() {
  // If the prompt raises, the rest is skipped: OnVentiler is not called and the panel stays open.
  // With an amount already remembered there is no prompt, but OnVentiler still runs on the
  // spreading shown.
  model_.Affecter(DemanderMontant);
  montrer();
  if (OnVentiler) OnVentiler();
  Deplier(false);
}
