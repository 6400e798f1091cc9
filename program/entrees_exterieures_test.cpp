#include "app/client_main.h"
#include "app/data/nav_frame.h"
#include "app/data/modele_form.h"
#include "finance/fenetre_encaissement.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QVBoxLayout>
#include "program/entrees_exterieures.h"
#include "app/gestion_form.h"
#include "app/window_classes.h"
#include "finance/lecteur_cheque_magtek_form.h"
#include "finance/lecteur_cheque_visionx.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include "terminals/badge.h"
#include "terminals/badge_cryptage.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// A stand-in for the individual's file (the real one needs the school's
// modules): records how it was opened.
class FicheEnregistreuse : public QWidget, public IFenetreEnregistrement {
public:
  explicit FicheEnregistreuse(QList<QPair<int, int>>* journal) : journal_(journal) {
    setObjectName(QStringLiteral("FGestionIndividu"));
    setWindowTitle(QStringLiteral("Fiche"));
    TgestionForm::SetNomClasse(this, QStringLiteral("TFGestionIndividu"));
    if (GestionForm()) GestionForm()->Ajouter(this);
  }
  ~FicheEnregistreuse() override {
    if (GestionForm()) GestionForm()->Retirer(this);
  }
  void SetIdEnregistrement(int id) override { journal_->append({-1, id}); }
  void SetEtatFenetre(Qt::WindowStates) override {}

private:
  QList<QPair<int, int>>* journal_;
};

// A record form of another kind, being edited or not.
class FormeAutre : public TFrmModele {
public:
  FormeAutre(const Creation& c, const char* nom, DataSet* ds) : TFrmModele(c), ds_(ds) {
    setObjectName(QLatin1String(nom));
    setWindowTitle(QLatin1String(nom));
    NavFrame1 = new TNavFrame(this);
    NavFrame1->setObjectName(QStringLiteral("NavFrame1"));
  }
  void FormCreate() override {
    TFrmModele::FormCreate();
    SetMasterDataSet(ds_);
  }
  TNavFrame* NavFrame1;

private:
  DataSet* ds_;
};

class MemoireFinances : public ClientDataSet {
public:
  MemoireFinances() {
    FieldDefs().Add("ID", FieldType::Integer);
    FieldDefs().Add("INDIVIDU", FieldType::Integer);
    FieldDefs().Add("REFERENCE", FieldType::String, 34);
    FieldDefs().Add("ID_CHEQUE", FieldType::String, 30);
    CreateDataSet();
  }
};

class MemoireStatuts : public ClientDataSet {
public:
  MemoireStatuts() {
    FieldDefs().Add("ID", FieldType::Integer);
    FieldDefs().Add("DESIGNATION", FieldType::String, 50);
    CreateDataSet();
    Append();
    FieldByName("ID").SetAsInteger(1);
    FieldByName("DESIGNATION").SetAsString("Un");
    Post();
    MergeChangeLog();
  }
};


// What the receipts window is asked, recorded: a record window named
// "FEncaissement" over the in-memory receipts, writing nothing.
class EncaissementEnregistreur : public TFrmModele, public IFenetreEncaissement {
public:
  EncaissementEnregistreur(const Creation& creation, DataSet* finances) : TFrmModele(creation), finances_(finances) {
    setObjectName(QStringLiteral("FEncaissement"));
    setWindowTitle(QStringLiteral("Encaissements"));
    TgestionForm::SetNomClasse(this, QStringLiteral("TFEncaissement"));
    auto* layout = new QVBoxLayout(this);
    NavFrame1 = new TNavFrame(this);
    NavFrame1->setObjectName(QStringLiteral("NavFrame1"));
    layout->addWidget(NavFrame1);
    setMinimumSize(640, 220);
  }
  void FormCreate() override {
    TFrmModele::FormCreate();
    SetMasterDataSet(finances_);
    NavFrame1->AutoApply = false;
  }
  TNavFrame* Navigateur() override { return NavFrame1; }
  void NavFrame1ValiderClick() override {
    Appels << QStringLiteral("Valider");
    // A question answered "Non": the receipt stays as it is being typed.
    if (RefuserValidation) return;
    NavFrame1->ValiderClick();
    NavFrame1->RetourNavigation();
  }
  void NavFrame1AjouterClick() override {
    Appels << QStringLiteral("Ajouter");
    // As the receipts window: the one being typed is validated first, and
    // stays when it is not.
    if (NavFrame1->Etat != 0) NavFrame1ValiderClick();
    if (NavFrame1->Etat != 0) return;
    NavFrame1->AjouterClick();
  }
  void ChoisirIndividu(int individu) override {
    Appels << QStringLiteral("NomPrenomLCBClick %1").arg(individu);
    if (finances_->IsEditing()) finances_->FieldByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  }
  QString Reference() const { return finances_->FieldByName(QStringLiteral("REFERENCE")).AsString(); }
  QString IdCheque() const { return finances_->FieldByName(QStringLiteral("ID_CHEQUE")).AsString(); }

