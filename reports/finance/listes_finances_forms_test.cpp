// "Responsables", "Fiches prélevées", the refunds and the transfers, run as
// the user runs them (the fixture class of the reference reports' forms).
#include "reports/finance/listes_finances_forms.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/report/report.h"
#include "platform/testing/school_valeurs_longues.h"
#include "reports/framework/textes_coupes_test_support.h"
#include "reports/informations/formes_informations_test_support.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

// Drives the finance report forms as a user would: a test builds a form, ticks its boxes and
// lists, sets a period where there is one and presses Visualiser. The report is caught through
// MontrerEtat or the visualiser helper, then compared with a reference or searched for cut texts.
// Other checks read the SQL from GetRequestWhere or Requete, or count the rows left in DataSDS
// after a run. Expected counts come from direct queries on the same database, so rows added by a
// test must be there before its form runs.
TEST_F(FormesInformationsTest, GuardiansNeedOneKindOfData) {
  TFEtatGeneralResponsables f;
  montrer(f, U("etat_responsables.png"));
  f.CheckBoxDonneesFinancieres->setChecked(false);
  f.CheckBoxDonneesCiviles->setChecked(false);
  Report* r = nullptr;
  f.MontrerEtat = [&](Report& e) { r = &e; };
  f.Visualiser->click();
  EXPECT_TRUE(ui.texts().contains(U("Choisir 'Données financières' et/ou 'Données civiles'"))) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(r, nullptr) << "nothing else";
  // The callback holds a reference to the local r, so it is dropped before the form is run again.
  f.MontrerEtat = {};
  f.CheckBoxDonneesCiviles->setChecked(true);
  f.CheckBoxDonneesFinancieres->setChecked(true);
  // Everything is unticked first so that id 3 is the one entry left ticked for the compared
  // report.
  f.Onglets.ListBox3->UnCheckAll();
  f.Onglets.ListBox3->CheckID(3);  // TICKET
  verifier(f, visualiser(f, f.Visualiser), U("General/Responsables"));
}

TEST_F(FormesInformationsTest, ScholarshipGuardiansShowOnlyThoseWithScholarships) {
  TFEtatGeneralResponsables f;
  // The type is set before the form is shown; the title and the box's label are then read from the
  // shown form.
  f.SetReportType(1);
  montrer(f, U("etat_responsables_bourses.png"));
  EXPECT_EQ(f.windowTitle(), U("Responsables bourses"));
  EXPECT_EQ(f.CheckBoxFiltreFinance->text(), U("Bourses à payer uniquement"));
  Report* r = nullptr;
  f.MontrerEtat = [&](Report& e) { r = &e; };
  f.Visualiser->click();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->variable(U("ReportType")).toString(), U("Bourses"));
  // DataSDS holds the rows kept for printing, so at least one individual of the table must have
  // been left out.
  EXPECT_LT(f.DataSDS.RecordCount(), scalar(U("select count(*) from INDIVIDU")).toInt())
      << "the individuals without scholarship are hidden";
}

TEST_F(FormesInformationsTest, DirectDebitsTypesFollowTheRestaurant) {
  TFEtatGeneralPrelevements f;
  montrer(f, U("etat_prelevements.png"));
  EXPECT_EQ(f.CheckListBoxServices->GetCheckedIDs(), QStringList{U("1")});
  EXPECT_FALSE(f.CheckListBoxForfait->isHidden());
  EXPECT_TRUE(f.GetRequestWhere().contains(U("PORTE_MONNAIE.service in (1)")));
  // With every flat-rate and ticket type ticked there is nothing to exclude, so the sub-service
  // condition is omitted altogether.
  EXPECT_FALSE(f.GetRequestWhere().contains(U("sous_service"))) << "both type lists whole";
  // No flat-rate type and ticket type 2 alone: the condition shrinks to sub-service 2 with
  // PRELEV_MT_FIXE in (2), and the flat-rate half disappears.
  f.CheckListBoxForfait->UnCheckAll();
  f.CheckListBoxTicket->UnCheckAll();
  f.CheckListBoxTicket->CheckID(2);
  EXPECT_TRUE(f.GetRequestWhere().contains(U("(PORTE_MONNAIE.sous_service = 2  and PORTE_MONNAIE.PRELEV_MT_FIXE in (2))")));
  f.CheckListBoxForfait->CheckAll();
  f.CheckListBoxTicket->CheckAll();
  verifier(f, visualiser(f, f.Visualiser), U("General/Prelevements"));
  f.CheckListBoxServices->UnCheckAll();
  // The handler is called directly, so the check does not depend on UnCheckAll sending a click.
  f.CheckListBoxServicesClick();
  EXPECT_TRUE(f.CheckListBoxForfait->isHidden());
}

