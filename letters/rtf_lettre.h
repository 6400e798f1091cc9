#pragma once
// The letters' rich text: the models (LETTRES.LETTRE) and the archived
// letters are RTF, which Qt does not read. These routines read and write the
// part of RTF the family's rich-text editor writes: fonts and colours, bold,
// italic, underline, strike-out, size, highlight; alignment, indents,
// spacing and tabs; tabs, line and page breaks; bullets and numbered
// paragraphs; the page-number field; PNG and JPEG pictures.
//
//   auto doc = LireRtf(lettre);                  // "{\rtf1\ansi..." -> document
//   QByteArray rtf = EcrireRtf(*doc);            // one paragraph per line
//
// The writer never splits a run of one format ("[NOM]" in bold stays whole
// in the source, where the merge finds it) and writes the characters
// outside Windows-1252 as \uN. A text that is not RTF is read as plain text.
// The result windows' plain-text form stays Rtf::fromPlainText/toPlainText.
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <memory>

class QTextDocument;

// Replaces the content of `document` by the RTF text.
void LireRtf(QByteArrayView rtf, QTextDocument& document);
std::unique_ptr<QTextDocument> LireRtf(QByteArrayView rtf);
// Text without a size of its own is written in `taille` points: RTF's 12,
// or the size an editor shows it in.
QByteArray EcrireRtf(const QTextDocument& document, double taille = 12);
