#pragma once
// The "Copier" of a guardian frame: this guardian's contact or bank details
// into other guardians' rows. The columns are matched by name: the role
// datasets need not list RESPONSABLE's columns in the same order (a
// dataset opened on named columns, or a table whose later columns were
// added in another order, would otherwise receive each value in its
// neighbour's column).
#include <QtCore/QStringList>

class DataSet;

// RESPONSABLE, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, TELEPHONE, TELECOPIE, MAIL.
QStringList ColonnesCopieCiviles();
// TIRE_BENEFICIAIRE, MODE, RIB, COMPENSATION, ID_CHEQUE, DOMICILIATION,
// ORGANISME, then BIC in IBAN mode.
QStringList ColonnesCopieFinancieres(bool modeIBAN);

// Assigns each of those columns of the target the source's value where
// they differ. The target's state is left as it is (a row in edit takes
// the values and stays in edit); a column missing on either side, or
// refusing the value, is skipped.
void CopierDonneesResponsable(DataSet& source, DataSet& cible, bool civiles, bool modeIBAN);
