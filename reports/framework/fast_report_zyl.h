#pragma once
// TfastReportZyl: a report whose optional variables are set only when its
// template declares them, so that one form serves templates with and
// without them.
//
//   TfastReportZyl etat(Report::load(chemin));
//   etat.SetVariableTexte("Title", caption);     // nothing when undeclared
#include "platform/report/report.h"

class TfastReportZyl : public Report {
public:
  TfastReportZyl() = default;
  explicit TfastReportZyl(Report report) : Report(std::move(report)) {}

  bool VariableExiste(const QString& nom) const { return hasVariable(nom); }
  void SetVariableTexte(const QString& nom, const QString& valeur) { setVariableIfDeclared(nom, valeur); }
  void SetVariableBooleen(const QString& nom, bool valeur) { setVariableIfDeclared(nom, valeur); }
};
