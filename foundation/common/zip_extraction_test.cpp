#include "foundation/common/zip_extraction.h"
#include "foundation/common/zip_limites.h"
#include <QtCore/QFileInfo>
#include "platform/base/errors.h"
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <zip.h>

namespace {
// An archive holding the entries given (a name ending in '/' is a folder).
void archive(const QString& chemin, const std::vector<std::pair<const char*, QByteArray>>& entrees) {
  int erreur = 0;
  zip_t* z = zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
  ASSERT_NE(z, nullptr);
  for (const auto& [nom, contenu] : entrees) {
    if (QByteArray(nom).endsWith('/')) {
      ASSERT_GE(zip_dir_add(z, nom, ZIP_FL_ENC_UTF_8), 0);
      continue;
    }
    auto* copie = new QByteArray(contenu);  // kept until zip_close
    zip_source_t* s = zip_source_buffer(z, copie->constData(), zip_uint64_t(copie->size()), 0);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(zip_file_add(z, nom, s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << nom;
  }
  ASSERT_EQ(zip_close(z), 0);
}
QByteArray lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}
}  // namespace

// Every entry under the folder, sub-folders created, an older file replaced.
TEST(ExtraireZip, WritesEveryEntryUnderTheFolder) {
  QTemporaryDir tmp;
  const QString zip = tmp.filePath(QStringLiteral("gep.zip"));
  archive(zip, {{"F_ELE.DBF", "eleves"}, {"sous/", {}}, {"sous/f_gfe.dbf", "gfe"}, {"vide/", {}}});
  const QString dossier = tmp.filePath(QStringLiteral("travail"));
  QDir().mkpath(dossier);
  {
    QFile ancien(dossier + QStringLiteral("/F_ELE.DBF"));
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("ancien contenu plus long");
  }
  const QStringList ecrits = ExtraireZip(zip, dossier);
  EXPECT_EQ(ecrits.size(), 2);
  EXPECT_EQ(lire(dossier + QStringLiteral("/F_ELE.DBF")), QByteArray("eleves"));
  EXPECT_EQ(lire(dossier + QStringLiteral("/sous/f_gfe.dbf")), QByteArray("gfe"));
  EXPECT_TRUE(QDir(dossier + QStringLiteral("/vide")).exists());
}

// An entry that climbs out of the folder or is absolute refuses the whole
// archive: not even the harmless entries before it are written. A file
// that is no archive raises too.
TEST(ExtraireZip, RefusesEntriesOutsideTheFolderBeforeWritingAnything) {
  const char* const mauvais[] = {"../x", "/x", "sous/../../x", "C:\\x", "..\\x"};
  for (const char* nom : mauvais) {
    QTemporaryDir tmp;
    const QString zip = tmp.filePath(QStringLiteral("piege.zip"));
    archive(zip, {{"F_ELE.DBF", "eleves"}, {nom, "dehors"}});
    const QString dossier = tmp.filePath(QStringLiteral("a/travail"));
    try {
      ExtraireZip(zip, dossier);
      ADD_FAILURE() << nom << " extracted";
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Impossible de dézipper le fichier ") + zip)) << nom;
    }
    EXPECT_FALSE(QFile::exists(dossier + QStringLiteral("/F_ELE.DBF"))) << nom;
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("a/x")))) << nom;
    EXPECT_FALSE(QFile::exists(QStringLiteral("/x")));
  }
  QTemporaryDir tmp;
  const QString faux = tmp.filePath(QStringLiteral("faux.zip"));
  {
    QFile f(faux);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas une archive");
  }
  EXPECT_THROW(ExtraireZip(faux, tmp.filePath(QStringLiteral("t"))), Error);
}

