#pragma once
// "Badge porte clé": the key-fob badge of each individual with its Dialog
// 900 identifier, and the CSV file of the holders (rules: TBadgePorteCle).
#include "foundation/ui/form_modale.h"
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TBadgePorteCle;
class TFrameBadgeProxCodage;
class TZylClientDataSet;
struct FiltresBadge2;

class TFormBadge2 : public TFormModale {
  Q_OBJECT
public:
  explicit TFormBadge2(QWidget* parent = nullptr);
  ~TFormBadge2() override;

  // The column's message when INDIVIDU has no BADGE2 (the dialog is then
  // not to be shown); empty otherwise.
  const QString& Refus() const { return refus_; }
  void Charger();
  FiltresBadge2 Filtres() const;
  // The first row whose name begins with the text, whatever the case.
  void ChercherNom(const QString& texte);
  // A key typed in "Clé": checked and written at once; a refusal puts the
  // row's key back.
  void CleSaisie(QTableWidgetItem* item);
  void EffacerClick();
  void ImprimerClick();
  void ExporterClick();

  QCheckBox* CheckCommensaux = nullptr;
  QCheckBox* CheckAvecBadge2 = nullptr;
  QCheckBox* CheckAvecGroupe = nullptr;
  QCheckBox* CheckIdentifiants = nullptr;
  QLineEdit* EditChooseIndiv = nullptr;
  QTableWidget* Grid = nullptr;
  QPushButton* ButtonEffacer = nullptr;
  QPushButton* ButtonImprimer = nullptr;
  QPushButton* ButtonExporter = nullptr;
  QPushButton* ButtonFermer = nullptr;
  TFrameBadgeProxCodage* FrameProxCodage = nullptr;

protected:
  void done(int result) override;

private:
  void remplirLigne(int ligne, const QString& cle);
  std::unique_ptr<TBadgePorteCle> regles_;
  std::unique_ptr<TZylClientDataSet> ds_;
  QString refus_;
  bool chargement_ = false;
};

void EnregistrerFormBadge2();
