#pragma once
// A list of components a form keeps together (the readers of a device form,
// the frames of a page), owning them when OwnsObject is set: then they go
// with the list. A component destroyed elsewhere leaves an empty place (its
// index keeps naming nothing), never a dangling one.
//   QXListComponents lecteurs(this);
//   lecteurs.setOwnsObject(true);
//   const int i = lecteurs.Add(new TLecteurBadge);
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QXListComponents : public QObject {
  Q_OBJECT
  Q_PROPERTY(int count READ count)
  Q_PROPERTY(bool OwnsObject READ OwnsObject WRITE setOwnsObject)
public:
  explicit QXListComponents(QObject* owner = nullptr);
  // Destroys the components it owns.
  ~QXListComponents() override;

  // The number of components added (and not removed by Clear).
  int count() const { return int(items_.size()); }
  bool OwnsObject() const { return ownsObject_; }
  // Applies to the components already in the list as to those added later.
  void setOwnsObject(bool owns) { ownsObject_ = owns; }

  // Adds the component at the end and returns its index.
  virtual int Add(QObject* component);
  // The component at the index; nullptr when it was destroyed since. The
  // index must be within count().
  QObject* Items(int index) const;
  int IndexOf(const QObject* component) const;
  // Empties the list, destroying the components it owns.
  void Clear();

private:
  QList<QPointer<QObject>> items_;
  bool ownsObject_ = false;
};
