#pragma once
// The tests' validation of a SEPA document against the subset schema of its
// message (testdata/pain.008.001.02.subset.xsd for debits,
// pain.001.001.03.subset.xsd for transfers) with libxml2. The test program
// defines VARNOKE_SEPA_TESTDATA and links LibXml2.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

// The schema's messages for the document; empty when it is valid.
inline QStringList ValiderSchemaSEPA(const QByteArray& document, bool prelevement) {
  const QByteArray xsd = QFile::encodeName(QStringLiteral(VARNOKE_SEPA_TESTDATA) +
                                           (prelevement ? QStringLiteral("/pain.008.001.02.subset.xsd")
                                                        : QStringLiteral("/pain.001.001.03.subset.xsd")));
  QStringList erreurs;
  xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(xsd.constData());
  xmlSchemaPtr schema = xmlSchemaParse(pc);
  xmlSchemaFreeParserCtxt(pc);
  if (!schema) return {QStringLiteral("schéma illisible")};
  xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidStructuredErrors(
      vc, [](void* data, xmlErrorPtr e) { static_cast<QStringList*>(data)->append(QString::fromUtf8(e->message).trimmed()); },
      &erreurs);
  xmlDocPtr doc = xmlReadMemory(document.constData(), int(document.size()), "sepa.xml", nullptr, XML_PARSE_NONET);
  if (!doc) {
    erreurs << QStringLiteral("document illisible");
  } else {
    if (xmlSchemaValidateDoc(vc, doc) != 0 && erreurs.isEmpty()) erreurs << QStringLiteral("invalide");
    xmlFreeDoc(doc);
  }
  xmlSchemaFreeValidCtxt(vc);
  xmlSchemaFree(schema);
  return erreurs;
}
