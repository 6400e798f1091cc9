#pragma once
// The short routines every part of the client calls to talk to the user:
// messages, questions and short choices in the message window. They go
// through the registered user interaction (the Qt windows in the program, a
// recording fake in tests).
#include "platform/base/user_interaction.h"
#include <QtCore/QString>
#include <QtCore/QStringList>

// The results a question returns, numbered as the family's programs have
// always compared them.
namespace ModalResult {
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
}  // namespace ModalResult

// The yes/no radio question with its help text is a window of its own that
// the general interface has no word for. An implementation that has that
// window also implements this; otherwise the question is asked as a plain
// Oui/Non question whose default is the preselected answer.
class IQuestionOuiNon {
public:
  virtual ~IQuestionOuiNon() = default;
  virtual bool questionOuiNon(const QString& text, bool ouiPreselectionne, const QString& texteAide) = 0;
};

void AfficheMessage(const QString& message);
// Closes by itself after the delay, without a button; 0 means 2,000 ms.
void AfficheMessageTempo(const QString& message, int delaiMs = 0);
// `buttons`: MsgButton bits (1 Oui, 2 Non, 4 OK, 8 Annuler); "OK" is always
// there unless "Oui" takes its place. Returns the ModalResult of the button
// pressed; the window cannot be closed without one. The kind and help
// context are accepted and not used.
int AfficheMessageDlg(const QString& message, MessageKind kind, int buttons, int helpContext = 0);
// True when "Oui" answers a Oui/Non question.
bool Confirmer(const QString& message);
// True when "oui" is chosen. Only an answer ends the question.
bool DemandeOuiNon(const QString& message, bool ouiPreselectionne, const QString& texteAide = QString());
bool ConfirmerOuiNon(const QString& message, bool ouiPreselectionne, const QString& texteAide = QString());
// Index of the text chosen, -1 when refused.
int ChoixParmiListe(const QString& message, const QStringList& choix, int preselection = -1);
// The error box, captioned "<program> - Erreur".
void AfficheMessageErreur(const QString& message);
// "<program file name> - Erreur"
QString LegendeErreurProgramme();

// The progress window of a long operation of core code, closed when the
// scope ends whatever happens.
//   ProgressionEnCours progression("Sauvegarde en cours ...", lignes.size());
//   for (...) { ...; progression.Position(n); }
class ProgressionEnCours {
public:
  // maximum 0: a waiting message without bar.
  explicit ProgressionEnCours(const QString& texte, int maximum = 0, bool annulable = false,
                              const QString& legende = QString());
  ~ProgressionEnCours();
  ProgressionEnCours(const ProgressionEnCours&) = delete;
  ProgressionEnCours& operator=(const ProgressionEnCours&) = delete;
  void Position(int position);
  bool Annulee() const;
};
