/*
 * Imports pupils from a GEP export, a set of DBF tables, into INDIVIDU and the tables it refers
 * to. PreparerDossiers must run first, since it sets the working folder and backup path that
 * Executer relies on; Executer then backs up the database, fills the folder and calls
 * LancerImport, which works in one transaction. Existing people are loaded into memory maps, and
 * the pupils' records are filtered, matched by matricule or name through eleve_, then updated at
 * once or queued in enAttente_. appliquerLot writes the queue in batches. Warnings go through
 * Avertir, and dialogs and side tasks are replaceable callbacks.
 */
#include "exchange/import_gep.h"
#include "exchange/references_import.h"
#include "exchange/import_gep_interne.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "exchange/nationalites_gep.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/table_dbf.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/common/zip_extraction.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/message_exception.h"
#include "platform/base/win1252.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <algorithm>

// Tries UTF-8 first for bytes above 0x7F and falls back on the DOS code page. A lone 0x82, "é" in
// DOS, is invalid UTF-8 and so takes the fallback. The argument is a copy because DosToAnsi
// converts it in place.
QString TexteGep(QByteArray octets) {
  const bool ascii = std::all_of(octets.begin(), octets.end(), [](char c) { return uchar(c) < 0x80; });
  if (!ascii) {
    // Stateless: a text ending on a byte that opens a UTF-8 sequence (a DOS
    // "É") is an error, not a sequence kept for later ("ANDR\xC9" read "ANDR").
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The type must stay QString: decode() returns a lazy object, and the bytes are decoded only
    // on conversion. With auto, hasError() would be asked before anything had been decoded.
    const QString texte = utf8.decode(octets);
    if (!utf8.hasError()) return texte;
  }
  DosToAnsi(octets);
  return Win1252::decode(octets);
}

namespace {
QString dos(const QByteArray& octets) { return TexteGep(octets); }
// In eleve_ an id of 0 means "no reference"; the column must receive NULL instead.
QVariant ouNul(int id) { return id > 0 ? QVariant(id) : QVariant(); }
// NULL and 0 both count as no value, so a badge of 0 is treated as missing.
bool vide(const QVariant& v) { return v.isNull() || !v.isValid() || v.toInt() == 0; }
}  // namespace

// The order matters: a position minus one is the regime digit PasseFiltreRegime compares.
// "DEMI-PENSION" is at position 3, hence digit 2; the first and last entries let every code
// through.
QStringList ElementsFiltreRegimeGep() {
  return {QStringLiteral("TOUS"),           QStringLiteral("EXTERNE"),
          QStringLiteral("EXTERNE SURVEILLÉ"), QStringLiteral("DEMI-PENSION"),
          QStringLiteral("INTERNE"),        QStringLiteral("INTERNE EXTERNÉ"),
          QStringLiteral("INTERNE HÉBERGÉ"), QStringLiteral("DEMI-PENSION HÉBERGÉ"),
          QStringLiteral("INTERNE DEMI-HÉBERGÉ"), QStringLiteral("INDETERMINÉ")};
}

TImportGep::TImportGep(SqlConnection* connexion) : connexion_(connexion) {
  // Returns false with the reason in erreur, which Executer puts in front of its question to the
  // user.
  CopieBase = [](const QString& destination, QString& erreur) {
    TVarnokeCSv2Ini* ini = GlobalIni();
    if (!ini) {
      erreur = QStringLiteral("Aucun fichier de configuration");
      return false;
    }
    if (ini->CopyDatabaseTo(destination, false)) return true;
    erreur = ini->GetBackupErrorMessage(destination);
    return false;
  };
  Message = [](const QString& t) { AfficheMessage(t); };
  MessageErreur = [](const QString& t) { AfficheMessageErreur(t); };
  Question = [](const QString& t) { return Confirmer(t); };
  // Without the central module there is nothing to call, and the import goes on without this step.
  CreerPortesMonnaie = [] {
    if (Tcdm* central = cdm()) central->CreerPorteMonnaiesPeriodeCourante();
  };
  QuotientFamilialParDefaut = [](DataSet& ds) {
    if (TCDM2* module = CDM2()) module->IndividuCDSBeforePost(ds);
  };
}

TImportGep::~TImportGep() = default;

// ---------------------------------------------------------------- folders and log

void TImportGep::PreparerDossiers(const QString& installPath) {
  // An empty path is left as it is, which makes the folders relative to the current directory.
  // Otherwise a separator is added, since the names below are simply appended.
  QString base = installPath;
  if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
    base += QLatin1Char('/');
  // Both paths keep their final slash because file names are concatenated to them later.
  dossierTravail_ = base + QStringLiteral("Database/GEP/");
  dossierCopie_ = dossierTravail_ + QStringLiteral("copy/");
  if (!QDir().mkpath(dossierTravail_))
    throw Error(dossierTravail_ + QStringLiteral("Impossible de créer le répertoire !"));
  if (!QDir().mkpath(dossierCopie_))
    throw Error(dossierCopie_ + QStringLiteral(" : Impossible de créer le répertoire !"));
  // The copy takes the file name of the configured database, with a fixed name when there is no
  // configuration.
  QString nomBase;
  if (TVarnokeCSv2Ini* ini = GlobalIni()) nomBase = QFileInfo(ini->GetBaseFileName()).fileName();
  if (nomBase.isEmpty()) nomBase = QStringLiteral("VARNOKE.GDB");
  CheminCopieBase = dossierCopie_ + nomBase;
}

