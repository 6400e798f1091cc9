#pragma once
// The grid of the individual's scholarship page as typed lines: what each
// row shows in its nine columns ("ID", "Actif", "Désignation", "Valeur",
// "Affectation", and the hidden "ID", "Autre Bourse", "Bourse",
// "Traiter"), the user's changes and their way back into the scholarship
// module's computed lines. An amount stays a Money from the line to the
// row and back: an other scholarship's value typed in the grid is taken as
// typed, never read again from the formatted text.
//
//   TGrilleBourses g;
//   g.Remplir(module);          // computed lines with an amount, then the others
//   g.SetVerser(1, true);       // refused on a processed row
//   g.Enregistrer(module);      // the choices back into the lines
#include "aids/bourse_dm.h"
#include <QtCore/QList>
#include <QtCore/QString>

class TGrilleBourses {
public:
  struct TLigneGrille {
    bool Actif = true;
    QString Designation;
    Money Valeur;
    bool Verser = false;
    int Id = 0;
    bool AutreBourse = false;
    int Bourse = 0;
    bool Traiter = false;
  };
  // Row 0 is the titles' row: Lignes[i] is grid row i + 1.
  QList<TLigneGrille> Lignes;
  static constexpr int NbColonnes = 9;
  static QStringList Titres();

  // The computed lines (not other scholarships) whose amount is not 0,
  // then every other scholarship.
  void Remplir(const TBourseDM& module);
  void Vider() { Lignes.clear(); }
  int NbLignes() const { return Lignes.size(); }
  // The text of a cell (row from 1): "Actif" or "", the designation, the
  // amount followed by " ", "Verser" or "Déduire", and the hidden columns.
  QString Texte(int ligne, int colonne) const;
  const TLigneGrille* Ligne(int ligne) const;

  // The editors' changes; false (nothing changed) on a processed row, and
  // for the value on anything but an other scholarship.
  bool SetActif(int ligne, bool actif);
  bool SetVerser(int ligne, bool verser);
  bool SetValeur(int ligne, Money valeur);
  // Deletes an unprocessed other scholarship's line from the module; false otherwise.
  bool Supprimer(int ligne, TBourseDM& module);

  // The rows' choices into the computed lines, then the stored lines of
  // the module replaced by a copy of the computed ones, so that the next
  // computation keeps them (EnregistrerBourses reads the stored rows again).
  void Enregistrer(TBourseDM& module) const;
  // An other scholarship added from its definition, with a new id.
  static void AjouterAutreBourse(TBourseDM& module, const TBourseDM::TAutreBourse& definition, int id);
};
