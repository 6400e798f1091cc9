/*
 * Asks the user for a new password, for the establishments to show or for a choice of dataset
 * rows, in three modal dialogs. The password dialog checks its edits at three moments: at each
 * change of text, when the focus leaves an edit (event filter, then zero timer, then quitter) and
 * once more in ValiderClick, the one place that fills nouveau_. The flag verification_ keeps a
 * check from starting inside another while its message is shown. The establishment dialog leaves
 * the storing to its frame. The row dialog stores nothing: the caller reads the checked ids after
 * exec.
 */
#include "admin/param_dialogues.h"
#include "admin/param_generaux_regles.h"
#include "app/session/etab_frame.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/ui/push_button.h"
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

// ---------------------------------------------------------------- TFChangePasse

TFChangePasse::TFChangePasse(const QString& actuel, bool masque, QWidget* parent)
    : TFormModale(parent), actuel_(actuel) {
  setObjectName(QStringLiteral("FChangePasse"));
  setWindowTitle(QStringLiteral("Mot de passe"));
  auto edit = [&](const char* nom) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nom));
    e->setEchoMode(masque ? QLineEdit::Password : QLineEdit::Normal);
    e->installEventFilter(this);
    return e;
  };
  EditActuel = edit("EditActuel");
  EditNouveau = edit("EditNouveau");
  EditConfirmation = edit("EditConfirmation");
  Valider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
  Annuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));
  // Enter in an edit presses this button without moving the focus, so quitter has not run by then
  // and ValiderClick has to repeat the checks.
  Valider->setDefault(true);

  auto* champs = new QFormLayout;
  champs->addRow(QStringLiteral("Rentrer le mot de passe actuel"), EditActuel);
  champs->addRow(QStringLiteral("Nouveau mot de passe"), EditNouveau);
  champs->addRow(QStringLiteral("Confirmer le nouveau mot de passe"), EditConfirmation);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(champs);
  layout->addLayout(boutons);

  connect(EditActuel, &QLineEdit::textChanged, this, [this] { actuelChange(); });
  connect(EditNouveau, &QLineEdit::textChanged, this, [this] { nouveauChange(); });
  connect(EditConfirmation, &QLineEdit::textChanged, this, [this] { confirmationChange(); });
  connect(Valider, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Rejected); });
  // No textChanged has been sent yet, so the first state is set by hand: with an empty actuel_ the
  // two texts are equal and the new-password edits start open, otherwise they start disabled.
  actuelChange();
}

TFChangePasse::~TFChangePasse() = default;

void TFChangePasse::FormCreate() {
  TFormModale::FormCreate();
  ApplySkinToForm(this, QStringLiteral("FormDialog"));
  // 1. The first edit to type in.
  (actuel_.isEmpty() ? EditNouveau : EditActuel)->setFocus();
}

// Compares the whole text at each change. With actuel_ "ab12", typing "ab1" keeps the two edits
// closed, "ab12" opens them and "ab123" closes them again.
void TFChangePasse::actuelChange() {
  // 2. The new password only after the current one.
  const bool ouvert = EditActuel->text() == actuel_;
  const bool avant = EditNouveau->isEnabled();
  EditNouveau->setEnabled(ouvert);
  EditConfirmation->setEnabled(ouvert);
  // The focus jumps only on the change from closed to open; isVisible() keeps the constructor's
  // call from moving it, since FormCreate chooses the first edit.
  if (ouvert && !avant && isVisible()) EditNouveau->setFocus();
}

// Uses the typing rule, not the RegleMotPasse of regleNouveau, because the text may still be
// incomplete. A refused text is reported but left as typed.
void TFChangePasse::nouveauChange() {
  // 4. The length and the characters while typing.
  const QString message = RegleMotPasseFrappe(EditNouveau->text());
  if (message.isEmpty()) return;
  AfficheMessage(message);
  EditNouveau->setFocus();
}

// With "abcd" as the new password, "abc" does nothing and "abcd" gives the focus to the button.
// Two empty edits do not move it, though ValiderClick takes them as equal.
void TFChangePasse::confirmationChange() {
  // 6. A confirmation equal to the new password moves on to "Valider".
  if (!EditConfirmation->text().isEmpty() && EditConfirmation->text() == EditNouveau->text() && isVisible())
    Valider->setFocus();
}

bool TFChangePasse::regleNouveau() {
  const QString message = RegleMotPasse(EditNouveau->text());
  if (message.isEmpty()) return true;
  AfficheMessage(message);
  EditNouveau->setFocus();
  return false;
}

void TFChangePasse::quitter(QLineEdit* edit) {
  if (verification_ || !isVisible()) return;
  QWidget* vers = QApplication::focusWidget();
  // No check when the user is cancelling, when the edit has the focus again, or when the focus is
  // outside this dialog, as while a message box is in front.
  if (vers == Annuler || vers == edit || !vers || vers->window() != this) return;
  // AfficheMessage and setFocus move the focus and may let a pending timer run; quitter then
  // returns at once, and Fin resets the flag on every way out.
  verification_ = true;
  struct Fin {
    bool& v;
    ~Fin() { v = false; }
  } fin{verification_};
  if (edit == EditActuel) {
    // 3.
    if (EditActuel->text() != actuel_) {
      AfficheMessage(MessageMauvaisMotPasse);
      EditActuel->setFocus();
    }
  } else if (edit == EditNouveau) {
    // 5.
    regleNouveau();
  } else if (edit == EditConfirmation) {
    // 6.
    if (!EditConfirmation->text().isEmpty() && EditConfirmation->text() != EditNouveau->text()) {
      AfficheMessage(MessageConfirmationDifferente);
      EditConfirmation->setFocus();
    }
  }
}

