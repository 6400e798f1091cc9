/*
 * Loads, checks and rewrites the RESA_JOURS planning, converting between stored week positions and
 * the texts of a grid row. Charger keeps each record's raw values in lus_ beside the row it
 * showed. Enregistrer empties the table and fills it again, using lus_ to put untouched records
 * back unchanged. Charger must therefore run first on the same object: records it has not read are
 * deleted and cannot be restored.
 */
#include "admin/resa_jours.h"
#include "app/session/droits_actions.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include <QtCore/QTime>
#include <memory>

const QString MessageJourDebutManquant = QStringLiteral("Vous devez renseigner le jour de dédut");
const QString MessageJourFinManquant = QStringLiteral("Vous devez renseigner le jour de fin");

namespace {
// The weekday of a week position, brought back into 1..7.
int jourDe(const DateTime& position) {
  const int n = int(position.dayNumber());
  // Adding 7 before the second modulo keeps the result positive for days before 1. Day 8 gives 7 %
  // 7 + 1 = 1, Monday; day 0 gives (-1 + 7) % 7 + 1 = 7, Sunday.
  return ((n - 1) % 7 + 7) % 7 + 1;
}

QString heureDe(const DateTime& position) {
  return QString::asprintf("%02d:%02d", position.hour(), position.minute());
}

DateTime position(int jour, const QString& heure) {
  const QTime t = QTime::fromString(heure.trimmed(), QStringLiteral("HH:mm"));
  DateTime p = DateTime::fromDayNumber(jour);
  // An empty or malformed hour leaves the position at midnight. Day 4 with "11:00" becomes day 4
  // plus 39,600,000 ms.
  if (t.isValid()) p = p.addMs(qint64(t.msecsSinceStartOfDay()));
  return p;
}

// The id of the designation: in the combo's list first, else among all
// (the name a loaded row shows, whatever its service).
QVariant idDe(const QList<QPair<int, QString>>& liste, const QList<QPair<int, QString>>& toutes,
              const QString& designation) {
  if (designation.trimmed().isEmpty()) return QVariant();
  // The order settles duplicates: when two services use the same designation, the id from the
  // combo's own list wins. A name found in neither list gives a null value.
  for (const QList<QPair<int, QString>>* l : {&liste, &toutes})
    for (const auto& [id, nom] : *l)
      if (nom == designation) return id;
  return QVariant();
}
}  // namespace

TResaJoursDM::TResaJoursDM(QObject* connection) : connection_(connection) {}

QList<QPair<int, QString>> TResaJoursDM::liste(const QString& sql) {
  auto ds = std::make_unique<TZylClientDataSet>();
  BindToConnectionOrGlobal(*ds, connection_);
  ds->OpenSQL(sql);
  QList<QPair<int, QString>> out;
  for (ds->First(); !ds->Eof(); ds->Next()) out << qMakePair(ds->Fields(0).AsInteger(), ds->Fields(1).AsString());
  return out;
}

QList<QPair<int, QString>> TResaJoursDM::Prestations() {
  return liste(QStringLiteral("select id, designation from PRESTATION where service = 1"));
}

QList<QPair<int, QString>> TResaJoursDM::Lecteurs() {
  return liste(QStringLiteral("select id, designation from LECTEUR where service = 4"));
}

QList<TLignePlanning> TResaJoursDM::Charger() {
  // Names are looked up among all services, unlike Prestations and Lecteurs, so a record pointing
  // outside the combo lists still shows its designation.
  const QList<QPair<int, QString>> prestations = liste(QStringLiteral("select id, designation from PRESTATION"));
  const QList<QPair<int, QString>> lecteurs = liste(QStringLiteral("select id, designation from LECTEUR"));
  auto nomDe = [](const QList<QPair<int, QString>>& l, int id) {
    for (const auto& [i, nom] : l)
      if (i == id) return nom;
    return QString();
  };
  auto ds = std::make_unique<TZylClientDataSet>();
  BindToConnectionOrGlobal(*ds, connection_);
  ds->OpenSQL(QStringLiteral("select * from RESA_JOURS order by JOUR_RESERVER"));
  QList<TLignePlanning> out;
  lus_.clear();
  // Keeps a database null as a null QVariant, so that writing the record back stores null again
  // and not 0.
  auto brut = [&](const char* colonne) {
    const Field& f = ds->FieldByName(QLatin1String(colonne));
    return f.IsNull() ? QVariant() : f.Value();
  };
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TLignePlanning l;
    const Field& debut = ds->FieldByName(QStringLiteral("DEBUT"));
    const Field& fin = ds->FieldByName(QStringLiteral("FIN"));
    // A record that cannot be shown (no day, no window) leaves its row empty.
    const QString jour = TJoursConvert::JourToString(ds->FieldByName(QStringLiteral("JOUR_RESERVER")).AsInteger());
    if (!jour.isEmpty() && !debut.IsNull() && !fin.IsNull()) {
      l.Jour = jour;
      l.DebutJour = TJoursConvert::JourToString(jourDe(debut.AsDateTime()));
      l.DebutHeure = heureDe(debut.AsDateTime());
      l.FinJour = TJoursConvert::JourToString(jourDe(fin.AsDateTime()));
      l.FinHeure = heureDe(fin.AsDateTime());
      l.Prestation = nomDe(prestations, ds->FieldByName(QStringLiteral("PRESTATION")).AsInteger());
      const int lecteur = ds->FieldByName(QStringLiteral("LECTEUR")).AsInteger();
      if (lecteur > 0) l.Lecteur = nomDe(lecteurs, lecteur);
    }
    // Hidden records are appended too, with an empty row; Enregistrer recognises them by Vide().
    lus_.append({l, {brut("JOUR_RESERVER"), brut("DEBUT"), brut("FIN"), brut("PRESTATION"), brut("LECTEUR")}});
    out << l;
  }
  return out;
}