TEST_F(FormesInformationsTest, RefundsAndTransfersOfAPeriod) {
  TFEtatFinancesRemboursements r;
  montrer(r, U("etat_remboursements.png"));
  // isVisibleTo asks whether the button would show along with its form, so the answer does not
  // depend on the window being on screen.
  EXPECT_FALSE(r.MettreAjourLesRIB->isVisibleTo(&r));
  periode(r.DatePanel, QDate(2026, 3, 1), QDate(2026, 3, 31));
  verifier(r, visualiser(r, r.Visualiser), U("Finances/Remboursements"));
  TFEtatFinancesVirements v;
  montrer(v, U("etat_virements.png"));
  periode(v.DatePanel, QDate(2026, 3, 1), QDate(2026, 3, 31));
  verifier(v, visualiser(v, v.Visualiser), U("Finances/Virements"));
}

// Names, addresses, designations and bank details as long as their columns,
// amounts at their largest: each list prints every value whole.
TEST_F(FormesInformationsTest, FinanceListsPrintTheLongestValuesWhole) {
  // The long values go in before any form opens, so all four lists read them.
  Ecole::ValeursLongues::Remplir(*db);
  auto lire = [&](TFModelEtat& f, QPushButton* visualiserBouton) {
    montrer(f);
    const TextesLus lus = TextesCoupes(visualiser(f, visualiserBouton));
    // An empty report has no cut text either; without this count the next check would pass on
    // nothing.
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(lus.coupes, QStringList());
  };
  {
    SCOPED_TRACE("Responsables");
    TFEtatGeneralResponsables f;
    f.CheckBoxDonneesCiviles->setChecked(true);
    lire(f, f.Visualiser);
  }
  {
    SCOPED_TRACE("Fiches prélevées");
    TFEtatGeneralPrelevements f;
    lire(f, f.Visualiser);
  }
  {
    SCOPED_TRACE("Remboursements");
    TFEtatFinancesRemboursements f;
    // The period is wide enough that no refund is left out because of its date.
    periode(f.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
    lire(f, f.Visualiser);
  }
  {
    SCOPED_TRACE("Virements");
    TFEtatFinancesVirements f;
    periode(f.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
    lire(f, f.Visualiser);
  }
}

// "Fiches prélevées uniquement": an individual whose restaurant flat-rate
// and ticket wallets are both on direct debit this quarter is listed once.
TEST_F(FormesInformationsTest, GuardiansOfDebitedRecordsListEachIndividualOnce) {
  // Gives individual 2 a ticket wallet (sub-service 2) on direct debit, in the year and quarter
  // read from the general settings. A plain join on the wallets would then return this individual
  // twice.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, "
         "CONSOMME, REPAS_CONSOMMES, RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT, ISCLOTURER, MONTANT_CLOTURE, SOLDECLOTURER) "
         "select 519900, 2, 1, 2, TRIMESTRECOURANT, ANNEECOURANTE, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0 "
         "from PARAMETRES_GENERAUX"));
  // Counts individuals, not wallets: two debited wallets of one person count as 1.
  const int preleves = scalar(U("select count(distinct pm.INDIVIDU) from PORTE_MONNAIE pm join PARAMETRES_GENERAUX p "
                                "on p.ANNEECOURANTE = pm.ANNEE and p.TRIMESTRECOURANT = pm.TRIMESTRE "
                                "where pm.PRELEVEMENT = 1")).toInt();
  ASSERT_GE(preleves, 2);
  creer();  // the current year and quarter, as the program starts
  TFEtatGeneralResponsables f;
  montrer(f);
  f.CheckBoxOnlyPreleve->setChecked(true);
  visualiser(f, f.Visualiser);
  // Lines are counted per individual. An absent key reads as 0, so the value 1 means present and
  // not repeated. If three people gave four lines, the map's size would be 3 but RecordCount 4,
  // and the last check would fail.
  QMap<int, int> lignes;
  for (f.DataSDS.First(); !f.DataSDS.Eof(); f.DataSDS.Next()) ++lignes[f.DataSDS.FieldByName(U("INDIVIDU")).AsInteger()];
  EXPECT_EQ(lignes.value(2), 1) << "the individual of two debited wallets";
  EXPECT_EQ(lignes.size(), preleves);
  EXPECT_EQ(f.DataSDS.RecordCount(), preleves) << "one line per individual";
}

