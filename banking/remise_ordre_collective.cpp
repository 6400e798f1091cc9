/*
 * Gives the same remittance order to a whole selection of individuals. Executer drives the run:
 * Verifier checks the inputs, the user confirms, Selectionner lists the individuals, dejaTraites
 * finds those who already have the order, and ecrire prices and writes the rest. The rows are
 * prepared in memory and applied together at the end, under one guard that commits last. Resultat
 * is filled only after that commit.
 */
#include "banking/remise_ordre_collective.h"
#include "foundation/common/sql_values.h"
#include "access/acces_exception.h"
#include "access/custom_allow_acces.h"
#include "banking/remise_ordre.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"

namespace {
// The message in Verifier spells out the same 30, so the two must change together.
constexpr int LongueurMotif = 30;

int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(S(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// The parameters belong to the text just set, so they are filled after SetText and before Open.
void ouvrir(TZylClientDataSet& ds, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> v) {
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, valeur] : v) ds.Params().ParamByName(QString::fromLatin1(nom)).SetValue(valeur);
  ds.Open();
}

// The rows the dataset holds written; the first refusal raised with the server's text.
void appliquer(TZylClientDataSet& ds) {
  QString refus;
  // The new handler captures the local refus by reference. The former handler must come back on
  // both ways out, normal and by exception, or a later update would write to a variable that no
  // longer exists.
  const auto avant = ds.OnReconcileError;
  ds.OnReconcileError = [&refus](ClientDataSet&, const UpdateError& e) {
    if (refus.isEmpty()) refus = e.message;
    return ReconcileAction::Abort;
  };
  int erreurs = 0;
  try {
    erreurs = ds.ApplyUpdates(0);
  } catch (...) {
    ds.OnReconcileError = avant;
    throw;
  }
  ds.OnReconcileError = avant;
  if (erreurs > 0) throw Error(refus.isEmpty() ? S("Enregistrement impossible") : refus);
}
}  // namespace

// Trimestre, the quarter to be written, starts equal to trimestre_. The two are kept apart because
// ecrire compares them to recognise an order for the next quarter.
TRemiseOrdreCollective::TRemiseOrdreCollective(TCDMMonnaie& monnaie) : monnaie_(monnaie) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select TRIMESTRECOURANT, ANNEECOURANTE from PARAMETRES_GENERAUX"));
  trimestre_ = entier(ds, "TRIMESTRECOURANT");
  annee_ = entier(ds, "ANNEECOURANTE");
  ds.Close();
  Trimestre = trimestre_;
  Date = DateTime::today();
}

// Passes 0, any regime, because the individuals selected may have different ones.
bool TRemiseOrdreCollective::SaisieMontantAutorisee() { return SaisieMontantRemiseAutorisee(monnaie_, 0); }

