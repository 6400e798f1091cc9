#pragma once
// The letter archive in the tests: the letters database courriers.gdb made
// beside the test's copy of the school (where the settings look for it), its
// rows read back on an attachment of their own, and the shared module freed
// with the test.
#include "foundation/data/varnoke_ini.h"
#include "letters/data_mod_courrier.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QFileInfo>

namespace BaseCourriers {
inline ConnectionOptions Options(const TVarnokeCSv2Ini& ini) { return TDataModCourrier::OptionsBaseCourriers(ini); }

inline void CreerBase(const TVarnokeCSv2Ini& ini) {
  if (!QFileInfo::exists(ini.GetLettersDatabase())) Schema::createLettersDatabase(Options(ini))->detach();
}

inline void Exec(const TVarnokeCSv2Ini& ini, const QString& sql, const QVariantList& valeurs = {}) {
  auto att = Attachment::attach(Options(ini));
  Transaction tr(*att);
  executeSql(tr, sql, valeurs);
  tr.commit();
  att->detach();
}

// One text per row, by ID: "INDIVIDU|NOM PRENOM|NOM_LETTRE|MAIL|ISWORDFILE|the
// first bytes of WORDFILE (4) or 'rtf' when LETTRE holds an RTF text".
inline QStringList Lignes(const TVarnokeCSv2Ini& ini) {
  auto att = Attachment::attach(Options(ini));
  QStringList out;
  {
    Transaction tr(*att, Isolation::ReadOnly);
    {
      Statement s(tr, QStringLiteral("select INDIVIDU, NOM, PRENOM, NOM_LETTRE, MAIL, ISWORDFILE, WORDFILE, LETTRE "
                                     "from ARCHIVE_COURRIER order by ID"));
      s.open();
      while (s.next()) {
        const QByteArray octets = s.value(6).toByteArray();
        const QString lettre = s.value(7).toString();
        const QString contenu = !octets.isEmpty()                        ? QString::fromLatin1(octets.left(4))
                                : lettre.startsWith(QStringLiteral("{\\rtf")) ? QStringLiteral("rtf")
                                                                         : lettre;
        out << QStringList{s.value(0).toString(), s.value(1).toString() + QLatin1Char(' ') + s.value(2).toString(),
                           s.value(3).toString(), s.value(4).toString(), s.value(5).toString(), contenu}
                   .join(QLatin1Char('|'));
      }
    }
    tr.commit();
  }
  att->detach();
  return out;
}

// The shared module goes with the test that made it.
inline void Liberer() { delete DataModCourrier(); }
}  // namespace BaseCourriers
