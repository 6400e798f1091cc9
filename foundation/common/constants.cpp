/*
 * Gathers the application's label tables, palette, session flags and rounding rules, with small
 * conversions for services, amounts and weekdays. Much of it is process-wide mutable state: the
 * setters change it and later calls read it, so a setting must be in place before the code that
 * depends on it runs. Palette, flags and rounding rules return to their start-up values through
 * two functions registered with RegisterProgramStateReset. Workstation settings come from a reader
 * installed by SetLecteurReglagePoste; until then every setting, debug mode included, reads as
 * empty.
 */
#include "foundation/common/constants.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/text_routines.h"
#include "platform/base/program_state.h"
#include <QtCore/QLocale>

// Indexed by the number of the TServices value, in both directions: GetServiceDesignation reads
// entry int(service) and GetServiceFromDesignation casts the index back. Moving or inserting an
// entry changes which service a label means. Entry 0, the empty one, stands for no service.
const std::array<QString, 12> DesignationsServices = {
    QString(),
    QStringLiteral("Restauration"),
    QStringLiteral("Produits"),
    QStringLiteral("Accès"),
    QStringLiteral("Réservation"),
    QStringLiteral("Cafétéria"),
    QStringLiteral("Tous services"),
    QStringLiteral("Photocopieur"),
    QStringLiteral("Boissons"),
    QStringLiteral("Foyer"),
    QStringLiteral("Retard"),
    QStringLiteral("Service inconnu"),
};

const std::array<QString, 10> DesignationsTypesEnreg = {
    QStringLiteral("Type Inconnu"),
    QStringLiteral("Règlement"),
    QStringLiteral("Remise d'ordre"),
    QStringLiteral("Remboursement"),
    QStringLiteral("Virement"),
    QStringLiteral("Paiement bourse"),
    QStringLiteral("Type paiement inconnu"),
    QStringLiteral("Paiement aides"),
    QStringLiteral("Virement bourse"),
    QStringLiteral("Virement produit non affecté"),
};

const std::array<QString, 3> DesignationsSousServices = {QString(), QStringLiteral("Forfait"), QStringLiteral("Ticket")};

// Entry 0 is a filler so that day 1 is lundi and day 7 dimanche; the TJoursConvert loops therefore
// start at 1.
const std::array<QString, 8> NomsJours = {
    QString(),
    QStringLiteral("lundi"),
    QStringLiteral("mardi"),
    QStringLiteral("mercredi"),
    QStringLiteral("jeudi"),
    QStringLiteral("vendredi"),
    QStringLiteral("samedi"),
    QStringLiteral("dimanche"),
};

const std::array<TServices, 12> TousLesServices = {
    C_NoService, C_Restauration, C_Frais,     C_Acces,  C_Reservation, C_Cafeteria,
    C_TousServices, C_Photocopie, C_boisson, c_foyer, c_retard,      c_serviceEnd,
};

// --- Palette ------------------------------------------------------------------
// Until the main window picks a palette, "add" keeps its own blue so that a
// form opened before (the login, the chooser) still tells the modes apart.
TCouleur CouleurNavConsultation{196, 187, 168};
TCouleur CouleurNavModification{235, 119, 99};
TCouleur CouleurNavAjout{68, 107, 155};
TCouleur CouleurPanelRemiseOrdre{196, 187, 168};
TCouleur CouleurFondPrincipal{0, 0, 0};
TCouleur CouleurPanelIdent{44, 164, 199};
TCouleur CouleurGrille{44, 164, 199};

// Sets all seven colours whatever was there before, so it can be called again to switch palettes.
// Only four depend on versionTrois.
void SetCouleursApplication(bool versionTrois) {
  if (versionTrois) {
    CouleurNavConsultation = {56, 109, 169};
    CouleurFondPrincipal = {255, 255, 255};
    CouleurPanelIdent = {98, 138, 213};
    CouleurGrille = {98, 138, 213};
  } else {
    CouleurNavConsultation = {196, 187, 168};
    CouleurFondPrincipal = {35, 140, 190};
    CouleurPanelIdent = {44, 164, 199};
    CouleurGrille = {44, 164, 199};
  }
  CouleurNavModification = {235, 119, 99};
  // From here on "add" takes the same colour as "modify" and loses the blue it had at start-up.
  CouleurNavAjout = {235, 119, 99};
  // Must stay after the branch, whose choice it takes over: {56, 109, 169} with versionTrois,
  // {196, 187, 168} without.
  CouleurPanelRemiseOrdre = CouleurNavConsultation;
}

