/*
 * Imports passages from a reader's file into the database. Importer loads the badge settings,
 * obtains the file (given, or fetched from a pocket terminal or tablet), settles the service, then
 * takes the lines one by one: LireLigne parses, ChercherPrestation finds the prestation and
 * traiterLigne has TAllowAcces decide and save. A line that fails is noted in Erreurs and the next
 * one goes on. The service and the prestation carry over between lines, so their order matters.
 * garderFichier finally archives the file and deletes the source once the copy has succeeded.
 */
#include "terminals/passages/import_passages.h"
#include "platform/base/fichier_prive.h"
#include "access/acces_class.h"
#include "access/acces_exception.h"
#include "access/code_refus.h"
#include "access/allow_acces.h"
#include "access/decision_sql.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/run_process.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field_value.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include "terminals/adb_synchro.h"
#include "terminals/badge.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>

namespace {

// The tablet's fetched files are named by the moment so, to the second.
const QString FormatHorodatageTablette = QStringLiteral("yyyy.MM.dd_hh'H'mm'm'ss's'");

// Characters `debut` to `fin` (from 1, both included) of the text.
QString car(const QString& t, int debut, int fin) { return t.mid(debut - 1, fin - debut + 1); }

// Empty text is refused like any other non-number; quoi names the field in the message.
int entier(const QString& t, const char* quoi) {
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  if (!ok) throw Error(S("%1 illisible : '%2'").arg(S(quoi), t));
  return v;
}

// Takes "12:05" as well as "12:05:30"; missing seconds count as 0.
DateTime heureDe(const QString& t) {
  const QStringList p = t.trimmed().split(QLatin1Char(':'));
  if (p.size() < 2 || p.size() > 3) throw Error(S("Heure illisible : '%1'").arg(t));
  const int h = entier(p[0], "Heure"), m = entier(p[1], "Heure"), s = p.size() == 3 ? entier(p[2], "Heure") : 0;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) throw Error(S("Heure illisible : '%1'").arg(t));
  return DateTime::fromTime(h, m, s);
}

// The date is checked before it is built; texte serves just to quote the faulty input.
DateTime jourDe(int annee, int mois, int jour, const QString& texte) {
  if (!DateTime::isValidDate(annee, mois, jour)) throw Error(S("Date illisible : '%1'").arg(texte));
  return DateTime::fromDate(annee, mois, jour);
}

// Quotes inside the text go too. Trimming comes first, so spaces within the quotes remain: " 12 "
// in quotes keeps its spaces.
QString sansGuillemets(QString t) {
  t = t.trimmed();
  t.remove(QLatin1Char('"'));
  return t;
}

// The text shown for a failed line or fetch.
QString messageDe(const std::exception& e) {
  // A refusal raised without its own text says its code's.
  if (auto* refus = dynamic_cast<const EAccesException*>(&e); refus && refus->message().isEmpty())
    return TexteCodeRefus(refus->Code());
  return MessageException(e);
}

}  // namespace

TImportPassages::TImportPassages(const TContexteImport& contexte, int mode) : contexte_(contexte), mode_(mode) {}

TImportPassages::~TImportPassages() = default;

// The context may supply the clock; otherwise the system's is used.
DateTime TImportPassages::maintenant() const {
  return contexte_.Maintenant ? contexte_.Maintenant() : DateTime::now();
}

// The context's folder wins, then the ini's, then the workstation default.
QString TImportPassages::dossierInstallation() const {
  if (!contexte_.DossierInstallation.isEmpty()) return contexte_.DossierInstallation;
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && !ini->InstallPath().isEmpty()) return ini->InstallPath();
  return WorkstationPaths::DefaultInstallFolder();
}

QString TImportPassages::texteMoment(DateTime moment) const { return moment.toString(S("dd/MM/yyyy hh:mm:ss")); }

// ---------------------------------------------------------------- file formats

QString TImportPassages::NomMode(int mode) {
  switch (mode) {
    case Secours: return S("Secours");
    case PDA_ANDROID: return S("PDA_ANDROID");
    case Handkey: return S("Handkey");
    case ExportFromVRKv2: return S("ExportFromVRKv2");
    default: return QString::number(mode);
  }
}

// Files of the other modes have two heading lines, the second naming the service, so their
// passages start at index 2.
int TImportPassages::PremiereLigne(int mode) { return mode == PDA_ANDROID || mode == ExportFromVRKv2 ? 0 : 2; }

