/*
 * Shows one individual's products, merging those inherited from the division and regime with the
 * individual's own, and pairs each with its line in the products wallet. ouvrir reads the links
 * sorted by REGROUPEMENT and remplir makes the rows, inherited ones first; premiereLignePropre_
 * marks where the own rows begin. On inherited rows only the active switch can be changed. Edits
 * stay in memory, with two lists of pending deletions, until Enregistrer writes everything in one
 * transaction.
 */
#include "finance/frais_indiv.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace {
// A null ACTIF counts as active, so only a line explicitly set to something other than 1 is
// switched off.
bool actif(const Field& f) { return f.IsNull() || f.AsInteger() == 1; }

// One statement with its values bound, in the transaction running on the
// connection.
class Requete {
public:
  // The text is set before any value because parameters are looked up by the names it contains.
  explicit Requete(const char* sql) {
    BindToGlobalConnection(ds_);
    ds_.SetText(S(sql));
  }
  // Returns itself so that values chain, as in Requete(sql)("ID", 5)("ACTIF", 1); nothing runs
  // before executer. A value used twice in a statement is bound under two names, such as M and M2.
  Requete& operator()(const char* nom, const QVariant& v) {
    ds_.Params().ParamByName(S(nom)).SetValue(v);
    return *this;
  }
  Requete& montant(const char* nom, Money m) {
    ds_.Params().ParamByName(S(nom)).SetAsMoney(m);
    return *this;
  }
  // A missing or null date clears the parameter, which stores null in the column.
  Requete& date(const char* nom, const std::optional<DateTime>& d) {
    if (d && !d->isNull())
      ds_.Params().ParamByName(S(nom)).SetAsDate(*d);
    else
      ds_.Params().ParamByName(S(nom)).Clear();
    return *this;
  }
  void executer() { ds_.Execute(); }

private:
  TZylClientDataSet ds_;
};

int nouvelId(const char* table) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  return Identifiers::GetNewId(ds, S(table)).toInt();
}
}  // namespace

QString TLigneFraisIndiv::OrigineTexte() const {
  switch (Origine) {
    case OrigineLienFrais::Division: return S("Division");
    case OrigineLienFrais::Regime: return S("Régime");
    // The individual's own products carry no origin label.
    case OrigineLienFrais::Individu: break;
  }
  return QString();
}

void TFraisIndiv::Vider() {
  lignes_.clear();
  // Zero means that no row is inherited.
  premiereLignePropre_ = 0;
  nonAffecte_ = aidesNonAffectees_ = Money();
  agrandir();
}

// Keeps at least LignesMinimum rows and one blank row after the last filled one, to type a new
// product in. With the last filled row at index 9, the list grows to at least 11 rows.
void TFraisIndiv::agrandir() {
  int dernier = -1;
  for (int i = 0; i < lignes_.size(); ++i)
    if (!lignes_[i].Vide()) dernier = i;
  while (lignes_.size() < LignesMinimum || lignes_.size() <= dernier + 1) lignes_ << TLigneFraisIndiv{};
}

void TFraisIndiv::Charger(int individu) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S(" select regime, division from INDIVIDU where ID = ") + IntToSQL(individu));
  // An individual who is not found is loaded with regime and division 0.
  const int regime = ds.IsEmpty() ? 0 : ds.FieldByName(S("REGIME")).AsInteger();
  const int division = ds.IsEmpty() ? 0 : ds.FieldByName(S("DIVISION")).AsInteger();
  ChargerIndividu(individu, regime, division);
}

void TFraisIndiv::ChargerIndividu(int individu, int regime, int division) {
  individu_ = individu;
  regime_ = regime;
  division_ = division;
  // Pending deletions belong to the individual shown before and must not be carried over to this
  // one.
  aidesASupprimer_.clear();
  liensSupprimes_.clear();
  ouvrir();
}

