/*
 * Holds a regime's price rows in memory for an editable grid and saves them to TARIF.
 * ChargerTarifs builds the rows and keeps a copy of each stored one; the setters change the live
 * rows, and Enregistrer skips those still equal to their copy. Enregistrer notes new ids aside;
 * Valider then moves them into the rows, refreshes the copies and drops the deletion lists, so it
 * belongs after a save that succeeded. SupprimerAccesRetires reads one of those lists and has to
 * run before Valider.
 */
#include "access/tarif_grille.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/constants.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtCore/QLocale>

namespace {
// Service numbers as PRESTATION.SERVICE holds them. They decide which kind and payment texts a row
// may have and what its first days cell means.
constexpr int ServiceResto = 1;
constexpr int ServiceAcces = 3;
constexpr int ServiceCafeteria = 5;
constexpr int ServicePhotocopie = 7;
constexpr int ServiceFoyer = 9;

bool cafeteria(int service) { return service == ServiceCafeteria || service == ServiceFoyer; }

// Which quarter and which of the three values a column holds (cols 4 to 12).
struct PositionTrimestre {
  // -1 marks a column that belongs to no quarter; callers test this before using genre.
  int trimestre = -1;
  int genre = -1;  // 0 price, 1 days, 2 direct debit
};
PositionTrimestre position(int colonne) {
  if (colonne < TarifGridModel::ColTarif1 || colonne > TarifGridModel::ColPrelevement3) return {};
  // The nine columns run in groups of price, days and direct debit. An offset of 4 gives 4 / 3 = 1
  // and 4 % 3 = 1: the days of the second quarter. Reordering the column constants would break
  // this.
  const int d = colonne - TarifGridModel::ColTarif1;
  return {d / 3, d % 3};
}

// Text that is not a whole number, such as "" or "12,5", gives no value, which stays distinct from
// a typed 0.
std::optional<int> lireEntier(const QString& texte) {
  bool ok = false;
  const int v = texte.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString texteEntier(const std::optional<int>& v) { return v ? QString::number(*v) : QString(); }

// A column the query left out reads like a null one, so optional columns need no separate test
// here.
std::optional<int> champEntier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsInteger();
}
std::optional<Money> champMontant(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsMoney();
}
bool champUn(const DataSet& ds, const char* nom) { return champEntier(ds, nom).value_or(0) == 1; }
}  // namespace

namespace TexteTarif {
// These texts are data as well as labels: rows hold them, the rules compare against them, and
// Enregistrer derives FORFAIT_TICKET and PREPAIEMENT from them. A row holding any other wording
// would be saved as neither kind.
const QString Forfait = QStringLiteral("Forfait");
const QString Ticket = QStringLiteral("Ticket");
const QString Aucun = QStringLiteral("---");
const QString Prepaiement = QString::fromUtf8("Prépaiement");
const QString Postpaiement = QStringLiteral("Postpaiement");
const QString PostSiPrelevement = QString::fromUtf8("Post. si prélèvement");
}  // namespace TexteTarif

std::optional<Money> LireMontantTarif(const QString& texte) {
  QString t;
  for (QChar c : texte.trimmed())
    if (!c.isSpace() && c != QChar(0x202F) && c != QChar(0x00A0) && c != QChar(0x2009)) t += c;
  if (t.isEmpty()) return std::nullopt;
  const int point = int(t.lastIndexOf(QLatin1Char('.')));
  const int virgule = int(t.lastIndexOf(QLatin1Char(',')));
  if (point >= 0 && virgule >= 0) {
    // The last separator is the decimal one; the other groups the thousands.
    const QChar groupe = point > virgule ? QLatin1Char(',') : QLatin1Char('.');
    t.remove(groupe);
  }
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  // A separator used twice, as in "1.234.567", leaves no way to tell a decimal part, so the text
  // is refused.
  if (t.count(QLatin1Char('.')) > 1) return std::nullopt;
  // Every digit typed is read, then the amount is taken to the cent by the
  // installation's rule, as every amount typed in the program is: the grid
  // shows, TARIF stores and the decision charges that one amount.
  return MontantSaisiVerifie(t);
}

