/*
 * Runs the query on reader states and drives the rows of SCANNING_CONTROL. TScanningControl keeps
 * the stations open in one dataset, whose current row is the target of Commander and
 * SetControleEtat. Both write through ecrire, which updates that station's row, reads the table
 * again and returns to the same station. Ouvrir must come first: without an open, non-empty table
 * there is no current station and nothing is written.
 */
#include "terminals/devices/etats_lecteurs.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"

// The inner join leaves out a reader without a row in LECTEUR_ETAT; the left join keeps one whose
// state type is unknown, with a null etat.
const QString TLecteurEtat::Requete = QStringLiteral(
    "select l.id as id,l.designation as lecteur,let.designation as etat, le.actif  from LECTEUR l  join LECTEUR_ETAT "
    "le on le.lecteur = l.id  left join LECTEUR_ETAT_TYPE let on let.id = le.LECTEUR_ETAT_TYPE  order by actif, "
    "l.designation ");

TLecteurEtat::TLecteurEtat() { BindToGlobalConnection(etats_); }

void TLecteurEtat::Ouvrir() { etats_.OpenSQL(Requete); }

// ---------------------------------------------------------------- stations

const QString TScanningControl::NoteAction =
    QStringLiteral("Quand l'action aura été effectuée, le champ \"Action\" deviendra vide");
const QString TScanningControl::DelaiRefuse = QStringLiteral("Le délai doit être compris entre 10 et 300 sec");

TScanningControl::TScanningControl() {
  BindToGlobalConnection(postes_);
  // A separate dataset for the updates, so that they do not run on the one holding the station
  // rows.
  BindToGlobalConnection(travail_);
}

void TScanningControl::Ouvrir() { postes_.OpenSQL(QStringLiteral("select * from SCANNING_CONTROL")); }

QString TScanningControl::PosteCourant() const {
  if (!postes_.Active() || postes_.IsEmpty()) return QString();
  return postes_.FieldByName(QStringLiteral("COMPUTER_NAME")).AsString();
}

void TScanningControl::Rafraichir() {
  // Taken before the table is read again, since the position is found back by name.
  const QString poste = PosteCourant();
  Ouvrir();
  if (!poste.isEmpty()) postes_.Locate(QStringLiteral("COMPUTER_NAME"), poste);
}

QString TScanningControl::Question(const QString& poste) {
  return QStringLiteral("Confirmer l'action pour le scanning du PC ") + poste;
}

// colonne enters the SQL as it stands, so it must be a column name fixed in the code, as both
// callers pass; poste is quoted as a value.
void TScanningControl::ecrire(const QString& colonne, int valeur, const QString& poste) {
  travail_.ExecSQL(QStringLiteral("update SCANNING_CONTROL set ") + colonne + QStringLiteral(" = ") +
                   VarToSqlValue(valeur) + QStringLiteral(" where COMPUTER_NAME =") + QuotedStr(poste));
  Ouvrir();
  postes_.Locate(QStringLiteral("COMPUTER_NAME"), poste);
}

bool TScanningControl::Commander(int action) {
  // Read once before the question, so the station confirmed is the station written.
  const QString poste = PosteCourant();
  if (poste.isEmpty()) return false;
  if (AfficheMessageDlg(Question(poste), MessageKind::Question, MsgButton::Oui | MsgButton::Non) !=
      ModalResult::mrYes)
    return false;
  ecrire(QStringLiteral("scanning_action"), action, poste);
  AfficheMessage(NoteAction);
  return true;
}

int TScanningControl::ControleEtat() const {
  // 0 therefore means either no current station or a check switched off.
  if (!postes_.Active() || postes_.IsEmpty()) return 0;
  return postes_.FieldByName(QStringLiteral("CONTROLE_ETAT_SECONDE")).AsInteger();
}

void TScanningControl::SetControleEtat(int secondes) {
  // Checked before the station is looked up, so a bad delay raises even when there is none: 9 and
  // 301 are refused, 0, 10 and 300 pass.
  if (secondes != 0 && (secondes < 10 || secondes > 300)) throw Error(DelaiRefuse);
  const QString poste = PosteCourant();
  if (poste.isEmpty()) return;
  ecrire(QStringLiteral("CONTROLE_ETAT_SECONDE"), secondes, poste);
  AfficheMessage(secondes != 0 ? QStringLiteral("Le contrôle sera activé au redémarrage de ScanningControle")
                               : QStringLiteral("Le contrôle sera désactivé au redémarrage de ScanningControle"));
}
