/*
 * Shows the identification dialog and turns the user's input into calls on TDMLogin, which decides
 * whether to accept it. The constructor offers a text field or a list for the login, depending on
 * login_. Valider and notLoggedToggled share one pattern: an exception from TDMLogin is a refusal,
 * shown in labelMsgError while the dialog stays open; otherwise the dialog closes with mrOk.
 * messageParametres_ marks the unreadable-settings text in that label so that focus changes leave
 * it alone. InstallerFenetreLogin hands the dialog to TDMLogin, so it must run before a login is
 * asked for.
 */
#include "app/session/login_form.h"
#include "app/session/dm_login.h"
#include "app/session/zyl_password.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "platform/base/message_exception.h"
#include "platform/ui/push_button.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <exception>

TLoginForm::TLoginForm(TDMLogin& login, QWidget* parent) : TFormModale(parent), login_(login) {
  setObjectName(QStringLiteral("LoginForm"));
  setWindowTitle(QStringLiteral("VarnokeCSv2 - Identification"));

  // Widgets and layouts belong to the dialog through Qt's parent links, so nothing here is deleted
  // by hand.
  auto* labelLogin = new QLabel(QStringLiteral("Login"), this);
  EditLogin = new QLineEdit(this);
  EditLogin->setObjectName(QStringLiteral("EditLogin"));
  ComboLogin = new QComboBox(this);
  ComboLogin->setObjectName(QStringLiteral("ComboLogin"));
  auto* labelPass = new QLabel(QStringLiteral("Mot de passe"), this);
  EditPass = new QLineEdit(this);
  EditPass->setObjectName(QStringLiteral("EditPass"));
  EditPass->setEchoMode(QLineEdit::Password);
  labelMsgError = new QLabel(this);
  labelMsgError->setObjectName(QStringLiteral("labelMsgError"));
  labelMsgError->setWordWrap(true);
  labelMsgError->setStyleSheet(QStringLiteral("color: #c00000;"));
  CheckBoxNotLogged = new QCheckBox(QStringLiteral("se connecter en profil non loggé"), this);
  CheckBoxNotLogged->setObjectName(QStringLiteral("CheckBoxNotLogged"));
  LabelCodeMaintenance = new QLabel(this);
  LabelCodeMaintenance->setObjectName(QStringLiteral("LabelCodeMaintenance"));
  LabelCodeMaintenance->setWordWrap(true);
  LabelCodeMaintenance->setTextInteractionFlags(Qt::TextSelectableByMouse);
  LabelCodeMaintenance->hide();
  BtnCodeMaintenance = NamedPushButton(this, "CodeMaintenance", QStringLiteral("Code de maintenance"));
  // Enter can click an autoDefault button in a QDialog; this one must not take the place of
  // Valider.
  BtnCodeMaintenance->setAutoDefault(false);
  // Without the installation's constants the support has nothing to answer.
  BtnCodeMaintenance->setVisible(TZylPass::Configure());
  BtnValider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
  BtnAnnuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));

  auto* champs = new QGridLayout;
  champs->addWidget(labelLogin, 0, 0);
  // Both login widgets share this cell; one of them is hidden below.
  champs->addWidget(EditLogin, 0, 1);
  champs->addWidget(ComboLogin, 0, 1);
  champs->addWidget(labelPass, 1, 0);
  champs->addWidget(EditPass, 1, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(CheckBoxNotLogged);
  boutons->addStretch();
  boutons->addWidget(BtnValider);
  boutons->addWidget(BtnAnnuler);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(champs);
  layout->addWidget(labelMsgError);
  layout->addWidget(LabelCodeMaintenance);
  auto* maintenance = new QHBoxLayout;
  maintenance->addWidget(BtnCodeMaintenance);
  maintenance->addStretch();
  layout->addLayout(maintenance);
  layout->addLayout(boutons);
  setMinimumWidth(380);

  // Needs both the permission and a profile number above 0; otherwise neither the box nor the list
  // entry is offered.
  const bool nonLogge = login_.ModeNonLoggeAutorise() && login_.ProfilNonLogge() > 0;
  CheckBoxNotLogged->setVisible(nonLogge);
  if (login_.AfficherListeLogins()) {
    // Added first, this entry is the initial choice, as QComboBox selects the first item it
    // receives.
    if (nonLogge) ComboLogin->addItem(EntreeNonLogge());
    try {
      ComboLogin->addItems(login_.ListeLogins());
    } catch (const std::exception& e) {
      // The list stays empty; the login typed cannot be checked either, and
      // Valider says so.
      LogError(QStringLiteral("Liste des logins"), e);
    }
    EditLogin->hide();
    ComboLogin->setFocus();
  } else {
    ComboLogin->hide();
    EditLogin->setFocus();
  }
  // Settings that could not be read enforce logins: the user is told why.
  // It stays until the user types: entering a field, which the dialog does
  // itself as it shows, clears only the errors of "Valider".
  if (login_.ParametresIllisibles()) {
    labelMsgError->setText(TDMLogin::MessageParametresIllisibles());
    messageParametres_ = true;
  }

  connect(BtnValider, &QPushButton::clicked, this, &TLoginForm::Valider);
  connect(BtnAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(BtnCodeMaintenance, &QPushButton::clicked, this, &TLoginForm::MontrerCodeMaintenance);
  connect(CheckBoxNotLogged, &QCheckBox::toggled, this, &TLoginForm::notLoggedToggled);
  // Connected to signals that fire for user input and not for changes made by code, such as
  // setText.
  auto saisie = [this] {
    if (!messageParametres_) return;
    messageParametres_ = false;
    labelMsgError->clear();
  };
  connect(EditLogin, &QLineEdit::textEdited, this, saisie);
  connect(EditPass, &QLineEdit::textEdited, this, saisie);
  connect(ComboLogin, &QComboBox::activated, this, saisie);
  for (QWidget* w : {static_cast<QWidget*>(EditLogin), static_cast<QWidget*>(ComboLogin), static_cast<QWidget*>(EditPass)})
    w->installEventFilter(this);
}

TLoginForm::~TLoginForm() = default;

// The list entry and the test in TexteLogin both use this text, trailing space included, so they
// cannot drift apart.
QString TLoginForm::EntreeNonLogge() { return QStringLiteral("Mode \"Non Loggé\" "); }

QString TLoginForm::TexteLogin() const {
  // isHidden reflects the explicit hide() in the constructor and works before the dialog is shown,
  // when isVisible is still false for both widgets.
  if (!ComboLogin->isHidden()) {
    const QString texte = ComboLogin->currentText();
    return texte == EntreeNonLogge() ? QString() : texte;
  }
  return EditLogin->text();
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && !messageParametres_) labelMsgError->clear();
  if (watched == EditPass && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Valider();
      // Consumes the key, so the dialog's own handling of Enter does not act on it as well.
      return true;
    }
  }
  return TFormModale::eventFilter(watched, event);
}

