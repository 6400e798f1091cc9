/*
 * Builds report templates as XML text from a short description of a list. parseColumns turns the
 * column text into checked columns; scaffoldList then validates the other options, computes the
 * left edge of each column and appends the template from top to bottom. Group and report footers
 * share one routine for their sums, and small helpers keep number and cell formats the same
 * throughout. A separate function returns a fixed header and footer template, which a list can
 * include instead of carrying its own. Bad input throws Error before any XML is built, and no
 * state is kept between calls.
 */
#include "tools/reporttool/scaffold.h"
#include "platform/base/errors.h"
#include <QtCore/QRegularExpression>

namespace {

// Replaces <, >, & and double quotes, which is enough for element text and for the double-quoted
// attributes written here. Titles, captions, the dataset name and the include path need it; field
// names do not, as parseColumns limits their characters.
QString esc(const QString& text) { return text.toHtmlEscaped(); }
// Rounds to one decimal and drops a trailing ".0": 45 gives "45" and 22.5 gives "22.5". The
// pattern includes the dot, so the zero of "10" survives. QString::number writes a dot whatever
// the locale.
QString mm(double v) { return QString::number(v, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$"))); }

// A4 less 10 mm margins on each side.
constexpr double kPortraitWidth = 190, kLandscapeWidth = 277;

// Ignores case, so --group and --totals may be typed in another case than the column. The pointer
// leads into the caller's vector and holds only while that vector is unchanged; null means no such
// column.
const ScaffoldColumn* findColumn(const std::vector<ScaffoldColumn>& columns, const QString& field) {
  for (const ScaffoldColumn& c : columns)
    if (c.field.compare(field, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

// Each result starts with a space because it is pasted directly after another attribute. Text
// falls through to the last line, as do bool columns, though scaffoldList draws those as
// checkboxes without calling this.
QString cellAttrs(const ScaffoldColumn& c) {
  if (c.type == QLatin1String("money")) return QStringLiteral(" align=\"right\" format=\"#,##0.00\"");
  if (c.type == QLatin1String("int")) return QStringLiteral(" align=\"right\"");
  if (c.type == QLatin1String("date")) return QStringLiteral(" format=\"dd/mm/yyyy\"");
  return QStringLiteral(" wrap=\"false\"");
}

// The label of a footer before the first summed column, then the sums.
QString totalsLine(const ScaffoldOptions& o, const std::vector<double>& xs, const QString& label, const QString& font, const QString& indent) {
  QString s;
  // xs holds one entry more than there are columns, the last being the total width. Starting from
  // it, the loop finds the left edge of the leftmost summed column, even if the totals were given
  // in another order.
  double firstTotal = xs.back();
  for (std::size_t i = 0; i < o.columns.size(); ++i)
    if (o.totals.contains(o.columns[i].field, Qt::CaseInsensitive)) firstTotal = std::min(firstTotal, xs[i]);
  // The label gets the space left of the first sum. With widths 18, 45, 20 and 25 and a sum on the
  // last column, that is 83 mm. If the first column is summed there is no space, and the label is
  // left out.
  if (firstTotal > 0)
    s += indent + QStringLiteral("<text x=\"0\" y=\"1\" w=\"%1\" h=\"5\" font=\"%2\" wrap=\"false\">%3</text>\n").arg(mm(firstTotal), font, label);
  for (std::size_t i = 0; i < o.columns.size(); ++i) {
    const ScaffoldColumn& c = o.columns[i];
    if (!o.totals.contains(c.field, Qt::CaseInsensitive)) continue;
    // The same [SUM(...)] is written for both footers; what it adds up depends on the footer that
    // contains it. Position, width and format match the row cells, so each sum stands under its
    // figures.
    s += indent + QStringLiteral("<text x=\"%1\" y=\"1\" w=\"%2\" h=\"5\" font=\"%3\" frame=\"top\"%4>[SUM(%5)]</text>\n")
             .arg(mm(xs[i]), mm(c.widthMm), font, cellAttrs(c), c.field);
  }
  return s;
}

}  // namespace

// Commas separate columns and colons separate their parts, so a caption can contain neither. Empty
// parts are skipped: a trailing comma does no harm, and an empty text gives an empty list, which
// scaffoldList refuses.
std::vector<ScaffoldColumn> parseColumns(const QString& text) {
  static const QStringList types = {QStringLiteral("text"), QStringLiteral("money"), QStringLiteral("date"), QStringLiteral("int"),
                                    QStringLiteral("bool")};
  // Field names go unescaped into attributes, object names and expressions such as [SUM(MONTANT)],
  // so only letters, digits and underscores pass, with no digit first.
  static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  std::vector<ScaffoldColumn> out;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QStringList f = part.split(QLatin1Char(':'));
    bool ok = false;
    ScaffoldColumn c;
    c.field = f.value(0).trimmed();
    c.caption = f.value(1).trimmed();
    // A missing width reads as an empty string and leaves ok false, so it is refused below along
    // with text that is not a number. The decimal sign is a dot.
    c.widthMm = f.value(2).trimmed().toDouble(&ok);
    // Without a fourth part the default type of ScaffoldColumn stays. An empty fourth part, as in
    // "NOM:Nom:45:", overwrites it and is refused.
    if (f.size() > 3) c.type = f.value(3).trimmed();
    if (f.size() < 3 || f.size() > 4 || !ok || c.widthMm <= 0 || !name.match(c.field).hasMatch() || !types.contains(c.type))
      throw Error(QStringLiteral("colonne incorrecte « %1 » (CHAMP:Titre:largeur en mm[:text|money|date|int|bool])").arg(part));
    // Case is ignored here too: with both NOM and nom in the list, later lookups would only ever
    // find the first.
    if (findColumn(out, c.field)) throw Error(QStringLiteral("colonne en double « %1 »").arg(c.field));
    out.push_back(c);
  }
  return out;
}

QString scaffoldList(const ScaffoldOptions& o) {
  if (o.columns.empty()) throw Error(QStringLiteral("scaffold : aucune colonne (--columns)"));
  if (o.title.isEmpty()) throw Error(QStringLiteral("scaffold : aucun titre (--title)"));
  if (!o.group.isEmpty() && !findColumn(o.columns, o.group))
    throw Error(QStringLiteral("scaffold : le groupe « %1 » n'est pas une colonne").arg(o.group));
  // Sums are limited to money and int, the types that cellAttrs aligns as figures; a date or a
  // text is refused by name.
  for (const QString& t : o.totals) {
    const ScaffoldColumn* c = findColumn(o.columns, t);
    if (!c) throw Error(QStringLiteral("scaffold : le total « %1 » n'est pas une colonne").arg(t));
    if (c->type != QLatin1String("money") && c->type != QLatin1String("int"))
      throw Error(QStringLiteral("scaffold : le total « %1 » demande une colonne money ou int").arg(t));
  }
  std::vector<double> xs;
  double width = 0;
  // The edge is stored before the width is added, so xs[i] is where column i starts. Widths 18,
  // 45, 20 and 25 give 0, 18, 63, 83, and the line after the loop adds 108.
  for (const ScaffoldColumn& c : o.columns) xs.push_back(width), width += c.widthMm;
  xs.push_back(width);
  // An orientation given by the caller wins over the width. Otherwise exactly 190 mm still fits
  // portrait, and anything above goes to landscape.
  const QString orientation = !o.orientation.isEmpty() ? o.orientation : width > kPortraitWidth ? QStringLiteral("landscape") : QStringLiteral("portrait");
  const double pageWidth = orientation == QLatin1String("landscape") ? kLandscapeWidth : kPortraitWidth;

  QString s;
  s += QStringLiteral("<report version=\"1\" title=\"%1\" font=\"Liberation Sans,9\">\n").arg(esc(o.title));
  s += QStringLiteral("  <page paper=\"A4\" orientation=\"%1\" margins=\"10 10 10 10\"/>\n").arg(orientation);
  // An included template takes the place of the two variables here and of the page header and
  // footer further down. Both tests on o.include must agree, since the page header prints [Title]
  // and [Selections].
  if (!o.include.isEmpty()) {
    s += QStringLiteral("  <include file=\"%1\"/>\n").arg(esc(o.include));
  } else {
    s += QStringLiteral("  <variable name=\"Title\" type=\"text\" default=\"%1\"/>\n").arg(esc(o.title));
    s += QStringLiteral("  <variable name=\"Selections\" type=\"text\"/>\n");
  }
  s += QStringLiteral("  <dataset name=\"%1\">\n").arg(esc(o.dataset));
  for (const ScaffoldColumn& c : o.columns)
    s += c.type == QLatin1String("text") ? QStringLiteral("    <field name=\"%1\"/>\n").arg(c.field)
                                         : QStringLiteral("    <field name=\"%1\" type=\"%2\"/>\n").arg(c.field, c.type);
  s += QStringLiteral("  </dataset>\n");
  if (o.include.isEmpty()) {
    s += QStringLiteral("  <pageHeader name=\"PageHeader1\" height=\"16\">\n");
    s += QStringLiteral("    <text name=\"MemoTitle\" x=\"0\" y=\"0\" w=\"%1\" h=\"8\" font=\",14,bold\" align=\"center\">[Title]</text>\n").arg(mm(pageWidth));
    s += QStringLiteral("    <text name=\"MemoSelections\" x=\"0\" y=\"9\" w=\"%1\" h=\"5\" align=\"center\" stretch=\"true\">[Selections]</text>\n").arg(mm(pageWidth));
    s += QStringLiteral("  </pageHeader>\n");
    s += QStringLiteral("  <pageFooter name=\"PageFooter1\" height=\"8\">\n");
    s += QStringLiteral("    <line x=\"0\" y=\"0\" w=\"%1\" h=\"0\"/>\n").arg(mm(pageWidth));
    // Keeps the 40 mm box against the right margin: x is 150 in portrait and 237 in landscape.
    s += QStringLiteral("    <text name=\"MemoPage\" x=\"%1\" y=\"1\" w=\"40\" h=\"5\" align=\"right\">Page [PAGE]/[TOTALPAGES]</text>\n").arg(mm(pageWidth - 40));
    s += QStringLiteral("  </pageFooter>\n");
  }
  s += QStringLiteral("  <data name=\"MasterData1\" dataset=\"%1\">\n").arg(esc(o.dataset));
  s += QStringLiteral("    <header name=\"ColumnTitles\" height=\"6\" repeat=\"true\">\n");
  for (std::size_t i = 0; i < o.columns.size(); ++i) {
    const ScaffoldColumn& c = o.columns[i];
    // The same types as in cellAttrs, so that a title is aligned like the figures below it.
    const bool right = c.type == QLatin1String("money") || c.type == QLatin1String("int");
    // All four values are filled in by one arg() call, so a caption that contains "%1" is printed
    // as typed and not replaced again.
    s += QStringLiteral("      <text x=\"%1\" y=\"0\" w=\"%2\" h=\"6\" font=\",9,bold\" frame=\"bottom\" wrap=\"false\"%3>%4</text>\n")
             .arg(mm(xs[i]), mm(c.widthMm), right ? QStringLiteral(" align=\"right\"") : QString(), esc(c.caption));
  }
  s += QStringLiteral("    </header>\n");
  QString indent = QStringLiteral("    ");
  if (!o.group.isEmpty()) {
    // Takes the spelling from the column, not from the option: "division" typed for DIVISION still
    // gives the declared field name.
    const QString g = findColumn(o.columns, o.group)->field;
    s += QStringLiteral("    <group name=\"Group%1\" by=\"%1\">\n").arg(g);
    s += QStringLiteral("      <header name=\"GroupHeader%1\" height=\"7\">\n").arg(g);
    // The band spans the columns, not the page. With the caption Division and the value 6A it
    // prints "Division : 6A".
    s += QStringLiteral("        <text x=\"0\" y=\"1\" w=\"%1\" h=\"6\" font=\",10,bold\" fill=\"lightgray\">%2 : [%3]</text>\n")
             .arg(mm(width), esc(findColumn(o.columns, o.group)->caption), g);
    s += QStringLiteral("      </header>\n");
    indent = QStringLiteral("      ");
  }
  s += indent + QStringLiteral("<row name=\"Row1\" height=\"5\">\n");
  for (std::size_t i = 0; i < o.columns.size(); ++i) {
    const ScaffoldColumn& c = o.columns[i];
    // The 4 mm box starts 1 mm inside its column, and 0.5 mm from the top centres it in the 5 mm
    // row.
    if (c.type == QLatin1String("bool"))
      s += indent + QStringLiteral("  <checkbox x=\"%1\" y=\"0.5\" w=\"4\" h=\"4\" checked=\"=%2\"/>\n").arg(mm(xs[i] + 1), c.field);
    else
      s += indent + QStringLiteral("  <text x=\"%1\" y=\"0\" w=\"%2\" h=\"5\"%3>[%4]</text>\n").arg(mm(xs[i]), mm(c.widthMm), cellAttrs(c), c.field);
  }
  s += indent + QStringLiteral("</row>\n");
  if (!o.group.isEmpty()) {
    const QString g = findColumn(o.columns, o.group)->field;
    // Without totals the group keeps its header but gets no footer, so no empty band is printed
    // after each group.
    if (!o.totals.isEmpty()) {
      s += QStringLiteral("      <footer name=\"GroupFooter%1\" height=\"7\">\n").arg(g);
      s += totalsLine(o, xs, QStringLiteral("Total [%1]").arg(g), QStringLiteral(",9,bold"), QStringLiteral("        "));
      s += QStringLiteral("      </footer>\n");
    }
    s += QStringLiteral("    </group>\n");
  }
  // Written after the group is closed and directly inside the data band, so its sums cover all
  // rows, not those of the last group.
  if (!o.totals.isEmpty()) {
    s += QStringLiteral("    <footer name=\"ReportTotal\" height=\"8\">\n");
    s += totalsLine(o, xs, QStringLiteral("Total général"), QStringLiteral(",10,bold"), QStringLiteral("      "));
    s += QStringLiteral("    </footer>\n");
  }
  s += QStringLiteral("  </data>\n</report>\n");
  return s;
}

// The widths assume a portrait page: everything ends at 190 mm. Object names and text are relied
// on elsewhere: the tests look several of them up and require the result to equal the sample
// Communs/EnTete.rpt.xml exactly, so a change here means writing that sample again. MemoSignature
// is empty on purpose, to be filled after loading.
QString scaffoldSharedHeader() {
  return QStringLiteral(
      "<report version=\"1\" title=\"En-tête et pied communs\" font=\"Liberation Sans,9\">\n"
      "  <variable name=\"Title\" type=\"text\"/>\n"
      "  <variable name=\"Selections\" type=\"text\"/>\n"
      "  <variable name=\"Tri\" type=\"text\"/>\n"
      "  <dataset name=\"header\">\n"
      "    <field name=\"DESIGNATION\"/><field name=\"ADRESSE1\"/><field name=\"ADRESSE2\"/>\n"
      "    <field name=\"CODE_POSTAL\"/><field name=\"VILLE\"/>\n"
      "  </dataset>\n"
      "  <pageHeader name=\"PageHeader1\" height=\"26\">\n"
      "    <text name=\"MemoDesignation\" x=\"0\" y=\"0\" w=\"70\" h=\"5\" font=\",9,bold\" wrap=\"false\">[header.DESIGNATION]</text>\n"
      "    <text name=\"MemoAdresse1\" x=\"0\" y=\"5\" w=\"70\" h=\"4\" font=\",8\" wrap=\"false\">[header.ADRESSE1]</text>\n"
      "    <text name=\"MemoAdresse2\" x=\"0\" y=\"9\" w=\"70\" h=\"4\" font=\",8\" wrap=\"false\">[header.ADRESSE2]</text>\n"
      "    <text name=\"MemoVille\" x=\"0\" y=\"13\" w=\"70\" h=\"4\" font=\",8\" wrap=\"false\">[header.CODE_POSTAL] [header.VILLE]</text>\n"
      "    <text name=\"MemoTitle\" x=\"70\" y=\"0\" w=\"120\" h=\"8\" font=\",14,bold\" align=\"right\">[Title]</text>\n"
      // The selections come last: what they push down as they stretch is the rule under the header, never the address.
      "    <text name=\"MemoTri\" x=\"70\" y=\"9\" w=\"120\" h=\"4\" font=\",8\" align=\"right\">[Tri]</text>\n"
      "    <text name=\"MemoSelections\" x=\"70\" y=\"14\" w=\"120\" h=\"4\" font=\",8\" align=\"right\" stretch=\"true\">[Selections]</text>\n"
      "    <line x=\"0\" y=\"24\" w=\"190\" h=\"0\"/>\n"
      "  </pageHeader>\n"
      "  <pageFooter name=\"PageFooter1\" height=\"12\">\n"
      "    <line x=\"0\" y=\"0\" w=\"190\" h=\"0\"/>\n"
      // The signatures line that report forms add runs the page's width and
      // stretches: the page number below moves down and the footer grows.
      "    <text name=\"MemoSignature\" x=\"0\" y=\"1\" w=\"190\" h=\"5\" font=\",8\" stretch=\"true\"></text>\n"
      "    <text name=\"MemoPage\" x=\"150\" y=\"6\" w=\"40\" h=\"5\" align=\"right\">Page [PAGE]/[TOTALPAGES]</text>\n"
      "  </pageFooter>\n"
      "</report>\n");
}
