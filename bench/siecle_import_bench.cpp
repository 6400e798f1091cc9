// The SIECLE import run (pupils, guardians with bank details, wallets,
// direct-debit flags, family-quotient default) on a generated export of
// 3,000 pupils in 120 divisions and 6 regimes, with 400 second guardians
// and 150 repeated lines: (a) into a school without those pupils (3,000
// created), (b) the same file again (3,000 found by INE). Prints the wall
// time, the statements per line and the transactions of each run; the
// database copy the wizard makes first is timed apart.
//   siecle_import_bench [pupils]
#include "bench/bench_ecole.h"
#include "exchange/assistant_siecle.h"
#include "exchange/execution_siecle.h"
#include "exchange/fichier_siecle.h"
#include "foundation/common/iban.h"
#include "foundation/common/text_files.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <cstdio>

namespace {
// Shared by ecrireFichier, which picks a code with n % 6, and by ajouterReferences, which stores
// each code in REGIME_SCONET. A code added here reaches the database by itself, but appears in the
// file only if the modulo follows.
const char* const kRegimes[] = {"DP4", "DP5", "INT", "EXT", "DP3", "INTX"};
// Indexed with a literal % 8 in ecrireFichier, so the length and the modulo must change together.
// ajouterReferences inserts the first four only; NICE, BREST, DIJON and METZ come from the file
// alone.
const char* const kVilles[] = {"LYON", "PARIS", "NANTES", "LILLE", "NICE", "BREST", "DIJON", "METZ"};

// Builds the 23 digits of a French RIB: bank (5), branch (5), account (11), key (2), each padded
// with zeros. For pupil 0 the weighted sum is 89 * 30004 + 15 * 1000 + 3 * 10000000 = 32685356,
// which leaves 42 modulo 97, so the key is 55 and the result 30004 01000 00010000000 55.
QString ribAvecCle(int banque, int guichet, qint64 compte) {
  // The LL constants keep the sum in 64 bits. The remainder lies between 0 and 96, so the key lies
  // between 1 and 97 and fits its two digits.
  const qint64 reste = (89LL * banque + 15LL * guichet + 3LL * compte) % 97;
  return QStringLiteral("%1%2%3%4")
      .arg(banque, 5, 10, QLatin1Char('0'))
      .arg(guichet, 5, 10, QLatin1Char('0'))
      .arg(compte, 11, 10, QLatin1Char('0'))
      .arg(97 - reste, 2, 10, QLatin1Char('0'));
}

// The export: one line per pupil, 150 of them twice in a row.
QString ecrireFichier(const QString& dossier, int eleves) {
  // The 40 headings stand in the same order as the 40 values of v below. The link is by position
  // only: a column added or moved in one list must be added or moved in the other, or every later
  // value falls under the wrong heading.
  const QStringList entete{
      QStringLiteral("INE"), QStringLiteral("nom"), QStringLiteral("Prénom 1"), QStringLiteral("Prénom 2"),
      QStringLiteral("Division"), QStringLiteral("Régime"), QStringLiteral("Sexe"), QStringLiteral("Date de naissance"),
      QStringLiteral("Commune de naissance"), QStringLiteral("Nom resp."), QStringLiteral("Prénom resp."),
      QStringLiteral("Tel maison resp."), QStringLiteral("Tel mobile resp."), QStringLiteral("Code postal resp."),
      QStringLiteral("Commune resp."), QStringLiteral("Courriel resp."), QStringLiteral("Ligne 1 Adresse"),
      QStringLiteral("Ligne 2 Adresse"), QStringLiteral("Nom resp. financ."), QStringLiteral("Prénom resp. financ."),
      QStringLiteral("RIB financ."), QStringLiteral("IBAN financ."), QStringLiteral("BIC financ."),
      QStringLiteral("RIB Resp."), QStringLiteral("IBAN Resp."), QStringLiteral("BIC Resp."),
      QStringLiteral("compensation"), QStringLiteral("domiciliation"), QStringLiteral("Prelevement"),
      QStringLiteral("Taux bourse clg."), QStringLiteral("Parts bourse nat."), QStringLiteral("Echelon bourse nat."),
      QStringLiteral("Doublement"), QStringLiteral("Nom de famille resp. légal2"), QStringLiteral("Prénom resp. légal2"),
      QStringLiteral("Ligne 1 Adresse légal2"), QStringLiteral("Code postal resp. légal2"),
      QStringLiteral("Commune resp. légal2"), QStringLiteral("Tel mobile resp. légal2"),
      QStringLiteral("Courriel resp. légal2")};
  QStringList lignes{entete.join(QLatin1Char(';'))};
  for (int n = 0; n < eleves; ++n) {
    const QString nom = QStringLiteral("ELEVE%1").arg(n);
    // The account number grows with n, so no two pupils share a RIB, while banks and branches
    // repeat every 5 and 40 pupils.
    const QString rib = ribAvecCle(30004 + n % 5, 1000 + n % 40, 10000000 + n);
    const QString iban = TIBAN::RIBToIBAN(rib, false);
    // One pupil in three has a separate payer. Exactly one of the two IBAN columns is filled: the
    // payer's for these pupils, the guardian's for the others.
    const bool payeur = n % 3 == 0;
    const bool second = n < 400;
    // Every value derives from n alone, so the lines are the same at each launch. The bank columns
    // give four cases: n = 3 has a payer with RIB and IBAN, n = 0 a payer with the IBAN only, n =
    // 7 a guardian with RIB and IBAN, n = 1 a guardian with the IBAN only. No value holds a
    // semicolon, so the plain join needs no quoting.
    QStringList v{QStringLiteral("%1AB").arg(900000000 + n),
                  nom,
                  QStringLiteral("Prenom%1").arg(n % 97),
                  n % 4 == 0 ? QStringLiteral("Second") : QString(),
                  QStringLiteral("DIV%1").arg(n % 120, 3, 10, QLatin1Char('0')),
                  QString::fromLatin1(kRegimes[n % 6]),
                  n % 2 ? QStringLiteral("M") : QStringLiteral("F"),
                  QStringLiteral("%1/%2/2011").arg(1 + n % 28, 2, 10, QLatin1Char('0')).arg(1 + n % 12, 2, 10, QLatin1Char('0')),
                  QString::fromLatin1(kVilles[n % 8]),
                  nom,
                  QStringLiteral("Parent%1").arg(n % 53),
                  QStringLiteral("%1").arg(100000000 + n),
                  QStringLiteral("06%1").arg(10000000 + n),
                  QStringLiteral("69%1").arg(n % 1000, 3, 10, QLatin1Char('0')),
                  QString::fromLatin1(kVilles[(n + 3) % 8]),
                  QStringLiteral("parent%1@exemple.fr").arg(n),
                  QStringLiteral("%1 rue des Ecoles").arg(1 + n % 200),
                  n % 5 == 0 ? QStringLiteral("BP %1").arg(n % 90) : QString(),
                  payeur ? QStringLiteral("PAYEUR%1").arg(n) : QString(),
                  payeur ? QStringLiteral("Paul") : QString(),
                  payeur && n % 2 ? rib : QString(),
                  payeur ? iban : QString(),
                  payeur ? QStringLiteral("BNPAFRPPXXX") : QString(),
                  !payeur && n % 7 == 0 ? rib : QString(),
                  !payeur ? iban : QString(),
                  !payeur ? QStringLiteral("PSSTFRPPLYO") : QString(),
                  QString::fromLatin1(kVilles[n % 8]),
                  QString::fromLatin1(kVilles[(n + 1) % 8]),
                  n % 2 ? QStringLiteral("oui") : QStringLiteral("non"),
                  QString::number(n % 4),
                  QString::number(n % 3),
                  QString::number(n % 4),
                  n % 10 == 0 ? QStringLiteral("OUI") : QStringLiteral("NON"),
                  second ? nom : QString(),
                  second ? QStringLiteral("Second%1").arg(n % 31) : QString(),
                  second ? QStringLiteral("%1 avenue Foch").arg(n % 80 + 1) : QString(),
                  second ? QStringLiteral("75%1").arg(n % 100, 3, 10, QLatin1Char('0')) : QString(),
                  second ? QStringLiteral("PARIS") : QString(),
                  second ? QStringLiteral("0712345678") : QString(),
                  second ? QStringLiteral("second%1@exemple.fr").arg(n) : QString()};
    lignes << v.join(QLatin1Char(';'));
    // The copy directly follows its original and carries the same INE. It adds a line but no
    // pupil: 3,000 pupils give 3,150 lines and still 3,000 expected creations. Another pupil count
    // changes the number of copies, 50 for 1,000 pupils.
    if (n % 20 == 0) lignes << v.join(QLatin1Char(';'));  // 150 repeated lines
  }
  const QString chemin = dossier + QStringLiteral("/eleves.csv");
  // join puts line ends between the lines only, hence the last one added by hand. The accented
  // headings are written in Windows-1252, not UTF-8.
  EcrireFichierEncode(chemin, lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), EncodageFichier::Windows1252);
  return chemin;
}

