/*
 * Reads a template with a streaming XML parser straight into a ReportTemplate and stops at the
 * first problem with an Error, which names file and line once parsing has begun. One Loader serves
 * the root file and its includes: they share the template and the set of declared names, and an
 * include is read recursively at the point where it stands, which keeps bands in order. Each
 * reader starts on its element's start tag and leaves the parser on the matching end tag, as the
 * caller's loop relies on. Values starting with "=" are let through where expressions are allowed,
 * without being compiled here.
 */
#include "platform/report/template_loader.h"
#include "platform/base/errors.h"
#include "platform/report/report_barcode.h"
#include "platform/report/report_path.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QXmlStreamReader>

namespace {

// The base list for plain bands, which readPlainBand extends by kind. Sections have their own list
// without "height", so a height on "data" or "group" is refused.
const QStringList kBandAttrs = {QStringLiteral("name"), QStringLiteral("height"), QStringLiteral("visible")};
const QStringList kGeometry = {QStringLiteral("name"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
                               QStringLiteral("h"), QStringLiteral("visible")};

// The list is what attributes() accepts for an object of this kind. A new attribute has to be
// added here before a template can use it; until then loading fails on it.
QStringList objectAttrs(ReportObject::Kind kind) {
  QStringList a = kGeometry;
  switch (kind) {
    case ReportObject::Kind::Text:
      a << QStringLiteral("font") << QStringLiteral("color") << QStringLiteral("align") << QStringLiteral("valign")
        << QStringLiteral("wrap") << QStringLiteral("stretch") << QStringLiteral("format") << QStringLiteral("frame")
        << QStringLiteral("fill");
      break;
    case ReportObject::Kind::Line: a << QStringLiteral("color") << QStringLiteral("width"); break;
    case ReportObject::Kind::Rect:
      a << QStringLiteral("color") << QStringLiteral("width") << QStringLiteral("frame") << QStringLiteral("fill");
      break;
    case ReportObject::Kind::CheckBox: a << QStringLiteral("checked") << QStringLiteral("color"); break;
    case ReportObject::Kind::Image:
      a << QStringLiteral("field") << QStringLiteral("file") << QStringLiteral("stretch") << QStringLiteral("keepAspect")
        << QStringLiteral("center");
      break;
    case ReportObject::Kind::Barcode:
      a << QStringLiteral("type") << QStringLiteral("data") << QStringLiteral("text") << QStringLiteral("font") << QStringLiteral("color");
      break;
  }
  return a;
}

// Holds a reference to the template being filled, which must outlive the loader. Use a new
// instance for each load, because names_ keeps the names already seen.
class Loader {
public:
  explicit Loader(ReportTemplate& tpl) : tpl_(tpl) {}

  // The chain holds the canonical paths of the files now open, from the root down to this one. It
  // is passed by value, so a file is only barred from including itself, directly or through
  // others: when A includes B and B includes A, the chain is [A, B] and the second A is refused.
  // Two sibling includes don't see each other's entries.
  void loadFile(const QString& path, const QString& shownName, QStringList includeChain) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("le fichier état %1 n'existe pas ").arg(path));
    // Canonical paths make two spellings of one file equal, through ".." or a symbolic link. The
    // test has to come before this file is added, or it would always find itself.
    if (includeChain.contains(QFileInfo(path).canonicalFilePath()))
      throw Error(QStringLiteral("%1: inclusion circulaire").arg(shownName));
    includeChain << QFileInfo(path).canonicalFilePath();
    QXmlStreamReader xml(&file);
    File f{path, shownName, &xml, includeChain};
    // Passes over the XML declaration and comments up to the root element, which is read whole by
    // readReport.
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement()) {
        if (xml.name() != QLatin1String("report")) fail(f, QStringLiteral("l'élément racine doit être « report »"));
        // load() starts with an empty chain, so a size of 1 marks the root file.
        readReport(f, includeChain.size() == 1);
        break;
      }
    }
    // readNextStartElement returns false on an XML error just as at an end tag. The nested readers
    // therefore simply return on broken XML, and the error is reported here.
    if (xml.hasError()) fail(f, QStringLiteral("XML incorrect : %1").arg(xml.errorString()));
  }

