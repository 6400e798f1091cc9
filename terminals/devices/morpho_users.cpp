/*
 * Answers badge questions from a dataset over MORPHO_USERS that stays open between calls. The
 * first call checks for the BADGE column and keeps the answer; if it is there, the module is
 * created, runs the export program and reads the users. Both the answer and the module last until
 * the program state is reset.
 */
#include "terminals/devices/morpho_users.h"
#include "foundation/common/run_process.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/program_state.h"
#include "platform/db/colonne_existe.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Empty means not asked yet, which differs from a known false.
std::optional<bool>& actif() {
  static std::optional<bool> connu;
  return connu;
}

std::unique_ptr<TMorphoUsers>& instance() {
  static std::unique_ptr<TMorphoUsers> module;
  return module;
}

const bool reinitialisation = [] {
  RegisterProgramStateReset([] {
    instance().reset();
    actif().reset();
  });
  return true;
}();

}  // namespace

const QString TMorphoUsers::ProgrammeExport = QStringLiteral("MorphoUsersVersVarnoke.exe");

bool TMorphoUsers::IsActif() {
  (void)reinitialisation;
  std::optional<bool>& connu = actif();
  if (!connu) {
    try {
      TZylClientDataSet q;
      BindToGlobalConnection(q);
      connu = ColonneExiste(BoundAttachment(q), QStringLiteral("MORPHO_USERS"), QStringLiteral("BADGE"));
    } catch (const std::exception&) {
      connu = false;
    }
  }
  return *connu;
}

TMorphoUsers* TMorphoUsers::Instance() {
  if (!IsActif()) return nullptr;
  std::unique_ptr<TMorphoUsers>& m = instance();
  if (!m) m.reset(new TMorphoUsers());
  return m.get();
}

TMorphoUsers::TMorphoUsers() {
  BindToGlobalConnection(users_);
  BindToGlobalConnection(params_);
  users_.SetText(QStringLiteral("select * from MORPHO_USERS order by badge"));
  // If the settings table cannot be opened, the export run is skipped too, and users_ stays closed
  // until HasBadge opens it.
  try {
    params_.OpenSQL(QStringLiteral("select * from MORPHO_PARAMS"));
    rafraichir(true);
  } catch (const std::exception&) {
    // The export program's settings or its run are not needed to read the
    // users: the module stays usable without them.
  }
}

bool TMorphoUsers::HasBadge(qint64 badge) {
  if (badge == 0) return false;
  TMorphoUsers* m = Instance();
  if (!m) return false;
  if (!m->users_.Active()) m->users_.OpenSQL(QStringLiteral("select * from MORPHO_USERS order by badge"));
  return m->users_.Locate(QStringLiteral("BADGE"), badge, {});
}

void TMorphoUsers::Rafraichir(bool lancer) {
  if (TMorphoUsers* m = Instance()) m->rafraichir(lancer);
}

// The program must finish before the users are read, or its new rows would be missed. An open
// dataset is reopened on its current row; a closed one is simply opened.
void TMorphoUsers::rafraichir(bool lancer) {
  if (lancer) {
    const QString dossier = QCoreApplication::applicationDirPath();
    const QString programme = QDir(dossier).filePath(ProgrammeExport);
    if (QFileInfo::exists(programme))
      RunProcess(QLatin1Char('"') + programme + QStringLiteral("\" auto"), nullptr, true, false, dossier);
  }
  if (users_.Active())
    ReopenKeepingId(users_);
  else
    users_.OpenSQL(QStringLiteral("select * from MORPHO_USERS order by badge"));
}