// --- Process-wide state ---------------------------------------------------------
bool ModePressing = false;
bool SuppressionEnCours = false;
bool EnSaisie = false;
QString DerniereErreurReconcile;
int MsgChequeScanning = 0;
int MsgPrintTicketPassage = 0;

namespace {
// Start-up state of the palette and of the session's flags (test programs
// run many cases in one process; see platform/base/program_state.h).
void resetConstants() {
  // These values repeat the initialisers above; a change to one set must be made in the other, or
  // a test run after a reset would start from another state than a fresh process.
  CouleurNavConsultation = {196, 187, 168};
  CouleurNavModification = {235, 119, 99};
  CouleurNavAjout = {68, 107, 155};
  CouleurPanelRemiseOrdre = {196, 187, 168};
  CouleurFondPrincipal = {0, 0, 0};
  CouleurPanelIdent = {44, 164, 199};
  CouleurGrille = {44, 164, 199};
  ModePressing = false;
  SuppressionEnCours = false;
  EnSaisie = false;
  DerniereErreurReconcile.clear();
  MsgChequeScanning = 0;
  MsgPrintTicketPassage = 0;
}
// The registration is a side effect of initialising this constant before main; its value is never
// read, hence maybe_unused.
[[maybe_unused]] const bool constantsResetRegistered = RegisterProgramStateReset(&resetConstants);
}  // namespace

namespace {
// A local static is built on first use, so a call made while other globals are still being
// initialised finds it ready. Returning a reference lets the setter and ReglagePoste work on the
// same object.
LecteurReglagePoste& lecteurReglage() {
  static LecteurReglagePoste reader;
  return reader;
}
}  // namespace

// Replaces the previous reader; an empty one puts ReglagePoste back to returning empty strings.
// The registered resets leave the reader in place.
void SetLecteurReglagePoste(LecteurReglagePoste reader) { lecteurReglage() = std::move(reader); }

QString ReglagePoste(const QString& section, const QString& key) {
  const auto& reader = lecteurReglage();
  return reader ? reader(section, key) : QString();
}

// Only the exact text "1" turns debug on. The setting is read again at each call, so a change in
// what the reader returns takes effect at once.
bool IsDebugMode() { return ReglagePoste(QStringLiteral("General"), QStringLiteral("debug")) == QLatin1String("1"); }

// --- TSaisieException -------------------------------------------------------------
TSaisieException::TSaisieException(const QString& message) : Error(message) {}

TSaisieException::TSaisieException(QObject* controle, const QString& message) : Error(message), controle_(controle) {
  // The name is noted along with the pointer, so a handler can find the field by name whichever of
  // the two constructors was used. A null control leaves the name empty.
  if (controle) nomControle_ = controle->objectName();
}

TSaisieException::TSaisieException(const QString& nomControle, const QString& message)
    : Error(message), nomControle_(nomControle) {}

// --- Services -------------------------------------------------------------------------
QString ServiceToStr(TServices service) { return QString::number(int(service)); }

QString GetServiceDesignation(TServices service) {
  const int i = int(service);
  // A value outside the table gives an empty string, the same answer as for no service, so callers
  // cannot tell the two apart.
  return i >= 0 && i < int(DesignationsServices.size()) ? DesignationsServices[size_t(i)] : QString();
}

// Compares folded forms, so case and accents do not matter. The special names are tried first,
// then the table in order, the first match winning: "Boissons" is found at index 8 and gives
// TServices(8). A name that matches nothing throws, so there is no default service.
TServices GetServiceFromDesignation(const QString& designation) {
  const QString folded = MajusculeSansAccent(designation);
  if (ComparerLettres(folded, QStringLiteral("PHOTOCOPIE"))) return C_Photocopie;
  if (ComparerLettres(folded, MajusculeSansAccent(QStringLiteral("Service unique")))) return C_Restauration;
  // Both labels that LibelleCafeteria can show lead to the same service, whatever ModePressing is
  // now, so a name saved in one mode is still understood in the other.
  if (folded == QLatin1String("PRESSING") || folded == QLatin1String("CAFETERIA")) return C_Cafeteria;
  for (size_t i = 0; i < DesignationsServices.size(); ++i) {
    const QString entry = MajusculeSansAccent(DesignationsServices[i]);
    // The letter comparison never matches an empty name; the empty
    // designation is still the "no service" entry.
    if (folded == entry || ComparerLettres(folded, entry)) return TServices(i);
  }
  throw Error(QStringLiteral("Désignation de service inconnue :") + designation);
}

