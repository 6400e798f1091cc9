#pragma once
// The scholarship lists (holders of a kind, deductions of earlier quarters,
// prorations, quotient deductions) and the family-quotient reports (the
// OGIL quotient list, aids by family quotient, collège aids, scholarship
// reminders): their statements and per-line figures, without any window.
// INDIVIDU is named unaliased wherever the selection lists name it.
#include "aids/bourse_dm.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Attachment;
class ClientDataSet;
class TCalculSoldes;
class TZylClientDataSet;
class QVariant;

// ---------------------------------------------------------------- scholarship lists
namespace BoursesListe {
// The selection pages' conditions (each without a leading "and").
struct TSelection {
  QString Etablissements, Divisions, Regimes;
  QString ClassesEntree;  // MPI.DESIGNATION_BOURSE on the entry-bonus tab (kind 5)
  QString Annees, Trimestres;  // the previous-quarter tab
};
// " in (code,1100+code,1200+code)".
QString GetConditionTypeBourse(int typeBourse);
QString GetConditionListe(const TSelection& sel, int typeBourse, bool deductionTrimestres);
// "Nom/Prénom", "Badge", "Division", "Régime", then "Type" (kind 5) or "Trimestre" (deductions).
QString Tri(int index);
QString RequeteListe(const TSelection& sel, int typeBourse, const QString& tri);
QString RequeteDeductions(const TSelection& sel, const QString& tri);
// When some individual has RAPPEL_T1: "Rappel T1" / "Rappel T2" when the
// line's designation ends so, or when its code is a reminder's (1101 to
// 1199, 1201 to 1299: the view names those lines after their kind); else empty.
QString RappelTrimestre(const QString& bourse, int typeBourse, bool avecRappels);
}  // namespace BoursesListe

namespace BoursesProratisation {
QString GetConditionProratisation(bool primes, const BoursesListe::TSelection& sel);
QString Requete(bool primes, const BoursesListe::TSelection& sel, const QString& tri);
// The row's "Designation_Bourse": PART " parts", else "Taux " TAUX, for a
// national scholarship (empty with neither); a bonus's designation.
QString DesignationBourse(int typeBourse, int part, int taux, const QString& designation);
}  // namespace BoursesProratisation

namespace BoursesQuotient {
// Holders of status 1 (with a positive quotient, out of reduction mode) within the tab conditions.
QString Requete(bool reduction, const QStringList& conditions, const QString& tri);
// The base text of the deduction: "forfait et ticket", "consommé ticket", "montant forfait".
QString Base(Money partTicket, Money partForfait);
// One holder's deductions, computed by the engine: the quotient's four
// (total positive), or in reduction mode the reduction's amount in Mt[0];
// nothing (Deduit false) when there is none.
struct TMontants {
  bool Deduit = false;
  QString Base;
  Money Mt[4];
  Money Total;
  int IdReduction = 0;
};
TMontants Calculer(TCalculSoldes& moteur, int individu, bool reduction);
// The totals per reduction (id, its text, sum, count).
struct TTotalReduction {
  int Id = 0;
  QString Reduction;
  Money Montant;
  int Nombre = 0;
};
void AjouterReduction(QList<TTotalReduction>& totaux, int id, const QString& designation, Money montant);
}  // namespace BoursesQuotient

// ---------------------------------------------------------------- family quotient
namespace QuotientOgil {
// Kind 1 current lines, kind 0 change lines; in modification mode the
// changes since the parameter :DEPUIS. The tab conditions (none: no
// condition) after the statement's own.
QString Partie(int genre, bool modification, const QStringList& conditions);
QString Requete(bool modification, const QStringList& conditions, const QString& ordre);
// The dataset's statement and its date (modification mode when `depuis` is valid).
void Preparer(ClientDataSet& ds, const QDate& depuis, const QStringList& conditions, const QString& ordre);
struct TLigne {
  int QFID = 0;
  QVariant QF_VALEUR, DATE_MAJ, DATE_DEBUT_TICKET;
  QString Justificatif, Tranche;
};
// A current line: the individual's OGIL row of the year, else his tranche and "ATT_JUS".
TLigne LigneCourante(Attachment& att, int individu, int quotientFamilial, int annee);
// A change line: the change's tranche, value, justification and dates.
TLigne LigneModification(int qfid, const QString& typeJustificatif, const QVariant& qfValeur, const QVariant& dateMaj,
                         const QVariant& debutTicket);
}  // namespace QuotientOgil