// Days are numbered from 1 for Monday to 7 for Sunday, as in DateDuJour; any other number gives an
// empty text.
QString TRemiseOrdreCollective::NomJour(int jour) {
  static const char* const noms[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
  return jour >= 1 && jour <= 7 ? S(noms[jour - 1]) : QString();
}

// Stops at the first check that fails. A reason of 34 characters is cut to 30 in Motif itself and
// still refused, so the user sees the shortened text before starting again; motifCoupe tells the
// caller that Motif has changed.
bool TRemiseOrdreCollective::Verifier(bool* motifCoupe) {
  if (motifCoupe) *motifCoupe = false;
  if (PageIndividus && IndividusChoisis.isEmpty()) {
    AfficheMessage(S("Vous devez sélectionner des individus"));
    return false;
  }
  if (Motif.size() > LongueurMotif) {
    Motif = Motif.left(LongueurMotif);
    if (motifCoupe) *motifCoupe = true;
    AfficheMessage(S("Le motif ne doit faire plus de 30 caractères"));
    return false;
  }
  bool nombre = false;
  const int jours = NbJoursTexte.trimmed().toInt(&nombre);
  // Days above 0 take precedence, so the amount is tested only without them.
  if (!(nombre && jours > 0) && Montant.isZero()) {
    AfficheMessage(S("Montant ou nombre de jours non renseignés"));
    return false;
  }
  // Orders given by their amount reduce what the families owe: never below 0.
  if (!(nombre && jours > 0) && Montant.sign() < 0) {
    AfficheMessage(S("Le montant d'une remise d'ordre doit être positif"));
    return false;
  }
  return true;
}

// The result is appended to an existing where clause, so it is either empty or begins with an
// "and". A condition "INDIVIDU.regime = 4" receives " and " in front, while "and INDIVIDU.regime =
// 4" receives only a space.
QString TRemiseOrdreCollective::ConditionSelection() const {
  if (!PageIndividus) {
    const QString c = Condition.trimmed();
    if (c.isEmpty()) return QString();
    return c.startsWith(S("and "), Qt::CaseInsensitive) ? S(" ") + c : S(" and ") + c;
  }
  return S(" and ") + ConditionIdsEnListes(S("INDIVIDU.id"), IndividusChoisis);
}

// The criteria shown come from the labels, not from Condition or the chosen ids, so the caller
// must keep them in step. The last part follows the precedence used by ecrire: days if above 0,
// else the amount.
QString TRemiseOrdreCollective::TexteConfirmation() const {
  QString t = S("Confirmation pour une remise d'ordre collective sur : \r");
  bool critere = false;
  if (PageIndividus) {
    if (!LibelleIndividus.isEmpty()) {
      t += LibelleIndividus;
      critere = true;
    }
  } else {
    for (const QString& l : Libelles)
      if (!l.isEmpty()) {
        t += l + S("\r");
        critere = true;
      }
  }
  if (!critere) t += S("Tous les individus au forfait ");
  t += S("\r");
  if (Jour > 0) t += S("le jour : ") + NomJour(Jour) + S(",") + S("\r");
  bool nombre = false;
  const int jours = NbJoursTexte.trimmed().toInt(&nombre);
  if (nombre && jours > 0) t += S("et un nombre de jours de ") + QString::number(jours);
  else t += S("et un montant de ") + MontantToStr(Montant) + S(" €");
  return t;
}

// Stays within the Monday-to-Sunday week of the given moment. On a Wednesday (3), day 1 moves back
// two days to Monday and day 5 moves forward two days to Friday.
DateTime TRemiseOrdreCollective::DateDuJour(int jour, DateTime maintenant) {
  return maintenant.addDays(jour - maintenant.isoDayOfWeek());
}

// Reads the flat-rate individuals that meet the condition, sorted by name. With a day from 1 to 7
// it then keeps those who have access on that day to at least one of the services found; any other
// value of Jour means no such filter.
QList<TRemiseOrdreCollective::TIndividuRO> TRemiseOrdreCollective::Selectionner() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // The frames' conditions name the table: the selection does too.
  ds.OpenSQL(S("select INDIVIDU.id id, INDIVIDU.badge badge, INDIVIDU.nom nom, INDIVIDU.prenom prenom, "
               "INDIVIDU.regime regime from INDIVIDU join REGIME r on INDIVIDU.regime = r.id where r.forfait = 1") +
             ConditionSelection() + S(" order by INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.id"));
  QList<TIndividuRO> individus;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TIndividuRO i;
    i.Id = entier(ds, "ID");
    i.Badge = entier(ds, "BADGE");
    i.Nom = ds.FieldByName(S("NOM")).AsString();
    i.Prenom = ds.FieldByName(S("PRENOM")).AsString();
    i.Regime = entier(ds, "REGIME");
    if (i.Id != 0) individus << i;
  }
  ds.Close();
  if (Jour <= 0 || Jour > 7) return individus;

  static const char* const colonnes[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
  const DateTime moment = DateDuJour(Jour, DateTime::now());
  // A column name cannot be a query parameter, so it is taken from the fixed array. The range test
  // above keeps the index between 0 and 6.
  ds.OpenSQL(S("select p.id from prestation p join acces a on a.regroupement=1 and a.valeur=p.id  where "
               "p.service=1 and ") +
             S(colonnes[Jour - 1]) + S("=1 order by p.id"));
  // The ids are copied into a list because ds is handed to AccesOK in the loop below and cannot be
  // walked at the same time.
  QList<int> prestations;
  for (ds.First(); !ds.Eof(); ds.Next()) prestations << ds.Fields(0).AsInteger();
  ds.Close();
  QList<TIndividuRO> gardes;
  for (const TIndividuRO& i : individus) {
    for (int prestation : prestations) {
      // AccesOK refuses by exception: a normal return keeps the individual, and EAccesException
      // moves on to the next service. The break avoids listing someone twice, which would give him
      // two orders. Other exceptions are not caught here and end the selection.
      try {
        TCustomAllowAcces::AccesOK(i.Id, prestation, 0, moment, true, ds);
        gardes << i;
        break;
      } catch (const EAccesException&) {
      }
    }
  }
  return gardes;
}

