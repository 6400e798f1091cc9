/*
 * Lays out two filter panels, a date range and a time range, and turns their values into SQL
 * conditions and labels. Each panel creates its edits and captions, then a layout pass measures
 * them and moves them apart; the same pass runs again when the font or style changes. When an edit
 * is left with the range out of order, the panel queues a second check that shows a message and
 * corrects the value once the focus has settled.
 */
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/range_conditions.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "platform/base/user_interaction.h"
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QLineEdit>
#include <algorithm>

namespace {
// The order checks look at the values the edit is left with; the message
// and the correction wait until the focus has settled on its new control: a
// message box opened inside a focus change would disturb it.
void apresChangementDeFocus(QObject* context, std::function<void()> correction) {
  // The context object ties the call to the panel: if the panel is destroyed first, Qt drops the
  // call.
  QTimer::singleShot(0, context, GuardedSlot(std::move(correction)));
}
}  // namespace

TZylDateTimePanel::TZylDateTimePanel(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::NoFrame); }

TZylDateTimePanel::~TZylDateTimePanel() = default;

void TZylDateTimePanel::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // The captions get the new font before the layout pass, which measures their text with it.
    for (QLineEdit* label : labels_) label->setFont(font());
    Disposer();
  }
}

void TZylDateTimePanel::PlacerLabel(QLineEdit* label, int left, int top, int width) {
  const QFontMetrics fm(label->font());
  label->setGeometry(left, top, std::max(width, LargeurPourTexte(*label, label->text())), std::max(15, fm.height()));
  // A line edit scrolls to its cursor, so position 0 keeps the start of the caption visible.
  label->setCursorPosition(0);
}

QLineEdit* TZylDateTimePanel::AddLabel(const QString& text, int left, int top, int width) {
  auto* label = new QLineEdit(text, this);
  label->setReadOnly(true);
  label->setFrame(false);
  label->setFocusPolicy(Qt::NoFocus);
  label->setTextMargins(0, 0, 0, 0);
  // A caption: the skin's border and padding of the edits would crop it.
  label->setStyleSheet(QStringLiteral("QLineEdit { border: none; padding: 0px; background: transparent; }"));
  label->setFont(font());
  // Remembered so that a later font change can be handed to this caption.
  labels_ << label;
  QPalette p = label->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  label->setPalette(p);
  // Comes after the font is set, because the width and height are measured from it.
  PlacerLabel(label, left, top, width);
  return label;
}

// --- Dates ---------------------------------------------------------------------

TZylDateBetweenPanel::TZylDateBetweenPanel(QWidget* parent)
    : TZylDateTimePanel(parent), editDebut_(new TZyldateEdit(this)), editFin_(new TZyldateEdit(this)) {
  labelDu_ = AddLabel(QStringLiteral("du"), 7, 8, 17);
  labelDu_->setObjectName(QStringLiteral("LabelDu"));
  labelAu_ = AddLabel(QStringLiteral("au"), 124, 8, 17);
  labelAu_->setObjectName(QStringLiteral("LabelAu"));
  editDebut_->setObjectName(QStringLiteral("EditDebut"));
  editFin_->setObjectName(QStringLiteral("EditFin"));
  Disposer();
  // Only leaving the end date starts a check; the start can be moved past the end without a
  // message until then.
  editFin_->OnExit = [this] {
    if (editFin_->Date() < editDebut_->Date()) apresChangementDeFocus(this, [this] { checkOrder(); });
  };
  // Runs on each closing of either calendar, whether or not the date was changed.
  auto closeUp = [this] {
    if (OnDateChange) OnDateChange(*this);
  };
  editDebut_->OnCloseUp = closeUp;
  editFin_->OnCloseUp = closeUp;
}

TZylDateBetweenPanel::~TZylDateBetweenPanel() = default;

