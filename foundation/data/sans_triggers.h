#pragma once
// Writing past the database's user triggers in one transaction: every user
// trigger starts with "if (not TRIGGERS_ACTIFS()) then exit;", and the
// function is false while the transaction's context variable SANS_TRIGGERS
// is '1'. Other transactions, other workstations and the terminals keep their
// triggers: nothing is switched off for the database.
class Transaction;

class SansTriggers {
public:
  // Sets the bypass for the rest of the transaction, or until destruction.
  explicit SansTriggers(Transaction& tr);
  // Lifts the bypass when the transaction is still active (a committed or
  // rolled back transaction took its context variables with it).
  ~SansTriggers();
  SansTriggers(const SansTriggers&) = delete;
  SansTriggers& operator=(const SansTriggers&) = delete;

private:
  Transaction& tr_;
};
