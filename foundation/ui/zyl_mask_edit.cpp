#include "foundation/ui/zyl_mask_edit.h"
#include "foundation/ui/edit_mask.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/heure_saisie.h"
#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>
#include <algorithm>

int LargeurPourTexte(const QLineEdit& edit, const QString& text) {
  const QFontMetrics fm(edit.font());
  const QMargins tm = edit.textMargins();
  const QMargins cm = edit.contentsMargins();
  // Qt's line edit keeps 2 pixels on each side of its text, and room for the cursor.
  const int inner = fm.horizontalAdvance(text) + 2 * 2 + 1 + tm.left() + tm.right() + cm.left() + cm.right();
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  option.features = QStyleOptionFrame::None;
  if (!edit.hasFrame()) return inner;
  return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, fm.height()), &edit).width();
}

TZylMaskEdit::TZylMaskEdit(QWidget* parent) : QLineEdit(parent) {}
TZylMaskEdit::~TZylMaskEdit() = default;

void TZylMaskEdit::SetEditMask(const QString& editMask) {
  editMask_ = editMask;
  const QtEditMask mask = QtInputMaskFromEditMask(editMask);
  blank_ = mask.blank;
  setInputMask(mask.inputMask);
}

QString TZylMaskEdit::Positions() const {
  QString text = displayText();
  if (!inputMask().isEmpty()) text.replace(blank_, QLatin1Char(' '));
  return text;
}

void TZylMaskEdit::SetPositions(const QString& positions) {
  // A blank character keeps its position where a space would be skipped.
  QString text = positions;
  if (!inputMask().isEmpty()) text.replace(QLatin1Char(' '), blank_);
  setText(text);
}

void TZylMaskEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  selectAll();
}

// Entering the edit from the keyboard or from code selects its text, so that
// typing starts over at the first position.
void TZylMaskEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  const Qt::FocusReason r = event->reason();
  if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason) selectAll();
}

void TZylMaskEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A menu, a calendar or another window taking the focus is not leaving the edit.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  try {
    Exiting();
    if (OnExit) OnExit();
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
  }
}

TZylHeureEdit::TZylHeureEdit(QWidget* parent) : TZylMaskEdit(parent) {
  SetEditMask(QStringLiteral("!99:99;1;_"));
  AjusterLargeur();
  SetTime(std::nullopt);
  connect(this, &QLineEdit::textEdited, this, GuardedSlot([this] { userEdited(); }));
}

TZylHeureEdit::~TZylHeureEdit() = default;

void TZylHeureEdit::AjusterLargeur() {
  // Any time of the font, and the empty mask, show whole.
  int largeur = std::max(40, LargeurPourTexte(*this, QStringLiteral("__:__")));
  for (char c = '0'; c <= '9'; ++c) largeur = std::max(largeur, LargeurPourTexte(*this, QString(4, QLatin1Char(c)).insert(2, u':')));
  setFixedWidth(largeur);
}

void TZylHeureEdit::changeEvent(QEvent* event) {
  TZylMaskEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) AjusterLargeur();
}

void TZylHeureEdit::userEdited() {
  const HeureCorrigee corrigee = CorrigerFrappeHeure(Positions());
  if (corrigee.dernierBlanc < 0) return;
  SetPositions(corrigee.texte);
  setCursorPosition(corrigee.dernierBlanc);
}

void TZylHeureEdit::normalise() {
  const QString normalised = NormaliserHeure(Positions());
  if (normalised != Positions()) SetPositions(normalised);
}

void TZylHeureEdit::Exiting() { normalise(); }

std::optional<DateTime> TZylHeureEdit::Time() const { return LireHeure(NormaliserHeure(Positions())); }

void TZylHeureEdit::SetTime(std::optional<DateTime> time) { SetPositions(TexteHeure(time)); }
