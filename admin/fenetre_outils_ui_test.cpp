// The tools window, the SQL console and selection windows, the family
// programs' list, the log viewer, the program grid and the about box,
// offscreen on the school, with their pictures.
#include "admin/fenetre_outils.h"
#include "admin/fenetre_outils_test_support.h"
#include "admin/fenetres_infos.h"
#include "admin/outils_forms.h"
#include "app/data/cdm_test_support.h"
#include "app/fenetre_refusant_test_support.h"
#include "app/session/droits_actions.h"
#include "app/session/droits_tables.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>
#include "platform/base/sql_quote.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {

// A dialog of another subsystem: says which class opened with which
// properties, and closes at once.
struct Ouverture {
  QString classe;
  QVariant modeSimple, service, mode;
};

class FauxDialogue : public QDialog {
public:
  FauxDialogue(QString classe, QList<Ouverture>& journal) : classe_(std::move(classe)), journal_(journal) {}
  int exec() override {
    journal_ << Ouverture{classe_, property("ModeSimple"), property("Service"), property("Mode")};
    return QDialog::Rejected;
  }

private:
  QString classe_;
  QList<Ouverture>& journal_;
};

class FenetreOutilsUiTest : public CdmTest {
protected:
  SkinProgramme skin;
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    ResetProgramState();
    preparer();
    creer();
  }
  virtual void preparer() {}
  void TearDown() override {
    OublierClassesFenetres();
    CdmTest::TearDown();
  }
  void faux(const QString& classe) {
    FabriqueFenetre f;
    f.Genre = GenreFenetre::Dialogue;
    f.Creer = [this, classe](int, int) -> QWidget* { return new FauxDialogue(classe, ouvertures); };
    EnregistrerClasseFenetre(classe, std::move(f));
  }
  void photo(QWidget& w, const QString& nom) {
    QCoreApplication::processEvents();
    ASSERT_TRUE(SaveScreenshot(w, nom + S(".png"))) << nom.toStdString();
  }
  void montrer(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  }
  QList<Ouverture> ouvertures;
};

// ------------------------------------------------------------ tools window

// The buttons that open another subsystem's window, which checks its own
// rights.
const struct BoutonDialogue {
  const char* bouton;
  const char* classe;
} kBoutonsDialogues[] = {{"Btnsave", "TFSauvegarde"},
             {"Btnrestore", "TFRestauration"},
             {"ButtonDeleteMouv", "TFormDeleteMouv"},
             {"ButtonDeletePassage", "TFormDeletePassage"},
             {"ButtonDeleteHomonymieDivision", "TFormDeleteDivisionHomonyme"},
             {"ButtonUndoTraitementBourses", "TDeletetraiteBourseForm"},
             {"ButtonResetPMCafet", "TFResetPMCafet"},
             {"ButtonExportConsoCafet", "TFExportConsoCafet"},
             {"ButtonExportIndividu", "TFExportIndividusTexte"},
             {"ButtonImportIndividus", "TFImportIndividusTexte"},
             {"ButtonPhotosPath", "TFormPhotosPath"},
             {"ButtonAttributionBadge", "TAttributionBadgeForm"},
             {"ButtonDeleteIndividus", "TDeleteIndividuForm"},
             {"ButtonresponsableCopie", "TFormResponsablesCopie"},
             {"ButtonPassagesManuelsMultiples", "TFormPassagesManuels_MultiIndividus"},
             {"ButtonAttribuerbadge", "TAttribuerBadgeForm"},
             {"ButtonAddPassages", "TFormAjouterPassages"},
             {"ButtonResaInutiliser", "TFEtatPassagesListePresences"}};

TEST_F(FenetreOutilsUiTest, EveryButtonOpensItsWindowThroughTheRegistry) {
  const auto& cas = kBoutonsDialogues;
  for (const auto& c : cas) faux(S(c.classe));
  TFOutils f;
  EXPECT_EQ(f.windowTitle(), S("Outils"));
  EXPECT_EQ(f.PageControl1->currentWidget(), f.PageRequete) << "\"Requête\" first";
  for (const auto& c : cas) {
    ouvertures.clear();
    ASSERT_TRUE(f.Boutons.contains(S(c.bouton))) << c.bouton;
    f.Boutons[S(c.bouton)]->click();
    ASSERT_EQ(ouvertures.size(), 1) << c.bouton;
    EXPECT_EQ(ouvertures[0].classe, S(c.classe));
    const bool simple = QByteArray(c.bouton) == "Btnsave" || QByteArray(c.bouton) == "Btnrestore";
    EXPECT_EQ(ouvertures[0].modeSimple, simple ? QVariant(true) : QVariant()) << c.bouton;
  }
  EXPECT_EQ(ouvertures[0].service, QVariant(4));
  EXPECT_EQ(ouvertures[0].mode, QVariant(S("reservationsInutiliseesAjout")));
}

TEST_F(FenetreOutilsUiTest, AClassNotBuiltOpensItsPlaceholder) {
  TFOutils f;
  QString titre;
  ModalScript script;
  script.then("QDialog", [&](QWidget* w) {
    titre = w->windowTitle();
    static_cast<QDialog*>(w)->accept();
  });
  f.Boutons[S("ButtonExportConsoCafet")]->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titre, S("Extraction consommé cafétéria"));
}

// A window that is not a dialog and refuses to close (a record still being
// typed) stays shown and modal until it closes, then is freed.
TEST_F(FenetreOutilsUiTest, AWindowThatRefusesToCloseStaysShownUntilItCloses) {
  VerifierFenetreQuiRefuseDeFermer([] { OuvrirDialogueClasse(S("TFRefuse"), S("Refuse")); }, "the showing");
}

TEST_F(FenetreOutilsUiTest, FamilyQuotientPageHiddenWithoutItsPricing) {
  TFOutils f;
  EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.PageQuotient)));
  EXPECT_FALSE(f.QuotientPrepare());
}

class FenetreOutilsQuotientTest : public FenetreOutilsUiTest {
  void preparer() override { exec(S("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1")); }
};

TEST_F(FenetreOutilsQuotientTest, EachPagePictured) {
  TFOutils f;
  EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.PageQuotient)));
  EXPECT_TRUE(f.QuotientPrepare());
  montrer(f);
  const char* noms[] = {"sauvegarde", "divers", "requete", "quotient_familial", "divers_suite"};
  for (int i = 0; i < f.PageControl1->count(); ++i) {
    f.PageControl1->setCurrentIndex(i);
    photo(f, S("outils_") + S(noms[i]));
  }
}

