// The Word letters over a school of generated individuals: a DOCX template
// of 20 tokens (identity, guardians, wallets) merged for 50 letters, each
// letter saved as its package, then the 50 letters converted to PDF by
// LibreOffice: once in one run of the converter (the converter kept
// between letters), and one letter alone (the start of the converter paid
// per letter). Prints ms per merge and per conversion.
//   word_letters_bench [letters]
#include "admin/data_mod_module.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/convertisseur_documents.h"
#include "letters/docx_test_support.h"
#include "letters/lettre_builder_word.h"
#include "platform/db/firebird.h"
#include "platform/testing/recording_user_interaction.h"
#include "bench/bench_ecole.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
  // Must come before QGuiApplication, which chooses its platform plugin when it is constructed;
  // offscreen lets the program run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int nombre = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
  QTemporaryDir dossier;
  // Sends the cache to the temporary folder, empty at each launch. The first conversion therefore
  // has to make the converter's profile, and its time is reported apart.
  qputenv("XDG_CACHE_HOME", (dossier.path() + QStringLiteral("/cache")).toLocal8Bit());
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  RecordingUserInteraction ui;
  EcoleGeneree ecole;
  if (!ecole.Preparer(nombre)) return 1;
  ajouterFinances(ecole.Chemin);

  TDataModModule modules;
  TServeurRDM serveur;
  TCDMMonnaie monnaie;
  TBourseDM bourses;

  // The first list is the body, the second the header, which has a token of its own so that the
  // merge has to go through that part too.
  const QByteArray modele = DocxDeTest(
      {P({R("[RSP]", true)}), P({R("[AD1] [AD2]")}), P({R("[CP] [VIL]")}), P({R("Le [DTJ]")}),
       P({R("Objet : "), R("[NOM] [PRENOM]", true), R(" en [DIVISION], [ETABLISSEMENT], [REGIME], badge [BADGE ]")}),
       P({R("Montant [MT], remises [RMO], payé [PAYE], bourses [BDO]")}),
       P({R("Solde antérieur [SLDA], solde [SLD] ([ABSLD]), tickets [SLDT], repas [NREPAS]")})},
      {P({R("[ETABLISSEMENT]")})});
  const QString fichierModele = dossier.filePath(QStringLiteral("modele.docx"));
  {
    // The inner block closes the file, and so flushes it to disk, before the builder is given its
    // path.
    QFile f(fichierModele);
    f.open(QIODevice::WriteOnly);
    f.write(modele);
  }
  TDMLettreBuilder_Word builder;
  builder.DefinirModele(fichierModele);
  // The fixed order makes both rounds below go through the same letters in the same sequence.
  builder.OuvrirCourriers(QString(), QStringLiteral(" order by 1"));
  QStringList lettres;
  // Merges and saves up to nombre letters and returns how many were done: fewer if the records run
  // out or if a merge fails, which ends the round at once. With garder the paths are kept for the
  // conversions.
  auto tour = [&](bool garder) {
    int n = 0;
    for (builder.CourriersCDS->First(); !builder.CourriersCDS->Eof() && n < nombre; builder.CourriersCDS->Next(), ++n) {
      if (!builder.Fusionner()) {
        std::printf("merge failed: %s\n", qPrintable(builder.DerniereErreur()));
        return n;
      }
      // Numbered from lettre000.docx by position, so the second round overwrites the files of the
      // first.
      const QString f = dossier.filePath(QStringLiteral("lettre%1.docx").arg(n, 3, 10, QLatin1Char('0')));
      builder.Document().Enregistrer(f);
      if (garder) lettres << f;
      // Clears the merged document before the next record, once it has been saved.
      builder.Effacer();
    }
    return n;
  };
  // An untimed round: the cost of preparing the statements is paid here and stays out of the
  // average. Its paths are not kept, otherwise each letter would be listed twice.
  tour(false);  // statements prepared
  QElapsedTimer t;
  t.start();
  const int fusionnees = tour(true);
  // Covers the merge and the writing of the package together, averaged over the letters really
  // merged.
  const double msFusion = double(t.nsecsElapsed()) / 1e6 / std::max(1, fusionnees);

  ConvertisseurSoffice soffice;
  t.restart();
  // The first conversion also tells whether the converter works at all: if it throws, the reason
  // is printed and the program ends with code 1.
  try {
    soffice.Convertir(lettres.first(), QStringLiteral("pdf"), dossier.filePath(QStringLiteral("seule")));
  } catch (const std::exception& e) {
    std::printf("conversion failed: %s\n", e.what());
    return 1;
  }
  const double msPremiere = double(t.nsecsElapsed()) / 1e6;  // the profile made
  t.restart();
  // The profile exists by now, so this time shows the start of the converter plus one letter,
  // without the first-time cost.
  soffice.Convertir(lettres.last(), QStringLiteral("pdf"), dossier.filePath(QStringLiteral("seule")));
  const double msSeule = double(t.nsecsElapsed()) / 1e6;
  t.restart();
  // The whole list goes in a single call, so the start of the converter is shared: 5,000 ms for 50
  // letters would print 100 ms per letter, to compare with the single letter above.
  const QStringList pdfs = soffice.Convertir(lettres, QStringLiteral("pdf"), dossier.filePath(QStringLiteral("pdf")));
  const double msLot = double(t.nsecsElapsed()) / 1e6;

  std::printf("letters                      %d, template of 20 tokens, header included\n", fusionnees);
  std::printf("merge + package written      %8.2f ms/letter\n", msFusion);
  std::printf("PDF, one run for %3d letters %8.1f ms/letter  (%.1f s in all, %d files)\n", int(lettres.size()),
              msLot / std::max<qsizetype>(1, lettres.size()), msLot / 1000.0, int(pdfs.size()));
  std::printf("PDF, one letter alone        %8.1f ms (converter started for it; %.1f ms the first time, its profile made)\n",
              msSeule, msPremiere);
  std::printf("messages shown               %d\n", int(ui.shown.size()));
  // Frees the shared parameters only if something has created them during the run.
  if (TQuotientfamilialParams::Existe()) TQuotientfamilialParams::Liberer();
  SetGlobalIni(nullptr);
  return 0;
}
