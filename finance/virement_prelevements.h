#pragma once
// The debit lines of a transfer ("prélèvements"): amounts taken out of the
// restaurant wallets of a quarter, the product lines or the wallets of the
// other services of the transfer's individual. The model holds the lines as
// typed values, proposes the first line and the accounts, checks the
// transfer and writes the lines into the debit dataset (TCDM2::Ventilation2CDS)
// of the transfer being validated. PrelevementGrid shows it (TFVirement).
//
//   TPrelevementsVirement p(2024, 2);
//   p.SetIndividu(Ecole::Individu::MartinLea);   // row 1: restaurant, this quarter, F/T
//   p.SetMontantVirement(Money::fromString("20.00"));
//   p.Verifier(montant, individu, totalCredits);  // the first fault raises
//   WriteGuard::run(connexion, [&] { p.EnregistrerPrelevements(finance, individu); ... });
//
// Rows are numbered from 1 (row 0 is the title row); the grid shows nine at
// least and grows to show every stored line.
#include "finance/lignes_ventilation.h"
#include "finance/trimestre_an.h"
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TPMFraisDetail;
class TZylClientDataSet;

// One debit line: its target, account and amount.
struct TLignePrelevement : TAffectationVentilation {
  bool EstVide() const;
};

class TPrelevementsVirement {
public:
  static constexpr int LignesAffichees = 9;
  enum Colonne {
    ColAffectation = 0,
    ColFT = 1,
    ColCompte = 2,
    ColMontant = 3,
    ColVentilId = 4,
    ColFLId = 5,
    ColFraisId = 6,
    ColSolde = 7,
    ColVide = 8,
    NombreColonnes = 9
  };
  static QStringList Titres();
  static QString MessageLigneNonModifiable();

  // The current school year and quarter (PARAMETRES_GENERAUX).
  TPrelevementsVirement(int anneeCourante, int trimestreCourant);
  ~TPrelevementsVirement();
  TPrelevementsVirement(const TPrelevementsVirement&) = delete;
  TPrelevementsVirement& operator=(const TPrelevementsVirement&) = delete;

  // ------------------------------------------------------------ set-up
  // Reads the services offered, the accounts and whether they carry
  // services; the debit dataset is the central module's Ventilation2CDS
  // unless one is given.
  void Initialiser(TZylClientDataSet* lignes = nullptr);
  void SetEdition(bool edition);
  bool Edition() const { return edition_; }
  void Vider();

  // ------------------------------------------------------------ showing
  // The stored debit lines of a transfer (0: none).
  void AfficherPrelevements(int finance);
  int NombreLignes() const { return int(lignes_.size()) - 1; }
  const TLignePrelevement& Ligne(int row) const;
  QString Cellule(int col, int row) const;
  Money TotalPrelevements() const;
  QString TexteTotal() const;
  int LigneCourante() const { return ligneCourante_; }

  // ------------------------------------------------------------ entry
  // The individual chosen for the transfer: every line emptied, his
  // products read, row 1 proposed (ProposerPrelevement). 0 empties all.
  void SetIndividu(int individu);
  int Individu() const { return individu_; }
  // The transfer's amount typed: row 1 takes it.
  void SetMontantVirement(std::optional<Money> montant);
  // Row 1 for the individual: restaurant of this quarter, "Forfait" when his
  // flat-rate wallet is in credit (else "Ticket"), the rest of the amount
  // when the row has none and something is left, and its account. The
  // flat-rate balance is the shared engine's last one for him when it has
  // one; `soldeForfait` gives it otherwise (tests).
  void ProposerPrelevement(std::optional<Money> soldeForfait = std::nullopt);
  // The product lines offered: "<Non ventilé>", then his active lines in credit.
  void ChargerProduits();
  struct TEntreeProduit {
    QString Texte;
    int Index = -1;  // into the individual's product lines; -1 for "<Non ventilé>"
  };
  const QList<TEntreeProduit>& Produits() const { return produits_; }

