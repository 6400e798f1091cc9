// Every import, export and batch run of the program started twice in one
// window gives what one run each in two fresh windows gives: the same rows
// stored, no individual created twice, the files written alike, and the
// report and log of the second run naming only its own lines.
//
// Each case opens its window through the registry's factory on one copy of
// the school and runs twice in it (what happens elsewhere between the runs
// happens in both); on a second copy, made from the same start, it runs
// once in a window, closes it, and runs again in a new one. The run windows
// of the program's registry (RunsDuRegistre) are exactly the windows of the
// cases plus the windows excluded below, each with its reason: a run window
// added later fails the check until it is covered or excluded.
#include "app/window_classes.h"
#include "exchange/cartes_jeunes_import_forms.h"
#include "exchange/config_occitanie.h"
#include "exchange/correspondance_colonne.h"
#include "exchange/echanges_jours_forms.h"
#include "exchange/export_ogil_form.h"
#include "exchange/fichiers_passages.h"
#include "exchange/fiches_forms.h"
#include "exchange/import_sconet_form.h"
#include "exchange/import_apb_forms.h"
#include "exchange/import_simple_forms.h"
#include "finance/bourses_collectives_form.h"
#include "finance/fenetres_finance_lots.h"
#include "finance/produit_collectif_form.h"
#include "foundation/common/table_dbf.h"
#include "foundation/common/text_files.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/valid_sup_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/selection/selection_frames.h"
#include "individuals/selection/selection_individus.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_cartes_jeunes_import.h"
#include "platform/testing/school_echanges_jours.h"
#include "platform/testing/school_fiches.h"
#include "platform/testing/school_ogil_export.h"
#include "platform/testing/test_support.h"
#include "program/fenetres_registre_test_support.h"
#include "program/programme_consultation.h"
#include "aids/aides_collectives_form.h"
#include "aids/data_module_ogil.h"
#include "aids/dotation_form.h"
#include "aids/fenetres_aides_lots.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/currency_edit.h"
#include "banking/sepa/sepa_virement_form.h"
#include "terminals/badges/exports_badges_forms.h"
#include "terminals/badges/renum_badge_civ_form.h"
#include "terminals/badges/renum_badge_form.h"
#include "terminals/badges/selection_badges_frame.h"
#include "terminals/badges/attribution_badge_form.h"
#include "terminals/fenetres_terminaux.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>
#include <deque>
#include <map>
#include <memory>

namespace {

namespace CJ = Ecole::CartesJeunesImport;
namespace EJ = Ecole::EchangesJours;

// The clock taken out of a text: timestamps as the database gives them and
// as the reports write them.
QString sansHorloge(QString s) {
  static const QRegularExpression iso(QStringLiteral("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?"));
  static const QRegularExpression fr(QStringLiteral("\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}(:\\d{2})?"));
  s.replace(iso, QStringLiteral("<horodatage>"));
  s.replace(fr, QStringLiteral("<horodatage>"));
  return s;
}

QStringList sansHorloge(const QStringList& l) {
  QStringList out;
  for (const QString& s : l) out << sansHorloge(s);
  return out;
}

// The lines of `a` that `b` does not hold, then those of `b` that `a` does not.
std::string difference(const QStringList& a, const QStringList& b) {
  QStringList seulA, seulB;
  for (const QString& l : a)
    if (!b.contains(l)) seulA << l;
  for (const QString& l : b)
    if (!a.contains(l)) seulB << l;
  return ("one window only:\n  " + seulA.join(QStringLiteral("\n  ")) + "\ntwo windows only:\n  " +
          seulB.join(QStringLiteral("\n  ")))
      .toStdString();
}

class DeuxExecutionsTest;

// What one way of running left: the rows of the compared tables, the files
// of the scenario's folder (name and text), the second run's report and log.
struct Issue {
  QStringList avant, lignes, fichiers, rapport;
  int individusEnDouble = 0;
};

struct Execution {
  const char* classe;  // the registered window
  friend void PrintTo(const Execution& e, std::ostream* os) { *os << e.classe; }
  QStringList tables;  // the tables compared
  // Run `n` (0 then 1) in the open window; the run's report and log lines as
  // the window gives them (its result window, its memo, its log file).
  std::function<QStringList(DeuxExecutionsTest&, QWidget&, int n)> executer;
  // What happens elsewhere between the two runs (on the copy being run).
  std::function<void(DeuxExecutionsTest&)> entre;
  // Values given to the window before it shows, as its menu command gives them.
  QList<QPair<QByteArray, QVariant>> valeurs;
  // The run draws its ids from the program's server module (started on the copy).
  bool serveur = false;
  // The run reads the workstation's settings (the install folder: the scenario's).
  bool reglages = false;
};

class DeuxExecutionsTest : public SchoolDbTest, public ::testing::WithParamInterface<Execution> {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    ancienHome_ = qgetenv("VARNOKE_HOME");
    SchoolDbTest::SetUp();
    if (HasFatalFailure()) return;
    CJ::Ajouter(*db);
    Ecole::Fiches::Ajouter(*db);
    EJ::Ajouter(*db);
    Ecole::OgilExport::Ajouter(*db);
    // The second copy starts where the first does.
    db->detach();
    db.reset();
    copie_ = TestDb::copyDatabase(dbPath, tmp.path(), QStringLiteral("seconde.fdb"));
    db = Attachment::attach(TestDb::optionsFor(dbPath));
    SetGlobalConnection(&sql);
    OublierClassesFenetres();
    EnregistrerFenetresEchanges();
    EnregistrerFenetresTerminaux();
    EnregistrerFenetresFinanceLots();
    EnregistrerFenetresAidesLots();
    EnregistrerFenetresSEPA();
  }
  void TearDown() override {
    OublierClassesFenetres();
    liberer();
    SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
    SchoolDbTest::TearDown();
    qputenv("VARNOKE_HOME", ancienHome_);
  }

public:
  // The copy being run, its scenario's own folder (the install folder) and
  // the folder of the files its runs write (compared).
  Attachment& base() { return *courante_; }
  QString dossier() const { return dossier_; }
  QString fichiers() const { return dossier_ + QStringLiteral("/fichiers"); }
  // The files every scenario reads, in one folder (their paths appear in the reports).
  QString entree(const QString& nom, const QStringList& lignes) {
    const QString chemin = tmp.path() + QStringLiteral("/entrees/") + nom;
    QDir().mkpath(QFileInfo(chemin).path());
    EcrireLignesFichier(chemin, lignes, EncodageFichier::Utf8);
    return chemin;
  }
  QVariant lire(const QString& requete, const QVariantList& p = {}) {
    Transaction tr(base());
    return selectValue(tr, requete, p);
  }
  void ecrire(const QString& requete, const QVariantList& p = {}) {
    Transaction tr(base());
    executeSql(tr, requete, p);
    tr.commit();
  }
  RecordingUserInteraction ui;
  // The result windows' lines, as the windows hand them over.
  QStringList resultat;

