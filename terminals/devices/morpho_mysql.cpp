/*
 * Keeps the users of the MorphoWave terminals in step with the individuals, through an ODBC
 * connection held by one shared TMorphoMySQL. The free functions at the end go through that
 * instance, which reads the setting and connects when it is first asked for. TZylMySQLConnectionDM
 * runs the bound statements and raises on failure, while TMorphoMySQL groups related writes in
 * transactions and does nothing when there is no usable link. Synchronisation, cleaning and
 * loading match the two databases by id, a terminal user having the id of its individual.
 */
#include "terminals/devices/morpho_mysql.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include <QtCore/QAtomicInteger>
#include <QtCore/QHash>
#include <QtSql/QSqlError>
#include <QtSql/QSqlRecord>
#include <exception>

namespace {

// The pointer is a static inside a function, so it is constructed at the first call and exists
// whenever the reset callback or Instance needs it, whatever the order of static initialisation.
std::unique_ptr<TMorphoMySQL>& instance() {
  static std::unique_ptr<TMorphoMySQL> morpho;
  return morpho;
}

// Registers the reset while the program's statics are initialised. Dropping the instance closes
// its connection, and the next Instance call reads the setting and connects again.
const bool reinitialisation = [] {
  RegisterProgramStateReset([] { instance().reset(); });
  return true;
}();

// An ODBC attribute value: braces around anything that could end or start
// an attribute, a closing brace doubled.
QString valeurOdbc(const QString& valeur) {
  // Leading or trailing blanks also call for braces. For example, "a;b}" becomes "{a;b}}}": the
  // closing brace is doubled, then the pair is put around the value.
  if (!valeur.contains(QLatin1Char(';')) && !valeur.contains(QLatin1Char('{')) &&
      !valeur.contains(QLatin1Char('}')) && !valeur.contains(QLatin1Char('=')) && valeur.trimmed() == valeur)
    return valeur;
  QString v = valeur;
  v.replace(QStringLiteral("}"), QStringLiteral("}}"));
  return QLatin1Char('{') + v + QLatin1Char('}');
}

// Gives exceptions a text even when the driver reports none.
QString texteErreur(const QSqlError& e) {
  QString t = e.text().trimmed();
  return t.isEmpty() ? QStringLiteral("Erreur inconnue") : t;
}

// The default serves both when there is no ini file object and when ReadString falls back on it.
QString lireReglage(const QString& cle, const QString& defaut) {
  if (TVarnokeCSv2Ini* ini = GlobalIni()) return ini->ReadString(QStringLiteral("Morpho"), cle, defaut);
  return defaut;
}

// Blanks around the text are ignored, so " 0 " counts as no badge. The test is on text, not on a
// number: "00" counts as a badge.
bool badgeVide(const QString& texte) {
  const QString t = texte.trimmed();
  return t.isEmpty() || t == QLatin1String("0");
}

}  // namespace

// ------------------------------------------------------------ TConnectionString

QString TConnectionString::ConnectionString() const {
  // "DSN=" must stay the first four characters, because Connecter cuts them off by position. With
  // data source "src", user "u" and no password the result is "DSN=src;UID=u".
  QString s = QStringLiteral("DSN=") + valeurOdbc(DataSource);
  if (!User.isEmpty()) s += QStringLiteral(";UID=") + valeurOdbc(User);
  if (!Password.isEmpty()) s += QStringLiteral(";PWD=") + valeurOdbc(Password);
  return s;
}

// ------------------------------------------------------------ TZylMySQLConnectionDM

TZylMySQLConnectionDM::TZylMySQLConnectionDM() {
  // Qt keeps its connections by name for the whole process, so each object takes its own number:
  // morpho_odbc_0, then morpho_odbc_1. Two objects sharing a name would share one connection.
  static QAtomicInteger<int> compteur;
  nom_ = QStringLiteral("morpho_odbc_%1").arg(compteur.fetchAndAddRelaxed(1));
}

// Qt wants no query or database handle left in use when a connection is removed. Deconnecter's
// local handle is gone by then, and in TMorphoMySQL liste_ is declared after connexion_, so it is
// destroyed before it.
TZylMySQLConnectionDM::~TZylMySQLConnectionDM() {
  Deconnecter();
  QSqlDatabase::removeDatabase(nom_);
}

