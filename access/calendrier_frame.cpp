/*
 * Shows one individual's school year as a grid of weeks and lets the user change it by mouse or
 * popup menu. The drawing widget holds no calendar data: it turns pixels into cells, and asks the
 * frame for colours and the grid model for texts. The frame owns that model, fills it from the
 * data module when an individual is loaded, and gives it back to the module on saving. Mouse
 * presses come from the widget to the frame, which changes the model and repaints. Edits stay in
 * memory until Enregistrer, and loading again drops them.
 */
#include "access/calendrier_frame.h"
#include "access/calendrier_acces.h"
#include "access/calendrier_options_dialog.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/texte_utf8.h"
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr quint32 kSelection = 0x149E98;
constexpr quint32 kTitreEditable = 0xB5684A;
constexpr quint32 kTitreLecture = 0xA88D73;
constexpr quint32 kAcces = 0x5BD288;
constexpr quint32 kPasAcces = 0x6C80EE;
constexpr quint32 kNonDefini = 0xDDDDDD;

// A QLabel does not fill its background by default, so auto-fill is what makes the palette colour
// visible. The parent owns the label.
QLabel* legende(const QString& texte, quint32 couleur, QWidget* parent) {
  auto* l = new QLabel(texte, parent);
  l->setAlignment(Qt::AlignCenter);
  l->setMinimumWidth(120);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, CouleurWindows(couleur));
  p.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(p);
  l->setFrameShape(QFrame::Panel);
  return l;
}
}  // namespace

// Takes red from the low byte: 0x5BD288 gives red 0x88, green 0xD2 and blue 0x5B, a green. Passing
// such a value straight to QColor would swap red and blue.
QColor CouleurWindows(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// Empty until some other code assigns it, and shared by all frames. CopierVersIndividus does
// nothing while it is empty.
std::function<bool(QWidget*, QString&, QString&)> TFrameCalendrier::ChoisirIndividus;

// ---------------------------------------------------------------- the grid

TGrilleCalendrier::TGrilleCalendrier(TFrameCalendrier* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(S("grid"));
  Defilement = new QScrollBar(Qt::Horizontal, this);
  // The bar's value is the number of the first week column shown. It starts at 1 because column 0
  // is always drawn and never scrolls.
  Defilement->setMinimum(1);
  connect(Defilement, &QScrollBar::valueChanged, this, [this] { update(); });
  setMinimumHeight(HauteurLigne * TCalendrierGrille::Lignes() + Defilement->sizeHint().height() + 2);
  // The right click opens the frame's own popup: no parent may add its menu.
  setContextMenuPolicy(Qt::PreventContextMenu);
}

int TGrilleCalendrier::LeftCol() const { return Defilement->value(); }

void TGrilleCalendrier::SetLeftCol(int colonne) {
  // The range is refreshed first because a scroll bar clamps its value to the current maximum.
  // With an outdated range, a valid late week would be cut back to an earlier one.
  MajDefilement();
  Defilement->setValue(colonne);
}

void TGrilleCalendrier::MajDefilement() {
  // Counts the whole weeks that fit: at a width of 1000, (1000 - 76) / 48 gives 19. With 50
  // columns the last scroll position is then 31. Both results are kept at 1 or more, for a very
  // narrow widget and for one wide enough to show the whole year.
  const int visibles = std::max(1, (width() - LargeurPremiere) / LargeurColonne);
  Defilement->setMaximum(std::max(1, frame_->Modele().Colonnes() - visibles));
  Defilement->setPageStep(visibles);
}

QPoint TGrilleCalendrier::CelluleEn(QPoint position) const {
  // The weekday names take a wider first strip than the weeks.
  if (position.x() < LargeurPremiere) return QPoint(0, position.y() / HauteurLigne);
  // With week 5 at the left, the point (200, 50) gives (200 - 76) / 48 = 2, so column 7, and 50 /
  // 21 = 2, so row 2. RectCellule is the inverse and must use the same sizes: column 7 starts
  // there at 76 + 2 * 48 = 172.
  return QPoint((position.x() - LargeurPremiere) / LargeurColonne + LeftCol(), position.y() / HauteurLigne);
}

QRect TGrilleCalendrier::RectCellule(int colonne, int ligne) const {
  if (colonne == 0) return QRect(0, ligne * HauteurLigne, LargeurPremiere, HauteurLigne);
  return QRect(LargeurPremiere + (colonne - LeftCol()) * LargeurColonne, ligne * HauteurLigne, LargeurColonne,
               HauteurLigne);
}

void TGrilleCalendrier::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int h = Defilement->sizeHint().height();
  Defilement->setGeometry(0, HauteurLigne * TCalendrierGrille::Lignes() + 1, width(), h);
  // A new width changes how many weeks fit, and with it the furthest scroll position.
  MajDefilement();
}

