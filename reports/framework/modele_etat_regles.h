#pragma once
// The rules of the report form base that need no window: the names proposed
// for a saved report and for a CSV export, the criteria text handed to the
// templates, the execution time, the signatures line, the place of the print
// date in the page footer, the move of the archive frame, the columns of a
// selection list, the WHERE text of a report query and the CSV file of a
// report's data.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <optional>

class DataSet;

namespace ModeleEtat {

// The name the preview proposes: caption, "_", "dd-MM-yy hhHmm"
// ("Divisions_14-03-25 09H05").
QString NomFichierEtat(const QString& caption, const QDateTime& maintenant);
// The name the CSV save dialog proposes: the caption without the characters
// " / < > ? \ |, "-", "yyyy.MM.dd_hhHmm" ("Divisions-2025.03.14_09H05").
QString NomFichierCSV(const QString& caption, const QDateTime& maintenant);

// "Sélections\r\n" followed by each label and "\r\n".
QString TexteSelections(const QStringList& libelles);

// A selection list's SQL condition trimmed, without its leading "and ".
QString SansEt(const QString& condition);

// Whole seconds (the remainder dropped) and " sec": 1600 ms gives "1 sec".
QString TexteTempsExecution(qint64 millisecondes);

// The line added to the templates' signature objects.
QString LigneSignatures(const QString& chefEtablissement, const QString& agentComptable);

// The print date "dddd d MMM yyyy - hh:mm", in French.
QString TexteDateImpression(const QDateTime& maintenant);
// The print date's rectangle (mm) in a page footer band `hauteurBandeMm`
// high: 92.6 mm from the left, 52.9 wide, 5.3 high, its top 6.6 mm above the
// band's bottom (350, 200, 20 and 25 pixels at 96 per inch); none when that
// top is not below the band's top.
std::optional<QRectF> PlaceDateImpression(double hauteurBandeMm);

// The archive frame designed near the top right (top below 10, left beyond
// 100) moves to top 2, 5 pixels from the form's right edge; elsewhere it
// keeps its place (none).
std::optional<QPoint> PlaceCadreArchive(const QRect& cadre, int largeurForme);

// The columns of a selection list of `elements` items: 1 below 5, 2 from 5
// to 10, 3 above.
int ColonnesListe(int elements);

// The WHERE text of a report query: the form's own conditions, then the
// selection lists' ones (empty ones skipped, a leading "and" dropped), joined by " and ", prefixed by
// " where " when not empty. A picked individual (not 0) replaces the lists'
// conditions by "INDIVIDU.id = <id>".
QString ClauseWhere(const QStringList& conditionsFixes, const QStringList& conditionsListes,
                    qint64 individu = 0);

// One CSV value: as is, or between double quotes (inner ones doubled) when
// it holds ';', '"', CR or LF.
QString ValeurCSV(const QString& valeur);
// The CSV file of a dataset (opened when closed, read from its first
// record): field names, then one line per record, ';' between values, CR LF
// after each line, Windows-1252.
QByteArray TexteCSV(DataSet& dataSet);

}  // namespace ModeleEtat