DateTime TImportPassages::DateSecours(const QString& jourMois, const QString& heure, DateTime maintenant) {
  const QStringList p = jourMois.trimmed().split(QLatin1Char('/'));
  if (p.size() != 2) throw Error(S("Date illisible : '%1'").arg(jourMois));
  const int jour = entier(p[0], "Date"), mois = entier(p[1], "Date");
  const QDate aujourdhui = maintenant.toQDate();
  int annee = aujourdhui.year();
  // A reader emptied in January still holds December's passages: a day
  // after today is last year's.
  if (DateTime::isValidDate(annee, mois, jour) && QDate(annee, mois, jour) > aujourdhui) --annee;
  return jourDe(annee, mois, jour, jourMois).addMs(heureDe(heure).msOfDay());
}

// Fills in the fields that the mode's format carries and leaves the others at their defaults. A
// malformed line throws, and Importer records it with the line's text.
TLigneImport TImportPassages::LireLigne(int mode, const QString& brute, DateTime maintenant, int modulo) {
  TLigneImport l;
  QString ligne = brute.trimmed();
  if (mode == Secours) {
    // "-serv=4": the service from this line on, cut before the columns.
    const int serv = ligne.lastIndexOf(S("-serv="));
    // The mark counts when it ends the line with a single character after "=": it is 7 characters
    // long, so in a line of 23 it must start at index 16.
    if (serv >= 0 && serv == ligne.size() - 7) {
      const QChar c = ligne.back();
      // 3 and 4 are kept; another character means service 1.
      l.ChangementService = c == QLatin1Char('4') ? 4 : c == QLatin1Char('3') ? 3 : 1;
      ligne = ligne.left(serv);
    }
    // "12:05 31/01 1234" shows the columns: time in characters 1 to 5, day and month in 7 to 11,
    // badge from 13. A shorter line has no badge.
    if (ligne.size() < 13) throw Error(S("Ligne trop courte"));
    l.Moment = DateSecours(car(ligne, 7, 11), car(ligne, 1, 5), maintenant);
    QString badge = ligne.mid(12).trimmed();
    // "152-USERID" names individual 152 directly; the badge then stays empty and traiterLigne
    // skips the badge conversion.
    if (badge.endsWith(S("-USERID"))) {
      l.Individu = entier(badge.left(badge.size() - 7), "Individu");
    } else {
      l.Badge = badge;
    }
    return l;
  }
  if (mode == Handkey) {
    const QStringList champs = ligne.split(QLatin1Char(','));
    if (champs.size() < 10) throw Error(S("Ligne incomplète"));
    // The date and time are cut by position, as in "2024-03-05 12:10:00": year 1 to 4, month 6 to
    // 7, day 9 to 10, time 12 to 19.
    const QString moment = sansGuillemets(champs[3]);
    l.Moment = jourDe(entier(car(moment, 1, 4), "Date"), entier(car(moment, 6, 7), "Date"),
                      entier(car(moment, 9, 10), "Date"), moment)
                    .addMs(heureDe(car(moment, 12, 19)).msOfDay());
    l.Badge = FormeBadge(sansGuillemets(champs[9]), modulo);
    return l;
  }
  // Pocket terminals, tablets and another client's export.
  const QStringList champs = ligne.split(QLatin1Char(';'));
  // Badge and moment are required; the amount and the force mark may be absent, as shorter lines
  // are accepted.
  if (champs.size() < 3) throw Error(S("Ligne incomplète"));
  l.Badge = FormeBadge(sansGuillemets(champs[1]), modulo);
  const QString moment = sansGuillemets(champs[2]);
  const QStringList jma = car(moment, 1, 10).split(QLatin1Char('/'));
  if (jma.size() != 3) throw Error(S("Date illisible : '%1'").arg(moment));
  // In "05/03/2024 12:10" the first ten characters are the day, month and year, and the time
  // starts at index 11.
  l.Moment = jourDe(entier(jma[2], "Date"), entier(jma[1], "Date"), entier(jma[0], "Date"), moment)
                 .addMs(heureDe(moment.mid(11)).msOfDay());
  if (champs.size() > 3) {
    // Read at the cent as the passage holds it; a field that is no amount is
    // the line's error, not a passage at 0.
    const QString montant = sansGuillemets(champs[3]).trimmed();
    // A blank amount leaves Montant at its default instead of being an error.
    if (!montant.isEmpty()) {
      const std::optional<Money> lu = MontantSaisiVerifie(montant);
      if (!lu) throw Error(S("Montant illisible : '%1'").arg(montant));
      l.Montant = *lu;
    }
  }
  if (champs.size() > 4) l.Force = sansGuillemets(champs[4]) == QLatin1String("1");
  return l;
}

