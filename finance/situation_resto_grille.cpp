/*
 * Turns wallet rows of a dataset into formatted texts in a fixed array of cells, the quarter
 * number serving as column index. Both display methods walk an active dataset from its first row
 * and put it back there at the end. They overwrite cells and clear the others only through
 * ClearGrid, which is what lets an open quarter be laid over closed ones. InitGrille has to run
 * for the row titles, as the constructor fills row 0 alone.
 */
#include "finance/situation_resto_grille.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace {
// A missing or null figure reads as nothing owed nor paid.
Money montant(const DataSet& d, const char* nom) {
  const Field* f = d.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
int entier(const DataSet& d, const char* nom) {
  const Field* f = d.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
QString texte(const DataSet& d, const char* nom) { return MontantToStr(montant(d, nom)); }
// The sign is put before the text and the amount is not negated: 11 gives "- 11,00", and a missing
// field "- 0,00".
QString debit(const DataSet& d, const char* nom) { return S("- ") + texte(d, nom); }
}  // namespace

TSituationRestoGrille::TSituationRestoGrille() {
  for (int c = 0; c < Colonnes; ++c) cellules_[0][size_t(c)] = TitresColonnes()[c];
}

const QStringList& TSituationRestoGrille::TitresColonnes() {
  static const QStringList t{S(" "), S("Trimestre 1"), S("Trimestre 2"), S("Trimestre 3")};
  return t;
}

const QStringList& TSituationRestoGrille::TitresLignes() {
  static const QStringList t{QString(),    S("Antérieur"), S("Montant"), S("Consommé"), S("Rem.ordre"),
                             S("Payé"),    S("Bourses"),   S("Aides"),   S("Solde")};
  return t;
}

QString TSituationRestoGrille::Cellule(int col, int row) const {
  if (col < 0 || col >= Colonnes || row < 0 || row >= Lignes) return {};
  return cellules_[size_t(row)][size_t(col)];
}

void TSituationRestoGrille::ecrire(int col, int row, const QString& t) { cellules_[size_t(row)][size_t(col)] = t; }

void TSituationRestoGrille::InitGrille() {
  for (int r = 1; r < Lignes; ++r) {
    for (int c = 0; c < Colonnes; ++c) ecrire(c, r, QString());
    ecrire(0, r, TitresLignes()[r]);
  }
}

void TSituationRestoGrille::ClearGrid() {
  for (int r = 1; r < Lignes; ++r)
    for (int c = 1; c < Colonnes; ++c) ecrire(c, r, QString());
}

void TSituationRestoGrille::Afficher(DataSet& d, bool courant) {
  // Comes before the Active test, so an inactive dataset still empties the grid when courant is
  // false.
  if (!courant) ClearGrid();
  if (!d.Active()) return;
  for (d.First(); !d.Eof(); d.Next()) {
    const int t = entier(d, "TRIMESTRE");
    // A null quarter reads as 0 and is skipped too, which keeps the titles of column 0 from being
    // overwritten.
    if (t < 1 || t > 3) continue;
    const int sousService = entier(d, "SOUS_SERVICE");
    ecrire(t, Anterieur, texte(d, "SOLDE_ANTERIEUR"));
    // A row writes only the figure of its own sub-service, so rows 1 and 2 of the same quarter
    // complete each other here; for the other figures the last row read wins.
    if (sousService == 1) ecrire(t, Montant, debit(d, courant ? "MONTANT" : "MONTANT_CLOTURE"));
    if (sousService == 2) ecrire(t, Consomme, debit(d, "CONSOMME"));
    ecrire(t, RemiseOrdre, texte(d, "REMISE_ORDRE"));
    ecrire(t, Paye, texte(d, "PAYE"));
    ecrire(t, Bourses, texte(d, courant ? "BoursesCalcul" : "BOURSES"));
    ecrire(t, Aides, texte(d, courant ? "AidesCalcul" : "AIDES"));
    if (courant)
      ecrire(t, Solde, texte(d, "solde"));
    else if (entier(d, "ISCLOTURER") == 1)
      ecrire(t, Solde, texte(d, "SOLDECLOTURER"));
  }
  d.First();
}

void TSituationRestoGrille::AfficherUnService(DataSet& d, int trimestre, int annee) {
  if (!d.Active()) {
    ClearGrid();
    return;
  }
  // Must be read before d.First(), since it tests the row the caller left the cursor on.
  const bool surCourant = !d.IsEmpty() && entier(d, "TRIMESTRE") == trimestre && entier(d, "ANNEE") == annee;
  if (!surCourant) ClearGrid();
  for (d.First(); !d.Eof(); d.Next()) {
    const int t = entier(d, "TRIMESTRE");
    if (t < 1 || t > 3) continue;
    const bool courant = t == trimestre && entier(d, "ANNEE") == annee;
    ecrire(t, Anterieur, texte(d, "SOLDE_ANTERIEUR"));
    ecrire(t, Montant, debit(d, courant ? "montant" : "montant_cloture"));
    ecrire(t, Consomme, debit(d, "CONSOMME"));
    ecrire(t, RemiseOrdre, texte(d, "REMISE_ORDRE"));
    ecrire(t, Paye, texte(d, "PAYE"));
    ecrire(t, Bourses, texte(d, "Bourses"));
    ecrire(t, Aides, texte(d, "Aides"));
    ecrire(t, Solde, texte(d, courant ? "solde" : "soldeCloturer"));
  }
  d.First();
}

void TSituationRestoGrille::MasquerPayeSolde() {
  // Column 0 is included; only InitGrille writes these two titles back, as ClearGrid starts at
  // column 1.
  for (int c = 0; c < Colonnes; ++c) {
    ecrire(c, Paye, QString());
    ecrire(c, Solde, QString());
  }
}
