#pragma once
// "Mandat de prélèvement SEPA": the mandates payers sign, one page per
// individual, on the report forms' base (archive frame, CSV export,
// execution time). From the main menu a selection of individuals and the
// first payer; from the individual's file one individual (SetIndividu) and
// the first or second payer (SetPayeur). The rules and statements are
// TMandatPrelevSEPA's (banking/mandat_sepa.h).
#include "banking/mandat_sepa.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylDateBetweenPanel;
class TZylRadioGroup;

class TFEtatMandatPrelevSEPA : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatMandatPrelevSEPA(QWidget* parent = nullptr);
  ~TFEtatMandatPrelevSEPA() override;

  QPlainTextEdit* MemoTypeContrat;
  QCheckBox* CheckBoxPreleverSeul;
  QCheckBox* CheckBoxNonPrelever;
  QCheckBox* CheckBoxNewMandats;
  QCheckBox* CheckBoxDATE_RUM;
  TZylDateBetweenPanel* DatePanelDATE_RUM;
  QCheckBox* CheckBoxMail;
  TZylRadioGroup* RadioGroup;
  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelectIndiv;
  QLabel* LabelSelection;
  QPushButton* Visualiser;
  QLabel* PanelTreatmentRunning;
  // The report's rows (the template's fields, computed ones filled).
  ClientDataSet CDS;
  TZylClientDataSet SourceCDS;

  void SetIndividu(int individu);
  void SetPayeur(int numero);
  int Payeur() const { return payeur_; }
  TOptionsMandat Options() const;
  void VisualiserClick() override;

  // How the mail body is edited (the rich edit window by default; tests
  // answer in its place): false when the user leaves it.
  static std::function<bool(QStringList& lignes)> EditerCorpsMail;
  // The folder of the page pictures ("mandat_temp" of the user's data).
  static std::function<QString()> DossierImages;

protected:
  void done(int result) override;

private:
  void remplir();
  void envoyerMails();
  int payeur_ = 1;
  int individu_ = 0;
  QString typeContratInitial_;
  QList<int> lus_;
  QList<TLigneMandat> lignes_;
};

// The template, relative to the templates folder.
QString CheminModeleMandatSEPA();
// The form in the window-class registry, in place of its placeholder:
// opened on a record (mode: the payer, id: the individual) it shows that
// individual's mandate.
void EnregistrerFenetresMandatSEPA();
