#pragma once
// The inside of TImportGep shared by its two source files (import_gep.cpp:
// the run and the individuals; import_gep_coordonnees.cpp: the guardians,
// their bank and the scholarship rows). Not for other files.
#include "exchange/import_gep.h"
#include "foundation/common/table_dbf.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>
#include <vector>

// A text of the GEP files, written in the DOS character set; a text some
// other program wrote there in UTF-8 is read as such (the DOS accents are
// never valid UTF-8). Every file of the export is read so.
QString TexteGep(QByteArray octets);

// The GEP tables of the working folder, read whole; the optional ones with
// their index on the key the pupils name.
struct TImportGep::Tables {
  std::unique_ptr<TableDbf> ele, ere, rcb, gfe;
  QHash<QByteArray, int> parEreno, rcbParEreno, gfeParElenoet;
  std::vector<int> ordre;  // F_ELE records by DIVCOD, ELENOM, ELEPRE
};

// What the guardians' step knows over the run.
struct TImportGep::Coordonnees {
  QSet<int> responsables;               // the RESPONSABLE ids, those of the run included
  QHash<int, QList<int>> bourses;       // BOURSE_INDIV ids by individual
  QHash<QString, int> villes, modes, organismes;  // ids by designation, once looked up
  // A row waiting for the next batch: inserted whole, or its columns set.
  struct Ecriture {
    int id = 0;
    bool insertion = false;
    QStringList colonnes;
    QVariantList valeurs;
  };
  std::vector<Ecriture> responsablesEnAttente, boursesEnAttente;
};
