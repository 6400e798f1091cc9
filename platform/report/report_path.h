#pragma once
// Template paths as the report forms write them: "Passages\Restauration\Liste"
// or "passages\restauration\liste.frf", any case, either separator.
#include <QtCore/QString>

namespace ReportPath {
// The file under `folder` whose components match those of `relative`
// without regard to case, ending in ".rpt.xml" (an older extension such as
// ".frf" is replaced). Raises Error "le fichier état <path> n'existe pas "
// when there is none.
QString resolve(const QString& folder, const QString& relative);
}
