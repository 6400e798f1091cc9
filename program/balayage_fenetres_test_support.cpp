/*
 * Sweeps a window of the application as a user would: it opens the window, performs the actions it
 * finds there and fills a report. Balayer opens the window, several times if needed, and visiter
 * asks actions for what is left to do, then has executer perform it through declencher or saisir.
 * Non-modal windows an action opens are visited by balayerAutour; dialogs and menus arrive through
 * the hooks set in the constructor, and a dialog leads back into visiter. The current path and
 * depth are shared members, so they are set again after whatever may have nested.
 */
#include "program/balayage_fenetres_test_support.h"
#include "app/client_main.h"
#include "app/gestion_form.h"
#include "foundation/ui/file_dialogs.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/wait.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>
#include <algorithm>

namespace {

// Qt writes the keyboard mnemonic as an ampersand in the caption, so "&Fermer" becomes "Fermer".
// Runs of blanks are folded too. The menu entries listed and the entry looked for later both pass
// through here, which is what lets them be compared as plain text.
QString sansEsperluette(QString texte) { return texte.remove(QLatin1Char('&')).simplified(); }

// The controls Qt builds inside its own widgets (calendar, spin box, tab bar
// scrollers, a list's edit, a grid's headers...): not controls of the window.
bool interne(const QObject* o) {
  // Qt gives these prefixes to children it creates for itself, such as the line edit inside a spin
  // box.
  if (o->objectName().startsWith(QLatin1String("qt_")) || o->objectName().startsWith(QLatin1String("_q_"))) return true;
  // A grid's headers: the grid's own (their model is the grid's).
  if (qobject_cast<const QHeaderView*>(o)) return true;
  // The walk starts at the parent, so a combo box or a spin box is itself a control of the window,
  // while the line edit or list inside it is not.
  for (const QObject* p = o->parent(); p; p = p->parent())
    if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QScrollBar*>(p) || qobject_cast<const QLineEdit*>(p) || qobject_cast<const QMenu*>(p))
      return true;
  return false;
}

// Shown, enabled, in the window itself and not one of Qt's own parts.
bool utilisable(const QWidget* c, const QWidget* w) {
  return c->isVisible() && c->isEnabled() && DansFenetre(c, w) && !interne(c);
}

// The buttons that close their window: tried last.
bool fermeture(const QString& nom, const QString& texte) {
  // Searched anywhere in the name or caption and whatever the case, so a button named
  // "btnFermerTout" counts as closing. The expression is static to be built once.
  static const QRegularExpression motif(QStringLiteral("fermer|quitter|annuler|sortir|close|cancel|abandon"),
                                        QRegularExpression::CaseInsensitiveOption);
  return motif.match(nom).hasMatch() || motif.match(texte).hasMatch();
}

QString designation(const QObject* o) {
  // Unnamed controls of one class share the same designation; nomsStables and the numbering at the
  // end of actions tell them apart.
  return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

QList<QPointer<QWidget>> fenetresVisibles(TFClientMain& principale) {
  // Guarded pointers, because this snapshot is compared again after an action that may have
  // deleted some of these windows; an entry gone null then matches no live window. A window may be
  // listed twice, which does not matter since the list serves only to test membership.
  QList<QPointer<QWidget>> l;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) l << w;
  for (QWidget* w : principale.Gestion().Fenetres()) l << w;
  return l;
}

void cle(QEvent::Type type, QWidget* w, int touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
  // Delivered directly to the widget and handled before sendEvent returns, wherever the focus is.
  // The handler may delete the widget, so a caller that goes on using it must hold a guarded
  // pointer.
  QKeyEvent e(type, touche, modificateurs);
  QApplication::sendEvent(w, &e);
}

// The page containers of the window a user switches: tab widgets, stacked
// widgets of their own (not a tab widget's), tool boxes.
struct Pages {
  QWidget* conteneur;
  int nombre;
  int courante;
  // Both functions capture the raw container pointer and take an index from 0 to nombre - 1. A
  // Pages value is therefore for immediate use: after anything that may delete widgets, ask
  // pagesDe again.
  std::function<bool(int)> accessible;
  std::function<void(int)> montrer;
};

QList<Pages> pagesDe(QWidget* w) {
  QList<Pages> l;
  // Containers out of sight are skipped, so tabs nested in another page appear in the list only
  // once that page is shown. Parents come before their descendants, an order the page loop in
  // actions relies on.
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisible() || !DansFenetre(c, w) || interne(c)) continue;
    if (auto* t = qobject_cast<QTabWidget*>(c)) {
      l << Pages{t, t->count(), t->currentIndex(),
                 [t](int i) { return t->isTabEnabled(i) && t->isTabVisible(i) && t->isEnabled(); },
                 [t](int i) { t->tabBar()->setCurrentIndex(i); }};
    } else if (auto* s = qobject_cast<QStackedWidget*>(c); s && !qobject_cast<QTabWidget*>(s->parentWidget())) {
      l << Pages{s, s->count(), s->currentIndex(), [](int) { return true; }, [s](int i) { s->setCurrentIndex(i); }};
    } else if (auto* b = qobject_cast<QToolBox*>(c)) {
      l << Pages{b, b->count(), b->currentIndex(), [b](int i) { return b->isItemEnabled(i) && b->isEnabled(); },
                 [b](int i) { b->setCurrentIndex(i); }};
    }
  }
  return l;
}

// Which page each container of the window shows.
QString pageCourante(QWidget* w) {
  // Gives for instance "onglets:1,pile:0". The text identifies the state of the window's pages in
  // the keys of pagesSaisies_ and of the menu listings, so it changes as soon as a nested
  // container comes into view.
  QStringList l;
  for (const Pages& p : pagesDe(w)) l << designation(p.conteneur) + QLatin1Char(':') + QString::number(p.courante);
  return l.join(QLatin1Char(','));
}

// On a page of a tab widget, a stacked widget or a tool box of the window:
// shown with its page only.
bool surUnePage(QWidget* c, const QWidget* w) {
  // Climbs from the control, taking each ancestor in turn as a possible page. A tab widget or tool
  // box is looked for among all the ancestors above it, since Qt puts widgets of its own between
  // such a container and its pages. A stacked widget with a single page does not count: that page
  // has nothing to alternate with.
  for (QWidget* p = c; p && p != w; p = p->parentWidget()) {
    QWidget* parent = p->parentWidget();
    if (auto* s = qobject_cast<QStackedWidget*>(parent); s && s->count() > 1 && !interne(s)) return true;
    for (QWidget* h = parent; h && h != w; h = h->parentWidget())
      if (auto* t = qobject_cast<QTabWidget*>(h); t && t->indexOf(p) >= 0) return true;
      else if (auto* b = qobject_cast<QToolBox*>(h); b && b->indexOf(p) >= 0) return true;
  }
  return false;
}

// Covers QDateEdit and QTimeEdit as well, which derive from QDateTimeEdit. These are spin boxes to
// Qt, so the test keeps them from being filled with a number.
bool estDate(QWidget* c) { return qobject_cast<QDateTimeEdit*>(c) != nullptr; }

// A field's key among the fields shown: "path : kind name".
QString cleChamp(const QString& chemin, const QString& genre, const QString& nom) {
  return chemin + QStringLiteral(" : ") + genre + QLatin1Char(' ') + nom;
}

// Each control of the window under its name, numbered among the window's
// controls of that name, shown or not ("Tri1", "Tri1@1"): the same in each
// tour whatever shows, is checked or is enabled there.
QHash<const QWidget*, QString> nomsStables(QWidget* w) {
  QHash<const QWidget*, QString> noms;
  QHash<QString, int> rangs;
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!DansFenetre(c, w) || interne(c)) continue;
    const QString nom = designation(c);
    const int rang = rangs[nom]++;
    noms.insert(c, rang ? nom + QLatin1Char('@') + QString::number(rang) : nom);
  }
  return noms;
}