QString MontantTarifToStr(Money montant) { return montant.toLocaleString(2, false); }

TarifGridModel::TarifGridModel(const TOptionsTarif& options) : options_(options) { Vider(); }

// Goes back to LignesMinimum empty rows and forgets pending deletions too. ChargerTarifs begins
// with this, so a reload drops whatever was not saved.
void TarifGridModel::Vider() {
  lignes_.clear();
  stockees_.clear();
  for (int i = 0; i < LignesMinimum; ++i) lignes_.append(TLigneTarif{});
  tarifsSupprimes_.clear();
  prestationsSupprimees_.clear();
  nouveauxIds_.clear();
  ligneEnErreur_ = -1;
}

// The setters go through here, so a bad index raises an error, whereas Texte answers it with an
// empty text.
TLigneTarif& TarifGridModel::ligne(int i) {
  if (i < 0 || i >= NbLignes()) throw Error(S("Ligne de tarif inexistante : ") + QString::number(i));
  return lignes_[i];
}

QString TarifGridModel::SqlChargerTarifs(int regime, const QList<int>& services, const TOptionsTarif& options) {
  QStringList in;
  for (int s : services) in << IntToSQL(s);
  // An empty "in ()" is not valid SQL, so 0 takes its place.
  if (in.isEmpty()) in << IntToSQL(0);
  QString sql = S("select p.DESIGNATION, t.FORFAIT_TICKET, t.PREPAIEMENT, t.NB_JOUR_SEM, t.TARIF1, t.JOUR1, "
                  "t.PRELEVEMENT1, t.TARIF2, t.JOUR2, t.PRELEVEMENT2, t.TARIF3, t.JOUR3, t.PRELEVEMENT3, "
                  "t.PRESTATION, t.DEBIT_RESA, t.DAYS_RESA_BLOQUANT, p.SERVICE, t.ID, t.PHOTOCOPIES_GRATUIT");
  // The optional columns are named only when their option is on. ChargerTarifs and Enregistrer
  // test the same options, and the three places have to agree.
  if (options.QuotientFamilial) sql += S(", t.USE_QUOTIENT_FAMILIAL");
  if (options.BoissonAdd) sql += S(", t.BOISSONADD");
  if (options.PostpaiementSiPrelev) sql += S(", t.POSTPAIEMENT_IF_PRELEV");
  sql += S(" from TARIF t join PRESTATION p on t.PRESTATION = p.ID where t.REGIME = ") + IntToSQL(regime) +
         S(" and p.SERVICE in (") + in.join(QLatin1Char(',')) + S(")");
  return sql;
}

