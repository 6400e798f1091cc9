#pragma once
// Everything that suspends one individual, on his file: his division's and
// his regime's suspensions (olive, only their "Actif" mark changes), then
// his own; written by the file's validation, inside its transaction.
//   FrameSuspension->RemplirServices();                   // at the file's creation
//   FrameSuspension->ChargerIndividu(id);                 // an individual shown; 0 empties it
//   FrameSuspension->Enregistrer(CDM2()->SuspensionIndivCDS, id);
#include "access/suspension_grille.h"
#include <QtGui/QColor>

class QCheckBox;
class QPlainTextEdit;
class TZylClientDataSet;

class TFSuspensionIndiv : public TSuspensionGrille {
  Q_OBJECT
public:
  // Olive: the rows the individual inherits from his division or regime.
  static inline const QColor CouleurHeritee = QColor(128, 128, 0);

  explicit TFSuspensionIndiv(QWidget* parent = nullptr);
  ~TFSuspensionIndiv() override;

  QCheckBox* CheckBox1;        // "Actif"
  QPlainTextEdit* MemoCause;   // a cause too long for its edit

  // The built-in names of the services in use, "Tous services" first when
  // the restaurant is in use.
  void RemplirServices();
  // Reads the individual's, his division's and his regime's suspensions
  // into the file's SUSPENSION dataset and shows them.
  void ChargerIndividu(int individu);
  // The own rows and the switched-off list, in the transaction running on
  // the connection (the file's validation); any refused row raises.
  void Enregistrer(TZylClientDataSet& suspensions, int individu);
  void SetEditable(bool editable) override;
  QString TexteService(int service) const override;
  int Individu() const { return individu_; }

protected:
  QStringList Cellules(int ligne) const override;
  bool Modifiable(int ligne) const override;
  int PremiereLigneEcrite() const override { return Lignes.PremiereLignePropre(); }
  void DecorerLigne(int ligne) override;
  void MontrerLigne(int ligne) override;
  void ServiceChoisi(TLigneSuspension& ligne) override;

private:
  void actifClique(bool coche);
  int individu_ = 0;
};