TEST_F(FenetreOutilsUiTest, ReindexingDisconnectsWaitsThenShowsTheDialog) {
  faux(S("TSaveRestoreForm"));
  QList<int> attentes;
  const auto avant = TFOutils::Attente();
  TFOutils::Attente() = [&](int ms) {
    attentes << ms;
    EXPECT_EQ(ServeurRDM()->ConnectedCount(), 0) << "disconnected first";
  };
  TFOutils f;
  f.Boutons[S("Button3")]->click();
  TFOutils::Attente() = avant;
  EXPECT_EQ(attentes, QList<int>{20000});
  ASSERT_EQ(ouvertures.size(), 1);
  EXPECT_EQ(ouvertures[0].classe, S("TSaveRestoreForm"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
}

TEST_F(FenetreOutilsUiTest, ChecksAndFixesFromTheirButtons) {
  exec(S("create trigger T612_UI for RESPONSABLE inactive before update as begin end"));
  TFOutils f;
  // Triggers: listed, activation declined.
  ui.answers = {MsgButton::Non};
  f.Boutons[S("ButtonTriggerActif")]->click();
  EXPECT_EQ(ui.lastText(), S("Tous les triggers ne sont pas activés, Voulez vous les activer ?"));
  ASSERT_EQ(f.GridResultat->rowCount(), 1);
  EXPECT_EQ(f.GridResultat->item(0, 0)->text(), S("T612_UI"));
  // Generators behind their tables' ids moved past them.
  exec(S("set generator SERVICE to 0"));
  f.Boutons[S("ButtonGenerators")]->click();
  EXPECT_EQ(ui.lastText(), S("terminé"));
  EXPECT_GT(scalar(S("select gen_id(SERVICE, 0) from rdb$database")).toInt(),
            scalar(S("select max(ID) from SERVICE")).toInt());
  // Dotted bank details cleaned.
  exec(S("insert into RESPONSABLE (ID, RESPONSABLE, RIB) values (612000, 'RIB OUTILS', 'FR76.3000 6000-01')"));
  f.Boutons[S("ButtonDeleteIBANDot")]->click();
  EXPECT_EQ(ui.lastText(), S("Terminé"));
  EXPECT_EQ(scalar(S("select RIB from RESPONSABLE where ID = 612000")).toString(), S("FR763000600001"));
  // GRANT: the grants' lines shown in the information window.
  QString titre, lignes;
  ModalScript script;
  script.then("TFRichEditInfo", [&](QWidget* w) {
    titre = w->windowTitle();
    lignes = w->findChild<QTextEdit*>()->toPlainText();
    static_cast<QDialog*>(w)->reject();
  });
  f.Boutons[S("ButtonGRANT")]->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titre, S("GRANT database"));
  EXPECT_TRUE(lignes.startsWith(S("Liste des erreurs"))) << lignes.toStdString();
  EXPECT_TRUE(lignes.trimmed().endsWith(S("Terminé"))) << lignes.toStdString();
}

// Every button of the window that writes is refused to a consult-only
// profile by the window itself, before any question, input or change: the
// data layer refuses nothing (it would be a write the window let through).
// The other buttons open a window that checks its own rights, or only read.
TEST_F(FenetreOutilsUiTest, EveryTreatmentIsRefusedToAConsultOnlyProfileBeforeItWrites) {
  exec(S("create trigger T612_CONSULT for RESPONSABLE inactive before update as begin end"));
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  int refusParLaBase = 0;
  GardeDroitsSession::Instance().Observateur = [&](const DecisionGarde& d) {
    if (d.issue == DecisionGarde::Issue::Refus) ++refusParLaBase;
  };
  const auto terminer = TFOutils::TerminerApplication();
  int terminee = 0;
  TFOutils::TerminerApplication() = [&] { ++terminee; };
  const auto attente = TFOutils::Attente();
  TFOutils::Attente() = [](int) {};
  const auto remettre = qScopeGuard([&] {
    GardeDroitsSession::Instance().Observateur = nullptr;
    TFOutils::TerminerApplication() = terminer;
    TFOutils::Attente() = attente;
  });
  for (const auto& c : kBoutonsDialogues) faux(S(c.classe));
  // Any window shown modally (an input, a list) is closed and named.
  QStringList fenetres;
  QTimer veille;
  QObject::connect(&veille, &QTimer::timeout, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      fenetres << QString::fromLatin1(w->metaObject()->className());
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      else w->close();
    }
  });
  veille.start(20);
  TFOutils f;
  EXPECT_FALSE(f.Boutons[S("Button3")]->isEnabled());
  EXPECT_FALSE(f.Boutons[S("Button4")]->isEnabled()) << "the external re-indexing restores the database too";
  const struct {
    const char* bouton;
    quint8 droit;
  } ecrivains[] = {{"Button3", FonctionRestauration},
                   {"Button4", FonctionRestauration},
                   {"ButtonTriggerActif", FonctionOutils},
                   {"ButtonGenerators", FonctionOutils},
                   {"ButtonForcerSoldeAnterieur", FonctionOutils},
                   {"ButtonAideEgalSommeAidesIndiv", FonctionOutils},
                   {"ButtonCreateMPResto", FonctionOutils},
                   {"ButtonDeleteIBANDot", FonctionOutils},
                   {"ButtonGRANT", FonctionOutils},
                   {"ButtonOGILTrimestre", FonctionOutils},
                   {"ButtonmajROTcourant", FonctionOutils},
                   {"ButtonMAJRO", FonctionOutils}};
  // What only reads, and why.
  const struct {
    const char* bouton;
    const char* pourquoi;
  } lecteurs[] = {{"btnHelp", "an explanation"},
                  {"ButtonIndexActif", "lists the inactive indices; activates them in debug mode only"},
                  {"ButtonUpdateTrancheIndividus", "lists the individuals whose tranche differs"},
                  {"ButtonListeWrongTrancheJ", "lists the individuals in tranche J"}};
  int refuses = 0;
  for (const auto& e : ecrivains) {
    SCOPED_TRACE(e.bouton);
    QPushButton* b = f.Boutons.value(S(e.bouton));
    ASSERT_NE(b, nullptr);
    b->setEnabled(true);  // the click's own check, whatever the button's state
    fenetres.clear();
    const qsizetype messages = ui.texts().size();
    b->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(fenetres, QStringList()) << "no input nor list before the refusal";
    EXPECT_EQ(ui.texts().mid(messages), QStringList{MessageFonctionRefusee(e.droit)});
    if (ui.lastText() == MessageFonctionRefusee(e.droit)) ++refuses;
  }
  EXPECT_EQ(refuses, 12);
  EXPECT_EQ(refusParLaBase, 0);
  EXPECT_EQ(terminee, 0) << "the program was not stopped for the external re-indexing";
  EXPECT_EQ(ouvertures.size(), 0);
  EXPECT_EQ(scalar(S("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'T612_CONSULT'")).toInt(), 1);
  QStringList vus;
  for (const auto& c : kBoutonsDialogues) vus << S(c.bouton);
  for (const auto& l : lecteurs) vus << S(l.bouton);
  for (const auto& e : ecrivains) vus << S(e.bouton);
  vus.sort();
  QStringList tous = f.Boutons.keys();
  tous.sort();
  EXPECT_EQ(vus, tous) << "every button of the window is a dialog, a reader or a writer";
  EXPECT_EQ(tous.size(), 34);
}

TEST_F(FenetreOutilsUiTest, WalletsForAGivenQuarter) {
  const int avant = scalar(S("select count(*) from PORTE_MONNAIE where ANNEE = 2031 and TRIMESTRE = 2")).toInt();
  EXPECT_EQ(avant, 0);
  TFOutils f;
  ui.answers = {MsgButton::Non};
  ModalScript script;
  auto saisir = [](int valeur) {
    return [valeur](QWidget* w) {
      auto* v = static_cast<TGetValeurForm*>(w);
      v->SpinEdit->setValue(valeur);
      v->Valider->click();
    };
  };
  script.then("TGetValeurForm", saisir(2031)).then("TGetValeurForm", saisir(2));
  f.Boutons[S("ButtonCreateMPResto")]->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(ui.texts().contains(S("Pour le trimestre courant ?")));
  EXPECT_EQ(ui.lastText(), S("terminé"));
  EXPECT_GT(scalar(S("select count(*) from PORTE_MONNAIE where ANNEE = 2031 and TRIMESTRE = 2")).toInt(), 0);
}

