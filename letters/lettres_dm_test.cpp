/*
 * Exercises TLettresDM against a test database filled with sample letters, with its files kept in
 * a temporary folder. The fixture prepares the rows and points VARNOKE_HOME at that folder before
 * a test builds its module, because the constructor already queries the database. The tests follow
 * a model from the list to the open row, then check temporary names under a fixed clock, a Word
 * document's way into the table and back out to a file, and a database lacking the Word columns.
 */
#include "letters/lettres_dm.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/clock.h"
#include "platform/data/field.h"
#include "platform/testing/school_lettres.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts back the clock and the environment variable after each test, since both are shared by the
// whole process.
class LettresDMTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    Ecole::Lettres::Ajouter(*db);
    ancienHome_ = qgetenv("VARNOKE_HOME");
    qputenv("VARNOKE_HOME", home.path().toLocal8Bit());
  }
  void TearDown() override {
    SetClock(nullptr);
    qputenv("VARNOKE_HOME", ancienHome_);
    EcoleConnecteeTest::TearDown();
  }
  QString dossier() const { return QDir(home.path()).filePath("courriersWord"); }
  // A failed ASSERT_TRUE leaves only this helper; the calling test records the failure and goes
  // on.
  static void ecrire(const QString& fichier) {
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }

  QTemporaryDir home;
  QByteArray ancienHome_;
};
}  // namespace

TEST_F(LettresDMTest, MadeAtStartUpListAndOpenModels) {
  {
    // The inner block destroys the owner, and with it the module, before LettresDM() is checked
    // for null.
    QObject application;
    auto* m = new TLettresDM(&application);
    EXPECT_EQ(LettresDM(), m);
    EXPECT_TRUE(m->HasWordFile());
    ASSERT_TRUE(m->LettresCDS->Active()) << "carries the columns before any model is opened";
    EXPECT_TRUE(m->LettresCDS->IsEmpty());
    EXPECT_NE(m->LettresCDS->FindField("WORDFILE"), nullptr);
    EXPECT_EQ(m->GetNomFichierWord(), QString()) << "no open model";
    EXPECT_EQ(m->GetIdLettreSelectionnee(), 0) << "no list";

    m->OuvrirListe();
    QStringList noms;
    for (m->LettresListCDS->First(); !m->LettresListCDS->Eof(); m->LettresListCDS->Next())
      noms << m->LettresListCDS->FieldByName("DESIGNATION").AsString();
    // Capitals sort before small letters here: "CONVOCATION: 1/2" precedes "Convocation Word"
    // since 'O' (0x4F) is lower than 'o' (0x6F).
    EXPECT_EQ(noms, QStringList({"AVIS AUX FAMILLES", "CONVOCATION: 1/2", "Convocation Word", "Fiche information",
                                 "RAPPEL DES FRAIS DU TRIM1"}));
    m->LettresListCDS->First();
    // Moves to the second row, so that OuvrirLettre(-1) is seen to follow the list's position and
    // not its first row.
    m->LettresListCDS->Next();
    EXPECT_EQ(m->GetIdLettreSelectionnee(), Ecole::Lettres::Convocation);
    m->OuvrirLettre(-1);
    EXPECT_EQ(m->LettresCDS->FieldByName("ID").AsInteger(), Ecole::Lettres::Convocation);
    // The slash of "CONVOCATION: 1/2" is dropped from the file name while the colon stays.
    EXPECT_EQ(m->GetNomFichierWord(), QDir(dossier()).filePath("CONVOCATION: 12.doc"));
    m->OuvrirLettre(Ecole::Lettres::Avis);
    EXPECT_TRUE(m->LettresCDS->FieldByName("LETTRE").AsString().contains("[NOM]"));
    m->FermerLettre();
    EXPECT_FALSE(m->LettresCDS->Active());
    EXPECT_EQ(m->GetNomFichierWord(), QString());
  }
  EXPECT_EQ(LettresDM(), nullptr) << "freed with its owner";
}

TEST_F(LettresDMTest, TemporaryNamesFromTheDesignationAndTheTime) {
  // A frozen clock makes the suffix predictable: minute 05, second 09 and millisecond 027 give
  // "0509027".
  SetClock([] { return DateTime::fromDateTime(2025, 3, 14, 10, 5, 9, 27); });
  TLettresDM m;
  m.OuvrirLettre(Ecole::Lettres::Rappel);
  const QString premier = m.GetFichierTemp(".pdf");
  EXPECT_EQ(premier, QDir(dossier()).filePath("L DES FRAIS DU TRIM1   (0509027).pdf")) << "the last 20 characters";
  // GetFichierTemp returns only a name, so the file is created by hand to see the next call delete
  // it.
  ecrire(premier);
  // Within the same millisecond: the same name, the first file deleted.
  const QString second = m.GetFichierTemp(".pdf");
  EXPECT_EQ(second, premier);
  EXPECT_FALSE(QFile::exists(premier));
  ecrire(second);
  m.OuvrirLettre(Ecole::Lettres::Convocation);
  EXPECT_EQ(QFileInfo(m.GetFichierTemp(".rtf")).fileName(), U("CONVOCATION: 12   (0509027).rtf"));
  EXPECT_FALSE(QFile::exists(second));
  m.SupprimerFichiersTemp();
  // Three names were handed out; the two equal ones count separately.
  EXPECT_EQ(m.FichiersTemp.size(), 3) << "the names stay in the list";
}