// Optional: without a logger, Avertir still collects the warnings for the final display.
void TImportGep::OuvrirLog(const QString& installPath) {
  logger_ = std::make_unique<TLogger>(nullptr, QDir(installPath).filePath(QStringLiteral("ImportGepLog.txt")), 6);
}

void TImportGep::Avertir(const QString& texte) {
  avertissements_ << texte;
  if (logger_) logger_->Write(texte, 1);
}

// ---------------------------------------------------------------- the window's data

std::vector<EtablissementGep> TImportGep::Etablissements(SqlConnection* connexion) {
  SqlConnection* c = connexion ? connexion : GlobalSQLConnection();
  if (!c) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  std::vector<EtablissementGep> liste;
  // Even a plain read runs in a guarded transaction, closed by the explicit commit once the
  // statement is finished.
  WriteGuard guard(*c);
  Statement st(guard.transaction(), QStringLiteral("select ID, DESIGNATION, CODE from ETABLISSEMENT order by ID"));
  st.open();
  while (st.next()) liste.push_back({st.value(0).toInt(), st.value(1).toString(), st.value(2).toString()});
  st.close();
  guard.commit();
  return liste;
}

// With no connection given, the server module chooses the number if it exists. Otherwise the
// result is the highest badge plus one: 412 gives 413, and an empty table gives 1.
int TImportGep::BadgeSuivant(SqlConnection* connexion) {
  if (!connexion)
    if (TServeurRDM* serveur = ServeurRDM()) return serveur->GetNextBadgeNumber();
  SqlConnection* c = connexion ? connexion : GlobalSQLConnection();
  if (!c) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  WriteGuard guard(*c);
  const int badge = selectValue(guard.transaction(), QStringLiteral("select coalesce(max(BADGE), 0) + 1 from INDIVIDU")).toInt();
  guard.commit();
  return badge;
}

// ---------------------------------------------------------------- the run with its messages

bool TImportGep::SauvegarderBase(QString& erreur) {
  // The previous copy is removed first, so that after a failed backup an older file is not taken
  // for the current one.
  QFile::remove(CheminCopieBase);
  CopieFaite = CopieBase && CopieBase(CheminCopieBase, erreur);
  return CopieFaite;
}

// Stops early in two cases: the backup failed and the user declines to go on, or the files could
// not be prepared. An error raised by LancerImport is caught here and kept in EchecImport.
TImportGep::Fin TImportGep::Executer(const QString& fichier, const OptionsImportGep& options, TVarnokeCSv2Ini* ini) {
  EchecImport = false;
  QString erreur;
  if (!SauvegarderBase(erreur)) {
    if (!Question(erreur + QStringLiteral("\r\r") + QStringLiteral(" Souhaitez vous malgré tout continuer ?")))
      return Fin::Copie;
  }
  // True means failure, and the user has already seen the message.
  if (PrepareGEPfiles(fichier)) return Fin::Preparation;
  LogDiagnostic(QStringLiteral("après PrepareGEPfiles"));
  // Warnings of an earlier run are dropped, since the same object can be executed again.
  avertissements_.clear();
  try {
    LancerImport(options);
  } catch (const std::exception& e) {
    EchecImport = true;
    MessageErreur(QStringLiteral("Erreur à l'importation :") + MessageException(e));
    LogDiagnostic(QStringLiteral("Erreur à l'importation :") + MessageException(e));
  }
  // Flushed before the warnings are shown, because that display names the log file as the place to
  // find them.
  if (logger_) logger_->Flush();
  if (!avertissements_.isEmpty() && AfficherAvertissements)
    AfficherAvertissements(avertissements_, QStringLiteral("Avertissements d'importation"),
                           QStringLiteral("Le résultat sera sauvé dans le fichier ") +
                               (logger_ ? logger_->FileName() : QString()));
  // Nothing was written: the run was one transaction.
  if (EchecImport) MessageErreur(MessageEchec());
  if (ini) {
    ini->WriteString(QStringLiteral("GEP"), QStringLiteral("Source"), QFileInfo(fichier).absolutePath());
    ini->WriteString(QStringLiteral("GEP"), QStringLiteral("Etablissement"), options.code);
  }
  Message(QStringLiteral("Importation terminée"));
  return Fin::Terminee;
}

// ---------------------------------------------------------------- files

bool TImportGep::EstFichierZip(const QString& fichier) {
  return QFileInfo(fichier).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
}

QString TImportGep::TexteErreurFichier(int numero, const QString& texte) {
  if (texte.isEmpty()) return QStringLiteral("Erreur numero ") + QString::number(numero);
  switch (numero) {
    case 0: return QString();
    case 1: return QStringLiteral("Impossible d'ouvrir le fichier ") + texte;
    case 2: return QStringLiteral("Impossible de créer le fichier ") + texte;
    case 3: return QStringLiteral("Disque plein");
    case 4: return QStringLiteral("Erreur pendant la lecture du fichier ") + texte;
    default:
      return QStringLiteral("Erreur numero ") + QString::number(1 - numero) + QStringLiteral(" sur le fichier ") + texte;
  }
}

