/*
 * Turns a report template and its datasets into a prepared report: pages of positioned primitives,
 * in 1/100 mm. A compile step first splits attributes into constants and expressions and links
 * aggregates to the sections whose rows feed them. The run then binds the datasets, walks the
 * rows, lays each band out relative to its own origin and copies the items onto the current page,
 * breaking pages as room runs out. When a total is printed above its rows, the same walk runs once
 * beforehand with `counting` set. Texts naming TOTALPAGES are filled after the last page is
 * finished, from positions that page breaks keep up to date.
 */
#include "platform/report/report_run.h"
#include "platform/report/report_barcode.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/report/report.h"
#include "platform/report/report_expression.h"
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QtMath>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>
#include <algorithm>

namespace {

// ------------------------------------------------------------------ units
// Lengths are 1/100 mm. Values written in mm (constants or expressions) are
// read exactly as amounts: 10.25 mm is 1025.
int unitsOf(const QVariant& mm) {
  // A null length counts as 0.
  if (ReportValue::isNull(mm)) return 0;
  const Money m = ReportValue::toAmount(mm);
  // The 128-bit widening leaves the raw amount room in the division. An exact half goes to the
  // even neighbour: 1012.5 becomes 1012 and 1013.5 becomes 1014.
  return int(roundDivide(__int128(m.raw()), Money::Scale / 100, RoundingMode::HalfEven));
}
// The inverse of unitsOf(), used for CELLW and CELLH. Widening before the multiplication keeps a
// large length from overflowing int.
QVariant mmOf(int units) { return QVariant::fromValue(Money::fromRaw(std::int64_t(units) * (Money::Scale / 100))); }

// Text is measured on this device whatever prints it: 2540 dots per inch,
// one dot per 1/100 mm, hinting off, so that a page breaks the same way on
// every workstation and printer.
const QImage& measureDevice() {
  // Built on the first call and shared afterwards, so all measuring goes through one and the same
  // resolution.
  static const QImage device = [] {
    // One pixel is enough: nothing is painted here, the image just carries its resolution to the
    // font metrics.
    QImage image(1, 1, QImage::Format_RGB32);
    // 100000 dots per metre is 100 dots per mm, which is what makes a measured dot equal to one
    // layout unit.
    image.setDotsPerMeterX(100000);
    image.setDotsPerMeterY(100000);
    return image;
  }();
  return device;
}

// Taken off on both sides when lines are broken: a box 3000 wide wraps its text at 2900. Barcode
// captions add it back around their measured width.
const int kPadding = 50;  // 0.5 mm inside a text's box, left and right

// An empty text or "Aucune" gives an invalid QColor, which stands for "paint nothing" in the rest
// of the run. The Error raised for an unknown name has no position; callers add the template line
// or the object's name.
QColor parseColor(const QString& text) {
  static const QHash<QString, QColor> own = {
      {QStringLiteral("bleu"), QColor(0, 0, 255)},     {QStringLiteral("vert"), QColor(0, 128, 0)},
      {QStringLiteral("rouge"), QColor(255, 0, 0)},    {QStringLiteral("jaune"), QColor(255, 255, 0)},
      {QStringLiteral("gris"), QColor(128, 128, 128)}, {QStringLiteral("blanc"), QColor(255, 255, 255)},
      {QStringLiteral("noir"), QColor(0, 0, 0)},
  };
  const QString t = text.trimmed();
  if (t.isEmpty() || t.compare(QLatin1String("Aucune"), Qt::CaseInsensitive) == 0) return QColor();
  // The French names come before Qt's own names and "#rrggbb" forms. The table's keys are lower
  // case, hence the lower-cased lookup.
  const auto it = own.constFind(t.toLower());
  if (it != own.constEnd()) return *it;
  const QColor c = QColor::fromString(t);
  if (!c.isValid()) throw Error(QStringLiteral("couleur inconnue « %1 »").arg(t));
  return c;
}

// ------------------------------------------------------------------ compiled template
// An attribute: a constant as written, or an expression after "=".
struct Val {
  // Kept as raw text and converted at each use, so one type serves lengths, colours, numbers and
  // true/false values.
  QString constant;
  std::shared_ptr<Expression> expr;
  // False for an empty attribute. The page width and height test it to know whether they replace
  // the paper's size.
  bool present = false;
};

struct CSection;

// Layout finds an object's index from its address in CBand::objects, and deferred texts keep a
// pointer to it until the end of the run, so that vector must not change once the compile step is
// done.
struct CObject {
  // Points into the template, which has to outlive the run.
  const ReportObject* src = nullptr;
  Val x, y, w, h, visible, color, fill, fontSize, checked, data;
  // wrap, stretch and keepAspect: constants or expressions.
  Val wrapVal, stretchVal, keepAspectVal;
  TextTemplate text;
  std::shared_ptr<Expression> image;  // field or variable giving a picture
  QString fontFamily;
  // `wrap` and `stretch` hold the constant form of their attribute; flag() ignores them when the
  // attribute is an expression.
  bool bold = false, italic = false, underline = false, wrap = true, stretch = false;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
  QString format;
  QStringList frameSides;  // left top right bottom
  bool keepAspect = false, center = false, imageStretch = true;
};

// Besides the compiled attributes, it holds a counter that changes while the report is laid out,
// so a Compiled serves a single run.
struct CBand {
  const Band* src = nullptr;
  BandKind kind = BandKind::Row;
  int id = 0;  // its place in the template, 1 for the first band
  Val height, visible;
  std::vector<CObject> objects;
  bool repeat = false, firstPage = true, lastPage = true;
  // Kept on the page of the band that follows (headers, the title) or of
  // the band before (footers, the summary).
  bool keepWithNext = false, keepWithPrevious = false;
  // Page bands: aggregates carried from page to page.
  bool carry = false;
  // Numbers the appearances of the band and is stamped on its items. A band laid out again after a
  // page break keeps the number it had.
  int instances = 0;
  CSection* section = nullptr;  // the section it belongs to (none for page bands)
};

// Plain values kept apart from Accumulator so that they can be copied, put back or cleared as one
// block without touching the wiring.
struct Totals {
  Money sum;
  // Holds the sum while `integral` is true; `sum` takes over at the first value that is not an
  // integer.
  qlonglong intSum = 0;
  bool integral = true;
  qlonglong count = 0;
  QVariant min, max;
};

// Deriving from Totals lets an assignment or a push_back slice out just the values.
struct Accumulator : Totals {
  const AggregateRef* ref = nullptr;
  // Printed before the rows it counts (a header, the title): the value is
  // the one a first walk of the data collected for the same cycle.
  bool early = false;
  // Starting at -1 makes the first reset open cycle 0. After three resets it is 2, the index of
  // the third entry in `finals`.
  int cycle = -1;               // resets so far, less one
  std::vector<Totals> finals;   // per cycle, from the first walk
  bool collecting = false;
  // Fed by rows and printed in a page band (a page total, a carried total).
  bool pageBand = false;
  // Called when a cycle starts, so it stores the cycle before it. With group sums 10, 20 and 5,
  // three resets leave 10 and 20 in `finals`; collectTotals() adds the 5.
  void reset() {
    // The cycle test keeps the very first reset from storing a total for a cycle that never ran,
    // which would shift each later index by one.
    if (collecting && cycle >= 0) finals.push_back(*this);
    ++cycle;
    // Clears the values alone; the reference, the cycle number and the collected finals stay.
    static_cast<Totals&>(*this) = Totals();
  }
};

// A data band or one of its groups. Groups form a chain through `group`, outermost first, and the
// rows and details that walk() prints hang on the last link of that chain.
struct CSection {
  const Band* src = nullptr;
  bool isGroup = false;
  CSection* parent = nullptr;
  CSection* data = nullptr;  // the data section a group belongs to (itself for data)
  Val visible, newPage;
  std::shared_ptr<Expression> by, filter;
  bool repeat = false;
  bool keepTogether = false;  // moved whole to the next page when it fits there
  bool resetPage = false;     // groups: PAGE and TOTALPAGES count the group's pages
  std::unique_ptr<CBand> header, row, footer;
  std::unique_ptr<CSection> group;
  std::vector<std::unique_ptr<CSection>> details;
  QString datasetName;
  // Borrowed, not owned. Set by setUp() from the code's dataset or from the one bound by name.
  DataSet* ds = nullptr;
  bool skip = false;  // data band given no dataset by code
  // Label sheets: cells of the page body (each may be "=expression").
  Val columnsVal, linesVal, startVal;
  // Worked out at the start of each walk. A `columns` of 0 means bands flow down the page; above
  // 0, they fill label cells.
  int columns = 0, lines = 0, start = 1;
  bool down = false;
  std::vector<Accumulator*> feeds;   // accumulators fed by this data section's rows
  std::vector<Accumulator*> resets;  // accumulators reset when this section (group) starts
  // Walking.
  QVariant key;
  // Counts the rows that pass the filter in the current walk, starting at 1, and is what LINE
  // prints.
  int line = 0;
  int frozenRow = -1;
};

// Bands, sections and accumulators sit behind unique_ptr because raw pointers to them are taken
// while these vectors still grow.
struct Compiled {
  std::vector<std::unique_ptr<CBand>> pageHeaders, pageFooters, titles, summaries;
  std::vector<std::unique_ptr<CSection>> sections;
  std::vector<std::unique_ptr<Accumulator>> accumulators;
  // The part of pageBandAccumulators that is not carried: startPage() empties these on each page.
  std::vector<Accumulator*> pageAccumulators;
  std::vector<Accumulator*> pageBandAccumulators;  // page totals and carried totals
  // Keyed by the address of the reference inside its compiled expression, so an expression must
  // live as long as this table.
  QHash<const AggregateRef*, Accumulator*> byRef;
  bool twoPass = false;  // aggregates printed before their rows
  Val pageWidth, pageHeight, marginLeft, marginTop, marginRight, marginBottom;
};

// Gives a compile error its place in the template. Being noreturn, it lets a function that returns
// a value end on its catch block.
[[noreturn]] void locatedFail(const SourceLocation& where, const QString& message) {
  throw Error(QStringLiteral("%1: %2").arg(where.text(), message));
}

// Call run(), then finish(): the first builds sections and notes which aggregates need rows, the
// second can resolve names because all sections then exist.
class Compiler {
public:
  // The data band names are gathered before anything is compiled, so an expression can refer to a
  // band declared further down.
  Compiler(const ReportTemplate& tpl, Compiled& out) : tpl_(tpl), out_(out) {
    tpl_.forEachBandConst([&](const Band& b) {
      if (b.isData && !b.name.isEmpty()) dataBands_ << b.name;
    });
  }