// The inherited rows depend on the regime, so all rows are rebuilt from the database; the
// individual's record itself is not written here.
void TFraisIndiv::SetRegime(int regime) {
  regime_ = regime;
  ouvrir();
}

void TFraisIndiv::SetDivision(int division) {
  division_ = division;
  ouvrir();
}

void TFraisIndiv::ouvrir() {
  TCDMMonnaie* monnaie = CDMMonnaie();
  TZylClientDataSet lignesPM, liens, aides;
  BindToGlobalConnection(aides);
  // Only looked for: a load never creates the wallet, the first save does.
  porteMonnaie_ = 0;
  // Without an individual, the wallet module or a wallet for the current year, the id stays 0 and
  // the queries below look for wallet 0.
  if (individu_ && monnaie) {
    aides.OpenSQL(S(" select ID from PORTE_MONNAIE where  annee = ") + IntToSQL(monnaie->AnneeCourante()) +
                  S(" and individu = ") + IntToSQL(individu_) + S(" and service = 2"));
    if (!aides.IsEmpty()) porteMonnaie_ = aides.FieldByName(S("ID")).AsInteger();
    aides.Close();
  }
  BindToGlobalConnection(lignesPM);
  BindToGlobalConnection(liens);
  lignesPM.OpenSQL(S(" select * from PM_FRAIS_DETAIL where PORTE_MONNAIE = ") + IntToSQL(porteMonnaie_));
  // FindField gives null where FieldByName would raise, so a table without the AIDES column still
  // loads, with no aids counted from the lines.
  const bool colonneAides = lignesPM.FindField(S("AIDES")) != nullptr;
  nonAffecte_ = aidesNonAffectees_ = Money();
  try {
    // Aids attached to no line. If this query fails, the load goes on and the total keeps the zero
    // set just above.
    aides.OpenSQL(S("select sum(montant) from AIDE_INDIV_PRODUIT where PM_FRAIS_DETAIL is null and PORTE_MONNAIE=") +
                  IntToSQL(porteMonnaie_));
    aidesNonAffectees_ = aides.Fields(0).AsMoney();
  } catch (const std::exception&) {
  }
  for (lignesPM.First(); !lignesPM.Eof(); lignesPM.Next()) {
    // A line without a link is what remains of a removed product: 40,00 paid on it is added to the
    // unassigned total and appears on no row.
    if (!lignesPM.FieldByName(S("FRAIS_LIEN")).IsNull()) continue;
    nonAffecte_ += lignesPM.FieldByName(S("PAYE")).AsMoney();
    if (colonneAides) aidesNonAffectees_ += lignesPM.FieldByName(S("AIDES")).AsMoney();
  }
  // The order on REGROUPEMENT is essential: 2 and 3 sort before 5, which puts the inherited rows
  // ahead of the own ones, as premiereLignePropre_ assumes.
  liens.OpenSQL(S(" select * from FRAIS_LIEN where  (REGROUPEMENT = 2 AND VALEUR = ") + IntToSQL(division_) + S(")") +
                S(" OR (REGROUPEMENT = 3 AND VALEUR = ") + IntToSQL(regime_) + S(") ") +
                S(" OR (REGROUPEMENT = 5 AND VALEUR = ") + IntToSQL(individu_) + S(") ") +
                S(" order by REGROUPEMENT, DATE_FRAIS, MONTANT_REEL "));
  remplir(liens, lignesPM, colonneAides);
}

