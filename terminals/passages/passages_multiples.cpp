/*
 * Records passages for many individuals in one run, and prepares the lists, texts and report used
 * around those runs. One route builds its own list of individuals from a selection condition; the
 * other walks a dataset supplied by the caller, which can be filled with the individuals who lack
 * a meal passage. Both give every individual a new decision object, set its options, call Decider
 * and then, if the outcome permits, ValiderPassage, and sort the resulting message into recorded
 * or refused lines. The decisions and several small lookups share the member DataSet, so the
 * lookups close it before returning.
 */
#include "terminals/passages/passages_multiples.h"
#include "access/allow_acces.h"
#include "access/code_refus.h"
#include "app/data/listes_references.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/event_loops.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/selection/selection_individus.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "terminals/badges/requetes_liees.h"
#include "platform/data/write_guard.h"
#include "platform/report/report.h"
#include "terminals/badge.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <memory>

namespace {
// A missing column and a null value both give an empty string, so the message lines can be built
// from lists with differing columns.
QString texte(DataSet& ds, const char* champ) {
  const Field* f = ds.FindField(S(champ));
  return f && !f->IsNull() ? f->AsString() : QString();
}
// A missing column and a null value both give 0, which callers cannot tell apart from a stored 0.
int entier(DataSet& ds, const char* champ) {
  const Field* f = ds.FindField(S(champ));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

const char* const Tirets = "---------------------------------------";
}  // namespace

// Lends the shared datasets to a decision object; it must run before Decider. With a null calcul,
// SetCalculSoldes is not called and the object keeps whatever it had.
void TPassagesMultiples::preparer(TAllowAcces& a, TCalculSoldes* calcul) const {
  a.DataSet = DataSet;
  a.DataSetAux = DataSetAux;
  a.PassageDataSet = PassageDataSet;
  if (calcul) a.SetCalculSoldes(calcul);
}

// ---------------------------------------------------------------- "Création de passages"

QString TPassagesMultiples::RequeteIndividus(bool pasDejaPasses, const QString& conditionSelection) {
  // The selection's conditions name INDIVIDU and its joined lists by their
  // table names: the individual is not aliased.
  QString sql = S("select individu.id as individu, individu.badge, individu.nom, individu.prenom, individu.regime"
                  " from individu ") +
                SelectionIndividus::GetSQLJoins();
  // The tests on the passage belong in the join, not in the where clause, so individuals without a
  // match keep a row with a null p.id. A refusal that was not forced does not match, so that
  // individual still counts as not yet passed.
  if (pasDejaPasses)
    sql += S(" left join passage p on p.individu = individu.id and p.prestation = :PRESTATION and p.jour = :JOUR"
             " and (p.forced=1 or p.refus=0) ");
  sql += S("  where 1 = 1 ");
  if (!conditionSelection.trimmed().isEmpty()) sql += S(" and ") + conditionSelection;
  // Keeps only the rows for which the join above found nothing; p exists only when that join was
  // added, hence the same test.
  if (pasDejaPasses) sql += S(" and p.id is null ");
  return sql + S(" order by individu.nom, individu.prenom, individu.id");
}

TPassagesMultiples::Lignes TPassagesMultiples::CreerPassages(const QString& conditionSelection, bool pasDejaPasses,
                                                             int prestation, QDate date, QTime heure) const {
  // Rejected before any query is opened, so a bad call records nothing.
  if (prestation <= 0) throw Error(S("Renseigner une prestation"));
  SqlConnection* connexion = DataSet->BoundSQLConnection();
  if (!connexion) throw Error(S("Le jeu de données de la décision n'est lié à aucune connexion"));
  // A balances engine of the run's own, with its own modules.
  TCalculSoldes calcul;
  // The list stays open during the whole loop while DataSet is lent to the decisions, so it needs
  // a dataset of its own.
  TZylClientDataSet individus;
  individus.SetConnection(connexion);
  individus.SetText(RequeteIndividus(pasDejaPasses, conditionSelection));
  // The two parameters appear in the SQL only when pasDejaPasses is true, so they are set under
  // the same condition.
  if (pasDejaPasses) {
    individus.Params().ParamByName(S("PRESTATION")).SetAsInteger(prestation);
    individus.Params().ParamByName(S("JOUR")).SetAsDate(DateTime::fromQDate(date));
  }
  individus.Open();
  // The time becomes an offset from midnight: 12:30 adds 45,000,000 ms to the date. Everyone in
  // the run gets this same moment.
  const DateTime moment = DateTime::fromQDate(date).addMs(QTime(0, 0).msecsTo(heure));

  Lignes l;
  ProgressionScope progression(QString(), S("Veuillez patienter..."), individus.RecordCount());
  int position = 0;
  for (individus.First(); !individus.Eof(); individus.Next()) {
    progression.Position(++position);
    const QString qui = texte(individus, "BADGE") + S(" - ") + texte(individus, "NOM") + S(" ") +
                        texte(individus, "PRENOM");
    // Caught inside the loop, so an error on one individual becomes a line in Refuses and the run
    // goes on with the next.
    try {
      // A new object per individual keeps the options and refusal code of one decision out of the
      // next.
      auto a = std::make_unique<TClientAllowAcces>();
      preparer(*a, &calcul);
      a->Badge->Numero = entier(individus, "BADGE");
      a->Badge->TypeBadge = BadgeClient;
      a->SetIndividu(entier(individus, "INDIVIDU"));
      a->TypePassage = 1;
      a->SetService(1);
      a->SansControleDroits = true;
      a->SansRefusFinance = true;
      a->SansRefusResa = true;
      a->SetDateHeure(moment);
      a->Prestation = prestation;
      // One guard per individual, opened before the decision and committed only once
      // ValiderPassage has returned. A refusal or an exception leaves the scope without commit,
      // and passages committed earlier in the loop are unaffected.
      WriteGuard g(*connexion);
      a->Decider();
      if (a->Autorise || a->RefusEnregistrable) {
        // A refusal the engine lets record is recorded forced, its code kept.
        const bool force = !a->Autorise;
        a->Force = force;
        a->ValiderPassage();
        g.commit();
        l.Enregistres << S("OK : ") + qui +
                             (force ? S(" (forcé : ") + TexteCodeRefus(int(a->CodeRefus)) + S(")") : QString());
      } else {
        l.Refuses << TexteCodeRefus(int(a->CodeRefus)) + S(" : ") + qui;
      }
    } catch (const std::exception& e) {
      l.Refuses << S("ERREUR ") + MessageException(e) + S(" : ") + qui;
    }
  }
  individus.Close();
  return l;
}

// A count line appears only for a non-empty list, so an empty run gives an empty text. The refusal
// count includes the lines produced by exceptions.
QStringList TPassagesMultiples::TexteCreation(const Lignes& l) {
  QStringList t;
  if (!l.Enregistres.isEmpty()) t << S("Nombre de passages enregistrés : ") + QString::number(l.Enregistres.size());
  if (!l.Refuses.isEmpty())
    t << S("Nombre de refus : ") + QString::number(l.Refuses.size()) + S(" (Refus affichés après liste des passages)");
  return t + l.Enregistres + l.Refuses;
}

// ---------------------------------------------------------------- "Ajouter des repas"

QString TPassagesMultiples::RequeteRepasManquants(int repas, const QString& condition, const QString& ordre) {
  // Zero or a negative repas means no particular meal: the REPAS table is then left out and a
  // fixed label fills its column.
  const bool avecRepas = repas > 0;
  QString sql =
      S("SELECT distinct etablissement.code as ETABLISSEMENT, individu.badge as BADGE, individu.nom as NOM,"
        " individu.prenom as PRENOM, division.designation as DIVISION, regime.designation as REGIME,"
        " statut.designation as STATUT, ") +
      (avecRepas ? S("REPAS.designation as REPAS, ") : S("'Non défini' as REPAS, ")) +
      S(" individu.id as individu from R_ACCES_SUSPENSION (1, :JOUR_SEMAINE, :JOUR) ACCES_INDIVIDU ");
  // Two periods overlap when each starts before the other ends. With a meal from 12:00 to 13:00,
  // access from 11:00 to 12:30 qualifies, but access from 11:00 to 12:00 does not, because the
  // comparison is strict.
  if (avecRepas)
    sql += S("inner join REPAS on ACCES_INDIVIDU.debut<REPAS.heure_fin and ACCES_INDIVIDU.fin>REPAS.heure_debut ");
  sql += S("inner join individu on individu.id=ACCES_INDIVIDU.individu "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division "
           "inner join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut "
           "left join passage p on p.individu = individu.id and p.jour = :JOUR_PASSAGE"
           " and (p.refus = 0 or p.forced = 1)  and p.service = 1 ");
  // Without this restriction, an accepted or forced passage in service 1 on that day, whatever its
  // meal, removes the individual from the list.
  if (avecRepas) sql += S(" and p.idrepas = :REPAS ");
  // The joined passage goes by its alias.
  sql += S(" where  p.id is null  and ") + (condition.trimmed().isEmpty() ? S(" 1 = 1 ") : condition);
  if (avecRepas) sql += S(" and REPAS.id = :REPAS_CHOISI ");
  if (!ordre.isEmpty()) sql += S(" ORDER BY ") + ordre;
  return sql;
}

// Reopens the caller's dataset with the new query and leaves it open for browsing. No connection
// is set here, so the dataset must already have one.
void TPassagesMultiples::OuvrirRepasManquants(TZylClientDataSet& liste, QDate date, int repas,
                                              const QString& condition, const QString& ordre) {
  liste.Close();
  liste.SetText(RequeteRepasManquants(repas, condition, ordre));
  ParamList& p = liste.Params();
  // Qt numbers the days from 1 for Monday to 7 for Sunday.
  p.ParamByName(S("JOUR_SEMAINE")).SetAsInteger(date.dayOfWeek());
  p.ParamByName(S("JOUR")).SetAsDate(DateTime::fromQDate(date));
  p.ParamByName(S("JOUR_PASSAGE")).SetAsDate(DateTime::fromQDate(date));
  // Must stay the same test as in RequeteRepasManquants, since these two parameters exist in the
  // text only when a meal is chosen.
  if (repas > 0) {
    p.ParamByName(S("REPAS")).SetAsInteger(repas);
    p.ParamByName(S("REPAS_CHOISI")).SetAsInteger(repas);
  }
  liste.Open();
}

// Requires exactly one match for the meal on that weekday. The count and value are read first and
// DataSet is closed before either error is thrown, so it is not left open.
int TPassagesMultiples::PrestationRepas(int repas, QDate date) const {
  TZylClientDataSet& q = *DataSet;
  q.OpenSQL(TAllowAcces::GetSQLPrestationsRepas(repas, date.dayOfWeek()));
  const int nombre = q.RecordCount();
  const int prestation = nombre > 0 ? q.Fields(0).AsInteger() : 0;
  q.Close();
  if (nombre == 0) throw Error(S("Aucune prestation ne correspond au repas"));
  if (nombre > 1) throw Error(S("Plusieurs prestations correspondent au repas"));
  return prestation;
}

QTime TPassagesMultiples::HeureRepas(int prestation) const {
  TZylClientDataSet& q = *DataSet;
  q.Close();
  q.SetText(S(" select HEURE_DEBUT,HEURE_FIN from HEURE_ACCES h, ACCES a  where  a.regroupement = 1 and"
              " a.valeur = :PRESTATION and h.acces = a.id order by h.ID"));
  q.Params().ParamByName(S("PRESTATION")).SetAsInteger(prestation);
  q.Open();
  if (q.IsEmpty()) {
    q.Close();
    throw Error(S("Pas d'heure de début de prestation"));
  }
  // Only the time of day is kept, so the dates stored with the two bounds do not affect the
  // comparison.
  const DateTime debut = q.Fields(0).IsNull() ? DateTime() : q.Fields(0).AsDateTime().timePart();
  const DateTime fin = q.Fields(1).IsNull() ? DateTime() : q.Fields(1).AsDateTime().timePart();
  q.Close();
  // Without a start strictly before the end there is no middle to compute, and midnight is
  // returned.
  if (!(debut < fin)) return QTime(0, 0);
  // Middle of the first period by h.ID: 11:30 to 13:30 is 41,400,000 to 48,600,000 ms, so half the
  // gap, 3,600,000, is added to the start and gives 12:30.
  return DateTime::fromMs(debut.msOfDay() + (fin.msOfDay() - debut.msOfDay()) / 2).toQTime();
}

// The service and its time are resolved once, before the loop; an error there reaches the caller
// with nothing recorded. The list must supply INDIVIDU, NOM and PRENOM, as the query for missing
// meals does.
TPassagesMultiples::Lignes TPassagesMultiples::AjouterRepas(::DataSet& liste, QDate date, int repas) const {
  SqlConnection* connexion = DataSet->BoundSQLConnection();
  if (!connexion) throw Error(S("Le jeu de données de la décision n'est lié à aucune connexion"));
  const int prestation = PrestationRepas(repas, date);
  const QTime heure = HeureRepas(prestation);
  const DateTime moment = DateTime::fromQDate(date).addMs(QTime(0, 0).msecsTo(heure));
  Lignes l;
  ProgressionScope progression(QString(), S("Veuillez patienter..."), liste.RecordCount());
  int position = 0;
  for (liste.First(); !liste.Eof(); liste.Next()) {
    ++position;
    // Display work is spaced out: over 12 rows the progress moves at rows 4, 8 and 12, and pending
    // events run at row 12.
    if (position % 4 == 0) progression.Position(position);
    if (position % 12 == 0) RunPendingEvents();
    const QString qui = texte(liste, "NOM") + S(" ") + texte(liste, "PRENOM");
    try {
      auto a = std::make_unique<TClientAllowAcces>();
      preparer(*a, CalculSoldes);
      a->SetIndividu(entier(liste, "INDIVIDU"));
      a->TypePassage = 1;
      a->SetService(1);
      a->SetDateHeure(moment);
      a->Prestation = prestation;
      a->Badge->TypeBadge = BadgeClient;
      a->IdRepas = repas;
      a->SansRefusFinance = true;
      a->SansRefusResa = true;
      // Unlike CreerPassages, rights are checked here.
      a->SansControleDroits = false;
      WriteGuard g(*connexion);
      a->Decider();
      // Only an authorised passage is saved; RefusEnregistrable is not consulted, so a refusal is
      // never forced on this route.
      if (a->Autorise) {
        a->ValiderPassage();
        g.commit();
        l.Enregistres << qui + S(" : passage enregistré");
      } else {
        l.Refuses << qui + S(" : ") + TexteCodeRefus(int(a->CodeRefus));
      }
    } catch (const std::exception& e) {
      l.Refuses << qui + S(" : ") + MessageException(e);
    }
  }
  return l;
}

// Refusals come first, and a requested section keeps its heading and count even when its list is
// empty.
QStringList TPassagesMultiples::TexteAjout(const Lignes& l, bool enregistres, bool nonEnregistres) {
  QStringList t;
  if (nonEnregistres) {
    t << S("PASSAGES NON ENREGISTRES : ") + QString::number(l.Refuses.size()) << S(Tirets);
    t += l.Refuses;
    t << QString();
  }
  if (enregistres) {
    t << S("PASSAGES ENREGISTRES : ") + QString::number(l.Enregistres.size()) << S(Tirets);
    t += l.Enregistres;
  }
  return t;
}

QString TPassagesMultiples::TexteSelections(const QStringList& selections, const QString& repas, QDate date) {
  QString t = S("Sélections\r\n");
  // Empty entries are skipped, and a line ending is added only where none is present, so text that
  // already ends in one does not produce a blank line.
  const auto ligne = [&](const QString& s) {
    if (s.isEmpty()) return;
    t += s;
    if (!s.endsWith(QLatin1Char('\n'))) t += S("\r\n");
  };
  for (const QString& s : selections) ligne(s);
  ligne(repas);
  // The French locale is set explicitly so that day and month names do not follow the system
  // language.
  return t + S("Date ") + QLocale(QLocale::French).toString(date, S("dddd d MMMM yyyy"));
}

namespace {
// The query must return the identifier first and the label second. Rows are copied out so the
// dataset can be closed at once.
QList<std::pair<int, QString>> paires(TZylClientDataSet& q, const QString& sql) {
  q.OpenSQL(sql);
  QList<std::pair<int, QString>> l;
  for (q.First(); !q.Eof(); q.Next()) l.append({q.Fields(0).AsInteger(), q.Fields(1).AsString()});
  q.Close();
  return l;
}
}  // namespace

QList<std::pair<int, QString>> TPassagesMultiples::PrestationsRestaurant() const {
  return paires(*DataSet, S("select id, designation from prestation where service = 1 order by id"));
}

QList<std::pair<int, QString>> TPassagesMultiples::Repas() const {
  return paires(*DataSet, RequeteListeReference(QStringLiteral("REPAS"), QString(), QStringLiteral("ID")));
}

// The three datasets are connected before opening and, unlike the pair lists, stay open for the
// caller.
void TPassagesMultiples::OuvrirListes(TZylClientDataSet& etablissements, TZylClientDataSet& regimes,
                                      TZylClientDataSet& statuts) const {
  SqlConnection* connexion = DataSet->BoundSQLConnection();
  for (TZylClientDataSet* ds : {&etablissements, &regimes, &statuts}) ds->SetConnection(connexion);
  etablissements.OpenSQL(RequeteListeReference(QStringLiteral("ETABLISSEMENT")));
  regimes.OpenSQL(RequeteListeReference(QStringLiteral("REGIME")));
  statuts.OpenSQL(RequeteListeReference(QStringLiteral("STATUT")));
}

void TPassagesMultiples::LierEtat(Report& etat, ::DataSet& liste, const QString& tri, const QString& titre,
                                  const QString& selections) {
  etat.setVariable(S("Tri"), tri);
  etat.setVariable(S("Title"), titre);
  etat.setVariable(S("Selections"), selections);
  // The report receives a pointer to the caller's dataset; no copy of the rows is made here.
  etat.bindDataset(S("main"), &liste);
}
