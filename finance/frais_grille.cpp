/*
 * Holds the product rows of one division or regime in memory and writes them back to FRAIS_LIEN.
 * The catalogue has to be loaded before the grid, because a row carries a designation instead of a
 * product id: loading turns ids into designations and saving turns them back. Edits touch only the
 * rows and a list of removed link ids, and reach the database in Enregistrer. Enregistrer does not
 * run Verifier, so the caller checks first.
 */
#include "finance/frais_grille.h"
#include "foundation/common/constants.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

void TCatalogueFrais::Lire() {
  TZylClientDataSet frais;
  BindToGlobalConnection(frais);
  frais.OpenSQL(S("select * from FRAIS order by designation"));
  Charger(frais);
}

// Replaces the whole list, so pointers handed out earlier by ParId or ParDesignation are no longer
// valid. A dataset that is already open is walked again from its first row.
void TCatalogueFrais::Charger(DataSet& frais) {
  produits_.clear();
  if (!frais.Active()) frais.Open();
  for (frais.First(); !frais.Eof(); frais.Next())
    produits_ << TProduitCatalogue{frais.FieldByName(S("ID")).AsInteger(), frais.FieldByName(S("DESIGNATION")).AsString(),
                                   frais.FieldByName(S("MONTANT")).AsMoney()};
}

const TProduitCatalogue* TCatalogueFrais::ParId(int id) const {
  for (const TProduitCatalogue& p : produits_)
    if (p.Id == id) return &p;
  return nullptr;
}

// The match is exact, case included; if two products share a designation, the first in list order
// is returned.
const TProduitCatalogue* TCatalogueFrais::ParDesignation(const QString& designation) const {
  for (const TProduitCatalogue& p : produits_)
    if (p.Designation == designation) return &p;
  return nullptr;
}

void TFraisGrille::Vider() {
  lignes_.clear();
  // agrandir takes a row index, not a count: 9 - 1 = 8 gives nine rows.
  agrandir(LignesMinimum - 1);
  ligneEnErreur_ = -1;
}

// Only ever adds rows: index 11 on a grid of nine appends three blank ones.
void TFraisGrille::agrandir(int ligne) {
  while (lignes_.size() <= ligne) lignes_ << TLigneFraisLien{};
}

void TFraisGrille::Charger(DataSet& liens) {
  Vider();
  fraisSupprimes_.clear();
  int i = 0;
  for (liens.First(); !liens.Eof(); liens.Next(), ++i) {
    // Grow before taking the reference below, since appending can move the rows in memory.
    agrandir(i);
    TLigneFraisLien& l = lignes_[i];
    const Field& date = liens.FieldByName(S("DATE_FRAIS"));
    if (!date.IsNull()) l.Date = date.AsDateTime();
    // A product missing from the catalogue leaves the designation empty, and Enregistrer then
    // skips the row, leaving its link as stored.
    const TProduitCatalogue* p = catalogue_.ParId(liens.FieldByName(S("FRAIS")).AsInteger());
    l.Designation = p ? p->Designation : QString();
    l.Montant = liens.FieldByName(S("MONTANT")).AsMoney();
    l.Id = liens.FieldByName(S("ID")).AsInteger();
  }
}

bool TFraisGrille::MontantModifiable(int ligne) const {
  const TLigneFraisLien& l = lignes_.at(ligne);
  if (l.Designation.isEmpty()) return false;
  const TProduitCatalogue* p = catalogue_.ParDesignation(l.Designation);
  return !p || p->Montant == Money();
}

void TFraisGrille::ChoisirProduit(int ligne, int frais, DateTime aujourdhui) {
  agrandir(ligne);
  TLigneFraisLien& l = lignes_[ligne];
  const TProduitCatalogue* p = catalogue_.ParId(frais);
  const QString designation = p ? p->Designation : QString();
  // Choosing the same product again changes nothing, so the saved id and a typed amount survive.
  if (designation == l.Designation) return;
  if (l.Id) fraisSupprimes_ << QString::number(l.Id);
  TLigneFraisLien nouvelle;
  if (p) {
    nouvelle.Designation = p->Designation;
    nouvelle.Montant = p->Montant;
    nouvelle.Date = l.Date ? *l.Date : aujourdhui;
  }
  // The new row has Id 0, which makes Enregistrer insert a link instead of updating the removed
  // one.
  l = nouvelle;
}

void TFraisGrille::SetDate(int ligne, std::optional<DateTime> date) {
  agrandir(ligne);
  lignes_[ligne].Date = date;
}

