/*
 * Holds one individual's aid rows for the current year in memory, from loading through edits to
 * one write-back. Charger reads the settings, catalogue and rows, lets the balances engine fill in
 * amounts, and keeps in chargees_ a picture of each row as stored. The edit methods change lignes_
 * and raise modifie_; a deletion only queues its id in supprimees_. Valider runs ControlerSaisie,
 * then ecrire, which compares the rows with their pictures to decide what to write, then loads
 * again. Charger has to run first, because the rules on past quarters compare with the trimestre_
 * it reads.
 */
#include "aids/aides_indiv.h"
#include "aids/bourse_dm.h"
#include "aids/requete_aides.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"

namespace {
const QString Forfait = S("Forfait");
const QString Ticket = S("Ticket");
const QChar Guillemet = QLatin1Char('"');

// A null column reads as 0, the value the rows use for no id, no wallet and no quarter chosen.
int entier(const DataSet& ds, const char* colonne) {
  const Field& f = ds.FieldByName(S(colonne));
  return f.IsNull() ? 0 : f.AsInteger();
}
}  // namespace

QString TLigneAide::DesignationAffichee() const {
  // A cap of zero or less counts as no cap, so the plain designation is returned.
  if (MontantMax <= Money()) return Designation;
  TAideCatalogue a;
  a.Designation = Designation;
  a.MontantMax = MontantMax;
  return DesignationAvecPlafond(a);
}

// The engine is only borrowed: nothing here deletes it, so it must outlive this object.
TAidesIndividu::TAidesIndividu(TCalculSoldes* calcul) : calcul_(calcul) {}

// ------------------------------------------------------------------ loading