// Clicked as a user clicks: its window made active, then the mouse pressed
// and released on it (a push button, a box or a choice takes the focus on
// the press, as the mouse gives it); another button (a tool button and its
// menu) clicked.
void cliquer(QAbstractButton* b) {
  if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b)) {
    b->click();
    return;
  }
  // The result of the wait is ignored: if the window does not become active in the time given, the
  // click is made all the same.
  if (QWidget* haut = b->window(); QApplication::activeWindow() != haut) {
    haut->activateWindow();
    (void)QTest::qWaitForWindowActive(haut, TestBudget(2000));
  }
  QPoint point = b->rect().center();
  if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
    // On the box itself: its caption may not fill the control's width.
    QStyleOptionButton o;
    // The style works out the indicator's place from the rectangle and direction held in the
    // option, so the option has to be filled from the control first. The result is in the
    // control's own coordinates, as the mouse calls expect.
    o.initFrom(b);
    const auto element = qobject_cast<QCheckBox*>(b) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
    point = b->style()->subElementRect(element, &o, b).center();
  }
  // The press moves the focus and may run handlers, such as the one of the field just left, that
  // destroy the button; the release is then skipped.
  QPointer<QAbstractButton> pb = b;
  QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, point);
  if (pb) QTest::mouseRelease(pb, Qt::LeftButton, Qt::NoModifier, point);
}

}  // namespace

// One step the sweep can take in a window, built by actions and performed by executer. The kind
// decides which of the other members count: touche for a grid key, index for a page, entree for a
// menu entry or a value. The key says whether the step was already done, while the name is what
// the report and the journal show.
struct BalayageFenetres::Action {
  enum Genre { Bouton, ActionQt, Popup, Grille, DoubleClic, Page, Saisie, Case, Liste, Selection };
  Genre genre = Bouton;
  QString cle;  // the same in each opening of the window
  QString nom;
  // Becomes null when the control is destroyed between the listing and its turn; declencher then
  // does nothing and returns false.
  QPointer<QObject> objet;
  int touche = 0;
  int index = 0;   // the page
  // Also holds the text to type into a field, or the entry to choose in a list; null for a list
  // means moving to a neighbouring entry.
  QString entree;  // the pop-up's entry
  QString champ;   // a field's key among the fields shown (champsVus_)
  bool derniere = false;  // a closing one
  bool dansPage = false;  // on a page of a tab widget, stacked widget or tool box
  bool repetee = false;   // pressed again once fields were filled
  bool Remplit() const { return genre == Saisie || genre == Case || genre == Liste || genre == Selection; }
};

// The answers, the guard, the message responder and the file chooser receive lambdas that capture
// this, so the object must stay at the same address while they can be called.
BalayageFenetres::BalayageFenetres(TFClientMain& fenetre, Options options)
    : fenetre_(fenetre), options_(std::move(options)), garde_(reponses_) {
  reponses_.Login = options_.Login;
  reponses_.Code = options_.Code;
  reponses_.DossierFichiers = options_.DossierFichiers;
  reponses_.Noter = [this](const QString& t) { noter(t); };
  reponses_.Particuliers.push_back(RepondreFenetreMessage(&utilisateur_));
  utilisateur_.Noter = [this](const QString& t) { noter(t); };
  garde_.Autre = [this](QWidget* m) { dialogue(m); };
  garde_.Menu = [this](QMenu* m) { menu(m); };
  // The chooser is set through a static call and so shared by the process; the destructor removes
  // it, since its lambda captures this. It answers a file request without showing a dialog.
  FileDialogs::setChooser([this](QWidget*, const FileDialogs::Request& r) {
    noter(QStringLiteral("fichier : ") + r.caption);
    if (r.kind == FileDialogs::Request::Folder) return options_.DossierFichiers;
    // Keeps the proposed file name but moves it into the test folder. A proposal "etat" with the
    // default suffix "pdf" gives "etat.pdf" there, an empty proposal gives "fichier.pdf", and a
    // name that already has a suffix keeps it.
    QString nom = QFileInfo(r.proposed).fileName();
    if (nom.isEmpty()) nom = QStringLiteral("fichier");
    if (!r.defaultSuffix.isEmpty() && QFileInfo(nom).suffix().isEmpty()) nom += QLatin1Char('.') + r.defaultSuffix;
    return QDir(options_.DossierFichiers).filePath(nom);
  });
}

BalayageFenetres::~BalayageFenetres() { FileDialogs::setChooser(nullptr); }

// Writes nothing outside Balayer, when rapport_ is null, so the hooks may call it at any time.
void BalayageFenetres::noter(const QString& texte) {
  if (rapport_) rapport_->Journal << (cheminCourant_.isEmpty() ? texte : cheminCourant_ + QStringLiteral(" : ") + texte);
}

// One clock covers the whole sweep of a registered window, its reopenings and the windows within
// it included. Before the first sweep the clock is not valid and the answer is false.
bool BalayageFenetres::delaiDepasse() const { return horloge_.isValid() && horloge_.elapsed() > delai_; }

void BalayageFenetres::montrer(const QString& chemin, QWidget* w) {
  if (!FenetreMontree) return;
  // As the user sees it: the layouts a page or a window just shown asked
  // for (a control grown to its caption's font) done first.
  QPointer<QWidget> pw = w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (pw) FenetreMontree(chemin, pw);
}

void BalayageFenetres::laisserFenetre(const QString& chemin, const QString& classe, int profondeur) {
  // Another of a class swept is reached; past the delay the report says so.
  if (rapport_ && profondeur >= options_.ProfondeurMax && !delaiDepasse()) fenetresLaissees_.insert(chemin, classe);
}

// Records the fields the window shows so that Balayer can tell which were never filled. It runs
// again on each tour of a filling phase, so fields that appear later are added, and an entry stays
// when its control disappears. A rule explains why a field is left alone.
void BalayageFenetres::inventorier(QWidget* w, const QString& chemin) {
  const QString classe = courante_ ? courante_->Classe : QString();
  const QHash<const QWidget*, QString> noms = nomsStables(w);
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!utilisable(c, w)) continue;
    QString genre, regle;
    auto* ligne = qobject_cast<QLineEdit*>(c);
    auto* texte = qobject_cast<QTextEdit*>(c);
    auto* plat = qobject_cast<QPlainTextEdit*>(c);
    auto* nombre = qobject_cast<QAbstractSpinBox*>(c);
    if (ligne || texte || plat || nombre) {
      if ((ligne && ligne->isReadOnly()) || (texte && texte->isReadOnly()) || (plat && plat->isReadOnly()) ||
          (nombre && nombre->isReadOnly()))
        continue;
      genre = QStringLiteral("champ");
      // A field is free when no accepted value is declared for it and it is bound to no data
      // field. The cases below match those where actions passes over a control; the two must
      // change together, or a field left on purpose would be reported as forgotten.
      const bool libre = ValeurAcceptee(classe, c->objectName()).isNull() && !ChampDe(c);
      if (estDate(c)) {
        regle = QStringLiteral("a date: left at the one shown");
      } else if (libre && ligne && !ligne->text().trimmed().isEmpty()) {
        regle = QStringLiteral("holds a value of its own, bound to no field");
      } else if (libre && ligne && !ligne->inputMask().isEmpty() && TexteMasque(ligne->inputMask(), nullptr).isEmpty()) {
        regle = QStringLiteral("its mask takes no plain value");
      } else if (libre && nombre) {
        auto* entier = qobject_cast<QSpinBox*>(c);
        auto* reel = qobject_cast<QDoubleSpinBox*>(c);
        if (!(entier && entier->value() == entier->minimum()) && !(reel && reel->value() == reel->minimum()))
          regle = QStringLiteral("holds a number of its own, bound to no field");
      } else if (libre && (texte || plat) && !TexteMontre(c).isEmpty()) {
        regle = QStringLiteral("holds a text of its own, bound to no field");
      }
    } else if (auto* liste = qobject_cast<QComboBox*>(c)) {
      // With fewer than two entries there is no other one to choose.
      if (liste->count() < 2) continue;
      genre = QStringLiteral("liste");
    } else if (qobject_cast<QCheckBox*>(c)) {
      genre = QStringLiteral("case");
    } else if (auto* r = qobject_cast<QRadioButton*>(c)) {
      genre = QStringLiteral("choix");
      if (r->isChecked()) regle = QStringLiteral("the choice shown");
    } else if (auto* g = qobject_cast<QGroupBox*>(c); g && g->isCheckable()) {
      genre = QStringLiteral("cadre");
    } else if (auto* v = qobject_cast<QAbstractItemView*>(c)) {
      // One row: the one chosen as the grid shows.
      if (!v->model() || v->model()->rowCount() < 2) continue;
      genre = QStringLiteral("grille");
    } else {
      continue;
    }
    // The first meeting creates the entry. Until the field is filled its rule follows what the
    // window shows now, so a rule is cleared when its reason is gone; once filled, the entry is
    // left as it is.
    ChampVu& vu = champsVus_[cleChamp(chemin, genre, noms.value(c, designation(c)))];
    if (!vu.atteint) vu.regle = regle;
  }
}