// A small archive that inflates past the ceilings (one entry, or all of
// them together) is refused before anything is written, with the reason.
TEST(ExtraireZip, AnArchiveInflatingPastItsCeilingsIsRefusedBeforeWriting) {
  LimitesZip& limites = LimitesZip::Fichiers();
  const LimitesZip avant = limites;
  struct Remise {
    LimitesZip& l;
    LimitesZip v;
    ~Remise() { l = v; }
  } remise{limites, avant};
  limites = {qint64(1) << 20, qint64(2) << 20};
  QTemporaryDir tmp;
  const struct {
    const char* nom;
    std::vector<std::pair<const char*, QByteArray>> entrees;
    qint64 limite;
  } cas[] = {
      {"entree.zip", {{"petit.txt", "petit"}, {"bombe.bin", QByteArray(3 << 20, '\0')}}, qint64(1) << 20},
      {"total.zip",
       {{"a.bin", QByteArray(900 << 10, '\0')}, {"b.bin", QByteArray(900 << 10, '\0')}, {"c.bin", QByteArray(900 << 10, '\0')}},
       qint64(2) << 20},
  };
  for (const auto& c : cas) {
    const QString zip = tmp.filePath(QString::fromLatin1(c.nom));
    archive(zip, c.entrees);
    EXPECT_LT(QFileInfo(zip).size(), 100 << 10) << c.nom;
    const QString dossier = tmp.filePath(QStringLiteral("travail-") + QString::fromLatin1(c.nom));
    try {
      ExtraireZip(zip, dossier);
      ADD_FAILURE() << c.nom;
    } catch (const ErreurArchiveTropGrande& e) {
      EXPECT_EQ(e.message(), MessageArchiveTropGrande(zip, c.limite)) << c.nom;
    }
    EXPECT_TRUE(QDir(dossier).isEmpty()) << c.nom;
  }
  EXPECT_EQ(MessageArchiveTropGrande(QStringLiteral("/x/y.zip"), qint64(1) << 20),
            QStringLiteral("L'archive « /x/y.zip » est trop volumineuse une fois décompressée : plus de 1 Mo."));
  // What is read is counted too (a directory may lie about the sizes).
  CompteurZip compteur(QStringLiteral("x.zip"), limites);
  compteur.Lus(900 << 10);
  compteur.NouvelleEntree();
  compteur.Lus(900 << 10);
  compteur.NouvelleEntree();
  EXPECT_THROW(compteur.Lus(400 << 10), ErreurArchiveTropGrande);
}

namespace {
// The size a directory declares for its first entry, rewritten (local
// header and central directory) as an archive that lies would have it.
void declarer(const QString& chemin, quint32 taille) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray octets = f.readAll();
  const auto ecrire32 = [&](qsizetype position, quint32 valeur) {
    for (int i = 0; i < 4; ++i) octets[position + i] = char((valeur >> (8 * i)) & 0xff);
  };
  ASSERT_TRUE(octets.startsWith(QByteArray("PK\x03\x04", 4)));
  ecrire32(22, taille);
  const qsizetype central = octets.indexOf(QByteArray("PK\x01\x02", 4));
  ASSERT_GT(central, 0);
  ecrire32(central + 24, taille);
  f.seek(0);
  f.write(octets);
}
}  // namespace

// Before anything is written, an archive is refused when its entries and
// a margin do not fit in the target folder's free space, or when a large
// entry inflates absurdly more than anything real does (a file of zeros
// made to fill the disk).
TEST(ExtraireZip, AnArchiveLargerThanTheFreeSpaceOrOfAnAbsurdRatioIsRefusedBeforeWriting) {
  QTemporaryDir tmp;
  const QString dossier = tmp.filePath(QStringLiteral("travail"));
  const QString bombe = tmp.filePath(QStringLiteral("bombe.zip"));
  archive(bombe, {{"petit.txt", "petit"}, {"zeros.bin", QByteArray(64 << 20, '\0')}});
  EXPECT_LT(QFileInfo(bombe).size(), 200 << 10);
  try {
    ExtraireZip(bombe, dossier);
    ADD_FAILURE() << "extracted";
  } catch (const ErreurArchiveTropGrande& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("L'archive « ") + bombe +
                                       QStringLiteral(" » est refusée : l'entrée « zeros.bin » se décompresserait ")))
        << e.message().toStdString();
  }
  EXPECT_FALSE(QFile::exists(dossier + QStringLiteral("/petit.txt")));

  // A disk of 10 Mo free: an archive of 1 Mo once inflated needs it and its margin.
  std::function<qint64(const QString&)>& libre = EspaceLibreDossier();
  const std::function<qint64(const QString&)> avant = libre;
  struct Remise {
    std::function<qint64(const QString&)>& f;
    std::function<qint64(const QString&)> v;
    ~Remise() { f = v; }
  } remise{libre, avant};
  QStringList demandes;
  libre = [&](const QString& d) {
    demandes << d;
    return qint64(10) << 20;
  };
  QByteArray texte;
  for (int i = 0; texte.size() < (1 << 20); ++i) texte += QByteArray::number(i * 7919) + ';';
  const QString grande = tmp.filePath(QStringLiteral("grande.zip"));
  archive(grande, {{"eleves.csv", texte}});
  try {
    ExtraireZip(grande, dossier);
    ADD_FAILURE() << "extracted";
  } catch (const ErreurArchiveTropGrande& e) {
    EXPECT_EQ(e.message(), MessagePlaceInsuffisante(dossier, grande, texte.size() + MargeEspaceLibre(texte.size()),
                                                    qint64(10) << 20));
  }
  EXPECT_EQ(demandes, QStringList{dossier});
  EXPECT_FALSE(QFile::exists(dossier + QStringLiteral("/eleves.csv")));
  libre = [](const QString&) { return qint64(100) << 20; };
  EXPECT_EQ(ExtraireZip(grande, dossier).size(), 1);
  EXPECT_EQ(lire(dossier + QStringLiteral("/eleves.csv")), texte);
}