  void run() {
    const PageSetup& p = tpl_.page;
    const SourceLocation top{QFileInfo(tpl_.fileName).fileName(), 1};
    out_.pageWidth = value(p.width, top, nullptr, {});
    out_.pageHeight = value(p.height, top, nullptr, {});
    out_.marginLeft = value(p.marginLeft, top, nullptr, {});
    out_.marginTop = value(p.marginTop, top, nullptr, {});
    out_.marginRight = value(p.marginRight, top, nullptr, {});
    out_.marginBottom = value(p.marginBottom, top, nullptr, {});
    for (const auto& b : tpl_.bands) {
      switch (b->kind) {
        case BandKind::PageHeader: out_.pageHeaders.push_back(band(*b, nullptr)); break;
        case BandKind::PageFooter: out_.pageFooters.push_back(band(*b, nullptr)); break;
        case BandKind::Title: out_.titles.push_back(band(*b, nullptr)); break;
        case BandKind::Summary: out_.summaries.push_back(band(*b, nullptr)); break;
        default:
          // A band of another kind is kept only when it is a data band; the nested bands are
          // reached from there by recursion.
          if (b->isData) out_.sections.push_back(section(*b, nullptr));
      }
    }
  }

private:
  // The callback captures the section and the band by pointer. Both must therefore be on the heap
  // already when their attributes are compiled, which is why band() and section() create them
  // first.
  ExprScope scopeFor(CSection* section, const CBand* owner) {
    ExprScope s;
    s.tpl = &tpl_;
    s.dataset = section ? section->data->datasetName : QString();
    s.dataBands = dataBands_;
    s.onAggregate = [this, section, owner](const AggregateRef& ref) { wire(ref, section, owner); };
    return s;
  }

  // Which rows feed an aggregate and when it starts again: the group for a
  // group footer, the data band for its footer, the page for page bands,
  // every row for the title and summary.
  void wire(const AggregateRef& ref, CSection* section, const CBand* owner) {
    // One accumulator per reference: the same formula written in two bands is summed twice, each
    // with its own restart rule.
    auto acc = std::make_unique<Accumulator>();
    acc->ref = &ref;
    CSection* feeder = nullptr;
    // Sections join out_.sections once fully built, so the name of the current or a later one is
    // not found yet. The name is kept with the entry and looked up again in finish().
    if (!ref.bandName.isEmpty()) feeder = findData(ref.bandName);
    else if (section) feeder = section->data;
    pendingFeeds_.push_back({acc.get(), feeder, ref.bandName});
    if (owner && (owner->kind == BandKind::PageFooter || owner->kind == BandKind::PageHeader)) {
      // Marks the values to be remembered per placed band, so that a page break can move a row's
      // share to the next page.
      acc->pageBand = true;
      out_.pageBandAccumulators.push_back(acc.get());
      // A carried total continues over the pages; another page total starts
      // again on each page, and in a page header it would always be empty.
      if (!owner->carry) {
        if (owner->kind == BandKind::PageHeader)
          throw Error(QStringLiteral("un agrégat de la page dans un en-tête de page vaut toujours zéro "
                                     "(carry=\"true\" y reporte le total des pages précédentes)"));
        out_.pageAccumulators.push_back(acc.get());
      }
    }
    else if (section && owner && (owner->kind == BandKind::GroupFooter || owner->kind == BandKind::GroupHeader)) section->resets.push_back(acc.get());
    else if (section && section->data == section) section->resets.push_back(acc.get());
    else if (section) section->data->resets.push_back(acc.get());
    // These bands print before their rows are walked. Footers, the summary and row bands read the
    // running totals instead.
    acc->early = owner && (owner->kind == BandKind::Title || owner->kind == BandKind::DataHeader || owner->kind == BandKind::GroupHeader);
    // A single such aggregate is enough to make execute() walk the data twice.
    if (acc->early) out_.twoPass = true;
    out_.byRef.insert(&ref, acc.get());
    // The move comes last, since acc is empty after it and the tables above need its address.
    out_.accumulators.push_back(std::move(acc));
  }

  // Depth first through groups and details, ignoring case. Groups are passed through but never
  // match, and the first data band of that name wins.
  CSection* findData(const QString& name) {
    std::function<CSection*(CSection&)> find = [&](CSection& s) -> CSection* {
      if (!s.isGroup && s.src->name.compare(name, Qt::CaseInsensitive) == 0) return &s;
      if (s.group)
        if (CSection* f = find(*s.group)) return f;
      for (auto& d : s.details)
        if (CSection* f = find(*d)) return f;
      return nullptr;
    };
    for (auto& s : out_.sections)
      if (CSection* f = find(*s)) return f;
    return nullptr;
  }

public:
  // Aggregates naming a band declared later, and those of page bands and the
  // summary (every row of the first data band unless a band is named), are
  // wired once every section is known.
  void finish() {
    // An aggregate with neither a band name nor a section is fed by the first section. In a
    // template without data bands it is fed nothing and keeps its empty totals.
    for (const Pending& p : pendingFeeds_) {
      CSection* feeder = p.feeder;
      // A named band replaces the feeder noted earlier, even inside another section.
      if (!p.bandName.isEmpty()) feeder = findData(p.bandName);
      if (!feeder && !out_.sections.empty()) feeder = out_.sections.front().get();
      if (feeder) feeder->feeds.push_back(p.acc);
    }
  }

private:
  // The "=" must be the very first character; anything else stays a constant, to be converted
  // where it is used.
  Val value(const QString& raw, const SourceLocation& where, CSection* section, const CBand* owner) {
    Val v;
    v.present = !raw.isEmpty();
    if (raw.startsWith(QLatin1Char('='))) v.expr = compile(raw.mid(1), where, section, owner);
    else v.constant = raw;
    return v;
  }

  std::shared_ptr<Expression> compile(const QString& text, const SourceLocation& where, CSection* section, const CBand* owner) {
    try {
      return Expression::compile(text, scopeFor(section, owner));
    } catch (const Error& e) {
      locatedFail(where, e.message());
    }
  }

  std::unique_ptr<CBand> band(const Band& b, CSection* section) {
    // Made before its attributes are read: the aggregates found in them keep this address as their
    // owner, and the later move of the unique_ptr does not change it.
    auto c = std::make_unique<CBand>();
    c->src = &b;
    c->kind = b.kind;
    c->id = ++bandIds_;
    c->section = section;
    c->keepWithNext = b.attr(QStringLiteral("keepWithNext")) == QLatin1String("true");
    c->keepWithPrevious = b.attr(QStringLiteral("keepWithPrevious")) == QLatin1String("true");
    c->carry = b.attr(QStringLiteral("carry")) == QLatin1String("true");
    // With the default height of 0, a band moves the page position down just by what its stretched
    // texts grow.
    c->height = value(b.attr(QStringLiteral("height"), QStringLiteral("0")), b.where, section, c.get());
    c->visible = value(b.attr(QStringLiteral("visible"), QStringLiteral("true")), b.where, section, c.get());
    c->repeat = b.attr(QStringLiteral("repeat")) == QLatin1String("true");
    c->firstPage = b.attr(QStringLiteral("firstPage"), QStringLiteral("true")) == QLatin1String("true");
    c->lastPage = b.attr(QStringLiteral("lastPage"), QStringLiteral("true")) == QLatin1String("true");
    for (const ReportObject& o : b.objects) c->objects.push_back(object(o, section, c.get()));
    return c;
  }

