#pragma once
// The main window's menus as data: five menu bars (the main one and the
// four that replace it on some workstations) and two pop-ups, each item
// with its component name, caption, Tag, design visibility and the command
// its click runs. The window builds its QMenus from this; the visibility
// rules (menu_rules.h) work on the model, without widgets.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

struct MenuItemDef {
  const char* Set;      // "MainMenu1", "MainMenuCafeteria", …, "PopupMenu1"
  int Depth;            // 0: top-level menu (or pop-up item)
  const char* Name;     // component name
  const char* Caption;
  int Tag;              // a service number under "Etats"
  bool Hidden;          // invisible at design time
  const char* Handler;  // the command run on click; empty for sub-menu headers
};

const std::vector<MenuItemDef>& MenuLayout();

struct MenuItem {
  QString Set, Name, Caption, Handler;
  int Tag = 0;
  bool Visible = true;
  int Parent = -1;  // index in the model; -1 for a top-level item
  QVector<int> Children;
};

class MenuModel {
public:
  // Every set of the layout, at its design visibility.
  MenuModel();

  const QVector<MenuItem>& Items() const { return items_; }
  // -1 when no item has that name.
  int IndexOf(const QString& name) const { return index_.value(name, -1); }
  const MenuItem* Find(const QString& name) const;
  // True when the item exists and is visible (its own flag, as the rules set it).
  bool Visible(const QString& name) const;
  // Does nothing for a name the layout does not have.
  void SetVisible(const QString& name, bool visible);
  void SetCaption(const QString& name, const QString& caption);
  // The top-level items of a set, in order.
  QVector<int> Roots(const QString& set) const;
  // The children of an item, by name.
  QStringList ChildNames(const QString& name) const;

private:
  QVector<MenuItem> items_;
  QHash<QString, int> index_;
};