// The refunds' pages of modes, organisations and domiciliations filter the
// refund's own columns; every sort of the refunds and of the transfers is a
// statement the server runs on the same rows.
TEST_F(FormesInformationsTest, RefundsByModeAndEverySortOfRefundsAndTransfers) {
  TFEtatFinancesRemboursements r;
  montrer(r);
  QStringList pages;
  for (int i = 0; i < r.Onglets.PageControl->count(); ++i) pages << r.Onglets.PageControl->tabText(i);
  for (const char* p : {"Modes", "Organismes", "Domiciliations"}) EXPECT_TRUE(pages.contains(U(p))) << p;
  // A period this wide lets the form's rows be compared with counts that have no date condition.
  periode(r.DatePanel, QDate(2000, 1, 1), QDate(2099, 12, 31));
  const int remboursements = scalar(U("select count(*) from FINANCES where TYPE_ENREG = 3")).toInt();
  ASSERT_GT(remboursements, 0);
  // NULL modes are skipped because "MODE = ?" never matches NULL, and the count below would be 0.
  const int mode = scalar(U("select first 1 MODE from FINANCES where TYPE_ENREG = 3 and MODE is not null")).toInt();
  const int duMode = scalar(U("select count(*) from FINANCES where TYPE_ENREG = 3 and MODE = ?"), {mode}).toInt();
  // If all refunds shared one mode, a filter that did nothing would still give the right count.
  ASSERT_LT(duMode, remboursements) << "the fixture's refunds use more than one mode";
  struct Cas {
    TFEtatFinancesListe* f;
    int lignes;
    int tris;
  };
  TFEtatFinancesVirements v;
  montrer(v);
  periode(v.DatePanel, QDate(2000, 1, 1), QDate(2099, 12, 31));
  const int virements = scalar(U("select count(*) from FINANCES where TYPE_ENREG = 4")).toInt();
  for (const Cas& c : {Cas{&r, remboursements, 8}, Cas{&v, virements, 6}}) {
    // The number of sorts is fixed here, so a sort added to a form must also be added to this
    // table.
    ASSERT_EQ(c.f->RadioGroup->Items().size(), c.tris);
    for (int tri = 0; tri < c.tris; ++tri) {
      // The statement is rebuilt after each choice of sort. The row count must not move: a sort
      // that joined another table and lost or repeated rows would show here.
      c.f->RadioGroup->SetItemIndex(tri);
      c.f->DataSDS.Close();
      c.f->DataSDS.OpenSQL(c.f->Requete());
      EXPECT_EQ(c.f->DataSDS.RecordCount(), c.lignes) << c.f->windowTitle().toStdString() << " " << tri;
    }
  }
  // Only this mode stays ticked, and the statement is built again because the condition is part of
  // its text. The sort is still the last one the loop chose.
  seulement(r.ListBoxModes, mode);
  r.DataSDS.Close();
  r.DataSDS.OpenSQL(r.Requete());
  EXPECT_EQ(r.DataSDS.RecordCount(), duMode);
}
