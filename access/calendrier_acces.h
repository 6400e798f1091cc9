#pragma once
// The access calendars: one CALENDRIER_ACCES row per individual and day of
// the calendar year, NOACCES 1 for a day without restaurant access, 0 for a
// day with it, null when nothing was decided.
//
//   TDataModCalendrierAcces dm;               // after the connection and TParameters
//   dm.ChargerIndividu(id);                   // CDS: his rows of the year's range
//   dm.ChangerAnnee(true, true, progression, owner, 0);
//
// The year and its range are read once at creation (the range stays until
// the next start, even after SetAnnee). Every write of several rows is one
// transaction: the caller's when one runs on the connection (the file's
// validation), else its own.
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>

class TZylClientDataSet;
class TCalendrierGrille;

// Raised by CopierVersAnnee for an individual without any day in the first
// week of the year: his calendar has nothing to start the copy from.
class ECalendrierSansDebut : public Error {
public:
  using Error::Error;
};

class TDataModCalendrierAcces : public QObject {
public:
  // (owner, minimum, maximum, stop, position): the caller shows the
  // progress and sets `stop` to end the year change.
  using Progression = std::function<void(QObject* owner, int minimum, int maximum, bool& stop, int position)>;

  explicit TDataModCalendrierAcces(QObject* owner = nullptr);
  ~TDataModCalendrierAcces() override;

  TZylClientDataSet& CDS;        // the calendar loaded
  TZylClientDataSet& CDSSelect;  // work queries, the individual's row
  TZylClientDataSet& CDSCopy;    // rows being written

  // PARAMETERS calendrier/annee of "<GLOBAL>", read once.
  int GetAnnee();
  // 0: the calendar year + 1. The range keeps its values until the next start.
  void SetAnnee(int annee);
  DateTime PremierJour() const { return premierJour_; }
  DateTime DernierJour() const { return dernierJour_; }

  void ChargerIndividu(int individu);
  // "NOM PRENOM" of the individual loaded; empty when it cannot be read.
  QString NomIndividu();
  // A row a day from the first to the last day, NOACCES 1.
  void CreerCalendrier(int individu);
  // The individual's calendar moved onto the same weekdays of the target
  // year; the errors reach the caller, nothing of his being written then.
  void CopierVersAnnee(int individu, int anneeCible);
  void CopierAnneeSuivante(int individu);
  // Replaces every row of `individu` by the rows loaded in CDS.
  void CopierCalendrierVers(int individu);
  void SupprimerAnneeCourante();
  void SupprimerTousCalendriers();
  // Copies every calendar to the new year (`copier`; an individual without
  // a first week is left as he is), deletes the current year's rows
  // (`supprimer`) and sets the year. A calendar that cannot be written stops
  // the change before anything is deleted or the year set, and raises what
  // failed and the calendars copied before it.
  void ChangerAnnee(bool copier, bool supprimer, const Progression& progression, QObject* proprietaire,
                    int nouvelleAnnee);

  // The save of the grid for `individu`: his calendar made when he has
  // none, then each row whose state changed edited, in one transaction.
  void Enregistrer(int individu, const TCalendrierGrille& grille);
  // The calendar of `individu` as stored onto the individuals that the
  // selection names (its joins and its condition starting with " and "),
  // with the questions, the progress and the notices of the copy.
  void CopierVersSelection(int individu, const QString& jointures, const QString& condition);

private:
  void lireAnnee();
  void ouvrir(TZylClientDataSet& ds, const QString& sql);
  void ecrire(TZylClientDataSet& ds, const QString& quoi);

  std::unique_ptr<TZylClientDataSet> cds_, select_, copy_;
  int annee_ = 0;
  DateTime premierJour_;
  DateTime dernierJour_;
  int individu_ = 0;
};

// The module the start-up created (the first one alive); nullptr before it.
TDataModCalendrierAcces* DataModCalendrierAcces();

// The first day of the calendar of year Y: the Monday on or before 20 August.
DateTime PremierJourCalendrier(int annee);
// Its last day: 17 July of Y + 1.
DateTime DernierJourCalendrier(int annee);
