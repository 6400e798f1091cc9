#pragma once
// What the two suspension frames share: the grid over the rows of
// TLignesSuspension, the edit controls under it that write the current row
// as they change, the edit and lock flags. The frames say which columns the
// grid has, how a service is named and which rows may be written.
#include "access/suspension_lignes.h"
#include <QtCore/QHash>
#include <QtWidgets/QFrame>

class QComboBox;
class QLineEdit;
class QTableWidget;

class TSuspensionGrille : public QFrame {
  Q_OBJECT
public:
  static inline const QString TexteTousServices = QStringLiteral("Tous services");

  TSuspensionGrille(const QStringList& titres, int colonneService, QWidget* parent);
  ~TSuspensionGrille() override;

  QTableWidget* SuspensionGrid;
  QComboBox* ServiceCB;
  QLineEdit* CauseE;
  QLineEdit *DDebutME, *DFinME;  // "dd/mm/yyyy"
  QLineEdit *HDebutME, *HFinME;  // "hh:mm"
  TLignesSuspension Lignes;

  // The host's wish; a locked frame is disabled whole and never editable.
  virtual void SetEditable(bool editable);
  bool Editable() const { return editable_; }
  void SetVerrouille(bool verrouille);
  bool Verrouille() const { return verrouille_; }
  // No row at all.
  void ViderGrille();
  // The grid's current row (0 the first data row), -1 when none.
  int LigneCourante() const;
  void SelectionnerLigne(int ligne);
  // Empties the edit controls.
  void ViderSaisie();
  // The hosts' check before their save: a period ending before its start
  // shows its row and is refused (TSaisieException on the grid).
  void Verifier();
  // The name a service takes in this frame's grid and combo.
  virtual QString TexteService(int service) const = 0;

protected:
  // The cells of one row, in the grid's column order.
  virtual QStringList Cellules(int ligne) const = 0;
  // The first row the host's save writes (an owner's: every row).
  virtual int PremiereLigneEcrite() const { return 0; }
  // May the edit controls change this row?
  virtual bool Modifiable(int ligne) const { return ligne >= 0; }
  // The row's own look; the controls shown for it.
  virtual void DecorerLigne(int ligne);
  virtual void MontrerLigne(int ligne);
  // A service chosen for a row.
  virtual void ServiceChoisi(TLigneSuspension& ligne);
  // The Delete key on the grid: true when the row was emptied.
  virtual bool ViderParTouche(int ligne);
  void Afficher(int ligneCourante = 0);
  void AfficherLigne(int ligne);
  bool eventFilter(QObject* watched, QEvent* event) override;

  bool remplissage_ = false;
  int colonneService_;

private:
  void ecrire(const std::function<void(TLigneSuspension&)>& changer);
  DateTime& champ(TLigneSuspension& l, const QLineEdit* e) const;
  void quitter(QLineEdit* e);
  // The row and the values its date and hour edits held when entered.
  int ligneEntree_ = -1;
  QHash<const QLineEdit*, DateTime> valeursEntree_;
  void appliquerEtat();

  bool editable_ = false;
  bool demande_ = false;
  bool verrouille_ = false;
  bool desactiveParVerrou_ = false;
};
