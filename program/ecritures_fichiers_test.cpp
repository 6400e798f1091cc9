// Every place of the program that writes a file, found in its sources: each
// one either opens its file through platform/base/fichier_prive.h (owner-only
// from the first byte: OuvrirFichierPrive, CopierFichierPrive, the text
// files' AccesFichier::ProprietaireSeul) or is listed below with why what it
// writes holds no individual's data. A new writer that does neither fails
// here, named by its file and line; a listed writer that is gone fails too,
// so that the list says what the program does.
#include "program/sources_programme.h"
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <vector>

namespace {
using namespace SourcesProgramme;

// What opens, creates or replaces a file for writing, by the program's own
// helpers or directly: Qt's files and their copies, the C and C++ library,
// the system calls, libzip, Qt's image, PDF and settings writers, and the
// program's helpers that write a file whole or copy one. A write mode named
// on an open of a QBuffer is no file (the buffers are told apart by name).
struct Genre {
  const char* nom;
  QRegularExpression motif;
};

const std::vector<Genre>& Genres() {
  static const std::vector<Genre> genres = {
      {"open in a write mode", QRegularExpression(QStringLiteral(
                                   R"((?:(\w+)|\))\s*(?:\.|->)\s*open\s*\((?:[^;{}]*?)\b(?:WriteOnly|Append|ReadWrite|NewOnly)\b)"))},
      {"QFile::copy", QRegularExpression(QStringLiteral(R"(\bQFile::copy\s*\(|(\w+)\s*\.\s*copy\s*\(\s*\w+\s*\))"))},
      {"C or C++ stream", QRegularExpression(QStringLiteral(R"(\b(?:fopen|freopen|fdopen)\s*\(|\b(?:std::)?o?fstream\b)"))},
      {"system call", QRegularExpression(QStringLiteral(R"(::open\s*\([^;]*\bO_(?:CREAT|WRONLY|RDWR)\b|\bcreat\s*\()"))},
      {"zip archive written",
       QRegularExpression(QStringLiteral(R"(\bzip_open(?:_from_source)?\s*\([^;]*\bZIP_(?:CREATE|TRUNCATE)\b)"))},
      {"image or PDF written to a path",
       QRegularExpression(QStringLiteral(
           R"(\.\s*save\s*\(\s*[A-Za-z_][\w.]*\s*[,)]|\bQ(?:Pdf|Image)Writer\s+\w+\s*\(\s*[A-Za-z_]\w*\s*[,)]|\bsetOutputFileName\s*\()"))},
      {"settings file", QRegularExpression(QStringLiteral(R"(\bQSettings\s+\w+\s*[({])"))},
      {"text file written whole",
       QRegularExpression(QStringLiteral(
           R"((?<![\w:])(?:EcrireLignesFichier|EcrireFichierTexte|EcrireFichierOctets|EcrireFichierEncode|EcrireFichierCrLf)\s*\()"))},
      {"file copied",
       QRegularExpression(QStringLiteral(R"((?<![\w:])(?:CopieFichier|CopyFileChecked|CopyFileSafely|CopyDeviceToFile)\s*\()"))},
      {"open in a mode held by a variable",
       QRegularExpression(QStringLiteral(R"((?:(\w+)|\))\s*(?:\.|->)\s*open\s*\(\s*(?!true\b|false\b)[a-z]\w*\s*[,)])"))},
      {"the database engine's file",
       QRegularExpression(QStringLiteral(
           R"(\b(?:nbackup|nrestore)\s*\(|\.\s*(?:backup|restore)\s*\(\s*[A-Za-z_]|(?:\.|->)\s*(?:Sauvegarder|Restaurer)\s*\(\s*\))"))},
      // The engine's copy of a database (CopyDatabaseOf) is owner-only
      // before it takes its name.
      {"private file", QRegularExpression(QStringLiteral(
                           R"(\b(?:OuvrirFichierPrive|CopierFichierPrive|ArchiverFichierPrive|CopieFichierPrive|CopyDatabaseTo|CopyDatabaseOf)\s*\()"))},
  };
  return genres;
}

// A writer that is not owner-only by the helpers of fichier_prive.h, with why.
struct EcrivainListe {
  const char* fichier;  // relative to the sources
  const char* extrait;  // a piece of its statement, telling it apart in the file
  const char* raison;
  int fois = 1;         // how many statements of the file hold the piece
};

// What writes no individual's data, what keeps the school's data from
// others another way, and the helpers that write what their callers ask
// (their callers are found here in their turn).
const std::vector<EcrivainListe>& Listes() {
  static const std::vector<EcrivainListe> listes = {
      // The helpers.
      {"platform/base/fichier_prive.cpp", "fichier.open(QIODevice::WriteOnly)", "the private opening itself"},
      {"platform/base/fichier_prive.cpp", "fichier.open(mode, PermissionsFichierPrive)", "the private opening itself"},
      {"platform/base/fichier_prive.cpp", "sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly, PermissionsFichierPrive)",
       "the private archive copy itself: a new file, owner-only from its creation"},
      {"foundation/common/text_files.cpp", "file.open(QIODevice::WriteOnly) : OuvrirFichierPrive(file)",
       "AccesFichier::Usuel, as the caller asks: every caller is checked here"},
      {"foundation/common/text_files.cpp", ", acces)", "passes its caller's access on", 6},
      {"foundation/common/files_folders.cpp", "out.open(QIODevice::WriteOnly)",
       "the one copy of a file (CopyDeviceToFile): the copy keeps its source's mode; every caller is checked here"},
      {"foundation/common/files_folders.cpp", "CopyDeviceToFile(in, destination, overwrite, in.permissions())",
       "CopyFileSafely on CopyDeviceToFile"},
      {"foundation/common/files_folders.cpp", "CopyFileSafely(source, target, overwrite)", "CopieFichier on CopyFileSafely"},
      {"foundation/data/zyl_tools.cpp", "CopyFileSafely(source, destination, overwrite)", "CopyFileChecked on CopyFileSafely"},
      // Settings and the program's own files.
      {"foundation/common/ini_file.cpp", "EcrireLignesFichier(fileName_, lines_, encodage, acces_)",
       "the settings files (TIniFile), as the caller asks: the workstation's, which holds the database passwords, "
       "owner-only at every write (TVarnokeCSv2Ini)"},
      {"foundation/ui/param_base_rules.cpp", "KnownDatabasesFileName", "the paths of the databases this workstation knows"},
      {"app/session/db_chooser.cpp", "out.open(QIODevice::WriteOnly)", "the paths of the databases consulted"},
      {"app/favoris.cpp", "f.open(QIODevice::WriteOnly | QIODevice::Text)", "the menu's favourites: names of windows"},
      {"app/session/installation_settings.cpp", "QSettings ini(", "the installation's settings (readable by every account on purpose)", 3},
      {"app/session/installation_settings.cpp", "cible.open(QIODevice::WriteOnly)",
       "the installation's settings (readable by every account on purpose)"},
      {"foundation/data/varnoke_ini.cpp", "CopyFileChecked(path, copy, true)", "the background picture chosen"},
      {"individuals/logins/session_logins.cpp", "EcrireLignesFichier(CheminModele(), lignes)",
       "the logins' mail model as typed, before any name is put in"},
      {"exchange/export_resa.cpp", "EcrireLignesFichier(FichierConfigRegime, RegimesAAjouter)", "the regimes' list of the export's settings"},
      {"exchange/individus_texte.cpp", "EcrireFichierTexte(CheminRequeteLibre(dossier), requete)", "the text of the export's own query"},
      {"exchange/transfert_fichiers.cpp", "f.open(QIODevice::Append)", "the servers' public keys met (known hosts)"},
      {"terminals/passages/import_passages.cpp", "vide.open(QIODevice::WriteOnly)", "an empty file sent to the tablet"},
      {"program/lancement.cpp", "QFile(ready).open(QIODevice::WriteOnly)",
       "an empty file that tells a test starting the program that it is ready"},
      {"platform/serial/serial_port.cpp", "port_.open(QIODevice::ReadWrite)", "a serial line, no file"},
      // Written in memory, the file then through OuvrirFichierPrive.
      {"letters/paquet_docx.cpp", "zip_open_from_source(source, ZIP_TRUNCATE", "a Word package built in memory"},
      {"letters/paquet_docx.cpp", "doc.save(e,", "a part of a Word package, in memory"},
      // The database engine's files, each made owner-only before it takes
      // its name when this workstation reaches it (TsaveRestore::Atteint).
      {"admin/save_restore.cpp", "service.backup(DatabaseName, fichier",
       "TsaveRestore::Sauvegarder: over an owner-only empty file, renamed once whole (Atteint)"},
      {"admin/save_restore.cpp", "service.restore(BackupFile, fichier",
       "TsaveRestore::Restaurer: made owner-only, renamed once whole (Atteint)"},
      {"admin/save_restore.cpp", "s.Sauvegarder()", "the re-indexing's backup, with Atteint"},
      {"admin/save_restore.cpp", "s.Restaurer()",
       "the re-indexing's restore in place: the database keeps its file and mode"},
      {"admin/sauvegarde.cpp", "service.Sauvegarder()", "the backups' \"data.gbk\" and annexes' \".gbk\", with Atteint", 2},
      {"admin/sauvegarde.cpp", "service.Restaurer()", "the restores, with Atteint; the database then takes the replaced one's mode"},
      {"banking/cloture.cpp", "s.Sauvegarder()", "the closing's archive, with Atteint"},
      {"banking/cloture.cpp", "s.Restaurer()", "the closing's archive, with Atteint"},
      {"aids/quotient/quotient_mois.cpp", "s.Sauvegarder()", "the monthly close's archive, with Atteint (a local database)"},
      {"aids/quotient/quotient_mois.cpp", "s.Restaurer()", "the monthly close's archive, with Atteint (a local database)"},
      {"foundation/data/varnoke_ini_copies.cpp", "engine.nbackup(database, backupOnServer)",
       "CopyDatabaseOf's physical copy beside the database, removed once restored"},
      {"foundation/data/varnoke_ini_copies.cpp", "local.nrestore(rebuilt, backupHere)",
       "CopyDatabaseOf's copy: made owner-only before it takes its name"},
      {"app/session/db_chooser.cpp", "local.nbackup(ini_.LocalPath(path), temporaryHere)",
       "a saved database sent to the server to be consulted there, removed once sent"},
      {"app/session/db_chooser.cpp", "remote.nrestore(targetOnServer, temporaryOnServer)",
       "the server makes the copy, of its own mode, in its folder"},
      // The school's data, kept from others another way.
      {"admin/archives_sauvegarde.cpp", "zip_open(QFile::encodeName(partiel).constData(), ZIP_CREATE | ZIP_TRUNCATE",
       "libzip writes to a temporary file of the mode of the file it replaces: that file is made owner-only, empty, first"},
      {"admin/sauvegarde.cpp", "CopieFichier(fichier, voisin, true)",
       "the restored database beside the one it replaces, of that one's mode"},
      {"admin/sauvegarde.cpp", "CopieFichier(extrait, ini_.GetTillIniPath(), true)", "the till's settings put back, keeping their mode"},
      {"admin/sauvegarde.cpp", "CopieFichier(extrait, ini_.GetTillCrpPath(), true)", "the till's settings put back, keeping their mode"},
      {"foundation/data/varnoke_ini_copies.cpp", "CopyFileChecked(file, GetDatabaseCopyPath(), true)",
       "replaces the database's file, which keeps its mode (as a restored database does)"},
  };
  return listes;
}

struct Trouve {
  QString fichier;
  int ligne = 0;
  QString genre;
  QString instruction;
  bool prive = false;
};

// A declaration or definition of a helper (a return type before its name),
// not a call of it.
bool Declaration(const QString& instruction, const QString& trouve) {
  static const QRegularExpression nom(QStringLiteral(R"(^(\w+)\s*\($)"));
  const QRegularExpressionMatch n = nom.match(trouve);
  if (!n.hasMatch()) return false;
  return QRegularExpression(QStringLiteral(R"((?:^|\s)(?:void|bool|int|CopyResult|QString)\s+(?:\w+::)?)") + n.captured(1) +
                            QStringLiteral(R"(\s*\()"))
      .match(instruction)
      .hasMatch();
}

// The writers of one source.
std::vector<Trouve> Ecrivains(const QString& relatif, const QString& brut) {
  std::vector<Trouve> trouves;
  const QString texte = SansCommentaires(brut);
  // The buffers of the file: their opens write no file.
  QStringList tampons;
  static const QRegularExpression tampon(QStringLiteral(R"(\bQBuffer\s+(\w+))"));
  for (auto m = tampon.globalMatch(texte); m.hasNext();) tampons << m.next().captured(1);
  for (const Genre& g : Genres()) {
    for (auto m = g.motif.globalMatch(texte); m.hasNext();) {
      const QRegularExpressionMatch r = m.next();
      if (!r.captured(1).isEmpty() && tampons.contains(r.captured(1))) continue;
      const QString instruction = Instruction(texte, r.capturedStart());
      if (Declaration(instruction, r.captured(0))) continue;
      Trouve t;
      t.fichier = relatif;
      t.ligne = int(texte.left(r.capturedStart()).count(QLatin1Char('\n'))) + 1;
      t.genre = QString::fromLatin1(g.nom);
      t.instruction = instruction;
      t.prive = t.genre == QLatin1String("private file") || instruction.contains(QLatin1String("ProprietaireSeul"));
      trouves.push_back(t);
    }
  }
  return trouves;
}

// The writers of the program's sources (the tests' left aside).
std::vector<Trouve> Balayer(const QString& racine, int* fichiersLus) {
  std::vector<Trouve> trouves;
  const std::map<QString, QString> sources = Sources(racine);
  const QStringList tests = SourcesDeTest(sources);
  *fichiersLus = 0;
  for (const auto& [relatif, brut] : sources) {
    if (tests.contains(relatif)) continue;
    ++*fichiersLus;
    for (Trouve& t : Ecrivains(relatif, brut)) trouves.push_back(std::move(t));
  }
  return trouves;
}

// The sweep finds each kind of writer, tells the owner-only ones apart, and
// passes by what writes no file (a buffer, a comment, a declaration).
TEST(EcrituresFichiersTest, TheSweepFindsEachKindOfWriter) {
  const struct {
    const char* source;
    const char* genre;  // nullptr: no writer
    bool prive;
  } cas[] = {
      {"QFile f(c); if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;", "open in a write mode", false},
      {"QSaveFile f(c);\n  f.open(\n    QIODevice::Append);", "open in a write mode", false},
      {"QFile f(c); f.open(QIODevice::ReadOnly);", nullptr, false},
      {"QFile(chemin).open(QIODevice::WriteOnly);", "open in a write mode", false},
      {"QBuffer tampon(&o); tampon.open(QIODevice::WriteOnly);", nullptr, false},
      {"// f.open(QIODevice::WriteOnly);\n/* g.open(QIODevice::WriteOnly); */", nullptr, false},
      {"f.open(mode, 0600);", "open in a mode held by a variable", false},
      {"st.open(); a->open(true, jeu);", nullptr, false},
      {"QFile::copy(a, b);", "QFile::copy", false},
      {"source.copy(cible);", "QFile::copy", false},
      {"FILE* f = fopen(n, \"w\");", "C or C++ stream", false},
      {"std::ofstream sortie(n);", "C or C++ stream", false},
      {"int fd = ::open(n, O_WRONLY | O_CREAT, 0644);", "system call", false},
      {"zip_t* z = zip_open(n, ZIP_CREATE | ZIP_TRUNCATE, &e);", "zip archive written", false},
      {"zip_t* z = zip_open(n, ZIP_RDONLY, &e);", nullptr, false},
      {"image.save(fichier);", "image or PDF written to a path", false},
      {"image.save(&tampon, \"PNG\"); painter.save();", nullptr, false},
      {"QPdfWriter w(chemin);", "image or PDF written to a path", false},
      {"QSettings s(chemin, QSettings::IniFormat);", "settings file", false},
      {"EcrireLignesFichier(chemin, lignes);", "text file written whole", false},
      {"EcrireLignesFichier(chemin, lignes, EncodageFichier::Utf8,\n AccesFichier::ProprietaireSeul);", "text file written whole", true},
      {"void EcrireLignesFichier(const QString& f, const QStringList& l);", nullptr, false},
      {"void ServiceManager::nbackup(const QString& d, const QString& f) {", nullptr, false},
      {"CopieFichier(a, b, true);", "file copied", false},
      {"CopieFichierPrive(a, b);", "private file", true},
      {"s.BackupFile = f; s.Sauvegarder();", "the database engine's file", false},
      {"service.restore(BackupFile, fichier, 3000);", "the database engine's file", false},
      {"painter.restore(); cloture->Sauvegarder(false);", nullptr, false},
      {"if (!OuvrirFichierPrive(f)) return;", "private file", true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.source);
    const std::vector<Trouve> t = Ecrivains(QStringLiteral("x.cpp"), QString::fromUtf8(c.source));
    if (!c.genre) {
      EXPECT_TRUE(t.empty()) << t.front().genre.toStdString();
      continue;
    }
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.front().genre, QString::fromUtf8(c.genre));
    EXPECT_EQ(t.front().prive, c.prive);
  }
}

