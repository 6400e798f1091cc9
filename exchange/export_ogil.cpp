/*
 * Builds the OGIL exchange files from the database, one CSV per file type and establishment, and
 * sends them through the transfer module. ExporterEleves and ExporterRepas drive the work: for
 * each establishment they set Uai and EtabId, call PreparerFichier for the number, name and path,
 * compute the rows into a LignesOGIL, write it and send it. These members are shared by the
 * counting, writing and recording methods, so one object handles one file at a time and
 * PreparerFichier comes before the writing. The sequence counter is stored once, after the loop
 * over the establishments.
 */
#include "exchange/export_ogil.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/message_exception.h"
#include "platform/base/win1252.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <map>

namespace {

// A subquery to splice into larger statements, parentheses included: the database resolves the
// year when each statement runs, and no parameter has to be bound for it.
const QString AnneeCouranteSQL = QStringLiteral("(select anneecourante from parametres_generaux)");

// What sets one file type apart: the prefix of its name, its sub-folder, its counter column in
// PARAMETRES_GENERAUX and the name written in the log.
struct Genre {
  const char* prefixe;
  const char* sousDossier;
  const char* compteur;
  const char* nom;
};
// Indexed directly by TOGILFileType, so the rows must keep the order of that enumeration. A row
// out of place would give a file the prefix, folder and counter of another type.
const Genre genres[] = {
    {"DOS_ELEVE", "ELEVES", "OGIL_NUM_ORDRE_ELEVES", "ogil_file_eleve"},
    {"REC_REPASPRIS", "REPAS", "OGIL_NUM_ORDRE_REPAS", "ogil_file_repas"},
    {"REC_AUT_CONVIVES", "REPAS_CONV", "OGIL_NUM_ORDRE_REPAS_CONV", "ogil_file_repas_convives"},
    {"REC_REPASRES", "REPAS_RES", "OGIL_NUM_ORDRE_REPAS_RES", "ogil_file_repas_res"},
    {"REC_PASSBORNE", "PASS_BORNE", "OGIL_NUM_ORDRE_PASSBORNE", "ogil_file_passborne"},
};

// A length of 0 or less means no limit. The cut is silent, and a shorter text comes back
// unchanged.
QString coupe(const QString& v, int longueur) { return longueur > 0 ? v.left(longueur) : v; }
// Day first and no separator: 3 September 2026 gives 03092026.
QString jourTexte(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); }

void lier(TZylClientDataSet& q) { BindToGlobalConnection(q); }

void log(const QString& texte, bool avecDate = false) { LogMessage(texte, avecDate); }

// The period's bounds and the establishment, bound.
void parametresPeriode(TZylClientDataSet& q, const QDate& debut, const QDate& fin, int etab) {
  // Call it after SetText, with a statement that names DEBUT, FIN and ETAB. The bounds carry whole
  // days, which suits the queries here: they cast the passage's day to a date and use between, so
  // both ends are included.
  ParamList& p = q.Params();
  p.ParamByName(QStringLiteral("DEBUT")).SetAsDate(DateTime::fromQDate(debut));
  p.ParamByName(QStringLiteral("FIN")).SetAsDate(DateTime::fromQDate(fin));
  p.ParamByName(QStringLiteral("ETAB")).SetAsInteger(etab);
}

// The tranche label of the pupils file: "TRANCHE_" before a designation
// that lacks "TRANCHE".
QString libelleTranche(int tranche) {
  // "A" becomes TRANCHE_A, while "TRANCHE_B" stays as it is; the word is looked for anywhere in
  // the designation.
  const QString d = TDataModuleOGIL::Instance().GetTrancheDesignation(tranche);
  return d.contains(QStringLiteral("TRANCHE")) ? d : QStringLiteral("TRANCHE_") + d;
}

}  // namespace

// ftp may be null: it is just kept here, and envoyer refuses later if it has to send without one.
// The period starts with default bounds that the owner can replace before exporting.
TExportOGIL::TExportOGIL(const QString& dossierExport, TDataModuleFTP* ftp) : dossier_(dossierExport), ftp_(ftp) {
  TZylClientDataSet q;
  lier(q);
  AnneeCourante = q.GetSQLInteger(QStringLiteral("select anneecourante from parametres_generaux"));
  const QDate aujourdhui = QDate::currentDate();
  Debut = DebutParDefaut(aujourdhui);
  // The end bound is inclusive in the queries, so the passages of today are well inside the
  // default period.
  Fin = aujourdhui.addDays(1);
}

// This and the three methods after it use the type as a plain index into the table, so it must be
// one of the types listed there.
QString TExportOGIL::Prefixe(TOGILFileType type) { return QLatin1String(genres[type].prefixe); }
QString TExportOGIL::SousDossier(TOGILFileType type) { return QLatin1String(genres[type].sousDossier); }
QString TExportOGIL::ColonneCompteur(TOGILFileType type) { return QLatin1String(genres[type].compteur); }
QString TExportOGIL::NomType(TOGILFileType type) { return QLatin1String(genres[type].nom); }

// Gives the latest 1 August strictly before the day received. 3 September 2026 gives 1 August 2026
// and 10 March 2026 gives 1 August 2025; on 1 August 2026 itself the comparison is false and the
// result is 1 August 2025.
QDate TExportOGIL::DebutParDefaut(const QDate& aujourdhui) {
  const QDate aout(aujourdhui.year(), 8, 1);
  return aujourdhui > aout ? aout : aout.addYears(-1);
}

// ToutExporter wins over the individual choices, which are then not looked at.
bool TExportOGIL::FichierAExporter(TOGILFileType type) const { return ToutExporter || Selection[type]; }

// Reads the next number without reserving it: 41 in the database gives 42, and a null counter
// gives 1. The counter itself moves when FixerCompteur stores the number, so two calls in between
// return the same one.
int TExportOGIL::NumeroSequence(TOGILFileType type) {
  TZylClientDataSet q;
  lier(q);
  const int n = q.GetSQLInteger(QStringLiteral("select coalesce(%1, 0) + 1 as N  from PARAMETRES_GENERAUX")
                                    .arg(ColonneCompteur(type)));
  // A negative counter would give a number of 0 or less; the sequence then starts again at 1.
  return n <= 0 ? 1 : n;
}

