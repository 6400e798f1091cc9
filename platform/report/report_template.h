#pragma once
// A report template as read from its .rpt.xml file (docs/report-templates.md):
// declarations, page set-up and the tree of bands with their objects. The
// values of attributes are kept as written: a text starting with "=" is an
// expression that the preparation compiles and evaluates.
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <functional>
#include <memory>
#include <vector>

class DataSet;

enum class BandKind {
  PageHeader, Title, DataHeader, GroupHeader, Row, GroupFooter, DataFooter, Summary, PageFooter,
};
const char* bandKindName(BandKind kind);

// Types of declared variables and fields.
enum class ValueType { Text, Bool, Int, Money, Date, Image };
bool parseValueType(const QString& text, ValueType& out);
const char* valueTypeName(ValueType type);

// Where a declaration or an element was written: "Communs/EnTete.rpt.xml:12".
struct SourceLocation {
  QString file;
  int line = 0;
  QString text() const { return file + QLatin1Char(':') + QString::number(line); }
};

struct VariableDecl {
  QString name;
  ValueType type = ValueType::Text;
  QString defaultText;
  SourceLocation where;
};

struct FieldDecl {
  QString name;
  ValueType type = ValueType::Text;
};

struct DatasetDecl {
  QString name;
  std::vector<FieldDecl> fields;
  SourceLocation where;
  const FieldDecl* findField(const QString& name) const;
};

class ReportObject {
public:
  enum class Kind { Text, Line, Rect, CheckBox, Image, Barcode };
  Kind kind = Kind::Text;
  QString name;
  SourceLocation where;
  // Attributes as written (geometry in mm, or "=expression").
  QHash<QString, QString> attrs;
  // The content of a text: literal text with [expression] placeholders.
  QString text;
  // A picture given by code.
  QImage picture;
  bool hasPicture = false;

  QString attr(const QString& key, const QString& fallback = {}) const { return attrs.value(key, fallback); }

  // Changes made by report forms before the preparation. setText and
  // appendText store literal text: a name holding "[" prints as typed.
  // setTemplateText and appendTemplateText take template text, where code
  // really wants [expression] placeholders.
  void setText(const QString& literal) { text = escapedLiteral(literal); }
  void appendText(const QString& literalLine);
  void setTemplateText(const QString& templateText) { text = templateText; }
  void appendTemplateText(const QString& templateLine);
  // The template text printing `literal` as it is ("[" doubled).
  static QString escapedLiteral(const QString& literal);
  void setVisible(bool visible) { attrs.insert(QStringLiteral("visible"), visible ? QStringLiteral("true") : QStringLiteral("false")); }
  // Millimetres.
  void setGeometry(const QRectF& mm);
  void setPicture(const QImage& image) { picture = image; hasPicture = true; }
};

class Band {
public:
  BandKind kind = BandKind::Row;
  QString name;
  SourceLocation where;
  QHash<QString, QString> attrs;
  std::vector<ReportObject> objects;

  QString attr(const QString& key, const QString& fallback = {}) const { return attrs.value(key, fallback); }
  void setVisible(bool visible) { attrs.insert(QStringLiteral("visible"), visible ? QStringLiteral("true") : QStringLiteral("false")); }
  // Group headers: a new page before each group, and the value whose change starts a group.
  void setNewPage(bool newPage) { attrs.insert(QStringLiteral("newPage"), newPage ? QStringLiteral("true") : QStringLiteral("false")); }
  void setCondition(const QString& expression);
  // Data bands: the dataset walked (nullptr: the band prints nothing).
  void setDataset(DataSet* dataSet);
  // A text object added by code; rectangle in mm. addText prints the text as
  // given; addTemplateText takes template text with [expression] placeholders.
  ReportObject& addText(const QRectF& mm, const QString& literal);
  ReportObject& addTemplateText(const QRectF& mm, const QString& templateText);

  // Data bands: the dataset set by code, when it was.
  DataSet* codeDataSet = nullptr;
  bool datasetSetByCode = false;

  // A data band and a group are sections: a header, nested groups, a row,
  // details and a footer. For a group, `header` is its header band and the
  // group section itself holds by, newPage and repeat.
  std::unique_ptr<Band> header;
  std::unique_ptr<Band> group;     // the inner group, when there is one
  std::unique_ptr<Band> row;
  std::vector<std::unique_ptr<Band>> details;  // data bands walked for each row
  std::unique_ptr<Band> footer;
  bool isSection() const { return isData || isGroup; }
  bool isData = false;
  bool isGroup = false;

  Band() = default;
  Band(const Band& other);
  Band& operator=(const Band& other);
};

struct PageSetup {
  QString paper = QStringLiteral("A4");     // A3, A4, A5, Letter, or "custom" with width and height
  QString orientation = QStringLiteral("portrait");
  // Each may be "=expression"; millimetres.
  QString width, height;
  QString marginLeft = QStringLiteral("10"), marginTop = QStringLiteral("10"),
          marginRight = QStringLiteral("10"), marginBottom = QStringLiteral("10");
};

class ReportTemplate {
public:
  QString fileName;   // the file loaded
  QString title;
  QString font = QStringLiteral("Liberation Sans,9");
  PageSetup page;
  std::vector<VariableDecl> variables;
  std::vector<DatasetDecl> datasets;
  // Bands in the order of the file (includes in place): page header and
  // footer, title, summary and the data sections.
  std::vector<std::unique_ptr<Band>> bands;

  const VariableDecl* findVariable(const QString& name) const;
  const DatasetDecl* findDataset(const QString& name) const;
  // Any band of the tree by name (case-insensitive); nullptr when none.
  Band* findBand(const QString& name);
  ReportObject* findObject(const QString& name);
  // Every band and section of the tree, parents before children.
  void forEachBand(const std::function<void(Band&)>& visit);
  void forEachBandConst(const std::function<void(const Band&)>& visit) const;

  ReportTemplate() = default;
  ReportTemplate(const ReportTemplate& other);
  ReportTemplate& operator=(const ReportTemplate& other);
};