void TarifGridModel::ChargerTarifs(DataSet& tarifs) {
  Vider();
  int i = 0;
  for (tarifs.First(); !tarifs.Eof(); tarifs.Next(), ++i) {
    // Rows are added only past the minimum; a shorter result leaves empty rows at the end.
    if (i >= NbLignes()) lignes_.append(TLigneTarif{});
    TLigneTarif& l = lignes_[i];
    l.Prestation = tarifs.FieldByName(S("DESIGNATION")).AsString();
    l.Service = champEntier(tarifs, "SERVICE").value_or(0);
    l.JoursSemaine = champEntier(tarifs, "NB_JOUR_SEM");
    static const char* const prix[] = {"TARIF1", "TARIF2", "TARIF3"};
    static const char* const jours[] = {"JOUR1", "JOUR2", "JOUR3"};
    static const char* const prel[] = {"PRELEVEMENT1", "PRELEVEMENT2", "PRELEVEMENT3"};
    for (int t = 0; t < 3; ++t) {
      l.Tarif[t] = champMontant(tarifs, prix[t]);
      l.Jours[t] = champEntier(tarifs, jours[t]);
      l.Prelevement[t] = champMontant(tarifs, prel[t]);
    }
    // For photocopies the first days cell holds the number of free copies, replacing the JOUR1
    // value read in the loop. Enregistrer writes the cell back to PHOTOCOPIES_GRATUIT.
    if (l.Service == ServicePhotocopie) l.Jours[0] = champEntier(tarifs, "PHOTOCOPIES_GRATUIT");
    l.PrestationId = champEntier(tarifs, "PRESTATION").value_or(0);
    l.DebitResa = champUn(tarifs, "DEBIT_RESA");
    const Field* bloquants = tarifs.FindField(S("DAYS_RESA_BLOQUANT"));
    l.JoursBloquants = bloquants && !bloquants->IsNull() ? bloquants->AsString() : QString();
    l.TarifId = champEntier(tarifs, "ID").value_or(0);
    // These two services have no flat rate or ticket. For the others 1 is the flat rate, and
    // anything else, null included, reads as a ticket.
    if (l.Service == ServiceAcces || l.Service == ServicePhotocopie) l.Genre = TexteTarif::Aucun;
    else l.Genre = champEntier(tarifs, "FORFAIT_TICKET").value_or(0) == 1 ? TexteTarif::Forfait : TexteTarif::Ticket;
    if (l.Service == ServiceAcces) l.Paiement = TexteTarif::Aucun;
    else {
      l.Paiement = champUn(tarifs, "PREPAIEMENT") ? TexteTarif::Prepaiement : TexteTarif::Postpaiement;
      // This flag wins over PREPAIEMENT. On saving, the text gives PREPAIEMENT 0 and the flag 1.
      if (options_.PostpaiementSiPrelev && champUn(tarifs, "POSTPAIEMENT_IF_PRELEV"))
        l.Paiement = TexteTarif::PostSiPrelevement;
    }
    if (options_.QuotientFamilial) l.QuotientFamilial = champUn(tarifs, "USE_QUOTIENT_FAMILIAL");
    if (options_.BoissonAdd) l.Boisson = champUn(tarifs, "BOISSONADD");
    // Copied once every field is set, because Enregistrer later compares the whole row with it.
    if (l.TarifId) stockees_.insert(l.TarifId, l);
  }
}

// True only with the option on, the row's own tick set and the flat rate chosen; the price cells
// then display a number of days.
bool TarifGridModel::ModeJours(int i) const {
  if (LigneVide(i)) return false;
  const TLigneTarif& l = lignes_[i];
  return options_.QuotientFamilial && l.QuotientFamilial && l.Genre == TexteTarif::Forfait;
}

QString TarifGridModel::Texte(int i, int colonne) const {
  if (i < 0 || i >= NbLignes()) return {};
  const TLigneTarif& l = lignes_[i];
  // An empty row shows nothing but its name column, so flags do not appear as "0" there.
  if (l.Vide() && colonne != ColPrestation) return {};
  const PositionTrimestre p = position(colonne);
  if (p.trimestre >= 0) {
    if (p.genre == 1) return texteEntier(l.Jours[size_t(p.trimestre)]);
    const std::optional<Money>& m = p.genre == 0 ? l.Tarif[size_t(p.trimestre)] : l.Prelevement[size_t(p.trimestre)];
    if (!m) return {};
    // A family-quotient flat rate counts days in its price cells.
    if (p.genre == 0 && ModeJours(i)) return QString::number(m->round(0).truncToInt());
    return MontantTarifToStr(*m);
  }
  switch (colonne) {
    case ColPrestation: return l.Prestation;
    case ColGenre: return l.Genre;
    case ColPaiement: return l.Paiement;
    case ColJoursSemaine: return texteEntier(l.JoursSemaine);
    case ColPrestationId: return l.PrestationId ? QString::number(l.PrestationId) : QString();
    case ColDebitResa: return l.DebitResa ? QStringLiteral("1") : QStringLiteral("0");
    case ColJoursBloquants: return l.JoursBloquants;
    case ColService: return l.Service ? QString::number(l.Service) : QString();
    case ColTarifId: return l.TarifId ? QString::number(l.TarifId) : QString();
    case ColQuotientFamilial: return l.QuotientFamilial ? QStringLiteral("1") : QStringLiteral("0");
    case ColBoisson: return l.Boisson ? QStringLiteral("1") : QStringLiteral("0");
    default: return {};
  }
}