// Returns true when a message was shown; PrepareGEPfiles hands this on as its own failure result.
bool TImportGep::AfficherErreurFichier(int numero, const QString& texte) {
  const QString t = TexteErreurFichier(numero, texte);
  if (t.isEmpty()) return false;
  MessageErreur(t);
  return true;
}

bool TImportGep::PrepareGEPfiles(const QString& fichier) {
  QDir travail(dossierTravail_);
  // QDir matches name filters without regard to case by default, so "f_*" also finds F_ELE.DBF.
  const QStringList filtre{QStringLiteral("f_*")};
  const QDir::Filters fichiers = QDir::Files | QDir::Hidden;
  // Leftovers must go: F_ERE, F_RCB and f_gfe are optional, and a table absent from this export
  // would otherwise be read from the previous one.
  for (const QString& f : travail.entryList(filtre, fichiers)) QFile::remove(travail.filePath(f));
  if (EstFichierZip(fichier)) {
    try {
      ExtraireZip(fichier, dossierTravail_);
    } catch (const std::exception&) {
      throw Error(QStringLiteral("Impossible de dézipper le fichier ") + fichier);
    }
    // The archive's content is not checked here; ImporterEleves raises the error if F_ELE.DBF is
    // absent.
    return false;
  }
  // For anything but a zip, the chosen file only designates its folder: every f_* file beside it
  // is copied.
  const QString dossier = QFileInfo(fichier).absolutePath();
  QDir source(dossier);
  source.setNameFilters(filtre);
  const QStringList trouves = source.entryList(fichiers);
  if (trouves.isEmpty())
    return AfficherErreurFichier(-1, QStringLiteral("Fichier GEP non présent dans : ") + dossier);
  for (const QString& f : trouves) {
    const QString cible = travail.filePath(f);
    QFile::remove(cible);
    // The pupils' records: the working copy is its owner's alone.
    if (!CopierFichierPrive(source.filePath(f), cible))
      return AfficherErreurFichier(-1, QStringLiteral("Impossible de copier le fichier ") + source.filePath(f));
  }
  return false;
}

// ---------------------------------------------------------------- rules

bool TImportGep::CodeRegime(const QString& elereg, const QString* categorie, QString& code, QString& nom, bool& repas) {
  // Builds the regime's code and name from the one-digit ELEREG and the category. "0" without a
  // category gives "0B" and "EXTERNE B"; "2" with category "A" gives "25A" and "DEMI PENSION 5
  // JOURS A". Anything other than one digit from 0 to 7 returns false and leaves code and nom
  // untouched.
  repas = false;
  if (elereg.size() != 1) return false;
  static const char* const noms[] = {"EXTERNE",      "EXTERNE SURVEILLE", "DEMI PENSION", "INTERNE",
                                     "INT. EXTERNE", "INT. HEBERGE",      "DP HEBERGE",   "INT. DEMI-HEBERGE"};
  const QChar c = elereg.at(0);
  if (c < QLatin1Char('0') || c > QLatin1Char('7')) return false;
  const int n = c.unicode() - '0';
  nom = QString::fromLatin1(noms[n]);
  // From 2 upwards the regime includes meals, which later entitles the pupil to a badge.
  repas = n >= 2;
  code = elereg;
  if (n == 2) {
    code = QStringLiteral("25");
    nom += QStringLiteral(" 5 JOURS");
  }
  // A null pointer means no category record was found, and "B" stands in for it.
  if (categorie) {
    code += *categorie;
    nom += QLatin1Char(' ') + *categorie;
  } else {
    code += QLatin1Char('B');
    nom += QStringLiteral(" B");
  }
  return true;
}

// lisible tells the two refusals apart: false for a code that cannot be read, which earns a
// warning, and true for a regime the user simply did not select.
bool TImportGep::PasseFiltreRegime(int filtre, const QString& code, bool& lisible) {
  lisible = true;
  const int valeur = filtre - 1;
  // The first and last entries of the list filter nothing, so under them even an unreadable code
  // passes.
  if (valeur < 0 || valeur > 8 || valeur == 8) return true;
  // isDigit() also accepts digits of other scripts, which lie above '9' and would break the
  // subtraction below.
  if (code.isEmpty() || !code.at(0).isDigit() || code.at(0).unicode() > '9') {
    lisible = false;
    return false;
  }
  const int c = code.at(0).unicode() - '0';
  // With filter 3 the wanted digit is 2: "2" passes, "4" does not. Codes starting with 8 or 9 pass
  // under every filter.
  return c == valeur || c == 8 || c == 9;
}

bool TImportGep::NationaliteGEP(const QString& elenat, QString& nationalite) {
  bool ok = false;
  // The added zero turns a blank field into code 0 instead of a conversion error. " 100 " becomes
  // "0100" and reads as 100, while letters make the conversion fail.
  const int code = (QStringLiteral("0") + elenat.trimmed()).toInt(&ok);
  nationalite.clear();
  if (!ok) return false;
  nationalite = NationaliteGepCode(code);
  return true;
}

