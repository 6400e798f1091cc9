/*
 * Keeps a school year of access rights as a grid, one column per week and one row per weekday,
 * with the week number in row 0 and the month under the days. Charger places stored rows by date,
 * and clicks and menu commands then change the states in memory through SetEtat. Legende, Visible
 * and Executer all depend on Selection, which Executer clears at the end. Nothing here writes to
 * the database: static functions translate between states and NOACCES values. The first day must
 * be a Monday, since it always falls in row 1.
 */
#include "access/calendrier_grille.h"
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtCore/QDate>
#include <QtCore/QLocale>

TCalendrierGrille::TCalendrierGrille(DateTime premierJour, DateTime dernierJour)
    : debut_(premierJour.datePart()), fin_(dernierJour.datePart()) {
  // One column per week begun before the last day: the grid shows the days
  // up to the day before it.
  semaines_ = 1;
  // Each Sunday met opens a further column. From Monday 19 August to Thursday 5 September 2024
  // there are two, so three columns.
  for (DateTime j = debut_; j <= fin_.addDays(-1); j = j.addDays(1))
    if (j.isoDayOfWeek() == 7) ++semaines_;
  // The arrays are indexed by column, so the count must not exceed what they hold.
  semaines_ = std::min(semaines_, MaxSemaines);
  premiereSemaine_ = debut_.toQDate().weekNumber();
  // 28 December is always in the last ISO week of its year, 52 or 53, whereas the 31st may already
  // be in week 1.
  dernierNumeroAnnee_ = QDate(debut_.year(), 12, 28).weekNumber();
  ToutNonDefini();
  sauves_ = etats_;
  // Pasting before any copy therefore gives "no access", not "not defined".
  for (auto& s : tamponCalendrier_) s.fill(PasAcces);
  tamponSemaine_.fill(PasAcces);

  // After each Sunday the month of the Monday that follows, when it differs
  // from the month last labelled, is written under the week just finished.
  int dernierMois = 0;
  for (DateTime j = debut_; j < fin_; j = j.addDays(1)) {
    if (j.isoDayOfWeek() != 7) continue;
    // With a calendar starting on 19 August 2024, Sunday the 25th labels column 6 / 7 + 1 = 1 with
    // August, and Sunday 1 September labels column 13 / 7 + 1 = 2 with September.
    const DateTime lundi = j.addDays(1);
    if (lundi.month() == dernierMois) continue;
    const int colonne = int((j.dayNumber() - debut_.dayNumber()) / 7) + 1;
    if (colonne <= MaxSemaines) mois_[std::size_t(colonne)] = QLocale().toString(lundi.toQDate(), S("MMM yy"));
    dernierMois = lundi.month();
  }
}