void BalayageFenetres::apres(const QString& chemin, const QString& action) {
  if (ApresAction) ApresAction(chemin, action);
}

// Runs the whole sweep of one registered window and returns its report. The per-window sets are
// emptied first, so nothing learnt from the previous window, such as the dialog classes already
// seen, carries over.
RapportFenetre BalayageFenetres::Balayer(const FenetreRegistre& fenetre) {
  RapportFenetre rapport;
  rapport_ = &rapport;
  courante_ = &fenetre;
  horloge_.restart();
  delai_ = TestBudget(options_.DelaisClasses.value(fenetre.Classe, options_.DelaiFenetreMs));
  dialoguesVus_.clear();
  pagesSaisies_.clear();
  pagesOffertes_.clear();
  pagesCibles_.clear();
  pagesRevelees_.clear();
  entreesListees_.clear();
  champsVus_.clear();
  fenetresLaissees_.clear();
  QSet<QString> faites;
  const QString racine = fenetre.Nom();
  cheminCourant_ = racine;
  profondeur_ = 0;
  // An action may close the window before the others had their turn, so it is opened again, up to
  // ReouverturesMax more times. The set faites lives outside the loop: each opening goes on with
  // what is left. The loop ends when the window was not seen, or when the visit finished with it
  // still open, which means nothing was left to do.
  for (int ouverture = 0; ouverture <= options_.ReouverturesMax && !delaiDepasse(); ++ouverture) {
    const QList<QPointer<QWidget>> avant = fenetresVisibles(fenetre_);
    bool fermee = false;
    QString erreur;
    const bool vue = OuvrirFenetreRegistre(
        fenetre_, garde_, fenetre,
        [&](QWidget* w) {
          // The opening is announced and shown to the hook once, though the window may be opened
          // several times.
          const bool premiere = !rapport.Ouverte;
          rapport.Ouverte = true;
          if (premiere) {
            apres(racine, QStringLiteral("ouverture"));
            montrer(racine, w);
          }
          cheminCourant_ = racine;
          profondeur_ = 0;
          visiter(w, racine, 0, faites, fermee);
        },
        &erreur);
    cheminCourant_ = racine;
    profondeur_ = 0;
    if (!erreur.isEmpty()) {
      noter(QStringLiteral("erreur à l'ouverture : ") + erreur);
      if (rapport.ErreurOuverture.isEmpty()) rapport.ErreurOuverture = erreur;
    }
    // Nothing came up on the first attempt, so the callback above did not announce the opening; it
    // is announced here.
    if (ouverture == 0 && !rapport.Ouverte) apres(racine, QStringLiteral("ouverture"));
    // The word serves as a flag in faites so that the closing is announced once. It cannot clash
    // with an action's key, which begins with a kind and a space.
    if (rapport.Ouverte && !faites.contains(QStringLiteral("fermeture"))) {
      faites << QStringLiteral("fermeture");
      apres(racine, QStringLiteral("fermeture"));
    }
    // Closes what the visit left open, so that the snapshot taken at the next opening does not
    // take those windows for old ones.
    fermerAutour(avant, nullptr);
    if (!vue || !fermee) break;
  }
  if (delaiDepasse()) rapport.DelaiDepasse = true;
  // An entry still false was offered as a page but never shown.
  for (auto i = pagesOffertes_.cbegin(); i != pagesOffertes_.cend(); ++i)
    if (!i.value()) rapport.PagesLaissees << i.key();
  rapport.PagesLaissees.sort();
  for (auto i = champsVus_.cbegin(); i != champsVus_.cend(); ++i) {
    if (i.value().atteint) continue;
    // The reason met when the field's turn came is more precise than the rule seen while listing,
    // so it goes first. A field with neither is one the sweep missed, and goes to ChampsLaisses.
    const QString regle = i.value().retire.isEmpty() ? i.value().regle : i.value().retire;
    if (regle.isEmpty()) rapport.ChampsLaisses << i.key();
    else rapport.ChampsRegle << i.key() + QStringLiteral(" (") + regle + QLatin1Char(')');
  }
  rapport.ChampsLaisses.sort();
  rapport.ChampsRegle.sort();
  // A window closed for its depth is dropped from the list if another of its class was visited
  // elsewhere in the sweep.
  for (auto i = fenetresLaissees_.cbegin(); i != fenetresLaissees_.cend(); ++i)
    if (!dialoguesVus_.contains(i.value())) rapport.FenetresLaissees << i.key();
  rapport.FenetresLaissees.sort();
  courante_ = nullptr;
  // The member points to the local report, so it must be cleared before returning; noter and
  // dialogue test it.
  rapport_ = nullptr;
  cheminCourant_.clear();
  return rapport;
}

// A custom context menu is typically built when asked for, so its entries can be known only by
// opening it. Each is opened once to read them, and every entry becomes an action that opens the
// menu again to choose it.
void BalayageFenetres::popups(QWidget* w, const QString& page, std::vector<Action>& liste) {
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c->contextMenuPolicy() != Qt::CustomContextMenu || !utilisable(c, w)) continue;
    const QString nom = designation(c);
    // Listed once per page, and again once fields were filled there: an entry may be new.
    const QString listage = cheminCourant_ + QStringLiteral(" : ") + nom + QLatin1Char('@') + page +
                            (pagesSaisies_.contains(cheminCourant_ + QLatin1Char('@') + page) ? QStringLiteral("+") : QString());
    // The listing is kept under the path, the control and the page, so later tours reuse it
    // instead of opening the menu each time. An empty listing is kept too. The "+" added once the
    // page was filled makes a new key, hence a second look.
    if (!entreesListees_.contains(listage)) {
      popupAttendu_ = true;
      entreePopup_.clear();
      entreesVues_.clear();
      popupVu_ = false;
      // If the handler runs the menu with exec(), the signal below does not return until the menu
      // closes. The timer started here lets menu() read and close it from inside that loop; with
      // entreePopup_ empty, nothing is chosen.
      surveillerPopup(true);
      try {
        emit c->customContextMenuRequested(QPoint(4, 4));
      } catch (const std::exception& e) {
        noter(QStringLiteral("erreur du menu : ") + MessageException(e));
      }
      surveillerPopup(false);
      // A menu shown with popup() returns at once and may still be open here, not yet seen by the
      // timer; it is read and closed directly.
      if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* q : m->actions())
          if (!q->isSeparator() && q->isEnabled() && q->isVisible() && !q->menu()) entreesVues_ << sansEsperluette(q->text());
        m->close();
      }
      popupAttendu_ = false;
      entreesListees_.insert(listage, entreesVues_);
    }
    for (const QString& entree : entreesListees_.value(listage)) {
      if (entree.isEmpty()) continue;
      Action a;
      a.genre = Action::Popup;
      a.cle = QStringLiteral("menu ") + nom + QStringLiteral(" : ") + entree;
      a.nom = QStringLiteral("menu de ") + nom + QStringLiteral(" « ") + entree + QStringLiteral(" »");
      a.objet = c;
      a.entree = entree;
      liste.push_back(std::move(a));
    }
  }
}

