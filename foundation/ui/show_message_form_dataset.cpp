#include "foundation/ui/show_message_form_dataset.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/errors.h"
#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <algorithm>

namespace {
// Below the message label, above the buttons' row (25 high, 12 from the bottom).
constexpr int kListTop = 126;
constexpr int kListBottomMargin = 25 + 12 + 8;

// Keeps the list between the message and the buttons when the window is resized.
class ListPlacer : public QObject {
public:
  ListPlacer(TShowMessageForm& form, QWidget& list) : QObject(&form), form_(form), list_(list) {
    form.installEventFilter(this);
    place();
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) place();
    return false;
  }

private:
  void place() {
    // Seen before the window lays its own parts out: its size is what counts.
    const int bottom = form_.height() - kListBottomMargin;
    list_.setGeometry(10, kListTop, form_.width() - 20, std::max(40, bottom - kListTop));
  }
  TShowMessageForm& form_;
  QWidget& list_;
};
}  // namespace

int ShowMessageFormChoixDataset(const QString& message, DataSet& dataset) {
  TShowMessageForm form;
  auto* list = new TZylDatasetCheckListBox(&form);
  list->setObjectName(QStringLiteral("ListBoxDataset"));
  list->SetColumns(2);
  list->LoadDataset(dataset, false);
  // Nothing is chosen until the user checks a row.
  list->UnCheckAll();
  form.Annuler->show();
  form.resize(form.width(), 400);
  form.SetMessage(message);
  new ListPlacer(form, *list);

  // OK accepts exactly one checked row; the window stays open otherwise.
  QObject::disconnect(form.Valider, &QPushButton::clicked, &form, nullptr);
  QObject::connect(form.Valider, &QPushButton::clicked, &form, GuardedSlot([&form, list] {
                     const int checked = list->Items().CheckedCount();
                     if (checked == 0) {
                       AfficheMessage(QStringLiteral("Vous devez sélectionner un choix"));
                     } else if (checked > 1) {
                       AfficheMessage(QStringLiteral("Vous devez sélectionner un seul choix"));
                     } else {
                       form.Repondu = true;
                       form.done(ModalResult::mrOk);
                     }
                   }));
  if (form.exec() != ModalResult::mrOk) return -1;
  const QString id = list->GetCheckedIDs().value(0);
  bool ok = false;
  const int value = id.toInt(&ok);
  if (!ok) throw Error(QStringLiteral("Identifiant non numérique : \"%1\"").arg(id));
  return value;
}
