/*
 * Reads and writes three groups of rows through datasets bound to the global connection. The
 * common settings write each post straight away and show a failed write as a message, whereas the
 * per-panel properties hold posted changes until they are validated and throw when the write
 * fails. Validating or cancelling the properties goes through one routine that flags every row and
 * writes it together with whatever is still pending, so what must not be saved has to be dropped
 * beforehand. Remote commands are plain inserts, after which an already open history is reloaded.
 */
#include "terminals/devices/touch_panels.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"

namespace {
const QString ChampCondition = QStringLiteral("LIST_INDIVIDU_WHERE");
const QString MajConfig = QStringLiteral("DO_MAJ_CONFIG");
}  // namespace

// ---------------------------------------------------------------- TOUCHPANEL_PARAMS

TTouchPanelParams::TTouchPanelParams() {
  BindToGlobalConnection(params_);
  // Each change the form posts is written at once, as the panels read the
  // row at any moment.
  params_.AfterPost = [this](DataSet&) { appliquer(); };
}

QString TTouchPanelParams::TexteTableAbsente(const QString& erreur) {
  return QStringLiteral("La table TOUCHPANEL_PARAMS n'existe pas") + QStringLiteral("(") + erreur + QStringLiteral(")");
}

// An exception from the query becomes text in erreur_ instead of leaving the method, so a form can
// still open and show the reason. The old text is cleared first, so a successful reopening leaves
// no stale error.
bool TTouchPanelParams::Ouvrir() {
  erreur_.clear();
  try {
    params_.OpenSQL(QStringLiteral("select * from TOUCHPANEL_PARAMS"));
    return true;
  } catch (const std::exception& e) {
    erreur_ = MessageException(e);
    return false;
  }
}

// Active() is tested first, so the answer is false until Ouvrir has succeeded; after that it
// depends on whether the column came back with the select.
bool TTouchPanelParams::AvecTempo() const {
  return params_.Active() && params_.FindField(QStringLiteral("LIST_INDIVIDU_ADD_TEMPO"));
}
bool TTouchPanelParams::AvecAlarme() const {
  return params_.Active() && params_.FindField(QStringLiteral("ALARM_CREDITREPAS"));
}
bool TTouchPanelParams::AvecCondition() const { return params_.Active() && params_.FindField(ChampCondition); }

QString TTouchPanelParams::Condition() const {
  if (!AvecCondition() || params_.IsEmpty()) return QString();
  return params_.FieldByName(ChampCondition).AsString();
}

// An empty table gets its row here through Append, and an edit already under way is reused and
// posted along with the condition. Trimming serves only the emptiness test: "  " is stored as
// NULL, while " INDIVIDU.REGIME in (4) " keeps its outer spaces. Post then triggers AfterPost,
// which does the writing.
void TTouchPanelParams::SetCondition(const QString& condition) {
  if (!AvecCondition()) return;
  if (params_.IsEmpty()) params_.Append();
  else if (!params_.IsEditing()) params_.Edit();
  Field& f = params_.FieldByName(ChampCondition);
  if (condition.trimmed().isEmpty()) f.Clear();
  else f.SetAsString(condition);
  params_.Post();
}

QString TTouchPanelParams::LibelleSelections(const QString& condition) {
  return condition.trimmed().isEmpty() ? QString() : QStringLiteral(" : des sélections ont été faites");
}

