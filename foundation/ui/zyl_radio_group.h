#pragma once
// The radio group that chooses a report's sort order: each caption has its
// ORDER BY field list beside it. The buttons stand in `Columns` columns,
// filled one column after the other (as many rows as the items need: with
// 5 items in 4 columns, 2, 2 and 1).
#include <QtWidgets/QGroupBox>

class QButtonGroup;
class QGridLayout;

class TZylRadioGroup : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
public:
  explicit TZylRadioGroup(QWidget* parent = nullptr);
  ~TZylRadioGroup() override;

  const QStringList& Items() const { return captions_; }
  // Parallel to the captions; a caption without one sorts on itself.
  QStringList ItemsOrderByFieldLists;
  // Adds a caption with its own radio button.
  void AjouterItem(const QString& caption);
  void AjouterTri(const QString& caption, const QString& orderByFields);
  void ClearTris();
  int ItemIndex() const;
  void SetItemIndex(int index);

  QString GetSelectedCaption() const;
  QString GetOrderByFields() const;
  QString GetOrderBy(bool withKeyword) const;

  // 1 at creation; below 1 counts as 1. The buttons are placed again.
  int Columns() const { return columns_; }
  void SetColumns(int columns);

private:
  void placer();
  QStringList captions_;
  QButtonGroup* group_;
  QGridLayout* layout_;
  int columns_ = 1;
};
