#include "foundation/common/zip_extraction.h"
#include "foundation/common/zip_limites.h"
#include <QtCore/QFileInfo>
#include "platform/base/errors.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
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