void TFraisIndiv::remplir(TZylClientDataSet& liens, TZylClientDataSet& lignesPM, bool colonneAides) {
  lignes_.clear();
  premiereLignePropre_ = 0;
  for (liens.First(); !liens.Eof(); liens.Next()) {
    TLigneFraisIndiv l;
    l.FLID = liens.FieldByName(S("ID")).AsInteger();
    const Field& date = liens.FieldByName(S("DATE_FRAIS"));
    if (!date.IsNull()) l.Date = date.AsDateTime();
    const TProduitCatalogue* p = catalogue_.ParId(liens.FieldByName(S("FRAIS")).AsInteger());
    l.Designation = p ? p->Designation : QString();
    l.Montant = liens.FieldByName(S("MONTANT_REEL")).AsMoney();
    l.MontantRenseigne = true;
    switch (liens.FieldByName(S("REGROUPEMENT")).AsInteger()) {
      case 2: l.Origine = OrigineLienFrais::Division; break;
      case 3: l.Origine = OrigineLienFrais::Regime; break;
      default: l.Origine = OrigineLienFrais::Individu; break;
    }
    // Ends up one past the last inherited row: two division links and one regime link give 3, the
    // index of the first own row.
    if (l.Origine != OrigineLienFrais::Individu) premiereLignePropre_ = int(lignes_.size()) + 1;
    // A link without a wallet line is normal: the line is made at save time, when it is needed.
    if (lignesPM.Locate(S("FRAIS_LIEN"), l.FLID)) {
      l.Paye = lignesPM.FieldByName(S("PAYE")).AsMoney();
      if (colonneAides) l.Aides = lignesPM.FieldByName(S("AIDES")).AsMoney();
      l.PMFID = lignesPM.FieldByName(S("ID")).AsInteger();
      l.Actif = actif(lignesPM.FieldByName(S("ACTIF")));
    }
    lignes_ << l;
  }
  agrandir();
}

// The four totals use the same filter: a product switched off counts in none of them, even if
// something was paid on it.
Money TFraisIndiv::TotalMontant() const {
  Money t;
  for (const TLigneFraisIndiv& l : lignes_)
    if (!l.Vide() && l.Actif) t += l.Montant;
  return t;
}
Money TFraisIndiv::TotalPaye() const {
  Money t;
  for (const TLigneFraisIndiv& l : lignes_)
    if (!l.Vide() && l.Actif) t += l.Paye;
  return t;
}
Money TFraisIndiv::TotalAides() const {
  Money t;
  for (const TLigneFraisIndiv& l : lignes_)
    if (!l.Vide() && l.Actif) t += l.Aides;
  return t;
}
Money TFraisIndiv::TotalSolde() const {
  Money t;
  for (const TLigneFraisIndiv& l : lignes_)
    if (!l.Vide() && l.Actif) t += l.Solde();
  return t;
}

// Returns false only for an inherited row, which is left as it is.
bool TFraisIndiv::ChoisirProduit(int ligne, int frais, DateTime aujourdhui) {
  if (!Propre(ligne)) return false;
  const TProduitCatalogue* p = catalogue_.ParId(frais);
  TLigneFraisIndiv& l = lignes_[ligne];
  // An id unknown to the catalogue empties the row, and a saved link is queued for deletion.
  if (!p) {
    if (l.FLID) liensSupprimes_ << l.FLID;
    l = TLigneFraisIndiv{};
    // This may append rows and move them in memory, so `l` must not be used after it.
    agrandir();
    return true;
  }
  // Picking the same product again keeps the row's link, date and amount.
  if (p->Designation == l.Designation) return true;
  // Another product on a saved row: its link is replaced, as the division's
  // and regime's frame does; the old line's payments become unassigned.
  if (l.FLID) liensSupprimes_ << l.FLID;
  TLigneFraisIndiv n;
  n.Designation = p->Designation;
  n.Montant = p->Montant;
  n.MontantRenseigne = true;
  // The replaced row's date is not carried over.
  n.Date = aujourdhui;
  l = n;
  agrandir();
  return true;
}

