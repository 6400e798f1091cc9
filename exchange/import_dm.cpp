/*
 * Keeps seven tables in editable in-memory datasets for the import windows, driven by one static
 * table that pairs each dataset with its query, sort order and writable columns. The constructor
 * configures the datasets from that table, Lire fills them, the window edits them, and Enregistrer
 * writes the changes back step by step. Both Lire and Enregistrer run under WriteGuard on the same
 * connection. Refused rows come back through the reconcile handler, which records them for the
 * window before asking what to do.
 */
#include "exchange/import_dm.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"

namespace {
struct Definition {
  // A pointer to member, not an address, so the one static list serves every TDataModuleImport
  // instance; it is resolved with this->*.
  TZylClientDataSet TDataModuleImport::*dataset;
  const char* select;
  const char* ordre;
  // The columns written back; empty: every column read.
  QStringList enregistrees;
};

const QList<Definition>& definitions() {
  static const QList<Definition> d{
      {&TDataModuleImport::DatasetEtab, "select ID, designation, code from ETABLISSEMENT", "", {}},
      {&TDataModuleImport::datasetResponsable,
       "select ID, RESPONSABLE, DOMICILIATION, ADRESSE1, ADRESSE2, CODE_POSTAL, ORGANISME, RIB, TELEPHONE, VILLE, "
       "TIRE_BENEFICIAIRE from RESPONSABLE",
       "RESPONSABLE", {}},
      {&TDataModuleImport::DataSetDivision, "select ID, designation, etablissement from DIVISION", "", {}},
      {&TDataModuleImport::DataSetRegime, "select id, designation,GEP from REGIME", "", {}},
      {&TDataModuleImport::DataSetIndiv,
       "select ID, nom, prenom, badge, division,  regime, etablissement, responsable,  DATE_NAISSANCE, sexe, "
       "LIEU_NAISSANCE, MATRICULE, NATIONALITE, DATE_CREATE, statut, PHOTO_FILENAME from INDIVIDU",
       "NOM;MATRICULE", {}},
      {&TDataModuleImport::datasetVille, "select * from VILLE", "", {QStringLiteral("ID"), QStringLiteral("DESIGNATION")}},
      {&TDataModuleImport::DatasetOrgaBanque, "select * from ORGANISME_BANCAIRE", "",
       {QStringLiteral("ID"), QStringLiteral("DESIGNATION")}},
  };
  return d;
}
}  // namespace

TDataModuleImport::TDataModuleImport(QObject* owner, SqlConnection* connexion)
    : QObject(owner), connexion_(connexion ? connexion : GlobalSQLConnection()) {
  for (const Definition& d : definitions()) {
    // Every dataset gets the same setup here, so a new table needs only its member and an entry in
    // definitions().
    TZylClientDataSet& ds = this->*d.dataset;
    ds.BindSQLConnection(connexion_);
    ds.SetIdKeyOnly(true);
    // The row is read again after its save.
    if (DataSetProvider* p = ds.GetInternalProvider()) p->ProviderOptions |= DataSetProvider::Option::AutoRefresh;
    ds.SetCommandText(QString::fromUtf8(d.select));
    // The handler captures this, which holds because the datasets are members and go away with the
    // module.
    ds.OnReconcileError = [this](ClientDataSet& c, const UpdateError& e) { return DatasetEtabReconcileError(c, e); };
  }
  DataSetIndiv.AfterInsert = [this](DataSet& ds) { DataSetIndivAfterInsert(ds); };
  // Ids are drawn through a dataset of their own, leaving the cursors and pending changes of the
  // seven tables alone.
  ids_.BindSQLConnection(connexion_);
}

TDataModuleImport::~TDataModuleImport() = default;

QList<TZylClientDataSet*> TDataModuleImport::tous() {
  QList<TZylClientDataSet*> l;
  for (const Definition& d : definitions()) l << &(this->*d.dataset);
  return l;
}

void TDataModuleImport::Lire(std::initializer_list<TZylClientDataSet*> datasets) {
  WriteGuard::run(*connexion_, [&] {
    for (TZylClientDataSet* ds : datasets) {
      const Definition* def = nullptr;
      for (const Definition& d : definitions())
        if (&(this->*d.dataset) == ds) def = &d;
      if (ds->Active()) ds->Close();
      // The sort is dropped before the rows are loaded and set again below once the fields exist.
      ds->SetIndexFieldNames(QString());
      ds->Open();
      if (def && !def->enregistrees.isEmpty())
        for (int i = 0; i < ds->FieldCount(); ++i) {
          // Clearing the flags keeps a column readable but out of the save: VILLE is read with
          // "select *", yet only ID and DESIGNATION are written. Lire does this after each Open.
          Field& f = ds->Fields(i);
          if (!def->enregistrees.contains(f.FieldName(), Qt::CaseInsensitive)) f.Flags = ProviderFlags();
        }
      if (def && *def->ordre) ds->SetIndexFieldNames(QString::fromUtf8(def->ordre));
    }
  });
}

void TDataModuleImport::DataSetIndivAfterInsert(DataSet& ds) {
  ds.FieldByName(QStringLiteral("DATE_CREATE")).SetValue(QVariant::fromValue(DateTime::now()));
}

int TDataModuleImport::NouvelId(const QString& table) { return Identifiers::GetNewId(ids_, table).toInt(); }

ReconcileAction TDataModuleImport::DatasetEtabReconcileError(ClientDataSet&, const UpdateError& error) {
  erreurs_ << error.message;
  // Only the latest refused row is kept, whereas erreurs_ accumulates every message.
  refusee_.clear();
  // A refused delete has no new values, so its old ones identify the row.
  const QVariantList& valeurs = error.newValues.isEmpty() ? error.oldValues : error.newValues;
  for (int i = 0; i < error.fieldNames.size() && i < valeurs.size(); ++i)
    refusee_.insert(error.fieldNames[i].toUpper(), valeurs[i]);
  return DemanderReconcile(error);
}

void TDataModuleImport::Enregistrer(const QList<Etape>& etapes, const std::function<void(int)>& apres) {
  erreurs_.clear();
  refusee_.clear();
  WriteGuard::run(*connexion_, [&] {
    for (int i = 0; i < etapes.size(); ++i) {
      TZylClientDataSet* ds = etapes[i].dataset;
      if (ds->Active()) {
        // Settles a row still being edited, so that it takes part in the save.
        ds->CheckBrowseMode();
        if (ds->ApplyUpdates(0) > 0)
          throw Error(QStringLiteral("Echec de l'importation :") + etapes[i].message);
      }
      // Called for a closed dataset too, so the gauge still reaches the last step.
      if (apres) apres(i);
    }
  });
}