// An entry that inflates past the size its directory declares is stopped
// there, with the reason: not counted against the ceilings alone.
TEST(ExtraireZip, AnEntryGrowingPastItsDeclaredSizeIsStopped) {
  QTemporaryDir tmp;
  const QString menteuse = tmp.filePath(QStringLiteral("menteuse.zip"));
  archive(menteuse, {{"gros.bin", QByteArray(2 << 20, '\0')}});
  declarer(menteuse, 1000);
  const QString dossier = tmp.filePath(QStringLiteral("travail"));
  try {
    ExtraireZip(menteuse, dossier);
    ADD_FAILURE() << "extracted";
  } catch (const ErreurArchiveTropGrande& e) {
    EXPECT_EQ(e.message(), MessageTailleDepassee(menteuse, QStringLiteral("gros.bin"), 1000));
  }
  EXPECT_FALSE(QFile::exists(dossier + QStringLiteral("/gros.bin")));
  CompteurZip compteur(QStringLiteral("x.zip"), LimitesZip::Fichiers());
  compteur.NouvelleEntree(10, QStringLiteral("a"));
  compteur.Lus(10);
  EXPECT_THROW(compteur.Lus(1), ErreurArchiveTropGrande);
  compteur.NouvelleEntree(-1, QStringLiteral("b"));
  EXPECT_NO_THROW(compteur.Lus(1 << 20));
}

