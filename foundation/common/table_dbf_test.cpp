#include "foundation/common/table_dbf.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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

namespace {
QByteArray lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The structure of the golden file, with a record to be emptied.
QString gabarit(const QTemporaryDir& tmp) {
  EcritureTableDbf w({{QStringLiteral("NOM"), 'C', 10}, {QStringLiteral("NUM"), 'N', 4},
                      {QStringLiteral("SOLDE"), 'F', 8, 2}, {QStringLiteral("NE"), 'D', 8},
                      {QStringLiteral("OK"), 'L', 1}});
  w.Ajouter({"ANCIEN", "1", "1.00", "01/01/2020", "T"});
  const QString chemin = tmp.filePath(QStringLiteral("GABARIT.DBF"));
  w.Enregistrer(chemin);
  return chemin;
}
}  // namespace

// A template emptied and filled by field name, written back: byte for byte
// the golden file (header, descriptors, 0x0D, flags, 0x1A) but for today's
// date; "é" as 0xE9, a long text cut, numbers at their decimals, fields not
// set left blank; and what was written reads back.
TEST(TableDbf, AFilledTemplateIsTheGoldenFile) {
  QTemporaryDir tmp;
  const QString chemin = gabarit(tmp);
  {
    TableDbf t(chemin);
    t.ToutSupprimer();
    t.Ajouter();
    t.Definir(QStringLiteral("NOM"), QStringLiteral("Zoé"));
    t.Definir(QStringLiteral("num"), 42);
    t.Definir(QStringLiteral("SOLDE"), QStringLiteral("12,3"));
    t.Definir(QStringLiteral("NE"), QStringLiteral("05/03/2024"));
    t.Definir(QStringLiteral("OK"), QStringLiteral("T"));
    t.Ajouter();
    t.Definir(QStringLiteral("NOM"), QStringLiteral("Très long texte"));
    t.Definir(QStringLiteral("NUM"), -7);
    t.Definir(QStringLiteral("SOLDE"), QStringLiteral("-1234.5"));
    t.Definir(QStringLiteral("OK"), QStringLiteral("F"));
    t.Ajouter();
    t.Definir(QStringLiteral("SOLDE"), QStringLiteral("0"));
    t.Enregistrer();
  }
  const QByteArray ecrit = lire(chemin);
  QByteArray attendu = lire(QStringLiteral(VARNOKE_DBF_TESTDATA "/table_dbf_ecrite.dbf"));
  ASSERT_FALSE(attendu.isEmpty());
  const QDate jour = QDate::currentDate();
  attendu[1] = char(jour.year() - 1900);
  attendu[2] = char(jour.month());
  attendu[3] = char(jour.day());
  EXPECT_EQ(ecrit.toHex(' '), attendu.toHex(' '));
  EXPECT_FALSE(QFileInfo::exists(chemin + QStringLiteral(".tmp"))) << "no temporary file left";
  TableDbf relu(chemin);
  ASSERT_EQ(relu.NombreEnregistrements(), 3);
  EXPECT_EQ(relu.Valeur(0, QStringLiteral("NOM")), QByteArray("Zo\xE9"));
  EXPECT_EQ(relu.Valeur(1, QStringLiteral("NOM")), QByteArray("Tr\xE8s long"));
  EXPECT_EQ(relu.Valeur(1, QStringLiteral("SOLDE")), QByteArray("-1234.50"));
  EXPECT_EQ(relu.Valeur(0, QStringLiteral("NE")), QByteArray("05/03/2024"));
  EXPECT_EQ(relu.Valeur(2, QStringLiteral("NUM")), QByteArray());

  // A record taken out of the middle: the others keep their values and
  // order, the file is written with one record less; an appended record
  // follows the last one left.
  relu.Retirer(1);
  relu.Ajouter();
  relu.Definir(QStringLiteral("NOM"), QStringLiteral("Ajout"));
  relu.Enregistrer();
  TableDbf apres(chemin);
  ASSERT_EQ(apres.NombreEnregistrements(), 3);
  EXPECT_EQ(apres.Valeur(0, QStringLiteral("NOM")), QByteArray("Zo\xE9"));
  EXPECT_EQ(apres.Valeur(1, QStringLiteral("SOLDE")), QByteArray("0.00"));
  EXPECT_EQ(apres.Valeur(2, QStringLiteral("NOM")), QByteArray("Ajout"));
  EXPECT_EQ(lire(chemin).size(), apres.LongueurEntete() + 3 * apres.LongueurEnregistrement() + 1);
}

// What cannot go into the template raises, naming the field, and leaves
// the file as it was: a number too wide (never cut), a text in a number,
// a field the template lacks, a value before any record.
TEST(TableDbf, WhatDoesNotFitRaisesNamingTheField) {
  QTemporaryDir tmp;
  const QString chemin = gabarit(tmp);
  const QByteArray avant = lire(chemin);
  TableDbf t(chemin);
  const struct {
    const char* champ;
    const char* valeur;
    bool ajouter;
    const char* message;
  } cas[] = {
      {"NUM", "12345", true, "La valeur 12345 ne tient pas dans le champ NUM (4 caractères)"},
      {"SOLDE", "123456", true, "La valeur 123456.00 ne tient pas dans le champ SOLDE (8 caractères)"},
      {"NUM", "douze", true, "Valeur numérique invalide pour le champ NUM : douze"},
      {"ABSENT", "x", true, "Champ 'ABSENT' non trouvé dans GABARIT.DBF"},
  };
  t.ToutSupprimer();
  try {
    t.Definir(QStringLiteral("NOM"), QStringLiteral("x"));
    ADD_FAILURE() << "set before any record";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Aucun enregistrement ajouté dans GABARIT.DBF"));
  }
  t.Ajouter();
  for (const auto& c : cas) {
    try {
      t.Definir(QString::fromLatin1(c.champ), QString::fromUtf8(c.valeur));
      ADD_FAILURE() << c.champ << " " << c.valeur << " set";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
  EXPECT_EQ(t.Valeur(0, QStringLiteral("NUM")), QByteArray()) << "nothing written by a refused value";
  EXPECT_EQ(lire(chemin), avant);
  // The list writer refuses a too wide number as well.
  EcritureTableDbf w({{QStringLiteral("NUM"), 'N', 4}});
  EXPECT_THROW(w.Ajouter({"12345"}), Error);
}
