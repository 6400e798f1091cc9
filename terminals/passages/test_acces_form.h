#pragma once
// "Contrôle d'accès": the access rules tried on typed values (a badge at a
// reader, an individual on a week day, the reservation day) and the weekly
// slots of one individual for the lunch ("cumul"). Nothing is recorded.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include "terminals/passages/jeux_decision.h"
#include "terminals/passages/test_acces.h"
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class TZyldbGrid;

class TFTestAcces : public TFormModale {
  Q_OBJECT
public:
  // Without datasets: datasets of its own on the program's connection and
  // the shared balances engine.
  explicit TFTestAcces(QWidget* parent = nullptr, TTestAcces moteurs = {});
  ~TFTestAcces() override;

  QTabWidget* PageControl;
  // "Passage régularisé"
  QLineEdit *Editbadge, *editlecteur, *Edit1;
  QDateEdit* LaDate;
  QTimeEdit* Laheure;
  QCheckBox* CBJetable;
  QPushButton* CheckAcces;
  // "Remise ordre collective"
  QLineEdit *EditIndividu, *EditJour, *EditPrestation, *Edit2;
  QPushButton* CheckIndividu;
  // "Héritage regime division"
  QPushButton* Cumul;
  TZyldbGrid* DBGrid1;
  ClientDataSet CumulCDS, ResultatCDS;
  // "Réservation"
  QPushButton *BtnCheckResa, *Check;
  QComboBox* dBComboRepas;
  QLineEdit* EditBadgeResa;
  QDateEdit* EditDateResa;
  QTimeEdit* EditHeureResa;

  void CheckAccesClick();
  void CheckIndividuClick();
  void BtnCheckResaClick();
  void CheckClick();
  void CumulClick();
  // The meals, loaded when the page is shown.
  void ChargerRepas();

  // The individual of the cumul (0: none chosen), by default from the
  // search window; the combined rows shown in the grid dialog.
  std::function<int()> ChoisirIndividu;
  std::function<void(DataSet*)> AfficherGrille;

private:
  std::unique_ptr<TJeuxDecision> jeux_;
  TTestAcces moteurs_;
};