  // What the program keeps of a database let go: its shared modules, the connection.
  void liberer() {
    LibererDMConfig();
    TCorrespondanceColonneDM::Liberer();
    if (TDataModuleOGIL::Existe()) TDataModuleOGIL::Liberer();
    sql.Close();
  }

  // Runs the case on `att`: both runs in one window, or each in its own.
  Issue derouler(Attachment& att, const QString& chemin, const QString& nom, bool memeFenetre) {
    const Execution& c = GetParam();
    liberer();
    courante_ = &att;
    dossier_ = tmp.path() + QLatin1Char('/') + nom;
    QDir().mkpath(fichiers());
    qputenv("VARNOKE_HOME", dossier_.toUtf8());
    // The passages export proposes its file in the folder it last wrote to.
    EcrireRegistreProgramme(true, U("ExportPassagesDir"), fichiers());
    sql.UseAttachment(&att);
    // The program's connection (the server module, when a case starts it, takes its place).
    SetGlobalConnection(&sql);
    // The workstation's settings (the install folder: the scenario's) while the case runs.
    struct Reglages {
      std::unique_ptr<TVarnokeCSv2Ini> ini;
      ~Reglages() {
        if (ini) SetGlobalIni(nullptr);
      }
    } reglages;
    if (c.serveur || c.reglages) {
      // The workstation's settings name the copy, as the program's do.
      EcrireLignesFichier(dossier_ + QStringLiteral("/VarnokeCSv2.ini"),
                          {QStringLiteral("[General]"), QStringLiteral("BaseName=") + chemin,
                           QStringLiteral("UserName=SYSDBA"), QStringLiteral("Password=masterkey")},
                          EncodageFichier::Utf8);
      reglages.ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, dossier_, true);
      reglages.ini->NoSave = true;
      reglages.ini->SetInstallPath(dossier_);
      SetGlobalIni(reglages.ini.get());
    }
    std::unique_ptr<TServeurRDM> serveur;
    if (c.serveur) {
      serveur = std::make_unique<TServeurRDM>(nullptr, [chemin](const ConnectionOptions&) {
        return Attachment::attach(TestDb::optionsFor(chemin));
      });
    }
    const FabriqueFenetre* fabrique = TrouverClasseFenetre(QString::fromLatin1(c.classe));
    if (!fabrique) {
      ADD_FAILURE() << c.classe << " is not in the registry";
      return {};
    }
    auto ouvrir = [&] {
      std::unique_ptr<QWidget> w(fabrique->Creer(0, -1));
      for (const auto& [propriete, valeur] : c.valeurs) w->setProperty(propriete.constData(), valeur);
      return w;
    };
    Issue issue;
    const int doublesAvant = individusEnDouble();
    issue.avant = sansHorloge(LignesTables(att, c.tables));
    std::unique_ptr<QWidget> w = ouvrir();
    c.executer(*this, *w, 0);
    if (c.entre) c.entre(*this);
    if (!memeFenetre) {
      w.reset();
      w = ouvrir();
    }
    issue.rapport = sansHorloge(c.executer(*this, *w, 1));
    w.reset();
    issue.lignes = sansHorloge(LignesTables(att, c.tables));
    for (const QFileInfo& f : QDir(fichiers()).entryInfoList(QDir::Files))
      issue.fichiers << f.fileName() + QStringLiteral(": ") + sansHorloge(LireFichierTexte(f.filePath()).texte);
    issue.fichiers.sort();
    issue.individusEnDouble = individusEnDouble() - doublesAvant;
    return issue;
  }

  // The case run both ways and compared (the test of each kind).
  void comparer();

  std::unique_ptr<Attachment> seconde() {
    return Attachment::attach(TestDb::optionsFor(copie_));
  }

private:
  // The individuals whose name and first name another one has too.
  int individusEnDouble() {
    Transaction tr(base());
    return selectValue(tr, QStringLiteral("select count(*) from INDIVIDU i where exists (select 1 from INDIVIDU j where "
                                          "j.ID <> i.ID and j.NOM = i.NOM and j.PRENOM is not distinct from i.PRENOM)"))
        .toInt();
  }

  QByteArray ancienHome_;
  QString copie_, dossier_;
  Attachment* courante_ = nullptr;
  SqlConnection sql;
};

// ------------------------------------------------------------------ the cases

