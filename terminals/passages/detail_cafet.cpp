/*
 * Lists passages with their article lines in one of three modes, and deletes an article or a whole
 * passage. The mode is not stored: it follows from Passage and Individu, so a caller sets these
 * fields or Jour and then calls Charger, which rebuilds both queries. The article dataset is the
 * detail of the passage dataset, so moving in the first changes what the second holds. Both
 * deletions check the right, ask, act, raise Changed and load again.
 */
#include "terminals/passages/detail_cafet.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"

namespace {
// The left joins keep a passage whose individual or service row is missing. The trailing space
// lets the conditions that begin with "where" be appended directly.
const char* const Passages =
    "select p.id, i.nom, i.prenom, i.badge , montant, jour, heure, pr.designation prestation from PASSAGE p"
    " left join INDIVIDU i on p.individu=i.id left join PRESTATION pr on p.prestation=pr.id ";
}  // namespace

TDetailCafet::TDetailCafet(SqlConnection* connexion) : Jour(QDate::currentDate()) {
  CDSPassage.SetConnection(connexion);
  CDSDetail.SetConnection(connexion);
  CDSDetail.SetIdKeyOnly(true);
}

// Passage wins over Individu, and Individu over the day: with Passage = 12 and Individu = 3, the
// single passage is shown.
TDetailCafet::Mode TDetailCafet::ModeCourant() const {
  if (Passage > 0) return Mode::Passage;
  return Individu > 0 ? Mode::Individu : Mode::Jour;
}

QString TDetailCafet::LibelleListe() const {
  switch (ModeCourant()) {
    case Mode::Passage: return S("Passage sélectionné");
    case Mode::Individu: return S("Liste des passages de ") + NomIndividu;
    case Mode::Jour: break;
  }
  return S("Liste des passages du jour : ") + Jour.toString(S("dd/MM/yyyy"));
}

// Both datasets are closed before their texts change, the detail first because it depends on the
// passages. The cursor is lost, so a caller that wants to stay on a passage notes its id before
// and locates it after.
void TDetailCafet::Charger() {
  CDSDetail.Close();
  CDSPassage.Close();
  CDSPassage.SetIndexFieldNames(QString());
  CDSDetail.SetIndexFieldNames(QString());
  QString sql = S(Passages);
  switch (ModeCourant()) {
    // Only the id: the passage shows whatever its service or refusal.
    case Mode::Passage: sql += S(" where p.ID = :ID"); break;
    case Mode::Individu:
      sql += S("where p.service in (5,9) and (refus=0 or forced=1)  and p.individu=:ID order by jour desc , heure desc");
      break;
    case Mode::Jour:
      sql += S("where p.service in (5,9) and (refus=0 or forced=1)  and jour=:JOUR order by heure desc  ");
      break;
  }
  CDSPassage.SetText(sql);
  // The parameter must match the condition chosen above: :JOUR exists in day mode alone, :ID in
  // the two others.
  if (ModeCourant() == Mode::Jour) CDSPassage.Params().ParamByName(S("JOUR")).SetAsDate(DateTime::fromQDate(Jour));
  else CDSPassage.Params().ParamByName(S("ID")).SetAsInteger(ModeCourant() == Mode::Passage ? Passage : Individu);
  CDSPassage.Open();
  if (Field* h = CDSPassage.FindField(S("HEURE"))) h->DisplayFormat = S("hh:nn");
  if (Field* m = CDSPassage.FindField(S("MONTANT"))) m->DisplayFormat = S("#,##0.00");
  CDSDetail.SetText(S("select * from CFDETAIL where idpassage= :ID"));
  // Fills :ID of the article query from the current passage's ID.
  CDSDetail.SetMasterSource(&CDSPassage, S("ID"));
  CDSDetail.Open();
  if (Field* p = CDSDetail.FindField(S("PRIXUNITAIRE"))) p->DisplayFormat = S("#,##0.00");
}

int TDetailCafet::PassageCourant() const {
  if (!CDSPassage.Active() || CDSPassage.IsEmpty()) return 0;
  return CDSPassage.FieldByName(S("ID")).AsInteger();
}

void TDetailCafet::SupprimerArticle() {
  // The sales are the manual passages' (as the individual's file opens this window), before the question.
  ExigerDroitFonction(FonctionPassagesManuels);
  if (!CDSDetail.Active() || CDSDetail.IsEmpty()) return;
  // Noted before the reload, which puts the cursor elsewhere.
  const int passage = PassageCourant();
  if (UserInteraction::get().ask(S("Confirmez-vous la suppression de cet article ?"), QString(),
                                 MsgButton::Oui | MsgButton::Non, MsgButton::Non) != MsgButton::Oui)
    throw Error(S("Opération annulée"));
  CDSDetail.Delete();
  // With 0 errors tolerated, a positive result means the database refused the deletion. The
  // pending deletion is then cancelled, so that the line comes back and is not sent again with a
  // later one.
  if (CDSDetail.ApplyUpdates(0) > 0) {
    const QString erreur = CDSDetail.LastReconcileError();
    CDSDetail.CancelUpdates();
    throw Error(erreur.isEmpty() ? S("Suppression de l'article refusée") : erreur);
  }
  Changed = true;
  Charger();
  if (passage > 0) CDSPassage.Locate(S("ID"), passage);
}

bool TDetailCafet::SupprimerPassage() {
  ExigerDroitFonction(FonctionPassagesManuels);
  const int passage = PassageCourant();
  if (passage <= 0) return false;
  if (UserInteraction::get().ask(S("Confirmez-vous la suppression de ce passage ?"), QString(),
                                 MsgButton::Oui | MsgButton::Non, MsgButton::Non) != MsgButton::Oui)
    return false;
  // Tested after the answer and before the call, since calling an empty std::function would throw
  // std::bad_function_call.
  if (!SupprimerPassageBase) throw Error(S("Suppression des passages indisponible"));
  SupprimerPassageBase(passage);
  Changed = true;
  // The single passage no longer exists: keeping its id would reload an empty list.
  if (Passage == passage) Passage = 0;
  Charger();
  return true;
}

void TDetailCafet::VoirTous() {
  if (CDSPassage.Active() && !CDSPassage.IsEmpty()) {
    // Read before Charger closes the dataset. An empty list or a null date keeps the present Jour.
    const Field& jour = CDSPassage.FieldByName(S("JOUR"));
    if (!jour.IsNull()) Jour = jour.AsDateTime().toQDate();
  }
  Passage = 0;
  Charger();
}
