#pragma once
// Whether optional terminal features are installed at this school, told by
// their tables and settings (the main window shows their menus by them).
#include <QtCore/QString>

class TParameters;
class TZylClientDataSet;

// The forgotten-badge table exists: asked once on a scratch dataset, then
// kept for the run.
class TbadgeOubli {
public:
  static bool TableExiste(TZylClientDataSet& scratch);
  static void Oublier();  // the next question asks the database again
  // An empty text is accepted; otherwise four digits, else raises "Le mot
  // de passe doit avoir 4 chiffres".
  static void VerifierMotPasse(const QString& texte);
};

// The kiosks have sent collections (BORNE_TELECOLLECTE has rows); false on
// any error or without a dataset.
bool TelecollecteActive(TZylClientDataSet* dataset);

// The global parameter Export/unitecnic is "1" (the Dialog 900 export and,
// with INDIVIDU.BADGE2, the key-ring badge).
bool ExportUnitecnicActif(TParameters& parametres);