// Lists what can still be done in the window as it shows now, in the order pressed things, grids,
// fields, repeated presses, pages. The whole list is built and numbered before the steps already
// in faites are dropped, so the list must be asked for again after the window changes.
std::vector<BalayageFenetres::Action> BalayageFenetres::actions(QWidget* w, const QSet<QString>& faites,
                                                                bool phaseRemplir) {
  std::vector<Action> tout;
  const QString page = pageCourante(w);
  const QString classe = courante_ ? courante_->Classe : QString();
  // What can be pressed.
  QSet<QAction*> actionsBoutons;
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
    if (!utilisable(b, w)) continue;
    if (auto* t = qobject_cast<QToolButton*>(b); t && t->defaultAction()) {
      actionsBoutons << t->defaultAction();
      continue;
    }
    const QString texte = sansEsperluette(b->text());
    const QString nom = b->objectName().isEmpty() ? texte : b->objectName();
    // A button with no name, caption or tool tip has nothing to build a key from and is left out.
    if (nom.isEmpty() && b->toolTip().isEmpty()) continue;
    Action a;
    a.genre = Action::Bouton;
    // The key prefers the object name because a caption may change while the window is in use. A
    // button bOk with the caption "&Valider" has the key "bouton bOk" and the name "bouton bOk «
    // Valider »".
    a.cle = QStringLiteral("bouton ") + (nom.isEmpty() ? b->toolTip() : nom);
    a.nom = QStringLiteral("bouton ") + (nom.isEmpty() ? b->toolTip() : nom) +
            (texte.isEmpty() || texte == nom ? QString() : QStringLiteral(" « ") + texte + QStringLiteral(" »"));
    a.objet = b;
    a.derniere = fermeture(b->objectName(), texte);
    tout.push_back(std::move(a));
  }
  QList<QAction*> qactions = w->findChildren<QAction*>();
  // Actions attached to a control for its context menu may belong to an object outside the window,
  // where findChildren does not reach; they are added here unless already found.
  for (QWidget* c : w->findChildren<QWidget*>())
    if (c->contextMenuPolicy() == Qt::ActionsContextMenu && c->isVisible() && DansFenetre(c, w))
      for (QAction* a : c->actions())
        if (!qactions.contains(a)) qactions << a;
  for (QAction* q : qactions) {
    // An action that opens a submenu does nothing by itself, and a widget action hosts a control
    // rather than an entry to trigger.
    if (q->isSeparator() || !q->isEnabled() || !q->isVisible() || q->menu() || qobject_cast<QWidgetAction*>(q)) continue;
    if (interne(q)) continue;
    const QString texte = sansEsperluette(q->text());
    if (texte.isEmpty()) continue;
    Action a;
    a.genre = Action::ActionQt;
    a.cle = QStringLiteral("action ") + (q->objectName().isEmpty() ? texte : q->objectName());
    a.nom = QStringLiteral("entrée « ") + texte + QStringLiteral(" »");
    a.objet = q;
    a.derniere = fermeture(q->objectName(), texte);
    tout.push_back(std::move(a));
  }
  popups(w, page, tout);
  // Only grids with at least one row: the keys and the double click act on a current row.
  QList<QAbstractItemView*> grilles;
  for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
    if (utilisable(v, w) && v->model() && v->model()->rowCount() > 0) grilles << v;
  for (QAbstractItemView* v : grilles) {
    const QString nom = designation(v);
    for (const auto& [touche, texte] : {std::pair{int(Qt::Key_Delete), QStringLiteral("Suppr")},
                                        std::pair{int(Qt::Key_Return), QStringLiteral("Entrée")}}) {
      Action a;
      a.genre = Action::Grille;
      a.cle = QStringLiteral("grille ") + nom + QStringLiteral(" : ") + texte;
      a.nom = QStringLiteral("grille ") + nom + QStringLiteral(" : touche ") + texte;
      a.objet = v;
      a.touche = touche;
      tout.push_back(std::move(a));
    }
    Action a;
    a.genre = Action::DoubleClic;
    a.cle = QStringLiteral("grille ") + nom + QStringLiteral(" : double clic");
    a.nom = QStringLiteral("grille ") + nom + QStringLiteral(" : double clic");
    a.objet = v;
    tout.push_back(std::move(a));
  }
  // The fields filled.
  const QString cleSaisie = cheminCourant_ + QLatin1Char('@') + page;
  // Counts the fields given a value in this listing, so that TexteSaisi receives a different
  // number for each.
  int rang = 0;
  const QHash<const QWidget*, QString> noms = nomsStables(w);
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!utilisable(c, w)) continue;
    const QString nom = designation(c);
    // The key: the same control's in each tour, whatever others show.
    const QString cleNom = noms.value(c, nom);
    Action a;
    a.objet = c;
    if (qobject_cast<QLineEdit*>(c) || qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QTextEdit*>(c) ||
        (qobject_cast<QAbstractSpinBox*>(c) && !estDate(c))) {
      const bool lectureSeule = (qobject_cast<QLineEdit*>(c) && qobject_cast<QLineEdit*>(c)->isReadOnly()) ||
                                (qobject_cast<QPlainTextEdit*>(c) && qobject_cast<QPlainTextEdit*>(c)->isReadOnly()) ||
                                (qobject_cast<QTextEdit*>(c) && qobject_cast<QTextEdit*>(c)->isReadOnly()) ||
                                (qobject_cast<QAbstractSpinBox*>(c) && qobject_cast<QAbstractSpinBox*>(c)->isReadOnly());
      if (lectureSeule) continue;
      // A value declared for the control comes first, then one suited to the bound data field,
      // then a plain one for a free control. The test is on null, not on empty: a declared empty
      // value is typed as it is.
      QString valeur = ValeurAcceptee(classe, c->objectName());
      if (valeur.isNull()) {
        if (Field* f = ChampDe(c)) {
          if (qobject_cast<QLineEdit*>(c) && !qobject_cast<QLineEdit*>(c)->inputMask().isEmpty())
            valeur = TexteMasque(qobject_cast<QLineEdit*>(c)->inputMask(), f);
          else if (qobject_cast<QLineEdit*>(c))
            valeur = TexteSaisi(*f, rang);
          else
            valeur = QStringLiteral("Note balayage");
        } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
          // A free field that already holds something is left alone, and so is one whose mask
          // gives no plain value.
          if (!e->text().trimmed().isEmpty()) continue;
          valeur = e->inputMask().isEmpty() ? QStringLiteral("42") : TexteMasque(e->inputMask(), nullptr);
          if (valeur.isEmpty()) continue;
        } else if (qobject_cast<QAbstractSpinBox*>(c)) {
          // A number left at its least: one a user types.
          auto* entier = qobject_cast<QSpinBox*>(c);
          auto* reel = qobject_cast<QDoubleSpinBox*>(c);
          if (!(entier && entier->value() == entier->minimum()) && !(reel && reel->value() == reel->minimum())) continue;
          valeur = QStringLiteral("42");
        } else if (TexteMontre(c).isEmpty()) {
          valeur = QStringLiteral("42");
        } else {
          continue;
        }
      }
      ++rang;
      a.genre = Action::Saisie;
      a.cle = QStringLiteral("saisie ") + cleNom;
      a.champ = cleChamp(cheminCourant_, QStringLiteral("champ"), cleNom);
      a.nom = QStringLiteral("champ ") + nom + QStringLiteral(" : « ") + valeur + QStringLiteral(" »");
      a.entree = valeur;
    } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
      if (cb->count() < 2) continue;
      a.genre = Action::Liste;
      a.entree = ValeurAcceptee(classe, c->objectName());
      a.cle = QStringLiteral("liste ") + cleNom;
      a.champ = cleChamp(cheminCourant_, QStringLiteral("liste"), cleNom);
      a.nom = QStringLiteral("liste ") + nom + QStringLiteral(" : ") +
              (a.entree.isNull() ? QStringLiteral("une autre entrée") : QStringLiteral("« ") + a.entree + QStringLiteral(" »"));
    } else if (auto* k = qobject_cast<QCheckBox*>(c)) {
      a.genre = Action::Case;
      a.cle = QStringLiteral("case ") + cleNom;
      a.champ = cleChamp(cheminCourant_, QStringLiteral("case"), cleNom);
      a.nom = QStringLiteral("case ") + nom + (k->isChecked() ? QStringLiteral(" décochée") : QStringLiteral(" cochée"));
    } else if (auto* r = qobject_cast<QRadioButton*>(c)) {
      // Clicking a choice already made changes nothing, so only the unchecked ones are offered.
      if (r->isChecked()) continue;
      a.genre = Action::Case;
      a.cle = QStringLiteral("choix ") + cleNom;
      a.champ = cleChamp(cheminCourant_, QStringLiteral("choix"), cleNom);
      a.nom = QStringLiteral("choix ") + nom + (r->text().isEmpty() ? QString() : QStringLiteral(" « ") + sansEsperluette(r->text()) + QStringLiteral(" »"));
    } else if (auto* g = qobject_cast<QGroupBox*>(c); g && g->isCheckable()) {
      a.genre = Action::Case;
      a.cle = QStringLiteral("cadre ") + cleNom;
      a.champ = cleChamp(cheminCourant_, QStringLiteral("cadre"), cleNom);
      a.nom = QStringLiteral("cadre ") + nom + (g->isChecked() ? QStringLiteral(" décoché") : QStringLiteral(" coché"));
    } else if (auto* v = qobject_cast<QAbstractItemView*>(c)) {
      // With a single row the selection cannot move, so nothing is offered.
      if (!grilles.contains(v) || v->model()->rowCount() < 2) continue;
      const bool plusieurs = v->selectionMode() == QAbstractItemView::MultiSelection ||
                             v->selectionMode() == QAbstractItemView::ExtendedSelection;
      a.genre = Action::Selection;
      a.cle = QStringLiteral("sélection ") + cleNom;
      a.champ = cleChamp(cheminCourant_, QStringLiteral("grille"), cleNom);
      a.nom = QStringLiteral("grille ") + nom + (plusieurs ? QStringLiteral(" : toutes les lignes choisies")
                                                           : QStringLiteral(" : la dernière ligne choisie"));
    } else {
      continue;
    }
    tout.push_back(std::move(a));
  }
  // The same name twice: numbered in the order met, the same in each opening.
  QHash<QString, int> rangs;
  for (Action& a : tout) {
    // Numbers run over the full list, before finished steps are removed. Of two "bouton Ok" the
    // second is "bouton Ok#1"; were the first dropped beforehand, the second would take its key
    // and be thought done.
    const int r = rangs[a.cle]++;
    if (r) a.cle += QStringLiteral("#") + QString::number(r);
  }
  // What can be pressed, pressed again once fields were filled (the window
  // swept, not the windows within it, which are filled first): on a page,
  // once that page was filled; beside the pages, once any was.
  if (phaseRemplir && pagesSaisies_.contains(cheminCourant_)) {
    // The size is taken before the loop because the loop appends to the same vector. The copy b is
    // made before push_back, which may move the elements and leave the reference a dangling; a
    // must not be used after it.
    const size_t n = tout.size();
    for (size_t i = 0; i < n; ++i) {
      const Action& a = tout[i];
      if (a.derniere || (a.genre != Action::Bouton && a.genre != Action::ActionQt && a.genre != Action::Popup)) continue;
      // Null for a QAction, which then counts as lying beside the pages. A widget on a page is
      // repeated once for each filled page state, since that state is part of its new key.
      auto* c = qobject_cast<QWidget*>(a.objet.data());
      const bool dansPage = c && surUnePage(c, w);
      if (dansPage && !pagesSaisies_.contains(cleSaisie)) continue;
      Action b = a;
      b.cle += QStringLiteral(" après saisie") + (dansPage ? QStringLiteral("@") + page : QString());
      b.nom += QStringLiteral(" (après saisie)");
      b.repetee = true;
      tout.push_back(std::move(b));
    }
  }
  // The other pages, the innermost first; shown once for what is pressed,
  // once more for what is filled.
  const QList<Pages> conteneurs = pagesDe(w);
  // Walked backwards because nested containers come after the ones around them. Turning the inner
  // pages first avoids leaving an outer page while some of its inner ones are still unseen.
  for (qsizetype k = conteneurs.size() - 1; k >= 0; --k) {
    const Pages& p = conteneurs[k];
    const QString nom = designation(p.conteneur);
    for (int i = 0; i < p.nombre; ++i) {
      if (!p.accessible(i)) continue;
      QString titre;
      if (auto* t = qobject_cast<QTabWidget*>(p.conteneur)) titre = sansEsperluette(t->tabText(i));
      else if (auto* b = qobject_cast<QToolBox*>(p.conteneur)) titre = sansEsperluette(b->itemText(i));
      Action a;
      a.genre = Action::Page;
      // The suffix gives the filling phase its own key, so a page already turned to for pressing
      // is turned to again for filling. The name has no suffix, so both visits count for the same
      // page in pagesOffertes_.
      a.cle = QStringLiteral("page ") + nom + QLatin1Char(':') + QString::number(i) +
              (phaseRemplir ? QStringLiteral(" (saisie)") : QString());
      a.nom = QStringLiteral("page ") + nom + QLatin1Char(' ') + QString::number(i + 1) +
              (titre.isEmpty() ? QString() : QStringLiteral(" « ") + titre + QStringLiteral(" »"));
      a.objet = p.conteneur;
      a.index = i;
      // The page shown is where the sweep stands.
      if (i == p.courante) {
        // Writes into the caller's set although the parameter is const; the set visiter passes is
        // not itself const, which makes this valid. Without the mark, the page now in view would
        // be offered again as soon as another one is shown.
        const_cast<QSet<QString>&>(faites) << a.cle;
        pagesOffertes_[cheminCourant_ + QStringLiteral(" : ") + a.nom] = true;
        continue;
      }
      tout.push_back(std::move(a));
    }
  }
  std::vector<Action> liste;
  for (Action& a : tout) {
    if (faites.contains(a.cle)) continue;
    auto* c = qobject_cast<QWidget*>(a.objet.data());
    // A page action is never placed on a page itself: visiter sorts those apart.
    a.dansPage = a.genre != Action::Page && c && surUnePage(c, w);
    liste.push_back(std::move(a));
  }
  return liste;
}