namespace AidesQF {
// " where 1 = 1" and the tab conditions (the statement appends its own with " and ").
QString GetRequestWhere(const QStringList& conditions);
QString Requete(const QString& where, const QString& ordre);
// One row per tranche of QUOTIENT_FAMILIAL_DISPLAY, at zero.
QString RequeteTotaux();
struct TTotalTranche {
  int Id = 0;
  QString QF, Display;
  Money Montant, Aide;
  int Nombre = 0;
};
// A line adds to its tranche's row; a tranche without row adds nothing.
void Ajouter(QList<TTotalTranche>& totaux, const QVariant& qf, Money montant, Money aide, int nombre);
}  // namespace AidesQF

namespace AidesCollege {
QString GetRequestWhere(const QStringList& conditions);
QString RequeteSource(const QString& where, const QString& ordre);
inline const QString MessageSecondClic =
    QStringLiteral("Vous devez fermer l'état et le réouvrir pour l'afficher de nouveau ");
// The base tariff: the view's, else tranche 0's of the current year.
Money TarifBase(Attachment& att);
struct TMontants {
  Money MontantMax, MontantReel, Aides;
};
TMontants Calculer(int njours, int roNJours, Money tarifBase, Money montantTranche);
struct TLigne {
  QString Badge, Nom, Prenom, Etablissement, Division, Regime;
  int Individu = 0;
  QString Tranche;
  Money MontantTranche;
  int NJours = 0, RONJours = 0;
  Money ROMt;
  TMontants M;
  bool Reconstate = false;
};
QList<TLigne> Lignes(Attachment& att, const QString& where, const QString& ordre);
}  // namespace AidesCollege

namespace RappelsBourses {
struct TLigne {
  QString Bourse;
  Money Montant;
  int Trimestre = 0;
};
// The active reminder lines (1101–1112, 1201–1212) among computed ones; a
// line without designation takes its code's BOURSES_DEF designation, else
// "Rappel T<n> " and its kind's.
QList<TLigne> LignesRappels(const QList<TBourseDM::TLigne>& lignes, const QHash<int, QString>& designations = {});
struct TTotaux {
  QList<QPair<QString, Money>> ParBourse;
  Money TotalT1, TotalT2;
};
void Ajouter(TTotaux& totaux, const TLigne& ligne);
QString RequeteCandidats(const QString& whereBoursier, const QString& conditions);
}  // namespace RappelsBourses

// ---------------------------------------------------------------- the windows' reads
// What the scholarship and family-quotient report windows read on the global
// connection to fill their pages. A value that cannot be read is its default.
namespace LecturesEtatsBourses {
// PARAMETRES_GENERAUX.ANNEECOURANTE, 0 when unknown.
int AnneeCourante();
// Whether a reminder of the first quarter is entered (BOURSE_INDIV.RAPPEL_T1).
bool RappelsSaisis();
// Whether the scholarships' reduction is used (PARAM_BOURSES.USE_REDUCTION).
bool ReductionUtilisee();
// The designation of a kind of scholarship (BOURSES_DEF), null when unknown.
QVariant DesignationBourse(int typeBourse);
// The lists the pages offer, each opened in `ds` (ID, DESIGNATION).
void OuvrirAnneesPorteMonnaie(TZylClientDataSet& ds);
void OuvrirTrimestres(TZylClientDataSet& ds);  // the first three quarters
void OuvrirReductions(TZylClientDataSet& ds);  // "designation reduction%", by reduction
void OuvrirRegimesOgil(TZylClientDataSet& ds);
void OuvrirJustificatifsQuotient(TZylClientDataSet& ds);
}  // namespace LecturesEtatsBourses
