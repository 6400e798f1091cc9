/*
 * Lets the user type one designation and add it to the aid catalogue from a small modal dialog.
 * The button and the Enter key both go through ButtonValidClick, which leaves the rules and the
 * insert to AjouterDesignationAide and turns the outcome into a modal result: 1 when the call did
 * not raise, 2 for a cancel. A refusal shows its message and sets no result, so the typed text
 * stays there to be corrected.
 */
#include "aids/aide_produit_add_form.h"
#include "aids/aides_catalogue.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/message_exception.h"
#include "platform/ui/push_button.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

TAideProduitAddForm::TAideProduitAddForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("AideProduitAddForm"));
  setWindowTitle(QStringLiteral("Ajouter une aide"));
  auto* formulaire = new QFormLayout;
  EditDesignation = new QLineEdit(this);
  EditDesignation->setObjectName(QStringLiteral("EditDesignation"));
  EditDesignation->setMinimumWidth(260);
  EditDesignation->setMaxLength(100);  // AIDES.DESIGNATION
  formulaire->addRow(QStringLiteral("Désignation"), EditDesignation);
  ButtonValid = NamedPushButton(this, "ButtonValid", QStringLiteral("Valider"));
  ButtonAnnuler = NamedPushButton(this, "ButtonAnnuler", QStringLiteral("Annuler"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonValid);
  boutons->addWidget(ButtonAnnuler);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(formulaire);
  layout->addLayout(boutons);
  // An aid added to the catalogue: the scholarships' right to add.
  ButtonValid->setEnabled(DroitAccorde(DomaineBourses, ActionDroit::Ajouter));
  connect(ButtonValid, &QPushButton::clicked, this, GuardedSlot([this] { ButtonValidClick(); }));
  connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

TAideProduitAddForm::~TAideProduitAddForm() = default;

void TAideProduitAddForm::ButtonValidClick() {
  try {
    const ActionEnCours action(DomaineBourses, ActionDroit::Ajouter);  // Enter reaches it with the button disabled
    // The returned flag is dropped: a blank text adds no row and still reaches result 1, so a
    // caller cannot take 1 as proof that the catalogue grew.
    AjouterDesignationAide(EditDesignation->text());
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    return;
  }
  SetModalResult(1);
}

void TAideProduitAddForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    GuardedSlot([this] { ButtonValidClick(); })();
    return;
  }
  // Ctrl+Pause cancels just as Escape does; the remaining keys go on to the base class.
  if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Pause && (event->modifiers() & Qt::ControlModifier))) {
    SetModalResult(2);
    return;
  }
  TFormModale::keyPressEvent(event);
}