// The establishment, the regimes mapped to the file's codes, some towns;
// the second guardian and the family-quotient default switched on.
int ajouterReferences(Attachment& att) {
  // One transaction for all the reference rows: the import works in other transactions, which see
  // them only once this one is committed.
  Transaction tr(att);
  const int etablissement = 990000;
  executeSql(tr, QStringLiteral("insert into ETABLISSEMENT (ID, DESIGNATION, CODE, TYPE_ETABLISSEMENT) values "
                                "(?, 'Lycée du banc', 'B', 2)"),
             {etablissement});
  int id = 990000;
  for (const char* r : kRegimes)
    executeSql(tr, QStringLiteral("insert into REGIME (ID, DESIGNATION, REGIME_SCONET) values (?, ?, ?)"),
               {id++, QStringLiteral("Régime ") + QString::fromLatin1(r), QString::fromLatin1(r)});
  for (int v = 0; v < 4; ++v)
    executeSql(tr, QStringLiteral("insert into VILLE (ID, DESIGNATION) values (?, ?)"),
               {990000 + v, QString::fromLatin1(kVilles[v])});
  // There is no where clause: every row of PARAM_APPLI gets both switches.
  executeSql(tr, QStringLiteral("update PARAM_APPLI set MODULE2017 = 1, DUZUDARIDUR93 = 1"));
  tr.commit();
  return etablissement;
}

