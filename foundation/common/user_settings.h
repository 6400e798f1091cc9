#pragma once
// Per-user (and per-machine) values kept where the Windows programs of the
// family use the registry. The keys and value names are the registry's
// ("software\VarnokeCSv2", "InstallPath"); like the registry they ignore case.
// They live in QSettings files: the user's, and the machine's (read-only to
// most users).
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>

class QSettings;

enum class RacineRegistre { CurrentUser, LocalMachine };  // HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE

// The key shared by the family's programs (InstallPath, VieScolaire).
inline const QString CleVarnokeCSv2 = QStringLiteral("software\\VarnokeCSv2");
// "software\" followed by this program's file name.
QString CleProgramme();

// The settings store of a root, positioned at no group.
std::unique_ptr<QSettings> OuvrirRegistre(RacineRegistre root);
// The settings key of a registry key path and value name.
QString CleRegistre(const QString& keyPath, const QString& valueName);

// The string value; the default when it is missing, empty or unreadable.
QString LireRegistreStr(RacineRegistre root, const QString& keyPath, const QString& valueName, const QString& defaultValue);
// Raises Error when the value cannot be written.
void EcrireRegistreStr(RacineRegistre root, const QString& keyPath, const QString& valueName, const QString& text);
// Any value (the control values of forms are integers and booleans); an
// invalid QVariant when missing.
QVariant LireRegistreValeur(RacineRegistre root, const QString& keyPath, const QString& valueName);
void EcrireRegistreValeur(RacineRegistre root, const QString& keyPath, const QString& valueName, const QVariant& value);

QString LireRegistreProgramme(bool currentUser, const QString& valueName, const QString& defaultValue);
// Writes in the program key; nothing is written when the store cannot be (no error).
void EcrireRegistreProgramme(bool currentUser, const QString& valueName, const QString& text);

// A key opened once for several values, as the forms' control routines use
// it. Names follow the same rules as above (any case; a separator in a name
// stays in the name).
class CleRegistreOuverte {
public:
  // `creer` false: opening a key that does not exist raises Error (the key
  // is never created by a read).
  CleRegistreOuverte(RacineRegistre root, const QString& keyPath, bool creer);
  ~CleRegistreOuverte();
  CleRegistreOuverte(const CleRegistreOuverte&) = delete;
  CleRegistreOuverte& operator=(const CleRegistreOuverte&) = delete;

  const QString& Chemin() const { return keyPath_; }
  bool ValeurExiste(const QString& valueName) const;
  // A missing value, or one that is not a whole number, raises Error.
  int LireEntier(const QString& valueName) const;
  // Stored as 0/1; read as any whole number, not 0 being true.
  bool LireBooleen(const QString& valueName) const;
  // A missing value reads as an empty text.
  QString LireTexte(const QString& valueName) const;
  // Raise Error when the store cannot be written.
  void EcrireEntier(const QString& valueName, int value);
  void EcrireBooleen(const QString& valueName, bool value);
  void EcrireTexte(const QString& valueName, const QString& text);

private:
  std::unique_ptr<QSettings> settings_;
  QString keyPath_;
};