// Closes the connection but leaves its name registered, so Connecter can use it again. The false
// argument keeps the lookup from opening the connection just to close it.
void TZylMySQLConnectionDM::Deconnecter() {
  if (!QSqlDatabase::contains(nom_)) return;
  QSqlDatabase db = QSqlDatabase::database(nom_, false);
  if (db.isOpen()) db.close();
}

bool TZylMySQLConnectionDM::Connecte() const {
  return QSqlDatabase::contains(nom_) && QSqlDatabase::database(nom_, false).isOpen();
}

void TZylMySQLConnectionDM::Connecter(const QString& dataSource, const QString& user, const QString& password) {
  Deconnecter();
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
    throw Error(QStringLiteral("Le pilote ODBC de Qt n'est pas installé"));
  // An existing registration is reused: calling addDatabase with the same name would replace the
  // connection while handles to it may remain.
  QSqlDatabase db = QSqlDatabase::contains(nom_) ? QSqlDatabase::database(nom_, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nom_);
  TConnectionString c;
  c.DataSource = dataSource;
  c.User = user;
  c.Password = password;
  // Qt's ODBC driver puts "DSN=" before a database name that names no
  // driver or server: it is given the string without it.
  db.setDatabaseName(c.ConnectionString().mid(4));
  // Limits the wait for a login to 10 seconds. It must be set before open, which is when
  // connection options are applied.
  db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
  if (!db.open()) throw Error(texteErreur(db.lastError()));
}

// The common path of all statements: values are bound by position, so their order must follow the
// question marks. Any failure to prepare or execute is raised, so callers receive only an executed
// query, placed before its first row.
QSqlQuery TZylMySQLConnectionDM::executer(const QString& sql, const QVariantList& valeurs) {
  if (!Connecte()) throw Error(QStringLiteral("La base MorphoWave n'est pas connectée"));
  QSqlQuery q(QSqlDatabase::database(nom_, false));
  // Must be set before the query is executed. The rows can then be read once, with next, and not
  // walked backwards.
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw Error(texteErreur(q.lastError()));
  // Texts go as their UTF-8 bytes: Qt's ODBC driver binds a QString with
  // its terminating zero counted, which MariaDB's driver stores.
  for (const QVariant& v : valeurs)
    q.addBindValue(v.typeId() == QMetaType::QString ? QVariant(v.toString().toUtf8()) : v);
  if (!q.exec()) throw Error(texteErreur(q.lastError()));
  return q;
}

void TZylMySQLConnectionDM::Executer(const QString& sql, const QVariantList& valeurs) { executer(sql, valeurs); }

// The value goes through text, so a character column holding " 12 " reads as 12, while "12a"
// raises. No row, a null and a stored 0 all give 0, which callers use as "none found".
int TZylMySQLConnectionDM::LireEntier(const QString& sql, const QVariantList& valeurs) {
  QSqlQuery q = executer(sql, valeurs);
  if (!q.next() || q.value(0).isNull()) return 0;
  bool ok = false;
  const int n = q.value(0).toString().trimmed().toInt(&ok);
  if (!ok) throw Error(QStringLiteral("'%1' n'est pas un nombre entier").arg(q.value(0).toString()));
  return n;
}

QString TZylMySQLConnectionDM::LireTexte(const QString& sql, const QVariantList& valeurs) {
  QSqlQuery q = executer(sql, valeurs);
  if (!q.next() || q.value(0).isNull()) return QString();
  return q.value(0).toString();
}

std::unique_ptr<QSqlQuery> TZylMySQLConnectionDM::OuvrirRequete(const QString& sql, const QVariantList& valeurs) {
  return std::make_unique<QSqlQuery>(executer(sql, valeurs));
}

// Only the outermost call begins and commits. A nested one, such as supprimer called from
// EnvoyerIndividu, just runs its body, and its exception travels up to the outer call, which rolls
// everything back.
void TZylMySQLConnectionDM::EnTransaction(const std::function<void()>& corps) {
  if (!Connecte()) throw Error(QStringLiteral("La base MorphoWave n'est pas connectée"));
  if (transactions_ > 0) {  // joins the one running
    corps();
    return;
  }
  QSqlDatabase db = QSqlDatabase::database(nom_, false);
  if (!db.transaction()) throw Error(texteErreur(db.lastError()));
  // Counted only once the transaction has really begun, so a failed start leaves the count at 0
  // and the next call can try again.
  ++transactions_;
  try {
    corps();
  } catch (...) {
    // The count is lowered before the rollback, and likewise before the commit below. Left at 1,
    // it would make later calls join a transaction that no longer exists, and nothing would commit
    // them.
    --transactions_;
    db.rollback();
    throw;
  }
  --transactions_;
  if (!db.commit()) {
    // The text is taken before the rollback, which may replace the last error.
    const QString e = texteErreur(db.lastError());
    db.rollback();
    throw Error(e);
  }
}