void TImportPassages::OuvrirServices(TZylClientDataSet& ds) {
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select id,designation from service"));
}

// An unknown designation, a failed lookup or a result of zero or less all give service 1, so the
// import always has a service to start from.
int TImportPassages::ServiceDeDesignation(const QString& designation) {
  try {
    const int s = int(GetServiceFromDesignation(designation.trimmed()));
    return s <= 0 ? 1 : s;
  } catch (const std::exception&) {
    return 1;
  }
}

// A non-negative number that fits 32 bits is rewritten with its check part for the modulo. Other
// text, longer numbers included, comes back trimmed but otherwise unchanged.
QString TImportPassages::FormeBadge(const QString& texte, int modulo) {
  bool ok = false;
  const qint32 n = texte.trimmed().toInt(&ok);
  if (!ok || n < 0) return texte.trimmed();
  return tBadge::NumeroVersTexteControle(n, modulo);
}

// ---------------------------------------------------------------- line rules

QString TImportPassages::ConvertirBadge(const QString& texte) {
  // The conversion depends on the badge model read by ChargerReglagesBadges, which must have run
  // before.
  QString t = texte;
  if (modele_ == 6) {
    if (t.contains(S("PROX"))) t = t.mid(4);
    // Characters 6 to 8 are read after the prefix has been cut, so the test sees the same
    // positions with or without "PROX".
    if (car(t, 6, 8) != QLatin1String("999")) {
      tBadge::ConvertirLecturePoche(t);
      bool ok = false;
      const qint64 n = t.toLongLong(&ok);
      // If the converted reading is 1234, adding 90 gives 1324, padded to "000000001324". A
      // reading that is no number keeps its converted text.
      if (ok) t = PadGauche(QString::number(n + 90), 12, QLatin1Char('0'));
    } else {
      // Puts back the prefix cut above, or adds it when the file did not have it.
      t = S("PROX") + t;
    }
    t = CompleterBadge(t);
  } else if (modele_ == 13) {
    try {
      // Without a global badge object the text is left as it was read.
      if (tValidBadge* v = tValidBadge::Global()) t = v->Normaliser(t);
    } catch (const std::exception&) {
      // When normalising fails, the badge is converted from hexadecimal and prefixed directly, so
      // the line still gets a try.
      t = tBadge::AjouterPrefixe(tBadge::HexVersDecimal(t), 13);
    }
  } else {
    t = CompleterBadge(t);
  }
  return t;
}

// Must run before the first line: LireLigne needs modulo_ and ConvertirBadge needs modele_. If
// there is no global badge object, both keep their earlier values.
void TImportPassages::ChargerReglagesBadges() {
  tValidBadge::InitGlobal(GetGlobalConnectionObject(), false);
  if (tValidBadge* v = tValidBadge::Global()) {
    modele_ = v->ModeleBadge;
    modulo_ = v->Modulo;
  }
}

QString TImportPassages::CompleterBadge(const QString& texte) {
  // Six characters or more are taken as a complete badge.
  if (texte.size() >= 6) return texte;
  bool ok = false;
  const qint32 n = texte.toInt(&ok);
  if (!ok) return texte;
  LectureDecision l(*contexte_.DataSet);
  // A short number gets its check part just when an individual holds it as badge; otherwise the
  // text is returned as read.
  if (l.Entier(S("select count(*) from INDIVIDU where BADGE = ?"), {n}) == 0) return texte;
  return tBadge::NumeroVersTexteControle(n, modulo_);
}

// Narrows in steps: prestations of service 1 whose slot lies between 09:50 and 16:05, then, if
// there are several, those tied to a reader of service 4. If that second step finds none, the
// first result stands; if the first found none, all prestations of service 1 are returned.
QList<QPair<int, QString>> TImportPassages::PrestationsReservation() {
  LectureDecision l(*contexte_.DataSet);
  const QString base = S(
      "select p.ID, p.designation from acces a left join heure_acces h on h.acces=a.id left join prestation p on "
      "a.prestation=p.id   where a.regroupement=1 and p.service=1 and cast(h.heure_debut as time) >= cast('09:50' as "
      "time) and cast(h.heure_fin as time) <= cast('16:05' as time)  ");
  const auto lire = [&](const QString& sql) {
    QList<QPair<int, QString>> r;
    l.Lignes(sql, {}, [&](Statement& st) {
      r << qMakePair(int(FieldValue::toInt64(st.value(0))), st.value(1).toString());
      return true;
    });
    return r;
  };
  QList<QPair<int, QString>> r = lire(base);
  if (r.size() > 1) {
    // Several restaurant slots: those of the reservation readers.
    const QList<QPair<int, QString>> lecteurs =
        lire(base + S(" and p.id in (select l.prestation from lecteur l where l.SERVICE = 4 )"));
    if (!lecteurs.isEmpty()) r = lecteurs;
  }
  if (r.isEmpty()) r = lire(S("select p.ID, p.designation from prestation p where p.service = 1 "));
  return r;
}

