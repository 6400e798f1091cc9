// Datasets as delimited text, both ways.
#include "foundation/data/dataset_export.h"
#include "platform/base/win1252.h"
#include "platform/data/client_dataset.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include "foundation/common/text_files.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
}  // namespace

TEST(DatasetExport, ExportsAndSavesWithoutQuoting) {
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.FieldDefs().Add("NOM", FieldType::String, 20);
  ds.FieldDefs().Add("VILLE", FieldType::String, 20);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(1);
  ds.FieldByName("NOM").SetAsString("Hélène; \"H\"");
  ds.Post();
  EXPECT_EQ(*ExportAllFieldsToStrings(ds, ';', true), (QStringList{"ID;NOM;VILLE", "1;Hélène; \"H\";"}));
  EXPECT_EQ(*ExportDataSetToStrings(ds, ',', 5, 1, false), QStringList{"1,Hélène; \"H\""});

  QTemporaryDir dir;
  const QString path = dir.filePath("export.csv");
  SaveDataSetToDelimitedFile(ds, path, ';');
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), Win1252::encode(u"ID;NOM;VILLE\r\n1;Hélène; \"H\";\r\n"));
}

namespace {
unsigned modeDe(const QString& chemin) {
  struct stat st {};
  return ::stat(QFile::encodeName(chemin).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}
}  // namespace

// Every dataset export may hold individuals' data: owner-only under the
// usual umask 022, as a new file and over a file readable by all; the
// other text files keep the umask's mode.
TEST(DatasetExport, TheExportIsTheOwnersAloneWhateverTheUmask) {
  const mode_t masque = ::umask(022);
  struct Remise {
    mode_t m;
    ~Remise() { ::umask(m); }
  } remise{masque};
  ClientDataSet ds;
  ds.FieldDefs().Add("NOM", FieldType::String, 20);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("NOM").SetAsString("Hélène");
  ds.Post();
  QTemporaryDir dir;
  const QString neuf = dir.filePath("neuf.csv");
  SaveDataSetToDelimitedFile(ds, neuf, ';');
  EXPECT_EQ(modeDe(neuf), 0600u);
  const QString ancien = dir.filePath("ancien.csv");
  writeFile(ancien, "ancien");
  ASSERT_TRUE(QFile::setPermissions(ancien, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
  ASSERT_EQ(modeDe(ancien), 0644u);
  SaveDataSetToDelimitedFile(ds, ancien, ';');
  EXPECT_EQ(modeDe(ancien), 0600u);
  const QString texte = dir.filePath("texte.txt");
  EcrireLignesFichier(texte, {QStringLiteral("rien de personnel")});
  EXPECT_EQ(modeDe(texte), 0644u);
}

TEST(DatasetExport, LoadsADelimitedFile) {
  QTemporaryDir dir;
  // No value here is longer than its field.
  const SurValeurTropLongue aucune = [](const ValeurTropLongue& v) {
    ADD_FAILURE() << "line " << v.ligne << ": " << v.valeur.toStdString();
    return true;
  };
  const QString path = dir.filePath("import.csv");
  // The accented letter of a heading is dropped; quotes are removed; a line too short leaves fields empty.
  writeFile(path, Win1252::encode(u"\"Nom\",Prénom,Ville\r\nDurand,\"Paul\",Lyon\r\nMartin,Léa\r\n"));
  std::unique_ptr<ClientDataSet> ds = LoadDelimitedFileToDataSet(path, false, 10, aucune);
  EXPECT_EQ(ds->FieldNames(), (QStringList{"Nom", "Prnom", "Ville"}));
  ASSERT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(ds->FieldByName("Prnom").AsString(), "Paul");
  ds->Last();
  EXPECT_EQ(ds->FieldByName("Prnom").AsString(), "Léa");
  EXPECT_TRUE(ds->FieldByName("Ville").IsNull());

  writeFile(path, "a;b\nc;d;e\n");
  ds = LoadDelimitedFileToDataSet(path, true, 5, aucune);
  EXPECT_EQ(ds->FieldNames(), (QStringList{"num0", "num1"}));
  ASSERT_EQ(ds->RecordCount(), 2);
  ds->Last();
  EXPECT_EQ(ds->FieldByName("num1").AsString(), "d");
  // Without header, the first line is a record like the others: its accents stay.
  writeFile(path, Win1252::encode(u"9101;DUPONT;\"Léa\"\r\n9102;MARTIN;Hélène\r\n"));
  ds = LoadDelimitedFileToDataSet(path, true, 20, aucune);
  ASSERT_EQ(ds->RecordCount(), 2);
  ds->First();
  EXPECT_EQ(ds->FieldByName("num2").AsString(), QString::fromUtf8("Léa"));

  writeFile(path, "seule colonne\nvaleur, avec virgule\n");
  ds = LoadDelimitedFileToDataSet(path, false, 30, aucune);
  EXPECT_EQ(ds->FieldCount(), 1);
  EXPECT_EQ(ds->RecordCount(), 1);
}

// A value longer than its field goes to the caller, with its line in the
// file (the heading is line 1), its field and its whole text: kept cut to
// the field, or its line left out; each record's line number is given.
TEST(DatasetExport, AValueLongerThanItsFieldGoesToTheCallerWithItsLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath("cartes.csv");
  writeFile(path, "BADGE;CARTE\r\n2004;ABCDE\r\n2005;ABCDEFGHIJ\r\n2006;XYZ\r\n");
  for (const bool garder : {true, false}) {
    SCOPED_TRACE(garder);
    std::vector<ValeurTropLongue> vues;
    std::vector<int> lignes;
    std::unique_ptr<ClientDataSet> ds = LoadDelimitedFileToDataSet(
        path, false, 8,
        [&](const ValeurTropLongue& v) {
          vues.push_back(v);
          return garder;
        },
        &lignes);
    ASSERT_EQ(vues.size(), 1u);
    EXPECT_EQ(vues[0].ligne, 3);
    EXPECT_EQ(vues[0].champ, "CARTE");
    EXPECT_EQ(vues[0].valeur, "ABCDEFGHIJ");
    EXPECT_EQ(vues[0].largeur, 8);
    QStringList cartes;
    for (ds->First(); !ds->Eof(); ds->Next()) cartes << ds->FieldByName("CARTE").AsString();
    EXPECT_EQ(cartes, garder ? QStringList({"ABCDE", "ABCDEFGH", "XYZ"}) : QStringList({"ABCDE", "XYZ"}));
    EXPECT_EQ(lignes, garder ? std::vector<int>({2, 3, 4}) : std::vector<int>({2, 4}));
    EXPECT_EQ(LigneRefusee(vues[0]), QString::fromUtf8("Ligne 3 refusée : CARTE « ABCDEFGHIJ » de 10 caractères, 8 au plus"));
    EXPECT_EQ(ValeurCoupee(vues[0]),
              QString::fromUtf8("Ligne 3 : CARTE « ABCDEFGHIJ » de 10 caractères, seuls les 8 premiers sont gardés"));
  }
  // Without heading the first line is line 1.
  writeFile(path, "2005;ABCDEFGHIJ\n");
  int ligne = 0;
  LoadDelimitedFileToDataSet(path, true, 8, [&](const ValeurTropLongue& v) {
    ligne = v.ligne;
    return false;
  });
  EXPECT_EQ(ligne, 1);
}
