/*
 * Writes the day's meal reservations to a text file through a dataset lent by the caller. A run
 * goes in a fixed order: the previous export is deleted, the regimes to add are read from the
 * configuration, the query fills Transports, and the lines are built from it. Each record is
 * judged by Faute before Ligne makes its text, so a refused one goes to Refus while the rest are
 * still written. Exceptions end as text in Erreur, and an empty result only sets Information.
 */
#include "exchange/export_resa.h"
#include "foundation/common/text_files.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

QString TExportResaManager::Transport::Ligne() const {
  QString commentaire = Commentating;
  // Removed before the line breaks are handled, so "allergie;\r\nsans porc" gives "allergie sans
  // porc". A ';' left here would make an eleventh field.
  commentaire.remove(QLatin1Char(';'));
  // A comment typed on several lines stays on the individual's one line.
  commentaire = commentaire.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
  // The file has no title line, so a field is known only by its position: inserting or moving one
  // shifts those that follow.
  const QStringList champs{QString::number(ID),       QString::number(BadgeNum), NomPrenom,
                           QString::number(divisionId), DivisionName,          QString::number(RegimeId),
                           RegimeName,                QString::number(statut),   QString::number(IsForfait),
                           commentaire};
  QString ligne;
  for (const QString& c : champs) ligne += c + QLatin1Char(';');
  return ligne;
}

QString TExportResaManager::Transport::Faute() const {
  // NomPrenom is built as name, blank, first name: with both missing it is " " and not empty,
  // hence the trim.
  if (NomPrenom.trimmed().isEmpty()) return QStringLiteral("nom vide");
  // The comment is not checked here because Ligne cleans it itself.
  const QList<std::pair<const char*, QString>> valeurs{{"nom", NomPrenom}, {"division", DivisionName}, {"régime", RegimeName}};
  for (const auto& [quoi, valeur] : valeurs) {
    if (valeur.contains(QLatin1Char(';')))
      return QString::fromUtf8(quoi) + QStringLiteral(" « ") + valeur + QStringLiteral(" » contenant « ; », le séparateur du fichier");
    if (valeur.contains(QLatin1Char('\r')) || valeur.contains(QLatin1Char('\n')))
      return QString::fromUtf8(quoi) + QStringLiteral(" contenant un retour à la ligne");
  }
  return QString();
}

TExportResaManager::TExportResaManager(QObject*, const QString& nomFichier, const QString& dossier)
    : NomFichier(nomFichier.isEmpty() ? QStringLiteral("RESA_EXPORT.txt") : nomFichier) {
  const QString d = !dossier.isEmpty() && QDir(dossier).exists() ? dossier : QDir::currentPath();
  Dossier = QDir::toNativeSeparators(QDir(d).absolutePath());
  // Added only when missing, since a root folder already ends with it. The file names are appended
  // straight to Dossier.
  if (!Dossier.endsWith(QDir::separator())) Dossier += QDir::separator();
  FichierConfigRegime = Dossier + QStringLiteral("CONFIG_REGIME_TO_ADD.txt");
}

TExportResaManager& TExportResaManager::Executer() {
  try {
    const QString chemin = Dossier + NomFichier;
    // The old file goes first, so a run that finds nothing or fails later does not leave earlier
    // lines to be taken for today's.
    if (QFileInfo::exists(chemin) && !QFile::remove(chemin)) {
      Erreur += QStringLiteral("Le fichier d'exportation précéedent n'a pas pu être supprimer automatiquement. "
                               "Exportation annuler. Veuillez supprimer le fichier d'export ") +
                NomFichier + QStringLiteral(" dans le répertoire ") + Dossier;
      return *this;
    }
    lireRegimes();
    requete();
    if (Transports.empty())
      Information += QStringLiteral("Aucune réservation trouvé.");
    else
      ecrire();
  } catch (const std::exception& e) {
    Erreur += MessageException(e);
  }
  return *this;
}

// A missing configuration is created from the current list, outside the try, so a failed write
// ends the run through Executer. A failed read is swallowed and the list in RegimesAAjouter stays
// as it was.
void TExportResaManager::lireRegimes() {
  if (!QFileInfo::exists(FichierConfigRegime)) EcrireLignesFichier(FichierConfigRegime, RegimesAAjouter);
  try {
    QStringList lignes = LireFichierTexte(FichierConfigRegime).texte.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
    // An empty file keeps the current list, as "in ()" with nothing between the brackets would not
    // be valid SQL.
    if (!lignes.isEmpty()) RegimesAAjouter = lignes;
  } catch (const std::exception&) {
  }
}

