#pragma once
// The numbering of the daily receipts sheets and their validation.
//
// TNumFQE keeps the last running number and the last rank of the year
// (NUM_FQE_AN), and in per-establishment mode each establishment's latest
// sheet of the year. The running number is the highest number anything
// carries (NUM_FQE_AN, FINANCES.NUM_FQE, VENTILATION.NUM_FQE, the older
// PARAMETRES_GENERAUX.NUM_FQE when the database still has it) plus one: a
// deleted sheet's number is never given again while receipts carry it.
//
// ValiderFiche stamps the sheet's receipts under the named lock "NUM_FQE":
// the number is read again under the lock, the rows of the sheet are read
// again and compared with those the preview showed, the prepared report is
// archived under the number: its id taken, the stamps and the NUM_FQE_AN
// rows go in one transaction (any failure rolls it back, nothing is
// archived), then the copy is written (banking/copie_validee.h).
#include "banking/copie_validee.h"
#include "banking/fiche_quotidienne.h"
#include "platform/base/date_time.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <functional>

class Attachment;
class SqlConnection;
class Transaction;
class TZylClientDataSet;

class TNumFQE {
public:
  // A row of the establishments' list (CDSEtab): the latest sheet of the
  // current year, num_fqe and num_an 0 when there is none.
  struct Etab {
    int id = 0;
    QString designation;  // the label shown (GetLibelleEtab)
    QString etabDes;      // the establishment's designation
    int num_fqe = 0;
    int num_an = 0;
    int annee = 0;
    DateTime date_fqe;
    bool selected = false;
  };

  bool ParAnnee = false;
  bool ParEtablissement = false;
  int DernierNumFQE = 0;
  int DernierNumAn = 0;
  QList<Etab> Etablissements;
  int NbEtabSelectionnes = 0;
  int EtabSelectionne = 0;
  // The workstation's day (tests set it): its year is the sheets' year.
  std::function<QDate()> Aujourdhui = [] { return QDate::currentDate(); };
  int Annee() const { return Aujourdhui().year(); }

  // Reads the numbers, the modes and (per establishment) the establishments.
  void Charger(Attachment& att);
  void Charger(Transaction& tr);
  void ChargerEtablissements(Transaction& tr);
  // "etab : annee / num_an" (per year) or "etab : num_fqe"; the plain
  // designation for an establishment without a sheet this year.
  QString GetLibelleEtab(const Etab& e) const;
  // The labels of ListBoxNumFQEEtab.
  QStringList Libelles() const;
  // `ids`: the identifiers of the establishment list (all of them when all
  // or none are checked, else the checked ones).
  void MarquerEtabSelectionnes(const QList<int>& ids);
  int ProchainNumFQE() const { return DernierNumFQE + 1; }
  int ProchainNumAn() const { return DernierNumAn + 1; }
  QString GetProchainNumeroFQE() const;
  // The NUM_FQE_AN rows of sheet `numero` (archive id), in the caller's
  // transaction; the numbers in memory follow with Enregistre.
  void Enregistrer(Transaction& tr, int archive, int numero);
  // After the commit: the memory moves to the sheet just recorded.
  void Enregistre(int numero, const DateTime& quand);

  // The highest number carried anywhere (the legacy column when present).
  static int PlusGrandNumero(Transaction& tr);
};

namespace FQE {

inline const QString MessageFicheChangee =
    QStringLiteral("La fiche a changé depuis l'aperçu : veuillez la visualiser à nouveau.");
inline const QString MessageVerrou = QStringLiteral("Données verrouillées");
inline const QString NomVerrou = QStringLiteral("NUM_FQE");

// The ids cut into the statements' lists: 31 ids at most per statement.
QList<QList<int>> Lots(const QList<int>& ids, int taille = 31);

// What the preview showed: its rows and the number in its title.
struct Apercu {
  Empreinte empreinte;
  int numero = 0;
};

struct Validation {
  int numero = 0;
  int archive = 0;
  QList<int> lotsVentilation;  // the size of each VENTILATION update
  QList<int> lotsFinances;
};

// The validation of a printed sheet. `copie.reserver()` gives the id of
// the prepared report's copy (it raises to refuse the validation); the copy
// is written once the stamps are committed (EcrireCopieValidee). Raises
// MessageVerrou, MessageFicheChangee or the database's error; nothing is
// then stamped nor archived.
Validation ValiderFiche(SqlConnection& connexion, TNumFQE& num, bool parPeriode, const Selection& sel,
                        const Apercu& apercu, const CopieValidee& copie);

// The archive window's reads and deletions ("Gestion des FQE").
// The numbering modes of PARAMETRES_GENERAUX read through `ds` (bound by
// the caller): each is false when it cannot be read.
struct Modes {
  bool parAnnee = false;
  bool parEtablissement = false;
};
Modes LireModes(TZylClientDataSet& ds);
// Opens in `ds` the establishments (ID, DESIGNATION) by designation.
void OuvrirEtablissements(TZylClientDataSet& ds);
// Opens in `ds` every NUM_FQE_AN row, by establishment then number.
void OuvrirNumeros(TZylClientDataSet& ds);
// The NUM_FQE_AN rows of one sheet: every row of the number, those of
// establishment `etab`, or those without establishment.
struct NumeroArchive {
  enum class Lignes { Toutes, Etablissement, SansEtablissement };
  int numero = 0;
  Lignes lignes = Lignes::Toutes;
  int etab = 0;
};
// Deletes the rows of every sheet listed, in one transaction.
void SupprimerNumeros(Attachment& att, const QList<NumeroArchive>& numeros);
// The same inside `tr` (the main side of a TransactionDeuxBases, when the
// sheets' archived copies go with them); nothing is committed here.
void SupprimerNumeros(Transaction& tr, const QList<NumeroArchive>& numeros);

}  // namespace FQE
