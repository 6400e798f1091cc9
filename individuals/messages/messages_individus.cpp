/*
 * Shows individuals with their message and balance state, and writes or clears a message on all
 * the rows listed. A where condition kept in condition_ selects the rows that Charger reads, and
 * AppliquerFiltre then narrows them in memory with the text built by TexteFiltre. Balances are
 * computed only once a money filter needs them, which may make AppliquerFiltre load the list
 * again. Ajouter and Supprimer first collect the visible ids, then change the list and the
 * database row by row inside one transaction, and put the list back if it fails.
 */
#include "individuals/messages/messages_individus.h"
#include "foundation/common/constants.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QHash>

namespace {

// Called once for the list and once for the updates, so that running an update does not close the
// open list.
std::unique_ptr<TZylClientDataSet> lie(QObject* connection) {
  auto ds = std::make_unique<TZylClientDataSet>();
  LierDataset(*ds, connection);
  return ds;
}

const QString ChampId = QStringLiteral("id");
const QString ChampMessages = QStringLiteral("messages");

}  // namespace

// Both constants are complete conditions for the where clause. They are recognised later by
// comparing text, so "all" or "none" has to be given with exactly these strings.
const QString TMessagesIndividus::AucuneSelection = QStringLiteral(" 1=2 ");
const QString TMessagesIndividus::TouteSelection = QStringLiteral(" 1=1 ");

// Calculated fields can be asked for several times for one row; keeping the balances by individual
// avoids repeating the computation each time. It lasts from one load to the next.
struct CacheSoldes {
  QHash<int, SoldesResto> parIndividu;
};

TMessagesIndividus::TMessagesIndividus(std::unique_ptr<ISoldesResto> soldes, QObject* connection)
    : soldes_(std::move(soldes)), liste_(lie(connection)), exec_(lie(connection)), condition_(TouteSelection) {
  // The computed fields, filled only when a money filter asks for them.
  liste_->AddField(QStringLiteral("solde"), FieldType::Money, 0, FieldKind::Calculated);
  liste_->AddField(QStringLiteral("prepaiement"), FieldType::Integer, 0, FieldKind::Calculated);
  liste_->AddField(QStringLiteral("prelever"), FieldType::Integer, 0, FieldKind::Calculated);
  liste_->OnCalcFields = [this](DataSet&) { calculerLigne(); };
}

// Defined here because destroying cache_ needs the complete type CacheSoldes.
TMessagesIndividus::~TMessagesIndividus() = default;

// The parts are joined with "and", so each one narrows the list: Debiteurs with NonPreleves gives
// "(solde < 0) and (prelever = 0)". AvecMessage and SansMessage together match nothing, and no
// part at all gives an empty text. A null message and an empty one both count as none.
QString TMessagesIndividus::TexteFiltre(const FiltresMessages& f) {
  QStringList textes;
  if (f.AvecMessage) textes << QStringLiteral(" (not (messages is null or messages = ") + QStringLiteral("''") +
                                   QStringLiteral(")) ");
  if (f.SansMessage) textes << QStringLiteral(" (messages is null or messages = ") + QStringLiteral("''") +
                                   QStringLiteral(") ");
  if (f.Debiteurs) textes << QStringLiteral("(solde < 0)");
  if (f.Preleves) textes << QStringLiteral("(prelever = 1)");
  if (f.Prepaiement) textes << QStringLiteral("(prepaiement = 1)");
  if (f.NonPreleves) textes << QStringLiteral("(prelever = 0)");
  return textes.join(QStringLiteral(" and "));
}

// Returns true when the text was too long. It has then been cut in the caller's own string, and
// the user has been told.
bool TMessagesIndividus::LimiterLongueur(QString& texte) {
  if (texte.size() <= LongueurMax) return false;
  AfficheMessage(QStringLiteral("Le message ne contient 254 caractères maximum "));
  texte.truncate(LongueurMax);
  return true;
}

