#pragma once
// What a movement's split (VentilationModel) and a transfer's debit lines
// (TPrelevementsVirement) both handle, written once: the target a line puts
// money on or takes it from, the services a line may name, the accounts
// read once for the searches, a stored line read back from VENTILATION and
// a new line appended to it.
//
//   services_ = LireServicesOfferts(*scratch_, serviceUnique_);
//   comptes_.Lire(*scratch_, TComptesVentilation::ParId);
//   const auto stockees = LireLignesStockees(*scratch_, mouvement, 0);
//   AjouterLigneVentilation(ds, pm, {mouvement, 0, compte, porteMonnaie, detail, montant, libelle});
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <optional>

class DataSet;
class SqlConnection;
class TCDMMonnaie;
class TZylClientDataSet;

// The target of a line: a restaurant quarter with its sub-service, a product
// line, another service's wallet; its account and amount.
struct TAffectationVentilation {
  int Service = 0;  // SERVICE.ID; 0: no service chosen
  // Restaurant: the quarter (0: none yet) and the sub-service (1 "Forfait",
  // 2 "Ticket", 0 none).
  int Trimestre = 0;
  int Annee = 0;
  int SousService = 0;
  // Products: the individual's product line (FRAIS_LIEN id, 0 for the line
  // of payments given to no product), the FRAIS id, the designation and the
  // balance the line showed when chosen.
  std::optional<int> FraisLien;
  int Frais = 0;
  QString Produit;
  std::optional<Money> Solde;
  QString NumeroCompte;  // COMPTE.NUMERO; empty: none
  std::optional<Money> Montant;
  int VentilationId = 0;  // the stored line; 0 for a new one
};

// A service a line may name: its id and the designation shown.
struct TServiceOffert {
  int Id = 0;
  QString Nom;
};

// The designation of a service: the central module's when it is there,
// else the built-in one; empty for no service.
QString LibelleServiceOffert(int service);

// The active services a line may name, in id order: restaurant and products
// only with a single service, else also the cafeteria and the other wallets.
QList<TServiceOffert> LireServicesOfferts(TZylClientDataSet& ds, bool serviceUnique);

// The accounts (COMPTE) as read once: the searches run over this copy,
// never over a filter of the shared account list.
class TComptesVentilation {
public:
  struct TCompte {
    int Id = 0;
    QString Numero;
    QHash<QString, QVariant> Valeurs;  // lower-case column names
  };
  // Columns and the values a search key asks them for (a Null value asks
  // for a Null column).
  using Cle = QList<QPair<QString, QVariant>>;
  enum Ordre { OrdreTable, ParId };

  void Lire(TZylClientDataSet& ds, Ordre ordre);
  const QList<TCompte>& Liste() const { return comptes_; }
  bool AColonne(const QString& colonne) const { return colonnes_.contains(colonne); }
  // The column exists and at least one account fills it.
  bool ColonneRenseignee(const QString& colonne) const;
  // Accounts carry services (a SERVICE column some account fills).
  bool ParService() const { return parService_; }
  QStringList Numeros() const;
  QList<QPair<int, QString>> IdsNumeros() const;
  // The account of a number, case aside (0 for none or a blank number).
  int Id(const QString& numero) const;

  // Two column values the same: both Null, or the same integer.
  static bool Egal(const QVariant& a, const QVariant& b);
  // The first account of `liste` matching a key, the keys tried in order;
  // with `colonnesPresentes`, a key naming a column COMPTE lacks is passed over.
  const TCompte* Chercher(const QList<Cle>& cles, const QList<const TCompte*>& liste, bool colonnesPresentes) const;

private:
  QList<TCompte> comptes_;
  QSet<QString> colonnes_;
  bool parService_ = false;
};

// A stored line of a movement as its wallet describes it.
struct TLigneStockee {
  int PorteMonnaie = 0, PMFraisDetail = 0, Service = 0, SousService = 0, Trimestre = 0, Annee = 0, Individu = 0;
  QString Compte;  // COMPTE.NUMERO
  Money Montant;
};
// The lines of a movement on one side (PRELEVEMENT `sens`), by VENTILATION.ID;
// a line whose wallet is gone is not among them.
QHash<int, TLigneStockee> LireLignesStockees(TZylClientDataSet& ds, int mouvement, int sens);
// The sub-service a stored restaurant line shows: none with a single service
// or when the wallet's is neither "Forfait" nor "Ticket".
int SousServiceStocke(int sousService, bool serviceUnique);

// The product of a stored line's PM_FRAIS_DETAIL row: its FRAIS_LIEN (0 when
// none) and, when that link still names a product, the product.
struct TProduitStocke {
  int Lien = 0;
  bool Trouve = false;
  int Frais = 0;
  QString Designation;
};
TProduitStocke LireProduitStocke(TZylClientDataSet& ds, int pmFraisDetail);

// The connection the lines dataset writes on (its own or its provider's).
SqlConnection* ConnexionDesLignes(TZylClientDataSet& ds);
// The wallets' module; raises when it was not created.
TCDMMonnaie& ModuleMonnaie();

// Reading an individual's products or balances creates his missing wallet
// rows; lines only being typed or looked at must leave none behind (they are
// created, in the movement's transaction, when the lines are written).
// Inside a transaction the caller runs, the reading is part of it.
void LectureSansTrace(const std::function<void()>& lecture);

// The flat-rate balance of an individual: the shared engine's last one when
// it computed him, else computed apart without trace (none without a
// flat-rate wallet).
std::optional<Money> SoldeForfaitIndividu(int individu);

// A stored line (current in `ds`) takes the amount and account of the grid:
// left untouched when both are already stored.
void MajLigneStockee(DataSet& ds, Money montant, int compte);

// A new VENTILATION row.
struct TNouvelleVentilation {
  int Mouvement = 0;
  int Sens = 0;  // PRELEVEMENT: 1 a debit of a transfer or a refund
  int Compte = 0;
  int PorteMonnaie = 0;
  int DetailProduit = 0;
  Money Montant;
  QString Libelle;  // SERVICE_VENTILE
};
// Appends the row with a new id (the server module's, else the wallets'
// module's) and returns that id.
int AjouterLigneVentilation(DataSet& ds, TCDMMonnaie& pm, const TNouvelleVentilation& ligne);