// The counter only moves forward, so one run never gives a badge twice. Starting at 100 with 100
// and 101 taken, it returns 102 and stands at 103.
int TImportGep::ProchainBadgeLibre() {
  while (badgesPris_.contains(compteurBadge_)) ++compteurBadge_;
  return compteurBadge_++;
}

// ---------------------------------------------------------------- the import

int TImportGep::nouvelId(Transaction& tr, const char* generateur) {
  // A generator's name cannot be a bound parameter, so it is concatenated. Firebird generators are
  // not rolled back: an abandoned run leaves gaps in the ids.
  return selectValue(tr, QStringLiteral("select GEN_ID(") + QLatin1String(generateur) +
                             QStringLiteral(",1) from rdb$database"))
      .toInt();
}

// For text that may be shortened: keeps what fits and issues a warning. Record numbers start at 0
// in the table, hence the + 1 in the message.
QString TImportGep::couper(const char* quoi, const QString& valeur, int largeur) {
  QStringList dit;
  const QString garde = CouperEtDire(eleve_.enregistrement + 1, QString::fromUtf8(quoi), valeur, largeur, dit);
  for (const QString& l : dit) Avertir(l);
  return garde;
}

// For values used as keys. A cut matricule or code could match another row, so the caller skips
// the whole pupil when this returns true.
bool TImportGep::refuser(const char* quoi, const QString& valeur, int largeur) {
  if (valeur.size() <= largeur) return false;
  Avertir(LigneRefusee({eleve_.enregistrement + 1, QString::fromUtf8(quoi), valeur, largeur}));
  return true;
}

QByteArray TImportGep::champ(const TableDbf& t, int enregistrement, const char* nom) const {
  return t.Valeur(enregistrement, QLatin1String(nom));
}

// Meant for codes, numbers and dates, where Latin-1 is enough; names and places go through dos()
// for their accents.
QString TImportGep::texte(const char* nom) const {
  return QString::fromLatin1(champ(*tables_->ele, eleve_.enregistrement, nom));
}

ResultatImportGep TImportGep::LancerImport(const OptionsImportGep& options) {
  options_ = options;
  resultat_ = ResultatImportGep();
  SqlConnection* connexion = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!connexion) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  if (Jauge) Jauge(0, 100);
  try {
    WriteGuard guard(*connexion);
    Transaction& tr = guard.transaction();
    ImporterEleves(tr, options, resultat_);
    // Called before the commit, so if it throws the pupils are rolled back as well.
    if (CreerPortesMonnaie) CreerPortesMonnaie();
    guard.commit();
  } catch (...) {
    // Releases the open tables and empties the queue before the exception leaves, so a later run
    // cannot insert rows left over from this one.
    tables_.reset();
    coordonnees_.reset();
    enAttente_.clear();
    throw;
  }
  tables_.reset();
  coordonnees_.reset();
  return resultat_;
}

// Only the first letter of the code counts, in upper case: "a12" looks for "A". If several
// establishments share it, the lowest ID is taken; if none has it, one is found or created by
// reference.
void TImportGep::ChoisirEtablissement(Transaction& tr, const QString& code) {
  const QString lettre = code.left(1).toUpper();
  const QVariant id = selectValue(tr, QStringLiteral("select first 1 ID from ETABLISSEMENT where CODE = ? order by ID"), {lettre});
  if (!id.isNull() && id.isValid()) {
    etablissement_ = id.toInt();
    return;
  }
  ReferenceNommee r;
  r.table = QStringLiteral("ETABLISSEMENT");
  r.designation = QStringLiteral("Etablissement ") + lettre;
  r.colonne = QStringLiteral("CODE");
  r.valeur = lettre;
  etablissement_ = ReferenceTrouveeOuCreee(tr.attachment(), r);
}

void TImportGep::lireDonnees(Transaction& tr) {
  // The caches start empty on each run; ids remembered from an earlier run, perhaps rolled back,
  // must not be reused.
  badgesPris_.clear();
  individus_.clear();
  crees_.clear();
  parMatricule_.clear();
  parNom_.clear();
  regimes_.clear();
  divisions_.clear();
  enAttente_.clear();
  {
    Statement st(tr, QStringLiteral("select distinct(badge) from INDIVIDU where badge is not null"));
    st.open();
    while (st.next()) badgesPris_.insert(st.value(0).toInt());
  }
  Statement st(tr, QStringLiteral("select ID, NOM, PRENOM, MATRICULE, REGIME, DIVISION, ETABLISSEMENT, BADGE, "
                                  "RESPONSABLE, RESPONSABLE_BOURSE from INDIVIDU order by ID"));
  st.open();
  while (st.next()) {
    Individu ind;
    ind.id = st.value(0).toInt();
    ind.prenom = st.value(2).toString();
    ind.matricule = st.value(3).toString();
    ind.regime = st.value(4);
    ind.division = st.value(5);
    ind.etablissement = st.value(6);
    ind.badge = st.value(7);
    ind.responsable = st.value(8);
    ind.responsableBourse = st.value(9);
    // Rows arrive by ID, so when a matricule occurs twice the lowest ID keeps it.
    if (!ind.matricule.isEmpty() && !parMatricule_.contains(ind.matricule)) parMatricule_.insert(ind.matricule, ind.id);
    // Each id listed here also has its entry in individus_, which RechercherHomonymes relies on
    // when it indexes that map.
    parNom_[st.value(1).toString().toUpper()] << ind.id;
    individus_[ind.id] = ind;
  }
  st.close();
  lireCoordonnees(tr);
}

