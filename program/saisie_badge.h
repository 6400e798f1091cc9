#pragma once
// The keyboard-wedge badge reader: it types the 12 digits of a badge into
// whatever control has the focus. The main window feeds every character
// typed in its own controls to this buffer; the 12th digit in a row is a
// badge to look up. The buffer alone decides; the window only moves the
// focus, shows the message and opens the file it is told to.
#include <QtCore/QString>
#include <functional>

class TSaisieBadgeClavier {
public:
  // Digits in a row before the focus leaves the control being typed in
  // (more than this many: the rest of the number goes to the sink).
  static constexpr int ChiffresAvantPuits = 7;
  static constexpr int ChiffresBadge = 12;

  struct Effet {
    bool focusVersPuits = false;  // move the focus to the sink button
    bool badgeComplet = false;    // `chiffres` holds a badge to look up
    QString chiffres;
  };

  // One character typed; `puitsAFocus` tells whether the sink already has it.
  Effet Caractere(QChar c, bool puitsAFocus);
  const QString& Tampon() const { return tampon_; }
  void Vider() { tampon_.clear(); }

  // The outcome of looking up a complete badge.
  struct Recherche {
    enum class Issue { Trouve, Inconnu, Refuse };
    Issue issue = Issue::Inconnu;
    int individu = 0;
    QString message;  // what the user is shown when not found
  };
  // Reads the badge number from the digits (the badge parser) and finds its
  // individual (0: none). A refused badge gives its message; an unknown
  // one "badge inconnue " and the digits.
  static Recherche Chercher(const QString& chiffres, const std::function<qint32(const QString&)>& lireNumero,
                            const std::function<int(qint32)>& individuDuBadge);

private:
  QString tampon_;
};
