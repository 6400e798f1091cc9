/*
 * Turns catalogue queries into lists of names, and lists of names into one ALTER statement each,
 * run on the global connection. The caller holds the list between the two steps, so a check can be
 * shown before anything is changed. Activation and the external re-indexing both go through the
 * ini object's connection check first, given the number of attachments this program owns. The
 * carry of the closed balances does its work inside a write transaction instead.
 */
#include "admin/fenetre_outils_regles.h"
#include "app/data/cdm.h"
#include "banking/cloture.h"
#include "foundation/common/run_process.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_simple_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {

// The dataset belongs to the central module, so it is closed on the normal path and before the
// rethrow alike. Only column 0 is read.
QStringList noms(const QString& sql) {
  Tcdm* module = cdm();
  if (!module) throw Error(S("Module central non créé"));
  TZylSimpleDataSet& ds = module->OuvrirSQL(sql);
  QStringList l;
  try {
    for (ds.First(); !ds.Eof(); ds.Next()) l << ds.Fields(0).AsString().trimmed();
  } catch (...) {
    ds.Close();
    throw;
  }
  ds.Close();
  return l;
}

void verifierSeul() {
  GlobalIniRequise().CheckOtherConnections(ConnexionsPropres());
}

// An empty list returns before the connection check, so it succeeds even while other programs are
// attached.
void activer(const QStringList& liste, QString (*instruction)(const QString&, bool)) {
  if (liste.isEmpty()) return;
  verifierSeul();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  for (const QString& nom : liste) {
    try {
      // Only errors of this call are reworded with the name; the refusal raised by verifierSeul
      // leaves with its own type.
      ds.ExecSQL(instruction(nom, true));
    } catch (const Error& e) {
      throw Error(S("Activation impossible de ") + nom + S(" : ") + e.message());
    }
  }
}

}  // namespace

QStringList TriggersInactifs() { return noms(GetInactiveTriggersSQL()); }

QStringList IndexInactifs(bool debug) { return noms(debug ? GetInactiveUniqueIndicesSQL() : GetInactiveIndicesSQL()); }

int ConnexionsPropres() { return ServeurRDM() ? ServeurRDM()->ConnectedCount() : 1; }

void ActiverTriggers(const QStringList& liste) { activer(liste, &GetSetTriggerActiveSQL); }

void ActiverIndex(const QStringList& liste) { activer(liste, &GetSetIndexActiveSQL); }

QString ProgrammeReindexation(const TVarnokeCSv2Ini& ini) {
  return ini.ReadString(S("Outils"), S("ReIndexation"), S("ReIndexation_VarnokeCSv2"));
}

// Both refusals come before the start, and a failed start skips `terminer`, so the client stays
// open. A BaseServer made of blanks counts as none.
void LancerReindexationExterne(TVarnokeCSv2Ini& ini, int connexionsPropres, const std::function<void()>& terminer) {
  if (!ini.ReadString(S("General"), S("BaseServer"), QString()).trimmed().isEmpty())
    throw Error(S("Ce programme ne peut être executer que sur le serveur"));
  ini.CheckOtherConnections(connexionsPropres);
  const QString programme = ProgrammeReindexation(ini);
  if (!LanceProgramme(programme, {S("-auto")}))
    throw Error(S("Impossible de lancer le process ") + programme + S(" -auto"));
  if (terminer) terminer();
}

void ReporterSoldesCloturesRestauration() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.InWriteTransaction([&] { TCloture::ReporterSoldesClotures(ds, true); });
}

QString ExplicationSauvegardeSimple() {
  return S("Ne lancez une sauvegarde simple que si vous ne parvenez pas à faire une sauvegarde normale.\n\n"
           "La sauvegarde simple compresse le fichier de la base de données dans un fichier zip (disque dur) "
           "ou dans un fichier de sauvegarde sur la disquette.\n\n"
           "La sauvegarde normale demande au serveur de base de données d'écrire un fichier de sauvegarde à "
           "côté de la base, fichier qui est ensuite compressé.\n\n"
           "La sauvegarde normale peut être lancée pendant que des programmes écrivent dans la base ; la "
           "sauvegarde simple ne doit pas l'être : le programme d'acquisition des lecteurs ou un poste client "
           "peuvent être ouverts, mais ils ne doivent rien enregistrer pendant la sauvegarde.");
}

