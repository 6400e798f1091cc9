/*
 * Draws suspension rows in a grid and lets the edit controls under it change the current one. A
 * change of row sends MontrerLigne to fill the controls, and a user's change in a control goes
 * through ecrire, which updates Lignes and redraws that row. Lignes holds the data and the cells
 * are only its text, so code that changes Lignes directly must redraw afterwards. The remplissage_
 * flag separates filling the controls from typing in them, and the edit and lock flags decide
 * together whether writing is allowed. Derived frames supply the cells and may narrow which rows
 * accept changes.
 */
#include "access/suspension_grille.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/common/constants.h"
#include "platform/base/texte_utf8.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Rows shown even when there are fewer suspensions: the empty ones are where
// new suspensions are typed.
constexpr int kLignesMinimum = 9;
}  // namespace

TSuspensionGrille::TSuspensionGrille(const QStringList& titres, int colonneService, QWidget* parent)
    : QFrame(parent), colonneService_(colonneService) {
  auto* l = new QVBoxLayout(this);
  SuspensionGrid = new QTableWidget(0, titres.size(), this);
  SuspensionGrid->setObjectName(S("SuspensionGrid"));
  SuspensionGrid->setHorizontalHeaderLabels(titres);
  SuspensionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SuspensionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SuspensionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SuspensionGrid->verticalHeader()->hide();
  SuspensionGrid->verticalHeader()->setDefaultSectionSize(20);
  SuspensionGrid->horizontalHeader()->setStretchLastSection(true);
  SuspensionGrid->installEventFilter(this);
  l->addWidget(SuspensionGrid, 1);

  auto* g = new QGridLayout;
  l->addLayout(g);
  const auto edit = [this](const char* nom, const QString& masque) {
    auto* e = new QLineEdit(this);
    e->setObjectName(S(nom));
    if (!masque.isEmpty()) e->setInputMask(masque);
    return e;
  };
  ServiceCB = new QComboBox(this);
  ServiceCB->setObjectName(S("ServiceCB"));
  ServiceCB->setMinimumWidth(130);
  CauseE = edit("CauseE", QString());
  CauseE->setMaxLength(200);
  CauseE->setMinimumWidth(200);
  DDebutME = edit("DDebutME", S("99/99/9999;_"));
  DFinME = edit("DFinME", S("99/99/9999;_"));
  // In a Qt mask 9 demands a digit while 0 lets the place stay blank, so an hour can be left half
  // typed for quitter to complete.
  HDebutME = edit("HDebutME", S("00:00;_"));
  HFinME = edit("HFinME", S("00:00;_"));
  const std::pair<const char*, QWidget*> champs[] = {{"Service", ServiceCB}, {"Motif", CauseE},
                                                     {"Date début", DDebutME}, {"Date fin", DFinME},
                                                     {"H. déb", HDebutME},     {"H. fin", HFinME}};
  int col = 0;
  for (const auto& [titre, w] : champs) {
    g->addWidget(new QLabel(S(titre), this), 0, col);
    g->addWidget(w, 1, col);
    ++col;
  }
  g->setColumnStretch(1, 1);

  connect(SuspensionGrid, &QTableWidget::currentCellChanged, this,
          [this](int ligne, int, int ancienne, int) {
            // Moving sideways within a row must not reload the controls, so only a change of row
            // counts.
            if (ligne != ancienne) MontrerLigne(ligne);
          });
  // activated, like textEdited below, fires for the user's action and not for setCurrentIndex or
  // setText, so showing a row does not write it back.
  connect(ServiceCB, &QComboBox::activated, this, [this](int index) {
    const int service = ServiceCB->itemData(index).toInt();
    ecrire([&](TLigneSuspension& l) {
      l.Service = service;
      ServiceChoisi(l);
    });
  });
  connect(CauseE, &QLineEdit::textEdited, this,
          [this](const QString& t) { ecrire([&](TLigneSuspension& l) { l.Cause = t; }); });
  for (QLineEdit* d : {DDebutME, DFinME}) {
    connect(d, &QLineEdit::textEdited, this, [this, d](const QString& t) {
      DateTime v;
      // While the text does not read as a date the row keeps its last readable value; quitter
      // settles the matter when the edit is left.
      if (!TLignesSuspension::LireDate(t, &v)) return;
      ecrire([&](TLigneSuspension& l) { champ(l, d) = v; });
    });
    connect(d, &QLineEdit::editingFinished, this, [this, d] { quitter(d); });
  }
  for (QLineEdit* h : {HDebutME, HFinME}) {
    connect(h, &QLineEdit::textEdited, this, [this, h](const QString& t) {
      DateTime v;
      if (!TLignesSuspension::LireHeure(t, &v)) return;
      ecrire([&](TLigneSuspension& l) { champ(l, h) = v; });
    });
    connect(h, &QLineEdit::editingFinished, this, [this, h] { quitter(h); });
  }
  for (QLineEdit* e : {DDebutME, DFinME, HDebutME, HFinME}) e->installEventFilter(this);
  // Both flags start false, so a new frame can be browsed but not edited until the host calls
  // SetEditable.
  appliquerEtat();
}