// False means only that a negative amount was turned into 0. An inherited or blank row is left
// untouched and still gives true.
bool TFraisIndiv::SetMontant(int ligne, std::optional<Money> montant) {
  if (!Propre(ligne) || lignes_[ligne].Vide()) return true;
  TLigneFraisIndiv& l = lignes_[ligne];
  if (montant && *montant < Money()) {
    l.Montant = Money();
    l.MontantRenseigne = true;
    return false;
  }
  // An emptied cell is kept as 0 with MontantRenseigne false; Enregistrer refuses it just as it
  // refuses a typed 0.
  l.Montant = montant.value_or(Money());
  l.MontantRenseigne = montant.has_value();
  return true;
}

void TFraisIndiv::SetDate(int ligne, std::optional<DateTime> date) {
  if (Propre(ligne) && !lignes_[ligne].Vide()) lignes_[ligne].Date = date;
}

// Has no test on the row's origin: the switch is stored on the individual's wallet line, so it
// applies to inherited products too.
bool TFraisIndiv::SetActif(int ligne, bool a) {
  if (lignes_[ligne].Vide()) return false;
  lignes_[ligne].Actif = a;
  return true;
}

bool TFraisIndiv::MontantModifiable(int ligne) const {
  const TLigneFraisIndiv& l = lignes_.at(ligne);
  return Propre(ligne) && !l.Vide() && l.Montant == Money();
}

bool TFraisIndiv::AidesAffectees(int ligne) const {
  const TLigneFraisIndiv& l = lignes_.at(ligne);
  // The wallet line is required because the aids are deleted by its id.
  return l.Aides != Money() && l.PMFID != 0;
}

bool TFraisIndiv::Supprimer(int ligne, bool supprimerAides) {
  if (!Propre(ligne)) return false;
  TLigneFraisIndiv& l = lignes_[ligne];
  // Has to come before the reset below, which wipes the wallet line's id. Without `supprimerAides`
  // the aids are kept.
  if (supprimerAides && AidesAffectees(ligne)) aidesASupprimer_ << l.PMFID;
  if (l.FLID) liensSupprimes_ << l.FLID;
  l = TLigneFraisIndiv{};
  return true;
}