void TMessagesIndividus::calculerLigne() {
  // Without a money filter the three fields stay unset and no balance is computed.
  if (!calculer_) return;
  TZylClientDataSet& l = *liste_;
  const int id = l.FieldByName(ChampId).AsInteger();
  if (!cache_) cache_ = std::make_unique<CacheSoldes>();
  auto it = cache_->parIndividu.find(id);
  if (it == cache_->parIndividu.end()) {
    it = cache_->parIndividu.insert(id, soldes_->Calculer(id, true));
  }
  const SoldesResto& s = it.value();
  int prepaiement = 0;
  int prelever = 0;
  // A Forfait that is neither in use nor existing sets no flag; its balance still enters the sum
  // below. The same holds for Ticket.
  if (s.Forfait.Utilise || s.Forfait.Existe) {
    prepaiement = s.Forfait.Prepaiement ? 1 : 0;
    prelever = s.Forfait.Prelevement ? 1 : 0;
  }
  if (s.Ticket.Utilise || s.Ticket.Existe) {
    // Ticket can only raise a flag, never lower it. If Forfait has no prepayment and Ticket has
    // one, the result is 1; if Forfait already gave 1, it stays.
    if (prepaiement == 0) prepaiement = s.Ticket.Prepaiement ? 1 : 0;
    if (prelever == 0) prelever = s.Ticket.Prelevement ? 1 : 0;
  }
  // The two balances are added, so a credit on one side can cover a debt on the other: -12 and +5
  // give -7, still a debtor, while -5 and +12 give 7.
  l.FieldByName(QStringLiteral("solde")).SetAsMoney(s.Forfait.Solde + s.Ticket.Solde);
  l.FieldByName(QStringLiteral("prepaiement")).SetAsInteger(prepaiement);
  l.FieldByName(QStringLiteral("prelever")).SetAsInteger(prelever);
}

void TMessagesIndividus::Charger(bool calculer) {
  // Stays false until the query has been opened. If that fails, the next money filter loads again
  // instead of trusting balances that were not computed.
  soldesCalcules_ = false;
  // Has to be set before the query opens, because calculerLigne reads it as rows come in. Dropping
  // the cache makes a new load compute current balances.
  calculer_ = calculer;
  cache_.reset();
  TZylClientDataSet& l = *liste_;
  // The old filter is removed and not put back here; callers that want one apply it after loading.
  l.SetFiltered(false);
  l.SetFilter(QString());
  // Without coalesce, a null first name would make the whole concatenated name null.
  l.OpenSQL(QStringLiteral("select distinct i.id, (nom  ||") + QStringLiteral("' '") +
            QStringLiteral("|| coalesce(prenom,") + QStringLiteral("''") + QStringLiteral(")) as nomprenom , i.badge, ") +
            QStringLiteral("messages, r.designation as dlregime, ") +
            QStringLiteral("d.designation as dldivision,  e.designation as dlEtab ") +
            QStringLiteral("from INDIVIDU i left join DIVISION d on i.division = d.id ") +
            QStringLiteral("left join REGIME r on i.regime = r.id ") +
            QStringLiteral("left join ETABLISSEMENT e on i.etablissement=e.id ") + QStringLiteral(" where ") +
            condition_ + QStringLiteral(" order by nom, prenom"));
  soldesCalcules_ = calculer;
}

void TMessagesIndividus::AppliquerFiltre(const FiltresMessages& f) {
  // Balances stay available once computed, so only the first money filter after a plain load costs
  // a reload.
  if (!soldesCalcules_ && f.Financiers()) {
    ProgressionEnCours progression(QStringLiteral("Calcul en cours ...."));
    Charger(true);
  }
  TZylClientDataSet& l = *liste_;
  // Nothing has been loaded yet, so there is nothing to filter.
  if (!l.Active()) return;
  l.SetFiltered(false);
  l.SetFilter(QString());
  l.SetFilter(TexteFiltre(f));
  l.SetFiltered(true);
}

// The message filters are switched off in the caller's own f, so that a new selection first
// appears with and without messages. Money filters are kept.
void TMessagesIndividus::AfficherSelection(const QString& condition, FiltresMessages& f) {
  f.AvecMessage = false;
  f.SansMessage = false;
  condition_ = condition;
  if (condition_ == TouteSelection) AfficheMessage(QStringLiteral("Ancune sélection, tous les individus sont affichés"));
  {
    ProgressionEnCours progression(QStringLiteral("Calcul en cours. Veuillez patienter ..."), 0, true);
    // Computes the balances at once when a money filter is on, which spares AppliquerFiltre a
    // second load.
    Charger(f.Financiers());
  }
  AppliquerFiltre(f);
}

// The list is opened on a condition that is never true, so it stays active but empty. The money
// filters in f are left as they are.
void TMessagesIndividus::ViderSelection(FiltresMessages& f) {
  f.AvecMessage = false;
  f.SansMessage = false;
  condition_ = AucuneSelection;
  Charger(false);
}

// Only rows that pass the current filter are returned, and the cursor ends after the last one. A
// list not yet opened gives no ids.
QList<int> TMessagesIndividus::idsListes() {
  QList<int> ids;
  TZylClientDataSet& l = *liste_;
  if (!l.Active()) return ids;
  for (l.First(); !l.Eof(); l.Next()) ids << l.FieldByName(ChampId).AsInteger();
  return ids;
}

