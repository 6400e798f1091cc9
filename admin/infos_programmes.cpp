/*
 * Loads the program rows into memory, lets the caller flip and sort them there, and writes back
 * only those whose switch differs from the value read. Each row carries both values, so pending
 * changes are found by comparing them, and sorting does not lose them. The database's version and
 * connection text are read separately, by free functions.
 */
#include "admin/infos_programmes.h"
#include "admin/outils_sql.h"
#include "app/data/cdm.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <algorithm>

void TInfosProgrammes::Lire() {
  Lignes.clear();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select * from INFOS_PROGRAMMES order by computer"));
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TLigneInfosProgramme l;
    l.Poste = ds.FieldByName(S("COMPUTER")).AsString();
    l.Programme = ds.FieldByName(S("PROG_NAME")).AsString();
    l.Version = ds.FieldByName(S("VERSION")).AsInteger();
    // A null date leaves DateMaj null; Trier gives it an empty key, which comes first in ascending
    // order.
    if (!ds.FieldByName(S("DATE_MAJ")).IsNull()) l.DateMaj = ds.FieldByName(S("DATE_MAJ")).AsDateTime();
    l.ControleInactif = l.ControleLu = ds.FieldByName(S("CONTROLE_INACTIVE")).AsInteger();
    Lignes << l;
  }
  ds.Close();
}

void TInfosProgrammes::Basculer(int ligne) {
  if (ligne < 0 || ligne >= Lignes.size()) return;
  int& v = Lignes[ligne].ControleInactif;
  v = v == 1 ? 0 : 1;
}

void TInfosProgrammes::Trier(int colonne) {
  // A new column starts ascending; asking for the same one again flips the direction, so three
  // calls on column 2 give ascending, descending, ascending.
  descendant_ = colonne == colonneTri_ ? !descendant_ : false;
  colonneTri_ = colonne;
  auto cle = [colonne](const TLigneInfosProgramme& l) -> QVariant {
    switch (colonne) {
      case 0: return l.Poste;
      case 1: return l.Programme;
      case 2: return l.Version;
      // Fixed-width text from year down to second compares in date order.
      case 3: return !l.DateMaj.isNull() ? l.DateMaj.toString(S("yyyyMMddHHmmss")) : QString();
      default: return l.ControleInactif;
    }
  };
  // The stable sort keeps the previous order among equal keys: sorting by program, then by
  // workstation, leaves each workstation's programs sorted.
  std::stable_sort(Lignes.begin(), Lignes.end(), [&](const TLigneInfosProgramme& a, const TLigneInfosProgramme& b) {
    const int c = QVariant::compare(cle(a), cle(b)) == QPartialOrdering::Less ? -1
                  : QVariant::compare(cle(a), cle(b)) == QPartialOrdering::Greater ? 1 : 0;
    return descendant_ ? c > 0 : c < 0;
  });
}

int TInfosProgrammes::ChangementsEnAttente() const {
  return int(std::count_if(Lignes.begin(), Lignes.end(),
                           [](const TLigneInfosProgramme& l) { return l.ControleInactif != l.ControleLu; }));
}

int TInfosProgrammes::Enregistrer() {
  if (ChangementsEnAttente() == 0) return 0;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  int n = 0;
  ds.InWriteTransaction([&] {
    for (const TLigneInfosProgramme& l : Lignes) {
      if (l.ControleInactif == l.ControleLu) continue;
      OutilsSql::Executer(ds,
                          S("update INFOS_PROGRAMMES set CONTROLE_INACTIVE = :V where COMPUTER = :C and PROG_NAME = :P"),
                          {l.ControleInactif, l.Poste, l.Programme});
      ++n;
    }
  });
  // Reached only once the transaction has returned: if an exception leaves it, the rows still
  // count as changed and can be saved again.
  for (TLigneInfosProgramme& l : Lignes) l.ControleLu = l.ControleInactif;
  return n;
}

TInfosBase LireInfosBase() {
  TInfosBase i;
  Tcdm* module = cdm();
  if (!module) return i;
  TZylClientDataSet& ds = module->InfosbaseCDS;
  // The module's shared dataset is opened if needed and left open.
  if (!ds.Active()) ds.Open();
  ds.First();
  if (ds.Eof()) return i;
  i.Version = ds.FieldByName(S("VERSION")).AsString();
  i.DateMaj = ds.FieldByName(S("DATEMAJ")).AsString();
  return i;
}

QString BaseDeDonnees() { return GlobalIni() ? GlobalIni()->GetConnectionString() : QString(); }
