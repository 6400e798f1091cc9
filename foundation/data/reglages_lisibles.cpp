#include "foundation/data/reglages_lisibles.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "platform/db/attachment.h"
#include <QtCore/QFile>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// Bytes no settings file written by hand or by a program holds: the control
// characters other than tab, line breaks and the old end-of-file mark.
bool texte(const QByteArray& octets) {
  for (const char c : octets) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != 0x1a) return false;
  }
  return true;
}

// Why a database setting cannot name a file; empty when it can.
QString cheminIllisible(const QString& valeur, bool local) {
  for (const QChar c : valeur)
    if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter) return QStringLiteral("caractères illisibles");
  if (!local) return QString();
  const QByteArray octets = QFile::encodeName(valeur);
  if (octets.size() > 4095) return QStringLiteral("chemin de plus de 4 095 octets");
  for (const QByteArray& nom : octets.split('/'))
    if (nom.size() > 255) return QStringLiteral("nom de dossier ou de fichier de plus de 255 octets");
  return QString();
}

// A path as compared: absolute and cleaned. (QFileInfo's comparison falls
// back on canonical paths, empty for two files that do not exist: any two
// missing databases would compare equal.)
QString chemin(const QString& fichier) { return QDir::cleanPath(QFileInfo(fichier).absoluteFilePath()); }

}  // namespace

QString FichierReglagesIllisible(const QString& fichier) {
  QFile f(fichier);
  if (f.open(QIODevice::ReadOnly) && !texte(f.readAll()))
    return QStringLiteral("Le fichier de paramètres %1 est illisible : ce n'est pas un fichier texte.").arg(fichier);
  return QString();
}

QString ReglagesIllisibles(const TVarnokeCSv2Ini& ini) {
  const QString base = ini.GetConnectionOptions().database;
  const QString raison = cheminIllisible(base, !ConnectionString::NamesServer(base));
  if (!raison.isEmpty())
    return QStringLiteral("Le paramètre de la base de données (BaseName ou DBConnect) du fichier %1 est illisible : %2.")
        .arg(ini.IniFilePath(), raison);
  return QString();
}

bool ReglagesNommentLaBase(const TVarnokeCSv2Ini& ini) {
  return !ini.DBConnect.trimmed().isEmpty() || !ini.BaseServer.trimmed().isEmpty() ||
         chemin(ini.GetConnectionOptions().database) != chemin(WorkstationPaths::DefaultDatabasePath());
}
