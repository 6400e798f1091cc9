/*
 * Shows one week of passages in a fixed grid, with buttons to move by a week and a box for
 * expected presence. PassSemaine holds the week and its counts: a click changes it, has it
 * recalculated and then calls rafraichir, which updates the texts and asks for a repaint. When
 * painting, the delegate passes each cell to GridDrawCell, which reads the counts straight from
 * PassSemaine. Changing the week or the data without rafraichir would therefore leave old content
 * on screen.
 */
#include "access/calendrier_passages_frame.h"
#include "access/calendrier_frame.h"
#include "access/pass_semaine.h"
#include "foundation/common/hourglass.h"
#include "foundation/data/parameters.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_string_grid.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace {
// Column 0 holds the meal names, 1 to 7 the days, 8 a blank gap and 9 the totals. Row 0 is blank,
// rows 1 to 4 are the meals and row 5 the headings.
constexpr int kColonnes = 10;
constexpr int kLignes = 6;
constexpr int kLargeur = 55;
constexpr int kHauteur = 30;

// Every cell is drawn by the frame.
class Dessin : public QStyledItemDelegate {
public:
  explicit Dessin(const TFrameCalendrierPassages* frame) : QStyledItemDelegate(nullptr), frame_(frame) {}
  // The base class is not called, so Qt draws neither text nor selection. GridDrawCell changes
  // pen, brush and font, and save and restore keep those changes from reaching the next cell.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    frame_->GridDrawCell(*painter, index.column(), index.row(), option.rect);
    painter->restore();
  }

private:
  const TFrameCalendrierPassages* frame_;
};

// The day record of a column: 1 to 7 the days, 9 the totals.
const TJourPassages& jourDeColonne(const TPassSemaine& s, int colonne) {
  // The gap shifts the totals: record 8 is shown in column 9. Column 8 and column 0 have no record
  // and raise, so callers must filter the column first, as GridDrawCell does with `jour`.
  if (colonne >= 1 && colonne <= 7) return s.Jour(colonne);
  if (colonne == 9) return s.Jour(8);
  throw Error(S("mauvaise colonne"));
}

// A setting that cannot be read, or is not a number, counts as 0, so the frame still opens, with
// icon buttons.
int typeSkin() {
  try {
    return EnsureParameters().GetLocalValue(S("general"), S("TYPE_SKIN")).trimmed().toInt();
  } catch (const std::exception&) {
    return 0;
  }
}
}  // namespace

