/*
 * Reads a SEPA XML document once, as a stream, and collects a message for each fault it finds
 * instead of stopping at the first. The stack of open element names tells which rule applies to a
 * text, while the count and the sum of the amounts build up along the way. The totals the document
 * declares are set aside and compared once reading has ended.
 */
#include "banking/sepa/controle_sepa.h"
#include "banking/sepa/sepa_xml.h"
#include "foundation/common/iban.h"
#include "platform/base/money.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QXmlStreamReader>
#include <optional>

namespace {

// Cents of an amount text with at most two decimals.
std::optional<qint64> cents(const QString& texte) {
  // "12.345" has three characters after the point and is refused, where dividing would silently
  // drop the third decimal. "12.5" passes and gives 1250.
  const int point = int(texte.indexOf(QLatin1Char('.')));
  if (point >= 0 && texte.size() - point - 1 > 2) return std::nullopt;
  const std::optional<Money> m = Money::parse(texte);
  if (!m) return std::nullopt;
  return m->raw() / (Money::Scale / 100);
}

}  // namespace

namespace sepa {

QStringList Controler(const QByteArray& document) {
  QStringList erreurs;
  QXmlStreamReader r(document);
  QStringList pile;
  // Per open element: whether it holds an element or a text. An element
  // that holds neither is empty: every element the writer makes requires
  // something (a name of at least one character, a code, an identifier).
  QList<bool> rempli;
  qint64 somme = 0;
  int nombre = 0;
  QList<std::pair<QString, QString>> controles;  // (element path, value) of NbOfTxs and CtrlSum
  while (!r.atEnd()) {
    const auto jeton = r.readNext();
    if (jeton == QXmlStreamReader::StartElement) {
      // A child element is enough to fill its parent; the root has no parent, hence the test.
      if (!rempli.isEmpty()) rempli.last() = true;
      pile << r.name().toString();
      rempli << false;
      if (pile.last() == S("InstdAmt")) {
        // Counted at the opening tag, so a transaction whose amount is empty or unreadable still
        // counts.
        ++nombre;
        if (r.attributes().value(S("Ccy")) != S("EUR")) erreurs << S("Montant sans la devise EUR");
      }
    } else if (jeton == QXmlStreamReader::EndElement) {
      // Tested before the name leaves the stack, so that the path in the message ends with the
      // empty element. Text made only of white space does not fill an element.
      if (!rempli.last()) erreurs << S("Élément vide : ") + pile.join(QLatin1Char('/'));
      pile.removeLast();
      rempli.removeLast();
    } else if (jeton == QXmlStreamReader::Characters && !r.isWhitespace() && !pile.isEmpty()) {
      rempli.last() = true;
      const QString valeur = r.text().toString();
      const QString element = pile.last();
      const QString chemin = pile.join(QLatin1Char('/'));
      for (QChar c : valeur)
        if (!CaractereSEPA(c)) {
          erreurs << S("Caractère hors du jeu SEPA dans ") + element + S(" : ") + valeur;
          // One message per text is enough, however many characters are wrong.
          break;
        }
      if (element == S("Nm") && valeur.size() > 70) erreurs << S("Nom de plus de 70 caractères : ") + valeur;
      if (element == S("Ustrd") && valeur.size() > 140) erreurs << S("Libellé de plus de 140 caractères : ") + valeur;
      if ((element == S("MsgId") || element == S("PmtInfId") || element == S("EndToEndId") ||
           element == S("MndtId") || element == S("Id")) &&
          valeur.size() > 35)
        erreurs << S("Identifiant de plus de 35 caractères : ") + valeur;
      // An Id is held to the slash rule only inside CdtrSchmeId; elsewhere only its length is
      // checked.
      if (element == S("MsgId") || element == S("PmtInfId") || element == S("EndToEndId") || element == S("MndtId") ||
          (element == S("Id") && pile.contains(S("CdtrSchmeId")))) {
        const QString barres = ErreurBarresIdentifiant(valeur);
        if (!barres.isEmpty()) erreurs << barres;
      }
      if (element == S("Id") && pile.contains(S("CdtrSchmeId"))) {
        const QString ics = ErreurICS(valeur);
        if (!ics.isEmpty()) erreurs << ics;
      }
      // The check digits of a valid IBAN make its remainder modulo 97 equal to 1.
      if (element == S("IBAN") && TIBAN::ModuloIBAN(valeur) != 1) erreurs << S("IBAN invalide : ") + valeur;
      if (element == S("InstdAmt")) {
        const std::optional<qint64> c = cents(valeur);
        if (!c) {
          erreurs << S("Montant illisible : ") + valeur;
        } else {
          if (*c < 1 || *c > 99999999999LL) erreurs << S("Montant hors limites : ") + valeur;
          // An amount out of limits is still added, so that the sum matches what the document
          // really holds; an unreadable one cannot be.
          somme += *c;
        }
      }
      if (element == S("NbOfTxs") || element == S("CtrlSum")) controles << std::pair{element, valeur};
    }
  }
  // After a reading error the count and the sum are partial, so comparing them would only add
  // misleading messages.
  if (r.hasError()) {
    erreurs << S("Document XML illisible : ") + r.errorString();
    return erreurs;
  }
  if (nombre == 0) erreurs << S("Aucune transaction");
  for (const auto& [element, valeur] : controles) {
    if (element == S("NbOfTxs")) {
      // Compared as text: "03" is reported against 3 transactions.
      if (valeur != QString::number(nombre))
        erreurs << S("NbOfTxs ") + valeur + S(" pour ") + QString::number(nombre) + S(" transactions");
    } else {
      // Compared in cents, so "100.5" and "100.50" are equal; an unreadable sum is reported as
      // different.
      const std::optional<qint64> c = cents(valeur);
      if (!c || *c != somme)
        erreurs << S("CtrlSum ") + valeur + S(" différent de la somme des montants ") +
                       Money::fromRaw(somme * (Money::Scale / 100)).toFixed(2);
    }
  }
  return erreurs;
}

}  // namespace sepa