void TImportGep::ViderValeursEleve() { eleve_ = EleveGep(); }

void TImportGep::ImporterEleves(Transaction& tr, const OptionsImportGep& o, ResultatImportGep& r) {
  // 2. The tables of the working folder.
  tables_ = std::make_unique<Tables>();
  Tables& t = *tables_;
  const QString cheminEle = TableDbf::TrouverFichier(dossierTravail_, QStringLiteral("F_ELE.DBF"));
  if (cheminEle.isEmpty())
    throw Error(QStringLiteral("Impossible d'ouvrir le fichier ") + dossierTravail_ + QStringLiteral("F_ELE.DBF"));
  t.ele = std::make_unique<TableDbf>(cheminEle);
  // Opens an optional table and indexes it by key. A missing file gives a null pointer that users
  // must test; deleted records are skipped, and the first record of a key wins.
  auto ouvrir = [&](const char* nom, const char* cle, QHash<QByteArray, int>& index) {
    const QString chemin = TableDbf::TrouverFichier(dossierTravail_, QLatin1String(nom));
    if (chemin.isEmpty()) return std::unique_ptr<TableDbf>();
    auto table = std::make_unique<TableDbf>(chemin);
    for (int i = 0; i < table->NombreEnregistrements(); ++i) {
      if (table->Supprime(i)) continue;
      const QByteArray k = table->Valeur(i, QLatin1String(cle));
      if (!index.contains(k)) index.insert(k, i);
    }
    return table;
  };
  t.ere = ouvrir("F_ERE.DBF", "ERENO", t.parEreno);
  t.rcb = ouvrir("F_RCB.DBF", "ERENO", t.rcbParEreno);
  t.gfe = ouvrir("f_gfe.dbf", "ELENOET", t.gfeParElenoet);
  {
    struct Cle {
      QString divcod, nom, prenom;
      int rec;
    };
    // Pupils are handled by division, surname and first name. The sort is stable, so records equal
    // on all three keep the order of the file.
    std::vector<Cle> cles;
    for (int i = 0; i < t.ele->NombreEnregistrements(); ++i) {
      if (t.ele->Supprime(i)) continue;
      cles.push_back({QString::fromLatin1(t.ele->Valeur(i, QStringLiteral("DIVCOD"))),
                      QString::fromLatin1(t.ele->Valeur(i, QStringLiteral("ELENOM"))),
                      QString::fromLatin1(t.ele->Valeur(i, QStringLiteral("ELEPRE"))), i});
    }
    std::stable_sort(cles.begin(), cles.end(), [](const Cle& a, const Cle& b) {
      if (a.divcod != b.divcod) return a.divcod < b.divcod;
      if (a.nom != b.nom) return a.nom < b.nom;
      return a.prenom < b.prenom;
    });
    for (const Cle& c : cles) t.ordre.push_back(c.rec);
  }
  // 3. to 6.
  ChoisirEtablissement(tr, o.code);
  r.etablissement = etablissement_;
  const int total = int(t.ordre.size());
  if (Jauge) Jauge(0, total);
  // Must precede the loop, which matches pupils against these maps and takes badges around those
  // already in use.
  lireDonnees(tr);
  compteurBadge_ = o.premierBadge;
  // One id is always held in advance: TraiterEleve gives it to a new pupil, and
  // EnregistrerIndividu draws the next once it is used.
  prochainId_ = nouvelId(tr, "INDIVIDU");
  {
    // A single in-memory row with the three fields passed to the QuotientFamilialParDefaut
    // callback, reused for every new pupil.
    auto ligne = std::make_unique<ClientDataSet>();
    for (const char* c : {"QUOTIENT_FAMILIAL", "STATUT", "ETABLISSEMENT"})
      ligne->FieldDefs().Add(QString::fromLatin1(c), FieldType::Integer);
    ligne->CreateDataSet();
    ligneQf_ = std::move(ligne);
  }

  // 7. The pupils.
  const QString prefixe = o.division.toUpper();
  int compte = 0;
  eleves_ = 0;
  for (int n = 0; n < total; ++n) {
    ViderValeursEleve();
    eleve_.enregistrement = t.ordre[size_t(n)];
    if (Jauge) Jauge(n + 1, total);
    const QString divcod = texte("DIVCOD");
    // The division option is a prefix compared without case: "3" keeps "3A" and "3B". An empty
    // prefix keeps everyone.
    if (!prefixe.isEmpty() && !divcod.toUpper().startsWith(prefixe)) continue;
    eleve_.nom = dos(champ(*t.ele, eleve_.enregistrement, "ELENOM"));
    if (eleve_.nom.trimmed().isEmpty()) continue;
    eleve_.prenom = dos(champ(*t.ele, eleve_.enregistrement, "ELEPRE"));
    eleve_.matricule = texte("ELENONAT");
    // An integer read back with toInt(): never cut.
    eleve_.numero = QString::number(StrToFloatSouple(texte("ELENBPR")).round(0).truncToInt());
    eleve_.codeRegime = texte("ELEREG");
    if (eleve_.codeRegime.isEmpty()) continue;
    bool lisible = true;
    if (!PasseFiltreRegime(o.filtreRegime, eleve_.codeRegime, lisible)) {
      if (!lisible)
        Avertir(eleve_.nom + QLatin1Char(' ') + eleve_.prenom + QStringLiteral(" : code régime non reconnu (") +
                eleve_.codeRegime + QLatin1Char(')'));
      continue;
    }
    // The columns' widths: INDIVIDU's MATRICULE, NOM and PRENOM, DIVISION's GEP.
    if (refuser("matricule", eleve_.matricule, 20) || refuser("division", divcod, 20)) continue;
    // Cut before the search for namesakes, so the comparison uses the text as it would be stored.
    eleve_.nom = couper("nom", eleve_.nom, 50);
    eleve_.prenom = couper("prénom", eleve_.prenom, 100);
    if (!RegimeGEP(tr)) continue;
    eleve_.codeDivision = divcod;
    DivisionGEP(tr);
    // A pupil without a division is not imported. An empty DIVCOD sorts first, so the batch
    // applied here normally holds no pupils yet.
    if (divcod.isEmpty()) {
      appliquerLot(tr);
      continue;
    }
    ++eleves_;
    if (AvantEleve) AvantEleve(eleves_);
    TraiterEleve(tr);
    // The batch is written on the 101st pupil, updated ones included, not on the 100th.
    if (++compte > 100) {
      appliquerLot(tr);
      compte = 0;
    }
  }
  // Writes the last, incomplete batch; without it those pupils would stay in the queue and never
  // be inserted.
  appliquerLot(tr);
  ligneQf_.reset();
}