// Uai and DateFichier must be set beforehand. For the pupils, with UAI 0123456A, 3 September 2026
// and number 42, the name is DOS_ELEVE_0123456A_20260903_42.csv, placed in the ELEVES sub-folder.
void TExportOGIL::PreparerFichier(TOGILFileType type) {
  Numero = NumeroSequence(type);
  NomFichier = QStringLiteral("%1_%2_%3_%4.csv")
                   .arg(Prefixe(type), Uai, DateFichier.toString(QStringLiteral("yyyyMMdd")))
                   .arg(Numero);
  const QString sousDossier = QDir(dossier_).filePath(SousDossier(type));
  // mkpath also succeeds when the folder is already there, so an error here means that it really
  // cannot be made.
  if (!QDir().mkpath(sousDossier)) throw Error(QStringLiteral("Impossible de créer le dossier ") + sousDossier);
  CheminFichier = QDir(sousDossier).filePath(NomFichier);
}

// Stores the last number used, not the next one: NumeroSequence adds the 1. The column name is
// spliced into the text because SQL cannot bind an identifier; it comes from the fixed table at
// the top.
void TExportOGIL::FixerCompteur(TOGILFileType type, int n) {
  TZylClientDataSet q;
  lier(q);
  q.SetText(QStringLiteral("update PARAMETRES_GENERAUX set %1 = :N").arg(ColonneCompteur(type)));
  q.Params().ParamByName(QStringLiteral("N")).SetAsInteger(n);
  q.Execute();
}

// The header, then one line per row, each ended by CR LF, the last one included. Values are
// neither quoted nor escaped, which is why ecrireFichier has Controler look at them first.
QByteArray TExportOGIL::Contenu(const LignesOGIL& l) {
  QString texte = l.entete.join(QLatin1Char('|')) + QStringLiteral("\r\n");
  for (const QStringList& ligne : l.lignes) texte += ligne.join(QLatin1Char('|')) + QStringLiteral("\r\n");
  return Win1252::encode(texte);
}

// Returns the first fault found, worded to follow a value or a column name, or an empty text when
// the value can be written. With no escape in the format, a bar would shift the columns that
// follow and a line break would cut the row in two.
QString TExportOGIL::FauteValeur(const QString& valeur) {
  if (valeur.contains(QLatin1Char('|'))) return QStringLiteral("contient « | », le séparateur du fichier");
  if (valeur.contains(QLatin1Char('\r')) || valeur.contains(QLatin1Char('\n')))
    return QStringLiteral("contient un retour à la ligne");
  if (!Win1252::canEncode(valeur)) return QStringLiteral("contient des caractères que le fichier ne peut pas écrire");
  return QString();
}

// Collects all the faulty values rather than stopping at the first, so one message is enough to
// correct the data. An empty list means that the content can be written.
QStringList TExportOGIL::Controler(const LignesOGIL& l) {
  QStringList fautes;
  auto verifier = [&](const QStringList& valeurs, const QString& ou) {
    for (const QString& v : valeurs) {
      const QString f = FauteValeur(v);
      if (!f.isEmpty()) fautes << ou + QStringLiteral(" : « ") + v + QStringLiteral(" » ") + f;
    }
  };
  verifier(l.entete, QStringLiteral("En-tête"));
  for (size_t i = 0; i < l.lignes.size(); ++i) verifier(l.lignes[i], QStringLiteral("Ligne ") + QString::number(i + 2));
  return fautes;
}

void TExportOGIL::ecrireFichier(const LignesOGIL& l) {
  // The whole file against its format before a byte is written.
  const QStringList fautes = Controler(l);
  // Raised before the file is opened, so an earlier file at the same path stays untouched.
  if (!fautes.isEmpty())
    throw Error(QStringLiteral("Fichier ") + NomFichier + QStringLiteral(" non créé : ") + fautes.join(QStringLiteral(" ; ")));
  // QSaveFile writes to a temporary file that takes the final name at commit, so a failure part
  // way leaves no truncated file under that name. The condition stops at the first step that
  // fails, and the reason is then read from f.
  QSaveFile f(CheminFichier);
  // The families' quotients: the owner's alone, before the first byte.
  if (!OuvrirFichierPrive(f) ||
      f.write(Contenu(l)) < 0 || !f.commit())
    throw Error(QStringLiteral("Impossible d'écrire le fichier ") + CheminFichier + QStringLiteral(" : ") +
                RaisonEchecFichier(f));
}

