#pragma once
// The archives of the backups: ".gbz" and ".ZylZip" hold one file, a
// complete backup ("VRKV2_DATA.zip") several; all are zip archives
// compressed at deflate level 9, their entries named by the file name
// alone. An archive of an older installation is read when it is a zip.
//
//   if (Zip(gbk, gbz) != 0) throw EEchecSave(...);
//   if (UnZip(gbz, gbk) != 0) throw Error(...);
//   ZipFichiers(QStringLiteral("temp.zip"), {data, courriers, ini});
#include <QtCore/QString>
#include <QtCore/QStringList>

// One-file archive of `source` (the archive replaced); 0 on success, else
// `raison` (when given) says why, in French ("le disque est plein"), and
// the archive is as it was.
int Zip(const QString& source, const QString& archive, QString* raison = nullptr);
// The archive's first entry written as `cible` (replaced only once the
// whole entry is read); 0 on success. An archive that is not a zip raises
// "Format d'archive non reconnu : " + archive.
int UnZip(const QString& archive, const QString& cible);
// An archive of the files (replaced); raises Error naming the file that
// failed and, when the archive could not be written, why ("Impossible
// d'écrire l'archive … : le disque est plein"). The archive stays as it was.
void ZipFichiers(const QString& archive, const QStringList& fichiers);
// The entries' names in archive order; raises "Format d'archive non
// reconnu : " + archive when it is not a zip.
QStringList EntreesZip(const QString& archive);

// A backup holds every pupil's data and the bank details: each file a
// backup or a restore writes is readable by its owner alone (0600).
// False when the mode could not be set (a missing file).
bool ReserverAuProprietaire(const QString& fichier);
// The workstation settings file as it goes into an archive: written as
// `copie` without the keys that hold a password (database, DBA, the
// terminals' servers); raises when it cannot be written.
void CopierReglagesSansMotsPasse(const QString& reglages, const QString& copie);

// The floppy drive: this workstation has none.
QString MessagePasDeDisquette();
// A destination or source on the floppy drive: a [Backup] key containing
// "disquette" or a folder beginning with "A:" (any case).
bool EstDisquette(const QString& cle, const QString& dossier);