  TNavFrame* NavFrame1;
  QStringList Appels;
  bool RefuserValidation = false;

private:
  DataSet* finances_;
};
}  // namespace

// The main window on a copy of the school, with its window-title endpoint in
// a socket folder of the test's own.
class EntreesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    ancienTmp_ = qgetenv("TMPDIR");
    QDir(tmp.path()).mkpath("sockets");
    qputenv("TMPDIR", QFile::encodeName(tmp.path() + U("/sockets")));
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + U("/home")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), tmp.path() + U("/home"));
    QFile f(tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
    tValidBadge::LibererGlobal();
    TDataModBadgeCryptage::LibererGlobal();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    liste.SetConnection(&sql);
    liste.SetText(U("select ID, NOM, PRENOM, BADGE from INDIVIDU order by ID"));
    select.SetConnection(&sql);
    OublierClassesFenetres();
    EnregistrerClasseFenetre(U("TFGestionIndividu"), {GenreFenetre::Editeur, [this](int mode, int id) -> QWidget* {
                                                        fiches.append({mode, id});
                                                        return new FicheEnregistreuse(&fiches);
                                                      }});
    EnregistrerClasseFenetre(U("TFFormeEditee"), {GenreFenetre::Editeur, [this](int mode, int id) -> QWidget* {
                                                    return TFrmModele::CreateAvecId<FormeAutre>(quint8(mode), id,
                                                                                               "FFormeEditee", &statuts);
                                                  }});
    EnregistrerClasseFenetre(U("TFFormeAutre"), {GenreFenetre::Editeur, [this](int mode, int id) -> QWidget* {
                                                   return TFrmModele::CreateAvecId<FormeAutre>(quint8(mode), id,
                                                                                              "FFormeAutre", &statuts2);
                                                 }});
    EnregistrerClasseFenetre(U("TFEncaissement"), {GenreFenetre::Editeur, [this](int mode, int id) -> QWidget* {
                                                     return TFrmModele::CreateAvecId<EncaissementEnregistreur>(
                                                         quint8(mode), id, &finances);
                                                   }});
    ContexteMenus c;
    c.ServicesActifs = {1, 2, 3, 4, 5};
    fenetre = std::make_unique<TFClientMain>(c, tmp.path(), tmp.path());
    saisie = new QLineEdit(fenetre.get());
    saisie->setObjectName(QStringLiteral("EditRecherche"));
    saisie->setGeometry(200, 2, 160, 22);
    fenetre->show();
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
    entrees = new TEntreesExterieures(*fenetre, {&liste, &select, &finances, &sql, tmp.path() + U("/portes.sh")});
    entrees->AfficherErreur = [this](const QString& m) { erreurs << m; };
  }
  void TearDown() override {
    fenetre.reset();
    OublierClassesFenetres();
    liste.Close();
    select.Close();
    tValidBadge::LibererGlobal();
    TDataModBadgeCryptage::LibererGlobal();
    SetGlobalConnection(nullptr);
    sql.Close();
    SetGlobalIni(nullptr);
    ini.reset();
    if (ancienTmp_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", ancienTmp_);
    SchoolDbTest::TearDown();
  }
  void recu(int id, int individu, const char* reference, const char* idCheque) {
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, REFERENCE, ID_CHEQUE, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, "
           "TRIMESTRE, ANNEE, SUPPRESSION) values (?, ?, 10, ?, ?, '2025-01-10 10:00:00', 1, 1, 2, 2024, 0)"),
         {id, individu, U(reference), U(idCheque)});
  }
  EncaissementEnregistreur* encaissement() const {
    return dynamic_cast<EncaissementEnregistreur*>(GestionForm()->GetFenetre(U("TFEncaissement")));
  }
  // What the scanning program does.
  void scanner(const char* texte) {
    ASSERT_TRUE(TFenetreMessages::Poster(U("VarnokeCS"), U("WM_CHEQUE_SCANNING"), 0, 0, U(texte)));
  }
  // What a keyboard-wedge reader does: each key to the control that has the focus.
  void taper(const QString& texte) {
    for (QChar c : texte) {
      QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : fenetre.get();
      QTest::keyClick(cible, c.toLatin1());
    }
  }
  int sousFenetres() const { return fenetre->MdiArea()->subWindowList().size(); }

  RecordingUserInteraction ui;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  SqlConnection sql;
  TZylClientDataSet liste, select;
  MemoireFinances finances;
  MemoireStatuts statuts, statuts2;
  QList<QPair<int, int>> fiches;  // (mode, id) created; (-1, id) activated
  QStringList erreurs;
  std::unique_ptr<TFClientMain> fenetre;
  QLineEdit* saisie = nullptr;
  TEntreesExterieures* entrees = nullptr;
  QByteArray ancienTmp_;
};