// A point in the amount's text becomes a comma, the decimal sign of this file; a text without a
// point passes unchanged.
QString TExportOGIL::TexteValeurQF(const Money& valeur) {
  QString t = valeur.toString(0);
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

// ---------------------------------------------------------------- pupils

LignesOGIL TExportOGIL::LignesEleves() {
  // Works in two stages: one query lists the establishment's pupils, then each pupil's quotient is
  // looked up separately. The list is copied into memory first because the same dataset serves for
  // those lookups. Needs Uai and EtabId; rows that the format cannot hold end in refus, for the
  // caller to log.
  LignesOGIL l;
  // The positions matter: the code below reaches the pupil's and the user's columns by index, 2 to
  // 6, and sorts on 3 and 4. A column inserted before them means changing those numbers too.
  l.entete = QStringList{QStringLiteral("CODE_UAI"),          QStringLiteral("ANNEE_SCOLAIRE"),
                         QStringLiteral("ID_ELEVE"),          QStringLiteral("NOM_ELEVE"),
                         QStringLiteral("PRENOM_ELEVE"),      QStringLiteral("NOM_UTILISATEUR"),
                         QStringLiteral("PRENOM_UTILSATEUR"), QStringLiteral("TYPE_JUSTIFICATIF"),
                         QStringLiteral("VALEUR_QF"),         QStringLiteral("TRANCHE_QF"),
                         QStringLiteral("REGIME"),            QStringLiteral("STATUT_ELEVE"),
                         QStringLiteral("CLASSE_ELEVE")};
  // One half of the union. It keeps the pupils whose regime has, for the current year, a quotient
  // tariff with this FORFAIT_TICKET. A regime with tariffs of both kinds puts the pupil in both
  // halves, so he gets two rows, one with REGIME_OGIL and one with TICKET.
  const auto partie = [](int forfaitTicket, const QString& regime, const QString& etab) {
    return QStringLiteral(
               "select i.id, i.matricule, i.nom, i.prenom, d.OGIL_STATUT as statut, d.designation as classe, %1 as "
               "regime from INDIVIDU i join REGIME r on r.id = i.regime join DIVISION d on d.id = i.division "
               "where i.statut = 1 and i.etablissement = :%2 and i.quotient_familial is not null "
               "and r.REGIME_OGIL is not null and d.OGIL_STATUT is not null and d.OGIL_STATUT <> '' "
               "and exists (select 1 from TARIF t where t.regime = r.id and t.USE_QUOTIENT_FAMILIAL = 1 "
               "and t.annee = %3 and t.FORFAIT_TICKET = %4)")
        .arg(regime, etab, AnneeCouranteSQL)
        .arg(forfaitTicket);
  };
  struct Eleve {
    int id;
    QString matricule, nom, prenom, statut, classe, regime;
  };
  std::vector<Eleve> eleves;
  TZylClientDataSet q;
  lier(q);
  // A plain union also merges identical rows within a half. The order is by id, then by regime,
  // the seventh column.
  q.SetText(partie(1, QStringLiteral("r.REGIME_OGIL"), QStringLiteral("ETAB1")) + QStringLiteral(" union ") +
            partie(2, QStringLiteral("'TICKET'"), QStringLiteral("ETAB2")) + QStringLiteral(" order by 1, 7"));
  // The halves name their parameter differently, so both have to be set, to the same
  // establishment.
  q.Params().ParamByName(QStringLiteral("ETAB1")).SetAsInteger(EtabId);
  q.Params().ParamByName(QStringLiteral("ETAB2")).SetAsInteger(EtabId);
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    eleves.push_back({q.FieldByName(QStringLiteral("ID")).AsInteger(), q.FieldByName(QStringLiteral("MATRICULE")).AsString(),
                      q.FieldByName(QStringLiteral("NOM")).AsString(), q.FieldByName(QStringLiteral("PRENOM")).AsString(),
                      q.FieldByName(QStringLiteral("STATUT")).AsString(), q.FieldByName(QStringLiteral("CLASSE")).AsString(),
                      q.FieldByName(QStringLiteral("REGIME")).AsString().trimmed()});
  q.Close();

  for (const Eleve& e : eleves) {
    QString type, tranche, nomUser, prenomUser;
    Money valeur;
    // The recorded justification comes first: the procedure gives the id of the pupil's
    // OGIL_INDIVIDU row for the exported year, and the join fetches it. No row sends the pupil to
    // the branch that uses his own tranche.
    q.SetText(QStringLiteral("select oi.* from OGIL_GET_LAST_TRANCHE_ID(:ID, :AN) og  "
                             " join OGIL_INDIVIDU oi on oi.ID = og.OGIL_ID"));
    q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(e.id);
    q.Params().ParamByName(QStringLiteral("AN")).SetAsInteger(AnneeExport());
    q.Open();
    if (!q.IsEmpty()) {
      type = q.FieldByName(QStringLiteral("TYPE_JUST_QF")).AsString();
      valeur = q.FieldByName(QStringLiteral("QF_VALEUR")).AsMoney();  // numeric(15,2): cents already
      tranche = libelleTranche(q.FieldByName(QStringLiteral("QUOTIENT_FAMILIAL_ID")).AsInteger());
      if (Version2019) {
        nomUser = prenomUser = QStringLiteral(".");
      } else {
        nomUser = q.FieldByName(QStringLiteral("NOM_USER")).AsString();
        prenomUser = q.FieldByName(QStringLiteral("PRENOM_USER")).AsString();
      }
      q.Close();
    } else {
      q.Close();
      q.SetText(QStringLiteral("select QUOTIENT_FAMILIAL from INDIVIDU where ID = :ID"));
      q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(e.id);
      q.Open();
      const int qf = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("QUOTIENT_FAMILIAL")).AsInteger();
      q.Close();
      // Without a recorded justification, ids 0 and 10 are treated alike, as SAN_JUS with the
      // label of tranche 10, the id that ExporterEleves gives to pupils who have none. Another id,
      // say 3, is exported as ATT_JUS with its own label. The amount is zero in both cases.
      if (qf != 0 && qf != 10) {
        type = QStringLiteral("ATT_JUS");
        tranche = libelleTranche(qf);
      } else {
        type = QStringLiteral("SAN_JUS");
        tranche = libelleTranche(10);
      }
      valeur = Money();
    }
    // A zero amount is written as 1 for tranche A with one of these three kinds of proof. CAF_ARS
    // with TRANCHE_A and 0 thus gives 1, while CAF_ARS with TRANCHE_B and 0 keeps its 0.
    if (tranche == QStringLiteral("TRANCHE_A") && valeur == Money() &&
        (type == QStringLiteral("CAF_ARS") || type == QStringLiteral("CAF_AP_QF") || type == QStringLiteral("REG_ARS")))
      valeur = Money::fromInt(1);
    // The user of this export stands in when the recorded row names nobody or when there is no
    // such row.
    if (nomUser.isEmpty()) nomUser = NomUtilisateur;
    if (prenomUser.isEmpty()) prenomUser = PrenomUtilisateur;
    // An empty first name is replaced and does not cost the pupil his row. The matricule and the
    // name have no such substitute and are refused further down when empty.
    QString prenom = coupe(e.prenom, 40);
    if (prenom.isEmpty()) prenom = QStringLiteral("XXX");
    // Values are cut to the width of their column before the checks, so a forbidden character
    // beyond the cut does not refuse the row.
    QStringList ligne{coupe(Uai, 20),          coupe(QString::number(AnneeExport()), 4),
                      coupe(e.matricule, 20),  coupe(e.nom, 40),
                      prenom,                  coupe(nomUser, 40),
                      coupe(prenomUser, 40),   coupe(type, 15),
                      TexteValeurQF(valeur),   coupe(tranche, 15),
                      coupe(e.regime, 20),     coupe(e.statut, 15),
                      coupe(e.classe, 40)};
    // In this mode the pupil's number and names and the user's names are written as a point. It is
    // done before the checks, which must see the text that goes into the file.
    if (Version2019)
      for (int i : {2, 3, 4, 5, 6}) ligne[i] = QStringLiteral(".");
    // A line the format cannot hold is refused, naming the pupil; the
    // others go on.
    QStringList fautes;
    // A text made of blanks counts as empty. The test does not apply in the 2019 mode, where both
    // columns hold a point.
    if (!Version2019) {
      if (ligne[2].trimmed().isEmpty()) fautes << QStringLiteral("ID_ELEVE (matricule) vide");
      if (ligne[3].trimmed().isEmpty()) fautes << QStringLiteral("NOM_ELEVE vide");
    }
    for (int i = 0; i < ligne.size(); ++i) {
      const QString f = FauteValeur(ligne[i]);
      if (!f.isEmpty()) fautes << l.entete[i] + QStringLiteral(" ") + f;
    }
    if (!fautes.isEmpty()) {
      l.refus << QStringLiteral("Élève non exporté : ") + (e.nom + QStringLiteral(" ") + e.prenom).trimmed() +
                     QStringLiteral(" (n° ") + QString::number(e.id) + QStringLiteral(") : ") +
                     fautes.join(QStringLiteral(", "));
      continue;
    }
    l.lignes.push_back(ligne);
  }
  // The query gave the rows by id; here they go by name, then first name. The sort is stable, so
  // the two rows of a pupil with both kinds of tariff keep their order by regime. The comparison
  // follows character codes, which puts an accented capital after Z. In the 2019 mode the names
  // are all points and the order by id stays.
  if (!Version2019)
    std::stable_sort(l.lignes.begin(), l.lignes.end(), [](const QStringList& a, const QStringList& b) {
      if (a[3] != b[3]) return a[3] < b[3];
      return a[4] < b[4];
    });
  return l;
}

