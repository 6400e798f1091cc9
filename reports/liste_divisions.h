#pragma once
// The rules of the division list of report forms: the divisions of the
// establishments this workstation shows, with "Aucun" (no division), and the
// rule on the temporary divisions (designations beginning with "TEMPO").
// When every report hides them (TDM::SansDivisionsTempo), the box "Afficher
// les divisions TEMPO" is shown: unticked, the list leaves them out and the
// condition excludes them, individuals without division kept.
//   ListeDivisionsTempo divisions(liste);   // a check list of a form
//   divisions.Creer();                      // loaded, everything checked
//   divisions.AjouterWhere(where);
#include <QtCore/QString>
#include <QtCore/QStringList>

class DatasetCheckList;
class QObject;

class ListeDivisionsTempo {
public:
  // The list's field becomes "INDIVIDU.DIVISION" unless it has one, its label "Divisions".
  explicit ListeDivisionsTempo(DatasetCheckList& liste);

  DatasetCheckList& Liste() { return liste_; }
  const DatasetCheckList& Liste() const { return liste_; }

  // "Afficher les divisions TEMPO": shown, and ticked.
  bool CaseTempoVisible = false;
  bool CaseTempoCochee = false;
  // "...": the choice for every report, with the version-3 behaviour only.
  bool BoutonChoixVisible = false;

  // The TEMPO divisions are in the list: the box is ticked, or hidden.
  bool AvecTempo() const { return CaseTempoCochee || !CaseTempoVisible; }

  // The box and the button from the report module and the workstation, then Charger.
  void Creer();
  // The list from the report module's divisions (with or without the TEMPO
  // ones), "Aucun" first, everything checked.
  void Charger();
  // "...": the choice for every report; when made, the box follows the new
  // rule and the list reloads. False when cancelled (nothing changes). The
  // owner of the list (its frame) may be closed while the choice shows: the
  // choice is then kept, nothing of the list is touched, and false returned.
  bool ChoisirAffichage(const QObject* proprietaire = nullptr);

  // The list's condition, then the TEMPO exclusion when the box is shown and
  // unticked; " and " in front when asked and not empty.
  void GetWhere(bool withAnd, QString& condition) const;
  QString GetWhere(bool withAnd) const;
  // Appends the condition, after " and " when `where` holds something.
  void AjouterWhere(QString& where) const;
  QString GetSelectionLabel(const QString& suffix) const;
  // The label, " : ", a rule of 21 hyphens between line breaks, the checked
  // captions separated by commas, the suffix; empty when the list restricts nothing.
  QString GetSelectionLabelLignes(const QString& suffix) const;

  void CheckAll();
  // The list restricts nothing (all or no division checked); the TEMPO rule aside.
  bool EstToutOuRien() const;
  QStringList GetIDsCoches() const;
  void SetIDsCoches(const QString& commaText);

  // " (F is null or F not in (select id from DIVISION where designation like 'TEMPO%'))"
  static QString ConditionSansTempo(const QString& champ);

private:
  DatasetCheckList& liste_;
};