QString TCalendrierGrille::NomJour(int ligne) {
  static const char* noms[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
  return ligne >= 1 && ligne <= 7 ? QString::fromLatin1(noms[ligne - 1]) : QString();
}

int TCalendrierGrille::NumeroSemaine(int colonne) const {
  if (colonne < 1) return 0;
  // Starting in week 34 of 2024, which has 52 weeks, column 19 is week 52; column 20 would be 53
  // and becomes 1.
  int n = premiereSemaine_ + colonne - 1;
  // Past the last ISO week of the first year the numbers start again at 1.
  if (premiereSemaine_ > 1 && n > dernierNumeroAnnee_) n -= dernierNumeroAnnee_;
  return n;
}

QString TCalendrierGrille::Texte(int colonne, int ligne) const {
  if (colonne == 0) return NomJour(ligne);
  if (colonne < 1 || colonne > semaines_) return QString();
  if (ligne == 0) return QString::number(NumeroSemaine(colonne));
  if (ligne == LigneMois) return mois_[std::size_t(colonne)];
  if (ligne < 1 || ligne > 7) return QString();
  const DateTime jour = JourDeCellule(colonne, ligne);
  // The last day itself is left blank, as are the cells after it.
  if (jour >= fin_) return QString();
  return jour.toString(S("dd/MM"));
}

quint8 TCalendrierGrille::Etat(int colonne, int ligne) const {
  if (colonne < 1 || colonne > MaxSemaines || ligne < 1 || ligne > 7) return NonDefini;
  return etats_[std::size_t(colonne)][std::size_t(ligne)];
}

void TCalendrierGrille::SetEtat(int colonne, int ligne, quint8 etat) {
  // Out of range is ignored without an error, and Etat answers NonDefini there, so the copying
  // loops need no checks of their own.
  if (colonne < 1 || colonne > semaines_ || ligne < 1 || ligne > 7) return;
  etats_[std::size_t(colonne)][std::size_t(ligne)] = etat;
}

void TCalendrierGrille::Basculer(int colonne, int ligne) {
  // An undefined day becomes PasAcces, then alternates; a click never brings it back to NonDefini.
  SetEtat(colonne, ligne, Etat(colonne, ligne) == PasAcces ? Acces : PasAcces);
}

void TCalendrierGrille::ToutNonDefini() {
  for (auto& s : etats_) s.fill(NonDefini);
}

quint8 TCalendrierGrille::EtatDepuisNoAcces(const QVariant& noacces) {
  if (!noacces.isValid() || noacces.isNull()) return NonDefini;
  // The column says "no access", so 1 is the refusal; any other value that is not null counts as
  // access.
  return noacces.toInt() == 1 ? PasAcces : Acces;
}

QVariant TCalendrierGrille::NoAccesDepuisEtat(quint8 etat) {
  if (etat == Acces) return 0;
  if (etat == PasAcces) return 1;
  return QVariant();
}

// Stricter than EtatDepuisNoAcces: a stored 2 is read as Acces but is not reported as unchanged.
bool TCalendrierGrille::Inchange(const QVariant& noacces, quint8 etat) {
  const bool nul = !noacces.isValid() || noacces.isNull();
  if (nul) return etat == NonDefini;
  return (noacces.toInt() == 0 && etat == Acces) || (noacces.toInt() == 1 && etat == PasAcces);
}

QPoint TCalendrierGrille::JourVersCellule(DateTime jour) const {
  const DateTime d = jour.datePart();
  // The last day is accepted here although Texte leaves it blank; only days outside the two bounds
  // throw.
  if (d < debut_) throw Error(S("Le jour est inferieur au premier jour du calendrier "));
  if (d > fin_) throw Error(S("Le jour est supérieur au dernier jour du calendrier "));
  const int n = int(d.dayNumber() - debut_.dayNumber());
  return QPoint(n / 7 + 1, n % 7 + 1);
}

DateTime TCalendrierGrille::JourDeCellule(int colonne, int ligne) const {
  // Inverse of JourVersCellule, without a check of the bounds.
  return debut_.addDays(std::int64_t(colonne - 1) * 7 + (ligne - 1));
}

void TCalendrierGrille::Charger(DataSet& rows) {
  ToutNonDefini();
  if (rows.Active()) {
    const Field& jour = rows.FieldByName(S("JOUR"));
    const Field& noacces = rows.FieldByName(S("NOACCES"));
    // Each row goes to the cell of its own day: a day missing from the
    // stored calendar shifts nothing and stays "not defined".
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const QPoint c = JourVersCellule(jour.AsDateTime());
      // Stopping here assumes rows sorted by day: in another order, valid days after this one
      // would be lost.
      if (c.x() > semaines_) break;
      SetEtat(c.x(), c.y(), EtatDepuisNoAcces(noacces.Value()));
    }
  }
  Memoriser();
}

bool TCalendrierGrille::SelectionJourSemaine() const {
  return Selection.x() == 0 && Selection.y() >= 1 && Selection.y() <= 7;
}

QString TCalendrierGrille::parite() const {
  if (!SelectionSemaine()) return S("identiques");
  return NumeroSemaine(Selection.x()) % 2 == 0 ? S("paires") : S("impaires");
}

QString TCalendrierGrille::Legende(Item item) const {
  // Both stay empty without the matching selection; Visible hides the captions that use them in
  // that case.
  const QString n = SelectionSemaine() ? QString::number(NumeroSemaine(Selection.x())) : QString();
  const QString jour = SelectionJourSemaine() ? NomJour(Selection.y()) : QString();
  switch (item) {
    case Fermer: return S("Fermer");
    case JourTousAcces: return S("+ Tout acces pour le ") + jour;
    case JourAucunAcces: return S("- Aucun accès pour le ") + jour;
    case SemaineCopierSurMemeParite:
      return S("Semaine : Copier les accès de la semaine ") + n + S(" sur toutes les semaines ") + parite();
    case SemaineCopierSurToutes: return S("Semaine : Copier les accès sur toutes les semaines");
    case SemaineUneSurDeux: return S("Semaine : Copier les accès de la semaine ") + n + S(", une semaine sur 2");
    case SemaineCopier: return S("Semaine : Copier les accès de la semaine");
    case SemaineColler: return S("Semaine : Coller les accès de la semaine");
    case CalendrierTousAcces: return S("+ calendrier : accès tous les jours");
    case CalendrierAucunAcces: return S("- calendrier : Aucun accès");
    case CalendrierNonDefini: return S("calendrier : tout accés = non défini");
    case CalendrierCopier: return S("Calendrier : Copier");
    case CalendrierColler: return S("Calendrier : Coller");
  }
  return QString();
}

