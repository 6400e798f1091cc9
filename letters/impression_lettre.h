#pragma once
// The letters' print on the current printer (the job named after the
// letters), page numbers filled; EnregistrerFenetresLettres installs it as
// the merge engine's print (InstallerImpressionLettre), with the print of
// the Word letters' PDF files (InstallerImpressionPdf) and the open dialog
// of the Word documents.
#include <QtCore/QString>

class QPrinter;

void InstallerImpressionCourrier();
// The pages of a PDF file on the printer, each page at its size; raises
// "Impossible de lire le fichier « … »" or "Imprimante introuvable : " + name.
void ImprimerPagesPdf(const QString& pdf, QPrinter& printer);
// The same on the printer named (the current printer when empty).
void ImprimerPdf(const QString& pdf, const QString& imprimante, const QString& titre);
