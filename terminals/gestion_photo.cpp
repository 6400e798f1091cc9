/*
 * Exports stored photos to a folder as JPEG files and purges photos whose individual no longer
 * exists. Two databases are involved: individuals and divisions come from the main connection,
 * pictures from the photo database, so their rows are matched in memory by individual id rather
 * than by a join. An export makes sure of its folder, reads the selection, removes the earlier
 * files of its naming type, then writes photo by photo, collecting error lines instead of
 * stopping. The settings are saved at the end, so a cancelled export leaves the previous ones in
 * place.
 */
#include "terminals/gestion_photo.h"
#include "platform/base/fichier_prive.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/image_zyl.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/base/user_interaction.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

// Shared by all exports. While it is unset, a missing folder counts as a cancelled choice.
std::function<QString(const QString&)> TgestionPhoto::DemanderDossier;

namespace {
// The constant exists to run the registration at start-up. Clearing the hook on a program state
// reset drops a callback that may have captured objects since destroyed.
const bool g_reset = RegisterProgramStateReset([] { TgestionPhoto::DemanderDossier = nullptr; });

const QString CleDossier = QStringLiteral("exportPhoto_Dir");
const QString CleTriDivision = QStringLiteral("exportPhoto_trieDivision");
const QString CleType = QStringLiteral("exportPhoto_NomFichierPhotoType");
const QString CleSeparateur = QStringLiteral("exportPhoto_separNomPrenom");
const QString Patienter = QStringLiteral("Veuillez patienter ...");

Attachment& basePrincipale() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(QStringLiteral("Base de données non connectée"));
  return *att;
}

// Exporter and SupprimerPhotosOrphelines call this first, so a missing photo database throws
// before any file or row is touched.
TDataModPhotos& basePhotos() {
  if (!DataModPhotosConnecte() || DataModPhotos() == nullptr)
    throw Error(QStringLiteral("Impossible de se connecter à la base de données des photos"));
  return *DataModPhotos();
}

