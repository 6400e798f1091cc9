#pragma once
// "Encaissement des badges jetables": the sales of disposable badge ranges,
// browsed last numbers first, and a new sale with its payment, aid and
// receipt. The window maps its controls to TBadgesJetables, which checks
// and writes; the card terminal, the receipt and the questions go through
// `Services`, which the tests replace.
#include "finance/recu.h"
#include "foundation/ui/form_modale.h"
#include "terminals/passages/badges_jetables.h"
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

struct ServicesBadgesJetables {
  // PARAMS "BJ" / "BJTicket" = "1".
  std::function<bool()> ModeTicket;
  std::function<bool()> CarteActivee;
  std::function<bool(Money)> PayerParCarte;
  // Tcdm::DemanderImpressionRecu for a badge sale.
  std::function<bool(int mode)> DemanderImpression;
  std::function<int()> ProchainNumeroRecu;
  std::function<void(const Trecu&)> ImprimerRecu;
  std::function<bool(const QString&)> Confirmer;
  std::function<QString(const QString&)> SaisieRecherche;
  std::function<void(const QString&)> Message;
};

class TFBadgeJetableEncaissement : public TFormModale {
  Q_OBJECT
public:
  // On a sale id (> 0) the window shows that sale only.
  explicit TFBadgeJetableEncaissement(int id = 0, QWidget* parent = nullptr);
  ~TFBadgeJetableEncaissement() override;

  static std::function<ServicesBadgesJetables(TFBadgeJetableEncaissement&)> Services;

  QTableWidget* Liste;
  QSpinBox *EditDebut, *EditFin;
  QLineEdit *EditMontant, *EditQuantite, *EditMontantDu, *EditTire, *EditReference, *EditRecu;
  QComboBox *ModeCombo, *OrganismeCombo, *CompensationCombo, *CompteCombo;
  QLabel* LabelCompte;
  QDateEdit* EditDate;
  QGroupBox* GroupAide;
  QComboBox* AideCombo;
  QLineEdit *EditAideMontant, *EditMontantEncaisse;
  QPushButton *ButtonAjouter, *ButtonTicket, *ButtonModifier, *ButtonSupprimer, *ButtonValider, *ButtonAnnuler,
      *ButtonRechercher, *ButtonRecu, *ButtonCB, *ButtonFermer;

  // 0 browsing, 1 inserting, 2 modifying.
  int Saisie() const { return saisie_; }
  const VenteBadgesJetables* Courante() const;

  void Ouvrir();
  void Ajouter();
  void GenererTicket();
  void Modifier();
  void Valider();
  void Annuler();
  void Supprimer();
  void Rechercher();
  void ImprimerRecu();
  void PaiementCarte();

private:
  void remplirListe(int idCourant);
  void afficher(const VenteBadgesJetables& v);
  VenteBadgesJetables lire() const;
  void montants();
  void etats();
  bool modeCarte() const;
  template <class F>
  void action(F&& f);

  int id_;
  int saisie_ = 0;
  bool affichage_ = false;
  QList<VenteBadgesJetables> ventes_;
  VenteBadgesJetables enCours_;
  std::unique_ptr<TBadgesJetables> donnees_;
  ServicesBadgesJetables services_;
};
