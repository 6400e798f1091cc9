#pragma once
// The cafeteria and common-room passages (services 5 and 9, accepted or
// forced) with the article lines (CFDETAIL) of the current one: those of a
// day, of one individual, or one given passage whatever its service. An
// article line or a whole passage is deleted after a confirmation; the
// changed flag tells the caller to refresh.
//
//   TDetailCafet d(connexion);  d.Passage = id;  d.Charger();
//   d.SupprimerArticle();      // "Opération annulée" when refused
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QDate>
#include <functional>

class SqlConnection;

class TDetailCafet {
public:
  explicit TDetailCafet(SqlConnection* connexion);

  TZylClientDataSet CDSPassage, CDSDetail;
  int Passage = 0;    // one passage; 0: by day or by individual
  int Individu = 0;   // 0: by day
  QString NomIndividu;  // "nom prenom" of the chosen individual
  QDate Jour;
  bool Changed = false;
  // The passage deletion (Tcdm::SupprimerPassage in the program).
  std::function<void(int passage)> SupprimerPassageBase;

  enum class Mode { Passage, Individu, Jour };
  Mode ModeCourant() const;
  // "Date passage" is shown in day mode only.
  bool DateVisible() const { return ModeCourant() == Mode::Jour; }
  bool IndividuVisible() const { return ModeCourant() != Mode::Passage; }
  bool VoirTousVisible() const { return ModeCourant() == Mode::Passage; }
  QString LibelleListe() const;

  // Opens the passages of the mode, sorts removed, and their article lines.
  void Charger();
  // Asks "Confirmez-vous la suppression de cet article ?"; a "non" raises
  // "Opération annulée". The line goes at once; the list is reloaded on the
  // same passage.
  void SupprimerArticle();
  // Asks "Confirmez-vous la suppression de ce passage ?"; on "oui" the
  // passage goes (its article lines with it) and the list is reloaded.
  // False when refused.
  bool SupprimerPassage();
  // Leaves the single-passage mode for the day of the passage shown.
  void VoirTous();
  // The current passage's id, 0 when none.
  int PassageCourant() const;
};
