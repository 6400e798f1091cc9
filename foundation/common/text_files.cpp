/*
 * Reads files as bytes or as text with plain "\n" line ends, and writes text in a chosen encoding.
 * Reading detects the encoding from the byte-order mark, then line by line. The text writers all
 * end in EcrireFichierOctets, which replaces the target only after a complete write; they differ
 * in how they treat line breaks and pick the encoding.
 */
#include "foundation/common/text_files.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

QByteArray LireFichierOctets(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(fileName, file.errorString()));
  return file.readAll();
}

FichierTexte LireFichierTexte(const QString& fileName) {
  const QByteArray bytes = LireFichierOctets(fileName);
  FichierTexte out;
  // Unicode text behind its byte-order mark (a spreadsheet's "Unicode text").
  const bool utf16le = bytes.startsWith("\xFF\xFE");
  // Handled before the line loop, which splits on single bytes and would break two-byte
  // characters. The mark gives the byte order and is dropped.
  if (utf16le || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(utf16le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    QString texte = utf16.decode(QByteArrayView(bytes).sliced(2));
    // Pairs go first; replacing "\r" first would turn each "\r\n" into two line breaks.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.texte = std::move(texte);
    return out;
  }
  const bool bom = bytes.startsWith("\xEF\xBB\xBF");
  const QByteArrayView corps = QByteArrayView(bytes).sliced(bom ? 3 : 0);
  // Line by line: a file pieced together by two programs mixes UTF-8 lines
  // and Windows-1252 ones; each line is read as what it is.
  out.utf8 = bom;
  QString texte;
  texte.reserve(corps.size());
  qsizetype debut = 0;
  // The `<=` allows a last pass on the empty rest after a final "\n"; it adds nothing. An empty
  // file also takes one pass and gives an empty text.
  while (debut <= corps.size()) {
    qsizetype fin = corps.indexOf('\n', debut);
    if (fin < 0) fin = corps.size();
    const QByteArrayView ligne = corps.sliced(debut, fin - debut);
    bool ascii = true;
    for (char c : ligne)
      if (uchar(c) >= 0x80) {
        ascii = false;
        break;
      }
    // Plain ASCII reads the same in both encodings, so such a line leaves the utf8 flag alone.
    if (ascii) {
      texte += QLatin1StringView(ligne);
    } else {
      // Stateless: a line ending on a byte that opens a UTF-8 sequence
      // (a Windows-1252 "é") is an error, not a sequence kept for later.
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString decodee = utf8.decode(ligne);
      // "Zo" followed by 0xE9 is invalid UTF-8 and is read as Windows-1252; followed by 0xC3 0xA9
      // it decodes, and that one line sets utf8 for the whole file.
      if (utf8.hasError()) {
        texte += Win1252::decode(ligne);
      } else {
        texte += decodee;
        out.utf8 = true;
      }
    }
    if (fin < corps.size()) texte += QLatin1Char('\n');
    debut = fin + 1;
  }
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  out.texte = std::move(texte);
  return out;
}

void EcrireFichierOctets(const QString& fileName, const QByteArray& bytes, AccesFichier acces) {
  QSaveFile file(fileName);
  const bool ouvert = acces == AccesFichier::Usuel ? file.open(QIODevice::WriteOnly) : OuvrirFichierPrive(file);
  // Any failed step skips the commit, so an existing file keeps its content.
  if (!ouvert || file.write(bytes) != bytes.size() || !file.commit())
    throw Error(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(fileName, RaisonEchecFichier(file)));
}

void EcrireFichierEncode(const QString& fileName, const QString& text, EncodageFichier encodage, AccesFichier acces) {
  switch (encodage) {
    case EncodageFichier::Windows1252: return EcrireFichierOctets(fileName, Win1252::encode(text), acces);
    case EncodageFichier::Utf8: return EcrireFichierOctets(fileName, text.toUtf8(), acces);
    case EncodageFichier::Utf8AvecBom:
      return EcrireFichierOctets(fileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), acces);
  }
}

void EcrireFichierCrLf(const QString& fileName, const QString& text, EncodageFichier encodage, AccesFichier acces) {
  QString crlf = text;
  // All breaks are first reduced to "\n", then expanded; expanding directly would turn an existing
  // "\r\n" into "\r\r\n".
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  EcrireFichierEncode(fileName, crlf, encodage, acces);
}

void EcrireLignesFichier(const QString& fileName, const QStringList& lines, EncodageFichier encodage,
                         AccesFichier acces) {
  // A line keeps what it holds: a quoted field's own line break stays as it was typed.
  QString text;
  // The last line gets its break too, and no lines give an empty text. Going through
  // EcrireFichierCrLf would rewrite the breaks inside a line.
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  EcrireFichierEncode(fileName, text, encodage, acces);
}

void EcrireFichierTexte(const QString& fileName, const QString& text, bool utf8, AccesFichier acces) {
  // Windows-1252 is used only if it can hold every character; otherwise the text goes out as UTF-8
  // with its mark, which LireFichierTexte recognizes.
  const bool win1252 = !utf8 && Win1252::canEncode(text);
  EcrireFichierCrLf(fileName, text, win1252 ? EncodageFichier::Windows1252 : EncodageFichier::Utf8AvecBom, acces);
}
