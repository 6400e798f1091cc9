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
#include "exchange/fichiers_passages.h"
#include "exchange/fiches_forms.h"
#include "exchange/import_sconet_form.h"
#include "foundation/common/text_files.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_cartes_jeunes_import.h"
#include "platform/testing/school_echanges_jours.h"
#include "platform/testing/school_fiches.h"
#include "platform/testing/test_support.h"
#include "program/fenetres_registre_test_support.h"
#include "program/programme_consultation.h"
#include "terminals/badges/attribution_badge_form.h"
#include "terminals/fenetres_terminaux.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>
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
  QStringList lignes, fichiers, rapport;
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
    // The second copy starts where the first does.
    db->detach();
    db.reset();
    copie_ = TestDb::copyDatabase(dbPath, tmp.path(), QStringLiteral("seconde.fdb"));
    db = Attachment::attach(TestDb::optionsFor(dbPath));
    SetGlobalConnection(&sql);
    OublierClassesFenetres();
    EnregistrerFenetresEchanges();
    EnregistrerFenetresTerminaux();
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
    sql.Close();
  }

  // Runs the case on `att`: both runs in one window, or each in its own.
  Issue derouler(Attachment& att, const QString& nom, bool memeFenetre) {
    const Execution& c = GetParam();
    liberer();
    courante_ = &att;
    dossier_ = tmp.path() + QLatin1Char('/') + nom;
    QDir().mkpath(fichiers());
    qputenv("VARNOKE_HOME", dossier_.toUtf8());
    // The passages export proposes its file in the folder it last wrote to.
    EcrireRegistreProgramme(true, U("ExportPassagesDir"), fichiers());
    sql.UseAttachment(&att);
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

const std::vector<Execution>& Executions() {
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
         QStringList l;
         for (qsizetype i = dits; i < t.ui.shown.size(); ++i)
           l << QString(t.ui.shown[i].text).replace(QDir::toNativeSeparators(t.fichiers()), QStringLiteral("<dossier>"));
         return l;
       },
       {},
       {}},
  };
  return cas;
}

TEST_P(DeuxExecutionsTest, TwoRunsInOneWindowGiveWhatOneRunInEachOfTwoFreshWindowsGives) {
  const Execution& c = GetParam();
  const auto montrer = TFormExportationFiche::MontrerResultat;
  TFormExportationFiche::MontrerResultat = [this](const QStringList& log) { resultat = log; };
  const Issue uneFenetre = derouler(*db, U("une"), true);
  std::unique_ptr<Attachment> autre = seconde();
  const Issue deuxFenetres = derouler(*autre, U("deux"), false);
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
}

INSTANTIATE_TEST_SUITE_P(Fenetres, DeuxExecutionsTest, ::testing::ValuesIn(Executions()),
                         [](const ::testing::TestParamInfo<Execution>& i) { return std::string(i.param.classe); });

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
      // A run whose window makes its run object anew at each click and keeps
      // nothing of a run for the next (read in its click handler).
      {U("TFExportConsoCafet"), "makes its run at each click (TExportConsoCafet e), in the file the user names"},
      // Not run twice here yet: their run needs what this check does not
      // give (a partner's database or server, a bank format's settings, the
      // program restarted, the photos database); each is checked by its own tests.
      {U("TAidesCollectivesForm"), "not covered yet: collective aids over a selection"},
      {U("TCollege34ExportForm"), "not covered yet: the college 34 export"},
      {U("TExportTauxBoursesCollegeForm"), "not covered yet: the departmental aids export"},
      {U("TFExportIndividusTexte"), "not covered yet: the individuals' text export (keeps its TExportIndividusTexte)"},
      {U("TFImportIndividusTexte"), "not covered yet: the individuals' text import (keeps its import module)"},
      {U("TBoursesCollectivesForm"), "not covered yet: collective scholarships over a selection"},
      {U("TCIV_creation_fiche_auto_form"), "not covered yet: records made in bulk"},
      {U("TExportPhotoForm"), "not covered yet: needs the photos database"},
      {U("TFClotureAnnu"), "not covered yet: the year's closing restarts the program"},
      {U("TFClotureT"), "not covered yet: the quarter's closing restarts the program"},
      {U("TFDisquetteBanque"), "not covered yet: the bank files (their names are fixed by the format)"},
      {U("TFDotation"), "not covered yet: endowments over a selection"},
      {U("TFImportAPB"), "not covered yet: needs an APB file set"},
      {U("TFImportFaste"), "not covered yet: needs a Faste export"},
      {U("TFImportGep"), "not covered yet: needs a GEP database"},
      {U("TFImportLibellule"), "not covered yet: needs a Libellule file"},
      {U("TFLettresPers2"), "not covered yet: the letters run prints and mails"},
      {U("TFPaiementBourses"), "not covered yet: the scholarships' payment restarts the program"},
      {U("TFPrelevementAuto"), "not covered yet: automatic direct debits"},
      {U("TFRattrapageStylo"), "not covered yet: the backup readers' files"},
      {U("TFRemboursementAuto"), "not covered yet: automatic refunds"},
      {U("TFRemiseOrdreCollective"), "not covered yet: collective remittance orders"},
      {U("TFRenumBadge"), "not covered yet: badge renumbering"},
      {U("TFRenumBadgeCIV"), "not covered yet: temporary badges' renumbering"},
      {U("TFRestauration"), "not covered yet: the database restore ends the session"},
      {U("TFSauvegarde"), "not covered yet: the backup"},
      {U("TFVirementAuto"), "not covered yet: automatic transfers"},
      {U("TFormExportSTIDMobileID"), "not covered yet: the mobile cards' export to the partner"},
      {U("TFormExportationUnitecnic"), "not covered yet: the Unitecnic export"},
      {U("TFormImportPhotos"), "not covered yet: needs the photos database"},
      {U("TFormImportYPareo"), "not covered yet: needs a YParéo file"},
      {U("TFormOGILExport"), "not covered yet: sends to the OGIL server"},
      {U("TFormOgil_AllIndividus"), "not covered yet: sends to the OGIL server"},
      {U("TImportAplonForm"), "not covered yet: needs an Aplon file"},
      {U("TImportGrandEstForm"),
       "not run here; read sound: each run looks every row up in the database and starts its memo afresh, "
       "the file is read again by each loading"},
      {U("TImportSIECLEJoursForm"), "not covered yet: the SIECLE attendance days"},
      {U("TImportSconetForm"), "not covered yet: the SIECLE import assistant"},
      {U("TImportSconetFormColTitle"), "not covered yet: the SIECLE columns' titles"},
      {U("TProduitCollectifForm"), "not covered yet: collective products over a selection"},
      {U("TPronote"), "not covered yet: the Pronote exchange"},
      {U("TRUMAutoForm"), "not covered yet: mandate references made in bulk"},
      {U("TSEPAVirementForm"), "not covered yet: the SEPA files"},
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
  for (const Execution& e : Executions()) atteintes << QString::fromLatin1(e.classe);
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