TEST(EcrituresFichiersTest, EveryFileWriterIsOwnerOnlyOrListedWithItsReason) {
  int fichiersLus = 0;
  const std::vector<Trouve> trouves = Balayer(QStringLiteral(VARNOKE_SOURCES), &fichiersLus);
  std::map<size_t, int> usages;
  int prives = 0, listes = 0;
  for (const Trouve& t : trouves) {
    if (t.prive) {
      ++prives;
      continue;
    }
    bool liste = false;
    for (size_t i = 0; i < Listes().size(); ++i) {
      const EcrivainListe& l = Listes()[i];
      if (!liste && t.fichier == QLatin1String(l.fichier) && t.instruction.contains(QString::fromUtf8(l.extrait))) {
        ++usages[i];
        liste = true;
      }
    }
    if (liste) ++listes;
    else
      ADD_FAILURE() << t.fichier.toStdString() << ":" << t.ligne << ": " << t.genre.toStdString()
                    << ", neither owner-only nor listed: " << t.instruction.toStdString();
  }
  for (size_t i = 0; i < Listes().size(); ++i)
    EXPECT_EQ(usages[i], Listes()[i].fois) << Listes()[i].fichier << ": " << Listes()[i].extrait;
  // What was visited: the program's sources, and in them every writer. A
  // writer added or removed changes these counts: look at it (owner-only,
  // or listed with its reason), then set them.
  std::map<QString, int> parGenre;
  for (const Trouve& t : trouves) ++parGenre[t.genre];
  EXPECT_GT(fichiersLus, 1500);
  EXPECT_EQ(prives, 103);
  EXPECT_EQ(listes, 52);
  EXPECT_EQ(prives + listes, int(trouves.size()));
  std::cout << fichiersLus << " sources read, " << trouves.size() << " writers: " << prives << " owner-only, " << listes
            << " listed\n";
  for (const auto& [genre, n] : parGenre) std::cout << "  " << n << " " << genre.toStdString() << "\n";
}