// Must stay in step with the default case of NomFichier: a name written there but not matched here
// would survive the next export. For example 1.14-01-2025-08h01.jpg matches, while "photo
// classe.jpg" does not.
const QRegularExpression& motifTouchPanel() {
  static const QRegularExpression re(QStringLiteral("^\\d+\\.\\d{2}-\\d{2}-\\d{4}-\\d{2}h\\d{2}\\.jpg$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// The sub-folder of a division: its name as a file name; empty when that
// name would lead out of the chosen folder or onto it (".", "..", a path).
QString sousDossierDivision(const QString& division) {
  // Separators are looked for in the raw name, before NomFichierValide can alter them, so a path
  // is refused rather than turned into some other folder name.
  if (division.contains(QLatin1Char('/')) || division.contains(QLatin1Char('\\'))) return {};
  const QString nom = NomFichierValide(division);
  // The trimmed copy serves the checks alone; the folder keeps the name NomFichierValide gave.
  // Both the export and the removal of old files come through here, so they agree on the folder.
  const QString nu = nom.trimmed();
  if (nu.isEmpty() || nu == QLatin1String(".") || nu == QLatin1String("..")) return {};
  return nom;
}

const QRegularExpression& motifTablette() {
  static const QRegularExpression re(QStringLiteral("^\\d+\\.jpg$"), QRegularExpression::CaseInsensitiveOption);
  return re;
}
}  // namespace

void TgestionPhoto::Charger() {
  Dossier = LireRegistreProgramme(true, CleDossier, QString());
  TrierParDivision = LireRegistreProgramme(true, CleTriDivision, QStringLiteral("0")) == QStringLiteral("1");
  bool ok = false;
  const int type = LireRegistreProgramme(true, CleType, QStringLiteral("0")).toInt(&ok);
  // Text that is not a number, or a number outside 0 to 3, falls back to TouchPanel: "2" gives
  // Matricule, "7" gives TouchPanel.
  TypeNomFichier = ok && type >= TouchPanel && type <= Tablette ? type : TouchPanel;
  Separateur = LireRegistreProgramme(true, CleSeparateur, QStringLiteral("."));
}

bool TgestionPhoto::ExportToFolder(const QString& dossier, int type, const QString& separateur, QStringList* erreurs) {
  // A fresh object leaves TrierParDivision false and Condition empty. Exporter still saves its
  // settings, so this call also becomes the "last export", and a folder chosen in the dialog can
  // be read back with GetExportFolder.
  TgestionPhoto g;
  g.Dossier = dossier;
  g.TypeNomFichier = type;
  g.Separateur = separateur;
  const bool fait = g.Exporter();
  if (erreurs) *erreurs = g.Erreurs;
  return fait;
}

QString TgestionPhoto::GetExportFolder() {
  try {
    return LireRegistreProgramme(true, CleDossier, QString());
  } catch (const std::exception&) {
    return QString();
  }
}

void TgestionPhoto::Enregistrer() const {
  // All four writes share one try: the first that throws skips the remaining ones, and the export
  // still reports success.
  try {
    EcrireRegistreProgramme(true, CleDossier, Dossier);
    EcrireRegistreProgramme(true, CleTriDivision, TrierParDivision ? QStringLiteral("1") : QStringLiteral("0"));
    EcrireRegistreProgramme(true, CleType, QString::number(TypeNomFichier));
    EcrireRegistreProgramme(true, CleSeparateur, Separateur);
  } catch (const std::exception&) {
    // The settings are a convenience: the export is done.
  }
}

QString TgestionPhoto::MessageChoixDossier(int type) {
  // The deletion warning goes with the two types for which EstFichierExporte can return true; keep
  // both lists the same.
  if (type == TouchPanel || type == Tablette)
    return QStringLiteral(
        "Choisissez le dossier ou les photos seront exportées. Attention, les photos d'un export précédent présentes "
        "dans ce dossier (et dans ses sous dossiers de division) seront supprimées ; les autres fichiers sont "
        "conservés");
  return QStringLiteral("Choisissez le dossier ou les photos seront exportées");
}

// Builds the bare file name, without folder. An empty result means "cannot be named", which
// Exporter turns into an error line. Types 0 and 3 start with the id and so differ between
// individuals; types 1 and 2 can collide, which Exporter checks.
QString TgestionPhoto::NomFichier(int type, int id, const Individu& individu, const DateTime* dateHeure,
                                  const QString& separateur) {
  switch (type) {
    case Tablette: return QString::number(id) + QStringLiteral(".jpg");
    case NomPrenom: return NomFichierValide(individu.Nom + separateur + individu.Prenom + QStringLiteral(".jpg"));
    case Matricule:
      if (individu.Matricule.trimmed().isEmpty()) return QString();
      return NomFichierValide(individu.Matricule.trimmed() + QStringLiteral(".jpg"));
    default:
      // Individual 1 with a photo of 14 January 2025 at 08:01 gives 1.14-01-2025-08h01.jpg. The
      // letter h is joined outside the format strings, where hh already stands for the hour.
      if (dateHeure == nullptr) return QString();
      return QString::number(id) + QStringLiteral(".") + dateHeure->toString(QStringLiteral("dd-MM-yyyy-hh")) +
             QStringLiteral("h") + dateHeure->toString(QStringLiteral("mm")) + QStringLiteral(".jpg");
  }
}

bool TgestionPhoto::EstFichierExporte(int type, const QString& nomFichier) {
  if (type == TouchPanel) return motifTouchPanel().match(nomFichier).hasMatch();
  if (type == Tablette) return motifTablette().match(nomFichier).hasMatch();
  // Names made from a person's name or registration number have no pattern that sets them apart
  // from other files, so nothing is recognised, and nothing removed, for types 1 and 2.
  return false;
}

QHash<int, TgestionPhoto::Individu> TgestionPhoto::lireSelection() const {
  // The condition stays on INDIVIDU alone, as the selection frames write it.
  QString sql = QStringLiteral(
      "select INDIVIDU.ID, INDIVIDU.NOM, INDIVIDU.PRENOM, INDIVIDU.MATRICULE, DIVISION.DESIGNATION "
      "from INDIVIDU left join DIVISION on DIVISION.ID = INDIVIDU.DIVISION");
  // The condition sits in a sub-select because the outer query also joins DIVISION, where an
  // unqualified ID would be ambiguous. The left join keeps individuals without a division.
  if (!Condition.trimmed().isEmpty())
    sql += QStringLiteral(" where INDIVIDU.ID in (select INDIVIDU.id from INDIVIDU where ") + Condition +
           QStringLiteral(")");
  QHash<int, Individu> individus;
  Transaction tr(basePrincipale());
  Statement st(tr, sql);
  st.open();
  while (st.next()) {
    individus.insert(st.value(0).toInt(), Individu{st.value(1).toString(), st.value(2).toString(),
                                                   st.value(3).toString(), st.value(4).toString()});
  }
  st.close();
  tr.commit();
  return individus;
}

// Looks in the folder itself and the existing division folders directly under it, without going
// deeper. This happens whatever TrierParDivision says, so switching from a sorted to a flat export
// leaves no old copies in the division folders.
void TgestionPhoto::supprimerAnciensFichiers(const QStringList& divisions) const {
  QStringList dossiers{Dossier};
  for (const QString& division : divisions) {
    const QString sous = sousDossierDivision(division);
    const QString sousDossier = ConcatChemin(Dossier, sous);
    // An empty sub-folder name is a refused division and must not be added as a folder to clear.
    if (!sous.isEmpty() && QDir(sousDossier).exists()) dossiers.append(sousDossier);
  }
  for (const QString& dossier : dossiers) {
    const QDir d(dossier);
    for (const QString& nom : d.entryList(QDir::Files)) {
      if (EstFichierExporte(TypeNomFichier, nom)) QFile::remove(d.filePath(nom));
    }
  }
}

bool TgestionPhoto::Exporter() {
  TDataModPhotos& photos = basePhotos();
  Erreurs.clear();
  Exportees = 0;
  // An empty path is tested by itself because QDir takes it as the current directory.
  if (Dossier.isEmpty() || !QDir(Dossier).exists()) {
    AfficheMessage(MessageChoixDossier(TypeNomFichier));
    const QString choisi = DemanderDossier ? DemanderDossier(Dossier) : QString();
    if (choisi.isEmpty()) return false;
    Dossier = choisi;
  }
  // Read before any deletion: a condition the database rejects throws here, while the earlier
  // export is still intact.
  const QHash<int, Individu> individus = lireSelection();

  // The removal is not limited to the selection: exporting one division also takes away the
  // earlier files of the others.
  if (TypeNomFichier == TouchPanel || TypeNomFichier == Tablette) {
    QStringList divisions;
    {
      Transaction tr(basePrincipale());
      Statement st(tr, QStringLiteral("select DESIGNATION from DIVISION"));
      st.open();
      while (st.next()) divisions.append(st.value(0).toString());
      st.close();
      tr.commit();
    }
    supprimerAnciensFichiers(divisions);
  }

  Transaction tr(photos.Database()->attachment());
  // Counts every stored photo, selected or not, to match the loop, which advances the progress for
  // each row before skipping any.
  const int total = selectValue(tr, QStringLiteral("select count(*) from PHOTO")).toInt();
  ProgressionScope progression(QString(), Patienter, total);
  // Without a date column a null takes its place, so the photo stays at index 2. Ordering by
  // individual makes the lowest id keep a name that several share.
  Statement st(tr, photos.AvecDateHeure()
                       ? QStringLiteral("select individu, date_heure, photo from PHOTO order by individu")
                       : QStringLiteral("select individu, cast(null as timestamp), photo from PHOTO order by individu"));
  st.open();
  // The files this export wrote, compared without case as a USB key or a
  // shared folder would: a second photo never replaces the first.
  QSet<QString> ecrits;
  while (st.next()) {
    progression.Avancer();
    const int id = st.value(0).toInt();
    const auto it = individus.constFind(id);
    // Unselected individuals, photos without individual and null pictures are passed over without
    // an error line.
    if (it == individus.constEnd() || st.isNull(2)) continue;
    const QString qui = QStringLiteral("Erreur export ") + it->Nom + QStringLiteral(" ") + it->Prenom +
                        QStringLiteral(" (") + QString::number(id) + QStringLiteral(") : ");
    // The try covers one photo, so an unreadable picture or a failed write costs that photo alone.
    // Errors from reading the rows themselves still leave the method.
    try {
      DateTime quand;
      if (!st.isNull(1)) quand = st.value(1).value<DateTime>();
      const QString nom = NomFichier(TypeNomFichier, id, *it, st.isNull(1) ? nullptr : &quand, Separateur);
      if (nom.isEmpty()) {
        Erreurs.append(QStringLiteral("Erreur export ") + it->Nom + QStringLiteral(" ") + it->Prenom +
                       QStringLiteral(" (") + QString::number(id) + QStringLiteral(") : ") +
                       (TypeNomFichier == Matricule ? QStringLiteral("pas de matricule, photo non exportée")
                                                    : QStringLiteral("photo sans date, non exportée")));
        continue;
      }
      QString dossier = Dossier;
      // An individual without a division goes into the main folder even when sorting is on.
      if (TrierParDivision && !it->Division.isEmpty()) {
        const QString sous = sousDossierDivision(it->Division);
        if (sous.isEmpty()) {
          Erreurs.append(qui + QStringLiteral("la division « ") + it->Division +
                         QStringLiteral(" » ne peut pas nommer un sous dossier, photo non exportée"));
          continue;
        }
        dossier = ConcatChemin(Dossier, sous);
      }
      const QString chemin = QDir::cleanPath(ConcatChemin(dossier, nom));
      // With type 1, two people both named MARTIN Léa in the same folder give one path: the first
      // is written, the second gets an error line. Files already there before this export are not
      // in the set and are overwritten.
      if (ecrits.contains(chemin.toLower())) {
        Erreurs.append(qui + QStringLiteral("le fichier ") + nom +
                       QStringLiteral(" est déjà celui d'un autre individu, photo non exportée"));
        continue;
      }
      if (!QDir().mkpath(dossier)) throw Error(QStringLiteral("Impossible de créer le dossier ") + dossier);
      const QImage image = TImageZyl::DepuisDonnees(st.value(2).toByteArray());
      if (image.isNull()) throw Error(QStringLiteral("photo illisible (individu ") + QString::number(id) + QStringLiteral(")"));
      const QByteArray jpeg = TImageZyl::BitmapVersJpeg(image);
      QFile fichier(chemin);
      // Comparing the written size with the JPEG size turns a partial write into an error too.
      if (!OuvrirFichierPrive(fichier, QIODevice::WriteOnly | QIODevice::Truncate) ||
          fichier.write(jpeg) != jpeg.size())
        throw Error(fichier.fileName() + QStringLiteral(" : ") + RaisonEchecFichier(fichier));
      fichier.close();
      // Recorded after the write has succeeded, so a failed photo does not reserve the name
      // against the next individual.
      ecrits.insert(chemin.toLower());
      ++Exportees;
    } catch (const std::exception& e) {
      Erreurs.append(QStringLiteral("Erreur export ") + MessageException(e));
    }
  }
  st.close();
  tr.commit();
  Enregistrer();
  return true;
}

void TgestionPhoto::SupprimerPhotosOrphelines() {
  TDataModPhotos& photos = basePhotos();
  // Holds every id of the main database; the photo database cannot be asked directly which
  // individuals remain.
  QSet<int> existants;
  {
    Transaction tr(basePrincipale());
    Statement st(tr, QStringLiteral("select ID from INDIVIDU"));
    st.open();
    while (st.next()) existants.insert(st.value(0).toInt());
    st.close();
    tr.commit();
  }
  int total = 0;
  int supprimees = 0;
  {
    WriteGuard guard(photos.Database()->attachment());
    // The ids are gathered first and the reading statement is closed by its scope, so no row is
    // deleted while PHOTO is still being read. Reading and deleting share the guard's transaction.
    QList<int> orphelines;
    {
      Statement st(guard.transaction(), QStringLiteral("select individu from PHOTO"));
      st.open();
      while (st.next()) {
        ++total;
        if (!existants.contains(st.value(0).toInt())) orphelines.append(st.value(0).toInt());
      }
    }
    ProgressionScope progression(QString(), Patienter, int(orphelines.size()));
    Statement suppression(guard.transaction(), QStringLiteral("delete from PHOTO where individu = ?"));
    for (int id : orphelines) {
      suppression.setParam(0, id);
      // Adds up the rows actually deleted rather than the ids: if an individual had two rows, its
      // id would be listed twice, and the first delete would take both.
      supprimees += int(suppression.execute());
      progression.Avancer();
    }
    guard.commit();
  }
  // The photo of the loaded individual may have gone.
  photos.IndividuCharge = 0;
  AfficheMessage(QString::number(supprimees) + QStringLiteral(" photos supprimées sur ") + QString::number(total) +
                 QStringLiteral(" photos"));
}
