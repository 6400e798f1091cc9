#pragma once
// TCadreList: the frame that edits a many-to-many link of one owner record
// (the readers of a prestation, say): the list box holds the linked items,
// the drop-down offers every item that may be linked, "-" removes the
// selected one and "..." opens the items' management window.
//   Lecteurs->AllListCDS.SetText("select ID, DESIGNATION from LECTEUR order by DESIGNATION");
//   Lecteurs->AllListCDS.Open();                     // fills the drop-down
//   Lecteurs->AfficherListDesignation(&liensCDS, "LECTEUR");
//   Lecteurs->EnregistrerListe(liensCDS, "PRESTATION_LECTEUR", "PRESTATION", "LECTEUR", "", id, {}, true);
// Every entry keeps the id of its item (Qt::UserRole): a renamed item stays
// linked and the chosen one of two equal designations is the one linked.
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <functional>

class DataSet;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

class TCadreList : public QFrame {
  Q_OBJECT
public:
  explicit TCadreList(QWidget* parent = nullptr);
  ~TCadreList() override;

  QGroupBox* GroupBox1;
  QPushButton* DeleteBtn;
  QComboBox* ComboBox1;
  QListWidget* listBox1;
  QPushButton* Button1;
  // Bound to the server module's "QueryProvider"; first column the item's
  // id, second its designation.
  TZylClientDataSet AllListCDS;

  // ------------------------------------------------------------ state, in this order
  // Creates the management window (none: the window-class registry's class).
  std::function<QWidget*()> ClasseFormeGestion;
  QString NomClasseFormeGestion;
  QPointer<QWidget> FormeGestion;

  // The rows' "Designation" (from the first row), each keeping the value
  // of `champId` as its id when the dataset has that field.
  void AfficherListDesignation(DataSet* dataSet, const QString& champId = QStringLiteral("ID"));
  // AllListCDS's after-open: the non-blank designations, the first selected.
  void AfficherListAllItems(DataSet& dataSet);
  void RafraichirListeTout();
  void ActiverSaisie(bool actif);
  void ViderListe();
  void SetFormeGestion(std::function<QWidget*()> classe, const QString& nomClasse);
  // The first item of that exact designation in AllListCDS; 0 when none.
  int IdDeDesignation(const QString& designation);
  // Rewrites the owner's link rows from the list: its rows are deleted and
  // one row per listed item inserted. An item no longer offered is dropped.
  // Names of table and columns must be plain identifiers (raises otherwise);
  // the owner id and the extra value are bound. With `appliquer` the change
  // is written all or nothing (raises, writing nothing, when a row is
  // refused); otherwise the caller applies it.
  void EnregistrerListe(TZylClientDataSet& dataSet, const QString& table, const QString& colonneProprietaire,
                        const QString& colonneElement, const QString& colonneExtra, int idProprietaire,
                        const QVariant& valeurExtra, bool appliquer);

  // The ids of the listed entries, in list order (0 for an entry without one).
  QList<int> IdsListes() const;

  // ------------------------------------------------------------ handlers
  void AjoutBtnClick();
  void DeleteBtnClick();
  void Button1Click();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The item id an entry stands for now; 0 when AllListCDS no longer offers it.
  int idEntree(int row);
  void ajouterEntree(const QString& texte, const QVariant& id);
};