// Returns the prestation's id and fills in its designation, or returns 0 with the designation
// emptied.
int TImportPassages::ChercherPrestation(int service, DateTime moment, QString& designation) {
  // A reservation (service 4) is made for a prestation of service 1, so that is the service
  // searched and offered.
  const int recherche = service == 4 ? 1 : service;
  QList<QPair<int, QString>> trouvees;
  if (service == 4) {
    trouvees = PrestationsReservation();
  } else {
    // Service and weekday are enough as key, because the hours are compared afterwards: one query
    // serves all lines of that service and weekday.
    const QPair<int, int> cle{recherche, moment.isoDayOfWeek()};
    auto it = creneaux_.find(cle);
    if (it == creneaux_.end()) {
      // Every slot of the day (a slot without hours is none), compared
      // below as the server compared them, row for row.
      QList<Creneau> creneaux;
      LectureDecision l(*contexte_.DataSet);
      const QString sql = AvecJour(
          S("select p.ID, p.designation, h.heure_debut, h.heure_fin from acces a left join heure_acces h on"
            " h.acces=a.id left join prestation p on a.prestation=p.id  where a.regroupement=1 and p.service=?"
            " and a.{JOUR}=1 and h.heure_debut is not null and h.heure_fin is not null"),
          moment.isoDayOfWeek());
      l.Lignes(sql, {recherche}, [&](Statement& st) {
        creneaux << Creneau{int(FieldValue::toInt64(st.value(0))), st.value(1).toString(),
                            st.value(2).value<DateTime>(), st.value(3).value<DateTime>()};
        return true;
      });
      // Slots are kept between lines during an import alone; a call outside one reads them fresh.
      // Clearing comes before the insert so that the iterator stays valid for the loop below.
      if (!enCours_) creneaux_.clear();
      it = creneaux_.insert(cle, creneaux);
    }
    const DateTime heure = HeureSQL(moment).value<DateTime>();
    // Both ends are included: a slot from 11:30 to 14:00 accepts a passage at exactly 14:00.
    for (const Creneau& c : *it)
      if (c.debut <= heure && c.fin >= heure) trouvees << qMakePair(c.prestation, c.designation);
    if (!enCours_) creneaux_.clear();
  }
  // Rows are counted, not distinct prestations: two matching slots of the same prestation also
  // lead to the question below.
  if (trouvees.size() == 1) {
    designation = trouvees.first().second;
    return trouvees.first().first;
  }
  // None or several: the user chooses among the service's prestations.
  QList<QPair<int, QString>> toutes;
  {
    LectureDecision l(*contexte_.DataSet);
    l.Lignes(S("select id, designation from PRESTATION where service=?"), {recherche}, [&](Statement& st) {
      toutes << qMakePair(int(FieldValue::toInt64(st.value(0))), st.value(1).toString());
      return true;
    });
  }
  const int choix = contexte_.ChoisirPrestation ? contexte_.ChoisirPrestation(recherche, moment, toutes) : 0;
  // The answer is looked up in the list offered, so 0 or an id from elsewhere counts as no choice.
  for (const auto& [id, nom] : toutes)
    if (id == choix) {
      designation = nom;
      return id;
    }
  designation.clear();
  return 0;
}

bool TImportPassages::EstDoublon(int individu, int badge, int prestation, DateTime moment) {
  // The whole moment is compared: a passage at 23:59:50 and one at 00:00:10
  // the next day are 20 seconds apart.
  LectureDecision l(*contexte_.DataSet);
  // Looks 35 seconds either way, ends included: a passage at 12:00:00 is a duplicate of one from
  // 11:59:25 to 12:00:35. The individual is compared when known, otherwise the badge number. The
  // condition on JOUR limits the days read, and spans two of them around midnight.
  const QString sql =
      S("select count(*) from PASSAGE where ") + (individu != 0 ? S("INDIVIDU = ?") : S("BADGE = ?")) +
      S(" and PRESTATION = ? and JOUR between ? and ?"
        " and cast(JOUR as date) + cast(HEURE as time) between ? and ?");
  return l.Entier(sql, {individu != 0 ? individu : badge, prestation, JourSQL(moment.addSecs(-35)),
                        JourSQL(moment.addSecs(35)), QVariant::fromValue(moment.addSecs(-35)),
                        QVariant::fromValue(moment.addSecs(35))}) > 0;
}

