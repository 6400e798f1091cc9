/*
 * Keeps components by index through guarded pointers, which turn null when a component is
 * destroyed elsewhere, so the other indexes stay valid. Ownership matters only when the list is
 * emptied.
 */
#include "foundation/data/qx_list_components.h"
#include "platform/base/errors.h"

QXListComponents::QXListComponents(QObject* owner) : QObject(owner) {}

QXListComponents::~QXListComponents() { Clear(); }

int QXListComponents::Add(QObject* component) {
  items_.append(component);
  return int(items_.size()) - 1;
}

QObject* QXListComponents::Items(int index) const {
  if (index < 0 || index >= items_.size())
    throw Error(QStringLiteral("Index de liste hors limites (") + QString::number(index) + QStringLiteral(")"));
  return items_[index].data();
}

int QXListComponents::IndexOf(const QObject* component) const {
  for (int i = 0; i < items_.size(); ++i)
    if (component && items_[i].data() == component) return i;
  return -1;
}

void QXListComponents::Clear() {
  // Taken out first: destroying one component may destroy another of the list.
  const QList<QPointer<QObject>> items = std::exchange(items_, {});
  if (!ownsObject_) return;
  // A component destroyed earlier in this loop reads as null here, and deleting null does nothing.
  for (const QPointer<QObject>& item : items) delete item.data();
}
