#pragma once
// The structural checks of a SEPA payment document (pain.001 or pain.008),
// run on every file before it takes its final name: each amount from 0.01
// to 999 999 999.99 euros, the control sums equal to the sum of the
// amounts in cents, the transaction counts, no empty element (a name
// cleaned down to nothing among them), the SEPA character set of
// every text, names of at most 70 characters, remittance texts of at most
// 140, identifiers of at most 35 that neither start nor end with "/" nor
// hold "//", the IBANs' check digits and the creditor identifier's. The
// messages of the faults found, empty when the document passes.
#include <QtCore/QByteArray>
#include <QtCore/QStringList>

namespace sepa {
QStringList Controler(const QByteArray& document);
}