// A nonzero result from ApplyUpdates is turned into an exception so that both kinds of failure
// reach the same message. Nothing is thrown on to the caller, which matters because this runs
// inside AfterPost.
void TTouchPanelParams::appliquer() {
  try {
    if (params_.ChangeCount() > 0 && params_.ApplyUpdates(0) > 0) throw Error(params_.LastReconcileError());
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

// Does nothing when Ouvrir failed. With no edit pending, the second branch writes the changes
// ChangeCount still reports.
void TTouchPanelParams::Enregistrer() {
  if (!params_.Active()) return;
  if (params_.IsEditing()) params_.Post();  // AfterPost writes it
  else appliquer();
}

// ---------------------------------------------------------------- LECTEUR_TOUCHPANEL

const QString TTouchPanelListe::QuestionValider = QStringLiteral(
    "Attention, les propriétés modifiées écraseront celles renseignées dans le TouchPanel. Confirmer ");

const QString TTouchPanelListe::AideProprietes = QStringLiteral(
    "Ports com : le TouchPanel a deux ports com (1 et 2) ; 0 quand un périphérique n'est pas branché. "
    "Le relais est normalement sur le port 1.\n"
    "Temps d'affichage des messages : entre 2000 et 10000 ms.\n"
    "Temps d'ouverture du relais : entre 50 et 1500 ms.\n"
    "Ne pas charger la liste des individus au démarrage : le chargement par une liaison série est lent ; "
    "la liste peut alors être chargée depuis la fenêtre des passages manuels.\n"
    "Délai max d'attente de la réponse de contrôle d'accès : 0 pour une attente infinie (il faut alors "
    "redémarrer le TouchPanel quand le serveur ne répond plus), ou de 2000 à 20000 ms ; les réponses "
    "arrivent normalement en moins de 1000 ms.");

TTouchPanelListe::TTouchPanelListe() {
  BindToGlobalConnection(liste_);
  liste_.SetIdKeyOnly(true);
  liste_.BeforePost = [](DataSet& ds) { VerifierPlages(ds); };
  // The names come from lecteurs_ and not from a join, so the select stays on one table. An ID
  // missing from the hash, such as 0, yields a default pair and therefore two empty texts.
  liste_.OnCalcFields = [this](DataSet& ds) {
    const int id = ds.FieldByName(QStringLiteral("ID")).AsInteger();
    const auto l = lecteurs_.value(id);
    ds.FieldByName(QStringLiteral("DESIGNATION")).SetAsString(l.first);
    ds.FieldByName(QStringLiteral("CONNEXIONINFO")).SetAsString(l.second);
  };
}

// The order matters: the probe decides whether MODELE must be declared, and lecteurs_ is filled
// before liste_ opens because OnCalcFields looks names up there.
void TTouchPanelListe::Ouvrir() {
  TZylClientDataSet sonde;
  BindToGlobalConnection(sonde);
  // The condition 1 = 2 matches no row, so only the column list is fetched.
  sonde.OpenSQL(QStringLiteral("select * from LECTEUR_TOUCHPANEL where 1 = 2"));
  avecModele_ = sonde.FindField(QStringLiteral("MODELE")) != nullptr;
  // The readers' names in one read; the pseudo-reader 0 has none to show.
  lecteurs_.clear();
  sonde.OpenSQL(QStringLiteral("select id, designation, connexioninfo from LECTEUR where id <> 0"));
  for (sonde.First(); !sonde.Eof(); sonde.Next())
    lecteurs_.insert(sonde.FieldByName(QStringLiteral("ID")).AsInteger(),
                     {sonde.FieldByName(QStringLiteral("DESIGNATION")).AsString(),
                      sonde.FieldByName(QStringLiteral("CONNEXIONINFO")).AsString()});
  liste_.Close();
  liste_.ClearDeclaredFields();
  liste_.AddField(QStringLiteral("DESIGNATION"), FieldType::String, 50, FieldKind::Calculated);
  liste_.AddField(QStringLiteral("CONNEXIONINFO"), FieldType::String, 255, FieldKind::Calculated);
  // A declared field the table lacks is an empty calculated one.
  if (!avecModele_) liste_.AddField(QStringLiteral("MODELE"), FieldType::String, 50, FieldKind::Calculated);
  liste_.OpenSQL(QStringLiteral("select * from LECTEUR_TOUCHPANEL order by id"));
}

// Runs as BeforePost and refuses a value by throwing. Bounds are inclusive: for
// TIMEOUT_CHECKACCES_MS, 20000 passes and 25000 gives "la valeur 25000 doit être comprise entre 0
// et 20000". A column the dataset lacks is skipped.
void TTouchPanelListe::VerifierPlages(DataSet& ds) {
  struct Plage {
    const char* champ;
    const char* libelle;
    int min, max;
  };
  static const Plage plages[] = {
      {"OPENRELAYDELAY_MS", "Temps d'ouverture du relais (ms)", 50, 5000},
      {"DISPLAYMSGACCESDELAY_MS", "Temps d'affichage des messages (ms) ", 2000, 15000},
      {"TIMEOUT_CHECKACCES_MS", "Délai max d'attente de la réponse de contrôle d'accès (ms)", 0, 20000},
      {"DO_MAJ_CONFIG", "DO_MAJ_CONFIG", 0, 1},
  };
  for (const Plage& p : plages) {
    Field* f = ds.FindField(QLatin1String(p.champ));
    // Only what the user changed: a panel may have written a value of its own.
    if (!f || f->IsNull() || f->Value() == f->OldValue()) continue;
    const int v = f->AsInteger();
    if (v < p.min || v > p.max)
      throw Error(QStringLiteral("%1 : la valeur %2 doit être comprise entre %3 et %4")
                      .arg(QString::fromUtf8(p.libelle).trimmed())
                      .arg(v)
                      .arg(p.min)
                      .arg(p.max));
  }
}

// Throws where the settings' namesake shows a message, so marquer can restore the controls and its
// caller learns that nothing was confirmed.
void TTouchPanelListe::appliquer() {
  if (liste_.ChangeCount() > 0 && liste_.ApplyUpdates(0) > 0) {
    const QString erreur = liste_.LastReconcileError();
    throw Error(erreur);
  }
}

// Posts the flag on every row, then writes all pending changes in one ApplyUpdates, including
// properties edited earlier. The current panel is remembered by ID, with -1 for an empty list
// because 0 is a possible ID, and found again after the Refresh. Controls are enabled again on
// both the normal and the failing path.
void TTouchPanelListe::marquer(int valeur) {
  const int id = liste_.IsEmpty() ? -1 : liste_.FieldByName(QStringLiteral("ID")).AsInteger();
  liste_.DisableControls();
  try {
    for (liste_.First(); !liste_.Eof(); liste_.Next()) {
      liste_.Edit();
      liste_.FieldByName(MajConfig).SetAsInteger(valeur);
      liste_.Post();
    }
    appliquer();
  } catch (...) {
    liste_.EnableControls();
    throw;
  }
  liste_.Refresh();
  if (id >= 0) liste_.Locate(QStringLiteral("ID"), id);
  liste_.EnableControls();
}

// The question comes before anything is touched, so a refusal leaves the typed value pending.
// CheckBrowseMode then settles the edit in progress before marquer moves through the rows.
bool TTouchPanelListe::Valider() {
  if (!ConfirmerOuiNon(QuestionValider, false)) return false;
  liste_.CheckBrowseMode();
  marquer(1);
  return true;
}

void TTouchPanelListe::Annuler() {
  // What is being typed is dropped like the rest, even a value out of its range.
  if (liste_.IsEditing()) liste_.Cancel();
  // Refresh has to precede marquer, which writes every pending change: in the other order the
  // values to be dropped would be saved along with the flag.
  const int id = liste_.IsEmpty() ? -1 : liste_.FieldByName(QStringLiteral("ID")).AsInteger();
  liste_.Refresh();  // the changes not written are dropped
  if (id >= 0) liste_.Locate(QStringLiteral("ID"), id);
  marquer(0);
}

QString TTouchPanelListe::TexteMiseAJour() const {
  if (!liste_.Active() || liste_.IsEmpty()) return QString();
  return liste_.FieldByName(MajConfig).AsInteger() == 1
             ? QStringLiteral("Les propriétés seront appliquées au prochain démarrage du TouchPanel")
             : QString();
}

// ---------------------------------------------------------------- commands

const QString TTouchPanelCommandes::RequeteHistorique = QStringLiteral(
    "select  cast(typ.designation  as varchar(40)) as \"Action\", todo.id, todo.\"dateheure_ask\" as demande ,  "
    "todo.lecteur as \"Pour lecteur\", done.\"dateheure\" as \"Fait à\", done.lecteur as \"Fait lecteur\"  "
    "from TOUCHPANEL_ACTION todo   left join TOUCHPANEL_ACTION_DONE done on done.id = todo.ID  "
    "join TOUCHPANEL_ACTION_TYPE typ on typ.ID = todo.\"ACTION\" "
    "where (current_timestamp - todo.\"dateheure_ask\") < 5  order by todo.\"dateheure_ask\" desc");

// Two datasets, so that the lists and inserts run on travail_ leave the rows shown from
// historique_ alone.
TTouchPanelCommandes::TTouchPanelCommandes() {
  BindToGlobalConnection(historique_);
  BindToGlobalConnection(travail_);
}

QList<TTouchPanelCommandes::Element> TTouchPanelCommandes::Types() {
  QList<Element> types;
  travail_.OpenSQL(QStringLiteral("select * from TOUCHPANEL_ACTION_TYPE where id >= 5 "));
  for (travail_.First(); !travail_.Eof(); travail_.Next())
    types.append({travail_.FieldByName(QStringLiteral("ID")).AsInteger(),
                  travail_.FieldByName(QStringLiteral("DESIGNATION")).AsString()});
  travail_.Close();
  return types;
}

// The inner join leaves out readers without a properties row, and l.id > 0 leaves out the
// pseudo-reader.
QList<TTouchPanelCommandes::Element> TTouchPanelCommandes::Panneaux() {
  QList<Element> panneaux;
  travail_.OpenSQL(QStringLiteral("select  l.id,  l.designation as designation from lecteur l join LECTEUR_TOUCHPANEL "
                                  "TP on tp.id = l.id where l.id > 0 order by l.designation "));
  for (travail_.First(); !travail_.Eof(); travail_.Next())
    panneaux.append({travail_.FieldByName(QStringLiteral("ID")).AsInteger(),
                     travail_.FieldByName(QStringLiteral("DESIGNATION")).AsString()});
  travail_.Close();
  return panneaux;
}

// The insert names no columns, so its values must follow the table's column order. For type 5 and
// panels 3 and 8, two rows are inserted and 2 is returned. `tous` wins over the list, which is
// then ignored, and returns 1.
int TTouchPanelCommandes::Enregistrer(int type, const QList<int>& panneaux, bool tous) {
  const QString debut = QStringLiteral("insert into TOUCHPANEL_ACTION values (gen_id(TOUCHPANEL_ACTION,1),") +
                        VarToSqlValue(type) + QStringLiteral(",CURRENT_TIMESTAMP ,");
  if (tous) {
    travail_.ExecSQL(debut + QStringLiteral("null)  "));
  } else if (!panneaux.isEmpty()) {
    travail_.InWriteTransaction([&] {
      for (int id : panneaux) travail_.ExecSQL(debut + VarToSqlValue(id) + QStringLiteral(")  "));
    });
  }
  const int n = tous ? 1 : int(panneaux.size());
  // A history that was never opened stays closed; an open one is reloaded to show the new rows.
  if (n > 0 && historique_.Active()) OuvrirHistorique();
  return n;
}

void TTouchPanelCommandes::Commander(int type, const QList<int>& panneaux, bool tous) {
  if (Enregistrer(type, panneaux, tous) == 0) {
    AfficheMessage(QStringLiteral("Aucun TouchPanel sélectionné"));
    return;
  }
  AfficheMessageTempo(QStringLiteral("Commande enregistrée"), 650);
}

// The current ID is read before OpenSQL replaces the rows; on a first opening there is none and
// Locate is skipped. Because of the left join, a command with two done rows appears twice, and one
// not yet done appears once.
void TTouchPanelCommandes::OuvrirHistorique() {
  const bool actif = historique_.Active() && !historique_.IsEmpty();
  const QVariant id = actif ? historique_.FieldByName(QStringLiteral("ID")).Value() : QVariant();
  historique_.OpenSQL(RequeteHistorique);
  historique_.FieldByName(QStringLiteral("DEMANDE")).DisplayLabel = QStringLiteral("Date demande");
  // The ID stays in the query for the Locate below, but the user does not see it.
  historique_.FieldByName(QStringLiteral("ID")).Visible = false;
  if (id.isValid() && !id.isNull()) historique_.Locate(QStringLiteral("ID"), id);
}
