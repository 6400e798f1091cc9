#pragma once
// What the scholarship reports print, worked out without any window: the
// general list of holders (one row per individual with his computed
// scholarships, the echelon totals and the report's variables), and the
// per-row figures of the remises de principe and of the scholarships still
// to process. Each uses a balances engine of its own, and a computation
// writes nothing (what it makes on the way is rolled back).
//
//   TEtatBoursesGenerale etat;
//   etat.Calculer(selection, conditionEchelonTaux);
//   etat.Trier(0);                       // nom;prenom
//   rapport.Variables = etat.Variables(tri, selections);
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <memory>
#include <utility>

class TBourseDM;
class TCalculSoldes;
class ClientDataSet;

struct TLigneBoursesGenerale {
  QString Badge, Nom, Prenom, Redoublant, Etb, Division, Regime;
  int NJours = 0;
  int TauxRemise = 0;
  QString Parts;  // "E" + echelon, the parts, "T" + rate, or empty
  Money BourseNationale, Remise, Entree, Qualif, Internat, Equipement, Merite;
  Money DeduitForfait, DeduitTicket, DeduitFrais, APayer;
  QString TypePrimeEntree;  // "Sec.", "Prem.", "Term."
  Money AutrePaye, AutreDeduit;
  int Echelon = 0;
  bool EchelonIsSup0 = false;
};

// One echelon's totals (BOURSE_ECHELON ids but 0).
struct TEchelonSomme {
  int Id = 0;
  Money Montant;
  int Nombre = 0;
  Money MeriteMontant;
  int MeriteNombre = 0;
  Money InternatMontant;
  int InternatNombre = 0;
};

class TEtatBoursesGenerale {
public:
  TEtatBoursesGenerale();
  ~TEtatBoursesGenerale();

  // The holders and the individuals with an other scholarship, each once.
  // `selection`: the lists' conditions (they name INDIVIDU, DIVISION …);
  // `echelonTaux`: the echelon and rate lists' condition on BOURSE_INDIV.
  QString Requete(const QString& selection, const QString& echelonTaux);
  void Calculer(const QString& selection, const QString& echelonTaux);
  // 0 nom;prenom, 1 badge;nom;prenom, 2 division;nom;prenom, 3 regime;nom;prenom.
  void Trier(int tri);
  // "NE"+N … "TotalEI"+N per echelon and their grand totals (when some
  // individual has an echelon), "NbreParts", "echelon", "Tri", "Selections".
  QVariantMap Variables(const QString& tri, const QString& selections) const;
  static QString Modele(bool totaux);
  // The rows as the report and the CSV export read them (ResultatCDS), and
  // the echelon totals (CDSEchelonsSomme): in-memory tables.
  void RemplirResultat(ClientDataSet& resultat) const;
  void RemplirEchelons(ClientDataSet& echelons) const;
  // The sorts offered: caption and the fields they order by.
  static QList<std::pair<QString, QString>> Tris();

  QList<TLigneBoursesGenerale> Lignes;
  QList<TEchelonSomme> Echelons;
  int NbreParts = 0;
  bool AvecEchelon = false;
  TCalculSoldes& Calcul() { return *calcul_; }

private:
  std::unique_ptr<TCalculSoldes> calcul_;
};

// "Bourses à traiter": the individuals with an unprocessed other
// scholarship, the holders, and (reduction mode) those with a reduction,
// with their scholarship payee; `selection` names INDIVIDU, DIVISION …
QString RequeteBoursesATraiter(TBourseDM& bourses, const QString& selection, const QString& ordre);
// Its sorts: caption and ORDER BY.
QList<std::pair<QString, QString>> TrisBoursesATraiter();

// "Remises de principe": the individuals whose record has a remise rate.
QString RequeteBoursesRemisePrincipe(const QString& selection, const QString& ordre);
// "Autres bourses attribuées": the active other scholarships not of 0.
QString RequeteBoursesAutres(const QString& selection, const QString& ordre);
// The sorts of both (the second adds "Bourse").
QList<std::pair<QString, QString>> TrisBoursesListes(bool avecBourse);

// "Paiement des bourses" (`especes` false) and "Bordereau de paiement en
// espèces" (cash modes only): the scholarship payments (FINANCES
// TYPE_ENREG 5) within the lists and the period; the tables keep their
// names (the conditions name them).
QString RequeteBoursesPaiement(bool especes, const QString& selection, const QString& ordre);
QList<std::pair<QString, QString>> TrisBoursesPaiement(bool especes);

// The remise de principe of one individual: "Base", "RemisePerCent",
// "RemiseValue" ("Base" empty when neither amount bears it).
QVariantMap VariablesRemisePrincipe(TCalculSoldes& calcul, int individu);
// What is still to pay and what is deducted: "Apayer", "Deduit".
QVariantMap VariablesBoursesATraiter(TCalculSoldes& calcul, int individu);
