#pragma once
// Captions a window cuts: every button, label, check box, radio button, group
// box title, tab and column header shown whose text is wider than the room
// its style leaves it (the font's metrics, the style's borders and padding,
// so the program's skin when it is on). Controls hidden, on a page not
// shown or without text are not read. The pictures of the tests
// (screenshot.h) check every window they draw; a sweep that opens windows
// calls it on each:
//   for (const QString& coupee : LegendesCoupees(fenetre)) ...;   // "BtnAucun (QPushButton) "Aucun": 66 px for 50"
//   ExpectLegendesEntieres(fenetre, QStringLiteral("Gestion des logins"));  // one failure for each
#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

// One line for each caption cut: the control (its name and those of its
// named parents up to the window, its class), its text, the width it needs
// and the width it has.
QStringList LegendesCoupees(const QWidget& fenetre);

// A failure of the running test for each caption cut, naming the window
// (nomFenetre, or the window's name and title when empty) and the control.
void ExpectLegendesEntieres(const QWidget& fenetre, const QString& nomFenetre = QString());
