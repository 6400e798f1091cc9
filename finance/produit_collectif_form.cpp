/*
 * Builds the dialog that gives one product to many individuals, chosen either by selection or by a
 * range of badges. The base class holds the TProduitCollectif that does the work; the widgets here
 * only feed it. Choosing a product proposes its amount, validating copies the fields into that
 * object and runs it, and the result button asks the same object to show what came of it.
 */
#include "finance/produit_collectif_form.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "individuals/selection/selection_frames.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <limits>

TProduitCollectifForm::TProduitCollectifForm(QWidget* parent)
    : TAttributionCollectiveForm(std::make_unique<TProduitCollectif>(), QStringLiteral("ProduitCollectifForm"),
                                 QStringLiteral("Attribution d'un produit"), parent) {
  GroupeSelection = creerSelection(QStringLiteral("Individus sélectionnés"));

  CheckBoxbadges = new QCheckBox(QStringLiteral("Individus du badge "), this);
  CheckBoxbadges->setObjectName(QStringLiteral("CheckBoxbadges"));
  PanelBadges = new QWidget(this);
  PanelBadges->setObjectName(QStringLiteral("PanelBadges"));
  auto* badges = new QHBoxLayout(PanelBadges);
  badges->setContentsMargins(0, 0, 0, 0);
  BadgeDebut = new QSpinBox(PanelBadges);
  BadgeDebut->setObjectName(QStringLiteral("BadgeDebut"));
  BadgeFin = new QSpinBox(PanelBadges);
  BadgeFin->setObjectName(QStringLiteral("BadgeFin"));
  for (QSpinBox* s : {BadgeDebut, BadgeFin}) {
    // Widened because a QSpinBox stops at 99 by default, too low for badge numbers.
    s->setRange(0, std::numeric_limits<int>::max());
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setMinimumWidth(110);
  }
  badges->addWidget(BadgeDebut);
  badges->addWidget(new QLabel(QStringLiteral("au badge"), PanelBadges));
  badges->addWidget(BadgeFin);
  badges->addStretch(1);
  // Hidden to match the box, which starts cleared; CheckBoxbadgesClick then keeps the two in step.
  PanelBadges->hide();

  auto* details = new QGroupBox(this);
  auto* formulaire = new QFormLayout(details);
  // The catalogue is kept as a member since ComboProduitsChange looks the amounts up in it after
  // the combo is filled.
  produits_ = TProduitCollectif::Produits();
  ComboProduits = creerCatalogue(details, formulaire, "ComboProduits", 240, QStringLiteral("Produit"), produits_);

  QHBoxLayout* boutons = creerBoutons();
  // The badge range takes the place of the selection: what it leaves free
  // goes below it, not into the product's fields.
  details->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  PanelBadges->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupeSelection, 1);
  layout->addWidget(CheckBoxbadges);
  layout->addWidget(PanelBadges);
  layout->addWidget(details);
  // While the selection is visible its stretch of 1 takes the spare height; once it is hidden this
  // spacer receives it.
  layout->addStretch(0);
  layout->addLayout(boutons);
  resize(640, 620);

  // Called by hand because the combo was filled before its signal is connected, so the first
  // product would otherwise show no amount.
  ComboProduitsChange();
  brancher();
  connect(ComboProduits, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { ComboProduitsChange(); }));
  // clicked is not emitted by setChecked, so code that ticks the box itself must also call
  // CheckBoxbadgesClick.
  connect(CheckBoxbadges, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxbadgesClick(); }));
}

TProduitCollectifForm::~TProduitCollectifForm() = default;

// Finds the chosen product by its ID and proposes its amount, replacing whatever was typed. With
// no product chosen the ID reads as 0, and if nothing matches the field receives a default Money.
void TProduitCollectifForm::ComboProduitsChange() {
  const int id = ComboProduits->currentData().toInt();
  Money montant;
  for (const TElementCatalogue& p : produits_)
    if (p.Id == id) montant = p.Montant;
  EditMontant->SetValeur(montant);
}

void TProduitCollectifForm::CheckBoxbadgesClick() {
  const bool badges = CheckBoxbadges->isChecked();
  // One of the two is visible at a time. Hiding keeps their contents, so ticking and clearing the
  // box loses neither the badges nor the selection.
  PanelBadges->setVisible(badges);
  GroupeSelection->setVisible(!badges);
}

void TProduitCollectifForm::ValiderClick() {
  // A named local, so the action stays declared until the function ends and covers the whole run
  // below.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TProduitCollectif& a = Attribution();
  a.Produit = ComboProduits->currentData().toInt();
  a.Designation = ComboProduits->currentText();
  a.ParBadges = CheckBoxbadges->isChecked();
  a.BadgeDebut = BadgeDebut->value();
  a.BadgeFin = BadgeFin->value();
  // The fields are all copied before the run starts. The selection is passed in both cases;
  // ParBadges tells the object which choice was made.
  executer([&] { a.Executer(&FrameSelect->Selection()); });
}

void TProduitCollectifForm::ButtonResultClick() { Attribution().AfficherResultat(); }

void EnregistrerProduitCollectifForm() { EnregistrerDialogue<TProduitCollectifForm>("TProduitCollectifForm"); }
