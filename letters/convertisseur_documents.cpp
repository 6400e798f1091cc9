/*
 * Converts documents by running an outside program, with its working files in the user's cache
 * folder. ConvertirEnDocx and ConvertirEnPdf prepare a folder, then call the converter that
 * Convertisseur() returns: the installed one, or a ConvertisseurSoffice made on first use. That
 * class waits for the process, then checks its exit and each expected file, and throws Error on
 * failure. A DOCX comes back as bytes from a temporary folder, a PDF as a path in a folder that
 * stays.
 */
#include "letters/convertisseur_documents.h"
#include "platform/base/dossier_prive.h"
#include "platform/base/fichier_prive.h"
#include "foundation/data/varnoke_ini.h"
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

namespace {
// Returned by reference so that Convertisseur can fill the pointer and InstallerConvertisseur can
// replace it; a replacement destroys the former converter, so references to it must not be kept.
std::unique_ptr<ConvertisseurDocuments>& installe() {
  static std::unique_ptr<ConvertisseurDocuments> c;
  return c;
}

// The user's own folder of the program in the cache: the documents
// converted there are letters (names, amounts), so it is closed to others
// (DossierPrive; an older version left it readable).
QString dossierCache() {
  QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty()) cache = QDir::tempPath();
  QDir().mkpath(cache);
  const QString dossier = DossierPrive(cache + QStringLiteral("/VarnokeCSv2"));
  return dossier.isEmpty() ? cache + QStringLiteral("/VarnokeCSv2") : dossier;
}
}  // namespace

ProgrammeConversionIntrouvable::ProgrammeConversionIntrouvable()
    : Error(QStringLiteral("Le programme de conversion des documents (soffice) est introuvable")) {}

ConvertisseurDocuments::~ConvertisseurDocuments() = default;

QString ConvertisseurDocuments::Convertir(const QString& source, const QString& format, const QString& dossier) {
  const QStringList l = Convertir(QStringList{source}, format, dossier);
  return l.value(0);
}

QString ConvertisseurSoffice::ProgrammeParDefaut() {
  // Without settings, or with a blank one, the bare name is used, which Convertir then looks up on
  // the PATH.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) {
    const QString p = ini->ReadString(QStringLiteral("Lettres"), QStringLiteral("Soffice"), QString()).trimmed();
    if (!p.isEmpty()) return p;
  }
  return QStringLiteral("soffice");
}

QString ConvertisseurSoffice::ProfilParDefaut() { return dossierCache() + QStringLiteral("/soffice"); }

