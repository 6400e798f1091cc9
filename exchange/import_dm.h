#pragma once
// TDataModuleImport: the datasets of the simple imports of individuals (text
// file, YPareo, and the APB, Libellule and Faste imports). Each import window
// owns one. The seven tables are read whole (every establishment), worked in
// memory, and saved at the end in one transaction, table after table in the
// window's order:
//
//   TDataModuleImport dm(this);
//   dm.Lire({&dm.DataSetDivision, &dm.DataSetIndiv});          // read, then commit
//   ... Locate, Append, Edit, Post; ids from dm.NouvelId("INDIVIDU") ...
//   dm.Enregistrer({{&dm.DataSetDivision, "Impossible d'enregistrer les divisions"},
//                   {&dm.DataSetIndiv, "Impossible d'enregistrer les individus"}});
//
// A row the database refuses goes to the reconcile prompt of the user
// interaction; the table's save then raises "Echec de l'importation :" + its
// text and the whole transaction is rolled back: the database is left as it
// was and the datasets keep every change, as before the save.
//
// Each row is saved by the plain insert of the listed columns, the update of
// the columns changed or the delete, the row found by "ID = :OLD_ID" alone,
// and read again afterwards. An update or delete of a row another workstation
// deleted meanwhile is refused and reported like any refused row.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <initializer_list>


class TDataModuleImport : public QObject {
public:
  // `connexion`: by default the program's connection.
  explicit TDataModuleImport(QObject* owner = nullptr, SqlConnection* connexion = nullptr);
  ~TDataModuleImport() override;

  TZylClientDataSet DatasetEtab;         // ID, DESIGNATION, CODE
  TZylClientDataSet datasetResponsable;  // ordered by RESPONSABLE
  TZylClientDataSet DataSetDivision;     // ID, DESIGNATION, ETABLISSEMENT
  TZylClientDataSet DataSetRegime;       // ID, DESIGNATION, GEP
  TZylClientDataSet DataSetIndiv;        // ordered by NOM, MATRICULE; DATE_CREATE = now on insert
  TZylClientDataSet datasetVille;        // ID, DESIGNATION saved
  TZylClientDataSet DatasetOrgaBanque;   // ID, DESIGNATION saved

  SqlConnection* Connexion() const { return connexion_; }

  // Opens, or closes and opens again, the datasets given, each on its whole
  // table; then commits the read.
  void Lire(std::initializer_list<TZylClientDataSet*> datasets);

  // One table of a save and the text raised when it reports errors.
  struct Etape {
    TZylClientDataSet* dataset;
    QString message;   // e.g. "Impossible d'enregistrer les individus"
  };
  // Applies each table's changes in order in one transaction, allowing no
  // refused row; a table that reports one raises "Echec de l'importation :"
  // + its message; any exception rolls everything back and is raised again.
  // `apres(i)` is called after the i-th table (the windows' gauge).
  void Enregistrer(const QList<Etape>& etapes, const std::function<void(int)>& apres = {});

  // The next id of the table's generator (drawn one by one: another
  // workstation may draw meanwhile).
  int NouvelId(const QString& table);

  // DatasetEtabReconcileError, bound to every dataset: the refused row goes
  // to the reconcile prompt, whose answer decides what the dataset does with it.
  ReconcileAction DatasetEtabReconcileError(ClientDataSet& dataset, const UpdateError& error);
  // Every refused row's message of the last save, in order.
  const QStringList& ErreursEnregistrement() const { return erreurs_; }
  // The last refused row's values by column name (upper case), to name it.
  const QHash<QString, QVariant>& DerniereLigneRefusee() const { return refusee_; }

private:
  void DataSetIndivAfterInsert(DataSet& dataset);
  QList<TZylClientDataSet*> tous();

  QPointer<SqlConnection> connexion_;
  TZylClientDataSet ids_;
  QStringList erreurs_;
  QHash<QString, QVariant> refusee_;
};
