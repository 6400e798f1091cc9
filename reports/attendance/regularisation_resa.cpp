/*
 * Replaces each reservation id it is given with a written passage. Executer loops over the ids and
 * hands them to regulariser, which copies the reservation row into a local struct, works out hour
 * and amount, then writes in one transaction. The queries share the one dataset ds_, so a result
 * has to be copied out and closed before the next query is loaded. The last hour found and the
 * balances engine outlive a single reservation.
 */
#include "reports/attendance/regularisation_resa.h"
#include "aids/quotient_familial_aide.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace {

using Valeurs = QList<QPair<QString, QVariant>>;

void Lier(TZylClientDataSet& ds, const QString& sql, const Valeurs& valeurs) {
  ds.Close();
  ds.SetText(sql);
  for (const auto& [nom, valeur] : valeurs) ds.Params().ParamByName(nom).SetValue(valeur);
}

// Keeps a null column as an invalid QVariant, so the insert writes null again instead of 0 or an
// empty text.
QVariant Valeur(const DataSet& ds, const char* champ) {
  const Field& f = ds.FieldByName(QString::fromLatin1(champ));
  return f.IsNull() ? QVariant() : f.Value();
}

// What the new passage takes from its reservation.
struct Reservation {
  int id = 0;
  QVariant jour, porteMonnaie, individu, repas, badge, prestation, regime, quotient;
  // Null and 0 are different cases here: a null amount enters neither charging branch and the new
  // passage costs 0.
  std::optional<Money> montant;
  Money aide;
  int sousService = 0;
};

}  // namespace

TRegularisationResa::TRegularisationResa(TZylClientDataSet& ds) : ds_(ds) {}
// Defined here because the header only forward-declares TCalculSoldes, and unique_ptr needs the
// complete type to delete it.
TRegularisationResa::~TRegularisationResa() = default;

QString TRegularisationResa::Resultat::Message() const {
  QString m = QString::number(ecrits) + S(" passages ont été enregistrés");
  for (const QString& e : echecs) m += S("\n") + e;
  return m;
}

TCalculSoldes& TRegularisationResa::Soldes() {
  if (!soldes_) {
    soldes_ = std::make_unique<TCalculSoldes>();
    soldes_->CreerModules();
  }
  return *soldes_;
}

QDateTime TRegularisationResa::GetHeurePrestation(int prestation) {
  // The validity test covers the initial state: before a first success the remembered time is
  // invalid and must not be returned, even for prestation -1.
  if (prestation == prestationMemorisee_ && heureMemorisee_.isValid()) return heureMemorisee_;
  QDateTime heure(QDate(1899, 12, 30), QTime(12, 0));
  if (prestation != 0) {
    Lier(ds_,
         S(" select HEURE_DEBUT,HEURE_FIN from HEURE_ACCES h, ACCES a  where  a.regroupement = 1 and a.valeur = :P "
           "and h.acces = a.id order by h.ID"),
         {{S("P"), prestation}});
    ds_.Open();
    // A null HEURE_DEBUT in the first row counts as no slot. The throw comes before the cache is
    // updated, so the previous prestation stays remembered.
    if (ds_.Eof() || ds_.Fields(0).IsNull()) {
      ds_.Close();
      throw Error(kSansHeure);
    }
    const QTime debut = ds_.Fields(0).AsDateTime().toQDateTime().time();
    const QTime fin = ds_.Fields(1).IsNull() ? debut : ds_.Fields(1).AsDateTime().toQDateTime().time();
    ds_.Close();
    // For 11:30 to 13:30, secsTo gives 7200, half is 3600, hence 12:30. A null HEURE_FIN was
    // replaced by the start, which gives the start itself.
    heure = QDateTime(QDate(1899, 12, 30), debut < fin ? debut.addSecs(debut.secsTo(fin) / 2) : debut);
  }
  prestationMemorisee_ = prestation;
  heureMemorisee_ = heure;
  return heure;
}

