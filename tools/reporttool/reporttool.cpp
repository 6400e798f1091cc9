// reporttool: checks report templates, renders them with a fixture of data
// and compares the text of the result with the one committed beside them.
// It goes through the engine's own loading, layout and outputs: what it
// accepts, a report form accepts.
//
//   reporttool check <template or folder>...
//   reporttool render <template> [--data fixture.json] [--pdf out.pdf] [--png folder]
//                     [--rpp out.rpp] [--csv|--html|--rtf out] [--dump]
//   reporttool test <folder>
//   reporttool scaffold --title T --dataset main --columns "BADGE:Badge:18,..." [--group F]
//                       [--totals F,...] [--landscape|--portrait] [--include Communs/EnTete.rpt.xml] [--out file]
//   reporttool scaffold --shared-header [--out file]
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_export.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_renderer.h"
#include "tools/reporttool/scaffold.h"
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

// The stream is built on the first call and flushed when it is destroyed at normal exit. It
// buffers apart from err(), so lines sent to the two can reach a shared terminal in another order
// than they were written.
QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}
QTextStream& err() {
  static QTextStream s(stderr);
  return s;
}

// The leading dot belongs to the suffix, so cutting its length from "Liste.rpt.xml" leaves
// "Liste", the stem on which the fixture, the expected text and the image names are built.
const QString kSuffix = QStringLiteral(".rpt.xml");

// Folders never searched: build trees (they hold copies of the templates)
// and hidden ones.
bool skippedFolder(const QFileInfo& dir) {
  // The name test is a plain prefix, so "build-debug" is left out as well. The cache file catches
  // build trees that go by another name.
  const QString name = dir.fileName();
  return name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1String("build")) ||
         QFileInfo::exists(dir.absoluteFilePath() + QStringLiteral("/CMakeCache.txt"));
}

// Goes depth first with the entries sorted by name, so that two runs over the same tree report in
// the same order. The starting folder itself is not put to skippedFolder: a folder given outright
// is searched whatever its name.
void collect(const QString& folder, QStringList& into) {
  const QDir dir(folder);
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& e : entries) {
    if (e.isDir()) {
      // Links to folders are not followed: one that points at a parent would make the recursion
      // endless.
      if (!e.isSymLink() && !skippedFolder(e)) collect(e.absoluteFilePath(), into);
    } else if (e.fileName().endsWith(kSuffix)) {
      into << e.filePath();
    }
  }
}

// A path that is not a folder is kept as given, without a look at its suffix or its existence.
// Duplicates are kept too: a file named beside its own folder is handled twice.
QStringList templatesOf(const QStringList& paths) {
  QStringList files;
  for (const QString& p : paths) {
    if (QFileInfo(p).isDir()) collect(p, files);
    else files << p;
  }
  return files;
}

// The engine names the file by its name alone: the tool names it as given,
// so that an editor can jump to it.
QString located(const QString& path, const QString& message) {
  // With the path "etats/Liste.rpt.xml", the message "Liste.rpt.xml:12: x" becomes
  // "etats/Liste.rpt.xml:12: x". A message that does not begin with the file name gets the whole
  // path in front.
  const QString name = QFileInfo(path).fileName();
  if (message.startsWith(name + QLatin1Char(':'))) return path + message.mid(name.size());
  return path + QStringLiteral(": ") + message;
}

// A failing template is counted and the loop goes on, so one run lists every template in error.
// Returns 1 when at least one failed; folders that hold no template give a count of zero and 0.
int check(const QStringList& args) {
  if (args.isEmpty()) throw Error(QStringLiteral("check : aucun modèle ni dossier"));
  int failures = 0;
  const QStringList files = templatesOf(args);
  for (const QString& file : files) {
    try {
      // The loaded report is dropped at once: loading it without an Error is the whole check, and
      // no data is needed.
      Report::load(file);
    } catch (const Error& e) {
      out() << located(file, e.message()) << '\n';
      ++failures;
    }
  }
  out() << files.size() << " modèle(s) lu(s), " << failures << " en erreur\n";
  return failures > 0 ? 1 : 0;
}

