#pragma once
// Test support for the tests that drive the program's windows as a user
// does (the window sweep, the editors' round trip): one user who says
// "Oui", one guard that answers the modal windows as they show and opens a
// modal window for the test, and the typing of values in controls.
//
//   UtilisateurOui utilisateur;                    // questions: "Oui", else OK
//   ReponsesModales reponses{.Login = "admin", .Code = "CODE", .DossierFichiers = dossier};
//   GardeModale garde(reponses);                   // answers message boxes, code prompts, prints, files
//   garde.Autre = [&](QWidget* dialogue) { … };    // the other dialogs (closed when unset)
//   garde.OuvrirModale([&] { dialogue.exec(); }, [&](QWidget* m) { return m == &dialogue; },
//                      [&](QWidget* m) { …; });
//   Taper(champ, "12,34");                         // typed as a user types, or the list's entry chosen
#include "platform/base/user_interaction.h"
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

// A user who answers every question "Oui" (else OK, else its first button)
// and every choice with the one proposed (else the first); every message,
// question and choice kept in `Dits`, the questions also in `Questions`.
// Registered as the program's user interaction for its lifetime.
class UtilisateurOui : public IUserInteraction {
public:
  UtilisateurOui();
  ~UtilisateurOui() override;
  UtilisateurOui(const UtilisateurOui&) = delete;
  UtilisateurOui& operator=(const UtilisateurOui&) = delete;

  QStringList Dits;
  QStringList Questions;
  // Each line as met: "message : …", "question : …", "choix : …", "ligne refusée : …".
  std::function<void(const QString&)> Noter;

  void showMessage(const QString& text, const QString&, MessageKind, int) override;
  int ask(const QString& text, const QString&, int buttons, int) override;
  int choose(const QString& text, const QString&, const QStringList&, int current) override;
  void systemMessage(const QString& text, const QString&, MessageKind) override;
  int systemQuestion(const QString& text, const QString&, int buttons) override;
  ReconcileAction reconcile(const ReconcileRequest& request) override;
  void progressBegin(const QString&, const QString&, int, int, bool) override {}
  void progressStep(int, const QString&) override {}
  bool progressCancelled() override { return false; }
  void progressEnd() override {}

  // The answer of this user to a question with these buttons (MsgButton bits).
  static int Reponse(int buttons);

private:
  void dit(const QString& genre, const QString& texte, bool question);
  IUserInteraction* precedente_;
};

// How the modal windows a test meets are answered.
struct ReponsesModales {
  // Typed in the code prompts (TFormMotPasse: its login, when shown, and its code).
  QString Login;
  QString Code;
  // Where the print dialogs print (PDF files "impression-<n>.pdf") and the
  // file dialogs choose (a file "fichier", made empty for an opening, or the
  // folder itself).
  QString DossierFichiers;
  // Each window answered: "boîte : <text>", "code demandé", "impression", "fichier : <title>".
  std::function<void(const QString&)> Noter;
  // The program's own windows answered their own way (its message window):
  // each is asked in turn; true when it answered.
  std::vector<std::function<bool(QWidget*)>> Particuliers;

  // Answers `m` when it is a window of a kind known here (a message box:
  // "Oui", else OK; a code prompt; a print dialog; a file dialog; a
  // particular one). False when it is not.
  bool Repondre(QWidget* m);
  // The PDF files printed so far.
  int Impressions = 0;
};

// Closes a modal window as its frame's button does (a dialog rejected), and
// hides it when it refuses.
void FermerModale(QWidget* m);

// A guard that, while it lives, looks at the active modal window and popup
// menu every few milliseconds, from every event loop (a modal window's own
// included): a window `OuvrirModale` waits for is handed to its `agir`; a
// window the answers know is answered; any other is given to `Autre` (then
// closed when still shown), a popup menu to `Menu` (else closed).
class GardeModale {
public:
  explicit GardeModale(ReponsesModales& reponses);
  ~GardeModale();
  GardeModale(const GardeModale&) = delete;
  GardeModale& operator=(const GardeModale&) = delete;

  std::function<void(QWidget*)> Autre;
  std::function<void(QMenu*)> Menu;
  ReponsesModales& Reponses() { return reponses_; }

  // Runs `lancer` (which shows the modal window and returns once it closed)
  // and hands the first modal window `estCible` accepts to `agir`; the
  // windows on the way that are neither answered nor accepted are closed.
  // The window is closed after `agir` when still shown. True when it showed.
  bool OuvrirModale(const std::function<void()>& lancer, const std::function<bool(QWidget*)>& estCible,
                    const std::function<void(QWidget*)>& agir);
  // True while OuvrirModale waits for its window.
  bool Attend() const { return estCible_ != nullptr; }

private:
  void surveiller();
  void traiter(QWidget* m);

  ReponsesModales& reponses_;
  QTimer minuterie_;
  QList<QPointer<QWidget>> enTraitement_;
  const std::function<bool(QWidget*)>* estCible_ = nullptr;
  const std::function<void(QWidget*)>* agir_ = nullptr;
  bool vue_ = false;
};

// `o` is in the window `w` itself, not in a window within it.
bool DansFenetre(const QWidget* o, const QWidget* w);
// Shows the tab pages and the stacked pages that hold `w` in `fenetre`, as a
// user picks its tab.
void MontrerPage(QWidget* w, QWidget* fenetre);

// Types `texte` in an edit (a line, a text, a spin box), or chooses the
// entry of a list that reads it, as the user does (keys). "aujourd'hui" is
// the program's date. False when the control takes no such value.
bool Taper(QWidget* w, QString texte);
// A number as its figures to the ten-thousandth ("12,34 €" -> "123400"), or the text in «» when it is none.
QString NombreCanonique(QString texte);
// What an edit or a list shows, a number in the form above.
QString TexteMontre(QWidget* w);