// The setting is tested before the module: with sending switched off, a missing FTP configuration
// is no error and the export goes on normally. Otherwise a failure is raised, and each driver
// decides what to do with it.
void TExportOGIL::envoyer(TOGILFileType type) {
  if (NePasEnvoyer) {
    log(QStringLiteral("Fichier non envoyé par FTP suite configuration"));
    return;
  }
  if (!ftp_) throw Error(QStringLiteral("Il n'y a pas de configuration FTP"));
  ftp_->LogCommandes = LogTransfert;
  ftp_->EnvoyerFichier(CheminFichier, type, NomFichier);
}

// Goes establishment by establishment: an error in one is logged and recorded, and the next one is
// still processed. An error in the preparation before the loop goes to the caller. That
// preparation gives tranche 10 to pupils without any, because LignesEleves leaves out a null
// tranche.
void TExportOGIL::ExporterEleves() {
  log(QStringLiteral("-------- Exportation des fichiers élèves ------------"), true);
  TZylClientDataSet q;
  lier(q);
  // With no regime mapped, LignesEleves could return nobody, since it requires REGIME_OGIL. The
  // run ends here before changing any pupil: with a log line in automatic mode, otherwise with a
  // message and the regimes window when these callbacks are set.
  if (q.GetSQLInteger(QStringLiteral("select count(*) from REGIME where REGIME_OGIL is not null")) == 0) {
    if (Automatique) {
      log(QStringLiteral("Fichier élèves non créé, correspondance entre les régimes Varnoke et les régimes OGIL non "
                         "défini"));
    } else {
      if (MessageBref) MessageBref(QStringLiteral("Vous devez définir une correspondance entre les régimes Varnoke et les "
                                                  "régimes OGIL"));
      if (OuvrirRegimes) OuvrirRegimes();
    }
    return;
  }
  if (Occupe) Occupe(true);
  // Its destructor gives the closing Occupe(false) on each way out of the method, an exception
  // included, so the busy state cannot remain on.
  struct FinOccupe {
    std::function<void(bool)>& o;
    ~FinOccupe() {
      if (o) o(false);
    }
  } finOccupe{Occupe};
  // Pupils only: staff and guests without tranche keep none.
  q.ExecSQL(QStringLiteral("update INDIVIDU set QUOTIENT_FAMILIAL = 10 where (QUOTIENT_FAMILIAL is null or "
                           "QUOTIENT_FAMILIAL = 0) and STATUT = 1"));
  TDataModuleOGIL::Instance().CreerOgilIndividus(NomUtilisateur, PrenomUtilisateur);

  struct Etab {
    QString uai;
    int id;
    QString designation;
  };
  std::vector<Etab> etabs;
  // A text comparison: it leaves out an empty number and a bare "0" and keeps one such as
  // 0123456A.
  q.OpenSQL(QStringLiteral("select numero, id, designation from etablissement where numero is not null and numero > '0' "
                           "order by id"));
  for (q.First(); !q.Eof(); q.Next())
    etabs.push_back({q.FieldByName(QStringLiteral("NUMERO")).AsString().trimmed(),
                     q.FieldByName(QStringLiteral("ID")).AsInteger(), q.FieldByName(QStringLiteral("DESIGNATION")).AsString()});
  q.Close();
  // Stays 0 until a file has been prepared, so the counter is left alone if no establishment gets
  // that far.
  int n = 0;
  for (const Etab& e : etabs) {
    Uai = e.uai;
    EtabId = e.id;
    try {
      PreparerFichier(ogil_file_eleve);
      n = Numero;
      // Counts the divisions that will cost pupils their row: LignesEleves requires a status, so
      // the pupils of these divisions are absent from the file. Divisions whose name begins with
      // TEMPO are not counted.
      q.SetText(QStringLiteral(
          "select count(distinct d.designation) from INDIVIDU i join REGIME r on r.id = i.regime "
          "join DIVISION d on d.id = i.division where i.statut = 1 and i.etablissement = :ETAB "
          "and r.REGIME_OGIL is not null and i.QUOTIENT_FAMILIAL is not null "
          "and d.designation not like 'TEMPO%' and (d.OGIL_STATUT is null or d.OGIL_STATUT = '')"));
      q.Params().ParamByName(QStringLiteral("ETAB")).SetAsInteger(EtabId);
      q.Open();
      const int sansStatut = q.Fields(0).AsInteger();
      q.Close();
      // Exactly 10 passes in silence; 11 logs or asks. The answer does not stop the export, which
      // goes on in each case.
      if (sansStatut > 10) {
        if (Automatique) {
          log(QString::number(sansStatut) + QStringLiteral(" divisions sans statut"));
        } else if (QuestionDivisions &&
                   QuestionDivisions(QStringLiteral("Plus de 10 divisions n'ont pas de statut\r\rVoulez vous renseigner "
                                                    "le statut de ces divisions ?"))) {
          if (OuvrirStatutDivisions) OuvrirStatutDivisions();
        }
      }
      // Built after the question, so statuses stored in the meantime are taken into account.
      const LignesOGIL l = LignesEleves();
      for (const QString& refus : l.refus) log(refus);
      // No file is written, sent or recorded for an establishment without rows, and the loop moves
      // on.
      if (l.lignes.empty()) {
        log(QStringLiteral("Aucun élève pour l'établissement \"") + e.designation + QStringLiteral("\""));
        continue;
      }
      ecrireFichier(l);
      log(QStringLiteral("Fichier créé : ") + CheminFichier);
      // The inner catch adds the establishment and the file name to the reason and raises again,
      // so the outer catch logs and records the failure once. The file already written stays in
      // its folder.
      try {
        envoyer(ogil_file_eleve);
      } catch (const std::exception& ex) {
        // The reason is in the transfer module's log lines.
        throw Error(QStringLiteral("ERREUR : Fichier non envoyé par FTP ") + Uai + QStringLiteral("  : ") + NomFichier +
                    QStringLiteral(" (") + MessageException(ex) + QStringLiteral(")"));
      }
      // Recorded without an error. envoyer also returns normally when sending is switched off, so
      // such a file is recorded here too.
      EnregistrerTransfert(0);
    } catch (const std::exception& ex) {
      const QString message = MessageException(ex);
      log(message);
      EnregistrerTransfert(0, message);
    }
  }
  // Stored after the loop, so the establishments of one run share a number: with 41 in the
  // database each of them is given 42, and 42 is stored here. n is set as soon as a file is
  // prepared, so the number is used up even when no row was found.
  if (!etabs.empty() && n > 0) FixerCompteur(ogil_file_eleve, n);
  if (!Automatique) log(QStringLiteral("Exportation terminée"));
}

