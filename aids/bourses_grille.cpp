/*
 * Turns the module's computed lines into grid rows, lets them be edited, and carries the choices
 * back. Remplir fills Lignes; Texte, the setters and Supprimer then reach a row through Ligne,
 * which checks the 1-based number. The setters change the grid's copy alone, so the module sees
 * nothing until Enregistrer, while Supprimer and AjouterAutreBourse act on the module at once and
 * have it recompute its totals. A line added that way shows up in the grid only after another
 * Remplir.
 */
#include "aids/bourses_grille.h"
#include "foundation/common/amount_routines.h"

QStringList TGrilleBourses::Titres() {
  return {QStringLiteral("ID"), QStringLiteral("Actif"), QString::fromUtf8("Désignation"), QStringLiteral("Valeur"),
          QStringLiteral("Affectation"), QStringLiteral("ID"), QStringLiteral("Autre Bourse"), QStringLiteral("Bourse"),
          QStringLiteral("Traiter")};
}

void TGrilleBourses::Remplir(const TBourseDM& module) {
  Lignes.clear();
  if (!module.LignesOuvertes) return;
  const auto ligne = [](const TBourseDM::TLigne& l, Money valeur) {
    TLigneGrille g;
    g.Actif = l.Actif;
    g.Designation = TBourseDM::GetDesignationLigne(l);
    g.Valeur = valeur;
    g.Verser = l.Paye;
    g.Id = l.Id;
    g.AutreBourse = l.AutreBourse;
    g.Bourse = l.Bourse;
    g.Traiter = l.Traiter;
    return g;
  };
  // Two passes fix the row order. A computed line shows ParamMontant and is left out when it is
  // zero; an other scholarship shows Montant and stays even at zero, so that a value can still be
  // typed for it.
  for (const TBourseDM::TLigne& l : module.LignesCalculees)
    if (!l.AutreBourse && !l.ParamMontant.isZero()) Lignes << ligne(l, l.ParamMontant);
  for (const TBourseDM::TLigne& l : module.LignesCalculees)
    if (l.AutreBourse) Lignes << ligne(l, l.Montant);
}

const TGrilleBourses::TLigneGrille* TGrilleBourses::Ligne(int ligne) const {
  // The pointer aims into Lignes, so it must not be kept across a change of the list. With 3 rows,
  // 1 gives Lignes[0], while 0 and 4 give null.
  return ligne >= 1 && ligne <= Lignes.size() ? &Lignes[ligne - 1] : nullptr;
}

QString TGrilleBourses::Texte(int ligne, int colonne) const {
  const TLigneGrille* g = Ligne(ligne);
  if (!g) return ligne == 0 && colonne >= 0 && colonne < NbColonnes ? Titres().at(colonne) : QString();
  switch (colonne) {
    case 1: return g->Actif ? QStringLiteral("Actif") : QString();
    case 2: return g->Designation;
    case 3: return MontantToStr(g->Valeur) + QStringLiteral(" ");
    case 4: return g->Verser ? QStringLiteral("Verser") : QString::fromUtf8("Déduire");
    case 5: return QString::number(g->Id);
    case 6: return g->AutreBourse ? QStringLiteral("1") : QStringLiteral("0");
    case 7: return QString::number(g->Bourse);
    case 8: return g->Traiter ? QStringLiteral("1") : QString();
    default: return QString();
  }
}

bool TGrilleBourses::SetActif(int ligne, bool actif) {
  const TLigneGrille* g = Ligne(ligne);
  if (!g || g->Traiter) return false;
  Lignes[ligne - 1].Actif = actif;
  return true;
}

bool TGrilleBourses::SetVerser(int ligne, bool verser) {
  const TLigneGrille* g = Ligne(ligne);
  if (!g || g->Traiter) return false;
  Lignes[ligne - 1].Verser = verser;
  return true;
}

bool TGrilleBourses::SetValeur(int ligne, Money valeur) {
  const TLigneGrille* g = Ligne(ligne);
  if (!g || g->Traiter || !g->AutreBourse) return false;
  Lignes[ligne - 1].Valeur = valeur;
  return true;
}

bool TGrilleBourses::Supprimer(int ligne, TBourseDM& module) {
  const TLigneGrille* g = Ligne(ligne);
  if (!g || g->Traiter || !g->AutreBourse) return false;
  const int id = g->Id;
  const int bourse = g->Bourse;
  // A row whose Id is 0 is matched by its Bourse instead.
  module.LignesCalculees.removeIf([&](const TBourseDM::TLigne& l) {
    return l.AutreBourse && !l.Traiter && (id != 0 ? l.Id == id : l.Bourse == bourse);
  });
  Lignes.removeAt(ligne - 1);
  module.CalculerTotaux();
  return true;
}

void TGrilleBourses::Enregistrer(TBourseDM& module) const {
  for (const TLigneGrille& g : Lignes) {
    if (g.Designation.isEmpty() || g.Traiter) continue;
    for (TBourseDM::TLigne& l : module.LignesCalculees) {
      // An other scholarship is recognised by its Id, a computed line by its Bourse; the flag is
      // compared too, so the two kinds never mix.
      const bool meme = g.AutreBourse ? (l.AutreBourse && l.Id == g.Id) : (!l.AutreBourse && l.Bourse == g.Bourse);
      if (!meme) continue;
      l.Actif = g.Actif;
      l.Paye = l.ParamPaye = g.Verser;
      if (g.AutreBourse) l.Montant = l.ParamMontant = g.Valeur;
      break;
    }
  }
  module.LignesStockees.clear();
  // The loop runs over the module's lines, not the rows, so lines the grid left out for a zero
  // amount are stored as well.
  for (const TBourseDM::TLigne& l : module.LignesCalculees) {
    TBourseDM::TLigne s = l;
    s.Montant = l.ParamMontant;
    s.Paye = l.ParamPaye;
    module.LignesStockees << s;
  }
  module.CalculerTotaux();
}

void TGrilleBourses::AjouterAutreBourse(TBourseDM& module, const TBourseDM::TAutreBourse& d, int id) {
  if (!module.LignesOuvertes) module.CalculerBoursesIndividu();
  TBourseDM::TLigne l;
  l.Id = id;
  l.Individu = module.Individu;
  l.Bourse = d.Id;
  l.AutreBourse = true;
  l.Actif = true;
  l.Paye = l.ParamPaye = d.Paye;
  l.Montant = l.ParamMontant = d.Montant;
  l.Designation = d.Designation;
  module.LignesCalculees << l;
  // Stable, so the line just appended lands after those already there with the same Bourse.
  std::stable_sort(module.LignesCalculees.begin(), module.LignesCalculees.end(),
                   [](const TBourseDM::TLigne& a, const TBourseDM::TLigne& b) { return a.Bourse < b.Bourse; });
  module.CalculerTotaux();
}