// The memo's lines written by the run (the memo keeps the window's runs).
QStringList ajouteAuMemo(QPlainTextEdit* memo, const QString& avant) {
  const QString apres = memo->toPlainText();
  return (apres.startsWith(avant) ? apres.mid(avant.size()) : apres).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const QString EnteteRhonesAlpes = QStringLiteral("NUMERO CARTE;UID;NOM;PRENOM;DOSSIER;OPPOSITION");
const QString EnteteOccitanie = QStringLiteral("Numéro de carte;Nom du jeune;Prénom du jeune;Dossier");

// A youth-card window: the first file with two bad lines and a new pupil,
// the second with the same pupil under another card.
QStringList carteJeune(TFormImportCarteJeune& f, const QString& fichier, const std::function<void()>& lancer) {
  QStringList lignes;
  f.AfficherLignes = [&](const QStringList& l, const QString&, const QString&) { lignes << l; };
  f.CheckCreer->setChecked(true);
  f.ComboEtab->setCurrentIndex(f.ComboEtab->findData(CJ::Etablissement));
  f.EditFichier->setText(fichier);
  const QString avant = f.Memo->toPlainText();
  lancer();
  return lignes << QStringLiteral("-- journal --") << ajouteAuMemo(f.Memo, avant);
}

// The messages shown since `dits` (the tests' user interaction records them).
QStringList ditsDepuis(DeuxExecutionsTest& t, qsizetype dits) {
  QStringList l;
  for (qsizetype i = dits; i < t.ui.shown.size(); ++i)
    l << QString(t.ui.shown[i].text).replace(QDir::toNativeSeparators(t.dossier()), QStringLiteral("<dossier>"));
  return l;
}

// A result table's rows as lines (the texts as the result window shows them).
QStringList lignesResultat(const ResultTable& t) {
  QStringList l{t.columnNames().join(QLatin1Char(';'))};
  for (int r = 0; r < t.rowCount(); ++r) l << t.rowTexts(r).join(QLatin1Char(';'));
  return l;
}

// Anne's name corrected meanwhile: what the second run writes says it.
void renommerAnne(DeuxExecutionsTest& t) {
  t.ecrire(U("update INDIVIDU set NOM = 'SIECLE-RENOMMÉE' where ID = ?"), {EJ::Anne});
}

// The run's result window (caption, message, lines) kept in `l`.
template <class Run>
void ecouter(Run& run, QStringList& l) {
  run.AfficherLignes = [&l](const QStringList& r, const QString& legende, const QString& message) {
    l << legende << message << r;
  };
}

// Clicks `bouton` with the questions answered (by default yes); the messages shown.
QStringList confirmer(DeuxExecutionsTest& t, QPushButton& bouton,
                      std::deque<int> reponses = {MsgButton::Oui, MsgButton::Oui, MsgButton::Oui}) {
  const qsizetype dits = t.ui.shown.size();
  t.ui.answers = std::move(reponses);
  bouton.click();
  t.ui.answers.clear();
  return ditsDepuis(t, dits);
}

// The individuals chosen by hand in a selection, in place of those chosen before.
void choisirIndividus(SelectionIndividus& s, const QList<int>& ids) {
  s.Individus.Items().Clear();
  for (int id : ids) s.Individus.Items().Add(QString::number(id), QString::number(id));
}

// A simple import's report window (its caption, rows and log) kept in `l`;
// its logs go to the scenario's folder.
void ecouterRapport(DeuxExecutionsTest& t, TFormImportSimpleBase& f, QStringList& l) {
  f.Dossier = t.dossier();
  f.AfficherRapport = [&l](const ResultTable& r, const QString& titre, const QString&, QStringList* log) {
    l << titre << lignesResultat(r) << U("-- journal --") << *log;
  };
}

// A pupils' import (APB, Libellule, Faste): the first run into a new
// establishment "N", the second into the one it made; the report and its log.
std::function<QStringList(DeuxExecutionsTest&, QWidget&, int)> importEleves(const QStringList& premier,
                                                                            const QStringList& second) {
  return [premier, second](DeuxExecutionsTest& t, QWidget& w, int n) {
    auto& f = dynamic_cast<TFormImportElevesBase&>(w);
    QStringList l;
    ecouterRapport(t, f, l);
    if (n == 1) f.ComboEtablissement->SelectID(t.lire(U("select ID from ETABLISSEMENT where CODE = 'N'")).toString());
    f.EditCodeEtab->setText(U("N"));
    f.EditFichier->setText(t.entree(QStringLiteral("%1%2.txt").arg(f.objectName()).arg(n), n == 0 ? premier : second));
    const qsizetype dits = t.ui.shown.size();
    f.Valider->click();
    f.AfficherRapport = nullptr;
    return ditsDepuis(t, dits) << l;
  };
}

// What a pupils' import writes.
const QStringList TablesEleves = {U("INDIVIDU"), U("ETABLISSEMENT"), U("DIVISION")};

// Imports reading a file: the second run reads another file.
const std::vector<Execution>& Imports() {
  static const std::vector<Execution> cas = {
      {"TFormImportationCarteJeuneRhonesAlpes",
       {U("INDIVIDU"), U("BADGE"), U("CARTE_JEUNE_RHONESALPES_IMPORT")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TFormImportationCarteJeuneRhonesAlpes&>(w);
         f.Run().DossierInstallation = t.dossier();
         f.CheckUtf8->setChecked(true);
         f.ComboDivision->setCurrentIndex(f.ComboDivision->findData(CJ::Division));
         const QString fichier =
             n == 0 ? t.entree(U("ra1.csv"), {EnteteRhonesAlpes, U("12A4;UIDX000001;Mauvais;Un;;"), U("1234;UIDX"),
                                              U("777004;UIDA000004;NOUVEAU;Theo;;")})
                    : t.entree(U("ra2.csv"), {EnteteRhonesAlpes, U("777044;UIDB000044;NOUVEAU;Theo;;")});
         QStringList l = carteJeune(f, fichier, [&] {
           t.ui.answers.push_back(MsgButton::Oui);  // the badges go to the main badge
           f.ButtonImporter->click();
         });
         l << QStringLiteral("-- fichier log --") << LireFichierTexte(f.Run().FichierLog).texte.split(QLatin1Char('\n'));
         return l;
       }},
      {"TTraiterFichierOccitanieForm",
       {U("INDIVIDU"), U("CARTE_JEUNE_OCCITANIE_IMPORT")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TTraiterFichierOccitanieForm&>(w);
         f.RadioFormats[2]->setChecked(true);
         const QString fichier =
             n == 0 ? t.entree(U("occ1.csv"), {EnteteOccitanie, U("12A4;Mauvais;Un;"), U("1234"), U("777004;NOUVEAU;Theo;")})
                    : t.entree(U("occ2.csv"), {EnteteOccitanie, U("777044;NOUVEAU;Theo;")});
         return carteJeune(f, fichier, [&] { f.ButtonImporter->click(); });
       },
       // "Configuration" asks for one history row per individual meanwhile.
       [](DeuxExecutionsTest& t) {
         t.ecrire(U("update or insert into CARTE_JEUNE_OCC_FTP (ID, MAJ_INDIV_STATUT) values (1, '1') matching (ID)"));
       }},
      {"TFormExportationFiche",
       {U("INDIVIDU")},
       [](DeuxExecutionsTest& t, QWidget& w, int) {
         auto& f = dynamic_cast<TFormExportationFiche&>(w);
         t.resultat.clear();
         f.EditFichierImport->setText(t.entree(U("logins.csv"), {U("DU PONT;Ana;adupont;x")}));
         f.ButtonImportClick();
         return t.resultat;
       },
       // DUPONT Ana is written meanwhile: the second chance finds her by her letters.
       [](DeuxExecutionsTest& t) { t.ecrire(U("insert into INDIVIDU (ID, NOM, PRENOM, STATUT) values (632300, 'DUPONT', 'Ana', 1)")); },
       {{"Mode", U("loginPass")}}},
      {"TImportSIECLEJoursForm",
       {U("ACCES")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TImportSIECLEJoursForm&>(w);
         const QString entete = U("a;b;ine;nom;prenom;f;g;h;i;j;k;L;M;M;J;V;S;D;L;M;M;J;V;S;D");
         f.EditFichier->setText(
             n == 0 ? t.entree(U("jours1.csv"), {entete, U("x;x;631000INE1A;SIECLE;Anne;x;x;x;x;x;x;O;O;N;O;O;N;N;N;N;N;N;N;N;N"),
                                                 U("x;x;;INCONNU;Zoé;x;x;x;x;x;x;O;O;N;O;O;N;N;N;N;N;N;N;N;N")})
                    : t.entree(U("jours2.csv"), {entete, U("x;x;631001INE1B;HOMONYME;Paul;x;x;x;x;x;x;O;N;N;O;N;N;N;N;N;N;N;N;N;N")}));
         f.ButtonNext1->click();
         f.ButtonAllClick();
         f.ButtonNext2->click();
         f.Choisir = [](const QString&, const QList<PrestationJoursSiecle>& l) {
           for (int k = 0; k < l.size(); ++k)
             if (l[k].id == 1) return k;
           return -1;
         };
         f.Confirmer = [](const QString&) { return true; };
         QStringList log;
         f.AfficherLog = [&log](const QStringList& l) { log = l; };
         f.ButtonExec->click();
         f.AfficherLog = nullptr;
         return log << U("-- importés --") << f.MemoImportes->toPlainText() << U("-- non importés --")
                    << f.MemoNonImportes->toPlainText();
       }},
      // DUPONT Léa has a namesake (6A, 2nde-B): a line of the first run's report.
      {"TFImportAPB", TablesEleves,
       importEleves({U("X1;DUPONT;Léa;2NDE A;P"), U("M2;NOUVEL;Eleve;2NDE Z;E")},
                    {U("M2;NOUVEL;Eleve;2NDE Z;E"), U("M3;SECOND;Eleve;2NDE Z;E")})},
      {"TFImportLibellule", TablesEleves,
       importEleves({U("DUPONT;Léa;;F;;2NDE A;;;1"), U("NOUVEL;Eleve;;M;;3A;;;2")},
                    {U("NOUVEL;Eleve;;M;;3A;;;2"), U("SECOND;Eleve;;M;;3A;;;2")})},
      {"TFImportFaste", TablesEleves,
       importEleves({U("DUPONT;Léa;A;NDE;1;2;;1"), U("NOUVEL;Eleve;A;NDE;1;2;;2")},
                    {U("NOUVEL;Eleve;A;NDE;1;2;;2"), U("SECOND;Eleve;A;NDE;1;2;;3")})},
      {"TFormImportYPareo",
       TablesEleves,
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TFormImportYPareo&>(w);
         QStringList l;
         ecouterRapport(t, f, l);
         // The second run goes to the establishment the first one made.
         if (n == 1) f.ComboEtablissement->SelectID(t.lire(U("select ID from ETABLISSEMENT where CODE = 'Y'")).toString());
         f.EditCode->setText(U("Y"));
         const QString entete = U("entête");
         // DUPONT Léa has a namesake (6A, 2nde-B): a line of the first run's report.
         f.EditFichier->setText(n == 0 ? t.entree(U("y1.csv"), {entete, U("NOUVEL;Ami;;;;;;;;;;NOUVDIV"), U("DUPONT;Léa;;;;;;;;;;")})
                                       : t.entree(U("y2.csv"), {entete, U("NOUVEL;Ami;;;;;;;;;;NOUVDIV"),
                                                                U("SECOND;Béa;;;;;;;;;;NOUVDIV")}));
         const qsizetype dits = t.ui.shown.size();
         f.Valider->click();
         f.AfficherRapport = nullptr;
         return ditsDepuis(t, dits) << l;
       }},
  };
  return cas;
}

