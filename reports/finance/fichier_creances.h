#pragma once
// The claims file for the school accounting: one record per selected pupil
// of the restaurant service in "FME.dbf" (amount owed, guardian, the
// quarter's accounting references) and one header record in "FMEDK.dbf",
// both filled from blank templates. The lines and balances are those of the
// general balances form ("Soldes" in claims mode, etat_general_soldes_form.h);
// everything written from them is here.
//
//   TFichierCreances fichier(*GetGlobalConnection());
//   const QList<TLigneCreance> lignes = fichier.Lignes(DataSDS, p);  // TEMP_CREANCES, one transaction
//   fichier.LireNumeroEtablissement();                              // raises when empty
//   TableDbf fme(cheminFme);
//   fichier.EcrireFME(fme, lignes, p);
//   TableDbf fmedk(cheminFmedk);
//   fichier.EcrireFMEDK(fmedk, p);
#include "foundation/common/table_dbf.h"
#include "platform/base/money.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class Attachment;
class ClientDataSet;

// What the claims form selects.
struct TParametresCreances {
  int Annee = 0;          // the selected school year's first year
  int AnneeCourante = 0;  // PARAMETRES_GENERAUX.ANNEECOURANTE
  int Trimestre = 0;      // 1 to 3
  bool Reconstatation = true;  // "Reconstatation" (R) or "Constatation" (C)
  int NumeroConstatation = 0;
  QDate DateLimite;
  // The claims filter: 0 every line, 1 "débiteurs" (solde < 0), 2 "créditeurs" (solde > 0).
  int Filtre = 1;
  // The prepayment filter is in force: only the lines with NePasAfficher = 1.
  bool FiltrePrepaiement = false;
};

// A row of the claims query.
struct TLigneCreance {
  int Individu = 0;
  QString Badge;  // "" when none
  QString NomPrenom;
  QString Responsable, Adresse1, Adresse2, CodePostal, Ville;
  Money Solde;
  QString Division;
  int NumInterne = 0;  // 0 when none (or no such column)
  QString NumeroEtablissement;
};

// The working files and the blank templates.
inline const QString NomFME = QStringLiteral("FME.dbf");
inline const QString NomFMEDK = QStringLiteral("FMEDK.dbf");
inline const QString DossierFichiersCreances = QStringLiteral("FichiersCreances");
inline const QString NomFMEVierge = QStringLiteral("FME.vierge.dbf");
inline const QString NomFMEDKVierge = QStringLiteral("FMEDK.vierge.dbf");

class TFichierCreances {
public:
  explicit TFichierCreances(Attachment& att);

  // ------------------------------------------------ the fields' values
  // The line goes to the file: the prepayment filter, then the claims filter.
  static bool Garder(Money solde, int filtre, bool filtrePrepaiement, int nePasAfficher);
  // FMEMONT: "0.00" for a balance of zero or more; otherwise the debt, two
  // decimals after ".", the thousands grouped with the no-break space of
  // Windows-1252 (U+00A0, written 0xA0): "1 234.50".
  static QString Montant(Money solde);
  // FMECL4: "4111" for a year before the current one, else "4112"; "-" and the quarter.
  static QString Compte(const TParametresCreances& p);
  // FMEANEX: the quarter's calendar year on two digits (quarter 1 in the
  // school year's first year, 2 and 3 in the next).
  static int AnneeExercice(const TParametresCreances& p);
  // FMEPAY: the last two characters of the establishment number, left-padded with blanks to 20.
  static QString Pays(const QString& numeroEtablissement);
  // FMENOCT: the constatation number on three digits.
  static QString NumeroConstatation(const TParametresCreances& p);
  // FMENOTR: FMEANEX, the quarter, the constatation number on two digits (24205).
  static QString NumeroTraitement(const TParametresCreances& p);

  // ------------------------------------------------ statements
  static QString RequeteEtablissementPrincipal();
  static QString RequeteInsertion();
  // The claims rows of TEMP_CREANCES; with the INDIVIDU.NUM_INTERNE column or without.
  static QString RequeteCreances(bool numInterne);
  static QString RequeteBadges();

  // ------------------------------------------------ the run
  // The INDIVIDU.NUM_INTERNE column exists (read by Lignes).
  bool NumInterne = false;
  // The main establishment's number (LireNumeroEtablissement).
  QString NumeroEtablissement;

  // The lines kept (Garder) go into TEMP_CREANCES and come back with their
  // pupil, guardian, division and establishment, in one transaction (the
  // rows are the attachment's own and go with it).
  QList<TLigneCreance> Lignes(ClientDataSet& lignes, const TParametresCreances& p);
  // Called between the inserts and the claims query (tests: another workstation meanwhile).
  std::function<void()> AvantRequete;
  // Raises "Le numéro de l'établissment principal n'est pas renseigné" when empty.
  void LireNumeroEtablissement();

  // The pupil's number on five characters: NUM_INTERNE when above 0, else
  // the badge when neither empty nor "0", else the first number from 2 up
  // that is neither a claims row's badge nor any badge of the database.
  QString GetNumeroEleve(const TLigneCreance& ligne);
  // Every record of the table goes, then one per line in their order.
  // TextesModifies then names each text of a pupil the file does not hold
  // as it is: longer than its field in the template (written cut at the
  // field's width), or with a character Windows-1252 lacks.
  QStringList TextesModifies;
  void EcrireFME(TableDbf& fme, const QList<TLigneCreance>& lignes, const TParametresCreances& p);
  // Every record goes, then the single header record.
  void EcrireFMEDK(TableDbf& fmedk, const TParametresCreances& p);

  // ------------------------------------------------ the files
  // The fields of the blank templates the build ships.
  static QList<DefinitionChampDbf> StructureFME();
  static QList<DefinitionChampDbf> StructureFMEDK();
  // Writes "FME.vierge.dbf" and "FMEDK.vierge.dbf" into the folder.
  static void EcrireFichiersVierges(const QString& dossier);
  // The records of a written file as text (Windows-1252 decoded, C fields
  // without their trailing blanks): the field names, then one list per record.
  static QStringList Colonnes(const TableDbf& table);
  static QList<QStringList> Enregistrements(const TableDbf& table);

private:
  void lireBadges(const QList<TLigneCreance>& lignes);
  // Sets a text field of the record and notes in TextesModifies a value the
  // field does not hold whole.
  void definirTexte(TableDbf& fme, const QString& champ, const QString& valeur, const TLigneCreance& ligne);

  Attachment& att_;
  QSet<QString> badges_;  // the database's and the rows' badges
  int compteur_ = 1;
};
