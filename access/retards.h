#pragma once
// The late arrivals of one individual, quarter and school year (RETARD), as
// the lateness frame of the individual's file lists and edits them. RETARD
// has no key: a row is found by every one of its original values, so that
// a change which would touch two identical rows is refused.
//
//   TRetards r;                       // reads the switch and the current period
//   if (r.Actif()) { r.Charger(id, 2, 2024); r.CDS.Append(); ...; r.Enregistrer(); }
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <memory>

class TZylClientDataSet;

class TRetards : public QObject {
public:
  explicit TRetards(QObject* owner = nullptr);
  ~TRetards() override;

  // PARAMETERS general/retard of "<GLOBAL>" (made empty when missing) is "1".
  static bool LireActif();
  bool Actif() const { return actif_; }

  TZylClientDataSet& CDS;

  // The period current at creation (PARAMETRES_GENERAUX); 0 when unreadable.
  int TrimestreCourant() const { return trimestreCourant_; }
  int AnneeCourante() const { return anneeCourante_; }
  // The school years offered: 2003/2004 to the year after the current one,
  // each with its first calendar year.
  static QList<QPair<int, QString>> AnneesScolaires(int anneeCourante);

  int Individu() const { return individu_; }
  int Trimestre() const { return trimestre_; }
  int Annee() const { return annee_; }

  // When on: the list of that individual, quarter and year, read again.
  void Charger(int individu, int trimestre, int annee);
  // The quarter and year change, the individual stays.
  void Reload(int trimestre, int annee);
  // A new row, after the last one.
  void Nouveau();
  // Rows typed, changed or deleted and not yet written.
  bool ModificationsEnCours() const;
  // When on and open: a row being entered is posted and the changes written,
  // inside the caller's transaction when one runs; a refused row raises
  // with the database's text and nothing of the list is written.
  void Enregistrer();

private:
  void ouvrir();
  bool actif_ = false;
  std::unique_ptr<TZylClientDataSet> cds_;
  int trimestreCourant_ = 0;
  int anneeCourante_ = 0;
  int individu_ = 0;
  int trimestre_ = 0;
  int annee_ = 0;
};