// ------------------------------------------------------------------ fixtures
QVariant fixtureValue(ValueType type, const QString& text, const QString& where) {
  // `where` only serves the messages: it names the file and the variable or field, so that a bad
  // value can be found in the fixture. Text is kept exactly as written, while amounts and dates
  // are trimmed before they are read.
  switch (type) {
    case ValueType::Text: return text;
    case ValueType::Money: {
      // Amounts are text in fixtures: read exactly, never through a double.
      const auto m = Money::parse(text.trimmed());
      if (!m) throw Error(QStringLiteral("%1 : « %2 » n'est pas un montant").arg(where, text));
      return QVariant::fromValue(*m);
    }
    case ValueType::Date: {
      // The time is optional: without it groups 4 and 5 are empty and toInt gives 0, so
      // "05/09/2024" is 5 September at midnight. The pattern only counts digits, hence the tests
      // below: "31/02/2024" matches but makes no valid QDate, and "25:10" matches but is refused
      // by the hour test.
      static const QRegularExpression re(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})(?: (\\d{2}):(\\d{2}))?$"));
      const auto m = re.match(text.trimmed());
      const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
      if (!d.isValid() || m.captured(4).toInt() > 23 || m.captured(5).toInt() > 59)
        throw Error(QStringLiteral("%1 : « %2 » n'est pas une date jj/mm/aaaa [hh:nn]").arg(where, text));
      return QVariant::fromValue(DateTime::fromDateTime(d.year(), d.month(), d.day(), m.captured(4).toInt(), m.captured(5).toInt()));
    }
    case ValueType::Bool:
    case ValueType::Int:
      try {
        // The conversion is the engine's own; its error is raised again only to put the place in
        // the fixture in front.
        return ReportValue::convertTo(int(type), text);
      } catch (const Error& e) {
        throw Error(QStringLiteral("%1 : %2").arg(where, e.message()));
      }
    case ValueType::Image: throw Error(QStringLiteral("%1 : une image ne se donne pas dans une fixture").arg(where));
  }
  return {};
}

// Must agree with what fixtureValue returns for the same type, since applyFixture creates the
// field with one and fills it with the other. Integers take the large type because jsonText lets
// through whole numbers beyond 32 bits.
FieldType fieldTypeOf(ValueType type) {
  switch (type) {
    case ValueType::Text: return FieldType::Memo;
    case ValueType::Bool: return FieldType::Boolean;
    case ValueType::Int: return FieldType::LargeInt;
    case ValueType::Money: return FieldType::Money;
    case ValueType::Date: return FieldType::DateTime;
    case ValueType::Image: return FieldType::Blob;
  }
  return FieldType::Memo;
}

// Brings each accepted JSON value to the text that fixtureValue parses, so that 12 and "12" follow
// the same path. Null, arrays and objects are refused; applyFixture skips null fields before
// calling, but a null variable ends here as an error.
QString jsonText(const QJsonValue& v, const QString& where) {
  if (v.isString()) return v.toString();
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (v.isDouble()) {
    // Whole numbers are taken; anything with a fraction must be written as text.
    const double d = v.toDouble();
    // 12.0 equals its whole part and gives "12"; 12.5 does not and is refused. Below 1e15 a double
    // holds each whole number exactly, so the text has the digits that were written.
    if (d == double(qint64(d)) && std::abs(d) < 1e15) return QString::number(qint64(d));
    throw Error(QStringLiteral("%1 : un nombre non entier s'écrit entre guillemets (« \"12.50\" »)").arg(where));
  }
  throw Error(QStringLiteral("%1 : valeur attendue sous forme de texte").arg(where));
}