void TAidesIndividu::Charger(int individu) {
  // Valider calls this again after saving, so everything from the previous load is dropped first;
  // an id left in supprimees_ would be deleted again at the next validation.
  individu_ = individu;
  lignes_.clear();
  supprimees_.clear();
  chargees_.clear();
  totaux_ = {};
  // The catalogue has to be loaded before the query is built, since ColonneMontantMax decides how
  // the cap is selected.
  catalogue_.Charger();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
  annee_ = entier(ds, "ANNEECOURANTE");
  trimestre_ = entier(ds, "TRIMESTRECOURANT");

  // The rows, with the cap the spreading of capped aids reads beside them.
  const QString plafond = catalogue_.ColonneMontantMax ? S("AIDES.MONTANT_MAX") : S("cast(0 as numeric(15,2))");
  // Without a cap column the constant 0 stands in, so MONTANT_MAX exists in the result either way.
  // The left joins keep rows that have no wallet or whose aid is no longer in AIDES.
  RequeteAides::Ouvrir(
      ds,
      S("select AIDE_INDIV.ID, AIDE_INDIV.AIDE, AIDE_INDIV.MONTANT, AIDE_INDIV.TRIMESTRE, "
        "AIDE_INDIV.DATE_ATTRIBUTION, AIDE_INDIV.PORTE_MONNAIE, ") +
          plafond +
          S(" as MONTANT_MAX, PORTE_MONNAIE.SOUS_SERVICE from AIDE_INDIV"
            " left join AIDES on AIDES.ID = AIDE_INDIV.AIDE"
            " left join PORTE_MONNAIE on PORTE_MONNAIE.ID = AIDE_INDIV.PORTE_MONNAIE"
            " where AIDE_INDIV.INDIVIDU = :INDIVIDU and AIDE_INDIV.ANNEE = :ANNEE"
            " order by AIDE_INDIV.TRIMESTRE, AIDE_INDIV.DATE_ATTRIBUTION, AIDE_INDIV.ID"),
      {{"INDIVIDU", individu}, {"ANNEE", annee_}});

  // The amounts as stored, before the spreading below changes them in memory.
  QHash<int, std::optional<Money>> stockes;
  // This pass has to come before the engine is handed the data set, because the amounts are
  // overwritten there.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const Field& m = ds.FieldByName(S("MONTANT"));
    stockes.insert(entier(ds, "ID"), m.IsNull() ? std::optional<Money>() : std::optional<Money>(m.AsMoney()));
  }

  // The balances of the quarter, then the capped aids of the quarter spread
  // over its capped rows (in memory: this window writes them with its next
  // validation only).
  Tventilation* ventilation = nullptr;
  TBourseDM* bourses = nullptr;
  // Without an engine, or for individual 0, both pointers stay null: amounts then come from the
  // rows alone and the totals stay at zero.
  if (calcul_ && individu != 0) {
    calcul_->CalculSoldeIndividu(individu);
    calcul_->RepartirAidesPlafonnees(&ds);
    ventilation = calcul_->Ventilation();
    bourses = calcul_->BourseDM();
  }
  DataSet* calculees = nullptr;
  // The engine's computed rows are consulted only when percentage or meal-ticket aids are in use
  // and its data set is open.
  if (bourses && (bourses->UseAidesPourcent || bourses->UseAideTicketRepas) && bourses->AidesIndivCDS().Active())
    calculees = &bourses->AidesIndivCDS();

  for (ds.First(); !ds.Eof(); ds.Next()) {
    TLigneAide l;
    l.Id = entier(ds, "ID");
    l.Aide = entier(ds, "AIDE");
    // An aid missing from the catalogue gives null, and the row keeps an empty designation; the
    // check and the saving both skip such a row.
    const TAideCatalogue* aide = catalogue_.Trouver(l.Aide);
    if (aide) {
      l.Designation = aide->Designation;
      l.TicketRepas = aide->EstTicket();
      l.Quotient = aide->EstQuotient();
    }
    l.MontantMax = ds.FieldByName(S("MONTANT_MAX")).AsMoney();
    l.Trimestre = entier(ds, "TRIMESTRE");
    if (!ds.FieldByName(S("DATE_ATTRIBUTION")).IsNull()) l.Date = ds.FieldByName(S("DATE_ATTRIBUTION")).AsDateTime();
    l.PorteMonnaie = entier(ds, "PORTE_MONNAIE");
    const Money montant = ds.FieldByName(S("MONTANT")).AsMoney();
    // A past quarter shows the row's amount as it is, zero included. With quarter 2 current, a row
    // of quarter 1 ends here, while one of quarter 2, 3 or 0 goes on to the computed amounts.
    if (l.Trimestre != 0 && l.Trimestre < trimestre_) {
      l.Montant = montant;
    } else {
      bool calcule = false;
      if (calculees && calculees->Locate(S("ID"), l.Id)) {
        const Field* pourcent = calculees->FindField(S("POURCENT"));
        const Field* parRepas = calculees->FindField(S("MONTANT_TICKET_REPAS"));
        // The computed amount replaces the row's own only where a percentage or an amount per meal
        // is set; other rows found in that data set keep theirs.
        if ((pourcent && !pourcent->AsMoney().isZero()) || (parRepas && !parRepas->AsMoney().isZero())) {
          l.Montant = calculees->FieldByName(S("MONTANT")).AsMoney();
          calcule = true;
        }
      }
      // A zero amount leaves the cell empty here, unlike in a past quarter.
      if (!calcule && !montant.isZero()) l.Montant = montant;
    }
    if (l.PorteMonnaie != 0) {
      const int sousService = entier(ds, "SOUS_SERVICE");
      // Sub-service 1 reads as Forfait and 2 as Ticket; another value leaves the cell empty.
      l.ForfaitTicket = sousService == 1 ? Forfait : sousService == 2 ? Ticket : QString();
    } else if (aide && aide->SousServiceQuotient != 0) {
      // Without a wallet, only a family-quotient sub-service can give a value. Other rows stay
      // empty, which ChoisirForfaitTicket later takes as the mark of a row it must refuse.
      l.ForfaitTicket = aide->SousServiceQuotient == 1 ? Forfait : aide->SousServiceQuotient == 2 ? Ticket : QString();
    }
    // The picture is the row with its stored amount put back. If 0.00 was stored and the spreading
    // gave 30.00, the two differ and the next validation writes 30.00; an untouched row compares
    // equal and is left alone.
    TLigneAide stockee = l;
    stockee.Montant = stockes.value(l.Id);
    chargees_.insert(l.Id, ecriture(stockee));
    lignes_ << l;
  }
  ds.Close();

  if (calcul_ && ventilation) {
    // A missing wallet counts as zero. The total comes from the engine's own figure, not from
    // adding the two wallets.
    const Money forfait = calcul_->GetPorteMonnaieForfait() ? calcul_->GetPorteMonnaieForfait()->GetAidesTotal() : Money();
    const Money ticket = calcul_->GetPorteMonnaieTicket() ? calcul_->GetPorteMonnaieTicket()->GetAidesTotal() : Money();
    totaux_.Forfait = forfait;
    totaux_.Ticket = ticket;
    totaux_.Deduites = forfait + ticket;
    totaux_.Total = ventilation->GetTotalAides();
  }
  // Spread amounts do not count as an edit: Valider returns at once until an edit raises the flag,
  // and then writes them along with the rest.
  modifie_ = false;
}

