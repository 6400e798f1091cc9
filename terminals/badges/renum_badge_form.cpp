/*
 * Builds the dialog that gives a selection of individuals new badge numbers counted from a
 * starting one. A click checks the starting number first, then asks for a typed OUI, and only then
 * calls the rules, so nothing is changed before both have passed.
 */
#include "terminals/badges/renum_badge_form.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/valid_sup_form.h"
#include "platform/base/errors.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/numeros_badges.h"
#include "terminals/badges/selection_badges_frame.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

TFRenumBadge::TFRenumBadge(QWidget* parent) : TFormModale(parent), regles_(std::make_unique<TRenumerotationBadges>()) {
  setObjectName(QStringLiteral("FRenumBadge"));
  setWindowTitle(QStringLiteral("Renumérotation badges"));
  EditDebut = new QLineEdit(this);
  EditDebut->setObjectName(QStringLiteral("EditDebut"));
  // Allows up to ten digits, none of them required. Ten digits can exceed an int: 9999999999 fails
  // in toInt and gets the same message as an empty box.
  EditDebut->setInputMask(QStringLiteral("0000000000"));
  // No alias: the conditions use bare column names, for a statement that reads from INDIVIDU.
  Selection = new TSelectionBadgesFrame(QString(), this);
  CheckTrierDivision = new QCheckBox(QStringLiteral("Trier par division"), this);
  CheckTrierDivision->setObjectName(QStringLiteral("CheckTrierDivision"));
  CheckTrierDivision->setChecked(true);
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", QStringLiteral("Exécuter"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));

  auto* debut = new QFormLayout;
  debut->addRow(QStringLiteral("Badge de départ"), EditDebut);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(CheckTrierDivision);
  boutons->addStretch(1);
  boutons->addWidget(ButtonExecuter);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(debut);
  l->addWidget(Selection);
  l->addStretch(1);
  l->addLayout(boutons);
  resize(560, 260);

  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedClick([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

// Needs the complete rules class, which the header does not include.
TFRenumBadge::~TFRenumBadge() = default;

void TFRenumBadge::ExecuterClick() {
  bool ok = false;
  const int debut = EditDebut->text().trimmed().toInt(&ok);
  if (!ok) throw TSaisieException(EditDebut, QStringLiteral("Renseigner un badge de départ"));
  try {
    // Raises a plain Error when the number is refused. It is raised again with the same message
    // but tied to EditDebut, like the check above.
    VerifierPremierBadge(debut);
  } catch (const Error& e) {
    throw TSaisieException(EditDebut, e.message());
  }
  if (!TFormValidSup::ConfirmerParOUI(
          QStringLiteral("La procédure de renumérotation affecte un nouveau numéro de badges à toutes les fiches "
                         "concernées par la sélection. \rConfirmer cette procédure en tapant OUI puis valider"),
          QStringLiteral("Renumérotation badges"))) {
    // Any answer but a confirmed OUI ends here, before the rules are called.
    AfficheMessageTempo(QStringLiteral("La renumérotation est annulée"), 650);
    return;
  }
  regles_->Renumeroter(debut, Selection->Condition(), CheckTrierDivision->isChecked());
}