// An order counts as the same when the year, quarter, day and reason agree; its amount and days
// are not compared. Motif is put in capitals because ecrire stores it that way, and coalesce lets
// rows without a reference be compared too.
QList<int> TRemiseOrdreCollective::dejaTraites(const QList<TIndividuRO>& individus) {
  QList<int> deja;
  if (individus.isEmpty()) return deja;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ouvrir(ds,
         S("select distinct INDIVIDU from FINANCES where TYPE_ENREG = 2 and ANNEE = :ANNEE and TRIMESTRE = :TRIMESTRE"
           " and cast(DATE_ENCAISSEMENT as date) = :JOUR and coalesce(REFERENCE, '') = :REFERENCE"),
         {{"ANNEE", annee_},
          {"TRIMESTRE", Trimestre},
          {"JOUR", QVariant::fromValue(Date.datePart())},
          {"REFERENCE", Motif.toUpper()}});
  QSet<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids.insert(ds.Fields(0).AsInteger());
  ds.Close();
  for (const TIndividuRO& i : individus)
    if (ids.contains(i.Id)) deja << i.Id;
  return deja;
}

// Returns true only when at least one order was written. Resultat is emptied at the start, so a
// run that is refused or fails does not show the lines of an earlier one.
bool TRemiseOrdreCollective::Executer() {
  Resultat.clear();
  if (!Verifier()) return false;
  if (!Confirmer(TexteConfirmation())) return false;
  QList<TIndividuRO> individus = Selectionner();
  if (individus.isEmpty()) {
    AfficheMessage(S("Il n'y a aucun individu à traiter"));
    return false;
  }
  // A second run of the same order would refund twice.
  const QList<int> deja = dejaTraites(individus);
  if (!deja.isEmpty() &&
      DemandeOuiNon(QString::number(deja.size()) + S(" individus ont déjà cette remise d'ordre. Les ignorer ?"), true)) {
    QList<TIndividuRO> restants;
    for (const TIndividuRO& i : individus)
      if (!deja.contains(i.Id)) restants << i;
    // Reached only if the user agrees to leave them out; otherwise they receive a second order.
    // The list may become empty here, in which case ecrire adds no row and the empty Resultat
    // leads to the last message.
    individus = restants;
  }
  try {
    ecrire(individus);
  } catch (const std::exception& e) {
    Resultat.clear();
    AfficheMessage(MessageException(e));
    return false;
  }
  if (Resultat.isEmpty()) {
    AfficheMessage(S("Aucun individu à traiter"));
    return false;
  }
  return true;
}

