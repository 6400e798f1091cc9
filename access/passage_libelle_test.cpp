/*
 * Checks the text built for single PASSAGE rows held in an in-memory dataset. Each parameterised
 * case goes through fill and GetPassageLibelle and is compared with its whole expected text. A
 * separate test leaves out the booking date column and asks for the row by its index.
 */
#include "access/passage_libelle.h"
#include "platform/base/date_time.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
struct Row {
  int service;
  int refus;
  int forced;
  int typePassage;
  const char* messages;
  DateTime dateResa;  // DATE_DE_RESERVATION; null: none
};

// One PASSAGE row; the optional columns only when asked.
void fill(ClientDataSet& ds, const Row& r, bool avecDateResa, bool avecLecteur) {
  ds.FieldDefs().Add("SERVICE", FieldType::Integer);
  ds.FieldDefs().Add("REFUS", FieldType::SmallInt);
  ds.FieldDefs().Add("FORCED", FieldType::SmallInt);
  ds.FieldDefs().Add("TYPE_PASSAGE", FieldType::SmallInt);
  ds.FieldDefs().Add("MESSAGES", FieldType::String, 100);
  ds.FieldDefs().Add("IDREPAS", FieldType::Integer);
  ds.FieldDefs().Add("DATE_REPAS_RESA", FieldType::DateTime);
  if (avecDateResa) ds.FieldDefs().Add("DATE_DE_RESERVATION", FieldType::DateTime);
  if (avecLecteur) ds.FieldDefs().Add("lecteurDes", FieldType::String, 40);
  // The field definitions must all be added before this call, which builds the dataset from them;
  // the optional columns are therefore decided above.
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("SERVICE").SetAsInteger(r.service);
  ds.FieldByName("REFUS").SetAsInteger(r.refus);
  ds.FieldByName("FORCED").SetAsInteger(r.forced);
  ds.FieldByName("TYPE_PASSAGE").SetAsInteger(r.typePassage);
  // A null pointer leaves MESSAGES null, while an empty string is written as a value.
  if (r.messages) ds.FieldByName("MESSAGES").SetAsString(QString::fromUtf8(r.messages));
  // Meal 2 and 14 March 2025 are the same for each row, so the expected texts with a meal read
  // "Midi" and "14 mars".
  ds.FieldByName("IDREPAS").SetAsInteger(2);
  ds.FieldByName("DATE_REPAS_RESA").SetAsDateTime(DateTime::fromDate(2025, 3, 14));
  // The column can exist and stay null, which sends texteReservation to its meal wording.
  if (avecDateResa && !r.dateResa.isNull()) ds.FieldByName("DATE_DE_RESERVATION").SetAsDateTime(r.dateResa);
  if (avecLecteur) ds.FieldByName("lecteurDes").SetAsString("Portail nord");
  ds.Post();
}

// Another id than the one written by fill shows up as "?" in the compared text.
QString nomRepas(int id) { return id == 2 ? QStringLiteral("Midi") : QStringLiteral("?"); }

// The time is 10:30, so the label takes its form with the hour; Le12 below has no time of day and
// gives the day alone.
const DateTime Le12aMidi = DateTime::fromDateTime(2025, 3, 12, 10, 30, 0);
const DateTime Le12 = DateTime::fromDate(2025, 3, 12);

// One row and the exact text it must give; quoi is printed when the comparison fails.
struct LibelleCase {
  const char* quoi;
  Row row;
  bool avecLecteur;
  const char* attendu;
};
}  // namespace

class PassageLibelleTest : public ::testing::TestWithParam<LibelleCase> {};

TEST_P(PassageLibelleTest, DescribesTheRow) {
  // Kept alive for the whole test, since the expected texts hold French month names such as
  // "mars".
  const LocaleScope french;
  ClientDataSet ds;
  // The booking date column is present in these cases, null when the row gives no date; the test
  // at the end covers its absence.
  fill(ds, GetParam().row, true, GetParam().avecLecteur);
  QString texte;
  GetPassageLibelle(ds, texte, nomRepas);
  EXPECT_EQ(texte, QString::fromUtf8(GetParam().attendu)) << GetParam().quoi;
}

// The pairs that differ by one value show the priorities. REFUS 2 gives the message, and the same
// row with FORCED 1 gives "Passage forcé". Service 5 with both FORCED and TYPE_PASSAGE at 1 still
// gives its message, as those wordings belong to services 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassageLibelleTest,
    ::testing::Values(
        LibelleCase{"refused restaurant: the message alone", {1, 2, 0, 0, "Pas d'accès ce jour", {}}, false, "Pas d'accès ce jour"},
        LibelleCase{"forced, whatever the message", {1, 2, 1, 0, "Pas d'accès ce jour", {}}, false, "Passage forcé"},
        LibelleCase{"manual, unforced", {1, 0, 0, 1, "x", {}}, false, "Passage régularisé"},
        LibelleCase{"plain restaurant passage", {1, 0, 0, 0, "Bon appétit", {}}, false, "Bon appétit"},
        LibelleCase{"cafeteria: the message", {5, 0, 1, 1, "Formule", {}}, false, "Formule"},
        LibelleCase{"reservation of a meal", {4, 0, 0, 0, "ignoré", {}}, false, "\"Midi\" réservé pour le 14 mars"},
        LibelleCase{"refused reservation of a meal", {4, 16, 0, 0, "Déjà réservé", {}}, false,
                    "Déjà réservé - \"Midi\" du 14 mars"},
        LibelleCase{"refused booking of a day", {4, 15, 0, 0, "Réservation fermée", Le12aMidi}, false,
                    "Réservation fermée - du 12 mars - 10:30"},
        LibelleCase{"booked at a time", {4, 0, 0, 0, "", Le12aMidi}, false, "Réservé le 12 mars - 10:30"},
        LibelleCase{"booked a day, forced", {4, 3, 1, 0, "", Le12}, false, "Réservé le 12 mars"},
        LibelleCase{"manual booking", {4, 0, 0, 1, "", Le12}, false, "Résa manuelle 12 mars"},
        LibelleCase{"access with reader names", {3, 0, 0, 0, "Entrée", {}}, true, "Portail nord Entrée"},
        LibelleCase{"forced access with reader names", {3, 7, 1, 0, "Entrée", {}}, true, "Portail nord Passage forcé"},
        LibelleCase{"refused access: no reader", {3, 7, 0, 0, "Badge suspendu", {}}, true, "Badge suspendu"},
        LibelleCase{"access without reader names", {3, 0, 0, 0, "Entrée", {}}, false, "Entrée"}));

TEST(PassageLibelle, WithoutBookingDateColumnTheMealIsNamed) {
  const LocaleScope french;
  ClientDataSet ds;
  // Without the column the callback returns an invalid variant, which must lead to the same meal
  // wording as a null date.
  fill(ds, {4, 0, 0, 0, "", {}}, false, false);
  EXPECT_EQ(GetPassageLibelleAt(ds, 0, nomRepas), QString::fromUtf8("\"Midi\" réservé pour le 14 mars"));
}
