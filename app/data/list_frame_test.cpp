// The list frame on the school: the readers of a prestation
// (PRESTATION_LECTEUR) rewritten from the list.
#include "app/data/list_frame.h"
#include "app/data/record_form_test_support.h"
#include "app/window_classes.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/server_rdm.h"
#include "platform/base/errors.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

// Runs the frame against the school database, with a real server module between them. Tests fill
// the list with chargerDejeuner or choisir, save through liens, then read the link rows back with
// a separate dataset.
class CadreListTest : public server_module_test::ServerModule {
protected:
  QString sourceDatabase() const override { return TestDb::schoolPath(); }
  void SetUp() override {
    ServerModule::SetUp();
    // A fatal failure in the base SetUp only returns from that function; without this test the
    // set-up would go on with no usable connection.
    if (HasFatalFailure()) return;
    // Built before the frame, whose constructor asks ServeurRDM() for the provider.
    serveur = std::make_unique<TServeurRDM>(nullptr, connector());
    cadre = std::make_unique<TCadreList>();
    liens.AttachProvider(serveur->Provider("QueryProvider"));
    ouvrirTout("select ID, DESIGNATION from LECTEUR where ID > 0 order by ID");
  }
  void TearDown() override {
    // The frame goes and liens is closed before the server module whose provider they use.
    cadre.reset();
    liens.Close();
    serveur.reset();
    ServerModule::TearDown();
  }
  void ouvrirTout(const QString& sql) {
    cadre->AllListCDS.SetText(sql);
    cadre->AllListCDS.Open();
  }
  // The readers of prestation 1 as the prestation form shows them.
  void chargerDejeuner() {
    // May be local: the frame copies each text and id into its own entries. The query selects
    // L.ID, so an entry keeps the reader's id and not that of the link row.
    TZylClientDataSet lus;
    lus.AttachProvider(serveur->Provider("QueryProvider"));
    lus.OpenSQL("select L.ID, L.DESIGNATION from PRESTATION_LECTEUR PL join LECTEUR L on L.ID = PL.LECTEUR "
                "where PL.PRESTATION = 1 order by PL.ID");
    cadre->AfficherListDesignation(&lus);
  }
  void enregistrer(int prestation = 1) {
    cadre->EnregistrerListe(liens, "PRESTATION_LECTEUR", "PRESTATION", "LECTEUR", "", prestation, {}, true);
  }
  // Uses a new dataset so that the answer comes from the database and not from the rows liens
  // holds. Sorted by reader, it says nothing of the list's order.
  QList<int> lecteursEnBase(int prestation) {
    QList<int> out;
    TZylClientDataSet q;
    q.AttachProvider(serveur->Provider("QueryProvider"));
    q.OpenSQL("select LECTEUR from PRESTATION_LECTEUR where PRESTATION = " + QString::number(prestation) +
              " order by LECTEUR");
    for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0).AsInteger();
    return out;
  }
  QStringList listees() const {
    QStringList out;
    for (int i = 0; i < cadre->listBox1->count(); ++i) out << cadre->listBox1->item(i)->text();
    return out;
  }
  QStringList offertes() const {
    QStringList out;
    for (int i = 0; i < cadre->ComboBox1->count(); ++i) out << cadre->ComboBox1->itemText(i);
    return out;
  }
  // Setting the index in code does not emit activated, hence the direct call of the handler. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  void choisir(int id) {
    const int index = cadre->ComboBox1->findData(id);
    ASSERT_GE(index, 0) << id;
    cadre->ComboBox1->setCurrentIndex(index);
    cadre->AjoutBtnClick();
  }

  std::unique_ptr<TServeurRDM> serveur;
  std::unique_ptr<TCadreList> cadre;
  TZylClientDataSet liens;
};

TEST_F(CadreListTest, ListsAndOffersTheReaders) {
  chargerDejeuner();
  EXPECT_EQ(listees(), (QStringList{U("Self entrée"), U("Self sortie")}));
  EXPECT_EQ(cadre->IdsListes(), (QList<int>{1, 2}));
  EXPECT_EQ(offertes(), (QStringList{U("Self entrée"), U("Self sortie"), U("Caisse cafétéria"), U("Parking entrée"),
                                     U("Parking sortie"), U("Portail A"), U("Portail B"), U("PORTAIL A")}));
  EXPECT_EQ(cadre->ComboBox1->currentIndex(), 0);
  // The lookup is exact: "Portail A" and "PORTAIL A" are two separate offers for the same reason.
  EXPECT_EQ(cadre->IdDeDesignation(U("Caisse cafétéria")), 3);
  EXPECT_EQ(cadre->IdDeDesignation(U("caisse cafétéria")), 0) << "exact, case included";
  EXPECT_EQ(cadre->IdDeDesignation(U("Inconnu")), 0);
}