void TGrilleCalendrier::wheelEvent(QWheelEvent* event) {
  // Moves one week per wheel event, whatever its size. The scroll bar stops the value at both
  // ends, so no test is needed here.
  Defilement->setValue(Defilement->value() + (event->angleDelta().y() > 0 ? -1 : 1));
}

void TGrilleCalendrier::paintEvent(QPaintEvent*) {
  QPainter p(this);
  TCalendrierGrille& m = frame_->Modele();
  // The extra one covers the week cut off at the right edge, which would otherwise stay unpainted.
  const int bandes = (width() - LargeurPremiere) / LargeurColonne + 1;
  QList<int> colonnes{0};
  // Column 0 is already in the list, then come the weeks from the scroll position. The bound is
  // the largest number of weeks a grid can have, so columns past the end of a shorter year are
  // also drawn, in grey.
  for (int c = LeftCol(); c < LeftCol() + bandes && c <= TCalendrierGrille::MaxSemaines; ++c) colonnes << c;
  for (int c : colonnes)
    for (int l = 0; l < TCalendrierGrille::Lignes(); ++l) {
      const QRect r = RectCellule(c, l);
      const QColor fond = frame_->CouleurCellule(c, l);
      p.fillRect(r, fond);
      p.setPen(QColor(0xA0, 0xA0, 0xA0));
      // A one-pixel outline drawn on the full rectangle would spill one pixel right and down into
      // the neighbouring cells.
      p.drawRect(r.adjusted(0, 0, -1, -1));
      const bool titre = c == 0 || l == 0 || l == TCalendrierGrille::LigneMois;
      // White is for titles on their dark background; a selected title changes background and so
      // takes black like the day cells.
      p.setPen(titre && fond != CouleurWindows(kSelection) ? Qt::white : Qt::black);
      QFont f = font();
      f.setBold(titre && l != TCalendrierGrille::LigneMois);
      // "sept. 24" must fit a week's width.
      if (l == TCalendrierGrille::LigneMois) f.setPointSizeF(f.pointSizeF() * 0.85);
      p.setFont(f);
      p.drawText(r, Qt::AlignCenter, m.Texte(c, l));
    }
}

void TGrilleCalendrier::mousePressEvent(QMouseEvent* event) {
  // Two positions are passed on: the one in the widget finds the cell, the one on the screen
  // places the popup menu.
  frame_->GridMouseDown(event->button(), CelluleEn(event->position().toPoint()), event->globalPosition().toPoint());
}

// ---------------------------------------------------------------- the frame

