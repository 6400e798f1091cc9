/*
 * Builds a printed receipt in two stages: PreparerRecuMouvement turns the current FINANCES row
 * into a Trecu, numbering the movement first if needed, and VariablesRecu turns that record into
 * the named texts of the template. MessagePrixRepas composes the meal-price text separately; it
 * reaches the record through the MessageQF callback of the sources. Numbering is the only step
 * that writes to the database.
 */
#include "finance/recu.h"
#include "app/session/droits_actions.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <optional>
#include <QtCore/QHash>

QList<VariableEtat> VariablesRecu(const Trecu& r) {
  QList<VariableEtat> v;
  const auto poser = [&v](const char* nom, const QString& valeur) { v.append({QString::fromLatin1(nom), valeur}); };
  poser("tire", r.Tire);
  poser("montant", MontantToStr(r.Montant));
  poser("mode", r.Mode);
  poser("NumRecu", QString::number(r.NumRecu));
  poser("Reference", r.Reference);
  poser("dateRecu", r.DateRecu.toString(QStringLiteral("dd/MM/yyyy")));
  // The label travels inside the value, so leaving a variable out also removes its label from the
  // receipt.
  if (!r.NomPrenom.isEmpty()) poser("individu", QStringLiteral("Nom prénom : ") + r.NomPrenom);
  if (r.Badge > 0) poser("badge", QStringLiteral("Badge : ") + QString::number(r.Badge));
  if (!r.Division.isEmpty()) poser("division", QStringLiteral("Division : ") + r.Division);
  if (!r.Regime.isEmpty()) poser("regime", QStringLiteral("Régime : ") + r.Regime);
  if (r.Enregistrement > 0) poser("enregistrement", QStringLiteral("Enregistrement n° ") + QString::number(r.Enregistrement));
  // Set even when empty, unlike the optional variables above.
  poser("MessageQF", r.MessageQF);
  return v;
}

QString CheminModeleRecu() { return QStringLiteral("recu\\RecuEncaissement"); }

QString MessagePrixRepas(const TQuotientRepas* qf, DataSet& lignes, IZylDataset& scratch, const MontantTranche& montant) {
  if (!qf) return QString();
  // A kind needs both a tranche and its flag. When neither kind qualifies, the function returns
  // before reading any line or wallet.
  const bool forfaitPossible = qf->TrancheForfait > 0 && qf->Forfait;
  const bool ticketPossible = qf->TrancheTicket > 0 && qf->Ticket;
  if (!forfaitPossible && !ticketPossible) return QString();
  const MontantTranche montantTranche = montant ? montant : [](int tranche, int genre) {
    return TDataModuleOGIL::Instance().GetTrancheMontant(tranche, genre);
  };
  bool forfait = false, ticket = false;
  int individu = 0;
  // The wallets of every line in one statement (ids read from the lines:
  // integers), not two per line.
  QStringList ids;
  for (lignes.First(); !lignes.Eof(); lignes.Next()) {
    const QString id = QString::number(lignes.FieldByName(QStringLiteral("PORTE_MONNAIE")).AsInteger());
    if (!ids.contains(id)) ids << id;
  }
  QHash<int, std::pair<int, int>> genreIndividu;
  if (!ids.isEmpty()) {
    // The product of the two columns is the kind tested below: service 1 with sous_service 2 gives
    // 2, a ticket wallet.
    scratch.OpenSQL(QStringLiteral("select id, (service * sous_service) as ft, individu from porte_monnaie where id in (") +
                    ids.join(QLatin1Char(',')) + QLatin1Char(')'));
    DataSet& pms = scratch.GetDataSet();
    for (pms.First(); !pms.Eof(); pms.Next())
      genreIndividu.insert(pms.Fields(0).AsInteger(), {pms.Fields(1).AsInteger(), pms.Fields(2).AsInteger()});
  }
  for (lignes.First(); !lignes.Eof(); lignes.Next()) {
    const int pm = lignes.FieldByName(QStringLiteral("PORTE_MONNAIE")).AsInteger();
    // A wallet the query did not return gives 0 and 0: it names no kind and does not count as
    // another individual.
    const auto [genre, sonIndividu] = genreIndividu.value(pm, {0, 0});
    // One family quotient cannot speak for two people, so a second individual drops the whole
    // message, whatever the kind of the wallet.
    if (individu != 0 && sonIndividu != 0 && sonIndividu != individu) return QString();
    if (sonIndividu != 0) individu = sonIndividu;
    if (genre == 1 && qf->Forfait) forfait = true;
    if (genre == 2 && qf->Ticket) ticket = true;
  }
  QString message;
  if (forfait && qf->TrancheForfait > 0) {
    message = QStringLiteral("Prix du repas : ") + TQuotientfamilialParams::LibelleTranche(qf->TrancheForfait, true) +
              QStringLiteral(" - ") + MontantToStr(montantTranche(qf->TrancheForfait, 1)) + QStringLiteral(" €");
    // The kind is named only when both were met; a single price needs no suffix.
    if (ticket) message += QStringLiteral(" (forfait)");
  }
  if (ticket && qf->TrancheTicket > 0) {
    // A carriage return separates the two prices inside the one variable.
    if (!message.isEmpty()) message += QLatin1Char('\r');
    message += QStringLiteral("Prix du repas : ") + TQuotientfamilialParams::LibelleTranche(qf->TrancheTicket, true) +
               QStringLiteral(" - ") + MontantToStr(montantTranche(qf->TrancheTicket, 2)) + QStringLiteral(" €");
    if (forfait) message += QStringLiteral(" (ticket)");
  }
  return message;
}

