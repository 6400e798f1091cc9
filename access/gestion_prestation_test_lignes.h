#pragma once
// The evening study (Ecole::Prestations), as the prestation editor's tests
// add it to their copy of the school: an access prestation whose opening
// row keeps four slots (the editor shows three) and one reader. It stays
// out of the shared school, where the decision engine would find it open at
// the parking's reader and the tests of the parking's passages would change.
#include <QtCore/QStringList>

inline QStringList LignesEtudeDuSoir() {
  return {
      QString::fromUtf8("insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION, CONTROLE_PARITE, "
                        "ARCHIVAGE_PASSAGE, REMISE_PRINCIPE, NO_CONTROL) "
                        "values (14400, 'ÉTUDE DU SOIR', 3, 40, 12, 1, 1, 0, 0)"),
      QString::fromLatin1("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, "
                          "MERCREDI, JEUDI, VENDREDI, SAMEDI, DIMANCHE) values (14400, 1, 14400, 1, 14400, 1, 1, 0, 1, "
                          "1, 0, 0)"),
      QString::fromLatin1("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                          "values (14400, 14400, '1899-12-30 07:30:00', '1899-12-30 08:15:00')"),
      QString::fromLatin1("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                          "values (14401, 14400, '1899-12-30 12:00:00', '1899-12-30 13:30:00')"),
      QString::fromLatin1("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                          "values (14402, 14400, '1899-12-30 17:00:00', '1899-12-30 18:30:00')"),
      QString::fromLatin1("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                          "values (14403, 14400, '1899-12-30 19:00:00', '1899-12-30 20:00:00')"),
      QString::fromLatin1("insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (14400, 14400, 4)"),
      // Past the rows above, so that what the tests create never meets them.
      QString::fromLatin1("set generator PRESTATION to 14400"),
      QString::fromLatin1("set generator ACCES to 14400"),
      QString::fromLatin1("set generator HEURE_ACCES to 14403"),
      QString::fromLatin1("set generator PRESTATION_LECTEUR to 14400"),
  };
}