// ---------------------------------------------------------------- cheques

TEST_F(EntreesTest, ScannedChequeStartsAReceipt) {
  ASSERT_TRUE(entrees->Fenetre().Active());
  recu(101, Ecole::Individu::BernardEmma, "7654321", "123456789012-123456789012");
  scanner("1234567-123456789012-123456789012");
  ASSERT_TRUE(WaitUntil([&] { return encaissement() != nullptr; }));
  EncaissementEnregistreur& e = *encaissement();
  EXPECT_EQ(e.Appels, (QStringList{U("Ajouter"), U("NomPrenomLCBClick 5")}));
  EXPECT_EQ(e.Reference(), U("1234567"));
  EXPECT_EQ(e.IdCheque(), U("123456789012-123456789012"));
  EXPECT_EQ(finances.FieldByName("INDIVIDU").AsInteger(), Ecole::Individu::BernardEmma);
  RenderScreenshot(*fenetre, U("encaissement_apres_cheque.png"));

  // The second validates the first, then adds in the same window.
  scanner("2345678-111111111111-222222222222");
  ASSERT_TRUE(WaitUntil([&] { return e.Appels.size() == 4; }));
  EXPECT_EQ(e.Appels, (QStringList{U("Ajouter"), U("NomPrenomLCBClick 5"), U("Valider"), U("Ajouter")}));
  EXPECT_EQ(e.Reference(), U("2345678"));
  EXPECT_EQ(sousFenetres(), 1);
  // The first receipt validated, the second being entered.
  EXPECT_EQ(finances.RecordCount(), 1);
  EXPECT_EQ(finances.State(), DataSetState::Insert);
  EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(U("|")).toStdString();
  // Nothing of it reached the database.
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where REFERENCE in ('1234567', '2345678')")).toInt(), 0);
}

