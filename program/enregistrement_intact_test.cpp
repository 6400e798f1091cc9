// Every window of the registry that holds a record or saves as it closes,
// in the real program under the school's administrator, on the school of
// the longest values with times at their edges (ends at 00:00, times with
// seconds, a fourth slot, amounts of many digits: school_valeurs_longues.h,
// school_heures_bords.h): the window's first record and the edge records
// of its table are opened in turn, "Modifier" pressed, every bar of its
// access plans opened and validated as shown, and the save pressed without
// touching anything (a window that saves as it closes: closed). The whole
// database must then be what it was, apart from the program's own
// housekeeping (TablesMenage). A save that does not end, or a bar whose
// dialog refuses what it shows, fails too. The windows found doing so and
// not mended yet are listed with the tables they change (TrouveesNonReparees).
// The windows reached (a save pressed on a record, or a bar validated) must
// be the registry's editing windows (its editors, and the dialogs holding a
// record or saving as they close) minus the exclusions listed with their
// reasons; an exclusion reached fails, so that the list cannot outlive its
// reason. The windows are opened and their dialogs answered by the harness
// the window sweep and the round trip use.
#include "access/details_acces_dialog.h"
#include "access/planning_acces_frame.h"
#include "admin/fenetre_outils.h"
#include "admin/lancer_vrk.h"
#include "app/client_main.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/data/dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/money.h"
#include "platform/data/field.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/harnais_fenetres.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_heures_bords.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include "program/fenetres_registre_test_support.h"
#include "program/lancement.h"
#include "program/programme_consultation.h"
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <algorithm>
#include <iostream>
#include <map>

namespace {

// The registry's classes are split between this many cases (CTest runs each
// in a process of its own).
constexpr int Tranches = 4;

constexpr const char* Code = "CODE-INTACT";

// The program's own housekeeping: what a session writes whatever the user
// does, left out of the comparison.
const std::map<QString, const char*>& TablesMenage() {
  static const std::map<QString, const char*> tables = {
      {U("LOGGER"), "the program's log of what it did"},
      {U("LOCK"), "the edit locks a record being changed takes and gives back"},
      {U("PARAMETERS"), "each workstation's and user's window settings (sizes, columns, last choices)"},
      {U("HELP"), "the help pages, added when a window first asks for its page"},
      {U("DECISION_GENERATION"), "the access decisions' cache generation, moved with whatever they read"},
  };
  return tables;
}

// FOUND, NOT MENDED YET: the windows whose save of a record left as shown
// changes these tables, or does not end. A table not listed fails; a line
// no longer seen fails, so that a mend removes its line.
struct Trouvaille {
  QStringList tables;
  bool sansFin = false;  // the save does not end
  const char* quoi;
};
const std::map<QString, Trouvaille>& TrouveesNonReparees() {
  static const std::map<QString, Trouvaille> fenetres = {
      {U("TFParamGeneraux"),
       {{U("PARAMS")}, false,
        "its save keeps the VIE_SCOLAIRE/modif_suspension settings row present, adding it when missing"}},
      {U("TTouchPanelListForm"),
       {{U("LECTEUR_TOUCHPANEL")}, false,
        "its confirmed \"Valider les modifications\" asks every panel to read its settings again (DO_MAJ_CONFIG "
        "0 to 1): a command to the panels, not a stored value"}},
  };
  return fenetres;
}

// The registry's editing windows no save is pressed in here, with why. A
// line reached fails: its reason is gone.
const std::map<QString, const char*>& Exclusions() {
  static const std::map<QString, const char*> fenetres = {
      {U("TFStopProgrammes"), "shows only while another program of the family runs on the workstation"},
      // Windows that make records and show none stored to save.
      {U("TFEncaissement"), "makes receipts: its save is offered once an amount is typed"},
      {U("TFVirement"), "makes transfers: its save is offered once an amount is typed"},
      {U("TFRemiseOrdre"), "makes remittance orders: its save is offered once the days are typed"},
      {U("TFRemiseOrdreCollective"), "writes one remittance per individual chosen in its list"},
      {U("TFPassageManuel"), "a passage is chosen in lists and written by its own button"},
      // Grids saved whole, without a record of data-aware controls.
      {U("TFBadgeJetableEncaissement"), "its receipts are typed in a grid of badges"},
      {U("TFBadgeJetableGestion"), "its badges are typed in a grid of their own"},
      {U("TFtauxTVA"), "its rates are typed in a grid saved as a whole"},
      {U("TPreEncaissementForm"), "its pre-receipts are typed in a grid of individuals"},
      // Not reached yet: to look into.
      {U("TFormParametresROZa3"), "a wizard whose \"Valider\" is on its last page, past \"Suivant >>\""},
      {U("TFGestionLecteur"), "no save is offered once \"Modifier\" is pressed on its first reader"},
      {U("TFormPlanningAccesFerie"), "its holiday plan shows once a régime is chosen and \"Charger\" pressed: no bar is met"},
  };
  return fenetres;
}

// A value as text, whole: a timestamp to the millisecond, an amount with
// every digit, a blob by its bytes; null apart.
QString texteValeur(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return U("∅");
  if (v.typeId() == qMetaTypeId<DateTime>()) return v.value<DateTime>().toQDateTime().toString(U("yyyy-MM-dd HH:mm:ss.zzz"));
  if (v.typeId() == qMetaTypeId<Money>()) return v.value<Money>().toString(4);
  if (v.typeId() == qMetaTypeId<Decimal>()) return v.value<Decimal>().toString();
  if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toHex());
  return v.toString();
}

