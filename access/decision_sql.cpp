/*
 * Runs parameterised SQL for a decision and builds the day column and time values it binds. The
 * constructor settles which transaction serves the object's whole life: the connection's active
 * one, or else a private one. Row reading goes through Lignes, on which Valeur and then Entier are
 * built, while Executer runs its statement directly. A borrowed transaction is left open for its
 * owner to end.
 */
#include "access/decision_sql.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <array>

QString ColonneJour(int jour) {
  static const std::array<const char*, 7> colonnes = {"LUNDI", "MARDI", "MERCREDI", "JEUDI",
                                                      "VENDREDI", "SAMEDI", "DIMANCHE"};
  // Checked before indexing, since day 1 maps to index 0 and day 7 to index 6.
  if (jour < 1 || jour > 7) throw Error(QStringLiteral("Jour de la semaine %1 inconnu").arg(jour));
  return QString::fromLatin1(colonnes[std::size_t(jour - 1)]);
}

QString AvecJour(const QString& modele, int jour) {
  QString texte = modele;
  return texte.replace(QStringLiteral("{JOUR}"), ColonneJour(jour));
}

QVariant HeureSQL(DateTime moment) {
  // Integer division drops the milliseconds: 12:00:20.750 is 43220750 ms and becomes 43220000.
  return QVariant::fromValue(DateTime::fromMs(moment.msOfDay() / 1000 * 1000));
}

QVariant JourSQL(DateTime moment) { return QVariant::fromValue(moment.datePart()); }

LectureDecision::LectureDecision(TZylClientDataSet& dataSet) {
  SqlConnection* connexion = dataSet.BoundSQLConnection();
  if (!connexion) throw Error(QStringLiteral("Le jeu de données de la décision n'est lié à aucune connexion"));
  tr_ = connexion->ActiveTransaction();
  if (!tr_) {
    // propre_ stays null when a transaction is borrowed, which is how the destructor knows to
    // leave it alone.
    propre_ = std::make_unique<Transaction>(connexion->attachment(), Isolation::ReadCommitted, connexion->LockTimeout());
    tr_ = propre_.get();
  }
}

LectureDecision::~LectureDecision() {
  // A reading of its own only read or wrote what one call needed: it
  // commits unless unwinding from an error.
  if (propre_ && propre_->isActive()) {
    // Destructors are noexcept by default, so an exception escaping from here would terminate the
    // program.
    try {
      if (std::uncaught_exceptions() == 0) propre_->commit();
      else propre_->rollback();
    } catch (...) {
    }
  }
}

namespace {
void lier(Statement& st, const QVariantList& valeurs) {
  for (int i = 0; i < valeurs.size(); ++i) st.setParam(i, valeurs[i]);
}
}  // namespace

void LectureDecision::Lignes(const QString& sql, const QVariantList& valeurs,
                             const std::function<bool(Statement&)>& lire) {
  Statement st(*tr_, sql);
  lier(st, valeurs);
  st.open();
  while (st.next())
    if (!lire(st)) break;
  st.close();
}

QVariant LectureDecision::Valeur(const QString& sql, const QVariantList& valeurs) {
  QVariant v;
  Lignes(sql, valeurs, [&](Statement& st) {
    v = st.value(0);
    // Returning false ends the loop in Lignes after the first row.
    return false;
  });
  return v;
}

int LectureDecision::Entier(const QString& sql, const QVariantList& valeurs) {
  const QVariant v = Valeur(sql, valeurs);
  return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

qint64 LectureDecision::Executer(const QString& sql, const QVariantList& valeurs) {
  Statement st(*tr_, sql);
  lier(st, valeurs);
  return st.execute();
}