// Stores what was typed without applying the service rules, which SetGenre, SetJoursSemaine and
// CompleterALaSelection hold. A cell whose number cannot be read becomes unset, and an id becomes
// 0.
void TarifGridModel::SetTexte(int i, int colonne, const QString& brut) {
  TLigneTarif& l = ligne(i);
  const QString texte = brut.trimmed();
  const PositionTrimestre p = position(colonne);
  if (p.trimestre >= 0) {
    const size_t t = size_t(p.trimestre);
    if (p.genre == 1) l.Jours[t] = lireEntier(texte);
    else if (p.genre == 0) l.Tarif[t] = LireMontantTarif(texte);
    else l.Prelevement[t] = LireMontantTarif(texte);
    return;
  }
  switch (colonne) {
    case ColPrestation: l.Prestation = texte; break;
    case ColGenre: l.Genre = texte; break;
    case ColPaiement: l.Paiement = texte; break;
    case ColJoursSemaine: l.JoursSemaine = lireEntier(texte); break;
    case ColPrestationId: l.PrestationId = lireEntier(texte).value_or(0); break;
    case ColDebitResa: l.DebitResa = texte == QLatin1String("1"); break;
    case ColJoursBloquants: l.JoursBloquants = texte; break;
    case ColService: l.Service = lireEntier(texte).value_or(0); break;
    case ColTarifId: l.TarifId = lireEntier(texte).value_or(0); break;
    case ColQuotientFamilial: l.QuotientFamilial = texte == QLatin1String("1"); break;
    case ColBoisson: l.Boisson = texte == QLatin1String("1"); break;
    default: break;
  }
}

int TarifGridModel::Ajouter(const QString& designation, int service, int prestationId) {
  int i = 0;
  while (i < NbLignes() && !lignes_[i].Vide()) ++i;
  if (i == NbLignes()) lignes_.append(TLigneTarif{});
  TLigneTarif& l = lignes_[i];
  // An empty row may still hold leftover values. The reset clears them, TarifId included, so the
  // new row is inserted and does not update an old tariff.
  l = TLigneTarif{};
  l.Prestation = designation;
  l.Service = service;
  l.PrestationId = prestationId;
  return i;
}

// Fills the days of restaurant flat rates from the options. Only unset quarters are filled: a
// typed 0 is a value and stays.
void TarifGridModel::completerJours(TLigneTarif& l) const {
  if (l.Service != ServiceResto || l.Genre != TexteTarif::Forfait) return;
  for (size_t t = 0; t < 3; ++t)
    if (!l.Jours[t]) l.Jours[t] = options_.NJoursTrimestre[t];
}

void TarifGridModel::SetGenre(int i, const QString& genre) {
  TLigneTarif& l = ligne(i);
  if (l.Vide()) return;
  // The service has the last word: these two get "---" whatever was asked, and a cafeteria keeps
  // the requested kind only when CafetForfaitMidiLiee is not 0.
  if (l.Service == ServiceAcces || l.Service == ServicePhotocopie) l.Genre = TexteTarif::Aucun;
  else if (cafeteria(l.Service)) l.Genre = options_.CafetForfaitMidiLiee != 0 ? genre : TexteTarif::Ticket;
  else l.Genre = genre;
  completerJours(l);
}