// Binds memory datasets filled from the fixture; every declared dataset is
// bound (empty when the fixture has none of its rows).
std::vector<std::unique_ptr<ClientDataSet>> applyFixture(Report& report, const QString& fixturePath) {
  // Without a fixture the root stays empty: no variable is set and the datasets are bound without
  // rows.
  QJsonObject root;
  if (!fixturePath.isEmpty()) {
    QFile f(fixturePath);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Impossible d'ouvrir la fixture %1").arg(fixturePath));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
      throw Error(QStringLiteral("%1 : JSON incorrect (%2, position %3)").arg(fixturePath, pe.errorString()).arg(pe.offset));
    root = doc.object();
    // An unknown key is an error because a misspelt "dataset" would otherwise be passed over and
    // the report rendered empty.
    for (const QString& key : root.keys())
      if (key != QLatin1String("variables") && key != QLatin1String("datasets"))
        throw Error(QStringLiteral("%1 : clé inconnue « %2 » (variables, datasets)").arg(fixturePath, key));
  }
  const ReportTemplate& tpl = report.reportTemplate();
  const QJsonObject vars = root.value(QStringLiteral("variables")).toObject();
  for (auto it = vars.begin(); it != vars.end(); ++it) {
    const VariableDecl* decl = tpl.findVariable(it.key());
    const QString where = QStringLiteral("%1, variable « %2 »").arg(QFileInfo(fixturePath).fileName(), it.key());
    if (!decl) throw Error(QStringLiteral("%1 : l'état ne la déclare pas").arg(where));
    report.setVariable(decl->name, fixtureValue(decl->type, jsonText(it.value(), where), where));
  }
  const QJsonObject sets = root.value(QStringLiteral("datasets")).toObject();
  // Checked apart because the loop below goes through the declarations, and would never meet a
  // name that only the fixture has.
  for (auto it = sets.begin(); it != sets.end(); ++it)
    if (!tpl.findDataset(it.key()))
      throw Error(QStringLiteral("%1 : jeu de données « %2 » non déclaré par l'état").arg(QFileInfo(fixturePath).fileName(), it.key()));
  // The vector owns the datasets while the report receives bare pointers, so the caller must keep
  // it until prepare() is done. Moving a unique_ptr into it does not move the dataset, so the
  // pointer already bound stays good.
  std::vector<std::unique_ptr<ClientDataSet>> out;
  for (const DatasetDecl& decl : tpl.datasets) {
    auto ds = std::make_unique<ClientDataSet>();
    for (const FieldDecl& field : decl.fields) ds->FieldDefs().Add(field.name, fieldTypeOf(field.type), 0);
    ds->CreateDataSet();
    QJsonArray rows;
    // Names are compared without case: "Main" in the fixture fills "main". Should two keys differ
    // by case alone, the later one wins.
    for (auto s = sets.begin(); s != sets.end(); ++s)
      if (s.key().compare(decl.name, Qt::CaseInsensitive) == 0) rows = s.value().toArray();
    int n = 0;
    for (const QJsonValue& row : rows) {
      ++n;
      const QJsonObject values = row.toObject();
      ds->Append();
      for (auto v = values.begin(); v != values.end(); ++v) {
        const QString where = QStringLiteral("%1, %2 ligne %3, champ « %4 »").arg(QFileInfo(fixturePath).fileName(), decl.name).arg(n).arg(v.key());
        const FieldDecl* field = decl.findField(v.key());
        if (!field) throw Error(QStringLiteral("%1 : champ non déclaré par l'état").arg(where));
        // A null field is left as Append made it, just like a field that the row does not mention.
        if (v.value().isNull()) continue;
        ds->FieldByName(field->name).SetValue(fixtureValue(field->type, jsonText(v.value(), where), where));
      }
      ds->Post();
    }
    // Filling leaves the cursor on the last row appended; the report is handed the dataset at its
    // first row.
    ds->First();
    report.bindDataset(decl.name, ds.get());
    out.push_back(std::move(ds));
  }
  return out;
}

// The datasets need a named variable here: as an unnamed temporary they would be destroyed before
// prepare() reads them. The result outlives both the report and the datasets, which go when this
// returns.
PreparedReport prepareWith(const QString& templatePath, const QString& fixturePath) {
  Report report = Report::load(templatePath);
  const auto datasets = applyFixture(report, fixturePath);
  return report.prepare();
}

// Moves the caller's index onto the value, so that the loop's own ++i then steps past it: for
// "--data a.json" at 0 and 1, i becomes 1 and the loop goes on at 2. The next argument is taken as
// it stands, even when it begins with "--".
QString optionValue(const QStringList& args, int& i) {
  if (i + 1 >= args.size()) throw Error(QStringLiteral("l'option %1 attend une valeur").arg(args[i]));
  return args[++i];
}