// Finds the pupil's regime, creating it if needed, and replaces codeRegime with the full code.
// Returns false only when that code is too wide for its column, and the pupil is then skipped.
bool TImportGep::RegimeGEP(Transaction& tr) {
  QString categorie;
  bool avecCategorie = false;
  if (tables_->gfe) {
    const auto it = tables_->gfeParElenoet.constFind(champ(*tables_->ele, eleve_.enregistrement, "ELENOET"));
    if (it != tables_->gfeParElenoet.constEnd()) {
      avecCategorie = true;
      categorie = QString::fromLatin1(tables_->gfe->Valeur(it.value(), QStringLiteral("GFECAT1")));
      bool ok = false;
      // Only the first two characters are read as a number: "05" gives 5, and text that is not a
      // number gives 0.
      const int rp = QString::fromLatin1(tables_->gfe->Valeur(it.value(), QStringLiteral("GFERPR"))).left(2).trimmed().toInt(&ok);
      eleve_.codeRemisePrincipe = ok ? rp : 0;
    }
  }
  QString code, nom;
  if (!CodeRegime(eleve_.codeRegime, avecCategorie ? &categorie : nullptr, code, nom, eleve_.regimeRepas)) {
    // An unknown code does not stop the pupil: regime 0 is later stored as NULL, and no meal badge
    // follows from it.
    eleve_.regime = 0;
    eleve_.regimeRepas = false;
    return true;
  }
  // REGIME's GEP column.
  if (refuser("code régime", code, 10)) return false;
  eleve_.codeRegime = code;
  eleve_.nomRegime = nom;
  // Each code goes through the reference lookup once per run; later pupils take the id from the
  // cache.
  auto it = regimes_.constFind(code);
  if (it != regimes_.constEnd()) {
    eleve_.regime = it.value();
    return true;
  }
  ReferenceNommee r;
  r.table = QStringLiteral("REGIME");
  r.designation = nom;
  r.colonne = QStringLiteral("GEP");
  r.valeur = code;
  eleve_.regime = ReferenceTrouveeOuCreee(tr.attachment(), r);
  regimes_.insert(code, eleve_.regime);
  return true;
}

// Needs etablissement_, chosen before the loop, because a division is looked up or created for
// that establishment.
void TImportGep::DivisionGEP(Transaction& tr) {
  const QString& code = eleve_.codeDivision;
  if (code.isEmpty()) {
    eleve_.division = 0;
    return;
  }
  auto it = divisions_.constFind(code);
  if (it != divisions_.constEnd()) {
    eleve_.division = it.value();
    return;
  }
  ReferenceNommee r;
  r.table = QStringLiteral("DIVISION");
  r.designation = code;
  r.etablissement = etablissement_;
  r.colonne = QStringLiteral("GEP");
  r.valeur = code;
  eleve_.division = ReferenceTrouveeOuCreee(tr.attachment(), r);
  divisions_.insert(code, eleve_.division);
}

// The surname must match in both passes. Exact first names, ignoring case, take precedence; the
// looser ComparerLettres comparison is tried only if there are none.
std::vector<int> TImportGep::RechercherHomonymes(const QString& nom, const QString& prenom) {
  std::vector<int> trouves;
  const QList<int> memeNom = parNom_.value(nom.toUpper());
  const QString p = prenom.toUpper();
  for (int id : memeNom)
    if (individus_[id].prenom.toUpper() == p) trouves.push_back(id);
  if (!trouves.empty()) return trouves;
  for (int id : memeNom)
    if (ComparerLettres(individus_[id].prenom.toUpper(), p, 15)) trouves.push_back(id);
  return trouves;
}