// ---------------------------------------------------------------- meals

std::vector<CompteTrancheOGIL> TExportOGIL::comptesTranches() {
  // Returns one count per day, regime and tranche, by one of two methods. A single loop reads the
  // result of either, so both statements must deliver the columns JOUR, REGIME, REGIMEDESIGNATION,
  // QF and NOMBRE.
  std::vector<CompteTrancheOGIL> comptes;
  TZylClientDataSet q;
  lier(q);
  // The old-method box is stored with every count, the ORT method's
  // included (the two exclude each other): the next opening shows it as used.
  TQuotientFamilialOGIL::SetAncienneMethodeRegimeIndiv(AncienneMethode && !MethodeORT);
  if (MethodeORT) {
    log(QStringLiteral("Compte repas par méthode ORT"));
    // Counts the passages directly, with the tranche and regime that the individual has at the
    // time of the export. A refused passage counts if it was forced. A null IDREPAS is left out
    // here, while the counts of guests, reservations and time slots accept it.
    q.SetText(QStringLiteral(
                  "select cast(p.JOUR as date) as jour, qf.designation as qf, r.REGIME_OGIL as regime, r.id as regimeid, "
                  "r.designation as regimedesignation, count(p.id) as nombre from PASSAGE p "
                  "join INDIVIDU i on i.id = p.individu "
                  "join QUOTIENT_FAMILIAL qf on qf.id = i.QUOTIENT_FAMILIAL and qf.annee = %1 "
                  "join REGIME r on r.id = i.regime "
                  "where p.SERVICE = 1 and (p.REFUS = 0 or p.FORCED = 1) and p.TYPEBADGE not in (1, 2) "
                  "and p.IDREPAS in (2, 4) and cast(p.JOUR as date) between :DEBUT and :FIN and i.etablissement = :ETAB "
                  "and r.REGIME_OGIL is not null and exists (select 1 from TARIF t where t.regime = r.id "
                  "and t.USE_QUOTIENT_FAMILIAL = 1 and t.annee = %1) "
                  "group by 1, 2, 3, 4, 5 order by 1, 3, 2")
                  .arg(AnneeCouranteSQL));
  } else {
    log(AncienneMethode ? QStringLiteral("Compte repas par ancienne méthode : régime de l'individu")
                        : QStringLiteral("Compte repas par méthode du 22.01.2016"));
    const QString sql = TQuotientFamilialOGIL::GetSQLPassagesParTranche(
        QStringLiteral(" qf.designation as qf, cast(passage.JOUR as date) as jour,  r.REGIME_OGIL regime, r.id as regimeid, "
                       "r.designation as regimedesignation"),
        QStringLiteral(" passage.jour, qf.designation, r.REGIME_OGIL, r.id, r.designation "), false,
        QStringLiteral("cast(passage.JOUR as date) between :DEBUT and :FIN and individu.ETABLISSEMENT = :ETAB"));
    // The order by day, regime and tranche is needed by ConsoliderTranches, which groups
    // neighbouring counts. The ORT statement sorts in the same way, by column position.
    q.SetText(QStringLiteral("select * from (") + sql + QStringLiteral(") order by jour, regime, qf"));
  }
  parametresPeriode(q, Debut, Fin, EtabId);
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    comptes.push_back({q.FieldByName(QStringLiteral("JOUR")).AsDateTime().toQDate(),
                       q.FieldByName(QStringLiteral("REGIME")).AsString().trimmed(),
                       q.FieldByName(QStringLiteral("REGIMEDESIGNATION")).AsString(),
                       q.FieldByName(QStringLiteral("QF")).AsString().trimmed(),
                       q.FieldByName(QStringLiteral("NOMBRE")).AsInteger()});
  q.Close();
  return comptes;
}

