#pragma once
// TFrameVentil: the lines of a receipt, refund or transfer (the receipt and
// transfer forms embed it as FrameVentil1). The grid and the entry controls
// under it show VentilationModel, which holds every rule; the frame maps
// each control to the model's act and redraws what the model says.
//
//   FrameVentil1->Initialiser(1);
//   FrameVentil1->SetEdition(true, true);
//   FrameVentil1->SetMontant(montant);
//   FrameVentil1->Verifier();        // TSaisieException on the control at fault
//   FrameVentil1->Enregistrer();     // inside the movement's transaction
#include "finance/ventilation_model.h"
#include <QtWidgets/QWidget>
#include <functional>

class TPorteMonnaieNonSolderFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TGridZyl;
class TZylClientDataSet;

class TFrameVentil : public QWidget {
  Q_OBJECT

public:
  explicit TFrameVentil(QWidget* parent = nullptr);
  ~TFrameVentil() override;

  // ------------------------------------------------------------ host operations
  void Initialiser(int typeEnreg, TZylClientDataSet* lignes = nullptr);
  void SetEdition(bool edition, bool nouveau = false);
  void Vider();
  void AfficheDetail(int mouvement);
  void CopierDetail(int mouvement);
  void SetIndividu(int individu);
  void SetMontant(Money montant);
  void SetMontantService(int service, int ft, Money montant);
  void SetTrimestreAnnee(int trimestre, int annee);
  Money TotalVentile() const { return modele_.TotalVentile(); }
  bool ComptesRenseignes(bool restaurationSeule) const { return modele_.ComptesRenseignes(restaurationSeule); }
  // The model's TSaisieException, raised again on the control it names.
  void Verifier();
  void Enregistrer();
  Money MontantAVentiler() const { return modele_.MontantAVentiler; }
  void SetMontantAVentiler(Money montant) { modele_.MontantAVentiler = montant; }
  int TypeEnreg() const { return modele_.TypeEnreg(); }
  VentilationModel& Modele() { return modele_; }

  // After the lines were rebuilt from the unpaid-quarters panel.
  std::function<void(TFrameVentil*)> OnTotalChange;

  // ------------------------------------------------------------ handlers
  void GridSelectCell(int row);
  void FraisCBClick();
  void ButtonDisplaySoldeClick();

  // ------------------------------------------------------------ controls
  TGridZyl* Grid = nullptr;
  QLabel* VentilationsL = nullptr;
  QLabel* TotalDetail = nullptr;
  QLineEdit* BadgeVt = nullptr;
  QComboBox* NomPrenomVtLCB = nullptr;
  QComboBox* ComboService = nullptr;
  QComboBox* TrimestreVt = nullptr;
  QComboBox* FraisCB = nullptr;
  QComboBox* FTVt = nullptr;
  QComboBox* CompteVt = nullptr;
  QLineEdit* MontantVt = nullptr;
  QWidget* PanelSaisie = nullptr;
  QPushButton* ButtonDisplaySolde = nullptr;
  // Where the unpaid-quarters panel stands, and the panel.
  QWidget* PanelTrimestres = nullptr;
  TPorteMonnaieNonSolderFrame* PorteMonnaieNonSolderFrame1 = nullptr;
  // The panel opened with the amount to distribute.
  void PorteMonnaieNonSolderFrame1ImageOpenClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Runs an act of the user unless the frame is filling its controls.
  void acte(const std::function<void()>& f);
  void afficher();
  void remplirListes();
  void remplirProduits();
  // The panel shown, loaded for the current individual, only while a new
  // movement with an individual is edited and something is left to settle.
  void majPanneau();
  bool panneauMasque_ = false;

  VentilationModel modele_;
  bool remplissage_ = false;
  bool saisieMontant_ = false;
  QList<int> individus_;
  // The quarter list's own captions, the other years' positions named by default.
  QStringList libellesTrimestres_;
};