// Reads Firebird's transaction number by starting a transaction, so each call uses up one number
// itself. The caller must take that into account when it subtracts two readings.
int transactionCourante(Attachment& att) {
  Transaction tr(att, Isolation::ReadOnly);
  const int t = selectValue(tr, QStringLiteral("select current_transaction from rdb$database")).toInt();
  tr.commit();
  return t;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const int eleves = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  // No generated pupils are asked for, so that run (a) has to create every pupil of the file.
  if (!ecole.Preparer(0)) return 1;
  QTemporaryDir dossier;
  const QString fichier = ecrireFichier(dossier.path(), eleves);

  ConnectionOptions options;
  options.database = ecole.Chemin;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  const int etablissement = ajouterReferences(*att);
  SqlConnection sql;
  // The connection borrows the attachment; att keeps the ownership and has to outlive sql.
  sql.UseAttachment(att.get());
  SetGlobalConnection(&sql);

  // The copy the wizard makes before the run, timed apart.
  const QString copie = dossier.filePath(QStringLiteral("copie.fdb"));
  bool copieFaite = false;
  const double msCopie = bestOf(1, [&] { copieFaite = ecole.Reglages->CopyDatabaseTo(copie, false); });
  std::printf("database copy: %.0f ms (%s)\n", msCopie, copieFaite ? "made" : "failed");

  // Each round reads the file again with new objects, so only the database carries over from one
  // round to the next. The expected counts are printed beside the real ones, not compared: a
  // difference does not change the exit code.
  auto tour = [&](const char* nom, int attendusCrees, int attendusModifies) {
    TFichierSiecle f(&sql);
    f.ModeSiecle();
    f.NomFichier = fichier;
    QElapsedTimer lecture;
    lecture.start();
    f.ChargerFichier();
    QString erreur;
    // A failure here is printed and the round goes on. This step is counted in the read time, not
    // in the run time.
    if (!AssistantSiecle::EnregistrerRegimes(f, erreur, &sql)) std::printf("regimes: %s\n", qPrintable(erreur));
    const double msLecture = double(lecture.nsecsElapsed()) / 1e6;
    TExecutionImportSiecle run(f, &sql);
    run.PreparerDossiers(dossier.path(), f.NomMode());
    // Replaces the database copy with a stub that reports success, since the copy has been timed
    // above and would otherwise weigh on the run.
    run.CopieBase = [](const QString&, QString&) { return true; };
    ParametresExecutionSiecle p;
    p.options.etablissement = etablissement;
    p.options.typeEtablissement = 2;
    p.options.premierBadge = 500000;
    p.options.division = p.options.regime = p.options.bourses = p.options.civiles = p.options.financieres = true;
    int positions = 0;
    p.options.progression = [&positions](int, int) {
      ++positions;
      return true;
    };
    const std::uint64_t avant = att->statementCount();
    const int trAvant = transactionCourante(*att);
    ResultatExecutionSiecle r;
    // One repetition only: a second one would find the pupils already created and would time an
    // update instead.
    const double ms = bestOf(1, [&] { r = run.Lancer(p); });
    // The second reading has used a number of its own, hence the - 1. If the first reading gives
    // 100 and the run starts one transaction, the second gives 102, and 102 - 100 - 1 = 1.
    const int transactions = transactionCourante(*att) - trAvant - 1;
    // Divided by the number of pupils, without the repeated lines; the lower bound of 1 avoids a
    // division by zero when no pupil is asked for.
    const double parLigne = double(att->statementCount() - avant) / std::max(1, eleves);
    std::printf("%s: read %.0f ms, run %.0f ms (%.2f ms per line), %.1f statements per line, %d transactions "
                "started, created %d (expected %d), modified %d (expected %d), wallets for %d, BIC learnt %d, "
                "problems %d, progress calls %d\n",
                nom, msLecture, ms, ms / std::max(1, eleves), parLigne, transactions, r.import.crees, attendusCrees,
                r.import.modifies, attendusModifies, r.portesMonnaieCrees, r.bicAppris, r.import.problemes, positions);
    for (const QString& l : run.Problemes().mid(0, 5)) std::printf("  %s\n", qPrintable(l));
  };
  // The order matters: (b) finds its pupils only because (a) has written them to the same
  // database.
  tour("(a) empty school", eleves, 0);
  tour("(b) same file again", 0, eleves);
  // Undone in the reverse order of the setup: the global pointer goes first, as it points to the
  // local sql, then the connection, then the attachment it borrowed.
  SetGlobalConnection(nullptr);
  sql.Close();
  att->detach();
  return 0;
}