void TResaJoursDM::Enregistrer(const QList<TLignePlanning>& lignes) {
  // The general parameters' planning: their function right.
  ExigerDroitFonction(FonctionParametres);
  struct Ligne {
    int jour, debutJour, finJour;
    const TLignePlanning* texte;
  };
  QList<Ligne> aEcrire;
  // All rows are checked before the table is touched. Each Ligne points into `lignes` and does not
  // copy the row, so that list must stay unchanged until the inserts are done.
  for (const TLignePlanning& l : lignes) {
    if (l.Vide()) continue;
    const int debut = TJoursConvert::StringToJour(l.DebutJour.trimmed());
    if (debut == 0) throw Error(MessageJourDebutManquant);
    const int fin = TJoursConvert::StringToJour(l.FinJour.trimmed());
    if (fin == 0) throw Error(MessageJourFinManquant);
    aEcrire << Ligne{TJoursConvert::StringToJour(l.Jour.trimmed()), debut, fin, &l};
  }
  const QList<QPair<int, QString>> prestations = Prestations();
  const QList<QPair<int, QString>> lecteurs = Lecteurs();
  const QList<QPair<int, QString>> toutesPrestations = liste(QStringLiteral("select id, designation from PRESTATION"));
  const QList<QPair<int, QString>> tousLecteurs = liste(QStringLiteral("select id, designation from LECTEUR"));
  // The cast gives null for a missing connection as well as for an object of another type; both
  // fall back to the global connection.
  SqlConnection* connexion = dynamic_cast<SqlConnection*>(connection_);
  if (!connexion) connexion = GlobalSQLConnection();
  if (!connexion) throw Error(QStringLiteral("Connexion à la base de données fermée"));
  try {
    WriteGuard guard(*connexion);
    Transaction& tr = guard.transaction();
    // The delete shares the transaction of the inserts below, so the old planning is only lost if
    // they all succeed.
    executeSql(tr, QStringLiteral("delete from RESA_JOURS"));
    const QString inserer = QStringLiteral("insert into RESA_JOURS (JOUR_RESERVER, DEBUT, FIN, PRESTATION, LECTEUR) "
                                           "values (?, ?, ?, ?, ?)");
    // Each record read is written back as stored while a row still shows
    // it; those no row could show stay.
    QList<bool> repris(lus_.size(), false);
    for (int i = 0; i < lus_.size(); ++i)
      if (lus_[i].first.Vide()) {
        repris[i] = true;
        executeSql(tr, inserer, lus_[i].second);
      }
    for (const Ligne& l : aEcrire) {
      int lu = -1;
      // The comparison is exact, letter case included. Changing "11:00" to "11:30" breaks the
      // match, and the row is then written from its texts, without the stored seconds. Two
      // identical rows claim two different records; a third with no record left is inserted as
      // new.
      for (int i = 0; i < lus_.size() && lu < 0; ++i)
        if (!repris[i] && lus_[i].first == *l.texte) lu = i;
      if (lu >= 0) {
        repris[lu] = true;
        executeSql(tr, inserer, lus_[lu].second);
        continue;
      }
      executeSql(tr, inserer,
                 {l.jour, QVariant::fromValue(position(l.debutJour, l.texte->DebutHeure)),
                  QVariant::fromValue(position(l.finJour, l.texte->FinHeure)),
                  idDe(prestations, toutesPrestations, l.texte->Prestation),
                  idDe(lecteurs, tousLecteurs, l.texte->Lecteur)});
    }
    // Must stay the last step of the block: an exception from an insert skips it.
    guard.commit();
  } catch (const DbError& e) {
    throw Error(QStringLiteral("Erreur : Plusieurs enregistrements sont identiques, la configuration n'a pas été "
                               "enregistrée (") +
                MessageException(e) + QLatin1Char(')'));
  }
}

QList<TLignePlanning> TResaJoursDM::ConfigurationParDefaut(bool avecMercredi) {
  // Builds one row from the reserved day and the day its window opens. l(1, 5) opens on Friday and
  // ends on Monday, so the start position 5 is above the end position 1 and the window runs over
  // the weekend.
  auto l = [](int jour, int veille) {
    return TLignePlanning{TJoursConvert::JourToString(jour), TJoursConvert::JourToString(veille), QStringLiteral("11:00"),
                          TJoursConvert::JourToString(jour), QStringLiteral("10:30"), QString(), QString()};
  };
  QList<TLignePlanning> out{l(1, 5), l(2, 1)};
  if (avecMercredi) out << l(3, 2);
  // Thursday still opens on Wednesday when Wednesday itself is left out.
  out << l(4, 3) << l(5, 4);
  return out;
}
