#pragma once
// Whether a badge number, a temporary badge number or a card may be given to
// an individual: the one place every path that writes one asks before
// writing (the individual's file, the temporary badge dialog, the typed and
// automatic attributions, the renumberings, the bulk creation, the card
// import). The rules are the file's:
// - a barcode badge (MODELEBADGE 0 or null) is held by one individual only;
//   a badge of another model may repeat a number of its model once the user
//   says so;
// - a temporary badge (greater than 0) is held by one individual only;
// - unless PARAM_APPLI.BADGE_TEMPO_AND_BADGE1 is 1, a temporary badge never
//   equals another individual's badge, nor a badge another's temporary one;
// - a card (BADGE_NUM of the card table) stands for one badge number; a
//   badge number may have several cards (a Korrigo card and a school card).
// The database applies the same rules to INDIVIDU (its triggers refuse a new
// duplicate); what it already held is listed in the log after an upgrade
// (DoublonsBadges).
//
//   TUniciteBadges u(requete);
//   if (const auto refus = u.RefusBadgeTempo(individu, 30001)) AfficheMessage(refus->Detail());
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

class Attachment;
class TZylClientDataSet;

struct BadgeRefuse {
  QString Message;    // the file's own words ("Badge temporaire déjà existant")
  QString Titulaire;  // who holds the number: "NOM Prénom"
  // The message and who holds the number.
  QString Detail() const;
};

class TUniciteBadges {
public:
  // Reads through `requete` (closed between reads). `badgeTempoEtBadge1`:
  // the setting as the caller read it (the file, on loading), else read here.
  explicit TUniciteBadges(TZylClientDataSet& requete, std::optional<bool> badgeTempoEtBadge1 = std::nullopt);

  // PARAM_APPLI.BADGE_TEMPO_AND_BADGE1 = 1 (a missing column: no), read once.
  bool BadgeTempoEtBadge1();

  // Why `numero` cannot become the badge of model `modele` (0: barcode) of
  // `individu` (0: one not saved yet); nothing when it can. A number of
  // another model held in that model is no refusal: see RepeteDansSonModele.
  std::optional<BadgeRefuse> RefusBadge(int individu, qint64 numero, int modele = 0);
  // Another individual holds `numero` as a badge of the same model (not a
  // barcode one): the file asks before repeating it.
  bool RepeteDansSonModele(int individu, qint64 numero, int modele);
  // Why `numero` cannot become the temporary badge of `individu`.
  std::optional<BadgeRefuse> RefusBadgeTempo(int individu, qint64 numero);
  // The other badge number `carte` stands for in the card table `table`
  // (BADGE or BADGE2), 0 when none.
  int AutreBadgeDeCarte(const QString& carte, int badge, const QString& table = QStringLiteral("BADGE"));

  // The numbers a run giving barcode badges must leave alone: every barcode
  // badge and, unless BadgeTempoEtBadge1, every temporary badge.
  QSet<int> NumerosPrisPourBadge();
  // The temporary badges a badge must not equal: all of them, none when
  // BadgeTempoEtBadge1.
  QSet<int> TemporairesInterditsAuBadge();
  // The same for temporary badges: every temporary badge and, unless
  // BadgeTempoEtBadge1, every badge.
  QSet<int> NumerosPrisPourBadgeTempo();

private:
  std::optional<BadgeRefuse> titulaire(const QString& condition, int individu, qint64 numero,
                                       const QString& message, int modele = -1);
  QSet<int> numeros(const QString& sql);

  TZylClientDataSet& requete_;
  std::optional<bool> ensemble_;
};

// The duplicates a database holds, one line each for the log: a barcode
// badge, a temporary badge held by several individuals, a temporary badge
// equal to another's badge (unless BADGE_TEMPO_AND_BADGE1 is 1), a card
// standing for several badge numbers. Empty when there are none.
QStringList DoublonsBadges(Attachment& att);