// Turns the counts into rows of ten columns, A to J. Each count is compared with the last row
// alone, so equal day and regime must be adjacent. Several regimes of the school under one OGIL
// code are merged: 3 meals in A for one and 2 in A for another, on the same day, give a single row
// with 5 in A.
LignesOGIL TExportOGIL::ConsoliderTranches(const std::vector<CompteTrancheOGIL>& comptes) const {
  LignesOGIL l;
  l.entete = QStringList{QStringLiteral("CODE_UAI"), QStringLiteral("REGIME"), QStringLiteral("DATE_JOUR")};
  for (char c = 'A'; c <= 'J'; ++c) l.entete << QStringLiteral("NB_TRANCHE_") + QLatin1Char(c);
  struct Ligne {
    QString regime;
    QDate jour;
    int n[10] = {};
  };
  std::vector<Ligne> lignes;
  int totaux[10] = {};
  for (const CompteTrancheOGIL& c : comptes) {
    // A regime without an OGIL code stops an interactive export with an error; in automatic mode
    // this one count is logged and dropped.
    if (c.regimeOgil.isEmpty()) {
      const QString message = QStringLiteral("Le régime ") + c.regimeDesignation +
                              QStringLiteral(" n'a pas de régime quotient familial associé");
      if (!Automatique) throw Error(message);
      log(message);
      continue;
    }
    // "TRANCHE_" is 8 characters long, so "TRANCHE_C" gives "C", and a bare "C" is taken as it is.
    // What is not a single letter from A to J is passed over without a message and is missing from
    // the totals as well.
    const QString lettre = c.tranche.contains(QStringLiteral("TRANCHE_")) ? c.tranche.mid(8, 1) : c.tranche;
    if (lettre.size() != 1 || lettre[0] < QLatin1Char('A') || lettre[0] > QLatin1Char('J')) continue;
    const int k = lettre[0].unicode() - 'A';
    if (lignes.empty() || lignes.back().regime != c.regimeOgil || lignes.back().jour != c.jour)
      lignes.push_back({c.regimeOgil, c.jour});
    lignes.back().n[k] += c.nombre;
    totaux[k] += c.nombre;
  }
  for (const Ligne& li : lignes) {
    QStringList v{coupe(Uai, 8), coupe(li.regime, 10), jourTexte(li.jour)};
    for (int x : li.n) v << QString::number(x);
    l.lignes.push_back(v);
  }
  int total = 0;
  for (int x : totaux) total += x;
  l.resume = QStringLiteral("Somme total : ") + QString::number(total) + QStringLiteral("\r\rSomme par tranche : ");
  for (int k = 0; k < 10; ++k) {
    l.resume += QChar(u'A' + k) + QStringLiteral(" = ") + QString::number(totaux[k]) + QStringLiteral(" - ");
    if (k == 3) l.resume += QLatin1Char('\r');
  }
  // No row: the header and one empty line.
  if (l.lignes.empty()) l.lignes.push_back(QStringList{QString()});
  return l;
}

// Counts the meals of the regimes marked ELEVES_QF = 0 in OGIL_REGIME_ELEVE, one row per day and
// regime, with no regard to tranches. Without any passage the result has a header and no row.
LignesOGIL TExportOGIL::compterConvives() {
  LignesOGIL l;
  l.entete = QStringList{QStringLiteral("CODE_UAI"), QStringLiteral("DATE_JOUR"), QStringLiteral("CONVIVES"),
                         QStringLiteral("NB_REPAS"), QStringLiteral("TOTAL_REC")};
  TZylClientDataSet q;
  lier(q);
  q.SetText(QStringLiteral(
      "select cast(p.JOUR as date) as jour, r.REGIME_OGIL as convives, count(p.id) as nombre from PASSAGE p "
      "join INDIVIDU i on i.id = p.individu join REGIME r on r.id = i.regime "
      "join OGIL_REGIME_ELEVE o on o.CODE = r.REGIME_OGIL and o.ELEVES_QF = 0 "
      "where p.SERVICE = 1 and (p.REFUS = 0 or p.FORCED = 1) and i.etablissement = :ETAB "
      "and (p.IDREPAS in (2, 4) or p.IDREPAS is null) and cast(p.JOUR as date) between :DEBUT and :FIN "
      "group by 1, 2 order by 1, 2"));
  parametresPeriode(q, Debut, Fin, EtabId);
  q.Open();
  int total = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    const QString code = q.FieldByName(QStringLiteral("CONVIVES")).AsString().trimmed();
    const int n = q.FieldByName(QStringLiteral("NOMBRE")).AsInteger();
    total += n;
    // For these three codes TOTAL_REC is written as 0; for the others the column stays empty.
    const bool zero = code == QStringLiteral("8_INT_HEB") || code == QStringLiteral("9_INTH_HEB") ||
                      code == QStringLiteral("10_INT_AUT");
    l.lignes.push_back({coupe(Uai, 20), jourTexte(q.FieldByName(QStringLiteral("JOUR")).AsDateTime().toQDate()),
                        coupe(code, 20), QString::number(n), zero ? QStringLiteral("0") : QString()});
  }
  q.Close();
  l.resume = QStringLiteral("Total repas : ") + QString::number(total);
  return l;
}

