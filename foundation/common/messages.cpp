/*
 * Puts the program's messages, questions, choices and progress display through the one registered
 * user interaction, so callers never deal with windows and tests can replace it. Questions come
 * back as buttons and are turned into modal results or a plain yes/no.
 */
#include "foundation/common/messages.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {
constexpr int kDelaiParDefautMs = 2000;

// Expects a single button, not a combination; anything unlisted gives mrNone, which callers
// testing for mrYes treat as a refusal.
int resultatDuBouton(int bouton) {
  switch (bouton) {
    case MsgButton::Oui: return ModalResult::mrYes;
    case MsgButton::Non: return ModalResult::mrNo;
    case MsgButton::OK: return ModalResult::mrOk;
    case MsgButton::Annuler: return ModalResult::mrCancel;
    default: return ModalResult::mrNone;
  }
}
}  // namespace

void AfficheMessage(const QString& message) {
  UserInteraction::get().showMessage(message, QString(), MessageKind::Information, 0);
}

// Zero or a negative delay means the default: 0 gives 2000 ms, 500 stays 500.
void AfficheMessageTempo(const QString& message, int delaiMs) {
  UserInteraction::get().showMessage(message, QString(), MessageKind::Information,
                                     delaiMs > 0 ? delaiMs : kDelaiParDefautMs);
}

// The message kind and the last argument are ignored, so passing Question or another kind changes
// nothing.
int AfficheMessageDlg(const QString& message, MessageKind, int buttons, int) {
  return resultatDuBouton(UserInteraction::get().ask(message, QString(), buttons, 0));
}

bool Confirmer(const QString& message) {
  return AfficheMessageDlg(message, MessageKind::Question, MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes;
}

bool DemandeOuiNon(const QString& message, bool ouiPreselectionne, const QString& texteAide) {
  IUserInteraction& ui = UserInteraction::get();
  // An interaction that offers its own yes/no question gets the help text too; the plain one below
  // has no place for it and drops it.
  if (auto* question = dynamic_cast<IQuestionOuiNon*>(&ui))
    return question->questionOuiNon(message, ouiPreselectionne, texteAide);
  return ui.ask(message, QString(), MsgButton::Oui | MsgButton::Non,
                ouiPreselectionne ? MsgButton::Oui : MsgButton::Non) == MsgButton::Oui;
}

bool ConfirmerOuiNon(const QString& message, bool ouiPreselectionne, const QString& texteAide) {
  return DemandeOuiNon(message, ouiPreselectionne, texteAide);
}

int ChoixParmiListe(const QString& message, const QStringList& choix, int preselection) {
  const int index = UserInteraction::get().choose(message, QString(), choix, preselection);
  // With three choices 0 to 2 pass and anything else becomes -1; an empty list always gives -1.
  return index >= 0 && index < choix.size() ? index : -1;
}

QString LegendeErreurProgramme() {
  QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  // Keeps the caption from starting with a bare dash when the program's path is unknown.
  if (name.isEmpty()) name = QCoreApplication::applicationName();
  return name + QStringLiteral(" - Erreur");
}

void AfficheMessageErreur(const QString& message) {
  UserInteraction::get().showMessage(message, LegendeErreurProgramme(), MessageKind::Error, 0);
}

// The display lasts as long as this object: the destructor ends it, also when an exception leaves
// the scope.
ProgressionEnCours::ProgressionEnCours(const QString& texte, int maximum, bool annulable, const QString& legende) {
  UserInteraction::get().progressBegin(legende, texte, 0, maximum, annulable);
}

ProgressionEnCours::~ProgressionEnCours() {
  // An exception leaving a destructor would end the program, so it stops here.
  try {
    UserInteraction::get().progressEnd();
  } catch (...) {
    // Nothing registered any more: there is no window to close.
  }
}

// The empty text goes with every step; only the position is supplied.
void ProgressionEnCours::Position(int position) { UserInteraction::get().progressStep(position, QString()); }

bool ProgressionEnCours::Annulee() const { return UserInteraction::get().progressCancelled(); }
