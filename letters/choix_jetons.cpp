/*
 * Shows the Word merge fields as a tree and copies the chosen one, in brackets, to the clipboard.
 * The constructor splits the dotted paths of WordTokenNames into branches and leaves, and a leaf
 * carries its Word name in a data role that JetonCourant reads back for Copier.
 * TInsererTokensControler keeps one window at a time: an accepted close emits Ferme, which clears
 * the controller's pointer and then calls OnFin.
 */
#include "letters/choix_jetons.h"
#include "foundation/ui/skin_unit.h"
#include "letters/jetons_lettre.h"
#include "platform/ui/push_button.h"
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Filled on column 0 of the leaves; an item where it is empty is treated as a branch.
constexpr int RoleNomWord = Qt::UserRole + 1;
}

TFormChoixJetons::TFormChoixJetons(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("TFormChoixJetons"));
  setWindowTitle(QStringLiteral("Champs de fusion des modèles Word"));
  LabelAide = new QLabel(
      QStringLiteral("Double-cliquez sur un champ (ou choisissez « Copier »), puis collez-le dans le modèle Word."), this);
  LabelAide->setObjectName(QStringLiteral("LabelAide"));
  LabelAide->setWordWrap(true);
  Arbre = new QTreeWidget(this);
  Arbre->setObjectName(QStringLiteral("Arbre"));
  Arbre->setColumnCount(2);
  Arbre->setHeaderLabels({QStringLiteral("Champ"), QStringLiteral("Code")});
  Arbre->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // A tree's header stretches its last column by default; with that off, the code column keeps the
  // width of its contents and the first column takes the rest.
  Arbre->header()->setStretchLastSection(false);
  Arbre->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // The tree of the label paths; a row without path is not offered.
  for (const LigneJetonWord& l : WordTokenNames()) {
    const QString chemin = QString::fromUtf16(l.Chemin);
    if (chemin.isEmpty()) continue;
    const QStringList parties = chemin.split(QLatin1Char('.'));
    // Hides the constructor's parameter of the same name; null stands for the top level of the
    // tree.
    QTreeWidgetItem* parent = nullptr;
    for (int i = 0; i < parties.size(); ++i) {
      const bool feuille = i == parties.size() - 1;
      QTreeWidgetItem* trouve = nullptr;
      const int n = parent ? parent->childCount() : Arbre->topLevelItemCount();
      // A leaf skips the search, so a repeated path gives a second item. A branch is reused when
      // its text matches and it has no Word name: "A.B" and "A.C" share one item A, but a leaf A
      // that has a Word name gets no children.
      for (int k = 0; k < n && !feuille; ++k) {
        QTreeWidgetItem* e = parent ? parent->child(k) : Arbre->topLevelItem(k);
        if (e->text(0) == parties[i] && e->data(0, RoleNomWord).toString().isEmpty()) trouve = e;
      }
      if (!trouve) {
        trouve = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Arbre);
        trouve->setText(0, parties[i]);
        if (feuille) {
          const QString nom = QString::fromUtf16(l.NomWord).trimmed();
          trouve->setData(0, RoleNomWord, nom);
          trouve->setText(1, QLatin1Char('[') + nom + QLatin1Char(']'));
        }
      }
      parent = trouve;
    }
  }
  Arbre->expandToDepth(0);
  BoutonCopier = NamedPushButton(this, "BoutonCopier", QStringLiteral("Copier"));
  BoutonFermer = NamedPushButton(this, "BoutonFermer", QStringLiteral("Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(BoutonCopier);
  boutons->addWidget(BoutonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(LabelAide);
  l->addWidget(Arbre, 1);
  l->addLayout(boutons);
  resize(460, 560);

  connect(Arbre, &QTreeWidget::itemDoubleClicked, this, [this] { Copier(); });
  connect(BoutonCopier, &QPushButton::clicked, this, [this] { Copier(); });
  connect(BoutonFermer, &QPushButton::clicked, this, &QWidget::close);
}

TFormChoixJetons::~TFormChoixJetons() = default;

QString TFormChoixJetons::JetonCourant() const {
  const QTreeWidgetItem* e = Arbre->currentItem();
  if (e == nullptr) return QString();
  const QString nom = e->data(0, RoleNomWord).toString();
  return nom.isEmpty() ? QString() : QLatin1Char('[') + nom + QLatin1Char(']');
}

bool TFormChoixJetons::Copier() {
  const QString jeton = JetonCourant();
  // With a branch or no current item, the clipboard keeps what it held.
  if (jeton.isEmpty()) return false;
  QApplication::clipboard()->setText(jeton);
  return true;
}

QTreeWidgetItem* TFormChoixJetons::Element(const QString& chemin) const {
  QTreeWidgetItem* e = nullptr;
  for (const QString& partie : chemin.split(QLatin1Char('.'))) {
    QTreeWidgetItem* suivant = nullptr;
    const int n = e ? e->childCount() : Arbre->topLevelItemCount();
    for (int k = 0; k < n && !suivant; ++k) {
      QTreeWidgetItem* c = e ? e->child(k) : Arbre->topLevelItem(k);
      // The first child with this text wins and the search does not go back, so among items of the
      // same name the one added first is followed.
      if (c->text(0) == partie) suivant = c;
    }
    if (!suivant) return nullptr;
    e = suivant;
  }
  return e;
}

void TFormChoixJetons::showEvent(QShowEvent* event) {
  // The skin is applied once, at the first show; hiding and showing the window again skips it.
  if (!habille_) {
    habille_ = true;
    ApplySkinToForm(this, QStringLiteral("formDialog"));
  }
  QWidget::showEvent(event);
}

void TFormChoixJetons::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A refused close leaves the window open, so Ferme is held back and the controller keeps its
  // pointer.
  if (event->isAccepted()) Q_EMIT Ferme();
}

// ------------------------------------------------------------ TInsererTokensControler

TInsererTokensControler::TInsererTokensControler(QObject* owner) : QObject(owner) {}

TInsererTokensControler::~TInsererTokensControler() {
  if (fenetre_) {
    // Cut before the window's deferred deletion, so that no signal from it reaches a destroyed
    // controller; OnFin is not called on this path.
    disconnect(fenetre_, nullptr, this, nullptr);
    fenetre_->deleteLater();
  }
}

void TInsererTokensControler::Lancer() {
  if (fenetre_) {
    fenetre_->raise();
    fenetre_->activateWindow();
    return;
  }
  // The window of the page that opens it: a letters editor shown modally
  // lets its own windows take the user's clicks, not the others.
  QWidget* proprietaire = qobject_cast<QWidget*>(parent());
  fenetre_ = new TFormChoixJetons(proprietaire ? proprietaire->window() : QApplication::activeWindow());
  fenetre_->setAttribute(Qt::WA_DeleteOnClose);
  connect(fenetre_, &TFormChoixJetons::Ferme, this, [this] {
    // Cleared before OnFin, so that a callback calling Lancer opens a new window instead of
    // raising the one being closed, which WA_DeleteOnClose frees.
    fenetre_ = nullptr;
    if (OnFin) OnFin();
  });
  fenetre_->show();
}

void TInsererTokensControler::Arreter() {
  // close() delivers its event at once: when it is accepted, fenetre_ is null and OnFin has run
  // before this returns.
  if (fenetre_) fenetre_->close();
}