void TLoginForm::Valider() {
  try {
    login_.ValiderConnexion(TexteLogin(), EditPass->text());
  } catch (const std::exception& e) {
    // The label now holds the error of this attempt, which the next focus change may clear.
    messageParametres_ = false;
    labelMsgError->setText(MessageException(e));
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

void TLoginForm::MontrerCodeMaintenance() {
  const int code = login_.MontrerCodeDefi();
  // Zero means there is no code to show; the label stays as it was.
  if (code == 0) return;
  LabelCodeMaintenance->setText(
      QStringLiteral("Code de maintenance : %1\nSaisissez-le comme login, avec le mot de passe donné par Zyl Zidovove "
                     "(valable %2 minutes).")
          .arg(code)
          .arg(TDMLogin::MinutesValiditeDefi));
  LabelCodeMaintenance->show();
}

void TLoginForm::notLoggedToggled(bool coche) {
  // Unticking does nothing. The setChecked(false) below emits toggled before it returns, so this
  // method is entered again and leaves here.
  if (!coche || decocheEnCours_) return;
  try {
    login_.VerifierLogin(QString(), QString());
  } catch (const std::exception& e) {
    labelMsgError->setText(MessageException(e));
    decocheEnCours_ = true;
    CheckBoxNotLogged->setChecked(false);
    decocheEnCours_ = false;
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

void InstallerFenetreLogin() {
  TDMLogin::SetLoginDialog([](TDMLogin& login) {
    // The form lives for one call: exec blocks until the dialog ends, and a result other than
    // mrOk, such as mrCancel from Annuler, returns false.
    TLoginForm form(login);
    return form.exec() == ModalResult::mrOk;
  });
}
