#pragma once
// TDateModuleScriptSQL: the module the start-up creates for the receipt
// reports' database objects. The view PM_SERVICE_RESTO_VENTILE belongs to
// the schema (db/schema/65_encaissements_vues.sql): a workstation never
// creates it, it only checks that it is there. Before the ventilation
// report is built, the labels VENTILATION.SERVICE_VENTILE that are still
// empty are filled: restaurant lines from the view, product lines from their
// fee ("Produits - " and the fee's name). A label already written is never
// changed.
//
//   TDateModuleScriptSQL scripts;
//   scripts.MajServicesVentiles();   // an error is logged: the report goes on with the labels as they are
#include <QtCore/QObject>
#include <QtCore/QString>

class Transaction;

class TDateModuleScriptSQL : public QObject {
public:
  explicit TDateModuleScriptSQL(QObject* owner = nullptr) : QObject(owner) {}

  // A table or view of that name (any case) exists on the global connection.
  bool ExisteRelation(const QString& nom) const;
  // The view is there (the schema makes it); false, logged, when missing.
  bool CreerVueServiceRestoVentile() const;
  // The restaurant lines without label get the view's one; the product
  // lines without label and with a fee detail get "Produits - " and the fee.
  // Each raises the server's error; their own transaction is rolled back.
  void MajServiceVentileResto() const;
  void MajServiceVentileProduits() const;
  // Both in one transaction; an error is logged and nothing is changed.
  // True when both were applied.
  bool MajServicesVentiles() const;

  static void MajServiceVentileResto(Transaction& tr);
  static void MajServiceVentileProduits(Transaction& tr);
};
