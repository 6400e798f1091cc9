#pragma once
// "Enregistrement badge Korrigo": reads a transport (Korrigo) or school
// smart card on a keyboard or serial reader, shows whose card it is and
// enrols it for an individual (rules: TKorrigoCartes, TLectureKorrigo).
#include "foundation/ui/modele_form_modal.h"
#include "terminals/badges/lecteur_serie_cartes.h"
#include "terminals/devices/korrigo_cartes.h"
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TZyldbGrid;
struct TIndivInfo;

class TKorrigoEnregistreBadge : public TModeleFormModal {
  Q_OBJECT
public:
  explicit TKorrigoEnregistreBadge(QWidget* parent = nullptr, TLecteurSerieCartes::OuvreurPort ouvrirPort = {});
  ~TKorrigoEnregistreBadge() override;

  // From the individual's file: without the configuration and the way to
  // the file, that individual's cards first.
  static void ShowForIndividual(int individu);
  void PreparerIndividu(int individu);

  void Touche(int touche, bool pave);
  void Recevoir(const QString& morceau);
  void RechercherCarte(const QString& carte);
  void ChoisirIndividuClick();
  void EnregistrerClick();
  void ActiverClick();
  void SupprimerClick();
  void Effacer();
  void ConnecterLecteur();
  TKorrigoCartes& Cartes() { return cartes_; }
  const IndividuCarte& Individu() const { return individu_; }
  const TLectureKorrigo& Lecture() const { return lecture_; }

  // The dialogs the form asks (replaced by tests).
  std::function<bool()> DemanderMotPasseMemorise;
  std::function<void(TIndivInfo&)> ChoisirIndividu;
  std::function<void(const QString& titre, const QString& libelle, const QString& valeur)> AfficherValeur;

  QTabWidget* PageControl = nullptr;
  QWidget* TabLire = nullptr;
  QWidget* TabIndividu = nullptr;
  QWidget* TabConfig = nullptr;
  QLineEdit* EditCarteNum = nullptr;
  QLineEdit* EditCarteExistante = nullptr;
  QLineEdit* EditIndividu = nullptr;
  QCheckBox* CheckBoxKorrigo = nullptr;
  QLabel* PanelInactif = nullptr;
  QPushButton* ButtonNouveau = nullptr;
  QPushButton* ButtonChercherIndividu = nullptr;
  QPushButton* ButtonChercherBadge = nullptr;
  QPushButton* ButtonChoisirIndividu = nullptr;
  QPushButton* ButtonEnregistrer = nullptr;
  QPushButton* ButtonSupprimer = nullptr;
  QPushButton* ButtonActiver = nullptr;
  QPushButton* ButtonFiche = nullptr;
  QPushButton* ButtonListe = nullptr;
  QPushButton* ButtonOuvrirConfig = nullptr;
  QPushButton* ButtonFermer = nullptr;
  TZyldbGrid* GrilleBadges = nullptr;
  QGroupBox* GroupConfig = nullptr;
  QComboBox* ComboLecteur = nullptr;
  QGroupBox* GroupSerie = nullptr;
  QSpinBox* EditPortCom = nullptr;
  QSpinBox* SpinEditBaud = nullptr;
  QCheckBox* CheckBoxConnectAuto = nullptr;
  QPushButton* ButtonConnecter = nullptr;
  QLabel* LabelEtat = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  void afficherTrouve();
  void afficherEtat(bool inactif);
  void afficherIndividu();
  void lireReglages();
  void ecrireReglages();
  void allerFiche();
  void listeBadges();

  TKorrigoCartes cartes_;
  TLectureKorrigo lecture_;
  TLecteurSerieCartes lecteur_;
  IndividuCarte individu_;
  // While a card is being handled (its questions, the pick of its
  // individual), another reading is not taken: it would be the one saved.
  bool carteEnCours_ = false;
  int individuDemande_ = 0;
};