// Exports writing a file (or a result window): something changes meanwhile.
const std::vector<Execution>& Exports() {
  static const std::vector<Execution> cas = {
      {"TFormExportPassages",
       {},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TFormExportPassages&>(w);
         f.Maintenant = [n] { return QDateTime(QDate(2026, 3, 9), QTime(10, n == 0 ? 5 : 7)); };
         f.Periode->EditDebut()->setDate(EJ::Jour());
         f.Periode->EditFin()->setDate(EJ::Jour());
         const qsizetype dits = t.ui.shown.size();
         f.ButtonExporter->click();
         // The file named from this run's clock.
         EXPECT_TRUE(QFileInfo::exists(QDir(t.fichiers()).filePath(TExportPassages::NomParDefaut(f.Maintenant()))))
             << f.EditFichier->text().toStdString();
         return ditsDepuis(t, dits);
       },
       {},
       {}},
      {"TFormExportationUnitecnic",
       {},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TFormExportationUnitecnic&>(w);
         // The second run over a selection whose name is blank meanwhile.
         choisirIndividus(f.FrameSelection->Selection(), n == 0 ? QList<int>{1, 2} : QList<int>{2, 3});
         const QString fichier = QDir(t.fichiers()).filePath(n == 0 ? U("dialog1.csv") : U("dialog2.csv"));
         const auto avant = FileDialogs::setChooser([fichier](QWidget*, const FileDialogs::Request&) { return fichier; });
         const QStringList dits = confirmer(t, *f.ButtonExporter, {MsgButton::Non});  // the folder is not opened
         FileDialogs::setChooser(avant);
         return dits;
       },
       [](DeuxExecutionsTest& t) { t.ecrire(U("update INDIVIDU set NOM = ' ' where ID = 3")); }},
      {"TFormExportSTIDMobileID",
       {U("BADGE")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TFormExportSTIDMobileID&>(w);
         // The files are named from the clock: the cards and the messages are compared.
         f.Dossier = t.dossier() + QStringLiteral("/cartes");
         f.EditConfiguration->setText(U("Configuration école"));
         f.EditDesign->setText(U("Carte école"));
         f.EditDestinataire->clear();
         if (n == 0) t.ecrire(U("update INDIVIDU set MAIL = 'pas-une-adresse' where ID = 2"));
         // MARTIN Hugo's address is not one: named by the first run only.
         choisirIndividus(f.FrameSelection->Selection(), n == 0 ? QList<int>{1, 2} : QList<int>{11000});
         const qsizetype dits = t.ui.shown.size();
         f.ButtonExporter->click();
         return ditsDepuis(t, dits) << U("-- fichier --") << LireFichierTexte(f.Fichier()).texte;
       }},
      {"TFormOGILExport",
       {U("OGIL_TRANSFERT_FTP")},
       [](DeuxExecutionsTest& t, QWidget& w, int) {
         auto& f = dynamic_cast<TFormOGILExport&>(w);
         f.AssurerCreation();
         f.CheckNePasEnvoyer->setChecked(true);
         const qsizetype dits = t.ui.shown.size();
         f.ButtonExporterEleves->click();
         // The pupils' files of the day, each with its lines.
         QStringList l = ditsDepuis(t, dits);
         const QDir eleves(QDir(TFormOGILExport::DossierExport()).filePath(U("ELEVES")));
         for (const QString& nom : eleves.entryList(QDir::Files, QDir::Name))
           l << nom << LireFichierTexte(eleves.filePath(nom)).texte;
         return l;
       },
       // An OGIL pupil's name corrected meanwhile: the second file says it.
       [](DeuxExecutionsTest& t) {
         t.ecrire(U("update INDIVIDU set NOM = 'OGIL-RENOMMÉE' where ID = ?"), {Ecole::OgilExport::Anne});
       },
       {},
       true,
       true},
      {"TExportTauxBoursesCollegeForm",
       {},
       [](DeuxExecutionsTest& t, QWidget& w, int) {
         auto& f = dynamic_cast<TExportTauxBoursesCollegeForm&>(w);
         f.EditCodeEtablissement->setText(U("34"));
         f.EditUai->setText(U("0340631E"));
         f.EditDossier->setText(t.fichiers());
         const qsizetype dits = t.ui.shown.size();
         f.ButtonExporter->click();
         return ditsDepuis(t, dits);
       },
       renommerAnne},
      {"TCollege34ExportForm",
       {},
       [](DeuxExecutionsTest&, QWidget& w, int) {
         auto& f = dynamic_cast<TCollege34ExportForm&>(w);
         f.EditDu->setDate(EJ::Jour());
         f.EditAu->setDate(EJ::Jour().addDays(1));
         QStringList l;
         f.AfficherResultat = [&l](DataSet& ds, const QString& titre, const QString&) {
           l << titre << lignesResultat(ResultTableFromDataSet(ds));
         };
         f.ButtonExporter->click();
         f.AfficherResultat = nullptr;
         return l;
       },
       renommerAnne},
      {"TPronote",
       {U("ABSENCES")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TPronote&>(w);
         // Pronote's own file, which the export fills.
         const QString dbf = QDir(t.fichiers()).filePath(U("AES_MVT.dbf"));
         if (n == 0)
           EcritureTableDbf({{U("ID_MVT"), 'N', 10, 0}, {U("DATE_MVT"), 'D', 8, 0}, {U("HEURE_MVT"), 'C', 5, 0},
                             {U("ID_ELEVE"), 'N', 10, 0}, {U("TYPE"), 'C', 1, 0}, {U("TRAITE"), 'N', 1, 0}})
               .Enregistrer(dbf);
         f.PageControl->setCurrentIndex(1);
         f.EditFichierExport->setText(dbf);
         f.ComboMidi->setCurrentIndex(f.ComboMidi->findData(1));
         f.Periode->EditDebut()->setDate(EJ::Jour().addDays(n));
         f.Periode->EditFin()->setDate(EJ::Jour().addDays(n));
         QStringList l;
         f.AfficherLignes = [&l](const QStringList& e, const QString&, const QString&) { l << e; };
         const qsizetype dits = t.ui.shown.size();
         f.ButtonExporter->click();
         f.AfficherLignes = nullptr;
         return ditsDepuis(t, dits) << l << U("-- fichier --") << QString::number(TableDbf(dbf).NombreEnregistrements());
       }},
  };
  return cas;
}

