/*
 * Keeps the late arrivals of one individual in memory as a copy of the rows in TICKET_RETARD.
 * ChargerIndividu chooses the individual and has to come first, because adding, or deleting for
 * one person, does nothing while none is chosen. Each write is followed by a reload, so the list
 * follows the database. Deleting for everybody needs no individual, and the ticket itself is
 * posted as a message to another program's window.
 */
#include "terminals/passages/tickets_retard.h"
#include "app/messages_fenetres.h"
#include "foundation/common/constants.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/field.h"
#include "terminals/badges/requetes_liees.h"

// Defined after the includes, so that this one-letter macro cannot alter the headers.
#define S QStringLiteral

TTicketsRetard::TTicketsRetard(bool actif, QObject* connection)
    : actif_(actif), ds_(std::make_unique<TZylClientDataSet>()) {
  LierDataset(*ds_, connection);
}

// Defined here because the header only declares TZylClientDataSet, and unique_ptr needs the
// complete type to delete it.
TTicketsRetard::~TTicketsRetard() = default;

void TTicketsRetard::ChargerIndividu(int individu) {
  if (!actif_) return;
  individu_ = individu;
  // Emptied before the query: if opening raises, the rows of the former individual are not left
  // under the new one.
  retards_.clear();
  OuvrirLie(*ds_, S("select * from TICKET_RETARD where individu=:individu order by jour desc, heure desc"),
            {{S("individu"), individu}});
  for (ds_->First(); !ds_->Eof(); ds_->Next())
    retards_ << Retard{ds_->FieldByName(S("JOUR")).AsDateTime().toQDate(), ds_->FieldByName(S("HEURE")).AsDateTime().toQTime()};
  ds_->Close();
}

// Returns silently when there is nothing to write to; the public callers still return their
// Retard.
void TTicketsRetard::ajouter(const Retard& r) {
  if (!actif_ || individu_ == 0) return;
  ExecuterLie(*ds_, S("insert into TICKET_RETARD (INDIVIDU, JOUR, HEURE) values (:INDIVIDU, :JOUR, :HEURE)"),
              {{S("INDIVIDU"), individu_}, {S("JOUR"), r.Jour}, {S("HEURE"), r.Heure}});
  // Reloading puts the new row at its place in the order, which appending would not.
  ChargerIndividu(individu_);
}

TTicketsRetard::Retard TTicketsRetard::AjouterMaintenant(const QDateTime& maintenant) {
  const QTime t = maintenant.time();
  // Drops the milliseconds (08:17:42.500 becomes 08:17:42), as Supprimer finds HEURE by equality.
  const Retard r{maintenant.date(), QTime(t.hour(), t.minute(), t.second())};
  ajouter(r);
  return r;
}

TTicketsRetard::Retard TTicketsRetard::AjouterA(QDate jour, QTime heure) {
  // Checked before ajouter tests actif_, so a missing hour raises even when the service is
  // inactive.
  if (!heure.isValid() || heure == QTime(0, 0)) throw Error(S("Veuillez renseigner l'heure"));
  const Retard r{jour, heure};
  ajouter(r);
  return r;
}

void TTicketsRetard::Supprimer(const Retard& r) {
  if (!actif_ || individu_ == 0) return;
  // "rows 1" spares the twins of a row, which the where clause cannot tell apart.
  ExecuterLie(*ds_, S("delete from TICKET_RETARD where INDIVIDU = :INDIVIDU and JOUR = :JOUR and HEURE = :HEURE rows 1"),
              {{S("INDIVIDU"), individu_}, {S("JOUR"), r.Jour}, {S("HEURE"), r.Heure}});
  ChargerIndividu(individu_);
}

void TTicketsRetard::SupprimerPourIndividu(std::optional<QDate> avant) {
  if (!actif_ || individu_ == 0) return;
  // The bound is strict: rows of the day `avant` itself stay.
  if (avant)
    ExecuterLie(*ds_, S("delete from TICKEt_RETARD where individu = :INDIVIDU and JOUR < :JOUR"),
                {{S("INDIVIDU"), individu_}, {S("JOUR"), *avant}});
  else
    ExecuterLie(*ds_, S("delete from TICKEt_RETARD where individu = :INDIVIDU"), {{S("INDIVIDU"), individu_}});
  ChargerIndividu(individu_);
}

void TTicketsRetard::SupprimerPourTous(std::optional<QDate> avant) {
  if (!actif_) return;
  if (avant)
    ExecuterLie(*ds_, S("delete from TICKET_RETARD  where JOUR < :JOUR"), {{S("JOUR"), *avant}});
  else
    ExecuterLie(*ds_, S("delete from TICKET_RETARD "));
  if (individu_) ChargerIndividu(individu_);
}

qint32 TTicketsRetard::ParametreDateHeure(QDate jour, QTime heure) {
  const DateTime instant = DateTime::fromQDateTime(QDateTime(jour, heure));
  const qint64 valeur = ToCurrency(instant.toDays()).raw();
  // Masked as unsigned, then read as signed: a value from 2^31 on comes out negative or wrapped.
  return qint32(quint32(quint64(valeur) & 0xFFFFFFFFu));
}

void TTicketsRetard::ImprimerTicket(const Retard& r) const {
  if (!actif_) return;
  // Titles are tried in order and the first that takes the message ends the search, so one ticket
  // is asked for.
  for (const QString& titre : TFenetreMessages::TitresAcquisition)
    if (TFenetreMessages::Poster(titre, S("WM_PRINT_TICKET_RETARD"), individu_, ParametreDateHeure(r.Jour, r.Heure)))
      return;
  throw Error(S("Scanning est inactif"));
}
