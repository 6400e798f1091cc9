#include "finance/bourses_collectives_form.h"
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
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TBoursesCollectivesForm::TBoursesCollectivesForm(QWidget* parent)
    : TFormModale(parent), attribution_(std::make_unique<TBoursesCollectives>()) {
  setObjectName(QStringLiteral("BoursesCollectivesForm"));
  setWindowTitle(QStringLiteral("Attribution d'une bourse"));

  auto* groupeSelection = new QGroupBox(QStringLiteral("  Sélection"), this);
  FrameSelect = new TFrameSelectIndivListBoxEtabDivisionRegime(groupeSelection);
  FrameSelect->setObjectName(QStringLiteral("FrameSelectIndivListBoxEtabDivisionRegime1"));
  FrameSelect->MasquerStatuts();
  (new QVBoxLayout(groupeSelection))->addWidget(FrameSelect);

  auto* groupeBourse = new QGroupBox(QStringLiteral("  Bourse à attribuer"), this);
  auto* formulaire = new QFormLayout(groupeBourse);
  comboBourse = new QComboBox(groupeBourse);
  comboBourse->setObjectName(QStringLiteral("comboBourse"));
  comboBourse->setMinimumWidth(260);
  bourses_ = TBoursesCollectives::Bourses();
  for (const TElementCatalogue& b : bourses_) comboBourse->addItem(b.Designation, b.Id);
  comboBourse->setCurrentIndex(-1);
  DateEdit = new TZyldateEdit(groupeBourse);
  DateEdit->setObjectName(QStringLiteral("DateEdit"));
  DateEdit->SetDate(DateTime::today());
  EditMontant = new TZylCurrencyEdit(groupeBourse);
  EditMontant->setObjectName(QStringLiteral("EditMontant"));
  formulaire->addRow(QString(), comboBourse);
  formulaire->addRow(QStringLiteral("Date"), DateEdit);
  formulaire->addRow(QStringLiteral("Montant"), EditMontant);
  CheckBoxBoursiers = new QCheckBox(QStringLiteral("Uniquement pour les boursiers"), groupeBourse);
  CheckBoxBoursiers->setObjectName(QStringLiteral("CheckBoxBoursiers"));
  CheckBoxBoursiers->setChecked(true);
  formulaire->addRow(QString(), CheckBoxBoursiers);
  auto* radio = new QGroupBox(groupeBourse);
  radio->setObjectName(QStringLiteral("RadioGroupVerser"));
  auto* radioLayout = new QHBoxLayout(radio);
  RadioVerser = new QRadioButton(QStringLiteral("Verser"), radio);
  RadioVerser->setObjectName(QStringLiteral("RadioVerser"));
  RadioDeduire = new QRadioButton(QStringLiteral("Déduire"), radio);
  RadioDeduire->setObjectName(QStringLiteral("RadioDeduire"));
  RadioVerser->setChecked(true);
  radioLayout->addWidget(RadioVerser);
  radioLayout->addWidget(RadioDeduire);
  radioLayout->addStretch(1);
  formulaire->addRow(QString(), radio);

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

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(groupeSelection, 1);
  layout->addWidget(groupeBourse);
  layout->addLayout(boutons);
  resize(640, 640);

  attribution_->AfficherLignes = [](const QStringList& lignes, const QString& legende, const QString& message) {
    AfficherResultatLignes(lignes, legende, message);
  };
  attribution_->EtatChange = [this](const QString& etat) {
    LabelMessage->setText(etat);
    if (etat.isEmpty()) QApplication::restoreOverrideCursor();
    else if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
  };
  connect(comboBourse, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { comboBourseChange(); }));
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(ButtonResult, &QPushButton::clicked, this, GuardedSlot([this] { ButtonResultClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

TBoursesCollectivesForm::~TBoursesCollectivesForm() = default;

void TBoursesCollectivesForm::comboBourseChange() {
  const int id = comboBourse->currentData().toInt();
  for (const TElementCatalogue& b : bourses_)
    if (b.Id == id) EditMontant->SetValeur(b.Montant);
}

void TBoursesCollectivesForm::ValiderClick() {
  TBoursesCollectives& a = *attribution_;
  a.Bourse = comboBourse->currentIndex() < 0 ? 0 : comboBourse->currentData().toInt();
  a.Designation = comboBourse->currentText();
  a.Date = DateEdit->Date();
  a.Montant = EditMontant->Valeur().value_or(Money());
  a.BoursiersSeulement = CheckBoxBoursiers->isChecked();
  a.Verser = RadioVerser->isChecked();
  ButtonResult->hide();
  a.Executer(FrameSelect->Selection());
  ButtonResult->setVisible(a.ResultatVisible());
}

void TBoursesCollectivesForm::ButtonResultClick() { attribution_->AfficherResultat(); }

void EnregistrerBoursesCollectivesForm() { EnregistrerDialogue<TBoursesCollectivesForm>("TBoursesCollectivesForm"); }
