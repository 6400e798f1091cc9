/*
 * Links a Report to its preview window, with or without the progress window in between. RunReport
 * and RunReportCount hand a PreparedRun to TFProgress, PreviewReport drives the same object
 * itself, and ShowPreparedReport starts from pages already prepared. Both places that open a
 * preview give it ProgramPreviewChoices before exec.
 */
#include "foundation/ui/report_run.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/prepared_report.h"
#include "foundation/ui/printer_choice.h"
#include "foundation/ui/progress_form.h"
#include "platform/report/report.h"
#include "platform/report_ui/report_preview.h"

namespace {
// What the progress window drives: the preparation walks the dataset under
// its bar, and the preview comes once the window has gone.
class PreparedRun : public IPreparedReport {
public:
  PreparedRun(QWidget* form, Report& report) : form_(form), report_(report) {}
  void Prepare() override { prepared_ = report_.prepare(); }
  void ShowPrepared() override {
    // The pages are moved out, so another call needs a new Prepare first.
    ReportPreview preview(report_, std::move(prepared_), form_);
    preview.setChoices(ProgramPreviewChoices());
    preview.exec();
  }

private:
  QWidget* form_;
  Report& report_;
  PreparedReport prepared_;
};
}  // namespace

ReportPreviewChoices ProgramPreviewChoices() {
  ReportPreviewChoices c = ReportPreviewChoices::defaults();
  c.chooseFile = [](QWidget* parent, const ReportFileRequest& r) {
    FileDialogs::Request request;
    request.kind = r.save ? FileDialogs::Request::Save : FileDialogs::Request::Open;
    request.caption = r.caption;
    request.proposed = r.proposed;
    request.filter = r.filter;
    request.defaultSuffix = r.defaultSuffix;
    return FileDialogs::choose(parent, request);
  };
  // The printer is looked up when the preview asks for it, not when the choices are built.
  c.startingPrinter = [] { return ImprimanteCourante(); };
  return c;
}

void RunReport(QWidget* form, DataSet& dataSet, Report& report, const QString& message) {
  // A count of 0 stands for a number of records not known beforehand.
  RunReportCount(form, dataSet, report, 0, message);
}

void RunReportCount(QWidget* form, DataSet& dataSet, Report& report, int count, const QString& message) {
  // The run lives on this stack frame, so its address is valid for the duration of the call below
  // and no longer.
  PreparedRun run(form, report);
  TFProgress::ShowReportProgressCount(form, dataSet, &run, count, message);
}

void PreviewReport(QWidget* parent, Report& report) {
  PreparedRun run(parent, report);
  // An exception here leaves before a window is opened.
  run.Prepare();
  run.ShowPrepared();
}

void ShowPreparedReport(QWidget* parent, const PreparedReport& prepared) {
  ReportPreview preview(prepared, parent);
  preview.setChoices(ProgramPreviewChoices());
  preview.exec();
}