// Batch runs over a selection: the second run over another selection or range.
const std::vector<Execution>& Lots() {
  static const std::vector<Execution> cas = {
      {"TAttribuerBadgeForm",
       {U("INDIVIDU")},
       [](DeuxExecutionsTest&, QWidget& w, int n) {
         auto& f = dynamic_cast<TAttribuerBadgeForm&>(w);
         f.SpinPremier->setValue(n == 0 ? 1620000 : 1620100);
         f.ButtonExecuter->click();
         return f.MemoLog->toPlainText().split(QLatin1Char('\n'));
       },
       // Another window gives 1620100 and takes Hugo's badge away.
       [](DeuxExecutionsTest& t) {
         t.ecrire(U("update INDIVIDU set BADGE = 1620100 where ID = ?"), {Ecole::Individu::MartinLea});
         t.ecrire(U("update INDIVIDU set BADGE = null where ID = ?"), {Ecole::Individu::MartinHugo});
       }},
      {"TAttributionBadgeForm",
       {U("INDIVIDU")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TAttributionBadgeForm&>(w);
         const int individu = n == 0 ? 11004 : 11005;  // TESSIER Eva, THIBAULT Félix: no badge
         int ligne = -1;
         for (int r = 0; r < f.Grid->rowCount(); ++r)
           if (f.Grid->item(r, 0)->text().toInt() == individu) ligne = r;
         EXPECT_NE(ligne, -1) << individu;
         if (ligne < 0) return QStringList();
         const qsizetype dits = t.ui.shown.size();
         t.ui.answers = {MsgButton::Non};  // a number in use is not given
         f.Grid->item(ligne, 3)->setText(n == 0 ? U("1630000") : U("1630001"));
         QStringList l;
         for (qsizetype i = dits; i < t.ui.shown.size(); ++i) l << t.ui.shown[i].text;
         t.ui.answers.clear();
         return l;
       },
       // Another window gives 1630001.
       [](DeuxExecutionsTest& t) { t.ecrire(U("update INDIVIDU set BADGE = 1630001 where ID = ?"), {Ecole::Individu::MartinLea}); }},
      {"TAidesCollectivesForm",
       {U("AIDE_INDIV")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TAidesCollectivesForm&>(w);
         QStringList l;
         ecouter(f.Attribution(), l);
         f.ComboAide->setCurrentIndex(f.ComboAide->findData(1));  // "FONDS SOCIAL"
         f.ComboAideClick();
         f.EditMontant->setText(U("12,50"));
         f.ComboTrimestre->setCurrentIndex(0);
         f.CheckBoxBoursiers->setChecked(false);
         // MARTIN Hugo has it from the first run: granted again on yes.
         choisirIndividus(f.FrameSelect->Selection(), n == 0 ? QList<int>{1, 2} : QList<int>{2, 3});
         return confirmer(t, *f.ButtonExecuter) << l;
       },
       {},
       {},
       true},
      {"TFDotation",
       {U("FINANCES"), U("PORTE_MONNAIE")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TFDotation&>(w);
         QStringList l;
         ecouter(f.Dotation(), l);
         f.GroupeService->buttons().constFirst()->setChecked(true);
         f.EditMontant->setText(n == 0 ? U("10,00") : U("20,00"));
         f.EditReference->setText(n == 0 ? U("Dotation une") : U("Dotation deux"));
         return confirmer(t, *f.ButtonOK) << l;
       },
       // A pupil arrives meanwhile: the second run credits him too.
       [](DeuxExecutionsTest& t) {
         t.ecrire(U("insert into INDIVIDU (ID, NOM, PRENOM, STATUT, ETABLISSEMENT) values (632400, 'ARRIVÉ', 'Noé', 1, 1)"));
       },
       {},
       true},
      {"TRUMAutoForm",
       {U("INDIVIDU")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TRUMAutoForm&>(w);
         f.Reference = [](int id) { return U("RUM-") + QString::number(id); };
         // MARTIN Hugo has his reference from the first run: the second leaves it.
         choisirIndividus(f.FrameSelectIndiv->Selection(), n == 0 ? QList<int>{1, 2} : QList<int>{2, 3});
         return confirmer(t, *f.Valider);
       }},
      {"TProduitCollectifForm",
       {U("FRAIS_LIEN")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TProduitCollectifForm&>(w);
         QStringList l;
         ecouter(f.Attribution(), l);
         f.ComboProduits->setCurrentIndex(f.ComboProduits->findText(U("Carte de self")));
         if (!f.CheckBoxbadges->isChecked()) f.CheckBoxbadges->click();
         f.BadgeDebut->setValue(n == 0 ? 1001 : 1005);
         f.BadgeFin->setValue(n == 0 ? 1004 : 1009);
         return confirmer(t, *f.ButtonExecuter) << l;
       },
       // Another window gives badge 1006 to TESSIER Eva meanwhile.
       [](DeuxExecutionsTest& t) { t.ecrire(U("update INDIVIDU set BADGE = 1006 where ID = 11004")); },
       {},
       true},
      {"TBoursesCollectivesForm",
       {U("BOURSES")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TBoursesCollectivesForm&>(w);
         QStringList l;
         ecouter(f.Attribution(), l);
         f.comboBourse->setCurrentIndex(f.comboBourse->findData(13));  // "Bourse départementale"
         f.CheckBoxBoursiers->setChecked(false);
         choisirIndividus(f.FrameSelect->Selection(), n == 0 ? QList<int>{1, 2} : QList<int>{3, 4});
         return confirmer(t, *f.ButtonExecuter) << l;
       },
       {},
       {},
       true},
      {"TFRenumBadge",
       {U("INDIVIDU")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TFRenumBadge&>(w);
         f.EditDebut->setText(n == 0 ? U("1700000") : U("1800000"));
         f.Selection->RadioEleve->setChecked(true);
         ModalScript script;
         script.then("TFormValidSup", [](QWidget* v) {
           static_cast<TFormValidSup*>(v)->EditOUI->setText(U("oui"));
           static_cast<TFormValidSup*>(v)->Valider->click();
         });
         const qsizetype dits = t.ui.shown.size();
         f.ButtonExecuter->click();
         EXPECT_EQ(script.pending(), 0);
         return ditsDepuis(t, dits);
       },
       // Another window gives 1800001 to a commensal, outside the selection.
       [](DeuxExecutionsTest& t) { t.ecrire(U("update INDIVIDU set BADGE = 1800001 where ID = 11003")); }},
      {"TFRenumBadgeCIV",
       {U("INDIVIDU")},
       [](DeuxExecutionsTest& t, QWidget& w, int n) {
         auto& f = dynamic_cast<TFRenumBadgeCIV&>(w);
         f.EditDebut->setText(U("1"));
         f.EditFin->setText(n == 0 ? U("4000") : U("99999999"));
         f.CheckPlage->setChecked(n == 1);
         return confirmer(t, *f.ButtonExecuter) << U("-- journal --") << f.MemoLog->toPlainText();
       },
       // Every individual is given a badge of his own meanwhile: the second
       // run copies each one's badge and has nobody left to number.
       [](DeuxExecutionsTest& t) {
         t.ecrire(U("update INDIVIDU i set BADGE = 50000000 + ID where BADGE is null or exists (select 1 from INDIVIDU o "
                    "where o.BADGE = i.BADGE and o.ID <> i.ID)"));
       }},
  };
  return cas;
}

