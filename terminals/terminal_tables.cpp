/*
 * Tells which optional terminal features a school has by asking its database, with a failed
 * question taken as "no", and checks the form of a badge password. The answer about the
 * forgotten-badge table is shared and kept until Oublier or a program state reset clears it; the
 * other questions are asked again at each call.
 */
#include "terminals/terminal_tables.h"
#include "foundation/data/parameters.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include <algorithm>
#include <exception>
#include <optional>

namespace {

// Three states: empty means not asked yet.
std::optional<bool>& tableBadgeOubli() {
  static std::optional<bool> connue;
  return connue;
}

// Initialised at start-up for its side effect, registering the reset.
const bool reinitialisation = [] {
  RegisterProgramStateReset([] { tableBadgeOubli().reset(); });
  return true;
}();

}  // namespace

bool TbadgeOubli::TableExiste(TZylClientDataSet& scratch) {
  (void)reinitialisation;
  std::optional<bool>& connue = tableBadgeOubli();
  if (!connue) {
    try {
      scratch.GetSQLInteger(QStringLiteral("select count(*) as N from BADGE_OUBLI_INDIVIDU"));
      connue = true;
    } catch (const std::exception&) {
      // This answer is kept too, whatever the error was.
      connue = false;
    }
  }
  return *connue;
}

void TbadgeOubli::Oublier() { tableBadgeOubli().reset(); }

bool TelecollecteActive(TZylClientDataSet* dataset) {
  if (!dataset) return false;
  try {
    // Unlike TableExiste, an existing but empty table gives false.
    return dataset->GetSQLInteger(QStringLiteral("select count(*) as N from BORNE_TELECOLLECTE ")) > 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool ExportUnitecnicActif(TParameters& parametres) {
  try {
    return parametres.GetGlobalValue(QStringLiteral("Export"), QStringLiteral("unitecnic")) == QLatin1String("1");
  } catch (const std::exception&) {
    return false;
  }
}

void TbadgeOubli::VerifierMotPasse(const QString& texte) {
  if (texte.isEmpty()) return;
  // Four digits, as the readers' keypads type them (no sign, no blank).
  const bool chiffres = texte.size() == 4 && std::all_of(texte.begin(), texte.end(), [](QChar c) {
    // Compared with ASCII digits, as QChar::isDigit accepts those of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
  if (!chiffres) throw Error(QStringLiteral("Le mot de passe doit avoir 4 chiffres"));
}
