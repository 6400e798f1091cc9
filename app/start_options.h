#pragma once
// The command-line switches of the program. Arguments are compared whole;
// the "first" argument is the one after the program's path.
#include <QtCore/QStringList>
#include <optional>

struct StartOptions {
  // "debug" / "nodebug" anywhere, exact; the last one wins; unset when neither.
  std::optional<bool> Debug;
  // "NOT_VRKPRINT" as the first argument, any case: no print-monitor menus.
  bool NotVrkPrint = false;
  // "old" or "oldconsult" as the first argument, exact: the database chooser
  // opens before any connection.
  bool Old = false;
  // "tele" as the first argument, any case: no background image, no skin.
  bool Tele = false;
  // "siecle" anywhere, the program's path included, exact (read by the
  // Sconet import).
  bool Siecle = false;
  // "repas" / "eleves" as any argument, exact: the OGIL export runs alone,
  // sends the meal files / the pupils file and ends (automatic mode).
  bool Repas = false;
  bool Eleves = false;
  bool ExportOgilAutomatique() const { return Repas || Eleves; }

  // `arguments` as the process received them, the program's path first.
  static StartOptions Parse(const QStringList& arguments);
};
