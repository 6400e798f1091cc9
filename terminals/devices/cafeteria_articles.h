#pragma once
// The articles of a cafeteria prestation (service 5 or 9) as its price list
// edits them: the keyboard list (system keys first, then one entry per
// article, so article r is entry r + SystemCount()), the ids deleted since
// the loading, and their writing into TARIFS_CAFETERIA.
//
//   TCafeteriaArticles articles;
//   articles.Load(prestation);
//   tTarifs& t = articles.NewArticle();   // a new id and the first free key
//   t.Label = "Café";  t.FamilyId = 8;  t.Price = "1,20";
//   articles.Save(prestation);            // joins a transaction already running
#include "terminals/devices/rciopres.h"
#include <QtCore/QList>
#include <QtCore/QStringList>

class TZylClientDataSet;

class TCafeteriaArticles {
public:
  // The grid's columns.
  enum Colonne { ColFamille, ColDesignation, ColPrix, ColTouche, ColTVA, ColOldTouche, ColId, ColCount };

  TCafeteriaArticles();
  ~TCafeteriaArticles();

  tPrsIO& Liste() { return liste_; }
  const tPrsIO& Liste() const { return liste_; }
  int SystemCount() const { return systemCount_; }
  int ArticleCount() const { return articleCount_; }
  // Article r (1..ArticleCount()).
  tTarifs& Article(int row) { return liste_.GetTarif(row + systemCount_); }
  const QList<int>& DeletedIds() const { return deleted_; }
  // Whether the prestation's rows carry a VAT rate (TAUX), as the last
  // loading found.
  bool HasTaux() const { return hasTaux_; }

  // The prestation's articles (class above 0), by label; 0 loads nothing.
  void Load(int prestation);
  // The seven cells of article r.
  QStringList RowTexts(int row) const;
  // "2,5" → "2,50": the price as the grid shows it, without the currency;
  // a text that is not an amount stays as typed.
  static QString FormatPrice(const QString& text);
  // The smallest key from 14 to 255 that no entry uses; "" when none.
  QString FirstFreeKey() const;
  // A new article with a new TARIFS_CAFETERIA id and the first free key.
  tTarifs& NewArticle();
  // Takes article r out; its id is deleted at the next saving.
  void RemoveArticle(int row);
  // Raises an Error naming the first article that cannot be saved: typed
  // without family, without key, with an unreadable or negative price, or
  // a VAT rate unreadable or outside 0 to 100.
  void Verifier() const;
  // Deletes the rows removed, then writes every article, in one transaction
  // (or the one already running on the connection); Verifier's refusal
  // stops it before anything is written.
  void Save(int prestation);

private:

  tPrsIO liste_;
  int systemCount_ = 0;
  int articleCount_ = 0;
  QList<int> deleted_;
  bool hasTaux_ = true;
};
