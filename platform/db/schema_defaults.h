#pragma once
// Rows a new or upgraded database must have for the program to start: the
// school year of the general settings, taken from a date.
#include "platform/db/attachment.h"
#include <QtCore/QDate>
#include <array>

namespace Schema {

// The school year a day belongs to and its three quarters: 1 September to
// 31 December, 1 January to 31 March, 1 April to 5 July. Summer days up to
// 31 August still belong to the third quarter of the year that ends.
struct SchoolCalendar {
  int annee = 0;      // first calendar year of the school year
  int trimestre = 0;  // 1..3
  std::array<QDate, 3> debut;
  std::array<QDate, 3> fin;
  std::array<int, 3> jours{};  // Monday to Friday days of each quarter
};
SchoolCalendar schoolCalendarOf(const QDate& day);

// Fills the general settings of a database whose school year is still 0 from
// the calendar of `today` (periods and day counts only where empty) and sets
// CAFET_LIEE where null. A school year already set is left as it is.
void fillDefaultRows(Attachment& att, const QDate& today);

}  // namespace Schema
