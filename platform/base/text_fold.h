#pragma once
// Accent folding shared by the utility routines, local filters and searches:
// the Windows-1252 letters fold the same way everywhere.
#include <QtCore/QString>
#include <QtCore/QStringView>

// "Hélène Œuvre" -> "HELENE OEUVRE": accents removed, ligatures expanded, upper-cased.
QString foldUpper(QStringView text);
// Accents removed and ligatures expanded, case kept.
QString foldAccents(QStringView text);
