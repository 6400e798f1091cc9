#pragma once
// The vocabulary every part of the client shares: service numbers, passage,
// bank-file and scholarship kinds with their French designations, the colour
// palette of record forms, the process-wide flags and TSaisieException.
// Ordinals are stored in the database and written into SQL: never renumber.
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <array>
#include <functional>

enum TServices {
  C_NoService = 0,
  C_Restauration = 1,
  C_Frais = 2,
  C_Acces = 3,
  C_Reservation = 4,
  C_Cafeteria = 5,
  C_TousServices = 6,
  C_Photocopie = 7,
  C_boisson = 8,
  c_foyer = 9,
  c_retard = 10,
  c_serviceEnd = 11
};
using TArrayOfServices = QList<TServices>;

enum TTypePassage { Normal = 0, Manuel = 1, Secours = 2, PDA_ANDROID = 3, Handkey = 4, importAutre = 5, ExportFromVRKv2 = 6 };

enum TTypeDisquette { BoursesVirements = 0, FinancesVirements = 1, FinancesPrelevements = 2 };

enum TTypeBourse {
  AutreBourse = 0,
  BourseNationale = 1,
  RemisePrincipe = 2,
  PrimeQualification = 3,
  PrimeEquipement = 4,
  PrimeEntree = 5,
  BourseMerite = 6,
  PrimeInternat = 7,
  Quotient_Bourses1 = 8,
  Quotient_Bourses2 = 9,
  Quotient_Bourses3 = 10,
  quotient_bourses4 = 11,
  Reduction_bourse = 12,
  TypeBourseEnd = 13
};
using TArrayTypeBourse = QList<TTypeBourse>;

// Indexed by TServices.
extern const std::array<QString, 12> DesignationsServices;
// Indexed by FINANCES.TYPE_ENREG.
extern const std::array<QString, 10> DesignationsTypesEnreg;
// Restaurant sub-services.
extern const std::array<QString, 3> DesignationsSousServices;
// Index 1 = Monday ... 7 = Sunday; index 0 is unused.
extern const std::array<QString, 8> NomsJours;
extern const std::array<TServices, 12> TousLesServices;

// --- Colour palette -------------------------------------------------------
struct TCouleur {
  int r = 0, g = 0, b = 0;
  friend constexpr bool operator==(TCouleur, TCouleur) = default;
};

extern TCouleur CouleurNavConsultation;
extern TCouleur CouleurNavModification;
extern TCouleur CouleurNavAjout;
extern TCouleur CouleurPanelRemiseOrdre;
extern TCouleur CouleurFondPrincipal;
extern TCouleur CouleurPanelIdent;
extern TCouleur CouleurGrille;

// Version 3 of the screens (PARAM_APPLI) has its own palette; chosen once
// while the main window is created.
void SetCouleursApplication(bool versionTrois);

// --- Process-wide state (interface thread only) -----------------------------
// The program's current connections (GlobalConnection, GlobalIBDatabase,
// GetGlobalConnection) are held by foundation/data/global_connection.h: one
// place publishes them and every reader asks it.

// Service 5 is a pressing on this site, not a cafeteria.
extern bool ModePressing;
// The deletions window is open: record forms opened meanwhile adapt.
extern bool SuppressionEnCours;
// A record navigator is inserting or editing.
extern bool EnSaisie;
// The server's message of the last update refused in a central dataset.
extern QString DerniereErreurReconcile;
extern int MsgChequeScanning;
extern int MsgPrintTicketPassage;

// The workstation settings the constants read (General/debug; the rounding
// rules are the installation's, amount_routines.h). The configuration object
// installs its reader when it exists and removes it (nullptr) when it goes;
// without one every setting reads as empty.
using LecteurReglagePoste = std::function<QString(const QString& section, const QString& key)>;
void SetLecteurReglagePoste(LecteurReglagePoste reader);
QString ReglagePoste(const QString& section, const QString& key);
bool IsDebugMode();

// --- Input validation -------------------------------------------------------
// Raised by validation code with the control whose content is wrong; the
// form's handler shows the text, focuses the control and writes nothing.
// The control is given by pointer or, from code that has no widget at hand,
// by its object name (looked up in the active window).
class TSaisieException : public Error {
public:
  explicit TSaisieException(const QString& message);
  TSaisieException(QObject* controle, const QString& message);
  TSaisieException(const QString& nomControle, const QString& message);

  QObject* Controle() const { return controle_.data(); }
  const QString& NomControle() const { return nomControle_; }

private:
  QPointer<QObject> controle_;
  QString nomControle_;
};

// --- Services and labels ----------------------------------------------------
QString ServiceToStr(TServices service);
QString GetServiceDesignation(TServices service);
// Raises Error("Désignation de service inconnue :…") when nothing matches.
TServices GetServiceFromDesignation(const QString& designation);
QString LibelleCafeteria();
QString LibelleALaCafeteria();

// --- Amounts ------------------------------------------------------------------
// "#,##0.00" with the user's separators.
QString FormatMontant(Money amount);
// To the cent by the installation's rule (amount_routines.h: SetReglesArrondi).
Money ArrondiMontant(Money amount);
// The currency value of a floating amount: ten-thousandths, halves to even.
Money ToCurrency(double amount);
// The numeric keypad's point typed where a decimal comma is expected.
void PointEnVirgule(QChar& key);
QString BoolTo01(bool value);

// --- Dates ----------------------------------------------------------------------
DateTime GetDateDuJour();
DateTime DatePart(DateTime value);
DateTime TimePart(DateTime value);

struct TJoursConvert {
  // 1 = Monday ... 7 = Sunday; empty outside that range.
  static QString JourToString(int jour);
  // 1..7 for a day name whatever its (ASCII) case, 0 otherwise.
  static int StringToJour(const QString& text);
  // The names of the days present, in day order, joined by ", ".
  static QString JoursToString(const QSet<int>& jours);
};
