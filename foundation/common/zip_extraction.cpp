#include "foundation/common/zip_extraction.h"
#include "foundation/common/zip_limites.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>
#include <cstdio>
#include <memory>
#include <vector>
#include <zip.h>

namespace {
struct FermerArchive {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FermerEntree {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The entry's path once its separators are '/', or "" when it leaves the folder.
QString cheminSur(const QString& nom) {
  QString n = nom;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (n.isEmpty() || n.startsWith(QLatin1Char('/'))) return QString();
  if (n.size() >= 2 && n.at(1) == QLatin1Char(':')) return QString();
  for (const QString& partie : n.split(QLatin1Char('/')))
    if (partie == QLatin1String("..")) return QString();
  return n;
}
}  // namespace

QStringList ExtraireZip(const QString& archive, const QString& dossier, CheminsZip chemins) {
  auto echec = [&](const QString& detail) {
    return Error(QStringLiteral("Impossible de dézipper le fichier ") + archive + QStringLiteral(" : ") + detail);
  };
  int code = 0;
  std::unique_ptr<zip_t, FermerArchive> z(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code));
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString texte = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    throw echec(texte);
  }
  const zip_int64_t nombre = zip_get_num_entries(z.get(), 0);
  if (nombre < 0) throw echec(QStringLiteral("archive illisible"));
  // Every name checked before anything is written.
  const QString racine = QDir::cleanPath(QFileInfo(dossier).absoluteFilePath());
  VerifierTaillesZip(z.get(), archive, LimitesZip::Fichiers(), racine);
  CompteurZip compteur(archive, LimitesZip::Fichiers());
  QStringList noms;
  for (zip_int64_t i = 0; i < nombre; ++i) {
    const char* brut = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    if (!brut) throw echec(QStringLiteral("entrée illisible"));
    QString nom = cheminSur(QString::fromUtf8(brut));
    if (chemins == CheminsZip::NomDeFichier && !nom.isEmpty())
      nom = nom.endsWith(QLatin1Char('/')) ? QStringLiteral("./") : nom.section(QLatin1Char('/'), -1);
    const QString cible = QDir::cleanPath(racine + QLatin1Char('/') + nom);
    if (nom.isEmpty() || !(cible + QLatin1Char('/')).startsWith(racine + QLatin1Char('/')))
      throw echec(QStringLiteral("chemin hors du dossier : ") + QString::fromUtf8(brut));
    noms << nom;
  }

  // Each entry is written to a temporary file beside its target, its
  // owner's alone from its creation (an archive of the school's data); the
  // targets are replaced only once every entry is whole. A failure removes
  // what this extraction wrote (the temporary files, the folders it made):
  // nothing half-extracted stays, and no file it would have replaced is lost.
  struct Ecrit {
    QString provisoire, cible;
  };
  std::vector<Ecrit> ecrits;
  QStringList dossiersCrees;
  const auto creerDossier = [&](const QString& d) {
    QStringList manquants;
    for (QString p = d; !QFileInfo::exists(p); p = QFileInfo(p).absolutePath()) manquants.prepend(p);
    if (!QDir().mkpath(d)) throw echec(QStringLiteral("impossible de créer le répertoire ") + d);
    dossiersCrees << manquants;
  };
  try {
    creerDossier(racine);
    for (zip_int64_t i = 0; i < nombre; ++i) {
      const QString& nom = noms[int(i)];
      const QString cible = QDir::cleanPath(racine + QLatin1Char('/') + nom);
      if (nom.endsWith(QLatin1Char('/'))) {
        creerDossier(cible);
        continue;
      }
      creerDossier(QFileInfo(cible).absolutePath());
      std::unique_ptr<zip_file_t, FermerEntree> entree(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
      if (!entree) throw echec(QString::fromUtf8(zip_strerror(z.get())));
      QTemporaryFile f(QFileInfo(cible).absolutePath() + QStringLiteral("/.") + QFileInfo(cible).fileName() +
                       QStringLiteral(".XXXXXX") + QLatin1String(SuffixeExtractionZip));
      f.setAutoRemove(false);
      // QTemporaryFile creates its file 0600.
      if (!f.open() || !f.setPermissions(PermissionsFichierPrive)) throw echec(QStringLiteral("impossible d'écrire ") + cible);
      ecrits.push_back({f.fileName(), cible});
      compteur.NouvelleEntree(TailleDeclaree(z.get(), zip_uint64_t(i)), nom);
      char tampon[65536];
      for (;;) {
        const zip_int64_t lus = zip_fread(entree.get(), tampon, sizeof tampon);
        if (lus < 0) throw echec(QString::fromUtf8(zip_file_strerror(entree.get())));
        if (lus == 0) break;
        compteur.Lus(lus);
        if (f.write(tampon, lus) != lus) throw echec(QStringLiteral("impossible d'écrire ") + cible);
      }
      if (!f.flush()) throw echec(QStringLiteral("impossible d'écrire ") + cible);
      f.close();
    }
    // Every entry whole: each replaces its target by a rename, in the
    // archive's order (the later of two entries of one name wins).
    for (size_t i = 0; i < ecrits.size(); ++i) {
      if (std::rename(QFile::encodeName(ecrits[i].provisoire).constData(), QFile::encodeName(ecrits[i].cible).constData()) != 0)
        throw echec(QStringLiteral("impossible d'écrire ") + ecrits[i].cible);
      ecrits[i].provisoire.clear();
    }
  } catch (...) {
    for (const Ecrit& e : ecrits)
      if (!e.provisoire.isEmpty()) QFile::remove(e.provisoire);
    for (qsizetype i = dossiersCrees.size() - 1; i >= 0; --i) QDir().rmdir(dossiersCrees[i]);
    throw;
  }
  QStringList cibles;
  for (const Ecrit& e : ecrits) cibles << e.cible;
  return cibles;
}

void NettoyerExtractionsInterrompues(const QString& dossier) {
  const QString suffixe = QLatin1String(SuffixeExtractionZip);
  for (const QString& f : QDir(dossier).entryList({QStringLiteral(".*") + suffixe}, QDir::Files | QDir::Hidden))
    QFile::remove(QDir(dossier).filePath(f));
}