// Fills or changes one control and returns false when it could not be done, which executer then
// records as the reason the field was left.
bool BalayageFenetres::saisir(QWidget* w, const Action& a) {
  auto* c = qobject_cast<QWidget*>(a.objet.data());
  if (!c || !c->isVisible() || !c->isEnabled()) return false;
  if (QWidget* haut = c->window(); QApplication::activeWindow() != haut) haut->activateWindow();
  // The focus is given first, as if reached with the Tab key, so that what a window does on
  // entering a field happens before the typing.
  c->setFocus(Qt::TabFocusReason);
  switch (a.genre) {
    case Action::Saisie: return Taper(c, a.entree);
    case Action::Liste: {
      auto* cb = qobject_cast<QComboBox*>(c);
      if (!a.entree.isNull()) return Taper(cb, a.entree);
      const int avant = cb->currentIndex();
      // Moves down, or up from the last entry. With three entries, index 0 goes to 1 and index 2
      // goes back to 1; with nothing chosen (-1) the key is Down.
      QTest::keyClick(cb, avant >= cb->count() - 1 ? Qt::Key_Up : Qt::Key_Down);
      return true;
    }
    case Action::Case: {
      if (auto* g = qobject_cast<QGroupBox*>(c)) {
        // setChecked emits toggled but not clicked, so the second signal is emitted by hand for
        // handlers that listen to the user's click.
        g->setChecked(!g->isChecked());
        emit g->clicked(g->isChecked());
        return true;
      }
      cliquer(qobject_cast<QAbstractButton*>(c));
      return true;
    }
    case Action::Selection: {
      auto* v = qobject_cast<QAbstractItemView*>(c);
      if (!v->model() || v->model()->rowCount() < 2) return false;
      if (v->selectionMode() == QAbstractItemView::MultiSelection ||
          v->selectionMode() == QAbstractItemView::ExtendedSelection) {
        cle(QEvent::KeyPress, v, Qt::Key_A, Qt::ControlModifier);
        cle(QEvent::KeyRelease, v, Qt::Key_A, Qt::ControlModifier);
        // For a view that did not act on Ctrl+A, the selection is made directly.
        if (v && v->selectionModel() && !v->selectionModel()->hasSelection()) v->selectAll();
      } else {
        // Stays in the current column. With no current cell the column is -1, and the maximum
        // brings it to 0.
        QModelIndex derniere = v->model()->index(v->model()->rowCount() - 1, std::max(0, v->currentIndex().column()));
        v->setCurrentIndex(derniere);
      }
      return true;
    }
    default: break;
  }
  (void)w;
  return false;
}

