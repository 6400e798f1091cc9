/*
 * Drives the manual passage form: it fills one entry, prices it, has the access engine judge it,
 * then records, reloads, deletes or prints it. The setters for service, prestation, time, meal,
 * badge and individual all write into Entree and mostly end in AfficherSolde, which derives the
 * balance and a default amount. Valider goes through EnregistrerDate, which runs CheckAcces once
 * to question the user and again inside the write transaction before the engine writes. Each
 * CheckAcces builds a fresh engine in moteur_ from Entree, so the entry must be complete first.
 * Reads go through lire, which joins a transaction already running on the passage dataset's
 * connection.
 */
#include "terminals/passages/passage_manuel.h"
#include "access/acces_class.h"
#include "access/acces_exception.h"
#include "access/decision_sql.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "app/messages_fenetres.h"
#include "app/session/verification_zyl_password.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field_value.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include "terminals/badge.h"
#include <QtCore/QLocale>
#include <algorithm>

namespace {

// Zero stands for "no reference" in the entry, so it goes to the database as NULL rather than as
// an id of 0.
QVariant ouNull(int v) { return v == 0 ? QVariant() : QVariant(v); }

// A refusal the user cannot force: its text as it is, never wrapped.
class RefusNonForcable : public Error {
public:
  using Error::Error;
};

bool estService(int service, std::initializer_list<int> liste) {
  return std::find(liste.begin(), liste.end(), service) != liste.end();
}

// The reads of the form: in the transaction running on the connection, or
// in one of their own.
template <class Corps>
auto lire(SqlConnection& connexion, Corps&& corps) {
  // Joining the running transaction matters while EnregistrerDate holds its guard: the second
  // check then reads in the same transaction that will write the passage.
  if (Transaction* tr = connexion.ActiveTransaction()) return corps(*tr);
  WriteGuard g(connexion);
  // The result is taken before the commit; if the body throws, the commit is never reached and the
  // exception goes on to the caller.
  auto r = corps(g.transaction());
  g.commit();
  return r;
}

}  // namespace

// Refuses to build without the right or without a bound connection, so the other methods can
// dereference the balances engine and the passage dataset without testing them again.
TPassageManuel::TPassageManuel(const TContextePassageManuel& contexte) : contexte_(contexte) {
  if (!contexte_.DroitPassagesManuels)
    throw Error(S("Vous n'avez pas l'autorisation d'accéder aux passages manuels"));
  if (!contexte_.CalculSoldes || !contexte_.DataSet || !contexte_.PassageDataSet ||
      !contexte_.PassageDataSet->BoundSQLConnection())
    throw Error(S("Les passages manuels n'ont pas de connexion"));
  // The caller may supply its own deletion and wallet label functions; the central module is used
  // just when they are empty.
  if (!contexte_.SupprimerPassage) contexte_.SupprimerPassage = [](int id) { cdm()->SupprimerPassage(id); };
  if (!contexte_.LibellePorteMonnaie)
    contexte_.LibellePorteMonnaie = [](int service, int sousService, int trimestre, int annee) {
      return cdm()->GetLibellePorteMonnaie(service, sousService, trimestre, annee);
    };
  contexte_.CalculSoldes->CreerModules();
  try {
    // VAT handling is on as soon as TAUX_TVA holds one row. A database where the query fails, for
    // instance without that table, simply runs without VAT.
    modeTVA_ = valeur(S("select count(*) as N from TAUX_TVA")).toInt() > 0;
  } catch (const std::exception&) {
    modeTVA_ = false;
  }
}

TPassageManuel::~TPassageManuel() = default;

// The passage dataset decides which connection is used, so reads, checks and writes share one
// connection and can share one transaction.
SqlConnection& TPassageManuel::connexion() const { return *contexte_.PassageDataSet->BoundSQLConnection(); }

TCDMMonnaie* TPassageManuel::monnaie() const { return contexte_.CalculSoldes->CDMMonnaie(); }

// With no wallet module this answers false, and AfficherSolde then keeps to the separate balances
// per service.
bool TPassageManuel::FinanceOneService() const { return monnaie() && monnaie()->FinanceOneService; }

// Reads a single value through lire, so it can be called both inside and outside a recording.
QVariant TPassageManuel::valeur(const QString& sql, const QVariantList& params) {
  return lire(connexion(), [&](Transaction& tr) { return selectValue(tr, sql, params); });
}

QString TPassageManuel::DesignationPrestation() const {
  if (Entree.PRESTATION == 0) return QString();
  return const_cast<TPassageManuel*>(this)
      ->valeur(S("select DESIGNATION from PRESTATION where ID = ?"), {Entree.PRESTATION})
      .toString();
}

QString TPassageManuel::LibelleTVA() const { return S("TTC. TVA:") + TauxTVA.toString() + S("%"); }

QString TPassageManuel::JourCourt(const QDate& d) { return QLocale(QLocale::French).toString(d, S("ddd d MMM")); }

// ---------------------------------------------------------------- lists

TPassageManuel::Liste TPassageManuel::ListeServices() {
  // The list of services in use is the wallet module's text, never a value typed.
  const QString in = monnaie()->GetServicesUtilisesSQL({1, 5, 9, 7, 4, 3});
  return lire(connexion(), [&](Transaction& tr) {
    Liste l;
    Statement st(tr, S(" select id, designation from SERVICE where id in ") + in);
    st.open();
    while (st.next()) l << qMakePair(int(FieldValue::toInt64(st.value(0))), st.value(1).toString());
    return l;
  });
}