TEST_F(FenetreOutilsUiTest, ClosedBalancesCarried) {
  const int annee = scalar(S("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
  const int trimestre = scalar(S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toInt();
  const int pt = trimestre == 1 ? 3 : trimestre - 1, pa = trimestre == 1 ? annee - 1 : annee;
  const QVariantList pm = {annee, trimestre};
  const int id = scalar(S("select first 1 ID from PORTE_MONNAIE where ANNEE = ? and TRIMESTRE = ? and SERVICE = 1 "
                          "order by ID"), pm).toInt();
  ASSERT_GT(id, 0);
  exec(S("delete from PORTE_MONNAIE p where ANNEE = ? and TRIMESTRE = ? and exists (select 1 from PORTE_MONNAIE c "
         "where c.ID = ? and c.INDIVIDU = p.INDIVIDU and c.SERVICE = p.SERVICE and c.SOUS_SERVICE = p.SOUS_SERVICE)"),
       {pa, pt, id});
  exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDECLOTURER) "
         "select 612000, INDIVIDU, SERVICE, SOUS_SERVICE, ?, ?, 12.34 from PORTE_MONNAIE where ID = ?"),
       {pt, pa, id});
  TFOutils f;
  ui.answers = {MsgButton::Oui};
  f.Boutons[S("ButtonForcerSoldeAnterieur")]->click();
  EXPECT_EQ(ui.lastText(), S("Confirmez le report des soldes clôturés vers les soldes antérieurs du trimestre courant ?"));
  EXPECT_EQ(scalar(S("select cast(SOLDE_ANTERIEUR as varchar(20)) from PORTE_MONNAIE where ID = ?"), {id}).toString(),
            S("12.34"));
}

TEST_F(FenetreOutilsUiTest, SimpleBackupExplanation) {
  TFOutils f;
  QString texte;
  ModalScript script;
  script.then("TFMemoInfo", [&](QWidget* w) {
    texte = w->findChild<QPlainTextEdit*>() ? w->findChild<QPlainTextEdit*>()->toPlainText() : QString();
    static_cast<QDialog*>(w)->accept();
  });
  f.Boutons[S("btnHelp")]->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(texte.startsWith(
      S("Ne lancez une sauvegarde simple que si vous ne parvenez pas à faire une sauvegarde normale.")))
      << texte.toStdString();
}

// ------------------------------------------------------------ console

class ConsoleUiTest : public FenetreOutilsUiTest {
protected:
  void SetUp() override {
    FenetreOutilsUiTest::SetUp();
    dossier = tmp.path() + S("/install");
  }
  void brancher(TSQLFrame& frame) {
    frame.AfficherResultat = [this](DataSet& ds, const QString& caption, const QString& message) {
      resultats << caption + S(" | ") + message;
      (void)ds;
    };
  }
  QString dossier;
  QStringList resultats;
};

