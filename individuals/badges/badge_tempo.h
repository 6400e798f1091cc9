#pragma once
// The temporary badge: a second badge number of an individual
// (INDIVIDU.BADGE_TEMPO) with its "Actif" switch (BADGE_TEMPO_ACTIF). The
// installation uses it when PARAM_APPLI.BADGE_TEMPO_ACTIF is 1; with
// PARAM_APPLI.BADGE_TEMPO_AND_BADGE1 at 1 it works beside the badge and
// has no switch. Older databases lack either column: then it is off.
#include <QtCore/QString>

class DataSet;
class TZylClientDataSet;

// True when the PARAM_APPLI dataset (opened when closed) has the column
// at 1. A missing column is false; any error is false too, except under a
// debugger, where it is raised again for the developer to see.
bool ParamAppliColonneEgaleUn(DataSet& paramAppli, const QString& colonne);
bool BadgeTempoUtilise(DataSet& paramAppli);
bool BadgeTempoEtBadge1(DataSet& paramAppli);
// The same on the central module's PARAM_APPLI; false without one.
bool BadgeTempoUtilise();
bool BadgeTempoEtBadge1();

// The datasets the class-level checks and the list use: the central
// module's PARAM_APPLI and scratch dataset, unless others are put in their
// place (a window shown without the central module, as in tests); nullptr
// gives the central ones back.
void RemplacerSourcesBadgeTempo(DataSet* paramAppli, TZylClientDataSet* requete);
// nullptr when there is neither a replacement nor a central module.
TZylClientDataSet* RequeteBadgeTempo();

// Every temporary badge with the badge and "NOM Prénom" (an individual
// without first name: the name and one blank); only those in use unless
// the temporary badge works beside the badge.
QString RequeteListeBadgesTempo(bool badgeTempoEtBadge1);