TSuspensionGrille::~TSuspensionGrille() {
  // Closing the window takes the focus off an edit, whose handlers would
  // write into a grid being destroyed.
  for (QWidget* w : std::initializer_list<QWidget*>{ServiceCB, CauseE, DDebutME, DFinME, HDebutME, HFinME})
    w->blockSignals(true);
}

void TSuspensionGrille::SetEditable(bool editable) {
  demande_ = editable;
  appliquerEtat();
}

void TSuspensionGrille::SetVerrouille(bool verrouille) {
  verrouille_ = verrouille;
  appliquerEtat();
}

// Derives editable_ from the host's wish and the lock, then applies it. The wish is kept in
// demande_, so a SetEditable(true) received under the lock takes effect once the lock is lifted.
void TSuspensionGrille::appliquerEtat() {
  editable_ = demande_ && !verrouille_;
  if (verrouille_) {
    ActiverControles(this, false);
    setEnabled(false);
    desactiveParVerrou_ = true;
    return;
  }
  // Only what the lock disabled comes back: the host's rights may keep the
  // frame disabled for reasons of their own.
  if (desactiveParVerrou_) {
    ActiverControles(this, true);
    setEnabled(true);
    desactiveParVerrou_ = false;
  }
  // Browsing, the grid still scrolls and selects; only the controls that
  // write are off.
  for (QWidget* w : std::initializer_list<QWidget*>{ServiceCB, CauseE, DDebutME, DFinME, HDebutME, HFinME})
    w->setEnabled(editable_);
  SuspensionGrid->setEnabled(true);
}

void TSuspensionGrille::ViderGrille() {
  Lignes.Vider();
  Afficher(0);
}

int TSuspensionGrille::LigneCourante() const { return SuspensionGrid->currentRow(); }

void TSuspensionGrille::SelectionnerLigne(int ligne) {
  if (ligne < 0 || ligne >= SuspensionGrid->rowCount()) return;
  // currentCellChanged would not report a new row here, so the controls are refreshed directly.
  if (SuspensionGrid->currentRow() == ligne) MontrerLigne(ligne);
  else SuspensionGrid->setCurrentCell(ligne, 0);
}

void TSuspensionGrille::ViderSaisie() {
  remplissage_ = true;
  ServiceCB->setCurrentIndex(-1);
  for (QLineEdit* e : {CauseE, DDebutME, DFinME, HDebutME, HFinME}) e->clear();
  remplissage_ = false;
}

