#pragma once
// What kind of badge a passage or a card was read from (PASSAGE.TYPEBADGE,
// BADGE.TYPE_BADGE hold the number).
#include <QtCore/QString>
#include <QtCore/QtGlobal>

enum TTypebadge : quint8 {
  BadgeClient = 0,     // an individual's badge
  BadgeJetable = 1,    // a disposable badge
  BadgeTechnique = 2,  // a technical badge
  BadgeInconnu = 3,    // not identified
};

constexpr int NombreTypesBadge = 4;

// The value name ("BadgeJetable"); the number itself outside the list.
QString NomTypeBadge(int valeur);
