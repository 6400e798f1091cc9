#pragma once
// One preparation of a report: compiles the template's expressions, walks
// the data and lays the bands out on pages (report_run.cpp).
#include "platform/report/prepared_report.h"
#include <memory>

class Report;
class ReportTemplate;

class ReportRun {
public:
  explicit ReportRun(Report& report);
  ~ReportRun();
  PreparedReport execute();

  // Compiles every expression of a template; raises Error "<file>:<line>: <message>".
  static void check(const ReportTemplate& tpl);

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
