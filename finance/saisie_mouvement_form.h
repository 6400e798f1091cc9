#pragma once
// TFSaisieMouvement: what the record forms of money entries on the central
// FinancesCDS share -- receipts and refunds (TFEncaissement), transfers
// (TFVirement) and remittance orders (TFRemiseOrdre, banking/): the
// navigator on the movements and its buttons, the individual's panel (badge,
// name lookup, the movement's fields), the movement search, the one movement
// the deletion tool shows, the login of the last change, the balance strip
// and the amounts typed. Each window keeps its rules' controller, its own
// controls and its layout.
//
//   TFVirement::TFVirement(const Creation& c) : TFSaisieMouvement(c, "FVirement", S("Virement"), 59, ...) {
//     auto* racine = new QVBoxLayout(this);
//     racine->addWidget(NavFrame1);
//     QGridLayout* g = CreerIdentite(NomPrenomEncaiss, "NomPrenomEncaiss", 90, 260, &BtnSearch);
//     ... g->addWidget(Libelle(S("Date"), "LabelDate"), 1, 2); ChampMouvement("DBDateEdit1", "DATE_ENCAISSEMENT") ...
//   }
//   void TFVirement::FormCreate() {
//     TCDM2& cdm2 = CentralCree(); ...controller...
//     TFrmModele::FormCreate();
//     RelierNavigateur();                  // the navigator on FinancesCDS, its buttons to the handlers
//     RelierIndividu(NomPrenomEncaiss);    // the fields and the individual's lookup on it
//   }
#include "app/data/modele_form.h"
#include "app/window_classes.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TCDM2;
class TDBEdit;
class TDBLookupCombo;
class TSoldeFrame;

class TFSaisieMouvement : public TFrmModele {
  Q_OBJECT
public:
  ~TFSaisieMouvement() override;

  TNavFrame* NavFrame1;
  QFrame* IdentP = nullptr;
  QLineEdit* Badge = nullptr;
  TDBEdit* DBEditUser_login = nullptr;

  // The deletion tool's one movement is shown (nothing else is browsed).
  bool UnMouvement() const { return unMouvement_; }
  // No movement is being typed.
  bool Navigation() const { return navigation_; }

  virtual void NavFrame1AjouterClick() = 0;
  virtual void NavFrame1ModifierClick() = 0;
  virtual void NavFrame1SupprimerClick() = 0;
  // F3 and the navigator's search: the movement search on the finances
  // selection; the movement chosen there is the current one afterwards.
  void NavFrame1RechercheClick() override;
  // A move of the selection while browsing shows the row.
  void MasterCDSChange(DataSet& dataSet) override;
  // The window closed closes the central movements.
  void FormClose(bool& fermer) override;

  // The amount typed, with either separator, to the cent as it will be
  // stored; blank: none. Raises "Montant incorrect" on what is no amount.
  static std::optional<Money> MontantTape(const QString& texte);
  // Each character of `depuis` typed in `e` becomes `separateur`, the caret
  // kept (the amount is read with either separator).
  static void RemplacerSeparateur(QLineEdit* e, const QString& depuis, QChar separateur);

protected:
  // `titreRecherche`: the caption of the movement search (empty: its own).
  TFSaisieMouvement(const Creation& creation, const char* nom, const QString& titre, int aide,
                    const QString& titreRecherche);

  // The movement current in the selection shown again.
  virtual void AfficherCourant() = 0;
  // Browsing, the controller made: a move of the selection is shown.
  virtual bool EnNavigation() const = 0;

  // The central module; raises when it is not made.
  static TCDM2& CentralCree();
  // The current school year and quarter (0, 0 without the central module).
  static std::pair<int, int> PeriodeCourante();

  // ------------------------------------------------------------ building
  // IdentP and its grid: "Badge" and "Individu" on its first row, the
  // individual's lookup (and the search button when `recherche` is given)
  // spanning the columns 3 to 5.
  QGridLayout* CreerIdentite(TDBLookupCombo*& individu, const char* nomIndividu, int largeurBadge,
                             int largeurIndividu, QPushButton** recherche);
  QLabel* Libelle(const QString& texte, const char* nom);
  // A field of the movement in IdentP.
  TDBEdit* ChampMouvement(const char* nom, const char* champ);
  // The movement's number, read only.
  TDBEdit* CreerPiece(const char* nom);
  // DBEditUser_login, read only.
  TDBEdit* CreerLogin();

  // ------------------------------------------------------------ FormCreate
  void RelierNavigateur();
  void RelierIndividu(TDBLookupCombo* individu);

  // ------------------------------------------------------------ showing
  // The deletion tool's one movement: no login, "Supprimer" first.
  void MontrerUnMouvement();
  // The login of the movement's last change, when the installation shows it.
  void AfficherLogin();
  // IdentP's controls; the individual's ones only while adding.
  void ActiverIdentite(bool actif, bool ajout, std::initializer_list<QWidget*> individu);
  // The strip is information: its errors never stop the movement.
  static void AfficherSolde(TSoldeFrame* solde, int individu);
  // The hidden variant of the deletion tool: the caller reads whether the
  // movement is gone. False outside it.
  bool SuppressionNonMdi(bool supprime);

  // ------------------------------------------------------------ registration
  template <class T>
  static FabriqueFenetre Fabrique(QStringList voisines = {}) {
    FabriqueFenetre f;
    f.Genre = GenreFenetre::Editeur;
    f.Creer = [](int mode, int id) -> QWidget* { return TFrmModele::CreateAvecId<T>(quint8(mode), id); };
    f.Voisines = std::move(voisines);
    return f;
  }
  template <class T>
  static void EnregistrerSuppression(const QString& classe) {
    EnregistrerSuppressionFenetre(classe, [](int id) {
      std::unique_ptr<T> f(TFrmModele::CreateNonMDI<T>(id));
      return f->ShowModal();
    });
  }

  bool navigation_ = true;
  bool unMouvement_ = false;

private:
  QString titreRecherche_;
};
