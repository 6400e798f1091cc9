#pragma once
// The tabbed selection of the newer report forms: TEtatsSelectFrame holds
// one page (TTTabSheetEtat) per criterion, each with its check list frame
// (TListBoxFrame, or TListBoxFrameEtab for the establishments), and the
// summary tree ListeFinale on its right. Its condition is the pages'
// conditions in order, its criteria text their texts joined by "\r\n".
//
//   EtatsSelectFrame1->AjouterOngletTable("Etablissement", "Etablissement", true, "ETABLISSEMENT");
//   EtatsSelectFrame1->AjouterOngletSQL("d.id", "Division", true, "select id, designation from DIVISION order by designation");
#include "foundation/ui/sql_condition.h"
#include <QtWidgets/QFrame>
#include <memory>

class DataSet;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TZylCheckListBoxTreeView;
class TZylClientDataSet;

class TListBoxFrame : public QFrame {
  Q_OBJECT
public:
  explicit TListBoxFrame(QWidget* parent = nullptr);
  ~TListBoxFrame() override;

  TZylCheckListBoxTreeView* ListBox = nullptr;
  QPushButton* ButtonSelectAll = nullptr;
  QPushButton* ButtonUnselectAll = nullptr;
  // The columns the list shows its items in.
  int Colonnes = 1;

  virtual QString GetSQLCondition(bool withAnd) const;
  virtual void AppendSQLCondition(QString& where) const;
  virtual void LoadDataset(DataSet& dataSet, bool withNone);
  virtual QString GetSelectionLabel(const QString& suffix) const;
};

// The establishments of the workstation (its own query); nothing checked
// or everything checked, the workstation's establishments still restrict.
class TListBoxFrameEtab : public TListBoxFrame {
  Q_OBJECT
public:
  explicit TListBoxFrameEtab(QWidget* parent = nullptr);
  ~TListBoxFrameEtab() override;

  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  // The dataset given is not used.
  void LoadDataset(DataSet& dataSet, bool withNone) override;

private:
  std::unique_ptr<TZylClientDataSet> etabs_;
};

class TTTabSheetEtat : public QWidget {
  Q_OBJECT
public:
  explicit TTTabSheetEtat(QWidget* parent = nullptr) : QWidget(parent) {}
  TListBoxFrame* Frame = nullptr;
};

class TEtatsSelectFrame : public QFrame, public ISQLCondition {
  Q_OBJECT
public:
  explicit TEtatsSelectFrame(QWidget* parent = nullptr);
  ~TEtatsSelectFrame() override;

  QTabWidget* PageControl1 = nullptr;
  QFrame* PanelDroit = nullptr;
  QLabel* LabelSelections = nullptr;
  QTreeWidget* ListeFinale = nullptr;

  // A page listing "select id, designation from <table> order by designation".
  TListBoxFrame* AjouterOngletTable(const QString& fieldName, const QString& caption, bool withNone, const QString& table);
  // A page listing a query's rows (id and designation).
  TListBoxFrame* AjouterOngletSQL(const QString& fieldName, const QString& caption, bool withNone, const QString& sql);
  TTTabSheetEtat* Onglet(int index) const;
  int NombreOnglets() const;

  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  QString GetSelectionLabel(const QString& suffix) const override;

private:
  std::unique_ptr<TZylClientDataSet> liste_;
};