// The arguments are all read before anything is loaded, so a wrong option leaves no output behind.
// Options and template come in any order, and a repeated --data, --pdf, --png or --rpp keeps its
// last value.
int render(const QStringList& args) {
  QString tpl, data, pdf, png, rpp, exportPath;
  ReportExport::Kind exportKind = ReportExport::Kind::Csv;
  bool dump = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--data")) data = optionValue(args, i);
    else if (a == QLatin1String("--pdf")) pdf = optionValue(args, i);
    else if (a == QLatin1String("--png")) png = optionValue(args, i);
    else if (a == QLatin1String("--rpp")) rpp = optionValue(args, i);
    else if (a == QLatin1String("--csv") || a == QLatin1String("--html") || a == QLatin1String("--rtf")) {
      if (!exportPath.isEmpty()) throw Error(QStringLiteral("une seule exportation (--csv, --html ou --rtf)"));
      exportKind = a == QLatin1String("--csv") ? ReportExport::Kind::Csv : a == QLatin1String("--html") ? ReportExport::Kind::Html : ReportExport::Kind::Rtf;
      exportPath = optionValue(args, i);
    } else if (a == QLatin1String("--dump")) dump = true;
    else if (a.startsWith(QLatin1String("--"))) throw Error(QStringLiteral("option inconnue %1").arg(a));
    else if (tpl.isEmpty()) tpl = a;
    else throw Error(QStringLiteral("render : un seul modèle"));
  }
  if (tpl.isEmpty()) throw Error(QStringLiteral("render : aucun modèle"));
  PreparedReport r;
  // Only the preparation is caught here: an error in the template or its data is printed with the
  // path and gives 1. A failure to write an output goes up to main and gives 2.
  try {
    r = prepareWith(tpl, data);
  } catch (const Error& e) {
    out() << located(tpl, e.message()) << '\n';
    return 1;
  }
  // Every output comes from the same prepared report, so the template is laid out once however
  // many formats are asked for.
  if (!pdf.isEmpty()) ReportRenderer::writePdf(r, pdf);
  if (!png.isEmpty()) {
    if (!QDir().mkpath(png)) throw Error(QStringLiteral("Impossible de créer le dossier %1").arg(png));
    // "etats/Liste.rpt.xml" gives "Liste.png" in the folder asked for; the paths that writeImages
    // returns are printed.
    const QString base = QFileInfo(tpl).fileName().chopped(kSuffix.size());
    for (const QString& f : ReportRenderer::writeImages(r, QDir(png).filePath(base + QStringLiteral(".png")), "PNG")) out() << f << '\n';
  }
  if (!rpp.isEmpty()) r.saveToFile(rpp);
  if (!exportPath.isEmpty()) ReportExport::exportReport(r, exportPath, exportKind);
  if (dump) out() << r.dump();
  out() << r.pageCount() << " page(s)\n";
  return 0;
}

// ------------------------------------------------------------------ test
// The text of a PDF as the golden helper of the report tests reads it:
// dates and times masked.
QString pdfText(const QString& pdf) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) throw Error(QStringLiteral("pdftotext est introuvable (paquet poppler-utils)"));
  QProcess p;
  // The last "-" sends the text to standard output, where it is read below; -layout keeps columns
  // side by side, as on the page.
  p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) throw Error(QStringLiteral("pdftotext a échoué sur %1").arg(pdf));
  QString text = QString::fromUtf8(p.readAllStandardOutput());
  // "12/03/2024 14:05:33" becomes "JJ/MM/AAAA HH:MM", the seconds going with the time. Dates that
  // come from the fixture are masked too, so the expected file must hold the masks everywhere.
  text.replace(QRegularExpression(QStringLiteral("\\d{2}/\\d{2}/\\d{4}")), QStringLiteral("JJ/MM/AAAA"));
  text.replace(QRegularExpression(QStringLiteral("\\d{2}:\\d{2}(:\\d{2})?")), QStringLiteral("HH:MM"));
  return text;
}

