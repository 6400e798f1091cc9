/*
 * Finds the individual each photo file belongs to from the file's name, then stores the reduced
 * picture in the photo database. Importer drives the work: it lists the folder, reads the
 * individuals once, then passes each file through Chercher and EnregistrerFichier. A file that
 * fails becomes a line in Journal and the loop goes on to the next. Fichiers and Importees keep
 * the counts that MessageResultat puts into words, so it is meant to be called after Importer.
 */
#include "individuals/photos/import_photos.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/image_zyl.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/user_interaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QFileInfo>

// EnregistrerFichier picks the decoder from the extension and treats whatever is neither JPEG nor
// GIF as a bitmap, so an extension added here needs its own branch there.
const QStringList TImportPhotos::Extensions{QStringLiteral(".gif"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                            QStringLiteral(".bmp")};

namespace {
const QString CleSeparateur = QStringLiteral("photo_separateur_nom_prenom");

// The result has at least one piece, and two separators in a row give an empty one. With "-",
// "LE-GALL-ANNE" gives LE, GALL and ANNE; with an empty separator it stays whole.
QStringList decouper(const QString& cle, const QString& separateur) {
  // Each character is compared with the whole separator: only a
  // one-character separator ever splits.
  QStringList pieces{QString()};
  for (const QChar c : cle) {
    if (QString(c) == separateur)
      pieces.append(QString());
    else
      pieces.last() += c;
  }
  return pieces;
}

// The pointers refer to elements of the caller's list, which must stay alive and unchanged while
// they are used. The name must already be in upper case.
QList<const IndividuPhoto*> parNom(const QList<IndividuPhoto>& individus, const QString& nom) {
  QList<const IndividuPhoto*> trouves;
  for (const IndividuPhoto& i : individus)
    if (i.Nom.toUpper() == nom) trouves.append(&i);
  return trouves;
}

QString nomPrenom(const IndividuPhoto& i) { return i.Nom.toUpper() + QStringLiteral(" ") + i.Prenom.toUpper(); }
}  // namespace

QString TImportPhotos::LireSeparateur() { return LireRegistreProgramme(true, CleSeparateur, QStringLiteral(" ")); }

void TImportPhotos::EnregistrerSeparateur(const QString& separateur) {
  try {
    EcrireRegistreProgramme(true, CleSeparateur, separateur);
  } catch (const std::exception&) {
    // Asked again next time.
  }
}

QList<IndividuPhoto> TImportPhotos::LireIndividus() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(QStringLiteral("Base de données non connectée"));
  QList<IndividuPhoto> individus;
  Transaction tr(*att);
  // In SQL a null first name would make the whole concatenation null, hence the coalesce. Such an
  // individual gets the name followed by a blank.
  Statement st(tr, QStringLiteral("select id, matricule, upper(nom) as nom, upper(prenom) as prenom, upper(nom  ||' '"
                                  "|| coalesce(prenom,'')) as nomprenom from INDIVIDU"));
  st.open();
  while (st.next()) {
    // Upper-cased again here: the database's upper leaves some accented
    // letters as they are, depending on its character set.
    individus.append(IndividuPhoto{st.value(0).toInt(), st.value(1).toString(), st.value(2).toString().toUpper(),
                                   st.value(3).toString().toUpper(), st.value(4).toString().toUpper()});
  }
  st.close();
  tr.commit();
  return individus;
}

