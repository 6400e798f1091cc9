/*
 * Turns a choice of individuals, made through four check lists or by picking people, into SQL
 * conditions, complete queries and criteria text, and turns a stored condition back into check
 * marks. Charger fills the lists and has to run before the marks mean anything. Picked individuals
 * replace the lists in both conditions and labels. Otherwise conditionListes gathers the
 * restrictions, GetSQLCondition adds the free clause and GetConditionListes leaves it out. Loading
 * the lists and opening a selection share one dataset, Donnees, so loading again closes a
 * selection that is still open.
 */
#include "individuals/selection/selection_individus.h"
#include "app/data/listes_references.h"
#include "app/session/etab_selected.h"
#include "foundation/data/global_connection.h"
#include "platform/data/dataset.h"
#include <QtCore/QRegularExpression>

namespace {
// Skips an empty condition and writes " and " only after existing text, so callers can chain lists
// that restrict nothing without leaving a dangling "and".
void joindre(QString& where, const QString& condition) {
  if (condition.isEmpty()) return;
  if (!where.isEmpty()) where += QStringLiteral(" and ");
  where += condition;
}

// The identifiers of a parenthesis, or nothing when it holds anything but
// a comma list of integers (a sub-select, say).
std::optional<QStringList> listeEntiers(const QString& texte) {
  QStringList ids;
  for (const QString& morceau : texte.split(QLatin1Char(','))) {
    bool ok = false;
    const int id = morceau.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    // The number is written out again without spaces or leading zeros, so " 03" becomes "3" and
    // can match an item's ID, which is compared as text.
    ids << QString::number(id);
  }
  return ids;
}
}  // namespace

// Members are built in the order the header declares them: the own list, then the rule object over
// it, then the two references. DivisionsTempo must be bound before Divisions, which calls Liste()
// on it. With a lent `divisions` both pointers stay null, and the lent object must outlive this
// one.
SelectionIndividus::SelectionIndividus(ListeDivisionsTempo* divisions)
    : divisionsPropres_(divisions ? nullptr : std::make_unique<DatasetCheckList>()),
      tempoPropre_(divisions ? nullptr : std::make_unique<ListeDivisionsTempo>(*divisionsPropres_)),
      DivisionsTempo(divisions ? *divisions : *tempoPropre_),
      Divisions(DivisionsTempo.Liste()) {
  // Each Fieldname serves twice: it is written into the condition, and SelectionnerDepuisCondition
  // searches for it, in upper case, when reading one back.
  Etablissements.Fieldname = QStringLiteral("INDIVIDU.ETABLISSEMENT");
  Etablissements.FieldLabel = QStringLiteral("Etablissements");
  Regimes.Fieldname = QStringLiteral("INDIVIDU.regime");
  Regimes.FieldLabel = QStringLiteral("Régimes");
  Statuts.Fieldname = QStringLiteral("INDIVIDU.statut");
  Statuts.FieldLabel = QStringLiteral("Statut");
  Individus.Fieldname = QStringLiteral("INDIVIDU.id");
  BindToGlobalConnection(Donnees);
}

SelectionIndividus::~SelectionIndividus() = default;

void SelectionIndividus::Charger() {
  // Donnees is closed after each list so that the next query can reuse it.
  auto charger = [this](DatasetCheckList& liste, const QString& sql) {
    Donnees.OpenSQL(sql);
    liste.LoadOpenDataset(Donnees, true);
    liste.Items().CheckAll();
    Donnees.Close();
  };
  // Loads the establishments too, under the flag already set, so the flag may be chosen before or
  // after Charger.
  SetUtiliserEtabSelected(utiliserEtabSelected_);
  // A lent division list is left alone, since its own frame fills it.
  if (tempoPropre_) DivisionsTempo.Creer();
  charger(Regimes, RequeteListeReference(QStringLiteral("REGIME")));
  charger(Statuts, RequeteListeReference(QStringLiteral("STATUT")));
}

