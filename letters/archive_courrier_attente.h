#pragma once
// Stand-in of the letter archive (courriers.gdb, ARCHIVE_COURRIER) until the
// letter archive and the letters run are built, which replace it with the
// real TDataModCourrier: it records each letter it is asked to archive and
// keeps nothing else.
#include <QtCore/QString>
#include <QtCore/QStringList>

class TDataModCourrier {
public:
  struct Lettre {
    int Individu = 0;
    QString Nom, Prenom, Designation, Destinataires, FichierWord;
    QStringList Lignes;
    int IsWordFile = 0;  // ISWORDFILE: 0 rich text, 1 Word document, 2 PDF
  };
  QList<Lettre> Archivees;

  void ArchiverLettre(int individu, const QString& nom, const QString& prenom, const QString& designation,
                      const QString& destinataires, const QString& fichierWord, const QStringList& lignes,
                      int isWordFile = 0) {
    Archivees << Lettre{individu, nom, prenom, designation, destinataires, fichierWord, lignes, isWordFile};
  }
};

// The shared module, made on first use.
inline TDataModCourrier& DataModCourrier() {
  static TDataModCourrier module;
  return module;
}