  // The user's acts on the current row. A stored line accepts only its
  // amount and account: any other change shows LigneModifiable's message
  // and the row is shown again (false returned).
  void SelectionnerLigne(int row);
  bool ChoisirService(int service);
  // Position 0 to 4 of the quarter list (0 asks for an earlier year).
  bool ChoisirTrimestre(int position);
  // 0 "Forfait", 1 "Ticket".
  bool ChoisirFT(int index);
  bool ChoisirProduit(int index);
  // Asks before taking more than the product line's balance; false when
  // the user keeps the row as it was.
  bool SaisirMontant(Money montant);
  void ChoisirCompte(const QString& numero);
  // The Delete key: a stored line asks first. True when the row was emptied.
  bool SupprimerLigne();
  // The message of a refused change of a stored line, its sender named in
  // debug; the current row shown again. True when the row may change.
  bool LigneModifiable(const QString& sender);

  // The line's service, from what its first column names (0 for none).
  int GetServiceLigne(int row) const;
  // SERVICE_VENTILE of a restaurant line.
  QString LibelleRestauration(int row) const;

  // ------------------------------------------------------------ accounts
  // Only while entering and when the accounts carry services: the account
  // of the current row found for the individual, or none.
  void ProposerCompte();
  // The search of the account list for a row, for a statut and an
  // establishment (the list filtered on it when COMPTE has the column).
  QString ChercherCompte(int row, const QVariant& statut, const QVariant& etablissement) const;
  bool ComptesParService() const { return comptes_.ParService(); }
  QStringList NumerosComptes() const;

  // ------------------------------------------------------------ validation
  // The checks in their order; the first failure raises (TSaisieException
  // naming the control). `montant` empty when the amount field is.
  void Verifier(std::optional<Money> montant, int individu, Money totalCredits) const;
  // Writes the lines into the debit dataset in the transaction the caller
  // holds: changed stored lines, removed ones marked deleted, new ones
  // appended on the individual's wallets (made on the way when missing).
  // A second call after a rolled-back one starts again from the grid.
  void EnregistrerPrelevements(int finance, int individu);
  // The lines removed by the user since the transfer was shown.
  const QList<int>& Retirees() const { return retirees_; }

  // ------------------------------------------------------------ editors
  struct TControles {
    int Service = 0;
    int PositionTrimestre = -1;
    int FT = -1;  // 0 "Forfait", 1 "Ticket"
    QString Compte;
    std::optional<Money> Montant;
    int Produit = -1;
    bool TrimestreVisible = true, FTVisible = false, ProduitsVisible = false;
  };
  const TControles& Controles() const { return controles_; }
  using TServiceOffert = ::TServiceOffert;
  const QList<TServiceOffert>& Services() const { return services_; }
  bool ServiceUnique() const { return serviceUnique_; }
  TTrimestreAn& Selecteur() { return *selecteur_; }

  // Called after each change the grid shows.
  std::function<void()> OnChange;

private:
  TLignePrelevement& ligne(int row);
  TLignePrelevement& courante() { return ligne(ligneCourante_); }
  void changer();
  void grandir();
  void afficherLigne(int row);
  void majVisibilite(int service);
  QString libelleService(int service) const;
  QString detail(const TLignePrelevement& l) const;
  void lireComptes();

  int anneeCourante_ = 0;
  int trimestreCourant_ = 0;
  bool edition_ = false;
  bool serviceUnique_ = false;
  int individu_ = 0;
  std::optional<Money> montantVirement_;
  int ligneCourante_ = 1;
  QList<int> retirees_;
  std::vector<TLignePrelevement> lignes_;
  std::unique_ptr<TTrimestreAn> selecteur_;
  QList<TServiceOffert> services_;
  TControles controles_;
  QList<TEntreeProduit> produits_;
  std::vector<std::unique_ptr<TPMFraisDetail>> lignesProduits_;
  TZylClientDataSet* lignesDs_ = nullptr;
  std::unique_ptr<TZylClientDataSet> scratch_;
  TComptesVentilation comptes_;
  // The FRAIS rows, for a product line named by its designation.
  QList<QPair<int, QString>> frais_;
};
