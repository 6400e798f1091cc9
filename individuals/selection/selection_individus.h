#pragma once
// The rules of the main individual selection frame: check lists of
// establishments, divisions, regimes and statuses, hand-picked individuals
// and a free clause, turned into a condition on INDIVIDU, the criteria text
// of reports, and back from a stored condition into check marks.
//   SelectionIndividus s;
//   s.Charger();                        // every list loaded, all checked
//   ... the user checks ...
//   const QString where = s.GetSQLCondition(false);
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/dataset_check_list.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/sql_condition.h"
#include "reports/liste_divisions.h"
#include <QtCore/QString>
#include <memory>

class SelectionIndividus : public ISQLCondition {
  // The division list of its own, when no division frame lends one.
  std::unique_ptr<DatasetCheckList> divisionsPropres_;
  std::unique_ptr<ListeDivisionsTempo> tempoPropre_;

public:
  // `divisions`: the rules of a division frame that fills its own list;
  // without it the selection keeps a list of its own and loads it itself.
  explicit SelectionIndividus(ListeDivisionsTempo* divisions = nullptr);
  ~SelectionIndividus() override;

  DatasetCheckList Etablissements, Regimes, Statuts;
  // The division page: its list, and the TEMPO rule over it.
  ListeDivisionsTempo& DivisionsTempo;
  DatasetCheckList& Divisions;
  DatasetListBox Individus;
  // The "Autres" page: the one typed text joined to the SQL as typed; only
  // shown when a caller asks for it.
  QString ClauseSQL;
  bool ClauseSQLVisible = false;
  QString ExempleClauseSQL;
  bool StatutsVisibles = true;

  // Bound to the global connection; loads the lists and opens the selection.
  TZylClientDataSet Donnees;

  // The lists from the database, "Aucun" first, everything checked (the
  // divisions by their own rules, unless a division frame loaded them).
  void Charger();
  bool UtiliserEtabSelected() const { return utiliserEtabSelected_; }
  void SetUtiliserEtabSelected(bool utiliser);

  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  // Appends (" and ") the picked individuals, else the checked lists; never
  // the free clause: a run that puts a clause of its own beside the lists
  // reads this.
  void GetConditionListes(QString& condition) const;
  QString GetSelectionLabel(const QString& suffix) const override;
  QString GetSelectionLabelLines(const QString& suffix) const;
  static QString GetSQLJoins();
  bool IsAllSelected() const;
  QString RequeteSelection() const;
  QString RequeteSelectionFiltre(const QString& sqlSupplementaire, const QString& conditionSupplementaire) const;
  DataSet& OuvrirSelection();
  DataSet& OuvrirSelectionFiltre(const QString& sqlSupplementaire, const QString& conditionSupplementaire);
  void MasquerStatuts();
  void AfficherClauseSQL(const QString& exemple);
  // Checks again what a stored condition names (see the .cpp for the forms read).
  void SelectionnerDepuisCondition(const QString& condition);
  void ToutDecocher();

private:
  // The lists' conditions joined by " and " (no picked individuals, no free clause).
  QString conditionListes() const;
  QString conditionEtablissements() const;
  bool utiliserEtabSelected_ = false;
};
