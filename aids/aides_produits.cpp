/*
 * Holds the editable grid of aids granted on one individual's products and writes the edits back
 * to AIDE_INDIV_PRODUIT. Loading fills the rows, the two catalogues and the list of product
 * choices; the edit methods then change the rows in memory only, flagging them and queueing the
 * ids of stored rows to delete. Callers pass a row number and an index into the choices, so an
 * index holds only until the next load rebuilds the list. Saving checks the rows, writes the
 * queued deletions and the flagged or new rows under one write guard, then loads everything again,
 * which also resets the flags and the queue.
 */
#include "aids/aides_produits.h"
#include "aids/requete_aides.h"
#include "finance/cdm_monnaie.h"
#include "finance/frais_indiv.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"

namespace {
// A missing column and a NULL both give 0, so 0 stands for "none" in the row ids: an aid without a
// product line gets FLID and FID 0 from the left joins.
int entier(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(S(colonne));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// PARAMETRES_GENERAUX.FRAISINACTIFS_USE = 1: the settled products are offered too.
bool fraisInactifs() {
  // A failed query counts as the option being off, so loading goes on without the settled
  // products.
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    return RequeteAides::Valeur(ds, S("select FRAISINACTIFS_USE from PARAMETRES_GENERAUX")).toInt() == 1;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

// This text is also the marker that rows are compared with to tell an unassigned aid from an
// assigned one, so display and tests must keep using the same string.
QString TAidesProduitsIndividu::NonVentile() { return S("<Non ventilé>"); }

// ------------------------------------------------------------------ loading

void TAidesProduitsIndividu::ChargerIndividu(int individu) {
  // Order matters: the aid catalogue must be loaded before the rows look up their designations,
  // and the fees before chargerChoix builds the choices from them.
  individu_ = individu;
  lignes_.clear();
  supprimees_.clear();
  catalogue_.Charger();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select * from FRAIS order by ID"));
  frais_.Charger(ds);
  ds.Close();

  // The left joins keep aids whose PM_FRAIS_DETAIL is null; inner joins would drop the unassigned
  // ones from the grid.
  RequeteAides::Ouvrir(ds,
                       S("select AIP.*, F.DESIGNATION FRAIS, FL.ID FLID, F.ID FID from AIDE_INDIV_PRODUIT AIP"
                         " left join PM_FRAIS_DETAIL PMF on PMF.ID = AIP.PM_FRAIS_DETAIL"
                         " left join FRAIS_LIEN FL on FL.ID = PMF.FRAIS_LIEN"
                         " left join FRAIS F on F.ID = FL.FRAIS"
                         " where AIP.INDIVIDU = :INDIVIDU order by AIP.ID"),
                       {{"INDIVIDU", individu}});
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TLigneAideProduit l;
    l.Id = entier(ds, "ID");
    l.Aide = entier(ds, "AIDE");
    // An aid absent from the catalogue leaves the designation empty, and both the check and the
    // save pass over rows without a designation.
    if (const TAideCatalogue* a = catalogue_.Trouver(l.Aide)) l.Designation = a->Designation;
    if (!ds.FieldByName(S("MONTANT")).IsNull()) l.Montant = ds.FieldByName(S("MONTANT")).AsMoney();
    if (!ds.FieldByName(S("DATE_ATTRIBUTION")).IsNull()) l.Date = ds.FieldByName(S("DATE_ATTRIBUTION")).AsDateTime();
    l.Frais = entier(ds, "FID");
    l.Produit = l.Frais != 0 ? ds.FieldByName(S("FRAIS")).AsString() : NonVentile();
    // A loaded assigned row carries both its link and its fee, which is why later code tests
    // FraisLien before Frais.
    l.FraisLien = entier(ds, "FLID");
    lignes_ << l;
  }
  ds.Close();
  chargerChoix();
  modifie_ = false;
}

void TAidesProduitsIndividu::chargerChoix() {
  choix_.clear();
  // This entry must stay at index 0: IndexChoixLigne returns 0 for an unassigned row, and
  // ChoisirProduit takes any other index as a reassignment.
  choix_ << TChoixProduit{TChoixProduit::NonVentile, NonVentile()};
  TFraisIndiv produits(frais_);
  // With no individual loaded the line list stays empty, leaving the unassigned entry and the fee
  // catalogue.
  if (individu_ != 0) produits.Charger(individu_);
  // The headers follow every line of the individual, inactive ones too; the
  // entries under them are the active assigned lines.
  bool desLignes = false, uneSoldee = false;
  QList<TChoixProduit> nonSoldes, soldes;
  for (int i = 0; i < produits.NbLignes(); ++i) {
    const TLigneFraisIndiv& p = produits.Ligne(i);
    if (p.Vide()) continue;
    desLignes = true;
    // A line without a link still counts for the first header but cannot be chosen, since the
    // choice is identified by its FLID.
    if (p.FLID == 0) continue;
    // The balance is paid plus aids minus due, so zero or more means settled. Testing it before
    // the active flag lets an inactive settled line bring up its header with nothing under it.
    if (p.Solde() >= Money()) uneSoldee = true;
    if (!p.Actif) continue;
    // ChoisirProduit reads the product name back from this text, up to the first " - ", so the
    // layout is more than display.
    TChoixProduit c{TChoixProduit::LigneProduit, p.Designation + S(" - Solde = ") + MontantToStr(p.Solde()), p.FLID, 0,
                    p.Solde()};
    (p.Solde() < Money() ? nonSoldes : soldes) << c;
  }
  if (desLignes) {
    choix_ << TChoixProduit{TChoixProduit::Entete, S("--- Produits non soldés affectés à l'individu ----")};
    choix_ << nonSoldes;
  }
  if (uneSoldee && fraisInactifs()) {
    choix_ << TChoixProduit{TChoixProduit::Entete, S("--- Produits soldés affectés à l'individu ----")};
    choix_ << soldes;
  }
  // Taken before the fees are appended, this count splits the list in two: links are searched
  // below it, fees from it onwards.
  nombreChoixIndividu_ = int(choix_.size());
  if (!frais_.Produits().isEmpty()) {
    choix_ << TChoixProduit{TChoixProduit::Entete, S("------ Ajouter un produit --------")};
    // A fee is offered with its whole amount as a negative balance: 12.50 gives a balance of
    // -12.50.
    for (const TProduitCatalogue& f : frais_.Produits())
      choix_ << TChoixProduit{TChoixProduit::FraisCatalogue, f.Designation + S(" - Montant = ") + MontantToStr(f.Montant), 0,
                              f.Id, -f.Montant, f.Montant};
  }
}

// Gives -1 also for a line that exists but is not offered, such as an inactive one, or a settled
// one while the option is off.
int TAidesProduitsIndividu::IndexChoixLien(int fraisLien) const {
  for (int i = 0; i < nombreChoixIndividu_; ++i)
    if (choix_[i].Type == TChoixProduit::LigneProduit && choix_[i].FraisLien == fraisLien) return i;
  return -1;
}

int TAidesProduitsIndividu::IndexChoixFrais(int frais) const {
  for (int i = nombreChoixIndividu_; i < choix_.size(); ++i)
    if (choix_[i].Type == TChoixProduit::FraisCatalogue && choix_[i].Frais == frais) return i;
  return -1;
}

int TAidesProduitsIndividu::IndexChoixLigne(int ligne) const {
  if (ligne < 0 || ligne >= lignes_.size()) return -1;
  const TLigneAideProduit& l = lignes_[ligne];
  // The order decides the result: a loaded row has both a link and a fee, and testing the fee
  // first would point to the "add a product" entry instead of the individual's own line.
  if (l.Produit == NonVentile()) return 0;
  if (l.FraisLien != 0) return IndexChoixLien(l.FraisLien);
  if (l.Frais != 0) return IndexChoixFrais(l.Frais);
  return -1;
}

// An aid that is not in the catalogue counts as a plain amount.
bool TAidesProduitsIndividu::estPourcent(int aide) const {
  const TAideCatalogue* a = catalogue_.Trouver(aide);
  return a && a->EstPourcent();
}

bool TAidesProduitsIndividu::MontantModifiable(int ligne) const {
  if (ligne < 0 || ligne >= lignes_.size() || lignes_[ligne].Designation.isEmpty()) return true;
  return !estPourcent(lignes_[ligne].Aide);
}

// ------------------------------------------------------------------ edits

TLigneAideProduit& TAidesProduitsIndividu::ligneOuNouvelle(int ligne) {
  if (ligne < 0) throw Error(S("ligne inexistante"));
  // A row below the last one written: the empty rows above it come along.
  while (ligne >= lignes_.size()) lignes_ << TLigneAideProduit{};
  // The reference points into lignes_, so it must not be kept across a call that may add rows.
  return lignes_[ligne];
}

// The date alone decides whether a row is free. When every row is dated the result is one past the
// end, a row that ligneOuNouvelle creates on the first edit.
int TAidesProduitsIndividu::PremiereLigneSansDate() const {
  for (int i = 0; i < lignes_.size(); ++i)
    if (lignes_[i].Date.isNull()) return i;
  return int(lignes_.size());
}

int TAidesProduitsIndividu::NouvelleLigneSiEnregistree(int ligne) {
  if (ligne < 0 || ligne >= lignes_.size() || lignes_[ligne].Id == 0) return ligne;
  if (!DemandeOuiNon(S("Il n'est pas possible de modifier la désignation et l'affectation de l'aide (sauf pour les "
                       "aides non ventilées). Vous devez la supprimer et la recréer.\r\rVoulez vous ajouter une "
                       "nouvelle aide ?"),
                     true))
    return -1;
  return PremiereLigneSansDate();
}

int TAidesProduitsIndividu::ChoisirDesignation(int ligne, int aideId) {
  const TAideCatalogue* aide = catalogue_.Trouver(aideId);
  if (!aide) return -1;
  // The question comes before any change, so a No leaves the rows and the modified flag as they
  // were.
  ligne = NouvelleLigneSiEnregistree(ligne);
  if (ligne < 0) return -1;
  TLigneAideProduit& l = ligneOuNouvelle(ligne);
  modifie_ = true;
  l.Aide = aide->Id;
  l.Designation = aide->Designation;
  l.Modifiee = true;
  // A date already typed is kept. Filling an empty one also takes the row out of those
  // PremiereLigneSansDate offers for the next new aid.
  if (l.Date.isNull()) l.Date = DateTime::today();
  return ligne;
}

// Saved rows are edited directly, without the question, because their date and amount may change
// in place.
void TAidesProduitsIndividu::SaisirDate(int ligne, DateTime date) {
  TLigneAideProduit& l = ligneOuNouvelle(ligne);
  l.Date = date;
  l.Modifiee = true;
  modifie_ = true;
}

void TAidesProduitsIndividu::SaisirMontant(int ligne, const QString& texte) {
  TLigneAideProduit& l = ligneOuNouvelle(ligne);
  // Blank text gives an empty amount, distinct from zero: the check asks about it and the save
  // writes NULL.
  l.Montant = texte.trimmed().isEmpty() ? std::optional<Money>() : std::optional<Money>(MontantSaisi(texte));
  l.Modifiee = true;
  modifie_ = true;
}

// Three cases come first: a saved unassigned aid is detached from its stored row, a saved assigned
// one raises the question and may move the change to another row, and other rows are edited in
// place. The product fields are then cleared and refilled from the entry.
int TAidesProduitsIndividu::ChoisirProduit(int ligne, int index) {
  if (index < 0 || index >= choix_.size()) return -1;
  const TChoixProduit& c = choix_[index];
  // An unassigned saved aid may be given to a product: it is saved again as
  // a new row (same aid, amount and date), the stored one deleted.
  if (ligne >= 0 && ligne < lignes_.size() && lignes_[ligne].Produit == NonVentile() && index != 0 &&
      lignes_[ligne].Id != 0) {
    TLigneAideProduit& l = lignes_[ligne];
    // Tested before anything is touched, so when the error is raised the row keeps its id and the
    // window is not marked modified.
    if (!enBase(l.Id))
      throw Error(S("Il y a une erreur dans la réaffectation de l'aide, veuillez la supprimer et affecter l'aide à un "
                    "produit"));
    // For example, stored aid 15000 is queued for deletion and its row becomes id 0; the next save
    // deletes 15000 and inserts the row under a new id.
    supprimees_ << l.Id;
    l.Id = 0;
    l.Modifiee = true;
    modifie_ = true;
  } else if (ligne >= 0 && ligne < lignes_.size() && !lignes_[ligne].Produit.isEmpty() &&
             lignes_[ligne].Produit != NonVentile()) {
    ligne = NouvelleLigneSiEnregistree(ligne);
    if (ligne < 0) return -1;
  }
  TLigneAideProduit& l = ligneOuNouvelle(ligne);
  // The former product is wiped first so that no old link, fee or balance survives; choosing a
  // header stops there and leaves the row without a product.
  l.FraisLien = 0;
  l.Frais = 0;
  l.Solde.reset();
  l.Produit.clear();
  l.Modifiee = true;
  modifie_ = true;
  // Stays at zero for the unassigned entry, so no amount is proposed. A chosen balance of -100.00
  // fills an empty amount with 100.00, while a settled line proposes nothing.
  Money solde;
  switch (c.Type) {
    case TChoixProduit::NonVentile:
      l.Produit = NonVentile();
      break;
    case TChoixProduit::Entete:
      return ligne;
    case TChoixProduit::LigneProduit:
      // "Voyage à Londres - Solde = -100,00" gives "Voyage à Londres".
      l.Produit = c.Texte.left(c.Texte.indexOf(S(" - ")));
      l.FraisLien = c.FraisLien;
      l.Solde = c.Solde;
      solde = c.Solde;
      break;
    case TChoixProduit::FraisCatalogue: {
      const TProduitCatalogue* f = frais_.ParId(c.Frais);
      l.Produit = f ? f->Designation : c.Texte.left(c.Texte.indexOf(S(" - ")));
      l.Frais = c.Frais;
      solde = c.Solde;
      // A fee of zero sets neither balance nor amount.
      if (!solde.isZero()) {
        l.Solde = solde;
        // The question is asked only when an amount is present and differs. With 12.50 typed and a
        // fee of 5.00, No keeps 12.50 although the balance becomes -5.00.
        if (!l.Montant || *l.Montant == c.Montant ||
            DemandeOuiNon(S("Le montant du pour ce produit est différent du montant indiqué. Voulez vous prendre en "
                            "compte le montant du ?"),
                          true))
          l.Montant = c.Montant;
      }
      break;
    }
  }
  // The amount due, when none is typed.
  if (solde < Money() && !l.Montant) l.Montant = -solde;
  return ligne;
}

bool TAidesProduitsIndividu::enBase(int id) const {
  if (id == 0) return false;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  return RequeteAides::Valeur(ds, S("select count(*) from AIDE_INDIV_PRODUIT where ID = :ID"), {{"ID", id}}).toInt() > 0;
}

void TAidesProduitsIndividu::Supprimer(int ligne) {
  if (ligne < 0) return;
  // The row's cells are emptied where it stands: the rows below stay.
  if (ligne < lignes_.size()) {
    // Only stored rows are queued. The blank row left behind has id 0, so whatever is typed there
    // later is inserted as a new aid.
    if (lignes_[ligne].Id != 0) supprimees_ << lignes_[ligne].Id;
    lignes_[ligne] = TLigneAideProduit{};
  }
  modifie_ = true;
}

// ------------------------------------------------------------------ saving

bool TAidesProduitsIndividu::ControlerSaisie() {
  // Goes through the unedited rows too, so a stored aid without an amount raises its question
  // again at each save.
  for (const TLigneAideProduit& l : lignes_) {
    if (l.Designation.isEmpty()) continue;
    if (!l.Montant && !estPourcent(l.Aide)) {
      if (!DemandeOuiNon(S("Le montant de l'aide ") + l.Designation +
                             S(" est nulle, confirmez vous tout de même cette aide ?"),
                         false))
        return false;
      // Confirming an empty amount also skips the product test, so such a row can reach ecrire
      // without a product.
      continue;
    }
    if (l.Produit.isEmpty()) {
      AfficheMessage(S("Produit non renseigné"));
      return false;
    }
  }
  return true;
}

// Works on the caller's list because new ids are put into its rows. The deletion queue is left as
// it is: a failed save can be tried again with it, and the reload after a success empties it.
void TAidesProduitsIndividu::ecrire(QList<TLigneAideProduit>& lignes) {
  SqlConnection* connexion = GlobalSQLConnection();
  if (!connexion) throw Error(S("la base n'est pas connectée"));
  TCDMMonnaie* monnaie = CDMMonnaie();
  if (!monnaie) throw Error(S("le module des porte-monnaie n'est pas créé"));
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  WriteGuard::run(*connexion, [&] {
    for (int id : supprimees_)
      RequeteAides::Executer(ds, S("delete from AIDE_INDIV_PRODUIT where ID = :ID"), {{"ID", id}});
    // Zero means not fetched yet. The wallet is requested at the first row that needs one and
    // reused for the others, so a save that only edits rows already on a wallet requests none.
    int porteMonnaie = 0;
    for (TLigneAideProduit& l : lignes) {
      // Rows not edited keep their wallet and their line (past years' too).
      if (l.Designation.isEmpty() || (!l.Modifiee && l.Id != 0)) continue;
      // The catalogue in memory may be older than the table, so the aid is looked up in both.
      // Throwing here abandons the whole save.
      if (!catalogue_.Trouver(l.Aide) ||
          RequeteAides::Valeur(ds, S("select count(*) from AIDES where ID = :ID"), {{"ID", l.Aide}}).toInt() == 0)
        throw Error(S("Erreur : L'aide ") + l.Designation + S(" n'existe pas"));
      const QVariant montant = l.Montant ? QVariant::fromValue(*l.Montant) : QVariant();
      const QVariant date = l.Date.isNull() ? QVariant() : QVariant::fromValue(l.Date);
      // Counts the stored row under an extra SQL condition, appended as is, so it must be empty or
      // start with " and". A row with id 0 is answered without a query.
      const auto existe = [&](const char* condition) {
        return l.Id != 0 &&
               RequeteAides::Valeur(ds, S("select count(*) from AIDE_INDIV_PRODUIT where ID = :ID") + S(condition),
                                    {{"ID", l.Id}})
                       .toInt() > 0;
      };
      // A saved row keeps its wallet and its line: only its amount and its
      // date are edited here (its aid and its product change by deleting it
      // and adding another), so that an aid of a past year stays on that
      // year's wallet instead of going over to this year's.
      if (existe(" and PORTE_MONNAIE is not null")) {
        RequeteAides::Executer(ds,
                               S("update AIDE_INDIV_PRODUIT set AIDE = :AIDE, MONTANT = :MONTANT,"
                                 " DATE_ATTRIBUTION = :DATE_ATTRIBUTION where ID = :ID"),
                               {{"AIDE", l.Aide}, {"MONTANT", montant}, {"DATE_ATTRIBUTION", date}, {"ID", l.Id}});
        continue;
      }
      if (porteMonnaie == 0) porteMonnaie = monnaie->GetIDPorteMonnaie(individu_, 2);
      int ligneProduit = 0;
      // Zero becomes a NULL PM_FRAIS_DETAIL below, which is how an unassigned aid is stored and
      // recognised at the next load.
      if (l.Produit == NonVentile()) {
        ligneProduit = 0;
      } else if (l.FraisLien != 0) {
        ligneProduit = monnaie->GetIDPMFraisDetail(l.FraisLien, porteMonnaie);
      } else if (l.Frais != 0) {
        // The new product is created for the amount due, not for the aid: a fee of 12.50 with an
        // aid of 4.00 gives 12.50. The aid's amount serves only when the row has no balance, as
        // with a fee of zero.
        const Money du = l.Solde && !l.Solde->isZero() ? l.Solde->abs() : l.Montant.value_or(Money()).abs();
        ligneProduit = monnaie->AjouterFraisIndividu(individu_, porteMonnaie, du, l.Frais);
      } else {
        // Reached by a row confirmed without an amount and with no product chosen.
        ligneProduit = monnaie->GetIDPMFraisDetail(0, porteMonnaie);
      }
      const QVariant pmfd = ligneProduit != 0 ? QVariant(ligneProduit) : QVariant();
      // The row of its id when it is still there (without wallet); one
      // deleted meanwhile on another workstation is written again under a
      // new id.
      if (existe("")) {
        RequeteAides::Executer(ds,
                               S("update AIDE_INDIV_PRODUIT set AIDE = :AIDE, INDIVIDU = :INDIVIDU, MONTANT = :MONTANT,"
                                 " PM_FRAIS_DETAIL = :PMFD, DATE_ATTRIBUTION = :DATE_ATTRIBUTION, PORTE_MONNAIE = :PM"
                                 " where ID = :ID"),
                               {{"AIDE", l.Aide}, {"INDIVIDU", individu_}, {"MONTANT", montant}, {"PMFD", pmfd},
                                {"DATE_ATTRIBUTION", date}, {"PM", porteMonnaie}, {"ID", l.Id}});
      } else {
        // The new id goes into the copy only; the displayed rows get theirs from the reload.
        l.Id = Identifiers::GetNewId(ds, S("AIDE_INDIV_PRODUIT")).toInt();
        RequeteAides::Executer(ds,
                               S("insert into AIDE_INDIV_PRODUIT (ID, AIDE, INDIVIDU, MONTANT, PM_FRAIS_DETAIL,"
                                 " DATE_ATTRIBUTION, PORTE_MONNAIE) values (:ID, :AIDE, :INDIVIDU, :MONTANT, :PMFD,"
                                 " :DATE_ATTRIBUTION, :PM)"),
                               {{"ID", l.Id}, {"AIDE", l.Aide}, {"INDIVIDU", individu_}, {"MONTANT", montant},
                                {"PMFD", pmfd}, {"DATE_ATTRIBUTION", date}, {"PM", porteMonnaie}});
      }
    }
  });
}

// Returns false with the typed rows intact both when the check refuses and when the write throws,
// so the user can correct them and save again.
bool TAidesProduitsIndividu::Enregistrer() {
  if (!ControlerSaisie()) return false;
  // Written from a copy: a refused write leaves the rows as typed.
  QList<TLigneAideProduit> lignes = lignes_;
  try {
    ecrire(lignes);
  } catch (const std::exception& e) {
    AfficheMessage(S("Les aides n'ont pas été enregistrées : ") + MessageException(e));
    return false;
  }
  modifie_ = false;
  // The reload brings in the new ids and offers the products just created as lines of the
  // individual. Rows come back in id order without the blank ones, so row numbers held by a caller
  // may no longer match.
  ChargerIndividu(individu_);
  return true;
}