void TFraisIndiv::Enregistrer() {
  bool produits = false;
  for (const TLigneFraisIndiv& l : lignes_) produits = produits || !l.Vide();
  // With no product and nothing to delete, no transaction is opened and no wallet is created.
  if (!produits && liensSupprimes_.isEmpty() && aidesASupprimer_.isEmpty()) return;
  // Checked before the transaction starts, so a refusal writes nothing. Inherited rows are left
  // out, as their amounts belong to the division or regime.
  for (int i = premiereLignePropre_; i < lignes_.size(); ++i) {
    const TLigneFraisIndiv& l = lignes_[i];
    if (!l.Vide() && (!l.MontantRenseigne || l.Montant == Money()))
      throw TSaisieException(S("FraisGrid"), S("Produit annexe ") + l.Designation + S(" : montant non renseigné"));
  }
  TZylClientDataSet garde;
  BindToGlobalConnection(garde);
  garde.InWriteTransaction([&] {
    // Deletions alone do not need a wallet, so one is created only when there is a product to
    // hold.
    if (!porteMonnaie_ && produits) {
      TCDMMonnaie* monnaie = CDMMonnaie();
      if (!monnaie) throw Error(S("Erreur de récupération du Porte monnaie"));
      porteMonnaie_ = monnaie->CreerPorteMonnaieFrais(individu_);
    }
    // A product's line on the wallet, made when missing; one another
    // workstation made since the load (a payment on it) is the line.
    const auto ligneDuProduit = [&](int flid) {
      TCDMMonnaie* module = CDMMonnaie();
      if (!module) throw Error(S("Erreur de récupération du Porte monnaie"));
      return module->GetIDPMFraisDetail(flid, porteMonnaie_);
    };
    // Inherited products: only the individual's switch is his.
    for (int i = 0; i < premiereLignePropre_ && i < lignes_.size(); ++i) {
      TLigneFraisIndiv& l = lignes_[i];
      if (l.Vide()) continue;
      if (l.PMFID) {
        // "is distinct from" treats null as a value: a line with a null ACTIF is updated, while
        // one already holding the right value is not rewritten.
        Requete("update PM_FRAIS_DETAIL set ACTIF = :ACTIF where ID = :ID and ACTIF is distinct from :ACTIF2")(
            "ACTIF", l.Actif ? 1 : 0)("ID", l.PMFID)("ACTIF2", l.Actif ? 1 : 0)
            .executer();
      } else if (!l.Actif) {
        // An active inherited product without a line needs none; the line is made only to record
        // that the product is off.
        l.PMFID = ligneDuProduit(l.FLID);
        Requete("update PM_FRAIS_DETAIL set ACTIF = 0 where ID = :ID")("ID", l.PMFID).executer();
      }
    }
    for (int pmfid : aidesASupprimer_)
      Requete("delete from AIDE_INDIV_PRODUIT where PM_FRAIS_DETAIL = :ID")("ID", pmfid).executer();
    // Only what the user removed goes; their lines stay, unassigned.
    for (int flid : liensSupprimes_)
      Requete("delete from FRAIS_LIEN where ID = :ID and REGROUPEMENT = 5 and VALEUR = :INDIVIDU")("ID", flid)(
          "INDIVIDU", individu_)
          .executer();
    for (int i = premiereLignePropre_; i < lignes_.size(); ++i) {
      TLigneFraisIndiv& l = lignes_[i];
      if (l.Vide()) continue;
      // Looked up for updated rows too, so one product missing from the catalogue stops the whole
      // save.
      const TProduitCatalogue* p = catalogue_.ParDesignation(l.Designation);
      if (!p) throw Error(S("Produit annexe inconnu : ") + l.Designation);
      if (l.FLID) {
        // FRAIS is not in the update because a change of product always gives the row a new link.
        Requete("update FRAIS_LIEN set DATE_FRAIS = :D, MONTANT = :M, MONTANT_REEL = :M2 where ID = :ID")
            .date("D", l.Date)
            .montant("M", l.Montant)
            .montant("M2", l.Montant)("ID", l.FLID)
            .executer();
      } else {
        // Kept in the row because the wallet line below is looked up by this id.
        l.FLID = nouvelId("FRAIS_LIEN");
        Requete("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, DATE_FRAIS, MONTANT, MONTANT_REEL) "
                "values (:ID, 5, :INDIVIDU, :FRAIS, :D, :M, :M2)")("ID", l.FLID)("INDIVIDU", individu_)("FRAIS", p->Id)
            .date("D", l.Date)
            .montant("M", l.Montant)
            .montant("M2", l.Montant)
            .executer();
      }
      // Comes after the link is written, since the wallet line refers to it.
      if (!l.PMFID) l.PMFID = ligneDuProduit(l.FLID);
      Requete("update PM_FRAIS_DETAIL set ACTIF = :ACTIF where ID = :ID")("ACTIF", l.Actif ? 1 : 0)("ID", l.PMFID)
          .executer();
    }
  });
  // Cleared only once the transaction has succeeded; after an exception the deletions remain
  // pending.
  aidesASupprimer_.clear();
  liensSupprimes_.clear();
}

// Stores the flag as 1 or 0 in a transaction. Whatever fails reaches the caller as a single Error
// that names the property and ends with the original message.
void EnregistrerPrelevementFrais(int porteMonnaie, bool prelevement) {
  try {
    TZylClientDataSet garde;
    BindToGlobalConnection(garde);
    garde.InWriteTransaction([&] {
      Requete("update PORTE_MONNAIE set PRELEVEMENT = :P where ID = :ID")("P", prelevement ? 1 : 0)("ID", porteMonnaie)
          .executer();
    });
  } catch (const std::exception& e) {
    throw Error(S("Impossible de mettre à jour la propriété \"prélèvement\" du porte monnaie \"produit\"") +
                S(" : ") + MessageException(e));
  }
}