// A cheque read while the receipt being typed cannot be validated (its
// question answered "Non"): that receipt keeps its own cheque, and the user
// is told that the new one was not taken.
TEST_F(EntreesTest, AChequeReadWhileTheReceiptStaysBeingTypedIsNotWrittenOverIt) {
  recu(101, Ecole::Individu::BernardEmma, "7654321", "123456789012-123456789012");
  recu(102, Ecole::Individu::MartinLea, "7654322", "111111111111-222222222222");
  entrees->HandleScannedCheque(U("1234567-123456789012-123456789012"));
  ASSERT_NE(encaissement(), nullptr);
  EncaissementEnregistreur& e = *encaissement();
  e.RefuserValidation = true;
  entrees->HandleScannedCheque(U("2345678-111111111111-222222222222"));
  EXPECT_EQ(e.Reference(), U("1234567"));
  EXPECT_EQ(e.IdCheque(), U("123456789012-123456789012"));
  EXPECT_EQ(finances.FieldByName("INDIVIDU").AsInteger(), Ecole::Individu::BernardEmma);
  EXPECT_EQ(finances.State(), DataSetState::Insert);
  EXPECT_EQ(e.Appels, (QStringList{U("Ajouter"), U("NomPrenomLCBClick 5"), U("Valider")}));
  EXPECT_EQ(erreurs, QStringList{U("Chèque 2345678 non pris : une saisie en cours n'est pas validée.")});
  // Validated at last: the next cheque starts its own receipt.
  e.RefuserValidation = false;
  erreurs.clear();
  entrees->HandleScannedCheque(U("2345678-111111111111-222222222222"));
  EXPECT_EQ(e.Reference(), U("2345678"));
  EXPECT_EQ(finances.FieldByName("INDIVIDU").AsInteger(), Ecole::Individu::MartinLea);
  EXPECT_EQ(finances.RecordCount(), 1);
  EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(U("|")).toStdString();
}

// While a receipt's validation runs (its card dialog waits for the
// customer), cheques read wait and are then taken in their order, each in
// its own receipt; nothing touched the window meanwhile.
TEST_F(EntreesTest, ChequesReadDuringAValidationWaitForItsEnd) {
  bool validation = false;
  int consultations = 0;  // of the validation, by the waiting cheques
  entrees->ValidationEnCours = [&] {
    ++consultations;
    return validation;
  };
  entrees->IntervalleAttenteCheque = 20;
  entrees->HandleScannedCheque(U("1234567-123456789012-123456789012"));
  ASSERT_NE(encaissement(), nullptr);
  EncaissementEnregistreur& e = *encaissement();
  validation = true;
  entrees->HandleScannedCheque(U("2345678-111111111111-222222222222"));
  entrees->HandleScannedCheque(U("3456789-333333333333-444444444444"));
  EXPECT_EQ(entrees->ChequesEnAttente(), 2);
  // The waiting cheques asked again, three times, and found it still running.
  const int avant = consultations;
  ASSERT_TRUE(WaitUntil([&] { return consultations >= avant + 3; }));
  EXPECT_EQ(e.Appels, QStringList{U("Ajouter")}) << "nothing while the validation runs";
  EXPECT_EQ(e.Reference(), U("1234567"));
  validation = false;
  ASSERT_TRUE(WaitUntil([&] { return entrees->ChequesEnAttente() == 0 && e.Appels.size() == 5; }));
  EXPECT_EQ(e.Appels, (QStringList{U("Ajouter"), U("Valider"), U("Ajouter"), U("Valider"), U("Ajouter")}));
  EXPECT_EQ(e.Reference(), U("3456789"));
  EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(U("|")).toStdString();
}

// A cheque read while a modal window shows (a question some window's
// action waits on) waits for it: the windows the cheque closes stay while the
// question shows, then the receipt opens as usual and they close.
TEST_F(EntreesTest, ChequesReadWhileAModalWindowShowsWaitForItsEnd) {
  entrees->IntervalleAttenteCheque = 20;
  QPointer<QWidget> autre = fenetre->OpenMdiForm(U("TFFormeAutre"), U("Autre"));
  ASSERT_TRUE(autre);
  QDialog question;
  bool resteePendant = false;
  int enAttente = -1;
  QTimer::singleShot(0, &question, [&] {
    entrees->HandleScannedCheque(U("1234567-123456789012-123456789012"));
    // Posted after whatever the closing left to the question's event loop.
    QTimer::singleShot(0, &question, [&] {
      resteePendant = !autre.isNull();
      enAttente = entrees->ChequesEnAttente();
      question.accept();
    });
  });
  question.exec();
  EXPECT_TRUE(resteePendant);
  EXPECT_EQ(enAttente, 1);
  ASSERT_TRUE(WaitUntil([&] { return entrees->ChequesEnAttente() == 0 && encaissement() != nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return autre.isNull(); }));
  EXPECT_EQ(sousFenetres(), 1);
  EXPECT_EQ(encaissement()->Appels, QStringList{U("Ajouter")});
}

