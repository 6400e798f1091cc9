#pragma once
// The entry of one OGIL registration: the justification type, the quotient
// value typed and the tranche, tied by the position of the type in its list
// (aids/quotient/regles_ogil.h): types 1 to 3 want a value and take the
// tranche it falls into, 5 wants a tranche chosen by hand, 6 offers the
// default tranche to change, the others take the default tranche.
//
//   frame->Afficher(&inscription, tranche, collegien);
//   frame->SetEditable(true);
//   if (frame->Modifie()) { frame->Verifier(); inscription.Edit(); frame->Ecrire(&inscription); }
#include <QtWidgets/QFrame>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TZylClientDataSet;

class TFrameQuotientFamilialOGIL : public QFrame {
  Q_OBJECT

public:
  explicit TFrameQuotientFamilialOGIL(QWidget* parent = nullptr);
  ~TFrameQuotientFamilialOGIL() override;

  QLabel* SkinLabel1;                     // "Justificatif"
  QLabel* SkinLabel2;                     // "Tranche"
  QLineEdit* EditOGil_Valeur_QF;          // hidden
  QComboBox* ComboOGIL_TYPE_JUST_QF;      // "Non défini" and the types in their order
  QComboBox* ComboTranche;                // "Non défini " and the tranches
  QLabel* SkinLabel3;                     // "Quotient"
  QLineEdit* EditOGil_Valeur_QF2;         // the value typed: digits only

  // The tranches of the family (collège: 101 and above), the default one selected.
  void ChargerTranches(bool collegien);
  // No individual, "SAN_JUS", no value.
  void Vider();
  // The registration the dataset stands on (none: the tranche t), for a collège pupil or not.
  void Afficher(TZylClientDataSet* inscription, int tranche, bool collegien);
  // The individual's registration of the next school year, on the frame's own dataset.
  void AfficherAnneeSuivante(int individu, bool collegien);
  void SetEditable(bool editable);
  bool Editable() const { return editable_; }
  // The tranche, the type or the value differs from what was shown.
  bool Modifie() const;
  // Raises "Vous devez saisir une valeur supérieure à zéro pour le quotient "
  // or "Vous devez saisir une tranche", the focus on the control.
  void Verifier();
  // QF_VALEUR, TYPE_JUST_QF and QUOTIENT_FAMILIAL_ID onto the record being
  // edited (nullptr: the frame's own dataset).
  void Ecrire(TZylClientDataSet* inscription = nullptr);
  // The next-year registration edited or added with the operator's names, and written.
  void EnregistrerAnneeSuivante(const QString& nom, const QString& prenom);
  // The selected tranche, -1 when none.
  int GetTranche() const;
  int Position() const;
  int TrancheParDefaut() const;
  QString CodeJustificatif() const;

  // The handlers.
  void ComboOGIL_TYPE_JUST_QFChange();
  void EditOGil_Valeur_QFChange();
  void FrameExit() {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void appliquerTable();
  int trancheDeLaTable() const;
  void selectionnerTranche(int tranche);
  void selectionnerCode(const QString& code);

  int baseDefaut_ = 0;
  int individu_ = 0;
  bool editable_ = false;
  bool collegien_ = false;
  TZylClientDataSet* inscription_ = nullptr;
  std::unique_ptr<TZylClientDataSet> propre_;
  int trancheChargement_ = -1;
  QString codeChargement_, valeurChargement_;
};