// Performs one action and tells whether it took place; false means the control is gone, hidden,
// disabled or empty. Exceptions from the window's handlers pass through to executer, which records
// them.
bool BalayageFenetres::declencher(QWidget* w, const Action& a) {
  if (!a.objet) return false;
  if (a.Remplit()) return saisir(w, a);
  switch (a.genre) {
    case Action::Bouton: {
      auto* b = qobject_cast<QAbstractButton*>(a.objet.data());
      if (!b->isVisible() || !b->isEnabled()) return false;
      cliquer(b);
      return true;
    }
    case Action::ActionQt: {
      auto* q = qobject_cast<QAction*>(a.objet.data());
      if (!q->isEnabled()) return false;
      q->trigger();
      return true;
    }
    case Action::Popup: {
      auto* c = qobject_cast<QWidget*>(a.objet.data());
      if (!c->isVisible()) return false;
      popupAttendu_ = true;
      // The entry is left in a member because the menu is not met here but in menu(), called by
      // the timer or by the guard while the signal is still running.
      entreePopup_ = a.entree;
      popupVu_ = false;
      surveillerPopup(true);
      try {
        emit c->customContextMenuRequested(QPoint(4, 4));
      } catch (...) {
        // The timer is stopped before the error goes on; left running, it would act on menus
        // opened later.
        surveillerPopup(false);
        throw;
      }
      surveillerPopup(false);
      if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu(m);
      popupAttendu_ = false;
      entreePopup_.clear();
      return popupVu_;
    }
    case Action::Grille: {
      auto* v = qobject_cast<QAbstractItemView*>(a.objet.data());
      if (!v->isVisible() || !v->model() || v->model()->rowCount() == 0) return false;
      // A grid with no current cell is given its first one, so that the key has a row to act on.
      if (!v->currentIndex().isValid()) v->setCurrentIndex(v->model()->index(0, 0));
      v->setFocus();
      // The key press may close the window and destroy the grid, in which case there is nothing
      // left to release the key on.
      QPointer<QAbstractItemView> pv = v;
      cle(QEvent::KeyPress, v, a.touche);
      if (pv) cle(QEvent::KeyRelease, pv, a.touche);
      return true;
    }
    case Action::DoubleClic: {
      auto* v = qobject_cast<QAbstractItemView*>(a.objet.data());
      if (!v->isVisible() || !v->model() || v->model()->rowCount() == 0) return false;
      if (!v->currentIndex().isValid()) v->setCurrentIndex(v->model()->index(0, 0));
      const QModelIndex index = v->currentIndex();
      // Scrolled into view first, since the rectangle taken next is in viewport coordinates and
      // must be a point the mouse can reach. A cell that is hidden has an empty rectangle and is
      // not clicked.
      v->scrollTo(index);
      const QRect r = v->visualRect(index);
      if (r.isEmpty()) return false;
      QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
      return true;
    }
    case Action::Page: {
      // The containers are listed afresh, since the functions that turn pages hold raw pointers
      // and the window may have changed since the action was built.
      for (const Pages& p : pagesDe(w))
        if (p.conteneur == a.objet) {
          if (!p.accessible(a.index)) return false;
          p.montrer(a.index);
          return true;
        }
      return false;
    }
    default: break;
  }
  return false;
}

// Runs one action and everything that follows from it: the report, the hook, then the windows it
// opened. Modal dialogs are met earlier, while the action itself is still running.
bool BalayageFenetres::executer(QWidget* w, const Action& a, const QString& chemin, int profondeur, QSet<QString>& faites) {
  QPointer<QWidget> pw = w;
  // Marked before it runs, so that an action that fails or closes the window is not tried again at
  // the next opening.
  faites << a.cle;
  if (options_.ActionLaissee && options_.ActionLaissee(chemin, a.nom)) {
    if (a.genre == Action::Page) pagesOffertes_[chemin + QStringLiteral(" : ") + a.nom] = true;
    // Left with the reason the list of the actions left gives.
    if (const auto k = champsVus_.find(a.champ); a.Remplit() && k != champsVus_.end() && !k->atteint)
      k->retire = QStringLiteral("an action left (Options::ActionLaissee)");
    noter(a.nom + QStringLiteral(" : laissée"));
    return false;
  }
  // Taken before the action, which may turn to another page; a field filled counts for the page it
  // was on.
  const QString page = pageCourante(w);
  // What is open before the action; balayerAutour treats whatever is not in this list as opened by
  // it.
  const QList<QPointer<QWidget>> avant = fenetresVisibles(fenetre_);
  if (qEnvironmentVariableIsSet("VARNOKE_BALAYAGE_TRACE")) qWarning("%s : %s", qPrintable(chemin), qPrintable(a.nom));
  bool faite = false;
  try {
    faite = declencher(w, a);
  } catch (const std::exception& e) {
    // An action that raised an error did run, so it counts as done and goes into the report with
    // the error noted in the journal.
    faite = true;
    noter(a.nom + QStringLiteral(" : erreur ") + MessageException(e));
  }
  // A dialog met during the action may have changed the path and depth, which are put back before
  // anything is recorded.
  cheminCourant_ = chemin;
  profondeur_ = profondeur;
  if (a.genre == Action::Page && faite) pagesOffertes_[chemin + QStringLiteral(" : ") + a.nom] = true;
  // A field whose turn came when an earlier action had taken it away: left
  // with what the window shows of it then.
  // A field an earlier action made afresh (a list of choices built again):
  // the new one, under the same name, is filled in its turn.
  if (a.Remplit() && !faite && !a.objet) faites.remove(a.cle);
  if (a.Remplit() && !faite)
    if (const auto k = champsVus_.find(a.champ); k != champsVus_.end())
      if (ChampVu& vu = *k; !vu.atteint) {
        auto* c = qobject_cast<QWidget*>(a.objet.data());
        auto* v = qobject_cast<QAbstractItemView*>(c);
        if (!c) vu.retire = QStringLiteral("gone when its turn came");
        else if (!c->isVisible()) vu.retire = QStringLiteral("hidden when its turn came");
        else if (!c->isEnabled()) vu.retire = QStringLiteral("disabled when its turn came");
        else if (v && (!v->model() || v->model()->rowCount() < 2)) vu.retire = QStringLiteral("fewer than two rows when its turn came");
      }
  if (faite && rapport_) {
    rapport_->Actions << chemin + QStringLiteral(" : ") + a.nom;
    if (a.genre == Action::Page) ++rapport_->Pages;
    if (a.Remplit()) {
      if (const auto k = champsVus_.find(a.champ); k != champsVus_.end()) k->atteint = true;
      ++rapport_->Saisies;
      if (a.genre == Action::Selection) ++rapport_->Lignes;
      // Two keys: the page just filled, for the controls on it, and the bare path, for the
      // controls beside the pages. They are what lets actions offer the presses "après saisie".
      pagesSaisies_ << chemin + QLatin1Char('@') + page << chemin;
    }
  }
  if (faite) apres(chemin, a.nom);
  // Comes after the hook, so the hook sees the state the action left, with the windows it opened
  // still showing. The swept window may be gone by now, in which case pw is null.
  balayerAutour(avant, pw, chemin, profondeur);

  cheminCourant_ = chemin;
  profondeur_ = profondeur;
  if (faite && a.genre == Action::Page && pw && pw->isVisible()) montrer(chemin, pw);
  return faite;
}

