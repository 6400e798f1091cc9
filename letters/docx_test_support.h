/*
 * Builds a small .docx package from strings and reads the text of paragraphs back from a parsed
 * part. R makes a run, P joins runs into a paragraph, and DocxDeTest wraps the paragraphs in the
 * parts a package needs, zips them through a temporary file and returns the bytes. ParagraphesDocx
 * goes the other way, but takes the XML of one part and does not open the package itself.
 */
#pragma once
// Word documents for the tests and benches, written with libzip: a package
// of the main part (paragraphs of runs), its relationships and, when given,
// one header.
//
//   const QByteArray docx = DocxDeTest({P({R("[", true), R("NO"), R("M]")})}, {P({R("[PRENOM]")})});
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryFile>
#include <pugixml.hpp>
#include <zip.h>

// One run: its text, bold or not.
inline QString R(const QString& texte, bool gras = false) {
  // Escaped so that a "<" or "&" in the text does not break the XML. P and DocxDeTest insert their
  // strings as they are, so they must be given markup already made.
  QString t = texte.toHtmlEscaped();
  // xml:space="preserve" keeps blanks at the ends of a run, which would otherwise be lost where a
  // sentence is split between runs.
  return QStringLiteral("<w:r>") + (gras ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString()) +
         QStringLiteral("<w:t xml:space=\"preserve\">") + t + QStringLiteral("</w:t></w:r>");
}
inline QString R(const char* texte, bool gras = false) { return R(QString::fromUtf8(texte), gras); }
// A paragraph of runs.
inline QString P(const QStringList& runs) { return QStringLiteral("<w:p>") + runs.join(QString()) + QStringLiteral("</w:p>"); }

// A header has to be announced in three places that must agree: its content type, the relationship
// rIdH1 and the reference to rIdH1 in the section properties. An empty result means that the
// archive could not be made.
inline QByteArray DocxDeTest(const QStringList& paragraphes, const QStringList& entete = {}) {
  const QString ns = QStringLiteral(
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
  QList<QPair<QByteArray, QByteArray>> parties;
  QByteArray types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
  if (!entete.isEmpty())
    types += "<Override PartName=\"/word/header1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
  types += "</Types>";
  parties << qMakePair(QByteArray("[Content_Types].xml"), types);
  parties << qMakePair(QByteArray("_rels/.rels"),
                       QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                  "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"));
  QString corps = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document ") + ns +
                  QStringLiteral("><w:body>") + paragraphes.join(QString());
  QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  if (!entete.isEmpty()) {
    rels += "<Relationship Id=\"rIdH1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "header\" Target=\"header1.xml\"/>";
    // The section properties must be the last element of the body, so they are added after all the
    // paragraphs.
    corps += QStringLiteral("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr>");
    parties << qMakePair(QByteArray("word/header1.xml"),
                         (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:hdr ") + ns +
                          QLatin1Char('>') + entete.join(QString()) + QStringLiteral("</w:hdr>"))
                             .toUtf8());
  }
  // This part is written even without a header; it then holds an empty list.
  rels += "</Relationships>";
  corps += QStringLiteral("</w:body></w:document>");
  parties << qMakePair(QByteArray("word/document.xml"), corps.toUtf8());
  parties << qMakePair(QByteArray("word/_rels/document.xml.rels"), rels);

  QTemporaryFile f;
  f.open();
  const QByteArray chemin = f.fileName().toLocal8Bit();
  // The temporary file is opened only to get a unique name, and closed so that libzip can write to
  // that path. f stays in scope until the bytes are read, then deletes the file.
  f.close();
  int erreur = 0;
  zip_t* z = zip_open(chemin.constData(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
  if (z == nullptr) return QByteArray();
  for (const auto& [nom, octets] : parties) {
    // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
    // zip_close. parties must therefore stay alive and unchanged until then.
    zip_source_t* s = zip_source_buffer(z, octets.constData(), zip_uint64_t(octets.size()), 0);
    zip_file_add(z, nom.constData(), s, ZIP_FL_OVERWRITE);
  }
  // Nothing is written before this call, so errors in writing show up here.
  if (zip_close(z) != 0) return QByteArray();
  QFile r(f.fileName());
  r.open(QIODevice::ReadOnly);
  return r.readAll();
}

// The text of each paragraph of a part (its w:t joined), "|" for a line
// break and "#" for a page break.
inline QStringList ParagraphesDocx(const pugi::xml_document& xml) {
  QStringList l;
  // Matches paragraphs at any depth. One nested in another, as in a text box, has its own entry
  // and its text also appears in the outer one.
  for (const pugi::xpath_node& p : xml.select_nodes("//w:p")) {
    QString texte;
    // A local class cannot capture texte, hence the pointer set before traverse(). Nodes come in
    // document order, so "a", a break and "b" give "a|b".
    struct Lecteur : pugi::xml_tree_walker {
      QString* texte;
      bool for_each(pugi::xml_node& n) override {
        const std::string_view nom = n.name();
        if (nom == "w:t") *texte += QString::fromUtf8(n.text().get());
        else if (nom == "w:drawing") *texte += QStringLiteral("<image>");
        else if (nom == "w:br")
          *texte += std::string_view(n.attribute("w:type").value()) == "page" ? QLatin1Char('#') : QLatin1Char('|');
        // Returning false would stop the walk at this node.
        return true;
      }
    } lecteur;
    lecteur.texte = &texte;
    p.node().traverse(lecteur);
    l << texte;
  }
  return l;
}
