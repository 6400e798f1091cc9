#pragma once
// The keys of "VarnokeCSv2.ini" as the workstation settings read and write
// them: one table (section, key, how it is read, its default, the member of
// TVarnokeCSv2Ini that holds it), by section in the order a fresh file
// receives them. Used by the settings' own files only.
#include "foundation/data/varnoke_ini.h"
#include <functional>
#include <limits>
#include <variant>
#include <vector>

class IniFile;

namespace SettingsKeys {
using T = TVarnokeCSv2Ini;

// How a key is read: a "1"/"0" text, a text (a missing key written back), an
// integer (never written back), or a text read as an integer.
enum class Kind { Bool, Text, Int, TextInt };
// An unreadable TextInt keeps the member's value unless a fallback is given.
inline constexpr int Unchanged = std::numeric_limits<int>::min();

struct Key {
  QString section;
  QString key;
  Kind kind;
  QString def;
  std::variant<bool T::*, QString T::*, int T::*> member;
  std::function<QString(const T&)> computedDefault = {};
  int fallback = Unchanged;
  bool zeroIsFallback = false;
};

const std::vector<Key>& All();
// The key of a section (any case); nullptr when the table has none.
const Key* Find(const QString& section, const QString& key);
QString BoolText(bool v);
// The member's value as the file writes it.
QString ValueText(const T& ini, const Key& k);
// LireIniDefaut, except that a default that cannot be written is still the
// value read: reading the settings never fails because the file is read-only.
QString ReadOrDefault(IniFile& ini, const QString& section, const QString& key, const QString& def);
// Reads the key into its member as its kind says.
void Read(T& s, IniFile& ini, const Key& k);
// Writes only a value that differs, so that a line laid out by hand stays as it is.
void WriteIfChanged(IniFile& ini, const QString& section, const QString& key, const QString& value);
}  // namespace SettingsKeys