TEST_F(ConsoleUiTest, SelectsShownAsRowsOtherStatementsExecuted) {
  exec(S("insert into RESPONSABLE (ID, RESPONSABLE) values (612000, 'CONSOLE A')"));
  exec(S("insert into RESPONSABLE (ID, RESPONSABLE) values (612001, 'CONSOLE B')"));
  TFormSQL f(nullptr, dossier);
  EXPECT_EQ(f.windowTitle(), S("Requête"));
  TSQLFrame& c = *f.SQLFrame1;
  brancher(c);
  c.MemoSQL->setPlainText(S("  select ID from RESPONSABLE\nwhere ID >= 612000"));
  c.Executer->click();
  EXPECT_EQ(resultats, QStringList{S("2 enregistrements |   select ID from RESPONSABLE where ID >= 612000 ")});
  // An update whose text holds a select further on is executed.
  c.MemoSQL->setPlainText(
      S("update RESPONSABLE set RESPONSABLE = (select RESPONSABLE from RESPONSABLE where ID = 612000) where ID = 612001"));
  c.Executer->click();
  EXPECT_EQ(ui.lastText(), S("terminé"));
  EXPECT_EQ(scalar(S("select RESPONSABLE from RESPONSABLE where ID = 612001")).toString(), S("CONSOLE A"));
  EXPECT_EQ(resultats.size(), 1);
  // A select opened by a parenthesis goes to the select path; Firebird
  // refuses it, and its error is shown.
  c.MemoSQL->setPlainText(S("(select ID from RESPONSABLE)"));
  EXPECT_THROW(c.ExecuterClick(), Error);
  EXPECT_EQ(resultats.size(), 1);
  // A memo of empty lines reaches the database layer.
  c.MemoSQL->setPlainText(S("\n\n"));
  EXPECT_THROW(c.ExecuterClick(), Error);
  c.MemoSQL->clear();
  c.Executer->click();
  EXPECT_EQ(ui.lastText(), S("Choisissez un traitement"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A consult-only profile given the administrator password reads through
// the console but writes nothing with it, whatever the text hides (a
// statement run from a block, a schema change): the tools' right first.
TEST_F(ConsoleUiTest, AConsultOnlyProfileReadsButWritesNothing) {
  exec(S("insert into RESPONSABLE (ID, RESPONSABLE) values (612000, 'CONSOLE A')"));
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  TFormSQL f(nullptr, dossier);
  TSQLFrame& c = *f.SQLFrame1;
  brancher(c);
  c.MemoSQL->setPlainText(S("select ID from RESPONSABLE where ID = 612000"));
  c.Executer->click();
  EXPECT_EQ(resultats, QStringList{S("1 enregistrements | select ID from RESPONSABLE where ID = 612000 ")});
  const char* ecritures[] = {
      "update RESPONSABLE set RESPONSABLE = 'CONSOLE Z' where ID = 612000",
      "delete from RESPONSABLE where ID = 612000",
      "insert into RESPONSABLE (ID, RESPONSABLE) values (612009, 'CONSOLE N')",
      "update or insert into RESPONSABLE (ID, RESPONSABLE) values (612009, 'CONSOLE N') matching (ID)",
      "merge into RESPONSABLE t using rdb$database on t.ID = 612000 when matched then update set t.RESPONSABLE = 'M'",
      "/* note */ update \"RESPONSABLE\" set RESPONSABLE = 'CONSOLE C' where ID = 612000",
      "execute block as begin update RESPONSABLE set RESPONSABLE = 'CONSOLE B' where ID = 612000; end",
      "execute block as begin execute statement 'delete from RESPONSABLE where ID = 612000'; end",
      "alter table RESPONSABLE add CONSOLE_X integer",
  };
  int essais = 0;
  for (const char* sql : ecritures) {
    c.MemoSQL->setPlainText(S(sql));
    c.Executer->click();
    EXPECT_EQ(ui.lastText(), MessageFonctionRefusee(FonctionOutils)) << sql;
    ++essais;
  }
  EXPECT_EQ(essais, 9);
  EXPECT_EQ(scalar(S("select count(*) from RDB$RELATION_FIELDS where RDB$FIELD_NAME = 'CONSOLE_X'")).toInt(), 0);
  EXPECT_EQ(scalar(S("select list(ID || ':' || RESPONSABLE) from RESPONSABLE where ID in (612000, 612009)")).toString(),
            S("612000:CONSOLE A"));
}

// A text the console takes for a select (its "select" in the first five
// characters) writes nothing under a profile without the tools' right
// either: a write behind a comment holding the word, a generator moved, a
// selectable procedure that inserts. Each is refused before it runs.
TEST_F(ConsoleUiTest, AConsultOnlyProfileWritesNothingThroughATextTakenForASelect) {
  exec(S("insert into RESPONSABLE (ID, RESPONSABLE) values (612000, 'CONSOLE A')"));
  const int finance = scalar(S("select min(ID) from FINANCES")).toInt();
  ASSERT_GT(finance, 0);
  const int historique = scalar(S("select count(*) from H_FINANCE")).toInt();
  const qint64 generateur = scalar(S("select gen_id(SERVICE, 0) from rdb$database")).toLongLong();
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  TFormSQL f(nullptr, dossier);
  TSQLFrame& c = *f.SQLFrame1;
  brancher(c);
  const QString ecritures[] = {
      S("/*select*/ delete from RESPONSABLE where ID = 612000"),
      S("select gen_id(SERVICE, 7) from rdb$database"),
      S("select ID from H_COPY_FINANCE(") + QString::number(finance) + S(", 1)"),
  };
  int essais = 0;
  for (const QString& sql : ecritures) {
    ui.shown.clear();
    resultats.clear();
    c.MemoSQL->setPlainText(sql);
    c.Executer->click();
    EXPECT_TRUE(resultats.isEmpty()) << sql.toStdString();
    EXPECT_FALSE(ui.lastText().isEmpty()) << sql.toStdString();
    ++essais;
  }
  EXPECT_EQ(essais, 3);
  EXPECT_EQ(scalar(S("select count(*) from RESPONSABLE where ID = 612000")).toInt(), 1);
  EXPECT_EQ(scalar(S("select gen_id(SERVICE, 0) from rdb$database")).toLongLong(), generateur);
  EXPECT_EQ(scalar(S("select count(*) from H_FINANCE")).toInt(), historique);
  // A plain select still shows its rows.
  c.MemoSQL->setPlainText(S("select ID from RESPONSABLE where ID = 612000"));
  c.Executer->click();
  EXPECT_EQ(resultats, QStringList{S("1 enregistrements | select ID from RESPONSABLE where ID = 612000 ")});
}

// A profile with the parameters' function but not the tools' (the
// administrator's code asked by the menu taken as given): the console asks
// the engine whether a text is a select, so that a write behind a comment
// holding the word, a selectable block that writes, a statement built in a
// block or a schema change all meet the tools' right and write nothing,
// while a select behind a comment still shows its rows.
TEST_F(ConsoleUiTest, AProfileWithoutTheToolsFunctionRunsNoWriteWhateverItsText) {
  const QString individu = S("select NOM from INDIVIDU where ID = ") + QString::number(Ecole::Individu::MartinHugo);
  const QString nom = scalar(individu).toString();
  const QString modes = scalar(S("select list(DESIGNATION, '|') from MODE_REGLEMENT")).toString();
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation parametres(*db, {{"PARAM_GENERAUX", 1}});
  TFormSQL f(nullptr, dossier);
  TSQLFrame& c = *f.SQLFrame1;
  brancher(c);
  const QString ecritures[] = {
      S("/*select*/ update MODE_REGLEMENT set DESIGNATION = 'CONSOLE'"),
      S("/*select*/ delete from MODE_REGLEMENT where ID = 4"),
      S("execute block returns (N integer) as begin update MODE_REGLEMENT set DESIGNATION = 'CONSOLE'; N = 1; suspend; end"),
      S("execute block as begin execute statement 'update INDIVIDU set NOM = ''CONSOLE'''; end"),
      S("create trigger T612_CONSOLE for MODE_REGLEMENT before update as begin new.DESIGNATION = 'CONSOLE'; end"),
  };
  int refusees = 0;
  for (const QString& sql : ecritures) {
    SCOPED_TRACE(sql.toStdString());
    ui.shown.clear();
    resultats.clear();
    c.MemoSQL->setPlainText(sql);
    c.Executer->click();
    EXPECT_TRUE(resultats.isEmpty());
    EXPECT_EQ(ui.lastText(), MessageFonctionRefusee(FonctionOutils));
    if (ui.lastText() == MessageFonctionRefusee(FonctionOutils)) ++refusees;
  }
  EXPECT_EQ(refusees, 5);
  EXPECT_EQ(scalar(S("select list(DESIGNATION, '|') from MODE_REGLEMENT")).toString(), modes);
  EXPECT_EQ(scalar(individu).toString(), nom);
  EXPECT_EQ(scalar(S("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'T612_CONSOLE'")).toInt(), 0);
  // A select behind a longer comment is a select.
  resultats.clear();
  c.MemoSQL->setPlainText(S("/* the payment modes */ select ID from MODE_REGLEMENT where ID = 4"));
  c.Executer->click();
  EXPECT_EQ(resultats,
            QStringList{S("1 enregistrements | /* the payment modes */ select ID from MODE_REGLEMENT where ID = 4 ")});
}

// A request the database refuses (not SQL, an unknown column, an unknown
// table) is said in French, followed by what the engine answered, which is
// what the user corrects; nothing is shown as rows, the hourglass is off.
TEST_F(ConsoleUiTest, ARequestTheDatabaseRefusesIsSaidInFrenchWithTheEnginesAnswer) {
  struct Cas {
    const char* sql;
    const char* detail;
  };
  // Each text typed in `memo` and run by `bouton`: one message, the refusal
  // said in French with the engine's answer, the hourglass off.
  auto refusees = [this](QPlainTextEdit* memo, QAbstractButton* bouton, std::initializer_list<Cas> cas) {
    for (const Cas& k : cas) {
      SCOPED_TRACE(k.sql);
      const qsizetype avant = ui.shown.size();
      memo->setPlainText(S(k.sql));
      bouton->click();
      ASSERT_EQ(ui.shown.size(), avant + 1);
      const QString texte = ui.lastText();
      EXPECT_TRUE(texte.startsWith(S("La requête n'a pas été exécutée : la base de données l'a refusée.\n")))
          << texte.toStdString();
      EXPECT_TRUE(texte.contains(S(k.detail))) << texte.toStdString();
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
  };
  TFormSQL f(nullptr, dossier);
  TSQLFrame& c = *f.SQLFrame1;
  brancher(c);
  refusees(c.MemoSQL, c.Executer, {{"42", "Token unknown"},
                                   {"select PAS_DE_COLONNE from RESPONSABLE", "PAS_DE_COLONNE"},
                                   {"update PAS_DE_TABLE set A = 'Éléonore'", "PAS_DE_TABLE"}});
  EXPECT_TRUE(resultats.isEmpty());
  EXPECT_EQ(c.comboSQLOld->count(), 3);
  // The same in "Selection", on the reading account: an empty text too.
  TFormSelectSQL s;
  refusees(s.Memo1, s.ButtonSelect, {{"42", "Token unknown"},
                                     {"select PAS_DE_COLONNE from SERVICE where DESIGNATION = 'Éléonore'", "PAS_DE_COLONNE"},
                                     {"", "Unexpected end of command"}});
  EXPECT_EQ(s.Selection(), nullptr);
}

// The reading account's attachment belongs to the window: none is left once
// it is closed (the program shuts the engine down at its exit, and a restore
// replaces the database, after the windows are gone).
TEST_F(ConsoleUiTest, TheReadingConnectionClosesWithItsWindow) {
  const auto lecteurs = [&] {
    std::unique_ptr<Attachment> proprietaire = Attachment::attach(TestDb::optionsFor(dbPath));
    qint64 n = 0;
    {
      Transaction tr(*proprietaire, Isolation::ReadCommitted);
      n = selectValue(tr, S("select count(*) from mon$attachments where mon$user = ?"), {Schema::readerAccount()})
              .toLongLong();
    }
    proprietaire->detach();
    return n;
  };
  {
    TFormSelectSQL s;
    s.Memo1->setPlainText(S("select 1 from rdb$database"));
    ModalScript script;
    script.then("TFRichEditInfo", [](QWidget* w) { w->close(); });
    s.ButtonSelect->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(lecteurs(), 1);
  }
  EXPECT_EQ(lecteurs(), 0);
}

TEST_F(ConsoleUiTest, HistoryKeepsOneItemPerTextAtTheTop) {
  TFormSQL f(nullptr, dossier);
  TSQLFrame& c = *f.SQLFrame1;
  brancher(c);
  for (const char* sql : {"select 1 from rdb$database", "select 2 from rdb$database", "select 1 from rdb$database"}) {
    c.MemoSQL->setPlainText(S(sql));
    c.Executer->click();
  }
  ASSERT_EQ(c.comboSQLOld->count(), 2);
  EXPECT_EQ(c.comboSQLOld->itemText(0), S("\"select 1 from rdb$database\""));
  EXPECT_EQ(c.comboSQLOld->currentIndex(), 0);
  // Picking an item puts its lines back.
  c.MemoSQL->clear();
  c.HistoriqueChoisi(1);
  EXPECT_EQ(c.MemoSQL->toPlainText(), S("select 2 from rdb$database"));
  // The file keeps them for the next window.
  TFormSQL g(nullptr, dossier);
  EXPECT_EQ(g.SQLFrame1->comboSQLOld->count(), 2);
  // "-" removes the selected item only.
  g.SQLFrame1->comboSQLOld->setCurrentIndex(1);
  g.SQLFrame1->ButtondeleteBase->click();
  ASSERT_EQ(g.SQLFrame1->comboSQLOld->count(), 1);
  EXPECT_EQ(g.SQLFrame1->comboSQLOld->itemText(0), S("\"select 1 from rdb$database\""));
  // "- -" empties the history after the question.
  ui.answers = {MsgButton::Oui};
  g.SQLFrame1->ButtonDelAll->click();
  EXPECT_EQ(g.SQLFrame1->comboSQLOld->count(), 0);
}

TEST_F(ConsoleUiTest, RequestsAddedSavedOnCloseReloadedAndDeleted) {
  {
    TFormSQL f(nullptr, dossier);
    montrer(f);
    TSQLFrame& c = *f.SQLFrame1;
    c.MemoSQL->setPlainText(S("select count(*)\nfrom INDIVIDU"));
    ModalScript script;
    script.then("TGetValeurForm", [](QWidget* w) {
      auto* v = static_cast<TGetValeurForm*>(w);
      v->Edit->setText(S("Nombre d'individus"));
      v->Valider->click();
    });
    c.ButtonAddRequest->click();
    EXPECT_EQ(script.pending(), 0);
    ASSERT_EQ(c.ListBoxSQL->count(), 1);
    photo(f, S("console_requete"));
    f.ButtonFermer->click();
  }
  const QString fichier = dossier + S("/sql/Nombre d'individus.sql");
  ASSERT_TRUE(QFile::exists(fichier)) << "saved when the window closed";
  TFormSQL f(nullptr, dossier);
  montrer(f);
  TSQLFrame& c = *f.SQLFrame1;
  ASSERT_EQ(c.ListBoxSQL->count(), 1);
  c.ListBoxSQL->setCurrentRow(0);
  c.ListBoxSQLClick();
  EXPECT_EQ(c.MemoSQL->toPlainText(), S("select count(*)\nfrom INDIVIDU"));
  // "Mettre à jour la requête" takes the memo's lines.
  c.MemoSQL->setPlainText(S("select count(*) from RESPONSABLE"));
  c.ButtonUpdateRequest->click();
  c.EnregistrerRequetes();
  QFile lu(fichier);
  ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
  EXPECT_EQ(lu.readAll(), QByteArray("select count(*) from RESPONSABLE\n"));
  lu.close();
  c.ListBoxSQL->setFocus();
  QTest::keyClick(c.ListBoxSQL, Qt::Key_Delete);
  EXPECT_EQ(c.ListBoxSQL->count(), 0);
  EXPECT_FALSE(QFile::exists(fichier));
  QTest::keyClick(c.ListBoxSQL, Qt::Key_Delete);
  EXPECT_EQ(ui.lastText(), S("Sélectionner un traitement"));
}

// The memo shows the highlighted request, reached by the arrow keys as by a
// click: "Mettre à jour" writes the memo into that request's file, never
// the one shown before into another's; a request merely focused (none
// chosen) is neither shown nor updated.
TEST_F(ConsoleUiTest, TheMemoFollowsTheRequestHighlightedByKeysOrClicks) {
  QDir().mkpath(dossier + S("/sql"));
  const auto ecrire = [&](const QString& nom, const QByteArray& texte) {
    QFile f(dossier + S("/sql/") + nom + S(".sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texte);
  };
  ecrire(S("Divisions"), "select * from DIVISION\n");
  ecrire(S("Régimes"), "select * from REGIME\n");
  TFormSQL f(nullptr, dossier);
  montrer(f);
  TSQLFrame& c = *f.SQLFrame1;
  ASSERT_EQ(c.ListBoxSQL->count(), 2);
  c.MemoSQL->setPlainText(S("select 1 from rdb$database"));
  c.ListBoxSQL->setFocus();
  EXPECT_EQ(c.MemoSQL->toPlainText(), S("select 1 from rdb$database")) << "the focus alone chooses nothing";
  c.ButtonUpdateRequest->click();
  EXPECT_EQ(ui.lastText(), S("Sélectionner un traitement"));
  QTest::mouseClick(c.ListBoxSQL->viewport(), Qt::LeftButton, {},
                    c.ListBoxSQL->visualItemRect(c.ListBoxSQL->item(0)).center());
  EXPECT_EQ(c.MemoSQL->toPlainText(), S("select * from DIVISION"));
  QTest::keyClick(c.ListBoxSQL, Qt::Key_Down);
  EXPECT_EQ(c.MemoSQL->toPlainText(), S("select * from REGIME"));
  c.MemoSQL->setPlainText(S("select * from REGIME where ID > 1"));
  c.ButtonUpdateRequest->click();
  c.EnregistrerRequetes();
  const auto lu = [&](const QString& nom) {
    QFile l(dossier + S("/sql/") + nom + S(".sql"));
    return l.open(QIODevice::ReadOnly) ? l.readAll() : QByteArray();
  };
  EXPECT_EQ(lu(S("Régimes")), QByteArray("select * from REGIME where ID > 1\n"));
  EXPECT_EQ(lu(S("Divisions")), QByteArray("select * from DIVISION\n"));
  QTest::keyClick(c.ListBoxSQL, Qt::Key_Up);
  EXPECT_EQ(c.MemoSQL->toPlainText(), S("select * from DIVISION"));
}

// A designation is the name of its request's file: one holding a
// character a file name cannot hold is refused and asked again, and one
// whose file is another request's is that request ("existe déjà"), so that
// no request saved over another's file is lost when the window closes.
TEST_F(ConsoleUiTest, ADesignationThatWouldShareAnotherRequestsFileIsAskedAgain) {
  {
    TFormSQL f(nullptr, dossier);
    montrer(f);
    TSQLFrame& c = *f.SQLFrame1;
    const auto ajouter = [&](const QString& memo, const QStringList& saisies) {
      c.MemoSQL->setPlainText(memo);
      ModalScript script;
      for (const QString& saisie : saisies)
        script.then("TGetValeurForm", [saisie](QWidget* w) {
          auto* v = static_cast<TGetValeurForm*>(w);
          v->Edit->setText(saisie);
          v->Valider->click();
        });
      c.ButtonAddRequest->click();
      EXPECT_EQ(script.pending(), 0);
    };
    ajouter(S("select count(*) from INDIVIDU"), {S("Élèves actifs")});
    // "/" cannot be in a file name: said, then asked again; the empty answer stops.
    ajouter(S("select count(*) from RESPONSABLE"), {S("Élèves/actifs"), QString()});
    EXPECT_TRUE(ui.texts().join(S("\n")).contains(S("ne peut pas contenir"))) << ui.texts().join(S("\n")).toStdString();
    // The same file as "Élèves actifs" (blanks around dropped): the existing one, "Non" stops.
    ui.answers.push_back(MsgButton::Non);
    ajouter(S("select count(*) from DIVISION"), {S(" Élèves actifs ")});
    EXPECT_EQ(ui.lastText(), S("Cette désignation existe déjà, voulez vous en saisir une autre !"));
    EXPECT_EQ(c.ListBoxSQL->count(), 1);
    f.ButtonFermer->click();
  }
  TFormSQL f(nullptr, dossier);
  TSQLFrame& c = *f.SQLFrame1;
  ASSERT_EQ(c.ListBoxSQL->count(), 1);
  c.ListBoxSQL->setCurrentRow(0);
  c.ListBoxSQLClick();
  EXPECT_EQ(c.MemoSQL->toPlainText(), S("select count(*) from INDIVIDU"));
}

TEST_F(ConsoleUiTest, SelectionExportedAsCsv) {
  TFormSelectSQL f;
  EXPECT_EQ(f.windowTitle(), S("Selection"));
  EXPECT_EQ(f.LabelBase->text(), ini->GetConnectionString());
  montrer(f);
  // A file's lines replace the memo.
  const QString sql = tmp.path() + S("/requete.sql");
  {
    QFile e(sql);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.write("select ID, DESIGNATION from SERVICE\n   \nwhere ID in (1, 3) order by ID");
  }
  const auto ouvrir = TFormSelectSQL::ChoisirFichierSql();
  TFormSelectSQL::ChoisirFichierSql() = [&](QWidget*) { return sql; };
  f.Memo1->setPlainText(S("ancien"));
  f.ButtonLoadFile->click();
  TFormSelectSQL::ChoisirFichierSql() = ouvrir;
  EXPECT_EQ(f.Memo1->toPlainText(), S("select ID, DESIGNATION from SERVICE\n   \nwhere ID in (1, 3) order by ID"));
  photo(f, S("console_selection"));
  const QString csv = tmp.path() + S("/export.csv");
  const auto avant = TFormSelectSQL::ChoisirCsv();
  QString propose;
  TFormSelectSQL::ChoisirCsv() = [&](QWidget*, const QString& p) {
    propose = p;
    return csv;
  };
  f.ButtonExportCSv->click();
  TFormSelectSQL::ChoisirCsv() = avant;
  EXPECT_EQ(ui.lastText(), S("Exportation terminée"));
  EXPECT_TRUE(propose.startsWith(S("export-"))) << propose.toStdString();
  QFile lu(csv);
  ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
  const QString d1 = scalar(S("select DESIGNATION from SERVICE where ID = 1")).toString();
  const QString d3 = scalar(S("select DESIGNATION from SERVICE where ID = 3")).toString();
  EXPECT_EQ(lu.readAll(), (S("ID;DESIGNATION\r\n1;") + d1 + S("\r\n3;") + d3 + S("\r\n")).toLatin1());
  // Another database file of the configured server.
  f.ChangerBase(dbPath);
  EXPECT_TRUE(f.LabelBase->text().endsWith(dbPath)) << f.LabelBase->text().toStdString();
}

TEST_F(ConsoleUiTest, SelectionReadsOnlyOneSelectInTheDatabaseFolder) {
  // A selectable procedure that writes: called from a select, it must fail.
  exec(S("create procedure P_ECRIT_700000 returns (N integer) as begin "
         "update SERVICE set DESIGNATION = 'PIRATE' where ID = 1; N = 1; suspend; end"));
  const QString avant = scalar(S("select DESIGNATION from SERVICE where ID = 1")).toString();
  TFormSelectSQL f;
  const struct {
    const char* sql;
    const char* message;  // the start of the message shown
  } cas[] = {
      {"update SERVICE set DESIGNATION = 'PIRATE' where ID = 1", "Seule une requête de sélection"},
      {"execute block returns (N integer) as begin update SERVICE set DESIGNATION = 'PIRATE' where ID = 1; "
       "N = 1; suspend; end",
       "Seule une requête de sélection"},
      {"  delete from SERVICE where ID = 1", "Seule une requête de sélection"},
      {"select N from P_ECRIT_700000", ""},
  };
  for (const auto& c : cas) {
    f.Memo1->setPlainText(S(c.sql));
    ui.shown.clear();
    f.ButtonSelect->click();
    ASSERT_FALSE(ui.shown.isEmpty()) << c.sql;
    EXPECT_TRUE(ui.lastText().startsWith(S(c.message))) << c.sql << " : " << ui.lastText().toStdString();
    EXPECT_EQ(scalar(S("select DESIGNATION from SERVICE where ID = 1")).toString(), avant) << c.sql;
  }
  EXPECT_EQ(f.Selection(), nullptr);
  // "Changer": a base of another folder is refused, the window keeps its base.
  const QString base = f.LabelBase->text();
  EXPECT_THROW(f.ChangerBase(tmp.path() + S("/ailleurs/autre.gdb")), Error);
  EXPECT_THROW(f.ChangerBase(QFileInfo(dbPath).absolutePath() + S("/../") + QFileInfo(dbPath).fileName()), Error);
  EXPECT_EQ(f.LabelBase->text(), base);
}

// Nothing the select window runs moves a generator or writes: the text is
// refused before it runs when it calls GEN_ID, NEXT VALUE FOR, EXECUTE (a
// block), or a procedure, a view or a function that can write or move a
// generator (directly or through another); every generator stays as it
// was. A select is recognised by the engine, not by its first word.
TEST_F(ConsoleUiTest, NothingTheSelectionRunsMovesAGeneratorOrWrites) {
  exec(S("create procedure P_ECRIT_612 returns (N integer) as begin "
         "update SERVICE set DESIGNATION = 'PIRATE' where ID = 1; N = 1; suspend; end"));
  exec(S("create procedure P_NUMERO_612 returns (N integer) as begin N = gen_id(NUMRECU, 1); suspend; end"));
  exec(S("create procedure P_APPEL_612 returns (N integer) as begin "
         "for select N from P_NUMERO_612 into :N do suspend; end"));
  exec(S("create procedure P_LIT_612 returns (N integer) as begin "
         "select count(*) from SERVICE into :N; suspend; end"));
  exec(S("create view V_NUMERO_612 (N) as select next value for NUMRECU from rdb$database"));
  exec(S("create view V_APPEL_612 (N) as select N from P_NUMERO_612"));
  // Their rights, as the upgrade that brings them gives them.
  Schema::grantAll(*db);
  // Every generator's value, read without moving it.
  const auto generateurs = [this] {
    QStringList valeurs;
    Transaction tr(*db, Isolation::ReadOnly);
    QStringList noms;
    {
      Statement st(tr, S("select trim(rdb$generator_name) from rdb$generators "
                         "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
      st.open();
      while (st.next()) noms << st.value(0).toString();
    }
    for (const QString& g : noms)
      valeurs << g + S("=") + selectValue(tr, S("select gen_id(") + QuotedIdentifier(g) + S(", 0) from rdb$database")).toString();
    return valeurs;
  };
  const QStringList avant = generateurs();
  ASSERT_TRUE(avant.join(S(" ")).contains(S("NUMRECU="))) << avant.join(S(" ")).toStdString();
  const QString service = scalar(S("select DESIGNATION from SERVICE where ID = 1")).toString();
  TFormSelectSQL f;
  const QString refus = S("Seule une requête de sélection qui n'écrit rien et n'avance aucun générateur peut être exécutée : ");
  const struct {
    const char* sql;
    const char* message;  // the refusal's end; nullptr: the rows are shown
  } cas[] = {
      {"select gen_id(NUMRECU, 1000) from rdb$database", "« GEN_ID » est refusé."},
      {"select q'{x'}' as A, gen_id(NUMRECU, 1000) as G from rdb$database", "« GEN_ID » est refusé."},
      {"select q'{x'}' as A, next value for NUMRECU as G from rdb$database", "« NEXT VALUE FOR » est refusé."},
      {"select q'[x']' as A, N from P_NUMERO_612", "« P_NUMERO_612 » peut écrire ou avancer un générateur."},
      {"SELECT Q'<'>' AS A, Gen_Id(NumRecu, 0) AS G FROM RDB$DATABASE", "« GEN_ID » est refusé."},
      {"select GEN_ID ( \"NUMRECU\", 1 ) from rdb$database", "« GEN_ID » est refusé."},
      {"select next value for NUMRECU from rdb$database", "« NEXT VALUE FOR » est refusé."},
      {"select NEXT\n VALUE  FOR NUMRECU from rdb$database", "« NEXT VALUE FOR » est refusé."},
      {"execute block returns (N integer) as begin N = gen_id(NUMRECU, 1); suspend; end", "« EXECUTE » est refusé."},
      {"select N from P_ECRIT_612", "« P_ECRIT_612 » peut écrire ou avancer un générateur."},
      {"select N from P_NUMERO_612", "« P_NUMERO_612 » peut écrire ou avancer un générateur."},
      {"select * from \"P_APPEL_612\"", "« P_APPEL_612 » peut écrire ou avancer un générateur."},
      {"select N from v_numero_612", "« V_NUMERO_612 » peut écrire ou avancer un générateur."},
      {"select N from V_APPEL_612", "« V_APPEL_612 » peut écrire ou avancer un générateur."},
      // Accepted: the engine says it is a select.
      {"select N from P_LIT_612", nullptr},
      {"with s as (select ID from SERVICE) select count(*) from s", nullptr},
      {"select*from SERVICE", nullptr},
      {"-- les services\n/* tous */ select ID from SERVICE", nullptr},
      {"select 'gen_id(NUMRECU, 1)' as TEXTE from rdb$database", nullptr},
      {"select q'{gen_id(NUMRECU, 1)}' as TEXTE from rdb$database", nullptr},
  };
  for (const auto& c : cas) {
    f.Memo1->setPlainText(S(c.sql));
    ui.shown.clear();
    // The rows' window, closed once shown.
    ModalScript script;
    if (!c.message) script.then("TFRichEditInfo", [](QWidget* w) { w->close(); });
    f.ButtonSelect->click();
    EXPECT_EQ(script.pending(), 0) << c.sql;
    if (c.message) {
      EXPECT_EQ(ui.lastText(), refus + S(c.message)) << c.sql;
      EXPECT_EQ(f.Selection(), nullptr) << c.sql;
    } else {
      EXPECT_NE(f.Selection(), nullptr) << c.sql << " : " << ui.lastText().toStdString();
    }
    EXPECT_EQ(generateurs(), avant) << c.sql;
    EXPECT_EQ(scalar(S("select DESIGNATION from SERVICE where ID = 1")).toString(), service) << c.sql;
  }
  // The export runs the selection first: a refused text is said before any
  // file is asked for.
  const auto choisir = TFormSelectSQL::ChoisirCsv();
  int demandes = 0;
  TFormSelectSQL::ChoisirCsv() = [&](QWidget*, const QString&) {
    ++demandes;
    return tmp.path() + S("/refus.csv");
  };
  f.Memo1->setPlainText(S("select gen_id(NUMRECU, 1) from rdb$database"));
  ui.shown.clear();
  f.ButtonExportCSv->click();
  EXPECT_EQ(demandes, 0);
  EXPECT_EQ(ui.lastText(), refus + S("« GEN_ID » est refusé."));
  f.Memo1->setPlainText(S("select nimporte quoi"));
  f.ButtonExportCSv->click();
  EXPECT_EQ(demandes, 0);
  EXPECT_FALSE(QFile::exists(tmp.path() + S("/refus.csv")));
  f.Memo1->setPlainText(S("select ID from SERVICE where ID = 1"));
  f.ButtonExportCSv->click();
  EXPECT_EQ(demandes, 1);
  TFormSelectSQL::ChoisirCsv() = choisir;
  EXPECT_EQ(ui.lastText(), S("Exportation terminée"));
  EXPECT_TRUE(QFile::exists(tmp.path() + S("/refus.csv")));
  EXPECT_EQ(generateurs(), avant);
}

// What is typed runs on the reading account, on the main database and on
// a database beside it chosen with "Changer"; a database whose rights still
// let every account write (one made before the reading account, its
// rights not brought up to date) is refused before the text runs, until
// the upgrade gives it its rights.
TEST_F(ConsoleUiTest, TheSelectionRunsOnTheReadingAccountOnlyWhereItCannotWrite) {
  const QString etats = QFileInfo(dbPath).absolutePath() + S("/Etats.gdb");
  {
    auto att = Schema::createReportsDatabase(TestDb::optionsFor(etats));
    Transaction tr(*att);
    executeSql(tr, S("grant all on ETATS to public"));
    executeSql(tr, S("grant usage on generator ARCHIVE_ETATS to public"));
    tr.commit();
    att->detach();
  }
  auto f = std::make_unique<TFormSelectSQL>();
  // The first value of the rows shown, or the refusal.
  const auto lancer = [&](const char* sql, bool lignes = true) {
    f->Memo1->setPlainText(S(sql));
    ui.shown.clear();
    ModalScript script;
    if (lignes) script.then("TFRichEditInfo", [](QWidget* w) { w->close(); });
    f->ButtonSelect->click();
    EXPECT_EQ(script.pending(), 0) << sql;
    return f->Selection() ? f->Selection()->Fields(0).AsString().trimmed() : ui.lastText();
  };
  EXPECT_EQ(lancer("select current_user as COMPTE from rdb$database"), S("VARNOKE_LECTURE"));
  f->ChangerBase(etats);
  EXPECT_EQ(lancer("select count(*) from ETATS", false),
            S("La requête n'est pas exécutée : le compte « VARNOKE_LECTURE » peut écrire dans cette base ou y avancer "
              "un générateur (USAGE sur « ARCHIVE_ETATS », accordé à « PUBLIC »). La mise à jour des droits de la base le lui "
              "retire (voir la documentation d'installation)."));
  // A new window, on the main database: the first one's connection to the
  // reports database closed with it.
  f = std::make_unique<TFormSelectSQL>();
  // The upgrade of the main database brings the ones beside it.
  ConnectionOptions proprietaire = TestDb::optionsFor(dbPath);
  EXPECT_EQ(Schema::grantAllOn(proprietaire, {etats, QFileInfo(dbPath).absolutePath() + S("/absente.gdb")}, {}),
            QStringList());
  f->ChangerBase(etats);
  EXPECT_EQ(lancer("select count(*) || ' ' || current_user from ETATS"), S("0 VARNOKE_LECTURE"));
  EXPECT_EQ(lancer("select gen_id(ARCHIVE_ETATS, 0) from rdb$database", false),
            S("Seule une requête de sélection qui n'écrit rien et n'avance aucun générateur peut être exécutée : "
              "« GEN_ID » est refusé."));
}

// ------------------------------------------------------------ family programs

TEST_F(FenetreOutilsUiTest, RunningProgramsListedStoppedAndTheFormCloses) {
  ProcessusFactices factices(tmp.path());
  ConfigurerProgramme(*ini, prog_serveur_bornes, S("bornes612"), S("Serveur des bornes"));
  ConfigurerProgramme(*ini, prog_cafeteria, S("cafet612"), S("Caisse cafétéria"));
  ConfigurerProgramme(*ini, prog_controle_acces, S("ctrl612"));
  // The access-control client alone: nothing listed, nothing shown.
  factices.dormeur(S("ctrl612"));
  EXPECT_FALSE(TStopVRKv2Form::ShowProgrammesEnCours(prog_client, QString()));
  {
    TStopVRKv2Form f;
    EXPECT_EQ(f.exec(), 0);
    EXPECT_FALSE(f.isVisible());
  }
  QProcess* bornes = factices.dormeur(S("bornes612"));
  QProcess* cafet = factices.tetu(S("cafet612"));
  const auto attente = TStopVRKv2Form::Attente();
  TStopVRKv2Form::Attente() = [](int) {};
  TStopVarnokeCSv2Programmes::DelaiArretMs = 300;
  int resultat = -1;
  {
    TStopVRKv2Form f;
    EXPECT_EQ(f.windowTitle(), S("Programmes de la famille VarnokeCS en cours d'execution sur ce poste"));
    ModalScript script;
    script.then("TStopVRKv2Form", [&](QWidget* w) {
      auto* s = static_cast<TStopVRKv2Form*>(w);
      EXPECT_EQ(s->ListBoxProcesses->count(), 2);
      for (int i = 0; i < s->ListBoxProcesses->count(); ++i)
        EXPECT_EQ(s->ListBoxProcesses->item(i)->checkState(), Qt::Checked);
      SaveScreenshot(*s, S("programmes_en_cours.png"));
      s->ButtonStopSelected->click();
      if (s->isVisible()) {  // a program left: fail, not wait forever
        ADD_FAILURE() << "still listed: " << s->ListBoxProcesses->count();
        s->Buttoncancel->click();
      }
    });
    resultat = f.exec();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(f.Buttoncancel->text(), S("Fermer"));
  }
  TStopVRKv2Form::Attente() = attente;
  TStopVarnokeCSv2Programmes::DelaiArretMs = 3000;
  EXPECT_EQ(resultat, int(ModalResult::mrOk)) << "closed once empty";
  EXPECT_TRUE(ProcessusFactices::termine(bornes));
  EXPECT_TRUE(ProcessusFactices::termine(cafet));
}

// ------------------------------------------------------------ log, grid, about

TEST_F(FenetreOutilsUiTest, LogViewerEchoesAppendsAndOverwrites) {
  const QString fichier = tmp.path() + S("/log612.txt");
  auto log = std::make_unique<TLogger>(nullptr, fichier, 6);
  EXPECT_EQ(TFLogger::AfficherLog(nullptr, nullptr), nullptr);
  EXPECT_EQ(ui.lastText(), S("Objet log non créé !"));
  log->Write(S("ligne un"));
  auto* w = TFLogger::AfficherLog(nullptr, log.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), S("Log"));
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->EditFichier->text(), fichier);
  EXPECT_TRUE(w->Memo->toPlainText().contains(S("ligne un")));
  log->Write(S("ligne deux"));
  EXPECT_TRUE(w->Memo->toPlainText().contains(S("ligne deux")));
  photo(*w, S("log"));
  w->ButtonAjouter->click();
  auto contenu = [&] {
    QFile f(fichier);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  EXPECT_TRUE(contenu().contains(S("ligne un")));
  EXPECT_TRUE(contenu().contains(S("ligne deux")));
  log->Write(S("ligne trois"));
  w->ButtonEcraser->click();
  EXPECT_TRUE(contenu().contains(S("ligne trois")));
  EXPECT_FALSE(contenu().contains(S("ligne un"))) << "overwritten";
  delete w;
  log->Write(S("ligne quatre"));  // detached: nothing to echo to
  EXPECT_TRUE(log->GetLines().join(S("|")).contains(S("ligne quatre")));
}

TEST_F(FenetreOutilsUiTest, ProgramGridTickedTwiceLeavesTheRow) {
  exec(S("insert into INFOS_PROGRAMMES (PROG_NAME, COMPUTER, VERSION, DATE_MAJ, CONTROLE_INACTIVE) "
         "values ('VarnokeCSv2', 'POSTE612', 403000000, '2026-01-05 10:00:00', 0)"));
  auto ligne = [](TInfosProgForm& f) {
    for (int i = 0; i < f.Grid->rowCount(); ++i)
      if (f.Grid->item(i, 0)->text() == S("POSTE612")) return i;
    return -1;
  };
  {
    TInfosProgForm f;
    EXPECT_EQ(f.windowTitle(), S("Infos programmes"));
    montrer(f);
    const int l = ligne(f);
    ASSERT_GE(l, 0);
    f.CelluleCliquee(l, TInfosProgForm::ColonneControle);
    photo(f, S("infos_programmes"));
    f.CelluleCliquee(l, TInfosProgForm::ColonneControle);
    EXPECT_EQ(f.Infos().ChangementsEnAttente(), 0);
    f.ButtonFermer->click();
  }
  EXPECT_EQ(scalar(S("select CONTROLE_INACTIVE from INFOS_PROGRAMMES where COMPUTER = 'POSTE612'")).toInt(), 0);
  {
    TInfosProgForm f;
    f.TitreClique(0);
    f.TitreClique(0);
    const int l = ligne(f);
    f.CelluleCliquee(l, TInfosProgForm::ColonneControle);
    f.ButtonFermer->click();
  }
  EXPECT_EQ(scalar(S("select CONTROLE_INACTIVE from INFOS_PROGRAMMES where COMPUTER = 'POSTE612'")).toInt(), 1);
}

TEST_F(FenetreOutilsUiTest, ProgramGridSavedOnClosingSaysWhenTheDatabaseRefuses) {
  exec(S("insert into INFOS_PROGRAMMES (PROG_NAME, COMPUTER, VERSION, DATE_MAJ, CONTROLE_INACTIVE) "
         "values ('VarnokeCSv2', 'POSTE613', 403000000, '2026-01-05 10:00:00', 0)"));
  exec(S("create exception E_TEST_REFUS 'refusé par le test'"));
  exec(S("create trigger T_TEST_REFUS for INFOS_PROGRAMMES before update as begin exception E_TEST_REFUS; end"));
  {
    TInfosProgForm f;
    for (int i = 0; i < f.Grid->rowCount(); ++i)
      if (f.Grid->item(i, 0)->text() == S("POSTE613")) f.CelluleCliquee(i, TInfosProgForm::ColonneControle);
    ASSERT_EQ(f.Infos().ChangementsEnAttente(), 1);
    f.ButtonFermer->click();
  }
  EXPECT_TRUE(ui.lastText().startsWith(S("Les contrôles des programmes n'ont pas été enregistrés : "))) << ui.lastText().toStdString();
  EXPECT_TRUE(ui.lastText().contains(S("refusé par le test"))) << ui.lastText().toStdString();
  EXPECT_EQ(scalar(S("select CONTROLE_INACTIVE from INFOS_PROGRAMMES where COMPUTER = 'POSTE613'")).toInt(), 0);
}

TEST_F(FenetreOutilsUiTest, AboutBoxShowsProductVersionAndDatabase) {
  TAboutBox f;
  montrer(f);
  EXPECT_EQ(f.windowTitle(), S("A propos"));
  EXPECT_EQ(f.ProductName->text(), S("VarnokeCS"));
  EXPECT_EQ(f.Version->text(), S("Version ") + GetVersionProgramme());
  EXPECT_EQ(f.LabelBase->text(), ini->GetConnectionString());
  EXPECT_EQ(f.EditVersionBase->text(), scalar(S("select VERSION from INFOSBASE")).toString());
  EXPECT_EQ(f.ButtonTelemaintenance->text(), S("> Lancer la télémaintenance"));
  EXPECT_EQ(f.Liens.size(), 5);
  photo(f, S("a_propos"));
}

}  // namespace