// A cheque read while a window's long routine lets its pending events run
// (from one of its handlers) waits for the routine's end as well: the
// windows it closes stay through the routine's next calls.
TEST_F(EntreesTest, ChequesReadWhileARoutineRunsItsEventsWaitForItsEnd) {
  entrees->IntervalleAttenteCheque = 20;
  QPointer<QWidget> autre = fenetre->OpenMdiForm(U("TFFormeAutre"), U("Autre"));
  ASSERT_TRUE(autre);
  bool fini = false, resteePendant = false;
  int enAttente = -1;
  QTimer::singleShot(0, fenetre.get(), [&] {
    bool lu = false;
    QTimer::singleShot(0, fenetre.get(), [&] {
      entrees->HandleScannedCheque(U("1234567-123456789012-123456789012"));
      lu = true;
    });
    for (int i = 0; i < 1000 && !lu; ++i) RunPendingEvents();
    // The routine's next call: whatever the closing left runs there.
    RunPendingEvents();
    resteePendant = !autre.isNull();
    enAttente = entrees->ChequesEnAttente();
    fini = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return fini; }));
  EXPECT_TRUE(resteePendant);
  EXPECT_EQ(enAttente, 1);
  ASSERT_TRUE(WaitUntil([&] { return entrees->ChequesEnAttente() == 0 && encaissement() != nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return autre.isNull(); }));
  EXPECT_EQ(sousFenetres(), 1);
}

TEST_F(EntreesTest, CashedChequeLeavesTheOtherWindowsAlone) {
  recu(101, Ecole::Individu::BernardEmma, "1234567", "123456789012-123456789012");
  auto* editee = static_cast<FormeAutre*>(fenetre->OpenMdiForm(U("TFFormeEditee"), U("Editée")));
  editee->NavFrame1->ModifierClick();
  fenetre->OpenMdiForm(U("TFFormeAutre"), U("Autre"));
  ASSERT_EQ(sousFenetres(), 2);
  scanner("1234567-123456789012-123456789012");
  ASSERT_TRUE(WaitUntil([&] { return !erreurs.isEmpty(); }));
  EXPECT_EQ(erreurs, QStringList{U("Ce chèque a déjà été encaissé")});
  QCoreApplication::processEvents();
  EXPECT_EQ(sousFenetres(), 2);
  EXPECT_EQ(editee->NavFrame1->Etat, 2);
  EXPECT_EQ(encaissement(), nullptr);
  // No window was asked to close ("La fiche est en cours de saisie...").
  EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(U("|")).toStdString();
}

TEST_F(EntreesTest, AcceptedChequeClosesTheOtherWindows) {
  fenetre->OpenMdiForm(U("TFFormeAutre"), U("Autre"));
  entrees->HandleScannedCheque(U("1234567-123456789012-123456789012"));
  QCoreApplication::processEvents();
  WaitUntil([&] { return sousFenetres() == 1; }, 1000);
  ASSERT_EQ(sousFenetres(), 1);
  ASSERT_NE(encaissement(), nullptr);
  EXPECT_EQ(encaissement()->Appels, QStringList{U("Ajouter")});  // no individual known
}

