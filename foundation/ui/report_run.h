#pragma once
// The run of a report from a report form: the dataset opened, "Rien à
// afficher" when it is empty, the report prepared under the progress window
// (the bar per record, "Opération annulée" on cancel), then the preview,
// modal, until the user closes it.
//
//   report.bindDataset("main", &dataSet);
//   RunReport(this, dataSet, report);
//
// The preview asks for files through FileDialogs::choose and starts printing
// on the program's current printer (ImprimanteCourante), so the test hooks
// of those serve every report window.
#include "platform/report_ui/report_preview_choices.h"
#include <QtCore/QString>

class DataSet;
class PreparedReport;
class QWidget;
class Report;

inline const QString kMessageCreationEtat = QStringLiteral("Création de l'état en cours");

// Errors (the cancel, a template's) go on to the caller.
void RunReport(QWidget* form, DataSet& dataSet, Report& report, const QString& message = kMessageCreationEtat);
// The same when the record count is known beforehand (the bar's maximum).
void RunReportCount(QWidget* form, DataSet& dataSet, Report& report, int count, const QString& message = kMessageCreationEtat);

// A report that walks no dataset (a receipt, a letter): prepared (its
// errors raised), then previewed with page setup.
void PreviewReport(QWidget* parent, Report& report);

// The preview of prepared pages alone (an archived copy, a ".rpp" file):
// everything but page setup.
void ShowPreparedReport(QWidget* parent, const PreparedReport& prepared);

// The program's choices for a preview: its file chooser and current printer,
// Qt's print and page setup dialogs.
ReportPreviewChoices ProgramPreviewChoices();
