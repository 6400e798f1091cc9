#pragma once
// Test support: every window of the window-class registry opened in the
// running program (LancerProgramme's FenetreOuverte), and every control a
// user can work in it, as a user reaches it:
//   - every page of its tab widgets, stacked widgets and tool boxes, each
//     shown in turn (FenetreMontree is called on each);
//   - on each page, first what can be pressed as the window shows: its
//     enabled buttons, its actions (menu and pop-up entries), the entries of
//     the pop-up menus its widgets show on request, Delete, Enter and a
//     double click on the current row of its grids;
//   - then its fields filled: an empty edit, text box or spin box, and every
//     data-aware control bound to a field, typed with the value the window
//     accepts there (ValeursAccepteesParFenetre) or a plain value of its kind
//     (the round trip's), each check box ticked or unticked, each radio
//     button chosen, each list moved to another entry, each grid's last row
//     selected (all its rows where it selects several); and what can be
//     pressed pressed again with these values;
//   - its closing buttons last, the values still typed.
// Push buttons, boxes and choices are clicked as a user clicks them: their
// window made active, the mouse pressed and released on them. What the
// window showed and the sweep left is in its report: the pages never shown,
// the fields shown while it filled and never filled (and those its rules
// leave, with the rule), the windows opened and not swept.
// What the actions open is handled by the guard of the harness
// (platform/testing/harnais_fenetres.h) while the sweep lives:
//   - the questions of the user interaction, the message boxes and the
//     program's message window: "Oui" (else OK); the code prompts
//     (TFormMotPasse): the login and code given;
//   - the file choices (FileDialogs and Qt's file dialogs): a file of the
//     given folder, named as proposed;
//   - the print dialogs: a PDF file in that folder; a report preview: printed
//     that way, then closed;
//   - any other modal window (a dialog opened from a button, a grid key or a
//     pop-up entry, or from such a dialog), and any window an action opens
//     beside it: swept the same way, to ProfondeurMax windows deep, each
//     class once per window swept, then closed;
//   - pop-up menus nobody asked for: closed.
// Each window is bounded in time: past its delay every modal window is closed
// on sight and the window's remaining actions are left (`RapportFenetre`
// says so: a test fails on it). The observer is called after the opening and
// after each action, so that a test checks what it wants there (the tables
// unchanged, the captions whole, a record read back).
//
//   BalayageFenetres balayage(fenetre, options);
//   balayage.ApresAction = [&](const QString& chemin, const QString& action) { … };
//   for (const FenetreRegistre& w : FenetresRegistre()) balayage.Balayer(w);
#include "platform/testing/harnais_fenetres.h"
#include "program/fenetres_registre_test_support.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TFClientMain;

// What the sweep of one window did.
struct RapportFenetre {
  bool Ouverte = false;       // the window showed
  bool DelaiDepasse = false;  // its actions were left at its delay
  QString ErreurOuverture;    // what its opening raised
  QStringList Actions;        // each action triggered, as "window path: action"
  QStringList Journal;        // the messages, questions and windows met on the way
  int Pages = 0;              // the pages shown beyond the one each tab or stack showed first
  int Saisies = 0;            // the fields typed, boxes ticked, lists moved, rows selected
  int Lignes = 0;             // of those, the grid rows selected
  int Fenetres = 0;           // the dialogs and windows swept within it
  int Profondes = 0;          // of those, the ones opened from a window within (two deep or more)
  int Voisines = 0;           // of those, the windows an action showed beside its own (not modal)
  QStringList PagesLaissees;  // the enabled pages the sweep ended without showing
  // The fields, boxes, lists and grids of several rows the window and the
  // windows within showed while the sweep filled them ("path : field"):
  // those never filled, and those the sweep's rules leave as shown, each
  // with its rule ("path : field (rule)").
  QStringList ChampsLaisses;
  QStringList ChampsRegle;
  // The windows an action opened and the sweep closed unswept, past
  // ProfondeurMax ("path > class"), their class swept nowhere else.
  QStringList FenetresLaissees;
};

