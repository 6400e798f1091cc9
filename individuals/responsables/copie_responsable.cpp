/*
 * Picks a list of column names, contact or bank, and hands it to CopyNamedFieldValues, which does
 * the copying between the two datasets. The lists name columns, not positions.
 */
#include "individuals/responsables/copie_responsable.h"
#include "foundation/data/dataset_utils.h"

QStringList ColonnesCopieCiviles() {
  return {QStringLiteral("RESPONSABLE"), QStringLiteral("ADRESSE1"),  QStringLiteral("ADRESSE2"),
          QStringLiteral("CODE_POSTAL"), QStringLiteral("VILLE"),     QStringLiteral("TELEPHONE"),
          QStringLiteral("TELECOPIE"),   QStringLiteral("MAIL")};
}

QStringList ColonnesCopieFinancieres(bool modeIBAN) {
  QStringList colonnes{QStringLiteral("TIRE_BENEFICIAIRE"), QStringLiteral("MODE"),
                       QStringLiteral("RIB"),               QStringLiteral("COMPENSATION"),
                       QStringLiteral("ID_CHEQUE"),         QStringLiteral("DOMICILIATION"),
                       QStringLiteral("ORGANISME")};
  // RIB stays in the list in IBAN mode; BIC is added to it.
  if (modeIBAN) colonnes << QStringLiteral("BIC");
  return colonnes;
}

void CopierDonneesResponsable(DataSet& source, DataSet& cible, bool civiles, bool modeIBAN) {
  // modeIBAN has no effect on the contact list.
  CopyNamedFieldValues(source, cible, civiles ? ColonnesCopieCiviles() : ColonnesCopieFinancieres(modeIBAN));
}
