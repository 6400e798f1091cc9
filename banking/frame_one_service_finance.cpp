/*
 * Shows one wallet's amounts as labels in a grid. The constructor creates the labels, lays them
 * out and ends with Afficher(nullptr), so the frame starts in its no-wallet state. Afficher takes
 * ready texts and flags from AffichageOneService and copies them into the labels; no amount is
 * computed here.
 */
#include "banking/frame_one_service_finance.h"
#include "banking/affichage_one_service.h"
#include "foundation/ui/control_tag.h"
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace {
QLabel* panneau(QWidget* parent, const char* nom) {
  auto* l = new QLabel(QStringLiteral("0,00"), parent);
  l->setObjectName(QString::fromLatin1(nom));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setMinimumWidth(90);
  l->setAutoFillBackground(true);
  // The balance's red must not give way to the skin's colours.
  SetTag(l, -1);
  return l;
}

// Works on a copy of the label's palette, so its other colours stay. Black is set explicitly,
// which undoes the red left by an earlier wallet.
void colorer(QLabel* l, bool rouge) {
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, rouge ? Qt::red : Qt::black);
  l->setPalette(p);
}
}  // namespace

TFrameOneServiceFinance::TFrameOneServiceFinance(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameOneServiceFinance"));
  EditSolde = panneau(this, "EditSolde");
  EditSA = panneau(this, "EditSA");
  EditPayer = panneau(this, "EditPayer");
  EditBourses = panneau(this, "EditBourses");
  EditAides = panneau(this, "EditAides");
  EditConso = panneau(this, "EditConso");
  EditMontant = panneau(this, "EditMontant");
  EditRO = panneau(this, "EditRO");
  LabelMontant = new QLabel(this);
  LabelMontant->setObjectName(QStringLiteral("LabelMontant"));
  LabelRO = new QLabel(this);
  LabelRO->setObjectName(QStringLiteral("LabelRO"));
  LabelPostpaiementForfait = new QLabel(this);
  LabelPostpaiementForfait->setObjectName(QStringLiteral("LabelPostpaiementForfait"));

  auto* g = new QGridLayout(this);
  int ligne = 0;
  // Fills one row and moves ligne on. The rows built by hand below must do their own ligne++ with
  // their last widget, or the next row would land on top of them.
  auto ajouter = [&](const QString& titre, QLabel* panneau) {
    g->addWidget(new QLabel(titre, this), ligne, 0);
    g->addWidget(panneau, ligne++, 1);
  };
  ajouter(QStringLiteral("Solde antérieur"), EditSA);
  g->addWidget(LabelMontant, ligne, 0);
  g->addWidget(EditMontant, ligne, 1);
  g->addWidget(LabelPostpaiementForfait, ligne++, 2);
  ajouter(QStringLiteral("Consommé"), EditConso);
  g->addWidget(LabelRO, ligne, 0);
  g->addWidget(EditRO, ligne++, 1);
  ajouter(QStringLiteral("Payé"), EditPayer);
  ajouter(QStringLiteral("Bourses"), EditBourses);
  ajouter(QStringLiteral("Aides"), EditAides);
  ajouter(QStringLiteral("Solde"), EditSolde);
  // Column 3 and the row after the last (ligne is 8 here) hold no widget: they take the spare
  // space and keep the panels packed at the top left.
  g->setColumnStretch(3, 1);
  g->setRowStretch(ligne, 1);
  Afficher(nullptr);
}

void TFrameOneServiceFinance::Afficher(const TPorteMonnaieOneServiceFinance* wallet) {
  const TAffichageOneService a = AffichageOneService(wallet);
  EditSolde->setText(a.Solde);
  colorer(EditSolde, a.SoldeRouge);
  EditSA->setText(a.SoldeAnterieur);
  EditPayer->setText(a.Paye);
  EditBourses->setText(a.Bourses);
  EditAides->setText(a.Aides);
  EditConso->setText(a.Consomme);
  EditMontant->setText(a.Montant);
  // Only the panel is hidden; its label stays in the grid and changes by its text alone.
  EditMontant->setVisible(a.MontantVisible);
  LabelMontant->setText(a.LabelMontant);
  EditRO->setText(a.RemiseOrdre);
  EditRO->setVisible(a.ROVisible);
  LabelRO->setText(a.LabelRO);
  LabelPostpaiementForfait->setText(a.LabelPostpaiementForfait);
}