// ------------------------------------------------------------------ editors

bool TAidesIndividu::ForfaitTicketActif(int ligne) const {
  // These are the conditions under which ChoisirForfaitTicket accepts a value, so the two must
  // change together.
  if (ligne < 0 || ligne >= lignes_.size()) return false;
  const TLigneAide& l = lignes_[ligne];
  return passe(l.Trimestre) && (l.Id == 0 || !l.ForfaitTicket.isEmpty());
}

TAidesIndividu::TEditeurs TAidesIndividu::Editeurs(int ligne) const {
  TEditeurs e;
  if (ligne < 0 || ligne >= lignes_.size() || lignes_[ligne].Designation.isEmpty()) {
    e.ForfaitTicket = true;
    return e;
  }
  const TLigneAide& l = lignes_[ligne];
  const TAideCatalogue* aide = catalogue_.Trouver(l.Aide);
  // Percentage, meal-ticket and capped aids get their amounts by computation, so only a plain aid
  // known to the catalogue can be typed over.
  e.Montant = aide && !aide->EstPourcent() && !aide->EstTicket() && !aide->EstPlafonnee();
  e.Trimestre = !l.TicketRepas;
  e.Designation = l.Id == 0;
  e.ForfaitTicket = ForfaitTicketActif(ligne);
  // For a saved row this queries the base, so it has a cost each time a row is shown.
  e.Panneau = PeutModifierLigne(ligne, false);
  return e;
}

// With 6 rows, index 6 appends an empty row and returns it, while 7 or -1 throws. The reference is
// good only until the list next changes size.
TLigneAide& TAidesIndividu::ligneOuNouvelle(int ligne) {
  if (ligne < 0 || ligne > lignes_.size()) throw Error(S("ligne inexistante"));
  if (ligne == lignes_.size()) lignes_ << TLigneAide{};
  return lignes_[ligne];
}

bool TAidesIndividu::ChoisirDesignation(int ligne, int aideId) {
  const TAideCatalogue* aide = catalogue_.Trouver(aideId);
  // A family-quotient aid is the computation's to grant: a row of it typed
  // here would never be saved.
  if (!aide || aide->EstQuotient()) return false;
  // Both refusals come before ligneOuNouvelle, so a refused choice neither adds a row nor marks
  // the window modified.
  if (ligne >= 0 && ligne < lignes_.size() && lignes_[ligne].Id != 0) return false;
  TLigneAide& l = ligneOuNouvelle(ligne);
  modifie_ = true;
  l.Aide = aide->Id;
  l.Designation = aide->Designation;
  l.Quotient = aide->EstQuotient();
  // A meal-ticket aid brings its own distribution and starts on the current quarter.
  if (aide->EstTicket()) {
    l.ForfaitTicket = Ticket;
    l.TicketRepas = true;
    l.Trimestre = trimestre_;
    l.MontantMax = Money();
  } else if (aide->EstPlafonnee()) {
    // A capped aid starts on the current quarter, as ChoisirTrimestre refuses it a past one.
    // Percentage and plain aids keep the quarter the row had, 0 on a new row.
    l.MontantMax = aide->MontantMax;
    l.Trimestre = trimestre_;
    l.TicketRepas = false;
  } else {
    l.TicketRepas = false;
    l.MontantMax = Money();
  }
  // A date already typed survives a change of aid.
  if (l.Date.isNull()) l.Date = DateTime::today();
  return true;
}