bool TFChangePasse::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // The widget that takes the focus is known once the event is over.
    QPointer<QLineEdit> e(edit);
    // With this as context the timer is dropped if the dialog is destroyed first; the QPointer
    // covers the edit itself.
    QTimer::singleShot(0, this, [this, e] {
      if (e) quitter(e);
    });
  }
  return TFormModale::eventFilter(watched, event);
}

// Checks in order the current password, the equality of the two new texts, then the full rule. The
// first failure shows its message, puts the focus on its edit and leaves the dialog open with
// nouveau_ unchanged.
void TFChangePasse::ValiderClick() {
  // 7.
  verification_ = true;
  struct Fin {
    bool& v;
    ~Fin() { v = false; }
  } fin{verification_};
  if (EditActuel->text() != actuel_) {
    AfficheMessage(MessageMauvaisMotPasse);
    EditActuel->setFocus();
    return;
  }
  if (EditConfirmation->text() != EditNouveau->text()) {
    AfficheMessage(MessageConfirmationDifferente);
    EditConfirmation->setFocus();
    return;
  }
  if (!regleNouveau()) return;
  nouveau_ = EditNouveau->text();
  SetModalResult(QDialog::Accepted);
}

// The dialog works on its own copy of the old password, so motPasse is overwritten only after
// acceptance and keeps its value on a cancel.
bool DemanderNouveauMotPasse(QString& motPasse, bool masque) {
  TFChangePasse dialogue(motPasse, masque, QApplication::activeWindow());
  if (dialogue.exec() != QDialog::Accepted) return false;
  motPasse = dialogue.NouveauMotPasse();
  return true;
}

// ---------------------------------------------------------------- TFormSelectEtab

TFormSelectEtab::TFormSelectEtab(TEtabSelected& etab, QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormSelectEtab"));
  setWindowTitle(QStringLiteral("Etablissements"));
  FrameSelectEtab = new TFrameSelectEtab(etab, this);
  FrameSelectEtab->setObjectName(QStringLiteral("FrameSelectEtab"));
  Valider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
  Annuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FrameSelectEtab, 1);
  layout->addLayout(boutons);
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Rejected); });
}

TFormSelectEtab::~TFormSelectEtab() = default;

// The frame stores first: if it throws, neither the restart message nor the closing is reached.
void TFormSelectEtab::ValiderClick() {
  FrameSelectEtab->Valider();
  AfficheMessage(QStringLiteral("L'application doit être relancée pour que les modifications soient prises en compte"));
  SetModalResult(QDialog::Accepted);
}

// ---------------------------------------------------------------- TFormSelectValues

TFormSelectValues::TFormSelectValues(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormSelectValues"));
  setWindowTitle(QStringLiteral("Sélectionner des valeurs"));
  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setWordWrap(true);
  ListeValeurs = new TZylDatasetCheckListBox(this);
  ListeValeurs->setObjectName(QStringLiteral("ListeValeurs"));
  Tous = NamedPushButton(this, "Tous", QStringLiteral("Tous"));
  Aucun = NamedPushButton(this, "Aucun", QStringLiteral("Aucun"));
  Valider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
  Annuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(Tous);
  boutons->addWidget(Aucun);
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelMessage);
  layout->addWidget(ListeValeurs, 1);
  layout->addLayout(boutons);
  resize(380, 320);
  connect(Tous, &QPushButton::clicked, this, [this] { ListeValeurs->CheckAll(); });
  connect(Aucun, &QPushButton::clicked, this, [this] { ListeValeurs->UnCheckAll(); });
  connect(Valider, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Accepted); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Rejected); });
}

TFormSelectValues::~TFormSelectValues() = default;

void TFormSelectValues::FormCreate() {
  TFormModale::FormCreate();
  ApplySkinToForm(this, QStringLiteral("FormDialog"));
}

// The rows must be loaded before ids can be checked, and UnCheckAll clears any check left by the
// loading, so that only idsCoches counts. ModesBordereauClick opens the dataset before this call.
void TFormSelectValues::Initialiser(DataSet& dataset, const QString& message, const QString& idsCoches) {
  LabelMessage->setText(message);
  ListeValeurs->LoadOpenDataset(dataset);
  ListeValeurs->UnCheckAll();
  ListeValeurs->SetCheckedIDs(idsCoches);
}

// Rows with ids 3 and 7 checked give "3,7"; none checked gives an empty text.
QString TFormSelectValues::ValeursCochees() const { return ListeValeurs->GetCheckedIDs().join(QLatin1Char(',')); }

bool TFormSelectValues::ToutOuRien() const { return ListeValeurs->IsAllOrNoneChecked(); }