  // Checks what can be checked without data, so that a wrong constant is reported with its
  // template line before any page is made.
  CObject object(const ReportObject& o, CSection* section, const CBand* owner) {
    CObject c;
    c.src = &o;
    auto attr = [&](const char* key, const char* fallback = "") { return o.attr(QLatin1String(key), QLatin1String(fallback)); };
    c.x = value(attr("x", "0"), o.where, section, owner);
    c.y = value(attr("y", "0"), o.where, section, owner);
    c.w = value(attr("w", "0"), o.where, section, owner);
    c.h = value(attr("h", "0"), o.where, section, owner);
    c.visible = value(attr("visible", "true"), o.where, section, owner);
    c.color = value(attr("color", "noir"), o.where, section, owner);
    c.fill = value(attr("fill"), o.where, section, owner);
    c.checked = value(attr("checked", "false"), o.where, section, owner);
    // A colour given by an expression is not known yet and is checked when the object is laid out.
    if (!c.color.expr) checkColor(c.color.constant, o.where);
    if (!c.fill.expr) checkColor(c.fill.constant, o.where);
    c.wrapVal = value(attr("wrap", "true"), o.where, section, owner);
    // Pictures fill their box unless told otherwise, whereas texts keep their box unless told to
    // stretch.
    c.stretchVal = value(attr("stretch", o.kind == ReportObject::Kind::Image ? "true" : "false"), o.where, section, owner);
    c.keepAspectVal = value(attr("keepAspect", "false"), o.where, section, owner);
    // For an expression the constant is empty and this gives false, which has no effect as flag()
    // then evaluates the expression.
    c.wrap = c.wrapVal.constant == QLatin1String("true");
    c.stretch = c.stretchVal.constant == QLatin1String("true");
    c.imageStretch = c.stretch;
    c.keepAspect = c.keepAspectVal.constant == QLatin1String("true");
    c.center = attr("center") == QLatin1String("true");
    c.format = attr("format");
    const QString align = attr("align", "left"), valign = attr("valign", "top");
    static const QHash<QString, Qt::Alignment> h = {{QStringLiteral("left"), Qt::AlignLeft}, {QStringLiteral("center"), Qt::AlignHCenter},
                                                    {QStringLiteral("right"), Qt::AlignRight}, {QStringLiteral("justify"), Qt::AlignJustify}};
    static const QHash<QString, Qt::Alignment> v = {{QStringLiteral("top"), Qt::AlignTop}, {QStringLiteral("center"), Qt::AlignVCenter},
                                                    {QStringLiteral("bottom"), Qt::AlignBottom}};
    if (!h.contains(align)) locatedFail(o.where, QStringLiteral("alignement inconnu « %1 »").arg(align));
    if (!v.contains(valign)) locatedFail(o.where, QStringLiteral("alignement vertical inconnu « %1 »").arg(valign));
    c.align = h.value(align) | v.value(valign);
    const QString frame = attr("frame", "none");
    if (frame == QLatin1String("all")) c.frameSides = {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom")};
    else if (frame != QLatin1String("none")) {
      // Spaces and commas both separate sides: "left, top" gives two entries. Four entries are
      // drawn later as one rectangle, fewer as separate lines.
      c.frameSides = frame.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
      for (const QString& s : c.frameSides)
        if (!QStringList{QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom")}.contains(s))
          locatedFail(o.where, QStringLiteral("bord inconnu « %1 » (all, none, left, top, right, bottom)").arg(s));
    }
    // "family,size,bold italic underline": an empty part keeps the report's.
    const QStringList base = tpl_.font.split(QLatin1Char(','));
    const QStringList own = attr("font").split(QLatin1Char(','));
    c.fontFamily = own.value(0).trimmed().isEmpty() ? base.value(0).trimmed() : own.value(0).trimmed();
    const QString size = own.value(1).trimmed().isEmpty() ? base.value(1, QStringLiteral("9")).trimmed() : own.value(1).trimmed();
    c.fontSize = value(size, o.where, section, owner);
    // A constant size must parse as a number here. Zero and negative sizes do parse and become 9
    // points in fontOf().
    if (!c.fontSize.expr && !Money::parse(size)) locatedFail(o.where, QStringLiteral("taille de police incorrecte « %1 »").arg(size));
    // Everything from the third part on is taken as styles, so ",,bold,italic" and ",,bold italic"
    // mean the same.
    const QString styles = own.size() > 2 ? own.mid(2).join(QLatin1Char(' ')) : base.mid(2).join(QLatin1Char(' '));
    for (const QString& s : styles.split(QRegularExpression(QStringLiteral("[ +]+")), Qt::SkipEmptyParts)) {
      if (s == QLatin1String("bold")) c.bold = true;
      else if (s == QLatin1String("italic")) c.italic = true;
      else if (s == QLatin1String("underline")) c.underline = true;
      else locatedFail(o.where, QStringLiteral("style de police inconnu « %1 »").arg(s));
    }
    if (o.kind == ReportObject::Kind::Text) {
      try {
        c.text = TextTemplate::compile(o.text, scopeFor(section, owner));
      } catch (const Error& e) {
        locatedFail(o.where, e.message());
      }
    }
    if (o.kind == ReportObject::Kind::Barcode) c.data = value(attr("data"), o.where, section, owner);
    if (o.kind == ReportObject::Kind::Image && !o.attr(QStringLiteral("field")).isEmpty())
      c.image = compile(o.attr(QStringLiteral("field")), o.where, section, owner);
    return c;
  }

  // Parses for the error alone. An empty text passes, being the way to say "no colour".
  void checkColor(const QString& text, const SourceLocation& where) {
    try {
      parseColor(text);
    } catch (const Error& e) {
      locatedFail(where, e.message());
    }
  }

  // Calls itself for groups and details. A group needs a parent, since it takes its data section
  // from it.
  std::unique_ptr<CSection> section(const Band& b, CSection* parent) {
    auto s = std::make_unique<CSection>();
    s->src = &b;
    s->isGroup = b.isGroup;
    s->parent = parent;
    // Through the parent, a group nested at any depth gets the data section at the head of its
    // chain.
    s->data = b.isGroup ? parent->data : s.get();
    if (!b.isGroup) {
      // The dataset named by the band must be declared in the template, as the declaration found
      // is read at once.
      s->datasetName = tpl_.findDataset(b.attr(QStringLiteral("dataset")))->name;
      // The label grid is compiled with no section in scope because it is evaluated before the
      // first row is reached.
      s->columnsVal = value(b.attr(QStringLiteral("columns"), QStringLiteral("0")), b.where, nullptr, nullptr);
      s->linesVal = value(b.attr(QStringLiteral("lines"), QStringLiteral("0")), b.where, nullptr, nullptr);
      s->startVal = value(b.attr(QStringLiteral("start"), QStringLiteral("1")), b.where, nullptr, nullptr);
      s->down = b.attr(QStringLiteral("order")) == QLatin1String("down");
      if (!b.attr(QStringLiteral("filter")).isEmpty()) s->filter = compile(b.attr(QStringLiteral("filter")), b.where, s.get(), nullptr);
    } else {
      s->by = compile(b.attr(QStringLiteral("by")), b.where, s.get(), nullptr);
      s->newPage = value(b.attr(QStringLiteral("newPage"), QStringLiteral("false")), b.where, s.get(), nullptr);
      s->repeat = b.attr(QStringLiteral("repeat")) == QLatin1String("true");
      s->resetPage = b.attr(QStringLiteral("resetPage")) == QLatin1String("true");
    }
    s->keepTogether = b.attr(QStringLiteral("keepTogether")) == QLatin1String("true");
    s->visible = value(b.attr(QStringLiteral("visible"), QStringLiteral("true")), b.where, s.get(), nullptr);
    // Band ids are handed out in this order: header, group, row, details, footer.
    if (b.header) s->header = band(*b.header, s.get());
    if (b.group) s->group = section(*b.group, s.get());
    if (b.row) s->row = band(*b.row, s.get());
    for (const auto& d : b.details) s->details.push_back(section(*d, s.get()));
    if (b.footer) s->footer = band(*b.footer, s.get());
    // `repeat` may be written on the group or on its header; both end up on the header, which is
    // what the walk tests.
    if (s->header && s->isGroup && s->repeat) s->header->repeat = true;
    return s;
  }

  // An accumulator waiting for its feeder, which may be null until finish().
  struct Pending {
    Accumulator* acc;
    CSection* feeder;
    QString bandName;
  };
  const ReportTemplate& tpl_;
  Compiled& out_;
  QStringList dataBands_;
  std::vector<Pending> pendingFeeds_;
  int bandIds_ = 0;
};

}  // namespace

// ------------------------------------------------------------------ the run
namespace {
// Facts needed while laying out and splitting that do not belong in the prepared report. Entry i
// describes item i of the same Laid.
struct Extra {
  bool stretched = false;
  bool follows = false;  // the fill or frame of a stretched text: split with it
  int deferred = -1;  // index in Laid::deferred
};

// A text whose page total is not known yet, with what is needed to rebuild its lines later.
struct DeferredText {
  const CObject* obj = nullptr;
  // One entry per piece of the template text, empty for those that wait, so the two lists can be
  // read with the same index.
  std::vector<QString> parts;  // evaluated pieces; those naming TOTALPAGES wait for the second pass
  // The page is 1-based and `item` is an index into that page's items: whatever moves items
  // between pages has to correct both.
  int page = 0;
  std::size_t item = 0;
  QFont font;
  bool wrap = true;
};

// A band laid out but not yet placed: its coordinates are relative to the band's top left corner,
// so it can be split or dropped before it reaches a page.
struct Laid {
  int height = 0;
  std::vector<PreparedItem> items;
  std::vector<Extra> extras;
  std::vector<DeferredText> deferred;
  const CBand* band = nullptr;
  int instance = 0;
  // Items and extras are added together to keep their indexes equal.
  void add(PreparedItem item, Extra extra = {}) {
    items.push_back(std::move(item));
    extras.push_back(extra);
  }
};

// Gives at least one line: an empty text yields one empty line and so still has the height of one.
// Line breaks of the text are kept with or without wrapping.
QStringList breakLines(const QString& input, const QFont& font, int width, bool wrap) {
  QString text = input;
  // The pair is replaced first; otherwise "a\r\nb" would give an empty line between the two.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList out;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    if (!wrap || paragraph.isEmpty()) {
      out << paragraph;
      continue;
    }
    QTextLayout layout(paragraph, font, &measureDevice());
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      // An invalid line means the paragraph is used up.
      if (!line.isValid()) break;
      // At least 1, for a box no wider than its padding.
      line.setLineWidth(std::max(width, 1));
      // The spaces left at a break are cut off next, as they would shift lines aligned to the
      // right or centred.
      QString piece = paragraph.mid(line.textStart(), line.textLength());
      while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
      out << piece;
    }
    layout.endLayout();
  }
  return out;
}
}  // namespace

// Expressions call back into this object for variables, fields, page numbers and totals, so their
// value depends on when they are evaluated: the current row, page and cycle at that moment.
struct ReportRun::Impl : public ExprEnvironment {
  Report& report;
  Compiled c;
  QString tplName;
  QHash<QString, QVariant> defaults;  // upper-cased names; the values set are read from the report as it runs
  // The row to read in place of the dataset's current one. Used while footers print, when the
  // dataset has already moved past their rows.
  QHash<const DataSet*, int> frozen;
  QHash<QString, DataSet*> walking;  // upper-cased dataset names of the data bands under way
  PreparedReport out;
  // Maps a picture's content hash to its index in the prepared report, so a logo repeated on each
  // page is stored once.
  QHash<QByteArray, int> imageIds;

  // The paper starts as A4 portrait with 10 mm margins; setUp() replaces these before the first
  // page.
  int pageW = 21000, pageH = 29700, mL = 1000, mT = 1000, mR = 1000, mB = 1000;
  // `y` is where the next band goes. The body lies between bodyTop and bodyBottom, and
  // footerReserve is the height held back for the page footers.
  int bodyTop = 0, bodyBottom = 0, y = 0, footerReserve = 0;
  // True once something is placed in the body of the current page. Breaks are made only when it is
  // true, so a band too tall for a page does not leave empty pages before it.
  bool content = false;
  bool secondPass = false;
  int passPage = 0, passTotal = 0;  // PAGE and TOTALPAGES while filling the second pass
  // Pages are numbered from the first page of their run: a group with
  // resetPage starts a new run. pageBase: the pages before the current run.
  int pageBase = 0;
  std::vector<int> runOfPage;  // per page, the index of its run's first page
  // The first walk of a two-pass report only feeds the aggregates.
  bool counting = false;
  // The bands placed on the current page, in order: what a page break may
  // carry to the next page to keep bands together.
  struct Placed {
    const CBand* band = nullptr;
    // The band's items run from here to the next band's first item, or to the end of the page:
    // items must be added to the page in placing order.
    std::size_t firstItem = 0;
    int top = 0;
    bool keepWithNext = false, keepWithPrevious = false;
    // The page bands' totals before the band, and what its rows fed them
    // after it was placed: a band carried to the next page takes its
    // share with it.
    std::vector<Totals> before;
    // The values themselves rather than their sum, so they can be added again on the new page by
    // the normal path.
    std::vector<std::pair<Accumulator*, QVariant>> fed;
  };
  std::vector<Placed> placed;
  // Sections with keepTogether under way: where they started.
  struct Together {
    int page = 0;
    // Position in `placed` of the first band the section printed on that page.
    std::size_t placedIndex = 0;
    const CSection* section = nullptr;
  };
  std::vector<Together> together;
  // Headers printed again at the top of each new page, outermost first. A header is put in after
  // its first printing and taken out after its section's footer.
  std::vector<const CBand*> repeatStack;
  int currentLine = 0;
  int cellW = 0, cellH = 0;
  std::vector<DeferredText> deferred;

  explicit Impl(Report& r) : report(r) { tplName = QFileInfo(r.tpl_.fileName).fileName(); }

