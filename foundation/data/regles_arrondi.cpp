#include "foundation/data/regles_arrondi.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/logger.h"
#include "foundation/data/parameters.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/sql_quote.h"

namespace {
// The row's value; the workstation's when the installation has none yet,
// written there unless the database is only consulted.
bool regle(TParameters& p, const QString& nom, bool valeurPoste, const QString& designation, bool ecrire) {
  const QString section = QStringLiteral("general");
  const QString global = TParameters::GetGlobalstring();
  const QString lue = p.GetGlobalValue(section, nom).trimmed();
  if (!lue.isEmpty()) return lue == QLatin1String("1");
  if (!ecrire) return valeurPoste;
  try {
    p.EnsureRow(section, nom, global, designation);
    // Only an empty row takes the value: of two workstations starting
    // together on a new database, the first one's value stays and the other
    // reads it back below.
    p.Dataset().ExecSQL(QStringLiteral("update PARAMETERS set CONTENT = ") +
                        QuotedStr(valeurPoste ? u"1" : u"0") +
                        QStringLiteral(", \"TYPE\" = 'Boolean' where SECTION = ") + QuotedStr(section) +
                        QStringLiteral(" and NAME = ") + QuotedStr(nom) + QStringLiteral(" and COMPUTER = ") +
                        QuotedStr(global) + QStringLiteral(" and coalesce(trim(CONTENT), '') = ''"));
  } catch (const std::exception& e) {
    // This run rounds by the workstation's value; the next start writes it.
    LogError(QStringLiteral("Règle d'arrondi %1 non enregistrée").arg(nom), e);
    return valeurPoste;
  }
  return p.GetGlobalValue(section, nom).trimmed() == QLatin1String("1");
}
}  // namespace

void ChargerReglesArrondi(TParameters& parametres, const TVarnokeCSv2Ini& ini) {
  // An archive consulted is read as it is.
  const bool ecrire = !ini.ConsultationSeule;
  const bool vrai = regle(parametres, QStringLiteral("ArrondiVrai"), ini.ArrondiVrai,
                          QStringLiteral("Arrondi des montants au centime le plus proche (1) ou inférieur (0)"), ecrire);
  const bool remisePrincipe =
      regle(parametres, QStringLiteral("ArrondiVraiRemisePrincipe"), ini.ArrondiVraiRemisePrincipe,
            QStringLiteral("Arrondi de la remise de principe au centime le plus proche (1) ou inférieur (0)"), ecrire);
  SetReglesArrondi(vrai, remisePrincipe);
}
