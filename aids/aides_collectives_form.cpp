/*
 * Shows the dialog that grants an aid to a selection, and hands the work to a TAidesCollectives
 * run object reached through Attribution(). The constructor builds the widgets for both kinds,
 * connects them, then lets SetTypeAide fill and show the ones its kind needs. Choosing an aid asks
 * the run object whether the amount may be edited; validating copies the widgets into its fields
 * and starts it. Checks, questions and rows stay in the run object, so a new input needs a widget
 * here, a field there and a copy in ValiderClick.
 */
#include "aids/aides_collectives_form.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_browser_window.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/push_button.h"
#include "individuals/selection/selection_frames.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TAidesCollectivesForm::TAidesCollectivesForm(QWidget* parent, int typeAide)
    : TAttributionCollectiveForm(std::make_unique<TAidesCollectives>(typeAide), S("AidesCollectivesForm"),
                                 S("Attribution d'une aide "), parent) {
  QGroupBox* groupeSelection = creerSelection(S("  Sélection"));

  auto* groupeAide = new QGroupBox(S("  Aide à attribuer"), this);
  auto* formulaire = new QFormLayout(groupeAide);
  ComboAide = creerCatalogue(groupeAide, formulaire, "ComboAide", 260, S("Aide"), TAidesCollectives::Aides());
  // Opens with no aid chosen. ValiderClick then passes 0, which the run refuses with "Vous devez
  // choisir une aide".
  ComboAide->setCurrentIndex(-1);
  LabelTrimestre = new QLabel(S("Trimestre"), groupeAide);
  LabelTrimestre->setObjectName(S("LabelTrimestre"));
  // Both combos share this one form row: SetTypeAide shows one, hides the other and changes the
  // label to match.
  auto* cible = new QWidget(groupeAide);
  auto* cibleLayout = new QHBoxLayout(cible);
  cibleLayout->setContentsMargins(0, 0, 0, 0);
  ComboTrimestre = new QComboBox(cible);
  ComboTrimestre->setObjectName(S("ComboTrimestre"));
  ComboProduits = new QComboBox(cible);
  ComboProduits->setObjectName(S("ComboProduits"));
  ComboProduits->setMinimumWidth(260);
  cibleLayout->addWidget(ComboTrimestre);
  cibleLayout->addWidget(ComboProduits);
  cibleLayout->addStretch(1);
  formulaire->addRow(LabelTrimestre, cible);
  CheckBoxBoursiers = new QCheckBox(S("Uniquement pour les boursiers"), groupeAide);
  CheckBoxBoursiers->setObjectName(S("CheckBoxBoursiers"));
  formulaire->addRow(QString(), CheckBoxBoursiers);

  PanelSeparateur = new QWidget(this);
  PanelSeparateur->setObjectName(S("PanelSeparateur"));
  auto* separateur = new QVBoxLayout(PanelSeparateur);
  separateur->setContentsMargins(0, 0, 0, 0);
  RadioGroupProduit = new QGroupBox(S("Affectation de l'aide"), PanelSeparateur);
  RadioGroupProduit->setObjectName(S("RadioGroupProduit"));
  auto* radios = new QVBoxLayout(RadioGroupProduit);
  RadioNouveau = new QRadioButton(S("Création d'un nouveau produit pour l'individu"), RadioGroupProduit);
  RadioNouveau->setObjectName(S("RadioNouveau"));
  RadioExistant = new QRadioButton(
      S("Affectation de l'aide au produit existant, ou création du produit s'il n'existe pas pour l'individu "),
      RadioGroupProduit);
  RadioExistant->setObjectName(S("RadioExistant"));
  RadioNouveau->setChecked(true);
  radios->addWidget(RadioNouveau);
  radios->addWidget(RadioExistant);
  separateur->addWidget(RadioGroupProduit);

  QHBoxLayout* boutons = creerBoutons();
  auto* aide = NamedPushButton(this, "ButtonAide", S("?"));
  boutons->addWidget(aide);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(groupeSelection, 1);
  layout->addWidget(groupeAide);
  layout->addWidget(PanelSeparateur);
  layout->addLayout(boutons);
  resize(660, 660);

  brancher();
  connect(ComboAide, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { ComboAideClick(); }));
  connect(aide, &QPushButton::clicked, this, GuardedSlot([this] { AideClick(); }));
  // Comes last because it dereferences the widgets created above. The run object already has this
  // kind, so its replacement branch is skipped and the call just fills and shows the widgets.
  SetTypeAide(typeAide);
}

