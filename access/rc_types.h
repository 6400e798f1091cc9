#pragma once
// The small value types of the access subsystem: the names of the meal kinds,
// a time range of two "hh:nn" texts (the cafeteria till's opening hours) and
// the seven-day mask with its text form ("1010100": Monday, Wednesday,
// Friday), which the tariffs' blocking days and the regime form store.
#include <QtCore/QString>
#include <array>

// "Matin", "Midi", "Aprés midi", "Soir" for the meal kinds 1 to 4 (the REPAS
// of a passage or a reservation), "Autre repas" for any other value.
QString GetLibelleRepas(int repas);

class tHeuresRangeCustom {
public:
  virtual ~tHeuresRangeCustom() = default;
  virtual QString GetDebut() const { return debut_; }
  // A text longer than "hh:nn" keeps its first five characters.
  virtual void SetDebut(const QString& heure) { debut_ = heure.left(5); }
  virtual QString GetFin() const { return fin_; }
  virtual void SetFin(const QString& heure) { fin_ = heure.left(5); }
  virtual void Clear() {
    debut_.clear();
    fin_.clear();
  }

private:
  QString debut_;
  QString fin_;
};

class tHeuresRange : public tHeuresRangeCustom {};

// Index 0 is Monday ... 6 Sunday (the ISO week day less one).
using TJoursSemaine = std::array<bool, 7>;

// Seven characters, "1" for a day set, "0" otherwise, Monday first.
QString JoursSemaineToStr(const TJoursSemaine& jours);
// "1" sets a day, any other character clears it; a text that is not exactly
// seven characters long sets no day at all.
TJoursSemaine StrToJoursSemaine(const QString& texte);
