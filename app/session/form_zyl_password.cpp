/*
 * Builds the maintenance password dialog and decides whether an answer is accepted. The
 * constructor draws one challenge code, shows it and keeps it in code_; the check then compares
 * the typed text with that same code, or with the date-time passwords. An accepted answer closes
 * the dialog with mrOk, which VerifierZylPassword turns into true.
 */
#include "app/session/form_zyl_password.h"
#include "app/session/zyl_password.h"
#include "foundation/common/messages.h"
#include "platform/base/user_interaction.h"
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormZylPassword::TFormZylPassword(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormZylPassword"));
  setWindowTitle(QStringLiteral("Vérifier le mot de passe"));
  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  EditCode = new QLineEdit(this);
  EditCode->setObjectName(QStringLiteral("EditCode"));
  EditCode->setReadOnly(true);
  EditPass = new QLineEdit(this);
  EditPass->setObjectName(QStringLiteral("EditPass"));
  EditPass->setEchoMode(QLineEdit::Password);
  BtnVerifier = new QPushButton(QStringLiteral("Vérifier"), this);
  BtnVerifier->setObjectName(QStringLiteral("BtnVerifier"));
  BtnVerifier->setDefault(true);
  BtnFermer = new QPushButton(QStringLiteral("Fermer"), this);
  BtnFermer->setObjectName(QStringLiteral("BtnFermer"));
  // Qt dialog buttons are auto-default unless told otherwise; with focus here, Enter would then
  // press Fermer rather than Vérifier.
  BtnFermer->setAutoDefault(false);

  auto* champs = new QFormLayout;
  champs->addRow(QStringLiteral("Code"), EditCode);
  champs->addRow(QStringLiteral("Mot de passe"), EditPass);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(BtnVerifier);
  boutons->addWidget(BtnFermer);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelMessage);
  layout->addLayout(champs);
  layout->addLayout(boutons);

  // Without the installation's constants no password can be accepted:
  // say so rather than show a code the support cannot answer.
  if (TZylPass::Configure()) {
    LabelMessage->setText(QStringLiteral("Veuillez contacter Zyl Zidovove pour obtenir le mot de passe\r correspondant au code"));
    // Drawn once per dialog and stored, so the answer still matches if the clock moves on while
    // the user waits for it.
    code_ = TZylPassword::CodeDefi();
    EditCode->setText(QString::number(code_));
  } else {
    LabelMessage->setText(QStringLiteral("Mot de passe de maintenance non configuré sur ce poste."));
    BtnVerifier->setEnabled(false);
  }
  EditPass->setFocus();
  connect(BtnVerifier, &QPushButton::clicked, this, &TFormZylPassword::Verifier);
  connect(BtnFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFormZylPassword::~TFormZylPassword() = default;

void TFormZylPassword::Verifier() {
  // Verifier is public and can be called without a click. When nothing is configured, code_ is
  // still 0 and must not be checked.
  if (!BtnVerifier->isEnabled()) return;
  const QString pass = EditPass->text();
  // The first check depends on the displayed code, the second takes only the text; either one is
  // enough.
  if (TZylPassword::Verifier(pass, code_) || TZylPassworddateTime::Verifier(pass)) {
    SetModalResult(ModalResult::mrOk);
    return;
  }
  // No modal result is set, so the dialog stays open with the same code.
  UserInteraction::get().systemMessage(QStringLiteral("Mot de passe incorrect"), QString(), MessageKind::Error);
}

bool VerifierZylPassword() {
  TFormZylPassword form;
  // Closing by any route other than an accepted password gives a result different from mrOk, hence
  // false.
  return form.exec() == ModalResult::mrOk;
}