// Looks for a page that was offered but whose container went out of sight, and brings that
// container back by turning the pages around it. True means the caller should list the actions
// again. Each call that gets this far marks one more key in pagesRevelees_, so the recursion comes
// to an end.
bool BalayageFenetres::revelerPage(QWidget* w, const QString& chemin) {
  for (auto i = pagesOffertes_.cbegin(); i != pagesOffertes_.cend(); ++i) {
    if (i.value() || !i.key().startsWith(chemin + QStringLiteral(" : ")) || pagesRevelees_.contains(i.key())) continue;
    // A page made current may run what deletes widgets: held by guarded pointers.
    QPointer<QWidget> conteneur = qobject_cast<QWidget*>(pagesCibles_.value(i.key()).data());
    if (!conteneur || conteneur->isVisible() || !DansFenetre(conteneur, w)) continue;
    // Copied, because turning a page may run code that changes the hash and leaves the iterator's
    // key unusable.
    const QString cle = i.key();
    pagesRevelees_ << cle;
    // Each page around the container, from the innermost, made the current one.
    QList<QPointer<QWidget>> autour;
    for (QWidget* p = conteneur; p && p != w; p = p->parentWidget()) autour << p;
    for (const QPointer<QWidget>& p : autour) {
      if (!p || !conteneur) break;
      QWidget* parent = p->parentWidget();
      // The stack inside a tab widget is turned through its tab bar, so that tab and page stay
      // together, and only to a tab that is enabled and visible. A stack of its own is turned
      // directly.
      if (auto* s = qobject_cast<QStackedWidget*>(parent); s && s->indexOf(p) >= 0) {
        if (auto* t = qobject_cast<QTabWidget*>(s->parentWidget())) {
          const int k = t->indexOf(p);
          if (k >= 0 && t->isTabEnabled(k) && t->isTabVisible(k)) t->tabBar()->setCurrentIndex(k);
        } else {
          s->setCurrentWidget(p);
        }
      } else if (auto* b = qobject_cast<QToolBox*>(parent ? parent->parentWidget() : nullptr)) {
        if (const int k = b->indexOf(p); k >= 0 && b->isItemEnabled(k)) b->setCurrentIndex(k);
      }
    }
    if (conteneur && conteneur->isVisible()) {
      noter(QStringLiteral("pages autour de ") + designation(conteneur) + QStringLiteral(" montrées de nouveau"));
      return true;
    }
    // The pages' hash may have changed under the switches: looked at afresh.
    return revelerPage(w, chemin);
  }
  return false;
}

// Works through one window until nothing is left, it closes, or the time is up. It is called for
// the registered window at depth 0 and for windows and dialogs within it at greater depths,
// possibly while an outer visit is in the middle of an action. On return fermee tells whether the
// window is gone or hidden.
void BalayageFenetres::visiter(QWidget* w, const QString& chemin, int profondeur, QSet<QString>& faites, bool& fermee) {
  QPointer<QWidget> pw = w;
  fermee = false;
  const QString cheminAvant = cheminCourant_;
  const int profondeurAvant = profondeur_;
  cheminCourant_ = chemin;
  profondeur_ = profondeur;
  // The grids on their first row, as a user picks one before acting on it.
  for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
    if (v->isVisible() && v->model() && v->model()->rowCount() > 0 && !v->currentIndex().isValid() && !interne(v))
      v->setCurrentIndex(v->model()->index(0, 0));
  // Page by page, then what lies beside the pages. The window swept (opened
  // again for what its actions leave) goes so twice: for what is pressed as
  // the window shows, then for its fields filled and what is pressed again;
  // its closing actions last. A window within it (opened once) goes so once,
  // each field filled before what is pressed, so that what lies beside its
  // pages ("OK") is pressed last, with what was filled.
  const bool racine = profondeur == 0;
  const QString clePhase = QStringLiteral("phase remplir");
  // The list is rebuilt on each tour because an action may add, hide or replace controls. The
  // bound stops a window that keeps offering new actions.
  for (int tour = 0; tour < 400; ++tour) {
    if (!pw || !pw->isVisible()) break;
    if (delaiDepasse()) {
      if (rapport_) rapport_->DelaiDepasse = true;
      break;
    }
    cheminCourant_ = chemin;
    profondeur_ = profondeur;
    // The registered window fills only once its pressing phase is over, whereas a window within it
    // fills from the start.
    const bool remplir = !racine || faites.contains(clePhase);
    if (remplir) inventorier(w, chemin);
    std::vector<Action> liste = actions(w, faites, remplir && racine);
    // These lists point into liste, which must stay unchanged until the end of the tour.
    std::vector<const Action*> enPage, horsPage, pages, dernieres;
    for (const Action& a : liste) {
      if (a.genre == Action::Page) {
        pages.push_back(&a);
        // Adds the page as not yet shown, or keeps true if it was shown before; a plain insert of
        // false would forget that.
        pagesOffertes_.insert(chemin + QStringLiteral(" : ") + a.nom, pagesOffertes_.value(chemin + QStringLiteral(" : ") + a.nom));
        pagesCibles_.insert(chemin + QStringLiteral(" : ") + a.nom, a.objet);
        continue;
      }
      if (a.derniere) {
        dernieres.push_back(&a);
        continue;
      }
      // The window swept presses first, fills next; a window within fills, then presses.
      if (racine && !remplir && a.Remplit()) continue;
      (a.dansPage ? enPage : horsPage).push_back(&a);
    }
    // Puts the fields before the presses and keeps the listed order within each group, so a button
    // acts on what was just filled.
    for (auto* l : {&enPage, &horsPage})
      std::stable_partition(l->begin(), l->end(), [](const Action* a) { return a->Remplit(); });
    // A page's own controls, then another page, then what lies beside the pages.
    std::vector<const Action*> lot = enPage;
    // One page at a time: the next tour then finds its controls and handles them before another
    // page is turned.
    if (lot.empty() && !pages.empty()) lot = {pages.front()};
    if (lot.empty()) lot = horsPage;
    // A page offered and gone out of sight before its turn (an action showed
    // another page around it): the pages around it shown again, once.
    if (lot.empty() && revelerPage(w, chemin)) continue;
    // Nothing is left to press, so the filling phase begins. The mark is kept in faites, which
    // outlives the window, so a reopened window goes straight on in that phase.
    if (lot.empty() && racine && !remplir) {
      faites << clePhase;
      continue;
    }
    // Closing actions come when nothing else is left, since the window may not be there
    // afterwards.
    if (lot.empty()) lot = dernieres;
    if (lot.empty()) break;
    for (const Action* a : lot) {
      // An earlier action of the same batch may have closed the window, and the remaining ones
      // then wait for the next opening.
      if (!pw || !pw->isVisible()) break;
      if (delaiDepasse()) {
        if (rapport_) rapport_->DelaiDepasse = true;
        break;
      }
      if (faites.contains(a->cle)) continue;
      executer(w, *a, chemin, profondeur, faites);
    }
  }
  fermee = !pw || !pw->isVisible();
  // An outer visit interrupted by a dialog finds its own path and depth again.
  cheminCourant_ = cheminAvant;
  profondeur_ = profondeurAvant;
}