int TarifGridModel::SetJoursSemaine(int i, const QString& texte) {
  TLigneTarif& l = ligne(i);
  const int maximum = options_.CompteurMidiSoir ? 14 : 7;
  const std::optional<int> v = lireEntier(texte);
  // Anything unreadable or out of range becomes 7, even when the maximum is 14: "0" and "15" both
  // give 7. The value kept is returned, so the caller can show it.
  l.JoursSemaine = v && *v >= 1 && *v <= maximum ? *v : 7;
  return *l.JoursSemaine;
}

void TarifGridModel::CompleterALaSelection(int i) {
  TLigneTarif& l = ligne(i);
  if (l.Vide()) return;
  // What the selection fills in a row left as it was read is shown, not
  // typed: the row saved as it shows keeps what is stored.
  const auto lue = l.TarifId ? stockees_.find(l.TarifId) : stockees_.end();
  // Has to be compared before the completion changes the row. Updating the copy afterwards keeps
  // the two equal, so Enregistrer still skips the row; a row already edited keeps its old copy and
  // is written.
  const bool telleQueLue = lue != stockees_.end() && *lue == l;
  completerSelection(l);
  if (telleQueLue) *lue = l;
}

// Changes only what the service dictates or what is missing: a restaurant row without a payment
// becomes prepaid, while one already chosen is kept.
void TarifGridModel::completerSelection(TLigneTarif& l) const {
  switch (l.Service) {
    case ServiceResto:
      completerJours(l);
      if (l.Paiement.isEmpty()) l.Paiement = TexteTarif::Prepaiement;
      break;
    case ServiceAcces:
      l.Genre = TexteTarif::Aucun;
      l.Paiement = TexteTarif::Aucun;
      break;
    case ServicePhotocopie: l.Genre = TexteTarif::Aucun; break;
    case ServiceCafeteria:
    case ServiceFoyer:
      if (options_.CafetForfaitMidiLiee == 0 || l.Genre.isEmpty()) l.Genre = TexteTarif::Ticket;
      break;
    default: break;
  }
}

TJoursSemaine TarifGridModel::JoursBloquants(int i) const {
  if (LigneVide(i)) return TJoursSemaine{};
  return StrToJoursSemaine(lignes_[i].JoursBloquants);
}

void TarifGridModel::SetJoursBloquants(int i, const TJoursSemaine& jours) {
  ligne(i).JoursBloquants = JoursSemaineToStr(jours);
}

void TarifGridModel::SetDebitResa(int i, bool debit) { ligne(i).DebitResa = debit; }
void TarifGridModel::SetQuotientFamilial(int i, bool qf) { ligne(i).QuotientFamilial = qf; }
void TarifGridModel::SetBoisson(int i, bool boisson) { ligne(i).Boisson = boisson; }

// Only notes the ids; the tables change at the save. The row is blanked and not removed, so the
// rows after it keep their indexes.
void TarifGridModel::Supprimer(int i) {
  TLigneTarif& l = ligne(i);
  // A row that was never saved has no tariff id and leaves nothing to delete in TARIF.
  if (l.TarifId) tarifsSupprimes_ << l.TarifId;
  if (l.PrestationId && !prestationsSupprimees_.contains(l.PrestationId)) prestationsSupprimees_ << l.PrestationId;
  l = TLigneTarif{};
}

QList<int> TarifGridModel::GetPrestationsTarifs() const {
  QList<int> ids;
  for (const TLigneTarif& l : lignes_)
    if (!l.Vide() && l.PrestationId && !ids.contains(l.PrestationId)) ids << l.PrestationId;
  return ids;
}

// A service item removed from one row but still used by another is not withdrawn: with 12 and 15
// removed and 12 added again, only 15 is returned. Its access rights would otherwise be deleted
// while it is still priced.
QList<int> TarifGridModel::PrestationsRetirees() const {
  const QList<int> gardees = GetPrestationsTarifs();
  QList<int> retirees;
  for (int p : prestationsSupprimees_)
    if (!gardees.contains(p)) retirees << p;
  return retirees;
}

