#pragma once
// The radio group that chooses a report's sort order: each caption has its
// ORDER BY field list beside it.
#include <QtWidgets/QGroupBox>

class QButtonGroup;
class QVBoxLayout;

class TZylRadioGroup : public QGroupBox {
  Q_OBJECT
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

private:
  QStringList captions_;
  QButtonGroup* group_;
  QVBoxLayout* layout_;
};
