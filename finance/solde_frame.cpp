/*
 * Shows one person's balances as a row of labelled amounts, or as a single text in single-service
 * finance. The constructor builds all the panels once, with zero amounts. Afficher() then asks an
 * engine for a TSoldeAffichage, keeps it for Affichage(), and copies its texts into the labels.
 * Labels are found again by object name, so the names given in panneau() are what ties the
 * building, the filling and Montant() together.
 */
#include "finance/solde_frame.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/ui/control_tag.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

TSoldeFrame::TSoldeFrame(QWidget* parent, TCalculSoldes* calcul) : QFrame(parent), calcul_(calcul) {
  setObjectName(S("SoldeFrame"));
  // A frame of its own: what it holds follows the host's edit state, not the frame.
  SetTag(this, -9);
  // Must exist before the first panneau() call, which adds its panel through layout() with an
  // unchecked cast.
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  l->setSpacing(4);
  Forfait = panneau("Forfait", "Forfait");
  Ticket = panneau("Ticket", "Ticket");
  Cafet = panneau("Cafet", "Cafétéria");
  Boissons = panneau("Boissons", "Boissons");
  Photocop = panneau("Photocop", "Photocopieur");
  Frais = panneau("Frais", "Produits");
  Boissons->hide();
  PanelOneService = new QFrame(this);
  PanelOneService->setObjectName(S("PanelOneService"));
  PanelOneService->setFrameShape(QFrame::StyledPanel);
  LabelOneService = new QLabel(PanelOneService);
  LabelOneService->setObjectName(S("LabelOneService"));
  auto* o = new QHBoxLayout(PanelOneService);
  o->setContentsMargins(6, 2, 6, 2);
  o->addWidget(LabelOneService);
  PanelOneService->hide();
  l->addWidget(PanelOneService, 1);
}

// Defined here because the unique_ptr member needs the complete TCalculSoldes, which the header
// only declares.
TSoldeFrame::~TSoldeFrame() = default;

QFrame* TSoldeFrame::panneau(const char* nom, const char* libelle) {
  auto* p = new QFrame(this);
  p->setObjectName(QString::fromLatin1(nom));
  p->setFrameShape(QFrame::StyledPanel);
  auto* l = new QHBoxLayout(p);
  l->setContentsMargins(6, 2, 6, 2);
  auto* titre = new QLabel(S(libelle), p);
  titre->setObjectName(QString::fromLatin1(nom) + S("Label"));
  // Zero as every balance shows it ("0,00" with French settings).
  auto* montant = new QLabel(MontantToStr(Money()), p);
  montant->setObjectName(QString::fromLatin1(nom) + S("Montant"));
  montant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  montant->setMinimumWidth(60);
  QFont f = montant->font();
  f.setBold(true);
  montant->setFont(f);
  l->addWidget(titre);
  l->addWidget(montant, 1);
  static_cast<QHBoxLayout*>(layout())->addWidget(p);
  return p;
}

// Gives an empty string for PanelOneService, which has no child named with the "Montant" suffix.
QString TSoldeFrame::Montant(const QFrame* panel) const {
  const auto* m = panel->findChild<QLabel*>(panel->objectName() + S("Montant"));
  return m ? m->text() : QString();
}

// Looked up at each call: the given engine first, then the shared one, then a private one made
// once and kept.
TCalculSoldes& TSoldeFrame::calcul() {
  if (calcul_) return *calcul_;
  if (TCalculSoldes* partage = CalculSoldes()) return *partage;
  if (!propre_) propre_ = std::make_unique<TCalculSoldes>();
  return *propre_;
}

void TSoldeFrame::Afficher(int individu) {
  // Nobody shown: no balances, rather than those of the last one computed.
  affichage_ = individu > 0 ? CalculerSoldeAffichage(calcul(), individu) : SoldeAffichageVide(calcul());
  const TSoldeAffichage& a = affichage_;
  for (QFrame* p : {Forfait, Ticket, Cafet, Photocop, Frais}) p->setVisible(!a.OneService);
  Boissons->hide();
  PanelOneService->setVisible(a.OneService);
  if (a.OneService) {
    LabelOneService->setText(a.TexteOneService);
    // The hidden service panels keep their earlier texts.
    return;
  }
  const std::pair<QFrame*, QString> valeurs[] = {{Forfait, a.Forfait}, {Ticket, a.Ticket},     {Cafet, a.Cafet},
                                                 {Boissons, a.Boissons}, {Photocop, a.Photocop}, {Frais, a.Frais}};
  for (const auto& [p, v] : valeurs)
    if (auto* m = p->findChild<QLabel*>(p->objectName() + S("Montant"))) m->setText(v);
}