void TImportGep::TraiterEleve(Transaction& tr) {
  // The state decides what follows: 1 creates a person, 2 is a match by name on a person without a
  // matricule, and 3 a match by matricule or a duplicate.
  eleve_.etat = 0;
  int id = 0;
  if (!eleve_.matricule.isEmpty() && parMatricule_.contains(eleve_.matricule)) {
    id = parMatricule_.value(eleve_.matricule);
    eleve_.etat = 3;
  }
  if (eleve_.etat == 0) {
    const std::vector<int> homonymes = RechercherHomonymes(eleve_.nom, eleve_.prenom);
    // A namesake that already has a matricule is a different person. Of two namesakes, one with
    // and one without, the one without is taken; if both have one, or both lack it, a new person
    // is created.
    std::vector<int> sansMatricule;
    for (int h : homonymes)
      if (individus_[h].matricule.isEmpty()) sansMatricule.push_back(h);
    if (homonymes.empty()) {
      eleve_.etat = 1;
    } else if (sansMatricule.size() == 1) {
      id = sansMatricule.front();
      eleve_.etat = 2;
    } else {
      if (homonymes.size() > 1)
        Avertir(eleve_.nom + QLatin1Char(' ') + eleve_.prenom +
                QStringLiteral("\t: Attention - Une fiche porte dèjà ce nom et prénom"));
      eleve_.etat = 1;
    }
  }
  if (eleve_.etat == 1) id = prochainId_;
  else if (id == 0) throw Error(QStringLiteral("Erreur interne"));
  eleve_.individu = id;
  // The row may still be waiting in enAttente_, where an update in the database would find
  // nothing, so the second record is only reported.
  if (eleve_.etat != 1 && crees_.contains(id)) {
    // The file's second record of a pupil this run created: that pupil.
    eleve_.etat = 3;
    Avertir(QStringLiteral("fiche en double : ") + eleve_.nom + QLatin1Char(' ') + eleve_.prenom);
    return;
  }
  if (id > 0) {
    // A false result drops the pupil before anything is saved for it, and prochainId_ stays
    // available for the next new one.
    if (!ResponsableGEP(tr)) return;
    BanqueGEP(tr);
    EnregistrerCoordonnees(tr);
    // An unreadable country code only warns; the pupil is saved with an empty nationality.
    if (!NationaliteGEP(texte("ELENAT"), eleve_.nationalite))
      Avertir(eleve_.nom + QLatin1Char(' ') + eleve_.prenom + QStringLiteral(" : code pays non reconnu (") +
              texte("ELENAT").trimmed() + QLatin1Char(')'));
  }
  EnregistrerIndividu(tr);
}

void TImportGep::EnregistrerIndividu(Transaction& tr) {
  auto it = eleve_.etat == 1 ? individus_.end() : individus_.find(eleve_.individu);
  if (it != individus_.end()) {
    MajIndividu(tr, it->second);
    // Counts everyone matched, even when MajIndividu finds no column to change.
    ++resultat_.modifies;
    return;
  }
  // Takes the id held in advance and draws the next at once, so the last one drawn in a run goes
  // unused.
  eleve_.individu = prochainId_;
  prochainId_ = nouvelId(tr, "INDIVIDU");
  RemplirIndividu(tr);
  ++resultat_.crees;
}

