// Every editor of the window-class registry, in the real program under the
// school's administrator: a record is added (the navigator's "Ajouter") and
// then the current one changed ("Modifier"), a text typed in each text
// control bound to it; then each key and click that moves, reloads or
// refreshes a window is pressed while the record is typed: F5, F3 (a search
// for another record), the navigator's moves, refresh, search and list,
// another row clicked in each grid, another entry chosen in each list beside
// the record, the window's own refresh and search buttons. After each, the
// window either asked (a question) or still types the same record, every
// text as typed; a message alone is no leave to drop it. Then "Valider":
// what was typed is in that record's row, and no other row of its table
// changed.
#include "admin/fenetre_outils.h"
#include "admin/lancer_vrk.h"
#include "app/client_main.h"
#include "app/data/nav_frame.h"
#include "foundation/ui/zyl_db_edit.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "program/balayage_fenetres_test_support.h"
#include "program/fenetres_registre_test_support.h"
#include "program/programme_consultation.h"
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

namespace {

constexpr const char* Code = "CODE-171";
// The registry is split between this many cases (CTest runs each in a process of its own).
constexpr int Tranches = 4;

bool dansFenetre(const QWidget* o, const QWidget* w) {
  for (const QWidget* p = o; p && p != w; p = p->parentWidget())
    if (p->isWindow()) return false;
  return true;
}

// Shows the tab pages and stacked pages that hold `w`, as a user picks them.
void montrer(QWidget* w, QWidget* fenetre) {
  for (QWidget* p = w; p && p != fenetre; p = p->parentWidget()) {
    if (auto* onglets = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
      if (onglets->indexOf(p) >= 0) {
        onglets->setCurrentWidget(p);
        continue;
      }
    if (auto* pages = qobject_cast<QStackedWidget*>(p->parentWidget())) pages->setCurrentWidget(p);
  }
}

Field* champDe(QWidget* w) {
  if (auto* e = dynamic_cast<TDBEdit*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TZylDBEdit*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TDBMemo*>(w)) return e->GetField();
  return nullptr;
}

QString texteDe(QWidget* w) {
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return QString();
}

// The record the navigator drives: its dataset when the window's controls
// show it, else the dataset most of them show (the individual's file: the
// navigator moves the list, the controls show the file).
DataSet* donneesDe(QWidget* f, TNavFrame* nav) {
  std::map<DataSet*, int> nombres;
  for (QWidget* w : f->findChildren<QWidget*>())
    if (Field* c = dansFenetre(w, f) ? champDe(w) : nullptr) ++nombres[&c->Dataset()];
  if (nombres.count(nav->GetDataSet())) return nav->GetDataSet();
  DataSet* meilleur = nullptr;
  for (const auto& [ds, n] : nombres)
    if (!meilleur || n > nombres[meilleur]) meilleur = ds;
  return meilleur ? meilleur : nav->GetDataSet();
}

// One text typed in a control bound to the record.
struct Tape {
  QPointer<QWidget> w;
  QString colonne, texte;
  QString Nom() const { return (w ? w->objectName() : U("?")) + U(" (") + colonne + U(")"); }
};

// The controls of text columns of the record's table a user types into.
QList<Tape> taper(QWidget* f, DataSet* ds, const QString& table, int rang) {
  QList<Tape> l;
  for (QWidget* w : f->findChildren<QWidget*>()) {
    if (!dansFenetre(w, f)) continue;
    Field* c = champDe(w);
    if (!c || &c->Dataset() != ds || c->OriginTable() != table || c->ReadOnly || c->DataType() != FieldType::String ||
        !(c->Flags & ProviderFlag::InUpdate) || c->OriginColumn() == QLatin1String("ID"))
      continue;
    auto* e = qobject_cast<QLineEdit*>(w);
    if (e && (!e->inputMask().isEmpty() || e->isReadOnly())) continue;
    if (auto* m = qobject_cast<QPlainTextEdit*>(w); m && m->isReadOnly()) continue;
    montrer(w, f);
    if (!w->isVisible() || !w->isEnabled()) continue;
    const QString texte = U("Saisie %1%2").arg(QChar(u'A' + rang % 26)).arg(l.size()).left(c->Size() > 0 ? c->Size() : 30);
    w->setFocus(Qt::TabFocusReason);
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
      m->selectAll();
      QTest::keyClicks(m, texte);
    } else {
      QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(w, Qt::Key_Delete);
      QTest::keyClicks(w, texte);
    }
    if (texteDe(w) != texte) continue;  // a control that changes what is typed (capitals): left
    l << Tape{w, c->OriginColumn(), texte};
  }
  return l;
}

// The table's rows as text, by ID.
std::map<QString, QString> lignes(Attachment& att, const QString& table) {
  std::map<QString, QString> l;
  Transaction tr(att);
  Statement st(tr, U("select * from %1").arg(table));
  st.open();
  const int id = st.columnIndex(U("ID"));
  while (st.next()) {
    QStringList v;
    for (int i = 0; i < st.columnCount(); ++i) v << st.value(i).toString();
    l[id >= 0 ? st.value(id).toString() : v.join(U("|"))] = v.join(U("|"));
  }
  return l;
}

QString valeur(Attachment& att, const QString& table, const QString& colonne, const QString& id) {
  Transaction tr(att);
  Statement st(tr, U("select %1 from %2 where ID = ?").arg(colonne, table));
  st.setParam(0, id);
  st.open();
  return st.next() ? st.value(0).toString().trimmed() : U("(no row)");
}

class SaisieEnCoursTest : public ProgrammeConsultationTest, public ::testing::WithParamInterface<int> {
protected:
  SaisieEnCoursTest() {
    codeAdministrateur = codeComptes = U(Code);
    // The closings and the scholarships' payment open here rather than
    // restart the program.
    reglagesGeneraux = U("debug=1\r\n");
  }
  void SetUp() override {
    ProgrammeConsultationTest::SetUp();
    if (HasFatalFailure()) return;
    TLancerVRKv2::SetProgrammeLanceur(U("/bin/true"));
  }
  void TearDown() override {
    TLancerVRKv2::SetProgrammeLanceur(QString());
    ProgrammeConsultationTest::TearDown();
  }