TEST_F(LettresDMTest, WordDocumentStoredExtractedAndCleared) {
  TLettresDM m;
  m.OuvrirListe();
  // The list must stand on this model for OuvrirLettre(-1) and, at the end, for SupprimerWordFile,
  // which both read the id from it.
  ASSERT_TRUE(m.LettresListCDS->Locate("ID", Ecole::Lettres::Avis));
  m.OuvrirLettre(-1);
  // A browsed row: stored at once.
  const QByteArray rtf = "{\\rtf1\\ansi Lettre}";
  m.StockerWordFile(rtf);
  EXPECT_EQ(scalar("select WORDFILE from LETTRES where ID = ?", {Ecole::Lettres::Avis}).toByteArray(), rtf);
  EXPECT_EQ(scalar("select ISWORDFILE from LETTRES where ID = ?", {Ecole::Lettres::Avis}).toInt(), 1);
  m.StockerWordFile(QByteArray());
  EXPECT_EQ(scalar("select WORDFILE from LETTRES where ID = ?", {Ecole::Lettres::Avis}).toByteArray(), rtf)
      << "empty lines store nothing";

  // The extension follows the bytes.
  const struct {
    QByteArray octets;
    const char* extension;
  } cas[] = {{rtf, ".rtf"},
             {QByteArray("PK\x03\x04", 4) + "word/document.xml", ".docx"},
             {QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(8, '\0'), ".dot"}};
  // Each document replaces the one before in the same row; the last leaves the ".dot" bytes
  // stored, so the later comparison with rtf can tell whether the edit was written.
  for (const auto& c : cas) {
    m.StockerWordFile(c.octets);
    const QString fichier = m.ExtraireModeleWord();
    EXPECT_TRUE(fichier.endsWith(c.extension)) << fichier.toStdString();
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.octets);
  }

  // A row being edited: the caller posts.
  m.LettresCDS->Edit();
  m.LettresCDS->FieldByName("DESIGNATION").SetAsString("AVIS MODIFIE");
  m.StockerWordFile(rtf);
  EXPECT_EQ(m.LettresCDS->State(), DataSetState::Edit);
  EXPECT_NE(scalar("select WORDFILE from LETTRES where ID = ?", {Ecole::Lettres::Avis}).toByteArray(), rtf);
  m.LettresCDS->Post();
  ASSERT_EQ(m.LettresCDS->ApplyUpdates(0), 0);
  EXPECT_EQ(scalar("select WORDFILE from LETTRES where ID = ?", {Ecole::Lettres::Avis}).toByteArray(), rtf);
  EXPECT_EQ(scalar("select DESIGNATION from LETTRES where ID = ?", {Ecole::Lettres::Avis}).toString(), U("AVIS MODIFIE"));

  m.SupprimerWordFile();
  EXPECT_TRUE(scalar("select WORDFILE from LETTRES where ID = ?", {Ecole::Lettres::Avis}).isNull());
  EXPECT_EQ(m.LettresCDS->FieldByName("ID").AsInteger(), Ecole::Lettres::Avis) << "reopened on the same model";
}

TEST_F(LettresDMTest, OlderDatabaseWithoutTheWordColumns) {
  exec("alter table LETTRES drop WORDFILE");
  exec("alter table LETTRES drop ISWORDFILE");
  // Built after the columns are dropped, because the constructor looks for them only once.
  TLettresDM m;
  EXPECT_FALSE(m.HasWordFile());
  m.OuvrirLettre(Ecole::Lettres::Avis);
  EXPECT_TRUE(m.LettresCDS->FieldByName("LETTRE").AsString().contains("[NOM]")) << "RTF models still open";
  EXPECT_TRUE(m.LettresCDS->FieldByName("ISWORDFILE").IsNull());
  EXPECT_EQ(m.LettresCDS->FindField("WORDFILE"), nullptr);
  m.StockerWordFile("{\\rtf1 x}");
  // Still browsing: StockerWordFile returned before it called Edit.
  EXPECT_EQ(m.LettresCDS->State(), DataSetState::Browse) << "nothing to store into";
}
