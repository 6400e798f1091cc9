#pragma once
// The year grid of an access calendar, without a screen: one column per
// week (Monday in row 1 to Sunday in row 7), column 0 the weekday names,
// row 0 the week numbers, row 8 the month labels. A day's state is 255
// (not defined), 0 (no access) or 1 (access); the frame draws it and the
// data module saves it.
//
//   TCalendrierGrille g(dm.PremierJour(), dm.DernierJour());
//   g.Charger(dm.CDS);  g.Selection = {3, 2};  g.Executer(TCalendrierGrille::SemaineCopierSurMemeParite);
#include "platform/base/date_time.h"
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <array>

class DataSet;

class TCalendrierGrille {
public:
  static constexpr int MaxSemaines = 60;
  static constexpr quint8 NonDefini = 255;
  static constexpr quint8 PasAcces = 0;
  static constexpr quint8 Acces = 1;
  static constexpr int LigneMois = 8;

  // The popup items, editable grid first.
  enum Item {
    Fermer,
    JourTousAcces,
    JourAucunAcces,
    SemaineCopierSurMemeParite,
    SemaineCopierSurToutes,
    SemaineUneSurDeux,
    SemaineCopier,
    SemaineColler,
    CalendrierTousAcces,
    CalendrierAucunAcces,
    CalendrierNonDefini,
    CalendrierCopier,
    CalendrierColler,
  };

  TCalendrierGrille(DateTime premierJour, DateTime dernierJour);

  DateTime Debut() const { return debut_; }
  DateTime Fin() const { return fin_; }
  int Semaines() const { return semaines_; }
  int Colonnes() const { return semaines_ + 1; }
  static constexpr int Lignes() { return 9; }

  // The text of a cell: weekday names, week numbers, "dd/mm", month labels.
  QString Texte(int colonne, int ligne) const;
  int NumeroSemaine(int colonne) const;

  quint8 Etat(int colonne, int ligne) const;
  // Stored only for columns 1 to Semaines() and rows 1 to 7.
  void SetEtat(int colonne, int ligne, quint8 etat);
  // 255 -> 0 -> 1 -> 0.
  void Basculer(int colonne, int ligne);
  void ToutNonDefini();

  static quint8 EtatDepuisNoAcces(const QVariant& noacces);
  static QVariant NoAccesDepuisEtat(quint8 etat);
  // The row of `etat` needs no write.
  static bool Inchange(const QVariant& noacces, quint8 etat);

  // Raises below the first day and above the last.
  QPoint JourVersCellule(DateTime jour) const;
  // The day of a cell (column >= 1, row 1..7).
  DateTime JourDeCellule(int colonne, int ligne) const;

  // Every state 255, then each row (fields JOUR, NOACCES) in its own day's
  // cell; rows past the last week column are left out. The saved states follow.
  void Charger(DataSet& rows);
  void Memoriser() { sauves_ = etats_; }
  bool Modifie() const { return etats_ != sauves_; }

  // (-1, -1) when none; column then row.
  QPoint Selection{-1, -1};
  void EffacerSelection() { Selection = QPoint(-1, -1); }
  bool SelectionJourSemaine() const;
  bool SelectionSemaine() const { return Selection.x() > 0; }
  bool SelectionTitreSemaine() const { return Selection.x() > 0 && Selection.y() == 0; }

  QString Legende(Item item) const;
  bool Visible(Item item) const;
  // Runs the item (questions through the user interaction) and clears the
  // selection whatever happens.
  void Executer(Item item);

  static QString NomJour(int ligne);  // "lundi" .. "dimanche" for rows 1..7

private:
  void exiger(bool condition, const QString& message) const;
  void copierSemaine(int source, int cible);
  QString parite() const;

  DateTime debut_;
  DateTime fin_;
  int semaines_ = 0;
  int premiereSemaine_ = 1;
  int dernierNumeroAnnee_ = 52;
  std::array<std::array<quint8, 8>, MaxSemaines + 2> etats_{};
  std::array<std::array<quint8, 8>, MaxSemaines + 2> sauves_{};
  std::array<quint8, 8> tamponSemaine_{};
  std::array<std::array<quint8, 8>, MaxSemaines + 2> tamponCalendrier_{};
  std::array<QString, MaxSemaines + 2> mois_;
};