  // The keys and clicks of `f` that move, reload or refresh a window, each
  // with what it does.
  std::vector<std::pair<QString, std::function<void()>>> actions(QWidget* f, TNavFrame* nav, const QList<Tape>& tapes) {
    std::vector<std::pair<QString, std::function<void()>>> l;
    QPointer<QWidget> pf = f;
    // The key goes to the control typed last, which has the focus.
    auto focus = [pf, tapes]() -> QWidget* {
      for (const Tape& t : tapes)
        if (t.w && t.w->isVisible()) return t.w;
      return pf;
    };
    for (const auto& [nom, touche] : {std::pair{U("F5"), Qt::Key_F5}, std::pair{U("F3"), Qt::Key_F3}})
      l.push_back({U("key ") + nom, [focus, cle = touche] {
                     QWidget* w = focus();
                     w->setFocus();
                     EXPECT_EQ(QApplication::focusWidget(), w) << "the key would not reach " << w->objectName().toStdString();
                     QTest::keyClick(w, cle);
                   }});
    QPointer<TNavFrame> pn = nav;
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(nav->Premier), static_cast<QAbstractButton*>(nav->Precedent),
                               static_cast<QAbstractButton*>(nav->Suivant), static_cast<QAbstractButton*>(nav->Dernier),
                               static_cast<QAbstractButton*>(nav->Rafraichir), static_cast<QAbstractButton*>(nav->Recherche)}) {
      QPointer<QAbstractButton> pb = b;
      l.push_back({U("navigator ") + b->objectName(), [pb] {
                     if (pb && pb->isVisible()) QTest::mouseClick(pb, Qt::LeftButton);
                   }});
    }
    l.push_back({U("navigator list"), [pn] {
                   if (!pn || !pn->DBLookupComboBox1->isVisible() || !pn->DBLookupComboBox1->isEnabled()) return;
                   QTest::keyClick(pn->DBLookupComboBox1, Qt::Key_Down);
                 }});
    for (QAbstractItemView* v : f->findChildren<QAbstractItemView*>()) {
      if (!dansFenetre(v, f) || !v->isVisible() || !v->model() || v->model()->rowCount() < 2) continue;
      bool interne = false;
      for (QObject* p = v->parent(); p && !interne; p = p->parent()) interne = qobject_cast<QComboBox*>(p);
      if (interne) continue;
      QPointer<QAbstractItemView> pv = v;
      l.push_back({U("grid ") + v->objectName() + U(" clicked on another row"), [pv] {
                     if (!pv || !pv->isVisible() || !pv->model()) return;
                     const int ligne = pv->currentIndex().row() == pv->model()->rowCount() - 1 ? 0 : pv->model()->rowCount() - 1;
                     const QRect r = pv->visualRect(pv->model()->index(ligne, 0));
                     if (r.isValid()) QTest::mouseClick(pv->viewport(), Qt::LeftButton, {}, r.center());
                     if (pv) QTest::keyClick(pv, Qt::Key_Down);
                   }});
    }
    for (QComboBox* c : f->findChildren<QComboBox*>()) {
      if (!dansFenetre(c, f) || c == nav->DBLookupComboBox1 || c->count() < 2 || !c->isVisible() || !c->isEnabled()) continue;
      if (dynamic_cast<TDBLookupCombo*>(c) || dynamic_cast<TDBLookupComboBox*>(c)) {
        // A list bound to the record is part of what is typed.
        bool duRecord = false;
        if (auto* z = dynamic_cast<TDBLookupCombo*>(c)) duRecord = z->GetField() && &z->GetField()->Dataset() == nav->GetDataSet();
        if (duRecord) continue;
      }
      QPointer<QComboBox> pc = c;
      l.push_back({U("list ") + c->objectName() + U(" changed"), [pc] {
                     if (!pc || !pc->isVisible() || !pc->isEnabled()) return;
                     pc->setFocus();
                     QTest::keyClick(pc, pc->currentIndex() >= pc->count() - 1 ? Qt::Key_Up : Qt::Key_Down);
                   }});
    }
    static const QRegularExpression motif(U("rafra[iî]ch|actualis|recharg|recherch|filtr"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>()) {
      if (!dansFenetre(b, f) || b->parentWidget() == nav || !b->isVisible()) continue;
      if (!motif.match(b->objectName()).hasMatch() && !motif.match(b->text()).hasMatch()) continue;
      QPointer<QAbstractButton> pb = b;
      l.push_back({U("button ") + b->objectName(), [pb] {
                     if (pb && pb->isVisible()) QTest::mouseClick(pb, Qt::LeftButton);
                   }});
    }
    return l;
  }
};

