#pragma once
// The OGIL registrations of one individual: the registration in force, their
// removal, the tranche they put on his passages and the re-pricing of his
// ticket and reservation passages at the tranche prices; and his OGIL data
// for letters. One module for the run, holding one individual at a time.
//
//   TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
//   m.ChargerIndividu(id, false);
//   int tranche = m.GetTrancheCourante();
//   m.MajPassagesTranche();  m.RecalculerPassagesTrimestre();
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class TZylClientDataSet;

// The OGIL data of one individual (merge values of the letters).
class TOGIlIndiv : public QObject {
public:
  explicit TOGIlIndiv(QObject* owner = nullptr) : QObject(owner) {}
  int Individu = 0;
  int Id = 0;  // the registration; 0 without one
  int Tranche = 0;
  QString TrancheDesignation;
  Money QfValeur;
  QString TypeJustQf;
  int Trimestre = 0;
  int Annee = 0;
  DateTime DateDebutTicket;
  // From QUOTIENT_FAMILIAL_DISPLAY_AIDE.
  Money Montant, MontantTicket, AideForfait, AideTicket;
};

class TdataModOgilIndiv : public QObject {
public:
  explicit TdataModOgilIndiv(QObject* owner = nullptr);
  ~TdataModOgilIndiv() override;

  static TdataModOgilIndiv& Instance();
  static void Liberer();

  // The individual's registrations (with the calculated TRANCHE_DESIGNATION).
  TZylClientDataSet& CDS() const { return *cds_; }

  int Individu = 0;
  bool AnneeSuivante = false;
  bool Collegien = false;
  // MONTANT_TICKET of tranche 0, year and quarter: current ones, read again
  // with each individual loaded (a closing or the tranches' window may have
  // changed them since the module was made).
  Money PrixBase;
  int TrimestreCourant = 0;
  int AnneeCourante = 0;

  // His registrations of the current year (latest quarter first), or his
  // first-quarter registrations of the next one. Reads the current year,
  // quarter, base price and tranches again first.
  void ChargerIndividu(int individu, bool anneeSuivante);
  // The tranche in force: among the registrations of the current quarter,
  // the one whose ticket start date is the latest not after today, else the
  // one with the highest id; without registration, his own tranche. Leaves
  // CDS on the registration chosen.
  int GetTrancheCourante();
  // The flat-rate tranche his registrations give (database procedure).
  int GetTrancheForfaitOGIL(int individu);
  // Removes the dated registrations whose date is after `date` (every dated
  // one for the date 0).
  void SupprimerDatesApres(DateTime date);
  // Removes the registrations of the next quarter.
  void SupprimerTrimestreSuivant();

  // The registrations' tranches onto his passages: dated ones from their
  // date, earliest first; undated ones of the quarter on the passages of his
  // ticket wallet. Closed periods are left alone.
  void MajPassagesTranche();
  void MajPassagesTrancheDepuis(DateTime date);
  void MajPassagesTrancheDepuisDate(int tranche, DateTime date);
  // The tranche in force onto the free passages of his flat-rate wallet.
  void MajPassagesGratuitsForfait();
  // Re-prices his passages (those of his ticket wallet of the quarter, or
  // those from the date on). One transaction.
  void RecalculerPassages(bool trimestreCourantSeul, DateTime date);
  void RecalculerPassagesTrimestre() { RecalculerPassages(true, DateTime()); }

  // His OGIL data for the quarter, and for the next year (the module keeps
  // the object until the next request).
  TOGIlIndiv& GetOGIlIndiv(int individu, int trimestre);
  TOGIlIndiv& GetOGIlIndivAnneeSuivante(int individu);

private:
  void lirePeriode();
  void remplirDepuisVue(TOGIlIndiv& o);
  void remplirDepuisInscription(TOGIlIndiv& o);
  int trancheIndividu();
  void supprimerInscriptions(const QList<int>& ids);
  QString conditionPeriodeOuverte() const;
  QString conditionPorteMonnaieTicket() const;

  std::unique_ptr<TZylClientDataSet> cds_, temp_;
  std::unique_ptr<TOGIlIndiv> ogil_;
};
