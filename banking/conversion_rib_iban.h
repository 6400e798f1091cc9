#pragma once
// The bulk conversions of the bank details between their RIB and IBAN forms
// (guardians, establishments, receipts), the guardians' BIC from the BIC
// table and the table fed from the guardians, and the default country code.
//
//   TConversionRIBIBAN conv;
//   int n = conv.RIBVersIBANResponsables(QStringLiteral("FR"), true, true);
//
// Each run writes only the rows it did convert, all in one transaction: a
// row the database refuses rolls the whole run back and its error reaches
// the caller, nothing half done. A row whose identifier cannot be
// converted is left as it is, uncounted, and comes back at the next run.
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <memory>

class TBIC_DataModule;
class TZylClientDataSet;

class TConversionRIBIBAN {
public:
  // `bic`: the BIC table module the runs look up (nullptr: the program's).
  explicit TConversionRIBIBAN(TBIC_DataModule* bic = nullptr);
  ~TConversionRIBIBAN();

  // At least 24 characters starting with a capital letter: stored as an IBAN.
  static bool EstIBAN(const QString& stored);
  // Starts with a capital letter: a stored IBAN to turn back into a RIB.
  static bool EstIBANARetourner(const QString& stored);

  // ----------------------------------------------------------- RIB to IBAN
  // RIB_OLD keeps the RIB replaced; `seulementNonRenseignes` leaves the
  // guardians that already have one; `avecBIC` also sets the BIC the table
  // gives for the new IBAN (an unknown branch keeps the BIC it had).
  int RIBVersIBANResponsables(const QString& codePays, bool seulementNonRenseignes, bool avecBIC);
  // CLE_RIB and CLE_RIB2.
  int RIBVersIBANEtablissements(const QString& codePays);
  // The receipts cashed from `depuis`, after the user's confirmation;
  // raises "Traitement annulé" on no.
  int RIBVersIBANMouvements(DateTime depuis, const QString& codePays);
  static QString QuestionMouvements(DateTime depuis);

  // ----------------------------------------------------------- IBAN to RIB
  // IBAN_OLD keeps the IBAN replaced; only a valid IBAN whose domestic part
  // is a valid RIB is turned back.
  int IBANVersRIBResponsables(bool seulementNonRenseignes);

  // ----------------------------------------------------------- BIC
  // The BIC the table gives to each guardian without one.
  int BICResponsablesDepuisTable();
  // Each guardian's valid BIC with his French IBAN into the table; mode as
  // TBIC_DataModule::AjouterBICIBAN (0 keep, 1 replace, 3 add beside).
  int TableBICDepuisResponsables(int mode);

  // The guardians' identifiers stripped of everything but letters and digits.
  int SupprimerPointsResponsables();

  // ----------------------------------------------------------- country code
  // "FR" silently; another code only when the user confirms it.
  static bool ConfirmerCodePays(const QString& code);
  static QString QuestionCodePays(const QString& code);
  // PARAM_APPLI.IBAN_CODEPAYS and the program's default.
  static void EnregistrerCodePays(const QString& code);
  // Two capital letters of a country: a code the program can take as its
  // default (anything else is neither offered nor kept).
  static bool CodePaysValide(const QString& code);
  static QString QuestionEnregistrerCodePays(const QString& code);

  static QString MessageTermine(int n, const QString& quoi) {
    return QStringLiteral("Traitement terminé : ") + QString::number(n) + QLatin1Char(' ') + quoi;
  }

private:
  TBIC_DataModule& bic();

  TBIC_DataModule* bic_;
  std::unique_ptr<TZylClientDataSet> cds_;
};
