#pragma once
// Reading of .rpt.xml templates: every element, attribute and name is checked
// and a fault raises Error "<file>:<line>: <message>".
#include "platform/report/report_template.h"

namespace TemplateLoader {
// Reads the file with its includes. Expressions are checked by the caller
// (ReportChecker), which knows the functions and the declarations.
ReportTemplate load(const QString& path);
}