  // ---------------------------------------------------------------- environment
  // Read live from the working report: a value set from a dataset's
  // AfterScroll prints in the bands laid out after it.
  QVariant variable(const QString& name) override {
    const QString key = name.toUpper();
    // A value set on the report wins over the template's default; with neither, the result is an
    // empty value.
    const auto it = report.values_.constFind(key);
    return it != report.values_.constEnd() ? *it : defaults.value(key);
  }
  DataSet* datasetNamed(const QString& name) { return report.boundDataset(name); }
  QVariant field(const QString& dataset, const QString& fieldName) override {
    // A data band walking a dataset given by code reads that one under its name.
    DataSet* ds = walking.value(dataset.toUpper(), nullptr);
    // Outside a walk of that name, the dataset bound to the report is read.
    if (!ds) ds = datasetNamed(dataset);
    // A dataset that is absent or closed, an unknown field and a negative row all read as an empty
    // value, not as an error.
    if (!ds || !ds->Active()) return {};
    Field* f = ds->FindField(fieldName);
    if (!f) return {};
    // In a group footer this is the last row of the closing group, although the dataset already
    // stands on the first row of the next one.
    const int row = frozen.value(ds, ds->CurrentRow());
    if (row < 0) return {};
    return ds->ValueAt(row, *f);
  }
  QVariant special(const QString& name) override {
    // Relative to the run: with three pages before it, pageBase is 3 and the fifth page of the
    // document prints 2.
    if (name == QLatin1String("PAGE")) return qlonglong(secondPass ? passPage : int(out.pages.size()) - pageBase);
    // Before the second pass this is just the number of pages so far in the run, which is why
    // texts naming it are deferred.
    if (name == QLatin1String("TOTALPAGES")) return qlonglong(secondPass ? passTotal : int(out.pages.size()) - pageBase);
    if (name == QLatin1String("LINE")) return qlonglong(currentLine);
    if (name == QLatin1String("CELLW")) return mmOf(cellW);
    if (name == QLatin1String("CELLH")) return mmOf(cellH);
    return {};
  }
  QVariant aggregate(const AggregateRef& ref) override {
    const Accumulator* acc = c.byRef.value(&ref);
    if (!acc) return {};
    const Totals* a = acc;
    // In the layout, a total printed above its rows comes from the first walk. While that walk is
    // collecting, the running values are used.
    if (acc->early && !acc->collecting) {
      // A title's aggregate is never reset, so its cycle is still -1 and is read as 0, the one
      // entry it has.
      const std::size_t cycle = std::size_t(std::max(acc->cycle, 0));
      if (cycle < acc->finals.size()) a = &acc->finals[cycle];
    }
    switch (ref.function) {
      // Integers alone give an integer sum; one value of another kind makes the result an amount.
      case AggregateFunction::Sum: return a->integral ? QVariant(a->intSum) : QVariant::fromValue(a->sum);
      case AggregateFunction::Count: return a->count;
      case AggregateFunction::Min: return a->min;
      case AggregateFunction::Max: return a->max;
      case AggregateFunction::Avg:
        // Without values the average is empty, whereas the sum and the count are 0.
        if (a->count == 0) return {};
        return ReportValue::divide(a->integral ? QVariant(a->intSum) : QVariant::fromValue(a->sum), a->count);
    }
    return {};
  }

  // Evaluated on the dataset's current row, so it must run before the walk moves on.
  void accumulate(Accumulator& a) {
    const QVariant v = evalOrFail([&] { return a.ref->argumentValue(*this); }, QStringLiteral("agrégat"), QString());
    // The band placed last is the one these values belong to. Nothing is placed in the counting
    // walk, so nothing is noted there.
    if (a.pageBand && !counting && !placed.empty()) placed.back().fed.push_back({&a, v});
    add(a, v);
  }

  // Null values are left out by every function, Count included: 4, null, 6 gives a count of 2, a
  // sum of 10 and an average of 5.
  void add(Accumulator& a, const QVariant& v) {
    if (ReportValue::isNull(v)) return;
    ++a.count;
    if (a.ref->function == AggregateFunction::Count) return;
    if (a.ref->function == AggregateFunction::Min || a.ref->function == AggregateFunction::Max) {
      const QVariant& cur = a.ref->function == AggregateFunction::Min ? a.min : a.max;
      const auto cmp = ReportValue::compare(v, cur);
      // The first value is taken whatever the comparison says. Later, a value that cannot be
      // compared leaves the current one in place.
      const bool better = ReportValue::isNull(cur) || (cmp && (a.ref->function == AggregateFunction::Min ? *cmp < 0 : *cmp > 0));
      if (better) (a.ref->function == AggregateFunction::Min ? a.min : a.max) = v;
      return;
    }
    const int id = v.typeId();
    if (a.integral && (id == QMetaType::Int || id == QMetaType::LongLong)) a.intSum += v.toLongLong();
    else if (a.integral) {
      a.integral = false;
      // The switch happens once and brings the integers along: 2 and 3, then 1.50, gives 5 + 1.50
      // = 6.50. From then on integers are added as amounts too.
      a.sum = Money::fromInt(a.intSum) + ReportValue::toAmount(v);
    } else {
      a.sum += ReportValue::toAmount(v);
    }
  }

  // Adds the report, the object or band and the expression to an Error; other exceptions pass
  // through unchanged.
  template <class F> QVariant evalOrFail(F&& f, const QString& what, const QString& text) {
    try {
      return f();
    } catch (const Error& e) {
      throw Error(QStringLiteral("État %1, %2%3 : %4")
                      .arg(tplName, what, text.isEmpty() ? QString() : QStringLiteral(", expression « %1 »").arg(text), e.message()));
    }
  }
  QVariant eval(const Val& v, const QString& what) {
    // A constant comes back as its text; the caller converts it to the type it needs.
    if (!v.expr) return v.constant;
    return evalOrFail([&] { return v.expr->evaluate(*this); }, what, v.expr->text());
  }
  QVariant eval(const Expression& e, const QString& what) {
    return evalOrFail([&] { return e.evaluate(*this); }, what, e.text());
  }
  int intOf(const Val& v, const QString& what) {
    // Evaluated outside the second evalOrFail(), so a failing expression gets the report and
    // object prefix once and not twice.
    const QVariant value = eval(v, what);
    return int(evalOrFail([&] { return ReportValue::convertTo(int(ValueType::Int), value); }, what, v.expr ? v.expr->text() : QString()).toLongLong());
  }
  bool truth(const Val& v, const QString& what) { return ReportValue::truth(eval(v, what)); }
  int units(const Val& v, const QString& what) {
    // Evaluation and conversion share a single evalOrFail() for the same reason: one prefix per
    // message.
    return int(evalOrFail([&] { return QVariant(unitsOf(v.expr ? v.expr->evaluate(*this) : QVariant(v.constant))); }, what,
                          v.expr ? v.expr->text() : QString())
                   .toInt());
  }
  static QString objectName(const CObject& o) {
    // An unnamed object is designated in messages by its template line.
    return o.src->name.isEmpty() ? QStringLiteral("objet de la ligne %1").arg(o.src->where.line) : QStringLiteral("objet %1").arg(o.src->name);
  }
  static QString bandName(const Band& b) {
    return b.name.isEmpty() ? QStringLiteral("bande de la ligne %1").arg(b.where.line) : QStringLiteral("bande %1").arg(b.name);
  }

  // ---------------------------------------------------------------- set-up
  void setUp() {
    Compiler compiler(report.tpl_, c);
    compiler.run();
    // Has to follow run(), since feeders are looked up among the finished sections.
    compiler.finish();
    for (const VariableDecl& v : report.tpl_.variables)
      if (!v.defaultText.isEmpty()) defaults.insert(v.name.toUpper(), ReportValue::convertTo(int(v.type), v.defaultText));
    // Datasets: given by code or bound by name; the check lists every fault at once.
    QStringList problems;
    // Goes through the whole section tree and gathers the problems into one message instead of
    // stopping at the first.
    std::function<void(CSection&)> bind = [&](CSection& s) {
      if (!s.isGroup) {
        if (s.src->datasetSetByCode) {
          s.ds = s.src->codeDataSet;
          // A null dataset given by code means "leave this band out"; a dataset simply not bound
          // is reported as a problem instead.
          s.skip = s.ds == nullptr;
        } else {
          s.ds = report.boundDataset(s.datasetName);
        }
        // Leaves before the groups and details, so nothing is asked for bands under a hidden one.
        // A `visible` expression cannot be judged yet, so its dataset is still required.
        if (s.visible.constant == QLatin1String("false") || s.skip) return;
        if (!s.ds) {
          problems << QStringLiteral("jeu de données « %1 » non fourni (bande %2)").arg(s.datasetName, s.src->name);
        } else {
          // Opened when needed so that its fields can be looked up. The run does not close it
          // afterwards.
          if (!s.ds->Active()) s.ds->Open();
          for (const FieldDecl& f : report.tpl_.findDataset(s.datasetName)->fields)
            if (!s.ds->FindField(f.name)) problems << QStringLiteral("champ « %1 » absent du jeu de données « %2 »").arg(f.name, s.datasetName);
        }
      }
      if (s.group) bind(*s.group);
      for (auto& d : s.details) bind(*d);
    };
    for (auto& s : c.sections) bind(*s);
    if (!problems.isEmpty())
      throw Error(QStringLiteral("L'état %1 ne peut être préparé : %2").arg(tplName, problems.join(QStringLiteral(" ; "))));

    const PageSetup& p = report.tpl_.page;
    static const QHash<QString, QSize> papers = {{QStringLiteral("A3"), {29700, 42000}}, {QStringLiteral("A4"), {21000, 29700}},
                                                 {QStringLiteral("A5"), {14800, 21000}}, {QStringLiteral("Letter"), {21590, 27940}}};
    // An unknown paper name falls back to A4.
    QSize size = papers.value(p.paper, QSize(21000, 29700));
    // Width and height each replace the paper's own, so giving one of them keeps the other from
    // the paper.
    if (c.pageWidth.present) size.setWidth(units(c.pageWidth, QStringLiteral("page")));
    if (c.pageHeight.present) size.setHeight(units(c.pageHeight, QStringLiteral("page")));
    // Swaps a portrait size alone: A4 becomes 29700 by 21000, while a page declared wider than
    // tall is left as it is.
    if (p.orientation == QLatin1String("landscape") && size.width() < size.height()) size.transpose();
    pageW = size.width(), pageH = size.height();
    mL = units(c.marginLeft, QStringLiteral("page"));
    mT = units(c.marginTop, QStringLiteral("page"));
    mR = units(c.marginRight, QStringLiteral("page"));
    mB = units(c.marginBottom, QStringLiteral("page"));
    footerReserve = 0;
    // Counted at their template height, whether or not a footer is visible on a given page, so the
    // body ends at the same place on each page.
    for (auto& f : c.pageFooters) footerReserve += units(f->height, bandName(*f->src));
    // Stops the run before a page is started when margins and footers leave no body at all.
    if (pageH - mT - mB - footerReserve <= 0 || pageW - mL - mR <= 0)
      throw Error(QStringLiteral("L'état %1 : les marges ne laissent aucune place sur la page").arg(tplName));
  }

