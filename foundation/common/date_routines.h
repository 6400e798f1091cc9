#pragma once
// Dates as typed and shown, the empty date (DateTime 0), and the date parts
// the client needs. Typed dates follow the user's locale (day, month, year
// order and separator of its short date format).
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <cstdint>
#include <optional>

// "dd/mm/yyyy" with the locale's date separator; empty for the empty date
// (anything less than 0.99999 day away from 0).
QString DateToStrVide(DateTime date);
// False for an empty text, the unfilled masks "__/__/__" and "__/__/____" and
// any text that is not a date of the locale.
bool IsDateValide(const QString& text);
// The date typed, or the empty date when the text holds no digit or no valid date.
DateTime StrToDateVide(const QString& text);
// Reads a date typed in the locale's short order: "5/3/24", "05/03/2024",
// "5/3" (this year). Two-digit years fall within the 50 years before and
// after this one.
std::optional<DateTime> LireDateSaisie(const QString& text);
// The separator of the locale's short date format ('/' in French).
QChar SeparateurDate();
// Same day next year, time dropped; 29 February becomes 28 February.
DateTime AjouteUnAn(DateTime date);
// The first and the last day of a period (a quarter) moved on by a year,
// time dropped, so that periods that followed each other still do: a first
// day of 29 February becomes 1 March, a last day that ends February ends it
// again (28 February 2027 becomes 29 February 2028). Other days as AjouteUnAn.
DateTime AjouteUnAnDebutPeriode(DateTime date);
DateTime AjouteUnAnFinPeriode(DateTime date);
// The time of day (or duration) in whole minutes / milliseconds, halves to even.
int TimeToMinutes(DateTime time);
std::int64_t TimeToMillisecondes(DateTime time);
DateTime SecondesToTime(quint16 seconds);
// Whole minutes between the two, whatever their order.
int MinutesEntre(DateTime a, DateTime b);
// Monday = 1 ... Sunday = 7.
int JourSemaineIso(DateTime date);
int JourSemaineIso2(DateTime date);
// "lundi" ... "dimanche".
QString NomJourSemaine(DateTime date);
// "2024.03.05_14H07" for names of copies and logs; now when the date is empty.
QString HorodatageFichier(DateTime when = DateTime());
// The year of the date; of today for the empty date.
int AnneeDe(DateTime date);

struct TMoisConvert {
  // The locale's long month name; "mois ??" outside 1-12.
  static QString MoisToStr(int month);
};

struct TZylDateTime {
  static int MoisDe(DateTime date);
};
