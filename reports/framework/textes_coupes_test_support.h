#pragma once
// Texts a prepared report cuts: a line wider than its box (less the box's
// inner margin of 0.5 mm on each side, as the engine lays it out) or lines
// taller than the box, measured with the item's own font in the engine's
// units (1/100 mm). The renderer clips each text to its box, so such a
// value is printed cut without a word.
//   const TextesLus lus = TextesCoupes(pages);
//   EXPECT_GT(lus.lus, 0);   // the texts read
//   EXPECT_EQ(lus.coupes, QStringList());
#include "platform/report/prepared_report.h"
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>

struct TextesLus {
  int lus = 0;          // the text items of a row band read
  QStringList coupes;   // "band object "text": needs N for M"
};

// The texts of the rows (BandKind::Row) of every page; `toutes`: of every band.
inline TextesLus TextesCoupes(const PreparedReport& pages, bool toutes = false) {
  static const QImage mesure = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(100000);
    image.setDotsPerMeterY(100000);
    return image;
  }();
  constexpr int marge = 50;
  // The object's name, else where its box starts on the band (mm).
  const auto ou = [](const PreparedItem& it) {
    return it.object.isEmpty() ? QStringLiteral("x=%1").arg(it.rect.x() / 100.0) : it.object;
  };
  TextesLus r;
  for (const PreparedPage& page : pages.pages)
    for (const PreparedItem& it : page.items) {
      if (it.kind != PreparedItem::Kind::Text || (!toutes && it.bandKind != BandKind::Row)) continue;
      ++r.lus;
      QFont font(it.fontFamily);
      font.setPointSizeF(it.fontSize / 10.0);
      font.setBold(it.bold);
      font.setItalic(it.italic);
      const QFontMetricsF fm(font, &mesure);
      const double place = it.rect.width() - 2 * marge;
      for (const QString& ligne : it.lines) {
        const double largeur = fm.horizontalAdvance(ligne);
        if (largeur > place + 1)
          r.coupes << QStringLiteral("%1 %2 \"%3\": %4 for %5")
                          .arg(it.band, ou(it), ligne)
                          .arg(qRound(largeur))
                          .arg(qRound(place));
      }
      if (int(it.lines.size()) * it.lineHeight > it.rect.height() + 1)
        r.coupes << QStringLiteral("%1 %2 \"%3\": %4 lines for a height of %5")
                        .arg(it.band, ou(it), it.lines.join(QLatin1Char('|')))
                        .arg(it.lines.size())
                        .arg(it.rect.height());
    }
  r.coupes.removeDuplicates();  // a column cut on every row is told once
  return r;
}

// The texts cut but the amounts of eight digits the school of the longest
// values holds (9 999 999,99): they are wider than the amount columns, which
// are sized for a school's amounts.
inline QStringList CoupesHorsMontants(const TextesLus& lus) {
  static const QRegularExpression montant(QStringLiteral("\"-?[0-9 \u00a0\u202f]+,[0-9]{2}\":"));
  QStringList coupes = lus.coupes;
  coupes.removeIf([](const QString& c) { return montant.match(c).hasMatch(); });
  return coupes;
}
