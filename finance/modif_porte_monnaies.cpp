/*
 * Loads an individual's wallets for a period, takes retyped figures and writes the differences
 * back with a history row for each changed wallet. Charger fills the wallets from the balances
 * engine in the current quarter and from PORTE_MONNAIE rows otherwise; the cafeteria and photocopy
 * wallets come from rows in both cases. The stored pairs are kept beside the shown figures, Saisir
 * and SaisirRepas change only the shown ones, and EstModifie compares the two. Valider reads the
 * stored pairs again inside its transaction, writes, then reloads. A new period chosen with
 * ChoisirPeriode takes effect at the next Charger.
 */
#include "finance/modif_porte_monnaies.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include <QtCore/QStringList>

namespace {
// A column the select left out and a NULL both read as zero, so lireLigne can ask for columns that
// its narrower selects do not return.
Money montant(const DataSet& d, const char* nom) {
  const Field* f = d.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
int entier(const DataSet& d, const char* nom) {
  const Field* f = d.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
bool aColonne(const DataSet& d, const char* nom) { return d.FindField(QLatin1String(nom)) != nullptr; }

int lireEntier(TZylClientDataSet& ds, const QString& sql, const char* colonne) {
  ds.Close();
  ds.OpenSQL(sql);
  const int v = ds.IsEmpty() ? 0 : entier(ds, colonne);
  ds.Close();
  return v;
}

// The bound connection comes first, then the one behind the provider's query. Valider turns a null
// result into an error.
SqlConnection* connexionDe(TZylClientDataSet& ds) {
  if (SqlConnection* c = ds.BoundSQLConnection()) return c;
  if (DataSetProvider* p = ds.Provider())
    if (SqlQuery* q = p->Query()) return dynamic_cast<SqlConnection*>(q->Connection());
  return nullptr;
}

// Meal counts are integers, every other pair an amount.
void lier(Param& p, const QVariant& v) {
  if (v.canConvert<Money>() && v.typeId() != QMetaType::Int)
    p.SetAsMoney(v.value<Money>());
  else
    p.SetAsInteger(v.toInt());
}

// One written pair: its columns in PORTE_MONNAIE and MODIF_PORTEMONNAIE.
struct Paire {
  const char* colonne;
  const char* ancien;
  const char* nouveau;
};
}  // namespace

// A pair left false is neither counted as a correction nor written for that page; SA and Paye are
// true by default. A products wallet leaves Consomme false, so the amount shown on its panel never
// reaches the row.
TPairesGenre PairesDuGenre(PagePM page) {
  TPairesGenre g;
  switch (page) {
    case PagePM::Ticket:
      g.Consomme = g.RepasConso = g.Bourses = g.Aides = true;
      break;
    case PagePM::Forfait:
      g.RO = g.RepasConso = g.Bourses = g.Aides = true;
      break;
    case PagePM::Frais:
      g.Bourses = g.Aides = true;
      break;
    case PagePM::Cafet:
      g.Consomme = g.RepasConso = true;
      break;
    case PagePM::Photo:
      g.Consomme = true;
      break;
  }
  return g;
}

TModifPorteMonnaies::TModifPorteMonnaies(TCalculSoldes* calcul, TCDMMonnaie* monnaie)
    : calcul_(calcul), monnaie_(monnaie) {
  for (int i = 0; i < NombrePagesPM; ++i) pm_[std::size_t(i)].Page = PagePM(i);
  // The parameter named monnaie hides the method, hence this->. The call throws when there is no
  // wallet module, so no object is built without one.
  TZylClientDataSet& ds = this->monnaie().SelectCDS();
  AnneeCourante = lireEntier(ds, S("select anneecourante from PARAMETRES_GENERAUX"), "ANNEECOURANTE");
  TrimestreCourant = lireEntier(ds, S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"), "TRIMESTRECOURANT");
  Annee = AnneeCourante;
  Trimestre = TrimestreCourant;
}

// The program's engine is looked up at each call rather than kept, so one created after this
// object is still found.
TCalculSoldes& TModifPorteMonnaies::calcul() const {
  TCalculSoldes* c = calcul_ ? calcul_ : CalculSoldes();
  if (!c) throw Error(S("Calcul des soldes non créé"));
  return *c;
}

TCDMMonnaie& TModifPorteMonnaies::monnaie() const {
  TCDMMonnaie* m = monnaie_ ? monnaie_ : CDMMonnaie();
  if (!m) throw Error(S("Module porte-monnaie non créé"));
  return *m;
}

// Typing the current quarter by hand counts as current too: if T2 2024 is in force, choosing it
// with the box unticked still loads through the engine, while LibellePeriode, which looks only at
// the box, shows "T2 2024".
bool TModifPorteMonnaies::EstPeriodeCourante() const {
  return TrimestreCourantCoche || (Annee == AnneeCourante && Trimestre == TrimestreCourant);
}

QString TModifPorteMonnaies::LibellePeriode() const {
  if (TrimestreCourantCoche) return QString();
  return S("T") + QString::number(Trimestre) + QLatin1Char(' ') + QString::number(Annee).rightJustified(4, QLatin1Char('0'));
}

int TModifPorteMonnaies::AnneeAffichee() const { return TrimestreCourantCoche ? AnneeCourante : Annee; }
int TModifPorteMonnaies::TrimestreAffiche() const { return TrimestreCourantCoche ? TrimestreCourant : Trimestre; }

// Only the choice is recorded; the wallets held still belong to the former period until Charger
// runs. With courant set, the year and quarter passed are ignored.
void TModifPorteMonnaies::ChoisirPeriode(bool courant, int annee, int trimestre) {
  TrimestreCourantCoche = courant;
  if (courant) {
    Annee = AnneeCourante;
    Trimestre = TrimestreCourant;
  } else {
    Annee = annee;
    Trimestre = trimestre;
  }
}

// ---------------------------------------------------------------- loading

void TModifPorteMonnaies::Charger(int individu) {
  // With 0 the slots stay blank with Id 0 and Manquant false, a state in which EstModifie answers
  // false and Saisir refuses.
  Individu = individu;
  for (auto& pm : pm_) {
    const PagePM page = pm.Page;
    pm = TPorteMonnaieCorrige{};
    pm.Page = page;
  }
  depuisCalcul_ = false;
  if (individu == 0) return;
  if (EstPeriodeCourante())
    chargerCourant();
  else
    chargerAutrePeriode();
  TCDMMonnaie& m = monnaie();
  const int annee = AnneeAffichee();
  // These two have no object in the engine. They are looked up per year, so the quarter and
  // sub-service of their key stay 0.
  for (PagePM page : {PagePM::Cafet, PagePM::Photo}) {
    TPorteMonnaieCorrige& pm = pm_[std::size_t(page)];
    trouver(pm, page == PagePM::Cafet ? 5 : 7, annee);
    lireLigne(pm);
  }
}

void TModifPorteMonnaies::trouver(TPorteMonnaieCorrige& pm, int service, int annee, int trimestre,
                                  int sousService) const {
  // For a missing wallet this key is what Valider creates the wallet from, and what lireLigne
  // takes the service from.
  pm.Cle = {service, annee, trimestre, sousService};
  pm.Id = monnaie().TrouverIDPorteMonnaie(Individu, service, annee, trimestre, sousService);
  pm.Manquant = pm.Id == 0;
}

void TModifPorteMonnaies::chargerCourant() {
  TCalculSoldes& c = calcul();
  {
    // Reading makes no wallet: a missing one is computed empty.
    const TCDMMonnaie::LectureSansCreation sansCreation(monnaie());
    c.CalculSoldeIndividu(Individu);
  }
  // Set only once the calculation has succeeded: from here on Saisir writes through the engine's
  // objects.
  depuisCalcul_ = true;
  for (PagePM page : {PagePM::Ticket, PagePM::Forfait, PagePM::Frais}) {
    TPorteMonnaieCorrige& pm = pm_[std::size_t(page)];
    TPorteMonnaie* w = objet(page);
    if (!w) throw Error(S("Porte-monnaie non chargé"));
    // The products wallet is looked up by year under service 2; the two restaurant wallets share
    // service 1 and the quarter, and are told apart by sub-service, 1 for the flat rate and 2 for
    // tickets.
    if (page == PagePM::Frais)
      trouver(pm, 2, AnneeCourante);
    else
      trouver(pm, 1, AnneeCourante, TrimestreCourant, page == PagePM::Forfait ? 1 : 2);
    // The engine's row wins over the one looked up, since the figures shown and those saved must
    // concern the same row. This must precede lirePaires, which reads by Id.
    if (w->Id != 0) {
      pm.Id = w->Id;
      pm.Manquant = false;
    }
    TAffichagePM& a = pm.Affichage;
    a.AvecBourses = true;
    // The scholarships shown here include the engine's computed part, so they are not open to
    // typing; Saisir has no engine case for them either.
    a.BoursesModifiables = false;
    if (page == PagePM::Ticket) {
      a.LibelleMontant = S("Consommé");
      a.MontantModifiable = true;
      a.AvecAides = a.AvecRepas = a.RepasModifiable = true;
    } else if (page == PagePM::Forfait) {
      a.LibelleMontant = S("Montant");
      a.AvecRemiseOrdre = a.RemiseOrdreModifiable = true;
      a.AvecAides = a.AvecRepas = a.RepasModifiable = true;
    } else {
      // The products' aids are shown only from a stored row.
      a.LibelleMontant = S("Montant");
    }
    afficherObjet(pm, *w);
    // Ancien holds the engine's figures, Stocke the bare row. They can differ by the computed aids
    // and scholarships without the wallet counting as changed, because PairesNouvelles takes those
    // parts off.
    pm.Ancien = pm.Nouveau;
    pm.Stocke = lirePaires(pm.Id);
  }
}

void TModifPorteMonnaies::chargerAutrePeriode() {
  trouver(pm_[std::size_t(PagePM::Forfait)], 1, Annee, Trimestre, 1);
  trouver(pm_[std::size_t(PagePM::Ticket)], 1, Annee, Trimestre, 2);
  trouver(pm_[std::size_t(PagePM::Frais)], 2, Annee);
  for (PagePM page : {PagePM::Ticket, PagePM::Forfait, PagePM::Frais}) lireLigne(pm_[std::size_t(page)]);
}

TPorteMonnaie* TModifPorteMonnaies::objet(PagePM page) const {
  TCalculSoldes& c = calcul();
  switch (page) {
    case PagePM::Ticket: return static_cast<TPorteMonnaie*>(c.GetPorteMonnaieTicket());
    case PagePM::Forfait: return static_cast<TPorteMonnaie*>(c.GetPorteMonnaieForfait());
    case PagePM::Frais: return static_cast<TPorteMonnaie*>(c.GetPorteMonnaieFrais());
    default: return nullptr;
  }
}

void TModifPorteMonnaies::afficherObjet(TPorteMonnaieCorrige& pm, const TPorteMonnaie& w) const {
  // Built from nothing and assigned at the end, this replaces all of Nouveau, so a figure to be
  // kept must be put back by the caller, as Saisir does for the meal count.
  TValeursPM v;
  v.SoldeAnterieur = w.SoldeAnterieur;
  v.Paye = w.Paye;
  v.Bourses = w.GetBoursesTotal();
  v.BoursesCalcul = w.BoursesCalcul;
  v.Solde = w.GetSolde();
  if (const auto* r = dynamic_cast<const TPorteMonnaieResto*>(&w)) {
    v.Aides = r->GetAidesTotal();
    v.AidesCalcul = r->AidesCalcul;
    v.RepasConsommes = r->RepasConsommes;
  }
  if (dynamic_cast<const TPorteMonnaieTicket*>(&w)) {
    v.Montant = w.GetConsomme();
  } else if (const auto* f = dynamic_cast<const TPorteMonnaieForfait*>(&w)) {
    v.Montant = f->GetMontant();
    v.RemiseOrdre = f->RemiseOrdre;
  } else if (const auto* p = dynamic_cast<const TPorteMonnaieFrais*>(&w)) {
    v.Montant = p->GetMontant();
    v.Aides = p->GetAides();
  }
  pm.Nouveau = v;
}

// The row as the panels show a stored wallet: the columns it has decide
// what is shown.
void TModifPorteMonnaies::lireLigne(TPorteMonnaieCorrige& pm) {
  // lirePaires uses this same dataset, so the figures must be copied out before it is called at
  // the end.
  TZylClientDataSet& ds = monnaie().Select2CDS();
  ds.Close();
  if (pm.Page == PagePM::Cafet)
    ds.SetText(S("select id, service, Solde_Anterieur, consomme, paye, REPAS_CONSOMMES,soldecloturer from "
                 "PORTE_MONNAIE where id= :ID"));
  else if (pm.Page == PagePM::Photo)
    ds.SetText(S("select id, service, Solde_Anterieur, consomme, paye ,soldecloturer from PORTE_MONNAIE where id= :ID"));
  else
    ds.SetText(S("select * from PORTE_MONNAIE where id= :ID"));
  ds.Params().ParamByName(S("ID")).SetAsInteger(pm.Id);
  ds.Open();
  // No row is normal for a missing wallet: the open dataset still tells which columns exist. For a
  // wallet that was found, it is an error.
  if (ds.IsEmpty() && !pm.Manquant) {
    ds.Close();
    throw Error(S("Porte monnaie introuvable : ") + QString::number(pm.Id));
  }
  // A missing wallet: its columns, every figure 0.
  TValeursPM v;
  TAffichagePM a;
  v.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
  v.Paye = montant(ds, "PAYE");
  const int service = pm.Manquant ? pm.Cle.service : entier(ds, "SERVICE");
  const int sousService = pm.Manquant ? pm.Cle.sousService : entier(ds, "SOUS_SERVICE");
  a.AvecBourses = aColonne(ds, "BOURSES");
  // Unlike in chargerCourant, the scholarship is the stored figure with no computed part, so it
  // may be typed over.
  a.BoursesModifiables = a.AvecBourses;
  if (a.AvecBourses) v.Bourses = montant(ds, "BOURSES");
  a.AvecRepas = aColonne(ds, "REPAS_CONSOMMES");
  if (a.AvecRepas) v.RepasConsommes = entier(ds, "REPAS_CONSOMMES");
  a.RepasModifiable = a.AvecRepas && pm.Page != PagePM::Frais;
  a.AvecAides = service == 1 || service == 2;
  if (a.AvecAides) v.Aides = montant(ds, "AIDES");
  // A flat rate shows MONTANT_CLOTURE, which stays locked and is not among its written pairs; the
  // other kinds show CONSOMME.
  if (service == 1 && sousService == 1) {
    a.AvecRemiseOrdre = a.RemiseOrdreModifiable = true;
    v.RemiseOrdre = montant(ds, "REMISE_ORDRE");
    a.LibelleMontant = S("Montant");
    v.Montant = montant(ds, "MONTANT_CLOTURE");
  } else {
    a.AvecMontant = aColonne(ds, "CONSOMME");
    a.LibelleMontant = S("Consommé");
    v.Montant = montant(ds, "CONSOMME");
    a.MontantModifiable = pm.Page == PagePM::Ticket || pm.Page == PagePM::Cafet || pm.Page == PagePM::Photo;
  }
  // Hidden per page whatever the row holds.
  if (pm.Page == PagePM::Frais) a.AvecRepas = a.RepasModifiable = false;
  if (pm.Page == PagePM::Cafet || pm.Page == PagePM::Photo) {
    a.AvecAides = a.AvecBourses = a.BoursesModifiables = false;
    v.Aides = v.Bourses = Money();
  }
  if (pm.Page == PagePM::Photo) a.AvecRepas = a.RepasModifiable = false;
  // The balance shown at first is the stored one. The first amount typed replaces it with the sum
  // made by soldeSaisi.
  v.Solde = montant(ds, "SOLDECLOTURER");
  ds.Close();
  pm.Nouveau = pm.Ancien = v;
  pm.Affichage = a;
  pm.Stocke = lirePaires(pm.Id);
}

// NULL and 0 read alike, and a missing row gives zeros throughout. Stocke and the second reading
// in Valider both come from here, so a difference between them means that a figure moved.
TPairesPM TModifPorteMonnaies::lirePaires(int id) const {
  TZylClientDataSet& ds = monnaie().Select2CDS();
  ds.Close();
  ds.SetText(S("select SOLDE_ANTERIEUR, PAYE, CONSOMME, REMISE_ORDRE, REPAS_CONSOMMES, BOURSES, AIDES from "
               "PORTE_MONNAIE where ID = :ID"));
  ds.Params().ParamByName(S("ID")).SetAsInteger(id);
  ds.Open();
  TPairesPM p;
  if (!ds.IsEmpty()) {
    p.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
    p.Paye = montant(ds, "PAYE");
    p.Consomme = montant(ds, "CONSOMME");
    p.RemiseOrdre = montant(ds, "REMISE_ORDRE");
    p.RepasConsommes = entier(ds, "REPAS_CONSOMMES");
    p.Bourses = montant(ds, "BOURSES");
    p.Aides = montant(ds, "AIDES");
  }
  ds.Close();
  return p;
}

// ---------------------------------------------------------------- typing

void TModifPorteMonnaies::soldeSaisi(TValeursPM& v) const {
  // With 10 brought forward, 30 consumed, 25 paid, no remise, 2 of aids and 3 of scholarships, the
  // balance is 10 - 30 + 25 + 0 + 2 + 3 = 10.
  v.Solde = v.SoldeAnterieur - v.Montant + v.Paye + v.RemiseOrdre + v.Aides + v.Bourses;
}

void TModifPorteMonnaies::Saisir(PagePM page, ChampPM champ, Money valeur) {
  TPorteMonnaieCorrige& pm = pm_[std::size_t(page)];
  const TAffichagePM& a = pm.Affichage;
  // The permissions are those the page was loaded with. RepasConsommes is in none of the cases, so
  // a meal count passed here is refused; it goes through SaisirRepas.
  const bool permis = (champ == ChampPM::SoldeAnterieur && a.SoldeAnterieurModifiable) ||
                      (champ == ChampPM::Paye && a.PayeModifiable) ||
                      (champ == ChampPM::Montant && a.MontantModifiable) ||
                      (champ == ChampPM::RemiseOrdre && a.RemiseOrdreModifiable) ||
                      (champ == ChampPM::Bourses && a.BoursesModifiables);
  if (!permis || Individu == 0) throw Error(S("Ce montant ne peut pas être modifié"));
  const bool parCalcul = depuisCalcul_ && (page == PagePM::Ticket || page == PagePM::Forfait || page == PagePM::Frais);
  if (parCalcul) {
    TPorteMonnaie* w = objet(page);
    if (!w) throw Error(S("Porte-monnaie non chargé"));
    switch (champ) {
      case ChampPM::SoldeAnterieur: w->SoldeAnterieur = valeur; break;
      case ChampPM::Paye: w->Paye = valeur; break;
      case ChampPM::Montant: w->Consomme = valeur; break;
      case ChampPM::RemiseOrdre: w->RemiseOrdre = valeur; break;
      default: break;
    }
    calcul().Recalculer();
    // The count held before is put back below, as afficherObjet overwrites it with the object's.
    // The recalculation has to come before that call, which reads the balance from the object.
    const int repas = pm.Nouveau.RepasConsommes;
    afficherObjet(pm, *w);
    pm.Nouveau.RepasConsommes = repas;
    return;
  }
  TValeursPM& v = pm.Nouveau;
  switch (champ) {
    case ChampPM::SoldeAnterieur: v.SoldeAnterieur = valeur; break;
    case ChampPM::Paye: v.Paye = valeur; break;
    case ChampPM::Montant: v.Montant = valeur; break;
    case ChampPM::RemiseOrdre: v.RemiseOrdre = valeur; break;
    case ChampPM::Bourses: v.Bourses = valeur; break;
    default: break;
  }
  soldeSaisi(v);
}

void TModifPorteMonnaies::SaisirRepas(PagePM page, int repas) {
  TPorteMonnaieCorrige& pm = pm_[std::size_t(page)];
  if (!pm.Affichage.RepasModifiable || Individu == 0) throw Error(S("Ce montant ne peut pas être modifié"));
  pm.Nouveau.RepasConsommes = repas;
  // The engine's object gets the count as well, so that it and the panel hold the same one.
  if (depuisCalcul_ && (page == PagePM::Ticket || page == PagePM::Forfait))
    if (auto* r = dynamic_cast<TPorteMonnaieResto*>(objet(page))) r->RepasConsommes = repas;
}

// ---------------------------------------------------------------- validation

TPairesPM TModifPorteMonnaies::PairesNouvelles(PagePM page) const {
  const TPorteMonnaieCorrige& pm = pm_[std::size_t(page)];
  const TPairesGenre g = PairesDuGenre(page);
  const TValeursPM& v = pm.Nouveau;
  // Starting from the stored pairs leaves those this kind does not correct equal to the row, so
  // they can never make EstModifie true.
  TPairesPM p = pm.Stocke;
  p.SoldeAnterieur = v.SoldeAnterieur;
  p.Paye = v.Paye;
  if (g.Consomme) p.Consomme = v.Montant;
  if (g.RO) p.RemiseOrdre = v.RemiseOrdre;
  if (g.RepasConso) p.RepasConsommes = v.RepasConsommes;
  // What the engine adds to the stored figures stays out of them.
  if (g.Bourses) p.Bourses = v.Bourses - v.BoursesCalcul;
  // For 50 shown of which 20 computed, 30 is compared and stored. For a wallet read by lireLigne
  // the computed part is 0 and the figure goes through whole.
  if (g.Aides) p.Aides = v.Aides - v.AidesCalcul;
  return p;
}

bool TModifPorteMonnaies::EstModifie(PagePM page) const {
  const TPorteMonnaieCorrige& pm = pm_[std::size_t(page)];
  // A missing wallet starts from zero pairs, so it counts as modified as soon as one corrected
  // figure is not zero. Id 0 without Manquant means that no individual is loaded.
  return (pm.Id != 0 || pm.Manquant) && PairesNouvelles(page) != pm.Stocke;
}

// The form recognises this refusal by comparing the text, so the error thrown by Valider must
// carry exactly this message.
QString TModifPorteMonnaies::MessagePorteMonnaiesChanges() {
  return S("Les porte-monnaies de cet individu ont changé depuis leur affichage : ils sont rechargés, recommencez "
           "la correction.");
}

bool TModifPorteMonnaies::HistoriqueAJour() {
  TZylClientDataSet& ds = monnaie().Select2CDS();
  ds.Close();
  ds.OpenSQL(S(" select * from MODIF_PORTEMONNAIE where ID = 0"));
  const bool ok = aColonne(ds, "NEWBOURSES");
  ds.Close();
  return ok;
}

int TModifPorteMonnaies::Valider() {
  if (!HistoriqueAJour()) throw Error(S("La base de données doit être en version >= 337 "));
  QList<PagePM> modifies;
  for (int i = 0; i < NombrePagesPM; ++i)
    if (EstModifie(PagePM(i))) modifies << PagePM(i);
  if (modifies.isEmpty()) {
    Recharger();
    return 0;
  }
  TCDMMonnaie& m = monnaie();
  // A wallet missing when read is made now, for the correction saved on it.
  for (PagePM page : modifies) {
    // Stocke keeps the zeros of the missing wallet, so the check in the transaction passes only if
    // the new row holds nothing but zero or null figures.
    TPorteMonnaieCorrige& pm = pm_[std::size_t(page)];
    if (pm.Id == 0 && pm.Manquant)
      pm.Id = m.GetIDPorteMonnaie(Individu, pm.Cle.service, pm.Cle.annee, pm.Cle.trimestre, pm.Cle.sousService);
  }
  // Taken from the dataset that lirePaires reads with, so that the second reading runs on the
  // connection given to the guard.
  SqlConnection* connexion = connexionDe(m.Select2CDS());
  if (!connexion) throw Error(S("aucune connexion"));
  bool changes = false;
  {
    WriteGuard guard(*connexion);
    // The writes have their own dataset, as lirePaires takes over Select2CDS on each turn.
    TZylClientDataSet ecriture;
    ecriture.SetConnection(connexion);
    const DateTime maintenant = DateTime::now();
    for (PagePM page : modifies) {
      const TPorteMonnaieCorrige& pm = pm_[std::size_t(page)];
      // Read again inside the transaction: a receipt or a passage written
      // since the display must not be overwritten as a correction.
      if (lirePaires(pm.Id) != pm.Stocke) {
        changes = true;
        break;
      }
      const TPairesGenre g = PairesDuGenre(page);
      const TPairesPM avant = pm.Stocke, apres = PairesNouvelles(page);
      struct Valeur {
        Paire paire;
        QVariant ancien, nouveau;
      };
      // This one list drives both statements, which keeps the row and its history in step. A
      // photocopy wallet has three entries: the update sets three columns and the insert names
      // ten, four fixed ones plus three old and new pairs.
      QList<Valeur> valeurs;
      const auto argent = [](Money x) { return QVariant::fromValue(x); };
      valeurs << Valeur{{"SOLDE_ANTERIEUR", "OLDSA", "NEWSA"}, argent(avant.SoldeAnterieur), argent(apres.SoldeAnterieur)};
      valeurs << Valeur{{"PAYE", "OLDPAYE", "NEWPAYE"}, argent(avant.Paye), argent(apres.Paye)};
      if (g.Consomme)
        valeurs << Valeur{{"CONSOMME", "OLDCONSOMME", "NEWCONSOMME"}, argent(avant.Consomme), argent(apres.Consomme)};
      if (g.RO)
        valeurs << Valeur{{"REMISE_ORDRE", "OLDRO", "NEWRO"}, argent(avant.RemiseOrdre), argent(apres.RemiseOrdre)};
      if (g.RepasConso)
        valeurs << Valeur{{"REPAS_CONSOMMES", "OLDREPASCONSO", "NEWREPASCONSO"}, QVariant(avant.RepasConsommes),
                          QVariant(apres.RepasConsommes)};
      if (g.Bourses)
        valeurs << Valeur{{"BOURSES", "OLDBOURSES", "NEWBOURSES"}, argent(avant.Bourses), argent(apres.Bourses)};
      if (g.Aides) valeurs << Valeur{{"AIDES", "OLDAIDES", "NEWAIDES"}, argent(avant.Aides), argent(apres.Aides)};

      QStringList affectations;
      for (const Valeur& v : valeurs)
        affectations << QLatin1String(v.paire.colonne) + S(" = :") + QLatin1String(v.paire.colonne);
      ecriture.Close();
      ecriture.SetText(S("update PORTE_MONNAIE set ") + affectations.join(S(", ")) + S(" where ID = :ID"));
      for (const Valeur& v : valeurs) lier(ecriture.Params().ParamByName(QLatin1String(v.paire.colonne)), v.nouveau);
      ecriture.Params().ParamByName(S("ID")).SetAsInteger(pm.Id);
      ecriture.Execute();

      QStringList colonnes{S("ID"), S("PORTE_MONNAIE"), S("DATE_MODIF"), S("LOGIN")};
      for (const Valeur& v : valeurs) colonnes << QLatin1String(v.paire.ancien) << QLatin1String(v.paire.nouveau);
      QStringList parametres;
      for (const QString& c : colonnes) parametres << QLatin1Char(':') + c;
      ecriture.Close();
      ecriture.SetText(S("insert into MODIF_PORTEMONNAIE (") + colonnes.join(S(", ")) + S(") values (") +
                       parametres.join(S(", ")) + S(")"));
      ecriture.Params().ParamByName(S("ID")).SetAsInteger(m.GetID(S("MODIF_PORTEMONNAIE")));
      ecriture.Params().ParamByName(S("PORTE_MONNAIE")).SetAsInteger(pm.Id);
      ecriture.Params().ParamByName(S("DATE_MODIF")).SetAsDateTime(maintenant);
      ecriture.Params().ParamByName(S("LOGIN")).SetAsString(Login);
      for (const Valeur& v : valeurs) {
        lier(ecriture.Params().ParamByName(QLatin1String(v.paire.ancien)), v.ancien);
        lier(ecriture.Params().ParamByName(QLatin1String(v.paire.nouveau)), v.nouveau);
      }
      ecriture.Execute();
    }
    // Committed only when all the modified wallets passed the check; an exception leaves the block
    // before this line.
    if (!changes) guard.commit();
  }
  // Both outcomes reload before the throw, so the caller finds fresh figures. A database error
  // skips this line and leaves the typed figures in place.
  Recharger();
  if (changes) throw Error(MessagePorteMonnaiesChanges());
  return int(modifies.size());
}
