/*
 * Reads and keeps the kiosks' log, and manages the bans on kiosk functions. TTelecollecteLog shows
 * one view at a time in a single dataset: the condition, for example from ConditionJour, goes
 * through Requete into Afficher, and the message, deletion and export then work on that open list.
 * SonderColonnes has to run before a view is opened for the optional columns of this database to
 * be taken into account. TBorneInterdit opens the lists of functions, establishments and regimes,
 * writes additions and deletions through a separate dataset, and reloads the list of bans after
 * each.
 */
#include "terminals/devices/bornes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "foundation/common/text_files.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include <QtCore/QFile>

const QString TTelecollecteLog::SuppressionRefusee =
    QStringLiteral("Il n'est pas possible de supprimer un enregistrement (sauf debug) ");

TTelecollecteLog::TTelecollecteLog() { BindToGlobalConnection(liste_); }

// Finds out what this database has, by opening queries whose condition is never true: no row is
// read, but the fields are known. Requete leaves out the columns found missing, since naming one
// would make the whole query fail.
void TTelecollecteLog::SonderColonnes() {
  TZylClientDataSet sonde;
  BindToGlobalConnection(sonde);
  sonde.OpenSQL(QStringLiteral("select * from BORNE_TELECOLLECTE where 1 = 2"));
  avecRemise_ = sonde.FindField(QStringLiteral("REMISE_NUM")) != nullptr;
  avecSansContact_ = sonde.FindField(QStringLiteral("SANS_CONTACT")) != nullptr;
  if (avecSansContact_) {
    // The tickets' contactless column comes with the telecollections' one;
    // a ticket table left without it must not make the view fail.
    try {
      // Telecollections and tickets share one flag, so when both tables can be read it stays true
      // only if both have the column.
      sonde.OpenSQL(QStringLiteral("select * from BORNE_TICKET where 1 = 2"));
      avecSansContact_ = sonde.FindField(QStringLiteral("SANS_CONTACT")) != nullptr;
    } catch (const std::exception&) {
    }
  }
  // The coin machine's levels: a table its own program makes.
  try {
    // Opening fails when the table does not exist, and this failure is the answer.
    sonde.OpenSQL(QStringLiteral("select * from CASH_NIVEAUX where 1 = 2"));
    avecNiveauxCash_ = true;
  } catch (const std::exception&) {
    avecNiveauxCash_ = false;
  }
}

// Gives the SQL condition for one day, whatever the time in `jour`. Telecollections run overnight,
// so their day goes from 21:00 to 06:30 the next morning: for 12 March, from 12 March 21:00 to 13
// March 06:30. The other views go from midnight to midnight; `between` includes both ends.
QString TTelecollecteLog::ConditionJour(VueBorne vue, DateTime jour) {
  const DateTime d = jour.datePart();
  if (vue == VueBorne::Telecollectes)
    return QStringLiteral(" dateheure between ") + DateTimeToSQL(d.addMs(21 * 3600000LL)) + QStringLiteral(" and ") +
           DateTimeToSQL(d.addDays(1).addMs(6 * 3600000LL + 30 * 60000LL));
  return QStringLiteral(" dateheure between ") + DateTimeToSQL(d) + QStringLiteral(" and ") +
         DateTimeToSQL(d.addDays(1));
}

