/*
 * Keeps the lines into which a movement's amount is split over individuals and services, together
 * with the state the controls show for the current line. The user's acts write that line, propose
 * an account or an amount, and end by telling the view through OnChange. Stored lines are loaded
 * by AfficheDetail, or by CopierDetail as new ones; Verifier is meant to pass before Enregistrer
 * writes the lines in the host's transaction. A change of individual, service, quarter, F/T or
 * product withdraws the stored line and makes the row a new one, while amount and account are
 * updated in place. The queries share one scratch dataset, so each must read its result before the
 * next begins.
 */
#include "finance/ventilation_model.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/mouvements.h"
#include "finance/porte_monnaie.h"
#include "finance/produits.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

QString champ(const char* nom) { return QString::fromUtf8(nom); }

const QString NonVentile = QStringLiteral("<Non ventilé>");
const QString EnteteNonSoldes = QStringLiteral("--- Produits non soldés affectés à l'individu ----");
const QString EnteteSoldes = QStringLiteral("--- Produits soldés affectés à l'individu ---");
const QString AfficherSoldesTexte = QStringLiteral("-> Afficher les Produits soldés affectés à l'individu");
const QString EnteteCatalogue = QStringLiteral("------ Ajouter un produit --------");
const QString Forfait = QStringLiteral("Forfait");
const QString Ticket = QStringLiteral("Ticket");

// An invalid or Null value reads as 0, which stands for "none" in the ids and numbers of this
// code.
int entier(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toInt() : 0; }

