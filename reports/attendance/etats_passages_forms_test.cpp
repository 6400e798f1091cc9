// The passage report forms run as the user runs them, on the school with the
// passage reports' rows: the menu's classes, the controls' rules, each
// report previewed and its PDF text compared with the template's golden
// text, the template's fixture written from the form's datasets and
// variables, and a picture of each form.
#include "reports/attendance/etats_passages_forms.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/lignes_requete.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_passages_etats.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/textes_coupes_test_support.h"
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

namespace {

using namespace EtatsPassages;
namespace PE = Ecole::PassagesEtats;

class FormesPassagesTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    PE::Ajouter(*db);
    demarrerFormes();
  }
  SkinProgramme skin;
};

TEST_F(FormesPassagesTest, TheMenuOpensEachRegisteredForm) {
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  struct Cas {
    const char* classe;
    const char* propriete;
    int valeur;
    const char* caption;
  };
  for (const Cas& c : {Cas{"TFEtatPassages", nullptr, 0, "Passages "},
                       Cas{"TFEtatGeneralTicketRetard", nullptr, 0, "Retards"},
                       Cas{"TFEtatPassagesRefus", "Service", 4, "Refus"},
                       Cas{"TFEtatPassagesRefus", "Service", 5, "Refus à la cafétéria"},
                       Cas{"TFEtatPassageRestaurationLimiteConso", nullptr, 0, "Limite consommation"},
                       Cas{"TFEtatPassageRestaurationRepasGratuit", nullptr, 0, "Repas gratuits"},
                       Cas{"TFEtatPassagesRestaurationCalendrier", nullptr, 0, "Calendrier des passages"},
                       Cas{"TFEtatBadgesJetablesPassages", "ReportType", 1, "Passages régularisés des badges jetables"}}) {
    const FabriqueFenetre* fab = TrouverClasseFenetre(U(c.classe));
    ASSERT_NE(fab, nullptr) << c.classe;
    EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
    std::unique_ptr<QWidget> w(fab->Creer(0, -1));
    ASSERT_NE(qobject_cast<TFModelEtat*>(w.get()), nullptr) << c.classe;
    if (c.propriete) EXPECT_TRUE(w->setProperty(c.propriete, c.valeur));
    EXPECT_EQ(w->windowTitle(), U(c.caption));
  }
}

