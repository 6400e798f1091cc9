#include "foundation/ui/clavier_virtuel_form.h"
#include "foundation/ui/clavier_azerty_frame.h"
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {
QPointer<TFormClavierVirtuel>& instance() {
  static QPointer<TFormClavierVirtuel> form;
  return form;
}

// The on-enter handler of the edits of one form.
class EntreeEditions : public QObject {
public:
  explicit EntreeEditions(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ClavierVirtuelEntreeEditions"));
  }
  std::function<void(QWidget*)> onEnter;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && onEnter) onEnter(static_cast<QWidget*>(watched));
    return false;
  }
};

// Edits (plain, data-aware, masked) and spin boxes; the edit inside a spin
// box or a combo box is part of that control.
bool isEdition(QWidget* w) {
  if (qobject_cast<QAbstractSpinBox*>(w)) return true;
  QWidget* parent = w->parentWidget();
  return qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(parent) && !qobject_cast<QComboBox*>(parent);
}
}  // namespace

TFormClavierVirtuel::TFormClavierVirtuel() : QDialog(nullptr) {
  setObjectName(QStringLiteral("FormClavierVirtuel"));
  setWindowTitle(QStringLiteral("Clavier"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FrameClavierAzertyVRK1 = new TFrameClavierAzertyVRK(this);
  FrameClavierAzertyVRK1->setObjectName(QStringLiteral("FrameClavierAzertyVRK1"));
  layout->addWidget(FrameClavierAzertyVRK1);
  setFixedSize(465, 136);
}

TFormClavierVirtuel::~TFormClavierVirtuel() = default;

TFormClavierVirtuel* TFormClavierVirtuel::Instance() { return instance(); }

void TFormClavierVirtuel::Afficher(QWidget* target, int top, int left) { AfficherClavier(target, top, left); }

void TFormClavierVirtuel::AfficherClavier(QWidget* target, int top, int left) {
  QPointer<TFormClavierVirtuel>& form = instance();
  if (!form) {
    form = new TFormClavierVirtuel();
    form->move(left >= 0 ? left : form->x(), top >= 0 ? top : 180);
  }
  // A window of its own, but one of the window it types into: over a form
  // running modally (the individuals' search) a keyboard of no window's
  // would take no click until that form ends.
  if (QWidget* fenetre = target ? target->window() : nullptr; fenetre && form->parentWidget() != fenetre) {
    const QPoint position = form->pos();
    form->setParent(fenetre, form->windowFlags());
    form->move(position);
  }
  form->FrameClavierAzertyVRK1->SetControle(target);
  form->show();
}

void TFormClavierVirtuel::LierEditions(QWidget* form, std::function<void(QWidget*)> onEnter) {
  if (!form) return;
  auto* filter = form->findChild<EntreeEditions*>(QStringLiteral("ClavierVirtuelEntreeEditions"),
                                                  Qt::FindDirectChildrenOnly);
  if (!filter) {
    filter = new EntreeEditions(form);
    for (QWidget* w : form->findChildren<QWidget*>())
      if (isEdition(w)) w->installEventFilter(filter);
  }
  filter->onEnter = std::move(onEnter);
}

void TFormClavierVirtuel::PositionnerFormulaire(QWidget* form, int left) {
  if (!form) return;
  form->move(30, 20);
  if (TFormClavierVirtuel* clavier = instance()) clavier->move(left > 0 ? left : form->width() + 30, 180);
}
