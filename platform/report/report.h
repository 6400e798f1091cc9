#pragma once
// A report: a template loaded from its file, the values of its variables,
// the datasets bound to it and the changes report forms make before
// preparing it.
//
//   Report report = Report::load(ReportPath::resolve(GetRepertoireEtats(), "Informations\\Division"));
//   report.setVariable("Tri", caption);
//   report.bindDataset("main", dataSet);
//   if (auto* b = report.findBand("GroupHeaderDivision")) b->setNewPage(true);
//   PreparedReport prepared = report.prepare();
//
// Variables are typed values, never text that the engine evaluates: a text
// prints as given. prepare() never changes the template; changes made by
// code last until the next load.
#include "platform/report/prepared_report.h"
#include "platform/report/report_template.h"
#include <QtCore/QHash>
#include <QtCore/QMarginsF>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>

class DataSet;

class Report {
public:
  // Reads the template and checks it whole (elements, names, expressions);
  // raises Error "<file>:<line>: <message>" on the first fault.
  static Report load(const QString& path);

  const QString& templateFile() const { return tpl_.fileName; }
  const ReportTemplate& reportTemplate() const { return tpl_; }

  bool hasVariable(const QString& name) const;
  QStringList variableNames() const;
  // Raises when the template does not declare the variable, or when the
  // value cannot be read as its declared type. While the report is being
  // prepared (from a dataset's AfterScroll, for instance) the value goes to
  // the preparation's working report: the bands laid out after it print it,
  // and it lasts for that preparation only.
  void setVariable(const QString& name, const QVariant& value);
  // Does nothing when the template does not declare it.
  void setVariableIfDeclared(const QString& name, const QVariant& value);
  // The value given, else the declared default (during a preparation, the
  // working report's).
  QVariant variable(const QString& name) const;

  // Binds a declared dataset name to a dataset (not owned; nullptr unbinds).
  void bindDataset(const QString& name, DataSet* dataSet);
  DataSet* boundDataset(const QString& name) const;

  ReportObject* findObject(const QString& name) { return tpl_.findObject(name); }
  Band* findBand(const QString& name) { return tpl_.findBand(name); }

  // The name proposed when the prepared report is saved or exported.
  void setFileName(const QString& name) { fileName_ = name; }
  const QString& fileName() const { return fileName_; }
  // Paper ("A4", "A5", "A3", "Letter", or "custom" with its portrait size in
  // mm), orientation ("portrait", "landscape"), margins in mm. The template's
  // own page size and margins, expressions included, give way to these.
  void setPageSetup(const QString& paper, const QString& orientation, const QMarginsF& marginsMm,
                    const QSizeF& customSizeMm = QSizeF());

  // Called at the start of each preparation, on a working copy of the
  // template: what it changes lasts for that preparation only.
  std::function<void(Report&)> onBeginDoc;
  // Called with the prepared report before prepare() returns it.
  std::function<void(const PreparedReport&)> onEndDoc;
  // Called when the prepared report is printed; an error raised there stops the printing.
  std::function<void(const PreparedReport&)> onBeforePrint;

  // Walks the data and lays the pages out. A throw (a cancelled progress
  // window, an error of an expression) stops it with no result; the report
  // and its datasets stay usable.
  PreparedReport prepare();

private:
  friend class ReportRun;
  ReportTemplate tpl_;
  QHash<QString, QVariant> values_;       // upper-cased names
  QHash<QString, DataSet*> datasets_;     // upper-cased names
  QString fileName_;
  // The working copy of a preparation under way.
  Report* running_ = nullptr;
};
