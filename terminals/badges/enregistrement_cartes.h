#pragma once
// The card registration ("Enregistrement cartes"): the physical text of a
// proximity card (BADGE_NUM) bound to a badge number (BADGE) in the card
// table, BADGE or, while PARAM_APPLI.SAVEBADGE_IN_TABLEBADGE2 is 1, BADGE2
// (there with the individual holding the badge). Cards come from a serial
// reader (TLectureCarte), a keyboard reader (TransformerLectureUSB) or a CSV
// file of pairs.
//
//   TCartesBadges cartes;                        // program's connection
//   cartes.Charger();                            // cartes.Cartes(): the table
//   cartes.Lier(carte, saisie, confirmer);       // asks before re-binding
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class TZylClientDataSet;

// The serial reader's buffer: each chunk keeps its letters and digits and
// is appended; once the buffer holds `Longueur` characters it is the card's
// whole text, handed back once, and the buffer is emptied.
class TLectureCarte {
public:
  int Longueur = 8;
  std::optional<QString> Recevoir(const QString& morceau);
  const QString& Tampon() const { return tampon_; }
  void Vider() { tampon_.clear(); }
  // Characters 6 to 9 of a card's text ("Afficher badge réduit"); empty
  // under 6 characters.
  static QString BadgeCourt(const QString& carte);

private:
  QString tampon_;
};

// The text a keyboard (USB) reader typed, as the reader choice `item`
// transforms it (the text is first filled on the left with "0" to 10
// characters): 0 raises "Pas de lecteur USB"; 1 the last 8 characters with
// their byte pairs in reverse order, from hexadecimal to decimal; 2 the 10
// characters from hexadecimal to decimal; 3 the reversed pairs kept in
// hexadecimal; 4 the filled text. A text that is not hexadecimal raises.
QString TransformerLectureUSB(int item, const QString& texte);
// The value dialogs of F3 and F4: decimal to hexadecimal, hexadecimal to
// decimal; a text that is not a number raises.
QString DecimalVersHexa(const QString& texte);
QString HexaVersDecimal(const QString& texte);

struct ResultatImportCartes {
  int Ajoutes = 0;
  int Modifies = 0;
  // "Echec pour la ligne : " and the line, for each line refused.
  QStringList Echecs;
  // "n badges ont été ajoutés - m badges ont été modifiés"
  QString Message() const;
};

class TCartesBadges {
public:
  explicit TCartesBadges(QObject* connection = nullptr);
  ~TCartesBadges();

  // Reads the BADGE2 switch and opens the card table ("select * from
  // <table> order by BADGE").
  void Charger();
  void Recharger();
  bool ModeBadge2() const { return badge2_; }
  // PARAM_APPLI has SAVEBADGE_IN_TABLEBADGE2.
  bool ColonneBadge2() const { return colonneBadge2_; }
  QString Table() const;
  TZylClientDataSet& Cartes() { return *cartes_; }

  // The badge bound to the card text in the loaded table; 0 when none.
  int BadgeDeCarte(const QString& carte);
  // The card text bound to the badge in the loaded table; empty when none.
  QString CarteDuBadge(int badge);

  // The badge number typed: refuses an empty text ("Renseigner le numéro de
  // badge") and anything but a positive integer ("Le numéro de badge doit
  // être un nombre"), as input errors of EditNewbadge.
  static int LireNumeroBadge(const QString& texte);
  // Binds the card to the badge typed (an empty card is an input error of
  // EditCarteNum, "Lisez ou saisissez le numéro de la carte"). When another
  // badge holds the card,
  // `confirmer` is asked "Cette carte est déjà affecté au badge n. Confirmer
  // sa nouvelle affectation ? "; no ends without saving. In one
  // transaction: that badge's row deleted, this badge's row edited or
  // inserted (in BADGE2 with the individual holding the badge, or null).
  // True when saved; the table is reloaded.
  bool Lier(const QString& carte, const QString& badgeSaisi, const std::function<bool(const QString&)>& confirmer);
  // Deletes the row binding the card to the badge.
  void Supprimer(int badge, const QString& carte);
  // The CSV import: a line of fewer than two pieces is skipped; the card
  // and badge number are the first and second pieces, or the second and
  // first when `premiereColonnePhysique` is false. The lines that pass are
  // applied together; the others (a badge that is not a positive number,
  // no card, a card bound to another badge) are listed.
  ResultatImportCartes Importer(const QString& fichier, const QString& separateur, bool premiereColonnePhysique);
  ResultatImportCartes ImporterLignes(const QStringList& lignes, const QString& separateur,
                                      bool premiereColonnePhysique);

  // The BADGE2 switch of PARAM_APPLI (1 or 0).
  void EcrireModeBadge2(bool actif);
  // Copies every binding of BADGE2 with a card into BADGE under the badge
  // of its individual; the log's lines, "terminé" last.
  QStringList MettreEnServiceBadge2();

private:
  void ecrireLigne(int badge, const QString& carte);
  QString lignesRemplacees() const;
  QObject* connexion_ = nullptr;
  std::unique_ptr<TZylClientDataSet> cartes_;
  std::unique_ptr<TZylClientDataSet> requete_;
  bool badge2_ = false;
  bool colonneBadge2_ = false;
  bool colonneKorrigo_ = false;  // BADGE.KORRIGO
};