// The case run both ways on two copies of the same start, then compared.
void DeuxExecutionsTest::comparer() {
  const Execution& c = GetParam();
  const auto montrer = TFormExportationFiche::MontrerResultat;
  TFormExportationFiche::MontrerResultat = [this](const QStringList& log) { resultat = log; };
  const Issue uneFenetre = derouler(*db, dbPath, U("une"), true);
  std::unique_ptr<Attachment> autre = seconde();
  const Issue deuxFenetres = derouler(*autre, copie_, U("deux"), false);
  liberer();
  autre->detach();
  TFormExportationFiche::MontrerResultat = montrer;
  const std::string nom = c.classe;
  EXPECT_EQ(uneFenetre.individusEnDouble, 0) << nom << ": an individual created twice";
  EXPECT_TRUE(uneFenetre.lignes == deuxFenetres.lignes)
      << nom << ": the rows stored differ\n" << difference(uneFenetre.lignes, deuxFenetres.lignes);
  EXPECT_TRUE(uneFenetre.fichiers == deuxFenetres.fichiers)
      << nom << ": the files written differ\n" << difference(uneFenetre.fichiers, deuxFenetres.fichiers);
  EXPECT_TRUE(uneFenetre.rapport == deuxFenetres.rapport)
      << nom << ": the second run's report and log differ\n" << difference(uneFenetre.rapport, deuxFenetres.rapport);
  EXPECT_FALSE(uneFenetre.rapport.isEmpty()) << nom << ": the second run said nothing";
  if (!c.tables.isEmpty()) EXPECT_NE(uneFenetre.lignes, uneFenetre.avant) << nom << ": the runs stored nothing; the second said:\n"
                                  << uneFenetre.rapport.join(QLatin1Char('\n')).toStdString();
}