QString LibelleCafeteria() { return ModePressing ? QStringLiteral("Pressing") : QStringLiteral("Cafétéria"); }

// The leading space is part of the text: it is meant to follow a word directly.
QString LibelleALaCafeteria() {
  return ModePressing ? QStringLiteral(" au pressing") : QStringLiteral(" à la cafétéria");
}

// --- Amounts ------------------------------------------------------------------------------
QString FormatMontant(Money amount) { return MontantToStr(amount); }

namespace {
// Both rules are off until SetReglesArrondi is called, and a program-state reset turns them off
// again.
bool g_arrondiVrai = false;
bool g_arrondiVraiRemisePrincipe = false;
void resetReglesArrondi() { g_arrondiVrai = g_arrondiVraiRemisePrincipe = false; }
[[maybe_unused]] const bool reglesArrondiResetRegistered = RegisterProgramStateReset(&resetReglesArrondi);
}  // namespace

// Affects later roundings only; amounts already rounded are not revisited. ArrondiMontant consults
// the first rule alone, while the second is only handed out by its getter.
void SetReglesArrondi(bool arrondiVrai, bool arrondiVraiRemisePrincipe) {
  g_arrondiVrai = arrondiVrai;
  g_arrondiVraiRemisePrincipe = arrondiVraiRemisePrincipe;
}

bool RegleArrondiVrai() { return g_arrondiVrai; }

bool RegleArrondiVraiRemisePrincipe() { return g_arrondiVraiRemisePrincipe; }

// Goes through the exact type so that both overloads obey the same rule.
Money ArrondiMontant(Money amount) { return ArrondiMontant(MontantExact(amount)); }

// With the rule on, ArrondiMonetaire does the rounding; with it off, the start-up state,
// ArrondiInferieur does.
Money ArrondiMontant(const MontantExact& amount) {
  return g_arrondiVrai ? ArrondiMonetaire(amount) : ArrondiInferieur(amount);
}

Money ToCurrency(double amount) { return Money::fromDouble(amount); }

// Changes the typed character in place, so a point from the numeric keypad is entered as the
// French decimal comma.
void PointEnVirgule(QChar& key) {
  if (key == QLatin1Char('.')) key = QLatin1Char(',');
}

QString BoolTo01(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// --- Dates ----------------------------------------------------------------------------------
DateTime GetDateDuJour() { return DateTime::today(); }
DateTime DatePart(DateTime value) { return value.datePart(); }
DateTime TimePart(DateTime value) { return value.timePart(); }

QString TJoursConvert::JourToString(int jour) {
  return jour >= 1 && jour <= 7 ? NomsJours[size_t(jour)] : QString();
}

// Folding only ASCII letters is enough because no day name has an accent: "Mardi" becomes "MARDI"
// and gives 2. Spaces are not trimmed, and text that is not a day gives 0, which JourToString
// turns back into an empty string.
int TJoursConvert::StringToJour(const QString& text) {
  QString upper = text;
  for (QChar& c : upper) c = UpCaseAscii(c);
  for (int jour = 1; jour <= 7; ++jour)
    if (upper == NomsJours[size_t(jour)].toUpper()) return jour;
  return 0;
}

// Walking the days rather than the set gives week order whatever the set's own order: {5, 1} gives
// "lundi, vendredi". Numbers outside 1 to 7 are ignored, and an empty set gives an empty string.
QString TJoursConvert::JoursToString(const QSet<int>& jours) {
  QStringList names;
  for (int jour = 1; jour <= 7; ++jour)
    if (jours.contains(jour)) names << NomsJours[size_t(jour)];
  return names.join(QStringLiteral(", "));
}
