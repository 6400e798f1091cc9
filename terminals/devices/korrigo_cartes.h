#pragma once
// The enrolment of transport (Korrigo) and school smart cards: the card's
// number read from a keyboard or serial reader (TLectureKorrigo), the cards
// found for it or for an individual, and the enrolment itself: a BADGE row
// carrying the card for the individual's badge number, the individual's
// other school card made inactive, a KORRIGO_ENROL row (TKorrigoCartes).
//
//   TKorrigoCartes k;                     // program's connection
//   if (!k.Rechercher(carte)) ...;        // k.Cartes(): the rows found
//   k.Enregistrer(carte, korrigo, individu);
#include <QtCore/QString>
#include <memory>
#include <optional>

class QObject;
class TZylClientDataSet;

// The keyboard reader types the card; K (or the keypad's plus) announces a
// Korrigo card. The serial reader sends letters and digits.
class TLectureKorrigo {
public:
  // A key of the card field: `touche` a Qt key code, `pave` when it comes
  // from the numeric keypad. K or the keypad's plus starts a Korrigo card
  // (texts cleared); a hexadecimal digit is appended. Once the text holds
  // 10 characters (Korrigo) or 8 (school card, read then as hexadecimal and
  // written in decimal when it is hexadecimal), its leading zeros removed,
  // it is the card to look up (kept as the text).
  std::optional<QString> Touche(int touche, bool pave);
  // A chunk of the serial reader: its letters and digits appended, the
  // whole text looked up after each chunk, unconverted.
  QString Recevoir(const QString& morceau);
  void Effacer();

  bool Korrigo = false;
  QString Texte;
  // The key started a new card: the form clears its fields.
  bool Recommence = false;
};

// "KORRIGO" or "LYCEE".
QString GenreCarte(bool korrigo);

struct IndividuCarte {
  int Id = 0;
  QString Nom;
  QString Prenom;
  int Badge = 0;
};

class TKorrigoCartes {
public:
  explicit TKorrigoCartes(QObject* connection = nullptr);
  ~TKorrigoCartes();

  // BADGE has INACTIF (asked once, on creation).
  bool AvecInactif() const { return inactif_; }
  // The rows of the card, or of the individual's cards: BADGE, INDIVIDU,
  // NOM, PRENOM, BADGE_NUM, KORRIGO (and INACTIF). True when any.
  bool Rechercher(const QString& carte);
  bool RechercherIndividu(int individu);
  TZylClientDataSet& Cartes() { return *cartes_; }
  // The current row of Cartes().
  IndividuCarte IndividuTrouve() const;
  bool KorrigoTrouve() const;
  bool InactifTrouve() const;

  // Enrols the card for the individual. Raises "Cette carte est déjà
  // affecté à un autre individu : " and the name when another individual
  // holds it (nothing written). In one transaction: the card's row edited
  // or inserted, the individual's other school card made inactive and
  // remembered, the KORRIGO_ENROL row. The message to show, "La carte …
  // a été enregistrée pour …".
  QString Enregistrer(const QString& carte, bool korrigo, const IndividuCarte& individu);
  // Makes the card active (false) or inactive (true).
  void Activer(const QString& carte, bool inactif);
  // The card's rows and its enrolments, in one transaction.
  void Supprimer(const QString& carte);
  // "Liste des individus avec un badge Korrigo".
  TZylClientDataSet& ListeKorrigo();

private:
  bool ouvrir(const QString& condition, const QString& nom, const QVariant& valeur);
  std::unique_ptr<TZylClientDataSet> cartes_;
  std::unique_ptr<TZylClientDataSet> requete_;
  std::unique_ptr<TZylClientDataSet> liste_;
  bool inactif_ = false;
};