// Stops at the first incomplete row and keeps its index for the caller. The exception names the
// control to fill in.
void TarifGridModel::VerifierSaisie() {
  ligneEnErreur_ = -1;
  for (int i = 0; i < NbLignes(); ++i) {
    const TLigneTarif& l = lignes_[i];
    if (l.Vide()) continue;
    if (l.Genre.isEmpty()) {
      ligneEnErreur_ = i;
      throw TSaisieException(S("ComboForfait"), S("La propriété \"Forfait/Ticket\" est obligatoire !"));
    }
    if (l.Paiement.isEmpty()) {
      ligneEnErreur_ = i;
      throw TSaisieException(S("ComboTypePaiement"), S("La propriété \"Prépaiement/Postpaiement\" est obligatoire !"));
    }
  }
}

TarifGridModel::Resultat TarifGridModel::Enregistrer(TZylClientDataSet& tarifs, int regime,
                                                     const std::function<int()>& nouvelId) {
  Resultat r;
  // Ids noted by an earlier attempt that failed are dropped; this one asks for new ones.
  nouveauxIds_.clear();
  TZylClientDataSet requete;
  BindToGlobalConnection(requete);
  // The deletions, the row writes and the final ApplyUpdates share one write transaction, so
  // errors are raised from inside it.
  requete.InWriteTransaction([&] {
    if (!tarifsSupprimes_.isEmpty()) {
      QStringList ids;
      for (int id : tarifsSupprimes_) ids << IntToSQL(id);
      // With their month counts, which name them.
      requete.ExecuteSQL(S("delete from TARIF_QUOTIENT_MOIS where TARIF in (") + ids.join(QLatin1Char(',')) + S(")"));
      requete.ExecuteSQL(S("delete from TARIF where ID in (") + ids.join(QLatin1Char(',')) + S(")"));
    }
    if (!tarifs.Active()) tarifs.Open();
    for (int i = 0; i < NbLignes(); ++i) {
      const TLigneTarif& l = lignes_[i];
      if (l.Vide()) continue;
      if (l.PrestationId < 1) throw Error(S("Vous devez renseigner une prestation pour un tarif"));
      const int genre = l.Genre == TexteTarif::Forfait ? 1 : l.Genre == TexteTarif::Ticket ? 2 : 0;
      // Noted before unchanged rows are skipped, so the result describes the whole grid and not
      // just the rows written.
      if (genre == 1) r.Forfait = true;
      if (genre == 2) r.Ticket = true;
      if (l.TarifId) {
        // Moves the dataset to the row that Edit will change. It comes before the comparison, so a
        // tariff that can no longer be found raises an error even if its row was not edited.
        if (!tarifs.Locate(S("ID"), l.TarifId)) throw Error(S("Impossible de mettre à jour le tarif"));
        // Left as it was read: what is stored stays (its nulls, its year).
        if (const auto lue = stockees_.constFind(l.TarifId); lue != stockees_.cend() && *lue == l) continue;
        tarifs.Edit();
      } else {
        const int id = nouvelId();
        tarifs.Append();
        tarifs.FieldByName(S("ID")).SetAsInteger(id);
        // Kept aside and not put in the row: if the save fails, the row still has no id and is
        // inserted next time.
        nouveauxIds_ << std::pair{i, id};
      }
      const auto entier = [&](const char* nom, int v) { tarifs.FieldByName(QLatin1String(nom)).SetAsInteger(v); };
      const auto montant = [&](const char* nom, const std::optional<Money>& m) {
        tarifs.FieldByName(QLatin1String(nom)).SetAsMoney(m.value_or(Money()));
      };
      entier("REGIME", regime);
      entier("PRESTATION", l.PrestationId);
      entier("FORFAIT_TICKET", genre);
      entier("PREPAIEMENT", l.Paiement == TexteTarif::Prepaiement ? 1 : 0);
      // An unset value is written as a default: 7 here, 0 for the quarters' days and a zero amount
      // for prices. The skip above is what preserves stored nulls in rows nobody changed.
      entier("NB_JOUR_SEM", l.JoursSemaine.value_or(7));
      static const char* const prix[] = {"TARIF1", "TARIF2", "TARIF3"};
      static const char* const jours[] = {"JOUR1", "JOUR2", "JOUR3"};
      static const char* const prel[] = {"PRELEVEMENT1", "PRELEVEMENT2", "PRELEVEMENT3"};
      for (size_t t = 0; t < 3; ++t) {
        montant(prix[t], l.Tarif[t]);
        entier(jours[t], l.Jours[t].value_or(0));
        montant(prel[t], l.Prelevement[t]);
      }
      entier("ANNEE", options_.AnneeCourante);
      entier("DEBIT_RESA", l.DebitResa ? 1 : 0);
      // No blocking days is stored as null and not as an empty text.
      if (l.JoursBloquants.isEmpty()) tarifs.FieldByName(S("DAYS_RESA_BLOQUANT")).Clear();
      else tarifs.FieldByName(S("DAYS_RESA_BLOQUANT")).SetAsString(l.JoursBloquants);
      if (l.Service == ServicePhotocopie && l.Jours[0]) entier("PHOTOCOPIES_GRATUIT", *l.Jours[0]);
      if (options_.QuotientFamilial) entier("USE_QUOTIENT_FAMILIAL", l.QuotientFamilial ? 1 : 0);
      if (options_.BoissonAdd) entier("BOISSONADD", l.Boisson ? 1 : 0);
      if (options_.PostpaiementSiPrelev)
        entier("POSTPAIEMENT_IF_PRELEV", l.Paiement == TexteTarif::PostSiPrelevement ? 1 : 0);
      tarifs.Post();
    }
    // ApplyUpdates(0) tolerates no refused row and returns how many there were. With no pending
    // change the call is skipped.
    if (tarifs.ChangeCount() > 0 && tarifs.ApplyUpdates(0) > 0)
      throw Error(S("Les tarifs de ce régime n'ont pu être enregistré") + S(" : ") + tarifs.LastReconcileError());
  });
  return r;
}

