/*
 * Holds up to three regime periods in fixed slots and answers questions about them: regime,
 * amount, days and remittance order totals. Load fills the slots from one RECONSTATATION row and
 * CopierPeriodes from another list. Access by slot number goes through GetPeriode, which is also
 * where empty slots get created.
 */
#include "finance/reconstatation.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"

int TReconstatation::GetJoursRemisesOrdre() const {
  int jours = 0;
  for (const auto& r : RemisesOrdre) jours += r->Jours;
  return jours;
}

Money TReconstatation::GetMontantRemisesOrdre() const {
  Money total;
  for (const auto& r : RemisesOrdre) total += r->Montant;
  return total;
}

// RemisesOrdre holds unique_ptrs, so plain assignment of a period would not compile; the simple
// values are copied one by one.
void TReconstatation::Copier(const TReconstatation& source) {
  Regime = source.Regime;
  Montant = source.Montant;
  Jours = source.Jours;
}

TReconstatation* TReconstatationList::GetPeriode(int index, bool creer) {
  if (index < 1 || index > 3) return nullptr;
  // Slots are numbered from 1 like the columns, the array from 0: slot 3 is periodes_[2].
  auto& p = periodes_[size_t(index - 1)];
  if (!p && creer) p = std::make_unique<TReconstatation>();
  return p.get();
}

const TReconstatation* TReconstatationList::GetPeriode(int index) const {
  if (index < 1 || index > 3) return nullptr;
  return periodes_[size_t(index - 1)].get();
}

int TReconstatationList::GetRegime(int index) const {
  const TReconstatation* p = GetPeriode(index);
  return p ? p->Regime : 0;
}

Money TReconstatationList::GetMontant(int index) const {
  const TReconstatation* p = GetPeriode(index);
  return p ? p->Montant : Money();
}

bool TReconstatationList::HasJours() const {
  for (const auto& p : periodes_)
    if (p && p->Jours > 0) return true;
  return false;
}

// Not const, because empty slots are created. With amounts 50, 0 and 30 for regimes 2, 5 and 3 the
// result is 3; if the last amount were 0 it would be 2. The days only decide whether to answer at
// all: they may belong to another period than the one chosen.
int TReconstatationList::GetDernierRegime() {
  if (!HasJours()) return 0;
  int regime = 0;
  for (int i = 1; i <= 3; ++i) {
    const TReconstatation* p = GetPeriode(i, true);
    if (p->Montant.sign() > 0) regime = p->Regime;
  }
  return regime;
}

Money TReconstatationList::GetTotalRemisesOrdre() const {
  Money total;
  for (const auto& p : periodes_)
    if (p) total += p->GetMontantRemisesOrdre();
  return total;
}

void TReconstatationList::Clear() {
  // The orders held by a period go with it; RemisesOrdreSansPeriode is left as it is.
  for (auto& p : periodes_) p.reset();
}

void TReconstatationList::Load(QObject* connection, int individu) {
  Clear();
  TZylClientDataSet ds;
  BindToConnectionOrGlobal(ds, connection);
  ds.SetText(QStringLiteral("select * from RECONSTATATION where INDIVIDU = :INDIVIDU"
                            " and trimestre = (select TRIMESTRECOURANT from PARAMETRES_GENERAUX) "
                            " and annee = (select ANNEECOURANTE from PARAMETRES_GENERAUX) "));
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Open();
  if (!ds.IsEmpty()) {
    // A column missing from the table counts like a null one: both give 0.
    const auto entier = [&](const QString& nom) {
      const Field* f = ds.FindField(nom);
      return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    for (int n = 1; n <= 3; ++n) {
      const Field* m = ds.FindField(QStringLiteral("MONTANT") + QString::number(n));
      const Money montant = m && !m->IsNull() ? m->AsMoney() : Money();
      // The amount alone decides whether the slot exists: a regime or days stored beside a zero
      // amount are not read.
      if (montant.isZero()) continue;
      TReconstatation* p = GetPeriode(n, true);
      p->Regime = entier(QStringLiteral("REGIME") + QString::number(n));
      p->Jours = entier(QStringLiteral("JOUR") + QString::number(n));
      p->Montant = ArrondiMontant(montant);
    }
  }
  ds.Close();
}

void TReconstatationList::CopierPeriodes(const TReconstatationList& source) {
  // A slot empty in the source keeps its present content here, and a period already present keeps
  // its own orders.
  for (int i = 1; i <= 3; ++i)
    if (const TReconstatation* p = source.GetPeriode(i)) GetPeriode(i, true)->Copier(*p);
}
