/*
 * Turns one PASSAGE row into a line of text. LibellePassage reads the columns through a callback,
 * chooses between the refusal message, the forced or regularised wording and the plain message,
 * and leaves the booking wording to texteReservation. The two dataset functions supply that
 * callback for a DataSet row and go through the same path.
 */
#include "access/passage_libelle.h"
#include "platform/base/date_time.h"
#include "platform/data/dataset.h"
#include "platform/data/display_format.h"
#include "platform/data/field_value.h"

namespace {
// A missing column and a null both read as 0, so a row without REFUS or FORCED counts as accepted
// and not forced.
int entier(const QVariant& v) { return v.isValid() && !v.isNull() ? int(FieldValue::toInt64(v)) : 0; }
QString texte(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }
bool vide(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The reservation part: empty outside the reservations (service 4).
QString texteReservation(const ColonnePassageFn& colonne, const NomRepasFn& nomRepas, bool formeListe,
                         bool accepte, bool manuel) {
  if (entier(colonne(QStringLiteral("SERVICE"))) != 4) return {};
  QString out;
  const QVariant dateResa = colonne(QStringLiteral("DATE_DE_RESERVATION"));
  if (!vide(dateResa)) {
    // The manual wording needs an accepted passage; a refused one starts with "du " however it was
    // entered.
    if (accepte && manuel) out = QStringLiteral("Résa manuelle ");
    else if (accepte) out = formeListe ? QStringLiteral("Résa le ") : QStringLiteral("Réservé le ");
    else out = QStringLiteral("du ");
    const DateTime d = FieldValue::toDateTime(dateResa);
    // The hour appears only when the time of day is not zero: 12 March 10:30 gives "12 mars -
    // 10:30", midnight gives "12 mars".
    out += DisplayFormat::formatDateTime(d.ticksOfDay() != 0 ? QStringLiteral("dd mmm - hh:nn") : QStringLiteral("dd mmm"), d);
  } else {
    const int idRepas = entier(colonne(QStringLiteral("IDREPAS")));
    out = QLatin1Char('"') + (nomRepas ? nomRepas(idRepas) : QString()) + QLatin1Char('"');
    out += accepte ? QStringLiteral(" réservé pour le ") : QStringLiteral(" du ");
    const QVariant dateRepas = colonne(QStringLiteral("DATE_REPAS_RESA"));
    if (!vide(dateRepas)) out += DisplayFormat::formatDateTime(QStringLiteral("dd mmm"), FieldValue::toDateTime(dateRepas));
  }
  return formeListe ? QStringLiteral(" - ") + out : out;
}
}  // namespace

QString LibellePassage(const ColonnePassageFn& colonne, const NomRepasFn& nomRepas) {
  const bool force = entier(colonne(QStringLiteral("FORCED"))) == 1;
  // Forcing wins over a refusal: REFUS 2 with FORCED 1 is accepted.
  const bool accepte = entier(colonne(QStringLiteral("REFUS"))) == 0 || force;
  const bool manuel = entier(colonne(QStringLiteral("TYPE_PASSAGE"))) == 1;
  const QString messages = texte(colonne(QStringLiteral("MESSAGES")));
  const int service = entier(colonne(QStringLiteral("SERVICE")));
  // Outside service 4 the reservation part is empty, so a refusal there shows its message alone.
  if (!accepte) return messages + texteReservation(colonne, nomRepas, true, accepte, manuel);
  QString out;
  if (service == 1 || service == 3) {
    if (force) out = QStringLiteral("Passage forcé");
    else if (manuel) out = QStringLiteral("Passage régularisé");
    else out = messages;
  } else if (service == 4) {
    out = texteReservation(colonne, nomRepas, false, accepte, manuel);
  } else {
    out = messages;
  }
  if (service == 3) {
    const QVariant lecteur = colonne(QStringLiteral("lecteurDes"));
    // Tests that the column exists, not that it has a value, which is why the dataset callback
    // must tell the two apart.
    if (lecteur.isValid()) out = texte(lecteur) + QLatin1Char(' ') + out;
  }
  return out;
}

QString GetPassageLibelleAt(const DataSet& passages, int row, const NomRepasFn& nomRepas) {
  return LibellePassage(
      [&](const QString& nom) -> QVariant {
        const Field* f = passages.FindField(nom);
        if (!f) return {};
        const QVariant v = f->ValueAt(row);
        // A typed null is valid but null, whereas the absent column above gives an invalid
        // variant.
        return v.isValid() ? v : QVariant(QMetaType(QMetaType::QString));  // present but null
      },
      nomRepas);
}

void GetPassageLibelle(const DataSet& passages, QString& texte, const NomRepasFn& nomRepas) {
  texte = GetPassageLibelleAt(passages, -1, nomRepas);
}
