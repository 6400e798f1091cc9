/*
 * Declares an abstract report window that holds the controls, the data set and the print path, and
 * two windows that add a constructor and a statement. A window is built, shown so that FormShow
 * fills its lists, then run by Visualiser, which calls the virtual Requete.
 */
#pragma once
// "Transfert badges" (TFEtatGeneralModificationIndividu) and "Suppression
// fiches" (TFEtatGeneralSuppressionIndividus): four lists of the history's
// texts, a period, the sorts. Statements in historique_individus.h.
#include "foundation/data/zyl_client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include <functional>

class QPushButton;
class QTabWidget;
class TZylDateBetweenPanel;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

class TFEtatHistoriqueIndividus : public TFModelEtat {
  Q_OBJECT
public:
  ~TFEtatHistoriqueIndividus() override;
  QTabWidget* PageControl;
  TZylDatasetCheckListBox *ListBox1, *ListBox2, *ListBox3, *ListBox4;
  TZylDateBetweenPanel* DatePanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  // The report and the export are given its address, so the window must outlive their use of it.
  TZylClientDataSet DataSDS;
  // Empty by default. When set, it receives the loaded report and RunReport is not called.
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  // The four lists' and the period's conditions, each with " and ".
  QString Conditions() const;
  // Returns the whole select for the current choices; VisualiserClick asks for it anew at each
  // run.
  virtual QString Requete() const = 0;
  void VisualiserClick() override;

protected:
  TFEtatHistoriqueIndividus(QWidget* parent, const char* nom, const QString& caption, const QString& source,
                            const QStringList& champs, const QString& champDate,
                            const QList<std::pair<QString, QString>>& tris, const QString& modele);
  QString source_, modele_;
};

class TFEtatGeneralModificationIndividu : public TFEtatHistoriqueIndividus {
  Q_OBJECT
public:
  explicit TFEtatGeneralModificationIndividu(QWidget* parent = nullptr);
  QString Requete() const override;
};

class TFEtatGeneralSuppressionIndividus : public TFEtatHistoriqueIndividus {
  Q_OBJECT
public:
  explicit TFEtatGeneralSuppressionIndividus(QWidget* parent = nullptr);
  QString Requete() const override;
};

void EnregistrerFenetresHistoriqueIndividus();