// Design: "du" at 7, the start at 30, "au" at 124, the end at 140, 240 × 30.
void TZylDateBetweenPanel::Disposer() {
  // The "au" caption is created last, so once it exists both edits and the other caption do too.
  if (!labelAu_) return;  // still being built
  constexpr int ecart = 3;  // between a caption's text and the next control
  editDebut_->AjusterLargeur();
  editFin_->AjusterLargeur();
  const int hauteur = editDebut_->sizeHint().height();
  editDebut_->setFixedHeight(std::max(21, hauteur));
  editFin_->setFixedHeight(std::max(21, hauteur));
  // Centres the caption on an edit whose top is 5, never above 8: a 21 pixel edit with a 15 pixel
  // caption gives 5 + 3 = 8, a 31 pixel edit with a 21 pixel caption gives 10.
  const int labelTop = std::max(8, 5 + (editDebut_->height() - std::max(15, labelDu_->fontMetrics().height())) / 2);
  PlacerLabel(labelDu_, 7, labelTop, 17);
  editDebut_->move(std::max(30, 7 + LargeurPourTexte(*labelDu_, labelDu_->text()) + ecart), 5);
  // Qt's right() is the last pixel inside, hence the + 1. With the start at 30 and 90 wide, 119 +
  // 1 + 3 is 123, so the design position 124 still holds.
  PlacerLabel(labelAu_, std::max(124, editDebut_->geometry().right() + 1 + ecart), labelTop, 17);
  editFin_->move(std::max(140, labelAu_->x() + LargeurPourTexte(*labelAu_, labelAu_->text()) + ecart), 5);
  // At design sizes the end finishes at 230 and 10 more make 240, while 5 + 21 + 4 makes the
  // height 30.
  const QSize size(std::max(240, editFin_->geometry().right() + 1 + 10), std::max(30, 5 + editFin_->height() + 4));
  // The size hint returns this minimum, so layouts follow the panel as it grows.
  setMinimumSize(size);
  resize(size);
}

QString TZylDateBetweenPanel::SQLDateDebut() const { return editDebut_->GetSQLDate(); }

QString TZylDateBetweenPanel::SQLdateFin() const { return editFin_->GetSQLDate(); }

QString TZylDateBetweenPanel::GetSQLCondition(bool withAnd) const { return GetSQLConditionForField(Fieldname, withAnd); }

QString TZylDateBetweenPanel::GetSQLConditionForField(const QString& fieldName, bool withAnd) const {
  return DateBetweenSQLCondition(fieldName, editDebut_->Date(), editFin_->Date(), withAnd);
}

void TZylDateBetweenPanel::AppendSQLCondition(QString& where) const { AppendControlSQLCondition(where, *this); }

QString TZylDateBetweenPanel::GetSelectionLabel(const QString& suffix) const {
  return DateBetweenSelectionLabel(FieldLabel, Fieldname, editDebut_->Date(), editFin_->Date(), suffix);
}

// Tests again because the dates may have changed while the call was queued. Equal dates are in
// order, so copying the start into the end is enough to satisfy the next check.
void TZylDateBetweenPanel::checkOrder() {
  if (editFin_->Date() >= editDebut_->Date()) return;
  UserInteraction::get().systemMessage(
      QStringLiteral("La date de fin doit être supérieure ou égale à la date de début"), QString(),
      MessageKind::Information);
  try {
    editFin_->SetDate(editDebut_->Date());
    editFin_->setFocus(Qt::OtherFocusReason);
  } catch (...) {
    // The message said it; a correction that fails leaves the dates to the user.
  }
}

// --- Times ---------------------------------------------------------------------

TZylTimeBetweenPanel::TZylTimeBetweenPanel(QWidget* parent)
    : TZylDateTimePanel(parent), editDebut_(new TZylHeureEdit(this)), editFin_(new TZylHeureEdit(this)) {
  labelDebut_ = AddLabel(QStringLiteral("Heure de début "), 7, 8, 80);
  labelDebut_->setObjectName(QStringLiteral("LabelDebut"));
  labelFin_ = AddLabel(QStringLiteral("Heure de fin "), 7, 33, 80);
  labelFin_->setObjectName(QStringLiteral("LabelFin"));
  editDebut_->setObjectName(QStringLiteral("EditDebut"));
  editFin_->setObjectName(QStringLiteral("EditFin"));
  Disposer();
  // Either edit can start the check, and each callback keeps its own edit so that the one just
  // left is the one corrected.
  for (TZylHeureEdit* edit : {editDebut_, editFin_})
    edit->OnExit = [this, edit] {
      if (HeuresEnDesordre(HeureDebut(), HeureFin()))
        apresChangementDeFocus(this, [this, edit] { checkOrder(edit); });
    };
}

