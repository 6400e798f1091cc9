/*
 * Prints and counts the tickets that stand in for a forgotten badge, and reads, generates and
 * lists the related passwords and allowances. A printing first reads the two flags of
 * PARAMETRES_GENERAUX and derives the period, then checks the quota unless tickets are unlimited,
 * writes the ticket and the count, and prints, all in one write transaction. Counts are keyed by
 * individual, period and the current year of PARAMETRES_GENERAUX; the period sits in TRIMESTRE
 * whether it is a month or a quarter. One dataset serves several statements in turn, so a result
 * is read and closed before the next.
 */
#include "terminals/badges/badge_oubli.h"
#include "foundation/common/messages.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "terminals/badge.h"
#include "terminals/badges/requetes_liees.h"
#include "terminals/terminal_tables.h"
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>

namespace {

// Takes string literals only, since QStringLiteral builds the string at compile time; a text held
// in a variable needs another conversion.
#define S QStringLiteral

// The flag's value; nullopt when the column is missing.
std::optional<int> lireDrapeau(TZylClientDataSet& ds, const QString& colonne) {
  // A column the database lacks makes the statement fail, and that failure is the test for its
  // presence. Any other error raised here also reads as "column missing". The column name is
  // joined to the text because SQL cannot bind an identifier.
  try {
    ds.OpenSQL(S("select ") + colonne + S(" from PARAMETRES_GENERAUX"));
    const int v = ds.Eof() ? 0 : ds.Fields(0).AsInteger();
    ds.Close();
    return v;
  } catch (const std::exception&) {
    // The dataset belongs to the caller, who goes on using it for the next statement after a
    // failed one.
    ds.Close();
    return std::nullopt;
  }
}

// Shared by the quota check, the increment and the settings form, so that they address the same
// row. The year comes from the parameters, not from the calendar. The leading space lets it follow
// a table name directly.
const QString ConditionPeriode =
    S(" where INDIVIDU = :ID and TRIMESTRE = :PERIODE and ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX)");

}  // namespace

ReglagesBadgeOubli ReglagesBadgeOubli::Lire(TZylClientDataSet& ds) {
  ReglagesBadgeOubli r;
  const auto mois = lireDrapeau(ds, S("BADGE_OUBLI_MOIS"));
  const auto sansLimite = lireDrapeau(ds, S("BADGE_OUBLI_NOLIMIT_TICKET"));
  r.ColonneMois = mois.has_value();
  r.ColonneSansLimite = sansLimite.has_value();
  // Only the value 1 turns a setting on; 0, another number, an empty table or a missing column
  // leaves it off. The Colonne flags keep "off" and "missing" apart for Ecrire and for the form.
  r.Mois = mois.value_or(0) == 1;
  r.SansLimite = sansLimite.value_or(0) == 1;
  return r;
}

void ReglagesBadgeOubli::Ecrire(TZylClientDataSet& ds, bool mois, bool sansLimite) {
  const ReglagesBadgeOubli avant = Lire(ds);
  // Without the column test, a database that lacks the column would make the update fail instead
  // of skipping the setting.
  if (avant.ColonneMois && avant.Mois != mois)
    ExecuterLie(ds, S("update PARAMETRES_GENERAUX set BADGE_OUBLI_MOIS = :V"), {{S("V"), mois ? 1 : 0}});
  if (avant.ColonneSansLimite && avant.SansLimite != sansLimite)
    ExecuterLie(ds, S("update PARAMETRES_GENERAUX set BADGE_OUBLI_NOLIMIT_TICKET  = :V"),
                {{S("V"), sansLimite ? 1 : 0}});
}