TEST_P(SaisieEnCoursTest, ARecordBeingTypedSurvivesEveryMoveAndRefresh) {
  RepondreLogin(U(Ecole::User::Admin), U("admin"));
  options.FenetreOuverte = [&](TFClientMain& principale) {
    // The program's window active, as on a workstation: a key reaches the control typed in.
    principale.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&principale));
    std::unique_ptr<Attachment> att = attachAgain();
    QTemporaryDir fichiers;
    BalayageFenetres::Options o;
    o.DossierFichiers = fichiers.path();
    o.Login = U(Ecole::User::Admin);
    o.Code = U(Code);
    o.ReouverturesMax = 0;
    // The window's own actions are left: the test presses what it checks;
    // the dialogs they open are answered as the sweep answers them.
    o.ActionLaissee = [](const QString& chemin, const QString&) { return !chemin.contains(U(" > ")); };
    BalayageFenetres balayage(principale, o);
    // A search (the search window, answered below) finds another record of the list.
    QString recherche;
    QString courante;
    int essais = 0, sauves = 0, pressees = 0;
    QStringList notes;
    const QStringList classes = ClassesFenetresEnregistrees();
    QSet<QString> part;
    for (qsizetype i = GetParam(); i < classes.size(); i += Tranches) part << classes[i];
    balayage.FenetreMontree = [&](const QString& chemin, QWidget* f) {
      if (chemin != courante) {
        // A search window of the program: the other record's text.
        for (const char* nom : {"MainEdit", "Edit1"})
          if (auto* e = f->findChild<QLineEdit*>(U(nom)); e && e->isVisible()) e->setText(recherche);
        return;
      }
      for (TNavFrame* nav : f->findChildren<TNavFrame*>()) {
        if (!dansFenetre(nav, f)) continue;
        DataSet* ds = donneesDe(f, nav);
        const Field* cle = ds && ds->Active() ? ds->FindField(U("ID")) : nullptr;
        if (!cle || cle->OriginTable().isEmpty()) continue;
        const QString table = cle->OriginTable();
        for (const bool ajout : {true, false}) {
          const RapportFenetre* rapport = balayage.RapportEnCours();
          QAbstractButton* bouton = ajout ? nav->Ajouter : nav->Modifier;
          const QString quoi = chemin + U(", ") + (ajout ? U("Ajouter") : U("Modifier"));
          if (!bouton->isVisible() || !bouton->isEnabled() || nav->Etat != 0 || !f->isVisible()) continue;
          if (!ajout) {
            if (ds->IsEmpty()) continue;
            ds->First();
            nav->SynchroniserCombo(ds->FieldByName(U("ID")).Value());
          }
          // The other record a search or a list would go to.
          recherche.clear();
          DataSet* liste = nav->DBLookupComboBox1->ListSource() ? nav->DBLookupComboBox1->ListSource() : nav->GetDataSet();
          QString champListe = nav->DBLookupComboBox1->ListField().section(U(";"), 0, 0);
          if (champListe.isEmpty()) champListe = U("DESIGNATION");
          if (const Field* d = liste && liste->Active() ? liste->FindField(champListe) : nullptr;
              d && liste->RecordCount() > 1 && liste->FindField(U("ID"))) {
            const QVariant ici = liste->FieldByName(U("ID")).Value();
            liste->Last();
            recherche = d->AsString().trimmed();
            liste->Locate(U("ID"), ici);
          }
          const std::map<QString, QString> avant = lignes(*att, table);
          const QVariant idAvant = ajout ? QVariant() : ds->FieldByName(U("ID")).Value();
          QTest::mouseClick(bouton, Qt::LeftButton);
          if (nav->Etat == 0 || !ds->Active()) {
            notes << quoi + U(": not entered");
            continue;
          }
          if (QWidget* haut = f->window(); QApplication::activeWindow() != haut) {
            haut->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(haut)) << quoi.toStdString() << ": its window cannot be made active";
          }
          const QList<Tape> tapes = taper(f, ds, table, essais);
          if (tapes.isEmpty()) {
            notes << quoi + U(": no text control of ") + table;
            if (nav->Annuler->isEnabled()) QTest::mouseClick(nav->Annuler, Qt::LeftButton);
            continue;
          }
          ++essais;
          const QVariant idSaisi = ds->FindField(U("ID")) ? ds->FieldByName(U("ID")).Value() : QVariant();
          bool perdu = false;
          for (const auto& [action, faire] : actions(f, nav, tapes)) {
            if (!f || !f->isVisible() || perdu) break;
            const qsizetype dits = rapport ? rapport->Journal.size() : 0;
            faire();
            ++pressees;
            const QStringList journal = rapport ? rapport->Journal.mid(dits) : QStringList();
            const bool demande = !journal.filter(U("question : ")).isEmpty();
            QStringList pertes;
            if (!f || !f->isVisible()) pertes << U("the window closed");
            else {
              if (nav->Etat == 0 || !ds->Active() || !ds->IsEditing()) pertes << U("the record is no longer typed");
              else if (!idSaisi.isNull() && ds->FieldByName(U("ID")).Value() != idSaisi)
                pertes << U("another record is shown (ID ") + ds->FieldByName(U("ID")).AsString() + U(", typed ") +
                              idSaisi.toString() + U(")");
              for (const Tape& t : tapes)
                if (!t.w) pertes << t.Nom() + U(" is gone");
                else if (texteDe(t.w) != t.texte) pertes << t.Nom() + U(" shows '") + texteDe(t.w) + U("', typed '") + t.texte + U("'");
            }
            if (pertes.isEmpty()) continue;
            perdu = true;
            if (demande) {
              notes << quoi + U(", ") + action + U(": asked, then ") + pertes.join(U("; "));
              continue;
            }
            ADD_FAILURE() << quoi.toStdString() << ", " << action.toStdString() << ": " << pertes.join(U("; ")).toStdString()
                          << (journal.isEmpty() ? std::string() : "\n  said: " + journal.join(U(" / ")).toStdString());
          }
          if (!f || !f->isVisible()) break;
          if (perdu) {
            if (nav->Etat != 0 && nav->Annuler->isEnabled()) QTest::mouseClick(nav->Annuler, Qt::LeftButton);
            continue;
          }
          // Saved: the typed record holds what was typed, no other row changed.
          const qsizetype dits = rapport ? rapport->Journal.size() : 0;
          QTest::mouseClick(nav->Valider, Qt::LeftButton);
          if (nav->Etat != 0) {
            notes << quoi + U(": not saved, said: ") + (rapport ? rapport->Journal.mid(dits).join(U(" / ")) : QString());
            if (nav->Annuler->isEnabled()) QTest::mouseClick(nav->Annuler, Qt::LeftButton);
            continue;
          }
          ++sauves;
          std::map<QString, QString> apres = lignes(*att, table);
          QString id = idAvant.toString();
          if (ajout) {
            for (const auto& [cle, ligne] : apres)
              if (!avant.count(cle)) id = cle;
            if (id.isEmpty()) {
              ADD_FAILURE() << quoi.toStdString() << ": saved, no new row of " << table.toStdString();
              continue;
            }
          }
          for (const Tape& t : tapes)
            EXPECT_EQ(valeur(*att, table, t.colonne, id), t.texte) << quoi.toStdString() << ", " << t.Nom().toStdString()
                                                                   << ", row " << id.toStdString();
          apres.erase(id);
          std::map<QString, QString> reste = avant;
          reste.erase(id);
          for (const auto& [cle, ligne] : reste)
            if (!apres.count(cle) || apres[cle] != ligne)
              ADD_FAILURE() << quoi.toStdString() << ": row " << cle.toStdString() << " of " << table.toStdString()
                            << " changed: " << ligne.toStdString() << " -> "
                            << (apres.count(cle) ? apres[cle].toStdString() : std::string("(deleted)"));
          for (const auto& [cle, ligne] : apres)
            if (!reste.count(cle))
              ADD_FAILURE() << quoi.toStdString() << ": another row added to " << table.toStdString() << ": " << ligne.toStdString();
          notes << quoi + U(": saved as row ") + id;
        }
      }
    };
    int fenetres = 0;
    for (const FenetreRegistre& w : FenetresRegistre()) {
      if (!part.contains(w.Classe)) continue;
      const QString seule = qEnvironmentVariable("VARNOKE_SAISIE_CLASSE");
      if (!seule.isEmpty() && seule != w.Classe) continue;
      courante = w.Nom();
      balayage.Balayer(w);
      ++fenetres;
    }
    std::cout << notes.join(U("\n")).toStdString() << std::endl;
    std::cout << fenetres << " windows, " << essais << " records typed, " << pressees << " keys and clicks under them, "
              << sauves << " saved" << std::endl;
    // What was visited, per case of the registry: the windows, the records
    // typed (added and changed), the keys and clicks pressed under them and
    // the records saved. A window added or changed changes these counts:
    // look at what it prints, then set them.
    struct Compte {
      int fenetres, essais, pressees, sauves;
    };
    static constexpr Compte Attendus[Tranches] = {{69, 9, 88, 8}, {89, 8, 96, 7}, {73, 7, 67, 7}, {76, 7, 63, 6}};
    const QString seule = qEnvironmentVariable("VARNOKE_SAISIE_CLASSE");
    if (seule.isEmpty()) {
      const Compte& a = Attendus[GetParam()];
      EXPECT_EQ(fenetres, a.fenetres);
      EXPECT_EQ(essais, a.essais);
      EXPECT_EQ(pressees, a.pressees);
      EXPECT_EQ(sauves, a.sauves);
    } else if (part.contains(seule)) {
      EXPECT_GT(essais, 0);
    }
    EXPECT_EQ(FermerPrincipale(principale).toStdString(), "") << "windows kept the program from closing";
    QCoreApplication::quit();
  };
  EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
}

INSTANTIATE_TEST_SUITE_P(Tranches, SaisieEnCoursTest, ::testing::Range(0, Tranches));

}  // namespace
