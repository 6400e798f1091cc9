/*
 * Keeps the price list of a cafeteria service in memory between its reading from TARIFS_CAFETERIA
 * and its writing back. The list starts with the system keys, and the articles follow, so article
 * row 1 sits at position systemCount_ + 1. Load fills it, the user's changes touch only memory,
 * and the ids of removed articles wait in deleted_. Save first has Verifier check all the texts,
 * then applies deletions, changes and additions in one write transaction. Prices and rates stay as
 * typed text until then.
 */
#include "terminals/devices/cafeteria_articles.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/pourcentage_saisi.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/money.h"
#include "platform/data/field.h"
#include <memory>

namespace {

const QString Table = QStringLiteral("TARIFS_CAFETERIA");
// Keys below 14 are never proposed for a new article, but one that is typed or read from the table
// is accepted.
constexpr int PremiereToucheLibre = 14;
constexpr int DerniereTouche = 255;

// Throws when there is no server module, so callers always get a dataset. The dataset is created
// without an owner and belongs to the returned pointer.
std::unique_ptr<TZylClientDataSet> nouveauDataSet() {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur absent"));
  std::unique_ptr<TZylClientDataSet> ds(serveur->NewClientDataSet(nullptr));
  // Rows are found by their ID alone: TAUX is a floating rate, which a
  // comparison of every column could miss.
  ds->SetIdKeyOnly(true);
  return ds;
}

// The text is set before the parameter because the parameter is found by the name written in it:
// each query passed here must contain :PRESTATION.
void ouvrir(TZylClientDataSet& ds, const QString& sql, int prestation) {
  ds.Close();
  ds.SetText(sql);
  ds.Params().ParamByName(QStringLiteral("PRESTATION")).SetAsInteger(prestation);
  ds.Open();
}

}  // namespace

// The system keys are added at once so that systemCount_ is right even if Load is never called.
TCafeteriaArticles::TCafeteriaArticles() {
  liste_.AddSystemKeys();
  systemCount_ = liste_.Count();
}

TCafeteriaArticles::~TCafeteriaArticles() = default;

void TCafeteriaArticles::Load(int prestation) {
  // Service 0 leaves the list as it is, pending deletions included.
  if (prestation == 0) return;
  // The waiting deletions go with the list they came from; kept, they would be applied at the next
  // Save of the newly loaded one.
  deleted_.clear();
  liste_.Clear();
  liste_.AddSystemKeys();
  systemCount_ = liste_.Count();
  articleCount_ = 0;

  auto ds = nouveauDataSet();
  ouvrir(*ds,
         QStringLiteral("select * from TARIFS_CAFETERIA where CLASS > 0 and PRESTATION = :PRESTATION order by LABEL"),
         prestation);
  // TAUX is an optional column. Without it hasTaux_ is false and the articles get no rate here.
  Field* taux = ds->FindField(QStringLiteral("TAUX"));
  hasTaux_ = taux != nullptr;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    tTarifs& t = liste_.AddTarif(ds->FieldByName(QStringLiteral("ID")).AsInteger());
    t.FamilyId = ds->FieldByName(QStringLiteral("CLASS")).AsInteger();
    t.Key = ds->FieldByName(QStringLiteral("KEYB")).AsString().left(5);
    t.OldKey = t.Key;
    const Field& prix = ds->FieldByName(QStringLiteral("PRICE"));
    // Without group separators: the text shown is read back as it stands
    // when saved ("9,999,999.99" would not read as an amount).
    t.Price = prix.IsNull() ? QString() : prix.AsMoney().round(2, RoundingMode::HalfUp).toLocaleString(2, false).left(20);
    t.Label = ds->FieldByName(QStringLiteral("LABEL")).AsString();
    // A null rate and a rate of 0 both leave the text empty, and Save writes an empty text as
    // null.
    if (taux && !taux->IsNull() && taux->AsFloat() != 0.0) t.VatRate = MontantToStr(Money::fromDouble(taux->AsFloat()));
    ++articleCount_;
  }
  ds->Close();
}

QString TCafeteriaArticles::FormatPrice(const QString& text) {
  // At the cent as it will be saved: what the list shows is the price kept.
  const std::optional<Money> montant = MontantSaisiVerifie(text);
  // A text that is not an amount is returned unchanged, so the user sees what was typed until
  // Verifier refuses it.
  return montant ? MontantToStr(*montant) : text;
}

QStringList TCafeteriaArticles::RowTexts(int row) const {
  // Rows count from 1 among the articles only: with 3 system keys, row 1 is position 4 of the
  // list.
  const tTarifs& t = liste_.GetTarif(row + systemCount_);
  QStringList cells(ColCount);
  cells[ColFamille] = tFamilleArticleTab::Instance().GetDesignationById(t.FamilyId);
  cells[ColDesignation] = t.Label;
  if (!t.Price.isEmpty()) cells[ColPrix] = FormatPrice(t.Price) + QStringLiteral(" €");
  cells[ColTouche] = t.Key;
  cells[ColTVA] = t.VatRate;
  cells[ColOldTouche] = t.OldKey;
  cells[ColId] = QString::number(t.Id);
  return cells;
}

// Marks the keys in use, system keys included, then takes the first gap from 14 up: with 14, 15
// and 17 taken it gives "16". Keys that are not numbers, or lie outside 0 to 255, occupy nothing.
// When all are taken the result is empty, and Verifier will ask for a key if the article has a
// family.
QString TCafeteriaArticles::FirstFreeKey() const {
  QList<bool> prise(DerniereTouche + 1, false);
  for (int i = 1; i <= liste_.Count(); ++i) {
    bool ok = false;
    const int k = liste_.GetTarif(i).Key.trimmed().toInt(&ok);
    if (ok && k >= 0 && k <= DerniereTouche) prise[k] = true;
  }
  for (int k = PremiereToucheLibre; k <= DerniereTouche; ++k)
    if (!prise[k]) return QString::number(k);
  return QString();
}

