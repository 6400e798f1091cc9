#pragma once
// A string list that may carry an integer beside each string (ids behind
// the texts of a list box, for instance).
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

class TZylStringList {
public:
  // With ownObject the list holds the integers given to Add(s, v).
  explicit TZylStringList(bool ownObject = false) : FOwnObject(ownObject) {}

  bool ownsObjects() const { return FOwnObject; }
  int Count() const { return int(strings_.size()); }
  const QString& Strings(int i) const { return strings_.at(i); }
  const QString& operator[](int i) const { return strings_.at(i); }
  const QStringList& strings() const { return strings_; }
  int IndexOf(const QString& s) const { return int(strings_.indexOf(s)); }
  bool HasEntier(int i) const { return entiers_.at(i).has_value(); }

  int Add(const QString& s);
  // Raises on a list created without ownObject, adding nothing.
  int Add(const QString& s, int v);
  int AddObject(const QString& s, std::optional<int> v);
  // Raises "Pas d'entier dans le second membre de la liste" when item i has none.
  int GetEntier(int i) const;
  void Delete(int i);
  void Clear();

private:
  bool FOwnObject;
  QStringList strings_;
  QList<std::optional<int>> entiers_;
};
