/*
 * Keeps two process-wide settings, a chosen printer name and an optional replacement for the print
 * system's list, and answers both queries from them, a chosen name winning over the default.
 */
#include "foundation/ui/printer_choice.h"
#include <QtPrintSupport/QPrinterInfo>
#include <optional>

namespace {
// Built on the first call, so it can be used even during static initialisation; an empty optional
// means nothing was chosen.
std::optional<QString>& courante() {
  static std::optional<QString> name;
  return name;
}
std::function<QStringList()>& source() {
  static std::function<QStringList()> f;
  return f;
}
}  // namespace

QStringList ImprimantesDisponibles() {
  QStringList names = source() ? source()() : QPrinterInfo::availablePrinterNames();
  const QString current = ImprimanteCourante();
  if (!current.isEmpty() && !names.contains(current)) names.append(current);
  return names;
}

QString ImprimanteCourante() {
  if (courante()) return *courante();
  if (!source()) return QPrinterInfo::defaultPrinterName();
  const QStringList names = source()();
  return names.isEmpty() ? QString() : names.first();
}

void SetImprimanteCourante(const QString& name) {
  if (name.isEmpty())
    courante().reset();
  else
    courante() = name;
}

void SetSourceImprimantes(std::function<QStringList()> source_) { source() = std::move(source_); }
