/*
 * Builds the scholarship attribution dialog and turns its state into a run. The base class
 * supplies the selection, the date and amount fields and the buttons, and this code adds the
 * choice of scholarship, the holders filter and the pay or deduct choice. Choosing a scholarship
 * proposes its amount; validating copies the controls into the TBoursesCollectives object, then
 * starts it through executer(). That same object later shows the result again.
 */
#include "finance/bourses_collectives_form.h"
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
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TBoursesCollectivesForm::TBoursesCollectivesForm(QWidget* parent)
    : TAttributionCollectiveForm(std::make_unique<TBoursesCollectives>(), QStringLiteral("BoursesCollectivesForm"),
                                 QStringLiteral("Attribution d'une bourse"), parent) {
  QGroupBox* groupeSelection = creerSelection(QStringLiteral("  Sélection"));

  auto* groupeBourse = new QGroupBox(QStringLiteral("  Bourse à attribuer"), this);
  auto* formulaire = new QFormLayout(groupeBourse);
  bourses_ = TBoursesCollectives::Bourses();
  comboBourse = creerCatalogue(groupeBourse, formulaire, "comboBourse", 260, QString(), bourses_);
  // Starts with nothing chosen, so the user has to pick. The change handler is connected at the
  // end of the constructor and does not react to this.
  comboBourse->setCurrentIndex(-1);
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

  QHBoxLayout* boutons = creerBoutons();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(groupeSelection, 1);
  layout->addWidget(groupeBourse);
  layout->addLayout(boutons);
  resize(640, 640);

  brancher();
  connect(comboBourse, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { comboBourseChange(); }));
}

TBoursesCollectivesForm::~TBoursesCollectivesForm() = default;

void TBoursesCollectivesForm::comboBourseChange() {
  const int id = comboBourse->currentData().toInt();
  // Replaces whatever amount was typed. An id that matches no definition leaves the field alone,
  // as when the combo is cleared and reads as 0.
  for (const TElementCatalogue& b : bourses_)
    if (b.Id == id) EditMontant->SetValeur(b.Montant);
}

void TBoursesCollectivesForm::ValiderClick() {
  const ActionEnCours action(DomaineBourses, ActionDroit::Modifier);
  TBoursesCollectives& a = Attribution();
  // No choice becomes 0, which the run refuses with its own message.
  a.Bourse = comboBourse->currentIndex() < 0 ? 0 : comboBourse->currentData().toInt();
  a.Designation = comboBourse->currentText();
  a.BoursiersSeulement = CheckBoxBoursiers->isChecked();
  a.Verser = RadioVerser->isChecked();
  // The settings above must be in place first. The lambda borrows the run object, which the form
  // owns.
  executer([&] { a.Executer(FrameSelect->Selection()); });
}

void TBoursesCollectivesForm::ButtonResultClick() { Attribution().AfficherResultat(); }

void EnregistrerBoursesCollectivesForm() { EnregistrerDialogue<TBoursesCollectivesForm>("TBoursesCollectivesForm"); }