namespace {

// Sets the listed row's message in memory (the row may have left the filter).
void ecrireLigne(TZylClientDataSet& l, int id, const QVariant& valeur) {
  if (!l.Locate(ChampId, id)) return;
  l.Edit();
  l.FieldByName(ChampMessages).SetValue(valeur);
  l.Post();
}

// The listed rows' messages before a write, put back when the database
// refuses it: the list then shows what is stored.
class MessagesAvant {
public:
  MessagesAvant(TZylClientDataSet& l, const QList<int>& ids) : liste_(l) {
    for (int id : ids)
      if (l.Locate(ChampId, id)) avant_ << qMakePair(id, l.FieldByName(ChampMessages).Value());
  }
  // Rows the write took out of the filter are put back too.
  void remettre() {
    const bool filtre = liste_.Filtered();
    liste_.SetFiltered(false);
    for (const auto& [id, valeur] : avant_) ecrireLigne(liste_, id, valeur);
    liste_.SetFiltered(filtre);
  }

private:
  TZylClientDataSet& liste_;
  QList<QPair<int, QVariant>> avant_;
};

// The write of every row in one transaction; refused, the list is as stored again.
template <class Ecriture>
void ecrireTout(TZylClientDataSet& exec, TZylClientDataSet& l, const QList<int>& ids, Ecriture ecriture) {
  // The old messages have to be read before the first write, while every id is still visible under
  // the filter.
  MessagesAvant avant(l, ids);
  try {
    exec.InWriteTransaction([&] {
      for (int id : ids) ecriture(id);
    });
  } catch (...) {
    avant.remettre();
    // Thrown again after the list is restored, so the caller learns of the failure and does not
    // return true.
    throw;
  }
}

}  // namespace

// Returns false when the user declines or the text is too long, and true once everything is
// written.
bool TMessagesIndividus::Ajouter(QString& texte, const FiltresMessages&) {
  // A message of blanks is none: it would be stored empty.
  if (texte.trimmed().isEmpty()) throw TSaisieException(QStringLiteral("EditMessage"), QStringLiteral("Aucun message renseigné"));
  if (condition_ == TouteSelection || condition_ == AucuneSelection) {
    if (!ConfirmerOuiNon(QStringLiteral("Aucune sélection faites. \rVoulez-vous vraiment ajouter le message à tous les "
                                        "individus ?"),
                         false))
      return false;
  }
  // A text that had to be cut is not written straight away: the call ends here, and the caller
  // holds the shortened text for another attempt.
  if (LimiterLongueur(texte)) return false;
  if (AfficheMessageDlg(QStringLiteral("Confirmez l'ajout du message aux individus sélectionnés ?"),
                        MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return false;

  SablierScope sablier;
  // The ids first: a row leaving the filter as its message changes must
  // not make the walk skip the next one.
  const QList<int> ids = idsListes();
  // The database receives the text without its outer blanks, while the row in the list keeps it as
  // typed until the next load.
  const QString enBase = texte.trimmed();
  TZylClientDataSet& l = *liste_;
  ecrireTout(*exec_, l, ids, [&](int id) {
    ecrireLigne(l, id, texte);
    exec_->Close();
    exec_->SetText(QStringLiteral("update INDIVIDU set MESSAGES = :MESSAGES where ID = :ID"));
    exec_->Params().ParamByName(QStringLiteral("MESSAGES")).SetAsString(enBase);
    exec_->Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    exec_->Execute();
  });
  return true;
}

bool TMessagesIndividus::Supprimer(FiltresMessages& f) {
  if (AfficheMessageDlg(QStringLiteral("Confirmez vous la suppression du message des individus sélectionnés ?"),
                        MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return false;
  // With this filter on, each row would leave the list as soon as its message is cleared. The ids
  // are read only after the change, so they cover every row then shown, including those that have
  // no message.
  f.AvecMessage = false;
  AppliquerFiltre(f);
  SablierScope sablier;
  const QList<int> ids = idsListes();
  TZylClientDataSet& l = *liste_;
  ecrireTout(*exec_, l, ids, [&](int id) {
    // The list gets an empty string and the database a null; TexteFiltre treats the two alike.
    ecrireLigne(l, id, QString());
    exec_->Close();
    exec_->SetText(QStringLiteral("update individu set messages = null where id = :ID"));
    exec_->Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    exec_->Execute();
  });
  return true;
}
