#pragma once
// A receipt as it is printed: the record the receipt forms fill, the report
// variables the receipt template reads, the meal-price message of a
// family-quotient receipt, and the preparation of a stored movement's
// receipt (its number taken once, from the generator NUMRECU).
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

class DataSet;
class IZylDataset;
class TZylClientDataSet;

struct Trecu {
  int NumRecu = 0;
  QString Reference;
  Money Montant;
  QString Mode;
  QString Tire;
  DateTime DateRecu;
  QString NomPrenom;
  int Badge = 0;
  QString Division;
  QString Regime;
  int Enregistrement = 0;
  QString MessageQF;
};

// A report variable: its name and its text, as printed (O'NEIL).
struct VariableEtat {
  QString Nom;
  QString Valeur;
  bool operator==(const VariableEtat&) const = default;
};

// The receipt's variables, in the template's order; the optional ones
// (individual, badge, division, regime, record number) only when known.
QList<VariableEtat> VariablesRecu(const Trecu& recu);
// The receipt's template, relative to the templates folder.
QString CheminModeleRecu();

// What the family-quotient computation of the movement's individual says of
// the meal prices: its flat-rate and ticket tranches and whether each kind
// is priced by the quotient.
struct TQuotientRepas {
  int TrancheForfait = 0;
  int TrancheTicket = 0;
  bool Forfait = false;
  bool Ticket = false;
};
// A tranche's amount of a kind (1 flat rate, 2 ticket).
using MontantTranche = std::function<Money(int tranche, int genre)>;

// "Prix du repas : TRANCHE B - 3,20 €" for each kind of the movement's lines
// (restaurant flat-rate and ticket wallets) that the quotient prices; empty
// without computation, without such a line, or when the lines belong to two
// individuals. `scratch` reads the wallets; `montant` defaults to the OGIL
// module's tranche amounts.
QString MessagePrixRepas(const TQuotientRepas* quotient, DataSet& lignes, IZylDataset& scratch,
                         const MontantTranche& montant = {});

// The receipt of the current FINANCES row. A row without receipt number
// takes the next one (`prochainNumero`, called once): a row not being
// edited is edited, posted and applied at once; a row being edited keeps
// the number in its pending change. The division and regime come from the
// individual list located on the movement's individual.
struct SourcesRecu {
  TZylClientDataSet* Finances = nullptr;
  QString TexteMode;                           // the mode lookup's displayed text
  TZylClientDataSet* ListeIndividus = nullptr;  // ID, BADGE, DLDIVISION, DLREGIME
  std::function<int()> ProchainNumero;
  // The meal-price message, when the balances module holds a computation.
  std::function<QString()> MessageQF;
};
Trecu PreparerRecuMouvement(const SourcesRecu& sources);