TPassageManuel::Liste TPassageManuel::ListePrestations(int service) {
  // Service 4 has no prestations of its own here: it offers those of service 1. ChangerService
  // applies the same mapping, and the two must stay in step. Service 0 lists the whole reference
  // table.
  const int filtre = service == 4 ? 1 : service;
  return lire(connexion(), [&](Transaction& tr) {
    Liste l;
    Statement st(tr, filtre == 0 ? RequeteListeReference(QStringLiteral("PRESTATION"))
                                 : S("select ID, DESIGNATION from PRESTATION where SERVICE = ? order by DESIGNATION"));
    if (filtre != 0) st.setParam(0, filtre);
    st.open();
    while (st.next()) l << qMakePair(int(FieldValue::toInt64(st.value(0))), st.value(1).toString());
    return l;
  });
}

TPassageManuel::Liste TPassageManuel::ListeRepas() {
  return lire(connexion(), [&](Transaction& tr) {
    Liste l;
    Statement st(tr, RequeteListeReference(QStringLiteral("REPAS"), QString(), QStringLiteral("ID")));
    st.open();
    while (st.next()) l << qMakePair(int(FieldValue::toInt64(st.value(0))), st.value(1).toString());
    return l;
  });
}

QList<TPassageManuel::LigneIndividu> TPassageManuel::ListeIndividus() {
  return lire(connexion(), [&](Transaction& tr) {
    QList<LigneIndividu> l;
    // A missing first or last name is replaced by an empty text, because in SQL joining a NULL
    // would make the whole name NULL; trim removes the space left over.
    Statement st(tr, S("select ID, trim(coalesce(NOM, '') || ' ' || coalesce(PRENOM, '')), BADGE from INDIVIDU"
                       " order by NOM, PRENOM"));
    st.open();
    while (st.next())
      l << LigneIndividu{int(FieldValue::toInt64(st.value(0))), st.value(1).toString(),
                         st.isNull(2) ? 0 : int(FieldValue::toInt64(st.value(2)))};
    return l;
  });
}