TFrameCalendrierPassages::TFrameCalendrierPassages(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameCalendrierPassages"));
  PassSemaine = new TPassSemaine(this);
  Grid = new TZylPassageGrid(this);
  Grid->setObjectName(S("Grid"));
  Grid->setColumnCount(kColonnes);
  Grid->setRowCount(kLignes);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setDefaultSectionSize(kLargeur);
  Grid->verticalHeader()->setDefaultSectionSize(kHauteur);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionMode(QAbstractItemView::NoSelection);
  Grid->setShowGrid(false);
  Grid->setFocusPolicy(Qt::NoFocus);
  Grid->setItemDelegate(new Dessin(this));
  // With the scroll bars off, the size must fit every cell: 10 x 55 = 550 by 6 x 30 = 180 pixels,
  // plus the border on both sides.
  Grid->setFixedSize(kColonnes * kLargeur + 2 * Grid->frameWidth(), kLignes * kHauteur + 2 * Grid->frameWidth());
  // An unset cell has no item and would return null, while rafraichir and GridDrawCell use the
  // items without a test.
  for (int c = 0; c < kColonnes; ++c)
    for (int l = 0; l < kLignes; ++l) Grid->setItem(l, c, new QTableWidgetItem);

  const bool fleches = typeSkin() == 1;
  Precedent = new QPushButton(fleches ? S("<") : QString(), this);
  Precedent->setObjectName(S("Precedent"));
  Suivant = new QPushButton(fleches ? S(">") : QString(), this);
  Suivant->setObjectName(S("Suivant"));
  if (!fleches) {
    Precedent->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    Suivant->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  }
  for (QPushButton* b : {Precedent, Suivant}) b->setFixedWidth(40);
  PanelDisplaySem = new QLabel(this);
  PanelDisplaySem->setObjectName(S("PanelDisplaySem"));
  PanelDisplaySem->setAlignment(Qt::AlignCenter);
  PanelDisplaySem->setMinimumWidth(330);
  QFont gras = PanelDisplaySem->font();
  gras.setBold(true);
  PanelDisplaySem->setFont(gras);
  CBPresencePrevue = new QCheckBox(S("Présence prévue"), this);
  CBPresencePrevue->setObjectName(S("CBPresencePrevue"));

  auto* bas = new QHBoxLayout;
  bas->addWidget(Precedent);
  bas->addWidget(PanelDisplaySem);
  bas->addWidget(Suivant);
  bas->addSpacing(12);
  bas->addWidget(CBPresencePrevue);
  bas->addStretch(1);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Grid);
  v->addLayout(bas);
  v->addStretch(1);

  // A view: its week moves and its box work whether the file is edited or not.
  for (QWidget* w : std::initializer_list<QWidget*>{Precedent, Suivant, CBPresencePrevue}) SetTag(w, -9);
  connect(Precedent, &QPushButton::clicked, this, GuardedSlot([this] { PrecedentClick(); }));
  connect(Suivant, &QPushButton::clicked, this, GuardedSlot([this] { SuivantClick(); }));
  connect(CBPresencePrevue, &QCheckBox::clicked, this, GuardedSlot([this] { CBPresencePrevueClick(); }));
  // Fills in the row titles before an individual has been chosen.
  rafraichir();
}

TFrameCalendrierPassages::~TFrameCalendrierPassages() = default;

void TFrameCalendrierPassages::SetIndividu(int individu, int service) {
  // The box is offered for service 1 only, and is cleared so that one person's choice does not
  // carry over to the next.
  CBPresencePrevue->setVisible(service == 1);
  CBPresencePrevue->setChecked(false);
  // setChecked does not emit clicked, so CBPresencePrevueClick does not run and the flag has to be
  // reset by hand. This comes before the new individual is loaded.
  PassSemaine->PresencePrevue = false;
  // The current date is passed as the starting point, whatever week was shown for the previous
  // individual.
  PassSemaine->SetIndividu(individu, service, DateTime::now());
  rafraichir();
}

void TFrameCalendrierPassages::deplacer(int jours) {
  // Expected presence costs an access test per meal: it is dropped when
  // the week changes.
  CBPresencePrevue->setChecked(false);
  PassSemaine->PresencePrevue = false;
  // Moves of 7 or -7 days from a Monday land on a Monday again. The week must be set before
  // Calculer, which works on the week held by PassSemaine.
  PassSemaine->SetSemaine(PassSemaine->Lundi().addDays(jours));
  PassSemaine->Calculer();
  rafraichir();
}

void TFrameCalendrierPassages::SuivantClick() { deplacer(7); }
void TFrameCalendrierPassages::PrecedentClick() { deplacer(-7); }

void TFrameCalendrierPassages::CBPresencePrevueClick() {
  SablierScope sablier;
  // The flag is copied before Calculer so that the new counts take it into account; the hourglass
  // lasts until the method returns.
  PassSemaine->PresencePrevue = CBPresencePrevue->isChecked();
  PassSemaine->Calculer();
  rafraichir();
}

