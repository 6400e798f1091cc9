/*
 * Brings receipts entered before the SEPA follow-up in line with the last direct-debit file, once
 * per database. The transaction first reads the done flag, then the date of the last file, and the
 * two data updates run only if that date is recent enough. The flag is written last, in the same
 * transaction as the updates, so it is committed together with them.
 */
#include "banking/prelevements_sepa.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDate>

namespace {
// Fewer than 13 whole months from `dernier` to `date`.
bool recent(DateTime dernier, DateTime date) {
  const QDate a = dernier.toQDate(), b = date.toQDate();
  // The day of the month decides whether the last month is whole. From 15 January 2023 to 14
  // February 2024 the count is 13, lowered to 12, so still recent; one day later it stays 13 and
  // is not.
  int mois = (b.year() - a.year()) * 12 + (b.month() - a.month());
  if (b.day() < a.day()) --mois;
  return mois < 13;
}
}  // namespace

void MajPremierPrelevementSEPA(Attachment& db) {
  try {
    Transaction tr(db);
    {
      Statement st(tr, S("select PARAMETRES_GENERAUX.sepa_first_procedure_done  from PARAMETRES_GENERAUX "));
      st.open();
      const bool fait = st.next() && !st.isNull(0) && st.value(0).toInt() == 1;
      st.close();
      if (fait) {
        tr.commit();
        return;
      }
    }
    std::optional<DateTime> dernier;
    {
      Statement st(tr, S("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX"));
      st.open();
      if (st.next() && !st.isNull(0)) dernier = st.value(0).value<DateTime>();
      st.close();
    }
    if (dernier && recent(*dernier, DateTime::now())) {
      // Shared end of both updates, so they pick the same receipts. It closes the parenthesis each
      // caller opens and brings the last parameter: index 0 in the first update, index 1 in the
      // second.
      const QString queue =
          S(" join MODE_REGLEMENT on f.mode=MODE_REGLEMENT.id  and  MODE_REGLEMENT.designation='<PRELEVEMENT>' "
            " where  f.MONTANT<>0 and f.TYPE_ENREG=1 and f.RUM is not null   and f.date_encaissement >= ?)");
      Statement a(tr, S(" update FINANCES  set sepa_isNotFirst = 1   where  id in (select f.id from finances f ") + queue);
      a.setParam(0, QVariant::fromValue(dernier->datePart().addDays(-15)));
      a.execute();
      Statement b(tr, S(" update individu set sepa_last_prelev = ? where id in (select f.individu  from finances f  ") +
                          queue);
      b.setParam(0, QVariant::fromValue(dernier->datePart()));
      b.setParam(1, QVariant::fromValue(dernier->datePart().addDays(-15)));
      b.execute();
    }
    // Also reached when there is no file date or an old one: the flag is set although no receipt
    // was touched.
    Statement fin(tr, S("update PARAMETRES_GENERAUX set sepa_first_procedure_done = 1"));
    fin.execute();
    tr.commit();
  } catch (const std::exception& e) {
    if (TLogger* log = ApplicationLog())
      log->LogWithDate(S("Mise à jour des encaissements de type \"prélèvement SEPA\" : ") + MessageException(e));
  }
}

void MajPremierPrelevementSEPA() {
  if (Attachment* db = GetGlobalConnection()) MajPremierPrelevementSEPA(*db);
}