bool TFraisGrille::SetMontant(int ligne, std::optional<Money> montant) {
  agrandir(ligne);
  if (montant && *montant < Money()) {
    lignes_[ligne].Montant = Money();
    return false;
  }
  lignes_[ligne].Montant = montant;
  return true;
}

// Unlike the setters, this does not grow the grid: the row must exist. It is blanked in place, so
// the other rows keep their index.
void TFraisGrille::Supprimer(int ligne) {
  TLigneFraisLien& l = lignes_[ligne];
  if (l.Id) fraisSupprimes_ << QString::number(l.Id);
  l = TLigneFraisLien{};
}

void TFraisGrille::Verifier() {
  ligneEnErreur_ = -1;
  for (int i = 0; i < lignes_.size(); ++i) {
    const TLigneFraisLien& l = lignes_[i];
    if (l.Vide()) continue;
    // The date is tested first, so a row lacking both date and amount reports the date.
    if (!l.Date || l.Date->isNull()) {
      ligneEnErreur_ = i;
      throw TSaisieException(S("DateDE"), S("Date non renseignée"));
    }
    // A product without amount, the amount emptied over a saved one too
    // (the save would keep the stored amount the grid no longer shows).
    if ((l.Montant && *l.Montant == Money()) || (!l.Montant && !l.Designation.isEmpty())) {
      ligneEnErreur_ = i;
      throw TSaisieException(S("FraisGrid"), S("Produit annexe : montant non renseigné"));
    }
  }
}

void TFraisGrille::Enregistrer(TZylClientDataSet& liens, int regroupement, int valeur,
                               const std::function<int()>& nouvelId) {
  liens.InWriteTransaction([&] {
    if (!fraisSupprimes_.isEmpty()) {
      QStringList ids;
      for (const QString& id : fraisSupprimes_) ids << IntToSQL(id.toInt());
      // Their wallet lines stay, unassigned, by the schema's key.
      TZylClientDataSet suppression;
      BindToGlobalConnection(suppression);
      suppression.ExecuteSQL(S(" delete from FRAIS_LIEN where ID in (") + ids.join(QLatin1Char(',')) + S(")"));
    }
    if (!liens.Active()) liens.Open();
    for (TLigneFraisLien& l : lignes_) {
      if (l.Designation.isEmpty()) continue;
      const TProduitCatalogue* p = catalogue_.ParDesignation(l.Designation);
      if (!p) throw Error(S("Produit annexe inconnu : ") + l.Designation);
      // A row whose link is not in the dataset is inserted under a new id.
      if (l.Id && liens.Locate(S("ID"), l.Id)) {
        liens.Edit();
      } else {
        liens.Append();
        l.Id = nouvelId();
        liens.FieldByName(S("ID")).SetAsInteger(l.Id);
        liens.FieldByName(S("REGROUPEMENT")).SetAsInteger(regroupement);
        liens.FieldByName(S("VALEUR")).SetAsInteger(valeur);
      }
      liens.FieldByName(S("FRAIS")).SetAsInteger(p->Id);
      // Both columns are written together because this grid reads MONTANT while the individual's
      // frame reads MONTANT_REEL.
      if (l.Montant && *l.Montant > Money()) {
        liens.FieldByName(S("MONTANT")).SetAsMoney(*l.Montant);
        liens.FieldByName(S("MONTANT_REEL")).SetAsMoney(*l.Montant);
      }
      if (l.Date && !l.Date->isNull())
        liens.FieldByName(S("DATE_FRAIS")).SetAsDateTime(*l.Date);
      else
        liens.FieldByName(S("DATE_FRAIS")).SetValue(QVariant());
      liens.Post();
    }
    // ApplyUpdates returns the number of refused records; a single one raises and undoes the
    // deletions above too.
    if (liens.ChangeCount() > 0 && liens.ApplyUpdates(0) > 0)
      throw Error(S("Impossible d'enregistrer les produits annexes : ") + liens.LastReconcileError());
  });
  // Reached only when nothing was thrown, so a failed save keeps its pending deletions.
  fraisSupprimes_.clear();
}

void SupprimerFraisLien(TZylClientDataSet& scratch, int regroupement, int valeur) {
  // Both columns are needed: the same VALEUR can be a division's id and a regime's id.
  scratch.ExecuteSQL(S("delete from FRAIS_LIEN where REGROUPEMENT = ") + IntToSQL(regroupement) + S(" and VALEUR = ") +
                     IntToSQL(valeur));
}
