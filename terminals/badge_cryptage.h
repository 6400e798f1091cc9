#pragma once
// Whether the card table BADGE stores its texts and numbers scrambled (its
// column NUM_CRP decides, once per run), and the pair that scrambles and
// unscrambles them. A new database has no NUM_CRP: it stays plain.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class DataSet;
class TZylClientDataSet;

class TDataModBadgeCryptage : public QObject {
public:
  explicit TDataModBadgeCryptage(QObject* owner = nullptr);
  ~TDataModBadgeCryptage() override;

  // True when BADGE is scrambled; asked of the database the first time (or
  // with force), then kept for the run. Creates the global module when missing.
  static bool CryptageActif(bool force);
  static TDataModBadgeCryptage* Global();
  // Frees the global module and forgets the state (tests).
  static void LibererGlobal();

  // BADGE with its scrambled columns read back in clear (BadgeCDSCalcFields).
  TZylClientDataSet& BadgeCDS() { return *badgeCds_; }
  TZylClientDataSet& CDS() { return *cds_; }
  TZylClientDataSet& CDS2() { return *cds2_; }
  // In a scrambled table: BADGE_NUM := Decoder(lu_crp), BADGE := Decoder(num_crp).
  void BadgeCDSCalcFields(DataSet& dataSet);

  enum class Etat { Inconnu, Brouille, EnClair };
  Etat etat() const { return etat_; }

private:
  std::unique_ptr<TZylClientDataSet> badgeCds_;
  std::unique_ptr<TZylClientDataSet> cds_;
  std::unique_ptr<TZylClientDataSet> cds2_;
  Etat etat_ = Etat::Inconnu;
};

// The scramble of LU_CRP and NUM_CRP. A text of at most 12 characters, taken
// in upper case, becomes a decimal text ending in a four-digit field (digits
// only: one digit each, so a 10-digit number fits NUM_CRP's 14; otherwise two
// digits a character, so 12 characters fit LU_CRP's 30). Keyless: every
// program that writes the columns uses the same pair.
class TCryptageTableBadge {
public:
  // "" for ""; Error "12 caractères maxi" beyond 12 characters.
  static QString Encoder(const QString& texte);
  // The upper-cased text back; Error for a text Encoder did not make.
  static QString Decoder(const QString& texte);
};