TEST_F(FormesPassagesTest, PassageListControlsTreeAndPreview) {
  {
    TFEtatPassages f;
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.PageControl->tabText(0), U("Divers"));
    EXPECT_EQ(f.CheckListBox2->Items().Caption(0), kAucunListe);
    EXPECT_TRUE(f.CheckListBox3->IsAllChecked());
    // The services offered leave out the products.
    EXPECT_EQ(f.DBLService->findData(2), -1);
    EXPECT_NE(f.DBLService->findData(1), -1);
    // Service 1 enables the meals, 3 the entries and exits; the meal stays chosen.
    f.DBLService->setCurrentIndex(f.DBLService->findData(1));
    f.DBLServiceClick();
    EXPECT_TRUE(f.ComboRepas->isEnabled());
    EXPECT_FALSE(f.ComboES->isEnabled());
    f.ComboRepas->setCurrentIndex(f.ComboRepas->findText(U("Midi")));
    f.ComboES->setCurrentIndex(1);
    EXPECT_EQ(f.ComboRepas->currentText(), U("Midi"));
    // The restaurant's readers are all taken at first: "Tous".
    EXPECT_EQ(f.Lecteurs.size(), 4);
    f.badgesjetablesbox->setChecked(true);
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_FALSE(f.CheckBox1->isEnabled());
    f.badgesjetablesbox->setChecked(false);
    EXPECT_TRUE(f.CheckBox1->isEnabled());
    // The readers' dialog leaves the exit alone; then none at all.
    f.ChoisirLecteurs = [](const QList<Lecteur>&, const QList<Lecteur>&) {
      return std::optional<QList<Lecteur>>(QList<Lecteur>{{PE::LecteurSortie, U("Test sortie")}});
    };
    f.BoutonLecteurs->click();
    EXPECT_EQ(f.ListBoxLecteurs->count(), 1);
    QTreeWidgetItem* lecteurs = f.ListeFinale->topLevelItem(2);
    ASSERT_EQ(lecteurs->childCount(), 1);
    EXPECT_EQ(lecteurs->child(0)->text(0), U("Test sortie"));
    f.ChoisirLecteurs = [](const QList<Lecteur>&, const QList<Lecteur>&) {
      return std::optional<QList<Lecteur>>(QList<Lecteur>{});
    };
    f.BoutonLecteurs->click();
    f.Preparer();
    EXPECT_EQ(f.Derniere.libelleLecteurs, U("Aucun"));
    EXPECT_TRUE(f.Derniere.requete.sql.contains(U(" and (LECTEUR.id is null or LECTEUR.id = 0) ")));
    // Nothing checked among the regimes: all checked again by the run.
    f.CheckListBox3->UnCheckAll();
    f.Preparer();
    EXPECT_TRUE(f.CheckListBox3->IsAllChecked());
    EXPECT_EQ(f.Derniere.libelleRegimes, U("Tous"));
  }
  // The shared lists are given back when the form goes.
  EXPECT_FALSE(dm->CDSOngletDiversService.Filtered());
  {
    // It reads again every reader but the default one, by designation.
    TZylClientDataSet& lecteurs = dm->CDSOngletDiversLecteur;
    if (!lecteurs.Active()) lecteurs.Open();
    QStringList lus;
    for (lecteurs.First(); !lecteurs.Eof(); lecteurs.Next())
      lus << lecteurs.Fields(0).AsString() + U("|") + lecteurs.Fields(1).AsString();
    EXPECT_EQ(lus, LignesRequete(*db, U("select ID, DESIGNATION from LECTEUR where ID > 0 order by DESIGNATION")));
    lecteurs.Close();
  }

  TFEtatPassages f;
  f.show();
  QApplication::processEvents();
  f.DBLService->setCurrentIndex(f.DBLService->findData(1));
  f.DBLServiceClick();
  for (int i = 0; i < f.CheckListBox2->Count(); ++i)
    f.CheckListBox2->Items().SetChecked(i, f.CheckListBox2->Items().ID(i).toInt() == PE::Division);
  periode(f.DatePanel, QDate(2024, 3, 1), QDate(2024, 3, 31));
  f.InitTreeView();
  RenderScreenshot(f, U("etat_passages.png"));
  const PreparedReport pages = visualiser(f, f.Button7);
  EXPECT_EQ(f.windowTitle(), U("Passages "));
  EXPECT_EQ(f.Rapport()->variable(U("title")).toString(), U("Passages "));
  verifier(f, pages, U("PresenceResto/presences"));
}

// "Visualiser" reads each typed time: one that is none stops the run with
// "Format de date incorrecte" on its edit, where it was dropped from the
// selection before; a valid one bounds the passages' hours.
TEST_F(FormesPassagesTest, ATypedTimeThatIsNoneStopsTheRun) {
  TFEtatPassages f;
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.RadioGroup1->Columns(), 4);
  struct Cas {
    const char* debut;
    const char* fin;
    bool refuse;
  };
  for (const Cas& c : {Cas{"25:99", "", true}, Cas{"", "24:00", true}, Cas{"11:30", "29:15", true}}) {
    f.TimePanel->EditDebut()->SetPositions(U(c.debut));
    f.TimePanel->EditFin()->SetPositions(U(c.fin));
    ui.shown.clear();
    f.Derniere = {};
    f.Button7->click();
    EXPECT_EQ(ui.lastText(), U("Format de date incorrecte")) << c.debut << "-" << c.fin;
    EXPECT_TRUE(f.Derniere.requete.sql.isEmpty()) << "no run";
  }
  // Valid times: the run goes on, hours bound.
  f.TimePanel->EditDebut()->SetPositions(U("11:30"));
  f.TimePanel->EditFin()->SetPositions(U("13:00"));
  ui.shown.clear();
  ModalScript script;
  script.then("ReportPreview", [](QWidget* w) { w->close(); });
  f.Button7->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_TRUE(f.Derniere.requete.sql.contains(U("PASSAGE.heure >= :HEURE_DEBUT"))) << f.Derniere.requete.sql.toStdString();
  EXPECT_TRUE(f.Derniere.requete.sql.contains(U("PASSAGE.heure <= :HEURE_FIN")));
}