// ------------------------------------------------------------ TMorphoMySQL

const QString TMorphoMySQL::Groupe = QStringLiteral("Group 1");

// Creates the instance when there is none, at the first call or after a reset. References and
// pointers obtained from it must not be kept across a program state reset, which destroys it.
TMorphoMySQL& TMorphoMySQL::Instance() {
  (void)reinitialisation;
  std::unique_ptr<TMorphoMySQL>& m = instance();
  if (!m) m.reset(new TMorphoMySQL());
  return *m;
}

// Two failures are told apart. If the MORPHO setting cannot be read, the terminals silently count
// as not in use. If the setting is 1 but the connection fails, actif_ stays true, echec_ is set
// and the user is told. In both cases utilisable() is false and the constructor does not raise.
TMorphoMySQL::TMorphoMySQL() {
  try {
    TZylClientDataSet q;
    BindToGlobalConnection(q);
    actif_ = q.GetSQLInteger(QStringLiteral("select MORPHO from parametres_generaux")) == 1;
  } catch (const std::exception&) {
    actif_ = false;
  }
  // connexion_ stays null from here, which is why the public operations test utilisable() before
  // touching it.
  if (!actif_) return;
  connexion_ = std::make_unique<TZylMySQLConnectionDM>();
  try {
    connexion_->Connecter(lireReglage(QStringLiteral("DataSource"), QStringLiteral("morpho_maria_32")),
                          lireReglage(QStringLiteral("User"), QString()),
                          lireReglage(QStringLiteral("Password"), QString()));
  } catch (const std::exception& e) {
    echec_ = true;
    erreur_ = MessageException(e);
    AfficheMessage(QStringLiteral("Connection à la base MorphoWave impossible : ") + erreur_);
  }
}

// The access group rows go first, then the user, in one transaction: a failure on the second
// statement brings the group rows back. Callers must have checked utilisable().
void TMorphoMySQL::supprimer(int id) {
  connexion_->EnTransaction([&] {
    connexion_->Executer(QStringLiteral("delete from mmbb1_user_xref_accessgroup where user_Id = ?"), {id});
    connexion_->Executer(QStringLiteral("delete from mmbb1_users where id = ?"), {id});
  });
}

// Chooses between leaving, updating and inserting according to the number stored for this id, all
// in one transaction. The names are written only on insertion: an existing user keeps the ones it
// has.
int TMorphoMySQL::EnvoyerIndividu(int id, qint64 badge, const QString& prenom, const QString& nom) {
  if (!utilisable()) return 4;
  const QString wiegand = QString::number(badge);
  int resultat = 0;
  connexion_->EnTransaction([&] {
    const bool present =
        connexion_->LireEntier(QStringLiteral("select count(*) from mmbb1_users where id = ?"), {id}) > 0;
    const QString stocke =
        present ? connexion_->LireTexte(QStringLiteral("select WiegandUserValue1 from mmbb1_users where id = ?"), {id})
                : QString();
    // With badge 1234, a stored "1234" or " 1234 " needs no write, whereas a stored "0" goes to
    // the update below.
    if (present && !badgeVide(stocke) && stocke.trimmed() == wiegand) {
      resultat = 0;
    } else if (present) {
      // A stored number of 0 or nothing is a user still waiting for its
      // badge: it is given one, never inserted a second time.
      const int autre = connexion_->LireEntier(
          QStringLiteral("select id from mmbb1_users where WiegandUserValue1 = ? and id <> ?"), {wiegand, id});
      // A number that passes from one person to another must leave its former user first. If user
      // 7 holds 500 and user 12 now receives it, user 7 and its group rows are deleted, then user
      // 12 is updated. LireEntier gives 0 when nobody else holds it.
      if (autre > 0) supprimer(autre);
      connexion_->Executer(QStringLiteral("update mmbb1_users set WiegandUserValue1 = ? where id = ?"), {wiegand, id});
      resultat = 2;
    } else {
      connexion_->Executer(
          QStringLiteral("insert into mmbb1_users (id,firstname,lastname,WiegandUserValue1) values (?,?,?,?)"),
          {id, prenom, nom, wiegand});
      resultat = 1;
    }
    // The group and the membership are checked in all three cases, so a user whose badge was
    // already right still gets a missing group row, without changing the result returned.
    if (connexion_->LireEntier(QStringLiteral("select count(*) from mmbb1_accessgroup where name = ?"), {Groupe}) == 0)
      connexion_->Executer(QStringLiteral("insert into mmbb1_accessgroup values (?)"), {Groupe});
    // The count takes any group: a user already placed in another one is not added to Groupe.
    if (connexion_->LireEntier(QStringLiteral("select count(*) from mmbb1_user_xref_accessgroup where User_Id = ?"),
                               {id}) == 0)
      connexion_->Executer(QStringLiteral("insert into mmbb1_user_xref_accessgroup values (?,?)"), {id, Groupe});
  });
  return resultat;
}

