#pragma once
// The validation of a SEPA payment document against the subset schema of its
// message, built into the program (":/sepa/", from sepa/testdata):
// pain.001.001.03 for transfers, pain.008.001.02 for debits. Run by
// TSEPA_XML::CreerFichier with sepa::Controler before a file takes its
// final name: the schema holds the order, the required elements, the codes
// and the lengths (a name of 1 to 70 characters), the checks what a schema
// cannot say (sums, check digits).
#include <QtCore/QByteArray>
#include <QtCore/QStringList>

namespace sepa {
// The schema's messages for the document, each with its line; empty when
// the document is valid.
QStringList ValiderSchema(const QByteArray& document, bool prelevement);
}