Trecu PreparerRecuMouvement(const SourcesRecu& s) {
  if (!s.Finances || !s.Finances->Active() || s.Finances->RecordCount() == 0)
    throw Error(QStringLiteral("Aucun encaissement à imprimer"));
  TZylClientDataSet& f = *s.Finances;
  Field& numero = f.FieldByName(QStringLiteral("RECU"));
  // Null and 0 both mean that no number was given yet. A row already numbered skips this block, so
  // a reprint keeps its number and needs no right to change the movement.
  if (numero.IsNull() || numero.AsInteger() == 0) {
    // A stored movement numbered now is changed (or completed, printed as it
    // was just added): before the number is taken.
    std::optional<ActionEnCours> action;
    // Adding is the action claimed when the profile has that right, otherwise modifying. The
    // optional is declared outside this test so that the action lasts until the update has been
    // applied.
    if (!f.IsEditing())
      action.emplace(DomaineEncaissements, DroitAccorde(DomaineEncaissements, ActionDroit::Ajouter)
                                               ? ActionDroit::Ajouter
                                               : ActionDroit::Modifier);
    const int suivant = s.ProchainNumero();
    if (f.IsEditing()) {
      // The row stays in edit mode: the number will be saved, or dropped, together with the user's
      // other changes.
      numero.SetAsInteger(suivant);
    } else {
      f.Edit();
      numero.SetAsInteger(suivant);
      f.Post();
      // No receipt printed under a number stored nowhere, nor left pending.
      if (f.ApplyUpdates(0) > 0) {
        if (f.ChangeCount() > 0) f.CancelUpdates();
        throw Error(QStringLiteral("Le numéro du reçu n'a pas pu être enregistré : aucun reçu n'est imprimé"));
      }
    }
  }
  Trecu r;
  r.NumRecu = numero.AsInteger();
  r.Reference = f.FieldByName(QStringLiteral("REFERENCE")).AsString();
  r.Montant = f.FieldByName(QStringLiteral("MONTANT")).AsMoney();
  r.Mode = s.TexteMode;
  r.Tire = f.FieldByName(QStringLiteral("TIRE")).AsString();
  r.DateRecu = f.FieldByName(QStringLiteral("DATE_ENCAISSEMENT")).AsDateTime();
  r.NomPrenom = f.FieldByName(QStringLiteral("NOM_PRENOM")).AsString();
  r.Enregistrement = f.FieldByName(QStringLiteral("ID")).AsInteger();
  const int individu = f.FieldByName(QStringLiteral("INDIVIDU")).AsInteger();
  // Locate moves the caller's list onto the individual. Without a match the badge stays 0 and the
  // texts empty, which VariablesRecu then leaves out.
  if (individu > 0 && s.ListeIndividus && s.ListeIndividus->Active() &&
      s.ListeIndividus->Locate(QStringLiteral("ID"), individu)) {
    r.Badge = s.ListeIndividus->FieldByName(QStringLiteral("BADGE")).AsInteger();
    r.Division = s.ListeIndividus->FieldByName(QStringLiteral("DLDIVISION")).AsString();
    r.Regime = s.ListeIndividus->FieldByName(QStringLiteral("DLREGIME")).AsString();
  }
  if (s.MessageQF) r.MessageQF = s.MessageQF();
  return r;
}
