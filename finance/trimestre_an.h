#pragma once
// A quarter and school year picked relative to the current period: the five
// entries of the finance grids' choice list (0 previous year, 1 to 3 the
// quarters of the current year, 4 next year), their labels and the
// comparison with the current quarter, which gives an account's quarter
// code. A school year is named by the calendar year it begins in.
//
//   TTrimestreAn t(this, 2024, 2);
//   t.SetIndex(0);                  // quarter 3 of 2023
//   t.GetLibelle();                 // "Année précédente (T3 23/24)"
//   t.Comparer();                   // 1: earlier
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>

class TTrimestreAn : public QObject {
public:
  // The current school year and quarter never change afterwards.
  TTrimestreAn(QObject* owner, int anneeCourante, int trimestreCourant);

  int TrimestreCourant = 0;
  int AnneeCourante = 0;
  // The selection; 0 until one is made.
  int Trimestre = 0;
  int Annee = 0;

  // "T1 23/24" for quarter 1 of 2023.
  QString GetTrimestreAnneeStr() const;
  static QString TrimestreAnneeToStr(int trimestre, int annee);
  // "Année précédente (T3 23/24)", "Année suivante (T1 25/26)" or "Trimestre 2".
  QString GetLibelle() const;
  QString GetLibelleTrimestreAnnee(int trimestre, int annee) const;
  // Position 0 to 4 in the choice list; an empty selection becomes the current period first.
  int GetIndex();
  // 0: quarter 3 of the previous year; 1 to 3: that quarter; 4: quarter 1
  // of the next year; anything else changes nothing.
  void SetIndex(int index);
  void Reinitialiser();
  // The reverse of GetLibelle. Raises "SetTrimestreAnneeStr : Valeur
  // incorrect …" on a label it cannot read, the first guess kept.
  void SetTrimestreAnneeStr(const QString& texte);
  bool EstCourant() const;
  // 0 the current quarter, 1 earlier, 2 later.
  int Comparer() const;
  int CompareTrimestreAnnee(int annee, int trimestre);
  // The selection falls in an earlier budget year than the current quarter
  // (quarter 1 of school year y in budget year y, quarters 2 and 3 in y + 1).
  bool EstExerciceAnterieur() const;

  // The "Exercice" dialog on a year and a quarter: its modal result, and on
  // OK the values chosen written back.
  static int SaisirTrimestreAnnee(int& annee, int& trimestre);
  // The dialog on the selector's selection; with `anterieur`, years from the
  // current one on are out of reach. OK stores the choice; anything else
  // raises "Opération annulée".
  static void SaisirTrimestreAn(TTrimestreAn& selecteur, bool anterieur);
};

// How the rules reach the dialog: the user interface registers the routine
// that shows it on a year and a quarter (the year at most `anneeMax` when
// not 0), writes back what was typed and returns the modal result. Tests
// register an answer of their own; nullptr removes it.
using SaisieTrimestreAnnee = std::function<int(int& annee, int& trimestre, int anneeMax)>;
void SetSaisieTrimestreAnnee(SaisieTrimestreAnnee saisie);