// Builds the query of a view. The condition goes in as SQL text right after `where`, so it can be
// neither empty nor a raw value typed by a user. The coin levels ignore it.
QString TTelecollecteLog::Requete(VueBorne vue, const QString& condition) const {
  switch (vue) {
    case VueBorne::Telecollectes:
      return QStringLiteral("select id_borne, dateheure , montant ") +
             (avecSansContact_ ? QStringLiteral(", sans_contact") : QString()) + QStringLiteral(", msg , id ") +
             (avecRemise_ ? QStringLiteral(", remise_num, fichier_num, dateheure_saved ") : QString()) +
             QStringLiteral(" from BORNE_TELECOLLECTE where ") + condition + QStringLiteral(" order by dateheure desc");
    case VueBorne::Tickets:
      // The amount comes and goes with the contactless column. A value other than 1, null
      // included, reads "Non".
      return QStringLiteral("select id_borne, dateheure  ") +
             (avecSansContact_ ? QStringLiteral(", montant , case sans_contact when 1 then ") + QuotedStr(u"Oui") +
                                     QStringLiteral(" else ") + QuotedStr(u"Non") + QStringLiteral(" end as sanscontact")
                               : QString()) +
             QStringLiteral(" , nomprenom as \"Nom prenom\" , msg from BORNE_TICKET where ") + condition +
             QStringLiteral(" order by dateheure desc");
    case VueBorne::Enregistrements:
      // The fixed filter follows the condition with `and`, which binds tighter than `or`: a
      // condition that holds an `or` must come in brackets.
      return QStringLiteral("select id_borne, dateheure, montant, nomprenom as \"Nom prenom\", msg  from "
                            "BORNE_TRANSACTION where ") +
             condition + QStringLiteral(" and REPONSE = 0 and ENREG1_SOLVA0 = 1  order by dateheure desc");
    case VueBorne::NiveauxCash:
      // Only the latest reading: the rows that carry the highest jour_heure.
      return QStringLiteral("select *  from CASH_NIVEAUX where jour_heure = (select max(jour_heure) from CASH_NIVEAUX)");
  }
  return QString();
}

// The coin levels show the present state, so their title leaves `suite` out.
QString TTelecollecteLog::Titre(VueBorne vue, const QString& suite) {
  switch (vue) {
    case VueBorne::Telecollectes: return QStringLiteral("Telecollecte ") + suite;
    case VueBorne::Tickets:
    case VueBorne::Enregistrements: return QStringLiteral("Tickets ") + suite;
    case VueBorne::NiveauxCash: return QStringLiteral("Niveaux courant du monnayeur");
  }
  return QString();
}

QString TTelecollecteLog::LibelleJour(VueBorne vue) {
  switch (vue) {
    case VueBorne::Telecollectes: return QStringLiteral("Telecollectes du : ");
    case VueBorne::Tickets:
    case VueBorne::Enregistrements: return QStringLiteral("Tickets du : ");
    case VueBorne::NiveauxCash: return QStringLiteral("Niveaux courant du monnayeur du : ");
  }
  return QString();
}

