#pragma once
// The three bank identifier edits: a RIB, an IBAN, and one that holds
// either (isIBAN). See TZylBankIdEdit for what they share.
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"
#include "foundation/ui/bank_id_edit.h"

class TZylRIBEdit : public TZylBankIdEdit {
  Q_OBJECT
public:
  explicit TZylRIBEdit(QWidget* parent = nullptr);

  // The RIB given (or else the edit's own) as a record's value, dotted; an
  // empty RIB empties the edit.
  void AfficherRIB(const TRIB* rib = nullptr);
  const TRIB& RIB() const { return rib_; }

private:
  TRIB rib_;
};

class TZylIBANEdit : public TZylBankIdEdit {
  Q_OBJECT
public:
  explicit TZylIBANEdit(QWidget* parent = nullptr);

  // The text parsed into the edit's own IBAN; raises "IBAN invalide".
  const TIBAN& GetIBAN();
  // Grouped or run together; empty for an empty or refused text.
  QString GetIBANFormate(bool grouped) const { return etat_.GetTexteFormate(grouped); }
  // A record's value (see Charger): grouped, or as stored and flagged.
  void SetIBANFormate(const QString& text) { Charger(text); }

private:
  TIBAN iban_;
};

class TZyl_IBAN_RIB_Edit : public TZylBankIdEdit {
  Q_OBJECT
  Q_PROPERTY(bool isIBAN READ isIBAN WRITE setIsIBAN)
public:
  explicit TZyl_IBAN_RIB_Edit(QWidget* parent = nullptr);

  bool isIBAN() const { return etat_.isIBAN(); }
  void setIsIBAN(bool on) { changerGenre(on); }

  // Empty, unchanged, or a valid RIB.
  bool IsRIBValide() const { return etat_.IsRIBValide(); }
  QString GetTexteFormate(bool grouped) const { return etat_.GetTexteFormate(grouped); }
  // The other form of the value: the dotted RIB of an IBAN, or the IBAN of
  // a RIB in the default country, run together. Raises "IBAN invalide" or
  // "RIB invalide".
  QString GetIBAN();
  // "l'IBAN" / "le RIB", or "IBAN" / "RIB".
  QString GetLibelleType(bool avecArticle) const { return etat_.GetLibelleType(avecArticle); }
  // Shows the grouped IBAN, in the default country, of the RIB given or of
  // the edit's own text; raises "RIB invalide".
  void ConvertirEnIBAN();
  void ConvertirEnIBAN(const QString& rib);

protected:
  // Leaving an IBAN edit that holds a valid RIB turns it into its IBAN.
  QString texteEnSortie() const override { return etat_.TexteEnSortie(); }
};
