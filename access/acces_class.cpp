/*
 * Loads the rows an access decision relies on and works out prices from them. Tariffs and readers
 * arrive by a dataset or by a prepared statement; both routes wrap the current row in a LigneLue
 * and pass it to the class's lireLigne, so they fill the fields alike. A missing tariff or reader
 * raises before lireLigne runs, which leaves the object as it was. The group switch is read on
 * first use and shared until the program state is reset.
 */
#include "access/acces_class.h"
#include "access/acces_exception.h"
#include "access/ligne_lue.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/data/params.h"
#include "platform/db/statement.h"
#include <memory>

namespace {
// Absent column, null and any number but 1 all read as off, so a FindField result can be passed
// unchecked.
bool vaut1(const Field* f) { return f && !f->IsNull() && f->AsInteger() == 1; }

// The price column of a quarter; the cafeteria sells at one price all year.
QString colonnePrix(int service, int trimestre) {
  // Service 5 ignores the quarter altogether: quarter 0 still gives TARIF1 there, but raises for
  // service 1.
  const int n = service == 5 ? 1 : trimestre;
  // The number becomes part of a column name, which SQL cannot take as a bound value, so only 1 to
  // 3 may reach the text.
  if (n < 1 || n > 3) throw Error(S("Trimestre %1 inconnu : pas de tarif à lire").arg(trimestre));
  return S("TARIF") + QString::number(n);
}

// The texts of a quarter's price: three constant texts, each prepared once.
QString selectTarif(int service, int trimestre) {
  // REGIME must stay ahead of PRESTATION: the prepared form binds them by position. The sort makes
  // the first row the lowest ID.
  return S("select ID, ") + colonnePrix(service, trimestre) +
         S(" as TARIF, PRESTATION, REGIME, PREPAIEMENT, FORFAIT_TICKET, NB_JOUR_SEM, DEBIT_RESA, DAYS_RESA_BLOQUANT"
           " from TARIF where REGIME = :REGIME and PRESTATION = :PRESTATION order by ID");
}

QString selectTarifParId(int service, int trimestre) {
  // The price gets a name of its own beside t.*, which also brings USE_QUOTIENT_FAMILIAL when the
  // database has that column.
  return S("select t.*, t.") + colonnePrix(service, trimestre) + S(" as TARIF_TRIMESTRE from TARIF t where t.ID = :ID");
}
}  // namespace

// ---------------------------------------------------------------- TTarif

TTarif::TTarif() { JoursBloquants.fill(true); }

void TTarif::Charger(int trimestre, int regime, int service, TZylClientDataSet& q, int prestation) {
  // The caller's dataset may still hold an earlier result, so it is closed before its text and
  // parameters change. It stays open on the tariff row afterwards.
  q.Close();
  q.SetText(selectTarif(service, trimestre));
  q.Params().ParamByName(S("REGIME")).SetAsInteger(regime);
  q.Params().ParamByName(S("PRESTATION")).SetAsInteger(prestation);
  q.Open();
  if (q.IsEmpty()) throw Error(S("Pas de tarif"));
  lireLigne(LigneLue(q));
}

void TTarif::ChargerParId(int id, TZylClientDataSet& q, int service, int trimestre) {
  q.Close();
  q.SetText(selectTarifParId(service, trimestre));
  q.Params().ParamByName(S("ID")).SetAsInteger(id);
  q.Open();
  if (q.IsEmpty()) throw Error(S("Pas de tarif"));
  lireLigne(LigneLue(q));
}

void TTarif::Charger(int trimestre, int regime, int service, Transaction& tr, int prestation) {
  Statement st(tr, selectTarif(service, trimestre));
  // Positions count from 0 in the order the parameters appear in selectTarif.
  st.setParam(0, regime);
  st.setParam(1, prestation);
  st.open();
  if (!st.next()) throw Error(S("Pas de tarif"));
  lireLigne(LigneLue(st));
  st.close();
}

void TTarif::ChargerParId(int id, Transaction& tr, int service, int trimestre) {
  Statement st(tr, selectTarifParId(service, trimestre));
  st.setParam(0, id);
  st.open();
  if (!st.next()) throw Error(S("Pas de tarif"));
  lireLigne(LigneLue(st));
  st.close();
}

