/*
 * Turns the flat, depth-marked menu table into one vector of items linked by parent and child
 * indexes, plus a hash from name to index. The constructor does all the linking in a single pass.
 * Afterwards only visibility and captions change, so the indexes stay valid, and the setters reach
 * an item through the hash.
 */
#include "app/menu_layout.h"

MenuModel::MenuModel() {
  QVector<int> parents;  // the last item seen at each depth of the current set
  QString set;
  for (const MenuItemDef& d : MenuLayout()) {
    if (set != QLatin1String(d.Set)) {
      set = QString::fromLatin1(d.Set);
      parents.clear();
    }
    MenuItem item;
    item.Set = set;
    item.Name = QString::fromLatin1(d.Name);
    item.Caption = QString::fromUtf8(d.Caption);
    item.Handler = QString::fromLatin1(d.Handler);
    item.Tag = d.Tag;
    item.Visible = !d.Hidden;
    // Drops the deeper levels of the previous branch. With depths 0, 1, 2, 1 the fourth item cuts
    // the list to two entries and takes entry 0 as its parent.
    parents.resize(d.Depth + 1);
    item.Parent = d.Depth > 0 ? parents[d.Depth - 1] : -1;
    const int i = static_cast<int>(items_.size());
    items_.append(item);
    if (item.Parent >= 0) items_[item.Parent].Children.append(i);
    parents[d.Depth] = i;
    // Unnamed items stay in the tree but cannot be found by name.
    if (!item.Name.isEmpty()) index_.insert(item.Name, i);
  }
}

const MenuItem* MenuModel::Find(const QString& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &items_[i];
}

bool MenuModel::Visible(const QString& name) const {
  const MenuItem* item = Find(name);
  return item && item->Visible;
}

void MenuModel::SetVisible(const QString& name, bool visible) {
  const int i = IndexOf(name);
  if (i >= 0) items_[i].Visible = visible;
}

void MenuModel::SetCaption(const QString& name, const QString& caption) {
  const int i = IndexOf(name);
  if (i >= 0) items_[i].Caption = caption;
}

QVector<int> MenuModel::Roots(const QString& set) const {
  QVector<int> roots;
  for (int i = 0; i < items_.size(); ++i)
    if (items_[i].Set == set && items_[i].Parent < 0) roots.append(i);
  return roots;
}

QStringList MenuModel::ChildNames(const QString& name) const {
  QStringList names;
  if (const MenuItem* item = Find(name))
    for (int c : item->Children) names << items_[c].Name;
  return names;
}