// Reloads the establishments at once and checks them all, so marks made earlier in that list are
// lost.
void SelectionIndividus::SetUtiliserEtabSelected(bool utiliser) {
  utiliserEtabSelected_ = utiliser;
  const QString filtre =
      utiliser && EtabSelected && EtabSelected->FiltreActif() ? EtabSelected->GetFiltreEtab(QStringLiteral("id")) : QString();
  Donnees.OpenSQL(RequeteListeReference(QStringLiteral("ETABLISSEMENT"), filtre));
  Etablissements.LoadOpenDataset(Donnees, true);
  Etablissements.Items().CheckAll();
  Donnees.Close();
}

QString SelectionIndividus::conditionEtablissements() const {
  QString where;
  // With the flag on but no session object, the list's own condition is used.
  if (utiliserEtabSelected_ && EtabSelected) EtabSelected->AjouterFiltreCheckListBox(where, Etablissements);
  else where = Etablissements.GetSQLCondition(false);
  return where;
}

// The establishments start the text because AjouterWhere appends the division and TEMPO rules to
// what is already there; the regimes and statuses follow.
QString SelectionIndividus::conditionListes() const {
  QString where = conditionEtablissements();
  DivisionsTempo.AjouterWhere(where);
  joindre(where, Regimes.GetSQLCondition(false));
  joindre(where, Statuts.GetSQLCondition(false));
  return where;
}

QString SelectionIndividus::GetSQLCondition(bool withAnd) const {
  // Picked individuals are the whole choice.
  QString where = Individus.GetSQLCondition(false);
  if (where.isEmpty()) {
    where = conditionListes();
    joindre(where, ClauseSQL);
  }
  // The prefix appears only before a real condition, so the result can follow "where 1=1" even
  // when it is empty.
  return withAnd && !where.isEmpty() ? QStringLiteral(" and ") + where : where;
}

void SelectionIndividus::AppendSQLCondition(QString& where) const { GetConditionListes(where); }

// A list condition begins with a space, so "a=1" with individual 42 picked gives "a=1 and
// INDIVIDU.id in (42)", with two spaces.
void SelectionIndividus::GetConditionListes(QString& condition) const {
  const QString individus = Individus.GetSQLCondition(false);
  joindre(condition, individus.isEmpty() ? conditionListes() : individus);
}

QString SelectionIndividus::GetSelectionLabel(const QString& suffix) const {
  QString texte = Individus.GetSelectionLabel(suffix);
  if (texte.isEmpty()) {
    texte = Etablissements.GetSelectionLabel(suffix) + DivisionsTempo.GetSelectionLabel(suffix) +
            Regimes.GetSelectionLabel(suffix) + Statuts.GetSelectionLabel(suffix);
  }
  // The heading is added only when some list has a label, so an unrestricted choice gives no text
  // at all.
  return texte.isEmpty() ? texte : QStringLiteral("Individus sélectionnés : \r") + texte;
}

QString SelectionIndividus::GetSelectionLabelLines(const QString& suffix) const {
  const QString individus = Individus.GetSelectionLabel(suffix);
  if (!individus.isEmpty()) return individus;
  return Etablissements.GetSelectionLabelLines(suffix) + DivisionsTempo.GetSelectionLabelLignes(suffix) +
         Regimes.GetSelectionLabelLines(suffix) + Statuts.GetSelectionLabelLines(suffix);
}

// Left joins keep individuals who have no division, establishment, regime or status. The text
// begins and ends with a space because callers concatenate it directly.
QString SelectionIndividus::GetSQLJoins() {
  return QStringLiteral(" left join division       on division.id=individu.division "
                        " left join ETABLISSEMENT  on ETABLISSEMENT.id=individu.etablissement "
                        " left join regime         on regime.id=individu.regime "
                        " left join statut         on statut.id=individu.statut ");
}

// Can be true while GetSQLCondition is not empty: with every list checked, the TEMPO exclusion
// alone still writes a condition.
bool SelectionIndividus::IsAllSelected() const {
  if (Individus.Items().Count() > 0) return false;
  // The TEMPO exclusion is no choice of the user's.
  return conditionEtablissements().isEmpty() && DivisionsTempo.EstToutOuRien() &&
         Regimes.GetSQLCondition(false).isEmpty() && Statuts.GetSQLCondition(false).isEmpty();
}

