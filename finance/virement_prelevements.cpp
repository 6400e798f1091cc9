/*
 * Holds the debit lines of one transfer as rows of a grid and writes them to VENTILATION with
 * PRELEVEMENT = 1. Initialiser comes first, since the services and accounts it reads serve all
 * later steps; then AfficherPrelevements loads a stored transfer, or SetIndividu starts from an
 * individual. The entry methods change the current row, mirror it in controles_ for the editors
 * and end in changer, which tells the form through OnChange. A row with a VentilationId is already
 * stored: only its amount and account may change. Verifier has to pass before
 * EnregistrerPrelevements, which checks the lines no further and runs in the caller's transaction.
 */
#include "finance/virement_prelevements.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "finance/produits.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"

namespace {


// Shown for a product debit given to no product, and also compared in ChercherCompte, so that this
// text is never looked up as a product's name.
const QString NonVentile = QStringLiteral("<Non ventilé>");
// Joins the service and its detail in a cell. GetServiceLigne and ChoisirProduit cut at the first
// one, so the combos and the cells have to be built with this same text.
const QString Separateur = QStringLiteral(" - ");

int entier(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toInt() : 0; }

// An absent column reads as 0 just like a null one, and 0 stands for "none" in the ids used here.
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(S(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

void lier(TZylClientDataSet& ds, const char* nom, const QVariant& valeur) {
  ds.Params().ParamByName(S(nom)).SetValue(valeur);
}

// Two money texts as the form shows them, compared.
bool memeTexte(Money a, Money b) { return MontantToStr(a) == MontantToStr(b); }

}  // namespace

// An amount of 0.00 is still an amount: only a row where none was given counts as empty.
bool TLignePrelevement::EstVide() const { return Service == 0 && !Montant && VentilationId == 0; }

// The order is that of the columns Cellule answers for; a column moved in one has to move in the
// other.
QStringList TPrelevementsVirement::Titres() {
  return {S("Affectation"), S("F/T"), S("Compte"), S("Montant"), S("VentilId"),
          S("FLId"),        S("FraisID"), S("Solde "), QString()};
}

QString TPrelevementsVirement::MessageLigneNonModifiable() {
  return S("La modification de cette propriété n'est pas possible.  Vous ne pouvez que modifier le montant d'un "
               "prélevement.  Supprimez la ligne et ajouter en une nouvelle. ");
}

// Rows count from 1 as in the grid, so the vector has one element more than the rows shown and
// element 0 is never used.
TPrelevementsVirement::TPrelevementsVirement(int anneeCourante, int trimestreCourant)
    : anneeCourante_(anneeCourante),
      trimestreCourant_(trimestreCourant),
      lignes_(LignesAffichees + 1),
      selecteur_(std::make_unique<TTrimestreAn>(nullptr, anneeCourante, trimestreCourant)),
      scratch_(std::make_unique<TZylClientDataSet>()) {
  // This one dataset serves the reads made here and is lent to the helpers, so a result has to be
  // used up before the next query replaces it.
  BindToGlobalConnection(*scratch_);
}

TPrelevementsVirement::~TPrelevementsVirement() = default;

// Row 0 is refused as well, being the place of the headings and not of a debit.
TLignePrelevement& TPrelevementsVirement::ligne(int row) {
  if (row < 1 || row >= int(lignes_.size())) throw Error(QStringLiteral("Ligne de prélèvement %1 inexistante").arg(row));
  return lignes_[std::size_t(row)];
}

const TLignePrelevement& TPrelevementsVirement::Ligne(int row) const {
  if (row < 1 || row >= int(lignes_.size())) throw Error(QStringLiteral("Ligne de prélèvement %1 inexistante").arg(row));
  return lignes_[std::size_t(row)];
}

// The spare row is added before the form is told, so that the redraw already includes it.
void TPrelevementsVirement::changer() {
  grandir();
  if (OnChange) OnChange();
}

// The grid keeps an empty row under the last line, past the nine shown.
void TPrelevementsVirement::grandir() {
  while (int(lignes_.size()) <= LignesAffichees) lignes_.emplace_back();
  // With nine rows shown, filling row 9 adds row 10, and filling row 10 adds row 11. Only the last
  // row is looked at, so a call adds one spare row at most.
  if (!lignes_.back().EstVide() && int(lignes_.size()) > LignesAffichees) lignes_.emplace_back();
}

QString TPrelevementsVirement::libelleService(int service) const { return LibelleServiceOffert(service); }

QString TPrelevementsVirement::detail(const TLignePrelevement& l) const {
  if (l.Service == C_Restauration)
    return l.Trimestre ? selecteur_->GetLibelleTrimestreAnnee(l.Trimestre, l.Annee) : QString();
  if (l.Service == C_Frais) {
    if (!l.FraisLien) return QString();
    // FraisLien has three states: unset while no product is chosen, 0 for a debit given to no
    // product, otherwise the product's link. Only the second shows the fixed text.
    return *l.FraisLien == 0 && l.Produit.isEmpty() ? NonVentile : l.Produit;
  }
  return QString();
}

QString TPrelevementsVirement::Cellule(int col, int row) const {
  const TLignePrelevement& l = Ligne(row);
  switch (col) {
    case ColAffectation: {
      if (l.Service == 0) return QString();
      const QString d = detail(l);
      return d.isEmpty() ? libelleService(l.Service) : libelleService(l.Service) + Separateur + d;
    }
    case ColFT:
      // The range test also protects the index into the designations just below.
      if (l.Service != C_Restauration || serviceUnique_ || l.SousService < 1 || l.SousService > 2) return QString();
      return DesignationsSousServices[std::size_t(l.SousService)];
    case ColCompte: return l.NumeroCompte;
    case ColMontant: return l.Montant ? MontantToStr(*l.Montant) : QString();
    case ColVentilId: return l.VentilationId ? QString::number(l.VentilationId) : QString();
    // Shows "0" for a debit given to no product and nothing while no choice is made, which keeps
    // the two cases apart in the grid.
    case ColFLId: return l.Service == C_Frais && l.FraisLien ? QString::number(*l.FraisLien) : QString();
    case ColFraisId: return l.Service == C_Frais && l.FraisLien ? QString::number(l.Frais) : QString();
    case ColSolde: return l.Solde ? MontantToStr(*l.Solde) : QString();
    default: return QString();
  }
}

// Any row with an amount counts, whatever else it lacks; a row without one adds nothing.
Money TPrelevementsVirement::TotalPrelevements() const {
  Money total;
  for (std::size_t r = 1; r < lignes_.size(); ++r)
    if (lignes_[r].Montant) total += *lignes_[r].Montant;
  return total;
}

QString TPrelevementsVirement::TexteTotal() const { return MontantToStr(TotalPrelevements()); }

// Reads the service back from the text shown: "Restauration - Trimestre 2" is cut to
// "Restauration", then sought without regard to case among the services offered. A name not
// offered goes to the general designations.
int TPrelevementsVirement::GetServiceLigne(int row) const {
  const QString texte = Cellule(ColAffectation, row).trimmed();
  if (texte.isEmpty()) return 0;
  const int fin = texte.indexOf(Separateur);
  const QString nom = (fin >= 0 ? texte.left(fin) : texte).trimmed();
  for (const TServiceOffert& s : services_)
    if (s.Nom.compare(nom, Qt::CaseInsensitive) == 0) return s.Id;
  return int(GetServiceFromDesignation(nom));
}

QString TPrelevementsVirement::LibelleRestauration(int row) const {
  const TLignePrelevement& l = Ligne(row);
  return LibelleServiceVentile(C_Restauration, serviceUnique_ ? 2 : l.SousService, l.Trimestre, l.Annee);
}

// ------------------------------------------------------------------ set-up

// The accounts in the table's own order, and the products they may name.
void TPrelevementsVirement::lireComptes() {
  comptes_.Lire(*scratch_, TComptesVentilation::OrdreTable);
  frais_.clear();
  scratch_->OpenSQL(S("select ID, DESIGNATION from FRAIS order by ID"));
  // ChercherCompte stops at the first name that matches, so with two products of the same name
  // this order makes the lowest id win.
  for (scratch_->First(); !scratch_->Eof(); scratch_->Next())
    frais_.append({entier(*scratch_, "ID"), scratch_->FieldByName(S("DESIGNATION")).AsString()});
  scratch_->Close();
}

void TPrelevementsVirement::Initialiser(TZylClientDataSet* lignes) {
  // Without a dataset given or a CDM2 this stays null. Showing and entering still work;
  // EnregistrerPrelevements then throws.
  lignesDs_ = lignes ? lignes : (CDM2() ? &CDM2()->Ventilation2CDS : nullptr);
  // Read before the services, because the list offered depends on it.
  if (Tcdm* c = cdm()) serviceUnique_ = c->FinanceServiceUnique;
  services_ = LireServicesOfferts(*scratch_, serviceUnique_);
  lireComptes();
  Vider();
}

// Outside entry, SetMontantVirement only remembers the amount and ProposerCompte does nothing, so
// browsing a stored transfer never alters its lines.
void TPrelevementsVirement::SetEdition(bool edition) {
  edition_ = edition;
  changer();
}

// Forgets the individual, the amount and the products too, whereas AfficherPrelevements replaces
// only the rows. The entry mode set by SetEdition is left as it is.
void TPrelevementsVirement::Vider() {
  lignes_.assign(LignesAffichees + 1, TLignePrelevement());
  retirees_.clear();
  individu_ = 0;
  montantVirement_.reset();
  produits_.clear();
  lignesProduits_.clear();
  ligneCourante_ = 1;
  selecteur_->Reinitialiser();
  afficherLigne(1);
  changer();
}

QStringList TPrelevementsVirement::NumerosComptes() const { return comptes_.Numeros(); }

// ------------------------------------------------------------------ showing

void TPrelevementsVirement::AfficherPrelevements(int finance) {
  lignes_.assign(LignesAffichees + 1, TLignePrelevement());
  retirees_.clear();
  if (finance > 0) {
    // The hash gives the content of each line but no order; the query on the ids that follows
    // decides which row each one takes.
    const QHash<int, TLigneStockee> affiches = LireLignesStockees(*scratch_, finance, 1);
    scratch_->SetText(S("select ID from VENTILATION where ENCAISSEMENT = :ID and PRELEVEMENT = 1 order by ID"));
    lier(*scratch_, "ID", finance);
    scratch_->Open();
    // The ids are copied out first because LireProduitStocke, in the loop below, is given the same
    // scratch dataset.
    QList<int> ids;
    for (scratch_->First(); !scratch_->Eof(); scratch_->Next()) ids << entier(*scratch_, "ID");
    scratch_->Close();

    int row = 0;
    for (int id : std::as_const(ids)) {
      if (!affiches.contains(id)) {
        LogMessage(S("Ventilation non trouvé dans TFEncaissement.AfficheDetail dans DisplayPrelevSDS"));
        // The row number grows only for a line that was found, so a skipped one leaves no gap in
        // the grid.
        continue;
      }
      ++row;
      while (int(lignes_.size()) <= row) lignes_.emplace_back();
      const TLigneStockee a = affiches.value(id);
      // Taken after the vector has grown, since growing may move its elements and leave an earlier
      // reference dangling.
      TLignePrelevement& l = lignes_[std::size_t(row)];
      l.VentilationId = id;
      l.Service = a.Service;
      if (a.Service == C_Restauration) {
        l.Trimestre = a.Trimestre;
        l.Annee = a.Annee;
        l.SousService = SousServiceStocke(a.SousService, serviceUnique_);
      } else if (a.Service == C_Frais) {
        // A product whose link is gone shows as given to no product.
        const TProduitStocke p = LireProduitStocke(*scratch_, a.PMFraisDetail);
        // When the link is found its own value is kept, together with the product's name. When it
        // is not, 0 with an empty name is exactly what detail shows as the fixed text.
        l.FraisLien = p.Trouve ? p.Lien : 0;
        if (p.Trouve) {
          l.Frais = p.Frais;
          l.Produit = p.Designation;
        }
      }
      l.NumeroCompte = a.Compte;
      l.Montant = a.Montant;
    }
  }
  ligneCourante_ = 1;
  afficherLigne(1);
  changer();
}

// ------------------------------------------------------------------ the current row

void TPrelevementsVirement::majVisibilite(int service) {
  // The quarter also shows on a row without a service, so an empty row offers it from the start. A
  // service that is neither restaurant nor products hides all three editors.
  controles_.TrimestreVisible = service == C_Restauration || service == 0;
  controles_.FTVisible = service == C_Restauration && !serviceUnique_;
  controles_.ProduitsVisible = service == C_Frais;
}

void TPrelevementsVirement::afficherLigne(int row) {
  const TLignePrelevement& l = Ligne(row);
  // Starts again from blank editors, so nothing of the row shown before remains in them.
  controles_ = TControles();
  controles_.Montant = l.Montant;
  controles_.Compte = l.NumeroCompte;
  controles_.Service = l.Service;
  majVisibilite(l.Service);
  if (l.Service == C_Restauration) {
    if (l.Trimestre) {
      // The selector has to follow the current row, because ChercherCompte takes the quarter from
      // it and not from the row.
      selecteur_->Trimestre = l.Trimestre;
      selecteur_->Annee = l.Annee;
      controles_.PositionTrimestre = selecteur_->GetIndex();
    }
    // The combo counts from 0 and the sub-service from 1: a stored 2 selects entry 1.
    if (!serviceUnique_ && (l.SousService == 1 || l.SousService == 2)) controles_.FT = l.SousService - 1;
  }
}

// A row outside the grid is ignored here, where Ligne would throw.
void TPrelevementsVirement::SelectionnerLigne(int row) {
  if (row < 1 || row > NombreLignes()) return;
  ligneCourante_ = row;
  afficherLigne(row);
  changer();
}

// Guards the changes of service, quarter, F/T and product. On a stored row it puts the editors
// back to what the row holds, since the user's choice is already visible in them; the sender is
// named only in debug mode.
bool TPrelevementsVirement::LigneModifiable(const QString& sender) {
  if (courante().VentilationId == 0) return true;
  QString message = MessageLigneNonModifiable();
  if (IsDebugMode() && !sender.isEmpty()) message += S("(") + sender + S(")");
  AfficheMessage(message);
  afficherLigne(ligneCourante_);
  changer();
  return false;
}

bool TPrelevementsVirement::ChoisirService(int service) {
  if (!LigneModifiable(S("AffectationPrLC"))) return false;
  TLignePrelevement& l = courante();
  // The whole row is blanked, so that no quarter, product, balance or account of the former
  // service survives, and only the amount is carried over: a 6.00 restaurant debit turned into a
  // product one is still 6.00.
  const std::optional<Money> montant = l.Montant;
  l = TLignePrelevement();
  l.Montant = montant;
  l.Service = service;
  controles_.Service = service;
  majVisibilite(service);
  controles_.FT = -1;
  controles_.Produit = -1;
  if (service == C_Restauration) {
    selecteur_->Reinitialiser();
    selecteur_->Trimestre = trimestreCourant_;
    selecteur_->Annee = anneeCourante_;
    l.Trimestre = trimestreCourant_;
    l.Annee = anneeCourante_;
    controles_.PositionTrimestre = selecteur_->GetIndex();
  }
  if (individu_ == 0) {
    if (service == C_Frais) AfficheMessage(S("Aucun individu n'est sélectionné pour récupérer ses Produits !"));
  } else {
    ChargerProduits();
  }
  // Comes last because the account depends on the service and quarter just set.
  ProposerCompte();
  changer();
  return true;
}

bool TPrelevementsVirement::ChoisirTrimestre(int position) {
  if (!LigneModifiable(S("TrimestrePrLC"))) return false;
  TLignePrelevement& l = courante();
  if (l.Service != C_Restauration) return true;
  // Positions 1 to 4 are the selector's own entries and 0 asks for another quarter. Anything else,
  // such as -1 for no selection, changes nothing yet returns true: false is kept for a refused
  // row.
  if (position >= 1 && position <= 4) {
    selecteur_->SetIndex(position);
  } else if (position == 0) {
    // The request starts from quarter 3 of the year before: with 2024 as current year, from
    // quarter 3 of 2023. The row then takes what the selector holds afterwards.
    selecteur_->Trimestre = 3;
    selecteur_->Annee = anneeCourante_ - 1;
    TTrimestreAn::SaisirTrimestreAn(*selecteur_, true);
  } else {
    return true;
  }
  l.Trimestre = selecteur_->Trimestre;
  l.Annee = selecteur_->Annee;
  controles_.PositionTrimestre = selecteur_->GetIndex();
  ProposerCompte();
  changer();
  return true;
}

bool TPrelevementsVirement::ChoisirFT(int index) {
  if (!LigneModifiable(S("FTPr"))) return false;
  TLignePrelevement& l = courante();
  if (l.Service != C_Restauration || serviceUnique_) return true;
  // Entry 0 gives sub-service 1 and entry 1 gives 2. Any other index leaves 0, which Verifier
  // refuses unless there is a single service.
  l.SousService = index == 0 ? 1 : index == 1 ? 2 : 0;
  controles_.FT = l.SousService ? l.SousService - 1 : -1;
  ProposerCompte();
  changer();
  return true;
}

void TPrelevementsVirement::ChargerProduits() {
  produits_.clear();
  lignesProduits_.clear();
  // The first entry carries -1 in place of a position in lignesProduits_; ChoisirProduit
  // recognises the debit without a product by that sign.
  produits_.append({NonVentile, -1});
  if (individu_ == 0 || !CDM2()) return;
  LectureSansTrace([&] { lignesProduits_ = CDM2()->ListePMFraisDetail(individu_, false); });
  for (int i = 0; i < int(lignesProduits_.size()); ++i) {
    const TPMFraisDetail& d = *lignesProduits_[std::size_t(i)];
    if (d.NonAffecte || !d.Actif || !(d.Solde() > Money())) continue;
    produits_.append({d.DesignationAffichee() + S(" - Solde = ") + MontantToStr(d.Solde()), i});
  }
}

bool TPrelevementsVirement::ChoisirProduit(int index) {
  if (!LigneModifiable(S("FraisPrCB"))) return false;
  TLignePrelevement& l = courante();
  if (l.Service != C_Frais || index < 0 || index >= produits_.size()) return true;
  const TEntreeProduit& e = produits_[index];
  if (e.Index < 0) {
    l.FraisLien = 0;
    l.Frais = 0;
    l.Produit.clear();
    // A balance of 0.00, not an absent one: SaisirMontant will ask for confirmation of any
    // positive amount typed on such a row.
    l.Solde = Money();
  } else {
    const TPMFraisDetail& d = *lignesProduits_[std::size_t(e.Index)];
    l.FraisLien = d.FraisLien;
    l.Frais = d.Frais;
    // The designation is the entry's text before its first " - ".
    const int fin = e.Texte.indexOf(Separateur);
    l.Produit = fin >= 0 ? e.Texte.left(fin) : e.Texte;
    l.Solde = d.Solde();
  }
  controles_.Produit = index;
  ProposerCompte();
  changer();
  return true;
}

bool TPrelevementsVirement::SaisirMontant(Money montant) {
  // To the cent as it will be stored, whoever gives it.
  montant = ArrondiMontant(montant);
  TLignePrelevement& l = courante();
  // Only a row whose product was chosen in this entry has a balance to compare. At 3.00 left, 3.00
  // passes and 3.50 asks. On a refusal the row keeps its former amount, and the editor is put back
  // to it.
  if (l.Solde && montant > *l.Solde &&
      AfficheMessageDlg(S("Attention, le montant saisie est supérieur au solde du Porte monnaie, Souhaitez vous "
                              "continuer ?"),
                        MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes) {
    afficherLigne(ligneCourante_);
    changer();
    return false;
  }
  l.Montant = montant;
  controles_.Montant = montant;
  changer();
  return true;
}

// Does not go through LigneModifiable: the account of a stored line may change, and
// EnregistrerPrelevements writes it back.
void TPrelevementsVirement::ChoisirCompte(const QString& numero) {
  courante().NumeroCompte = numero.trimmed();
  controles_.Compte = courante().NumeroCompte;
  changer();
}

// The row is blanked where it stands, so the others keep their numbers. A stored line is confirmed
// first, and its VENTILATION row is marked only when the transfer is saved.
bool TPrelevementsVirement::SupprimerLigne() {
  TLignePrelevement& l = courante();
  if (l.VentilationId != 0) {
    if (!Confirmer(S("Confirmer la suppression de la ventilation ") + Cellule(ColAffectation, ligneCourante_)))
      return false;
    retirees_.append(l.VentilationId);
  }
  l = TLignePrelevement();
  afficherLigne(ligneCourante_);
  changer();
  return true;
}

// ------------------------------------------------------------------ entry

void TPrelevementsVirement::SetIndividu(int individu) {
  const std::optional<Money> montant = montantVirement_;
  // The debits draw on the wallets of the individual they were entered for, so none may pass to
  // another one. Stored lines are noted as removed before their rows are blanked.
  for (std::size_t r = 1; r < lignes_.size(); ++r) {
    if (lignes_[r].VentilationId) retirees_.append(lignes_[r].VentilationId);
    lignes_[r] = TLignePrelevement();
  }
  lignes_.resize(LignesAffichees + 1);
  individu_ = individu;
  montantVirement_ = montant;
  ligneCourante_ = 1;
  afficherLigne(1);
  produits_.clear();
  lignesProduits_.clear();
  if (individu_ == 0) {
    changer();
    return;
  }
  // Needs the current row back at 1 and the transfer's amount still known, as it fills that row
  // with them.
  ProposerPrelevement();
  ChargerProduits();
  changer();
}

void TPrelevementsVirement::SetMontantVirement(std::optional<Money> montant) {
  montantVirement_ = montant;
  if (!edition_) return;
  TLignePrelevement& l = ligne(1);
  // Row 1 follows the transfer's amount, without the balance question of SaisirMontant. Clearing
  // the amount empties a new row, but a stored one keeps the value it has.
  if (l.VentilationId == 0 || montant) l.Montant = montant;
  if (ligneCourante_ == 1) controles_.Montant = l.Montant;
  changer();
}

void TPrelevementsVirement::ProposerPrelevement(std::optional<Money> soldeForfait) {
  TLignePrelevement& l = courante();
  l.Service = C_Restauration;
  l.Trimestre = trimestreCourant_;
  l.Annee = anneeCourante_;
  selecteur_->Trimestre = trimestreCourant_;
  selecteur_->Annee = anneeCourante_;
  controles_.Service = C_Restauration;
  controles_.PositionTrimestre = selecteur_->GetIndex();
  majVisibilite(C_Restauration);
  if (!serviceUnique_) {
    std::optional<Money> solde = soldeForfait;
    if (!solde && individu_ != 0) solde = SoldeForfaitIndividu(individu_);
    // A fixed-price balance above zero proposes sub-service 1; zero, a negative one or none at all
    // proposes 2. The balance is read only if the caller did not give it.
    l.SousService = solde && *solde > Money() ? 1 : 2;
    controles_.FT = l.SousService - 1;
  }
  if (!l.Montant && montantVirement_ && !montantVirement_->isZero()) {
    // What the other rows leave: 10.00 with 6.00 already debited proposes 4.00. If nothing is
    // left, the row stays without an amount.
    const Money reste = *montantVirement_ - TotalPrelevements();
    if (reste > Money()) {
      l.Montant = reste;
      controles_.Montant = reste;
    }
  }
  ProposerCompte();
}

// ------------------------------------------------------------------ accounts

void TPrelevementsVirement::ProposerCompte() {
  if (!edition_ || !comptes_.ParService()) return;
  TLignePrelevement& l = courante();
  // An account is only a suggestion: when the search fails the field is left empty and the entry
  // goes on, with the error shown in debug mode alone.
  try {
    QVariant statut, etablissement;
    if (individu_) {
      scratch_->Close();
      scratch_->SetText(S("select statut, etablissement from INDIVIDU where ID = :ID"));
      lier(*scratch_, "ID", individu_);
      scratch_->Open();
      if (!scratch_->IsEmpty()) {
        auto v = [&](const char* n) {
          const Field& f = scratch_->FieldByName(S(n));
          return f.IsNull() ? QVariant() : QVariant(f.AsInteger());
        };
        statut = v("STATUT");
        etablissement = v("ETABLISSEMENT");
      }
      scratch_->Close();
    }
    // Replaces the row's account even when nothing is found, so a choice made by hand does not
    // survive a later change of service, quarter or product.
    l.NumeroCompte = ChercherCompte(ligneCourante_, statut, etablissement);
  } catch (const std::exception& e) {
    l.NumeroCompte.clear();
    if (IsDebugMode()) AfficheMessage(MessageException(e));
  }
  controles_.Compte = l.NumeroCompte;
}

// Lists the keys wanted, from the most precise to the most general, then looks them up among the
// accounts allowed for the establishment. A null value in a key stands for accounts that leave
// that column open. Call it for the current row, as the quarter comes from the selector.
QString TPrelevementsVirement::ChercherCompte(int row, const QVariant& statut, const QVariant& etablissement) const {
  const TLignePrelevement& l = Ligne(row);
  const auto egal = &TComptesVentilation::Egal;
  const QString colService = S("service"), colSous = S("sous_service"), colStatut = S("statut"),
                colTrim = S("trimestre_compte"), colFrais = S("frais"), colEtab = S("etablissement");
  using Cle = TComptesVentilation::Cle;
  using TCompteLu = TComptesVentilation::TCompte;
  QList<Cle> cles;
  const QVariant nul;
  if (l.Service == C_Restauration) {
    const int s = l.SousService == 1 ? 1 : l.SousService == 2 ? 2 : 0;
    if (!comptes_.AColonne(colTrim)) {
      cles << Cle{{colService, 1}, {colSous, s}, {colStatut, statut}} << Cle{{colService, 1}, {colSous, s}, {colStatut, nul}};
    } else {
      // A selector without a selection compares as earlier.
      const int q = selecteur_->Trimestre == 0 ? 1 : selecteur_->Comparer();
      // The quarter outranks the status: an account for this quarter and no status comes before
      // one for this status and no quarter.
      cles << Cle{{colService, 1}, {colSous, s}, {colStatut, statut}, {colTrim, q}}
           << Cle{{colService, 1}, {colSous, s}, {colStatut, nul}, {colTrim, q}}
           << Cle{{colService, 1}, {colSous, s}, {colStatut, statut}, {colTrim, nul}}
           << Cle{{colService, 1}, {colSous, s}, {colStatut, nul}, {colTrim, nul}};
    }
  } else if (l.Service == C_Frais) {
    int produit = 0;
    const QString designation = detail(l).trimmed();
    // The product is found by its name, not its link. A debit given to no product, or a name
    // unknown to FRAIS, leaves a null product in the key.
    if (l.FraisLien && !designation.isEmpty() && designation != NonVentile)
      for (const auto& [id, nom] : frais_)
        if (nom.compare(designation, Qt::CaseInsensitive) == 0) {
          produit = id;
          break;
        }
    const QVariant P = produit ? QVariant(produit) : QVariant();
    cles << Cle{{colService, 2}, {colFrais, P}, {colStatut, statut}} << Cle{{colService, 2}, {colFrais, P}, {colStatut, nul}};
  } else {
    return QString();
  }
  auto chercher = [&](const QList<const TCompteLu*>& liste) { return comptes_.Chercher(cles, liste, false); };
  QList<const TCompteLu*> liste;
  const TCompteLu* trouve = nullptr;
  if (comptes_.AColonne(colEtab)) {
    // The establishment's own accounts first, then those of no establishment.
    for (const TCompteLu& c : comptes_.Liste())
      if (!etablissement.isNull() && egal(c.Valeurs.value(colEtab), etablissement)) liste.append(&c);
    trouve = chercher(liste);
    if (!trouve) {
      liste.clear();
      // The list is rebuilt in table order with both kinds of accounts. An individual without an
      // establishment had an empty first list and gets only the open accounts here.
      for (const TCompteLu& c : comptes_.Liste()) {
        const QVariant v = c.Valeurs.value(colEtab);
        if (v.isNull() || (!etablissement.isNull() && egal(v, etablissement))) liste.append(&c);
      }
      trouve = chercher(liste);
    }
  } else {
    for (const TCompteLu& c : comptes_.Liste()) liste.append(&c);
    trouve = chercher(liste);
  }
  return trouve ? trouve->Numero : QString();
}

// ------------------------------------------------------------------ validation

void TPrelevementsVirement::Verifier(std::optional<Money> montant, int individu, Money totalCredits) const {
  // Amounts are compared as displayed, so two totals the user sees as equal are never refused.
  // Each exception names the editor at fault along with its message, and the first rule broken is
  // the one reported.
  if (!memeTexte(TotalPrelevements(), totalCredits))
    throw TSaisieException(S("MontantPr"), S("Les montants prélevés et ventilés sont différents ! "));
  if (individu == 0) throw TSaisieException(S("NomPrenomEncaiss"), S("Individu non sélectionné"));
  if (!montant) throw TSaisieException(S("dbedit2"), S("Montant non renseigné"));
  if (!memeTexte(*montant, TotalPrelevements()))
    throw TSaisieException(S("dbedit2"), S("Le montant du virement est différent du total des prélèvements"));
  bool uneLigne = false;
  for (int r = 1; r <= NombreLignes(); ++r) {
    const TLignePrelevement& l = Ligne(r);
    // A row with an amount and no service would be counted and never written.
    if (l.Service == 0 && !(l.Montant && !l.Montant->isZero())) continue;
    // Set before the tests on the row, so it only tells whether some row was worth testing. A
    // transfer of 0.00 with empty rows passes the comparisons above and is stopped by the last
    // check.
    uneLigne = true;
    if (!l.Montant || l.Montant->isZero()) throw TSaisieException(S("MontantPr"), S("Montant nul"));
    // A negative debit would put money on the individual's wallet.
    if (*l.Montant < Money()) throw TSaisieException(S("MontantPr"), S("Le montant doit être positif !"));
    if (l.Service == 0) throw TSaisieException(S("AffectationPrLC"), S("Service non sélectionné"));
    if (l.Service == C_Restauration) {
      if (l.Trimestre == 0) throw TSaisieException(S("TrimestrePrLC"), S("Trimestre non sélectionné"));
      if (l.SousService == 0 && !serviceUnique_)
        throw TSaisieException(S("FTPr"), S("Type de restauration non sélectionné"));
    } else if (l.Service == C_Frais && !l.FraisLien) {
      // A link of 0 is a choice, the debit given to no product, and is accepted; only the absence
      // of any choice is refused.
      throw TSaisieException(S("FraisPrCB"), S("Produits non sélectionné"));
    }
  }
  if (!uneLigne) throw TSaisieException(S("AffectationPrLC"), S("Aucun prélevement renseigné"));
}

// ------------------------------------------------------------------ writing

void TPrelevementsVirement::EnregistrerPrelevements(int finance, int individu) {
  if (!lignesDs_) throw Error(QStringLiteral("Aucun jeu de lignes de prélèvement"));
  TZylClientDataSet& ds = *lignesDs_;
  TCDMMonnaie& pm = ModuleMonnaie();
  SqlConnection* connexion = ConnexionDesLignes(ds);
  // The changed lines and the wallets obtained on the way have to succeed or be undone together,
  // so the caller must have begun a transaction on the connection of these lines.
  if (!connexion || !connexion->InTransaction())
    throw Error(QStringLiteral("Les prélèvements s'enregistrent dans la transaction du virement"));
  // A dataset already open is used as it stands, so it has to be on the lines of this same
  // transfer. The query leaves out those marked as deleted.
  if (!ds.Active()) {
    ds.SetText(S(" select * from VENTILATION where ENCAISSEMENT = :ID and  Suppression = 0  and  PRELEVEMENT = 1 "));
    lier(ds, "ID", finance);
    ds.Open();
  }
  // An edit left open is posted first so that it counts among the pending changes and is dropped
  // with them just after.
  if (ds.IsEditing()) ds.Post();
  // What an attempt rolled back left in the dataset is dropped: the grid
  // holds the transfer, and the wallets made on the way are gone.
  if (ds.ChangeCount() > 0) ds.CancelUpdates();

  auto ligneDeGrille = [&](int id) {
    for (int r = 1; r <= NombreLignes(); ++r)
      if (lignes_[std::size_t(r)].VentilationId == id) return r;
    return 0;
  };
  const Field& fId = ds.FieldByName(S("ID"));
  // The ids are copied before the loop, which moves the cursor and edits records as it goes.
  QList<int> stockees;
  for (int i = 0; i < ds.RecordCount(); ++i) stockees.append(entier(ds.ValueAt(i, fId)));
  for (int id : std::as_const(stockees)) {
    if (!ds.Locate(S("ID"), id)) continue;
    const int r = ligneDeGrille(id);
    // A stored line that no row carries any more was removed in the grid. It is marked and not
    // erased; absence from the grid decides, not the list retirees_.
    if (r == 0) {
      ds.Edit();
      ds.FieldByName(S("SUPPRESSION")).SetAsInteger(1);
      if (Field* f = ds.FindField(S("DATE_DELETE"))) f->SetAsDateTime(DateTime::today());
      ds.Post();
      continue;
    }
    const TLignePrelevement& l = Ligne(r);
    // Only the amount and the account go back to a stored line, in keeping with what
    // LigneModifiable lets the user change.
    MajLigneStockee(ds, l.Montant.value_or(Money()), comptes_.Id(l.NumeroCompte));
  }

  // Second pass, for new rows only. With a stored 6.00 and a new 4.00, the first pass updates the
  // 6.00 and this one adds the 4.00.
  for (int r = 1; r <= NombreLignes(); ++r) {
    const TLignePrelevement& l = Ligne(r);
    if (l.Service == 0 || l.VentilationId != 0) continue;
    int porteMonnaie = 0;
    int detailProduit = 0;
    QString libelle;
    if (l.Service == C_Restauration) {
      // With a single service the rows may hold no sub-service, so 2 is used for the wallet, as
      // LibelleRestauration does for the label.
      const int sousService = serviceUnique_ ? 2 : l.SousService;
      porteMonnaie = pm.GetIDPorteMonnaie(individu, C_Restauration, l.Annee, l.Trimestre, sousService);
      libelle = LibelleRestauration(r);
    } else if (l.Service == C_Frais) {
      porteMonnaie = pm.GetIDPorteMonnaie(individu, C_Frais);
      // Asked only once the wallet is known; a missing wallet goes straight to the error below. A
      // debit given to no product passes 0 as its link.
      if (porteMonnaie != 0) detailProduit = pm.GetIDPMFraisDetail(l.FraisLien.value_or(0), porteMonnaie);
      libelle = Cellule(ColAffectation, r);
    } else {
      porteMonnaie = pm.GetIDPorteMonnaie(individu, l.Service);
      libelle = Cellule(ColAffectation, r);
    }
    // Throwing leaves the lines already handled to the caller, who owns the transaction and has to
    // roll it back.
    if (porteMonnaie == 0) throw Error(S("Erreur de récupération du Porte monnaie"));
    AjouterLigneVentilation(ds, pm, {finance, 1, comptes_.Id(l.NumeroCompte), porteMonnaie, detailProduit,
                                     l.Montant.value_or(Money()), libelle});
  }
}