// A column missing from the result also reads as 0, so a caller cannot tell it from a Null.
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(champ(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

void lier(TZylClientDataSet& ds, const char* nom, const QVariant& valeur) {
  ds.Params().ParamByName(champ(nom)).SetValue(valeur);
}

// Throws when the module is not created, so callers get a reference they need not test.
TCDM2& central2() {
  TCDM2* m = CDM2();
  if (!m) throw Error(QStringLiteral("Module central non créé"));
  return *m;
}

// The individual's figures an account is chosen by.
struct TProfilCompte {
  // Kept as variants because Null has to stay distinct from 0 when the account filters compare
  // them.
  QVariant Statut, Etablissement, Regime;
};

}  // namespace

// The amount is tested for presence, not for value: a row where 0.00 was entered is not empty.
// Neither is a row with just an account.
bool TLigneVentil::EstVide() const {
  return Individu == 0 && Service == 0 && !Montant && VentilationId == 0 && SousService == 0 && Compte == 0;
}

// The titles stand in the same order as the cases of Cellule, one per column; a column added to
// one has to be added to the other.
QStringList VentilationModel::Titres() {
  return {champ("Badge"),   champ("Nom/Prénom"), champ("Affectation"), champ("F/T"),  champ("Compte"), champ("Montant"),
          champ("Solde"),   champ("VentilID"),   champ("IndivID"),     champ("FLID"), champ("FraisID")};
}

// The vector has one slot more than there are rows, so that rows are addressed from 1 as in the
// grid, whose row 0 holds the titles. Without the money module the selector starts on year 0 and
// quarter 0.
VentilationModel::VentilationModel()
    : lignes_(NombreLignes + 1), scratch_(std::make_unique<TZylClientDataSet>()) {
  BindToGlobalConnection(*scratch_);
  int annee = 0, trimestre = 0;
  if (TCDMMonnaie* m = CDMMonnaie()) {
    annee = m->GetAnneeCourante();
    trimestre = m->GetTrimestreCourant();
  }
  selecteur_ = std::make_unique<TTrimestreAn>(nullptr, annee, trimestre);
  selecteur_->Reinitialiser();
  if (Tcdm* c = cdm()) serviceUnique_ = c->FinanceServiceUnique;
  // The panel of old debts is an option of the installation; an older
  // database without the column has it off.
  try {
    // Selecting every column is what makes the option testable: an absent column shows as a
    // missing field instead of failing the query.
    scratch_->OpenSQL(champ("select * from PARAM_APPLI"));
    const Field* f = scratch_->FindField(champ("ON_ANCIENNE_CREANCE"));
    // The value 1 alone turns the panel on; an empty table, a Null or another number leaves it
    // off.
    panneauActif_ = f && !scratch_->IsEmpty() && !f->IsNull() && f->AsInteger() == 1;
    scratch_->Close();
  } catch (const std::exception&) {
    panneauActif_ = false;
  }
}

VentilationModel::~VentilationModel() = default;

// ------------------------------------------------------------------ reading

TLigneVentil& VentilationModel::ligne(int row) {
  // Row 0 and rows past the last one throw instead of reading a neighbouring slot.
  if (row < 1 || row > NombreLignes) throw Error(QStringLiteral("Ligne de ventilation hors de la grille : %1").arg(row));
  return lignes_[std::size_t(row)];
}

const TLigneVentil& VentilationModel::Ligne(int row) const {
  if (row < 1 || row > NombreLignes) throw Error(QStringLiteral("Ligne de ventilation hors de la grille : %1").arg(row));
  return lignes_[std::size_t(row)];
}

QString VentilationModel::libelleService(int service) const { return LibelleServiceOffert(service); }

// Gives the text that follows the service name. FraisLien has three states: unset when no product
// row is linked, 0 for the unassigned entry, and otherwise the id of the individual's product. A
// product taken from the catalogue has no link yet and is named by Produit.
QString VentilationModel::detail(const TLigneVentil& l) const {
  if (l.Service == C_Restauration)
    return l.Trimestre ? selecteur_->GetLibelleTrimestreAnnee(l.Trimestre, l.Annee) : QString();
  if (l.Service == C_Frais) {
    if (l.FraisLien && *l.FraisLien == 0) return NonVentile;
    return l.Produit;
  }
  return QString();
}

// Each text is computed from the row on demand, so the grid has no copy to keep in step. Ids equal
// to 0 show as blank.
QString VentilationModel::Cellule(int col, int row) const {
  const TLigneVentil& l = Ligne(row);
  switch (col) {
    case ColBadge: return l.Badge;
    case ColNom: return l.NomPrenom;
    case ColAffectation: {
      if (l.Service == 0) return QString();
      if (l.Service == C_Restauration || l.Service == C_Frais)
        return libelleService(l.Service) + QStringLiteral(" - ") + detail(l);
      return libelleService(l.Service);
    }
    case ColFT:
      // F/T means something on a restaurant line only, and nothing where a single service is in
      // use.
      if (l.Service != C_Restauration || serviceUnique_) return QString();
      return l.SousService == 1 ? Forfait : l.SousService == 2 ? Ticket : QString();
    case ColCompte: return l.NumeroCompte;
    case ColMontant: return l.Montant ? MontantToStr(*l.Montant) : QString();
    case ColSolde: return l.Solde ? MontantToStr(*l.Solde) : QString();
    case ColVentilID: return l.VentilationId ? QString::number(l.VentilationId) : QString();
    case ColIndivID: return l.Individu ? QString::number(l.Individu) : QString();
    // The link is shown even when it is 0, unlike the other ids, because 0 is a choice here and
    // unset is the lack of one.
    case ColFLID: return l.FraisLien ? QString::number(*l.FraisLien) : QString();
    case ColFraisID: return l.Frais ? QString::number(l.Frais) : QString();
    default: return QString();
  }
}

QString VentilationModel::TexteTotal() const { return MontantToStr(TotalVentile()); }

// Rows without an individual count too, so a proposed amount that nobody has been given yet is not
// proposed a second time. With 40.00, 90.00 and 15.00 the result is 145.00.
Money VentilationModel::TotalVentile() const {
  Money total;
  for (int r = 1; r <= NombreLignes; ++r)
    if (lignes_[std::size_t(r)].Montant) total += *lignes_[std::size_t(r)].Montant;
  return ArrondiMontant(total);
}

// Tells whether the lines that need an account have one. Rows without individual or service are
// passed over, products count unless restaurationSeule is set, and the other services do not hold
// the answer back.
bool VentilationModel::ComptesRenseignes(bool restaurationSeule) const {
  for (int r = 1; r <= NombreLignes; ++r) {
    const TLigneVentil& l = lignes_[std::size_t(r)];
    if (l.Individu == 0 || l.Service == 0) continue;
    const bool concernee = l.Service == C_Restauration || (!restaurationSeule && l.Service == C_Frais);
    if (concernee && l.Compte == 0) return false;
  }
  return true;
}

QList<QPair<int, QString>> VentilationModel::Comptes() const { return comptes_.IdsNumeros(); }

// Reads into a dataset of its own, which leaves the shared one alone. Each label holds name, first
// name and badge, in name order, paired with the id.
QList<QPair<int, QString>> VentilationModel::Individus() {
  QList<QPair<int, QString>> individus;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(QStringLiteral("select id, nom, prenom, badge from INDIVIDU order by nom, prenom"));
  for (ds.First(); !ds.Eof(); ds.Next())
    individus << QPair<int, QString>(ds.FieldByName(QStringLiteral("ID")).AsInteger(),
                                     ds.FieldByName(QStringLiteral("NOM")).AsString() + QStringLiteral(" ") +
                                         ds.FieldByName(QStringLiteral("PRENOM")).AsString() + QStringLiteral("    ") +
                                         ds.FieldByName(QStringLiteral("BADGE")).AsString());
  ds.Close();
  return individus;
}

// Gives an empty text for 0 and for an unknown id. It is const but reuses the shared dataset, so
// it closes whatever was open there.
QString VentilationModel::NomIndividu(int individu) const {
  if (individu == 0) return QString();
  scratch_->Close();
  scratch_->SetText(champ("select nom, prenom from INDIVIDU where ID = :ID"));
  lier(*scratch_, "ID", individu);
  scratch_->Open();
  QString nom;
  if (!scratch_->IsEmpty())
    nom = scratch_->FieldByName(champ("NOM")).AsString() + QLatin1Char(' ') +
          scratch_->FieldByName(champ("PRENOM")).AsString();
  scratch_->Close();
  return nom;
}

// Four conditions together: the option is on, the frame is being edited, the movement is new and
// the current line has an individual. It has to be asked again after each change, since the last
// one follows the current row.
bool VentilationModel::PanneauTrimestresVisible() const {
  return panneauActif_ && !lectureSeule_ && nouveau_ && individuCourant_ != 0;
}

void VentilationModel::changer() {
  if (OnChange) OnChange();
}

// ------------------------------------------------------------------ set-up

void VentilationModel::Initialiser(int typeEnreg, TZylClientDataSet* lignes) {
  // Type 0 is taken as 1. Type 3 is the one that reverses the direction: its lines are read and
  // written with PRELEVEMENT at 1.
  typeEnreg_ = typeEnreg == 0 ? 1 : typeEnreg;
  // Without a dataset from the host the central module's is used. If that is missing too the
  // pointer stays null, and loading or writing lines then throws.
  lignesDs_ = lignes ? lignes : (CDM2() ? &CDM2()->VentilationCDS : nullptr);
  if (Tcdm* c = cdm()) serviceUnique_ = c->FinanceServiceUnique;
  services_ = LireServicesOfferts(*scratch_, serviceUnique_);
  comptes_.Lire(*scratch_, TComptesVentilation::ParId);
  // The catalogue is owned here, and the product entries refer to it by position, so it has to be
  // replaced before the list is built again below.
  catalogue_ = CDM2() ? CDM2()->GetListeFrais() : std::vector<std::unique_ptr<TFrais>>();
  selecteur_->Reinitialiser();
  construireProduits(individuCourant_);
  SelectionnerLigne(1);
}

// Read-only stops the amount proposed on selecting a row, the account proposals and the deletion
// of a row. Whether the movement is new matters to the panel of unpaid quarters alone.
void VentilationModel::SetEdition(bool edition, bool nouveau) {
  lectureSeule_ = !edition;
  nouveau_ = nouveau;
  changer();
}

void VentilationModel::Vider() {
  for (TLigneVentil& l : lignes_) l = TLigneVentil();
  controles_ = TControles();
  individuCourant_ = 0;
  afficherSoldes_ = false;
  // The list is emptied before it is rebuilt because the builder looks in the old one for the
  // settled products' heading and would keep them unfolded for the next movement.
  produits_.clear();
  construireProduits(0);
  MontantAVentiler = Money();
  // Copy mode ends here. Once CopierDetail has set it, it stays on through each choice of an
  // individual.
  modeCopie_ = false;
  ligneCourante_ = 1;
  selecteur_->Reinitialiser();
  changer();
}

// ------------------------------------------------------------------ the current row

void VentilationModel::viderControles() {
  controles_ = TControles();
}

// Decides which controls the service needs. The quarter position is read from the selector, so the
// selector has to be set before this call. For a product the old position is left, as the control
// is hidden.
void VentilationModel::majControlesService(int service) {
  controles_.Service = service;
  controles_.CompteVisible = true;
  controles_.FTVisible = false;
  controles_.TrimestreVisible = false;
  controles_.ProduitsVisible = false;
  if (service == C_Restauration) {
    controles_.FTVisible = !serviceUnique_;
    controles_.TrimestreVisible = true;
    controles_.PositionTrimestre = selecteur_->GetIndex();
  } else if (service == C_Frais) {
    controles_.ProduitsVisible = true;
  } else {
    controles_.PositionTrimestre = -1;
  }
}

// Copies a row to the controls without changing the row.
void VentilationModel::afficherLigne(int row) {
  const TLigneVentil& l = ligne(row);
  individuCourant_ = l.Individu;
  controles_.Badge = l.Badge;
  controles_.Individu = l.Individu;
  // The selector is moved to the row's quarter first, because the quarter position and the
  // previous year's label both come from it.
  if (l.Service == C_Restauration && l.Trimestre) {
    selecteur_->Trimestre = l.Trimestre;
    selecteur_->Annee = l.Annee;
  }
  majControlesService(l.Service);
  construireProduits(l.Individu);
  // The product list has just been rebuilt, so an index into the old one means nothing any more;
  // the row's product remains visible in the grid text.
  controles_.FT = -1;
  controles_.Produit = -1;
  if (l.Service == C_Restauration) {
    controles_.PositionTrimestre = l.Trimestre ? selecteur_->GetIndex() : -1;
    controles_.FT = l.SousService == 1 ? 0 : l.SousService == 2 ? 1 : -1;
  }
  controles_.Compte = l.Compte;
  controles_.Montant = l.Montant ? MontantToStr(*l.Montant) : QString();
}

void VentilationModel::SelectionnerLigne(int row) {
  // A row outside the grid, such as the title row, is ignored and the current row stays.
  if (row < 1 || row > NombreLignes) return;
  ligneCourante_ = row;
  TLigneVentil& l = ligne(row);
  // The name decides, not the id: a row that has none, even if it holds an amount, is shown with
  // blank controls.
  if (!l.NomPrenom.isEmpty()) {
    afficherLigne(row);
  } else {
    viderControles();
    individuCourant_ = 0;
    construireProduits(0);
  }
  // Proposes what is left to spread on a row with no amount or with zero. With 25.00 to spread and
  // 20.00 on row 1, selecting row 2 writes 5.00 there. The amount goes into the row itself, before
  // it has an individual, and Verifier refuses it if it stays that way.
  if (!lectureSeule_ && (!l.Montant || l.Montant->isZero())) {
    const Money reste = MontantAVentiler - TotalVentile();
    if (reste > Money()) {
      l.Montant = reste;
      controles_.Montant = MontantToStr(reste);
    }
  }
  changer();
}

// Turns a stored line into a new one: its id moves to the withdrawn list, and at writing the old
// record is removed and the row inserted afresh. Nothing happens on a row that is already new, so
// a second act on the row does not withdraw the id twice.
void VentilationModel::detacher(int row) {
  TLigneVentil& l = ligne(row);
  if (l.VentilationId == 0) return;
  const QString id = QString::number(l.VentilationId);
  retirees_.append(id);
  LogMessage(QStringLiteral("Confirmation par l'utilisateur Suppression ventilation (suite modification) : ") + id);
  l.VentilationId = 0;
}

// Gives the row a service and clears what belonged to the former one. Individual, amount and
// account are left to the caller, and F/T is kept when the new service is the restaurant.
void VentilationModel::ecrireCible(int row, int service) {
  detacher(row);
  TLigneVentil& l = ligne(row);
  l.Service = service;
  l.FraisLien.reset();
  l.Frais = 0;
  l.Produit.clear();
  l.Solde.reset();
  if (service == C_Restauration) {
    l.Trimestre = selecteur_->Trimestre;
    l.Annee = selecteur_->Annee;
  } else {
    l.Trimestre = l.Annee = 0;
    l.SousService = 0;
    // A product line starts on the unassigned entry, so it can be validated without a product
    // being picked.
    if (service == C_Frais) l.FraisLien = 0;
  }
}

void VentilationModel::ChoisirService(int service) {
  try {
    // The selector goes back to its default first, since both the controls and the row take their
    // quarter from it just after.
    selecteur_->Reinitialiser();
    majControlesService(service);
    ecrireCible(ligneCourante_, service);
    proposerCompte(ligneCourante_);
  } catch (const std::exception&) {
    // A service that cannot be written leaves the row as it got.
  }
  changer();
}

// Position 0 covers the whole previous year and asks for the exact quarter; the other positions
// name a quarter themselves.
void VentilationModel::ChoisirTrimestre(int position) {
  detacher(ligneCourante_);
  TLigneVentil& l = courante();
  if (l.Service == C_Restauration) {
    if (position != 0) {
      selecteur_->SetIndex(position);
    } else {
      // Quarter 3 of the previous year is set before the question is asked, which is also the
      // default that the list shows at position 0.
      selecteur_->Trimestre = 3;
      selecteur_->Annee = selecteur_->AnneeCourante - 1;
      TTrimestreAn::SaisirTrimestreAn(*selecteur_, true);
    }
    // Read back after the question, so the row holds the answer and not the default: answering
    // quarter 2 gives a line on T2.
    l.Trimestre = selecteur_->Trimestre;
    l.Annee = selecteur_->Annee;
    controles_.PositionTrimestre = selecteur_->GetIndex();
  } else {
    // A quarter chosen on another service makes a restaurant line whose
    // quarter is still to be chosen.
    l.Service = C_Restauration;
    l.FraisLien.reset();
    l.Frais = 0;
    l.Produit.clear();
    l.Solde.reset();
    // Quarter 0 means not chosen: Verifier refuses the line until a second choice sets it.
    l.Trimestre = l.Annee = 0;
    majControlesService(C_Restauration);
    controles_.PositionTrimestre = -1;
  }
  proposerCompte(ligneCourante_);
  changer();
}

void VentilationModel::ChoisirFT(int index) {
  detacher(ligneCourante_);
  // The list counts from 0 and the row from 1: index 0 gives 1 (Forfait), index 1 gives 2
  // (Ticket), and anything else 0, which Verifier refuses unless a single service is in use.
  courante().SousService = index == 0 ? 1 : index == 1 ? 2 : 0;
  controles_.FT = index;
  proposerCompte(ligneCourante_);
  changer();
}

void VentilationModel::ChoisirCompte(int compte) {
  // Changing the account on an empty row carries the line above down first.
  if (courante().Individu == 0 && ligneCourante_ > 1 && ligne(ligneCourante_ - 1).Individu != 0)
    SetIndividu(ligne(ligneCourante_ - 1).Individu);
  // The choice is written after the individual is carried down, because SetIndividu proposes an
  // account of its own that would otherwise replace it. The line is not withdrawn: a stored line
  // takes its new account in place.
  TLigneVentil& l = courante();
  // An id that is not in the list leaves the row without an account.
  l.Compte = 0;
  l.NumeroCompte.clear();
  for (const TComptesVentilation::TCompte& c : comptes_.Liste())
    if (c.Id == compte) {
      l.Compte = c.Id;
      l.NumeroCompte = c.Numero;
    }
  controles_.Compte = l.Compte;
  changer();
}

void VentilationModel::SaisirMontant(const QString& texte) {
  // To the cent as it will be stored: the grid shows what the checks add.
  courante().Montant = MontantSaisi(texte);
  // The control keeps the text as typed, so a half-typed amount is not reformatted under the
  // cursor. A stored line keeps its id, since the amount is updated in place.
  controles_.Montant = texte;
  changer();
}

void VentilationModel::EntrerMontant() {
  // The individual comes down from the line above first; that already proposes the rest in the
  // usual case, and the test below covers the rows that had an individual.
  EntrerService();
  if (!courante().Montant) proposerReste(ligneCourante_);
  changer();
}

void VentilationModel::EntrerService() {
  // The row just above is the one that counts: with a gap between them, or on row 1, nothing is
  // carried down.
  if (courante().Individu == 0 && ligneCourante_ > 1 && ligne(ligneCourante_ - 1).Individu != 0)
    SetIndividu(ligne(ligneCourante_ - 1).Individu);
}

// Looks the individual up as the badge is typed. Until exactly one matches, the row keeps the
// individual it had, but a stored line is withdrawn from the first change on.
void VentilationModel::SaisirBadge(const QString& texte) {
  detacher(ligneCourante_);
  controles_.Badge = texte;
  const QString t = texte.trimmed();
  if (t.isEmpty()) return;
  // The badge is a number: anything else names nobody.
  bool ok = false;
  const qint64 badge = t.toLongLong(&ok);
  if (!ok) return;
  scratch_->Close();
  scratch_->SetText(champ("select id from individu where badge= :BADGE"));
  scratch_->Params().ParamByName(champ("BADGE")).SetAsLargeInt(badge);
  scratch_->Open();
  // A badge shared by two individuals selects neither. The count and the id are read before the
  // dataset is closed, as SetIndividu uses it again.
  const int trouves = scratch_->RecordCount();
  const int id = trouves == 1 ? entier(*scratch_, "ID") : 0;
  scratch_->Close();
  if (trouves == 1) SetIndividu(id);
}

void VentilationModel::ChoisirIndividu(int individu) {
  SetIndividu(individu);
}

void VentilationModel::SupprimerLigne() {
  if (lectureSeule_) return;
  TLigneVentil& l = courante();
  // The id is recorded before the row is blanked, otherwise the stored line would be neither on
  // the grid nor withdrawn and Enregistrer would refuse the whole movement.
  if (l.VentilationId) {
    const QString id = QString::number(l.VentilationId);
    retirees_.append(id);
    LogMessage(QStringLiteral("Confirmation par l'utilisateur Suppression ventilation : ") + id);
  }
  l = TLigneVentil();
  viderControles();
  changer();
}

// ------------------------------------------------------------------ the individual

void VentilationModel::lireIndividu(int row, int individu) {
  // The id is written even if no such individual is found, with name and badge then blank. The
  // controls are set as well, whatever the row, so callers that fill other rows have to display
  // the current one again afterwards.
  TLigneVentil& l = ligne(row);
  l.Individu = individu;
  l.Badge.clear();
  l.NomPrenom.clear();
  if (individu != 0) {
    scratch_->Close();
    scratch_->SetText(champ("select id, badge, nom, prenom from INDIVIDU where ID = :ID"));
    lier(*scratch_, "ID", individu);
    scratch_->Open();
    if (!scratch_->IsEmpty()) {
      l.Badge = scratch_->FieldByName(champ("BADGE")).AsString();
      l.NomPrenom = scratch_->FieldByName(champ("NOM")).AsString() + QLatin1Char(' ') +
                    scratch_->FieldByName(champ("PRENOM")).AsString();
    }
    scratch_->Close();
  }
  controles_.Individu = individu;
  controles_.Badge = l.Badge;
}

// Gives the service back when the installation offers it and 0 when it does not.
int VentilationModel::serviceOffert(int service) const {
  for (const TServiceOffert& s : services_)
    if (s.Id == service) return service;
  return 0;
}

bool VentilationModel::estServiceOffert(int service) const { return serviceOffert(service) != 0; }

// Puts an individual on the current row. In normal entry it completes the row with a service, F/T,
// an amount and an account; in copy mode it hands the individual to the copied lines.
void VentilationModel::SetIndividu(int individu) {
  individuCourant_ = individu;
  const int row = ligneCourante_;
  detacher(row);
  lireIndividu(row, individu);
  if (modeCopie_) {
    const TLigneVentil& source = ligne(row);
    // Copied lines come without an individual, so one choice fills the current row and those below
    // that hold an amount. Rows without an amount are unused and stay empty; services, accounts
    // and amounts remain those of the copy.
    for (int r = row + 1; r <= NombreLignes; ++r) {
      TLigneVentil& l = ligne(r);
      if (!l.Montant) continue;
      l.Individu = source.Individu;
      l.Badge = source.Badge;
      l.NomPrenom = source.NomPrenom;
    }
  } else {
    selecteur_->Reinitialiser();
    TLigneVentil& l = ligne(row);
    if (l.Service == 0) {
      // The first of these services that is offered is taken, in this order of preference. A row
      // that already has a service keeps it.
      for (int s : {1, 5, 7, 2, 9})
        if (estServiceOffert(s)) {
          ecrireCible(row, s);
          majControlesService(s);
          break;
        }
    }
    if (estServiceOffert(C_Restauration) && !serviceUnique_ && ligne(row).Service == C_Restauration) proposerFT(row);
    // An amount already there is kept, even zero, unlike the proposal made when a row is selected.
    if (!ligne(row).Montant) proposerReste(row);
  }
  construireProduits(individu);
  // The account comes last because it depends on the individual, the service, F/T and the quarter
  // set above. A copied line keeps its own.
  if (!modeCopie_) proposerCompte(row);
  changer();
}

// Chooses Forfait or Ticket from the individual's tariff types. Type 1 gives Forfait; type 3 looks
// at the balance; the rest give Ticket.
void VentilationModel::proposerFT(int row) {
  TLigneVentil& l = ligne(row);
  const int types = ModuleMonnaie().TypesTarifIndividu(l.Individu);
  bool forfait = false;
  if (types == 1) {
    forfait = true;
  } else if (types == 3) {
    const std::optional<Money> solde = SoldeForfaitIndividu(l.Individu);
    // A receipt goes to Forfait when that balance is in debt, a withdrawal when it has money to
    // give back. With a balance of -30.00, a receipt proposes Forfait and a withdrawal Ticket. A
    // zero or unknown balance gives Ticket.
    if (solde) forfait = typeEnreg_ == 3 ? *solde > Money() : *solde < Money();
  }
  l.SousService = forfait ? 1 : 2;
  controles_.FT = forfait ? 0 : 1;
}

void VentilationModel::proposerReste(int row) {
  // Nothing is proposed when the lines already reach or exceed the amount, so a proposal is above
  // 0.
  const Money reste = MontantAVentiler - TotalVentile();
  if (reste > Money()) {
    ligne(row).Montant = reste;
    if (row == ligneCourante_) controles_.Montant = MontantToStr(reste);
  }
}

void VentilationModel::SetMontant(Money montant) {
  MontantAVentiler = montant;
  // The amount goes to row 1 as long as fewer than two of the first rows are in use. A single line
  // of 25.00 follows a change to 30.00; with 20.00 and 5.00 on two rows the split is left alone
  // and Verifier reports the difference.
  int remplies = 0;
  for (int r = 1; r <= 3; ++r) {
    const TLigneVentil& l = ligne(r);
    if (l.Individu != 0 || (l.Montant && !l.Montant->isZero())) ++remplies;
  }
  if (remplies < 2) {
    if (!lectureSeule_) ligne(1).Montant = montant;
    controles_.Montant = MontantToStr(montant);
  }
  changer();
}

void VentilationModel::SetMontantService(int service, int ft, Money montant) {
  SetMontant(montant);
  ChoisirService(service);
  // F/T arrives as stored, from 1, while ChoisirFT takes a list index from 0: 2 becomes index 1,
  // which writes 2 in the row. With 0 the service's own F/T is left.
  if (ft != 0) ChoisirFT(ft - 1);
}

void VentilationModel::SetTrimestreAnnee(int trimestre, int annee) {
  selecteur_->Trimestre = trimestre;
  selecteur_->Annee = annee;
  proposerCompte(ligneCourante_);
  changer();
}

// ------------------------------------------------------------------ accounts

void VentilationModel::proposerCompte(int row) {
  // Proposes an account from the row's individual, service, F/T and quarter. Keys are built from
  // the narrowest to the broadest and searched among the accounts of the individual's regime, then
  // of the establishment. In read-only, or when accounts are not kept by service, the row's
  // account is left as it is.
  if (lectureSeule_ || !comptes_.ParService()) return;
  TLigneVentil& l = ligne(row);
  try {
    TProfilCompte p;
    if (l.Individu) {
      scratch_->Close();
      scratch_->SetText(champ("select statut, etablissement, regime from INDIVIDU where ID = :ID"));
      lier(*scratch_, "ID", l.Individu);
      scratch_->Open();
      if (!scratch_->IsEmpty()) {
        // A Null column stays a Null variant; turned into 0 it would be compared as a real value.
        auto v = [&](const char* n) {
          const Field& f = scratch_->FieldByName(champ(n));
          return f.IsNull() ? QVariant() : QVariant(f.AsInteger());
        };
        p.Statut = v("STATUT");
        p.Etablissement = v("ETABLISSEMENT");
        p.Regime = v("REGIME");
      }
      scratch_->Close();
    }
    using TCompteLu = TComptesVentilation::TCompte;
    const bool parRegime = comptes_.ColonneRenseignee(champ("regime"));
    const bool parEtablissement = comptes_.ColonneRenseignee(champ("etablissement"));
    const auto egal = &TComptesVentilation::Egal;
    // The filters of the account list: the column equal to the value, or
    // also Null with `ouNul`.
    auto filtre = [&](const QString& col, const QVariant& valeur, bool ouNul) {
      QList<const TCompteLu*> out;
      for (const TCompteLu& c : comptes_.Liste()) {
        const QVariant v = c.Valeurs.value(col);
        // A Null value matches no account in the strict filter, and with ouNul it keeps just the
        // accounts whose column is Null. For regime 2, the strict list holds the accounts of
        // regime 2 and the wide one adds those without a regime.
        if ((ouNul && v.isNull()) || (!valeur.isNull() && !v.isNull() && egal(v, valeur))) out.append(&c);
      }
      return out;
    };
    const QString colService = champ("service"), colSous = champ("sous_service"), colStatut = champ("statut"),
                  colTrim = champ("trimestre_compte"), colFrais = champ("frais");
    using Cle = TComptesVentilation::Cle;
    QList<Cle> cles;
    const QVariant S = p.Statut, nul;
    if (l.Service == C_Restauration) {
      const int f = l.SousService == 1 ? 1 : l.SousService == 2 ? 2 : 0;
      // Without a quarter column the search has two keys, with the individual's status and then
      // without any.
      const bool sansTrimestre = !comptes_.AColonne(colTrim);
      if (sansTrimestre) {
        cles << Cle{{colService, 1}, {colSous, f}, {colStatut, S}} << Cle{{colService, 1}, {colSous, f}, {colStatut, nul}};
      } else {
        // The quarter is the selector's, not the row's, so callers must have moved the selector to
        // this line. For an earlier year the value 3 is put before the compared quarter q: with
        // Forfait and status 4 the keys start with F/T 1, status 4, quarter 3, then the same with
        // q, and go on to those without status or quarter.
        const int q = selecteur_->Comparer();
        const bool e = selecteur_->EstExerciceAnterieur();
        if (e) cles << Cle{{colService, 1}, {colSous, f}, {colStatut, S}, {colTrim, 3}};
        cles << Cle{{colService, 1}, {colSous, f}, {colStatut, S}, {colTrim, q}};
        if (e) cles << Cle{{colService, 1}, {colSous, f}, {colStatut, nul}, {colTrim, 3}};
        cles << Cle{{colService, 1}, {colSous, f}, {colStatut, nul}, {colTrim, q}};
        cles << Cle{{colService, 1}, {colSous, f}, {colStatut, S}, {colTrim, nul}};
        cles << Cle{{colService, 1}, {colSous, f}, {colStatut, nul}, {colTrim, nul}};
      }
      // The last resort is an account of the restaurant bound to neither F/T nor status.
      cles << Cle{{colService, 1}, {colSous, nul}, {colStatut, nul}};
    } else if (l.Service == C_Frais) {
      int produit = 0;
      // A product picked from the individual's own list leaves Frais at 0, so the catalogue id is
      // found by designation, the first match winning. When none matches, as for the unassigned
      // entry, the key asks for an account with a Null product.
      const QString designation = detail(l).trimmed();
      for (const auto& fr : catalogue_)
        if (fr->Designation == designation) {
          produit = fr->Id;
          break;
        }
      const QVariant P = produit ? QVariant(produit) : QVariant();
      cles << Cle{{colService, 2}, {colFrais, P}, {colStatut, S}} << Cle{{colService, 2}, {colFrais, P}, {colStatut, nul}};
    } else if (l.Service != 0) {
      cles << Cle{{colService, l.Service}, {colStatut, S}} << Cle{{colService, l.Service}, {colStatut, nul}};
    }
    auto chercher = [&](const QList<const TCompteLu*>& liste) { return comptes_.Chercher(cles, liste, true); };
    QList<const TCompteLu*> liste;
    for (const TCompteLu& c : comptes_.Liste()) liste.append(&c);
    const TCompteLu* trouve = nullptr;
    // Tells whether the present list has been searched already, so that the last search below runs
    // only on a list not yet tried.
    bool cherche = false;
    // The individual's exact regime is tried first. If it gives nothing, the list is widened to
    // accounts without a regime but not searched yet, which leaves the establishment its turn
    // before.
    if (parRegime) {
      liste = filtre(champ("regime"), p.Regime, false);
      trouve = chercher(liste);
      cherche = true;
      if (!trouve) {
        liste = filtre(champ("regime"), p.Regime, true);
        cherche = false;
      }
    }
    // The filter starts again from the full list, so this pass replaces the regime's candidates
    // instead of narrowing them.
    if (!trouve && parEtablissement) {
      liste = filtre(champ("etablissement"), p.Etablissement, false);
      trouve = chercher(liste);
      cherche = true;
      if (!trouve) {
        liste = filtre(champ("etablissement"), p.Etablissement, true);
        cherche = false;
      }
    }
    // Searches the widened list left by the last pass, or the full list when neither column is in
    // use.
    if (!trouve && !cherche) trouve = chercher(liste);
    // No match clears the account, even one that was there before, so the row does not keep the
    // account of its former service.
    l.Compte = trouve ? trouve->Id : 0;
    l.NumeroCompte = trouve ? trouve->Numero : QString();
    controles_.Compte = l.Compte;
  } catch (const std::exception& e) {
    // A failed search leaves the row's account unchanged and is shown in debug mode alone, so the
    // user's entry goes on.
    if (IsDebugMode()) AfficheMessage(MessageException(e));
  }
}

// ------------------------------------------------------------------ products

void VentilationModel::construireProduits(int individu) {
  // Remembers whether the settled products were unfolded, before the list that tells it is thrown
  // away. Entries point into lignesProduits_ or catalogue_ by position, so they hold only until
  // the next rebuild.
  bool enteteSoldesAvant = false;
  for (const TEntreeProduit& e : produits_)
    if (e.Type == TEntreeProduit::Entete && e.Texte == EnteteSoldes) enteteSoldesAvant = true;
  produits_.clear();
  lignesProduits_.clear();
  // Without an individual the list comes down to the unassigned entry and the catalogue.
  if (individu != 0 && CDM2()) LectureSansTrace([&] { lignesProduits_ = CDM2()->ListePMFraisDetail(individu, false); });
  produits_.append({TEntreeProduit::NonVentile, NonVentile, -1});
  // Inactive products are offered for withdrawals only, and then only when the option is on.
  const bool inactifs = typeEnreg_ == 3 && cdm() && cdm()->FraisInactifs;
  // Products in debt go to the first list, while a balance of exactly 0 counts as settled and goes
  // to the second.
  QList<int> negatifs, positifs;
  for (int i = 0; i < int(lignesProduits_.size()); ++i) {
    const TPMFraisDetail& d = *lignesProduits_[std::size_t(i)];
    if (d.NonAffecte || (!d.Actif && !inactifs)) continue;
    (d.Solde() < Money() ? negatifs : positifs).append(i);
  }
  auto texte = [&](int i) {
    const TPMFraisDetail& d = *lignesProduits_[std::size_t(i)];
    QString t = d.DesignationAffichee() + QStringLiteral(" - Solde = ") + MontantToStr(d.Solde());
    if (!d.Actif) t += QStringLiteral(" !! inactif");
    return t;
  };
  if (!negatifs.isEmpty()) {
    produits_.append({TEntreeProduit::Entete, EnteteNonSoldes, -1});
    for (int i : negatifs) produits_.append({TEntreeProduit::LigneIndividu, texte(i), i});
  }
  if (!positifs.isEmpty()) {
    // Settled products stay behind one entry until it is chosen. The heading of the former list
    // keeps them open on a rebuild, even though ChoisirProduit has reset the flag.
    if (!afficherSoldes_ && !enteteSoldesAvant) {
      produits_.append({TEntreeProduit::AfficherSoldes, AfficherSoldesTexte, -1});
    } else {
      produits_.append({TEntreeProduit::Entete, EnteteSoldes, -1});
      for (int i : positifs) produits_.append({TEntreeProduit::LigneIndividu, texte(i), i});
    }
  }
  // Marks where the individual's entries stop and the catalogue begins.
  entreesIndividu_ = int(produits_.size());
  if (!catalogue_.empty()) {
    produits_.append({TEntreeProduit::Entete, EnteteCatalogue, -1});
    for (int i = 0; i < int(catalogue_.size()); ++i)
      produits_.append({TEntreeProduit::Catalogue,
                        catalogue_[std::size_t(i)]->Designation + QStringLiteral(" - Montant = ") +
                            MontantToStr(catalogue_[std::size_t(i)]->Montant),
                        i});
  }
}

void VentilationModel::ChoisirProduit(int index) {
  detacher(ligneCourante_);
  if (index >= 0 && index < produits_.size() && produits_[index].Type == TEntreeProduit::AfficherSoldes) {
    // This entry unfolds the list and is not a product: the row's product is left as it was.
    afficherSoldes_ = true;
    construireProduits(individuCourant_);
    changer();
    return;
  }
  afficherSoldes_ = false;
  if (index < 0 || index >= produits_.size()) {
    changer();
    return;
  }
  const TEntreeProduit entree = produits_[index];
  TLigneVentil& l = courante();
  l.FraisLien.reset();
  l.Solde.reset();
  l.Produit.clear();
  l.Frais = 0;
  // The service is cleared along with the product and comes back only for a real entry. Choosing a
  // heading therefore leaves a row without service, which Verifier refuses.
  l.Service = 0;
  controles_.Produit = index;
  Money solde;
  switch (entree.Type) {
    case TEntreeProduit::NonVentile:
      l.FraisLien = 0;
      break;
    case TEntreeProduit::Entete:
    case TEntreeProduit::AfficherSoldes:
      changer();
      return;
    case TEntreeProduit::LigneIndividu: {
      const TPMFraisDetail& d = *lignesProduits_[std::size_t(entree.Index)];
      l.Produit = d.DesignationAffichee();
      l.FraisLien = d.FraisLien;
      // The balance is taken from the list as read when it was built, and stays in the row for the
      // checks on the amount.
      solde = d.Solde();
      l.Solde = solde;
      break;
    }
    case TEntreeProduit::Catalogue: {
      const TFrais& f = *catalogue_[std::size_t(entree.Index)];
      l.Produit = f.Designation;
      l.Frais = f.Id;
      // A new product is treated as a debt of its price: 90.00 gives a balance of -90.00 and so a
      // proposal of 90.00. A product without a price leaves the balance unset, and Verifier then
      // has nothing to compare the amount with.
      if (!f.Montant.isZero()) {
        solde = -f.Montant;
        l.Solde = solde;
      }
      break;
    }
  }
  l.Service = controles_.Service ? controles_.Service : C_Frais;
  // The debt is proposed only when the amount control is blank, so an amount the user typed stays.
  // A balance of -90.00 proposes 90.00; zero and positive balances propose nothing.
  if (solde < Money() && controles_.Montant.trimmed().isEmpty()) {
    l.Montant = -solde;
    controles_.Montant = MontantToStr(-solde);
  }
  proposerCompte(ligneCourante_);
  changer();
}

// ------------------------------------------------------------------ unpaid quarters

void VentilationModel::VentilerTrimestres(const QList<TTrimestreVentile>& trimestres) {
  // The individual is kept aside because the rows that hold it are about to be emptied.
  const int individu = individuCourant_;
  for (int r = 1; r <= NombreLignes; ++r) {
    // Withdrawing comes before blanking, as the stored id would be lost with the row.
    detacher(r);
    ligne(r) = TLigneVentil();
  }
  viderControles();
  int row = 1;
  for (const TTrimestreVentile& t : trimestres) {
    // Quarters that receive nothing take no row, and those beyond the last row are left out.
    if (t.Montant <= Money() || row > NombreLignes) continue;
    ligneCourante_ = row;
    lireIndividu(row, individu);
    TLigneVentil& l = ligne(row);
    l.Service = C_Restauration;
    l.Trimestre = t.Trimestre;
    l.Annee = t.Annee;
    // Anything other than 1 is made a Ticket line, so the row has an F/T that Verifier accepts.
    l.SousService = t.SousService == 1 ? 1 : 2;
    l.Montant = t.Montant;
    // The account search takes its quarter from the selector, so it follows each line before
    // proposerCompte is called.
    selecteur_->Trimestre = t.Trimestre;
    selecteur_->Annee = t.Annee;
    proposerCompte(row);
    ++row;
  }
  individuCourant_ = individu;
  ligneCourante_ = 1;
  if (ligne(1).Individu) afficherLigne(1);
  // The amount to spread becomes what the lines really hold, 30.00 + 20.00 = 50.00 for instance,
  // so the totals agree in Verifier even when some quarters were left out.
  MontantAVentiler = TotalVentile();
  changer();
  // Called once, after the view has been told, so the listener finds the finished lines and their
  // total.
  if (OnTotalChange) OnTotalChange();
}

// ------------------------------------------------------------------ stored lines

void VentilationModel::chargerLignes(int mouvement, bool copie) {
  if (!lignesDs_) throw Error(QStringLiteral("Aucun jeu de lignes de ventilation"));
  const int sens = typeEnreg_ == 3 ? 1 : 0;
  // The lines are read twice: here the figures to show, by line id, and below the records
  // themselves, which Enregistrer will update or remove.
  const QHash<int, TLigneStockee> affiches = LireLignesStockees(*scratch_, mouvement, sens);

  TZylClientDataSet& ds = *lignesDs_;
  ds.Close();
  ds.SetText(champ(" select * from VENTILATION v  WHERE prelevement = :SENS and encaissement = :ID order by v.id"));
  lier(ds, "SENS", sens);
  lier(ds, "ID", mouvement);
  ds.Open();

  for (TLigneVentil& l : lignes_) l = TLigneVentil();
  int row = 1;
  // Loading stops at the last row of the grid. A line beyond it would be neither shown nor
  // withdrawn, and Enregistrer refuses to write in that state.
  for (ds.First(); !ds.Eof() && row <= NombreLignes; ds.Next(), ++row) {
    const int id = entier(ds, "ID");
    // Both reads must know the same lines; a line found in one alone stops the loading before a
    // row is shown with half its figures.
    if (!affiches.contains(id))
      throw Error(QStringLiteral("Ventilation non trouvé dans TFEncaissement.AfficheDetail dans DisplayVentilCDS"));
    const TLigneStockee a = affiches.value(id);
    TLigneVentil& l = ligne(row);
    // A copy takes neither the individual nor the stored id: the first is chosen by the user, and
    // without the second each row is inserted as new.
    if (!copie) {
      lireIndividu(row, a.Individu);
      l.VentilationId = id;
    }
    l.Service = a.Service;
    if (a.Service == C_Restauration) {
      l.Trimestre = a.Trimestre;
      l.Annee = a.Annee;
      l.SousService = SousServiceStocke(a.SousService, serviceUnique_);
    } else if (a.Service == C_Frais) {
      const TProduitStocke p = LireProduitStocke(*scratch_, a.PMFraisDetail);
      // No link means money on no particular product, which the row writes as 0. A link whose
      // product is not found keeps its link and has no name to show.
      if (p.Lien) {
        if (p.Trouve) {
          l.Frais = p.Frais;
          l.Produit = p.Designation;
        }
        // A copy makes the product the new individual's own at validation.
        if (!copie) l.FraisLien = p.Lien;
      } else {
        l.FraisLien = 0;
      }
    }
    l.Compte = entier(ds, "COMPTE");
    l.NumeroCompte = a.Compte;
    l.Montant = ds.FieldByName(champ("MONTANT")).AsMoney();
    // The amounts are added to what is already there, so MontantAVentiler equals the copied total
    // only if it starts at 0, as it does after Vider.
    if (copie) MontantAVentiler += *l.Montant;
  }
}

void VentilationModel::AfficheDetail(int mouvement) {
  // Ids withdrawn from the movement shown before must not be held against the lines of this one.
  retirees_.clear();
  chargerLignes(mouvement, false);
  individuCourant_ = 0;
  SelectionnerLigne(1);
}

void VentilationModel::CopierDetail(int mouvement) {
  // Set before the lines are shown and left on, so that the individual chosen next is spread over
  // the copied rows.
  modeCopie_ = true;
  retirees_.clear();
  chargerLignes(mouvement, true);
  individuCourant_ = 0;
  SelectionnerLigne(1);
  // Every copied line is a new line of the new movement.
  lignesDs_->Close();
  // The dataset is left open on an empty result. Enregistrer then finds it active, does not load
  // the source movement's lines, and has nothing to update or remove, just rows to insert.
  lignesDs_->SetText(champ("select * from VENTILATION where id=0"));
  lignesDs_->Open();
}

// ------------------------------------------------------------------ checks

void VentilationModel::Verifier() {
  // The totals are compared first, both rounded, so a difference below the cent is not reported.
  // Each refusal carries the name of a control, which lets the host put the focus there, and the
  // first one found ends the check.
  if (ArrondiMontant(TotalVentile()) != ArrondiMontant(MontantAVentiler))
    throw TSaisieException(champ("MontantVt"), champ("Montants encaissé et ventilé différents"));
  // One accepted question silences the question on excess amounts for the rest of the check. The
  // question on a positive balance is still put for each line concerned.
  bool questionAcceptee = false;
  bool uneLigne = false;
  for (int r = 1; r <= NombreLignes; ++r) {
    const TLigneVentil& l = ligne(r);
    if (l.Individu != 0) {
      uneLigne = true;
      if (l.Service == 0) throw TSaisieException(champ("ComboService"), champ("Service non sélectionné"));
      if (!l.Montant) throw TSaisieException(champ("MontantVt"), champ("Montant non renseigné"));
      // Lines put money on a wallet; only a movement that takes money back
      // as a whole (a negative receipt) has lines below 0.
      if (*l.Montant < Money() && MontantAVentiler >= Money())
        throw TSaisieException(champ("MontantVt"), champ("Le montant d'une ventilation ne peut pas être négatif"));
      if (l.Service == C_Restauration) {
        if (l.Trimestre == 0) throw TSaisieException(champ("TrimestreVt"), champ("Trimestre non sélectionné"));
        if (l.SousService == 0 && !serviceUnique_)
          throw TSaisieException(champ("FTVt"), champ("Type de restauration non sélectionné"));
      } else if (l.Service == C_Frais) {
        // A link of 0 is a valid choice here; what is refused is a line with neither a link nor a
        // catalogue product.
        if (!l.FraisLien && l.Frais == 0) throw TSaisieException(champ("FraisCB"), champ("Produit non sélectionné"));
        if (l.Solde) {
          if (*l.Solde > Money()) {
            if (!Confirmer(champ("Le solde pour ce produit est positif. Souhaitez vous valider ? ")))
              throw TSaisieException(champ("FraisCB"), champ("Solde Produit annexe supérieur à zéro"));
            // Without this the same line would ask twice: with a balance of 10.00 and an amount of
            // 5.00, 5.00 is also above -10.00.
            questionAcceptee = true;
          }
          // The debt is the opposite of the balance: at -90.00 an amount of 90.00 passes and
          // 100.00 asks. A withdrawal is not compared with what is owed.
          if (!questionAcceptee && typeEnreg_ != 3 && *l.Montant > -*l.Solde) {
            const QString debut = champ("Le montant de la ventilation \"") + Cellule(ColAffectation, r) + champ("\"");
            if (!Confirmer(debut + champ(" est superieur au montant à payer. Souhaitez vous valider ? ")))
              throw TSaisieException(champ("MontantVt"), debut + champ(" est superieur au montant à payer"));
            questionAcceptee = true;
          }
        }
      }
    } else if (l.Montant && !l.Montant->isZero()) {
      // An amount without an individual would count in the total and yet not be written, since
      // Enregistrer passes over such rows. Zero is let through.
      throw TSaisieException(champ("NomPrenomVtLCB"), champ("Ventilation à ") + MontantToStr(*l.Montant) +
                                                          champ(" euros : Individu non renseigné"));
    }
  }
  // Needed for a movement of 0.00, where an empty grid passes the comparison of totals.
  if (!uneLigne)
    throw TSaisieException(champ("NomPrenomVtLCB"), champ("Aucune ventilation n'est associée à cet encaissement"));
}

// ------------------------------------------------------------------ writing

void VentilationModel::Enregistrer() {
  // Works in order: test the connections, drop what a failed attempt left, compare stored lines
  // with the grid, update or remove them, then insert the new rows. The comparison comes before
  // the updates so that a refusal leaves the stored lines as they were.
  if (!lignesDs_) throw Error(QStringLiteral("Aucun jeu de lignes de ventilation"));
  TZylClientDataSet& ds = *lignesDs_;
  TCDMMonnaie& pm = ModuleMonnaie();
  // The wallets and product rows made on the way belong to the movement:
  // they are written in the host's transaction or not at all.
  SqlConnection* connexion = ConnexionDesLignes(ds);
  if (!connexion || !connexion->InTransaction())
    throw Error(QStringLiteral("Les ventilations s'enregistrent dans la transaction du mouvement"));
  // A wallet made on another connection would be outside the transaction and would survive its
  // rollback.
  if (pm.CDS().BoundSQLConnection() != connexion)
    throw Error(QStringLiteral("Les porte-monnaie et les ventilations doivent être sur la même connexion"));

  // The host may supply the movement's id; otherwise it is that of the current record of the
  // central finance dataset.
  const int mouvement = Mouvement ? Mouvement() : central2().FinancesCDS.FieldByName(champ("ID")).AsInteger();
  const int sens = typeEnreg_ == 3 ? 1 : 0;
  // After a load or a copy the dataset is already open on the right lines; it is opened here only
  // when neither took place.
  if (!ds.Active()) {
    ds.SetText(champ(" select * from VENTILATION where ENCAISSEMENT = :ID and  Suppression = 0 ") +
               (typeEnreg_ == 4 ? champ(" and  PRELEVEMENT = 0") : QString()));
    lier(ds, "ID", mouvement);
    ds.Open();
  }
  // A pending edit is posted before Locate starts moving the cursor.
  if (ds.IsEditing()) ds.Post();

  // A first attempt whose transaction was rolled back left its inserts in
  // the dataset, on wallets that no longer exist: they are made again.
  for (int id : std::as_const(insertes_))
    if (ds.Locate(champ("ID"), id) && ds.GetUpdateStatus() == UpdateStatus::Inserted) ds.Delete();
  insertes_.clear();

  // Gives the row holding a stored id, or 0 when it is on none.
  auto ligneDeGrille = [&](int id) {
    for (int r = 1; r <= NombreLignes; ++r)
      if (lignes_[std::size_t(r)].VentilationId == id) return r;
    return 0;
  };
  const Field& fId = ds.FieldByName(champ("ID"));
  const Field* fSens = ds.FindField(champ("PRELEVEMENT"));
  // The ids are collected before anything is changed, because the loop that follows removes
  // records and moves the cursor.
  QList<int> stockees;
  for (int i = 0; i < ds.RecordCount(); ++i) {
    if (fSens) {
      const QVariant s = ds.ValueAt(i, *fSens);
      // A receipt and a withdrawal can bear the same number, and the direction tells their lines
      // apart, so those of the other direction are left alone.
      if (entier(s) != sens) continue;
    }
    stockees.append(entier(ds.ValueAt(i, fId)));
  }
  // Every stored line is either on the grid or withdrawn, never both nor
  // neither: anything else is refused before a row is touched.
  for (int id : std::as_const(stockees)) {
    const bool surGrille = ligneDeGrille(id) != 0;
    const bool retiree = retirees_.contains(QString::number(id));
    // Being on the grid and being withdrawn must differ. On the grid and not withdrawn means an
    // update; withdrawn and not on the grid means a removal.
    if (surGrille != retiree) continue;
    // The cursor is put on the disputed line because the message below takes its wallet, label and
    // amount from the current record.
    ds.Locate(champ("ID"), id);
    scratch_->Close();
    scratch_->SetText(champ(" select nom, prenom from INDIVIDU i, PORTE_MONNAIE pm  where pm.individu = i.id and pm.id = :PM"));
    lier(*scratch_, "PM", entier(ds, "PORTE_MONNAIE"));
    scratch_->Open();
    const QString nom = scratch_->IsEmpty() ? QString() : scratch_->FieldByName(champ("NOM")).AsString();
    const QString prenom = scratch_->IsEmpty() ? QString() : scratch_->FieldByName(champ("PRENOM")).AsString();
    scratch_->Close();
    const QString message = champ("Un Problème est apparu dans la suppression de la ventilation ( Nom Prénom : ") + nom +
                            champ(" ") + prenom + champ(". Désignation : ") +
                            ds.FieldByName(champ("SERVICE_VENTILE")).AsString() + champ(". Montant = ") +
                            MontantToStr(ds.FieldByName(champ("MONTANT")).AsMoney()) + champ(". VentilID = ") +
                            QString::number(id) + champ(")");
    LogMessage(message + champ(". ventilation non supprimée"));
    throw Error(message + champ("\r") +
                champ(". La ventilation ne sera pas supprimée. Veuillez annuler l'opération et recommencer.") +
                champ("\r") + champ(" Veuillez contacter Zyl Sytèmes."));
  }

  for (int id : std::as_const(stockees)) {
    if (!ds.Locate(champ("ID"), id)) continue;
    const int r = ligneDeGrille(id);
    // No row holds it, so by the test above it was withdrawn, and it is removed here.
    if (r == 0) {
      RetirerLigne(ds);
      continue;
    }
    const TLigneVentil& l = ligne(r);
    const Money montant = l.Montant.value_or(Money());
    if (typeEnreg_ == 4) {
      // For this type the amount alone is written, and only when it differs, so an unchanged line
      // is not marked as modified.
      if (ds.FieldByName(champ("MONTANT")).AsMoney() != montant) ds.SetFieldValue(champ("MONTANT"), QVariant::fromValue(montant));
      continue;
    }
    // Amount and account are enough: the acts that change anything else go through detacher and
    // give a new line.
    MajLigneStockee(ds, montant, l.Compte);
  }

  for (int r = 1; r <= NombreLignes; ++r) {
    const TLigneVentil& l = ligne(r);
    // New rows are those without a stored id. Rows that no individual was given are not written.
    if (l.Individu == 0 || l.VentilationId != 0) continue;
    const Money montant = l.Montant.value_or(Money());
    int porteMonnaie = 0;
    int detailProduit = 0;
    QString libelle;
    if (l.Service == C_Restauration) {
      // Where a single service is in use the rows may have no F/T, so they are stored with 2.
      const int sousService = serviceUnique_ ? 2 : l.SousService;
      libelle = LibelleServiceVentile(C_Restauration, sousService, l.Trimestre, l.Annee);
      porteMonnaie = pm.GetIDPorteMonnaie(l.Individu, C_Restauration, l.Annee, l.Trimestre, sousService);
    } else if (l.Service == C_Frais) {
      libelle = Cellule(ColAffectation, r);
      porteMonnaie = pm.GetIDPorteMonnaie(l.Individu, C_Frais);
      // The link is tested for presence, so 0 goes this way too and gets the wallet's unassigned
      // detail.
      if (l.FraisLien) {
        detailProduit = pm.GetIDPMFraisDetail(*l.FraisLien, porteMonnaie);
      } else if (l.Frais) {
        // The debt created is the full price, not what is paid now: a product at 90.00 paid 40.00
        // is entered for 90.00. Without a known balance, the amount of the line is used.
        const Money du = l.Solde && !l.Solde->isZero() ? l.Solde->abs() : montant.abs();
        detailProduit = pm.AjouterFraisIndividu(l.Individu, porteMonnaie, du, l.Frais);
      } else {
        detailProduit = pm.GetIDPMFraisDetail(0, porteMonnaie);
      }
    } else {
      libelle = LibelleServiceVentile(l.Service, 0, 0, 0);
      porteMonnaie = pm.GetIDPorteMonnaie(l.Individu, l.Service);
    }
    // The new ids are remembered and the rows keep their id at 0, so that a second attempt after a
    // rollback removes these records and inserts the rows again.
    insertes_.append(
        AjouterLigneVentilation(ds, pm, {mouvement, sens, l.Compte, porteMonnaie, detailProduit, montant, libelle}));
  }
}