// Answers true only when the setting is exactly 1; a failed read counts as not set.
bool TPassageManuel::VieScolaireSansAjout() {
  try {
    return valeur(S("select first 1 NOT_PASSAGE_REGUL from PARAM_VIE_SCOLAIRE")).toInt() == 1;
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------- the entry

void TPassageManuel::Ajouter() {
  NombrePassages = S("1");
  if (modeTVA_) {
    TauxTVA = Money();
    Entree.MONTANT = Money();
    MontantHT = Money();
    TVAVisible = false;
  }
  // An entry still in edit is recorded before a new one starts. If that recording throws, nothing
  // below runs and the form stays in edit.
  if (Edition) Valider();
  // Copied after Valider, which reloads the recorded passage into Entree; that passage is the one
  // whose values are carried over.
  const TEntreePassage courante = Entree;
  // Values are carried over only from a passage with an ID, and not on the first entry of the
  // form. The individual and badge are not carried, so the next person has to be chosen.
  const bool reprendre = !PremiereSaisie && courante.ID != 0;
  PremiereSaisie = false;
  Edition = true;
  SoldeTexte.clear();
  FinDroitsTexte.clear();
  Entree = TEntreePassage();
  Entree.TYPE_PASSAGE = 1;
  Entree.TYPEBADGE = 0;
  Entree.SERVICE = 1;
  Entree.JOUR = DateTime::today();
  if (reprendre) {
    if (!courante.HEURE.isNull()) Entree.HEURE = courante.HEURE;
    if (!courante.JOUR.isNull()) Entree.JOUR = courante.JOUR.datePart();
    Entree.PRESTATION = courante.PRESTATION;
    Entree.IDREPAS = courante.IDREPAS;
    if (courante.SERVICE != 0) Entree.SERVICE = courante.SERVICE;
  }
  // ChangerService clears the prestation and the meal, so it runs only when no prestation was
  // carried over.
  if (Entree.PRESTATION == 0) ChangerService(Entree.SERVICE);
  AdapterService();
}

// Derives which fields show from the service, the amount and Edition. It must run again after
// Entree is replaced or its service changes. Services 5 and 9 show the amount even at zero; other
// services show it only when it is not zero.
void TPassageManuel::AdapterService() {
  MessageControle.clear();
  const int s = Entree.SERVICE;
  MontantVisible = estService(s, {5, 9}) || Entree.MONTANT.sign() != 0;
  AdmissionVisible = estService(s, {5, 9}) && Edition && contexte_.ForfaitAdmission;
  if (modeTVA_) {
    TVAVisible = estService(s, {5, 9});
    if (Edition && !estService(s, {5, 9})) {
      MontantHT = Money();
    }
  }
}

// Changing service drops the prestation and meal, which belong to the old service. The text
// returned is a filter on the prestations: service 4 gives " service = 1".
QString TPassageManuel::ChangerService(int service) {
  const int filtre = service == 4 ? 1 : service;
  Entree.SERVICE = service;
  Entree.PRESTATION = 0;
  Entree.IDREPAS = 0;
  AdapterService();
  // Reading stops at two ids, enough to tell a single prestation from several. A single one is
  // selected at once; otherwise the choice is left to the user.
  const auto ids = lire(connexion(), [&](Transaction& tr) {
    QList<int> l;
    Statement st(tr, S("select ID from PRESTATION where SERVICE = ?"));
    st.setParam(0, filtre);
    st.open();
    while (st.next() && l.size() < 2) l << st.value(0).toInt();
    return l;
  });
  if (ids.size() == 1) ChangerPrestation(ids.first());
  return S(" service = ") + QString::number(filtre);
}

// Takes the start from the access slot tied to the prestation and keeps only the time of day. It
// throws when there is none, and its callers catch that.
DateTime TPassageManuel::HeureDebutPrestation(int prestation) {
  const QVariant v = valeur(S(" select HEURE_DEBUT from HEURE_ACCES h, ACCES a  where  a.regroupement = 1 and"
                              " a.valeur = ? and h.acces = a.id "),
                            {prestation});
  if (!v.isValid() || v.isNull()) throw Error(S("Pas d'heure de début de prestation"));
  return FieldValue::toDateTime(v).timePart();
}

// Gives the middle of the first slot found: from 11:30 to 13:30 it returns 12:30. An end that is
// not after the start gives a null time, and a slot without a start throws.
DateTime TPassageManuel::MilieuPrestation(int prestation) {
  return lire(connexion(), [&](Transaction& tr) {
    Statement st(tr, S(" select HEURE_DEBUT, HEURE_FIN from HEURE_ACCES h, ACCES a  where  a.regroupement = 1 and"
                       " a.valeur = ? and h.acces = a.id "));
    st.setParam(0, prestation);
    st.open();
    if (!st.next() || st.isNull(0)) throw Error(S("Pas d'heure de début de prestation"));
    const DateTime debut = FieldValue::toDateTime(st.value(0)).timePart();
    const DateTime fin = st.isNull(1) ? DateTime() : FieldValue::toDateTime(st.value(1)).timePart();
    if (!(debut < fin)) return DateTime();
    return DateTime::fromTicks(debut.ticks() + (fin.ticks() - debut.ticks()) / 2);
  });
}

void TPassageManuel::ChangerPrestation(int prestation) {
  Entree.PRESTATION = prestation;
  // The balance comes before the early return, so choosing prestation 0 also clears the texts left
  // by the previous one.
  AfficherSolde();
  if (prestation == 0) return;
  try {
    // A time already entered is kept unless it falls before the slot opens. With a slot from 11:30
    // to 13:30, 12:10 stays while 08:00 becomes 12:30. Without a slot the exception leaves the
    // time as it was.
    if (Entree.HEURE.isNull() || Entree.HEURE.timePart() < HeureDebutPrestation(prestation))
      Entree.HEURE = MilieuPrestation(prestation);
  } catch (const std::exception&) {
  }
  if (Entree.SERVICE != 3) {
    try {
      // The body ignores the transaction it is given; lire is used so that one is running on the
      // connection while the dataset reads.
      Entree.IDREPAS = lire(connexion(), [&](Transaction&) {
        return TAllowAcces::GetRepasPrestation(*contexte_.DataSet, prestation);
      });
    } catch (const std::exception&) {
      Entree.IDREPAS = 0;
    }
  }
}

void TPassageManuel::SaisirHeure(const QString& texte) {
  const QString t = texte.trimmed();
  // Acts only once the fifth character is a digit, so "12:3" is ignored while "12:30" is taken.
  // This lets the method be called with a partly typed time without disturbing the entry.
  if (!Edition || Entree.SERVICE == 3 || t.size() <= 4 || !t.at(4).isDigit()) return;
  const QTime heure = QTime::fromString(t.left(5), S("hh:mm"));
  if (!heure.isValid()) return;
  Entree.HEURE = DateTime::fromQTime(heure);
  try {
    // The time gives the meal, and the meal gives the prestation. Without a meal both are cleared;
    // without a prestation the meal is kept. The fields are set directly, since ChangerPrestation
    // could replace the time just typed.
    Entree.IDREPAS = TAllowAcces::GetRepasHeure(*contexte_.DataSet, Entree.HEURE);
  } catch (const std::exception&) {
    Entree.IDREPAS = 0;
    Entree.PRESTATION = 0;
    return;
  }
  try {
    Entree.PRESTATION = TAllowAcces::GetPrestationRepas(*contexte_.DataSet, Entree.IDREPAS, -1);
  } catch (const std::exception&) {
    Entree.PRESTATION = 0;
  }
}

void TPassageManuel::ChoisirRepas(int repas) {
  Entree.IDREPAS = repas;
  // A prestation already chosen is kept and only the meal changes. When none is chosen it is
  // looked up from the meal, and a failure clears both the prestation and the time so that no
  // half-derived pair remains.
  if (Entree.PRESTATION == 0) {
    try {
      Entree.PRESTATION = TAllowAcces::GetPrestationRepas(*contexte_.DataSet, repas, -1);
      if (!Entree.HEURE.isNull()) Entree.HEURE = HeureDebutPrestation(Entree.PRESTATION);
    } catch (const std::exception&) {
      Entree.PRESTATION = 0;
      Entree.HEURE = DateTime();
    }
  }
  AfficherSolde();
}

void TPassageManuel::SaisirBadge(int badge) {
  Entree.BADGE = badge;
  if (!Edition) return;
  // Badge 0 clears the individual without a query. Outside edit the method has already returned,
  // so a loaded passage keeps its recorded individual.
  Entree.INDIVIDU = badge == 0 ? 0 : valeur(S("select first 1 ID from INDIVIDU where BADGE = ?"), {badge}).toInt();
  AfficherSolde();
}

void TPassageManuel::ChoisirIndividu(int individu) {
  Entree.INDIVIDU = individu;
  // Sets the badge directly instead of calling SaisirBadge, which would look the individual up
  // again and could pick another one holding the same badge number.
  if (individu != 0) Entree.BADGE = valeur(S("select BADGE from INDIVIDU where ID = ?"), {individu}).toInt();
  AfficherSolde();
}

void TPassageManuel::ChangerTypeBadge(int type) {
  Entree.TYPEBADGE = type;
  SoldeTexte.clear();
  FinDroitsTexte.clear();
}

// ---------------------------------------------------------------- balance and amount

void TPassageManuel::AfficherSolde() {
  // The texts are cleared first, so the early return and any exception leave no balance from a
  // previous individual. The rest runs in order: tariff, balance, VAT rate, then the default
  // amount.
  SoldeTexte.clear();
  FinDroitsTexte.clear();
  const int individu = Entree.INDIVIDU, prestation = Entree.PRESTATION, service = Entree.SERVICE;
  if (individu == 0 || prestation == 0) return;
  TCDMMonnaie* m = monnaie();
  TCalculSoldes& calcul = *contexte_.CalculSoldes;
  // The tariff is optional: if it can't be read, the balance is still computed and only the
  // default pricing is skipped.
  std::unique_ptr<TTarif> tarif;
  try {
    const int regime = valeur(S("select REGIME from INDIVIDU where ID = ?"), {individu}).toInt();
    tarif = m->GetTarif(regime, prestation, service);
  } catch (const std::exception&) {
    tarif.reset();
  }
  Money solde;
  bool calcule = false;
  // Services 1 and 4 recalculate the individual, then take the first wallet that applies: the
  // single shared one, the flat rate one if the tariff says so, else the ticket one. Other
  // services use the shared wallet when that mode is on, or the closing balance of the service.
  if (service == 1 || service == 4) {
    calcul.CalculSoldeIndividu(individu);
    calcule = true;
    if (FinanceOneService() && calcul.GetPorteMonnaieOneService()) {
      solde = calcul.GetPorteMonnaieOneService()->GetSolde();
    } else if (tarif && tarif->FORFAIT_TICKET && calcul.GetPorteMonnaieForfait()) {
      TPorteMonnaieForfait* f = calcul.GetPorteMonnaieForfait();
      solde = f->GetSolde();
      // Only the flat rate branch has an end of rights to show; in the other branches the text
      // stays empty as cleared above.
      const DateTime fin = f->GetFinDroits(m->TrimestreInfo);
      if (!fin.isNull()) FinDroitsTexte = fin.toString(S("dd/MM/yyyy"));
    } else if (calcul.GetPorteMonnaieTicket()) {
      solde = calcul.GetPorteMonnaieTicket()->GetSolde();
    }
  } else if (FinanceOneService()) {
    calcul.CalculSoldeIndividu(individu);
    calcule = true;
    if (calcul.GetPorteMonnaieOneService()) solde = calcul.GetPorteMonnaieOneService()->GetSolde();
  } else {
    solde = m->GetSoldeCloturer(individu, service);
  }
  SoldeTexte = MontantToStr(solde);

  if (modeTVA_ && Edition && estService(service, {5, 9})) {
    try {
      // The rate is that of the individual's regime, so it is read again whenever the individual
      // changes during edit.
      TauxTVA = valeur(S("select TAUX_TVA from REGIME r join individu i on i.regime=r.id where i.id=?"), {individu})
                    .value<Money>();
    } catch (const std::exception&) {
      TauxTVA = Money();
    }
    TVAVisible = true;
  }
  // Priced by the pupil's mode: a meal under a flat rate costs nothing of its
  // own (the flat rate is its quarter's price, never a passage's); by ticket,
  // the ticket's price.
  if (Entree.MONTANT.sign() == 0 && Edition && tarif && !tarif->FORFAIT_TICKET && (service != 4 || tarif->DEBIT_RESA)) {
    // The quotient aid price is used only when the parameters exist, name an aid, and the ticket
    // wallet carries a quotient tariff; otherwise the tariff's own price, rounded, is used.
    const bool designation =
        TQuotientfamilialParams::Existe() && !TQuotientfamilialParams::Instance().AideDesignation.isEmpty();
    // The ticket wallet is filled by the calculation, which the closing balance branch skips; it
    // is therefore run here, and only if it has not been already.
    if (designation && !calcule) calcul.CalculSoldeIndividu(individu);
    TPorteMonnaieTicket* ticket = calcul.GetPorteMonnaieTicket();
    if (designation && ticket && ticket->TarifQuotient && m->QuotientAide)
      Entree.MONTANT = m->QuotientAide->GetPrixTicket();
    else
      Entree.MONTANT = ArrondiMonetaire(tarif->GetTarifTTC());
    if (modeTVA_ && TVAVisible) MontantHT = Entree.MONTANT;
  }
  MontantVisible = Entree.MONTANT.sign() != 0 || estService(service, {5, 9});
  if (MontantVisible && AdmissionVisible) ForfaitAdmission = Entree.MONTANT;
}

void TPassageManuel::SaisirMontantHT(Money ht) {
  MontantHT = ht;
  // Works on scaled integers so that rounding happens once, at the end. The amount is the net
  // price times (100 + rate) / 100: 10.00 at 20% gives 10 x 120 / 100 = 12.00. The 128-bit type
  // leaves room for the product of two scaled values.
  constexpr __int128 S4 = Money::Scale;
  Entree.MONTANT = ArrondiMonetaire(MontantExact::fraction(__int128(ht.raw()) * (100 * S4 + TauxTVA.raw()),
                                                           100 * S4 * S4));
}

// ---------------------------------------------------------------- the check

int TPassageManuel::NombrePassagesSaisi(const QString& texte) {
  // Text that is not a whole number, including empty text, counts as 1. A number outside the
  // range, such as 0, throws instead of being corrected.
  bool ok = false;
  const int n = texte.trimmed().toInt(&ok);
  if (!ok) return 1;
  if (n < 1 || n > NombrePassagesMax)
    throw TSaisieException(S("EditNPassage"), S("Le nombre de passages doit être compris entre 1 et 10"));
  return n;
}

QDate TPassageManuel::dateDeLEntree() const {
  // While a date is being recorded it takes precedence over the entry's own, so a multiple-date
  // recording can check each day without changing Entree. Otherwise service 4 uses the reserved
  // day and the others the passage day.
  if (enregistrement_) return dateEnregistree_;
  const DateTime d = Entree.SERVICE == 4 ? Entree.DATE_REPAS_RESA : Entree.JOUR;
  return d.isNull() ? QDate() : d.toQDate();
}

void TPassageManuel::verifierSaisie(const QDate& date) {
  // Only badge type 0 is tied to an individual; for another type a leftover individual is removed
  // so that it is neither checked nor charged.
  if (Entree.TYPEBADGE != 0) Entree.INDIVIDU = 0;
  // Each exception carries the name of the field at fault and then the message. The first failing
  // test wins, so the order here is the order in which the user is asked to complete the form.
  if (Entree.TYPEBADGE == 0 && Entree.INDIVIDU == 0) throw TSaisieException(S("DBLNom"), S("Individu non renseigné"));
  if (Entree.SERVICE == 0) throw TSaisieException(S("DBLService"), S("Service non saisi"));
  if (Entree.PRESTATION == 0) throw TSaisieException(S("DBLPrestation"), S("Prestation non saisie"));
  if (!date.isValid())
    throw TSaisieException(Entree.SERVICE == 4 ? S("EditDateRepasResa") : S("EditJour"), S("Date non saisie"));
  // Service 4 needs no time, since decider dates the booking at the current moment.
  if (Entree.HEURE.isNull() && Entree.SERVICE != 4) throw TSaisieException(S("DBHeure"), S("Heure non saisie"));
  if (Entree.TYPEBADGE < 0) throw TSaisieException(S("TypeBadgeRG"), S("Type de badge non saisie"));
  if (Entree.SERVICE == 7 && Entree.NOMBRE < 1)
    throw TSaisieException(S("EditNombre"), S("Nombre de photocopies non saisie"));
}

void TPassageManuel::preparerMoteur(const QDate& date) {
  // A new engine for each check keeps the verdict, price and force flag of the previous one from
  // leaking in. It also destroys the old engine, so a reference taken before a CheckAcces must not
  // be used after it.
  moteur_ = std::make_unique<TClientAllowAcces>();
  TAllowAcces& a = *moteur_;
  a.DataSet = contexte_.DataSet;
  a.DataSetAux = contexte_.DataSetAux;
  a.PassageDataSet = contexte_.PassageDataSet;
  a.SetCalculSoldes(contexte_.CalculSoldes);
  a.Badge->Numero = Entree.BADGE;
  a.Badge->TypeBadge = TTypebadge(Entree.TYPEBADGE);
  if (Entree.INDIVIDU != 0) a.SetIndividu(Entree.INDIVIDU);
  a.TypePassage = 1;
  // The rows to write are known to the checks (the meal's reservations
  // count them); a number the recording refuses is its to say.
  if (!MultiDate) {
    try {
      a.NbPassages = NombrePassagesSaisi(NombrePassages);
    } catch (const TSaisieException&) {
    }
  }
  a.SetService(Entree.SERVICE);
  // Only services 5 and 9 impose the amount entered; for the others the engine is left to find its
  // price.
  if (estService(Entree.SERVICE, {5, 9}) && Entree.MONTANT.sign() != 0) a.PrixUnitaire = Entree.MONTANT;
  a.MessageSupp = Entree.MESSAGES;
  // Joins the chosen day to the time of day alone, whatever date HEURE carries: 12:30 adds
  // 45,000,000 ms to midnight. Service 4 gets its moment in decider.
  if (Entree.SERVICE != 4)
    a.SetDateHeure(DateTime::fromQDate(date).addMs(Entree.HEURE.timePart().msOfDay()));
  if (Entree.SERVICE == 7) a.SetPhotocopies(Entree.NOMBRE, false);
  a.Prestation = Entree.PRESTATION;
  if (Entree.SERVICE == 1 || Entree.SERVICE == 4) a.IdRepas = Entree.IDREPAS;
}

void TPassageManuel::decider(const QDate& date) {
  TAllowAcces& a = *moteur_;
  if (DesignationPrestation() == TextePresence) {
    // The check writes nothing: the presence row is the recording's.
    a.Autorise = true;
    a.CodeRefus = CR_PresenceSaved;
    // Service 4 has not been given a date and time by preparerMoteur, so a presence under it takes
    // the current moment.
    if (a.DateHeure.isNull()) a.SetDateHeure(DateTime::now());
    return;
  }
  if (Entree.SERVICE == 4) {
    // Booked now, for the reserved date: the reservation rules first, their
    // refusal is the verdict.
    const DateTime maintenant = DateTime::now();
    a.SetDateHeure(maintenant);
    try {
      lire(connexion(), [&](Transaction&) {
        a.TestReservation(Entree.INDIVIDU, Entree.IDREPAS, true, Entree.PRESTATION, maintenant,
                          DateTime::fromQDate(date));
        return 0;
      });
    } catch (const EAccesException& e) {
      a.Autorise = false;
      a.RefusEnregistrable = false;
      a.CodeRefus = e.Code();
      a.Message = e.message();
      return;
    }
  }
  a.Decider();
}

void TPassageManuel::CheckAcces() {
  SoldeTexte.clear();
  FinDroitsTexte.clear();
  MessageControle.clear();
  // The date is settled and the entry verified before the engine is built, so an incomplete entry
  // throws without touching the previous engine.
  const QDate date = dateDeLEntree();
  verifierSaisie(date);
  preparerMoteur(date);
  decider(date);
  TAllowAcces& a = *moteur_;
  Verdict = a.Autorise;
  MessageControle = Verdict ? S("Accès autorisé") : S("Accès non autorisé : ") + a.Message;
  // The engine's price replaces the amount entered, except for a presence, where decider returned
  // before any pricing.
  if (a.CodeRefus != CR_PresenceSaved) Entree.MONTANT = a.PrixUnitaire;
  Entree.REFUS = int(a.CodeRefus);
  SoldeTexte = MontantToStr(a.Solde);
  // Dates up to 30/12/1899, day zero of OLE Automation dates, are taken as no end of rights and
  // are not shown.
  if (!a.FinDroits.isNull() && a.FinDroits.toQDate() > QDate(1899, 12, 30))
    FinDroitsTexte = a.FinDroits.toString(S("dd/MM/yyyy"));
}

// ---------------------------------------------------------------- recording

int TPassageManuel::EnregistrerDate(const QDate& date) {
  // From here dateDeLEntree answers the date being recorded. The small guard object below resets
  // the flag on each way out, exceptions included; otherwise later checks would keep using this
  // date.
  enregistrement_ = true;
  dateEnregistree_ = date;
  struct Fin {
    bool& e;
    ~Fin() { e = false; }
  } fin{enregistrement_};
  const QString prefixe = MultiDate ? JourCourt(date) + S(" ") : QString();
  // Read before the check and the question, so a count out of range is refused before the user is
  // asked anything. With several dates there is one passage per date.
  const int nombre = MultiDate ? 1 : NombrePassagesSaisi(NombrePassages);

  // Asked outside the transaction: no lock waits for the user.
  CheckAcces();
  bool forcer = false;
  if (!Verdict) {
    // A refusal the engine cannot record is final, so no question is asked. Other refusals are put
    // to the user, and only a yes sets forcer.
    if (!moteur_->RefusEnregistrable)
      throw RefusNonForcable(prefixe + moteur_->Message + S("\r") + S(" Il est impossible de forcer le passage !"));
    if (AfficheMessageDlg(date.toString(S("dd.MM.yyyy")) + S("\r") + moteur_->Message + S("\r") +
                              S("Voulez vous forcer ce passage ?"),
                          MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
      throw Error(S("Enregistrement du passage annulé"));
    forcer = true;
  }
  const bool presence = DesignationPrestation() == TextePresence;
  int id = 0;
  try {
    WriteGuard guard(connexion());
    Transaction& tr = guard.transaction();
    // Decided again under the individual's lock, then written.
    CheckAcces();
    // Taken after the second CheckAcces, which has replaced the engine the user was questioned
    // about.
    TAllowAcces& a = *moteur_;
    if (!Verdict) {
      // The situation may have changed since the first check. A refusal that appears only now was
      // never accepted by the user, so it stops the recording, as does one that cannot be
      // recorded.
      if (!forcer || !a.RefusEnregistrable)
        throw RefusNonForcable(prefixe + a.Message + S("\r") + S(" Il est impossible de forcer le passage !"));
      a.Force = true;
    }
    // Set here in both modes, because preparerMoteur leaves the count alone when several dates are
    // being recorded.
    a.NbPassages = nombre;
    if (presence) {
      id = a.EnregistrePresence(Entree.INDIVIDU, Entree.BADGE, true, 0, a.GetDateHeurePassage());
      // EnregistrePresence returns the id; it is copied into the engine because the two inserts
      // below test and use IdPassage.
      a.IdPassage = id;
    } else {
      id = a.ValiderPassage();
    }
    // The admission charge and the VAT row are written under the same guard as the passage, so
    // they are committed with it or not at all.
    if (AdmissionVisible && ForfaitAdmission.sign() != 0 && a.IdPassage != 0)
      executeSql(tr, S("insert into CFDETAIL values (gen_id(CFDETAIL, 1), ?, ?, ?, 99, 1, ?)"),
                 {a.IdPassage, ouNull(Entree.INDIVIDU), S("Forfait d'admission"), QVariant::fromValue(ForfaitAdmission)});
    if (modeTVA_ && TauxTVA.sign() != 0 && a.IdPassage != 0)
      executeSql(tr, S("insert into TVA_PASSAGE values (?, ?, ?)"),
                 {a.IdPassage, QVariant::fromValue(TauxTVA), QVariant::fromValue(MontantHT)});
    guard.commit();
  } catch (const TSaisieException&) {
    // Passed on unchanged so that the name of the field at fault still reaches the caller.
    throw;
  } catch (const RefusNonForcable&) {
    // This type derives from Error, so it must be caught before it; otherwise the refusal would be
    // wrapped in the general failure text.
    throw;
  } catch (const Error& e) {
    throw Error(S("Impossible d'enregistrer le passage : ") + e.message());
  } catch (const std::exception& e) {
    throw Error(S("Impossible d'enregistrer le passage : ") + MessageException(e));
  }
  return id;
}

void TPassageManuel::Valider() {
  MessageControle.clear();
  if (MultiDate) {
    if (Dates.isEmpty()) throw Error(S("Choisissez au moins une date !"));
    // A sorted copy, so days are recorded in calendar order and Dates keeps the order of
    // selection.
    QList<QDate> dates = Dates;
    std::sort(dates.begin(), dates.end());
    QString faits;
    // Each day has its own transaction. A day that fails is reported and the next one is tried,
    // but an incomplete entry stops the loop, as it concerns the entry itself. Days already
    // recorded stay recorded.
    for (const QDate& d : dates) {
      try {
        DernierId = EnregistrerDate(d);
        faits += S(" - ") + JourCourt(d);
      } catch (const TSaisieException&) {
        throw;
      } catch (const std::exception& e) {
        AfficheMessage(JourCourt(d) + S("\r") + MessageException(e));
      }
    }
    if (!faits.isEmpty())
      AfficheMessage((Entree.SERVICE == 4 ? S("Les résevations") : S("Les passages")) + S(" des ") + faits +
                     S(" ont été enregistrés"));
  } else {
    const QDate date = dateDeLEntree();
    DernierId = EnregistrerDate(date);
  }
  Edition = false;
  MultiDate = false;
  AdmissionVisible = false;
  // Reloads from the database, so the form shows what was actually written rather than what was
  // typed.
  ChargerPassage(DernierId);
}

void TPassageManuel::Annuler() {
  Entree.MONTANT = Money();
  MontantHT = Money();
  ForfaitAdmission = Money();
  MontantVisible = false;
  TVAVisible = false;
  // Kept for the reload: a passage already recorded comes back as stored, while a new entry has ID
  // 0.
  const int id = Entree.ID;
  Edition = false;
  MultiDate = false;
  AdmissionVisible = false;
  ChargerPassage(id);
}

void TPassageManuel::ChargerPassage(int id) {
  // Filled apart and copied to Entree afterwards; when no row is found, the form receives a blank
  // entry with ID 0 instead of keeping the previous passage.
  TEntreePassage e;
  try {
    lire(connexion(), [&](Transaction& tr) {
      Statement st(tr, S("select * from PASSAGE where id=?"));
      st.setParam(0, id);
      st.open();
      if (!st.next()) return 0;
      // A column absent from the table or holding NULL reads as 0, so these fields do not depend
      // on the exact table layout.
      const auto entier = [&](const char* c) {
        const int i = st.columnIndex(S(c));
        return i < 0 || st.isNull(i) ? 0 : int(FieldValue::toInt64(st.value(i)));
      };
      const auto date = [&](const char* c) {
        const int i = st.columnIndex(S(c));
        return i < 0 || st.isNull(i) ? DateTime() : FieldValue::toDateTime(st.value(i));
      };
      e.ID = entier("ID");
      e.JOUR = date("JOUR");
      e.HEURE = date("HEURE");
      e.BADGE = entier("BADGE");
      e.SERVICE = entier("SERVICE");
      e.PRESTATION = entier("PRESTATION");
      e.MONTANT = st.isNull(st.columnIndex(S("MONTANT"))) ? Money() : FieldValue::toMoney(st.value(S("MONTANT")));
      e.MESSAGES = st.value(S("MESSAGES")).toString();
      e.INDIVIDU = entier("INDIVIDU");
      e.REFUS = entier("REFUS");
      e.IDREPAS = entier("IDREPAS");
      e.TYPEBADGE = entier("TYPEBADGE");
      e.TYPE_PASSAGE = entier("TYPE_PASSAGE");
      e.FORCED = entier("FORCED");
      e.DATE_REPAS_RESA = date("DATE_REPAS_RESA");
      e.NOMBRE = entier("NOMBRE");
      e.PORTE_MONNAIE = entier("PORTE_MONNAIE");
      e.NON_MODIFIABLE = entier("NON_MODIFIABLE");
      e.PASSAGE = entier("PASSAGE");
      e.LECTEUR = entier("LECTEUR");
      e.FCT_BADGE = entier("FCT_BADGE");
      e.REGIME = entier("REGIME");
      e.RESERVATION = entier("RESERVATION");
      e.REMISE_POSSIBLE = entier("REMISE_POSSIBLE");
      const int b12 = st.columnIndex(S("BADGE12"));
      if (b12 >= 0) e.BADGE12 = st.value(b12).toString();
      return 0;
    });
  } catch (const std::exception&) {
  }
  Entree = e;
  // Must follow the copy into Entree, since it works out the visible fields from the new service
  // and amount.
  AdapterService();
  try {
    AfficherSolde();
  } catch (const std::exception&) {
  }
  // AfficherSolde may price a zero amount while Edition is on, so the stored amount is put back
  // afterwards.
  Entree.MONTANT = e.MONTANT;
  MontantHT = Entree.MONTANT;
  TauxTVA = Money();
  if (modeTVA_ && e.ID != 0) {
    try {
      lire(connexion(), [&](Transaction& tr) {
        Statement st(tr, S("select * from TVA_PASSAGE where PASSAGE=?"));
        st.setParam(0, e.ID);
        st.open();
        while (st.next()) {
          TauxTVA = st.isNull(1) ? Money() : FieldValue::toMoney(st.value(1));
          MontantHT = st.isNull(2) ? Money() : FieldValue::toMoney(st.value(2));
        }
        return 0;
      });
    } catch (const std::exception&) {
    }
    // Without a VAT rate, the net amount is simply the amount of the passage.
    if (TauxTVA.sign() == 0) MontantHT = Entree.MONTANT;
    TVAVisible = estService(e.SERVICE, {5, 9});
  }
  MontantVisible = Entree.MONTANT.sign() != 0 || estService(e.SERVICE, {5, 9});
}

// ---------------------------------------------------------------- deletion

void TPassageManuel::PeriodeDuJour(const QDate& jour, int& annee, int& trimestre) {
  lire(connexion(), [&](Transaction& tr) {
    Statement st(tr, S("select ANNEECOURANTE, DEBUTT1, FINT1, DEBUTT2, FINT2, DEBUTT3, FINT3 from PARAMETRES_GENERAUX"));
    st.open();
    if (!st.next()) throw Error(S("Paramètres généraux introuvables"));
    const int courante = int(FieldValue::toInt64(st.value(0)));
    const auto jourDe = [&](int i) { return st.isNull(i) ? QDate() : FieldValue::toDateTime(st.value(i)).toQDate(); };
    annee = courante;
    trimestre = 0;
    // Keeps the last quarter begun by that day and stops if the day lies inside it. With quarters
    // from 1 September to 20 December and from 5 January, 28 December matches neither but has
    // passed the first start, so it gives quarter 1.
    for (int t = 1; t <= 3; ++t) {
      // Starts and ends alternate after the year in column 0: quarter 2 reads columns 3 and 4.
      const QDate debut = jourDe(2 * t - 1), fin = jourDe(2 * t);
      if (debut.isValid() && jour >= debut) trimestre = t;  // holidays belong to the quarter before
      if (debut.isValid() && fin.isValid() && jour >= debut && jour <= fin) break;
    }
    const QDate debutAnnee = jourDe(1), finAnnee = jourDe(6);
    if (trimestre == 0) {
      // Before the school year: its last quarter.
      annee = courante - 1;
      trimestre = 3;
    } else if (finAnnee.isValid() && jour > finAnnee && debutAnnee.isValid() && jour >= debutAnnee.addYears(1)) {
      // Reached only a full year after the first start. For a year from 1 September to 4 July, 20
      // August stays in quarter 3, while the following 10 September is quarter 1 of the next year.
      annee = courante + 1;
      trimestre = 1;
    }
    return 0;
  });
}

void TPassageManuel::Supprimer() {
  // Works on a copy, so the questions, the link and the deletion all concern the same passage.
  const TEntreePassage e = Entree;
  if (e.ID == 0) return;
  if (e.TYPEBADGE == 1) {
    int permis = 0;
    try {
      // Passages of badge type 1 can be deleted only if the setting is 1; a setting that can't be
      // read counts as a refusal.
      permis = valeur(S("select first 1 DELETE_BADGE_JETABLE from PARAM_APPLI")).toInt();
    } catch (const std::exception&) {
      permis = 0;
    }
    if (permis != 1) throw Error(S("Vous ne pouvez pas supprimer un passage pour un badge jetable."));
  }
  if (e.NON_MODIFIABLE >= 1) {
    // A protected passage needs both the confirmation and the password. Declining either one
    // leaves quietly, with nothing changed.
    if (!Confirmer(S("Ce passage est non modifiable.\r\rVoulez vous tout de même le supprimer ?"))) return;
    if (!DemanderZylPassword()) return;
  } else if (!Confirmer(S("Confirmez vous la suppression de l'enregistrement en cours ?"))) {
    return;
  }
  // A passage with an amount and an individual but no wallet must be linked before it is deleted;
  // a zero amount or a missing individual needs no link.
  const bool lier = e.PORTE_MONNAIE == 0 && e.MONTANT.sign() > 0 && e.INDIVIDU > 0;
  int annee = 0, trimestre = 0;
  if (lier) {
    // The period and the last question come before the write guard, so no transaction of this
    // method stays open while the user answers.
    PeriodeDuJour(e.JOUR.toQDate(), annee, trimestre);
    const QString libelle = contexte_.LibellePorteMonnaie(e.SERVICE, 2, trimestre, annee);
    if (!Confirmer(S("Ce passage n'est pas affecté à un Porte monnaie.  Il sera rattaché au porte monnaie \"") +
                   libelle + S("\" puis supprimé ; le solde de ce porte monnaie ne change pas (") +
                   MontantToStr(e.MONTANT) + S(" euros). Confirmer ?")))
      throw Error(S("Suppression du passage annulée"));
  }
  // The link and the deletion together: a failed deletion leaves the passage unlinked.
  WriteGuard guard(connexion());
  if (lier) {
    const int pm = monnaie()->GetIDPorteMonnaie(e.INDIVIDU, e.SERVICE, annee, trimestre, 2);
    executeSql(guard.transaction(), S("update PASSAGE set PORTE_MONNAIE = ? where ID = ?"), {pm, e.ID});
  }
  contexte_.SupprimerPassage(e.ID);
  guard.commit();
  Edition = false;
  // The row is gone by now, so looking up its id finds nothing and the form is left blank.
  ChargerPassage(e.ID);
}

// ---------------------------------------------------------------- ticket

void TPassageManuel::ImprimerTicket() {
  if (Edition) throw Error(S("Vous devez valider le passage avant d'imprimer un ticket"));
  if (Entree.ID == 0) throw Error(S("pas de passage"));
  // A refused passage has no ticket unless it was forced.
  if (Entree.REFUS != 0 && Entree.FORCED != 1)
    throw Error(S("Vous ne pouvez imprimer un ticket pour un échec de passage"));
  // Tries the known window titles in turn and stops at the first one for which posting succeeds;
  // if none does, the error below tells the user.
  for (const QString& titre : TFenetreMessages::TitresAcquisition) {
    if (TFenetreMessages::Poster(titre, S("WM_PRINT_TICKET_PASSAGE"), Entree.ID, contexte_.IdImprimante)) return;
  }
  throw Error(S("Scanning est inactif"));
}