void TTarif::lireLigne(const LigneLue& l) {
  ID = l.Entier("ID");
  PRESTATION = l.Entier("PRESTATION");
  REGIME = l.Entier("REGIME");
  FORFAIT_TICKET = l.Vaut1("FORFAIT_TICKET");
  PREPAIEMENT = l.Vaut1("PREPAIEMENT");
  DEBIT_RESA = l.Vaut1("DEBIT_RESA");
  NB_JOUR_SEM = l.Entier("NB_JOUR_SEM");
  // TARIF_TRIMESTRE is looked for first because only the texts that select whole rows carry it;
  // selectTarif already names the quarter's price TARIF.
  Tarif = l.Montant(l.Existe("TARIF_TRIMESTRE") ? "TARIF_TRIMESTRE" : "TARIF");
  JoursBloquants = StrToJoursSemaine(l.Texte("DAYS_RESA_BLOQUANT"));
  // Without the column the flag keeps its value from before the load. TauxTVA is not touched by a
  // load at all.
  if (l.Existe("USE_QUOTIENT_FAMILIAL")) USE_QUOTIENT_FAMILIAL = l.Vaut1("USE_QUOTIENT_FAMILIAL");
}

// The statement must already stand on a row; the caller advances and closes it.
void TTarif::Lire(const Statement& st) { lireLigne(LigneLue(st)); }

QString TTarif::ColonnePrix(int service, int trimestre) { return colonnePrix(service, trimestre); }

// The range is tested before indexing, so 0 and 8 give false instead of reading outside the array.
// Day 3 reads index 2.
bool TTarif::JourBloquant(int jour) const { return jour >= 1 && jour <= 7 && JoursBloquants[std::size_t(jour - 1)]; }

Money TTarif::GetTarifTTC() const {
  if (TauxTVA.sign() <= 0) return Tarif;
  // 4.00 at 5.5 is 4.00 x 1.055 = 4.22. 1.99 gives 2.09945, a tie at the fourth decimal, which
  // half-even takes to 2.0994.
  return Tarif.applyRate(Rate::percent(TauxTVA).onePlus(), Money::Decimals, RoundingMode::HalfEven);
}

void TTarif::Assign(const TTarif& source) {
  JoursBloquants = source.JoursBloquants;
  // The tax is folded into the price, so copying the rate too would charge it twice: 4.22 would
  // become 4.4521. A target that already has a rate keeps it.
  Tarif = source.GetTarifTTC();
  ID = source.ID;
  PRESTATION = source.PRESTATION;
  REGIME = source.REGIME;
  FORFAIT_TICKET = source.FORFAIT_TICKET;
  PREPAIEMENT = source.PREPAIEMENT;
  NB_JOUR_SEM = source.NB_JOUR_SEM;
  DEBIT_RESA = source.DEBIT_RESA;
}

bool TTarif::ExisteTarifIndividu(TZylClientDataSet& q, int individu, int forfaitTicket, int service) {
  QString sql = S(
      "select count(t.ID) from INDIVIDU i join TARIF t on t.REGIME = i.REGIME join PRESTATION p on p.ID = t.PRESTATION"
      " where i.ID = :INDIVIDU and p.SERVICE = :SERVICE"
      " and (t.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX) or t.ANNEE is null)");
  // The parameter exists in the text only for a given kind, so the binding below is guarded by the
  // same test.
  if (forfaitTicket != 0) sql += S(" and t.FORFAIT_TICKET = :FORFAIT_TICKET");
  q.Close();
  q.SetText(sql);
  q.Params().ParamByName(S("INDIVIDU")).SetAsInteger(individu);
  q.Params().ParamByName(S("SERVICE")).SetAsInteger(service);
  if (forfaitTicket != 0) q.Params().ParamByName(S("FORFAIT_TICKET")).SetAsInteger(forfaitTicket);
  q.Open();
  const bool existe = !q.IsEmpty() && q.Fields(0).AsInteger() > 0;
  q.Close();
  return existe;
}

// ---------------------------------------------------------------- TLecteur