private:
  // The reading state of one file. `path` serves to find its includes, `shown` is the name used in
  // messages, and `xml` belongs to loadFile's stack frame, so a File must not outlive that call.
  struct File {
    QString path;
    QString shown;
    QXmlStreamReader* xml;
    QStringList chain;
  };

  // Takes the line from the parser's current position. Checks should therefore run before moving
  // on to the next element, or the message would give a later line.
  [[noreturn]] void fail(const File& f, const QString& message) {
    throw Error(QStringLiteral("%1:%2: %3").arg(f.shown).arg(f.xml->lineNumber()).arg(message));
  }

  SourceLocation here(const File& f) { return {f.shown, int(f.xml->lineNumber())}; }

  // Must be called while the parser stands on the start tag, because the attributes are gone once
  // it moves on. Unknown names are refused, so a misspelling such as "heigth" is reported instead
  // of being silently ignored.
  QHash<QString, QString> attributes(const File& f, const QStringList& allowed) {
    QHash<QString, QString> out;
    const QString element = f.xml->name().toString();
    for (const QXmlStreamAttribute& a : f.xml->attributes()) {
      const QString n = a.name().toString();
      if (!allowed.contains(n)) fail(f, QStringLiteral("attribut inconnu « %1 » de « %2 »").arg(n, element));
      out.insert(n, a.value().toString());
    }
    return out;
  }

  // A missing attribute passes, leaving the default to whoever reads it. The spelling is strict:
  // "True" and "1" are refused, and "=expression" passes only where the caller allows it.
  void checkBool(const File& f, const QHash<QString, QString>& attrs, const QString& key, bool expressionAllowed) {
    const auto it = attrs.constFind(key);
    if (it == attrs.constEnd()) return;
    if (*it == QLatin1String("true") || *it == QLatin1String("false")) return;
    if (expressionAllowed && it->startsWith(QLatin1Char('='))) return;
    fail(f, QStringLiteral("valeur incorrecte « %1 » pour « %2 » (true ou false attendu)").arg(*it, key));
  }

  void checkNumber(const File& f, const QHash<QString, QString>& attrs, const QString& key) {
    const auto it = attrs.constFind(key);
    if (it == attrs.constEnd() || it->startsWith(QLatin1Char('='))) return;
    bool ok = false;
    it->toDouble(&ok);
    if (!ok) fail(f, QStringLiteral("nombre incorrect « %1 » pour « %2 »").arg(*it, key));
  }

  // Variables, datasets, bands, sections and objects share one set of names, compared without
  // case: a variable "Total" and a band "TOTAL" clash, even across included files. This leaves the
  // case-insensitive lookups of the template at most one match in what was loaded. Unnamed
  // elements are not recorded.
  void declareName(const File& f, const QString& name) {
    if (name.isEmpty()) return;
    const QString key = name.toUpper();
    if (names_.contains(key)) fail(f, QStringLiteral("nom déclaré deux fois « %1 »").arg(name));
    names_.insert(key);
  }

  void readReport(File& f, bool root) {
    const auto attrs = attributes(f, {QStringLiteral("version"), QStringLiteral("title"), QStringLiteral("font")});
    // A missing version counts as "1".
    if (attrs.value(QStringLiteral("version"), QStringLiteral("1")) != QLatin1String("1"))
      fail(f, QStringLiteral("version de modèle non prise en charge « %1 »").arg(attrs.value(QStringLiteral("version"))));
    // Only the root file decides title and font; an included file may carry these attributes
    // without changing the report's.
    if (root) {
      if (attrs.contains(QStringLiteral("title"))) tpl_.title = attrs.value(QStringLiteral("title"));
      if (attrs.contains(QStringLiteral("font"))) tpl_.font = attrs.value(QStringLiteral("font"));
    }
    // Elements are handled in file order. A "dataset" must come before the "data" sections that
    // name it, because readSection looks it up at once; an include placed earlier may provide it.
    while (f.xml->readNextStartElement()) {
      const QString n = f.xml->name().toString();
      if (n == QLatin1String("include")) readInclude(f);
      else if (n == QLatin1String("page")) readPage(f);
      else if (n == QLatin1String("variable")) readVariable(f);
      else if (n == QLatin1String("dataset")) readDataset(f);
      else if (n == QLatin1String("pageHeader")) tpl_.bands.push_back(readPlainBand(f, BandKind::PageHeader));
      else if (n == QLatin1String("title")) tpl_.bands.push_back(readPlainBand(f, BandKind::Title));
      else if (n == QLatin1String("summary")) tpl_.bands.push_back(readPlainBand(f, BandKind::Summary));
      else if (n == QLatin1String("pageFooter")) tpl_.bands.push_back(readPlainBand(f, BandKind::PageFooter));
      else if (n == QLatin1String("data")) tpl_.bands.push_back(readSection(f, false));
      else fail(f, QStringLiteral("élément inconnu « %1 » dans « report »").arg(n));
    }
  }

  void readInclude(File& f) {
    const auto attrs = attributes(f, {QStringLiteral("file")});
    const QString file = attrs.value(QStringLiteral("file"));
    if (file.isEmpty()) fail(f, QStringLiteral("« include » sans attribut « file »"));
    // Beside the including template, else in the folders above it, nearest
    // first (a template of a theme folder, or of a folder inside one such as
    // "Passages/Restauration", includes "Communs/EnTete.rpt.xml").
    const QFileInfo info(f.path);
    QString path;
    // An Error from resolve means only that this folder doesn't have the file, so the search moves
    // up one level. From "Passages/Restauration" it tries that folder, then "Passages", then its
    // parent. It ends at the first hit or when cdUp fails, as at the root of the file system.
    for (QDir folder = info.absoluteDir(); path.isEmpty();) {
      try {
        path = ReportPath::resolve(folder.absolutePath(), file);
      } catch (const Error&) {
      }
      if (!folder.cdUp()) break;
    }
    if (path.isEmpty()) fail(f, QStringLiteral("le fichier inclus « %1 » n'existe pas").arg(file));
    // The name as written in the attribute becomes the one shown in messages about the included
    // file. That file gets its own parser, so this one still stands on the "include" tag
    // afterwards and has to be moved to its end.
    loadFile(path, file, f.chain);
    f.xml->skipCurrentElement();
  }

  // Changes only the attributes given. All files write to the same PageSetup, so a later "page"
  // element overrides an earlier one value by value, and what neither sets keeps its default.
  void readPage(File& f) {
    const auto attrs = attributes(f, {QStringLiteral("paper"), QStringLiteral("orientation"), QStringLiteral("margins"),
                                      QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("marginLeft"),
                                      QStringLiteral("marginTop"), QStringLiteral("marginRight"),
                                      QStringLiteral("marginBottom")});
    PageSetup& p = tpl_.page;
    if (attrs.contains(QStringLiteral("paper"))) {
      p.paper = attrs.value(QStringLiteral("paper"));
      static const QStringList papers = {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"),
                                         QStringLiteral("Letter"), QStringLiteral("custom")};
      if (!papers.contains(p.paper)) fail(f, QStringLiteral("format de papier inconnu « %1 »").arg(p.paper));
    }
    if (attrs.contains(QStringLiteral("orientation"))) {
      p.orientation = attrs.value(QStringLiteral("orientation"));
      if (p.orientation != QLatin1String("portrait") && p.orientation != QLatin1String("landscape"))
        fail(f, QStringLiteral("orientation inconnue « %1 »").arg(p.orientation));
    }
    // The order is left, top, right, bottom: "10 15 10 20" gives a top margin of 15 and a bottom
    // margin of 20. Each part must be a plain number; a margin computed by an expression needs its
    // own attribute.
    if (attrs.contains(QStringLiteral("margins"))) {
      const QStringList m = attrs.value(QStringLiteral("margins")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (m.size() != 4) fail(f, QStringLiteral("« margins » attend quatre valeurs : gauche haut droite bas"));
      for (const QString& v : m) {
        bool ok = false;
        v.toDouble(&ok);
        if (!ok) fail(f, QStringLiteral("nombre incorrect « %1 » pour « margins »").arg(v));
      }
      p.marginLeft = m[0], p.marginTop = m[1], p.marginRight = m[2], p.marginBottom = m[3];
    }
    for (const char* key : {"width", "height", "marginLeft", "marginTop", "marginRight", "marginBottom"}) checkNumber(f, attrs, QLatin1String(key));
    // Runs after "margins", so a single attribute wins over the group: margins="10 10 10 10" with
    // marginLeft="20" leaves 20 on the left and 10 elsewhere.
    auto take = [&](const char* key, QString& into) {
      if (attrs.contains(QLatin1String(key))) into = attrs.value(QLatin1String(key));
    };
    take("width", p.width), take("height", p.height), take("marginLeft", p.marginLeft), take("marginTop", p.marginTop);
    take("marginRight", p.marginRight), take("marginBottom", p.marginBottom);
    f.xml->skipCurrentElement();
  }

  void readVariable(File& f) {
    const auto attrs = attributes(f, {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("default")});
    VariableDecl v;
    v.name = attrs.value(QStringLiteral("name"));
    v.where = here(f);
    if (v.name.isEmpty()) fail(f, QStringLiteral("« variable » sans nom"));
    // Without a type the variable is a text. The default is stored below as written and is not
    // checked against the type here.
    if (!parseValueType(attrs.value(QStringLiteral("type"), QStringLiteral("text")), v.type))
      fail(f, QStringLiteral("type inconnu « %1 »").arg(attrs.value(QStringLiteral("type"))));
    v.defaultText = attrs.value(QStringLiteral("default"));
    declareName(f, v.name);
    tpl_.variables.push_back(v);
    f.xml->skipCurrentElement();
  }

  void readDataset(File& f) {
    const auto attrs = attributes(f, {QStringLiteral("name")});
    DatasetDecl d;
    d.name = attrs.value(QStringLiteral("name"));
    d.where = here(f);
    if (d.name.isEmpty()) fail(f, QStringLiteral("« dataset » sans nom"));
    declareName(f, d.name);
    // Field names need to be unique only within their dataset and are not put in names_, so two
    // datasets may both have a field "Nom".
    while (f.xml->readNextStartElement()) {
      if (f.xml->name() != QLatin1String("field"))
        fail(f, QStringLiteral("élément inconnu « %1 » dans « dataset »").arg(f.xml->name().toString()));
      const auto fa = attributes(f, {QStringLiteral("name"), QStringLiteral("type")});
      FieldDecl field;
      field.name = fa.value(QStringLiteral("name"));
      if (field.name.isEmpty()) fail(f, QStringLiteral("« field » sans nom"));
      if (d.findField(field.name)) fail(f, QStringLiteral("champ déclaré deux fois « %1 »").arg(field.name));
      if (!parseValueType(fa.value(QStringLiteral("type"), QStringLiteral("text")), field.type))
        fail(f, QStringLiteral("type inconnu « %1 »").arg(fa.value(QStringLiteral("type"))));
      d.fields.push_back(field);
      // Moves to the end tag of "field". Without this, the next readNextStartElement would stop at
      // that end tag and return false, ending the loop after the first field.
      f.xml->skipCurrentElement();
    }
    tpl_.datasets.push_back(d);
  }

  // Common start of plain bands and sections. The parser must still be on the start tag, as both
  // the location and the attributes are taken from it. The height test has no effect for sections,
  // whose allowed list has no "height".
  std::unique_ptr<Band> newBand(File& f, BandKind kind, const QStringList& allowed) {
    auto band = std::make_unique<Band>();
    band->kind = kind;
    band->where = here(f);
    band->attrs = attributes(f, allowed);
    band->name = band->attrs.value(QStringLiteral("name"));
    declareName(f, band->name);
    checkNumber(f, band->attrs, QStringLiteral("height"));
    checkBool(f, band->attrs, QStringLiteral("visible"), true);
    return band;
  }

  // Reads a band that holds objects, as opposed to a section, which holds bands. The kind decides
  // which extra attributes are accepted; a row gets none.
  std::unique_ptr<Band> readPlainBand(File& f, BandKind kind) {
    QStringList allowed = kBandAttrs;
    if (kind == BandKind::PageHeader) allowed << QStringLiteral("firstPage") << QStringLiteral("carry");
    if (kind == BandKind::PageFooter) allowed << QStringLiteral("lastPage") << QStringLiteral("carry");
    if (kind == BandKind::DataHeader || kind == BandKind::GroupHeader) allowed << QStringLiteral("repeat");
    if (kind == BandKind::DataHeader || kind == BandKind::GroupHeader || kind == BandKind::Title) allowed << QStringLiteral("keepWithNext");
    if (kind == BandKind::DataFooter || kind == BandKind::GroupFooter || kind == BandKind::Summary) allowed << QStringLiteral("keepWithPrevious");
    auto band = newBand(f, kind, allowed);
    // The height must be written, but it may be an expression, which newBand has let through.
    if (!band->attrs.contains(QStringLiteral("height"))) fail(f, QStringLiteral("bande sans hauteur (« height »)"));
    // The whole list can be tested for each kind, because an attribute not allowed for this one
    // has already been refused. None of these may be an expression.
    for (const char* key : {"firstPage", "lastPage", "repeat", "carry", "keepWithNext", "keepWithPrevious"})
      checkBool(f, band->attrs, QLatin1String(key), false);
    readObjects(f, *band);
    return band;
  }

  // Reads a data section or a group and calls itself for inner groups and detail sections, so
  // nesting has no set depth.
  std::unique_ptr<Band> readSection(File& f, bool group) {
    QStringList allowed = {QStringLiteral("name"), QStringLiteral("visible"), QStringLiteral("keepTogether")};
    if (group) allowed << QStringLiteral("by") << QStringLiteral("newPage") << QStringLiteral("repeat") << QStringLiteral("resetPage");
    else
      allowed << QStringLiteral("dataset") << QStringLiteral("filter") << QStringLiteral("columns")
              << QStringLiteral("lines") << QStringLiteral("order") << QStringLiteral("start");
    // A section borrows the kind GroupHeader or Row. Code that must tell a section from a real
    // header or row band has to look at isGroup and isData, set just below.
    auto section = newBand(f, group ? BandKind::GroupHeader : BandKind::Row, allowed);
    section->isGroup = group;
    section->isData = !group;
    checkBool(f, section->attrs, QStringLiteral("keepTogether"), false);
    if (group) {
      if (section->attr(QStringLiteral("by")).isEmpty()) fail(f, QStringLiteral("« group » sans attribut « by »"));
      checkBool(f, section->attrs, QStringLiteral("newPage"), true);
      checkBool(f, section->attrs, QStringLiteral("repeat"), false);
      checkBool(f, section->attrs, QStringLiteral("resetPage"), false);
      // A missing newPage counts as "false" and is refused along with resetPage="true". An
      // expression in newPage is accepted, since its value isn't known while loading.
      if (section->attr(QStringLiteral("resetPage")) == QLatin1String("true") && section->attr(QStringLiteral("newPage"), QStringLiteral("false")) == QLatin1String("false"))
        fail(f, QStringLiteral("« resetPage » numérote les pages de chaque groupe : il demande « newPage »"));
    } else {
      const QString ds = section->attr(QStringLiteral("dataset"));
      if (ds.isEmpty()) fail(f, QStringLiteral("« data » sans attribut « dataset »"));
      if (!tpl_.findDataset(ds)) fail(f, QStringLiteral("jeu de données non déclaré « %1 »").arg(ds));
      for (const char* key : {"columns", "lines", "start"}) {
        const QString v = section->attr(QLatin1String(key));
        bool ok = true;
        // toInt runs first and sets `ok` before it is tested. "0" fails as less than 1, "3.5"
        // fails as not an integer, and "2" passes. Missing values and expressions are not tested.
        if (!v.isEmpty() && !v.startsWith(QLatin1Char('=')) && (v.toInt(&ok) < 1 || !ok)) fail(f, QStringLiteral("entier positif attendu pour « %1 »").arg(QLatin1String(key)));
      }
      const QString order = section->attr(QStringLiteral("order"), QStringLiteral("across"));
      if (order != QLatin1String("across") && order != QLatin1String("down"))
        fail(f, QStringLiteral("ordre inconnu « %1 » (across ou down)").arg(order));
      // Both or neither must be present; only presence is compared, so an expression counts as
      // well.
      if (section->attrs.contains(QStringLiteral("columns")) != section->attrs.contains(QStringLiteral("lines")))
        fail(f, QStringLiteral("une planche d'étiquettes demande « columns » et « lines »"));
    }
    while (f.xml->readNextStartElement()) {
      const QString n = f.xml->name().toString();
      // Worked out again for each child. Once a group has been read, a row or detail section
      // belongs inside that group and is refused at this level. A known element that fails its
      // condition is reported as misplaced, any other as unknown.
      const bool innermost = !section->group;
      if (n == QLatin1String("header") && !section->header && !section->group && !section->row)
        section->header = readPlainBand(f, group ? BandKind::GroupHeader : BandKind::DataHeader);
      else if (n == QLatin1String("group") && innermost && !section->row && section->details.empty())
        section->group = readSection(f, true);
      else if (n == QLatin1String("row") && innermost && !section->row && section->details.empty())
        section->row = readPlainBand(f, BandKind::Row);
      else if (n == QLatin1String("data") && innermost)
        section->details.push_back(readSection(f, false));
      else if (n == QLatin1String("footer") && !section->footer)
        section->footer = readPlainBand(f, group ? BandKind::GroupFooter : BandKind::DataFooter);
      else if (QStringList{QStringLiteral("header"), QStringLiteral("group"), QStringLiteral("row"), QStringLiteral("data"), QStringLiteral("footer")}.contains(n))
        fail(f, QStringLiteral("« %1 » mal placé dans « %2 » (ordre : header, group ou row et data, footer)")
                    .arg(n, group ? QStringLiteral("group") : QStringLiteral("data")));
      else
        fail(f, QStringLiteral("élément inconnu « %1 » dans « %2 »").arg(n, group ? QStringLiteral("group") : QStringLiteral("data")));
    }
    return section;
  }

  void readObjects(File& f, Band& band) {
    static const QHash<QString, ReportObject::Kind> kinds = {
        {QStringLiteral("text"), ReportObject::Kind::Text},         {QStringLiteral("line"), ReportObject::Kind::Line},
        {QStringLiteral("rect"), ReportObject::Kind::Rect},         {QStringLiteral("checkbox"), ReportObject::Kind::CheckBox},
        {QStringLiteral("image"), ReportObject::Kind::Image},       {QStringLiteral("barcode"), ReportObject::Kind::Barcode},
    };
    while (f.xml->readNextStartElement()) {
      const QString n = f.xml->name().toString();
      const auto it = kinds.constFind(n);
      if (it == kinds.constEnd()) fail(f, QStringLiteral("élément inconnu « %1 » dans une bande").arg(n));
      ReportObject o;
      o.kind = *it;
      o.where = here(f);
      // The kind must be set before this call, as it selects the allowed attributes.
      o.attrs = attributes(f, objectAttrs(o.kind));
      o.name = o.attrs.value(QStringLiteral("name"));
      declareName(f, o.name);
      for (const char* key : {"x", "y", "w", "h", "width"}) checkNumber(f, o.attrs, QLatin1String(key));
      // A line may leave out "w" or "h"; the other kinds need both. "x" and "y" may be missing for
      // any kind.
      for (const char* key : {"w", "h"})
        if (!o.attrs.contains(QLatin1String(key)) && o.kind != ReportObject::Kind::Line)
          fail(f, QStringLiteral("« %1 » sans attribut « %2 »").arg(n, QLatin1String(key)));
      // Here "text" is a true/false attribute, unlike the content of a text object, which comes
      // from between its tags.
      if (o.kind == ReportObject::Kind::Barcode) {
        const QString type = o.attr(QStringLiteral("type"));
        if (!Barcode::types().contains(type))
          fail(f, QStringLiteral("type de code-barres inconnu « %1 » (%2)").arg(type, Barcode::types().join(QStringLiteral(", "))));
        if (o.attr(QStringLiteral("data")).isEmpty()) fail(f, QStringLiteral("« barcode » sans attribut « data »"));
        checkBool(f, o.attrs, QStringLiteral("text"), false);
      }
      // wrap, stretch and keepAspect may be expressions (a variable set by the report form).
      for (const char* key : {"visible", "wrap", "stretch", "keepAspect"}) checkBool(f, o.attrs, QLatin1String(key), true);
      checkBool(f, o.attrs, QStringLiteral("center"), false);
      if (o.kind == ReportObject::Kind::Text) {
        // A child element inside "text" puts the parser in error, which is tested next.
        // readElementText already ends on the end tag, so this branch must not call
        // skipCurrentElement: that would swallow the rest of the band.
        o.text = f.xml->readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (f.xml->hasError()) fail(f, QStringLiteral("« text » ne contient que du texte"));
      } else {
        // An image with neither attribute is accepted; code can supply the picture with
        // setPicture.
        if (o.kind == ReportObject::Kind::Image && o.attrs.contains(QStringLiteral("field")) && o.attrs.contains(QStringLiteral("file")))
          fail(f, QStringLiteral("« image » : « field » ou « file », pas les deux"));
        f.xml->skipCurrentElement();
      }
      band.objects.push_back(std::move(o));
    }
  }

  ReportTemplate& tpl_;
  QSet<QString> names_;
};

}  // namespace

// The template is built locally and returned only once the whole file has been read, so a failed
// load never hands out a half-filled one. The empty chain marks this file as the root, and
// messages show its bare file name.
ReportTemplate TemplateLoader::load(const QString& path) {
  if (!QFileInfo(path).isFile()) throw Error(QStringLiteral("le fichier état %1 n'existe pas ").arg(path));
  ReportTemplate tpl;
  tpl.fileName = path;
  Loader(tpl).loadFile(path, QFileInfo(path).fileName(), {});
  return tpl;
}
