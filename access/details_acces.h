#pragma once
// One access rule as the weekly plans draw and edit it, and the small rules
// of the access lists and the slot dialog that read the central module.
//   TDetailsAcces d;  d.Charger(5);   // ACCES 5 with its kind, days, tariff
//   ListeAccesIndividuSQL(8, 0, 1);   // his own, division, régime and group rules of prestation 1
// Owner and rule ids reach the SQL text as checked integers; times and other
// values through the quoting helper.
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QObject;

// The kinds of rule a plan draws (PlanningKind): 1 régime, 2 division,
// 3 individual, 4 exclusive, 5 group allowed, 6 group forbidden.
namespace PlanningKind {
constexpr int Regime = 1;
constexpr int Division = 2;
constexpr int Individu = 3;
constexpr int Exclusif = 4;
constexpr int GroupeAutorise = 5;
constexpr int GroupeInterdit = 6;
// The kind of an ACCES row; 0 for the opening hours (regroupement 1) and
// any owner kind the plans do not draw.
int FromRow(int regroupement, int typeAcces);
// The row of the kind inside a day's band (0 to 3), and its Windows colour
// ($00BBGGRR).
int Row(int kind);
quint32 Colour(int kind);
// "régime", "division", "individu", "exclusif", "autorisé", "interdit".
QString Label(int kind);
// The slot dialog's item captions: "Accès régime" ... "Accès groupe interdit".
QString Caption(int kind);
// The columns a new rule of the kind is written with.
int TypeAcces(int kind);
int Regroupement(int kind);
}  // namespace PlanningKind

class TDetailsAcces {
public:
  int AccessId = 0;
  int PrestationId = 0;
  // The bar a plan draws for the rule (owned by the plan's frame).
  QObject* Bar = nullptr;
  DateTime Debut;
  DateTime Fin;
  int Kind = 0;
  int ReaderId = 0;
  int TariffId = 0;
  QString TariffText;
  QString Days;

  // Reads ACCES `id` through the central module; without a row nothing
  // changes. A regroupement 1 row keeps the kind it had. The stored tariff
  // is read too, so that a rule opened from a list keeps its price.
  void Charger(int id);
};

// "Forfait 180,00 Prepaiement": the label of FORFAIT_TICKET (0 or an
// unknown value: empty), the price, the payment kind.
QString LibelleTarif(int forfaitTicket, const QString& prix, bool prepaiement);

// ---------------------------------------------------------------- access lists
namespace ListeAcces {
// " and (a.prestation = P)", the service's prestations, or nothing.
QString Restriction(int service, int prestation);
QString SQLIndividu(int individu, int service, int prestation);
QString SQLGroupe(int groupe, int service, int prestation);
// "Autorisé", "Interdit", "Accès individuel", "Accès exclusif", "Accès" or empty.
QString TypeTexte(int regroupement, int typeAcces);
// The caption of the narrowing, read from the database.
QString Legende(int service, int prestation);
// The deletion from an individual's list: refused for a row that is not his
// own; asks; one transaction. False when nothing was deleted.
bool SupprimerAccesIndividu(int id, int regroupement);
// The individual's GROUPE (0 for none, or without the central module).
int GroupeIndividu(int individu);
// The prestations (id, designation) the chooser offers: those of `ids`, or
// all of them when `ids` is empty.
QList<QPair<int, QString>> PrestationsAChoisir(const QList<int>& ids);
}  // namespace ListeAcces

// ---------------------------------------------------------------- the slot dialog's rules
namespace PlageHoraire {
enum class Verdict { Rien, Valide };
// The checks of "Valider", in their order; raises the message of the first
// that fails. Both times blank: nothing to do.
Verdict Verifier(const QString& debut, const QString& fin, const QList<bool>& jours, int kindChoisi);
// "hh:mm" of a dialog field as a time of day on 30/12/1899; false when not a time.
bool LireHeure(const QString& texte, DateTime& heure);
// The tariffs offered for a régime rule: the empty item first.
QList<QPair<QString, QString>> Tarifs(int regime, int prestation);
// One tariff as an item, whatever its régime (a rule keeps a tariff the
// list does not offer); an empty caption when the row is gone.
QPair<QString, QString> Tarif(int id);
// (id, designation) of the prestation's readers, else of its service's.
QList<QPair<int, QString>> Lecteurs(int prestation);
// The id of the first reader of each designation, case aside, in the
// central reader list.
QStringList IdsLecteurs(const QStringList& designations);
// The title "Prestation X du service Y".
QString Titre(int prestation, int service);
}  // namespace PlageHoraire
