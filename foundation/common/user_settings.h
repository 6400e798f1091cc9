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
