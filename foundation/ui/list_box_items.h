#pragma once
// The items of a list box: captions with an identifier beside each, as a
// list model for a view. Both lists change together, so they stay parallel.
#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QStringList>

class ListBoxItems : public QAbstractListModel {
  Q_OBJECT
public:
  explicit ListBoxItems(QObject* parent = nullptr);

  int Count() const { return int(ids_.size()); }
  QString Caption(int row) const { return captions_[row]; }
  QString ID(int row) const { return ids_[row]; }
  const QStringList& GetIDs() const { return ids_; }
  const QStringList& GetCaptions() const { return captions_; }

  // AjouterItem.
  void Add(const QString& id, const QString& caption);
  // SupprimerItem.
  void Remove(int row);
  // Several rows, from the last to the first.
  void RemoveRows(QList<int> rows);
  void Clear();
  void Assign(const QStringList& ids, const QStringList& captions);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  QStringList ids_;
  QStringList captions_;
};
