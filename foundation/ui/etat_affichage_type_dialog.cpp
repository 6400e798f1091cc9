/*
 * Builds a frameless modal dialog that offers four ways to show a menu entry and gives its answer
 * in two parts: the modal result tells whether the user confirmed, ItemIndex which choice is
 * ticked. The button group holds that choice, using the position in the label list as id, so the
 * order of the labels is a contract with the callers. The skin is applied at each show, before the
 * base class handles the event.
 */
#include "foundation/ui/etat_affichage_type_dialog.h"
#include "foundation/common/messages.h"
#include "foundation/ui/skin_unit.h"
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TFormEtatAffichageType::TFormEtatAffichageType(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormEtatAffichageType"));
  setWindowTitle(QStringLiteral("Affichage du menu"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("Sélectionner un type d'affichage du menu"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(Label1);

  RadioGroup1 = new QGroupBox(this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  auto* items = new QVBoxLayout(RadioGroup1);
  choix_ = new QButtonGroup(this);
  const QStringList libelles = {
      QStringLiteral("Ajouter au menu \"fréquent\""),
      QStringLiteral("Supprimer du menu normal (= ajouter au menu \"caché\")"),
      QStringLiteral("Afficher seulement au menu \"normal\"  "),
      QStringLiteral("Ouvrir le sous menu"),
  };
  // These ids are not the display types of SetAffichage: frequent is 0 here and 2 there, normal is
  // 2 here and 0 there, so the index cannot be passed on as it is. Inserting a label shifts the
  // ids of those after it.
  for (int i = 0; i < libelles.size(); ++i) {
    auto* radio = new QRadioButton(libelles[i], RadioGroup1);
    radio->setObjectName(QStringLiteral("RadioItem%1").arg(i));
    choix_->addButton(radio, i);
    items->addWidget(radio);
  }
  // Comes after the loop because the button must already be in the group to be found.
  SetItemIndex(2);
  layout->addWidget(RadioGroup1);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  Valider = new QPushButton(QStringLiteral("Valider"), this);
  Valider->setObjectName(QStringLiteral("Valider"));
  Valider->setDefault(true);
  Buttoncancel = new QPushButton(QStringLiteral("Annuler"), this);
  Buttoncancel->setObjectName(QStringLiteral("Buttoncancel"));
  boutons->addWidget(Valider);
  boutons->addWidget(Buttoncancel);
  layout->addLayout(boutons);
  connect(Valider, &QPushButton::clicked, this, [this] { done(ModalResult::mrOk); });
  connect(Buttoncancel, &QPushButton::clicked, this, [this] { done(ModalResult::mrCancel); });
}

TFormEtatAffichageType::~TFormEtatAffichageType() = default;

// checkedId answers -1 when no button is checked; the preselection made in the constructor avoids
// that.
int TFormEtatAffichageType::ItemIndex() const { return choix_->checkedId(); }

// An index outside 0 to 3 finds no button and leaves the current choice as it was. Checking one
// button unchecks the previous one, the group being exclusive by default.
void TFormEtatAffichageType::SetItemIndex(int index) {
  if (QAbstractButton* radio = choix_->button(index)) radio->setChecked(true);
}

void TFormEtatAffichageType::showEvent(QShowEvent* event) {
  ApplySkinToForm(this, QStringLiteral("FormDialog"));
  ApplySkinRecursive(this, 0);
  QDialog::showEvent(event);
}

// Qt calls this for Escape, which then ends with the same result as the Annuler button.
void TFormEtatAffichageType::reject() { done(ModalResult::mrCancel); }