TFrameCalendrier::TFrameCalendrier(QWidget* parent, TDataModCalendrierAcces* module) : QFrame(parent) {
  setObjectName(S("FrameCalendrier"));
  // The module given comes first, then the program's, then one created here. Only the last belongs
  // to the frame, through propre_; module_ never owns, so a module passed in must outlive the
  // frame.
  if (!module) module = DataModCalendrierAcces();
  if (!module) {
    propre_ = std::make_unique<TDataModCalendrierAcces>();
    module = propre_.get();
  }
  module_ = module;
  // Created before the grid widget, whose resizing and painting reach it through Modele(). Its
  // first and last day are fixed here from the module's range.
  modele_ = std::make_unique<TCalendrierGrille>(module_->PremierJour(), module_->DernierJour());

  labelAnnee = new QLabel(this);
  labelAnnee->setObjectName(S("labelAnnee"));
  QFont gras = labelAnnee->font();
  gras.setBold(true);
  labelAnnee->setFont(gras);
  labelAnnee->setText(S("Année scolaire ") + QString::number(module_->GetAnnee()) + S("/") +
                      QString::number(module_->GetAnnee() + 1));
  PanelDisplayIndividu = new QLabel(this);
  PanelDisplayIndividu->setObjectName(S("PanelDisplayIndividu"));
  PanelDisplayIndividu->setFont(gras);
  PanelAcces = legende(S("Accès autorisé"), kAcces, this);
  PanelPasAcces = legende(S("Pas d'accès"), kPasAcces, this);
  PanelNonDefini = legende(S("Accès non défini"), kNonDefini, this);
  grid = new TGrilleCalendrier(this, this);
  BtnEnregistrer = new QPushButton(S("Enregistrer"), this);
  BtnEnregistrer->setObjectName(S("BtnEnregistrer"));
  BtnAnnuler = new QPushButton(S("Annuler"), this);
  BtnAnnuler->setObjectName(S("BtnAnnuler"));

  auto* haut = new QHBoxLayout;
  haut->addWidget(labelAnnee);
  haut->addSpacing(16);
  haut->addWidget(PanelDisplayIndividu, 1);
  haut->addWidget(PanelAcces);
  haut->addWidget(PanelPasAcces);
  haut->addWidget(PanelNonDefini);
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(BtnEnregistrer);
  bas->addWidget(BtnAnnuler);
  auto* v = new QVBoxLayout(this);
  v->addLayout(haut);
  v->addWidget(grid);
  v->addLayout(bas);
  v->addStretch(1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(S("PopupMenu1"));
  const QList<TCalendrierGrille::Item> edition = {
      TCalendrierGrille::Fermer,          TCalendrierGrille::JourTousAcces,
      TCalendrierGrille::JourAucunAcces,  TCalendrierGrille::SemaineCopierSurMemeParite,
      TCalendrierGrille::SemaineCopierSurToutes, TCalendrierGrille::SemaineUneSurDeux,
      TCalendrierGrille::SemaineCopier,   TCalendrierGrille::SemaineColler,
      TCalendrierGrille::CalendrierTousAcces, TCalendrierGrille::CalendrierAucunAcces,
      TCalendrierGrille::CalendrierNonDefini, TCalendrierGrille::CalendrierCopier,
      TCalendrierGrille::CalendrierColler};
  // Each action is kept with its item so that PreparerPopup can later renew its text and
  // visibility. The order of the list is the order in the menu.
  for (TCalendrierGrille::Item item : edition) {
    QAction* a = PopupMenu1->addAction(modele_->Legende(item));
    connect(a, &QAction::triggered, this, GuardedSlot([this, item] { executer(item); }));
    items_ << std::make_pair(a, item);
  }
  PopupMenuNoEditable = new QMenu(this);
  PopupMenuNoEditable->setObjectName(S("PopupMenuNoEditable"));
  connect(PopupMenuNoEditable->addAction(S("Fermer")), &QAction::triggered, this,
          GuardedSlot([this] { executer(TCalendrierGrille::Fermer); }));
  QAction* semaine = PopupMenuNoEditable->addAction(S("semaine : Copier les accès de la semaine"));
  semaine->setVisible(false);
  connect(PopupMenuNoEditable->addAction(S("calendrier : Copier")), &QAction::triggered, this,
          GuardedSlot([this] { executer(TCalendrierGrille::CalendrierCopier); }));
  ActionCopierVersIndividus = PopupMenuNoEditable->addAction(S("calendrier : copier le calendrier courant sur les individus -> "));
  connect(ActionCopierVersIndividus, &QAction::triggered, this, GuardedSlot([this] { CopierVersIndividus(); }));
  ActionOptions = PopupMenuNoEditable->addAction(S("Options"));
  connect(ActionOptions, &QAction::triggered, this, GuardedSlot([this] { Options(); }));

  connect(BtnEnregistrer, &QPushButton::clicked, this, GuardedSlot([this] { Enregistrer(); }));
  connect(BtnAnnuler, &QPushButton::clicked, this, GuardedSlot([this] { Recharger(); }));
  // Comes last because it touches the buttons and the grid, which must exist by then. The frame
  // therefore starts read-only.
  SetEditable(false);
}

// Defined here because the header only declares TDataModCalendrierAcces, and destroying its
// unique_ptr needs the complete type.
TFrameCalendrier::~TFrameCalendrier() = default;

QColor TFrameCalendrier::CouleurCellule(int colonne, int ligne) const {
  // The order of the tests matters: selection wins over everything, including titles. Titles and
  // the columns after the last week are settled next, so Etat is asked only about day cells inside
  // the year.
  if (modele_->Selection == QPoint(colonne, ligne)) return CouleurWindows(kSelection);
  if (colonne == 0 || ligne == 0 || ligne == TCalendrierGrille::LigneMois)
    return CouleurWindows(editable_ ? kTitreEditable : kTitreLecture);
  if (colonne > modele_->Semaines()) return CouleurWindows(kNonDefini);
  switch (modele_->Etat(colonne, ligne)) {
    case TCalendrierGrille::Acces: return CouleurWindows(kAcces);
    case TCalendrierGrille::PasAcces: return CouleurWindows(kPasAcces);
    default: return CouleurWindows(kNonDefini);
  }
}

void TFrameCalendrier::rafraichir() { grid->update(); }

void TFrameCalendrier::LoadIndividu(int individu) {
  // Cleared before the load, so that a load that throws leaves an undefined grid and not the days
  // of the individual shown before.
  modele_->ToutNonDefini();
  modele_->EffacerSelection();
  individu_ = individu;
  module_->ChargerIndividu(individu);
  PanelDisplayIndividu->setText(individu ? module_->NomIndividu() : QString());
  modele_->Charger(module_->CDS);
  const DateTime aujourdhui = DateTime::today();
  // Outside the school year, for instance in August before the first day, the first day stands in
  // for today, as today would have no cell.
  const DateTime jour =
      aujourdhui >= module_->PremierJour() && aujourdhui <= module_->DernierJour() ? aujourdhui : module_->PremierJour();
  const int colonne = modele_->JourVersCellule(jour).x();
  // Today's week becomes the first one shown. The first and the last week both take the other
  // branch and show the year from column 1.
  if (colonne > 1 && colonne < modele_->Semaines()) grid->SetLeftCol(colonne);
  else grid->SetLeftCol(1);
  // Needed even after SetLeftCol: the scroll bar repaints only when its value changes, and two
  // individuals are often shown at the same week.
  rafraichir();
}

void TFrameCalendrier::SetEditable(bool editable) {
  editable_ = editable;
  // Only the selection is dropped. Switching the mode neither saves nor undoes edits already made
  // in the model.
  modele_->EffacerSelection();
  BtnEnregistrer->setEnabled(editable);
  BtnAnnuler->setEnabled(editable);
  rafraichir();
}

void TFrameCalendrier::Enregistrer() {
  if (individu_ == 0 || !modele_->Modifie()) return;
  module_->Enregistrer(individu_, *modele_);
  // Reached only when the save did not throw. After a failure the model keeps its state, so the
  // user can try again.
  modele_->Memoriser();
}

// Reads the stored days again for the same individual, which cancels the edits made since the last
// save.
void TFrameCalendrier::Recharger() { LoadIndividu(individu_); }

QMenu* TFrameCalendrier::PreparerPopup() {
  if (!editable_) {
    // The copy changes other individuals' calendars: the file's change right.
    ActionCopierVersIndividus->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
    return PopupMenuNoEditable;
  }
  // Texts and visibility come from the model as it stands now, so the clicked cell must already be
  // its Selection when this runs.
  for (const auto& [action, item] : items_) {
    action->setText(modele_->Legende(item));
    action->setVisible(modele_->Visible(item));
  }
  return PopupMenu1;
}

void TFrameCalendrier::GridMouseDown(Qt::MouseButton bouton, QPoint cellule, QPoint global) {
  if (editable_) {
    modele_->Selection = cellule;
    // Rows 1 to 7 are the days, and column 0 holds their names. A click elsewhere selects the cell
    // without changing a day.
    const bool jour = cellule.x() >= 1 && cellule.y() >= 1 && cellule.y() <= 7;
    if ((bouton == Qt::LeftButton || bouton == Qt::MiddleButton) && jour) {
      modele_->Basculer(cellule.x(), cellule.y());
      // A toggled day is not left selected, or the selection colour would hide its new state.
      // After a right click the selection stays, because the menu's items work on it.
      modele_->EffacerSelection();
    }
    rafraichir();
  }
  // Comes after the selection is set, since preparing the menu depends on it. In read-only mode
  // the click selects nothing and opens the other menu. The call returns at once; the chosen
  // action runs later.
  if (bouton == Qt::RightButton) PreparerPopup()->popup(global);
}

void TFrameCalendrier::executer(TCalendrierGrille::Item item) {
  // Repaints from a destructor, so the grid shows the model's real state even when Executer throws
  // part-way.
  struct Fin {
    TFrameCalendrier* f;
    ~Fin() { f->rafraichir(); }
  } fin{this};
  modele_->Executer(item);
}

void TFrameCalendrier::CopierVersIndividus() {
  // Held in a named variable so that it lasts until the copy has returned; a temporary would end
  // on this very line.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // before the selection
  if (!ChoisirIndividus) return;
  QString jointures, condition;
  // A cancelled selection ends here, before the module is called. Going on would pass an empty
  // condition, which the module takes as every individual.
  if (!ChoisirIndividus(this, jointures, condition)) return;
  module_->CopierVersSelection(individu_, jointures, condition);
}

void TFrameCalendrier::Options() {
  if (!DemanderMotPasse(QString())) return;
  // Works on the frame's own module by reference, and exec() returns only once the dialog is
  // closed, so the module outlives it.
  TFormCalendrierAccesOptions dialogue(*module_, this);
  dialogue.exec();
}