void TRegularisationResa::regulariser(int id) {
  Reservation r;
  // The inner join returns no row both for an unknown id and for a missing wallet, hence one
  // message for the two.
  Lier(ds_,
       S("select p.*, pm.sous_service from passage p join porte_monnaie pm on pm.id = p.porte_monnaie where p.id= :ID"),
       {{S("ID"), id}});
  ds_.Open();
  if (ds_.Eof()) {
    ds_.Close();
    throw Error(kSansPorteMonnaie);
  }
  r.id = id;
  r.jour = Valeur(ds_, "DATE_REPAS_RESA");
  r.porteMonnaie = ds_.FieldByName(S("PORTE_MONNAIE")).AsInteger();
  r.individu = ds_.FieldByName(S("INDIVIDU")).AsInteger();
  r.repas = Valeur(ds_, "IDREPAS");
  r.badge = Valeur(ds_, "BADGE");
  r.prestation = Valeur(ds_, "PRESTATION");
  r.regime = Valeur(ds_, "REGIME");
  r.quotient = Valeur(ds_, "QUOTIENT_FAMILIAL");
  if (!ds_.FieldByName(S("MONTANT")).IsNull()) r.montant = ds_.FieldByName(S("MONTANT")).AsMoney();
  if (!ds_.FieldByName(S("AIDE")).IsNull()) r.aide = ds_.FieldByName(S("AIDE")).AsMoney();
  r.sousService = ds_.FieldByName(S("SOUS_SERVICE")).AsInteger();
  ds_.Close();

  // Read before writing: the hour and the price.
  const QDateTime heure = GetHeurePrestation(r.prestation.toInt());
  Money montant;
  QVariant aide;
  bool remettreAZero = false;
  if (AideParPassage) {
    if (r.montant && r.montant->sign() > 0) {
      // The aid is added back: 12.50 with an aid of 2.50 gives a passage of 15.00 that still
      // carries the 2.50.
      montant = *r.montant + r.aide;
      aide = QVariant::fromValue(r.aide);
      remettreAZero = true;
    }
  } else if (r.montant && r.montant->sign() == 0 && r.sousService == 2) {
    const int individu = r.individu.toInt();
    if (PrixTicket) {
      montant = PrixTicket(individu);
    } else {
      TCalculSoldes& soldes = Soldes();
      // The individual's balance is computed before the quotient is asked for its price, since
      // GetPrixTicket takes no individual. Without a quotient the amount stays 0.
      soldes.CalculSoldeIndividu(individu, true);
      TCDMMonnaie* monnaie = soldes.CDMMonnaie();
      if (monnaie != nullptr && monnaie->QuotientAide) montant = monnaie->QuotientAide->GetPrixTicket();
    }
  }

  ds_.InWriteTransaction([&] {
    // Takes the new id before Lier loads the insert, because both work on ds_.
    const QVariant nouveau = Identifiers::GetNewId(ds_, S("PASSAGE"));
    Lier(ds_,
         S("insert into PASSAGE (ID, SERVICE, JOUR, HEURE, PORTE_MONNAIE, INDIVIDU, IDREPAS, BADGE, PRESTATION, REGIME, "
           "QUOTIENT_FAMILIAL, FORCED, REFUS, TYPE_PASSAGE, MONTANT, AIDE, RESERVATION) values (:ID, 1, :JOUR, :HEURE, "
           ":PM, :INDIVIDU, :REPAS, :BADGE, :PRESTATION, :REGIME, :QF, 0, 0, 1, :MONTANT, :AIDE, :RESERVATION)"),
         {{S("ID"), nouveau},
          {S("JOUR"), r.jour},
          {S("HEURE"), heure},
          {S("PM"), r.porteMonnaie},
          {S("INDIVIDU"), r.individu},
          {S("REPAS"), r.repas},
          {S("BADGE"), r.badge},
          {S("PRESTATION"), r.prestation},
          {S("REGIME"), r.regime},
          {S("QF"), r.quotient},
          {S("MONTANT"), QVariant::fromValue(montant)},
          {S("AIDE"), aide},
          {S("RESERVATION"), r.id}});
    ds_.Execute();
    if (remettreAZero) {
      Lier(ds_, S("update PASSAGE set montant = 0 , aide = 0 where id = :ID"), {{S("ID"), r.id}});
      ds_.Execute();
    }
  });
}

TRegularisationResa::Resultat TRegularisationResa::Executer(const QList<int>& reservations) {
  Resultat res;
  int fait = 0;
  for (int id : reservations) {
    try {
      regulariser(id);
      ++res.ecrits;
    } catch (const std::exception& e) {
      // An exception can leave the dataset open in the middle of a read; closing it lets the next
      // reservation start afresh.
      ds_.Close();
      res.echecs << S("Réservation ") + QString::number(id) + S(" non régularisée : ") + MessageException(e);
    }
    // Counts attempts, failures included, so progress reaches the total even when ecrits does not.
    ++fait;
    if (Progression) Progression(fait, int(reservations.size()));
  }
  return res;
}
