#pragma once
// The small exports of passages and aids to files:
//  - TExportPassages: the accepted (or forced) passages of a period, one
//    ';'-separated line each, for another database to take in;
//  - TExportConsoCafet: the cafeteria total of each individual over a
//    period, one fixed-width line of 127 characters each, for the school
//    accounting;
//  - TExportAidesDepartement: the XML file of the pupils who have a
//    scholarship rate, for the departmental council;
//  - the college aid extraction (EXTRACT_ARS) shown in the result window.
// The windows give the selection as the frames write it: joins and
// conditions that name INDIVIDU and its lists by their table names, which
// is why INDIVIDU is never aliased here. Every value is bound.
//
//   TExportPassages e;
//   e.Service = 1; e.Debut = e.Fin = QDate(2025, 5, 12);
//   int n = e.Executer("/export/Passages12.05.25_10.00.txt");
#include "platform/base/money.h"
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>

class TExportPassages {
public:
  // 0 "Tous services", else the service of the passages.
  int Service = 1;
  QDate Debut, Fin;
  QString Jointures;  // the selection frame's joins
  QString Condition;  // its condition, without leading "and"

  // The select (p PASSAGE, pr PRESTATION, INDIVIDU by its name).
  QString Requete() const;
  // One line: prestation;badge;dd/mm/yyyy hh:nn:ss;amount;forced. The
  // amount keeps its sign (a refund stays negative), two decimals, '.'.
  static QString Ligne(const QString& prestation, const QString& badge, const QDate& jour, const QTime& heure,
                       const Money& montant, int force);
  // Writes the file (replaced whole, Windows-1252, CR LF: the window asks
  // before it names an existing file); the number of passages written.
  int Executer(const QString& chemin);
  // "Passages" + dd.mm.yy_hh.nn.ss + ".txt"
  static QString NomParDefaut(const QDateTime& maintenant);
};

class TExportConsoCafet {
public:
  QDate Debut, Fin;
  bool Eleve = true;
  bool Commensal = true;
  // The three frames' conditions (establishment, division, regime), each
  // without leading "and"; empty ones are left out.
  QStringList Conditions;

  // The selection: the frames' conditions and the status joined by " AND ".
  QString Selection() const;
  QString Requete() const;
  // The 127-character line of one individual.
  static QString Ligne(const QString& division, const QDate& debut, const Money& total);
  // Raises "Vous devez renseigner un nom de fichier" for an empty name;
  // writes the file (replaced whole); the number of lines.
  int Executer(const QString& chemin);
};

class TExportAidesDepartement {
public:
  QString CodeEtablissement;  // the council's code of the school
  QString Uai;                // ETABLISSEMENT.NUMERO of the main establishment
  QStringList Conditions;     // the three frames' conditions
  QDate Aujourdhui = QDate::currentDate();

  // The main establishment's UAI code.
  static QString UaiEtablissementPrincipal();
  // "Export_AIDE_D_" + UAI + "-10.xml"
  QString NomFichier() const;
  QString Requete() const;
  // Accents to plain letters, printable ASCII only (XML escaping is the
  // writer's).
  static QString Nettoyer(const QString& texte);
  // The file's bytes; raises "renseignez le \"Code établissement\"" when the
  // code is empty.
  QByteArray Xml();
  // Writes NomFichier() into `dossier`; its path.
  QString Executer(const QString& dossier);
};

class TZylClientDataSet;

// The lists the windows choose from, "select id, designation from T order
// by designation": T one of ETABLISSEMENT, DIVISION, REGIME, or
// "PRESTATION_RESTAURANT" (the prestations of service 1).
void OuvrirListeReference(TZylClientDataSet& q, const QString& table);
QList<QPair<int, QString>> ListeReference(const QString& table);

// The select of "Export collège 34" over EXTRACT_ARS (its period bound as
// :DEBUT and :FIN), the frame's joins and its condition (without leading
// "and").
QString RequeteCollege34(const QString& jointures, const QString& condition);
// Opens it on `q` (bound by the caller) for the period.
void OuvrirCollege34(TZylClientDataSet& q, const QDate& debut, const QDate& fin, const QString& jointures,
                     const QString& condition);