// A failed rendering or a differing text is counted and the run goes on; a missing pdftotext or an
// unreadable expected file raises and ends it.
int test(const QStringList& args) {
  if (args.isEmpty()) throw Error(QStringLiteral("test : aucun dossier"));
  QTemporaryDir tmp;
  if (!tmp.isValid()) throw Error(QStringLiteral("Impossible de créer un dossier temporaire"));
  int failures = 0, rendered = 0;
  for (const QString& file : templatesOf(args)) {
    const QString stem = file.chopped(kSuffix.size());
    const QString fixture = stem + QStringLiteral(".fixture.json"), expected = stem + QStringLiteral(".expected.txt");
    // A template without a fixture is passed over and not counted. One with a fixture but no
    // expected text has only to render without error.
    if (!QFileInfo::exists(fixture)) continue;
    ++rendered;
    // Numbered rather than named after the template, since two folders may hold templates of the
    // same name.
    const QString pdf = tmp.filePath(QStringLiteral("%1.pdf").arg(rendered));
    try {
      ReportRenderer::writePdf(prepareWith(file, fixture), pdf);
    } catch (const Error& e) {
      out() << located(file, e.message()) << '\n';
      ++failures;
      continue;
    }
    if (!QFileInfo::exists(expected)) continue;
    QFile f(expected);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Impossible de lire %1").arg(expected));
    const QString want = QString::fromUtf8(f.readAll()), got = pdfText(pdf);
    // The comparison is exact, spaces and line ends included.
    if (want == got) continue;
    ++failures;
    out() << expected << ": le texte rendu diffère\n";
    const QStringList w = want.split(QLatin1Char('\n')), g = got.split(QLatin1Char('\n'));
    // Lines are paired by position, so one inserted line makes those after it differ too; the
    // limit of 20 counts differing lines only. When one text is shorter, its side shows
    // "<aucune>".
    for (qsizetype i = 0, shown = 0; i < std::max(w.size(), g.size()) && shown < 20; ++i) {
      const QString a = i < w.size() ? w[i] : QStringLiteral("<aucune>"), b = i < g.size() ? g[i] : QStringLiteral("<aucune>");
      if (a == b) continue;
      ++shown;
      out() << "  ligne " << i + 1 << "\n    attendu : " << a << "\n    obtenu  : " << b << '\n';
    }
  }
  out() << rendered << " modèle(s) rendu(s), " << failures << " en erreur\n";
  return failures > 0 ? 1 : 0;
}

// With --shared-header only --out still counts; the other options are read but not used. When both
// orientations are given the last one wins.
int scaffold(const QStringList& args) {
  ScaffoldOptions o;
  QString outPath;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--title")) o.title = optionValue(args, i);
    else if (a == QLatin1String("--dataset")) o.dataset = optionValue(args, i);
    else if (a == QLatin1String("--columns")) o.columns = parseColumns(optionValue(args, i));
    else if (a == QLatin1String("--group")) o.group = optionValue(args, i);
    else if (a == QLatin1String("--totals")) o.totals = optionValue(args, i).split(QLatin1Char(','), Qt::SkipEmptyParts);
    else if (a == QLatin1String("--landscape")) o.orientation = QStringLiteral("landscape");
    else if (a == QLatin1String("--portrait")) o.orientation = QStringLiteral("portrait");
    else if (a == QLatin1String("--include")) o.include = optionValue(args, i);
    else if (a == QLatin1String("--shared-header")) o.sharedHeader = true;
    else if (a == QLatin1String("--out")) outPath = optionValue(args, i);
    else throw Error(QStringLiteral("option inconnue %1").arg(a));
  }
  const QString xml = o.sharedHeader ? scaffoldSharedHeader() : scaffoldList(o);
  if (outPath.isEmpty()) {
    out() << xml;
    return 0;
  }
  QFile f(outPath);
  // An existing file is replaced without a question.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml.toUtf8()) < 0)
    throw Error(QStringLiteral("Impossible d'écrire %1").arg(outPath));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which chooses its platform plugin when it is built.
  // Offscreen lets the tool run without a display; a value already set is respected.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Amounts and dates are laid out as the French workstations show them.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  QStringList args = app.arguments().mid(1);
  // takeFirst removes the command, so each command function receives its own arguments only.
  const QString command = args.isEmpty() ? QString() : args.takeFirst();
  // The commands return 0 or 1, 1 meaning a template or its result is at fault. An Error that
  // reaches this level gives 2, as does an unknown or absent command.
  try {
    if (command == QLatin1String("check")) return check(args);
    if (command == QLatin1String("render")) return render(args);
    if (command == QLatin1String("test")) return test(args);
    if (command == QLatin1String("scaffold")) return scaffold(args);
    err() << "usage : reporttool check|render|test|scaffold ...\n";
    return 2;
  } catch (const Error& e) {
    err() << e.message() << '\n';
    return 2;
  }
}
