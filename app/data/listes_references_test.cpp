// The reference lists: the ID and DESIGNATION of a table, filtered and sorted.
#include "app/data/cdm_test_support.h"
#include "app/data/listes_references.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// Joins id and designation, so that one comparison checks both and the order: id 5 with "3EME 2"
// gives "5 3EME 2".
QStringList texte(const QList<TElementReference>& liste) {
  QStringList l;
  for (const TElementReference& e : liste) l << QString::number(e.Id) + U(" ") + e.Designation;
  return l;
}
}  // namespace

TEST_F(CdmTest, ListeReferenceReadsTheRowsFilteredAndSorted) {
  creer();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Sorted by designation unless told otherwise.
  EXPECT_EQ(texte(ListeReference(ds, U("DIVISION"), U("ETABLISSEMENT = 2 and ID < 100"))), (QStringList{U("5 3EME 2"), U("4 6EME 1")}));
  // A lower-case table name passes the check, and the explicit order by ID replaces the default
  // one.
  EXPECT_EQ(texte(ListeReference(ds, U("division"), U("ID < 4"), U("ID"))),
            (QStringList{U("1 2NDE A"), U("2 1ERE B"), U("3 TERM C")}));
  // The list is a copy, so it stays usable although the dataset has been closed.
  EXPECT_FALSE(ds.Active());
}

TEST(ListesReferences, RequeteListeReferenceTakesOnlyAPlainTableName) {
  EXPECT_EQ(RequeteListeReference(U("REGIME")), U("select ID, DESIGNATION from REGIME order by DESIGNATION"));
  EXPECT_EQ(RequeteListeReference(U("PRESTATION"), U("SERVICE = 1"), U("ID")),
            U("select ID, DESIGNATION from PRESTATION where SERVICE = 1 order by ID"));
  // An alias, a second statement, an empty name and a comment mark: each must raise before any SQL
  // text is returned.
  for (const char* nom : {"REGIME r", "REGIME; delete from REGIME", "", "REGIME--"})
    EXPECT_THROW(RequeteListeReference(U(nom)), Error) << nom;
}
