#include "foundation/common/text_files.h"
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
  const bool bom = bytes.startsWith("\xEF\xBB\xBF");
  bool ascii = true;
  for (char c : bytes)
    if (uchar(c) >= 0x80) { ascii = false; break; }
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString decoded = utf8.decode(bom ? bytes.mid(3) : bytes);
  out.utf8 = bom || (!ascii && !utf8.hasError());
  out.texte = out.utf8 || ascii ? decoded : Win1252::decode(bytes);
  out.texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

void EcrireFichierOctets(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw Error(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(fileName, file.errorString()));
}

void EcrireFichierEncode(const QString& fileName, const QString& text, EncodageFichier encodage) {
  switch (encodage) {
    case EncodageFichier::Windows1252: return EcrireFichierOctets(fileName, Win1252::encode(text));
    case EncodageFichier::Utf8: return EcrireFichierOctets(fileName, text.toUtf8());
    case EncodageFichier::Utf8AvecBom: return EcrireFichierOctets(fileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
  }
}

void EcrireFichierCrLf(const QString& fileName, const QString& text, EncodageFichier encodage) {
  QString crlf = text;
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  EcrireFichierEncode(fileName, crlf, encodage);
}

void EcrireLignesFichier(const QString& fileName, const QStringList& lines, EncodageFichier encodage) {
  // A line keeps what it holds: a quoted field's own line break stays as it was typed.
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  EcrireFichierEncode(fileName, text, encodage);
}

void EcrireFichierTexte(const QString& fileName, const QString& text, bool utf8) {
  const bool win1252 = !utf8 && Win1252::canEncode(text);
  EcrireFichierCrLf(fileName, text, win1252 ? EncodageFichier::Windows1252 : EncodageFichier::Utf8AvecBom);
}