// On the index after the last row this creates a row without designation, which is neither checked
// nor saved until an aid is chosen for it.
void TAidesIndividu::SaisirDate(int ligne, DateTime date) {
  ligneOuNouvelle(ligne).Date = date;
  modifie_ = true;
}

void TAidesIndividu::SaisirMontant(int ligne, std::optional<Money> montant) {
  ligneOuNouvelle(ligne).Montant = montant;
  modifie_ = true;
}

bool TAidesIndividu::ChoisirTrimestre(int ligne, int trimestre) {
  TLigneAide& l = ligneOuNouvelle(ligne);
  const TAideCatalogue* aide = catalogue_.Trouver(l.Aide);
  // Both refusals come before the assignment, so an existing row keeps its quarter.
  if (passe(trimestre) && aide) {
    if (aide->EstPourcent()) {
      AfficheMessage(S("Vous ne pouvez attribuer une aide en % à un trimestre passé"));
      return false;
    }
    if (aide->EstPlafonnee()) {
      AfficheMessage(S("Vous ne pouvez attribuer une aide de type ") + Guillemet + S("montant max") + Guillemet +
                     S(" à un trimestre passé"));
      return false;
    }
  }
  l.Trimestre = trimestre;
  modifie_ = true;
  // The meal-ticket amount depends on the quarter and is asked for again; if that throws, the row
  // keeps the amount it had.
  if (l.TicketRepas && calcul_ && calcul_->BourseDM()) {
    try {
      l.Montant = calcul_->BourseDM()->GetAideTicketRepasTrimestre(individu_, l.Aide, annee_, trimestre);
    } catch (const std::exception&) {
    }
  }
  // Closing the list leaves the previous value. If that was empty on a new row, ControlerSaisie
  // refuses the row later.
  if (passe(trimestre)) {
    const int choix = ChoixParmiListe(S("Ventilation sur forfait ou ticket ?"), {Forfait, Ticket});
    if (choix == 0) l.ForfaitTicket = Forfait;
    else if (choix == 1) l.ForfaitTicket = Ticket;
  }
  return true;
}

bool TAidesIndividu::ChoisirForfaitTicket(int ligne, const QString& choix) {
  if (ligne < 0 || ligne >= lignes_.size()) {
    AfficheMessage(S("Choisir d'abord le trimestre"));
    return false;
  }
  TLigneAide& l = lignes_[ligne];
  if (l.Trimestre == 0) {
    AfficheMessage(S("Choisir d'abord le trimestre"));
    return false;
  }
  if (!passe(l.Trimestre)) {
    AfficheMessage(S("La ventilation sur le forfait ou le ticket n'est pas renseignée pour les trimestres courants ou futurs"));
    return false;
  }
  const QString propriete = S("La propriété ") + Guillemet + S("Forfait/ticket") + Guillemet;
  // A saved row of a past quarter without a value was distributed by the computation and cannot be
  // given a wallet afterwards.
  if (l.Id != 0 && l.ForfaitTicket.isEmpty()) {
    AfficheMessage(propriete + S(" d'une aide déjà ventilé d'un trimestre précédent ne peut être renseignée !"));
    return false;
  }
  if (!l.ForfaitTicket.isEmpty() && choix.trimmed().isEmpty()) {
    modifie_ = true;
    AfficheMessage(propriete + S(" d'une aide affectée statiquement doit être renseignée "));
    return false;
  }
  // ecrire compares this text exactly with the two words, so a surrounding space would leave the
  // row without a wallet.
  l.ForfaitTicket = choix.trimmed();
  modifie_ = true;
  return true;
}

// A row loaded earlier may have been deleted from the base since. It then counts as not stored,
// and saving a change to it inserts a new row.
bool TAidesIndividu::enBase(int id) const {
  if (id == 0) return false;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  return RequeteAides::Valeur(ds, S("select count(*) from AIDE_INDIV where ID = :ID"), {{"ID", id}}).toInt() > 0;
}

