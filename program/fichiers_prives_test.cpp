// The files that hold individuals' data come out readable by their owner
// alone (0600) under the usual umask (022), whether they are new or replace
// a file that others could read: the Pronote absences table, the reports'
// exports and saved copies, the saved results, the letters, the imports'
// logs and the copies of the files imported, and the helpers every other
// such writer goes through (the private copy, the delimited files, the
// workbooks' sheets, the text logs, the forms' values, the backups'
// archives). Which writers of the program these are is checked by
// ecritures_fichiers_test.cpp, over its sources.
#include "admin/archives_sauvegarde.h"
#include "admin/console_sql.h"
#include "exchange/execution_siecle.h"
#include "foundation/common/classeur.h"
#include "foundation/common/delimited_text.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/qx_text_file.h"
#include "foundation/ui/control_values.h"
#include "foundation/common/table_dbf.h"
#include "foundation/common/text_files.h"
#include "foundation/data/logger.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "letters/paquet_docx.h"
#include "platform/data/dataset_file.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_export.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

namespace {

// The mask 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file
// type: a regular file's st_mode of 0100600 gives 0600. When stat fails the result is 0, which
// equals neither 0644 nor 0600, so a missing file fails the comparisons made with it.
mode_t modeDe(const QString& chemin) {
  struct stat st {};
  return ::stat(QFile::encodeName(chemin).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A report of one page holding nothing: what its exports carry does not matter here.
PreparedReport etat() {
  PreparedReport r;
  r.title = QStringLiteral("Liste");
  // One page is added so that the report handed to the exporters is not without pages.
  PreparedPage p;
  p.width = 21000;
  p.height = 29700;
  r.pages.push_back(p);
  return r;
}

// A table of the Pronote absences' structure.
QString tableAbsences(const QString& dossier) {
  // Four columns, each with its name, type and width. The row added below gives its values as text
  // in this same order, so a change to one must be made to the other.
  EcritureTableDbf w({{QStringLiteral("ID_MVT"), 'N', 10}, {QStringLiteral("ID_ELEVE"), 'N', 10},
                      {QStringLiteral("TYPE"), 'C', 1}, {QStringLiteral("TRAITE"), 'N', 1}});
  w.Ajouter({"1", "42", "M", "0"});
  // The model has its own name in the case's folder, so it is never the file whose mode is
  // checked.
  const QString chemin = QDir(dossier).filePath(QStringLiteral("MODELE.DBF"));
  w.Enregistrer(chemin);
  return chemin;
}

// One writer to check. The test creates the earlier file under the case's name, then calls the
// function with that path and the folder, and examines the path the function returns. That path
// must therefore be the file really written.
struct CasFichier {
  const char* genre;
  // Where the writer picks its own file name, as the log's copy and the SQL console do, this must
  // be exactly that name. Otherwise the earlier file would not be the one replaced.
  const char* nom;
  // Writes the file `chemin` (in the folder `dossier`) as the program does;
  // returns the file written when it is not `chemin`.
  std::function<QString(const QString& chemin, const QString& dossier)> ecrire;
};

// The table is built on the first call and kept. Its functions capture nothing and work only from
// the path and folder received, so each one can run twice, in two different folders.
const std::vector<CasFichier>& Cas() {
  static const std::vector<CasFichier> cas = {
      {"the Pronote absences table", "AES_MVT.dbf",
       [](const QString& chemin, const QString& dossier) {
         // The model supplies the structure and a first row numbered 1; the row added here is
         // numbered 2. Saving goes to the case's path and not back to the model.
         TableDbf t(tableAbsences(dossier));
         t.Ajouter();
         t.Definir(QStringLiteral("ID_MVT"), qint64(2));
         t.Enregistrer(chemin);
         return chemin;
       }},
      {"a report exported as CSV", "liste.csv",
       [](const QString& chemin, const QString&) {
         ReportExport::exportReport(etat(), chemin, ReportExport::Kind::Csv);
         return chemin;
       }},
      {"a report exported as PDF", "liste.pdf",
       [](const QString& chemin, const QString&) {
         ReportExport::exportReport(etat(), chemin, ReportExport::Kind::Pdf);
         return chemin;
       }},
      {"a report exported as RTF", "liste.rtf",
       [](const QString& chemin, const QString&) {
         ReportExport::exportReport(etat(), chemin, ReportExport::Kind::Rtf);
         return chemin;
       }},
      {"a prepared report saved", "liste.rpp",
       [](const QString& chemin, const QString&) {
         etat().saveToFile(chemin);
         return chemin;
       }},
      {"a dataset saved", "resultat.cds",
       [](const QString& chemin, const QString&) {
         // Nothing is put in the dataset: the checks look at the mode and at the earlier content
         // being gone, not at what was saved.
         DataSetFile f;
         f.Save(chemin);
         return chemin;
       }},
      {"the results window saved as text", "resultat.txt",
       [](const QString& chemin, const QString&) {
         TFRichEditInfo f;
         f.EnregistrerFichier(chemin);
         return chemin;
       }},
      {"the results window saved as RTF", "resultat.rtf",
       [](const QString& chemin, const QString&) {
         // The same call as in the text case; only the extension of the path differs.
         TFRichEditInfo f;
         f.EnregistrerFichier(chemin);
         return chemin;
       }},
      {"a letter", "lettre.docx",
       [](const QString& chemin, const QString&) {
         PaquetDocx p;
         p.EcrirePartie(QStringLiteral("word/document.xml"),
                        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                        "<w:body><w:p><w:r><w:t>DUPONT Marie</w:t></w:r></w:p></w:body></w:document>");
         p.Enregistrer(chemin);
         return chemin;
       }},
      {"an import's log", "Log.Importation.txt",
       [](const QString& chemin, const QString&) {
         TLogger log(nullptr, chemin, 6);
         log.Write(QStringLiteral("DUPONT Marie importée"));
         EXPECT_TRUE(log.Flush());
         return chemin;
       }},
      {"the copy of a file imported", "eleves.csv",
       [](const QString& chemin, const QString& dossier) {
         const QString source = QDir(dossier).filePath(QStringLiteral("source.csv"));
         // Written with a plain QFile, so under the umask 022 the source is 0644. The copy must
         // not take over that mode.
         QFile f(source);
         EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("DUPONT;Marie\r\n");
         f.close();
         // The copy is named after the time: the earlier one is the file others could read.
         const QDateTime maintenant = QDateTime::currentDateTime();
         EXPECT_TRUE(CopierFichierImporteDate(source, dossier + QStringLiteral("/copie."), maintenant));
         // The part of the name that comes from the time is matched by the wildcard, so the test
         // does not depend on its format. The folder is new for each pass, hence exactly one match
         // is expected.
         const QStringList copies =
             QDir(dossier).entryList({QStringLiteral("copie.*source.csv")}, QDir::Files);
         EXPECT_EQ(copies.size(), 1);
         // The copy goes to another name, so in the replacing pass this path still holds the
         // earlier file. In the other pass there is nothing to remove and the call merely returns
         // false.
         QFile::remove(chemin);
         // The size check above does not stop the function, so an empty list has to be handled
         // here. The empty path then fails the test's existence check.
         return copies.isEmpty() ? QString() : QDir(dossier).filePath(copies.first());
       }},
      {"a private copy", "copie.csv",
       [](const QString& chemin, const QString& dossier) {
         const QString source = QDir(dossier).filePath(QStringLiteral("source.csv"));
         EcrireFichierOctets(source, "DUPONT;Marie\r\n");  // others may read it
         CopieFichierPrive(source, chemin);
         return chemin;
       }},
      {"an empty file made", "relance.txt",
       [](const QString& chemin, const QString&) {
         // An empty result passes the content check, which only refuses the exact bytes of the
         // earlier file.
         CreerFichierVide(chemin);
         return chemin;
       }},
      {"lines appended", "journal.txt",
       [](const QString& chemin, const QString&) {
         // In the replacing pass the file already exists with the mode 0644, so appending must
         // also tighten the mode of a file it did not create. Earlier text may remain before the
         // new line: the content only has to differ from the earlier bytes alone.
         AjouteLignesFichier(chemin, {QStringLiteral("DUPONT Marie")});
         return chemin;
       }},
      {"a delimited file written row by row", "lignes.csv",
       [](const QString& chemin, const QString&) {
         DelimitedWriter w(chemin, QLatin1Char(';'));
         w.writeRow(QStringList{QStringLiteral("DUPONT"), QStringLiteral("Marie")});
         w.close();
         return chemin;
       }},
      {"a table saved as delimited text", "table.csv",
       [](const QString& chemin, const QString&) {
         SaveDelimitedFile(chemin, QLatin1Char(';'), {QStringLiteral("NOM")}, {{QStringLiteral("DUPONT")}});
         return chemin;
       }},
      {"a workbook's sheet as CSV", "feuille.csv",
       [](const QString& chemin, const QString&) {
         FeuilleClasseur f;
         f.lignes = {{QStringLiteral("DUPONT"), QStringLiteral("Marie")}};
         EcrireFeuilleCsv(f, chemin);
         return chemin;
       }},
      {"a text log", "texte.log",
       [](const QString& chemin, const QString&) {
         QXTextFile f;
         f.SetpathFileName(chemin);
         f.WriteText(QStringLiteral("DUPONT Marie"));
         return chemin;
       }},
      {"the copy of a log", "journal.copy..txt",
       [](const QString& chemin, const QString& dossier) {
         TLogger log(nullptr, QDir(dossier).filePath(QStringLiteral("journal.txt")), 6);
         log.Write(QStringLiteral("DUPONT Marie importée"));
         // The logger derives the copy's name from its own path. The comparison ties that name,
         // double dot included, to the case's name.
         EXPECT_EQ(log.CopyLogFile(), chemin);
         return chemin;
       }},
      {"a form's values saved", "valeurs.json",
       [](const QString& chemin, const QString&) {
         QWidget f;
         f.setObjectName(QStringLiteral("FCriteres"));
         // The field belongs to the form, which deletes it on leaving the function.
         auto* nom = new QLineEdit(&f);
         nom->setObjectName(QStringLiteral("EditNom"));
         nom->setText(QStringLiteral("DUPONT"));
         SauveComposantFichier(f, chemin);
         return chemin;
       }},
      {"the SQL console's history", "sql_utils.txt",
       [](const QString& chemin, const QString& dossier) {
         TConsoleSQL console(dossier);
         // The console is given only a folder and chooses the file name itself; this confirms that
         // it is the path the test prepared and will examine.
         EXPECT_EQ(console.FichierHistorique(), chemin);
         console.AjouterHistorique({QStringLiteral("select * from INDIVIDU where NOM = 'DUPONT'")});
         console.EnregistrerHistorique();
         return chemin;
       }},
      {"the settings put into a backup", "VarnokeCSv2.ini",
       [](const QString& chemin, const QString& dossier) {
         const QString source = QDir(dossier).filePath(QStringLiteral("poste.ini"));
         EcrireFichierOctets(source, "[General]\r\nBaseName=/srv/data.gdb\r\n");
         CopierReglagesSansMotsPasse(source, chemin);
         return chemin;
       }},
      {"a backup archive", "data.gbz",
       [](const QString& chemin, const QString& dossier) {
         const QString source = QDir(dossier).filePath(QStringLiteral("data.gbk"));
         EcrireFichierOctets(source, QByteArray(4096, 'e'));
         ZipFichiers(chemin, {source});
         return chemin;
       }},
      {"an archive's entry unzipped", "data.gbk",
       [](const QString& chemin, const QString& dossier) {
         // The source is named differently from the entry to extract, so the file found at the
         // case's path can only come from the unzipping or from the earlier file, which the
         // content check tells apart.
         const QString source = QDir(dossier).filePath(QStringLiteral("source.gbk"));
         const QString archive = QDir(dossier).filePath(QStringLiteral("source.gbz"));
         EcrireFichierOctets(source, QByteArray(4096, 'e'));
         // Both calls return 0 on success.
         EXPECT_EQ(Zip(source, archive), 0);
         EXPECT_EQ(UnZip(archive, chemin), 0);
         return chemin;
       }},
  };
  return cas;
}

// The umask belongs to the whole process, so the fixture saves the one it finds and puts it back
// after the test, even when an assertion failed.
class FichiersPrivesTest : public ::testing::Test {
protected:
  // With 022 a file created with the ordinary 0666 comes out as 0644. A writer that does nothing
  // about permissions therefore fails the 0600 check, whatever umask the tests were started under.
  void SetUp() override { umaskAvant = ::umask(022); }
  void TearDown() override { ::umask(umaskAvant); }
  mode_t umaskAvant = 0;
};

TEST_F(FichiersPrivesTest, FilesOfIndividualsDataAreTheirOwnersAlone) {
  for (const CasFichier& c : Cas()) {
    // Both passes are needed: creating a file privately does not by itself change the mode of a
    // file that is already there.
    for (const bool remplace : {false, true}) {
      SCOPED_TRACE(std::string(c.genre) + (remplace ? ", replacing a file others could read" : ", new"));
      // A new folder for each pass, deleted at its end, keeps sources, archives and dated copies
      // of one pass out of the next.
      QTemporaryDir tmp;
      ASSERT_TRUE(tmp.isValid());
      const QString chemin = tmp.filePath(QString::fromLatin1(c.nom));
      if (remplace) {
        QFile avant(chemin);
        ASSERT_TRUE(avant.open(QIODevice::WriteOnly));
        avant.write("avant");
        avant.close();
        // Checks the starting point: if the earlier file were already private, the replacing pass
        // would prove nothing.
        ASSERT_EQ(modeDe(chemin), mode_t(0644));
      }
      QString ecrit;
      try {
        ecrit = c.ecrire(chemin, tmp.path());
      } catch (const std::exception& e) {
        // A writer that throws is recorded as a failure and the loop goes on with the next pass,
        // whereas a failed ASSERT ends the whole test.
        ADD_FAILURE() << e.what();
        continue;
      }
      ASSERT_TRUE(QFile::exists(ecrit)) << ecrit.toStdString();
      QFile lu(ecrit);
      ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
      // Without this, a writer that only changed the mode of the earlier file and wrote nothing
      // would pass.
      EXPECT_NE(lu.readAll(), QByteArray("avant")) << "the file was not written";
      // The comparison is exact: 0640 fails because the group can read, and 0700 fails because of
      // the execute bit.
      EXPECT_EQ(modeDe(ecrit), mode_t(0600)) << ecrit.toStdString();
    }
  }
}

}  // namespace
