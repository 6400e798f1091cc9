/*
 * Holds a chosen quarter and school year next to the current ones, and turns the choice into a
 * list index, a label or a comparison, and back from index and label. Years are named by their
 * first calendar year, so 2022 stands for 22/23. Asking the user goes through one function shared
 * by the whole program, which SetSaisieTrimestreAnnee() must have set before either Saisir method
 * is called; otherwise they throw.
 */
#include "finance/trimestre_an.h"
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"

namespace {
SaisieTrimestreAnnee& saisie() {
  static SaisieTrimestreAnnee s;
  return s;
}
// A program state reset drops the function, so it has to be set again before the next input.
void oublierSaisie() { saisie() = nullptr; }
[[maybe_unused]] const bool saisieResetRegistered = RegisterProgramStateReset(&oublierSaisie);

int afficher(int& annee, int& trimestre, int anneeMax) {
  if (!saisie()) throw Error(QStringLiteral("La saisie de l'exercice n'est pas disponible."));
  return saisie()(annee, trimestre, anneeMax);
}

// The decimal digit at `index` (0-based); false when there is none.
bool chiffre(const QString& texte, qsizetype index, int& valeur) {
  if (index < 0 || index >= texte.size() || !texte[index].isDigit()) return false;
  valeur = texte[index].digitValue();
  return valeur >= 0;
}
}  // namespace

void SetSaisieTrimestreAnnee(SaisieTrimestreAnnee s) { saisie() = std::move(s); }

TTrimestreAn::TTrimestreAn(QObject* owner, int anneeCourante, int trimestreCourant)
    : QObject(owner), TrimestreCourant(trimestreCourant), AnneeCourante(anneeCourante) {}

QString TTrimestreAn::GetTrimestreAnneeStr() const { return TrimestreAnneeToStr(Trimestre, Annee); }

// Characters 3 and 4 of each year: 2099 gives "99/00".
QString TTrimestreAn::TrimestreAnneeToStr(int trimestre, int annee) {
  return QStringLiteral("T") + QString::number(trimestre) + QLatin1Char(' ') + QString::number(annee).mid(2, 2) +
         QLatin1Char('/') + QString::number(annee + 1).mid(2, 2);
}

QString TTrimestreAn::GetLibelle() const { return GetLibelleTrimestreAnnee(Trimestre, Annee); }

QString TTrimestreAn::GetLibelleTrimestreAnnee(int trimestre, int annee) const {
  if (annee < AnneeCourante)
    return QStringLiteral("Année précédente (") + TrimestreAnneeToStr(trimestre, annee) + QLatin1Char(')');
  if (annee > AnneeCourante)
    return QStringLiteral("Année suivante (") + TrimestreAnneeToStr(trimestre, annee) + QLatin1Char(')');
  return QStringLiteral("Trimestre ") + QString::number(trimestre);
}

// Not const: a zero year or quarter is first replaced by the current one. All earlier years share
// index 0 and all later ones index 4, so SetIndex(GetIndex()) can change the choice: quarter 1 of
// last year comes back as quarter 3.
int TTrimestreAn::GetIndex() {
  if (Annee == 0) Annee = AnneeCourante;
  if (Trimestre == 0) Trimestre = TrimestreCourant;
  if (Annee < AnneeCourante) return 0;
  if (Annee > AnneeCourante) return 4;
  return Trimestre;
}

void TTrimestreAn::SetIndex(int index) {
  switch (index) {
    case 0:
      Trimestre = 3;
      Annee = AnneeCourante - 1;
      break;
    case 1:
    case 2:
    case 3:
      Trimestre = index;
      Annee = AnneeCourante;
      break;
    case 4:
      Trimestre = 1;
      Annee = AnneeCourante + 1;
      break;
    // An index outside 0 to 4 leaves the choice as it was.
    default: break;
  }
}

void TTrimestreAn::Reinitialiser() {
  Trimestre = TrimestreCourant;
  Annee = AnneeCourante;
}