  // ---------------------------------------------------------------- band layout
  Laid layout(CBand& b, int instance = 0) {
    // Works in two steps: each object gives its items at their template places, then items below a
    // stretched text are pushed down and the band grows to match.
    Laid l;
    l.band = &b;
    // 0 asks for a new appearance number; a positive value is an appearance being laid out again
    // on another page.
    l.instance = instance > 0 ? instance : ++b.instances;
    l.height = units(b.height, bandName(*b.src));
    // The box as the template has it. What lies "below" is decided on these, not on boxes that
    // have already grown.
    struct Orig { int top, bottom, owner; };
    std::vector<Orig> origs;
    std::vector<int> growth;
    for (const CObject& o : b.objects) {
      const QString what = objectName(o);
      if (!truth(o.visible, what)) continue;
      const QRect r(units(o.x, what), units(o.y, what), units(o.w, what), units(o.h, what));
      const std::size_t first = l.items.size();
      // The loop variable must stay a reference into the vector for this subtraction to give the
      // index.
      const int objectIndex = int(&o - b.objects.data());
      int grow = 0;
      bool stretched = false;
      objectItems(o, r, l, grow, stretched, what);
      for (std::size_t i = first; i < l.items.size(); ++i) {
        // A stretched item already has its grown height, so the template height is taken from the
        // object's box.
        origs.push_back({l.items[i].rect.top(), l.items[i].rect.top() + (l.extras[i].stretched ? r.height() : l.items[i].rect.height()), objectIndex});
        growth.push_back(l.extras[i].stretched ? grow : 0);
      }
      // The frame and fill of a stretched text follow it.
      if (stretched && o.src->kind == ReportObject::Kind::Text)
        for (std::size_t i = first; i < l.items.size(); ++i)
          if (!l.extras[i].stretched) l.extras[i].follows = true;
      // A text needing 1000 in a box of 400 grows by 600: its fill and full frame get 600 taller,
      // a bottom side moves 600 down, left and right sides lengthen and a top side stays.
      if (grow > 0)
        for (std::size_t i = first; i < l.items.size(); ++i)
          if (!l.extras[i].stretched) {
            if (l.items[i].kind == PreparedItem::Kind::Rect) l.items[i].rect.setHeight(l.items[i].rect.height() + grow);
            else if (l.items[i].rect.top() > r.top()) l.items[i].rect.translate(0, grow);
            else if (l.items[i].rect.height() > 0) l.items[i].rect.setHeight(l.items[i].rect.height() + grow);
          }
    }
    // Stretched texts push down what lies below them.
    int extra = 0;
    // All shifts are worked out before anything moves, so the result does not depend on the order
    // of the items.
    std::vector<int> shift(l.items.size(), 0);
    // The largest growth among the objects above counts: two texts side by side growing by 300 and
    // 500 push the item under them down by 500.
    for (std::size_t i = 0; i < l.items.size(); ++i)
      for (std::size_t j = 0; j < l.items.size(); ++j)
        if (growth[j] > 0 && origs[j].owner != origs[i].owner && origs[j].bottom <= origs[i].top) shift[i] = std::max(shift[i], growth[j]);
    for (std::size_t i = 0; i < l.items.size(); ++i) {
      l.items[i].rect.translate(0, shift[i]);
      // An item pushed down by 500 that itself grows by 200 asks for a band 700 taller; the
      // largest such need wins.
      extra = std::max(extra, shift[i] + growth[i]);
    }
    l.height += extra;
    return l;
  }

  QFont fontOf(const CObject& o, const QString& what) {
    QFont font(o.fontFamily);
    const QVariant size = eval(o.fontSize, what);
    const Money pt = ReportValue::toAmount(size);
    // A size of zero or less becomes 9 points, as a font needs a positive size.
    font.setPointSizeF(pt.toDouble() > 0 ? pt.toDouble() : 9.0);
    font.setBold(o.bold);
    font.setItalic(o.italic);
    font.setUnderline(o.underline);
    // Hinting and kerning both change character widths. They are turned off on the font that
    // breaks the lines, so widths follow from the font's own advances.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
  }

  QColor colorOf(const Val& v, const QString& what) {
    // Evaluated before the guarded parse, so that an error is not prefixed twice.
    const QVariant value = eval(v, what);
    return evalOrFail([&] { return QVariant(parseColor(ReportValue::toDisplayText(value))); }, what, v.expr ? v.expr->text() : QString())
        .value<QColor>();
  }

  PreparedItem base(const CObject& o, const QRect& r) {
    PreparedItem it;
    it.rect = r;
    it.object = o.src->name;
    return it;
  }

  // The constant was read once by the compile step; an expression is evaluated for each
  // appearance.
  bool flag(const Val& v, bool constant, const QString& what) { return v.expr ? truth(v, what) : constant; }

  // Adds the object's items in painting order, such as fill, then text, then frame. Only a
  // stretched text sets `stretched`, and `grow` when it needs more than its box.
  void objectItems(const CObject& o, const QRect& r, Laid& l, int& grow, bool& stretched, const QString& what) {
    const QColor color = colorOf(o.color, what);
    switch (o.src->kind) {
      case ReportObject::Kind::Text: {
        const QFont font = fontOf(o, what);
        const QColor fill = colorOf(o.fill, what);
        if (fill.isValid()) {
          PreparedItem f = base(o, r);
          f.kind = PreparedItem::Kind::Rect;
          f.fill = fill;
          // An invalid colour with a valid fill paints the surface without an outline.
          f.color = QColor();
          l.add(f);
        }
        DeferredText def;
        QString text;
        for (const TextTemplate::Piece& p : o.text.pieces) {
          if (!p.expression) {
            def.parts.push_back(p.literal);
            text += p.literal;
          } else if (p.expression->namesTotalPages()) {
            // The empty entry holds the place of a piece evaluated in the second pass; until then
            // the text is laid out without it.
            def.parts.push_back(QString());
          } else {
            const QString s = ReportValue::toDisplayText(eval(*p.expression, what), o.format);
            def.parts.push_back(s);
            text += s;
          }
        }
        PreparedItem t = base(o, r);
        t.kind = PreparedItem::Kind::Text;
        t.fontFamily = font.family();
        // Stored in tenths of a point: 10.5 points is 105.
        t.fontSize = qRound(font.pointSizeF() * 10);
        t.bold = o.bold, t.italic = o.italic, t.underline = o.underline;
        t.color = color;
        t.alignment = o.align;
        const QFontMetricsF fm(font, &measureDevice());
        // Rounded to a whole unit so that heights and cuts are exact multiples of the line height.
        t.lineHeight = qRound(fm.lineSpacing());
        const bool wrap = flag(o.wrapVal, o.wrap, what);
        t.lines = breakLines(text, font, r.width() - 2 * kPadding, wrap);
        Extra extra;
        // A text waiting for the page total does not stretch, because its final lines are not
        // known when the height of the band is fixed.
        if (o.text.namesTotalPages()) {
          def.obj = &o;
          def.font = font;
          def.wrap = wrap;
          // Taken before the push, so it is the index the text is about to get.
          extra.deferred = int(l.deferred.size());
          l.deferred.push_back(def);
        } else if (flag(o.stretchVal, o.stretch, what)) {
          stretched = true;
          // Five lines of 400 need 2000: a box of 1200 grows by 800. A text needing less than its
          // box leaves the box as it is.
          const int natural = int(t.lines.size()) * t.lineHeight;
          if (natural > r.height()) {
            grow = natural - r.height();
            t.rect.setHeight(natural);
          }
          // Set even without growth: it is also what allows split() to cut the text between lines.
          extra.stretched = true;
        }
        l.add(t, extra);
        frameItems(o, r, color, l);
        break;
      }
      case ReportObject::Kind::Line: {
        PreparedItem it = base(o, r);
        it.kind = PreparedItem::Kind::Line;
        it.color = color;
        // Without a `width` attribute the pen is 20, that is 0.2 mm.
        it.penWidth = o.src->attrs.contains(QStringLiteral("width")) ? unitsOf(o.src->attr(QStringLiteral("width"))) : 20;
        l.add(it);
        break;
      }
      case ReportObject::Kind::Rect: {
        PreparedItem it = base(o, r);
        it.kind = PreparedItem::Kind::Rect;
        it.fill = colorOf(o.fill, what);
        it.color = color;
        it.penWidth = o.src->attr(QStringLiteral("frame"), QStringLiteral("all")) == QLatin1String("none")
                          ? 0
                          : (o.src->attrs.contains(QStringLiteral("width")) ? unitsOf(o.src->attr(QStringLiteral("width"))) : 20);
        l.add(it);
        break;
      }
      case ReportObject::Kind::CheckBox: {
        // Lowered into a framed square and, when checked, its two diagonals.
        const int side = std::min(r.width(), r.height());
        // The square takes the smaller side of the box at its top left: 1000 by 600 gives a square
        // of 600.
        const QRect box(r.x(), r.y(), side, side);
        PreparedItem frame = base(o, box);
        frame.kind = PreparedItem::Kind::Rect;
        frame.color = color;
        frame.penWidth = 20;
        const bool checked = truth(o.checked, what);
        // Its cell in the CSV export.
        frame.cell = true;
        frame.cellText = checked ? QStringLiteral("1") : QStringLiteral("0");
        l.add(frame);
        if (checked) {
          // Inset by a fifth on each side: in a square of 500 the diagonals span the inner 300.
          PreparedItem a = base(o, box.adjusted(side / 5, side / 5, -side / 5, -side / 5));
          a.kind = PreparedItem::Kind::Line;
          a.color = color;
          a.penWidth = 30;
          l.add(a);
          PreparedItem b2 = a;
          // The corners are given from bottom left to top right, so the height is negative.
          // Normalising this rectangle would turn it into the first diagonal again.
          b2.rect = QRect(QPoint(a.rect.left(), a.rect.bottom()), QPoint(a.rect.right(), a.rect.top()));
          l.add(b2);
        }
        break;
      }
      case ReportObject::Kind::Image: {
        QImage image;
        QByteArray encoded;
        if (o.image) {
          const QVariant v = eval(*o.image, what);
          // Bytes from a field are kept beside the decoded picture so that imageId() can store
          // them as they are.
          if (v.typeId() == QMetaType::QImage) image = v.value<QImage>();
          else if (!ReportValue::isNull(v)) encoded = FieldValue::toBytes(v), image = QImage::fromData(encoded);
        } else if (o.src->hasPicture) {
          image = o.src->picture;
        } else if (!o.src->attr(QStringLiteral("file")).isEmpty()) {
          // A relative file name starts from the template's folder. A file that cannot be opened
          // leaves the picture null and ends in the empty cell below.
          QFile file(QFileInfo(report.tpl_.fileName).absoluteDir().filePath(o.src->attr(QStringLiteral("file"))));
          if (file.open(QIODevice::ReadOnly)) encoded = file.readAll(), image = QImage::fromData(encoded);
        }
        if (image.isNull()) {
          // Nothing drawn, but the picture keeps its (empty) cell in the CSV export.
          PreparedItem none = base(o, r);
          none.kind = PreparedItem::Kind::Rect;
          none.color = QColor();
          none.penWidth = 0;
          none.cell = true;
          l.add(none);
          break;
        }
        QRect target = r;
        // The natural size counts 96 pixels to the inch: a picture 96 pixels wide is 2540 units,
        // or 25.4 mm.
        const int natW = int(std::int64_t(image.width()) * 2540 / 96), natH = int(std::int64_t(image.height()) * 2540 / 96);
        // Not stretched means the natural size, with each side limited to the box.
        if (!flag(o.stretchVal, o.imageStretch, what)) target.setSize(QSize(std::min(natW, r.width()), std::min(natH, r.height())));
        else if (flag(o.keepAspectVal, o.keepAspect, what)) {
          // The largest size of the same proportions that fits: 400 by 200 pixels in a box of 3000
          // by 3000 gives 3000 by 1500.
          const QSize fitted = QSize(image.width(), image.height()).scaled(r.size(), Qt::KeepAspectRatio);
          target.setSize(fitted);
        }
        if (o.center) target.moveCenter(r.center());
        PreparedItem it = base(o, target);
        it.kind = PreparedItem::Kind::Image;
        it.imageId = imageId(image, encoded);
        it.cell = true;
        l.add(it);
        break;
      }
      case ReportObject::Kind::Barcode: barcodeItems(o, r, color, l, what); break;
    }
  }

