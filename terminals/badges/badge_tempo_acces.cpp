/*
 * Proposes a temporary badge number for an individual and binds it to a card in the table BADGE.
 * Charger comes first: it sets Individu and NumeroCharge, on which Enregistrer relies to decide
 * whether the individual's row must change; with Individu at 0 only the card and the number are
 * bound. Loading, the search for a number, the checks and the writes share the dataset ds_, so a
 * query is closed before the next one starts. A proposed number is not reserved, which is why
 * Enregistrer checks it again before writing.
 */
#include "terminals/badges/badge_tempo_acces.h"
#include "foundation/common/messages.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "terminals/badges/requetes_liees.h"
#include "terminals/badges/unicite_badges.h"

bool BadgeTempoActif(TZylClientDataSet& requete) {
  try {
    requete.OpenSQL(QStringLiteral("select BADGE_TEMPO_ACTIF, BADGE_TEMPO_VABRUNE from PARAM_APPLI"));
    // Eof is tested first so that an empty table gives false without reading a field.
    const bool actif = !requete.Eof() && requete.Fields(0).AsInteger() == 1 && requete.Fields(1).AsInteger() == 1;
    requete.Close();
    return actif;
  } catch (const std::exception&) {
    // A failed query, for instance on a database lacking one of the columns, means that the
    // feature is off, and the caller's dataset is left closed for its next use.
    requete.Close();
    return false;
  }
}

TBadgeTempoAcces::TBadgeTempoAcces(QObject* connection) : ds_(std::make_unique<TZylClientDataSet>()) {
  LierDataset(*ds_, connection);
}

// Defined here and not in the header, where TZylClientDataSet is only declared: unique_ptr needs
// the complete type to delete it.
TBadgeTempoAcces::~TBadgeTempoAcces() = default;

bool TBadgeTempoAcces::Charger(int individu) {
  Individu = individu;
  // The left join keeps an individual whose number has no card; only the first row is read.
  OuvrirLie(*ds_,
            QStringLiteral("select i.badge_tempo, b.badge_num , i.nom, i.prenom from individu i left join BADGE b on "
                           "b.badge = i.badge_tempo  where i.id = :ID"),
            {{QStringLiteral("ID"), individu}});
  const bool trouve = !ds_->Eof();
  if (trouve) {
    NumeroCharge = ds_->FieldByName(QStringLiteral("BADGE_TEMPO")).AsInteger();
    Numero = NumeroCharge;
    Carte = ds_->FieldByName(QStringLiteral("BADGE_NUM")).AsString();
    LibelleIndividu = QStringLiteral("Individu : ") + ds_->FieldByName(QStringLiteral("PRENOM")).AsString() +
                      QLatin1Char(' ') + ds_->FieldByName(QStringLiteral("NOM")).AsString();
  }
  ds_->Close();
  // NumeroCharge stays 0 when a number is merely proposed, so Enregistrer sees a change and writes
  // it to the individual.
  if (Numero == 0) Numero = ProchainNumero();
  return trouve;
}

int TBadgeTempoAcces::ProchainNumero() {
  const int max = ds_->GetSQLInteger(
      QStringLiteral("select max(badge_tempo) as maxb from individu where badge_tempo between 30000 and 32000 "));
  // Past the band, and past a number taken there, the next one nobody holds.
  const QSet<int> pris = TUniciteBadges(*ds_).NumerosPrisPourBadgeTempo();
  // With 30012 as the largest this gives 30013. With 32000 as the largest and 32001 held, the loop
  // moves on to 32002.
  int numero = max < 30000 ? 30000 : max + 1;
  while (pris.contains(numero)) ++numero;
  return numero;
}

std::optional<QChar> TBadgeTempoAcces::ToucheCarte(QChar touche) {
  if (touche == QChar(8) || touche == QChar(127)) return touche;
  if (touche >= QLatin1Char('0') && touche <= QLatin1Char('9')) return touche;
  if (touche >= QLatin1Char('A') && touche <= QLatin1Char('F')) return touche;
  // Upper case gives a card one spelling, since Enregistrer compares the text exactly as it
  // receives it.
  if (touche >= QLatin1Char('a') && touche <= QLatin1Char('f')) return touche.toUpper();
  return std::nullopt;
}

bool TBadgeTempoAcces::Enregistrer(const QString& carte, int numero) {
  if (carte.isEmpty() || numero == 0) {
    AfficheMessage(QStringLiteral("les numéros de badges doivent être renseignés"));
    return false;
  }
  TUniciteBadges unicite(*ds_);
  if (Individu > 0)
    if (const auto refus = unicite.RefusBadgeTempo(Individu, numero)) {
      AfficheMessage(refus->Detail());
      return false;
    }
  // Asked before the transaction opens, so no lock waits on the user's answer.
  if (const int autre = unicite.AutreBadgeDeCarte(carte, numero);
      autre > 0 &&
      !DemandeOuiNon(QStringLiteral("Cette carte est déjà affecté au badge %1. Confirmer sa nouvelle affectation ? ").arg(autre),
                     false))
    return false;
  ds_->InWriteTransaction([&] {
    // The number's former card goes, unless the number is another
    // individual's badge too (allowed by BADGE_TEMPO_AND_BADGE1): his cards stay.
    ExecuterLie(*ds_,
                QStringLiteral("delete from badge where badge_num = :CARTE or (badge = :BADGE and not exists("
                               "select 1 from INDIVIDU where BADGE = :AUTRE and ID <> :ID))"),
                {{QStringLiteral("CARTE"), carte},
                 {QStringLiteral("BADGE"), numero},
                 {QStringLiteral("AUTRE"), numero},
                 {QStringLiteral("ID"), Individu}});
    // Comes after the delete so that the card keeps one binding: moving 04A1B2 from 30002 to 30013
    // removes the old row, then adds the new one.
    ExecuterLie(*ds_, QStringLiteral("insert into BADGE (badge,badge_num) values (:BADGE, :CARTE)"),
                {{QStringLiteral("BADGE"), numero}, {QStringLiteral("CARTE"), carte}});
    if (Individu > 0 && numero != NumeroCharge)
      ExecuterLie(*ds_, QStringLiteral("update individu set badge_tempo = :BADGE where id = :ID"),
                  {{QStringLiteral("BADGE"), numero}, {QStringLiteral("ID"), Individu}});
  });
  // Reached only once the transaction has succeeded; after an error the object still describes
  // what the database holds.
  if (Individu > 0) NumeroCharge = numero;
  Numero = numero;
  Carte = carte;
  AfficheMessage(QStringLiteral("Le badge a été enregistré"));
  return true;
}