// The entry still shows "Self sortie" when it is saved, a text AllListCDS no longer has after
// reopening; only its id 2 can keep the link.
TEST_F(CadreListTest, ARenamedItemStaysLinked) {
  chargerDejeuner();
  exec("update LECTEUR set DESIGNATION = 'Sortie self' where ID = 2");
  cadre->AllListCDS.Close();
  cadre->AllListCDS.Open();
  enregistrer();
  EXPECT_EQ(lecteursEnBase(1), (QList<int>{1, 2}));
  EXPECT_EQ(lecteursEnBase(2), (QList<int>{1})) << "another prestation's rows are left alone";
}

// Readers 1 and 3 share one text. The second choice of 3 is refused because the ids match, while 1
// is added because they differ. The list holds 3 then 1, and the database answers 1, 3 because its
// query sorts.
TEST_F(CadreListTest, TheChosenOneOfTwoEqualDesignationsIsLinked) {
  exec("update LECTEUR set DESIGNATION = 'Self entrée' where ID = 3");
  ouvrirTout("select ID, DESIGNATION from LECTEUR where ID > 0 order by ID");
  cadre->ActiverSaisie(true);
  choisir(3);
  EXPECT_EQ(listees(), QStringList{U("Self entrée")});
  choisir(3);  // already listed: not added again
  choisir(1);  // the same text, another reader
  EXPECT_EQ(cadre->IdsListes(), (QList<int>{3, 1}));
  enregistrer(3);
  EXPECT_EQ(lecteursEnBase(3), (QList<int>{1, 3}));
}

TEST_F(CadreListTest, AnEntryAlreadyListedIsNotAdded) {
  chargerDejeuner();
  choisir(2);
  EXPECT_EQ(listees(), (QStringList{U("Self entrée"), U("Self sortie")}));
  choisir(3);
  EXPECT_EQ(listees(), (QStringList{U("Self entrée"), U("Self sortie"), U("Caisse cafétéria")}));
}

// With no entries the save deletes the rows of prestation 1 and inserts none; prestation 3 shows
// that the deletion stays with its owner.
TEST_F(CadreListTest, AnEmptyListDeletesEveryLink) {
  chargerDejeuner();
  cadre->ViderListe();
  enregistrer();
  EXPECT_TRUE(lecteursEnBase(1).isEmpty());
  EXPECT_EQ(lecteursEnBase(3), (QList<int>{3}));
}

// Reader 2 is still listed, but idEntree finds no row for it in the narrowed offer and returns 0,
// which the save skips.
TEST_F(CadreListTest, AnItemNoLongerOfferedIsDropped) {
  chargerDejeuner();
  ouvrirTout("select ID, DESIGNATION from LECTEUR where ID > 0 and ID <> 2 order by ID");
  enregistrer();
  EXPECT_EQ(lecteursEnBase(1), (QList<int>{1}));
}

TEST_F(CadreListTest, AFailingInsertLeavesTheOldRows) {
  // The constraint refuses reader 3 alone, so the deletions and the rows for 1 and 2 would pass by
  // themselves: finding 1, 2 afterwards shows that they were undone with the refused row.
  exec("alter table PRESTATION_LECTEUR add constraint PL_SANS_CAISSE check (LECTEUR <> 3)");
  chargerDejeuner();
  choisir(3);
  choisir(3);
  ASSERT_EQ(cadre->IdsListes(), (QList<int>{1, 2, 3}));
  EXPECT_THROW(enregistrer(), Error);
  EXPECT_EQ(lecteursEnBase(1), (QList<int>{1, 2}));
  EXPECT_EQ(listees().size(), 3) << "the list keeps what the user chose";
}

TEST_F(CadreListTest, NamesAreCheckedBeforeAnyStatement) {
  chargerDejeuner();
  // The list is emptied so that a name wrongly accepted would show: the save would then delete
  // rows and the last check would not find 1, 2.
  cadre->ViderListe();
  EXPECT_THROW(cadre->EnregistrerListe(liens, "PRESTATION_LECTEUR where 1=1 or ID", "PRESTATION", "LECTEUR", "", 1, {},
                                       true),
               Error);
  EXPECT_THROW(cadre->EnregistrerListe(liens, "PRESTATION_LECTEUR", "PRESTATION", "LECTEUR", "X = 1 or 1", 1, {}, true),
               Error);
  EXPECT_EQ(lecteursEnBase(1), (QList<int>{1, 2}));
}