TAidesCollectivesForm::~TAidesCollectivesForm() = default;

void TAidesCollectivesForm::SetTypeAide(int typeAide) {
  // The kind is fixed when a run object is built, so another kind means another object. Its
  // callbacks are copied out first, because the assignment destroys the old object, and then put
  // on the new one, which would otherwise have lost its link to the form. The other values set on
  // the old object are not carried over, and a reference obtained earlier from Attribution()
  // dangles.
  if (attribution_ && Attribution().TypeAide() != typeAide) {
    auto afficher = attribution_->AfficherLignes;
    auto etat = attribution_->EtatChange;
    attribution_ = std::make_unique<TAidesCollectives>(typeAide);
    attribution_->AfficherLignes = afficher;
    attribution_->EtatChange = etat;
  }
  const bool produits = Attribution().TypeAide() == 2;
  ComboTrimestre->clear();
  for (int t : Attribution().Trimestres()) ComboTrimestre->addItem(QString::number(t), t);
  // Preselects the first quarter offered. With an empty list the index is -1, which ValiderClick
  // turns into 0.
  ComboTrimestre->setCurrentIndex(ComboTrimestre->count() > 0 ? 0 : -1);
  ComboTrimestre->setVisible(!produits);
  ComboProduits->clear();
  // For kind 1 the product combo stays empty, so ValiderClick reads index -1 and passes product 0.
  // For kind 2, item 0 carries the id 0 that the run takes as unassigned.
  if (produits) {
    produits_ = TProduitCollectif::Produits();
    ComboProduits->addItem(S("<non ventilé>"), 0);
    for (const TElementCatalogue& p : produits_) ComboProduits->addItem(p.Designation, p.Id);
    ComboProduits->setCurrentIndex(0);
  }
  ComboProduits->setVisible(produits);
  LabelTrimestre->setText(produits ? S("Produit annexe") : S("Trimestre"));
  RadioGroupProduit->setVisible(produits);
  // The panel stays in the layout for both kinds; with the radio group hidden it shrinks to a
  // narrow gap above the buttons.
  PanelSeparateur->setFixedHeight(produits ? 83 : 17);
}

// Applies the run object's answer to the amount field. A percentage aid, for example, gives
// MisAZero true and Modifiable false: the field goes to 0 and is locked. Picking a fixed-amount
// aid next unlocks it but does not bring the earlier amount back.
void TAidesCollectivesForm::ComboAideClick() {
  if (ComboAide->currentIndex() < 0) return;
  const TAidesCollectives::TEtatMontant e = Attribution().ChoisirAide(ComboAide->currentData().toInt());
  if (e.MisAZero) EditMontant->SetValeur(Money());
  EditMontant->setEnabled(e.Modifiable);
}

void TAidesCollectivesForm::ValiderClick() {
  // A scope object held until the method returns, so it spans the whole run.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  TAidesCollectives& a = Attribution();
  a.Aide = ComboAide->currentIndex() < 0 ? 0 : ComboAide->currentData().toInt();
  a.Trimestre = ComboTrimestre->currentIndex() < 0 ? 0 : ComboTrimestre->currentData().toInt();
  a.Produit = ComboProduits->currentIndex() < 0 ? 0 : ComboProduits->currentData().toInt();
  a.ProduitTexte = ComboProduits->currentText();
  a.NouveauProduit = RadioNouveau->isChecked();
  a.BoursiersSeulement = CheckBoxBoursiers->isChecked();
  // The inherited executer wraps the call to the run's own Executer. The boolean result is
  // dropped: a refused or stopped run has already shown its message.
  executer([&] { a.Executer(FrameSelect->Selection()); });
}

void TAidesCollectivesForm::ButtonResultClick() { Attribution().AfficherResultat(); }

void TAidesCollectivesForm::AideClick() {
  if (TypeAide() == 2) TFHelpBroswer::AfficherFichierAncre(S("Aides_Produits.htm"), S("aideAuto"), false, QString(), QString());
  else TFHelpBroswer::AfficherFichier(S("Aides individuelles.htm"), false, QString(), QString());
}

void EnregistrerAidesCollectivesForm() { EnregistrerDialogue<TAidesCollectivesForm>("TAidesCollectivesForm"); }