void TarifGridModel::SupprimerAccesRetires(TZylClientDataSet& requete, int regime) const {
  const QList<int> prestations = PrestationsRetirees();
  // Nothing withdrawn means no transaction is opened.
  if (prestations.isEmpty()) return;
  requete.InWriteTransaction([&] {
    for (int p : prestations) {
      const QString where = S(" where REGROUPEMENT = 3 and VALEUR = ") + IntToSQL(regime) + S(" and PRESTATION = ") +
                            IntToSQL(p);
      // The readers' links go first, since their subquery finds them through the ACCES rows
      // deleted next.
      requete.ExecuteSQL(S("delete from ACCES_LECTEURS where ACCES in (select ID from ACCES") + where + S(")"));
      requete.ExecuteSQL(S("delete from ACCES") + where);
    }
  });
}

void TarifGridModel::Valider() {
  // The pairs hold row indexes, so rows must not be moved or reloaded between Enregistrer and this
  // call.
  for (const auto& [i, id] : nouveauxIds_)
    if (i < NbLignes()) lignes_[i].TarifId = id;
  nouveauxIds_.clear();
  // Runs after the ids are in place, so new rows get a copy too. Without it, the next save would
  // write again every row changed in this one.
  for (const TLigneTarif& l : lignes_)
    if (!l.Vide() && l.TarifId) stockees_.insert(l.TarifId, l);
  // Already carried out; kept any longer, they would be deleted again by the next save.
  tarifsSupprimes_.clear();
  prestationsSupprimees_.clear();
}
