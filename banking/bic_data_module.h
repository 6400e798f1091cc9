#pragma once
// The BIC of a bank branch: BIC_CODE_BANQUE maps (bank code, branch code)
// to BICs so that a guardian's BIC can be proposed from the RIB or IBAN,
// new pairs are learnt as users type an IBAN with its BIC, and the BIC of
// every guardian of a branch can be corrected at once.
//
//   QString bic = BIC_DataModule()->GetBIC(QStringLiteral("FR7620041000010123456789012"));
//   BIC_DataModule()->AjouterBICIBAN(bic, iban, 0);
//
// The lookups and AjouterBIC never raise: a bad identifier, a missing code
// or a database error gives "" or false.
#include <QtCore/QObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <utility>

class TZylClientDataSet;

class TBIC_DataModule : public QObject {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr uses the
  // program's connection. Opens the two tables; an opening error is shown
  // only when a debugger is attached, and otherwise leaves them closed.
  explicit TBIC_DataModule(QObject* owner = nullptr, QObject* connection = nullptr);
  ~TBIC_DataModule() override;

  // "Vous devez renseigner le \"BIC\", \"Code banque\" et \"code guichet (ou 0)\" "
  static QString MessageChampsObligatoires();
  // Mode 2's question when the pair already has a row.
  static QString QuestionRemplacer();

  // ------------------------------------------------------------ lookups
  // The BIC proposed for an IBAN-shaped text, else a RIB-shaped one; "" when none.
  QString GetBIC(const QString& text);
  QString GetBICFromIBAN(const QString& iban);
  QString GetBICFromRIB(const QString& rib);
  // Bank 0 or table closed: "". One row: its BIC. Several: the first, in the
  // table's order, whose BIC has no "XXX" (the head office's placeholder
  // branch), "" when all have one.
  QString ChercherBIC(int banque, int guichet);

  // ------------------------------------------------------------ learning pairs
  // Mode 0 learns only BICs the table does not know and never touches an
  // existing pair; 1 overwrites the pair's row; 2 asks before overwriting;
  // 3 adds a row beside it. True when a row was added or changed.
  bool AjouterBIC(const QString& bic, int banque, const QString& designation, int mode, int guichet);
  // AjouterBIC with the codes of a non-empty French IBAN; false for any other.
  bool AjouterBICIBAN(const QString& bic, const QString& iban, int mode);
  // Every (BIC, IBAN) pair of a run taken as AjouterBICIBAN would take it,
  // one after the other, then written together: one apply, one transaction,
  // every value bound. A pair the rules refuse is skipped; a row the
  // database refuses writes none of them, leaves the table as it was and
  // raises MessageTableInchangee with the database's text. Returns the
  // number of pairs that added or changed a row.
  int AjouterBICIBANs(const QList<std::pair<QString, QString>>& paires, int mode);
  // "La table des BIC n'a pas été modifiée : " followed by the reason.
  static QString MessageTableInchangee(const QString& raison);

  // ------------------------------------------------------------ guardians of a branch
  // The guardians whose IBAN carries the bank and branch codes (a plain RIB
  // is not reached). Raise on a database error.
  void MajBICResponsables(const QString& banque, const QString& guichet, bool seulementVides, const QString& bic);
  void RemplacerBICResponsables(const QString& banque, const QString& guichet, const QString& nouveauBIC,
                                const QString& ancienBIC);
  void EffacerBICResponsables(const QString& banque, const QString& guichet, const QString& bic);
  // The bank and branch codes as characters 5 to 14 of an IBAN hold them.
  static QString CleGuichet(const QString& banque, const QString& guichet);

  TZylClientDataSet& CDS_BIC_CODE_BANQUE() const { return *bicCodeBanque_; }
  TZylClientDataSet& CDS_CODE_BANQUE() const { return *codeBanque_; }
  TZylClientDataSet& CDS() const { return *cds_; }

  static QString SelectBICCodeBanque();
  static QString SelectCodeBanque();

private:
  void ouvrir();
  // The row of a pair posted in the table's change log, not yet written;
  // false when the pair is refused or already there.
  bool posterBIC(const QString& bic, int banque, const QString& designation, int mode, int guichet);
  // Writes the change log; raises the database's text on a refusal.
  void appliquer();
  // Drops what the change log holds (a refused apply, an interrupted run).
  void annulerAttente() noexcept;
  // update RESPONSABLE set BIC = nouveau (null clears) for the branch's
  // guardians, `condition` (":ANCIEN" bound to `ancien`) added.
  void ecrireBICResponsables(const QString& condition, const QString& banque, const QString& guichet,
                             const QString& nouveau, const QString& ancien);

  std::unique_ptr<TZylClientDataSet> bicCodeBanque_;
  std::unique_ptr<TZylClientDataSet> codeBanque_;
  std::unique_ptr<TZylClientDataSet> cds_;
};

// The program's module (set by its constructor, cleared by its destructor);
// nullptr before one is made.
TBIC_DataModule* BIC_DataModule();
// The program's module, made on the program's connection when there is
// none yet (the editor and the imports may come before the start-up's).
TBIC_DataModule& BIC_DataModuleCree();
