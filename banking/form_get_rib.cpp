#include "banking/form_get_rib.h"
#include "foundation/common/messages.h"
#include "foundation/ui/bank_edits.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormGetRIB::TFormGetRIB(bool modeIBAN, QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormGetRIB"));
  setWindowTitle(QStringLiteral("Saisir le RIB"));
  edit = new TZyl_IBAN_RIB_Edit(this);
  edit->setObjectName(QStringLiteral("edit"));
  edit->setIsIBAN(modeIBAN);
  edit->setMinimumWidth(320);
  ButtonValider = NamedPushButton(this, "ButtonValider", QStringLiteral("Valider"));
  ButtonCancel = NamedPushButton(this, "ButtonCancel", QStringLiteral("Annuler"));
  ButtonValider->setDefault(true);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonValider);
  boutons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(modeIBAN ? QStringLiteral("IBAN") : QStringLiteral("RIB"), this);
  label->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addLayout(boutons);

  connect(ButtonValider, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

QString TFormGetRIB::SaisirRIB(bool modeIBAN, const QString& texteInitial) {
  TFormGetRIB form(modeIBAN);
  if (!texteInitial.isEmpty()) form.edit->SetTexteFormate(texteInitial);
  form.edit->setFocus();
  if (form.exec() != ModalResult::mrOk) return QString();
  return form.edit->text();
}