// Queues the insert rather than running it, and adds the person to the caches so that later
// records of the file can match it.
void TImportGep::RemplirIndividu(Transaction&) {
  Individu ind;
  ind.id = eleve_.individu;
  ind.prenom = eleve_.prenom;
  ind.matricule = eleve_.matricule;
  ind.regime = ouNul(eleve_.regime);
  ind.division = ouNul(eleve_.division);
  ind.etablissement = etablissement_;
  // A badge is drawn only for meal regimes or when externals get one too; otherwise the column
  // stays NULL.
  if (options_.badgesExternes || eleve_.regimeRepas) ind.badge = ProchainBadgeLibre();
  ind.responsable = eleve_.responsable;
  ind.responsableBourse = eleve_.responsableBourse;
  const QString sexe = texte("ELESEXE").left(1);
  const int codeSexe = sexe == QLatin1String("F") ? 2 : sexe == QLatin1String("M") ? 1 : 0;
  // Stays NULL for a blank or invalid date; only the invalid one is reported.
  QVariant naissance;
  const QString dateNaissance = texte("ELEDATNAIS");
  if (!dateNaissance.isEmpty() && IsDateValide(dateNaissance))
    naissance = StrToDateVide(dateNaissance).toQDate();
  else if (!dateNaissance.trimmed().isEmpty())
    Avertir(QStringLiteral("Format de date de naissance incorrect ") + dateNaissance.trimmed() + QStringLiteral(" : ") +
            eleve_.nom + QLatin1Char(' ') + eleve_.prenom + QStringLiteral(" (ligne %1)").arg(eleve_.enregistrement + 1));
  const QString lieu = couper("lieu de naissance", dos(champ(*tables_->ele, eleve_.enregistrement, "ELELNAIS")), 50);
  QVariant qf;
  if (QuotientFamilialParDefaut && ligneQf_) {
    DataSet& l = *ligneQf_;
    if (l.IsEmpty()) l.Append();
    else l.Edit();
    // The row still holds the previous pupil's result, which is cleared so the callback starts
    // from no value.
    l.FieldByName(QStringLiteral("QUOTIENT_FAMILIAL")).SetValue(QVariant());
    l.FieldByName(QStringLiteral("STATUT")).SetValue(1);
    l.FieldByName(QStringLiteral("ETABLISSEMENT")).SetValue(etablissement_);
    QuotientFamilialParDefaut(l);
    qf = l.FieldByName(QStringLiteral("QUOTIENT_FAMILIAL")).Value();
    l.Post();
  }
  // The order must match the column list of the insert in appliquerLot, 17 values for 17 markers;
  // its error text also takes the names from positions 1 and 2.
  QVariantList valeurs{ind.id,
                       eleve_.nom,
                       eleve_.prenom,
                       ind.badge,
                       1,
                       eleve_.matricule,
                       codeSexe,
                       naissance,
                       lieu.isEmpty() ? QVariant() : QVariant(lieu),
                       eleve_.nationalite,
                       etablissement_,
                       ind.regime,
                       ind.division,
                       ind.responsable,
                       ind.responsableBourse,
                       GetDateDuJour().toQDate(),
                       qf};
  enAttente_.emplace_back(ind, valeurs);
  // Found from now on, before its batch is written.
  if (!ind.matricule.isEmpty() && !parMatricule_.contains(ind.matricule)) parMatricule_.insert(ind.matricule, ind.id);
  QList<int>& memeNom = parNom_[eleve_.nom.toUpper()];
  if (!memeNom.contains(ind.id)) memeNom << ind.id;
  individus_[ind.id] = ind;
  crees_.insert(ind.id);
}

// Writes only the columns that differ, and only those the options allow. Names, matricule and
// birth date of an existing person are left alone.
void TImportGep::MajIndividu(Transaction& tr, Individu& ind) {
  QStringList colonnes;
  QVariantList valeurs;
  // Also updates the cached value through the reference, so a second record of the same person is
  // compared with what was just written.
  auto poser = [&](const char* colonne, QVariant& actuel, const QVariant& v) {
    if (actuel.isNull() == v.isNull() && actuel == v) return;
    actuel = v;
    colonnes << QLatin1String(colonne) + QStringLiteral(" = ?");
    valeurs << v;
  };
  if (options_.majRegime) {
    poser("REGIME", ind.regime, ouNul(eleve_.regime));
    // An existing badge is never replaced; only a missing or zero one is filled.
    if ((options_.badgesExternes || eleve_.regimeRepas) && vide(ind.badge))
      poser("BADGE", ind.badge, ProchainBadgeLibre());
  }
  if (options_.majDivision) {
    poser("DIVISION", ind.division, ouNul(eleve_.division));
    poser("ETABLISSEMENT", ind.etablissement, etablissement_);
  }
  // The recorded guardian is kept unless this pupil's record led to a new one being created.
  if (eleve_.responsableCree) poser("RESPONSABLE", ind.responsable, eleve_.responsable);
  if (eleve_.responsableBourseCree) poser("RESPONSABLE_BOURSE", ind.responsableBourse, eleve_.responsableBourse);
  if (colonnes.isEmpty()) return;
  // The id comes last, matching the final marker in the where clause.
  valeurs << ind.id;
  executeSql(tr, QStringLiteral("update INDIVIDU set ") + colonnes.join(QStringLiteral(", ")) +
                     QStringLiteral(" where ID = ?"),
             valeurs);
}

// Applies the guardians, then the queued pupils, then the grants. The inserted rows carry guardian
// ids, so the pending guardians go first. Updates of existing people are not queued and have
// already run.
void TImportGep::appliquerLot(Transaction& tr) {
  // Records the running total, not the size of the batch: 250 pupils with divisions give 101, 202
  // and 250.
  resultat_.lots << eleves_;
  AppliquerResponsables(tr);
  if (!enAttente_.empty()) {
    Statement st(tr, QStringLiteral(
                         "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, STATUT, MATRICULE, SEXE, DATE_NAISSANCE, "
                         "LIEU_NAISSANCE, NATIONALITE, ETABLISSEMENT, REGIME, DIVISION, RESPONSABLE, "
                         "RESPONSABLE_BOURSE, DATE_CREATE, QUOTIENT_FAMILIAL) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (auto& [ind, valeurs] : enAttente_) {
      for (int i = 0; i < valeurs.size(); ++i) st.setParam(i, valeurs[i]);
      try {
        st.execute();
      } catch (const std::exception& e) {
        // Names the pupil in the error, since one failed row aborts the whole run and the database
        // message alone may not identify it.
        throw Error(QStringLiteral("id : ") + QString::number(ind.id) + QLatin1Char(' ') + valeurs[1].toString() +
                    QLatin1Char(' ') + valeurs[2].toString() + QStringLiteral(" : ") + MessageException(e));
      }
    }
    // Emptied only after every row has gone in, so the next batch does not insert them again.
    enAttente_.clear();
  }
  AppliquerBourses(tr);
}
