#pragma once
// Badge numbers. Every badge text that reaches the program (typed, typed by a
// keyboard-wedge reader, a serial reader's line, a catch-up file, a ticket
// barcode) becomes a badge number through tBadge: the reader format comes
// from the text's prefix, the installation's layout and validation tables
// (tValidBadge) decide the site, number and check digit, and the badge is
// classed as an individual's, a disposable or a technical badge.
//
//   tValidBadge::InitGlobal(GetGlobalConnectionObject(), false);
//   int numero = tBadge::LireNumero(texte);   // raises EAccesException on refusal
//
// Everything works without the global tValidBadge: then no site, check-digit,
// range, card-table or banned-range rule applies.
#include "access/acces_exception.h"
#include "terminals/type_badge.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <array>
#include <memory>

class TZylClientDataSet;

// "Badge invalide" (code 6). Raised with a text of its own, or with an empty
// message when the text names nothing the user could act on.
class EInvalidValue : public EBadgeException {
public:
  EInvalidValue();
  explicit EInvalidValue(const QString& message);
};

// "Badge inactif" (code 40): a technical badge switched off in BADGES_TECH.
class EBadgeInactif : public EBadgeException {
public:
  EBadgeInactif();
};

// The prefix that tells each reader format (FormatLecteur indexes it).
constexpr int NombrePrefixesLecteurs = 17;
extern const std::array<const char*, NombrePrefixesLecteurs> PrefixesLecteurs;

class tBadge : public QObject {
public:
  explicit tBadge(QObject* owner = nullptr);

  // Stores the text and parses it; the fields hold the result. Raises an
  // EAccesException (EInvalidValue, EBadgeInactif...) for a refused badge;
  // the fields then keep what the parse had set when it stopped.
  virtual void SetTexte(const QString& texte);

  QString Texte;   // rewritten by the parse (prefix dropped, normal form)
  qint32 Site = 0;
  qint32 Numero = 0;
  TTypebadge TypeBadge = BadgeClient;
  quint8 Fonction = 0;
  quint8 FormatLecteur = 0;

  // The check digit of Texte by each rule (its last character excluded);
  // EInvalidValue when Texte is empty, a plain error on a non-digit.
  int ChkModuloIBM() const;
  int ChkModuloZyl() const;
  bool ModuloIBMValide() const;
  bool ModuloZylValide() const;

  // Looks the text (Texte when empty) up in the card table BADGE; true and
  // the fields set when found. Needs the global tValidBadge.
  bool ChercherCarte(const QString& texte = QString());
  // The function of technical badge `index` (BADGES_TECH, else the built-in
  // mapping); EBadgeInactif for a row switched off.
  static int FonctionTechnique(int index);
  // True when the number lies in a banned range and its card is not created.
  static bool EstInterdit(qint32 numero);

  // Parses with a temporary badge and returns its number.
  static qint32 LireNumero(const QString& texte);
  // The same after tValidBadge::InitGlobal(connection, false).
  static qint32 LireNumeroConnexion(const QString& texte, QObject* connection);

  // A pocket terminal's reading: rewritten in place; returns 6 (CRIC) or 4 (PROX).
  static int ConvertirLecturePoche(QString& texte);
  // The hexadecimal digits of the text (the first ten) as a signed 32-bit number, in decimal.
  static QString HexVersDecimal(const QString& texte);
  static QString AjouterPrefixe(const QString& texte, int code);
  // The number on 11 digits followed by "0".
  static QString NumeroVersTexte(qint32 numero);
  // The number on 11 digits followed by the check digit the badge parameters'
  // MODULO asks for (IBM for 3 and 4, Zyl for 2, "0" otherwise): the form a
  // number read from a file must take to pass the check.
  static QString NumeroVersTexteControle(qint32 numero, int modulo);
  // The barcode of a forgotten-badge ticket: "77", ticket and badge on five digits each, scrambled.
  static QString TexteCodeBarreTicket(int ticket, int badge);
  static QString DebrouillerTexte(const QString& texte);

  // The keyless reversible digit scramble of ticket barcodes: digits in,
  // as many digits out. A text that is not all digits comes back unchanged.
  static QString BrouillerChiffres(const QString& chiffres);
  static QString DebrouillerChiffres(const QString& chiffres);

private:
  void LireID();
  void LireHD();
  void LireDCN();
  void LireMP();
  void LireNUM();
  void LireBI();
  void LireProx();
  void Lire412();
  void LireStandard();
  void Lire12Chiffres();
  void LireCourt();
  void lecteurClient(quint8 format);
};

// The installation's badge validation tables, loaded once per run into one
// global instance that every parse consults.
class tValidBadge : public QObject {
public:
  // Without a connection nothing is loaded and no rule needing the tables applies.
  tValidBadge(QObject* owner, QObject* connection);
  ~tValidBadge() override;

  // Creates the global instance on the connection when there is none; with
  // renew and a connection, an existing one is replaced first.
  static void InitGlobal(QObject* connection, bool renew);
  static tValidBadge* Global();
  // Frees the global instance (tests; the program keeps it to the end).
  static void LibererGlobal();

  void Charger();
  bool SiteValide(const QString& texte) const;
  // The text when its site is allowed, else its unscrambled form when that
  // one's is; EAccesException code 6 otherwise.
  QString Normaliser(const QString& texte) const;
  bool SiteConnu(qint32 site) const;
  bool DansPlages(qint32 numero) const;

  bool ADesDonnees() const { return work_ != nullptr; }
  TZylClientDataSet* Travail() const { return work_.get(); }
  TZylClientDataSet* BadgesTech() const { return tech_.get(); }

  std::array<QString, 16> Sites;
  struct Plage {
    qint32 Debut = 0;
    qint32 Fin = 0;
  };
  std::array<Plage, 3> Plages;
  quint8 ModeleBadge = 5;
  bool BadgeInterditActif = false;
  quint8 Modulo = 0;

private:
  std::unique_ptr<TZylClientDataSet> work_;
  std::unique_ptr<TZylClientDataSet> tech_;
};
