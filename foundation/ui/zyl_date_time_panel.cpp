#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/range_conditions.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "platform/base/user_interaction.h"
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>

namespace {
// The order checks look at the values the edit is left with; the message
// and the correction wait until the focus has settled on its new control: a
// message box opened inside a focus change would disturb it.
void apresChangementDeFocus(QObject* context, std::function<void()> correction) {
  QTimer::singleShot(0, context, GuardedSlot(std::move(correction)));
}
}  // namespace

TZylDateTimePanel::TZylDateTimePanel(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::NoFrame); }

TZylDateTimePanel::~TZylDateTimePanel() = default;

QLineEdit* TZylDateTimePanel::AddLabel(const QString& text, int left, int top, int width) {
  auto* label = new QLineEdit(text, this);
  label->setReadOnly(true);
  label->setFrame(false);
  label->setFocusPolicy(Qt::NoFocus);
  label->setTextMargins(0, 0, 0, 0);
  QPalette p = label->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  label->setPalette(p);
  label->setGeometry(left, top, width, 15);
  // A caption wider than its place shows its beginning.
  label->setCursorPosition(0);
  return label;
}

// --- Dates ---------------------------------------------------------------------

TZylDateBetweenPanel::TZylDateBetweenPanel(QWidget* parent)
    : TZylDateTimePanel(parent), editDebut_(new TZyldateEdit(this)), editFin_(new TZyldateEdit(this)) {
  resize(240, 30);
  AddLabel(QStringLiteral("du"), 7, 8, 17)->setObjectName(QStringLiteral("LabelDu"));
  AddLabel(QStringLiteral("au"), 124, 8, 17)->setObjectName(QStringLiteral("LabelAu"));
  editDebut_->setObjectName(QStringLiteral("EditDebut"));
  editFin_->setObjectName(QStringLiteral("EditFin"));
  editDebut_->move(30, 5);
  editFin_->move(140, 5);
  editFin_->OnExit = [this] {
    if (editFin_->Date() < editDebut_->Date()) apresChangementDeFocus(this, [this] { checkOrder(); });
  };
  auto closeUp = [this] {
    if (OnDateChange) OnDateChange(*this);
  };
  editDebut_->OnCloseUp = closeUp;
  editFin_->OnCloseUp = closeUp;
}

TZylDateBetweenPanel::~TZylDateBetweenPanel() = default;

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
  resize(145, 57);
  AddLabel(QStringLiteral("Heure de début "), 7, 8, 80)->setObjectName(QStringLiteral("LabelDebut"));
  AddLabel(QStringLiteral("Heure de fin "), 7, 33, 80)->setObjectName(QStringLiteral("LabelFin"));
  editDebut_->setObjectName(QStringLiteral("EditDebut"));
  editFin_->setObjectName(QStringLiteral("EditFin"));
  editDebut_->move(100, 7);
  editFin_->move(100, 31);
  for (TZylHeureEdit* edit : {editDebut_, editFin_})
    edit->OnExit = [this, edit] {
      if (HeuresEnDesordre(HeureDebut(), HeureFin()))
        apresChangementDeFocus(this, [this, edit] { checkOrder(edit); });
    };
}

TZylTimeBetweenPanel::~TZylTimeBetweenPanel() = default;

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

void TZylTimeBetweenPanel::checkOrder(TZylHeureEdit* left) {
  if (!HeuresEnDesordre(HeureDebut(), HeureFin())) return;
  UserInteraction::get().systemMessage(QStringLiteral("L'heure de début doit être inférieure à l'heure de fin"),
                                       QString(), MessageKind::Information);
  left->SetTime(std::nullopt);
  left->setFocus(Qt::OtherFocusReason);
}