void TFrameCalendrierPassages::rafraichir() {
  const TPassSemaine& s = *PassSemaine;
  // Without a week the label keeps its previous text instead of showing an invalid date.
  if (!s.Lundi().isNull())
    PanelDisplaySem->setText(S("Semaine ") + QString::number(s.NumeroSemaine()) + S("  : ") +
                             QLocale().toString(s.Lundi().toQDate(), S("dd MMM yyyy")) + S(" -> ") +
                             QLocale().toString(s.GetFin().toQDate(), S("dd MMM yyyy")));
  // Headings sit in the bottom row, and heading 8 goes to column 9, past the gap. GridDrawCell
  // does not read these item texts: it asks PassSemaine again.
  for (int c = 1; c <= 7; ++c) Grid->item(5, c)->setText(s.GetEntete(c));
  Grid->item(5, 9)->setText(s.GetEntete(8));
  const char* titres[] = {" Matin", " Midi", " Soir", " Autre"};
  for (int l = 1; l <= 4; ++l) Grid->item(l, 0)->setText(QString::fromLatin1(titres[l - 1]));
  // The counts are not stored in the items, so a change in them alone would not make the grid
  // repaint.
  Grid->viewport()->update();
}

// Works in layers: a white background, then the content of the cell, then the thick separators.
// The separators come last because a later fill would cover them.
void TFrameCalendrierPassages::GridDrawCell(QPainter& p, int colonne, int ligne, const QRect& rect) const {
  p.setBrush(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(QPen(Qt::black, 2, Qt::SolidLine));
  const TPassSemaine& s = *PassSemaine;
  const bool jour = (colonne >= 1 && colonne <= 7) || colonne == 9;
  p.fillRect(rect, Qt::white);
  // Meal cells need a week; without one they stay white.
  if (ligne >= 1 && ligne <= 4 && jour && !s.Lundi().isNull()) {
    const TJourPassages& d = jourDeColonne(s, colonne);
    const int valeurs[] = {d.Matin, d.Midi, d.Soir, d.Autre};
    const quint32 couleurs[] = {0x43D9E4, 0x41D68F, 0xC19B55, 0xBFC8D5};
    const int n = valeurs[ligne - 1];
    // A count of 1 or more is written on the colour of its meal. Zero gives a plain shade, and a
    // negative value another shade with no number, so the sign of the count carries meaning here.
    if (n >= 1) {
      p.fillRect(rect, CouleurWindows(couleurs[ligne - 1]));
      p.drawText(rect.adjusted(7, 7, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(n));
    } else if (n == 0) {
      p.fillRect(rect, CouleurWindows(0xCACACA));
    } else {
      p.fillRect(rect, CouleurWindows(0xCADCDD));
    }
    p.setPen(QPen(Qt::black, 2, Qt::DotLine));
    p.drawLine(rect.topRight(), rect.bottomRight());
  } else if (ligne == 5 && jour) {
    QString texte;
    if (colonne == 9) {
      // The grand total is added up from the four meal totals: 2, 5, 1 and 0 give 8. Unlike the
      // day headings, it is drawn even when no week is set.
      const TJourPassages& t = jourDeColonne(s, 9);
      texte = QString::number(t.Matin + t.Midi + t.Soir + t.Autre);
    } else {
      texte = s.Lundi().isNull() ? QString() : s.GetEntete(colonne);
    }
    p.drawText(rect, Qt::AlignCenter, texte);
    p.setPen(QPen(Qt::black, 2, Qt::DashLine));
    p.drawLine(rect.topRight(), rect.bottomRight());
  } else if (colonne == 0 && ligne >= 1 && ligne <= 4) {
    // Only the meal names are drawn from the item texts, which rafraichir must have set.
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, Grid->item(ligne, 0)->text());
  }
  // Underlines the last meal row from column 1 on, the blank column 8 included, so the line runs
  // unbroken to the totals.
  if (ligne == 4 && colonne > 0) {
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
  }
  // Separates the meal names from Monday, from row 0 down to the last meal and not beside the
  // headings.
  if (colonne == 1 && ligne <= 4) {
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine));
    p.drawLine(rect.topLeft(), rect.bottomLeft());
  }
}