void TExportResaManager::requete() {
  if (!DataSet) throw Error(QStringLiteral("Aucune connexion pour l'exportation des réservations"));
  const QString champs = QStringLiteral(
      "select distinct i.ID, i.BADGE, i.NOM, i.PRENOM, i.DIVISION, d.DESIGNATION as DIVISIONNAME, i.REGIME, "
      "r.DESIGNATION as REGIMENAME, i.STATUT, case when pm.SERVICE = 1 and pm.SOUS_SERVICE = 1 then 1 else 0 end "
      "as ISFORFAIT, i.MESSAGES ");
  // The listed designations, each a bound value, in place of "FAKE".
  QStringList marques;
  // Three designations give "upper(:R0), upper(:R1), upper(:R2)"; the numbers must be those bound
  // after SetText.
  for (int k = 0; k < RegimesAAjouter.size(); ++k) marques << QStringLiteral("upper(:R%1)").arg(k);
  // Each half drops its own duplicates with distinct, but union all keeps a record found by both:
  // an individual with a reservation today and a listed regime gets two lines. DIVISION is
  // left-joined so that an individual without one is still exported.
  QString sql = champs +
                QStringLiteral("from PASSAGE p join INDIVIDU i on i.ID = p.INDIVIDU join REGIME r on r.ID = i.REGIME "
                               "left join DIVISION d on d.ID = i.DIVISION left join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE "
                               "where p.SERVICE = 4 and p.DATE_REPAS_RESA = current_date "
                               "union all ") +
                champs +
                QStringLiteral("from INDIVIDU i join REGIME r on r.ID = i.REGIME left join DIVISION d on d.ID = i.DIVISION "
                               "join PORTE_MONNAIE pm on pm.INDIVIDU = i.ID and pm.SOUS_SERVICE = 1 "
                               "and pm.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX) "
                               "and pm.TRIMESTRE = (select TRIMESTRECOURANT from PARAMETRES_GENERAUX) "
                               "where upper(r.DESIGNATION) in (FAKE)");
  sql.replace(QStringLiteral("FAKE"), marques.join(QStringLiteral(", ")));
  TZylClientDataSet& q = *DataSet;
  q.Close();
  q.SetText(sql);
  for (int k = 0; k < RegimesAAjouter.size(); ++k)
    q.Params().ParamByName(QStringLiteral("R%1").arg(k)).SetAsString(RegimesAAjouter[k]);
  q.Open();
  Transports.clear();
  for (q.First(); !q.Eof(); q.Next()) {
    Transport t;
    t.ID = q.FieldByName(QStringLiteral("ID")).AsInteger();
    t.BadgeNum = q.FieldByName(QStringLiteral("BADGE")).AsInteger();
    const QString prenom = q.FieldByName(QStringLiteral("PRENOM")).AsString();
    t.NomPrenom = q.FieldByName(QStringLiteral("NOM")).AsString() + QLatin1Char(' ') + prenom;
    t.divisionId = q.FieldByName(QStringLiteral("DIVISION")).AsInteger();
    t.DivisionName = q.FieldByName(QStringLiteral("DIVISIONNAME")).AsString();
    t.RegimeId = q.FieldByName(QStringLiteral("REGIME")).AsInteger();
    t.RegimeName = q.FieldByName(QStringLiteral("REGIMENAME")).AsString();
    // Exported as 1 or 0 only: a stored 2, for example, becomes 0.
    t.statut = q.FieldByName(QStringLiteral("STATUT")).AsInteger() == 1 ? 1 : 0;
    t.IsForfait = q.FieldByName(QStringLiteral("ISFORFAIT")).AsInteger();
    t.Commentating = q.FieldByName(QStringLiteral("MESSAGES")).AsString();
    Transports.push_back(t);
  }
  q.Close();
}

void TExportResaManager::ecrire() {
  // A line the reader would cut wrong is left out, naming the individual.
  QStringList lignes;
  Refus.clear();
  for (const Transport& t : Transports) {
    const QString faute = t.Faute();
    if (faute.isEmpty())
      lignes << t.Ligne();
    else
      Refus << t.NomPrenom.trimmed() + QStringLiteral(" (n° ") + QString::number(t.ID) + QStringLiteral(") : ") + faute;
  }
  // Reached even when each record was refused; Refus then tells why no line is there.
  EcrireLignesFichier(Dossier + NomFichier, lignes, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
}