// A cheque read while another window stays open on a record being typed (a
// transfer shares the receipts' rows): no receipt is started beside it, and
// the user is told that the cheque was not taken.
TEST_F(EntreesTest, AChequeWaitsForNoRecordBeingTypedElsewhere) {
  auto* editee = static_cast<FormeAutre*>(fenetre->OpenMdiForm(U("TFFormeEditee"), U("Editée")));
  editee->NavFrame1->ModifierClick();
  fenetre->OpenMdiForm(U("TFFormeAutre"), U("Autre"));
  entrees->HandleScannedCheque(U("1234567-123456789012-123456789012"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(encaissement(), nullptr);
  EXPECT_EQ(sousFenetres(), 1) << "the other window, with nothing typed, closed";
  EXPECT_EQ(editee->NavFrame1->Etat, 2);
  EXPECT_EQ(ui.texts(), QStringList{U("La fiche est en cours de saisie. Valider ou annuler puis fermer. ! ")});
  EXPECT_EQ(erreurs, QStringList{U("Chèque 1234567 non pris : une saisie en cours n'est pas validée.")});
}

TEST_F(EntreesTest, UnsplittableChequeOpensNothing) {
  scanner("1234567-123456789012");
  ASSERT_TRUE(WaitUntil([&] { return !erreurs.isEmpty(); }));
  EXPECT_EQ(erreurs, QStringList{U("Chèque invalide : 1234567-123456789012")});
  EXPECT_EQ(sousFenetres(), 0);
}

TEST_F(EntreesTest, ScannerProgramThatCannotStart) {
  ui.answers.push_back(MsgButton::OK);
  entrees->DemarrerLecteurVisionX();
  ASSERT_NE(entrees->LecteurVisionX(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return entrees->LecteurVisionX() == nullptr; }));
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, U("systemQuestion"));
  EXPECT_EQ(ui.shown[0].text, U("Erreur lancement programme de contrôle du lecteur de chèque"));
  EXPECT_EQ(ui.shown[0].caption, U("Erreur"));
  EXPECT_EQ(ui.shown[0].buttons, MsgButton::OK | MsgButton::Annuler);
  EXPECT_FALSE(VisionXInstalle(tmp.path()));
  QDir(tmp.path()).mkpath(U("visionX"));
  QFile exe(tmp.path() + U("/visionX/VXBareBones.exe"));
  ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
  exe.close();
  EXPECT_TRUE(VisionXInstalle(tmp.path()));
}

TEST_F(EntreesTest, UsbReaderDialogReadsALineAndStartsAReceipt) {
  QTimer repondre;
  repondre.setInterval(10);
  QObject::connect(&repondre, &QTimer::timeout, [&] {
    auto* d = fenetre->findChild<TFormLecteurChequeMagtek*>();
    if (!d || !d->isVisible()) return;
    repondre.stop();
    // What the USB reader types, ended by its "A".
    QTest::keyClicks(d->EditCheque, U("C7654321<:111111111111<:222222222222A"));
  });
  repondre.start();
  entrees->LireUnCheque();
  WaitUntil([&] { return sousFenetres() == 1; }, 2000);
  ASSERT_EQ(sousFenetres(), 1);
  ASSERT_NE(encaissement(), nullptr);
  EXPECT_EQ(encaissement()->Appels, QStringList{U("Ajouter")});
}

// ---------------------------------------------------------------- badges typed

TEST_F(EntreesTest, TwelveDigitsInTheMainWindowOpenTheFile) {
  saisie->setFocus();
  taper(U("0000000"));
  EXPECT_TRUE(saisie->hasFocus());
  taper(U("1"));
  // From the 9th digit on the number goes to the sink, not to the control.
  EXPECT_TRUE(fenetre->findChild<QPushButton*>(U("ButtonNothing"))->hasFocus());
  taper(U("0010"));
  EXPECT_EQ(saisie->text(), U("00000001"));
  ASSERT_EQ(fiches.size(), 1);
  EXPECT_EQ(fiches[0], qMakePair(0, Ecole::Individu::MartinLea));
  EXPECT_TRUE(entrees->Saisie().Tampon().isEmpty());
  // Again: the open file is activated on the individual.
  saisie->setFocus();
  taper(U("000000010020"));
  ASSERT_EQ(fiches.size(), 2);
  EXPECT_EQ(fiches[1], qMakePair(-1, Ecole::Individu::MartinHugo));
}

TEST_F(EntreesTest, UnknownBadge) {
  saisie->setFocus();
  taper(U("000000056780"));
  EXPECT_TRUE(fiches.isEmpty());
  EXPECT_EQ(ui.texts(), QStringList{U("badge inconnue 000000056780")});
  RenderScreenshot(*fenetre, U("client_main_badge_inconnu.png"));
}

