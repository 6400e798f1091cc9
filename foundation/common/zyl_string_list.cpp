/*
 * Keeps strings and optional integers in two parallel lists: adding, deleting and clearing change
 * both, so an index names the same item in each.
 */
#include "foundation/common/zyl_string_list.h"
#include "platform/base/errors.h"

int TZylStringList::Add(const QString& s) { return AddObject(s, std::nullopt); }

int TZylStringList::Add(const QString& s, int v) {
  if (!FOwnObject)
    throw Error(QStringLiteral("La méthode add(s1,v2) ne peut être appelée que si TZylStringList.FOwnObject=true"));
  return AddObject(s, v);
}

// Doesn't look at FOwnObject; only Add(s, v) does.
int TZylStringList::AddObject(const QString& s, std::optional<int> v) {
  strings_.append(s);
  entiers_.append(v);
  return int(strings_.size()) - 1;
}

int TZylStringList::GetEntier(int i) const {
  // An index out of range raises the same error as an item without an integer.
  if (i < 0 || i >= entiers_.size() || !entiers_[i]) throw Error(QStringLiteral("Pas d'entier dans le second membre de la liste"));
  return *entiers_[i];
}

// Precondition: i from 0 to Count() - 1, not checked here.
void TZylStringList::Delete(int i) {
  strings_.removeAt(i);
  entiers_.removeAt(i);
}

void TZylStringList::Clear() {
  strings_.clear();
  entiers_.clear();
}
