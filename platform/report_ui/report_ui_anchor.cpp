// The report preview window and printing land here; the engine they show is platform_report.
namespace platform_report_ui {
int anchor() { return 0; }
}  // namespace platform_report_ui
