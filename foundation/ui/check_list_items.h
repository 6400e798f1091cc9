#pragma once
// The items of a check list: captions, the identifiers beside them and their
// check marks, as a list model that a view shows with check boxes. The
// identifier lists stay parallel to the captions because every change goes
// through here.
#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QStringList>

class CheckListItems : public QAbstractListModel {
  Q_OBJECT
public:
  struct Item {
    QString id;
    QString caption;
    bool checked = false;
  };

  explicit CheckListItems(QObject* parent = nullptr);

  int Count() const { return int(items_.size()); }
  const Item& At(int row) const { return items_[row]; }
  QString Caption(int row) const { return items_[row].caption; }
  QString ID(int row) const { return items_[row].id; }
  bool IsChecked(int row) const { return items_[row].checked; }
  void SetChecked(int row, bool checked);

  // AjouterItem, AjouterItemCoche.
  void Add(const QString& id, const QString& caption, bool checked = false);
  void Remove(int row);
  void Clear();
  // Every item at once (one reset of the views).
  void Assign(QList<Item> items);

  QStringList GetIDs() const;
  QStringList GetCaptions() const;
  QStringList GetCheckedIDs() const;
  QStringList GetUncheckedIDs() const;
  QStringList GetCheckedItems() const;
  QStringList GetUncheckedItems() const;
  int CheckedCount() const;

  // An empty text checks every item; otherwise an item is checked exactly
  // when its identifier is one of the comma-separated ones.
  void SetCheckedIDs(const QString& commaText);
  bool IsAllChecked() const { return CheckedCount() == Count(); }
  bool IsNoneChecked() const { return CheckedCount() == 0; }
  // The selection filters nothing.
  bool IsAllOrNoneChecked() const { return IsAllChecked() || IsNoneChecked(); }
  void CheckAll() { setAll(true); }
  void UnCheckAll() { setAll(false); }
  // Checks the item of that identifier; an unknown one is ignored.
  void CheckID(int id);
  // 0 stands for the none item (-1) unless an item has the identifier 0.
  bool IsIDChecked(int id) const;
  int IndexOfID(const QString& id) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The views' way in: a check changed here is the user's click.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
  // The user checked or unchecked an item through a view.
  void CheckClicked(int row);

private:
  void setAll(bool checked);
  void changed(int first, int last);

  QList<Item> items_;
};
