/*
 * Turns dotted version texts into integers that sort like versions, and keeps one database row per
 * program and computer to detect that a newer version is recorded. The constructor fills in the
 * names and the running version. Controler then reads the highest recorded version, writes its own
 * row in one transaction, and only afterwards compares and perhaps asks the user. NumeroVersion
 * and TexteVersion share the same weights, so a number built by one is taken apart by the other.
 */
#include "foundation/ui/infos_prog.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "platform/base/date_time.h"
#include "platform/base/sql_quote.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QStringList>
#include <array>

namespace {
// The limits keep each part inside its own decimal slot and the sum inside a 32-bit int:
// 20.99.99.9999 gives 2099999999, below 2147483647.
constexpr std::array<int, 4> Maximums = {20, 99, 99, 9999};
constexpr std::array<int, 4> Poids = {100000000, 1000000, 10000, 1};
}  // namespace

int TInfosProg::NumeroVersion(const QString& versionText) {
  const QStringList parts = versionText.trimmed().split(QLatin1Char('.'));
  if (parts.isEmpty() || parts.size() > 4) return 0;
  int number = 0;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    // Nine digits at most, so toInt cannot overflow before the value is capped. An empty text
    // splits into one empty part and is refused here too.
    if (part.isEmpty() || part.size() > 9) return 0;
    for (QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    number += std::min(part.toInt(), Maximums[std::size_t(i)]) * Poids[std::size_t(i)];
  }
  return number;
}

QString TInfosProg::TexteVersion(int number) {
  if (number < Poids[0]) return QString::number(number);
  QStringList parts;
  for (int poids : Poids) {
    parts << QString::number(number / poids);
    number %= poids;
  }
  return parts.join(QLatin1Char('.'));
}

TInfosProg::TInfosProg()
    : NomOrdinateur(GetNomOrdinateur()), NomProgramme(GetNomProgramme()), Version(NumeroVersion(GetVersionProgramme())) {}

void TInfosProg::EnregistrerVersion(Attachment& connection) {
  TInfosProg infos;
  infos.Controler(connection, true);
}

bool TInfosProg::Controler(Attachment& connection, bool silencieux) {
  const QString prog = QuotedStr(NomProgramme);
  const QString ligne = QStringLiteral(" where PROG_NAME=") + prog + QStringLiteral(" and COMPUTER=") + QuotedStr(NomOrdinateur);
  int controleInactive = 0;
  {
    // The version is recorded before any question: a dialog left open must not hold the row.
    Transaction tr(connection);
    // Read before this version is written, over every computer including this one; no row at all
    // gives 0.
    VersionMax = selectValue(tr, QStringLiteral("select max(version) from INFOS_PROGRAMMES where PROG_NAME=") + prog).toInt();
    Statement st(tr, QStringLiteral("select VERSION, CONTROLE_INACTIVE from INFOS_PROGRAMMES") + ligne);
    st.open();
    const QVariantList valeurs{Version, QVariant::fromValue(DateTime::now())};
    if (st.next()) {
      const int versionLigne = st.value(0).toInt();
      controleInactive = st.value(1).toInt();
      st.close();
      // Only a strictly higher version rewrites the row, which also switches the warning back on.
      if (versionLigne < Version) {
        executeSql(tr, QStringLiteral("update INFOS_PROGRAMMES set VERSION=?, DATE_MAJ=?, CONTROLE_INACTIVE=0") + ligne, valeurs);
        controleInactive = 0;
      }
    } else {
      st.close();
      executeSql(tr,
                 QStringLiteral("insert into INFOS_PROGRAMMES (PROG_NAME, COMPUTER, VERSION, DATE_MAJ, CONTROLE_INACTIVE) "
                                "values (?, ?, ?, ?, 0)"),
                 {NomProgramme, NomOrdinateur, Version, QVariant::fromValue(DateTime::now())});
    }
    tr.commit();
  }
  if (Version >= VersionMax || controleInactive == 1) return true;
  if (!silencieux) {
    const QString question =
        QStringLiteral("Une version du programme plus récentes (") + TexteVersion(VersionMax) + QStringLiteral(" au lieu de ") +
        TexteVersion(Version) + QStringLiteral(")  est installée sur un autre poste. ") +
        QStringLiteral("Il est conseillé de mettre à jour la version de ce programme. ") + QStringLiteral("\r\r") +
        QStringLiteral("Voulez-vous de nouveau afficher ce message au prochain lancement ?");
    // Answering no still returns false this time; the stored 1 takes effect at the next call.
    if (!DemandeOuiNon(question, true)) {
      Transaction tr(connection);
      executeSql(tr, QStringLiteral("update INFOS_PROGRAMMES set CONTROLE_INACTIVE=1") + ligne);
      tr.commit();
    }
  }
  return false;
}