// ---------------------------------------------------------------- fetching

QString TImportPassages::LigneCecopy(const QString& arguments) const {
  // Tried in turn: the context's path, an executable beside the program, the search path, and last
  // the bare name, whose failure shows when it is run.
  QString programme = contexte_.Cecopy;
  if (programme.isEmpty()) {
    const QFileInfo local(GetDossierProgramme() + S("cecopy"));
    programme = local.isFile() && local.isExecutable() ? local.absoluteFilePath()
                                                       : QStandardPaths::findExecutable(S("cecopy"));
    if (programme.isEmpty()) programme = S("cecopy");
  }
  return EntreGuillemets(programme) + S(" ") + arguments;
}

void TImportPassages::RecupererPDA() {
  const QString arguments = S("\"dev:") + contexte_.PDAOutFileName + S("\" ") + FichierPoche;
  int code = 0;
  try {
    // A launch that throws and a non-zero exit code end in the same error for the caller.
    code = RunProcess(LigneCecopy(arguments), nullptr, true, false);
  } catch (const std::exception&) {
    code = -1;
  }
  if (code != 0) throw Error(S("Impossible de récupérer le fichier depuis le PDA"));
}

void TImportPassages::RecupererAndroid() {
  const auto attente = [this](const QString& t) {
    if (contexte_.Attente) contexte_.Attente(t);
  };
  attente(S("Chargement des données depuis la tablette en cours ..."));
  std::unique_ptr<TADBSynchro> adb = contexte_.CreerAdb ? contexte_.CreerAdb() : std::make_unique<TADBSynchro>();
  // Stops the server and clears the waiting text on each way out, exceptions included. Declared
  // after adb, it is destroyed first, while adb still exists.
  struct Fin {
    TADBSynchro& adb;
    std::function<void(const QString&)> attente;
    ~Fin() {
      adb.ArreterServeur();
      attente(QString());
    }
  } fin{*adb, attente};
  // An older local file is removed first, so that finding one after Pull proves this fetch brought
  // it.
  QFile::remove(QDir::current().filePath(FichierPoche));
  TADBSynchro::VerifierAdb();
  const int etat = adb->GetEtat();
  if (etat != 1) throw Error(S("Erreur : ") + TADBSynchro::EtatToStr(etat));
  Rapport << S("La tablette est connectée");
  adb->Pull(FichierTablette, FichierPoche, QString(), false);
  // Not an error here: Importer finds the file missing and tells the user.
  if (!QFile::exists(QDir::current().filePath(FichierPoche))) return;
  const QString dossier = ConcatChemin(dossierInstallation(), S("VarnokeCSv2Pocket_Out"));
  QDir().mkpath(dossier);
  // The passages read from the tablet: the copy is its owner's alone, and
  // never replaces an earlier fetch's.
  const QString copie = NomFichierHorodate(dossier, S("VarnokeCSv2Pocket."), maintenant(), S(".out"), FormatHorodatageTablette);
  // Taken from the name the copy really got, so the file saved on the tablet bears the same mark.
  // completeBaseName drops the last suffix alone, so the dots of "2024.03.05_12H10m00s" survive.
  const QString horodatage = QFileInfo(copie).completeBaseName().mid(QStringLiteral("VarnokeCSv2Pocket.").size());
  if (!ArchiverFichierPrive(QDir::current().filePath(FichierPoche), copie))
    Rapport << S("La copie du fichier de la tablette n'a pas pu être faite : ") + copie;
  adb->CreerDossier(S("/sdcard/VRKPocket/save"), QString());
  // Moved away from its usual place, the file is not there to be fetched a second time.
  adb->Deplacer(FichierTablette, S("/sdcard/VRKPocket/save/vrk_out.") + horodatage + S(".txt"), QString());
}

// ---------------------------------------------------------------- the run

QString TImportPassages::nomService(int service) {
  LectureDecision l(*contexte_.DataSet);
  const QString nom = l.Valeur(S("select DESIGNATION from SERVICE where ID = ?"), {service}).toString();
  // An unnamed or unknown service is shown by its number.
  return nom.isEmpty() ? QString::number(service) : nom;
}

