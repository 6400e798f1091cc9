#pragma once
// Splitting and joining the delimited lines of imported files.
#include <QtCore/QString>
#include <QtCore/QStringList>

// The pieces of `text` between separators: "a;;b" -> a, "", b; ";a" -> "", a;
// "a;" -> a alone (no empty piece after a final separator); "" -> none. A
// separator that is not exactly one character never matches. With `trim`
// each piece loses its blanks and control characters at both ends.
QStringList ExplodeString(const QString& separator, const QString& text, bool trim = false);
QString ImplodeString(const QString& separator, const QStringList& items);
// Piece `index` (from 0) of the untrimmed split; empty past the last piece.
QString GetExplodeItem(int index, const QString& separator, const QString& text);
QString GetFirstExplodeItem(const QString& separator, const QString& text);
// "  dUPONT " -> "Dupont": lower-cased and trimmed, the first character
// upper-cased when it is a-z.
QString CapitaliserTexte(const QString& text);
// Removes `c` from the start when the text begins with it, then the last
// character when it is the first remaining occurrence of `c`.
QString EnleverCaractereEncadrant(const QString& text, QChar c);