int PeriodeBadgeOubli(TZylClientDataSet& ds, bool mois, QDate jour) {
  // Gives 1 to 12 in month mode: 14 March gives 3. The quarter's number goes into the same column,
  // so a stored 3 is March or quarter 3 according to the mode.
  if (mois) return jour.month();
  return ds.GetSQLInteger(S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
}

QString MotPeriodeBadgeOubli(bool mois) { return mois ? S("mois") : S("trimestre"); }

// ------------------------------------------------------------ ticket

TBadgeOublierPrint::TBadgeOublierPrint(IImpressionTicket& impression, QObject* connection)
    : impression_(impression), ds_(std::make_unique<TZylClientDataSet>()) {
  LierDataset(*ds_, connection);
}

TBadgeOublierPrint::~TBadgeOublierPrint() = default;

QString TBadgeOublierPrint::MessagePatienter() {
  return S("Veuillez patienter ...\rVotre ticket va être imprimé ...");
}

bool TBadgeOublierPrint::ImprimerBadgeOublie(const QString& imprimante, int individu) {
  try {
    imprimer(imprimante, individu);
  } catch (const std::exception& e) {
    // The error may have come while a query was open; the same dataset serves the next printing.
    ds_->Close();
    AfficheMessage(MessageException(e));
    return false;
  }
  AfficheMessageTempo(MessagePatienter(), DelaiPatienter);
  return true;
}

void TBadgeOublierPrint::imprimer(const QString& imprimante, int individu) {
  TZylClientDataSet& ds = *ds_;
  const ReglagesBadgeOubli reglages = ReglagesBadgeOubli::Lire(ds);
  const int periode = PeriodeBadgeOubli(ds, reglages.Mois, Aujourdhui());
  const ValeursLiees cle{{S("ID"), individu}, {S("PERIODE"), periode}};
  // Anything thrown inside this block, a quota refusal as well as a printer failure, leaves
  // through InWriteTransaction and ends in the catch of ImprimerBadgeOublie.
  ds.InWriteTransaction([&] {
    if (!reglages.SansLimite) {
      OuvrirLie(ds,
                S("select i.BADGE_OUBLI_N_MAX as max_Individu, r.BADGE_OUBLI_N_MAX as max_regime  from INDIVIDU i "
                  "join REGIME r on i.REGIME=r.ID where i.id = :ID"),
                {{S("ID"), individu}});
      // Stays 0 when the query gives no row, which the inner join also causes for an individual
      // without regime: the ticket is then refused.
      int autorise = 0;
      if (!ds.Eof()) {
        const int maxIndividu = ds.Fields(0).AsInteger();
        // The individual's own allowance wins from 1 upwards, otherwise the regime's applies: 5
        // against a regime's 3 allows 5, while 0 against 3 allows 3. An individual's 0 therefore
        // means "as the regime", not "none".
        autorise = maxIndividu >= 1 ? maxIndividu : ds.Fields(1).AsInteger();
      }
      ds.Close();
      if (autorise < 1) throw Error(S("Badge oublié non autorisé"));
      OuvrirLie(ds, S("select NPASSAGE from BADGE_OUBLI_INDIVIDU ") + ConditionPeriode, cle);
      const int compte = ds.Eof() ? 0 : ds.Fields(0).AsInteger();
      ds.Close();
      // The count is the number already printed: with 3 allowed, a count of 2 passes and becomes
      // 3, and the next request is refused.
      if (compte >= autorise)
        throw Error(S("Vous avez atteint votre quota de \"Badge oublié\" pour le ") + MotPeriodeBadgeOubli(reglages.Mois));
    }
    // A Firebird generator is not undone by a rollback: a failed printing uses up its number, so
    // gaps between tickets are normal and a number is not handed out twice.
    const int ticket = ds.GetSQLInteger(S("select gen_id(BADGE_OUBLI_PASSAGE,1) from rdb$database"));
    OuvrirLie(ds, S("select badge, i.nom||' '||coalesce(i.prenom,'') from individu i where i.id = :ID"),
              {{S("ID"), individu}});
    if (ds.Eof()) throw Error(S("Pas d'individu"));
    const int badge = ds.Fields(0).AsInteger();
    const QString texteIndividu = ds.Fields(1).AsString();
    ds.Close();
    // The barcode holds the badge on five digits: a longer one would be cut
    // into another individual's badge.
    if (badge > 99999)
      throw Error(S("Le badge %1 a plus de 5 chiffres : il ne tient pas sur un ticket").arg(badge));
    const QString codeBarre = tBadge::TexteCodeBarreTicket(ticket, badge);
    // The BADGE column of the ticket receives the barcode's text, the same one that is printed
    // below, not the individual's plain badge number.
    ExecuterLie(ds,
                S("insert into BADGE_OUBLI_PASSAGE (num,individu,badge,JOURHEURE_CREATE, N_TICKET_PRINTED)  values "
                  "(:NUM, :ID, :BADGE, CURRENT_TIMESTAMP, 1)"),
                {{S("NUM"), ticket}, {S("ID"), individu}, {S("BADGE"), codeBarre}});
    // The count goes up by one from what the database holds when it is
    // written, or starts at 1.
    ExecuterLie(ds,
                S("update or insert into BADGE_OUBLI_INDIVIDU (INDIVIDU, TRIMESTRE, ANNEE, NPASSAGE) values (:ID, "
                  ":PERIODE, (select ANNEECOURANTE from PARAMETRES_GENERAUX), coalesce((select NPASSAGE from "
                  "BADGE_OUBLI_INDIVIDU ") +
                    ConditionPeriode + S("), 0) + 1) matching (INDIVIDU, TRIMESTRE, ANNEE)"),
                cle);
    // Printed last: a failure rolls the ticket and the count back.
    impression_.ImprimerTicket(imprimante, codeBarre, TitreTicket(), texteIndividu);
  });
}

// ------------------------------------------------------------ passwords

QString MotPasseAleatoire() {
  QString mot;
  // Built digit by digit as text, so leading zeros stay: draws of 0, 4, 0 and 7 give "0407".
  for (int i = 0; i < 4; ++i) mot += QChar(u'0' + int(QRandomGenerator::system()->bounded(10)));
  return mot;
}

QString MotPasseBadge(int badge) {
  if (badge <= 0) return QString();
  // Badge 123456 gives "1234" and badge 42 gives "0042".
  return QString::number(badge).left(4).rightJustified(4, QLatin1Char('0'));
}

QString MotPasseNaissance(QDate naissance) {
  // A missing date becomes an empty password, which GenererMotsPasse takes as "nothing to write".
  // 7 March gives "0703".
  if (!naissance.isValid()) return QString();
  return naissance.toString(S("ddMM"));
}

int GenererMotsPasse(TZylClientDataSet& ds, const QList<int>& individus, GenreMotPasse genre,
                     bool seulementSansMotPasse, const std::function<QString()>& tirage) {
  int ecrits = 0;
  // One transaction for the whole list: an error on one individual undoes the passwords already
  // given to the others.
  ds.InWriteTransaction([&] {
    for (int id : individus) {
      OuvrirLie(ds, S("select badge, date_naissance, BADGE_OUBLI_PASS from INDIVIDU where ID = :ID"), {{S("ID"), id}});
      if (ds.Eof()) {
        ds.Close();
        continue;
      }
      const int badge = ds.Fields(0).AsInteger();
      const QDate naissance = ds.Fields(1).IsNull() ? QDate() : ds.Fields(1).AsDateTime().toQDate();
      const bool aUnMotPasse = !ds.Fields(2).AsString().isEmpty();
      // The values are copied out first because the update below runs on the same dataset.
      ds.Close();
      if (seulementSansMotPasse && aUnMotPasse) continue;
      QString mot;
      switch (genre) {
        case GenreMotPasse::Aleatoire: mot = tirage(); break;
        case GenreMotPasse::Badge: mot = MotPasseBadge(badge); break;
        case GenreMotPasse::Naissance: mot = MotPasseNaissance(naissance); break;
      }
      // No badge or no birth date: the individual keeps the password already stored and is not
      // counted.
      if (mot.isEmpty()) continue;
      ExecuterLie(ds, S("update INDIVIDU set BADGE_OUBLI_PASS = :PASS where ID = :ID"), {{S("PASS"), mot}, {S("ID"), id}});
      ++ecrits;
    }
  });
  return ecrits;
}

// ------------------------------------------------------------ lists

QString SqlListeBadgesOublies(bool pourIndividu) {
  // The text names ":ID" only for one individual; the caller must bind it in exactly that case, as
  // ListeBadgesOublies does by deriving both from the same number.
  return S("select badge,nom,prenom,NPASSAGE as Nombre_Oubli from BADGE_OUBLI_INDIVIDU B  join INDIVIDU i on i.id = "
           "B.individu  where NPASSAGE > 0  and TRIMESTRE = :PERIODE and ANNEE = (select ANNEECOURANTE from "
           "PARAMETRES_GENERAUX) ") +
         (pourIndividu ? S(" and i.id = :ID") : QString()) + S(" order by nom,prenom");
}

QString SqlListeTicketsBadgeOublie(bool pourIndividu) {
  // Selects on the passage, not on the printing: a ticket whose JOURHEURE_PASSAGE is null fails
  // the comparison and is left out. The bound is strict: on 31 March the list starts with the
  // passages of 2 March.
  return S("select i.badge,i.nom,i.prenom, b.JOURHEURE_PASSAGE as jour_Heure , b.JOURHEURE_CREATE as jour_impression "
           "from BADGE_OUBLI_PASSAGE B  join INDIVIDU i on i.id = B.individu  where 1 = 1  and   cast(b.JOURHEURE_PASSAGE "
           "as date) > CURRENT_DATE - 30 ") +
         (pourIndividu ? S(" and i.id = :ID") : QString()) + S(" order by b.JOURHEURE_PASSAGE, i.nom, i.prenom");
}

ResultTable ListeBadgesOublies(TZylClientDataSet& ds, int periode, int individu) {
  ValeursLiees v{{S("PERIODE"), periode}};
  if (individu) v << qMakePair(S("ID"), QVariant(individu));
  OuvrirLie(ds, SqlListeBadgesOublies(individu != 0), v);
  ResultTable t = ResultTableFromDataSet(ds);
  ds.Close();
  return t;
}

ResultTable ListeTicketsBadgeOublie(TZylClientDataSet& ds, int individu) {
  ValeursLiees v;
  if (individu) v << qMakePair(S("ID"), QVariant(individu));
  OuvrirLie(ds, SqlListeTicketsBadgeOublie(individu != 0), v);
  ResultTable t = ResultTableFromDataSet(ds);
  ds.Close();
  return t;
}

bool TicketsBadgeOublieExistent(TZylClientDataSet& ds) {
  // Asks for a single row, so the answer does not cost a count of the table.
  ds.OpenSQL(S("select first 1 1 from BADGE_OUBLI_PASSAGE"));
  const bool oui = !ds.Eof();
  ds.Close();
  return oui;
}

ResultTable ListeMotsPasse(TZylClientDataSet& ds, FiltreMotsPasse filtre, const QList<int>& selection) {
  QString condition;
  if (filtre == FiltreMotsPasse::AvecMotPasse)
    condition = S(" and (i.BADGE_OUBLI_PASS <> '') and (i.BADGE_OUBLI_PASS is not null)");
  else if (filtre == FiltreMotsPasse::SansMotPasse)
    condition = S(" and (i.BADGE_OUBLI_PASS = '' or i.BADGE_OUBLI_PASS is null)");
  // "d.ID is null" is tested apart because "not like" on a null designation is not true and would
  // drop those without division. The column order matters: the ID must stay first for the
  // selection below, and the form's grid picks its columns by position.
  ds.OpenSQL(S("select i.ID, i.nom || ' ' || coalesce(i.prenom, '') as nom_prenom, i.badge, i.BADGE_OUBLI_PASS, "
               "cast(i.date_naissance as date) as date_naissance, r.DESIGNATION as regime, d.DESIGNATION as division, "
               "s.DESIGNATION as statut, e.DESIGNATION as etablissement from INDIVIDU i left join REGIME r on r.ID = "
               "i.REGIME left join DIVISION d on d.ID = i.DIVISION left join STATUT s on s.ID = i.STATUT left join "
               "ETABLISSEMENT e on e.ID = i.ETABLISSEMENT where (d.ID is null or d.DESIGNATION not like 'TEMPO%')") +
             condition + S(" order by i.nom, i.prenom, i.ID"));
  ResultTable tout = ResultTableFromDataSet(ds);
  ds.Close();
  if (selection.isEmpty()) return tout;
  // A selection may hold thousands of individuals: kept here rather than
  // in an "in" list the server limits.
  const QSet<int> gardes(selection.begin(), selection.end());
  ResultTable t(tout.columnNames());
  for (int r = 0; r < tout.rowCount(); ++r)
    if (gardes.contains(tout.rowValues(r).value(0).toInt())) t.addRow(tout.rowValues(r), tout.rowTexts(r));
  return t;
}

QStringList ChampsListeMotsPasse() {
  return {S("nom_prenom"), S("badge"), S("BADGE_OUBLI_PASS"), S("date_naissance"),
          S("regime"),     S("division"), S("statut"), S("etablissement")};
}

QStringList TitresListeMotsPasse() {
  // Matched by position with ChampsListeMotsPasse: a column added to one must be added at the same
  // place in the other.
  return {S("nom prenom"), S("badge"), S("mot de passe"), S("date naissance"),
          S("regime"),     S("division"), S("statut"), S("etablissement")};
}

// ------------------------------------------------------------ settings form

TBadgeOubliReglages::TBadgeOubliReglages(QObject* connection) : ds_(std::make_unique<TZylClientDataSet>()) {
  LierDataset(*ds_, connection);
}

TBadgeOubliReglages::~TBadgeOubliReglages() = default;

QList<TBadgeOubliReglages::Regime> TBadgeOubliReglages::Regimes() {
  QList<Regime> l;
  ds_->OpenSQL(S("select id, designation, BADGE_OUBLI_N_MAX from REGIME order by designation"));
  for (ds_->First(); !ds_->Eof(); ds_->Next())
    l << Regime{ds_->Fields(0).AsInteger(), ds_->Fields(1).AsString(), ds_->Fields(2).AsInteger()};
  ds_->Close();
  return l;
}

QList<TBadgeOubliReglages::Individu> TBadgeOubliReglages::Individus(int periode) {
  QList<Individu> l;
  // The period and year are tested in the join, not in a "where", which would drop the individuals
  // who have no count yet. Fields are read by position since BADGE_OUBLI_N_MAX appears twice: 4 is
  // the individual's, 6 the regime's.
  OuvrirLie(*ds_,
            S("select i.id, i.nom, i.prenom, i.badge, i.BADGE_OUBLI_N_MAX, i.BADGE_OUBLI_PASS, r.BADGE_OUBLI_N_MAX, "
              "b.NPASSAGE from INDIVIDU i left join REGIME r on r.ID = i.REGIME left join BADGE_OUBLI_INDIVIDU b on "
              "b.INDIVIDU = i.ID and b.TRIMESTRE = :PERIODE and b.ANNEE = (select ANNEECOURANTE from "
              "PARAMETRES_GENERAUX) order by i.nom, i.prenom"),
            {{S("PERIODE"), periode}});
  for (ds_->First(); !ds_->Eof(); ds_->Next()) {
    Individu i;
    i.Id = ds_->Fields(0).AsInteger();
    i.Badge = ds_->Fields(3).AsInteger();
    i.Libelle = ds_->Fields(1).AsString() + S(" ") + ds_->Fields(2).AsString() + S(" - ") + ds_->Fields(3).AsString();
    i.Max = ds_->Fields(4).AsInteger();
    i.Passe = ds_->Fields(5).AsString();
    i.MaxRegime = ds_->Fields(6).AsInteger();
    i.Compte = ds_->Fields(7).AsInteger();
    // Kept beside the editable count so that Ecrire can tell a count changed by the user from one
    // merely read.
    i.CompteLu = i.Compte;
    l << i;
  }
  ds_->Close();
  return l;
}

void TBadgeOubliReglages::Ecrire(const QList<Regime>& regimes, const QList<Individu>& individus, int periode) {
  ds_->InWriteTransaction([&] {
    for (const Regime& r : regimes)
      ExecuterLie(*ds_, S("update REGIME set BADGE_OUBLI_N_MAX = :MAX where ID = :ID"),
                  {{S("MAX"), r.Max}, {S("ID"), r.Id}});
    for (const Individu& i : individus) {
      // Checked inside the transaction: a refused password raises and also cancels the regimes and
      // individuals written before it.
      TbadgeOubli::VerifierMotPasse(i.Passe);
      ExecuterLie(*ds_, S("update INDIVIDU set BADGE_OUBLI_N_MAX = :MAX, BADGE_OUBLI_PASS = :PASS where ID = :ID"),
                  {{S("MAX"), i.Max}, {S("PASS"), i.Passe}, {S("ID"), i.Id}});
      // The count was not edited; writing it back could erase a ticket counted since it was read.
      if (i.Compte == i.CompteLu) continue;
      ExecuterLie(*ds_,
                  S("update or insert into BADGE_OUBLI_INDIVIDU (INDIVIDU, TRIMESTRE, ANNEE, NPASSAGE) values (:ID, "
                    ":PERIODE, (select ANNEECOURANTE from PARAMETRES_GENERAUX), :N) matching (INDIVIDU, TRIMESTRE, "
                    "ANNEE)"),
                  {{S("ID"), i.Id}, {S("PERIODE"), periode}, {S("N"), i.Compte}});
    }
  });
}

int TBadgeOubliReglages::Compte(int individu, int periode) {
  OuvrirLie(*ds_, S("select NPASSAGE from BADGE_OUBLI_INDIVIDU") + ConditionPeriode,
            {{S("ID"), individu}, {S("PERIODE"), periode}});
  const int n = ds_->Eof() ? 0 : ds_->Fields(0).AsInteger();
  ds_->Close();
  return n;
}

QList<int> TBadgeOubliReglages::Selection(const QString& jointures, const QString& condition) {
  QList<int> ids;
  const QString c = condition.trimmed();
  // The condition may come with or without its leading "and": "REGIME = 3" gets one added, "and
  // REGIME = 3" is taken as is, and an empty one leaves just "where 1 = 1", that is everybody the
  // joins keep.
  const QString et = c.isEmpty() || c.startsWith(S("and "), Qt::CaseInsensitive) ? S(" ") : S(" and ");
  ds_->OpenSQL(S("select INDIVIDU.ID from INDIVIDU ") + jointures + S(" where 1 = 1") + et + c +
               S(" order by INDIVIDU.ID"));
  for (ds_->First(); !ds_->Eof(); ds_->Next()) ids << ds_->Fields(0).AsInteger();
  ds_->Close();
  return ids;
}
