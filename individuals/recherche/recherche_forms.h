#pragma once
// The two individual search dialogs and the entry routines that show them.
// TFRecherche works on the central individual list (file mode for the main
// window, picker for the other forms); TFRechercheIndiv reads its own list,
// or one it is given, and can gather several individuals in a side list.
//
//   TIndivInfo info;
//   RechercherIndividu(false, info);        // info.id 0 when "Aucun"
//   if (auto ids = ChoisirIndividus(true)) ...
#include "individuals/recherche/recherche_individu.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QLabel;
class QHBoxLayout;
class TZyldbGrid;
class TZylDatasetComboBox;
class TZylDatasetListBox;

// What both dialogs share: the controls, the events and their wiring to
// the search state (which each dialog is).
class TFRechercheBase : public TFormModale, public RechercheIndividu {
  Q_OBJECT
public:
  TFRechercheBase(GenreRecherche genre, QWidget* parent);
  ~TFRechercheBase() override;

  QGroupBox* GroupeRecherche;
  QLineEdit* EditBadge;
  QLineEdit* EditNom;
  QWidget* PanelBadge2;
  QLineEdit* EditBadge2;
  QGroupBox* GroupeFiltre;
  TZylDatasetComboBox* ComboBoxDivision;
  TZylDatasetComboBox* ComboBoxRegime;
  TZylDatasetComboBox* ComboBoxStatut;
  TZylDatasetComboBox* ComboBoxEtablissement;
  QPushButton* BtnAjouter;
  QPushButton* BtnAnnuler;
  QPushButton* BtnValider;
  TZyldbGrid* Grille;

  // Set by an opener that shows the dialog as a plain window: "Valider"
  // then calls it after a validation accepted, and the window stays open.
  std::function<void()> OnValider;

  void Filtrer();
  void ValiderRecherche();
  // "Valider" enabled only when validation is possible (a current row, or the side list).
  void MajValider();

protected:
  void chargerCombos(DataSet& divisions, DataSet& regimes, DataSet& statuts, DataSet& etablissements);
  void montrerEditions();
  virtual bool listeLateraleVisible() const { return false; }
  virtual int entreesListeLaterale() const { return -1; }
  virtual void doubleClic();
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;
  QHBoxLayout* boutons_ = nullptr;
  QWidget* centre_ = nullptr;
  bool clavierVirtuel_ = false;
};

class TFRecherche : public TFRechercheBase {
  Q_OBJECT
public:
  explicit TFRecherche(QWidget* parent = nullptr);
  ~TFRecherche() override;
  QPushButton* BtnMail;
  void RechercherParMail();

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<TZylClientDataSet> statuts_;
};

class TFRechercheIndiv : public TFRechercheBase {
  Q_OBJECT
public:
  // Its own list unless `liste` (open) is given.
  explicit TFRechercheIndiv(DataSet* liste = nullptr, QWidget* parent = nullptr);
  ~TFRechercheIndiv() override;

  QWidget* PanelListe;
  TZylDatasetListBox* ListBoxIndividus;
  QPushButton* BtnPlus;
  QPushButton* BtnMoins;
  void AfficherListe(bool visible);
  void Plus();
  void Moins();

  TZylClientDataSet DivisionsCDS, RegimesCDS, EtablissementsCDS, StatutsCDS, ListeCDS;

  static void ChoisirIndividuRecree(TIndivInfo& info);

protected:
  bool listeLateraleVisible() const override;
  int entreesListeLaterale() const override;
  void doubleClic() override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The entry routines; the shared instances keep filters, sort and side list
// between calls unless recreated.
void RechercherIndividu(bool recreer, TIndivInfo& info);
void ChoisirIndividu(DataSet& liste, TIndivInfo& info);
void ChoisirUnIndividu(bool recreer, TIndivInfo& info);
// The ids of the side list; nothing when cancelled.
std::optional<QStringList> ChoisirIndividus(bool recreer);
// The box's items go to the side list, and back when not cancelled.
void ChoisirIndividusListBox(TZylDatasetListBox& liste, bool recreer);
// The shared instances (created on demand), for the routines and their tests.
TFRecherche* FRecherche();
TFRechercheIndiv* FRechercheIndiv();