bool TCalendrierGrille::Visible(Item item) const {
  switch (item) {
    case JourTousAcces:
    case JourAucunAcces: return SelectionJourSemaine();
    case SemaineCopierSurMemeParite:
    case SemaineCopierSurToutes:
    case SemaineUneSurDeux:
    case SemaineCopier:
    case SemaineColler: return SelectionSemaine();
    default: return true;
  }
}

void TCalendrierGrille::exiger(bool condition, const QString& message) const {
  if (!condition) throw Error(message);
}

void TCalendrierGrille::copierSemaine(int source, int cible) {
  if (source == cible) return;
  for (int l = 1; l <= 7; ++l) SetEtat(cible, l, Etat(source, l));
}

void TCalendrierGrille::Executer(Item item) {
  // The destructor clears the selection on every way out, including a refused confirmation and an
  // Error thrown by exiger.
  struct Fin {
    TCalendrierGrille* g;
    ~Fin() { g->EffacerSelection(); }
  } fin{this};
  const int col = Selection.x();
  const QString titreSemaine = S("Veuillez sélectionner le \"titre\" d'une colonne \"numéro de semaine\"");
  switch (item) {
    case Fermer: break;
    case JourTousAcces:
    case JourAucunAcces: {
      exiger(SelectionJourSemaine(), S("Sélectionner un jour de la semaine dans la première colonne "));
      const quint8 etat = item == JourTousAcces ? Acces : PasAcces;
      for (int c = 1; c <= semaines_; ++c) SetEtat(c, Selection.y(), etat);
      break;
    }
    case SemaineCopierSurMemeParite: {
      exiger(SelectionSemaine(), S("Veuillez sélectionner une semaine"));
      const int n = NumeroSemaine(col);
      const QString p = parite();
      if (!Confirmer(S("Confirmer la copie des accès de la semaine ") + QString::number(n) +
                     S(" vers toutes les semaines ") + p))
        break;
      // Parity follows the week number, not the column: after a week 53 comes week 1, also odd, so
      // two neighbouring columns are filled.
      for (int c = 1; c <= semaines_; ++c)
        if (NumeroSemaine(c) % 2 == n % 2) copierSemaine(col, c);
      break;
    }
    case SemaineCopierSurToutes:
      exiger(SelectionTitreSemaine(), titreSemaine);
      // Also fills the week buffer, so a later SemaineColler pastes this week.
      for (int l = 1; l <= 7; ++l) tamponSemaine_[std::size_t(l)] = Etat(col, l);
      for (int c = 1; c <= semaines_; ++c) copierSemaine(col, c);
      break;
    case SemaineUneSurDeux: {
      exiger(SelectionSemaine(), S("Veuillez sélectionner une semaine"));
      if (!Confirmer(S("Confirmer la copie des accès de la semaine ") + QString::number(NumeroSemaine(col)) +
                     S(" une semaine sur 2 ")))
        break;
      // Counts columns both ways from the source: from column 5 of 10 it fills 7 and 9, then 3 and
      // 1, whatever their numbers.
      for (int c = col + 2; c <= semaines_; c += 2) copierSemaine(col, c);
      for (int c = col - 2; c >= 1; c -= 2) copierSemaine(col, c);
      break;
    }
    case SemaineCopier:
      exiger(SelectionTitreSemaine(), titreSemaine);
      for (int l = 1; l <= 7; ++l) tamponSemaine_[std::size_t(l)] = Etat(col, l);
      break;
    case SemaineColler:
      exiger(SelectionTitreSemaine(), titreSemaine);
      for (int l = 1; l <= 7; ++l) SetEtat(col, l, tamponSemaine_[std::size_t(l)]);
      break;
    case CalendrierTousAcces:
    case CalendrierAucunAcces:
    case CalendrierNonDefini: {
      const quint8 etat = item == CalendrierTousAcces ? Acces : item == CalendrierAucunAcces ? PasAcces : NonDefini;
      for (int c = 1; c <= semaines_; ++c)
        for (int l = 1; l <= 7; ++l) SetEtat(c, l, etat);
      break;
    }
    // Copies the states by value, so later edits do not alter what will be pasted.
    case CalendrierCopier: tamponCalendrier_ = etats_; break;
    case CalendrierColler:
      for (int c = 1; c <= semaines_; ++c)
        for (int l = 1; l <= 7; ++l) SetEtat(c, l, tamponCalendrier_[std::size_t(c)][std::size_t(l)]);
      break;
  }
}