TEST_F(EntreesTest, ElevenDigitsThenEnter) {
  saisie->setFocus();
  taper(U("00000001001"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(entrees->Saisie().Tampon().isEmpty());
  EXPECT_TRUE(fiches.isEmpty());
  EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(EntreesTest, DigitsInAChildWindowAreItsOwn) {
  auto* autre = fenetre->OpenMdiForm(U("TFFormeAutre"), U("Autre"));
  auto* champ = new QLineEdit(autre);
  champ->show();
  champ->setFocus();
  taper(U("000000010010"));
  EXPECT_TRUE(fiches.isEmpty());
  EXPECT_EQ(champ->text(), U("000000010010"));
  EXPECT_TRUE(entrees->Saisie().Tampon().isEmpty());
}

// ---------------------------------------------------------------- the file by id

TEST_F(EntreesTest, OpenIndividualById) {
  entrees->OpenIndividualById(Ecole::Individu::BernardEmma);
  EXPECT_EQ(fiches, (QList<QPair<int, int>>{{0, Ecole::Individu::BernardEmma}}));
  // Hidden by a search filter: found after unfiltering.
  liste.SetFilter(U("ID = 1"));
  liste.SetFiltered(true);
  entrees->OpenIndividualById(Ecole::Individu::DupontChloe);
  EXPECT_FALSE(liste.Filtered());
  EXPECT_EQ(fiches.last(), qMakePair(-1, Ecole::Individu::DupontChloe));
  // Added since the list was read: the reopened list has it.
  exec(U("insert into INDIVIDU (ID, NOM, PRENOM) values (4000, 'NOUVEAU', 'Né')"));
  entrees->OpenIndividualById(4000);
  EXPECT_EQ(fiches.last(), qMakePair(-1, 4000));
  try {
    entrees->OpenIndividualById(999999);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("L'individu n'existe pas"));
  }
}

// ---------------------------------------------------------------- the door program

TEST_F(EntreesTest, AccesPortesPostsToTheRunningProgram) {
  TFenetreMessages portes(U("Gestion des accès"));
  portes.Enregistrer(U("WM_SHOW_WINDOW_NUM"));
  QList<TFenetreMessages::Message> recus;
  portes.OnMessage = [&](const TFenetreMessages::Message& m) { recus << m; };
  ASSERT_TRUE(portes.Ecouter());
  entrees->AccesPortes();
  ASSERT_TRUE(WaitUntil([&] { return !recus.isEmpty(); }));
  EXPECT_EQ(recus[0], (TFenetreMessages::Message{U("WM_SHOW_WINDOW_NUM"), 0, 0, QString()}));
  EXPECT_FALSE(QFile::exists(tmp.path() + U("/portes.txt")));
}

TEST_F(EntreesTest, AccesPortesStartsTheProgram) {
  const QString script = tmp.path() + U("/portes.sh");
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("#!/bin/sh\necho \"$@\" > \"") + QFile::encodeName(tmp.path()) + "/portes.txt\"\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  entrees->AccesPortes();
  ASSERT_TRUE(WaitUntil([&] { return QFile(tmp.path() + U("/portes.txt")).size() > 0; }));
  QFile sortie(tmp.path() + U("/portes.txt"));
  ASSERT_TRUE(sortie.open(QIODevice::ReadOnly));
  EXPECT_EQ(sortie.readAll().trimmed(), QByteArray("admin"));
}

// A client that cannot answer under its title says so once, with the
// reason, and logs it: the cheque reader's lines would be lost otherwise.
TEST_F(EntreesTest, AListenThatFailsIsShownOnceAndLogged) {
  ASSERT_TRUE(entrees->Fenetre().Active());
  QStringList vus;
  {
    // A second client of the same user: the title is already answered.
    TEntreesExterieures second(*fenetre, {&liste, &select, &finances, &sql, QString()});
    second.AfficherErreur = [&](const QString& m) { vus << m; };
    EXPECT_FALSE(second.Fenetre().Active());
    EXPECT_TRUE(vus.isEmpty()) << "shown once the window's loop runs";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(vus.size(), 1);
  EXPECT_TRUE(vus[0].startsWith(TEntreesExterieures::MessageEcouteImpossible() + "\n")) << vus[0].toStdString();
  EXPECT_TRUE(vus[0].contains(U("un autre programme répond déjà"))) << vus[0].toStdString();
  ASSERT_NE(ApplicationLog(), nullptr);
  EXPECT_TRUE(ApplicationLog()->GetLines().join('\n').contains(TEntreesExterieures::MessageEcouteImpossible()));
  EXPECT_TRUE(erreurs.isEmpty()) << "the first client listens";
}
