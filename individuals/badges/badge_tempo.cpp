/*
 * Reads the two temporary badge settings and writes the query that lists the badges. The checks
 * without a parameter find their dataset, a replacement first and the central module's otherwise,
 * and hand it to the ones that take it.
 */
#include "individuals/badges/badge_tempo.h"
#include "app/data/cdm.h"
#include "foundation/common/workstation.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

bool ParamAppliColonneEgaleUn(DataSet& paramAppli, const QString& colonne) {
  try {
    if (!paramAppli.Active()) paramAppli.Open();
    const Field* f = paramAppli.FindField(colonne);
    // No row or a null value also counts as off; the value is read last, once the column and a row
    // are known to exist.
    return f && !paramAppli.IsEmpty() && !f->IsNull() && f->AsInteger() == 1;
  } catch (const std::exception&) {
    if (IsDebogueurActif()) throw;
    return false;
  }
}

bool BadgeTempoUtilise(DataSet& paramAppli) {
  return ParamAppliColonneEgaleUn(paramAppli, QStringLiteral("BADGE_TEMPO_ACTIF"));
}

bool BadgeTempoEtBadge1(DataSet& paramAppli) {
  return ParamAppliColonneEgaleUn(paramAppli, QStringLiteral("BADGE_TEMPO_AND_BADGE1"));
}

namespace {
// Neither replacement is owned here: whoever sets them must reset them before destroying the
// datasets.
DataSet* g_paramAppli = nullptr;
TZylClientDataSet* g_requete = nullptr;

DataSet* paramAppliCentral() {
  if (g_paramAppli) return g_paramAppli;
  return cdm() ? &cdm()->ParamAppliSDS : nullptr;
}
}  // namespace

void RemplacerSourcesBadgeTempo(DataSet* paramAppli, TZylClientDataSet* requete) {
  g_paramAppli = paramAppli;
  g_requete = requete;
}

TZylClientDataSet* RequeteBadgeTempo() {
  if (g_requete) return g_requete;
  return cdm() ? &cdm()->SelectCDS : nullptr;
}

bool BadgeTempoUtilise() {
  DataSet* ds = paramAppliCentral();
  return ds && BadgeTempoUtilise(*ds);
}

bool BadgeTempoEtBadge1() {
  DataSet* ds = paramAppliCentral();
  return ds && BadgeTempoEtBadge1(*ds);
}

QString RequeteListeBadgesTempo(bool badgeTempoEtBadge1) {
  // In SQL, joining a null gives null, so without coalesce a missing first name would blank the
  // whole name.
  QString sql = QStringLiteral("select Badge_tempo, Badge, (nom  ||") + QuotedStr(u" ") +
                QStringLiteral("|| coalesce(prenom,") + QuotedStr(u"") + QStringLiteral(")) as ") +
                QStringLiteral("\"nom prenom\" ") + QStringLiteral(" from individu where  badge_tempo is not null ");
  if (!badgeTempoEtBadge1) sql += QStringLiteral(" and badge_tempo_actif = 1 ");
  return sql + QStringLiteral(" order by nom");
}
