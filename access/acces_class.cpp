#include "access/acces_class.h"
#include "access/acces_exception.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <memory>

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

bool vaut1(const Field* f) { return f && !f->IsNull() && f->AsInteger() == 1; }
int entier(const Field* f) { return f && !f->IsNull() ? f->AsInteger() : 0; }

// The price column of a quarter; the cafeteria sells at one price all year.
QString colonnePrix(int service, int trimestre) {
  const int n = service == 5 ? 1 : trimestre;
  if (n < 1 || n > 3) throw Error(S("Trimestre %1 inconnu : pas de tarif à lire").arg(trimestre));
  return S("TARIF") + QString::number(n);
}
}  // namespace

// ---------------------------------------------------------------- TTarif

TTarif::TTarif() { JoursBloquants.fill(true); }

void TTarif::Charger(int trimestre, int regime, int service, TZylClientDataSet& q, int prestation) {
  q.Close();
  q.SetText(S("select ID, ") + colonnePrix(service, trimestre) +
            S(" as TARIF, PRESTATION, REGIME, PREPAIEMENT, FORFAIT_TICKET, NB_JOUR_SEM, DEBIT_RESA, DAYS_RESA_BLOQUANT"
              " from TARIF where REGIME = :REGIME and PRESTATION = :PRESTATION order by ID"));
  q.Params().ParamByName(S("REGIME")).SetAsInteger(regime);
  q.Params().ParamByName(S("PRESTATION")).SetAsInteger(prestation);
  q.Open();
  lireLigne(q);
}

void TTarif::ChargerParId(int id, TZylClientDataSet& q, int service, int trimestre) {
  q.Close();
  q.SetText(S("select t.*, t.") + colonnePrix(service, trimestre) + S(" as TARIF_TRIMESTRE from TARIF t where t.ID = :ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(id);
  q.Open();
  lireLigne(q);
}

void TTarif::lireLigne(TZylClientDataSet& q) {
  if (q.IsEmpty()) throw Error(S("Pas de tarif"));
  ID = entier(q.FindField(S("ID")));
  PRESTATION = entier(q.FindField(S("PRESTATION")));
  REGIME = entier(q.FindField(S("REGIME")));
  FORFAIT_TICKET = vaut1(q.FindField(S("FORFAIT_TICKET")));
  PREPAIEMENT = vaut1(q.FindField(S("PREPAIEMENT")));
  DEBIT_RESA = vaut1(q.FindField(S("DEBIT_RESA")));
  NB_JOUR_SEM = entier(q.FindField(S("NB_JOUR_SEM")));
  const Field* prix = q.FindField(S("TARIF_TRIMESTRE"));
  if (!prix) prix = q.FindField(S("TARIF"));
  Tarif = prix && !prix->IsNull() ? prix->AsMoney() : Money();
  const Field* jours = q.FindField(S("DAYS_RESA_BLOQUANT"));
  JoursBloquants = StrToJoursSemaine(jours && !jours->IsNull() ? jours->AsString() : QString());
  if (const Field* qf = q.FindField(S("USE_QUOTIENT_FAMILIAL"))) USE_QUOTIENT_FAMILIAL = vaut1(qf);
}

bool TTarif::JourBloquant(int jour) const { return jour >= 1 && jour <= 7 && JoursBloquants[std::size_t(jour - 1)]; }

Money TTarif::GetTarifTTC() const {
  if (TauxTVA.sign() <= 0) return Tarif;
  return Tarif.applyRate(Rate::percent(TauxTVA).onePlus(), Money::Decimals, RoundingMode::HalfEven);
}

void TTarif::Assign(const TTarif& source) {
  JoursBloquants = source.JoursBloquants;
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
  ID = entier(q.FindField(S("ID")));
  const Field* designation = q.FindField(S("DESIGNATION"));
  DESIGNATION = designation ? designation->AsString() : QString();
  SERVICE = quint8(entier(q.FindField(S("SERVICE"))));
  TYPE_LECTEUR = quint8(entier(q.FindField(S("TYPE_LECTEUR"))));
  REPAS = entier(q.FindField(S("REPAS")));
  if (SERVICE == 4 && REPAS == 0) REPAS = 2;
  ENTREE = vaut1(q.FindField(S("ENTREE")));
  if (const Field* f = q.FindField(S("PRESTATION"))) PRESTATION = entier(f);
  if (const Field* f = q.FindField(S("SAVE_PRESENCE"))) SAVE_PRESENCE = vaut1(f);
}

// ---------------------------------------------------------------- TAcces

void TAcces::Charger(TZylClientDataSet& q) {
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

int TIndividu::TypeRestauration(int individu, TZylClientDataSet& q) {
  q.Close();
  q.SetText(S("select count(i.ID) from INDIVIDU i join REGIME r on r.ID = i.REGIME join TARIF t on t.REGIME = r.ID"
              " join PRESTATION p on p.ID = t.PRESTATION"
              " where i.ID = :ID and p.SERVICE = 1 and t.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX)"));
  q.Params().ParamByName(S("ID")).SetAsInteger(individu);
  q.Open();
  const int n = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return n != 0 ? 2 : 1;
}

// ---------------------------------------------------------------- TParamControleAcces

namespace {
std::unique_ptr<TParamControleAcces> instanceControle;
// A program that reopens on another database reads that database's switch.
const bool controleOublie = RegisterProgramStateReset([] { instanceControle.reset(); });
}  // namespace

TParamControleAcces& TParamControleAcces::Instance() {
  (void)controleOublie;
  if (!instanceControle) {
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
