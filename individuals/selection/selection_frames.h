/*
 * Declares the widgets that let a form restrict a query to certain individuals, from a full tabbed
 * selection down to a single picked person. The tabbed frame and the one-line list frames
 * implement ISQLCondition, so a form can ask either kind for a condition or a label in the same
 * way. List frames are filled first, then shown to the user, then asked for their SQL. Widgets are
 * public members, so forms and tests can reach them directly, while the rule objects and dialogs
 * behind them stay owned by the frames.
 */
#pragma once
// The frames through which forms choose individuals, and their windows. The
// conditions and texts are SelectionIndividus' and SelectionSimple's; these
// only show the lists and pass the clicks on.
#include "individuals/recherche/recherche_individu.h"
#include "individuals/selection/selection_individus.h"
#include "individuals/selection/selection_simple.h"
#include "foundation/ui/form_modale.h"
#include "foundation/ui/sql_condition.h"
#include <QtWidgets/QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZylCheckListBox;
class TZylDatasetCheckListBox;
class TZylDatasetListBox;
class TFrameListBox_Division;

// Hand-picked individuals: "+" opens the search with its side list, "-" removes the selected ones.
class TSelectMultipleIndividuFrame : public QWidget {
  Q_OBJECT
public:
  // The list is kept by reference, so "+" and "-" change the caller's own picks and there is no
  // result to fetch afterwards.
  TSelectMultipleIndividuFrame(DatasetListBox& individus, QWidget* parent = nullptr);
  TZylDatasetListBox* ListBox;
  QPushButton* BtnPlus;
  QPushButton* BtnMoins;
  void Plus();
  void Moins();

private:
  DatasetListBox& individus_;
};

class TFrameSelectIndivListBoxEtabDivisionRegime : public QWidget, public ISQLCondition {
  Q_OBJECT
public:
  explicit TFrameSelectIndivListBoxEtabDivisionRegime(QWidget* parent = nullptr);
  ~TFrameSelectIndivListBoxEtabDivisionRegime() override;

  // Gives the live rules, so changes made through it show in the lists. A ClauseSQL set this way
  // does not last: the next reading of the edit overwrites it.
  SelectionIndividus& Selection() { return *selection_; }
  QTabWidget* Pages;
  TZylCheckListBox *ListeEtablissements, *ListeRegimes, *ListeStatuts;
  // The division page: the report framework's division frame, which loads its own list.
  TFrameListBox_Division* FrameDivisions;
  TSelectMultipleIndividuFrame* FrameIndividus;
  // Has no place among Pages until AfficherClauseSQL is called, so indexOf gives -1 for it before
  // that.
  QWidget* PageAutres;
  QPlainTextEdit* EditClauseSQL;
  QLineEdit* EditExemple;
  QPushButton* BtnToutSelectionner;
  QPushButton* BtnRienSelectionner;
  QToolButton* BtnVoirSelections;

  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  // The picked individuals, else the checked lists, without the free clause.
  void GetConditionListes(QString& condition) const { selection_->GetConditionListes(condition); }
  QString GetSelectionLabel(const QString& suffix) const override;
  QString GetSelectionLabelLines(const QString& suffix) const { return selection_->GetSelectionLabelLines(suffix); }
  // Asks the class and not the instance, so the joins are the same whatever is ticked.
  QString GetSQLJoins() const { return SelectionIndividus::GetSQLJoins(); }
  bool IsAllSelected() const { return selection_->IsAllSelected(); }
  DataSet& OuvrirSelection();
  DataSet& OuvrirSelectionFiltre(const QString& sql, const QString& condition);
  void MasquerStatuts();
  void SetUtiliserEtabSelected(bool utiliser);
  void AfficherClauseSQL(const QString& exemple);
  void SelectionnerDepuisCondition(const QString& condition);
  void ToutDecocher();
  // Acts on the current page only; pages without ticks ignore it.
  void CocherPage(bool coche);
  void VoirSelections();

private:
  // Must run before any call that uses the free clause, since the rules do not watch the edit.
  void lireEdition() const;
  std::unique_ptr<SelectionIndividus> selection_;
};

// A window around the tabbed frame that answers with the frame's own condition. With modal true
// its buttons set a modal result; otherwise cancelling closes it and no result is set.
class TFormSelectIndivEtabDivRegime : public TFormModale {
  Q_OBJECT
public:
  TFormSelectIndivEtabDivRegime(QWidget* owner, bool modal);
  TFrameSelectIndivListBoxEtabDivisionRegime* Frame;
  QPushButton* BtnAfficher;
  QPushButton* BtnAnnuler;
  QPushButton* BtnValider;
  QString GetSQLCondition(bool withAnd) const { return Frame->GetSQLCondition(withAnd); }
  QString GetSQLJoins() const { return Frame->GetSQLJoins(); }
  void AfficherSelections();

private:
  bool modal_;
};

class TFormSelection : public TFormModale {
  Q_OBJECT
public:
  explicit TFormSelection(QWidget* parent = nullptr);
  TZylDatasetCheckListBox* GetCheckListBox() const { return liste_; }
  QPushButton* BtnTout;
  QPushButton* BtnRien;
  QPushButton* BtnValider;
  QPushButton* BtnAnnuler;
  // Blocks until the dialog closes. Fill the list through GetCheckListBox() beforehand, as nothing
  // is loaded here.
  int Choisir();

private:
  // Declared before regles_, which is built from this list's Rules(); members are initialised in
  // declaration order, so swapping the two would read an unset pointer.
  TZylDatasetCheckListBox* liste_;
  SelectionSimple regles_;
};

class TFrameSelect : public QWidget, public ISQLCondition {
  Q_OBJECT
public:
  explicit TFrameSelect(QWidget* parent = nullptr);
  ~TFrameSelect() override;
  QLabel* LabelCaption;
  QLabel* LabelEtat;
  QPushButton* BtnSelectionner;
  void Initialiser(DataSet& dataset, const QString& champ, const QString& libelle);
  TFormSelection* Dialogue();
  virtual void Selectionner();
  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  QString GetSelectionLabel(const QString& suffix) const override;
  QStringList GetCheckedIDs() const;
  QStringList GetUncheckedIDs() const;

protected:
  // Empty until Dialogue() is first called. Const methods test it instead of creating the dialog.
  std::unique_ptr<TFormSelection> dialogue_;
};

class TFrameSelectIndivEtab : public TFrameSelect {
  Q_OBJECT
public:
  explicit TFrameSelectIndivEtab(QWidget* parent = nullptr);
  // Call before use: it loads the establishments, which the constructor does not do.
  void Initialiser();
  void Selectionner() override;
  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
};

class TFrameSelectOneIndividuLittle : public QWidget {
  Q_OBJECT
public:
  explicit TFrameSelectOneIndividuLittle(QWidget* parent = nullptr);
  QLabel* LabelIndividu;
  QPushButton* BtnChoisir;
  QLineEdit* EditIndividu;
  QPushButton* BtnEffacer;
  // 0 when nobody is chosen.
  int GetIndividuId() const { return info_.id; }
  void Choisir();
  void Effacer();

private:
  TIndivInfo info_;
};
