#pragma once
// VentilationModel: how a movement's amount is split over lines (VENTILATION
// rows): each line names an individual, a target (a restaurant quarter with
// flat rate or ticket, a product, another service's wallet), an account and
// an amount. The model proposes the individual's usual target, the rest to
// distribute and the account, lists his products, checks the whole split
// and writes the lines into the host's lines dataset. TFrameVentil shows it;
// the receipt and transfer forms drive it through the frame.
//
//   VentilationModel m;
//   m.Initialiser(1);                    // a receipt
//   m.SetEdition(true, true);
//   m.SetMontant(Money::fromString("25.00"));
//   m.SetIndividu(Ecole::Individu::MartinLea);   // row 1: restaurant, the rest, the account
//   m.Verifier();                        // raises on the first fault
//   WriteGuard::run(connexion, [&] { m.Enregistrer(); ValiderMouvement(...); });
//
// Lines are typed values; the grid's texts (the 11 columns) are rendered
// from them by Cellule. Rows are numbered from 1 (row 0 is the title row).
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

class TFrais;
class TPMFraisDetail;
class TZylClientDataSet;

// One line of the split: the individual it is for, its target, account and
// amount.
struct TLigneVentil : TAffectationVentilation {
  int Individu = 0;       // INDIVIDU.ID; a row with one is a line
  QString Badge;          // shown only
  QString NomPrenom;      // "NOM Prénom"
  int Compte = 0;         // COMPTE.ID; 0: none

  bool EstVide() const;
};

// An entry of the products list.
struct TEntreeProduit {
  enum Genre { NonVentile, Entete, AfficherSoldes, LigneIndividu, Catalogue };
  Genre Type = Entete;
  QString Texte;
  int Index = -1;  // into the individual's lines or the catalogue
};

// A row of the unpaid-quarters panel that received part of the amount.
struct TTrimestreVentile {
  int Trimestre = 0;
  int Annee = 0;
  int SousService = 0;
  Money Montant;
};

class VentilationModel {
public:
  static constexpr int NombreLignes = 99;
  enum Colonne {
    ColBadge = 0,
    ColNom = 1,
    ColAffectation = 2,
    ColFT = 3,
    ColCompte = 4,
    ColMontant = 5,
    ColSolde = 6,
    ColVentilID = 7,
    ColIndivID = 8,
    ColFLID = 9,
    ColFraisID = 10,
    NombreColonnes = 11
  };
  static QStringList Titres();

  VentilationModel();
  ~VentilationModel();
  VentilationModel(const VentilationModel&) = delete;
  VentilationModel& operator=(const VentilationModel&) = delete;

  // ------------------------------------------------------------ host operations
  // The kind of movement (0 counts as 1; 3 a refund, 4 a transfer); reads the
  // services offered, the accounts, the catalogue; the lines dataset is the
  // central module's VentilationCDS unless one is given.
  void Initialiser(int typeEnreg, TZylClientDataSet* lignes = nullptr);
  void SetEdition(bool edition, bool nouveau);
  void Vider();
  // The stored lines of a movement (PRELEVEMENT 1 for a refund, else 0).
  void AfficheDetail(int mouvement);
  // The lines of another movement as new lines, without individual.
  void CopierDetail(int mouvement);
  void SetIndividu(int individu);
  void SetMontant(Money montant);
  // SetMontant, then the service and F/T (1 "Forfait", 2 "Ticket", 0 none)
  // chosen as a user would.
  void SetMontantService(int service, int ft, Money montant);
  void SetTrimestreAnnee(int trimestre, int annee);
  Money TotalVentile() const;
  bool ComptesRenseignes(bool restaurationSeule) const;
  // Raises the first fault: TSaisieException names the control to focus.
  void Verifier();
  // Writes the lines into the lines dataset, on the transaction the host
  // holds on its connection (raises when it holds none): the wallets and
  // product rows created on the way are part of the movement.
  void Enregistrer();

  // ------------------------------------------------------------ the user's acts
  // The current row (1 to 99) shown in the controls.
  void SelectionnerLigne(int row);
  void ChoisirIndividu(int individu);
  void ChoisirService(int service);
  // Position 0 to 4 of the quarter list (0 asks for an earlier quarter).
  void ChoisirTrimestre(int position);
  // 0 "Forfait", 1 "Ticket".
  void ChoisirFT(int index);
  void ChoisirCompte(int compte);
  // The amount typed in MontantVt.
  void SaisirMontant(const QString& texte);
  // Entering the amount, the service or changing the account on an empty
  // row below a line carries that line's individual down; entering the
  // amount also proposes the rest.
  void EntrerMontant();
  void EntrerService();
  void SaisirBadge(const QString& texte);
  // An entry of the products list.
  void ChoisirProduit(int index);
  // The Delete key on the grid.
  void SupprimerLigne();
  // The unpaid-quarters panel distributed the amount: the lines are rebuilt.
  void VentilerTrimestres(const QList<TTrimestreVentile>& trimestres);

