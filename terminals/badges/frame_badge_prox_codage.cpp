/*
 * Shows what a badge number becomes once coded, while it is being typed. A change of the number or
 * of the box, or a click on the button, runs Calculer, which rewrites the read-only result from
 * the two inputs alone, so the order of these events does not matter.
 */
#include "terminals/badges/frame_badge_prox_codage.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/codage_badge.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

TFrameBadgeProxCodage::TFrameBadgeProxCodage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrameBadgeProxCodage"));
  editBadge = new QLineEdit(QStringLiteral("0"), this);
  editBadge->setObjectName(QStringLiteral("editBadge"));
  ButtonIdentifiant = NamedPushButton(this, "ButtonIdentifiant", QStringLiteral("Identifiant >>"));
  Editbadgelu = new QLineEdit(this);
  Editbadgelu->setObjectName(QStringLiteral("Editbadgelu"));
  Editbadgelu->setReadOnly(true);
  CheckDialog900 = new QCheckBox(QStringLiteral("Dialog900"), this);
  CheckDialog900->setObjectName(QStringLiteral("CheckDialog900"));
  CheckDialog900->setChecked(true);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel(QStringLiteral("Badge"), this));
  l->addWidget(editBadge);
  l->addWidget(ButtonIdentifiant);
  l->addWidget(Editbadgelu, 1);
  l->addWidget(CheckDialog900);
  connect(editBadge, &QLineEdit::textChanged, this, [this] { Calculer(); });
  connect(ButtonIdentifiant, &QPushButton::clicked, this, [this] { Calculer(); });
  connect(CheckDialog900, &QCheckBox::toggled, this, [this] { Calculer(); });
  // The initial values were set before the signals were connected, so this call is what fills the
  // result for the starting 0.
  Calculer();
}

void TFrameBadgeProxCodage::Calculer() {
  bool ok = false;
  const int badge = editBadge->text().trimmed().toInt(&ok);
  // toInt also fails on an empty text and beyond the range of int: "12a", "-5" and "3000000000"
  // each clear the result, so that the previous number's coding does not stay beside them.
  if (!ok || badge < 0) {
    Editbadgelu->clear();
    return;
  }
  Editbadgelu->setText(CheckDialog900->isChecked() ? QString::number(IdentifiantDialog900(badge)) : CodageProx(badge));
}