LignesOGIL TExportOGIL::compterReservations() {
  LignesOGIL l;
  l.entete = QStringList{QStringLiteral("CODE_UAI"),      QStringLiteral("REGIME"),        QStringLiteral("DATE_JOUR"),
                         QStringLiteral("TRANCHE_QF"),    QStringLiteral("NB_REPAS_RES"),  QStringLiteral("NB_REPAS_PRIS"),
                         QStringLiteral("NB_REPAS_PRIS_NON_RES")};
  // Builds one of three inserts into the same table. The chosen column receives the count and the
  // two others 0, so the rows can be summed together afterwards. With 12 meals reserved and 10
  // taken, 1 of them without reservation, three rows add up to 12, 10 and 1.
  const auto insertion = [](const char* colonne, const char* service, const char* dateTestee) {
    const QString c = QLatin1String(colonne);
    const auto valeur = [&](const char* nom) {
      return c == QLatin1String(nom) ? QStringLiteral("count(p.id)") : QStringLiteral("0");
    };
    // Tranche and regime are those kept on the passage, not the individual's present ones as in
    // the ORT count, so a later change to the pupil does not move his earlier meals.
    return QStringLiteral(
               "insert into OGIL_REC_REPASRES (CODE_UAI, REGIME, DATE_JOUR, TRANCHE_QF, NB_REPAS_RES, NB_REPAS_PRIS, "
               "NB_REPAS_PRIS_NON_RES) select cast(:UAI as varchar(20)), r.REGIME_OGIL, cast(p.%6 as date), "
               "cast(substring(qf.designation from 1 for 20) as varchar(20)), %1, %2, %3 from PASSAGE p "
               "join INDIVIDU i on i.id = p.individu "
               "join QUOTIENT_FAMILIAL qf on qf.id = p.QUOTIENT_FAMILIAL and qf.annee = %4 "
               "join REGIME r on r.id = p.REGIME "
               "join OGIL_REGIME_ELEVE o on o.CODE = r.REGIME_OGIL and o.ELEVES_QF = 1 "
               "where %5 and (p.REFUS = 0 or p.FORCED = 1) and i.etablissement = :ETAB "
               "and (p.IDREPAS in (2, 4) or p.IDREPAS is null) and cast(p.%6 as date) between :DEBUT and :FIN "
               "and exists (select 1 from TARIF t where t.regime = r.id and t.USE_QUOTIENT_FAMILIAL = 1 and t.annee = %4) "
               "group by cast(p.%6 as date), 4, r.REGIME_OGIL")
        .arg(valeur("NB_REPAS_RES"), valeur("NB_REPAS_PRIS"), valeur("NB_REPAS_PRIS_NON_RES"), AnneeCouranteSQL,
             QLatin1String(service), QLatin1String(dateTestee));
  };
  // A reservation counts on the day of its meal (DATE_REPAS_RESA), the day
  // the period tests, not on the day it was booked (its JOUR).
  TZylClientDataSet q;
  lier(q);
  // The work table keeps its rows until the end of the transaction: the
  // three inserts and the read are one.
  q.InWriteTransaction([&] {
    // Emptied first, so rows already present are not added to the sums.
    q.ExecSQL(QStringLiteral("delete from OGIL_REC_REPASRES"));
    const QString inserts[] = {insertion("NB_REPAS_RES", "p.SERVICE = 4", "DATE_REPAS_RESA"),
                               insertion("NB_REPAS_PRIS", "p.SERVICE = 1", "JOUR"),
                               insertion("NB_REPAS_PRIS_NON_RES", "p.SERVICE = 1 and p.RESERVATION is null", "JOUR")};
    for (const QString& sql : inserts) {
      q.SetText(sql);
      // The work table keeps 20 characters of the code and of the tranche's
      // designation; the file prints fewer of each.
      q.Params().ParamByName(QStringLiteral("UAI")).SetAsString(Uai.left(20));
      parametresPeriode(q, Debut, Fin, EtabId);
      q.Execute();
    }
    q.OpenSQL(QStringLiteral(
        "select o.CODE_UAI, o.DATE_JOUR, o.REGIME, o.TRANCHE_QF, sum(o.NB_REPAS_RES) as res, sum(o.NB_REPAS_PRIS) as pris, "
        "sum(o.NB_REPAS_PRIS_NON_RES) as non_res from OGIL_REC_REPASRES o "
        "group by o.CODE_UAI, o.DATE_JOUR, o.REGIME, o.TRANCHE_QF order by o.CODE_UAI, o.DATE_JOUR, o.REGIME, o.TRANCHE_QF"));
    for (q.First(); !q.Eof(); q.Next()) {
      QString tranche = q.FieldByName(QStringLiteral("TRANCHE_QF")).AsString().trimmed();
      // A one-letter designation gets the prefix: "B" becomes TRANCHE_B, whose 9 characters fit in
      // the 10 of the column. A longer one is kept and cut to that width.
      if (tranche.size() < 2) tranche = QStringLiteral("TRANCHE_") + tranche;
      l.lignes.push_back({coupe(q.FieldByName(QStringLiteral("CODE_UAI")).AsString(), 8),
                          coupe(q.FieldByName(QStringLiteral("REGIME")).AsString(), 10),
                          jourTexte(q.FieldByName(QStringLiteral("DATE_JOUR")).AsDateTime().toQDate()), coupe(tranche, 10),
                          QString::number(q.FieldByName(QStringLiteral("RES")).AsInteger()),
                          QString::number(q.FieldByName(QStringLiteral("PRIS")).AsInteger()),
                          QString::number(q.FieldByName(QStringLiteral("NON_RES")).AsInteger())});
    }
    q.Close();
  });
  return l;
}

LignesOGIL TExportOGIL::compterHoraires() {
  LignesOGIL l;
  l.entete = QStringList{QStringLiteral("CODE_UAI"), QStringLiteral("DATE_JOUR"), QStringLiteral("HEURE_PASSAGE"),
                         QStringLiteral("NB_REPAS_PRIS")};
  // The slots h:m:00 to h:(m+4):59 from 10:00 to 14:55, and the manual
  // passages at any hour under "99:99".
  QString creneaux;
  // Five hours of twelve slots make 60 conditions. For h = 12 and m = 35 the text tests between
  // 12:35:00 and 12:39:59 and yields 12:35. The padding to two digits keeps the labels in time
  // order when sorted as text.
  for (int h = 10; h <= 14; ++h)
    for (int m = 0; m < 60; m += 5)
      creneaux += QStringLiteral("when cast(p.HEURE as time) between '%1:%2:00' and '%1:%3:59' then '%1:%2' ")
                      .arg(h, 2, 10, QLatin1Char('0'))
                      .arg(m, 2, 10, QLatin1Char('0'))
                      .arg(m + 4, 2, 10, QLatin1Char('0'));
  TZylClientDataSet q;
  lier(q);
  // A passage of type 0 outside the slots, like one of another type, gets a null hour and is
  // removed by the outer condition. A manual passage counts under 99:99, which sorts after the
  // real hours of its day.
  q.SetText(QStringLiteral(
                "select jour, heure, count(*) as nombre from (select cast(p.JOUR as date) as jour, "
                "case when p.TYPE_PASSAGE = 1 then '99:99' when p.TYPE_PASSAGE = 0 then (case %1 end) end as heure "
                "from PASSAGE p join INDIVIDU i on i.id = p.individu where p.SERVICE = 1 "
                "and (p.IDREPAS in (2, 4) or p.IDREPAS is null) and p.individu is not null "
                "and (p.REFUS = 0 or p.FORCED = 1) and cast(p.JOUR as date) between :DEBUT and :FIN "
                "and i.etablissement = :ETAB) where heure is not null group by jour, heure order by jour, heure")
                .arg(creneaux));
  parametresPeriode(q, Debut, Fin, EtabId);
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    l.lignes.push_back({coupe(Uai, 10), jourTexte(q.FieldByName(QStringLiteral("JOUR")).AsDateTime().toQDate()),
                        coupe(q.FieldByName(QStringLiteral("HEURE")).AsString(), 5),
                        QString::number(q.FieldByName(QStringLiteral("NOMBRE")).AsInteger())});
  q.Close();
  return l;
}

