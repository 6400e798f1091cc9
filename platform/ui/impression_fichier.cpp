/*
 * Prepares the file of a PDF print job by creating or emptying it through OuvrirFichierPrive
 * before anything is printed.
 */
#include "platform/ui/impression_fichier.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include <QtCore/QFile>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

void ReserverFichierImpression(const QPrinter& printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return;
  QFile fichier(printer.outputFileName());
  if (!OuvrirFichierPrive(fichier, QIODevice::WriteOnly | QIODevice::Truncate))
    throw Error(QStringLiteral("Impossible de créer le fichier ") + printer.outputFileName() + QStringLiteral(" : ") +
                RaisonEchecFichier(fichier));
  fichier.close();
}

bool ExecDialogueImpression(QPrintDialog& dialog) {
  // The output file's name is settled only when the dialog is accepted; a cancelled one must leave
  // an existing file untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  ReserverFichierImpression(*dialog.printer());
  return true;
}
