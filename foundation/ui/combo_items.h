#pragma once
// The items of a single-choice filter combo: captions with identifiers, and
// the two special items, "no choice" (no filter) and "Aucun" (the field is
// null), first in that order when the combo offers them. The combo holds
// the selection; the condition and criteria text of a selection are here.
#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QStringList>

class DataSet;

class ComboItems : public QAbstractListModel {
  Q_OBJECT
public:
  enum class Kind { Ordinary, NoChoice, None };

  explicit ComboItems(QObject* parent = nullptr);

  QString Fieldname;
  QString FieldLabel;
  bool StringIdentifiers = false;
  bool WithNoneSelection() const { return withNone_; }
  bool NoChoiceAllowed() const { return noChoice_; }
  const QString& NoChoiceDesignation() const { return noChoiceDesignation_; }
  // While the list holds no ordinary item the special items follow these at once.
  void SetWithNoneSelection(bool on);
  void SetNoChoiceAllowed(bool on);
  void SetNoChoiceDesignation(const QString& text);

  int Count() const { return int(items_.size()); }
  QString Caption(int row) const { return items_[row].caption; }
  QString ID(int row) const { return items_[row].id; }
  Kind KindAt(int row) const { return items_[row].kind; }
  QStringList ItemsIDs() const;
  int IndexOfID(const QString& id) const;

  // Empties the list and puts the special items back.
  void Clear();
  // Returns the new item's row.
  int AjouterItem(const QString& id, const QString& caption);
  // Clear, then one item per row ("designation", "ID"); opens a closed dataset.
  void LoadDataset(DataSet& dataset);

  // The condition of the item at `selected` (-1: none selected); " and " in
  // front when asked, no parentheses.
  QString SQLCondition(int selected, bool withAnd) const;
  // "label : text" (the text alone without a label) then the suffix, for
  // the text the combo shows; empty when it shows nothing.
  QString SelectionLabel(const QString& displayed, const QString& suffix) const;
  // The identifier as an integer; -1 when empty or not a number.
  static int IntID(const QString& id);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  struct Item {
    QString id;
    QString caption;
    Kind kind = Kind::Ordinary;
  };
  QList<Item> specialItems() const;
  void resetSpecialsWhenEmpty();

  QList<Item> items_;
  bool withNone_ = false;
  bool noChoice_ = false;
  QString noChoiceDesignation_ = QStringLiteral(" ");
};