void TImportPassages::determinerService(const QStringList& lignes) {
  // The second line of the file names the service; a file of one line gives service 1.
  Service = lignes.size() > 1 ? ServiceDeDesignation(lignes[1]) : 1;
  if (contexte_.ConfirmerService) {
    const std::optional<int> choix = contexte_.ConfirmerService(
        Service, S("Si le service est ") + nomService(Service) + S(" ,validez, ") + S("\r") +
                     S(" sinon veuillez sélectionner un autre service et valider."));
    // No answer, or one of zero or less, keeps the service found in the file.
    if (choix && *choix > 0) Service = *choix;
  }
  Rapport << S("Service : ") + nomService(Service);
}

// Returns false when no file could be read, true once the lines have been gone through, even if
// some failed. Missing connections throw instead.
bool TImportPassages::Importer(const QString& fichierSaisi) {
  // The object can be used again: results and the carried-over prestation of an earlier run are
  // cleared first.
  Rapport.clear();
  Erreurs.clear();
  Refus = false;
  Archive.clear();
  prestation_ = 0;
  designation_.clear();
  creneaux_.clear();
  source_ = false;
  // Marks the run so that ChercherPrestation keeps its slots from line to line. The destructor
  // ends that on each return or exception.
  struct EnCours {
    TImportPassages& i;
    explicit EnCours(TImportPassages& imp) : i(imp) { i.enCours_ = true; }
    ~EnCours() {
      i.enCours_ = false;
      i.creneaux_.clear();
    }
  } enCours(*this);
  if (!contexte_.CalculSoldes || !contexte_.DataSet || !contexte_.DataSetAux ||
      !contexte_.DataSet->BoundSQLConnection())
    throw Error(S("L'importation des passages n'a pas de connexion"));
  // traiterLigne needs the purse module and throws when it is absent.
  contexte_.CalculSoldes->CreerModules();
  const DateTime debut = maintenant();
  Rapport << QString() << S("Importation ") + NomMode(mode_) + S(" le ") + debut.toString(S("dd.MM.yy hh.mm"));

  // ---- preparation
  ChargerReglagesBadges();
  {
    // Older databases lack the kinds of the pocket terminal and hand reader.
    WriteGuard g(*contexte_.DataSet->BoundSQLConnection());
    LectureDecision l(*contexte_.DataSet);
    if (mode_ == PDA_ANDROID && l.Entier(S("select count(*) from TYPE_PASSAGE where id=3"), {}) == 0)
      l.Executer(S("insert into TYPE_PASSAGE values (3, ?)"), {S("PDA")});
    if (mode_ == Handkey && l.Entier(S("select count(*) from TYPE_PASSAGE where id=4"), {}) == 0)
      l.Executer(S("insert into TYPE_PASSAGE values (4, ?)"), {S("Handkey")});
    g.commit();
  }

  // ---- the file
  QString fichier = fichierSaisi;
  // Fetching happens when the path given is no existing file; a file already there is imported as
  // it is.
  if (mode_ == PDA_ANDROID && !QFileInfo(fichier).isFile()) {
    try {
      if (contexte_.TypeTablette == 1)
        RecupererAndroid();
      else
        RecupererPDA();
    } catch (const std::exception& e) {
      AfficheMessage(messageDe(e));
      return false;
    }
    fichier = QDir::current().filePath(FichierPoche);
    // Remembers that the file came from the device: garderFichier empties the terminal's output in
    // that case alone.
    source_ = true;
    if (!QFileInfo(fichier).isFile()) {
      AfficheMessage(S("Aucun fichier n'a été importé"));
      return false;
    }
  }
  if (fichier.isEmpty()) return false;
  QFile f(fichier);
  if (!f.open(QIODevice::ReadOnly)) {
    AfficheMessage(S("Aucun fichier n'a été importé"));
    return false;
  }
  QString texte = QString::fromUtf8(f.readAll());
  f.close();
  // Line ends are made uniform before the split, so that trailing blank lines are recognised as
  // empty.
  texte.replace(S("\r\n"), S("\n"));
  QStringList lignes = texte.split(QLatin1Char('\n'));
  while (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
  Rapport << fichier;
  determinerService(lignes);

  // ---- the lines
  const DateTime jour = maintenant();
  for (int i = PremiereLigne(mode_); i < lignes.size(); ++i) {
    const QString& ligne = lignes[i];
    if (ligne.trimmed().isEmpty()) continue;
    if (contexte_.Progression) contexte_.Progression(i, lignes.size() - 1);
    try {
      // The same moment serves all lines, so the year chosen for a date cannot change during the
      // import.
      const TLigneImport l = LireLigne(mode_, ligne, jour, modulo_);
      // A new service applies to this line and those after it, until another mark.
      if (l.ChangementService != 0) Service = l.ChangementService;
      // A line with a badge searches its prestation each time. One naming an individual reuses the
      // last prestation found, so a series of them does not ask again.
      if (prestation_ == 0 || l.Individu == 0) {
        prestation_ = ChercherPrestation(Service, l.Moment, designation_);
        // prestation_ is still 0 after this, so the next line searches anew.
        if (prestation_ == 0) throw Error(S("Aucune prestation choisie"));
      }
      traiterLigne(l, ligne);
    } catch (const std::exception& e) {
      // The error stops at this line, which is quoted whole so that it can be found in the file.
      Erreurs << S("  ligne : ") + ligne + S(" :  ") + messageDe(e);
    }
  }

  // ---- the end
  if (!Erreurs.isEmpty())
    Rapport << QString() << S("Liste des erreurs et passages non enregistrés")
            << S("------------------------------------------------") << Erreurs;
  Rapport << QString() << S("Importation terminée.");
  // Called after the report is complete, because it also writes that report to the log.
  garderFichier(fichier, maintenant());
  AfficheMessage(S("Importation terminée"));
  // A refusal and a line that never reached the engine alike: not recorded.
  if (Refus || !Erreurs.isEmpty())
    AfficheMessage(
        S("Certains passages ont provoqué des erreurs et n'ont pas été enregistrés, veuillez consulter la fin du "
          "compte-rendu d'importation."));
  return true;
}

void TImportPassages::traiterLigne(const TLigneImport& l, const QString& ligne) {
  const QString moment = texteMoment(l.Moment);
  // A new object for each line, so no decision, badge or message passes from one passage to the
  // next.
  TAllowAcces a;
  a.NbPassages = 1;
  TCDMMonnaie* monnaie = contexte_.CalculSoldes->CDMMonnaie();
  if (!monnaie) throw Error(S("Le module des porte-monnaie n'est pas créé"));
  a.SetCalculSoldes(contexte_.CalculSoldes);
  a.DataSet = contexte_.DataSet;
  a.DataSetAux = contexte_.DataSetAux;
  a.PassageDataSet = &monnaie->PassageCDS;
  // Imported passages of the export take kind 0; the other modes use their own number as the kind.
  a.TypePassage = quint8(mode_ == ExportFromVRKv2 ? 0 : mode_);
  a.SetService(Service);
  a.SansControleDroits = true;
  a.SansRefusFinance = true;
  a.SansRefusResa = true;
  a.SansHoraire = true;

  QString badge = l.Badge;
  try {
    // An individual named by the line is set directly; otherwise the badge is converted first, and
    // the converted text is what an error shows.
    if (l.Individu != 0) {
      a.SetIndividu(l.Individu);
    } else {
      badge = ConvertirBadge(badge);
      a.SetBadge(badge);
    }
  } catch (const std::exception& e) {
    Erreurs << S("Badge ") + badge + S(" -") + moment + S(" -") + messageDe(e) + S(" *** ERREUR ***")
            << S("  ligne : ") + ligne;
    return;
  }

  bool enregistre = false;
  QString texte;
  try {
    a.SetDateHeure(l.Moment);
    a.Prestation = prestation_;
    a.PrixUnitaire = l.Montant;
    // a.Badge is read just when the line came with a badge; for an individual the number is not
    // used.
    const int numero = l.Individu != 0 ? 0 : int(a.Badge->Numero);
    if (EstDoublon(l.Individu, numero, prestation_, l.Moment)) {
      const QString condition = l.Individu != 0 ? S("individu=") + QString::number(l.Individu)
                                                : S("badge=") + QString::number(numero);
      Rapport << S("-Passage déjà enregistré - ") + condition + S(" - ") + moment;
      // A duplicate goes into the report, not among the errors, and leaves before the transaction:
      // importing the same file again does not raise the warning for it.
      return;
    }
    // The decision and the save share one transaction, so the passage is written on the state it
    // was decided on.
    WriteGuard g(*contexte_.DataSet->BoundSQLConnection());
    a.Decider();
    // Three cases are saved: an accepted passage, a refusal that may be recorded, and a line whose
    // fifth field asks for forcing.
    enregistre = a.Autorise || a.RefusEnregistrable || l.Force;
    if (enregistre) {
      // Must be set before ValiderPassage, as the decision itself did not allow the passage.
      if (!a.Autorise) a.Force = true;
      QString suffixe;
      const QString forcer = l.Force ? S("forcer ") : QString();
      switch (mode_) {
        case PDA_ANDROID: suffixe = S(" - Passage ") + forcer + S("lecteur PDA"); break;
        case Handkey: suffixe = S(" - Passage ") + forcer + S("lecteur handkey"); break;
        case ExportFromVRKv2: suffixe = S(" - Passage importé"); break;
        default: suffixe = S(" - Passage lecteur secours"); break;
      }
      // Set before saving, so that the passage's message names the prestation and where it came
      // from.
      a.SetMessage(designation_ + suffixe);
      a.ValiderPassage();
    } else {
      a.SetMessage(designation_ + S(" - ") + a.Message + S(" *** ERREUR ***"));
      // Makes Importer show its closing warning; the refused passage is not validated.
      Refus = true;
    }
    g.commit();
  } catch (const std::exception& e) {
    Erreurs << S("Erreur :") + messageDe(e) << S("  ligne : ") + ligne;
    return;
  }

  // An individual found by badge is named too. If the name is unknown, the line's id or the badge
  // number still identifies the passage in the text.
  const bool nomme = a.Individu && a.Individu->ID != 0 && !a.Individu->NOM.isEmpty();
  if (l.Individu != 0 && !nomme) texte += S("-Individu ID ") + QString::number(l.Individu) + S(" ");
  if (l.Individu == 0) texte += S("-Badge ") + QString::number(a.Badge->Numero) + S(" ");
  if (nomme) texte += S("-") + a.Individu->NOM + S(" ") + a.Individu->PRENOM + S(" ");
  texte += S(" - ") + moment + S(" - ") + a.Message;
  // For a reservation, the day it was made for can differ from the moment read in the file, so
  // both are given.
  if (enregistre && Service == 4) texte += S(" - Réservation pour le : ") + texteMoment(a.GetDateHeurePassage());
  if (enregistre) {
    Rapport << texte;
  } else {
    // A refusal is listed with its source line, like a line that could not be read.
    Erreurs << texte << S("  Ligne : ") + ligne;
  }
}

void TImportPassages::garderFichier(const QString& fichier, DateTime moment) {
  QString cible;
  if (mode_ == PDA_ANDROID) {
    const QString dossier = ConcatChemin(dossierInstallation(), S("VarnokeCSv2Pocket"));
    QDir().mkpath(dossier);
    // Pocket terminal files go to a folder of their own; the other modes share one and carry the
    // mode in the file's name.
    cible = NomFichierHorodate(dossier, S("VarnokeCSv2Pocket.Importé.le."), moment, S(".out"));
  } else {
    const QString dossier = ConcatChemin(dossierInstallation(), S("Import.Passages"));
    QDir().mkpath(dossier);
    cible = NomFichierHorodate(dossier, S("ImportPassages.") + NomMode(mode_) + S("."), moment, S(".txt"));
    Rapport << S("Sauvegarde du fichier importé vers ") + cible;
  }
  // The source is deleted only once its archive, a file of its own, has
  // been read back whole.
  const bool copie = ArchiverFichierPrive(fichier, cible);
  // The only record of these passages stays where it was.
  if (!copie) Rapport << S("Le fichier importé n'a pas pu être sauvegardé : il n'est pas supprimé");
  // The log is opened for appending, so earlier imports stay in it. It is written before the
  // return below, so a failed archive is logged as well.
  if (mode_ != PDA_ANDROID) {
    QFile log(ConcatChemin(ConcatChemin(dossierInstallation(), S("Import.Passages")), S("LogImport.txt")));
    if (OuvrirFichierPrive(log, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      QTextStream out(&log);
      for (const QString& r : Rapport) out << r << '\n';
    }
  }
  // Archive stays empty in that case, which tells the caller that no copy exists.
  if (!copie) return;
  Archive = cible;
  // Concerns a file just fetched from the pocket terminal; a tablet's file was already moved by
  // RecupererAndroid. An empty file is copied over the output, so the next fetch does not bring
  // the same passages again.
  if (mode_ == PDA_ANDROID && source_ && contexte_.TypeTablette == 0) {
    QFile vide(QDir::current().filePath(S("empty")));
    if (vide.open(QIODevice::WriteOnly)) vide.close();
    int code = 0;
    try {
      code = RunProcess(LigneCecopy(S("empty \"dev:") + contexte_.PDAOutFileName + S("\"")), nullptr, true, false);
    } catch (const std::exception&) {
      code = -1;
    }
    // The passages are saved and archived by now, so a failure here is just announced and the
    // local file is still removed.
    if (code != 0) AfficheMessage(S("Impossible de vider le fichier de sortie du PDA"));
  }
  QFile::remove(fichier);
}
