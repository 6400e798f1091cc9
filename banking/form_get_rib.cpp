/*
 * Runs a modal window that takes a RIB or an IBAN from the keyboard or from a pen program typing
 * into the edit. eventFilter hands each typed character to reconnaissance_, which can have the
 * text replaced, Timer1 started or the key swallowed. Timer1, Enter and the OK button all lead to
 * ValiderSaisie, which stores an accepted text in resultat_ and, outside test mode, closes the
 * window. Typing can become locked on the way; Recommencer unlocks it. SaisirRIB wraps the whole
 * exchange in one call.
 */
#include "banking/form_get_rib.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"
#include "foundation/common/run_process.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/help_bic_frame.h"
#include "platform/base/errors.h"
#include "platform/ui/push_button.h"
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
const QString TexteLabel = QStringLiteral("Le RIB/IBAN est directement validé si il est correct");
}

TFormGetRIB::TFormGetRIB(bool modeIBAN, QWidget* parent) : TFormModale(parent), reconnaissance_(modeIBAN) {
  setObjectName(QStringLiteral("FormGetRIB"));
  setWindowTitle(QStringLiteral("Saisir le RIB"));
  Label1 = new QLabel(TexteLabel, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  edit = new TZyl_IBAN_RIB_Edit(this);
  edit->setObjectName(QStringLiteral("edit"));
  edit->setIsIBAN(modeIBAN);
  edit->setMinimumWidth(380);
  // The filter sees the edit's keys before the edit does, which is what allows a key to be refused
  // or the text replaced.
  edit->installEventFilter(this);
  ButtonValider = NamedPushButton(this, "ButtonValider", QStringLiteral("Valider (enter)"));
  ButtonCancel = NamedPushButton(this, "ButtonCancel", QStringLiteral("Annuler (esc)"));
  ButtonClear = NamedPushButton(this, "ButtonClear", QStringLiteral("Recommencer (F5)"));
  ButtonStartStylo = NamedPushButton(this, "ButtonStartStylo", QStringLiteral("Démarrer stylo"));
  Button1 = NamedPushButton(this, "Button1", QStringLiteral("Test"));
  Button1->hide();
  FrameHelpBIC1 = new TFrameHelpBIC(this);
  FrameHelpBIC1->setObjectName(QStringLiteral("FrameHelpBIC1"));
  // Enter belongs to the edit's validation, not to a default button.
  for (QPushButton* b : {ButtonValider, ButtonCancel, ButtonClear, ButtonStartStylo, Button1}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Calling start() on a running timer begins the delay again, so several quick triggers end in
  // one validation.
  Timer1->setSingleShot(true);
  Timer1->setInterval(100);

  auto* ligneEdit = new QHBoxLayout;
  ligneEdit->addWidget(edit, 1);
  ligneEdit->addWidget(FrameHelpBIC1);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonStartStylo);
  boutons->addWidget(Button1);
  boutons->addStretch(1);
  boutons->addWidget(ButtonClear);
  boutons->addWidget(ButtonValider);
  boutons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(ligneEdit);
  layout->addLayout(boutons);

  connect(Timer1, &QTimer::timeout, this, GuardedSlot([this] { ValiderSaisie(); }));
  connect(ButtonValider, &QPushButton::clicked, this, GuardedSlot([this] { ValiderSaisie(); }));
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(ButtonClear, &QPushButton::clicked, this, [this] { Recommencer(); });
  connect(ButtonStartStylo, &QPushButton::clicked, this, GuardedSlot([this] { DemarrerStylo(); }));
  connect(Button1, &QPushButton::clicked, this, [this] {
    // A text that is already a valid RIB is left as it is; otherwise it is replaced by what can be
    // extracted from it.
    if (!TRIB::IsRIBValide(edit->text())) edit->setText(TRIB::ExtraireRIB(edit->text()));
  });
}

// The window is allocated with new: without a parent, the caller has to delete it.
TFormGetRIB* TFormGetRIB::CreateMode(bool modeIBAN, bool test, QWidget* parent) {
  auto* f = new TFormGetRIB(modeIBAN, parent);
  f->test_ = test;
  return f;
}

// The initial text does not pass through eventFilter, so it does not start the timer: even a valid
// one waits for the user to confirm it. The result is returned by value because the window is
// destroyed on return.
QString TFormGetRIB::SaisirRIB(bool modeIBAN, const QString& texteInitial) {
  TFormGetRIB form(modeIBAN);
  if (!texteInitial.isEmpty()) form.edit->SetTexteFormate(texteInitial);
  if (form.exec() != ModalResult::mrOk) return QString();
  return form.Resultat();
}

void TFormGetRIB::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  programmeStylo_ = LireRegistreProgramme(true, NomValeurStylo(), QString());
  // The pen program types into whichever control has the focus, so the edit must have it from the
  // start.
  edit->setFocus();
}