// One table per kind of run; a window is one row of its kind's table.
class ImportsDeuxFois : public DeuxExecutionsTest {};
class ExportsDeuxFois : public DeuxExecutionsTest {};
class LotsDeuxFois : public DeuxExecutionsTest {};

TEST_P(ImportsDeuxFois, TwoImportsInOneWindowGiveWhatOneImportInEachOfTwoFreshWindowsGives) { comparer(); }
TEST_P(ExportsDeuxFois, TwoExportsInOneWindowGiveWhatOneExportInEachOfTwoFreshWindowsGives) { comparer(); }
TEST_P(LotsDeuxFois, TwoBatchRunsInOneWindowGiveWhatOneRunInEachOfTwoFreshWindowsGives) { comparer(); }

std::string nomCas(const ::testing::TestParamInfo<Execution>& i) { return i.param.classe; }
INSTANTIATE_TEST_SUITE_P(Fenetres, ImportsDeuxFois, ::testing::ValuesIn(Imports()), nomCas);
INSTANTIATE_TEST_SUITE_P(Fenetres, ExportsDeuxFois, ::testing::ValuesIn(Exports()), nomCas);
INSTANTIATE_TEST_SUITE_P(Fenetres, LotsDeuxFois, ::testing::ValuesIn(Lots()), nomCas);

// ------------------------------------------------------------------ the registry's runs

// A window of the registry is a run (an import, an export, a batch run over a
// selection) when its class or a command that opens it says so. The reports
// (TFEtat…, TEtat…) read and print: the window sweep checks what they write.
bool EstUneExecution(const QString& classe, const QStringList& commandes) {
  static const QRegularExpression motif(
      QStringLiteral("import|export|extract|attribu|renum|virement|prelev|clotur|rembours|paiement|disquette|sepa|"
                     "sauvegarde|restaur|restore|rattrapage|generation|collecti|dotation|cartejeune|grandest|occitanie|"
                     "ogil|siecle|sconet|aplon|apb|gep|faste|libellule|ypareo|unitecnic|pronote|mobileid|rumauto|"
                     "courrier|lettres|mail"),
      QRegularExpression::CaseInsensitiveOption);
  if (classe.startsWith(QLatin1String("TFEtat")) || classe.startsWith(QLatin1String("TEtat"))) return false;
  if (motif.match(classe).hasMatch()) return true;
  for (const QString& c : commandes)
    if (motif.match(c).hasMatch()) return true;
  return false;
}