// Rebuilds the whole grid from Lignes and always leaves a blank row at the end for typing. With 3
// suspensions it shows 9 rows; with 12 it shows 13, row 12 being the blank one.
void TSuspensionGrille::Afficher(int ligneCourante) {
  const int lignes = std::max(kLignesMinimum, Lignes.Count() + 1);
  // Silences the widget's own signals so that no half-built row reaches MontrerLigne; the model is
  // a separate object and still updates the view.
  SuspensionGrid->blockSignals(true);
  SuspensionGrid->clearContents();
  SuspensionGrid->setRowCount(lignes);
  for (int i = 0; i < lignes; ++i) AfficherLigne(i);
  SuspensionGrid->blockSignals(false);
  // The clamp turns a current row of -1 into 0 and a row past the end into the last one.
  SuspensionGrid->setCurrentCell(std::clamp(ligneCourante, 0, lignes - 1), 0);
  // Needed when the current row number did not change, since the signal handler then shows
  // nothing.
  MontrerLigne(SuspensionGrid->currentRow());
}

void TSuspensionGrille::AfficherLigne(int ligne) {
  const QStringList cellules = Cellules(ligne);
  for (int c = 0; c < SuspensionGrid->columnCount(); ++c) {
    QTableWidgetItem* item = SuspensionGrid->item(ligne, c);
    if (!item) {
      item = new QTableWidgetItem;
      SuspensionGrid->setItem(ligne, c, item);
    }
    // Cellules may return fewer texts than there are columns, even none for a blank row; the
    // remaining cells are emptied.
    item->setText(c < cellules.size() ? cellules[c] : QString());
  }
  DecorerLigne(ligne);
}

void TSuspensionGrille::DecorerLigne(int) {}

void TSuspensionGrille::MontrerLigne(int ligne) {
  // Rows from Lignes.Count() onwards exist only in the grid, so this test must come before
  // Ligne(ligne) is read.
  if (ligne < 0 || ligne >= Lignes.Count() || Lignes.Ligne(ligne).Vide()) {
    ViderSaisie();
    return;
  }
  const TLigneSuspension& l = Lignes.Ligne(ligne);
  remplissage_ = true;
  // findData gives -1 for a service the combo does not offer, which leaves the combo blank while
  // the row keeps its service.
  ServiceCB->setCurrentIndex(ServiceCB->findData(l.Service));
  CauseE->setText(l.Cause);
  DDebutME->setText(TLignesSuspension::TexteDate(l.Debut));
  DFinME->setText(TLignesSuspension::TexteDate(l.Fin));
  HDebutME->setText(TLignesSuspension::TexteHeure(l.HeureDebut));
  HFinME->setText(TLignesSuspension::TexteHeure(l.HeureFin));
  remplissage_ = false;
}

void TSuspensionGrille::ServiceChoisi(TLigneSuspension&) {}

// The single path by which the edit controls change a row. It does nothing while controls are
// being filled, when editing is off or when the frame refuses the row. Only the grid is redrawn,
// not the edits, so the text being typed is left alone.
void TSuspensionGrille::ecrire(const std::function<void(TLigneSuspension&)>& changer) {
  const int ligne = LigneCourante();
  if (remplissage_ || !editable_ || !Modifiable(ligne)) return;
  TLigneSuspension& l = Lignes.Ligne(ligne);
  // A cause or a date typed on an empty row waits for its service: the save
  // leaves a row without service alone.
  changer(l);
  // Writing on the last row uses up the blank one, so another is added: with 9 rows, a change on
  // row 8 makes 10 and draws row 9.
  if (ligne + 1 >= SuspensionGrid->rowCount()) {
    SuspensionGrid->blockSignals(true);
    SuspensionGrid->setRowCount(ligne + 2);
    AfficherLigne(ligne + 1);
    SuspensionGrid->blockSignals(false);
  }
  AfficherLigne(ligne);
}

// Maps an edit to its field; whatever is not one of the first three gives HeureFin, so callers
// must pass only the four date and hour edits.
DateTime& TSuspensionGrille::champ(TLigneSuspension& l, const QLineEdit* e) const {
  return e == DDebutME ? l.Debut : e == DFinME ? l.Fin : e == HDebutME ? l.HeureDebut : l.HeureFin;
}

