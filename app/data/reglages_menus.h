#pragma once
// What the main window's menus read from the database and the settings store
// at start-up, in one routine: the general settings' answers, the optional
// columns, the skin of the workstation, the modules' flags. Each answer is
// read on its own: one that fails keeps its fallback (std::nullopt, or the
// field's default) without hiding the others.
#include <QtCore/QString>

struct ContexteMenus;
class Tcdm;
class TParameters;

// `dossierProgramme`: where a relative skin file name is looked for.
void LireReglagesMenus(ContexteMenus& c, Tcdm* cdm, TParameters* parametres, const QString& dossierProgramme);
