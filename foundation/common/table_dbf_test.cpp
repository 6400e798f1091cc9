#include "foundation/common/table_dbf.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A dBase III table built byte by byte: NOM C(10), AGE N(3), SOLDE F(8,2),
// NE D, OK L; three records, the second one deleted.
QByteArray tableOctets() {
  QByteArray d;
  auto octets = [&](std::initializer_list<int> l) {
    for (int b : l) d += char(b);
  };
  auto champ = [&](const char* nom, char type, int longueur, int decimales) {
    QByteArray n(nom);
    n.resize(11, '\0');
    d += n;
    d += type;
    octets({0, 0, 0, 0, longueur, decimales});
    d += QByteArray(14, '\0');
  };
  octets({0x03, 126, 9, 1});      // version, 01/09/2026
  octets({3, 0, 0, 0});           // 3 records
  octets({193, 0, 31, 0});        // header 32 + 5 * 32 + 1, record 1 + 10 + 3 + 8 + 8 + 1
  d += QByteArray(20, '\0');
  champ("NOM", 'C', 10, 0);
  champ("AGE", 'N', 3, 0);
  champ("SOLDE", 'F', 8, 2);
  champ("NE", 'D', 8, 0);
  champ("OK", 'L', 1, 0);
  d += '\x0D';
  d += " DUPONT    " " 12" "   -3.50" "20140305" "T";
  d += "*EFFAC\x82    " "  7" "    0.00" "        " "?";
  d += " \x8A" "LODIE    " "   " "        " "        " "f";
  d += '\x1A';
  return d;
}
void ecrire(const QString& chemin, const QByteArray& d) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(d);
}
}  // namespace

// The byte-built file read field by field: each type's text, the bytes as
// stored (DOS letters untouched), the deletion mark, the header's figures.
TEST(TableDbf, ReadsEveryFieldTypeOfAByteBuiltFile) {
  QTemporaryDir tmp;
  ecrire(tmp.filePath(QStringLiteral("T.DBF")), tableOctets());
  TableDbf t(tmp.filePath(QStringLiteral("T.DBF")));
  EXPECT_EQ(t.Version(), 3);
  EXPECT_EQ(t.NombreEnregistrements(), 3);
  EXPECT_EQ(t.LongueurEntete(), 193);
  EXPECT_EQ(t.LongueurEnregistrement(), 31);
  ASSERT_EQ(t.Champs().size(), 5);
  EXPECT_EQ(t.Champs()[2].nom, QStringLiteral("SOLDE"));
  EXPECT_EQ(t.Champs()[2].decimales, 2);
  struct Cas {
    int rec;
    const char* champ;
    QByteArray attendu;
  };
  const Cas cas[] = {
      {0, "NOM", "DUPONT"},       {0, "AGE", "12"},         {0, "solde", "-3.50"},  {0, "NE", "05/03/2014"},
      {0, "OK", "T"},             {1, "NOM", "EFFAC\x82"},  {1, "NE", ""},          {1, "OK", ""},
      {2, "NOM", "\x8ALODIE"},    {2, "AGE", ""},           {2, "OK", "F"},
  };
  for (const Cas& c : cas) EXPECT_EQ(t.Valeur(c.rec, QString::fromLatin1(c.champ)), c.attendu) << c.rec << c.champ;
  EXPECT_FALSE(t.Supprime(0));
  EXPECT_TRUE(t.Supprime(1));
  EXPECT_FALSE(t.Supprime(2));
  EXPECT_TRUE(t.AChamp(QStringLiteral("ne")));
  EXPECT_FALSE(t.AChamp(QStringLiteral("ELENOM")));
  try {
    t.Valeur(0, QStringLiteral("ELENOM"));
    ADD_FAILURE() << "missing field read";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Champ 'ELENOM' non trouvé"))) << e.message().toStdString();
  }
}

// A file named in capitals is found by its name in small letters, and the
// other way round; a missing one gives "".
TEST(TableDbf, FindsAFileWhateverTheCase) {
  QTemporaryDir tmp;
  ecrire(tmp.filePath(QStringLiteral("F_ELE.DBF")), tableOctets());
  ecrire(tmp.filePath(QStringLiteral("f_gfe.dbf")), tableOctets());
  EXPECT_EQ(TableDbf::TrouverFichier(tmp.path(), QStringLiteral("f_ele.dbf")), tmp.filePath(QStringLiteral("F_ELE.DBF")));
  EXPECT_EQ(TableDbf::TrouverFichier(tmp.path(), QStringLiteral("F_GFE.DBF")), tmp.filePath(QStringLiteral("f_gfe.dbf")));
  EXPECT_EQ(TableDbf::TrouverFichier(tmp.path(), QStringLiteral("F_RCB.DBF")), QString());
}

// Truncated or inconsistent files are refused with the file's name.
TEST(TableDbf, RefusesTruncatedOrInconsistentFiles) {
  QTemporaryDir tmp;
  const QByteArray bon = tableOctets();
  QByteArray recordLength = bon;
  recordLength[10] = char(30);  // does not match the fields
  QByteArray sansFin = bon.left(32 + 64);  // descriptors cut
  QByteArray version = bon;
  version[0] = char(0x02);
  const struct {
    const char* nom;
    QByteArray octets;
  } cas[] = {{"VIDE.DBF", QByteArray()},
             {"COURT.DBF", bon.left(20)},
             {"TRONQUE.DBF", bon.left(193 + 31 * 2 + 5)},  // the third record cut
             {"LONGUEUR.DBF", recordLength},
             {"ENTETE.DBF", sansFin},
             {"VERSION.DBF", version}};
  for (const auto& c : cas) {
    const QString chemin = tmp.filePath(QString::fromLatin1(c.nom));
    ecrire(chemin, c.octets);
    try {
      TableDbf t(chemin);
      ADD_FAILURE() << c.nom << " read";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Fichier dBase illisible : ") + QString::fromLatin1(c.nom));
    }
  }
}

// What the writer writes the reader reads back: C padded, N right-aligned,
// the date, the logical, a deleted record; the header the byte-built one's.
TEST(TableDbf, WriterOutputReadsBack) {
  QTemporaryDir tmp;
  EcritureTableDbf w({{QStringLiteral("NOM"), 'C', 10}, {QStringLiteral("AGE"), 'N', 3},
                      {QStringLiteral("SOLDE"), 'F', 8, 2}, {QStringLiteral("NE"), 'D', 8},
                      {QStringLiteral("OK"), 'L', 1}});
  w.Ajouter({"DUPONT", "12", "-3.50", "05/03/2014", "T"});
  w.Ajouter({"EFFAC\x82", "7", "0.00", "", "?"}, true);
  w.Ajouter({"\x8ALODIE", "", "", "", "f"});
  const QString chemin = tmp.filePath(QStringLiteral("W.DBF"));
  w.Enregistrer(chemin);
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray ecrit = f.readAll();
  const QByteArray attendu = tableOctets();
  // Same bytes but for the date of the header.
  EXPECT_EQ(ecrit.mid(4), attendu.mid(4));
  TableDbf t(chemin);
  EXPECT_EQ(t.Valeur(0, QStringLiteral("NE")), QByteArray("05/03/2014"));
  EXPECT_TRUE(t.Supprime(1));
}