// Needs Uai, EtabId and the period to be set. The pupils' type is not handled here and ends in the
// error of the default case.
LignesOGIL TExportOGIL::CompterRepas(TOGILFileType type) {
  switch (type) {
    case ogil_file_repas: {
      LignesOGIL l = ConsoliderTranches(comptesTranches());
      return l;
    }
    case ogil_file_repas_convives:
      return compterConvives();
    case ogil_file_repas_res:
      return compterReservations();
    case ogil_file_passborne:
      return compterHoraires();
    default:
      throw Error(QStringLiteral("Type de fichier repas inconnu"));
  }
}

// Stricter than the pupils' export: an error while preparing, counting or writing is logged and
// raised again, so the remaining establishments are not processed. A failed send alone is dealt
// with inside the loop.
void TExportOGIL::ExporterRepas(TOGILFileType type) {
  log(QStringLiteral("============== CREATION / EXPORTATION du fichiers repas type ") + NomType(type) +
          QStringLiteral(" =============== "),
      true);
  if (Occupe) Occupe(true);
  struct FinOccupe {
    std::function<void(bool)>& o;
    ~FinOccupe() {
      if (o) o(false);
    }
  } finOccupe{Occupe};
  try {
    struct Etab {
      QString uai;
      int id;
    };
    std::vector<Etab> etabs;
    TZylClientDataSet q;
    lier(q);
    q.OpenSQL(QStringLiteral("select numero, id from etablissement where numero is not null and numero <> '' order by id"));
    for (q.First(); !q.Eof(); q.Next())
      etabs.push_back({q.FieldByName(QStringLiteral("NUMERO")).AsString().trimmed(),
                       q.FieldByName(QStringLiteral("ID")).AsInteger()});
    q.Close();
    int n = 0;
    for (const Etab& e : etabs) {
      Uai = e.uai;
      EtabId = e.id;
      PreparerFichier(type);
      n = Numero;
      const LignesOGIL l = CompterRepas(type);
      Resume = l.resume;
      // The result is shown before the file is written, so the totals have been seen even if the
      // writing then fails.
      if (AfficherResultat && Resultat)
        Resultat(QStringLiteral("Export repas etablissement ") + Uai + QLatin1Char('\r') + Resume, l);
      log(QStringLiteral("Total : ") + Resume);
      ecrireFichier(l);
      log(QStringLiteral("Fichier créé ") + CheminFichier);
      // A failed send is logged and recorded as a meal transfer (1), and the loop goes on; the
      // file stays in its folder.
      try {
        envoyer(type);
      } catch (const std::exception& ex) {
        log(QStringLiteral("ERREUR : Fichier non envoyé par FTP : ") + NomFichier);
        EnregistrerTransfert(1, QStringLiteral("ERREUR : Fichier non envoyé par FTP : ") + MessageException(ex));
      }
    }
    // Not reached after an error raised in the loop: the counter then keeps its value and the next
    // run takes the same number again.
    if (n > 0) FixerCompteur(type, n);
    if (!Automatique) log(QStringLiteral("Exportation terminée"));
  } catch (const std::exception& ex) {
    log(MessageException(ex));
    throw;
  }
}

// Runs the chosen meal types in this order; the pupils' file is not among them. ExporterRepas
// raises its errors again, so a failure in one type prevents the following ones.
void TExportOGIL::ExporterFichiersRepasConfigures() {
  for (TOGILFileType t : {ogil_file_repas, ogil_file_repas_convives, ogil_file_repas_res, ogil_file_passborne})
    if (FichierAExporter(t)) ExporterRepas(t);
}

// Keeps its own failures to itself, with a log line: it is called while another error is being
// handled, and a record that cannot be written must not replace that error or end the loop. It
// describes the current file through NomFichier and EtabId.
void TExportOGIL::EnregistrerTransfert(int repas, const QString& erreur) {
  try {
    TZylClientDataSet q;
    lier(q);
    // rdb$database is Firebird's one-row table, so the select returns a single new id. A generator
    // value is not given back, so a failed insert leaves a gap in the ids.
    const int id = q.GetSQLInteger(QStringLiteral("select gen_id(OGIL_TRANSFERT_FTP,1) from rdb$database"));
    q.SetText(QStringLiteral("insert into OGIL_TRANSFERT_FTP (ID, DATE_HEURE, REPAS, FILENAME, ETABID, ERREUR) "
                             "values (:ID, current_timestamp, :REPAS, :FILENAME, :ETABID, :ERREUR)"));
    ParamList& p = q.Params();
    p.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    p.ParamByName(QStringLiteral("REPAS")).SetAsInteger(repas);
    p.ParamByName(QStringLiteral("FILENAME")).SetAsString(NomFichier.left(200));
    p.ParamByName(QStringLiteral("ETABID")).SetAsInteger(EtabId);
    // Null marks a transfer without error. A text is cut to 1000 characters, as the file name
    // above is to 200.
    if (erreur.isEmpty())
      p.ParamByName(QStringLiteral("ERREUR")).Clear();
    else
      p.ParamByName(QStringLiteral("ERREUR")).SetAsString(erreur.left(1000));
    q.Execute();
  } catch (const std::exception& ex) {
    log(QStringLiteral("Impossible d'enregistrer le record de OGIL_TRANSFERT_FTP : ") + MessageException(ex));
  }
}
