#pragma once
// Test support: every window of the window-class registry opened in the
// running program (LancerProgramme's FenetreOuverte), and every action a user
// can trigger in it: its enabled buttons, its actions (menu and pop-up
// entries), the entries of the pop-up menus its widgets show on request,
// Delete and Enter on the first row of its grids, and its closing. What the
// actions open is handled by a guard while the sweep lives:
//   - the questions of the user interaction and the message boxes: "Oui"
//     (else OK); the code prompts (TFormMotPasse): the login and code given;
//   - the file choices (FileDialogs and Qt's file dialogs): a file of the
//     given folder, named as proposed;
//   - the print dialogs: a PDF file in that folder; a report preview: printed
//     that way, then closed;
//   - any other modal window (a dialog opened from a button, a grid key or a
//     pop-up entry): its own actions triggered the same way (one level of
//     nesting below the window, each class once per window), then closed;
//   - pop-up menus nobody asked for, windows opened beside it: closed.
// Each window is bounded in time: past its delay every modal window is closed
// on sight and the window's remaining actions are left (`RapportFenetre`
// says so). The observer is called after the opening and after each action,
// so that a test checks what it wants there (the tables unchanged, the
// captions whole, a record read back).
//
//   BalayageFenetres balayage(fenetre, options);
//   balayage.ApresAction = [&](const QString& chemin, const QString& action) { … };
//   for (const FenetreRegistre& w : FenetresRegistre()) balayage.Balayer(w);
#include "app/window_classes.h"
#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QMenu;
class TFClientMain;

// One way to open a registered window: the menu command that opens it, with
// that command's values, or (a class no command opens) its factory alone.
struct FenetreRegistre {
  QString Classe;
  GenreFenetre Genre = GenreFenetre::Editeur;
  QString Handler;  // empty: no command
  QString Libelle;  // the caption the command gives
  QList<QPair<QByteArray, QVariant>> Valeurs;
  // "TClass" or "TClass [Name=value;…]".
  QString Nom() const;
};

// Every registered class, once per distinct set of values its commands give
// (the bank-file window for transfers and for debits); the classes no
// command opens, once. In class-name order. The registry is filled by the
// start-up: call it from the running program.
std::vector<FenetreRegistre> FenetresRegistre();

// What the sweep of one window did.
struct RapportFenetre {
  bool Ouverte = false;       // the window showed
  bool DelaiDepasse = false;  // its actions were left at its delay
  QStringList Actions;        // each action triggered, as "window path: action"
  QStringList Journal;        // the messages, questions and windows met on the way
};

class BalayageFenetres {
public:
  struct Options {
    // Where the files chosen and printed go (an existing folder).
    QString DossierFichiers;
    // Typed in the code prompts (TFormMotPasse).
    QString Login;
    QString Code;
    int DelaiFenetreMs = 30000;
    // Times a window closed by one of its actions is opened again for the rest.
    int ReouverturesMax = 4;
    // The actions left out (the window's path, the action's name): true to skip it.
    std::function<bool(const QString& chemin, const QString& action)> ActionLaissee;
  };

  BalayageFenetres(TFClientMain& fenetre, Options options);
  ~BalayageFenetres();
  BalayageFenetres(const BalayageFenetres&) = delete;
  BalayageFenetres& operator=(const BalayageFenetres&) = delete;

  // After the opening ("ouverture") and after each action; `chemin` is the
  // window ("TFoo") or the dialog within it ("TFoo > TBar").
  std::function<void(const QString& chemin, const QString& action)> ApresAction;
  // Each window or dialog when it shows, before its actions.
  std::function<void(const QString& chemin, QWidget* w)> FenetreMontree;

  // Opens the window, triggers its actions, closes it.
  RapportFenetre Balayer(const FenetreRegistre& fenetre);
  // The report of the window being swept (what was said so far), from the
  // observers; nullptr between windows.
  const RapportFenetre* RapportEnCours() const { return rapport_; }

private:
  struct Action;
  class Interaction;

  // The actions a user can trigger in `w` now, in the order they are tried
  // (the closing ones last).
  std::vector<Action> actions(QWidget* w);
  void visiter(QWidget* w, const QString& chemin, int profondeur, QSet<QString>& faites, bool& fermee);
  bool declencher(QWidget* w, const Action& a);
  void ouvrir(const FenetreRegistre& fenetre);
  void surveiller();
  void traiter(QWidget* m);
  void repondreBoite(QWidget* m);
  void fermerModal(QWidget* m);
  void fermerAutour(const QList<QPointer<QWidget>>& avant, QWidget* garder);
  bool delaiDepasse() const;
  void noter(const QString& texte);
  void apres(const QString& chemin, const QString& action);

  TFClientMain& fenetre_;
  Options options_;
  std::unique_ptr<Interaction> interaction_;
  QTimer garde_;
  QElapsedTimer horloge_;
  RapportFenetre* rapport_ = nullptr;
  // The window being swept, and its dialog's visit (run from the guard).
  const FenetreRegistre* courante_ = nullptr;
  QPointer<QWidget> cible_;
  bool cibleAttendue_ = false;
  bool cibleVue_ = false;
  QPointer<QWidget> creee_;  // made by the class's factory for this opening
  QSet<QString>* faitesCible_ = nullptr;
  bool cibleFermee_ = false;
  QSet<QString> dialoguesVus_;  // the nested dialogs visited in this window
  QList<QPointer<QWidget>> enTraitement_;
  QString cheminCourant_;
  int profondeur_ = 0;
  // The pop-up requested by the action running: its entry to choose (empty:
  // list the entries and close it).
  bool popupAttendu_ = false;
  QString entreePopup_;
  QStringList entreesVues_;
  bool popupVu_ = false;
};