// Sends the edits still held in the list to the database. CheckBrowseMode first closes a row being
// edited, so that ChangeCount includes it. A refused update becomes an exception caught here: the
// user sees the message and the caller goes on.
void TTelecollecteLog::EnregistrerEnAttente() {
  try {
    if (!liste_.Active()) return;
    liste_.CheckBrowseMode();
    if (liste_.ChangeCount() > 0 && liste_.ApplyUpdates(0) > 0) throw Error(liste_.LastReconcileError());
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

void TTelecollecteLog::Afficher(VueBorne vue, const QString& condition) {
  // Must come before OpenSQL, which replaces the rows of the same dataset, and with them any edit
  // not yet sent.
  EnregistrerEnAttente();
  vue_ = vue;
  liste_.OpenSQL(Requete(vue, condition));
  // The fields belong to the query just opened, so the format is set again at each opening; 1234.5
  // shows with two decimals and a thousands separator.
  for (int i = 0; i < liste_.FieldCount(); ++i)
    if (liste_.Fields(i).DataType() == FieldType::Money) liste_.Fields(i).DisplayFormat = QStringLiteral("#,##0.00");
}

// The full text of the current row. Empty when there is no row to read, and for the coin levels,
// which are not messages.
QString TTelecollecteLog::Message() const {
  if (vue_ == VueBorne::NiveauxCash || !liste_.Active() || liste_.IsEmpty()) return QString();
  const Field* msg = liste_.FindField(QStringLiteral("MSG"));
  return msg ? msg->AsString() : QString();
}

// Adds one telecollection, independent of the list on display, which does not show it until
// reopened.
void TTelecollecteLog::EnregistrerTicket(const QStringList& lignes, DateTime dateHeure, int borne) {
  TZylClientDataSet ticket, generateur;
  BindToGlobalConnection(ticket);
  BindToGlobalConnection(generateur);
  ticket.SetIdKeyOnly(true);
  // Opened without rows, only to get the table's fields for the new record.
  ticket.OpenSQL(QStringLiteral("select * from BORNE_TELECOLLECTE where 1 = 2"));
  // The ID comes from the generator named like the table. A generator is not rolled back, so a
  // failed insert leaves a gap, never a repeated number.
  const int id = generateur.GetSQLInteger(QStringLiteral(" select gen_id(") + QStringLiteral("BORNE_TELECOLLECTE") +
                                      QStringLiteral(",1) from rdb$database "));
  ticket.Append();
  ticket.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  // Without a known kiosk (0 or less) the column is not filled in.
  if (borne > 0) ticket.FieldByName(QStringLiteral("ID_BORNE")).SetAsInteger(borne);
  ticket.FieldByName(QStringLiteral("DATEHEURE")).SetAsDateTime(dateHeure);
  ticket.FieldByName(QStringLiteral("MSG")).SetAsString(lignes.join(QStringLiteral("\r\n")));
  ticket.Post();
  // ApplyUpdates returns the number of errors instead of throwing; without this test a ticket that
  // was not written would go unnoticed.
  if (ticket.ApplyUpdates(0) > 0) throw Error(ticket.LastReconcileError());
}

// Outside debug mode it throws even when there is nothing to delete, as the check comes first.
void TTelecollecteLog::SupprimerCourant() {
  if (!IsDebugMode()) throw Error(SuppressionRefusee);
  if (!liste_.Active() || liste_.IsEmpty()) return;
  liste_.Delete();
  // Delete acts only on the dataset in memory until the updates are applied. If the database
  // refuses, the error text is copied first, then CancelUpdates puts the row back so that the list
  // matches the table again.
  if (liste_.ApplyUpdates(0) > 0) {
    const QString erreur = liste_.LastReconcileError();
    liste_.CancelUpdates();
    throw Error(erreur);
  }
}

// Writes the whole list as UTF-8 text, one field per line. A record ends with an extra CR LF, so
// the fields 3 and 12.50 give "3\n12.50\n\r\n". A closed list gives an empty file.
void TTelecollecteLog::EcrireListe(const QString& chemin) {
  // The terminals' transactions: the owner's alone, whole or not at all.
  if (!liste_.Active()) {
    EcrireFichierOctets(chemin, QByteArray(), AccesFichier::ProprietaireSeul);
    return;
  }
  // The loop moves the list's own cursor, so the position is noted and the controls are cut off to
  // keep a bound grid from following. Both are restored afterwards; an empty list has no position
  // to return to.
  const int rec = liste_.RecNo();
  liste_.DisableControls();
  QByteArray texte;
  for (liste_.First(); !liste_.Eof(); liste_.Next()) {
    QString ligne;
    for (int i = 0; i < liste_.FieldCount(); ++i) ligne += liste_.Fields(i).AsString() + QLatin1Char('\n');
    texte += ligne.toUtf8() + "\r\n";
  }
  if (rec > 0) liste_.SetRecNo(rec);
  liste_.EnableControls();
  EcrireFichierOctets(chemin, texte, AccesFichier::ProprietaireSeul);
}

// ---------------------------------------------------------------- prohibitions

const QString TBorneInterdit::RequeteListe = QStringLiteral(
    "select b.id, id_borne,  cast(substring(e.DESIGNATION from 1 for 29) as varchar(30)) as nom, 'etab__' as typeInt, "
    "fonction,  bf.DESIGNATION as fonctiondes  from BORNE_ETABLISSEMENT_INTERDIT b   left join BORNE_FONCTION bf on "
    "bf.id = b.FONCTION  left join etablissement e on e.id = b.ETABLISSEMENT  union  select b.id, id_borne,  "
    "cast(substring(r.DESIGNATION from 1 for 29) as varchar(30)) as nom, 'regime' as typeInt, fonction,  "
    "bf.DESIGNATION as fonctiondes   from BORNE_REGIME_INTERDIT b  left join BORNE_FONCTION bf on bf.id = b.FONCTION "
    "  left join regime r on r.id = b.REGIME  order by 3  ");

// All five datasets need the connection before their first query.
TBorneInterdit::TBorneInterdit() {
  for (TZylClientDataSet* ds : {&liste_, &fonctions_, &etablissements_, &regimes_, &travail_})
    BindToGlobalConnection(*ds);
}

// Opens the three reference lists before the bans. They also feed `nom`, so until this has run the
// confirmation questions show no name.
void TBorneInterdit::Charger() {
  fonctions_.OpenSQL(QStringLiteral("select * from borne_fonction"));
  etablissements_.OpenSQL(QStringLiteral("select id, designation from etablissement  order by designation"));
  regimes_.OpenSQL(QStringLiteral("select id, designation from regime order by designation"));
  Afficher();
}

void TBorneInterdit::Afficher() { liste_.OpenSQL(RequeteListe); }

// Finds the name for the questions to the user; an empty text, not an error, when the list is
// closed or the ID is not in it.
QString TBorneInterdit::nom(TZylClientDataSet& liste, int id) const {
  return liste.Active() ? liste.Lookup(QStringLiteral("ID"), id, QStringLiteral("DESIGNATION")).toString() : QString();
}

// Returns false only when the user says no; an SQL error is thrown to the caller. The ban list is
// reopened after the insert, as `travail_` writes straight to the table and the open list would
// not show the new row.
bool TBorneInterdit::AjouterRegime(int borne, int regime, int fonction) {
  if (!ConfirmerOuiNon(QStringLiteral("confirmer l'ajout d'une interdiction pour le régime ") + nom(regimes_, regime) +
                           QStringLiteral(" ?"),
                       true))
    return false;
  travail_.ExecSQL(QStringLiteral("insert into BORNE_REGIME_INTERDIT (id,id_borne,regime,fonction)  values "
                                  "(gen_id(BORNE_REGIME_INTERDIT,1),") +
                   IntToSQL(borne) + QStringLiteral(",") + IntToSQL(regime) + QStringLiteral(",") + IntToSQL(fonction) +
                   QStringLiteral(")"));
  Afficher();
  return true;
}

// Same course as for a regime, with its own table and its own generator.
bool TBorneInterdit::AjouterEtablissement(int borne, int etablissement, int fonction) {
  if (!ConfirmerOuiNon(QStringLiteral("confirmer l'ajout d'une interdiction pour l'établissement ") +
                           nom(etablissements_, etablissement) + QStringLiteral(" ?"),
                       true))
    return false;
  travail_.ExecSQL(QStringLiteral("insert into BORNE_ETABLISSEMENT_INTERDIT (id,id_borne,etablissement,fonction)  "
                                  "values (gen_id(BORNE_ETABLISSEMENT_INTERDIT,1),") +
                   IntToSQL(borne) + QStringLiteral(",") + IntToSQL(etablissement) + QStringLiteral(",") +
                   IntToSQL(fonction) + QStringLiteral(")"));
  Afficher();
  return true;
}

// Deletes the ban on the current row of the list. False means that there was no row or that the
// user said no.
bool TBorneInterdit::SupprimerCourant() {
  if (!liste_.Active() || liste_.IsEmpty()) return false;
  const QString guillemet = QStringLiteral("\"");
  if (!ConfirmerOuiNon(QStringLiteral("confirmer le suppression de l' interdiction ") + guillemet +
                           liste_.FieldByName(QStringLiteral("FONCTIONDES")).AsString() + guillemet +
                           QStringLiteral(" pour ") + guillemet + liste_.FieldByName(QStringLiteral("NOM")).AsString() +
                           guillemet + QStringLiteral(" ?"),
                       true))
    return false;
  const int id = liste_.FieldByName(QStringLiteral("ID")).AsInteger();
  // The list joins two tables that number their rows separately, so ID 7 may exist in both and the
  // type has to choose the table. The text must match the one in RequeteListe; 'etab__' and
  // 'regime' are both six characters long, so the union pads neither with spaces and the exact
  // comparison holds.
  const bool regime = liste_.FieldByName(QStringLiteral("TYPEINT")).AsString() == QLatin1String("regime");
  travail_.ExecSQL((regime ? QStringLiteral("delete from BORNE_REGIME_INTERDIT where id = ")
                           : QStringLiteral("delete from BORNE_ETABLISSEMENT_INTERDIT where id = ")) +
                   VarToSqlValue(id));
  Afficher();
  return true;
}
