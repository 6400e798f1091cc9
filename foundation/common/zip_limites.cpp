#include "foundation/common/zip_limites.h"
#include <QtCore/QDir>

LimitesZip& LimitesZip::Documents() {
  static LimitesZip l{qint64(256) << 20, qint64(512) << 20};
  return l;
}

LimitesZip& LimitesZip::Fichiers() {
  static LimitesZip l{qint64(16) << 30, qint64(32) << 30};
  return l;
}

QString MessageArchiveTropGrande(const QString& archive, qint64 limite) {
  return QStringLiteral("L'archive « %1 » est trop volumineuse une fois décompressée : plus de %2 Mo.")
      .arg(QDir::toNativeSeparators(archive))
      .arg((limite + (1 << 20) - 1) >> 20);
}

void VerifierTaillesZip(zip_t* z, const QString& archive, const LimitesZip& limites) {
  const zip_int64_t n = zip_get_num_entries(z, 0);
  qint64 total = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
    if (st.size > zip_uint64_t(limites.ParEntree)) throw ErreurArchiveTropGrande(MessageArchiveTropGrande(archive, limites.ParEntree));
    total += qint64(st.size);
    if (total > limites.Total) throw ErreurArchiveTropGrande(MessageArchiveTropGrande(archive, limites.Total));
  }
}

void CompteurZip::Lus(qint64 octets) {
  entree_ += octets;
  total_ += octets;
  if (entree_ > limites_.ParEntree) throw ErreurArchiveTropGrande(MessageArchiveTropGrande(archive_, limites_.ParEntree));
  if (total_ > limites_.Total) throw ErreurArchiveTropGrande(MessageArchiveTropGrande(archive_, limites_.Total));
}
