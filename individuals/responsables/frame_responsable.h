#pragma once
// The frame of one guardian of the individual's file: the guardian's
// contact details, bank details (IBAN or RIB, BIC), the copy of either to
// other guardians and, with two direct-debit guardians, the rate of the
// debit each one pays. The file makes one frame per role and hands them to
// its TFrameResponsableList, which drives them all:
//
//   auto* frame = new TFrameResponsable(pageResponsable);
//   FrameResponsableList()->AjouterFrame(frame, QStringLiteral("responsable"));
//
// The guardian's row is the role's dataset of the second central module
// (TCDM2::GetResponsableCDS), the individual its IndividuCDS.
#include "individuals/responsables/bic_resp_change.h"
#include "individuals/responsables/roles_responsables.h"
#include <QtWidgets/QFrame>
#include <functional>
#include <optional>

class DataSet;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TFrameHelpBIC;
class TZylClientDataSet;
class TZylDBCheckBox;
class TZylDBEdit;
class TZylDBLookupCombo;
class TZyl_IBAN_RIB_Edit;

class TFrameResponsable : public QFrame {
  Q_OBJECT
public:
  // The settings default to the central module's; IBAN or RIB mode is the
  // program's (ModeIBAN) when the frame is made.
  explicit TFrameResponsable(QWidget* parent = nullptr, std::optional<ReglagesResponsables> reglages = std::nullopt);
  ~TFrameResponsable() override;

  // ------------------------------------------------------------ the file's operations
  // Binds the frame to the role of the INDIVIDU column (any case).
  void Activer(const QString& colonneIndividu);
  void Charger();
  void EditerOuCreer(bool forcerNouveau);
  // Raises TSaisieException on the bank edit or the BIC edit.
  void Verifier();
  void Enregistrer();
  // `autre` holds another role of the same guardian: what the user changed
  // there (bank identifier included) goes into this frame's row, which then
  // writes the guardian once. A field changed in both keeps this frame's.
  void ReprendreSaisie(const TFrameResponsable& autre);
  // The guardian's ID of this frame's row; 0 for none.
  int IdResponsable() const;
  void Annuler();
  void ActiverSaisie(bool modeVieScolaire, bool modeConsultation);
  void ActiverFinances();
  // A bank identifier read for this guardian (see AppliquerRIBResponsable).
  void AppliquerRIB(const QString& texte);

  // ------------------------------------------------------------ handlers
  // Leaving the bank edit: checked, the RIB line and the BIC follow.
  void SortieRIB();
  // Leaving the RIB line: its IBAN into the bank edit, the BIC replaced.
  void SortieRIB2();
  // "->": the identifier read by the pen, then the same for the
  // scholarship and direct-debit guardians when the user agrees.
  void LireRIBClick();
  // "...": the rate of this direct-debit guardian, the rest to the other.
  void TauxClick();
  void CopierCoordonneesClick();
  void CopierFinancesClick();

  // Shows an identifier in the bank edit (and its RIB on the second line).
  void AfficherRIB(const QString& texte, bool enregistre);

  const QString& Colonne() const { return colonne_; }
  int Type() const { return type_; }
  TZylClientDataSet* Dataset() const { return responsable_; }
  TBICRespChange& BICChange() { return bicChange_; }
  const ReglagesResponsables& Reglages() const { return reglages_; }
  bool ModeIBAN() const { return modeIBAN_; }
  bool DeuxiemeLigne() const { return deuxiemeLigne_; }

  // The pen dialog; tests put their own answer in its place.
  std::function<QString(bool modeIBAN, const QString& texteInitial)> SaisieRIB;

  QGroupBox* GroupBoxCoordonnees = nullptr;
  QLabel* LabelResponsable = nullptr;
  TZylDBEdit* EditResponsable = nullptr;
  QLabel* LabelAdresse = nullptr;
  TZylDBEdit* EditAdresse1 = nullptr;
  TZylDBEdit* EditAdresse2 = nullptr;
  TZylDBEdit* EditCodePostal = nullptr;
  TZylDBEdit* EditVille = nullptr;
  QLabel* LabelTelephone1 = nullptr;
  TZylDBEdit* EditTelephone = nullptr;
  QLabel* LabelTelephone2 = nullptr;
  TZylDBEdit* EditTelecopie = nullptr;
  QLabel* LabelMail = nullptr;
  TZylDBEdit* EditMail = nullptr;
  TZylDBCheckBox* CheckBoxNoPrintCourrier = nullptr;
  QPushButton* ButtonCopierCoordonnees = nullptr;

  QGroupBox* GroupBoxFinances = nullptr;
  QLabel* LabelTire = nullptr;
  TZylDBEdit* EditTire = nullptr;
  QLabel* LabelIdCheque = nullptr;
  TZylDBEdit* EditIdCheque = nullptr;
  QLabel* LabelMode = nullptr;
  TZylDBLookupCombo* ComboMode = nullptr;
  QLabel* LabelOrganisme = nullptr;
  TZylDBLookupCombo* ComboOrganisme = nullptr;
  QLabel* LabelDomiciliation = nullptr;
  TZylDBLookupCombo* ComboDomiciliation = nullptr;
  QLabel* LabelCompensation = nullptr;
  TZylDBLookupCombo* ComboCompensation = nullptr;
  QLabel* LabelRIB = nullptr;
  TZyl_IBAN_RIB_Edit* EditRIB = nullptr;
  QPushButton* ButtonLireRIB = nullptr;
  QLabel* LabelBIC = nullptr;
  TZylDBEdit* EditBIC = nullptr;
  TFrameHelpBIC* FrameHelpBIC1 = nullptr;
  QLabel* LabelRIB2 = nullptr;
  TZyl_IBAN_RIB_Edit* EditRIB2 = nullptr;
  QLabel* LabelTaux = nullptr;
  TZylDBEdit* EditTaux = nullptr;
  QPushButton* ButtonTaux = nullptr;
  QPushButton* ButtonCopierFinances = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void construire();
  void lier();
  DataSet& individu() const;
  TZylClientDataSet& responsable() const;
  QString texteRIB() const;

  ReglagesResponsables reglages_;
  bool modeIBAN_ = false;
  bool deuxiemeLigne_ = false;
  QString colonne_;
  int type_ = 0;
  TZylClientDataSet* responsable_ = nullptr;
  TBICRespChange bicChange_;
  bool sortieEnCours_ = false;
};