// Returning true stops the event before it reaches the edit; false, or the base class's answer,
// lets it through.
bool TFormGetRIB::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit && event->type() == QEvent::KeyRelease) {
    // The edit adds its separators when a key is released: a key whose
    // press never landed must not add one to an extracted identifier.
    auto* key = static_cast<QKeyEvent*>(event);
    // toucheAvalee_ holds the key whose press was swallowed. Its release is dropped in turn and
    // the field goes back to 0, so the next press and release of that key work normally.
    if (reconnaissance_.Verrouille() || toucheAvalee_ == key->key()) {
      if (toucheAvalee_ == key->key()) toucheAvalee_ = 0;
      return true;
    }
    return TFormModale::eventFilter(watched, event);
  }
  if (watched != edit || event->type() != QEvent::KeyPress) return TFormModale::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // These keys are handled before the lock is looked at, so a locked edit can still be validated,
  // cancelled or cleared.
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      GuardedSlot([this] { ValiderSaisie(); })();
      return true;
    case Qt::Key_Escape:
      SetModalResult(ModalResult::mrCancel);
      return true;
    case Qt::Key_F5:
      Recommencer();
      return true;
    default: break;
  }
  const QString texte = key->text();
  // Shortcuts and keys that type nothing (arrows, Backspace) edit as usual,
  // unless typing is locked.
  const bool frappe = texte.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (!frappe) return reconnaissance_.Verrouille();
  // The edit has not received the key yet: its text is the one before the keystroke, and the new
  // character is passed separately.
  const TFrappe f = reconnaissance_.Frappe(edit->text(), texte[0]);
  if (IsDebugMode() && !f.Candidat.isEmpty()) Label1->setText(f.Candidat);
  if (f.Remplacer)
    edit->setText(reconnaissance_.ModeIBAN() ? TIBAN::Grouper(TIBAN::Normaliser(f.Texte)) : f.Texte);
  if (f.Armer) Timer1->start();
  if (f.Avaler) toucheAvalee_ = key->key();
  return f.Avaler;
}

void TFormGetRIB::ValiderSaisie() {
  // Enter or the button may come while the timer is still running; without this stop its timeout
  // would validate a second time.
  Timer1->stop();
  const QString tape = edit->text();
  const TValidation v = reconnaissance_.Valider(tape);
  switch (v.issue) {
    case TValidation::Rien: return;
    case TValidation::Acceptee:
      edit->setText(v.Texte);
      // Must be set before the window closes, since SaisirRIB reads it as soon as exec() returns.
      resultat_ = v.Texte;
      if (test_)
        AfficheMessageTempo(QStringLiteral("Valide"), 650);
      else
        SetModalResult(ModalResult::mrOk);
      return;
    // The conversion is only proposed: the IBAN replaces the text, but resultat_ is untouched and
    // the window stays open until the user validates again.
    case TValidation::ConvertieEnIBAN:
      edit->setText(v.Texte);
      edit->setFocus();
      return;
    case TValidation::Invalide:
      edit->setText(tape);
      AfficheMessageTempo(v.Message, 1500);
      edit->setFocus();
      return;
  }
}

void TFormGetRIB::Recommencer() {
  // Stopped first, so that a validation already due does not run on the emptied edit.
  Timer1->stop();
  edit->clear();
  // Without this, an identifier once extracted would leave an edit no key
  // can reach again.
  reconnaissance_.Deverrouiller();
  // In debug mode the label is left alone and keeps the last candidate shown by eventFilter.
  if (!IsDebugMode()) Label1->setText(TexteLabel);
  edit->setFocus();
}

// The program's path is asked for when none is stored or when the stored one is no longer a file,
// and the choice is saved for the next time. Cancelling the dialog saves and launches nothing.
void TFormGetRIB::DemarrerStylo() {
  if (programmeStylo_.isEmpty()) programmeStylo_ = LireRegistreProgramme(true, NomValeurStylo(), QString());
  if (programmeStylo_.isEmpty() || !QFileInfo(programmeStylo_).isFile()) {
    AfficheMessage(QStringLiteral("Veuillez sélectionner le nom du fichier du programme de contrôle du stylo optique"));
    FileDialogs::Request r;
    r.kind = FileDialogs::Request::Open;
    r.caption = QStringLiteral("Nom du programme IrisPen ");
    r.proposed = programmeStylo_;
    r.filter = QStringLiteral("*.exe (*.exe);;Tous les fichiers (*)");
    r.defaultSuffix = QStringLiteral("exe");
    const QString choisi = FileDialogs::choose(this, r);
    if (choisi.isEmpty()) {
      edit->setFocus();
      return;
    }
    programmeStylo_ = choisi;
    EcrireRegistreProgramme(true, NomValeurStylo(), programmeStylo_);
  }
  const bool lance = LanceProgramme(programmeStylo_, {});
  // The focus returns to the edit before the failure is raised, so that it is there for the pen's
  // text or for manual typing in both cases.
  edit->setFocus();
  if (!lance) throw Error(QStringLiteral("Impossible de lancer le process ") + programmeStylo_);
}