  // Lowered into one rectangle per bar and the human-readable texts, so
  // that every output and the archive show the symbol encoded here.
  void barcodeItems(const CObject& o, const QRect& r, const QColor& color, Laid& l, const QString& what) {
    const QString type = o.src->attr(QStringLiteral("type"));
    const QString data = ReportValue::toDisplayText(eval(o.data, what));
    // Throws whenever it is called, so `symbol` is filled and the sizes are usable on the lines
    // after each check.
    auto refuse = [&](const QString& reason) {
      throw Error(QStringLiteral("L'état %1, %2 : le code-barres %3 « %4 » est refusé : %5").arg(tplName, what, type, data, reason));
    };
    BarcodeSymbol symbol;
    try {
      symbol = Barcode::encode(type, data);
    } catch (const Error& e) {
      refuse(e.message());
    }
    const bool showText = o.src->attr(QStringLiteral("text"), QStringLiteral("true")) == QLatin1String("true") && !symbol.texts.empty();
    const QFont font = fontOf(o, what);
    const QFontMetricsF fm(font, &measureDevice());
    // The caption's line is taken from the bottom of the box, and the bars get the rest.
    const int textHeight = showText ? qRound(fm.lineSpacing()) : 0;
    // Units are 1/100 mm: the integer division rounds the module down to one.
    const int module = symbol.modules > 0 ? r.width() / symbol.modules : 0;
    const int barHeight = r.height() - textHeight;
    if (module < 1) refuse(QStringLiteral("l'objet est trop étroit pour ses %1 modules").arg(symbol.modules));
    if (barHeight <= 0) refuse(QStringLiteral("l'objet est trop bas pour les barres et leur texte"));
    // The rounding remainder is shared between both sides: 95 modules in 3750 give a module of 39,
    // 3705 in all, and the symbol starts 22 units in.
    const int left = r.left() + (r.width() - module * symbol.modules) / 2;
    for (const BarcodeSymbol::Bar& bar : symbol.bars) {
      PreparedItem it = base(o, QRect(left + bar.x * module, r.top(), bar.width * module, barHeight));
      it.kind = PreparedItem::Kind::Rect;
      it.fill = color;
      it.color = QColor();
      l.add(it);
    }
    if (!showText) return;
    for (const BarcodeSymbol::Text& text : symbol.texts) {
      // Rounded up, with the padding added back, so the box has room for the whole caption.
      const int width = qCeil(fm.horizontalAdvance(text.text)) + 2 * kPadding;
      const int anchor = left + qRound(text.x * module);
      // The box is moved by the padding so that the characters themselves meet the anchor. For
      // anchor 2000 and width 600 it starts at 1950 when aligned left, 1450 when aligned right and
      // 1700 when centred.
      const int x = text.anchor == Qt::AlignLeft ? anchor - kPadding : text.anchor == Qt::AlignRight ? anchor - width + kPadding : anchor - width / 2;
      PreparedItem t = base(o, QRect(x, r.top() + barHeight, width, textHeight));
      t.kind = PreparedItem::Kind::Text;
      t.fontFamily = font.family();
      t.fontSize = qRound(font.pointSizeF() * 10);
      t.bold = o.bold, t.italic = o.italic, t.underline = o.underline;
      t.color = color;
      t.alignment = text.anchor | Qt::AlignTop;
      t.lineHeight = textHeight;
      t.lines = QStringList{text.text};
      l.add(t);
    }
  }

  void frameItems(const CObject& o, const QRect& r, const QColor& color, Laid& l) {
    if (o.frameSides.isEmpty()) return;
    // The frame is the last items of the text: it follows the stretched height in layout().
    if (o.frameSides.size() == 4) {
      // A full frame is one rectangle, so it grows and splits as a single item.
      PreparedItem f = base(o, r);
      f.kind = PreparedItem::Kind::Rect;
      f.color = color;
      f.penWidth = 20;
      l.add(f);
      return;
    }
    for (const QString& side : o.frameSides) {
      PreparedItem line = base(o, r);
      line.kind = PreparedItem::Kind::Line;
      line.color = color;
      line.penWidth = 20;
      // Each side is a line of zero width or height on the box's edge. layout() reads their top
      // and height to tell which ones to move and which to lengthen.
      if (side == QLatin1String("left")) line.rect = QRect(r.topLeft(), QSize(0, r.height()));
      else if (side == QLatin1String("right")) line.rect = QRect(QPoint(r.x() + r.width(), r.y()), QSize(0, r.height()));
      else if (side == QLatin1String("top")) line.rect = QRect(r.topLeft(), QSize(r.width(), 0));
      else line.rect = QRect(QPoint(r.x(), r.y() + r.height()), QSize(r.width(), 0));
      l.add(line);
    }
  }

  // JPEG and PNG pictures keep the bytes they were read from: the prepared
  // format stores them as they are (a photo is not made into a larger PNG).
  static bool keptAsRead(const QByteArray& bytes) {
    // Recognised by the leading signature bytes, whatever name or field they came from.
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff");
  }