  // ------------------------------------------------------------ state
  int TypeEnreg() const { return typeEnreg_; }
  bool LectureSeule() const { return lectureSeule_; }
  bool Nouveau() const { return nouveau_; }
  bool ModeCopie() const { return modeCopie_; }
  Money MontantAVentiler;
  int IndividuCourant() const { return individuCourant_; }
  int LigneCourante() const { return ligneCourante_; }
  const QStringList& Retirees() const { return retirees_; }
  const TLigneVentil& Ligne(int row) const;
  QString Cellule(int col, int row) const;
  QString TexteTotal() const;
  bool ServiceUnique() const { return serviceUnique_; }
  // The services offered: id and shown designation.
  using TServiceOffert = ::TServiceOffert;
  const QList<TServiceOffert>& Services() const { return services_; }
  // The accounts: id and number.
  QList<QPair<int, QString>> Comptes() const;
  // The individuals of the name list, by name: id and
  // "NOM PRENOM    BADGE", on the program's connection.
  static QList<QPair<int, QString>> Individus();
  TTrimestreAn& Selecteur() { return *selecteur_; }

  // What the entry controls show for the current row.
  struct TControles {
    QString Badge;
    int Individu = 0;
    int Service = 0;          // 0: none selected
    int PositionTrimestre = -1;
    int FT = -1;              // 0 "Forfait", 1 "Ticket"
    int Compte = 0;
    QString Montant;
    int Produit = -1;
    bool FTVisible = false, TrimestreVisible = false, ProduitsVisible = false, CompteVisible = false;
  };
  const TControles& Controles() const { return controles_; }
  const QList<TEntreeProduit>& ListeProduits() const { return produits_; }
  bool ProduitsSoldesAffiches() const { return afficherSoldes_; }
  // Individual lookups: "NOM Prénom" and badge of an individual.
  QString NomIndividu(int individu) const;

  // Whether the unpaid-quarters panel is enabled (PARAM_APPLI.On_Ancienne_Creance = 1)
  // and whether it is to be shown now.
  bool PanneauTrimestresActif() const { return panneauActif_; }
  bool PanneauTrimestresVisible() const;

  // Called after each change the frame shows.
  std::function<void()> OnChange;
  // After the lines were rebuilt from the unpaid-quarters panel.
  std::function<void()> OnTotalChange;
  // The movement whose lines are written (FINANCES.ID); by default the
  // current row of the central module's FinancesCDS.
  std::function<int()> Mouvement;

private:
  TLigneVentil& ligne(int row);
  TLigneVentil& courante() { return ligne(ligneCourante_); }
  void changer();
  void detacher(int row);
  void afficherLigne(int row);
  void viderControles();
  void majControlesService(int service);
  void ecrireCible(int row, int service);
  void proposerFT(int row);
  void proposerReste(int row);
  void proposerCompte(int row);
  void construireProduits(int individu);
  void lireIndividu(int row, int individu);
  void chargerLignes(int mouvement, bool copie);
  int serviceOffert(int service) const;
  QString libelleService(int service) const;
  QString detail(const TLigneVentil& l) const;
  int premiereLigneVide() const;
  bool estServiceOffert(int service) const;

  int typeEnreg_ = 1;
  bool lectureSeule_ = true;
  bool nouveau_ = false;
  bool modeCopie_ = false;
  bool serviceUnique_ = false;
  bool afficherSoldes_ = false;
  bool panneauActif_ = false;
  int individuCourant_ = 0;
  int ligneCourante_ = 1;
  QStringList retirees_;
  std::vector<TLigneVentil> lignes_;
  std::unique_ptr<TTrimestreAn> selecteur_;
  QList<TServiceOffert> services_;
  TControles controles_;
  QList<TEntreeProduit> produits_;
  int entreesIndividu_ = 0;
  std::vector<std::unique_ptr<TPMFraisDetail>> lignesProduits_;
  std::vector<std::unique_ptr<TFrais>> catalogue_;
  TZylClientDataSet* lignesDs_ = nullptr;
  std::unique_ptr<TZylClientDataSet> scratch_;

  // The accounts as read at Initialiser.
  TComptesVentilation comptes_;
  // The lines the last Enregistrer appended.
  QList<int> insertes_;
};
