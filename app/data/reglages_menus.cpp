/*
 * Fills the menu context from two sources, the database through the data module and the parameter
 * store, with LireReglagesMenus as the entry point. Either source may be null, and the fields
 * drawn from it then keep the values they came with. Most queries go through lire, which turns a
 * failed read into an empty optional; the code then either settles on a default with value_or or
 * stores the empty optional, so that "unknown" stays distinct from "no".
 */
#include "app/data/reglages_menus.h"
#include "app/data/cdm.h"
#include "app/menu_rules.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/parameters.h"
#include "platform/base/sql_quote.h"
#include "platform/db/colonne_existe.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <optional>
#include <type_traits>

namespace {

// Only std::exception is caught; anything else thrown goes on to the caller. The decay makes the
// optional hold a value of its own, even when the callable returns a reference.
template <class Lecture>
auto lire(Lecture&& lecture) -> std::optional<std::decay_t<decltype(lecture())>> {
  try {
    return lecture();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void lireBase(ContexteMenus& c, Tcdm* m) {
  auto valeur = [m](const char* sql) { return m->SelectCDS.GetSQLInteger(QString::fromLatin1(sql)); };
  auto colonne = [m](const char* table, const char* nom) {
    return ColonneExiste(BoundAttachment(m->CDSBaseInfos), QString::fromLatin1(table), QString::fromLatin1(nom));
  };
  c.Sconet = lire([&] { return valeur("select ISC from PARAMETRES_GENERAUX") == 1; }).value_or(false);
  c.OrtValider = lire([&] { return valeur("select ORT_VALIDER from PARAMETRES_GENERAUX") == 1; }).value_or(false);
  c.NoDeleteInForms = lire([&] { return valeur("select NO_DELETE_IN_FORMS from PARAM_APPLI") == 1; }).value_or(false);
  // Any non-zero value counts here, where the flags above need exactly 1: a stored 2 gives true
  // for this field but would give false for Sconet.
  c.SuspensionInactive =
      lire([&] { return valeur("select SUSPENSION_NOT_ACTIF from PARAM_APPLI") != 0; }).value_or(false);
  // Both columns share one lire, so a failed query leaves the whole answer empty. When the first
  // column is 1 the second is not asked.
  c.QuotientBourse = lire([&] {
    return valeur("select USE_QUOTIENT_BOURSE from PARAM_BOURSES") == 1 ||
           valeur("select USE_REDUCTION from PARAM_BOURSES") == 1;
  });
  c.Handkey = lire([m] { return m->HandKeyActif(); });
  c.BadgesTempo = lire([&] { return valeur("select count(*) from individu where badge_tempo is not null") > 0; });
  c.IndividuAColonneMail = lire([&] { return colonne("INDIVIDU", "MAIL"); }).value_or(false);
  c.ColonneBadge2 = lire([&] { return colonne("INDIVIDU", "BADGE2"); }).value_or(false);
  c.ColonneImmatriculation = lire([&] { return colonne("INDIVIDU", "IMMATRICULATION"); }).value_or(false);
  c.CarteJeuneOccitanie =
      lire([&] {
        return valeur("select count(*) from rdb$relations where rdb$relation_name = 'CARTE_JEUNE_OCCITANIE_STATUT'") > 0;
      }).value_or(false);
  c.BoissonAdd = lire([m] { return m->BoissonAddActif(); }).value_or(false);
  c.PrestationPresence = lire([m] {
    return m->SelectCDS.GetSQLInteger(QStringLiteral("select count(*) from prestation where designation=") +
                                      QuotedStr(QStringLiteral("<PRESENCE>"))) > 0;
  });
}

void lireParametres(ContexteMenus& c, Tcdm* m, TParameters* p, const QString& dossierProgramme) {
  // The skin type is this computer's parameter, first copied from the
  // database-wide column when the computer has none yet.
  c.TypeSkin = lire([&] {
                 const QString section = QStringLiteral("general"), nom = QStringLiteral("TYPE_SKIN");
                 // This read can also write: the copy needs a data module and an existing column,
                 // and is skipped once the computer has its own value.
                 if (m && !p->ExistsForComputer(section, nom) &&
                     ColonneExiste(BoundAttachment(m->CDSBaseInfos), QStringLiteral("PARAM_APPLI"), nom))
                   p->SetLocalValue(section, nom,
                                    m->SelectCDS.GetSQLString(QStringLiteral("select TYPE_SKIN from PARAM_APPLI")));
                 return p->GetLocalValue(section, nom).toInt();
               })
                   .value_or(0);
  if (m) {
    c.SkinFilename =
        lire([&] { return m->SelectCDS.GetSQLString(QStringLiteral("select SKIN_FILENAME from PARAM_APPLI")); })
            .value_or(QString());
    // With "/opt/app" as program folder, "skin.png" becomes "/opt/app/skin.png". An empty name
    // would resolve to the folder itself, which can exist, hence the isEmpty test below.
    const QString chemin =
        QFileInfo(c.SkinFilename).isAbsolute() ? c.SkinFilename : QDir(dossierProgramme).filePath(c.SkinFilename);
    c.SkinFilenameExiste = !c.SkinFilename.isEmpty() && QFileInfo::exists(chemin);
  }
  c.Retards = lire([p] {
    return p->GetGlobalValue(QStringLiteral("general"), QStringLiteral("retard")) == QLatin1String("1") ||
           p->GetGlobalValue(QStringLiteral("general"), QStringLiteral("retard_ticket")) == QLatin1String("1");
  });
}

}  // namespace

void LireReglagesMenus(ContexteMenus& c, Tcdm* m, TParameters* p, const QString& dossierProgramme) {
  if (m) lireBase(c, m);
  if (p) lireParametres(c, m, p, dossierProgramme);
  if (m) {
    c.Version3 = m->ROZA3;
    c.Version4 = m->VRKV4;
    c.BoursesInactives = !m->BoursesActives;
    // Not passed through lire: on failure Groupes keeps the value it already had.
    try {
      c.Groupes = m->GROUPES_ACTIF();
    } catch (const std::exception&) {
    }
  }
}