QString SelectionIndividus::RequeteSelection() const {
  const QString condition = GetSQLCondition(false);
  return QStringLiteral("select individu.ID, nom,prenom,badge from INDIVIDU ") + GetSQLJoins() +
         (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
}

// `sqlSupplementaire` goes between the joins and the "where", so it can add joins.
// `conditionSupplementaire` is passed without a leading "and", which is written here.
QString SelectionIndividus::RequeteSelectionFiltre(const QString& sqlSupplementaire,
                                                   const QString& conditionSupplementaire) const {
  return QStringLiteral("select individu.ID, nom,prenom,badge from INDIVIDU ") + GetSQLJoins() + sqlSupplementaire +
         QStringLiteral(" where 1=1 ") + GetSQLCondition(true) +
         (conditionSupplementaire.isEmpty() ? QString() : QStringLiteral(" and ") + conditionSupplementaire);
}

// Returns Donnees itself, so the next opening or list reload replaces the rows the caller is
// reading.
DataSet& SelectionIndividus::OuvrirSelection() {
  Donnees.OpenSQL(RequeteSelection());
  return Donnees;
}

DataSet& SelectionIndividus::OuvrirSelectionFiltre(const QString& sqlSupplementaire,
                                                   const QString& conditionSupplementaire) {
  Donnees.OpenSQL(RequeteSelectionFiltre(sqlSupplementaire, conditionSupplementaire));
  return Donnees;
}

// Hiding the page does not lift its restriction: status 1 stays the only one checked, giving
// "INDIVIDU.statut in (1)".
void SelectionIndividus::MasquerStatuts() {
  Statuts.Items().UnCheckAll();
  Statuts.Items().CheckID(1);
  StatutsVisibles = false;
}

void SelectionIndividus::AfficherClauseSQL(const QString& exemple) {
  ClauseSQLVisible = true;
  ExempleClauseSQL = exemple;
}

// For each list, the first mention of its field: "F in (ids)" checks those
// ids only; "F not in (ids)" checks all but those (a list written over its
// unchecked items). "Aucun" is the identifier -1 either way. A parenthesis
// that holds no integer list, such as the TEMPO sub-select, says nothing
// about the list, which is left as it is; so is a list whose field is absent.
void SelectionIndividus::SelectionnerDepuisCondition(const QString& condition) {
  // The search ignores case because the field names mix it, as in "INDIVIDU.regime".
  const QString texte = condition.toUpper();
  for (DatasetCheckList* liste : {&Etablissements, &Divisions, &Regimes, &Statuts}) {
    const int champ = texte.indexOf(liste->Fieldname.toUpper());
    if (champ < 0) continue;
    const int debut = texte.indexOf(QLatin1Char('('), champ);
    if (debut < 0) continue;
    const int fin = texte.indexOf(QLatin1Char(')'), debut);
    if (fin < 0) continue;
    const std::optional<QStringList> ids = listeEntiers(texte.mid(debut + 1, fin - debut - 1));
    if (!ids || ids->isEmpty()) continue;
    // For "INDIVIDU.REGIME NOT IN (3,101)" the text between field and parenthesis is " NOT IN ",
    // which simplified() trims before the comparison.
    const QString entre = texte.mid(champ + liste->Fieldname.size(), debut - champ - liste->Fieldname.size());
    const bool inverse = entre.simplified() == QLatin1String("NOT IN");
    CheckListItems& items = liste->Items();
    // With "not in (3)", item 3 is contained and inverse is true, so it is unchecked; item 4 is
    // not contained, so it is checked. With "in (3)" the two results swap.
    for (int i = 0; i < items.Count(); ++i) items.SetChecked(i, ids->contains(items.ID(i)) != inverse);
  }
}

// The lists keep their items and lose only their marks, while the picked individuals are removed,
// since being in that list is what picks them.
void SelectionIndividus::ToutDecocher() {
  for (DatasetCheckList* liste : {&Etablissements, &Divisions, &Regimes, &Statuts}) liste->Items().UnCheckAll();
  Individus.Items().Clear();
}
