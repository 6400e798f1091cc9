#include "foundation/common/zip_limites.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>
#include <algorithm>

LimitesZip& LimitesZip::Documents() {
  // Read in memory under small ceilings: office files compress their XML
  // very well, no ratio is refused.
  static LimitesZip l{qint64(256) << 20, qint64(512) << 20};
  return l;
}

LimitesZip& LimitesZip::Fichiers() {
  // A database, a backup or an exchange file compresses a few times, at
  // most a few tens of times (a base of empty pages): a thousand is only
  // reached by a file of zeros made to fill the disk.
  static LimitesZip l{qint64(16) << 30, qint64(32) << 30, 500};
  return l;
}

namespace {
QString natif(const QString& chemin) { return QDir::toNativeSeparators(chemin); }
qint64 mo(qint64 octets) { return (octets + (1 << 20) - 1) >> 20; }
}  // namespace

QString MessageArchiveTropGrande(const QString& archive, qint64 limite) {
  return QStringLiteral("L'archive « %1 » est trop volumineuse une fois décompressée : plus de %2 Mo.")
      .arg(natif(archive))
      .arg(mo(limite));
}

QString MessagePlaceInsuffisante(const QString& dossier, const QString& archive, qint64 necessaire, qint64 libre) {
  return QStringLiteral("Place insuffisante dans le dossier « %1 » pour décompresser l'archive « %2 » : %3 Mo "
                        "nécessaires, %4 Mo libres.")
      .arg(natif(dossier), natif(archive))
      .arg(mo(necessaire))
      .arg(libre >> 20);
}

QString MessageTauxAnormal(const QString& archive, const QString& entree, qint64 taux, qint64 maximum) {
  return QStringLiteral("L'archive « %1 » est refusée : l'entrée « %2 » se décompresserait %3 fois (au plus %4 attendu).")
      .arg(natif(archive), entree)
      .arg(taux)
      .arg(maximum);
}

QString MessageTauxTotalAnormal(const QString& archive, qint64 taux, qint64 maximum) {
  return QStringLiteral("L'archive « %1 » est refusée : ses entrées se décompresseraient %2 fois la taille de l'archive "
                        "(au plus %3 attendu).")
      .arg(natif(archive))
      .arg(taux)
      .arg(maximum);
}

QString MessageTailleDepassee(const QString& archive, const QString& entree, qint64 annoncee) {
  return QStringLiteral("L'archive « %1 » est altérée : l'entrée « %2 » dépasse la taille annoncée (%3 octets).")
      .arg(natif(archive), entree)
      .arg(annoncee);
}

std::function<qint64(const QString&)>& EspaceLibreDossier() {
  static std::function<qint64(const QString&)> f = [](const QString& dossier) -> qint64 {
    // The folder may not exist yet: the disk of its nearest parent.
    QString d = QFileInfo(dossier).absoluteFilePath();
    while (!QFileInfo(d).isDir() && QFileInfo(d).absolutePath() != d) d = QFileInfo(d).absolutePath();
    const QStorageInfo disque(d);
    return disque.isValid() ? disque.bytesAvailable() : -1;
  };
  return f;
}

qint64 MargeEspaceLibre(qint64 total) { return std::max(total / 10, qint64(16) << 20); }

qint64 TailleDeclaree(zip_t* z, zip_uint64_t index) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return -1;
  return qint64(st.size);
}

namespace {
// The ratio of `total` to the archive's size, when it counts: a ratio is
// checked and the total has reached the size from which it is.
qint64 tauxTotal(qint64 total, qint64 tailleArchive, const LimitesZip& limites) {
  if (limites.RatioMax <= 0 || tailleArchive < 0 || total < limites.RatioDesOctets) return 0;
  return total / std::max<qint64>(tailleArchive, 1);
}
}  // namespace

void VerifierTaillesZip(zip_t* z, const QString& archive, const LimitesZip& limites, const QString& dossierCible) {
  const zip_int64_t n = zip_get_num_entries(z, 0);
  qint64 total = 0;
  qint64 compresse = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
    if (st.size > zip_uint64_t(limites.ParEntree)) throw ErreurArchiveTropGrande(MessageArchiveTropGrande(archive, limites.ParEntree));
    total += qint64(st.size);
    if (st.valid & ZIP_STAT_COMP_SIZE) compresse += qint64(st.comp_size);
    if (total > limites.Total) throw ErreurArchiveTropGrande(MessageArchiveTropGrande(archive, limites.Total));
    if (limites.RatioMax > 0 && qint64(st.size) >= limites.RatioDesOctets && (st.valid & ZIP_STAT_COMP_SIZE)) {
      const qint64 compresse = std::max<qint64>(qint64(st.comp_size), 1);
      const qint64 taux = qint64(st.size) / compresse;
      if (taux > limites.RatioMax)
        throw ErreurArchiveTropGrande(MessageTauxAnormal(archive, QString::fromUtf8(st.name), taux, limites.RatioMax));
    }
  }
  // The archive's file when there is one (a directory cannot make it
  // larger than it is), else what its entries say they take.
  const QFileInfo fichier(archive);
  const qint64 taille = fichier.isFile() ? fichier.size() : compresse > 0 ? compresse : -1;
  const qint64 taux = tauxTotal(total, taille, limites);
  if (taux > limites.RatioMax) throw ErreurArchiveTropGrande(MessageTauxTotalAnormal(archive, taux, limites.RatioMax));
  if (dossierCible.isEmpty() || total == 0) return;
  const qint64 libre = EspaceLibreDossier() ? EspaceLibreDossier()(dossierCible) : -1;
  const qint64 necessaire = total + MargeEspaceLibre(total);
  if (libre >= 0 && necessaire > libre)
    throw ErreurArchiveTropGrande(MessagePlaceInsuffisante(dossierCible, archive, necessaire, libre));
}

CompteurZip::CompteurZip(QString archive, const LimitesZip& limites) : archive_(std::move(archive)), limites_(limites) {
  const QFileInfo fichier(archive_);
  if (fichier.isFile()) tailleArchive_ = fichier.size();
}

void CompteurZip::Lus(qint64 octets) {
  entree_ += octets;
  total_ += octets;
  if (declaree_ >= 0 && entree_ > declaree_)
    throw ErreurArchiveTropGrande(MessageTailleDepassee(archive_, nom_, declaree_));
  if (entree_ > limites_.ParEntree) throw ErreurArchiveTropGrande(MessageArchiveTropGrande(archive_, limites_.ParEntree));
  if (total_ > limites_.Total) throw ErreurArchiveTropGrande(MessageArchiveTropGrande(archive_, limites_.Total));
  const qint64 taux = tauxTotal(total_, tailleArchive_, limites_);
  if (taux > limites_.RatioMax) throw ErreurArchiveTropGrande(MessageTauxTotalAnormal(archive_, taux, limites_.RatioMax));
}
