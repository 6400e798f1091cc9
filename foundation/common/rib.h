#pragma once
// The French bank account identifier: bank code, branch code, account number
// and key, with its modulo-97 key check.
#include <QtCore/QString>

class TRIB {
public:
  TRIB() = default;
  virtual ~TRIB() = default;
  TRIB(const TRIB&) = default;
  TRIB& operator=(const TRIB&) = default;

  // Parses a RIB written run together, with blanks or with dots between its
  // parts, optionally preceded by an IBAN prefix (FRkk). Raises "RIB invalide"
  // unless it splits into 5, 5, 11 and 2 characters with a right key; the
  // object is left as it was then.
  virtual void SetRIB(const QString& text);
  // bank.branch.account.key, or the 23 characters run together.
  QString GetRIB(bool withDots) const;
  bool CleRIBValide() const;
  static bool CleRIBValide(const QString& banque, const QString& guichet, const QString& compte,
                           const QString& cle);
  void CopieDe(const TRIB& other) { *this = other; }

  const QString& PrefixeIBAN() const { return prefixeIBAN_; }
  const QString& Banque() const { return banque_; }
  const QString& Guichet() const { return guichet_; }
  const QString& Compte() const { return compte_; }
  const QString& Cle() const { return cle_; }

  // A parsed RIB; raises "RIB invalide".
  static TRIB CreateFromRIB(const QString& text);
  static bool IsRIBValide(const QString& text);
  // Raises "RIB invalide". Without the key: bank, branch and account, dotted
  // or run together; with it: GetRIB.
  static QString FormatRIB(const QString& text, bool withDots, bool withoutKey = false);
  // The best RIB found in a text typed by the optical pen program, which may
  // read the bars printed between the groups as 1, I or J. Never raises; the
  // caller checks the result.
  static QString ExtraireRIB(const QString& text);

  // Splits a RIB whose parts are run together or separated by blanks or dots.
  // Without padding it succeeds only with exactly 5, 5, 11 and 2 characters;
  // with padding each part is left-padded with '0' and only a key of more
  // than 2 characters fails.
  static bool DecoupeRIB(const QString& text, QString& banque, QString& guichet, QString& compte,
                         QString& cle, bool pad);

  static QString MessageInvalide() { return QStringLiteral("RIB invalide"); }

private:
  QString prefixeIBAN_;
  QString banque_;
  QString compte_;
  QString guichet_;
  QString cle_;
};
