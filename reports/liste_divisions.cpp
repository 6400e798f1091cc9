/*
 * Fills a form's check list with divisions and turns its checks into an SQL condition and a label.
 * Creer first reads the settings into the visibility flags, then Charger loads the list according
 * to them; ChoisirAffichage goes the same way after a new choice. GetWhere reads those flags too,
 * so list and condition agree only if the list is reloaded when a flag changes. The check list
 * belongs to the caller and must outlive this object.
 */
#include "reports/liste_divisions.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/dataset_check_list.h"
#include "reports/dm.h"

ListeDivisionsTempo::ListeDivisionsTempo(DatasetCheckList& liste) : liste_(liste) {
  if (liste_.Fieldname.isEmpty()) liste_.Fieldname = QStringLiteral("INDIVIDU.DIVISION");
  liste_.FieldLabel = QStringLiteral("Divisions");
}

void ListeDivisionsTempo::Creer() {
  // Version 3 (PARAM_APPLI.ROZA3 = 1) is the workstation's look 1.
  BoutonChoixVisible = GlobalIni() && GlobalIni()->LookVersion == 1;
  // Set before Charger, which reads it through AvecTempo.
  CaseTempoVisible = DM() && DM()->SansDivisionsTempo();
  Charger();
}

void ListeDivisionsTempo::Charger() {
  if (DM()) {
    liste_.LoadDataset(DM()->GetDataSetDivisions(AvecTempo()), true);
  } else {
    liste_.Items().Clear();
  }
  liste_.Items().CheckAll();
}

bool ListeDivisionsTempo::ChoisirAffichage(const QObject* proprietaire) {
  if (!DM() || !DM()->ChoisirAffichageDivisionsTempo(proprietaire)) return false;
  CaseTempoVisible = DM()->SansDivisionsTempo();
  Charger();
  return true;
}

QString ListeDivisionsTempo::ConditionSansTempo(const QString& champ) {
  // The null test is needed because in SQL a null "not in" a list is not true: individuals without
  // a division would vanish.
  return QStringLiteral(" (") + champ + QStringLiteral(" is null or ") + champ +
         QStringLiteral(" not in (select id from DIVISION where designation like 'TEMPO%'))");
}

void ListeDivisionsTempo::GetWhere(bool withAnd, QString& condition) const {
  condition = liste_.GetSQLCondition(false);
  if (CaseTempoVisible && !CaseTempoCochee) {
    if (!condition.isEmpty()) condition += QStringLiteral(" and ");
    condition += ConditionSansTempo(liste_.Fieldname);
  }
  // Added last and only to a non-empty condition; otherwise a bare " and " would break the
  // caller's statement.
  if (withAnd && !condition.isEmpty()) condition = QStringLiteral(" and ") + condition;
}

QString ListeDivisionsTempo::GetWhere(bool withAnd) const {
  QString condition;
  GetWhere(withAnd, condition);
  return condition;
}

void ListeDivisionsTempo::AjouterWhere(QString& where) const { where += GetWhere(!where.isEmpty()); }

QString ListeDivisionsTempo::GetSelectionLabel(const QString& suffix) const { return liste_.GetSelectionLabel(suffix); }

QString ListeDivisionsTempo::GetSelectionLabelLignes(const QString& suffix) const {
  if (EstToutOuRien()) return {};
  return liste_.FieldLabel + QStringLiteral(" : \r---------------------\r") + liste_.GetCheckedCaptionsText(suffix, false);
}

void ListeDivisionsTempo::CheckAll() { liste_.Items().CheckAll(); }

bool ListeDivisionsTempo::EstToutOuRien() const { return liste_.Items().IsAllOrNoneChecked(); }

QStringList ListeDivisionsTempo::GetIDsCoches() const { return liste_.Items().GetCheckedIDs(); }

void ListeDivisionsTempo::SetIDsCoches(const QString& commaText) { liste_.Items().SetCheckedIDs(commaText); }