QStringList ConvertisseurSoffice::Convertir(const QStringList& sources, const QString& format, const QString& dossier) {
  // An absolute path must be executable as it stands; other names go through findExecutable. Both
  // leave an empty string on failure.
  const QString programme =
      QFileInfo(Programme).isAbsolute() ? (QFileInfo(Programme).isExecutable() ? Programme : QString())
                                        : QStandardPaths::findExecutable(Programme);
  if (programme.isEmpty()) throw ProgrammeConversionIntrouvable();
  QDir().mkpath(dossier);
  QDir().mkpath(DossierProfil);
  QStringList attendus;
  for (const QString& s : sources) {
    // Only the last extension is replaced: "lettre.v2.docx" converted to pdf is expected as
    // "lettre.v2.pdf".
    const QString sortie = QDir(dossier).filePath(QFileInfo(s).completeBaseName() + QLatin1Char('.') + format);
    // An older result is removed first, otherwise the existence check after the run could take it
    // for a new one.
    QFile::remove(sortie);
    attendus << sortie;
  }
  // A separate profile keeps this run apart from a LibreOffice the user has open. The option takes
  // a file URL, not a plain path.
  QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(DossierProfil).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                   QStringLiteral("--outdir"), dossier};
  args << sources;
  QProcess p;
  p.setProgram(programme);
  p.setArguments(args);
  p.start();
  if (!p.waitForStarted(30000)) throw Error(p.errorString());
  // The delay covers the whole batch, not each source; the default 120000 is reported as 120
  // seconds. The wait after kill() lets the process end before p is destroyed.
  if (!p.waitForFinished(DelaiMs)) {
    p.kill();
    p.waitForFinished(5000);
    throw Error(QStringLiteral("la conversion n'a pas fini en %1 secondes").arg(DelaiMs / 1000));
  }
  const QString erreurs = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
  const QString sortieTexte = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  auto message = [&] {
    // The warnings LibreOffice always writes say nothing of the failure.
    QStringList lignes;
    // Error output comes first, then standard output, joined into one line; if the filter leaves
    // nothing, the exit code is given instead.
    for (const QString& l : (erreurs + QLatin1Char('\n') + sortieTexte).split(QLatin1Char('\n')))
      if (!l.trimmed().isEmpty() && !l.contains(QStringLiteral("javaldx")) && !l.startsWith(QStringLiteral("convert ")))
        lignes << l.trimmed();
    return lignes.isEmpty() ? QStringLiteral("la conversion a échoué (code %1)").arg(p.exitCode())
                            : lignes.join(QLatin1Char(' '));
  };
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) throw Error(message());
  for (const QString& a : attendus) {
    // An exit code of 0 does not prove that a file was written, so a missing one fails the whole
    // call too.
    if (!QFileInfo::exists(a)) throw Error(message());
    // Written by the converter with the umask's mode: the owner's alone.
    QFile::setPermissions(a, PermissionsFichierPrive);
  }
  return attendus;
}

ConvertisseurDocuments& Convertisseur() {
  if (!installe()) installe() = std::make_unique<ConvertisseurSoffice>();
  return *installe();
}

void InstallerConvertisseur(std::unique_ptr<ConvertisseurDocuments> c) { installe() = std::move(c); }

QString DossierConversions() {
  const QString d = dossierCache() + QStringLiteral("/conversions");
  const QString prive = DossierPrive(d);
  return prive.isEmpty() ? d : prive;
}

QByteArray ConvertirEnDocx(const QByteArray& octets, const QString& extension) {
  // The folder and its contents go when tmp is destroyed, which is why the result is returned as
  // bytes and not as a path.
  QTemporaryDir tmp(DossierConversions() + QStringLiteral("/docx-XXXXXX"));
  if (!tmp.isValid()) throw Error(QStringLiteral("Impossible de créer un dossier dans ") + DossierConversions());
  const QString source = tmp.filePath(QStringLiteral("modele") + extension);
  QFile f(source);
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 »").arg(source));
  // Closed before the conversion, so that buffered bytes are on disk when the other program opens
  // the file.
  f.close();
  // The result gets its own subfolder: with extension ".docx" it would otherwise have the source's
  // name, and ConvertisseurSoffice removes an existing result before it starts.
  const QString docx = Convertisseur().Convertir(source, QStringLiteral("docx"), tmp.filePath(QStringLiteral("docx")));
  QFile r(docx);
  if (!r.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Impossible de lire le fichier « %1 »").arg(docx));
  return r.readAll();
}

QString ConvertirEnPdf(const QString& fichier) {
  if (fichier.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) return fichier;
  // One folder per document: two documents of the same name do not meet.
  const QByteArray cle = QCryptographicHash::hash(QFileInfo(fichier).absoluteFilePath().toUtf8(), QCryptographicHash::Md5).toHex().left(12);
  // The key is 12 hex digits from the hash of the absolute path, not of the content, so converting
  // the same file again lands in the same folder.
  const QString dossier = DossierPrive(DossierConversions() + QLatin1Char('/') + QString::fromLatin1(cle));
  if (dossier.isEmpty()) throw Error(QStringLiteral("Impossible de créer un dossier dans ") + DossierConversions());
  return Convertisseur().Convertir(fichier, QStringLiteral("pdf"), dossier);
}
