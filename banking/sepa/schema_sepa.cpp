/*
 * Checks a SEPA message held in memory with libxml2, against a schema read from the program's
 * resources. ValiderSchema loads the schema, compiles it, parses the document and validates it,
 * while noterErreur gathers libxml2's messages in one list. Each step that fails returns at least
 * one message, because callers read an empty list as "valid".
 */
#include "banking/sepa/schema_sepa.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QFile>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <memory>

namespace {

struct LibererSchema {
  void operator()(xmlSchemaPtr s) const { xmlSchemaFree(s); }
};
struct LibererParseur {
  void operator()(xmlSchemaParserCtxtPtr c) const { xmlSchemaFreeParserCtxt(c); }
};
struct LibererValidation {
  void operator()(xmlSchemaValidCtxtPtr c) const { xmlSchemaFreeValidCtxt(c); }
};
struct LibererDocument {
  void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};

// The handler's error lost its const in 2.12.
#if LIBXML_VERSION >= 21200
using ErreurXml = const xmlError*;
#else
using ErreurXml = xmlErrorPtr;
#endif

// libxml2 calls this once per message, with `data` the list given at registration. The line prefix
// is left out when the line is 0, that is, unknown.
void noterErreur(void* data, ErreurXml e) {
  auto* erreurs = static_cast<QStringList*>(data);
  QString texte = QString::fromUtf8(e->message).trimmed();
  if (e->line > 0) texte = S("ligne ") + QString::number(e->line) + S(" : ") + texte;
  erreurs->append(texte);
}

}  // namespace

namespace sepa {

QStringList ValiderSchema(const QByteArray& document, bool prelevement) {
  QFile f(prelevement ? S(":/sepa/pain.008.001.02.subset.xsd") : S(":/sepa/pain.001.001.03.subset.xsd"));
  if (!f.open(QIODevice::ReadOnly)) return {S("Schéma du message SEPA introuvable dans le programme : ") + f.fileName()};
  const QByteArray xsd = f.readAll();
  xmlInitParser();
  // Declared before the libxml2 contexts, which keep its address, so that it is destroyed after
  // them.
  QStringList erreurs;
  std::unique_ptr<xmlSchemaParserCtxt, LibererParseur> parseur(
      xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size())));
  if (!parseur) return {S("Schéma du message SEPA illisible")};
  xmlSchemaSetParserStructuredErrors(parseur.get(), noterErreur, &erreurs);
  std::unique_ptr<xmlSchema, LibererSchema> schema(xmlSchemaParse(parseur.get()));
  // A schema that does not compile gives the headline first, then the parser's own messages.
  if (!schema) return QStringList{S("Schéma du message SEPA illisible")} + erreurs;
  std::unique_ptr<xmlSchemaValidCtxt, LibererValidation> validation(xmlSchemaNewValidCtxt(schema.get()));
  if (!validation) return {S("Validation du fichier SEPA impossible")};
  xmlSchemaSetValidStructuredErrors(validation.get(), noterErreur, &erreurs);
  std::unique_ptr<xmlDoc, LibererDocument> doc(xmlReadMemory(document.constData(), int(document.size()), "sepa.xml",
                                                             nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                                          XML_PARSE_NOWARNING));
  if (!doc) return {S("Document XML illisible")};
  // A negative result is an internal failure that may leave no message; without this line it would
  // pass for a valid document.
  if (xmlSchemaValidateDoc(validation.get(), doc.get()) != 0 && erreurs.isEmpty())
    erreurs << S("Document non conforme au schéma du message");
  return erreurs;
}

}  // namespace sepa
