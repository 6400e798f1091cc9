#pragma once
// "RIB des responsables": the quick entry of the bank details of an
// individual's two guardians, the scholarship guardian (responsable_bourse)
// and the guardian (responsable). The user finds the individual by badge or
// by name, types or copies the RIB (an IBAN when the workstation is in IBAN
// mode, banking/rib_indiv.h), and each change is saved at once. A second
// group fills in every guardian's bank organisation from its RIB
// (TCDM2::RenseignerOrganismesBancaires).
//
// "Form_test" (TForm_test) formats a RIB typed in an edit: a developer's tool.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TZyldbGrid;

class TRIBIndivForm : public TFormModale {
  Q_OBJECT
public:
  explicit TRIBIndivForm(QWidget* parent = nullptr);
  ~TRIBIndivForm() override;

  TZylClientDataSet CDS, CDSResponsableBourse, CDSResponsable;

  QLineEdit* EditBadge;
  QLineEdit* NomTedit;
  TZyldbGrid* DBGrid1;
  QPushButton* ButtonBadge;  // "RIB"
  QLabel* LabelRIB;
  QGroupBox* GroupBoxRadio;
  QRadioButton* RadioRespBourse;  // RadioGroup1, item 0
  QRadioButton* RadioResp;        // item 1
  QGroupBox* GroupBoxRespBourse;
  QLineEdit* DBEditRespBourse;
  QLineEdit* DBEditTireRespBourse;
  QLineEdit* DBEditRIBRespBourse;
  QGroupBox* GroupBoxResp;
  QLineEdit* DBEditResp;
  QLineEdit* DBEditTireResp;
  QLineEdit* DBEditRIBResp;
  QPushButton* Button1to2;  // "->"
  QPushButton* Button2To1;  // "<-"
  QGroupBox* GroupBoxOrga;
  QCheckBox* CheckBoxOnlyEmptyOrgaBanque;
  QPushButton* Button1;  // "Executer"
  QPushButton* Fermer;

  // The workstation's mode, read at creation (ModeIBAN()).
  bool ModeIBAN() const { return modeIBAN_; }

  void EditBadgeChange(const QString& texte);
  void NomTeditChange(const QString& texte);
  void CDSAfterScroll();
  void DBGrid1TitleClick(int colonne);
  void AllerAuRIB();
  void RadioGroup1Click();
  // Leaving a RIB edit: false (message, focus back) for an invalid text;
  // a changed valid text is stored at once.
  bool DBEditRIBRespBourseExit();
  bool DBEditRIBRespExit();
  void Button1to2Click();
  void Button2To1Click();
  bool FormCloseQuery();
  void Button1Click();

  // The guardians shown, 0 when none.
  int ResponsableBourseAffiche() const { return respBourse_; }
  int ResponsableAffiche() const { return resp_; }

  // The bank organisations' update; TCDM2::RenseignerOrganismesBancaires
  // unless a test gives its own.
  std::function<void(bool seulementVides)> RenseignerOrganismes;

protected:
  bool eventFilter(QObject* objet, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

private:
  struct Cote {
    TZylClientDataSet* ds;
    QLineEdit *nom, *tire, *rib;
    int* id;
    bool* modifie;
  };
  Cote cote(bool bourse);
  void afficher(const Cote& c, const QVariant& id);
  void sansIndividu();
  bool quitterRIB(const Cote& c);
  // Stores the text of the edit (or `texte`) in the guardian's row and
  // sends it to the database.
  void enregistrer(const Cote& c, const QString& texte);
  void copier(const Cote& de, const Cote& vers);
  bool modeIBAN_ = false;
  bool synchro_ = false;
  int respBourse_ = 0, resp_ = 0;
  bool modifieBourse_ = false, modifieResp_ = false;
};

class TForm_test : public TFormModale {
  Q_OBJECT
public:
  explicit TForm_test(QWidget* parent = nullptr);
  QLineEdit* Edit1;
  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  // Adds the RIB of Edit1, without dots and with its key; raises "RIB invalide".
  void Button1Click();
};

// The windows in the window-class registry.
void EnregistrerFenetresRIBIndiv();