// The registry's run windows this check does not run, each with its reason.
const std::map<QString, const char*>& Exclusions() {
  static const std::map<QString, const char*> e = {
      // Editors and settings a pattern above names, that run nothing.
      {U("TFVirement"), "the transfers' editor: a record window, saved by the editors' round trip"},
      {U("TSaveRestoreForm"), "the list of an individual's saved files: restores one record at a time, checked by its own tests"},
      {U("TArchive_courrierForm"), "the letters' archive: shows the letters sent, runs nothing"},
      {U("TMailFormCourrier"), "the mail settings dialog: a settings form"},
      {U("TImportSconetFormColTitle"), "the editor of the SIECLE import's column titles (table SCONET_FILE)"},
      {U("TFLettresPers2"), "the letter models' editor (table LETTRES): prints a preview, runs nothing"},
      {U("TFormOgil_AllIndividus"),
       "the family quotient registration of one chosen individual, closed on Valider (forms_ogil.cpp:299)"},
      // A run whose window makes its run object anew at each click and keeps
      // nothing of a run for the next (read in its click handler).
      {U("TFExportConsoCafet"), "makes its run at each click (TExportConsoCafet e), in the file the user names"},
      {U("TFDisquetteBanque"), "makes its run at each click (TDisquetteBanque run, disquette_banque_form.cpp:199)"},
      {U("TSEPAVirementForm"),
       "makes its run at each click (TSEPAVirement run, sepa_virement_form.cpp:325) and keeps only the day's file "
       "number that run gives back (:327)"},
      {U("TFRattrapageStylo"),
       "makes its import at each click over a copy of the window's context (TImportPassages imp(c, mode_), "
       "rattrapage_stylo_form.cpp:268-287)"},
      {U("TFSauvegarde"),
       "makes its backup at each click (TSauvegardeBase s, sauvegarde_forms.cpp) and keeps only the folder last used; "
       "its memo echoes Sauvegarde.log, the backups' journal"},
      // A window that closes once its run is done: a second run is always
      // in a fresh window (what a first run refused leaves is its own tests').
      {U("TCIV_creation_fiche_auto_form"), "closes once its records are made (creation_fiches_form.cpp:120)"},
      {U("TFExportIndividusTexte"), "closes once its file is written (import_simple_forms.cpp:309)"},
      {U("TFImportIndividusTexte"), "closes once its import is done (import_simple_forms.cpp:191)"},
      {U("TFImportGep"), "closes once its run went past the database copy and the files (import_gep_form.cpp:341)"},
      {U("TFRestauration"), "closes after each restore, done or failed: Valider sets its result (restauration_form.cpp:111)"},
      {U("TFRemboursementAuto"),
       "makes its run at each click (TRemboursementAuto run) and closes once it wrote (remboursement_auto_form.cpp:250)"},
      {U("TFPrelevementAuto"),
       "closes once its receipts are written (prelevement_auto_form.cpp:305); a simulation before leaves nothing: "
       "each run clears Erreurs, Anomalies and Resultat first (prelevement_auto.cpp:1036-1039)"},
      {U("TFRemiseOrdreCollective"),
       "closes once its orders are written (remise_ordre_collective_form.cpp:288, the debug mode aside); each run "
       "clears its result and reads the orders already made again (remise_ordre_collective.cpp:200, 209-211)"},
      {U("TImportSconetForm"),
       "once its run ends, done or stopped, the wizard offers only \"Fermer\" (assistant_import_form.cpp:726-731)"},
      {U("TImportAplonForm"),
       "on the pupil import wizards' steps: once its run ends it offers only \"Fermer\" (assistant_import_form.cpp:726-731)"},
      // The program restarts before the run: one run per process. What the
      // window keeps from one run to the next is checked on its run object.
      {U("TFClotureAnnu"),
       "the closing restarts the program before it runs (cloture_forms.cpp:178-179) and shows its steps once per "
       "opening (:94-104)"},
      {U("TFClotureT"),
       "the closing restarts the program before it runs (cloture_forms.cpp:178-179) and shows its steps once per "
       "opening (:94-104)"},
      {U("TFPaiementBourses"),
       "restarts the program before its first run (paiement_bourses_form.cpp:211-216); the run it keeps is run twice, "
       "a simulation then a payment, by aids/paiement_bourse_test.cpp "
       "(APaymentAfterASimulationInTheSameRunIsThePaymentsOwn)"},
      // Their run needs what the copies of the school do not carry.
      {U("TExportPhotoForm"), "needs the photos database (TDataModPhotos::CheminBasePhotos), a second database"},
      {U("TFormImportPhotos"), "needs the photos database (TDataModPhotos::CheminBasePhotos), a second database"},
      {U("TFVirementAuto"),
       "its run needs the program's central module (\"le module central n'est pas créé\") and writes its logs in "
       "the program's folder (virementsAuto/); its second run in one window, the real run after a simulation, is "
       "checked by finance/lots_forms_test.cpp (TransfersDialogChoicesSimulationThenResult), which starts it"},
      {U("TImportGrandEstForm"),
       "not run here; read sound: each run looks every row up in the database and starts its memo afresh, "
       "the file is read again by each loading"},
  };
  return e;
}

class RunsDuRegistreTest : public ProgrammeConsultationTest {
protected:
  RunsDuRegistreTest() { codeAdministrateur = codeComptes = U("CODE-DEUX"); }
};

TEST_F(RunsDuRegistreTest, EveryRunWindowOfTheRegistryIsRunTwiceOrExcludedWithItsReason) {
  repondreLogin();
  QSet<QString> runs;
  int classes = 0;
  options.FenetreOuverte = [&](TFClientMain& principale) {
    std::map<QString, QStringList> commandes;
    for (const FenetreRegistre& w : FenetresRegistre()) {
      commandes[w.Classe];
      if (!w.Handler.isEmpty()) commandes[w.Classe] << w.Handler;
    }
    classes = int(commandes.size());
    for (const auto& [classe, handlers] : commandes)
      if (EstUneExecution(classe, handlers)) runs << classe;
    EXPECT_EQ(FermerPrincipale(principale).toStdString(), "");
    QCoreApplication::quit();
  };
  EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
  ASSERT_GT(classes, 100) << "the registry was not read";
  QSet<QString> atteintes;
  for (const auto* table : {&Imports(), &Exports(), &Lots()})
    for (const Execution& e : *table) atteintes << QString::fromLatin1(e.classe);
  for (const QString& c : atteintes) EXPECT_TRUE(runs.contains(c)) << c.toStdString() << " run here is not a run window of the registry";
  QSet<QString> exclues;
  for (const auto& [classe, raison] : Exclusions()) {
    exclues << classe;
    EXPECT_TRUE(runs.contains(classe)) << classe.toStdString() << " is excluded but is no run window of the registry";
    EXPECT_FALSE(atteintes.contains(classe)) << classe.toStdString() << " is both run and excluded";
    EXPECT_GT(qstrlen(raison), 10u) << classe.toStdString();
  }
  QStringList oubliees;
  for (const QString& c : runs)
    if (!atteintes.contains(c) && !exclues.contains(c)) oubliees << c;
  oubliees.sort();
  EXPECT_TRUE(oubliees.isEmpty()) << "run windows neither run twice nor excluded: " << oubliees.join(U(", ")).toStdString();
}

}  // namespace
