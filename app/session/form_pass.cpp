/*
 * Asks for a password, with or without a user name, in a modal dialog and reports whether it was
 * accepted. The button and the Enter key both lead to Valider, which leaves the comparison to
 * MotPasse::Valider and closes the dialog only on acceptance. After a refusal the dialog stays
 * open for another try. The free functions at the end build the dialog, run it and turn its modal
 * result into a bool.
 */
#include "app/session/form_pass.h"
#include "app/session/mot_passe_memoire.h"
#include "foundation/common/messages.h"
#include "foundation/ui/skin_unit.h"
#include "platform/ui/push_button.h"
#include "platform/base/user_interaction.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// The expected value is worked out once from the caller's text; the check for a usable code and
// every validation use this member, not the argument.
TFormMotPasse::TFormMotPasse(const QString& attenduAppelant, bool avecUtilisateur, const QString& message,
                             QWidget* parent)
    : TFormModale(parent), MotPasseAttendu(MotPasse::Attendu(attenduAppelant)), avecUtilisateur_(avecUtilisateur) {
  setObjectName(QStringLiteral("FormMotPasse"));
  setWindowTitle(QStringLiteral("Mot de passe"));
  labelMsg = new QLabel(message, this);
  labelMsg->setObjectName(QStringLiteral("labelMsg"));
  labelMsg->setWordWrap(true);
  LabelLogin = new QLabel(avecUtilisateur ? QStringLiteral("Utilisateur") : QString(), this);
  LabelLogin->setObjectName(QStringLiteral("LabelLogin"));
  EditLogin = new QLineEdit(this);
  EditLogin->setObjectName(QStringLiteral("EditLogin"));
  // Without a user name the field is hidden but still exists, so Valider and the callers can read
  // its text in both modes.
  EditLogin->setVisible(avecUtilisateur);
  auto* labelPasse = new QLabel(QStringLiteral("Mot de passe "), this);
  EditPasse = new QLineEdit(this);
  EditPasse->setObjectName(QStringLiteral("EditPasse"));
  EditPasse->setEchoMode(QLineEdit::Password);
  BtnValider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
  BtnAnnuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));

  auto* champs = new QGridLayout;
  champs->addWidget(LabelLogin, 0, 0);
  champs->addWidget(EditLogin, 0, 1);
  champs->addWidget(labelPasse, 1, 0);
  champs->addWidget(EditPasse, 1, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(BtnValider);
  boutons->addWidget(BtnAnnuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(labelMsg);
  layout->addLayout(champs);
  layout->addLayout(boutons);

  // A prompt for the administrator code on a workstation that has none
  // could never be answered: it says why instead.
  if (!MotPasse::PeutValider(MotPasseAttendu)) {
    labelMsg->setText(MotPasse::MessageNonConfigure());
    // Disabling the button also stops the Enter key, because Valider tests this state before
    // anything else.
    BtnValider->setEnabled(false);
  }
  (avecUtilisateur ? EditLogin : EditPasse)->setFocus();
  connect(BtnValider, &QPushButton::clicked, this, &TFormMotPasse::Valider);
  connect(BtnAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // Enter and Escape act whichever control has the focus.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // The form filters its own keys too. The filters cover only the controls that exist at this
  // point, so a control added later would need its own.
  installEventFilter(this);
}

TFormMotPasse::~TFormMotPasse() = default;

void TFormMotPasse::FormCreate() {
  // Without a skin engine the dialog keeps its standard look.
  if (!SkinEngine()) return;
  ApplySkinToForm(this, QStringLiteral("FormDialog"));
  ApplySkinRecursive(this, 0);
}

bool TFormMotPasse::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Valider();
      // Returning true ends the key's handling, so neither the focused control nor its parents see
      // it again. Enter therefore validates even when the focus is on Annuler.
      return true;
    }
    if (key == Qt::Key_Escape) {
      SetModalResult(ModalResult::mrCancel);
      return true;
    }
  }
  return TFormModale::eventFilter(watched, event);
}

void TFormMotPasse::Valider() {
  // The event filter calls this directly, so a disabled button alone would not block Enter.
  if (!BtnValider->isEnabled()) return;
  switch (MotPasse::Valider(MotPasseAttendu, avecUtilisateur_, EditLogin->text(), EditPasse->text())) {
  case MotPasse::Resultat::UtilisateurVide:
    UserInteraction::get().showMessage(QStringLiteral("Utilisateur non renseigné"), QString(), MessageKind::Warning, 0);
    EditLogin->setFocus();
    return;
  case MotPasse::Resultat::Incorrect:
    UserInteraction::get().showMessage(QStringLiteral("Mot de passe incorrect"), QString(), MessageKind::Error, 0);
    // Only the password is cleared, so the user name need not be typed again; an empty user name,
    // above, leaves the password as typed.
    EditPasse->clear();
    EditPasse->setFocus();
    return;
  case MotPasse::Resultat::Accepte:
    SetModalResult(ModalResult::mrOk);
    return;
  }
}

bool DemanderMotPasse(const QString& attendu) {
  TFormMotPasse form(attendu, false);
  return form.exec() == ModalResult::mrOk;
}

bool DemanderLoginMotPasse(const QString& attendu, QString& login) {
  TFormMotPasse form(attendu, true);
  const bool ok = form.exec() == ModalResult::mrOk;
  // The login is copied out after a cancel as well, so the caller must test the result before
  // using it.
  login = form.EditLogin->text();
  return ok;
}

bool DemanderMotPasseMessage(const QString& message, const QString& attendu) {
  TFormMotPasse form(attendu, false, message);
  return form.exec() == ModalResult::mrOk;
}

bool DemanderMotPasseMemorise(const QString& attendu) {
  // Nothing opens here directly: the prompt is handed over as a callback, and the dialog appears
  // only if that function calls it.
  return MotPasse::DemanderMotPasseMemorise(attendu, [](const QString& a) { return DemanderMotPasse(a); });
}
