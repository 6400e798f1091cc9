/*
 * Loads a report template, holds the variable values and datasets given to it, and turns them into
 * prepared pages. Loading converts each non-empty default once and then has the engine check the
 * template, so a bad default is reported with its place in the file. Values and datasets sit in
 * hashes keyed by upper-cased name. prepare() copies the whole object and points running_ at the
 * copy; while that pointer is set, setVariable() and variable() forward to the copy, whose own
 * running_ is null so that the forwarding stops there.
 */
#include "platform/report/report.h"
#include "platform/base/errors.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_run.h"
#include "platform/report/template_loader.h"
#include <QtCore/QFileInfo>

Report Report::load(const QString& path) {
  Report r;
  r.tpl_ = TemplateLoader::load(path);
  for (const VariableDecl& v : r.tpl_.variables) {
    if (v.defaultText.isEmpty()) continue;
    try {
      // The converted value is dropped: only a failure matters here. variable() converts the text
      // again when asked.
      ReportValue::convertTo(int(v.type), v.defaultText);
    } catch (const Error& e) {
      throw Error(QStringLiteral("%1: valeur par défaut de « %2 » : %3").arg(v.where.text(), v.name, e.message()));
    }
  }
  ReportRun::check(r.tpl_);
  return r;
}

bool Report::hasVariable(const QString& name) const { return tpl_.findVariable(name) != nullptr; }

QStringList Report::variableNames() const {
  QStringList names;
  for (const VariableDecl& v : tpl_.variables) names << v.name;
  return names;
}

void Report::setVariable(const QString& name, const QVariant& value) {
  if (running_) {
    running_->setVariable(name, value);
    return;
  }
  const VariableDecl* decl = tpl_.findVariable(name);
  if (!decl)
    throw Error(QStringLiteral("La variable « %1 » n'est pas déclarée dans l'état %2").arg(name, QFileInfo(tpl_.fileName).fileName()));
  try {
    values_.insert(decl->name.toUpper(), ReportValue::convertTo(int(decl->type), value));
  } catch (const Error& e) {
    throw Error(QStringLiteral("Variable « %1 » de l'état %2 : %3").arg(decl->name, QFileInfo(tpl_.fileName).fileName(), e.message()));
  }
}

void Report::setVariableIfDeclared(const QString& name, const QVariant& value) {
  if (hasVariable(name)) setVariable(name, value);
}

QVariant Report::variable(const QString& name) const {
  if (running_) return running_->variable(name);
  const VariableDecl* decl = tpl_.findVariable(name);
  if (!decl) return {};
  const auto it = values_.constFind(decl->name.toUpper());
  if (it != values_.constEnd()) return *it;
  if (decl->defaultText.isEmpty()) return {};
  return ReportValue::convertTo(int(decl->type), decl->defaultText);
}

void Report::bindDataset(const QString& name, DataSet* dataSet) {
  if (!tpl_.findDataset(name))
    throw Error(QStringLiteral("Le jeu de données « %1 » n'est pas déclaré dans l'état %2").arg(name, QFileInfo(tpl_.fileName).fileName()));
  datasets_.insert(name.toUpper(), dataSet);
}

DataSet* Report::boundDataset(const QString& name) const { return datasets_.value(name.toUpper()); }

void Report::setPageSetup(const QString& paper, const QString& orientation, const QMarginsF& m, const QSizeF& customSizeMm) {
  tpl_.page.paper = paper;
  tpl_.page.orientation = orientation;
  auto mm = [](double v) { return QString::number(v, 'g', 10); };
  // A size with a side of zero or less does not count as custom. Both texts are then emptied, so a
  // size from an earlier call does not linger.
  const bool custom = paper == QLatin1String("custom") && customSizeMm.isValid() && !customSizeMm.isEmpty();
  tpl_.page.width = custom ? mm(customSizeMm.width()) : QString();
  tpl_.page.height = custom ? mm(customSizeMm.height()) : QString();
  tpl_.page.marginLeft = mm(m.left());
  tpl_.page.marginTop = mm(m.top());
  tpl_.page.marginRight = mm(m.right());
  tpl_.page.marginBottom = mm(m.bottom());
}

PreparedReport Report::prepare() {
  // The preparation works on a copy: what the begin-document handler changes
  // lasts for this preparation only, and the bands and objects that code
  // found in this report stay where they are.
  // Variables set during the run (a dataset's AfterScroll holding this
  // report) go to the working copy the run reads.
  Report work = *this;
  // A copy made while running_ is set would otherwise forward its variables to another report
  // instead of keeping its own.
  work.running_ = nullptr;
  struct Running {
    Report*& slot;
    // Also runs when a handler or the run throws; running_ would otherwise point at a destroyed
    // local.
    ~Running() { slot = nullptr; }
  } running{running_};
  running_ = &work;
  if (work.onBeginDoc) work.onBeginDoc(work);
  PreparedReport prepared = ReportRun(work).execute();
  // running_ is still set here, so a variable set by this handler goes to the working copy and is
  // lost with it.
  if (onEndDoc) onEndDoc(prepared);
  return prepared;
}