// Leaving a date or an hour: a whole one is kept (an hour half typed is
// completed: "9_:__" is 09:00); one that no calendar has ("31/02/2025",
// "25:00") is said and not taken: the row gets back what it held when the
// edit was entered, which clearing the edit to type the new one had emptied.
void TSuspensionGrille::quitter(QLineEdit* e) {
  const int ligne = LigneCourante();
  if (remplissage_ || !editable_ || !Modifiable(ligne)) return;
  const bool date = e == DDebutME || e == DFinME;
  // displayText keeps the mask's blanks, which text() would strip, so the position of each typed
  // digit is preserved.
  const QString t = date ? e->displayText() : NormaliseHeure(e->displayText());
  DateTime v;
  if (date ? TLignesSuspension::LireDate(t, &v) : TLignesSuspension::LireHeure(t, &v)) {
    if (!date && !v.isNull()) e->setText(TLignesSuspension::TexteHeure(v));
    // setText does not emit textEdited, so the completed hour has to be written to the row here.
    ecrire([&](TLigneSuspension& l) { champ(l, e) = v; });
    return;
  }
  const bool entree = ligneEntree_ == ligne && valeursEntree_.contains(e);
  const DateTime avant = entree ? valeursEntree_.value(e) : DateTime();
  // Must come before remplissage_ is set, because ecrire returns at once while that flag is on.
  if (entree) ecrire([&](TLigneSuspension& l) { champ(l, e) = avant; });
  remplissage_ = true;
  // Stands in for a row that Lignes does not hold yet, so the edit goes back to an empty value.
  TLigneSuspension vide;
  const DateTime garde = champ(ligne < Lignes.Count() ? Lignes.Ligne(ligne) : vide, e);
  e->setText(date ? TLignesSuspension::TexteDate(garde) : TLignesSuspension::TexteHeure(garde));
  remplissage_ = false;
  // Shown last, once row and edit agree again; t still holds the refused text, such as
  // "31/02/2025".
  AfficheMessage((date ? S("Date incorrecte : ") : S("Heure incorrecte : ")) + t.trimmed());
}

// False means nothing was emptied, either because the row is refused or because it is a blank one
// past the data; the caller then skips the redraw.
bool TSuspensionGrille::ViderParTouche(int ligne) {
  if (!Modifiable(ligne) || ligne >= Lignes.Count()) return false;
  return Lignes.ViderLigne(ligne);
}

bool TSuspensionGrille::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    for (QLineEdit* e : {DDebutME, DFinME, HDebutME, HFinME})
      if (watched == e) {
        // What the row holds as the edit is entered, given back if what is
        // left there is no date or hour.
        const int ligne = LigneCourante();
        // Values remembered for another row must not be restored into this one.
        if (ligneEntree_ != ligne) valeursEntree_.clear();
        ligneEntree_ = ligne;
        TLigneSuspension vide;
        valeursEntree_.insert(e, champ(ligne >= 0 && ligne < Lignes.Count() ? Lignes.Ligne(ligne) : vide, e));
      }
  if (watched == SuspensionGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    const int ligne = LigneCourante();
    if (editable_ && ViderParTouche(ligne)) {
      AfficherLigne(ligne);
      MontrerLigne(ligne);
    }
    // Delete is consumed even when nothing was emptied, so the table never handles it itself.
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// Selects the faulty row before rethrowing, so the user sees it with the message. The index stays
// -1 when the check fails without naming a row, and the selection is then left as it was.
void TSuspensionGrille::Verifier() {
  int ligne = -1;
  try {
    Lignes.Verifier(PremiereLigneEcrite(), &ligne);
  } catch (const Error& e) {
    if (ligne >= 0) SelectionnerLigne(ligne);
    throw TSaisieException(SuspensionGrid, e.message());
  }
}