TZylTimeBetweenPanel::~TZylTimeBetweenPanel() = default;

// Design: the captions at 7 (80 wide, tops 8 and 33), the edits at 100
// (tops 7 and 31), 145 × 57.
void TZylTimeBetweenPanel::Disposer() {
  // The same guard as in the date panel: this caption is the last control created.
  if (!labelFin_) return;  // still being built
  constexpr int ecart = 3;
  editDebut_->AjusterLargeur();
  editFin_->AjusterLargeur();
  const int hauteur = std::max(21, editDebut_->sizeHint().height());
  editDebut_->setFixedHeight(hauteur);
  editFin_->setFixedHeight(hauteur);
  const int labelHeight = std::max(15, labelDebut_->fontMetrics().height());
  // Both edits share one left position, set by the wider caption: 100 pixels of text move them
  // from 100 to 7 + 100 + 3 = 110.
  const int captions = std::max(LargeurPourTexte(*labelDebut_, labelDebut_->text()),
                                LargeurPourTexte(*labelFin_, labelFin_->text()));
  const int left = std::max(100, 7 + captions + ecart);
  // Edits 21 high leave the second one at its design top, 7 + 21 + 3 = 31; at 30 high it moves
  // down to 40.
  const int finTop = std::max(31, 7 + hauteur + 3);
  editDebut_->move(left, 7);
  editFin_->move(left, finTop);
  // Captions are centred on their edits: 15 high beside 21 gives tops of 10 and 34.
  PlacerLabel(labelDebut_, 7, std::max(8, 7 + (hauteur - labelHeight) / 2), 80);
  PlacerLabel(labelFin_, 7, std::max(33, finTop + (hauteur - labelHeight) / 2), 80);
  const QSize size(std::max(145, left + editDebut_->width() + 5), std::max(57, finTop + hauteur + 5));
  setMinimumSize(size);
  resize(size);
}

std::optional<DateTime> TZylTimeBetweenPanel::HeureDebut() const { return editDebut_->Time(); }
void TZylTimeBetweenPanel::SetHeureDebut(std::optional<DateTime> time) { editDebut_->SetTime(time); }
std::optional<DateTime> TZylTimeBetweenPanel::HeureFin() const { return editFin_->Time(); }
void TZylTimeBetweenPanel::SetHeureFin(std::optional<DateTime> time) { editFin_->SetTime(time); }

QString TZylTimeBetweenPanel::GetSQLCondition(bool withAnd) const {
  return TimeBetweenSQLCondition(Fieldname, HeureDebut(), HeureFin(), withAnd);
}

void TZylTimeBetweenPanel::AppendSQLCondition(QString& where) const { AppendControlSQLCondition(where, *this); }

QString TZylTimeBetweenPanel::GetSelectionLabel(const QString&) const {
  return TimeBetweenSelectionLabel(FieldLabel, HeureDebut(), HeureFin());
}

// Equal times count as out of order, so copying the other time would not help as it does for
// dates. The edit just left is emptied and takes the focus back, and the other keeps its value.
void TZylTimeBetweenPanel::checkOrder(TZylHeureEdit* left) {
  if (!HeuresEnDesordre(HeureDebut(), HeureFin())) return;
  UserInteraction::get().systemMessage(QStringLiteral("L'heure de début doit être inférieure à l'heure de fin"),
                                       QString(), MessageKind::Information);
  left->SetTime(std::nullopt);
  left->setFocus(Qt::OtherFocusReason);
}
