#pragma once
// The temporary access badge of an individual ("badge accés"): a number
// from 30000 upward in INDIVIDU.BADGE_TEMPO, bound to a physical card in the
// card table BADGE. The rules of the dialog "Enregistrer un \"badge accés\"".
//
//   TBadgeTempoAcces b;          // program's connection
//   if (b.Charger(id)) ...;      // b.Numero, b.Carte, b.LibelleIndividu
//   b.Enregistrer(carte, numero);
#include <QtCore/QString>
#include <memory>
#include <optional>

class QObject;
class TZylClientDataSet;

// True when PARAM_APPLI has BADGE_TEMPO_ACTIF and BADGE_TEMPO_VABRUNE both
// at 1; any error (a missing column) is false.
bool BadgeTempoActif(TZylClientDataSet& requete);

class TBadgeTempoAcces {
public:
  explicit TBadgeTempoAcces(QObject* connection = nullptr);
  ~TBadgeTempoAcces();

  // Reads the individual's temporary badge and card; when he has no
  // number, proposes the next free one. False when there is no such row.
  bool Charger(int individu);
  // The largest temporary number of 30000–32000 plus one (30000 when none),
  // or the first after it that no individual holds (TUniciteBadges).
  int ProchainNumero();
  // The key typed in the card text: the hexadecimal digits (a-f upper
  // cased), backspace and delete; nothing for any other key.
  static std::optional<QChar> ToucheCarte(QChar touche);
  // Checks both numbers ("les numéros de badges doivent être renseignés",
  // nothing written), refuses a number another individual holds (the
  // file's rules, TUniciteBadges: the message names him, nothing written),
  // asks before taking a card bound to another badge (no: nothing written),
  // then frees the card and the number of any former binding, binds them, and gives the number to the individual when it
  // changed, in one transaction; "Le badge a été enregistré". Raises the
  // database's error with nothing written.
  bool Enregistrer(const QString& carte, int numero);

  int Individu = 0;
  // The number as loaded or last saved (0: none).
  int NumeroCharge = 0;
  // Shown in the dialog after Charger.
  int Numero = 0;
  QString Carte;
  QString LibelleIndividu;

private:
  std::unique_ptr<TZylClientDataSet> ds_;
};