// Visits the windows opened since the snapshot, then closes them. A class is visited once per
// sweep and within the depth allowed; otherwise the window is closed and noted. The window named
// by garder and the main window are left alone.
void BalayageFenetres::balayerAutour(const QList<QPointer<QWidget>>& avant, QWidget* garder, const QString& chemin,
                                     int profondeur) {
  auto connue = [&](QWidget* w) {
    for (const QPointer<QWidget>& p : avant)
      if (p == w) return true;
    return w == garder || w == &fenetre_;
  };
  // Gathered before any is visited, because a visit opens and closes windows. The pointers are
  // guarded since visiting one may destroy another.
  QList<QPointer<QWidget>> nouvelles;
  for (QWidget* w : fenetre_.Gestion().Fenetres())
    if (w && !connue(w)) nouvelles << w;
  // Modal windows and menus are left out: they come through the guard's hooks to dialogue and
  // menu.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !connue(w) && !w->isModal() && !qobject_cast<QMenu*>(w) && w != QApplication::activeModalWidget() &&
        !nouvelles.contains(w))
      nouvelles << w;
  for (const QPointer<QWidget>& w : nouvelles) {
    if (!w || !w->isVisible()) continue;
    const QString nom = TgestionForm::NomClasse(w);
    const QString sous = chemin + QStringLiteral(" > ") + nom;
    if (rapport_ && !delaiDepasse() && profondeur < options_.ProfondeurMax && !dialoguesVus_.contains(nom)) {
      dialoguesVus_ << nom;
      ++rapport_->Fenetres;
      ++rapport_->Voisines;
      if (profondeur >= 1) ++rapport_->Profondes;
      montrer(sous, w);
      QSet<QString> faites;
      bool fermee = false;
      visiter(w, sous, profondeur + 1, faites, fermee);
    } else {
      noter(QStringLiteral("fenêtre fermée : ") + nom);
      laisserFenetre(sous, nom, profondeur);
    }
    if (w && w->isVisible()) {
      FermerFenetreBalayee(w);
      apres(sous, QStringLiteral("fermeture"));
    }
  }
  // Windows closed with deleteLater are destroyed now rather than at some later turn of the event
  // loop, so they do not linger in the next snapshot.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Applies the same test for new windows as balayerAutour, but closes them without visiting.
// Balayer calls it after each opening with no window to keep.
void BalayageFenetres::fermerAutour(const QList<QPointer<QWidget>>& avant, QWidget* garder) {
  auto connue = [&](QWidget* w) {
    for (const QPointer<QWidget>& p : avant)
      if (p == w) return true;
    return w == garder || w == &fenetre_;
  };
  for (QWidget* w : fenetre_.Gestion().Fenetres())
    if (w && !connue(w)) {
      noter(QStringLiteral("fenêtre fermée : ") + TgestionForm::NomClasse(w));
      FermerFenetreBalayee(w);
    }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !connue(w) && !w->isModal() && !qobject_cast<QMenu*>(w) && w != QApplication::activeModalWidget()) {
      noter(QStringLiteral("fenêtre fermée : ") + TgestionForm::NomClasse(w));
      w->close();
    }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BalayageFenetres::surveillerPopup(bool actif) {
  // A menu shown by exec() runs its own loop, perhaps from within the
  // guard's handling of a dialog (the guard's timer then waits): it is met
  // here, from that loop, while the pop-up is being asked for.
  if (!actif) {
    minuteriePopup_.stop();
    return;
  }
  minuteriePopup_.setInterval(10);
  // Each start connects a new lambda, so the old connection is removed first; otherwise one
  // timeout would call menu several times.
  QObject::disconnect(&minuteriePopup_, nullptr, nullptr, nullptr);
  QObject::connect(&minuteriePopup_, &QTimer::timeout, &fenetre_, [this] {
    if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu(m);
  });
  minuteriePopup_.start();
}

// Handles a menu that has come up, whether the guard, the timer or the code asking for it met it
// first. A menu nobody asked for is closed. Otherwise its usable entries are recorded, and the one
// named in entreePopup_ is chosen; with no match the menu is closed.
void BalayageFenetres::menu(QMenu* m) {
  if (!popupAttendu_) {
    m->close();
    return;
  }
  popupVu_ = true;
  entreesVues_.clear();
  QAction* choisie = nullptr;
  for (QAction* q : m->actions()) {
    if (q->isSeparator() || !q->isEnabled() || !q->isVisible() || q->menu()) continue;
    entreesVues_ << sansEsperluette(q->text());
    if (!entreePopup_.isEmpty() && sansEsperluette(q->text()) == entreePopup_) choisie = q;
  }
  if (!choisie) {
    m->close();
    return;
  }
  // The entry is chosen by key rather than triggered, so that a menu run by exec() returns it to
  // its caller as it would for a user.
  m->setActiveAction(choisie);
  cle(QEvent::KeyPress, m, Qt::Key_Return);
  if (m->isVisible()) m->close();
}

// Called by the guard for a dialog, while the action that opened it is typically still waiting.
// The path is built on cheminCourant_, which executer and visiter keep up to date for this
// purpose.
void BalayageFenetres::dialogue(QWidget* m) {
  const QString nom = TgestionForm::NomClasse(m);
  if (delaiDepasse() || !rapport_) {
    noter(QStringLiteral("fermée : ") + nom);
    return;
  }
  const QString chemin = cheminCourant_ + QStringLiteral(" > ") + nom;
  if (auto* apercu = qobject_cast<ReportPreview*>(m)) {
    // A report preview has one action here, printing. The path is changed meanwhile so that
    // messages noted during the printing carry the preview's name.
    const QString cheminAvant = cheminCourant_;
    cheminCourant_ = chemin;
    try {
      apercu->print();
    } catch (const std::exception& e) {
      noter(QStringLiteral("erreur à l'impression : ") + MessageException(e));
    }
    cheminCourant_ = cheminAvant;
    rapport_->Actions << chemin + QStringLiteral(" : imprimer");
    apres(chemin, QStringLiteral("imprimer"));
    if (apercu->isVisible()) apercu->reject();
    return;
  }
  // A dialog of the window: its own controls, once per class and window.
  if (profondeur_ < options_.ProfondeurMax && !dialoguesVus_.contains(nom)) {
    // Marked before the visit, so that a dialog of the same class opened from within this one is
    // not visited in turn.
    dialoguesVus_ << nom;
    ++rapport_->Fenetres;
    if (profondeur_ >= 1) ++rapport_->Profondes;
    montrer(chemin, m);
    QSet<QString> faites;
    bool fermee = false;
    visiter(m, chemin, profondeur_ + 1, faites, fermee);
  } else {
    noter(QStringLiteral("fermée : ") + nom);
    laisserFenetre(chemin, nom, profondeur_);
  }
  // The visit may end with the dialog still showing. It is closed here, because a dialog run by
  // exec() holds up the action that opened it until it closes.
  if (m->isVisible()) {
    FermerModale(m);
    apres(chemin, QStringLiteral("fermeture"));
  }
}
