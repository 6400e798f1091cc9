#include "foundation/common/user_settings.h"
#include "foundation/common/files_folders.h"
#include "platform/base/errors.h"
#include <QtCore/QSettings>
#include <QtCore/QtGlobal>

namespace {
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

void write(RacineRegistre root, const QString& keyPath, const QString& valueName, const QVariant& value) {
  auto s = OuvrirRegistre(root);
  if (!s->isWritable()) throw Error(QStringLiteral("Impossible d'écrire la valeur ") + valueName + QStringLiteral(" dans ") + keyPath);
  s->setValue(CleRegistre(keyPath, valueName), value);
  s->sync();
  if (s->status() != QSettings::NoError)
    throw Error(QStringLiteral("Impossible d'écrire la valeur ") + valueName + QStringLiteral(" dans ") + keyPath);
}
}  // namespace

QString CleProgramme() { return QStringLiteral("software\\") + GetNomProgramme(false); }

std::unique_ptr<QSettings> OuvrirRegistre(RacineRegistre root) {
  const auto scope = root == RacineRegistre::CurrentUser ? QSettings::UserScope : QSettings::SystemScope;
  return std::make_unique<QSettings>(QSettings::IniFormat, scope, QStringLiteral("VarnokeCS"), QStringLiteral("registre"));
}

QString CleRegistre(const QString& keyPath, const QString& valueName) {
  const QString path = normalisedPath(keyPath);
  const QString name = normalisedName(valueName);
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
    qWarning("%s", qUtf8Printable(QStringLiteral("Valeur %1 non enregistrée : %2").arg(valueName, QString::fromUtf8(e.what()))));
  }
}