TEST_F(FormesPassagesTest, LateTicketsCumulatedPreview) {
  TFEtatGeneralTicketRetard f;
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.RadioGroup->Columns(), 3);
  f.ListBox3->UnCheckAll();
  f.ListBox3->CheckID(PE::RegimeTicket);
  periode(f.DateBetweenPanel, QDate(2024, 3, 1), QDate(2024, 4, 30));
  f.RadioGroup->SetItemIndex(4);
  f.CheckBoxCumul->setChecked(true);
  // "Date" gives way to "Nom/Prénom" and is not offered while cumulated.
  EXPECT_EQ(f.RadioGroup->ItemIndex(), 0);
  for (QRadioButton* b : f.RadioGroup->findChildren<QRadioButton*>())
    if (b->text() == U("Date")) EXPECT_FALSE(b->isEnabled());
  f.RadioGroup->SetItemIndex(1);
  RenderScreenshot(f, U("etat_ticket_retard.png"));
  visualiser(f, f.Visualiser);
  EXPECT_TRUE(f.Rapport()->variable(U("cumul")).toBool());
  // The detail (the cumulated lines carry the moment of the run): one line per ticket.
  f.CheckBoxCumul->setChecked(false);
  for (QRadioButton* b : f.RadioGroup->findChildren<QRadioButton*>()) EXPECT_TRUE(b->isEnabled());
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_FALSE(f.Rapport()->variable(U("cumul")).toBool());
  verifier(f, pages, U("General/TicketRetard"));
}