TEST_F(CadreListTest, AnExtraColumnIsBoundWithItsValue) {
  chargerDejeuner();
  // The extra column narrows the rows rewritten: here the reader 1 only, as
  // a link table with a kind column would.
  cadre->ViderListe();
  // LECTEUR serves as both element and extra column, so the save reads "PRESTATION = 1 and LECTEUR
  // = 1", deletes that row and inserts it again. Reader 2 stays because of the extra condition;
  // without it the result would be 1 alone.
  choisir(1);
  cadre->EnregistrerListe(liens, "prestation_lecteur", "PRESTATION", "LECTEUR", "LECTEUR", 1, 1, true);
  EXPECT_EQ(lecteursEnBase(1), (QList<int>{1, 2}));
  // The rows it read and wrote: the owner's with the extra value only.
  liens.Close();
  // liens keeps the command and both bound values, so reopening runs the same narrowed query on
  // the stored rows.
  liens.Open();
  QStringList lus;
  for (liens.First(); !liens.Eof(); liens.Next())
    lus << liens.FieldByName(U("PRESTATION")).AsString() + U("|") + liens.FieldByName(U("LECTEUR")).AsString();
  EXPECT_EQ(lus, QStringList{U("1|1")});
}

// Three spaces count as blank after trimming: reader 1 is left out, seven remain, and index 0
// falls on reader 2.
TEST_F(CadreListTest, BlankDesignationsAreNotOffered) {
  exec("update LECTEUR set DESIGNATION = '   ' where ID = 1");
  ouvrirTout("select ID, DESIGNATION from LECTEUR where ID > 0 order by ID");
  EXPECT_EQ(offertes(), (QStringList{U("Self sortie"), U("Caisse cafétéria"), U("Parking entrée"), U("Parking sortie"), U("Portail A"), U("Portail B"), U("PORTAIL A")}));
  EXPECT_EQ(cadre->ComboBox1->currentText(), U("Self sortie"));
}

TEST_F(CadreListTest, DeleteKeyRemovesOnlyWhileInputIsOn) {
  chargerDejeuner();
  cadre->show();
  cadre->listBox1->setCurrentRow(0);
  // The constructor leaves input off, so this first key press must remove nothing.
  QTest::keyClick(cadre->listBox1, Qt::Key_Delete);
  EXPECT_EQ(listees().size(), 2);
  cadre->ActiverSaisie(true);
  EXPECT_TRUE(cadre->ComboBox1->isEnabled());
  QTest::keyClick(cadre->listBox1, Qt::Key_Delete);
  EXPECT_EQ(listees(), QStringList{U("Self sortie")});
  // Needs no new selection: when the current row is removed, the list widget makes the remaining
  // one current.
  cadre->DeleteBtn->click();
  EXPECT_TRUE(listees().isEmpty());
}

TEST_F(CadreListTest, ManagementWindowThenTheOfferIsReadAgain) {
  cadre->Button1Click();  // no class given: nothing
  int ouvertures = 0;
  EnregistrerClasseFenetre("TFGestionLecteurs", {GenreFenetre::Editeur, [&](int, int) -> QWidget* {
                                                   ++ouvertures;
                                                   auto* d = new QDialog;
                                                   // The zero timer fires once the dialog's own event
                                                   // loop runs, so the rename happens while the window
                                                   // is open and accept() then ends the modal showing.
                                                   QTimer::singleShot(0, d, [this, d] {
                                                     exec("update LECTEUR set DESIGNATION = 'Caisse' where ID = 3");
                                                     d->accept();
                                                   });
                                                   return d;
                                                 }});
  // With a null function the frame has to find the class by name in the registry.
  cadre->SetFormeGestion(nullptr, "TFGestionLecteurs");
  cadre->Button1Click();
  EXPECT_EQ(ouvertures, 1);
  EXPECT_EQ(offertes(),
            (QStringList{U("Self entrée"), U("Self sortie"), U("Caisse"), U("Parking entrée"), U("Parking sortie"), U("Portail A"), U("Portail B"), U("PORTAIL A")}));
  EXPECT_TRUE(cadre->FormeGestion.isNull()) << "freed after its showing";
  // The registered function refers to ouvertures, a local, so it must not outlive this test.
  OublierClassesFenetres();
}

TEST_F(CadreListTest, Screenshot) {
  chargerDejeuner();
  cadre->GroupBox1->setTitle(U("Lecteurs"));
  cadre->ActiverSaisie(true);
  cadre->Button1->show();
  RenderScreenshot(*cadre, U("list_frame.png"));
}

}  // namespace
