/*
 * Keeps a report's band tree in memory and lets code look it up, edit it and copy it before
 * preparation. Edits such as setGeometry or setCondition write strings into the same attrs hash
 * that the loader fills, so they replace what the template said. Bands are owned through
 * unique_ptr, so copying a template clones its tree, and pointers found in the original don't lead
 * into the copy. Objects sit by value in their band's vector, so adding one can invalidate
 * pointers to the others.
 */
#include "platform/report/report_template.h"

const char* bandKindName(BandKind kind) {
  switch (kind) {
    case BandKind::PageHeader: return "pageHeader";
    case BandKind::Title: return "title";
    case BandKind::DataHeader: return "header";
    case BandKind::GroupHeader: return "groupHeader";
    case BandKind::Row: return "row";
    case BandKind::GroupFooter: return "groupFooter";
    case BandKind::DataFooter: return "footer";
    case BandKind::Summary: return "summary";
    case BandKind::PageFooter: return "pageFooter";
  }
  return "?";
}

// The match is exact, so "Money" is refused. On failure `out` keeps its former value.
bool parseValueType(const QString& text, ValueType& out) {
  static const QHash<QString, ValueType> types = {
      {QStringLiteral("text"), ValueType::Text}, {QStringLiteral("bool"), ValueType::Bool},
      {QStringLiteral("int"), ValueType::Int},   {QStringLiteral("money"), ValueType::Money},
      {QStringLiteral("date"), ValueType::Date}, {QStringLiteral("image"), ValueType::Image},
  };
  const auto it = types.constFind(text);
  if (it == types.constEnd()) return false;
  out = *it;
  return true;
}

const char* valueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Text: return "text";
    case ValueType::Bool: return "bool";
    case ValueType::Int: return "int";
    case ValueType::Money: return "money";
    case ValueType::Date: return "date";
    case ValueType::Image: return "image";
  }
  return "?";
}