TEST_F(FormesPassagesTest, RefusalsPreview) {
  TFEtatPassagesRefus f;
  f.setProperty("Service", 1);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.windowTitle(), U("Refus au restaurant"));
  EXPECT_EQ(f.ComboRepas->currentText(), U("Midi"));
  periode(f.DatePanel, QDate(2024, 3, 1), QDate(2024, 3, 31));
  f.RadioGroup->SetItemIndex(1);
  RenderScreenshot(f, U("etat_refus.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  verifier(f, pages, U("Passages/Refus"));
  f.SetService(3);
  EXPECT_TRUE(f.ComboRepas->isHidden());
}

TEST_F(FormesPassagesTest, ConsumptionLimitPreviewAndSituations) {
  TFEtatPassageRestaurationLimiteConso f;
  f.show();
  QApplication::processEvents();
  f.listbox2->UnCheckAll();
  f.listbox2->SetIDsCoches(QString::number(PE::Division));
  EXPECT_EQ(f.Charger(), 4);
  f.RadioSituation->SetItemIndex(1);
  f.Charger();
  QStringList prenoms;
  for (f.Lignes.First(); !f.Lignes.Eof(); f.Lignes.Next()) prenoms << f.Lignes.FieldByName(U("Prenom")).AsString();
  EXPECT_EQ(prenoms, QStringList{U("Carla")});
  f.RadioSituation->SetItemIndex(0);
  RenderScreenshot(f, U("etat_limite_conso.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  verifier(f, pages, U("Passages/Restauration/LimiteConso"));
}

TEST_F(FormesPassagesTest, FreeMealsPreview) {
  TFEtatPassageRestaurationRepasGratuit f;
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.Jour->Date().toQDate(), QDate::currentDate());
  f.Jour->SetDate(DateTime::fromQDate(QDate(2024, 3, 12)));
  RenderScreenshot(f, U("etat_repas_gratuit.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  verifier(f, pages, U("Passages/Restauration/RepasGratuit"));
}

TEST_F(FormesPassagesTest, CalendarPreview) {
  TFEtatPassagesRestaurationCalendrier f;
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.ComboMois->currentIndex(), QDate::currentDate().month() - 1);
  EXPECT_EQ(f.EditAnnee->value(), QDate::currentDate().year());
  f.ComboMois->setCurrentIndex(2);
  f.EditAnnee->setValue(2024);
  f.listbox2->UnCheckAll();
  f.listbox2->SetIDsCoches(QString::number(PE::Division));
  RenderScreenshot(f, U("etat_calendrier.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_TRUE(f.Rapport()->variable(U("Selections")).toString().endsWith(U("Période: Mars 2024\r\n")));
  verifier(f, pages, U("Passages/Restauration/Calendrier"));
}

TEST_F(FormesPassagesTest, DisposableBadgesPreview) {
  TFEtatBadgesJetablesPassages f;
  f.setProperty("ReportType", 0);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.ComboRepas->currentData().toInt(), 2);
  periode(f.DatePanel, QDate(2024, 3, 11), QDate(2024, 3, 11));
  RenderScreenshot(f, U("etat_badges_jetables.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  verifier(f, pages, U("BadgesJetables/Passages"));
  f.SetReportType(1);
  EXPECT_EQ(f.windowTitle(), U("Passages régularisés des badges jetables"));
}

// The school at its longest values (names, divisions, regimes, meals as long
// as their columns; every passage moved to an edge of its year): each
// passage report prints every value whole, a long one on more lines.
TEST_F(FormesPassagesTest, PassageReportsPrintTheLongestValuesWhole) {
  Ecole::ValeursLongues::Remplir(*db);
  // Free meals are those at 0.
  exec(U("update PASSAGE set MONTANT = 0 where JOUR = '2024-01-01'"));
  int etats = 0;
  // The calendar's individual is the header of his days: every band read.
  auto lire = [&](TFModelEtat& f, QPushButton* bouton, const char* nom, bool toutes = false) {
    SCOPED_TRACE(nom);
    const TextesLus lus = TextesCoupes(visualiser(f, bouton), toutes);
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(lus.coupes, QStringList());
    ++etats;
  };
  {
    TFEtatPassagesRefus f;
    f.setProperty("Service", 1);
    f.show();
    QApplication::processEvents();
    f.ComboRepas->setCurrentIndex(0);
    periode(f.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
    lire(f, f.Visualiser, "refus");
  }
  {
    TFEtatPassageRestaurationLimiteConso f;
    f.show();
    QApplication::processEvents();
    lire(f, f.Visualiser, "limite");
  }
  {
    TFEtatPassageRestaurationRepasGratuit f;
    f.show();
    QApplication::processEvents();
    f.Jour->SetDate(DateTime::fromQDate(QDate(2024, 1, 1)));
    lire(f, f.Visualiser, "repas gratuits");
  }
  {
    TFEtatPassagesRestaurationCalendrier f;
    f.show();
    QApplication::processEvents();
    f.ComboMois->setCurrentIndex(0);
    f.EditAnnee->setValue(2024);
    lire(f, f.Visualiser, "calendrier", true);
  }
  {
    TFEtatBadgesJetablesPassages f;
    f.setProperty("ReportType", 0);
    f.show();
    QApplication::processEvents();
    f.ComboRepas->setCurrentIndex(0);
    periode(f.DatePanel, QDate(1900, 1, 1), QDate(2099, 12, 31));
    lire(f, f.Visualiser, "badges jetables");
  }
  EXPECT_EQ(etats, 5);
}

}  // namespace
