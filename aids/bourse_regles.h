#pragma once
// The scholarship rules, without database: what a holder's record and the
// PARAM_BOURSES settings pay in a quarter (the national scholarship by
// share, rate or echelon, the bonuses, merit and boarding amounts, prorated
// over the days), the reminder lines of earlier quarters, what the stored
// lines keep of the user's choices, the totals the distribution takes, the
// exemption's cap and the amounts of the aids. The scholarship module
// (bourse_dm.h) reads the rows and hands them here.
//
//   ReglesBourse::Parametres p;                     // PARAM_BOURSES by column
//   ReglesBourse::Prorata(45, montant);             // days × amount / 90, cent above
//   QList<ReglesBourse::Ligne> l = ReglesBourse::LignesDuTrimestre(b, calcul);
//   ReglesBourse::Totaux t = ReglesBourse::CalculerTotaux(l, b.ReductionBoursesDef);
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <optional>

namespace ReglesBourse {

// The PARAM_BOURSES row by upper-case column; a missing column or a null
// reads 0 / false.
struct Parametres {
  QHash<QString, QVariant> Valeurs;
  Money Montant(const QString& colonne) const;
  // The column holds 1.
  bool Drapeau(const QString& colonne) const;
};

// A BOURSE_ECHELON row's amounts.
struct Echelon {
  Money Montant, Merite, Internat;
};

// A BOURSE_INDIV row (Existe false without one), with the values the
// computation works out (division, regime).
struct ValeursIndiv {
  bool Existe = false;
  int Id = 0;
  int Part = 0, Taux = 0, Echelon = 0;
  int RemisePrincipe = 0;
  bool BourseMerite = false;
  int Jours = 90;
  int JoursInternat = 0;
  bool Redoublant = false;
  int DeductionType = 0;
  Money DeductionMontant;
  bool DeductionMontantVide = true;
  bool PayeExcedant = false;
  int ReductionBoursesDef = 0;
  bool RappelT1 = false;
  bool RappelDone = false;
  Money Quotient1, Quotient2, Quotient3, Quotient4;
  // Worked out, never stored.
  bool IsPrimeInternat = false, IsPrimeQualif = false, IsPrimeEquip = false;
  int Cycle = 0;
  int PrimeEntree = 0;
  Money MontantPart, MontantTaux;
  bool RappelerBourse() const { return !RappelDone && RappelT1; }
};

// One scholarship line: the BOURSES columns, and for a computed line the
// amount and paid flag in use, its designation, the entry kind (code 5)
// and whether its deduction is forced.
struct Ligne {
  int Id = 0;
  int Individu = 0;
  int Bourse = 0;
  bool AutreBourse = false;
  bool Actif = true;
  bool Paye = false;
  Money Montant;
  bool Traiter = false;
  QVariant DateTraitement;
  Money ParamMontant;
  bool ParamPaye = false;
  QString Designation;
  int TypePrimeEntree = 0;
  bool ForcerDeduction = false;
  // The amount a computed line was prorated from (BOURSES.MONTANT_BASE);
  // none on the lines the computation does not make.
  std::optional<Money> Base;
};

// An amount of the quarter: base, prorated, paid flag.
struct MontantPrime {
  Money Base, Prorata;
  bool Paye = false;
};

// days × amount / 90, to the cent above (a whole quarter is 90 days).
Money Prorata(int jours, Money montant);

// A national scholarship: a share by cycle, else a rate (first cycle),
// else an echelon. `montantEchelon` gives an echelon's amount when the
// scale is in use (nullopt otherwise); it is asked only for a record
// without share nor rate. The share's and the rate's amounts go to
// MontantPart / MontantTaux.
MontantPrime MontantNational(const Parametres& p, ValeursIndiv& b,
                             const std::function<std::optional<Money>(int)>& montantEchelon);
// A bonus by its code (qualification, equipment, entry, merit, boarding),
// from the settings alone; qualification and merit are prorated.
MontantPrime Prime(int code, const Parametres& p, const ValeursIndiv& b);

// What the pupil's division gives: the entry and equipment bonuses in the
// first quarter only (and later as reminders), never to a repeater; the
// qualification bonus; none of the entry and qualification bonuses under
// an echelon.
struct Division {
  int PrimeEntree = 0;
  bool PrimeEquip = false;
  bool PrimeQualif = false;
  int Cycle = 0;
};
void AppliquerDivision(ValeursIndiv& b, const Division& d, int trimestre);

// Adds the line of a code for the quarter: the equipment and entry bonuses
// of the second and third quarters go as the first quarter's reminder (at
// their base); with the automatic reminders and a holder whose reminders
// are asked, the other codes add the reminders of the earlier quarters.
void AjouterLigne(QList<Ligne>& lignes, int individu, int code, const MontantPrime& m, int trimestre, bool rappeler,
                  bool rappelAuto);

// What the quarter's computation needs beside the record.
struct Calcul {
  const Parametres* Param = nullptr;
  int Individu = 0;
  int Trimestre = 0;
  // MODULE_OPTIONS.BOURSESRAPPELAUTOT1
  bool RappelAuto = false;
  // The national echelon amount (see MontantNational) and a scale row
  // (all 0 when not found), asked only for a record with an echelon.
  std::function<std::optional<Money>(int)> MontantEchelon;
  std::function<Echelon(int)> LigneEchelon;
};
// The lines the record pays this quarter (the division already applied),
// in the order they are made: entry, qualification, equipment, merit,
// boarding, national.
QList<Ligne> LignesDuTrimestre(ValeursIndiv& b, const Calcul& c);

// A computed line takes from the stored line of its code the user's
// choices (paid, active) and what is processed (its amount and date); a
// line without stored one is new and active.
void ReprendreStockee(Ligne& l, const Ligne* stockee);
// The computed lines' designations and stored choices, then the other
// scholarships chosen by hand, in code order.
void ReprendreLignes(QList<Ligne>& calculees, const QList<Ligne>& stockees, const QHash<int, QString>& designations);
// Writes a line the remise, quotient or reduction step computes.
void EcrireLigneCalculee(Ligne& l, int individu, int code, Money montant, const QString& designation, bool paye,
                         bool forcer, const Ligne* stockee);
// Before the save: a computed line without id of a kind stored since the
// lines were computed (a payment run, another workstation) is that line,
// saved over or, processed, taken as it is stored; never a second line of
// the kind that a later run would pay again. Returns the codes so taken
// processed.
QList<int> RattacherLignesEnregistrees(QList<Ligne>& calculees, const QList<Ligne>& stockees);
// The ids of the stored lines the save deletes: neither processed nor
// among the computed ones.
QList<int> LignesASupprimer(const QList<Ligne>& calculees, const QList<Ligne>& stockees);
// What the save writes of a computed line: nothing over a processed stored
// line, an update of its stored line, else an insertion.
enum class Ecriture { Aucune, Modification, Insertion };
Ecriture EcritureLigne(const Ligne& l, const QList<Ligne>& stockees);
const Ligne* TrouverLigne(const QList<Ligne>& lignes, int code);
Ligne* TrouverLigne(QList<Ligne>& lignes, int code);
// In code order, stable.
void Trier(QList<Ligne>& lignes);
bool EstQuotient(int code);

// Totals of the active lines: paid to the payee, deducted from the wallets
// (and the part whose deduction is forced), processed, all; and the base
// of the remise de principe (neither other scholarships, the remise, the
// equipment bonus, the quotients nor the individual's reduction).
struct Totaux {
  Money Payees, NonPayees, DeductionForcee, Traite, Actif, BaseRemise;
};
Totaux CalculerTotaux(const QList<Ligne>& lignes, int reduction);

// What the family owes (a balance below 0) caps the exemption and every
// deducted line after it, in code order.
void AppliquerExoneration(QList<Ligne>& lignes, Money solde, int exonerationId, int exonerationFullId);

// The sum of the active lines of a code; `decoder`: reminders count as
// their code.
Money MontantBourse(const QList<Ligne>& lignes, int code, bool decoder);
// The sum of the active other scholarships, quotients, reminders (when
// `rappels`) and the individual's reduction line (id, 0 for none), paid or not.
Money MontantAutresBourses(const QList<Ligne>& lignes, bool rappels, int reduction, bool paye);

// "Prime d'entrée en seconde" … for code 5, else the line's designation.
QString DesignationLigne(const Ligne& l);
// The remise percentage: none under an echelon.
Money TauxRemisePrincipe(const ValeursIndiv& b);
// A share, a rate or (the column existing) an echelon.
bool AUneBourseNationale(const ValeursIndiv& b, bool colonneEchelon);

// An aid as read: capped aids (a maximum) count for their maximum, at 0;
// only a plain amount aid (no percentage, meal ticket, maximum nor wallet)
// counts in the amount total.
struct Aide {
  Money Montant;
  Money Plafonnee;
  bool AuMontant = false;
};
Aide RetenirAide(Money montant, Money max, Money pourcent, int ticketRepas, int porteMonnaie);
// A percentage aid on what the base leaves after the aids already counted
// (never below 0), to the cent, halves to the even cent; never more than
// what the base leaves, nothing at a percentage not positive.
Money MontantAidePourcent(Money base, Money dejaCompte, Money pourcent);

}  // namespace ReglesBourse
