#pragma once
// "Lecteurs Handkey": the HandKey readers, their bus address, ports and
// control options. The optional options of older databases are hidden.
#include "foundation/ui/form_modale.h"
#include "terminals/devices/handkey.h"
#include <QtCore/QMap>

class QCheckBox;
class QPushButton;
class TDBEdit;
class TDBLookupCombo;
class TGrilleDevices;

class TLecteurHandKeyForm : public TFormModale {
  Q_OBJECT
public:
  explicit TLecteurHandKeyForm(QWidget* parent = nullptr);
  ~TLecteurHandKeyForm() override;

  TLecteursHandKey& Donnees() { return donnees_; }
  TGrilleDevices* Grille;
  TDBEdit *EditDesignation, *EditBusID, *EditComBadge, *EditComNum;
  TDBLookupCombo* ComboService;
  // ACTIF and the optional 1/0 options, by column.
  QMap<QString, QCheckBox*> Options;
  QPushButton *ButtonAjouter, *ButtonSupprimer, *ButtonValider;

  void Ajouter();
  void Supprimer();
  void Valider();
  // The editors on the current reader.
  void Rafraichir();

private:
  void optionCochee(const QString& colonne, bool coche);
  TLecteursHandKey donnees_;
};
