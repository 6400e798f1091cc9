#pragma once
// TDataModModule: the module-options data module, the first module the
// start-up creates. It holds the single row of further application options
// (MODULE_OPTIONS) and the state of the trigger DELETE_PASSAGE_SAVE, which
// keeps a copy of every deleted passage.
//
//   TDataModModule& m = *DataModModule();
//   QHash<QString, bool> o = m.LireOptions();          // column -> ticked
//   o[QStringLiteral("ETATAJOUTERDATE")] = true;
//   m.EnregistrerOptions(o);                            // one transaction
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class TDataModModule : public QObject {
public:
  explicit TDataModModule(QObject* owner = nullptr);
  ~TDataModModule() override;

  // "select * from MODULE_OPTIONS" on the program's connection, opened on
  // first use.
  TZylClientDataSet ModuleOptionsCDS;
  // The option columns, in the order of the further-options dialog.
  static const QStringList& ColonnesOptions();
  // Each option column the table has, ticked when it holds 1 (the dataset
  // read again).
  QHash<QString, bool> LireOptions();
  // Writes the options given (1 or 0) into the single row, inserted when
  // the table is empty, in one transaction; the dataset is read again.
  void EnregistrerOptions(const QHash<QString, bool>& options);

  // The trigger DELETE_PASSAGE_SAVE is active: the database records the
  // deleted passages itself. Only reads (the passage deletion asks it once
  // per run; no schema change there).
  bool TriggerSuppressionPassagesActif() const;
  // Declares the trigger active (or inactive) at position 1. A schema
  // change: refused, with CheckOtherConnections's message, while other
  // workstations are attached; every error reaches the caller.
  void ActiverTriggerDeletePassageSave(bool actif);

private:
  void ouvrirOptions();
};

// The program's module (set by its constructor, cleared by its destructor).
TDataModModule* DataModModule();
