/*
 * Functions here turn what the caller passes in (captions, dates, conditions, sizes) into texts,
 * rectangles or bytes, without reading the clock or a widget themselves. ClauseWhere reduces each
 * condition to its bare form before joining, and TexteCSV sends field names and values alike
 * through ValeurCSV. TexteCSV is the one function that acts on its argument: it may open the
 * dataset, and it moves its current record.
 */
#include "reports/framework/modele_etat_regles.h"
#include "platform/base/win1252.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtCore/QLocale>

namespace ModeleEtat {

QString NomFichierEtat(const QString& caption, const QDateTime& maintenant) {
  // The inner quotes keep H as a plain letter; unquoted, Qt would read it as an hour field.
  return caption + QLatin1Char('_') + maintenant.toString(QStringLiteral("dd-MM-yy hh'H'mm"));
}

QString NomFichierCSV(const QString& caption, const QDateTime& maintenant) {
  QString nom;
  // Only the caption is filtered, the date being added afterwards: "Entrées/sorties?" becomes
  // "Entréessorties".
  for (QChar c : caption)
    if (!QStringLiteral("\"/<>?\\|").contains(c)) nom += c;
  return nom + QLatin1Char('-') + maintenant.toString(QStringLiteral("yyyy.MM.dd_hh'H'mm"));
}

QString TexteSelections(const QStringList& libelles) {
  QString texte = QStringLiteral("Sélections\r\n");
  for (const QString& l : libelles) texte += l + QStringLiteral("\r\n");
  return texte;
}

QString SansEt(const QString& condition) {
  QString c = condition.trimmed();
  // The space in the prefix protects words such as "andouille"; the second trim handles "AND  (a =
  // 1)", where another space follows the four characters cut.
  if (c.startsWith(QStringLiteral("and "), Qt::CaseInsensitive)) c = c.mid(4).trimmed();
  return c;
}

QString TexteTempsExecution(qint64 millisecondes) {
  return QString::number(millisecondes / 1000) + QStringLiteral(" sec");
}

QString LigneSignatures(const QString& chefEtablissement, const QString& agentComptable) {
  return QStringLiteral("Le chef d'établissement : ") + chefEtablissement +
         QStringLiteral("   -    L'agent comptable : ") + agentComptable;
}

QString TexteDateImpression(const QDateTime& maintenant) {
  // The explicit locale keeps day and month names French whatever the system language.
  return QLocale(QLocale::French, QLocale::France).toString(maintenant, QStringLiteral("dddd d MMM yyyy - hh:mm"));
}

namespace {
constexpr double kMmParPixel = 25.4 / 96.0;
}

std::optional<QRectF> PlaceDateImpression(double hauteurBandeMm) {
  const double haut = hauteurBandeMm - 25 * kMmParPixel;
  // The tolerance absorbs floating-point residue, so a band exactly 25 pixels high counts as
  // having no room.
  if (haut <= 1e-9) return std::nullopt;
  return QRectF(350 * kMmParPixel, haut, 200 * kMmParPixel, 20 * kMmParPixel);
}

std::optional<QPoint> PlaceCadreArchive(const QRect& cadre, int largeurForme) {
  // Both bounds are strict. A frame 120 wide on a form 600 wide goes to x = 600 - 120 - 5 = 475.
  if (cadre.top() < 10 && cadre.left() > 100) return QPoint(largeurForme - cadre.width() - 5, 2);
  return std::nullopt;
}

int ColonnesListe(int elements) {
  if (elements < 5) return 1;
  if (elements <= 10) return 2;
  return 3;
}

QString ClauseWhere(const QStringList& conditionsFixes, const QStringList& conditionsListes, qint64 individu) {
  QStringList parties;
  // A list gives its condition with or without its leading "and".
  const auto ajouter = [&parties](const QString& condition) {
    QString c = condition.trimmed();
    if (c.startsWith(QLatin1String("and "), Qt::CaseInsensitive)) c = c.mid(4).trimmed();
    // Blank conditions are dropped here, otherwise the join would leave an "and" with nothing
    // beside it.
    if (!c.isEmpty()) parties << c;
  };
  for (const QString& c : conditionsFixes) ajouter(c);
  // Zero means nobody is picked; the fixed conditions, added above, apply in both branches.
  if (individu != 0) {
    parties << QStringLiteral("INDIVIDU.id = ") + QString::number(individu);
  } else {
    for (const QString& c : conditionsListes) ajouter(c);
  }
  return parties.isEmpty() ? QString() : QStringLiteral(" where ") + parties.join(QStringLiteral(" and "));
}

QString ValeurCSV(const QString& valeur) {
  if (!valeur.contains(QLatin1Char(';')) && !valeur.contains(QLatin1Char('"')) &&
      !valeur.contains(QLatin1Char('\r')) && !valeur.contains(QLatin1Char('\n')))
    return valeur;
  QString v = valeur;
  // Inner quotes are doubled before the outer pair is added, which must stay single.
  v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + v + QLatin1Char('"');
}

QByteArray TexteCSV(DataSet& dataSet) {
  // Opening comes first because the header line below already needs the fields.
  if (!dataSet.Active()) dataSet.Open();
  QString texte;
  QStringList ligne;
  for (int i = 0; i < dataSet.FieldCount(); ++i) ligne << ValeurCSV(dataSet.Fields(i).FieldName());
  texte += ligne.join(QLatin1Char(';')) + QStringLiteral("\r\n");
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    ligne.clear();
    for (int i = 0; i < dataSet.FieldCount(); ++i) ligne << ValeurCSV(dataSet.Fields(i).AsString());
    texte += ligne.join(QLatin1Char(';')) + QStringLiteral("\r\n");
  }
  // Encoding happens once, on the finished text, so everything before it works on Unicode strings.
  return Win1252::encode(texte);
}

}  // namespace ModeleEtat
