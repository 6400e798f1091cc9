#pragma once
// The rules behind the actions of the individual's file other than editing
// (TFGestionIndividu, gestion_individu_actions.cpp): the help page of each
// page, the suspension test, the letter models, the mandate references,
// the portal logins and the fields the file empties, written into the
// individual's row the same way whether the row is being edited or not.
//
//   TActionsFiche actions(ServeurRDM()->Database());
//   AfficheMessage(TexteTestSuspension(actions.TesterSuspension(id, MomentTestSuspension(jour, "12:30"))));
//   TActionsFiche::EcrireIndividu(CDM2()->IndividuCDS, {{"RUM", rum}});
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>

class SqlConnection;
class TZylClientDataSet;

// F1: the help context of a page of the file by its name ("Situation" 40,
// "TabSheetAcces" 43, "Suspensions" 46, "Bourses" 47, "TabSheetFrais" 50,
// "Responsables" 51, "Informations" 52, "Historiques" 53), the file's (38)
// for any other.
int ContexteAidePage(const QString& page);
constexpr int ContexteAideFiche = 38;

// The day of the check plus the typed time when it is filled ("hh:mm", not
// the empty mask "  :  "); a time that is no time is ignored.
DateTime MomentTestSuspension(DateTime jour, const QString& heure);
QString TexteTestSuspension(bool suspendu);

// Messages of the file's actions.
namespace TextesActions {
inline const QString IndividuInexistant = QStringLiteral("Individu inexistant");
}

class TActionsFiche {
public:
  explicit TActionsFiche(SqlConnection* connection);
  ~TActionsFiche();

  // The restaurant suspension test at that moment (hours tested).
  bool TesterSuspension(int individu, DateTime moment);

  // ------------------------------------------------------------ letters
  // PARAM_APPLI.LETTRE_FICHE_INDIVIDU; 0 when null, 0 or the column is missing.
  int ModeleFicheInfo();
  // Stores the model of the information sheet; a failure is ignored.
  void EnregistrerModeleFicheInfo(int modele);
  // LETTRES.ISWORDFILE = 1.
  bool EstLettreWord(int modele);
  // The list the operator chooses a model from (id, designation).
  static QString RequeteLettres() { return QStringLiteral("select id, designation from LETTRES  order by designation"); }
  TZylClientDataSet& Requete() { return *requete_; }

  // ------------------------------------------------------------ OGIL, regime change
  // The individual's rows in OGIL_INDIVIDU.
  int InscriptionsOgil(int individu);
  // A regime change of the current quarter exists for the individual.
  bool ReconstatationTrimestre(int individu);

  // ------------------------------------------------------------ the individual's row
  // Sets fields of the current row: into the edit when the row is being
  // edited (the validation saves them), else edited, posted and applied at
  // once. An applying error cancels the edit and the pending changes and is raised.
  static void EcrireIndividu(TZylClientDataSet& individu, const QList<QPair<QString, QVariant>>& valeurs);
  // MESSAGES or COMMENTAIRES emptied (EcrireIndividu); any error raises
  // "Impossible de supprimer le champ "message"" (for either field).
  static void ViderChamp(TZylClientDataSet& individu, const QString& champ);

  // The card numbers bound to a badge (the hidden query of F10).
  static QString RequeteTableBadge(qint64 badge);
  // The individual's badge and its card number, his temporary badge's too
  // when `badgeTempo` (the hidden query of the debug button), into Requete().
  void OuvrirBadgesIndividu(int individu, bool badgeTempo);

private:
  std::unique_ptr<TZylClientDataSet> requete_;
};