bool TAidesIndividu::PeutModifierLigne(int ligne, bool messages) const {
  if (ligne < 0 || ligne >= lignes_.size()) return true;
  const TLigneAide& l = lignes_[ligne];
  if (l.Id == 0 || !enBase(l.Id)) return true;
  if (l.Quotient) {
    if (messages) AfficheMessage(S("Il n'est pas possible de modifier ou supprimer une aide de type quotient familial"));
    return false;
  }
  // PorteMonnaie is the wallet read at loading, which no edit changes. A past row with a wallet
  // stays editable; one without is frozen.
  if (l.PorteMonnaie == 0 && passe(l.Trimestre)) {
    if (messages)
      AfficheMessage(S("Il n'est pas possible de modifier ou supprimer une aide ventilée dynamiquement sur un trimestre passé"));
    return false;
  }
  return true;
}

bool TAidesIndividu::Supprimer(int ligne) {
  if (ligne < 0 || ligne >= lignes_.size()) return false;
  if (!PeutModifierLigne(ligne, true)) return false;
  // The base is untouched until validation; a row never saved has no id to queue and simply
  // disappears.
  if (lignes_[ligne].Id != 0) supprimees_ << lignes_[ligne].Id;
  lignes_.removeAt(ligne);
  modifie_ = true;
  return true;
}

// ------------------------------------------------------------------ saving

TAidesIndividu::TEcriture TAidesIndividu::ecriture(const TLigneAide& l) const {
  // The current quarter's meal-ticket aid is computed from the meals: no amount stored.
  const bool sansMontant = l.TicketRepas && l.Trimestre == trimestre_;
  // Outside that case an empty amount becomes zero, both for comparing and for saving, so a stored
  // null on an untouched row does not pass for a change.
  return {l.Aide, l.Trimestre, sansMontant ? std::optional<Money>() : std::optional<Money>(l.Montant.value_or(Money())),
          l.Date, l.ForfaitTicket};
}

bool TAidesIndividu::ControlerSaisie() {
  for (int i = 0; i < lignes_.size(); ++i) {
    const TLigneAide& l = lignes_[i];
    if (l.Designation.isEmpty()) continue;
    const TAideCatalogue* aide = catalogue_.Trouver(l.Aide);
    const bool pourcent = aide && aide->EstPourcent();
    // Capped, percentage and meal-ticket aids are exempt because their amount is computed. A typed
    // 0 is a value and raises no question.
    if (!l.Montant && l.MontantMax <= Money() && !pourcent && !l.TicketRepas) {
      if (!DemandeOuiNon(S("Le montant de l'aide ") + l.DesignationAffichee() +
                             S(" est nulle, confirmez vous tout de même cette aide ?"),
                         false))
        return false;
      continue;
    }
    if (l.Trimestre == 0) {
      AfficheMessage(S("Trimestre non renseigné"));
      return false;
    }
    // Only new rows are held to this; a saved one without a value is accepted as it stands.
    if (passe(l.Trimestre) && l.ForfaitTicket.isEmpty() && l.Id == 0) {
      AfficheMessage(S("Ligne ") + QString::number(i + 1) + S(" : La propriété ") + Guillemet + S("Forfait/ticket") +
                     Guillemet + S(" doit être renseignée pour un trimestre passé"));
      return false;
    }
  }
  return true;
}

