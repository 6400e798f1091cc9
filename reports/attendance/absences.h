#pragma once
// The absence and theoretical attendance reports' rules, without any window:
// "Absences" (meal absences from the database, and the computing form),
// "Absences longues" (the computing form and the older one over the
// database's runs), "Bilan théorique" and "Liste théorique". Statements come
// with their values to bind (days, periods); ids of the database are
// numbers written into the text.
//
//   Absences::Requete r = Absences::RequeteAbsenceRepas(choix);
//   r.Appliquer(Data);
#include "reports/attendance/etats_passages.h"
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Absences {

using EtatsPassages::Requete;
using EtatsPassages::Tri;

// ------------------------------------------------------------------ shared
// Monday 1 to Sunday 7.
int JourSemaineIso(const QDate& jour);
// The ACCES column of a weekday: "lundi" ... "dimanche".
QString ColonneJour(int jourSemaine);
// "Tous" (-1 or 0) stands for the meals 1 to 4; another id for itself.
QList<int> RepasDuChoix(int repas);
// The lock row of the computing forms and of the database's forms.
inline const QString kVerrouAbsences = QStringLiteral("ABSENCES");
inline const QString kVerrouHAcces = QStringLiteral("H_ACCES");
inline const QString kDonneesVerrouillees = QStringLiteral("Données verrouillées");
inline const QString kTraitementAnnule = QStringLiteral("Traitement annulé");
inline const QString kInsertion = QStringLiteral("Insertion des enregistrements en cours ...");
inline const QString kLibelleMinimum =
    QStringLiteral("Afficher quand nombres d'absences supèrieur ou égal à : ");
inline const QString kLibelleMinimumLongues =
    QStringLiteral("Nombre d'absences consécutives supérieur ou égal à ");
inline const QString kPronote = QStringLiteral("Que les individus référencés dans Pronote");
// "Aucune prestation n'est ouverte aux dates " and, without a chosen
// prestation, ' et "repas"', then " sélectionnés".
QString MessageAucunePrestation(bool prestationChoisie);
// "n décision(s) n'ont pas pu être prise(s) : " and the first error.
QString MessageDecisionsEnEchec(int nombre, const QString& premiere);

// ------------------------------------------------------------------ captions
// "Absences" + " au restaurant" (1) or " au service accès " (3).
QString CaptionAbsences(int service);
// The database's meal absences: "Absences" + " au restaurant" (1) or " à la cafétéria" (5).
QString CaptionAbsencesRepas(int service);
// "Absences longues au restaurant".
QString CaptionAbsencesLongues();
// `base` + " au restaurant" (1), " à la cafétéria" (5) or " au foyer" (9).
QString CaptionTheorique(const QString& base, int service);

// ------------------------------------------------------------------ sorts
// The computing "Absences": index fields of the report rows.
const QList<Tri>& TrisAbsences();
// The computing "Absences longues": index fields.
const QList<Tri>& TrisAbsencesLongues();
// The older "Absences longues": column positions.
const QList<Tri>& TrisAbsencesLonguesAnciennes();
// The database's meal absences: column positions.
const QList<Tri>& TrisAbsencesRepas();
// "Liste théorique": column positions.
const QList<Tri>& TrisListeTheorique();
// "Repas" and "Date" of the meal absences need the detail: without it, the
// sort falls back to "Nom/prénom" (index 0).
int TriAbsencesSansDetail(int tri);

// ------------------------------------------------------------------ the computation's statements
// The prestations to compute for a day and meal: the chosen one when its
// opening rule is open on that weekday, else every prestation of the
// service with a slot in the meal's hours open that weekday; each once.
QString RequeteCandidates(int service, int repas, int jourSemaine, int prestationChoisie);
// With a chosen prestation: the meal whose hours hold the start of its first
// opening slot, 0 when none.
QString RequeteRepasPrestation(int prestation);

// The selection of the computing forms.
struct Selection {
  QStringList conditionsListes;  // establishments, divisions, regimes, statuses (each may be empty)
  int individu = 0;              // one individual: the lists and Pronote are ignored
  bool pronote = false;          // only individuals known to Pronote
};
// " where p.id is null " followed by the conditions ("Absences").
QString WhereAbsents(const Selection& s);
// The conditions after " where " when any ("Absences longues").
QString WhereIndividus(const Selection& s);
// The individuals without a valid passage of the prestation that day (:JOUR bound).
Requete RequeteAbsents(const QDate& jour, int service, int prestation, const QString& where);
// The individuals of the selection (once per preview of "Absences longues").
QString RequeteIndividus(const QString& where);
// The individuals with a valid passage of the prestation that day.
Requete RequeteValides(const QDate& jour, int service, int prestation);
// The cached decisions of a day and prestation.
Requete RequeteDecisions(const QDate& jour, int prestation);
// Inserts one decision (:INDIVIDU, :JOUR, :PRESTATION, :ETAT).
QString InsertionDecision();
// The purge when "Absences" opens: the rows never sent to Pronote.
QString PurgeDecisions();

// ------------------------------------------------------------------ the database's forms
struct Periode {
  QDate debut, fin;
};
// The meal absences of R_ABSENCE_REPAS; `repas` -1 for "Tous".
Requete RequeteAbsenceRepas(int service, const Periode& periode, const QStringList& conditionsListes, int repas,
                            int tri);
// The runs of R_ABSENCE_LONGUE, with the meal's name last (the template the
// computed runs share prints it).
Requete RequeteAbsenceLongue(int service, const Periode& periode, int repas, const QStringList& conditionsListes,
                             int tri);

// ------------------------------------------------------------------ theoretical attendance
enum class ChoixJour { Jour, Date, Periode };
struct ChoixTheorique {
  int service = 1;
  ChoixJour choix = ChoixJour::Jour;
  int jourSemaine = 1;  // the weekday combo (1 Monday .. 7 Sunday)
  QDate date;           // "Date"
  Periode periode;      // "Période" (summary only)
  int repas = 0;        // 0: no meal ("repas non défini" / "repas non filtré")
  QStringList conditions;  // summary: establishment, meal-free lists; list: each list's condition
  int tri = 0;
};
// The summary; an empty statement when the period holds no weekday.
Requete RequeteBilanTheorique(const ChoixTheorique& c);
Requete RequeteListeTheorique(const ChoixTheorique& c);
// "dddd d mmmm yyyy" in French ("jeudi 6 mars 2025").
QString DateLongue(const QDate& jour);
// "lundi" ... "dimanche".
QString NomJourSemaine(int jourSemaine);

// ------------------------------------------------------------------ the runs of "Absences longues"
struct Identite {
  int badge = 0;
  QString nom, prenom, etablissement, division, regime, statut;
};
struct Course {
  int individu = 0;
  int repas = 0;
  QString repasNom;
  int nombre = 0;
  QDate debut, fin;
  bool terminee = false;
  bool identiteCopiee = false;
  Identite identite;
};
// The run rule: at most one open run per individual and meal; a reset run
// (nombre 0) is reused with a new first day.
class Courses {
public:
  explicit Courses(int minimum) : minimum_(minimum) {}
  void AjouterAbsence(int individu, int repas, const QString& repasNom, const QDate& jour, const Identite& identite);
  void TerminerAbsence(int individu, int repas);
  // Every row, in insertion order (reset rows with nombre 0 included).
  const QList<Course>& Lignes() const { return lignes_; }
  // The rows the report prints: nombre >= minimum, open and closed alike.
  QList<Course> Retenues() const;

private:
  int minimum_;
  QList<Course> lignes_;
  QHash<QPair<int, int>, int> ouvertes_;
};

}  // namespace Absences
