#pragma once
// What the report preview asks outside itself: a file name, the print and
// page-setup dialogs' answers and the printer to start from. Each defaults
// to Qt's own dialog (or the system's default printer); tests answer
// without dialogs, and the program plugs its own file chooser and current
// printer (foundation/ui/report_run.h).
#include <QtCore/QString>
#include <functional>

class QPageLayout;
class QPrinter;
class QWidget;

struct ReportFileRequest {
  bool save = true;
  QString caption;
  QString proposed;       // a file name
  QString filter;         // Qt form: "Fichier PDF (*.pdf)"
  QString defaultSuffix;  // without the dot
};

struct ReportPreviewChoices {
  // The file chosen, empty when cancelled.
  std::function<QString(QWidget* parent, const ReportFileRequest& request)> chooseFile;
  // The print dialog on `printer` (its printer, copies and range already
  // set); true when accepted, the printer then holding the answers.
  std::function<bool(QWidget* parent, QPrinter& printer, int currentPage, int pageCount)> printDialog;
  // The page setup dialog on `layout`; true when accepted, `layout` then holding the answers.
  std::function<bool(QWidget* parent, QPageLayout& layout)> pageSetupDialog;
  // The printer the print dialog starts on; empty for the system's default.
  std::function<QString()> startingPrinter;

  // Qt's dialogs and the system's default printer.
  static ReportPreviewChoices defaults();
  // Each choice left empty takes the default.
  ReportPreviewChoices completed() const;
};
