/*
 * Emulates registry keys and values on top of QSettings INI files, one store for the user and one
 * for the machine. Every read and write turns its key path and value name into a single settings
 * key through CleRegistre, which is what makes case and slash direction irrelevant. The free
 * functions open a store for each call, while CleRegistreOuverte keeps one open for several
 * values. Writes all end in writeTo, which raises Error on failure; only EcrireRegistreProgramme
 * turns that into a warning.
 */
#include "foundation/common/user_settings.h"
#include "foundation/common/files_folders.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include <QtCore/QSettings>
#include <QtCore/QtGlobal>

namespace {
// Backslashes are converted first so that the two loops strip either kind of separator:
// "\Software\VARNOKECSV2\" becomes "software/varnokecsv2".
QString normalisedPath(const QString& keyPath) {
  QString p = keyPath;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
  while (p.endsWith(QLatin1Char('/'))) p.chop(1);
  return p.toLower();
}

// A value name may hold a slash or backslash, which QSettings would take as a group.
QString normalisedName(const QString& valueName) {
  QString n = valueName.toLower();
  n.replace(QLatin1Char('/'), QLatin1Char('|'));
  n.replace(QLatin1Char('\\'), QLatin1Char('|'));
  return n;
}

Error writeError(const QString& keyPath, const QString& valueName) {
  return Error(QStringLiteral("Impossible d'écrire la valeur ") + valueName + QStringLiteral(" dans ") + keyPath);
}

Error readError(const QString& keyPath, const QString& valueName) {
  return Error(QStringLiteral("Impossible de lire la valeur ") + valueName + QStringLiteral(" dans ") + keyPath);
}

void writeTo(QSettings& s, const QString& keyPath, const QString& valueName, const QVariant& value) {
  if (!s.isWritable()) throw writeError(keyPath, valueName);
  s.setValue(CleRegistre(keyPath, valueName), value);
  // setValue only changes the settings in memory. The file is written by sync, so a failed write
  // shows in status() only after it.
  s.sync();
  if (s.status() != QSettings::NoError) throw writeError(keyPath, valueName);
}

void write(RacineRegistre root, const QString& keyPath, const QString& valueName, const QVariant& value) {
  auto s = OuvrirRegistre(root);
  writeTo(*s, keyPath, valueName, value);
}
}  // namespace

QString CleProgramme() { return QStringLiteral("software\\") + GetNomProgramme(false); }

// QSettings keeps its fallbacks on by default, so a value missing from the user's store is then
// looked up in the system-wide one.
std::unique_ptr<QSettings> OuvrirRegistre(RacineRegistre root) {
  const auto scope = root == RacineRegistre::CurrentUser ? QSettings::UserScope : QSettings::SystemScope;
  return std::make_unique<QSettings>(QSettings::IniFormat, scope, QStringLiteral("VarnokeCS"), QStringLiteral("registre"));
}

QString CleRegistre(const QString& keyPath, const QString& valueName) {
  const QString path = normalisedPath(keyPath);
  const QString name = normalisedName(valueName);
  // A value directly under the root gets no leading slash. Otherwise "software\X" and "Nom" give
  // "software/x/nom".
  return path.isEmpty() ? name : path + QLatin1Char('/') + name;
}

QString LireRegistreStr(RacineRegistre root, const QString& keyPath, const QString& valueName, const QString& defaultValue) {
  const QVariant v = LireRegistreValeur(root, keyPath, valueName);
  const QString text = v.toString();
  return text.isEmpty() ? defaultValue : text;
}

void EcrireRegistreStr(RacineRegistre root, const QString& keyPath, const QString& valueName, const QString& text) {
  write(root, keyPath, valueName, text);
}

QVariant LireRegistreValeur(RacineRegistre root, const QString& keyPath, const QString& valueName) {
  auto s = OuvrirRegistre(root);
  // A store that cannot be read or parsed looks the same as a missing value, which lets
  // LireRegistreStr fall back to its default.
  if (s->status() != QSettings::NoError) return QVariant();
  return s->value(CleRegistre(keyPath, valueName));
}

void EcrireRegistreValeur(RacineRegistre root, const QString& keyPath, const QString& valueName, const QVariant& value) {
  write(root, keyPath, valueName, value);
}

QString LireRegistreProgramme(bool currentUser, const QString& valueName, const QString& defaultValue) {
  return LireRegistreStr(currentUser ? RacineRegistre::CurrentUser : RacineRegistre::LocalMachine, CleProgramme(), valueName,
                         defaultValue);
}

void EcrireRegistreProgramme(bool currentUser, const QString& valueName, const QString& text) {
  try {
    write(currentUser ? RacineRegistre::CurrentUser : RacineRegistre::LocalMachine, CleProgramme(), valueName, text);
  } catch (const Error& e) {
    // The machine's store is read-only to ordinary users: nothing is written.
    qWarning("%s", qUtf8Printable(QStringLiteral("Valeur %1 non enregistrée : %2").arg(valueName, MessageException(e))));
  }
}

CleRegistreOuverte::CleRegistreOuverte(RacineRegistre root, const QString& keyPath, bool creer)
    : settings_(OuvrirRegistre(root)), keyPath_(keyPath) {
  // Nothing is stored at this point: the key comes into being with the first value written.
  if (creer) return;
  // A key exists once it holds a value or a sub-key.
  const QString path = normalisedPath(keyPath);
  // With an empty path the key is the root itself, which exists as soon as the store holds any
  // value.
  bool exists = path.isEmpty() && !settings_->allKeys().isEmpty();
  if (!exists) {
    settings_->beginGroup(path);
    exists = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
    // The other methods pass complete keys from CleRegistre, so the store must be back at its root
    // or they would look inside this group.
    settings_->endGroup();
  }
  if (settings_->status() != QSettings::NoError || !exists)
    throw Error(QStringLiteral("Impossible d'ouvrir la clé ") + keyPath);
}

CleRegistreOuverte::~CleRegistreOuverte() = default;

bool CleRegistreOuverte::ValeurExiste(const QString& valueName) const {
  return settings_->contains(CleRegistre(keyPath_, valueName));
}

int CleRegistreOuverte::LireEntier(const QString& valueName) const {
  const QVariant v = settings_->value(CleRegistre(keyPath_, valueName));
  bool ok = false;
  // Going through text accepts both a stored integer and the string read back from an INI file. A
  // missing value leaves ok false and so raises the error below.
  const int n = v.isValid() ? v.toString().trimmed().toInt(&ok) : 0;
  if (!ok) throw readError(keyPath_, valueName);
  return n;
}

bool CleRegistreOuverte::LireBooleen(const QString& valueName) const { return LireEntier(valueName) != 0; }

QString CleRegistreOuverte::LireTexte(const QString& valueName) const {
  return settings_->value(CleRegistre(keyPath_, valueName)).toString();
}

void CleRegistreOuverte::EcrireEntier(const QString& valueName, int value) {
  writeTo(*settings_, keyPath_, valueName, value);
}

void CleRegistreOuverte::EcrireBooleen(const QString& valueName, bool value) {
  // Stored as a number because LireEntier could not parse the text "true".
  writeTo(*settings_, keyPath_, valueName, value ? 1 : 0);
}

void CleRegistreOuverte::EcrireTexte(const QString& valueName, const QString& text) {
  writeTo(*settings_, keyPath_, valueName, text);
}
