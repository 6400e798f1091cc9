/*
 * Runs one payment pass over the selected individuals: a query gives their ids, a check by the
 * engine splits them into ids to pay and anomaly lines, then the first group is paid one by one.
 * The results stay in the public lists, which Executer clears at its start, so they describe the
 * last run. The engine is held by reference and must outlive this object, and its Calcul must be
 * set before the query is built. The anomaly window and the gauge are optional callbacks; the
 * other messages go through the message helpers.
 */
#include "aids/paiement_bourses_run.h"
#include "aids/requete_aides.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"

namespace {
const QString kCaption = QStringLiteral("Paiement des bourses");

}  // namespace

TPaiementBoursesRun::TPaiementBoursesRun(TPaiementBourse& paiement, ServicesPaiementBourses services)
    : paiement_(paiement), services_(std::move(services)) {}

void TPaiementBoursesRun::jauge(int pourcent) {
  if (services_.Jauge) services_.Jauge(pourcent);
}

// The number announced is that of the lines in Anomalies, not of individuals. Without the callback
// nothing is shown and the caller has to read Anomalies itself.
void TPaiementBoursesRun::afficherAnomalies() {
  if (services_.AfficherListe)
    services_.AfficherListe(S("Liste des anomalies"), S("Il y a ") + QString::number(Anomalies.size()) + S(" anomalies."),
                            Anomalies);
}

bool TPaiementBoursesRun::OptionBourses(const char* colonne) {
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    // A column name cannot be a bound parameter, so it is pasted into the text and must be a fixed
    // name from the code. A null or non-numeric value converts to 0 and gives false.
    return RequeteAides::Valeur(ds, S("select %1 from PARAM_BOURSES").arg(QLatin1String(colonne))).toInt() == 1;
  } catch (const std::exception&) {
    return false;
  }
}

QString TPaiementBoursesRun::RequeteIndividus(const QString& condition) {
  TCalculSoldes* calcul = paiement_.Calcul;
  if (!calcul) throw Error(S("Aucun calcul des soldes"));
  calcul->CreerModules();
  // A blank condition adds nothing, which avoids a dangling AND. The text is not bracketed here,
  // so a condition with an OR at its top level must bring its own brackets.
  const QString et = condition.trimmed().isEmpty() ? QString() : S(" AND ") + condition;
  // The frames' conditions name the tables: so does the query.
  // A holder by his scholarship record, the one the payment computes with.
  const QString retenue = SQLBourseIndivRetenue(S("BOURSE_INDIV"));
  // UNION drops identical rows, so someone found by both halves comes out once, and the sort uses
  // positions: name, first name, id. The second half joins BOURSE_INDIV only loosely, so that a
  // condition naming that table still resolves for people without such a record.
  return S(" Select INDIVIDU.ID, INDIVIDU.NOM, INDIVIDU.PRENOM, INDIVIDU.BADGE from INDIVIDU join BOURSE_INDIV on "
           "BOURSE_INDIV.individu = INDIVIDU.id and") +
         retenue + calcul->BourseDM()->GetWhereBoursier() + et +
         S(" UNION Select INDIVIDU.ID, INDIVIDU.NOM, INDIVIDU.PRENOM, INDIVIDU.BADGE from INDIVIDU join BOURSES b on "
           "INDIVIDU.id = b.individu left join BOURSE_INDIV on BOURSE_INDIV.individu = INDIVIDU.id and") +
         retenue + S(" where b.AUTRE_BOURSE = 1 and b.ACTIF = 1 and b.TRAITER = 0 ") +
         et + S(" order by 2, 3, 1");
}

TPaiementBoursesRun::Issue TPaiementBoursesRun::Executer(const TChoixPaiementBourses& choix) {
  Individus.clear();
  APayer.clear();
  Payes.clear();
  Anomalies.clear();

  paiement_.TraiterDeductions = choix.Deductions;
  paiement_.TypesChoisis = choix.Types;
  if (choix.Types.isEmpty() && !choix.Deductions) {
    AfficheMessage(S("Selectionner au moins une bourse à traiter"));
    return Issue::Refus;
  }

  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(RequeteIndividus(choix.ConditionSelection));
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int id = ds.Fields(0).AsInteger();
    // Keeps the order of the query and lets each individual be checked and paid at most once in a
    // run.
    if (!Individus.contains(id)) Individus << id;
  }
  ds.Close();

  // The check pass (a run of deductions only is checked too).
  if (Individus.isEmpty()) {
    AfficheMessage(S("Aucun individu à traiter !"));
    return Issue::Aucun;
  }
  {
    ProgressionScope progression(kCaption, S("Vérification des anomalies "), int(Individus.size()));
    jauge(0);
    int position = 0;
    for (int id : Individus) {
      if (paiement_.Verifier(id)) APayer << id;
      else Anomalies << paiement_.GetLignesAnomalies();
      ++position;
      progression.Position(position);
      // The multiplication comes first because the division is on integers: the third of 8 gives
      // 300 / 8 = 37, whereas 3 / 8 would give 0. The size is not zero here, an empty selection
      // having returned above.
      jauge(position * 100 / int(Individus.size()));
    }
    jauge(-1);
  }
  if (!Anomalies.isEmpty()) afficherAnomalies();

  // Tested before APayer, so a simulation ends with this result even when nobody passed the check.
  if (choix.Simulation) {
    if (Anomalies.isEmpty()) AfficheMessage(S("Aucune anomalie détectée pour le traitement des bourses."));
    return Issue::Simulation;
  }
  if (APayer.isEmpty()) {
    AfficheMessage(S("Aucun individu à traiter"));
    return Issue::Aucun;
  }
  if (!Anomalies.isEmpty() &&
      AfficheMessageDlg(S("Traiter les fiches sans anomalie ?"), MessageKind::Question, MsgButton::Oui | MsgButton::Non) !=
          ModalResult::mrYes)
    return Issue::Annule;

  // The payment pass: the payee names are completed only now (a simulation
  // writes nothing).
  Anomalies.clear();
  {
    TZylClientDataSet maj;
    BindToGlobalConnection(maj);
    // Fills only the null names, so running it again changes nothing already set. It stands
    // outside the try below: an error here leaves Executer before anyone is paid.
    RequeteAides::Executer(maj, S("update RESPONSABLE set TIRE_BENEFICIAIRE = RESPONSABLE where TIRE_BENEFICIAIRE is null"));
  }
  {
    ProgressionScope progression(kCaption, S("Paiement des bourses "), int(APayer.size()));
    jauge(0);
    int position = 0;
    for (int id : APayer) {
      // One failed payment does not stop the others. The id enters Payes only once Payer has
      // returned, and the lines listed come from the engine, not from the exception's text.
      try {
        paiement_.Payer(id);
        Payes << id;
      } catch (const std::exception&) {
        Anomalies << paiement_.GetLignesAnomalies();
      }
      ++position;
      progression.Position(position);
      jauge(position * 100 / int(APayer.size()));
    }
    jauge(-1);
  }
  if (Anomalies.isEmpty()) {
    AfficheMessage(S("Le traitement des bourses est terminé"));
    return Issue::Termine;
  }
  afficherAnomalies();
  return Issue::Anomalies;
}