void TMorphoMySQL::SupprimerUtilisateur(int id) {
  if (!utilisable()) return;
  supprimer(id);
}

// Empties both tables together or not at all. The access groups themselves stay.
void TMorphoMySQL::Vider() {
  if (!utilisable()) return;
  connexion_->EnTransaction([&] {
    connexion_->Executer(QStringLiteral("delete from mmbb1_user_xref_accessgroup "));
    connexion_->Executer(QStringLiteral("delete from mmbb1_users "));
  });
}

// The query belongs to the instance: the next call replaces it, so an earlier pointer must no
// longer be used. The join leaves out users without an access group row.
QSqlQuery* TMorphoMySQL::ListeUtilisateurs() {
  if (!utilisable()) return nullptr;
  liste_ = connexion_->OuvrirRequete(QStringLiteral(
      "select u.* from mmbb1_users u join mmbb1_user_xref_accessgroup a on a.user_Id = u.id "));
  return liste_.get();
}

// Even this test creates the instance, so the first call may connect and show the connection
// error.
bool IsMorphoActif() { return TMorphoMySQL::Instance().Actif(); }
int EnvoyerIndividuMorpho(int id, qint64 badge, const QString& prenom, const QString& nom) {
  return TMorphoMySQL::Instance().EnvoyerIndividu(id, badge, prenom, nom);
}
void SupprimerUtilisateurMorpho(int id) { TMorphoMySQL::Instance().SupprimerUtilisateur(id); }
void ViderMorpho() { TMorphoMySQL::Instance().Vider(); }
QSqlQuery* ListeUtilisateursMorpho() { return TMorphoMySQL::Instance().ListeUtilisateurs(); }

// ------------------------------------------------------------ synchronisation

QString TResultatSynchroMorpho::Message() const {
  // Each refused individual adds one line after the three counts. A cancelled run gives the same
  // text, with the counts of the rows handled before it stopped.
  QString m = QString::number(Ajoutes) + QStringLiteral(" individus ont été ajoutés ") + QLatin1Char('\n') +
              QString::number(MisAJour) + QStringLiteral(" individus ont été MAJ (badge) ") + QLatin1Char('\n') +
              QString::number(Inchanges) + QStringLiteral(" individus n'ont pas changé ");
  for (const QString& e : Erreurs) m += QLatin1Char('\n') + e;
  return m;
}

TResultatSynchroMorpho SynchroniserIndividusMorpho(DataSet& individus, ProgressionEnCours* progression) {
  TResultatSynchroMorpho r;
  int n = 0;
  for (individus.First(); !individus.Eof(); individus.Next()) {
    const int id = individus.FieldByName(QStringLiteral("ID")).AsInteger();
    const QString nom = individus.FieldByName(QStringLiteral("NOM")).AsString();
    const QString prenom = individus.FieldByName(QStringLiteral("PRENOM")).AsString();
    // The try surrounds a single row: a refusal rolls back that individual's transaction only, and
    // those already sent stay committed.
    try {
      switch (EnvoyerIndividuMorpho(id, individus.FieldByName(QStringLiteral("BADGE")).AsLargeInt(), prenom, nom)) {
        case 1: ++r.Ajoutes; break;
        case 2: ++r.MisAJour; break;
        default: ++r.Inchanges; break;
      }
    } catch (const std::exception& e) {
      r.Erreurs << QStringLiteral("%1 %2 (%3) : %4").arg(nom, prenom, QString::number(id), MessageException(e));
    }
    if (progression) {
      // The cancel is looked at after the row has been sent and counted, so the result agrees with
      // what was written. The dataset is then left on that row.
      progression->Position(++n);
      if (progression->Annulee()) {
        r.Annulee = true;
        break;
      }
    }
  }
  return r;
}

