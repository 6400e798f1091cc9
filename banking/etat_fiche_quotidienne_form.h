#pragma once
// "Fiche quotidienne d'encaissements": the receipts of a period by mode,
// service and account, by wallet service, by account and by family-quotient
// tranche, with the detail lines and the disposable-badge sales when asked,
// on the report forms' base. With PARAM_APPLI.FQE_VALIDER = 1, printing the
// sheet from its preview validates it (TNumFQE, FQE::ValiderFiche): a
// number, the stamps on its receipts, the archived copy, NUM_FQE_AN.
// The rules are in banking/fiche_quotidienne.h and banking/num_fqe.h.
#include "banking/fiche_quotidienne.h"
#include "banking/num_fqe.h"
#include "foundation/data/zyl_client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include <memory>

class PreparedReport;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class Report;
class TZylCheckListBoxTreeView;
class TZylDateBetweenPanel;

class TFEtatFinancesFicheQuotidienne : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatFinancesFicheQuotidienne(QWidget* parent = nullptr);
  ~TFEtatFinancesFicheQuotidienne() override;

  QTabWidget* PageControl1 = nullptr;
  TZylCheckListBoxTreeView* ListBox1 = nullptr;  // rbq.ETABLISSEMENT
  TZylCheckListBoxTreeView* ListBox2 = nullptr;  // rbq.MODE (text identifiers)
  TZylCheckListBoxTreeView* ListBox3 = nullptr;  // rbq.NO_COMPTE
  TZylCheckListBoxTreeView* listbox4 = nullptr;  // i.statut
  QTreeWidget* ListeFinale = nullptr;
  QListWidget* ListBoxNumFQEEtab = nullptr;
  TZylDateBetweenPanel* DateBetweenPanel = nullptr;
  QCheckBox* CheckBoxDetail = nullptr;  // "Afficher le détail des ventilations"
  QCheckBox* CheckBoxBJ = nullptr;      // "Afficher les badges jetables"
  QFrame* PanelSaveFQE = nullptr;
  QLabel* LabelNumFQE = nullptr;
  QPushButton* ButtonShowArchive = nullptr;  // "Voir archives"
  QFrame* WarningSelectEtabPanel = nullptr;
  QPushButton* Visualiser = nullptr;

  bool AideBadgeJetableActif = false;
  bool ValidationActive = false;
  bool BilanParPeriode = false;
  bool QuotientFamilial = false;
  bool FicheValidee = false;
  // The numbering, made at show when validation is on.
  std::unique_ptr<TNumFQE> NumFQE;
  // The result datasets of the last preview.
  FQE::Donnees Donnees;
  // The day the sheets are numbered in (tests set it before the show).
  std::function<QDate()> Aujourdhui = [] { return QDate::currentDate(); };

  // The lists and the period as the rules take them.
  FQE::Selection GetSelection() const;
  // "Sélections\r\n" and the lists' and period's texts, each with a line break.
  QString GetSelectionsTexte() const;

  void FormShow() override;
  void VisualiserClick() override;
  // Validation on, a profile that may modify receipts (the validation
  // stamps them) and a workstation not in read-only consultation: otherwise
  // the sheet prints as it stands, without a number, and nothing is asked.
  bool ValidationPermise() const;
  // The print event: the questions, then the validation.
  void ValiderFiche(const PreparedReport& prepared);
  void ButtonShowArchiveClick();
  // Band "band10" on frDBDataSetQF when the family quotient is in use.
  void LierBandeQF(Report& etat);

  static const QString Question;
  static const QString TexteConfirmation;
  static const QString MessageImpressionAnnulee;
  static const QString MessageBaseEtats;
  static const QString TexteAvertissementEtab;
  static const QString PrefixeNumero;

protected:
  void done(int result) override;

private:
  void remplirListes();
  void lireCases();
  void ecrireCases();
  void miseEnPlaceNumerotation();
  void afficherNumero();
  QList<int> etablissementsPourNumero() const;
  void cocherTout(int tag, bool coche);

  TZylClientDataSet cdsModes_, cdsComptes_;
  // What the last preview showed, and its selection.
  FQE::Apercu apercu_;
  FQE::Selection selectionApercu_;
  bool cases_ = false;
};

// The template, relative to the templates folder.
QString CheminModeleFicheQuotidienne();
