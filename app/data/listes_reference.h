#pragma once
// The statements of the reference lists the windows offer in their
// selection frames, check lists and combos: id and designation, ordered by
// designation. A window sets them on its dataset and never writes them:
//   regimes.SetCommandText(RequeteListeRegimes());
//   FSelectRegime->Initialiser(regimes, "INDIVIDU.REGIME", "Régime");
#include <QtCore/QString>

QString RequeteListeRegimes();
// The whole list; TDM::GetSQLDivisions narrows it to the user's divisions.
QString RequeteListeDivisions();
QString RequeteListeEtablissements();
// The establishments with a number (those a bank file is made for), the
// designation as NOM.
QString RequeteListeEtablissementsNumerotes();