void TAidesIndividu::ecrire() {
  SqlConnection* connexion = GlobalSQLConnection();
  if (!connexion) throw Error(S("la base n'est pas connectée"));
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  TCDMMonnaie* monnaie = calcul_ ? calcul_->CDMMonnaie() : ::CDMMonnaie();
  WriteGuard::run(*connexion, [&] {
    for (int id : supprimees_) RequeteAides::Executer(ds, S("delete from AIDE_INDIV where ID = :ID"), {{"ID", id}});
    for (int i = 0; i < lignes_.size(); ++i) {
      TLigneAide& l = lignes_[i];
      if (l.Designation.isEmpty() || l.Quotient) continue;
      // A loaded row is written again only when it changed and may change.
      const auto chargee = chargees_.constFind(l.Id);
      // The comparison comes first, so the base is queried only for rows that differ. A row that
      // differs but is frozen is skipped silently.
      if (l.Id != 0 && chargee != chargees_.constEnd() &&
          (*chargee == ecriture(l) || !PeutModifierLigne(i, false)))
        continue;
      // The aid may have left AIDES since the catalogue was loaded. Its row is reported and passed
      // over, and the others are still saved.
      if (RequeteAides::Valeur(ds, S("select count(*) from AIDES where ID = :ID"), {{"ID", l.Aide}}).toInt() == 0) {
        AfficheMessage(S("Erreur : L'aide ") + l.DesignationAffichee() + S(" n'existe pas"));
        continue;
      }
      // The wallet the aid is given to once and for all, or none.
      int porteMonnaie = 0;
      int sousService = 0;
      int trimestre = l.Trimestre;
      // A meal-ticket aid goes to the ticket wallet in whatever quarter; other aids get a wallet
      // only for a past quarter, so current and future ones are stored with a null wallet.
      if (l.TicketRepas) sousService = 2;
      else if (passe(l.Trimestre) && l.ForfaitTicket == Forfait) sousService = 1;
      else if (passe(l.Trimestre) && l.ForfaitTicket == Ticket) sousService = 2;
      if (sousService != 0 && monnaie) {
        try {
          porteMonnaie = monnaie->GetIDPorteMonnaie(individu_, 1, annee_, trimestre, sousService);
        } catch (const std::exception&) {
          porteMonnaie = 0;
        }
      }
      // The amount comes from the same function as the comparison, so what is written is what was
      // compared.
      const std::optional<Money> m = ecriture(l).Montant;
      const bool sansMontant = !m;
      const QVariant montant = sansMontant ? QVariant() : QVariant::fromValue(*m);
      const QVariant pm = porteMonnaie != 0 ? QVariant(porteMonnaie) : QVariant();
      const QVariant date = QVariant::fromValue(l.Date);
      if (l.Id != 0 && enBase(l.Id)) {
        const QString champs =
            S("update AIDE_INDIV set AIDE = :AIDE, INDIVIDU = :INDIVIDU, TRIMESTRE = :TRIMESTRE, ANNEE = :ANNEE,"
              " DATE_ATTRIBUTION = :DATE_ATTRIBUTION, PORTE_MONNAIE = :PM");
        // This form leaves the MONTANT column as it is, whereas the insert below writes null.
        if (sansMontant)
          RequeteAides::Executer(ds, champs + S(" where ID = :ID"),
                                 {{"AIDE", l.Aide}, {"INDIVIDU", individu_}, {"TRIMESTRE", l.Trimestre},
                                  {"ANNEE", annee_}, {"DATE_ATTRIBUTION", date}, {"PM", pm}, {"ID", l.Id}});
        else
          RequeteAides::Executer(ds, champs + S(", MONTANT = :MONTANT where ID = :ID"),
                                 {{"AIDE", l.Aide}, {"INDIVIDU", individu_}, {"TRIMESTRE", l.Trimestre},
                                  {"ANNEE", annee_}, {"DATE_ATTRIBUTION", date}, {"PM", pm}, {"MONTANT", montant},
                                  {"ID", l.Id}});
      } else {
        const int id = Identifiers::GetNewId(ds, S("AIDE_INDIV")).toInt();
        RequeteAides::Executer(
            ds,
            S("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE, DATE_ATTRIBUTION, PORTE_MONNAIE)"
              " values (:ID, :AIDE, :INDIVIDU, :MONTANT, :TRIMESTRE, :ANNEE, :DATE_ATTRIBUTION, :PM)"),
            {{"ID", id}, {"AIDE", l.Aide}, {"INDIVIDU", individu_}, {"MONTANT", montant}, {"TRIMESTRE", l.Trimestre},
             {"ANNEE", annee_}, {"DATE_ATTRIBUTION", date}, {"PM", pm}});
        // If the transaction fails afterwards the row keeps this id, but enBase does not find it,
        // so the next attempt inserts again under a new one.
        l.Id = id;
      }
    }
  });
}

bool TAidesIndividu::Valider() {
  if (!modifie_) return true;
  // The flag is lowered first and raised again on each failure path, so a later attempt does not
  // return early as if nothing were pending.
  modifie_ = false;
  // A refused check keeps the edits to be saved (the closing asks again).
  if (!ControlerSaisie()) {
    modifie_ = true;
    return false;
  }
  try {
    ecrire();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    modifie_ = true;
    return false;
  }
  // Reloading picks up the stored ids and computed amounts, takes new pictures and empties the
  // deletion list.
  Charger(individu_);
  return true;
}