void TLecteur::Charger(int lecteur, TZylClientDataSet& q) {
  q.Close();
  q.SetText(S("select * from LECTEUR where ID = :ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(lecteur);
  q.Open();
  if (q.IsEmpty()) throw EAccesException(CR_LecteurNotReferenced, QString());
  lireLigne(LigneLue(q));
}

void TLecteur::Charger(int lecteur, Transaction& tr) {
  // Every column: PRESTATION and SAVE_PRESENCE are missing from older databases.
  Statement st(tr, S("select * from LECTEUR where ID = ?"));
  st.setParam(0, lecteur);
  st.open();
  if (!st.next()) throw EAccesException(CR_LecteurNotReferenced, QString());
  lireLigne(LigneLue(st));
  st.close();
}

void TLecteur::lireLigne(const LigneLue& l) {
  ID = l.Entier("ID");
  DESIGNATION = l.Texte("DESIGNATION");
  SERVICE = quint8(l.Entier("SERVICE"));
  TYPE_LECTEUR = quint8(l.Entier("TYPE_LECTEUR"));
  REPAS = l.Entier("REPAS");
  // Runs once both fields are read, since it depends on the two.
  if (SERVICE == 4 && REPAS == 0) REPAS = 2;
  ENTREE = l.Vaut1("ENTREE");
  if (l.Existe("PRESTATION")) PRESTATION = l.Entier("PRESTATION");
  if (l.Existe("SAVE_PRESENCE")) SAVE_PRESENCE = l.Vaut1("SAVE_PRESENCE");
}

// ---------------------------------------------------------------- TAcces

void TAcces::Charger(TZylClientDataSet& q) {
  // A load replaces the slots already held instead of adding to them.
  Heures.clear();
  for (q.First(); !q.Eof(); q.Next()) {
    THeureAcces h;
    h.ID = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    h.ACCES = q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInteger();
    h.HEURE_DEBUT = q.Fields(2).AsDateTime().timePart();
    h.HEURE_FIN = q.Fields(3).AsDateTime().timePart();
    Heures << h;
  }
}

void TAcces::Enregistrer(TZylClientDataSet& q) const {
  if (!q.Active()) q.Open();
  for (const THeureAcces& h : Heures) {
    // Each slot becomes a new row; nothing here updates or deletes rows already stored.
    q.Append();
    q.Fields(0).SetAsInteger(h.ID);
    q.Fields(1).SetAsInteger(h.ACCES);
    q.Fields(2).SetAsDateTime(h.HEURE_DEBUT);
    q.Fields(3).SetAsDateTime(h.HEURE_FIN);
    q.Post();
  }
  // All or nothing: a refused slot leaves every slot unwritten and in the
  // dataset, and the user is told rather than left believing they are saved.
  if (q.ApplyUpdates(0) > 0) {
    const QString detail = q.LastReconcileError();
    throw Error(S("Les horaires n'ont pas été enregistrés") + (detail.isEmpty() ? S(".") : S(" : ") + detail));
  }
}

// ---------------------------------------------------------------- TIndividu

namespace {
// Inner joins make the count 0 for an individual without a regime. A tariff with a null ANNEE is
// not counted, as null equals no year, whereas ExisteTarifIndividu accepts it.
const char* const TarifsRestauration =
    "select count(i.ID) from INDIVIDU i join REGIME r on r.ID = i.REGIME join TARIF t on t.REGIME = r.ID"
    " join PRESTATION p on p.ID = t.PRESTATION"
    " where i.ID = :ID and p.SERVICE = 1 and t.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX)";
}  // namespace

int TIndividu::TypeRestauration(int individu, Transaction& tr) {
  const QVariant n = selectValue(tr, S(TarifsRestauration), {individu});
  return n.isValid() && FieldValue::toInt64(n) != 0 ? 2 : 1;
}

int TIndividu::TypeRestauration(int individu, TZylClientDataSet& q) {
  q.Close();
  q.SetText(S(TarifsRestauration));
  q.Params().ParamByName(S("ID")).SetAsInteger(individu);
  q.Open();
  const int n = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return n != 0 ? 2 : 1;
}

// ---------------------------------------------------------------- TParamControleAcces

namespace {
// A reset destroys the object, so a reference obtained from Instance must not be kept across one.
std::unique_ptr<TParamControleAcces> instanceControle;
// A program that reopens on another database reads that database's switch.
const bool controleOublie = RegisterProgramStateReset([] { instanceControle.reset(); });
}  // namespace

TParamControleAcces& TParamControleAcces::Instance() {
  (void)controleOublie;
  if (!instanceControle) {
    // Filled locally and published last: if the query raises, the next call tries again. The
    // constructor is private, which rules out make_unique.
    std::unique_ptr<TParamControleAcces> p(new TParamControleAcces);
    TZylClientDataSet q;
    BindToGlobalConnection(q);
    q.OpenSQL(S("select * from PARAMETRES_GENERAUX"));
    p->ACCESS_ON_GROUPE = !q.IsEmpty() && vaut1(q.FindField(S("ACCESS_ON_GROUPE")));
    q.Close();
    instanceControle = std::move(p);
  }
  return *instanceControle;
}