int SupprimerMorphoSansBadgeVarnoke() {
  // Without a usable link the function stops here, before reading the individuals.
  QSqlQuery* terminaux = ListeUtilisateursMorpho();
  if (!terminaux) return 0;
  QHash<int, QString> badges;
  TZylClientDataSet individus;
  BindToGlobalConnection(individus);
  individus.OpenSQL(QStringLiteral("select id, badge, nom, prenom from individu"));
  for (individus.First(); !individus.Eof(); individus.Next())
    badges.insert(individus.FieldByName(QStringLiteral("ID")).AsInteger(),
                  individus.FieldByName(QStringLiteral("BADGE")).AsString());
  individus.Close();
  // The ids are gathered first and deleted after the reading, so that no user is deleted while the
  // list is still being walked.
  QList<int> aSupprimer;
  while (terminaux->next()) {
    const int id = terminaux->value(QStringLiteral("id")).toInt();
    const auto it = badges.constFind(id);
    // An id unknown to individu and an individual with an empty badge are treated alike. If 7 does
    // not exist, 8 has badge "0" and 9 has "1234", then 7 and 8 are removed.
    if (it == badges.constEnd() || badgeVide(*it)) aSupprimer << id;
  }
  // Each deletion is its own transaction: if one raises, the earlier ones remain done and no count
  // is returned.
  for (int id : aSupprimer) SupprimerUtilisateurMorpho(id);
  return aSupprimer.size();
}

void ChargerIndividusMorpho(TZylClientDataSet& cible, const QString& condition) {
  // Terminal numbers by user id. The map stays empty without a link, and the individuals are then
  // loaded with no BADGE_MORPHO.
  QHash<int, QString> wiegand;
  if (QSqlQuery* terminaux = ListeUtilisateursMorpho())
    while (terminaux->next())
      wiegand.insert(terminaux->value(QStringLiteral("id")).toInt(),
                     terminaux->value(QStringLiteral("WiegandUserValue1")).toString());
  QString c = condition.trimmed();
  // The query already has a where clause, so the condition must continue it: "x = 1" becomes "and
  // x = 1", while "AND x = 1" is left alone.
  if (!c.isEmpty() && !c.startsWith(QLatin1String("and "), Qt::CaseInsensitive)) c = QStringLiteral("and ") + c;
  TZylClientDataSet individus;
  BindToGlobalConnection(individus);
  individus.OpenSQL(QStringLiteral("select id, badge, nom, prenom from individu where badge is not null ") +
                    (c.isEmpty() ? QString() : QLatin1Char(' ') + c) + QStringLiteral(" order by badge"));
  // The target is closed and its old fields cleared before they are defined again, since the same
  // dataset is refilled at each refresh.
  cible.Close();
  cible.FieldDefs().Clear();
  cible.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
  cible.FieldDefs().Add(QStringLiteral("BADGE"), FieldType::LargeInt);
  cible.FieldDefs().Add(QStringLiteral("BADGE_MORPHO"), FieldType::String, 30);
  cible.FieldDefs().Add(QStringLiteral("NOM"), FieldType::String, 50);
  cible.FieldDefs().Add(QStringLiteral("PRENOM"), FieldType::String, 50);
  cible.CreateDataSet();
  for (individus.First(); !individus.Eof(); individus.Next()) {
    const int id = individus.FieldByName(QStringLiteral("ID")).AsInteger();
    cible.Append();
    cible.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    cible.FieldByName(QStringLiteral("BADGE")).SetValue(individus.FieldByName(QStringLiteral("BADGE")).Value());
    // Left unset when the terminals have no user with this id.
    if (wiegand.contains(id)) cible.FieldByName(QStringLiteral("BADGE_MORPHO")).SetAsString(wiegand.value(id));
    cible.FieldByName(QStringLiteral("NOM")).SetAsString(individus.FieldByName(QStringLiteral("NOM")).AsString());
    cible.FieldByName(QStringLiteral("PRENOM")).SetAsString(individus.FieldByName(QStringLiteral("PRENOM")).AsString());
    cible.Post();
  }
  // Puts the dataset back on its first row, as the appends left it on the last one.
  cible.First();
}
