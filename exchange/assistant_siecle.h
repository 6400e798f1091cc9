#pragma once
// What the SIECLE import wizard reads and writes outside the run: the
// establishments of its step 2, the first free badge and the regime
// correspondence of step 3.
#include "exchange/fichier_siecle.h"
#include <QtCore/QString>
#include <vector>

class SqlConnection;

struct EtablissementSiecle {
  int id = 0;
  QString designation;
  QString code;
  int type = 0;  // Type_Etablissement: 1 collège, 2 lycée (0 unknown)
  bool provisoire = false;  // "Nouvel établissement", created at the run only
};

namespace AssistantSiecle {
// "Nouvel établissement": the provisional row's designation.
QString NouvelEtablissement();
// Every ETABLISSEMENT, then the provisional row, id 0 (the run creates it
// and takes its id from the generator; reading moves nothing).
std::vector<EtablissementSiecle> Etablissements(SqlConnection* connexion = nullptr);
// "select max(badge) from individu " + 1.
int PremierBadge(SqlConnection* connexion = nullptr);
// The correspondence of step 3 (one transaction): REGIME_SCONET cleared
// first when the codes are recordable; each file regime set on the REGIME
// of its mapped designation, else on the REGIME designated like its code,
// else on a new REGIME made from its code; its rid follows. False with the
// database's text when nothing could be written.
bool EnregistrerRegimes(TFichierSiecle& fichier, QString& erreur, SqlConnection* connexion = nullptr);
// The same for the codes of another import, mapped in REGIME.<colonne>
// ("REGIME_APLON" for Aplon's).
bool EnregistrerRegimes(std::vector<TFichierSiecle::RegimeSconet>& regimes, bool enregistrables,
                        const QString& colonne, QString& erreur, SqlConnection* connexion = nullptr);
}  // namespace AssistantSiecle
