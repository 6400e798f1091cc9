#include "finance/produit_collectif_form.h"
#include "app/window_classes.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "individuals/selection/selection_frames.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QApplication>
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
    : TFormModale(parent), attribution_(std::make_unique<TProduitCollectif>()) {
  setObjectName(QStringLiteral("ProduitCollectifForm"));
  setWindowTitle(QStringLiteral("Attribution d'un produit"));

  GroupeSelection = new QGroupBox(QStringLiteral("Individus sélectionnés"), this);
  FrameSelect = new TFrameSelectIndivListBoxEtabDivisionRegime(GroupeSelection);
  FrameSelect->setObjectName(QStringLiteral("FrameSelectIndivListBoxEtabDivisionRegime1"));
  FrameSelect->MasquerStatuts();
  (new QVBoxLayout(GroupeSelection))->addWidget(FrameSelect);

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
    s->setRange(0, std::numeric_limits<int>::max());
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setMinimumWidth(110);
  }
  badges->addWidget(BadgeDebut);
  badges->addWidget(new QLabel(QStringLiteral("au badge"), PanelBadges));
  badges->addWidget(BadgeFin);
  badges->addStretch(1);
  PanelBadges->hide();

  auto* details = new QGroupBox(this);
  auto* formulaire = new QFormLayout(details);
  ComboProduits = new QComboBox(details);
  ComboProduits->setObjectName(QStringLiteral("ComboProduits"));
  ComboProduits->setMinimumWidth(240);
  produits_ = TProduitCollectif::Produits();
  for (const TElementCatalogue& p : produits_) ComboProduits->addItem(p.Designation, p.Id);
  DateEdit = new TZyldateEdit(details);
  DateEdit->setObjectName(QStringLiteral("DateEdit"));
  DateEdit->SetDate(DateTime::today());
  EditMontant = new TZylCurrencyEdit(details);
  EditMontant->setObjectName(QStringLiteral("EditMontant"));
  formulaire->addRow(QStringLiteral("Produit"), ComboProduits);
  formulaire->addRow(QStringLiteral("Date"), DateEdit);
  formulaire->addRow(QStringLiteral("Montant"), EditMontant);

  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", QStringLiteral("Executer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  ButtonResult = NamedPushButton(this, "ButtonResult", QStringLiteral("Revoir résultat"));
  ButtonResult->hide();
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(LabelMessage, 1);
  boutons->addWidget(ButtonResult);
  boutons->addWidget(ButtonExecuter);
  boutons->addWidget(ButtonFermer);

  // The badge range takes the place of the selection: what it leaves free
  // goes below it, not into the product's fields.
  details->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  PanelBadges->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupeSelection, 1);
  layout->addWidget(CheckBoxbadges);
  layout->addWidget(PanelBadges);
  layout->addWidget(details);
  layout->addStretch(0);
  layout->addLayout(boutons);
  resize(640, 620);

  ComboProduitsChange();
  attribution_->AfficherLignes = [](const QStringList& lignes, const QString& legende, const QString& message) {
    AfficherResultatLignes(lignes, legende, message);
  };
  attribution_->EtatChange = [this](const QString& etat) {
    LabelMessage->setText(etat);
    if (etat.isEmpty()) QApplication::restoreOverrideCursor();
    else if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
  };
  connect(ComboProduits, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { ComboProduitsChange(); }));
  connect(CheckBoxbadges, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxbadgesClick(); }));
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(ButtonResult, &QPushButton::clicked, this, GuardedSlot([this] { ButtonResultClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

TProduitCollectifForm::~TProduitCollectifForm() = default;

void TProduitCollectifForm::ComboProduitsChange() {
  const int id = ComboProduits->currentData().toInt();
  Money montant;
  for (const TElementCatalogue& p : produits_)
    if (p.Id == id) montant = p.Montant;
  EditMontant->SetValeur(montant);
}

void TProduitCollectifForm::CheckBoxbadgesClick() {
  const bool badges = CheckBoxbadges->isChecked();
  PanelBadges->setVisible(badges);
  GroupeSelection->setVisible(!badges);
}

void TProduitCollectifForm::ValiderClick() {
  TProduitCollectif& a = *attribution_;
  a.Produit = ComboProduits->currentData().toInt();
  a.Designation = ComboProduits->currentText();
  a.Date = DateEdit->Date();
  a.Montant = EditMontant->Valeur().value_or(Money());
  a.ParBadges = CheckBoxbadges->isChecked();
  a.BadgeDebut = BadgeDebut->value();
  a.BadgeFin = BadgeFin->value();
  ButtonResult->hide();
  a.Executer(&FrameSelect->Selection());
  ButtonResult->setVisible(a.ResultatVisible());
}

void TProduitCollectifForm::ButtonResultClick() { attribution_->AfficherResultat(); }

void EnregistrerProduitCollectifForm() { EnregistrerDialogue<TProduitCollectifForm>("TProduitCollectifForm"); }