tTarifs& TCafeteriaArticles::NewArticle() {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw Error(QStringLiteral("Module serveur absent"));
  // The id is drawn now, not at saving: Save finds no row with it and therefore appends one.
  const int id = serveur->GetNextId(Table);
  const QString touche = FirstFreeKey();
  tTarifs& t = liste_.AddTarif(id);
  t.Key = touche;
  ++articleCount_;
  return t;
}

void TCafeteriaArticles::RemoveArticle(int row) {
  // The bounds are those of the articles, so a system key can never be removed through here.
  if (row < 1 || row > articleCount_)
    throw rciopres::EInvalidIndex(QStringLiteral("RemoveTarif : Index de tarif hors limite!"));
  // The id is noted first, as the row can no longer be read once it is removed.
  deleted_ << Article(row).Id;
  liste_.RemoveTarif(row + systemCount_);
  --articleCount_;
}

// Stops at the first problem with an error naming the value, and changes nothing. An empty price
// or rate is accepted; an empty key is not, since it does not convert to an integer.
void TCafeteriaArticles::Verifier() const {
  for (int i = 1; i <= liste_.Count(); ++i) {
    const tTarifs& t = liste_.GetTarif(i);
    if (t.FamilyId <= 0) {
      // The system keys, and a new row the user touched without typing
      // anything, are no articles; one typed without its family is refused
      // rather than left out of the saving without a word.
      if (i <= systemCount_ || (t.Label.trimmed().isEmpty() && t.Price.trimmed().isEmpty())) continue;
      throw Error(QStringLiteral("L'article « %1 » n'a pas de famille : choisissez sa famille ou supprimez la ligne")
                      .arg(t.Label.trimmed().isEmpty() ? t.Price.trimmed() : t.Label.trimmed()));
    }
    bool ok = false;
    t.Key.trimmed().toInt(&ok);
    if (!ok) throw Error(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(t.Key));
    // A price that is not an amount would be written as 0; a negative one
    // would pay the buyer.
    if (!t.Price.trimmed().isEmpty()) {
      const std::optional<Money> prix = MontantSaisiVerifie(t.Price);
      if (!prix || prix->sign() < 0) throw Error(QStringLiteral("'%1' n'est pas un prix correct (%2)").arg(t.Price, t.Label));
    }
    // The VAT rate, read from the database: a percentage, never read as 0.
    if (!t.VatRate.trimmed().isEmpty()) {
      const std::optional<Money> taux = MontantSaisiVerifie(t.VatRate);
      // Two separate refusals: a text that is no number at all, then a number that is not a valid
      // percentage.
      if (!taux) throw Error(QStringLiteral("'%1' n'est pas un taux de TVA correct (%2)").arg(t.VatRate, t.Label));
      if (!PourcentageValide(*taux))
        throw Error(MessagePourcentageHorsLimites(t.VatRate) +
                    QStringLiteral(" (taux de TVA de l'article « %1 »)").arg(t.Label));
    }
  }
}

void TCafeteriaArticles::Save(int prestation) {
  // Checked before the database is touched, so the conversions below work on texts already
  // accepted.
  Verifier();
  auto ds = nouveauDataSet();
  ds->InWriteTransaction([&] {
    // Unlike Load, this does not filter on CLASS: a row is found by its id whatever family it has
    // in the table, instead of being appended a second time.
    ouvrir(*ds, QStringLiteral("select * from TARIFS_CAFETERIA where PRESTATION = :PRESTATION"), prestation);
    // An article added and removed before any saving has its id here but no row in the table;
    // Locate fails and it is skipped.
    for (int id : deleted_)
      if (ds->Locate(QStringLiteral("ID"), id)) ds->Delete();
    Field* taux = ds->FindField(QStringLiteral("TAUX"));
    for (int i = 1; i <= liste_.Count(); ++i) {
      const tTarifs& t = liste_.GetTarif(i);
      // Passes over the system keys and the blank rows that Verifier let through: they are not
      // written.
      if (t.FamilyId <= 0) continue;
      if (ds->Locate(QStringLiteral("ID"), t.Id)) {
        ds->Edit();
      } else {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID")).SetAsInteger(t.Id);
      }
      ds->FieldByName(QStringLiteral("KEYB")).SetAsInteger(t.Key.trimmed().toInt());
      ds->FieldByName(QStringLiteral("PRESTATION")).SetAsInteger(prestation);
      ds->FieldByName(QStringLiteral("CLASS")).SetAsInteger(t.FamilyId);
      // The default covers an empty price, which Verifier allows.
      ds->FieldByName(QStringLiteral("PRICE")).SetAsMoney(MontantSaisiVerifie(t.Price).value_or(Money()));
      ds->FieldByName(QStringLiteral("LABEL")).SetAsString(t.Label);
      if (taux) {
        if (t.VatRate.trimmed().isEmpty()) taux->Clear();
        else taux->SetAsFloat(MontantSaisiVerifie(t.VatRate).value_or(Money()).toDouble());
      }
      ds->Post();
    }
    // No rejected change is tolerated: a single one raises the error inside the transaction block,
    // so that the saving fails as a whole.
    if (ds->ApplyUpdates(0) > 0) throw Error(ds->LastReconcileError());
  });
  // Reached only when no error came out of the transaction. After a failure the ids are still
  // there for the next try.
  deleted_.clear();
}