// Every row of every table of the school but the housekeeping's, by table,
// each row its values joined by "|", the rows sorted.
std::map<QString, QStringList> instantane(Attachment& att) {
  Transaction tr(att, Isolation::ReadOnly);
  QStringList tables;
  {
    Statement st(tr, U("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                       "and RDB$VIEW_BLR is null order by 1"));
    st.open();
    while (st.next())
      if (!TablesMenage().count(st.value(0).toString())) tables << st.value(0).toString();
  }
  std::map<QString, QStringList> lignes;
  for (const QString& t : tables) {
    Statement st(tr, U("select * from \"%1\"").arg(t));
    st.open();
    QStringList& l = lignes[t];
    while (st.next()) {
      QStringList valeurs{t};
      for (int i = 0; i < st.columnCount(); ++i) valeurs << texteValeur(st.value(i));
      l << valeurs.join(U("|"));
    }
    l.sort();
  }
  return lignes;
}

// The tables that changed, with a few of their rows gone and come.
QStringList differences(const std::map<QString, QStringList>& avant, const std::map<QString, QStringList>& apres) {
  QStringList out;
  for (const auto& [table, lignes] : apres) {
    const auto i = avant.find(table);
    const QStringList anciennes = i == avant.end() ? QStringList() : i->second;
    if (anciennes == lignes) continue;
    QStringList parties, venues;
    for (const QString& l : anciennes)
      if (!lignes.contains(l) && parties.size() < 3) parties << l;
    for (const QString& l : lignes)
      if (!anciennes.contains(l) && venues.size() < 3) venues << l;
    out << table + U(": was ") + (parties.isEmpty() ? U("(no row gone)") : parties.join(U(" ; "))) + U("\n    now ") +
               (venues.isEmpty() ? U("(no row come)") : venues.join(U(" ; ")));
  }
  return out;
}

// What the check did in one window.
struct Visite {
  bool detenteur = false;  // holds a record, an access plan, or saves as it closes
  int enregistrements = 0;  // saves pressed on a record (a closing that saves)
  int barres = 0;           // access rules opened from their bar and validated
  bool sansFin = false;     // a save that did not end
  QString sansFinDit;       // what was said then
  QStringList notes;
};

class EnregistrementIntactTest : public ProgrammeConsultationTest, public ::testing::WithParamInterface<int> {
protected:
  EnregistrementIntactTest() {
    codeAdministrateur = codeComptes = U(Code);
    reglagesGeneraux = U("debug=1\r\n");
  }
  void SetUp() override {
    ProgrammeConsultationTest::SetUp();
    if (HasFatalFailure()) return;
    TLancerVRKv2::SetProgrammeLanceur(U("/bin/true"));
    fichiers = tmp.path() + "/fichiers";
    QDir().mkpath(fichiers);
  }
  void TearDown() override {
    TLancerVRKv2::SetProgrammeLanceur(QString());
    ProgrammeConsultationTest::TearDown();
  }
  void preparer() override {
    auto etats = Schema::createReportsDatabase(TestDb::optionsFor(Schema::reportsPathBeside(dbPath)));
    auto photos = Schema::createPhotosDatabase(TestDb::optionsFor(Schema::photosPathBeside(dbPath)));
    Ecole::ValeursLongues::Remplir(*db);
    // The longest values give every prestation one name: made distinct
    // again, as the editor's rule wants them.
    exec(U("update PRESTATION set DESIGNATION = substring(ID || ' ' || DESIGNATION from 1 for 50)"));
    Ecole::HeuresBords::Ajouter(*db);
  }

  // The slot dialog of an access plan validated as it shows, once: refused
  // (a message said), it is closed and counted refused.
  bool validerDialogueAcces(QWidget* m) {
    auto* d = dynamic_cast<TFDetailsAcces*>(m);
    if (!d) return false;
    if (d == dialogueValide_ || !d->Valider->isVisible() || !d->Valider->isEnabled()) {
      if (d == dialogueValide_) ++dialoguesRefuses_;
      FermerModale(d);
      return true;
    }
    dialogueValide_ = d;
    ++dialoguesValides_;
    d->Valider->click();
    return true;
  }

  // Every rule of every plan of the window, opened from one of its bars
  // (each service, each prestation chosen in turn with the keys) and
  // validated without a change.
  void validerPlans(QWidget* f, Visite& v) {
    for (TFPlanningAcces* p : f->findChildren<TFPlanningAcces*>()) {
      if (!DansFenetre(p, f)) continue;
      MontrerPage(p, f);
      if (!p->isVisible()) continue;
      QPointer<TFPlanningAcces> plan = p;
      const auto parcourir = [&](QComboBox* c, const std::function<void()>& chaque) {
        if (!c->isVisible() || !c->isEnabled() || c->count() == 0) return chaque();
        c->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c, Qt::Key_Home);
        for (int vus = 0; plan && vus < c->count(); ++vus) {
          chaque();
          const int avant = c->currentIndex();
          if (plan) QTest::keyClick(c, Qt::Key_Down);
          if (!plan || c->currentIndex() == avant) break;
        }
      };
      parcourir(p->ComboServices, [&] {
        parcourir(p->ComboPrestations, [&] {
          QSet<int> regles;
          for (bool encore = true; plan && encore;) {
            encore = false;
            for (QFrame* b : plan->Barres()) {
              SlotKey k;
              const SlotBar* s = SlotKey::FromName(b->objectName(), k) ? plan->Model().Slot(k) : nullptr;
              if (!s || regles.contains(s->Rule.AccessId) || !b->isVisible()) continue;
              regles << s->Rule.AccessId;
              const int valides = dialoguesValides_, refuses = dialoguesRefuses_;
              QTest::mouseClick(b, Qt::LeftButton);
              if (dialoguesValides_ > valides && dialoguesRefuses_ == refuses) {
                ++v.barres;
                v.notes << U("rule %1").arg(s->Rule.AccessId);
              } else if (dialoguesRefuses_ == refuses) {
                v.notes << U("rule %1: its dialog offers no \"Valider\"").arg(s->Rule.AccessId);
              }
              if (dialoguesRefuses_ > refuses)
                ADD_FAILURE() << "the rule " << s->Rule.AccessId << " opened from its bar is refused as it shows: "
                              << utilisateur_->Dits.join(U(" / ")).toStdString();
              EXPECT_TRUE(WaitUntil([&] { return !plan || plan->Model().PendingReload.isEmpty(); }));
              encore = true;
              break;
            }
          }
        });
      });
    }
  }

  // The record shown saved as it is: "Modifier" (or the button the window
  // is listed to need), the plans' bars, the save. False when the window
  // closed meanwhile.
  bool enregistrerTel(QWidget* f, const FenetreRegistre& w, DataSet* donnees, Visite& v) {
    QPointer<QWidget> pf = f;
    const ValeursAcceptees* a = ValeursAccepteesDe(w.Classe);
    TNavFrame* nav = NavigateurFenetre(f, donnees);
    if (a && a->avant) {
      if (auto* avant = f->findChild<QAbstractButton*>(QLatin1String(a->avant)); avant && avant->isEnabled())
        QTest::mouseClick(avant, Qt::LeftButton);
    } else if (nav && nav->Modifier->isVisible() && nav->Modifier->isEnabled()) {
      QTest::mouseClick(nav->Modifier, Qt::LeftButton);
    }
    if (!pf) return false;
    validerPlans(f, v);
    if (!pf) return false;
    QAbstractButton* valider = a && a->enregistrer ? f->findChild<QAbstractButton*>(QLatin1String(a->enregistrer))
                                                   : BoutonValider(f, donnees);
    if (!valider || !valider->isVisible() || !valider->isEnabled()) {
      v.notes << U("no save to press");
      if (nav && nav->Etat != 0 && nav->Annuler->isEnabled()) nav->Annuler->click();
      return pf;
    }
    const qsizetype dits = utilisateur_->Dits.size();
    QTest::mouseClick(valider, Qt::LeftButton);
    ++v.enregistrements;
    if (pf && nav && nav->Etat != 0) {
      v.sansFin = true;
      v.sansFinDit = utilisateur_->Dits.mid(dits).join(U(" / "));
      if (nav->Annuler->isEnabled()) nav->Annuler->click();
    }
    return pf;
  }

  // The window's first record and the edge records of its table, each saved
  // as it shows; a window that saves as it closes, closed.
  void visiter(QWidget* f, const FenetreRegistre& w, Visite& v) {
    const ValeursAcceptees* a = ValeursAccepteesDe(w.Classe);
    DataSet* donnees = DonneesFenetre(f);
    TNavFrame* nav = NavigateurFenetre(f, donnees);
    bool plans = false;
    for (TFPlanningAcces* p : f->findChildren<TFPlanningAcces*>()) plans = plans || DansFenetre(p, f);
    DataSet* liste = nav && nav->GetDataSet() && nav->GetDataSet()->Active() ? nav->GetDataSet() : donnees;
    v.detenteur = (liste && liste->Active()) || plans || (a && a->enregistreEnFermant);
    if (a && a->enregistreEnFermant) {
      static const QRegularExpression fermer(U("^(Btn|Bouton|Button)?Fermer"), QRegularExpression::CaseInsensitiveOption);
      if (QAbstractButton* b = BoutonNomme(f, fermer)) {
        b->click();
        ++v.enregistrements;
      }
      return;
    }
    if (!liste || !liste->Active()) {
      if (plans) validerPlans(f, v);
      return;
    }
    QList<QVariant> ids;
    const Field* cle = liste->FindField(U("ID"));
    if (!liste->IsEmpty()) {
      liste->First();
      ids << (cle ? cle->Value() : QVariant());
    }
    const auto bords = Ecole::HeuresBords::Enregistrements().find(cle ? cle->OriginTable().toUpper() : QString());
    if (bords != Ecole::HeuresBords::Enregistrements().end())
      for (int id : bords->second)
        if (!ids.contains(QVariant(id)) && !ids.contains(QVariant(qlonglong(id)))) ids << id;
    if (ids.isEmpty()) ids << QVariant();
    for (int i = 0; i < ids.size(); ++i) {
      if (i > 0 && !ChoisirDansListe(f, liste, ids[i]) && !liste->Locate(U("ID"), ids[i])) continue;
      if (!enregistrerTel(f, w, liste, v)) return;
    }
  }

  // Runs `corps` in the program started under the school's administrator,
  // the harness answering its dialogs, then closes the program.
  void lancer(const std::function<void()>& corps) {
    RepondreLogin(U(Ecole::User::Admin), U("admin"));
    options.FenetreOuverte = [&](TFClientMain& f) {
      f.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
      att_ = attachAgain();
      UtilisateurOui utilisateur;
      ReponsesModales reponses{.Login = U(Ecole::User::Admin), .Code = U(Code), .DossierFichiers = fichiers};
      reponses.Particuliers.push_back([this](QWidget* m) { return validerDialogueAcces(m); });
      reponses.Particuliers.push_back(RepondreFenetreMessage(&utilisateur));
      GardeModale garde(reponses);
      principale_ = &f;
      garde_ = &garde;
      utilisateur_ = &utilisateur;
      corps();
      principale_ = nullptr;
      garde_ = nullptr;
      utilisateur_ = nullptr;
      att_.reset();
      EXPECT_EQ(FermerPrincipale(f).toStdString(), "") << "windows kept the program from closing";
      QCoreApplication::quit();
    };
    EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
  }

  QString fichiers;
  std::unique_ptr<Attachment> att_;
  TFClientMain* principale_ = nullptr;
  GardeModale* garde_ = nullptr;
  UtilisateurOui* utilisateur_ = nullptr;
  QPointer<TFDetailsAcces> dialogueValide_;
  int dialoguesValides_ = 0, dialoguesRefuses_ = 0;
};

TEST_P(EnregistrementIntactTest, ASaveThatChangesNothingLeavesTheDatabaseAsItWas) {
  const int tranche = GetParam();
  const bool detail = qEnvironmentVariableIsSet("VARNOKE_INTACT_DETAIL");
  lancer([&] {
    const QStringList classes = ClassesFenetresEnregistrees();
    QSet<QString> part;
    for (qsizetype i = tranche; i < classes.size(); i += Tranches) part << classes[i];
    // VARNOKE_INTACT_CLASSE: the classes visited alone, separated by commas.
    const QStringList seules = qEnvironmentVariable("VARNOKE_INTACT_CLASSE").split(U(","), Qt::SkipEmptyParts);
    if (!seules.isEmpty()) part &= QSet<QString>(seules.begin(), seules.end());
    QSet<QString> editantes, atteintes, vues;
    int enregistrements = 0, barres = 0;
    std::map<QString, QStringList> avant = instantane(*att_);
    for (const FenetreRegistre& w : FenetresRegistre()) {
      if (!part.contains(w.Classe)) continue;
      SCOPED_TRACE(w.Nom().toStdString());
      if (detail) std::cout << "> " << w.Nom().toStdString() << std::endl;
      Visite v;
      QString erreur;
      const bool vue =
          OuvrirFenetreRegistre(*principale_, *garde_, w, [&](QWidget* f) { visiter(f, w, v); }, &erreur);
      std::map<QString, QStringList> apres = instantane(*att_);
      const auto trouvee = TrouveesNonReparees().find(w.Classe);
      const Trouvaille* connue = trouvee == TrouveesNonReparees().end() ? nullptr : &trouvee->second;
      QStringList changees = differences(avant, apres);
      if (connue) {
        const qsizetype toutes = changees.size();
        changees.removeIf([&](const QString& d) { return connue->tables.contains(d.section(U(":"), 0, 0)); });
        if (changees.size() < toutes) vues << w.Classe;
      }
      if (!changees.isEmpty())
        ADD_FAILURE() << w.Nom().toStdString() << ": saved as it showed, the database changed:\n  "
                      << changees.join(U("\n  ")).toStdString();
      if (v.sansFin && connue && connue->sansFin) vues << w.Classe;
      else if (v.sansFin)
        ADD_FAILURE() << w.Nom().toStdString() << ": its save of a record left as shown does not end, said: "
                      << v.sansFinDit.toStdString();
      avant = std::move(apres);
      if (w.Genre == GenreFenetre::Editeur || v.detenteur) editantes << w.Classe;
      if (v.enregistrements > 0 || v.barres > 0) atteintes << w.Classe;
      enregistrements += v.enregistrements;
      barres += v.barres;
      if (detail)
        std::cout << "  " << (vue ? "" : "not shown ") << erreur.toStdString() << v.enregistrements << " saves, "
                  << v.barres << " rules " << v.notes.join(U(", ")).toStdString() << std::endl;
    }
    // The windows reached are the registry's editing windows, but those
    // listed with their reason; an exclusion reached fails.
    QSet<QString> attendues = editantes;
    for (const auto& [classe, raison] : Exclusions()) {
      if (!part.contains(classe)) continue;
      EXPECT_FALSE(atteintes.contains(classe)) << classe.toStdString() << " is reached: remove its exclusion ("
                                               << raison << ")";
      attendues.remove(classe);
    }
    for (const auto& [classe, t] : TrouveesNonReparees())
      if (part.contains(classe))
        EXPECT_TRUE(vues.contains(classe)) << "a known finding is no longer seen (remove its line): "
                                           << classe.toStdString() << ", " << t.quoi;
    QStringList manquantes = QStringList(attendues.begin(), attendues.end());
    for (const QString& c : atteintes) manquantes.removeAll(c);
    std::sort(manquantes.begin(), manquantes.end());
    EXPECT_TRUE(manquantes.isEmpty()) << "editing windows not reached (saved, or listed with a reason): "
                                      << manquantes.join(U(", ")).toStdString();
    // Each share reaches windows (one window asked alone may be excluded).
    if (seules.isEmpty()) EXPECT_FALSE(atteintes.isEmpty());
    std::cout << "share " << tranche << ": " << atteintes.size() << " of " << editantes.size()
              << " editing windows reached, " << enregistrements << " saves, " << barres
              << " access rules validated from their bars" << std::endl;
  });
}

INSTANTIATE_TEST_SUITE_P(Tranches, EnregistrementIntactTest, ::testing::Range(0, Tranches));

}  // namespace