// A file chosen in a print dialog ("Imprimer dans un fichier") is no path
// the writers above can see: each window that opens a print dialog makes the
// file owner-only through platform/ui/impression_fichier.h once the dialog
// is accepted, or prints through a routine that does (listed with it).
TEST(EcrituresFichiersTest, EveryPrintDialogMakesItsFileOwnerOnly) {
  static const QRegularExpression dialogue(QStringLiteral(R"(\bQPrintDialog\s+\w+\s*\(|\bnew\s+QPrintDialog\s*\()"));
  static const QRegularExpression reserve(QStringLiteral(R"(\b(?:ExecDialogueImpression|ReserverFichierImpression)\s*\()"));
  // The dialogs whose printer goes on to a routine that reserves the file.
  const std::map<QString, QString> parUneRoutine = {
      {QStringLiteral("platform/report_ui/report_preview.cpp"),
       QStringLiteral("the printer goes to printPrepared, which reserves the file after the report's hook")},
  };
  const std::map<QString, QString> sources = Sources(QStringLiteral(VARNOKE_SOURCES));
  const QStringList tests = SourcesDeTest(sources);
  QStringList trouves;
  for (const auto& [chemin, texte] : sources) {
    if (tests.contains(chemin)) continue;
    const QString code = SansCommentaires(texte);
    if (!dialogue.match(code).hasMatch()) continue;
    trouves << chemin;
    if (parUneRoutine.count(chemin)) continue;
    EXPECT_TRUE(reserve.match(code).hasMatch())
        << chemin.toStdString() << ": a print dialog whose file is not made owner-only (ExecDialogueImpression)";
  }
  for (const auto& [chemin, raison] : parUneRoutine)
    EXPECT_TRUE(trouves.contains(chemin)) << chemin.toStdString() << " opens no print dialog any more: remove it from the list";
  // The program's print dialogs: the result window, the reports' preview,
  // the letters, the pen catch-up, the tele-collection log and the help.
  trouves.sort();
  EXPECT_EQ(trouves, QStringList({QStringLiteral("foundation/ui/help_browser_window.cpp"),
                                  QStringLiteral("foundation/ui/rich_edit_info_form.cpp"),
                                  QStringLiteral("letters/lettres_pers_form.cpp"),
                                  QStringLiteral("platform/report_ui/report_preview.cpp"),
                                  QStringLiteral("terminals/devices/telecollecte_log_form.cpp"),
                                  QStringLiteral("terminals/passages/rattrapage_stylo_form.cpp")}));
}

}  // namespace
