/*
 * Answers the questions the individual's file asks outside its edit cycle and writes single fields
 * of the individual's row. The queries share one dataset owned by the object: a method that sets
 * its own SQL closes it first, copies the answer into a local and closes it again, so a result
 * left open there does not outlive the next call. EcrireIndividu and ViderChamp work on the
 * caller's dataset instead, and the free functions touch no database.
 */
#include "individuals/fiche/fiche_actions.h"
#include "access/custom_allow_acces.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QHash>
#include <QtCore/QTime>

// The lookup is exact, case included, in a table built at the first call. A page missing from it,
// or an empty name, gets the file's own context, 38.
int ContexteAidePage(const QString& page) {
  static const QHash<QString, int> contextes = {{S("Situation"), 40},     {S("TabSheetAcces"), 43},
                                               {S("Suspensions"), 46},   {S("Bourses"), 47},
                                               {S("TabSheetFrais"), 50}, {S("Responsables"), 51},
                                               {S("Informations"), 52},  {S("Historiques"), 53}};
  return contextes.value(page, ContexteAideFiche);
}

// The day is cut to midnight first, so a time already in `jour` does not count: 4 February 09:15
// with "12:30" gives 4 February 12:30, and with "25:99" gives 4 February 00:00.
DateTime MomentTestSuspension(DateTime jour, const QString& heure) {
  const DateTime date = jour.datePart();
  const QString h = heure.trimmed();
  // The empty mask "  :  " is reduced to ":" by the trim.
  if (h.isEmpty() || h == QLatin1String(":")) return date;
  const QTime t = QTime::fromString(h, S("H:mm"));
  if (!t.isValid()) return date;
  return date.addMs(std::int64_t(t.msecsSinceStartOfDay()));
}

QString TexteTestSuspension(bool suspendu) {
  return suspendu ? S("Service restauration : Cet individu est suspendu à cette date")
                  : S("Service restauration : Cet individu n'est pas suspendu à cette date");
}

TActionsFiche::TActionsFiche(SqlConnection* connection) : requete_(std::make_unique<TZylClientDataSet>()) {
  requete_->SetConnection(connection);
}

TActionsFiche::~TActionsFiche() = default;

// The check runs its queries in the shared dataset, so whatever was open in Requete() must be
// taken as lost.
bool TActionsFiche::TesterSuspension(int individu, DateTime moment) {
  return TCustomAllowAcces::EstSuspendu(individu, *requete_, true, 1, moment);
}

int TActionsFiche::ModeleFicheInfo() {
  try {
    const QVariant v = requete_->GetSQLValue(S("select LETTRE_FICHE_INDIVIDU from PARAM_APPLI"));
    return v.isNull() ? 0 : v.toInt();
  } catch (const std::exception&) {
    // An older database without the column: no model.
    requete_->Close();
    return 0;
  }
}

void TActionsFiche::EnregistrerModeleFicheInfo(int modele) {
  try {
    requete_->Close();
    // There is no where clause: the model goes into every row of PARAM_APPLI, and nothing is
    // stored when the table is empty.
    requete_->SetText(S("update PARAM_APPLI set LETTRE_FICHE_INDIVIDU = :MODELE"));
    requete_->Params().ParamByName(S("MODELE")).SetAsInteger(modele);
    requete_->Execute();
  } catch (const std::exception&) {
  }
}

bool TActionsFiche::EstLettreWord(int modele) {
  requete_->Close();
  requete_->SetText(S("select ISWORDFILE from LETTRES where ID = :ID"));
  requete_->Params().ParamByName(S("ID")).SetAsInteger(modele);
  requete_->Open();
  // The row is tested before its field is read, so an unknown letter or a null flag answers false
  // without an error.
  const bool word = !requete_->IsEmpty() && !requete_->Fields(0).IsNull() && requete_->Fields(0).AsInteger() == 1;
  requete_->Close();
  return word;
}

int TActionsFiche::InscriptionsOgil(int individu) {
  requete_->Close();
  requete_->SetText(S("select count(ID) from OGIL_INDIVIDU where INDIVIDU = :ID"));
  requete_->Params().ParamByName(S("ID")).SetAsInteger(individu);
  requete_->Open();
  const int n = requete_->IsEmpty() ? 0 : requete_->Fields(0).AsInteger();
  requete_->Close();
  return n;
}

bool TActionsFiche::ReconstatationTrimestre(int individu) {
  requete_->Close();
  // The current year and quarter come from the join, read at each call, so a change of quarter
  // counts at once.
  requete_->SetText(S("select count(r.ID) from RECONSTATATION r, PARAMETRES_GENERAUX p"
                      " where r.INDIVIDU = :ID and r.ANNEE = p.ANNEECOURANTE and r.TRIMESTRE = p.TRIMESTRECOURANT"));
  requete_->Params().ParamByName(S("ID")).SetAsInteger(individu);
  requete_->Open();
  const int n = requete_->IsEmpty() ? 0 : requete_->Fields(0).AsInteger();
  requete_->Close();
  return n > 0;
}

void TActionsFiche::EcrireIndividu(TZylClientDataSet& individu, const QList<QPair<QString, QVariant>>& valeurs) {
  // Whoever opened the edit ends it: this flag decides whether the row is posted here and whether
  // a failure is undone here.
  const bool enEdition = individu.IsEditing();
  try {
    if (!enEdition) individu.Edit();
    for (const auto& [champ, valeur] : valeurs) {
      Field& f = individu.FieldByName(champ);
      if (valeur.isNull()) f.Clear();
      else f.SetValue(valeur);
    }
    // In the caller's edit the values wait in the row, neither posted nor applied.
    if (enEdition) return;
    individu.Post();
    // A refused row comes back as an error count, not an exception. Raising it here sends it
    // through the undo below.
    if (individu.ApplyUpdates(0) > 0) throw Error(individu.LastReconcileError());
  } catch (...) {
    // The failure can come before or after Post: Cancel drops an edit still open, CancelUpdates a
    // row already posted but not applied. In the caller's edit nothing is undone, and the fields
    // set before the failure keep their new values.
    if (!enEdition) {
      if (individu.IsEditing()) individu.Cancel();
      individu.CancelUpdates();
    }
    throw;
  }
}

void TActionsFiche::ViderChamp(TZylClientDataSet& individu, const QString& champ) {
  try {
    // A null QVariant is what makes EcrireIndividu clear the field.
    EcrireIndividu(individu, {{champ, QVariant()}});
  } catch (const std::exception&) {
    throw Error(S("Impossible de supprimer le champ \"message\""));
  }
}

QString TActionsFiche::RequeteTableBadge(qint64 badge) {
  // The number is written into the text, so the query has no parameter to bind and can be opened
  // as it is.
  return S("select BADGE, BADGE_NUM from BADGE where BADGE = ") + QString::number(badge);
}