class BalayageFenetres {
public:
  struct Options {
    // Where the files chosen and printed go (an existing folder).
    QString DossierFichiers;
    // Typed in the code prompts (TFormMotPasse).
    QString Login;
    QString Code;
    // The time a window's actions may take, in ms on a quiet machine: a
    // budget against a hang, scaled by TestTimeFactor() (platform/testing/wait.h).
    int DelaiFenetreMs = 60000;
    // The classes given a longer delay (a window whose actions run another
    // program), in ms, scaled alike.
    QHash<QString, int> DelaisClasses;
    // Times a window closed by one of its actions is opened again for the rest.
    int ReouverturesMax = 8;
    // The windows swept within a window, at most this many deep.
    int ProfondeurMax = 5;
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
  // Each window or dialog when it shows, and again on each page shown.
  std::function<void(const QString& chemin, QWidget* w)> FenetreMontree;

  // Opens the window, works every control, closes it.
  RapportFenetre Balayer(const FenetreRegistre& fenetre);
  // The report of the window being swept (what was said so far), from the
  // observers; nullptr between windows.
  const RapportFenetre* RapportEnCours() const { return rapport_; }

private:
  struct Action;

  // The actions a user can take in `w` now, not yet in `faites`.
  // `phaseRemplir`: the window swept is in its second phase (its pages are shown again).
  std::vector<Action> actions(QWidget* w, const QSet<QString>& faites, bool phaseRemplir);
  void popups(QWidget* w, const QString& page, std::vector<Action>& liste);
  void visiter(QWidget* w, const QString& chemin, int profondeur, QSet<QString>& faites, bool& fermee);
  // A page of `w` offered, never shown and now out of sight: the pages around
  // its container are made current again. True when it is in sight.
  bool revelerPage(QWidget* w, const QString& chemin);
  bool executer(QWidget* w, const Action& a, const QString& chemin, int profondeur, QSet<QString>& faites);
  bool declencher(QWidget* w, const Action& a);
  bool saisir(QWidget* w, const Action& a);
  void dialogue(QWidget* m);
  void menu(QMenu* menu);
  void surveillerPopup(bool actif);
  void balayerAutour(const QList<QPointer<QWidget>>& avant, QWidget* garder, const QString& chemin, int profondeur);
  void fermerAutour(const QList<QPointer<QWidget>>& avant, QWidget* garder);
  bool delaiDepasse() const;
  // FenetreMontree on a window or page shown, once its layout is done.
  void montrer(const QString& chemin, QWidget* w);
  void noter(const QString& texte);
  // The fields `w` shows now that a user fills, each under its key, with the
  // sweep's rule when it leaves one as shown.
  void inventorier(QWidget* w, const QString& chemin);
  // A window met within and closed unswept.
  void laisserFenetre(const QString& chemin, const QString& classe, int profondeur);
  void apres(const QString& chemin, const QString& action);

  TFClientMain& fenetre_;
  Options options_;
  UtilisateurOui utilisateur_;
  ReponsesModales reponses_;
  GardeModale garde_;
  QElapsedTimer horloge_;
  int delai_ = 0;  // the window's delay
  RapportFenetre* rapport_ = nullptr;
  const FenetreRegistre* courante_ = nullptr;
  QSet<QString> dialoguesVus_;  // the windows swept within the window swept
  QString cheminCourant_;
  int profondeur_ = 0;
  // The pages of each window visit where fields were filled: its buttons are pressed again there.
  QSet<QString> pagesSaisies_;
  // The pages offered in the window swept and its windows ("path : page"), and whether each was shown.
  QHash<QString, bool> pagesOffertes_;
  QHash<QString, QPointer<QObject>> pagesCibles_;  // each page offered: its container
  QSet<QString> pagesRevelees_;                     // the pages offered shown again by revelerPage
  // The fields shown while the sweep filled ("path : kind name"): filled or
  // not, the rule that leaves it.
  struct ChampVu {
    bool atteint = false;
    QString regle;
    QString retire;  // its turn came when an earlier action had taken it away: how
  };
  QHash<QString, ChampVu> champsVus_;
  QHash<QString, QString> fenetresLaissees_;  // path -> class
  // The entries of each pop-up menu, listed once per page (and again once fields were filled).
  QHash<QString, QStringList> entreesListees_;
  // The pop-up requested by the action running: its entry to choose (empty:
  // list the entries and close it).
  bool popupAttendu_ = false;
  QString entreePopup_;
  QStringList entreesVues_;
  bool popupVu_ = false;
  QTimer minuteriePopup_;
};
