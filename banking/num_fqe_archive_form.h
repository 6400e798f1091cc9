#pragma once
// "Gestion des FQE": the numbered daily receipts sheets (NUM_FQE_AN) with
// their designation in the numbering mode of the site, filtered by
// establishment; a double click previews the archived copy; the deletions
// ask the maintenance pass and never touch the receipts' stamps.
#include "banking/num_fqe.h"
#include "foundation/data/zyl_client_dataset.h"
#include "reports/framework/archive_etat_form.h"
#include <QtCore/QHash>

class QComboBox;
class QLabel;
class QPushButton;
class TZyldbGrid;

class TNUMFQE_ArchiveForm : public TArchiveEtatForm {
  Q_OBJECT
public:
  explicit TNUMFQE_ArchiveForm(QWidget* parent = nullptr);
  ~TNUMFQE_ArchiveForm() override;

  TZyldbGrid* DBGridNumFQE = nullptr;
  QComboBox* ComboEtab = nullptr;  // "Tous", then the establishments
  QPushButton* ButtonVoir = nullptr;
  QPushButton* ButtonSupprimerSelection = nullptr;
  QPushButton* ButtonSupprimerTout = nullptr;
  QLabel* SkinLabel3 = nullptr;
  // NUM_FQE_AN with the calculated designation.
  TZylClientDataSet CDSNumFQE;

  bool ParAnnee = false;
  bool ParEtablissement = false;
  // Something was deleted: the form reads its numbers again.
  bool Modifie = false;

  void CDSNumFQECalcFields(DataSet& ds);
  void DBGrid1DblClick();
  void DBGrid1TitleClick(int section);
  void ComboEtabSelect();
  void ButtondeleteSelectedClick();
  void ButtonDeleteAllClick();

  static const QString MessageSuppressionEtat;

private:
  void ouvrirListe();
  // The base's list of the sheets' archived copies.
  void archives();
  // The NUM_FQE_AN rows of these sheets with their archived copies (those
  // the base lists), in one transaction over the main and the reports
  // databases: all go or nothing does. False on failure (told).
  bool supprimer(const QList<FQE::NumeroArchive>& numeros, const QList<int>& copies);

  QHash<int, QString> etablissements_;
};