  int imageId(const QImage& image, const QByteArray& encoded) {
    // One common format makes the same picture hash alike whatever its source format. At 32 bits
    // per pixel the rows have no padding bytes that could differ.
    const QImage normal = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(normal.constBits()), normal.sizeInBytes()));
    // The dimensions are part of the key: pictures of 2 by 8 and 4 by 4 pixels in a single colour
    // have the same bytes.
    hash.addData(QByteArray::number(normal.width()) + 'x' + QByteArray::number(normal.height()));
    const QByteArray key = hash.result();
    const auto it = imageIds.constFind(key);
    // For a picture met again, the bytes stored the first time are kept.
    if (it != imageIds.constEnd()) return *it;
    out.images.push_back(normal);
    // Added in step with `images`, as both are read with the same id. An empty entry means there
    // are no original bytes to store.
    out.imageData.push_back(keptAsRead(encoded) ? encoded : QByteArray());
    imageIds.insert(key, int(out.images.size()) - 1);
    return int(out.images.size()) - 1;
  }

  // Cuts a band taller than the room left between the lines of its stretched
  // texts; nothing else splits. False when nothing can be cut there.
  bool split(Laid& l, int room, Laid& rest) {
    // The cut falls between two lines of every stretched text it crosses.
    int cutAt = room;
    // With room 1100, a text starting at 100 and lines of 300, three lines fit and the cut moves
    // up to 100 + 900 = 1000. When several texts are crossed, the highest cut wins.
    for (std::size_t i = 0; i < l.items.size(); ++i) {
      const PreparedItem& it = l.items[i];
      if (l.extras[i].stretched && it.lineHeight > 0 && it.rect.top() < room && it.rect.top() + it.rect.height() > room)
        cutAt = std::min(cutAt, it.rect.top() + (room - it.rect.top()) / it.lineHeight * it.lineHeight);
    }
    room = cutAt;
    // No whole line fits, so the band is not cut.
    if (room <= 0) return false;
    rest = Laid();
    rest.band = l.band;
    rest.instance = l.instance;
    Laid keep;
    keep.band = l.band;
    keep.instance = l.instance;
    // Both parts keep the full list, because the extras refer to it by index; emitLaid() takes
    // just the entries its own items point to.
    keep.deferred = l.deferred;
    rest.deferred = l.deferred;
    bool cut = false;
    for (std::size_t i = 0; i < l.items.size(); ++i) {
      PreparedItem& it = l.items[i];
      const Extra& ex = l.extras[i];
      // What starts at or below the cut moves whole to the remainder, measured from its new top.
      if (it.rect.top() >= room) {
        it.rect.translate(0, -room);
        rest.add(it, ex);
        cut = true;
      } else if (ex.stretched && it.rect.top() + it.rect.height() > room && it.lineHeight > 0) {
        // Counted again for each text, as a cut set by another text can fall inside one of its
        // lines; that line then goes to the remainder.
        const int k = (room - it.rect.top()) / it.lineHeight;
        PreparedItem tail = it;
        tail.lines = it.lines.mid(k);
        tail.rect = QRect(it.rect.x(), 0, it.rect.width(), int(tail.lines.size()) * it.lineHeight);
        rest.add(tail, ex);
        // With no line above the cut, no empty text is left behind on this page.
        if (k > 0) {
          it.lines = it.lines.mid(0, k);
          it.rect.setHeight(k * it.lineHeight);
          keep.add(it, ex);
        }
        cut = true;
      } else if (ex.follows && it.rect.top() + it.rect.height() > room) {
        // A fill or frame is cut at the same height as its text: 1000 tall and cut at 600, it
        // gives 600 here and 400 on the next page.
        PreparedItem tail = it;
        tail.rect = QRect(it.rect.x(), 0, it.rect.width(), it.rect.top() + it.rect.height() - room);
        rest.add(tail, ex);
        it.rect.setHeight(room - it.rect.top());
        keep.add(it, ex);
      } else {
        // Anything else starting above the cut stays whole on this page, even if it reaches below
        // the cut.
        keep.add(it, ex);
      }
    }
    if (!cut) return false;
    keep.height = room;
    // A band of 2500 cut at 1000 leaves a remainder of 1500.
    rest.height = std::max(0, l.height - room);
    l = std::move(keep);
    return true;
  }

  void emitLaid(Laid& l, int dx, int dy) {
    // Items go to the last page of the report, so any page break must be done before this call.
    PreparedPage& page = out.pages.back();
    for (std::size_t i = 0; i < l.items.size(); ++i) {
      PreparedItem it = l.items[i];
      it.rect.translate(dx, dy);
      it.band = l.band->src->name;
      it.bandId = l.band->id;
      it.bandKind = l.band->kind;
      it.bandInstance = l.instance;
      page.items.push_back(it);
      // Only now are the page and the item's index known. The index is read after the push and so
      // designates the copy on the page.
      if (l.extras[i].deferred >= 0) {
        DeferredText d = l.deferred[std::size_t(l.extras[i].deferred)];
        d.page = int(out.pages.size());
        d.item = page.items.size() - 1;
        deferred.push_back(d);
      }
    }
  }

  // ---------------------------------------------------------------- pages
  void startPage() {
    PreparedPage page;
    page.width = pageW;
    page.height = pageH;
    // Added before the headers are laid out, so that PAGE in them already counts this page.
    out.pages.push_back(page);
    // Pages of one run share the same value, which fillTotalPages() uses to count them.
    runOfPage.push_back(pageBase);
    y = mT;
    content = false;
    cellIndex = 0;
    placed.clear();
    // Page totals restart here, after finishPage() has printed them on the page before; carried
    // totals are left alone.
    for (Accumulator* a : c.pageAccumulators) a->reset();
    const int pageNo = int(out.pages.size());
    for (auto& h : c.pageHeaders) {
      // Tests the first page of the document, not the first page of a run.
      if (!h->firstPage && pageNo == 1) continue;
      if (!truth(h->visible, bandName(*h->src))) continue;
      Laid l = layout(*h);
      emitLaid(l, mL, y);
      y += l.height;
    }
    // Set below the page headers and above the repeated ones; label cells are placed from this
    // line.
    bodyTop = y;
    bodyBottom = pageH - mB - footerReserve;
    // Repeated headers are not recorded in `placed`, so a later break does not carry them, and
    // `content` stays false under them.
    for (const CBand* b : repeatStack) {
      Laid l = layout(const_cast<CBand&>(*b));
      emitLaid(l, mL, y);
      y += l.height;
    }
  }

  // Page footers take their height above the bottom margin; one whose
  // stretched texts need more grows into the margin, never past the paper.
  void finishPage(bool last) {
    int fy = pageH - mB - footerReserve;
    for (auto& f : c.pageFooters) {
      const int h = units(f->height, bandName(*f->src));
      if ((f->lastPage || !last) && truth(f->visible, bandName(*f->src))) {
        Laid l = layout(*f);
        if (fy + l.height > pageH)
          throw Error(QStringLiteral("État %1, %2 : le pied de page dépasse le bas de la feuille de %3 mm ; "
                                     "agrandissez sa hauteur (« height ») ou raccourcissez son texte")
                          .arg(tplName, bandName(*f->src), QLocale().toString((fy + l.height - pageH) / 100.0, 'f', 2)));
        emitLaid(l, mL, fy);
        // A footer that has grown pushes the ones after it down; one shorter than its reserve
        // still uses all of it.
        fy += std::max(h, l.height);
      } else {
        // A hidden footer keeps its space, so the others stay in place from page to page.
        fy += h;
      }
    }
  }

  // restartNumbering: the new page is page 1 of a new run (a group with resetPage).
  void newPage(bool restartNumbering = false) {
    // The order matters: the old footer still prints with the old run's numbers, and the new run
    // must be set before startPage() records it.
    finishPage(false);
    if (restartNumbering) pageBase = int(out.pages.size());
    startPage();
  }

  // A page break before `next`: the bands at the foot of the page that must
  // stay with it (headers kept with their first row, rows kept with their
  // footer, a section kept together) go to the new page with it, unless
  // they are all the page holds.
  void breakBefore(const CBand& next) {
    // `from` is the first placed band to carry over; the size of `placed` means none.
    std::size_t from = placed.size();
    if (!placed.empty() && (placed.back().keepWithNext || next.keepWithPrevious)) from = placed.size() - 1;
    const int oldPage = int(out.pages.size());
    // A section kept together that started on this page pulls the cut back to its first band.
    for (const Together& t : together)
      if (t.page == oldPage) from = std::min(from, t.placedIndex);
    // What the first band carried is kept with comes too.
    while (from > 0 && from < placed.size() && (placed[from - 1].keepWithNext || placed[from].keepWithPrevious)) --from;
    // Carrying everything would leave an empty page and meet the same lack of room on the next
    // one, so nothing is carried then.
    if (from == 0) from = placed.size();
    // Sections under way keep the old page's number in `together` here, and so no longer hold
    // later breaks back.
    if (from == placed.size()) {
      newPage();
      return;
    }
    PreparedPage& page = out.pages.back();
    const std::size_t cut = placed[from].firstItem;
    const int oldY = y;
    std::vector<Placed> carried(placed.begin() + std::ptrdiff_t(from), placed.end());
    // Taken out before newPage(), which adds the footer's items to this page and then a page to
    // the vector, after which `page` may no longer be valid.
    std::vector<PreparedItem> items(std::make_move_iterator(page.items.begin() + std::ptrdiff_t(cut)), std::make_move_iterator(page.items.end()));
    page.items.erase(page.items.begin() + std::ptrdiff_t(cut), page.items.end());
    // Deferred texts (TOTALPAGES) among the carried items, by their place in `items`.
    std::vector<std::pair<std::size_t, DeferredText>> carriedDeferred;
    // Entries pointing to carried items are taken out with an index relative to the cut, since
    // both page and index are about to change.
    for (std::size_t i = 0; i < deferred.size();) {
      if (deferred[i].page == oldPage && deferred[i].item >= cut) {
        carriedDeferred.push_back({deferred[i].item - cut, deferred[i]});
        deferred.erase(deferred.begin() + std::ptrdiff_t(i));
      } else {
        ++i;
      }
    }
    placed.resize(from);
    y = carried.front().top;
    // The old page's footer and the totals carried from it count only the
    // rows it keeps; the carried rows count on the new page.
    restoreTotals(carried.front().before);
    newPage();
    PreparedPage& target = out.pages.back();
    for (std::size_t k = 0; k < carried.size(); ++k) {
      // A band's items and height come from where the next one starts; the last band ends at the
      // old page position. Tops of 5000 and 5800 give a height of 800.
      const std::size_t first = carried[k].firstItem - cut;
      const std::size_t end = k + 1 < carried.size() ? carried[k + 1].firstItem - cut : items.size();
      const int height = (k + 1 < carried.size() ? carried[k + 1].top : oldY) - carried[k].top;
      Placed p = carried[k];
      // Taken afresh on the new page and before the band's own values are added back, in case the
      // band is carried once more.
      p.before = pageBandTotals();
      for (const auto& [a, v] : p.fed) add(*a, v);
      // A repeated header is on the new page already.
      if (std::find(repeatStack.begin(), repeatStack.end(), carried[k].band) != repeatStack.end()) continue;
      const int dy = y - carried[k].top;
      // From here the record describes the new page; keeping the old index would make a second
      // break cut at the wrong item.
      p.firstItem = target.items.size();
      p.top = y;
      for (std::size_t i = first; i < end; ++i) {
        PreparedItem it = items[i];
        it.rect.translate(0, dy);
        target.items.push_back(it);
        for (const auto& [at, d] : carriedDeferred)
          if (at == i) {
            DeferredText moved = d;
            moved.page = int(out.pages.size());
            moved.item = target.items.size() - 1;
            deferred.push_back(moved);
          }
      }
      placed.push_back(p);
      y += height;
      content = true;
    }
    // Index 0 marks the section as starting with the page. A further break then finds it filling
    // the page and carries nothing, which ends the carrying.
    for (Together& t : together)
      if (t.page == oldPage) t.page = int(out.pages.size()), t.placedIndex = 0;
  }

  // Copies the values in the order of pageBandAccumulators, which is fixed once the template is
  // compiled; restoreTotals() relies on that order.
  std::vector<Totals> pageBandTotals() const {
    std::vector<Totals> t;
    t.reserve(c.pageBandAccumulators.size());
    for (const Accumulator* a : c.pageBandAccumulators) t.push_back(*a);
    return t;
  }
  void restoreTotals(const std::vector<Totals>& t) {
    for (std::size_t i = 0; i < t.size() && i < c.pageBandAccumulators.size(); ++i)
      static_cast<Totals&>(*c.pageBandAccumulators[i]) = t[i];
  }

  // Call it before the band's items are added and before `y` moves, since it notes both as the
  // band's start.
  void record(const CBand& b) {
    Placed p;
    p.before = pageBandTotals();
    p.band = &b;
    p.firstItem = out.pages.back().items.size();
    p.top = y;
    p.keepWithNext = b.keepWithNext;
    p.keepWithPrevious = b.keepWithPrevious;
    placed.push_back(p);
  }

  void place(CBand& b) {
    // The counting walk lays nothing out: rows are still fed, but there is no page to place a band
    // on.
    if (counting) return;
    if (!truth(b.visible, bandName(*b.src))) return;
    Laid l = layout(b);
    // On a page without content a break would gain nothing, so the band goes on to the splitting
    // below.
    if (y + l.height > bodyBottom && content) {
      breakBefore(b);
      // Laid out again on its page: PAGE, and what reads it, are the new page's.
      if (!truth(b.visible, bandName(*b.src))) return;
      // Keeps the appearance number, so the first attempt that was dropped does not leave a gap.
      const int instance = l.instance;
      l = layout(b, instance);
      // What came with it leaves too little room (a group longer than a page).
      if (y + l.height > bodyBottom && content) {
        newPage();
        l = layout(b, instance);
      }
    }
    Laid rest;
    // Each turn fills the page with what fits and goes on with the remainder. A band that cannot
    // be cut leaves the loop and is placed whole, even past the end of the body.
    while (l.height > bodyBottom - y && split(l, bodyBottom - y, rest)) {
      record(b);
      emitLaid(l, mL, y);
      newPage();
      l = std::move(rest);
    }
    record(b);
    emitLaid(l, mL, y);
    y += l.height;
    content = true;
  }

  // ---------------------------------------------------------------- labels
  int cellIndex = 0;
  // The starting cell applies once per run, so a label section walked again continues where the
  // last one stopped.
  bool labelStarted = false;

  // Cells have a fixed size, so nothing is measured, split or recorded for carrying. Headers and
  // footers take a whole line of cells.
  void placeLabel(CSection& s, CBand& b, bool wholeLine) {
    if (counting) return;
    if (!truth(b.visible, bandName(*b.src))) return;
    const int total = s.columns * s.lines;
    // Moves on to the start of a line: with 3 columns, cell 4 becomes cell 6.
    if (wholeLine && cellIndex % s.columns != 0) cellIndex += s.columns - cellIndex % s.columns;
    // startPage() puts cellIndex back to 0, so later sheets are filled from their first cell.
    if (cellIndex >= total) newPage();
    const int col = s.down && !wholeLine ? cellIndex / s.lines : cellIndex % s.columns;
    const int line = s.down && !wholeLine ? cellIndex % s.lines : cellIndex / s.columns;
    Laid l = layout(b);
    emitLaid(l, mL + col * cellW, bodyTop + line * cellH);
    cellIndex += wholeLine ? s.columns : 1;
    content = true;
    // Kept under the lowest line used, so an ordinary band placed after the labels starts below
    // them.
    y = std::max(y, bodyTop + (line + 1) * cellH);
  }

  // ---------------------------------------------------------------- data
  void placeIn(CSection& data, CBand& b, bool wholeLine = false) {
    if (data.columns > 0) placeLabel(data, b, wholeLine);
    else place(b);
  }

  // Outermost first, the order in which headers open; footers close in the reverse order.
  std::vector<CSection*> groupsOf(CSection& s) {
    std::vector<CSection*> groups;
    for (CSection* g = s.group.get(); g; g = g->group.get()) groups.push_back(g);
    return groups;
  }

  CSection& innermost(CSection& s) {
    CSection* cur = &s;
    while (cur->group) cur = cur->group.get();
    return *cur;
  }

  void closeGroup(CSection& data, CSection& g) {
    // The footer goes first: if it causes a page break, the group's header must still be there to
    // be repeated.
    if (g.footer) placeIn(data, *g.footer, true);
    if (g.header && g.header->repeat) std::erase(repeatStack, g.header.get());
    leaveTogether(g);
  }

  // A section kept together starts: a page break inside it carries what
  // it printed on the page to the next page.
  void enterTogether(CSection& s) {
    if (!s.keepTogether || counting) return;
    // Called before the section's header is placed, so the header is carried along with the rest.
    together.push_back({int(out.pages.size()), placed.size(), &s});
  }
  void leaveTogether(CSection& s) {
    std::erase_if(together, [&](const Together& t) { return t.section == &s; });
  }

  // Prints one data section over its dataset, calling itself for details on each row. The counting
  // walk takes the same path and has to reset the aggregates in the same order, or the cycles of
  // the two would not match.
  void walk(CSection& s) {
    if (s.skip || !s.ds) return;
    if (!truth(s.visible, bandName(*s.src))) return;
    DataSet& ds = *s.ds;
    // A detail section is walked once per master row, so its totals start again, and their cycle
    // advances, for each one.
    for (Accumulator* a : s.resets) a->reset();
    // A scope guard, so that the controls are enabled again even when an expression throws.
    struct Controls {
      DataSet& ds;
      explicit Controls(DataSet& d) : ds(d) { ds.DisableControls(); }
      ~Controls() { ds.EnableControls(); }
    } controls(ds);
    // Also undone on an exception. The dataset walked before under this name is put back, so an
    // inner walk gives it back to the outer one.
    struct Frozen {
      QHash<const DataSet*, int>& frozen;
      const DataSet* ds;
      QHash<QString, DataSet*>& walking;
      QString name;
      DataSet* previous;
      ~Frozen() {
        frozen.remove(ds);
        if (previous) walking.insert(name, previous);
        else walking.remove(name);
      }
    } unfreeze{frozen, &ds, walking, s.datasetName.toUpper(), walking.value(s.datasetName.toUpper(), nullptr)};
    walking.insert(s.datasetName.toUpper(), &ds);
    // Saved because a detail walk changes them while the row of the outer section is still being
    // printed.
    const int savedLine = currentLine;
    const int savedCellW = cellW, savedCellH = cellH;
    s.columns = intOf(s.columnsVal, bandName(*s.src));
    s.lines = intOf(s.linesVal, bandName(*s.src));
    s.start = std::max(1, intOf(s.startVal, bandName(*s.src)));
    if (s.columns > 0 && s.lines <= 0) throw Error(QStringLiteral("État %1, %2 : nombre de lignes d'étiquettes incorrect").arg(tplName, bandName(*s.src)));
    if (s.columns > 0) {
      // Whole units: a body 19000 wide in 3 columns gives cells of 6333.
      cellW = (pageW - mL - mR) / s.columns;
      cellH = (bodyBottom - bodyTop) / s.lines;
      // `start` counts from 1 and the cells from 0: a start of 4 leaves the first three labels of
      // the sheet unused.
      if (!labelStarted) cellIndex = s.start - 1;
      labelStarted = true;
    }
    std::vector<CSection*> groups;
    // A hidden group is dropped from the list: it has no header, footer or key.
    for (CSection* g : groupsOf(s))
      if (truth(g->visible, bandName(*g->src))) groups.push_back(g);
    // Taken from the whole chain, so the rows print even when the group that holds them is hidden.
    CSection& inner = innermost(s);
    bool started = false;
    int lastRow = -1;
    std::size_t openCount = 0;
    int groupsOpened = 0;
    s.line = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      // A filtered row has no effect at all: it is not numbered or counted, and it neither opens
      // nor closes a group.
      if (s.filter && !ReportValue::truth(eval(*s.filter, bandName(*s.src)))) continue;
      // Waits for the first row that passes the filter, so a section without such rows prints
      // neither header nor footer.
      if (!started) {
        started = true;
        enterTogether(s);
        if (s.header) {
          placeIn(s, *s.header, true);
          // Put on the stack after it is placed: if placing it breaks the page, startPage() does
          // not print it a second time.
          if (s.header->repeat && !counting) repeatStack.push_back(s.header.get());
        }
      }
      std::vector<QVariant> keys;
      for (CSection* g : groups) keys.push_back(eval(*g->by, bandName(*g->src)));
      // Will be the outermost group whose key changed. With groups on country and city, a new city
      // gives 1 and closes the city alone; a new country gives 0 and closes both.
      std::size_t level = openCount;
      for (std::size_t i = 0; i < openCount; ++i) {
        const QVariant& prev = groups[i]->key;
        // Two nulls belong to the same group; keys that cannot be compared count as different.
        const bool same = (ReportValue::isNull(prev) && ReportValue::isNull(keys[i])) ||
                          (ReportValue::compare(prev, keys[i]).value_or(1) == 0);
        if (!same) {
          level = i;
          break;
        }
      }
      if (level < openCount) {
        // The dataset already stands on the row that closed the group, so footers are made to read
        // the last row of the group itself.
        frozen.insert(&ds, lastRow);
        // From the innermost group out to `level`, so that inner footers print before outer ones.
        for (std::size_t i = openCount; i-- > level;) closeGroup(s, *groups[i]);
        // Removed before the new headers open, as they must read the new row.
        frozen.remove(&ds);
        openCount = level;
      }
      for (std::size_t i = openCount; i < groups.size(); ++i) {
        CSection& g = *groups[i];
        g.key = keys[i];
        // Ahead of the header, so a total printed in it refers to the cycle that is starting.
        for (Accumulator* a : g.resets) a->reset();
        // The first group opened does not force a page. `content` stays false in the counting
        // walk, so no page is made there; `resetPage` takes effect only through this break.
        if (groupsOpened > 0 && truth(g.newPage, bandName(*g.src)) && content) newPage(g.resetPage);
        ++groupsOpened;
        enterTogether(g);
        if (g.header) {
          placeIn(s, *g.header, true);
          if (g.header->repeat && !counting) repeatStack.push_back(g.header.get());
        }
      }
      openCount = groups.size();
      currentLine = ++s.line;
      if (inner.row) placeIn(s, *inner.row);
      // After the row is placed: if placing it broke the page, the old page's footer has printed
      // without it and its values count on the new page.
      for (Accumulator* a : s.feeds) accumulate(*a);
      for (auto& d : inner.details) walk(*d);
      currentLine = s.line;
      // The last row that passed the filter, not simply the one before the current row.
      lastRow = ds.CurrentRow();
    }
    if (started) {
      // The dataset is past its end here, so the closing footers read the last accepted row.
      frozen.insert(&ds, lastRow);
      for (std::size_t i = openCount; i-- > 0;) closeGroup(s, *groups[i]);
      if (s.footer) placeIn(s, *s.footer, true);
      frozen.remove(&ds);
      // After the footer, so a page break caused by the footer still repeats the section's header.
      if (s.header && s.header->repeat) std::erase(repeatStack, s.header.get());
      leaveTogether(s);
    }
    currentLine = savedLine;
    cellW = savedCellW, cellH = savedCellH;
  }

  // ---------------------------------------------------------------- second pass
  void fillTotalPages() {
    secondPass = true;
    QHash<int, int> pagesOfRun;
    // Counts the pages of each run under the index of its first page.
    for (int first : runOfPage) ++pagesOfRun[first];
    for (const DeferredText& d : deferred) {
      const int first = runOfPage[std::size_t(d.page - 1)];
      // In a run starting after page 3 and covering pages 4 to 7, page 5 gives PAGE 2 and
      // TOTALPAGES 4.
      passPage = d.page - first;
      passTotal = pagesOfRun.value(first);
      QString text;
      std::size_t i = 0;
      // Only the pieces naming TOTALPAGES are evaluated again; the others reuse their text from
      // the layout, as the datasets have since moved on.
      for (const TextTemplate::Piece& p : d.obj->text.pieces) {
        if (p.expression && p.expression->namesTotalPages())
          text += ReportValue::toDisplayText(eval(*p.expression, objectName(*d.obj)), d.obj->format);
        else
          text += d.parts[i];
        ++i;
      }
      PreparedItem& it = out.pages[std::size_t(d.page - 1)].items[d.item];
      // Broken again in the width laid out before; the box keeps its size even if the number of
      // lines changes.
      it.lines = breakLines(text, d.font, it.rect.width() - 2 * kPadding, d.wrap);
    }
    secondPass = false;
  }

  // Totals printed above their rows (a group header, a data header, the
  // title): a first walk of the data, laying nothing out, collects each
  // aggregate's value per group; the layout then prints those values.
  void collectTotals() {
    // Code reacting to the datasets may set values during the walk, so they are copied before the
    // rows are read.
    const QHash<QString, QVariant> values = report.values_;
    for (auto& a : c.accumulators) a->collecting = a->early;
    counting = true;
    for (auto& s : c.sections) walk(*s);
    counting = false;
    for (auto& a : c.accumulators) {
      // Stores the last cycle, which no reset follows. For a title's aggregate it is the whole
      // total.
      if (a->early) a->finals.push_back(*a);
      a->collecting = false;
      // Back to -1 so that the resets of the layout count through the same cycle numbers.
      a->cycle = -1;
      // Cleared for every accumulator, otherwise the rows of the first walk would count again in
      // the layout.
      static_cast<Totals&>(*a) = Totals();
    }
    // The layout starts from the values set before the run.
    report.values_ = values;
    currentLine = 0;
    labelStarted = false;
    cellIndex = 0;
  }

  PreparedReport execute() {
    setUp();
    out.title = report.tpl_.title;
    out.templateFile = report.tpl_.fileName;
    out.fileName = report.fileName_;
    out.createdAt = DateTime::now();
    // Has to be finished before the first title or header is laid out, since those read the
    // collected values.
    if (c.twoPass) collectTotals();
    startPage();
    for (auto& t : c.titles) place(*t);
    for (auto& s : c.sections) walk(*s);
    for (auto& sm : c.summaries) place(*sm);
    // Closes the last page, leaving out the footers that do not print there.
    finishPage(true);
    // Comes after the last footer, because footers can hold page totals too and the number of
    // pages is now final.
    fillTotalPages();
    // Moves the result out and leaves the run's state used up, so call it once per ReportRun.
    return std::move(out);
  }
};

// Keeps a reference to the report and reads its values as it runs, so the report has to outlive
// this object.
ReportRun::ReportRun(Report& report) : d(std::make_unique<Impl>(report)) {}
// Defined here, where Impl is complete, as the unique_ptr needs that to destroy it.
ReportRun::~ReportRun() = default;
PreparedReport ReportRun::execute() { return d->execute(); }

// Compiles the template into a result that is thrown away, to raise its errors without datasets.
// What depends on data, such as a colour given by an expression, is not covered.
void ReportRun::check(const ReportTemplate& tpl) {
  Compiled c;
  Compiler compiler(tpl, c);
  compiler.run();
  compiler.finish();
}