namespace {
// The free space of every folder said to be `octets` while it lives.
struct EspaceLibre {
  explicit EspaceLibre(qint64 octets) : avant(EspaceLibreDossier()) {
    EspaceLibreDossier() = [octets](const QString&) { return octets; };
  }
  ~EspaceLibre() { EspaceLibreDossier() = avant; }
  std::function<qint64(const QString&)> avant;
};

// The files under `dossier`, hidden ones included, by their path under it.
QStringList fichiersSous(const QString& dossier) {
  QStringList l;
  QDirIterator it(dossier, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) l << it.next().mid(dossier.size() + 1);
  l.sort();
  return l;
}

mode_t modeDe(const QString& chemin) {
  struct stat st {};
  return ::stat(QFile::encodeName(chemin).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace

// Many entries each a little under the size from which an entry's own
// ratio is checked, every one of zeros: each passes, all of them together
// would fill the disk. Their total is bound by the archive's size (the same
// ratio), before anything is written; what is read is bound so too.
TEST(ExtraireZip, ManyEntriesOfZerosAreBoundTogetherByTheArchivesSize) {
  QTemporaryDir tmp;
  const EspaceLibre disque(qint64(1) << 40);
  const QString bombe = tmp.filePath(QStringLiteral("bombe.zip"));
  {
    const QByteArray zeros(999999, '\0');  // shared by the entries until zip_close
    int erreur = 0;
    zip_t* z = zip_open(QFile::encodeName(bombe).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 150; ++i) {
      zip_source_t* s = zip_source_buffer(z, zeros.constData(), zip_uint64_t(zeros.size()), 0);
      ASSERT_GE(zip_file_add(z, QByteArray("zeros" + QByteArray::number(i) + ".bin").constData(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
  }
  const qint64 taille = QFileInfo(bombe).size();
  const qint64 taux = qint64(150) * 999999 / taille;
  ASSERT_GT(taux, LimitesZip::Fichiers().RatioMax) << taille;
  const QString dossier = tmp.filePath(QStringLiteral("travail"));
  try {
    ExtraireZip(bombe, dossier);
    ADD_FAILURE() << "extracted";
  } catch (const ErreurArchiveTropGrande& e) {
    EXPECT_EQ(e.message(), MessageTauxTotalAnormal(bombe, taux, LimitesZip::Fichiers().RatioMax));
  }
  EXPECT_FALSE(QFileInfo::exists(dossier));
  EXPECT_EQ(MessageTauxTotalAnormal(QStringLiteral("/x/y.zip"), 846, 500),
            QStringLiteral("L'archive « /x/y.zip » est refusée : ses entrées se décompresseraient 846 fois la taille "
                           "de l'archive (au plus 500 attendu)."));

  // What is read: a directory that hides its sizes is stopped at the ratio of the archive's file.
  CompteurZip compteur(bombe, LimitesZip::Fichiers());
  qint64 lus = 0;
  try {
    for (;;) {
      compteur.NouvelleEntree();
      compteur.Lus(999999);
      lus += 999999;
    }
  } catch (const ErreurArchiveTropGrande& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("L'archive « ") + bombe + QStringLiteral(" » est refusée : ses entrées")))
        << e.message().toStdString();
  }
  EXPECT_LE(lus, taille * LimitesZip::Fichiers().RatioMax);
  EXPECT_GE(lus, taille * LimitesZip::Fichiers().RatioMax - 999999);
}

// Under the usual umask (022), each file extracted is its owner's alone
// from its first byte; an extraction that fails midway (an entry whose data
// is damaged, after a whole one) leaves nothing it wrote: neither the whole
// entry nor a temporary file nor a folder it made, and the file an entry
// would have replaced is still there. Temporary files left by an
// extraction killed midway are removed by NettoyerExtractionsInterrompues.
TEST(ExtraireZip, EntriesAreTheOwnersAloneAndAFailedExtractionLeavesNothing) {
  const mode_t masque = ::umask(022);
  struct Remise {
    mode_t m;
    ~Remise() { ::umask(m); }
  } remise{masque};
  QTemporaryDir tmp;
  QByteArray eleves;
  for (int i = 0; eleves.size() < 200000; ++i) eleves += "DUPONT;Marie;" + QByteArray::number(i * 7919) + "\r\n";
  const QString bonne = tmp.filePath(QStringLiteral("bonne.zip"));
  archive(bonne, {{"data.gbk", eleves}, {"sous/", {}}, {"sous/f_gfe.dbf", eleves.left(5000)}});
  const QString dossier = tmp.filePath(QStringLiteral("travail"));
  const QStringList ecrits = ExtraireZip(bonne, dossier);
  ASSERT_EQ(ecrits.size(), 2);
  for (const QString& f : ecrits) EXPECT_EQ(modeDe(f), mode_t(0600)) << f.toStdString();
  EXPECT_EQ(fichiersSous(dossier), (QStringList{QStringLiteral("data.gbk"), QStringLiteral("sous/f_gfe.dbf")}));

  // The second entry's data damaged: its inflation fails after the first is whole.
  const QString abimee = tmp.filePath(QStringLiteral("abimee.zip"));
  archive(abimee, {{"data.gbk", eleves}, {"neuf/", {}}, {"neuf/courriers.gbk", eleves}});
  {
    QFile f(abimee);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray octets = f.readAll();
    const qsizetype entete = octets.indexOf(QByteArray("PK\x03\x04", 4), octets.indexOf("neuf/courriers.gbk") - 30);
    ASSERT_GT(entete, 0);
    const int longueurNom = uchar(octets[entete + 26]) | (uchar(octets[entete + 27]) << 8);
    const int longueurExtra = uchar(octets[entete + 28]) | (uchar(octets[entete + 29]) << 8);
    const qsizetype donnees = entete + 30 + longueurNom + longueurExtra;
    for (qsizetype i = donnees + 10; i < donnees + 60; ++i) octets[i] = char(octets[i] ^ 0x5a);
    f.seek(0);
    f.write(octets);
  }
  const QString ancien = dossier + QStringLiteral("/data.gbk");
  {
    QFile f(ancien);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("ancienne sauvegarde");
  }
  EXPECT_THROW(ExtraireZip(abimee, dossier), Error);
  EXPECT_EQ(fichiersSous(dossier), (QStringList{QStringLiteral("data.gbk"), QStringLiteral("sous/f_gfe.dbf")}));
  EXPECT_EQ(lire(ancien), QByteArray("ancienne sauvegarde"));
  EXPECT_FALSE(QFileInfo::exists(dossier + QStringLiteral("/neuf")));
  const QString ailleurs = tmp.filePath(QStringLiteral("ailleurs/travail"));
  EXPECT_THROW(ExtraireZip(abimee, ailleurs, CheminsZip::NomDeFichier), Error);
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("ailleurs")))) << fichiersSous(tmp.path()).join(QLatin1Char(' ')).toStdString();

  // A killed extraction's temporary files, cleaned; the others stay.
  for (const char* reste : {".data.gbk.a1B2c3.extraction", ".courriers.gbk.Zz9yX8.extraction"}) {
    QFile f(dossier + QLatin1Char('/') + QLatin1String(reste));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  NettoyerExtractionsInterrompues(dossier);
  EXPECT_EQ(fichiersSous(dossier), (QStringList{QStringLiteral("data.gbk"), QStringLiteral("sous/f_gfe.dbf")}));
}