// Sets a default from the wording first, then refines it from the digits. When a digit is missing
// it throws, and the default stays in place.
void TTrimestreAn::SetTrimestreAnneeStr(const QString& texte) {
  const QString bas = texte.toLower();
  if (bas.contains(QStringLiteral("suivante"))) {
    Trimestre = 1;
    Annee = AnneeCourante + 1;
  } else if (bas.contains(QStringLiteral("précédente"))) {
    Trimestre = 3;
    Annee = AnneeCourante - 1;
  } else {
    Reinitialiser();
  }
  const auto refuser = [&] {
    throw Error(QStringLiteral("SetTrimestreAnneeStr : Valeur incorrect ") + texte);
  };
  // Positions as the labels are written: "Trimestre 2", "… (T3 22/23)".
  const qsizetype p = bas.indexOf(QStringLiteral("trimestre"));
  if (p >= 0) {
    int trimestre = 0;
    // Nine letters and a space put the digit 10 places after the start of the word.
    if (!chiffre(bas, p + 10, trimestre)) refuser();
    Trimestre = trimestre;
    Annee = AnneeCourante;
    return;
  }
  // Searched in the original text, as only the capital marks the short form. In "Année précédente
  // (T3 22/23)" the T is at 18, so 19 gives quarter 3, and 21 and 22 give 2022.
  const qsizetype t = texte.indexOf(QLatin1Char('T'));
  if (t + 1 > 5) {
    int trimestre = 0, dizaine = 0, unite = 0;
    if (!chiffre(texte, t + 1, trimestre) || !chiffre(texte, t + 3, dizaine) || !chiffre(texte, t + 4, unite))
      refuser();
    Trimestre = trimestre;
    Annee = 2000 + dizaine * 10 + unite;
  }
}

bool TTrimestreAn::EstCourant() const { return Trimestre == TrimestreCourant && Annee == AnneeCourante; }

// 0 for the current quarter, 1 for an earlier one, 2 for a later one.
int TTrimestreAn::Comparer() const {
  if (EstCourant()) return 0;
  if (Annee != AnneeCourante) return Annee > AnneeCourante ? 2 : 1;
  return Trimestre > TrimestreCourant ? 2 : 1;
}

// Replaces the stored choice with the arguments.
int TTrimestreAn::CompareTrimestreAnnee(int annee, int trimestre) {
  Annee = annee;
  Trimestre = trimestre;
  return Comparer();
}

// Quarters 2 and 3 count in the same exercise as quarter 1 of the next school year. With quarter 1
// of 2023 current, quarter 1 of 2022 is earlier but quarter 2 of 2022 is not.
bool TTrimestreAn::EstExerciceAnterieur() const {
  if (Annee < AnneeCourante - 1) return true;
  if (TrimestreCourant == 1) return Annee == AnneeCourante - 1 && Trimestre == 1;
  if (TrimestreCourant == 2 || TrimestreCourant == 3)
    return Annee < AnneeCourante || (Annee == AnneeCourante && Trimestre == 1);
  return false;
}

int TTrimestreAn::SaisirTrimestreAnnee(int& annee, int& trimestre) {
  // Works on copies, so that cancelling leaves the caller's values alone.
  int a = annee, t = trimestre;
  const int resultat = afficher(a, t, 0);
  if (resultat == ModalResult::mrOk) {
    annee = a;
    trimestre = t;
  }
  return resultat;
}

void TTrimestreAn::SaisirTrimestreAn(TTrimestreAn& selecteur, bool anterieur) {
  int a = selecteur.Annee, t = selecteur.Trimestre;
  // With 2023 current and chosen, anterieur gives a limit of 2022; a choice already in 2024 gives
  // 0.
  const int anneeMax = anterieur && !(selecteur.AnneeCourante < selecteur.Annee) ? selecteur.AnneeCourante - 1 : 0;
  if (afficher(a, t, anneeMax) != ModalResult::mrOk) throw Error(QStringLiteral("Opération annulée"));
  selecteur.Annee = a;
  selecteur.Trimestre = t;
}