void TRemiseOrdreCollective::ecrire(const QList<TIndividuRO>& individus) {
  SqlConnection* connexion = GlobalSQLConnection();
  if (!connexion) throw Error(S("la base n'est pas connectée"));
  bool nombre = false;
  const int jours = NbJoursTexte.trimmed().toInt(&nombre);
  const bool parJours = nombre && jours > 0;
  const QString reference = Motif.left(LongueurMotif).toUpper();
  QStringList resultat;
  WriteGuard guard(*connexion);
  TZylClientDataSet lu, finances, lignes;
  for (TZylClientDataSet* ds : {&lu, &finances, &lignes}) BindToGlobalConnection(*ds);
  // These queries serve to give the datasets their columns; the new rows are appended in memory
  // below.
  finances.OpenSQL(S("select * from FINANCES where TYPE_ENREG = 2 and ID = 0"));
  lignes.OpenSQL(S(" select * from VENTILATION where ID = 0 "));
  const int total = int(individus.size());
  int fait = 0;
  if (Progression) Progression(0, total, QString());
  for (const TIndividuRO& i : individus) {
    ++fait;
    int regime = i.Regime;
    // Same rule as for a single order: in the quarter after the current one the announced regime
    // is used, and a null or 0 keeps the present one.
    if (Trimestre == trimestre_ + 1) {
      ouvrir(lu, S("select regime_next_trimestre from INDIVIDU where id = :ID"), {{"ID", i.Id}});
      const int suivant = lu.IsEmpty() || lu.Fields(0).IsNull() ? 0 : lu.Fields(0).AsInteger();
      lu.Close();
      if (suivant != 0) regime = suivant;
    }
    Money montant;
    if (parJours) {
      monnaie_.CalculTarifForfait(i.Id, Trimestre, false, jours, regime);
      montant = monnaie_.CTFMontant;
    } else {
      // The amount is fixed, but MONTANT_THEO and JOURS_THEO are still read from the results of
      // this lookup.
      monnaie_.CalculTarifForfait(i.Id, Trimestre, false, 0, regime);
      montant = Montant;
    }
    // Someone with nothing to reduce gets no row, yet is counted in the progress so that it
    // reaches the total.
    if (montant <= Money()) {
      if (Progression) Progression(fait, total, QString());
      continue;
    }
    TValeursRemiseOrdre v;
    v.Individu = i.Id;
    v.NomPrenom = i.Nom + QLatin1Char(' ') + i.Prenom;
    v.Badge = i.Badge;
    v.Trimestre = Trimestre;
    v.Annee = annee_;
    v.Regime = regime;
    // Tests for a readable number rather than parJours, so a typed 0 is stored as 0 and a blank as
    // null.
    if (nombre) v.NbJours = jours;
    v.Montant = montant;
    v.MontantTheo = monnaie_.CTFTarif;
    v.JoursTheo = JoursTheoRemise(monnaie_.CTFJoursCommun);
    v.PorteMonnaie = monnaie_.GetIDPorteMonnaie(i.Id, 1, annee_, Trimestre, 1);
    // Stops the whole run, not just this individual: the exception leaves before the prepared rows
    // are applied.
    if (v.PorteMonnaie <= 0) throw Error(S("Impossible de créer le porte monnaie"));
    // Both ids are drawn before the rows are filled, since the line needs the id of its FINANCES
    // row.
    const int id = Identifiers::GetNewId(lu, S("FINANCES")).toInt();
    const int idLigne = Identifiers::GetNewId(lu, S("VENTILATION")).toInt();
    finances.Append();
    finances.FieldByName(S("ID")).SetAsInteger(id);
    finances.FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(Date.datePart());
    finances.FieldByName(S("REFERENCE")).SetAsString(reference);
    if (Field* f = finances.FindField(S("SUPPRESSION"))) f->SetAsInteger(0);
    lignes.Append();
    lignes.FieldByName(S("ID")).SetAsInteger(idLigne);
    lignes.FieldByName(S("ENCAISSEMENT")).SetAsInteger(id);
    RemplirRemiseOrdre(finances, lignes, v);
    finances.Post();
    lignes.Post();
    resultat << S("- Remise d'ordre de ") + MontantToStr(montant) + S(" euros, effectuée pour ") + QLatin1Char('"') +
                    v.NomPrenom + QLatin1Char('"') + S(" (Badge : ") + QString::number(i.Badge) + S(")");
    if (Progression) Progression(fait, total, resultat.last());
  }
  // FINANCES is applied first because each line points to its row through ENCAISSEMENT. A refusal
  // in either call raises before the commit.
  appliquer(finances);
  appliquer(lignes);
  guard.commit();
  // Published last, so an exception leaves no line announcing an order that was not committed.
  Resultat = resultat;
}