// Ignores case, so the loader's duplicate check treats "Prix" and "PRIX" as one field.
const FieldDecl* DatasetDecl::findField(const QString& name) const {
  for (const FieldDecl& f : fields)
    if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

// Only the opening bracket is doubled: "Total [EUR]" becomes "Total [[EUR]".
QString ReportObject::escapedLiteral(const QString& literal) {
  QString out = literal;
  out.replace(QLatin1String("["), QLatin1String("[["));
  return out;
}

void ReportObject::appendText(const QString& literalLine) { appendTemplateText(escapedLiteral(literalLine)); }

// The line break goes in only when there is text already, so the first line gets no blank line
// above it. Appending "" and then "A" to an empty text therefore gives just "A".
void ReportObject::appendTemplateText(const QString& templateLine) {
  if (!text.isEmpty()) text += QLatin1Char('\n');
  text += templateLine;
}

namespace {
// Ten significant digits hide binary rounding (0.1 + 0.2 gives "0.3"), and QString::number writes
// a decimal point whatever the locale.
QString mm(double v) { return QString::number(v, 'g', 10); }
}  // namespace

void ReportObject::setGeometry(const QRectF& r) {
  attrs.insert(QStringLiteral("x"), mm(r.x()));
  attrs.insert(QStringLiteral("y"), mm(r.y()));
  attrs.insert(QStringLiteral("w"), mm(r.width()));
  attrs.insert(QStringLiteral("h"), mm(r.height()));
}

// Must be called on the group section, which holds "by", not on its header band.
void Band::setCondition(const QString& expression) {
  attrs.insert(QStringLiteral("by"), expression);
}

// The flag tells a dataset set to nullptr by code from one never set; the pointer is null in both
// cases.
void Band::setDataset(DataSet* dataSet) {
  codeDataSet = dataSet;
  datasetSetByCode = true;
}

ReportObject& Band::addText(const QRectF& r, const QString& literal) {
  return addTemplateText(r, ReportObject::escapedLiteral(literal));
}

// The object takes the band's location, having no line of its own. Finish with the returned
// reference before adding another object to this band, since the vector may then move its
// contents.
ReportObject& Band::addTemplateText(const QRectF& r, const QString& content) {
  ReportObject o;
  o.kind = ReportObject::Kind::Text;
  o.where = where;
  o.setGeometry(r);
  o.text = content;
  objects.push_back(std::move(o));
  return objects.back();
}

namespace {
template <class T> std::unique_ptr<T> cloneOf(const std::unique_ptr<T>& p) {
  return p ? std::make_unique<T>(*p) : nullptr;
}
}  // namespace

// Child bands are cloned recursively, but codeDataSet is copied as a pointer, so both bands walk
// the same dataset. A member added to Band must be added here too, or copies get its default.
Band::Band(const Band& o)
    : kind(o.kind), name(o.name), where(o.where), attrs(o.attrs), objects(o.objects),
      codeDataSet(o.codeDataSet), datasetSetByCode(o.datasetSetByCode),
      header(cloneOf(o.header)), group(cloneOf(o.group)), row(cloneOf(o.row)), footer(cloneOf(o.footer)),
      isData(o.isData), isGroup(o.isGroup) {
  for (const auto& d : o.details) details.push_back(std::make_unique<Band>(*d));
}

Band& Band::operator=(const Band& o) {
  if (this != &o) {
    Band copy(o);
    std::swap(*this, copy);
  }
  return *this;
}

ReportTemplate::ReportTemplate(const ReportTemplate& o)
    : fileName(o.fileName), title(o.title), font(o.font), page(o.page), variables(o.variables), datasets(o.datasets) {
  for (const auto& b : o.bands) bands.push_back(std::make_unique<Band>(*b));
}

ReportTemplate& ReportTemplate::operator=(const ReportTemplate& o) {
  if (this != &o) {
    ReportTemplate copy(o);
    std::swap(fileName, copy.fileName);
    std::swap(title, copy.title);
    std::swap(font, copy.font);
    std::swap(page, copy.page);
    std::swap(variables, copy.variables);
    std::swap(datasets, copy.datasets);
    std::swap(bands, copy.bands);
  }
  return *this;
}

const VariableDecl* ReportTemplate::findVariable(const QString& name) const {
  for (const VariableDecl& v : variables)
    if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
  return nullptr;
}

const DatasetDecl* ReportTemplate::findDataset(const QString& name) const {
  for (const DatasetDecl& d : datasets)
    if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

namespace {
// Visits the band, then header, inner group, row, details and footer. The visitor must not add or
// remove details while they are being walked.
void visitBand(Band& band, const std::function<void(Band&)>& visit) {
  visit(band);
  for (Band* child : {band.header.get(), band.group.get(), band.row.get()})
    if (child) visitBand(*child, visit);
  for (auto& d : band.details) visitBand(*d, visit);
  if (band.footer) visitBand(*band.footer, visit);
}
}  // namespace

void ReportTemplate::forEachBand(const std::function<void(Band&)>& visit) {
  for (auto& b : bands) visitBand(*b, visit);
}

void ReportTemplate::forEachBandConst(const std::function<void(const Band&)>& visit) const {
  for (const auto& b : bands) visitBand(*b, [&](Band& band) { visit(band); });
}

// The walk goes on after a match, but the first one is kept. Unnamed bands are skipped, so an
// empty name finds nothing.
Band* ReportTemplate::findBand(const QString& name) {
  Band* found = nullptr;
  forEachBand([&](Band& b) {
    if (!found && !b.name.isEmpty() && b.name.compare(name, Qt::CaseInsensitive) == 0) found = &b;
  });
  return found;
}

ReportObject* ReportTemplate::findObject(const QString& name) {
  ReportObject* found = nullptr;
  forEachBand([&](Band& b) {
    for (ReportObject& o : b.objects)
      if (!found && !o.name.isEmpty() && o.name.compare(name, Qt::CaseInsensitive) == 0) found = &o;
  });
  return found;
}