// An Id left at 0 means that no individual was found, which is how Importer reads it. In name mode
// the rules run from the strictest to the loosest, and the first to leave exactly one individual
// wins.
CorrespondancePhoto TImportPhotos::Chercher(const QList<IndividuPhoto>& individus, const QString& fichier, Mode mode,
                                            const QString& separateur) {
  CorrespondancePhoto r;
  // Only the last suffix is dropped: "martin.lea.jpg" gives "MARTIN.LEA", so a dot can serve as
  // separator.
  const QString cle = QFileInfo(fichier).completeBaseName().toUpper();
  if (mode == Matricule) {
    for (const IndividuPhoto& i : individus) {
      // Individuals without a number are skipped, or a file with an empty base name would match
      // the first of them.
      if (!i.Matricule.isEmpty() && i.Matricule.compare(cle, Qt::CaseInsensitive) == 0) {
        r.Id = i.Id;
        return r;
      }
    }
    return r;
  }

  const QStringList pieces = decouper(cle, separateur);
  const auto trouve = [&r](const IndividuPhoto& i) {
    r.Id = i.Id;
    r.NomPrenom = nomPrenom(i);
    r.Journal.append(r.NomPrenom);
    return r;
  };
  // 1. The pieces joined with blanks, as "NOM PRENOM".
  const QString joint = pieces.join(QLatin1Char(' '));
  const IndividuPhoto* seul = nullptr;
  // Namesakes make n greater than 1, so the search goes on to the later rules instead of taking
  // one of them at random.
  int n = 0;
  for (const IndividuPhoto& i : individus) {
    if (i.NomPrenom.toUpper() == joint) {
      seul = &i;
      ++n;
    }
  }
  if (n == 1) return trouve(*seul);

  // 2. Name and first name from the pieces.
  QString nom = pieces.value(0);
  QString prenom = pieces.value(1);
  QList<const IndividuPhoto*> porteurs = parNom(individus, nom);
  // A name cut in two by the separator is tried again joined without a blank: LE, GALL, ANNE
  // becomes LEGALL and ANNE. This happens only when nobody bears the first piece as a name.
  if (porteurs.isEmpty() && pieces.size() > 2) {
    nom = pieces.value(0) + pieces.value(1);
    prenom = pieces.value(2);
    porteurs = parNom(individus, nom);
  }
  // 3. The only bearer of the name, when the file names no first name: a
  // file naming another first name is not that individual's.
  if (porteurs.size() == 1 && prenom.isEmpty()) return trouve(*porteurs.first());

  // 4. The bearers whose first name matches.
  QList<const IndividuPhoto*> memePrenom;
  for (const IndividuPhoto* i : porteurs)
    if (NomsIdentiques(i->Prenom, prenom)) memePrenom.append(i);
  if (memePrenom.size() == 1) return trouve(*memePrenom.first());
  // The Id stays at 0, so Importer adds its "aucun individu correspondant" line after this one.
  if (memePrenom.size() > 1)
    r.Journal.append(fichier + QStringLiteral(" - ") +
                     QStringLiteral("Photo non importés : Plusieurs individus correspondent au Nom-Prenom de la photo") +
                     QStringLiteral(" : "));
  return r;
}

void TImportPhotos::EnregistrerFichier(const QString& fichier, int id, int taille) {
  const QString extension = QFileInfo(fichier).suffix().toLower();
  QImage image;
  if (extension == QLatin1String("jpeg") || extension == QLatin1String("jpg"))
    image = TImageZyl::ChargerJpeg(fichier);
  else if (extension == QLatin1String("gif"))
    image = TImageZyl::ChargerGif(fichier);
  else
    image = TImageZyl::ChargerBitmap(fichier);
  if (image.isNull()) throw Error(QStringLiteral("Fichier ") + fichier + QStringLiteral(" : image illisible"));
  TImageZyl::Reduire(image, taille);
  if (!DataModPhotosConnecte())
    throw Error(QStringLiteral("Impossible de se connecter à la base de données des photos"));
  DataModPhotos()->EnregistrerPhoto(image, id);
}

int TImportPhotos::Importer(const QString& dossier, Mode mode, const QString& separateur, int taille,
                            const std::function<void(int)>& avance) {
  Journal.append(QStringLiteral("Répertoire des photos : ") + dossier);
  QStringList fichiers;
  {
    // The import can also run with no user interface registered. When there is one, the progress
    // display is closed on both paths, before any exception goes on.
    const bool progression = UserInteraction::isRegistered();
    if (progression) UserInteraction::get().progressBegin(QString(), QStringLiteral("Veuillez patienter..."), 0, 0, false);
    try {
      fichiers = ListeFichiersExtensions(dossier, Extensions, true);
    } catch (...) {
      if (progression) UserInteraction::get().progressEnd();
      throw;
    }
    if (progression) UserInteraction::get().progressEnd();
  }
  // Sorting gives the files and the log an order that does not depend on the directory listing.
  fichiers.sort();
  Fichiers = int(fichiers.size());
  // Read outside the loop's try: a failure here ends the whole import instead of being logged for
  // each file.
  const QList<IndividuPhoto> individus = LireIndividus();
  int fait = 0;
  for (const QString& fichier : fichiers) {
    try {
      const CorrespondancePhoto c = Chercher(individus, fichier, mode, separateur);
      // Added before the Id is tested, so the search's own explanation is kept even for a file
      // that is then refused.
      Journal.append(c.Journal);
      if (c.Id == 0) throw Error(QStringLiteral("Fichier ") + fichier + QStringLiteral(" : aucun individu correspondant"));
      EnregistrerFichier(fichier, c.Id, taille);
      Journal.append(fichier + QStringLiteral(" - ") + QStringLiteral("Photo enregistrée") + QStringLiteral(" : ") +
                     c.NomPrenom);
      ++Importees;
    } catch (const std::exception& e) {
      Journal.append(MessageException(e));
    }
    // Failed files advance the count as well, so the last call passes the total number of files.
    if (avance) avance(++fait);
  }
  return Fichiers;
}

QString TImportPhotos::MessageResultat() const {
  return QString::number(Importees) + QStringLiteral(" photos importées sur ") + QString::number(Fichiers) +
         QStringLiteral(" fichiers");
}
