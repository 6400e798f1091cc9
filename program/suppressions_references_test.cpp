// Every editor of the window-class registry whose navigator browses a table
// that other rows name (the schema's reference list, db/schema/references.h),
// in the real program under the school's administrator: a row still named
// elsewhere is chosen in it and "Supprimer" pressed, every question answered
// "Oui" (and "OUI" typed where asked). The row is either kept, the window
// saying "Suppression impossible : … de <the table that names it>", or
// deleted with what names it: after the whole registry, no row of the
// reference list names a row that no longer exists.
#include "admin/fenetre_outils.h"
#include "admin/lancer_vrk.h"
#include "admin/references.h"
#include "app/client_main.h"
#include "app/data/nav_frame.h"
#include "db/schema/references.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/test_support.h"
#include "program/balayage_fenetres_test_support.h"
#include "program/fenetres_registre_test_support.h"
#include "program/programme_consultation.h"
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>

namespace {

constexpr const char* Code = "CODE-171";

// The reference tables an editor of the registry deletes rows of, each
// with a row of the school that other rows name: every one must be tried.
const std::set<QString>& TablesAttendues() {
  // Not here: the towns (their editor deletes none; the tools do, asking
  // the same list), the zones (edited in a dialog of the readers' window).
  static const std::set<QString> tables = {
      U("AIDES"),          U("BOURSES_DEF"),        U("COMPTE"),     U("DIVISION"), U("ETABLISSEMENT"),
      U("FRAIS"),          U("GROUPE"),             U("LECTEUR"),    U("MODE_REGLEMENT"),
      U("ORGANISME_BANCAIRE"), U("PRESTATION"),     U("REGIME"),     U("STATUT"),   U("TYPE_ACCES"),
  };
  return tables;
}

bool dansFenetre(const QWidget* o, const QWidget* w) {
  for (const QWidget* p = o; p && p != w; p = p->parentWidget())
    if (p->isWindow()) return false;
  return true;
}

// The rows of the reference list that name a row which no longer exists,
// as "TABLE.COLONNE -> CIBLE: n".
QStringList Pendantes(Attachment& att) {
  QStringList l;
  Transaction tr(att);
  for (const Schema::Reference& r : Schema::References) {
    const QString table = QString::fromUtf8(r.Table), colonne = QString::fromUtf8(r.Colonne),
                  cible = QString::fromUtf8(r.Cible);
    if (!ColonneExiste(att, table, colonne) || !ColonneExiste(att, cible, U("ID"))) continue;
    QString sql = U("select count(*) from %1 t where t.%2 > 0 and not exists (select 1 from %3 c where c.ID = t.%2)")
                      .arg(table, colonne, cible);
    if (r.Condition) sql += U(" and (") + QString::fromUtf8(r.Condition) + U(")");
    Statement st(tr, sql);
    st.open();
    if (st.next() && st.value(0).toInt() > 0)
      l << table + U(".") + colonne + U(" -> ") + cible + U(": ") + st.value(0).toString();
  }
  return l;
}

class SuppressionsReferencesTest : public ProgrammeConsultationTest {
protected:
  SuppressionsReferencesTest() {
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

  // What one deletion did.
  struct Essai {
    QString fenetre, table, designation;
    int id = 0;
    QStringList references;  // "TABLE.COLONNE=n" before
  };

  // In window `f`: for each navigator over a reference table, the first row
  // of the school that another row names is chosen and deleted.
  void supprimer(const QString& nom, QWidget* f, RapportFenetre* rapport, std::vector<Essai>& essais,
                 QStringList& notes) {
    (void)rapport;
    for (TNavFrame* nav : f->findChildren<TNavFrame*>()) {
      if (!dansFenetre(nav, f)) continue;
      DataSet* ds = nav->GetDataSet();
      const Field* cle = ds && ds->Active() ? ds->FindField(U("ID")) : nullptr;
      if (!cle || cle->OriginTable().isEmpty() || !TableReferencee(cle->OriginTable())) continue;
      const QString table = cle->OriginTable();
      if (!nav->Supprimer->isVisible() || nav->Supprimer->Refuse()) {
        notes << nom + U(": ") + table + U(", no \"Supprimer\"");
        continue;
      }
      // The first row shown that another row names.
      TZylClientDataSet requete;
      BindToGlobalConnection(requete);
      QList<int> ids;
      {
        TZylClientDataSet liste;
        BindToGlobalConnection(liste);
        liste.OpenSQL(U("select ID from %1 order by ID").arg(table));
        for (liste.First(); !liste.Eof(); liste.Next()) ids << liste.Fields(0).AsInteger();
      }
      Essai e{nom, table, QString(), 0, {}};
      for (int id : ids) {
        const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete, table, id);
        if (refs.isEmpty() || !ds->Locate(U("ID"), id)) continue;
        e.id = id;
        for (const TReferenceUtilisee& r : refs) e.references << r.Table + U(".") + r.Colonne + U("=") + QString::number(r.Nombre);
        break;
      }
      if (!e.id) {
        notes << nom + U(": ") + table + U(", no row shown that another row names");
        continue;
      }
      // Chosen as a user does: the navigator's list follows the record.
      nav->SynchroniserCombo(e.id);
      if (const Field* d = ds->FindField(U("DESIGNATION"))) e.designation = d->AsString();
      if (!nav->Supprimer->isEnabled()) {
        notes << nom + U(": ") + table + U(", \"Supprimer\" disabled on row ") + QString::number(e.id);
        continue;
      }
      QTest::mouseClick(nav->Supprimer, Qt::LeftButton);
      essais.push_back(e);
    }
  }
};

TEST_F(SuppressionsReferencesTest, ARowOtherRowsNameIsKeptOrDeletedWithThem) {
  RepondreLogin(U(Ecole::User::Admin), U("admin"));
  options.FenetreOuverte = [&](TFClientMain& f) {
    std::unique_ptr<Attachment> att = attachAgain();
    const QStringList pendantesAvant = Pendantes(*att);
    QStringList pendantesVues = pendantesAvant;
    QTemporaryDir fichiers;
    BalayageFenetres::Options o;
    o.DossierFichiers = fichiers.path();
    o.Login = U(Ecole::User::Admin);
    o.Code = U(Code);
    o.ReouverturesMax = 0;
    // The window's own actions are left: only "Supprimer" is pressed, by
    // the test; the dialogs it opens are answered as the sweep answers them.
    o.ActionLaissee = [](const QString& chemin, const QString&) { return !chemin.contains(U(" > ")); };
    BalayageFenetres balayage(f, o);
    std::vector<Essai> essais;
    QStringList notes;
    QString courante;
    balayage.FenetreMontree = [&](const QString& chemin, QWidget* w) {
      if (chemin == courante) {
        supprimer(courante, w, nullptr, essais, notes);
        return;
      }
      // The confirmation typed, as the user types it.
      if (auto* oui = w->findChild<QLineEdit*>(U("EditOUI"))) oui->setText(U("OUI"));
    };
    std::set<QString> tablesEssayees;
    int refusees = 0, supprimees = 0;
    for (const FenetreRegistre& w : FenetresRegistre()) {
      courante = w.Nom();
      const size_t avant = essais.size();
      const RapportFenetre r = balayage.Balayer(w);
      if (qEnvironmentVariableIsSet("VARNOKE_SUPPRESSIONS_DETAIL"))
        std::cout << "> " << w.Nom().toStdString() << (r.Ouverte ? "" : " (not shown)") << "\n  "
                  << r.Journal.join(U("\n  ")).toStdString() << std::endl;
      for (size_t i = avant; i < essais.size(); ++i) {
        const Essai& e = essais[i];
        tablesEssayees.insert(e.table);
        const QString quoi = e.fenetre + U(", ") + e.table + U(" ") + QString::number(e.id) + U(" (") +
                             e.references.join(U(", ")) + U(")");
        Transaction tr(*att);
        Statement st(tr, U("select count(*) from %1 where ID = ?").arg(e.table));
        st.setParam(0, e.id);
        st.open();
        const bool garde = st.next() && st.value(0).toInt() == 1;
        const QStringList refus = r.Journal.filter(U("Suppression impossible : "));
        if (garde) {
          ++refusees;
          // Kept: the window said which table still names it.
          bool nomme = false;
          for (const QString& ligne : refus)
            for (const QString& ref : e.references) nomme = nomme || ligne.contains(U(" de ") + ref.section(U("."), 0, 0));
          EXPECT_TRUE(nomme) << quoi.toStdString() << ": kept without naming the table that names it; said:\n  "
                             << r.Journal.join(U("\n  ")).toStdString();
        } else {
          ++supprimees;
        }
        notes << quoi + (garde ? U(": kept") : U(": deleted")) + (refus.isEmpty() ? QString() : U(", ") + refus.first());
      }
      // Nothing names a row that no longer exists (each found once).
      const QStringList pendantes = Pendantes(*att);
      for (const QString& p : pendantes)
        if (!pendantesVues.contains(p))
          ADD_FAILURE() << w.Nom().toStdString() << ": rows name a deleted row: " << p.toStdString();
      pendantesVues = pendantes;
    }
    std::cout << notes.join(U("\n")).toStdString() << std::endl;
    EXPECT_TRUE(pendantesAvant.isEmpty()) << "the school names missing rows: " << pendantesAvant.join(U(", ")).toStdString();
    for (const QString& t : TablesAttendues())
      EXPECT_TRUE(tablesEssayees.count(t)) << "no editor of the registry tried on a row of " << t.toStdString()
                                           << " in use";
    // What was visited: a deletion tried per navigator over a reference
    // table with a row in use, each kept or deleted with what names it. An
    // editor added or changed changes these counts: look at what it
    // prints, then set them.
    EXPECT_EQ(int(essais.size()), 14);
    EXPECT_EQ(refusees, 11);
    EXPECT_EQ(supprimees, 3);
    std::cout << essais.size() << " deletions tried, " << refusees << " kept, " << supprimees << " deleted" << std::endl;
    EXPECT_EQ(FermerPrincipale(f).toStdString(), "") << "windows kept the program from closing";
    QCoreApplication::quit();
  };
  EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
}

}  // namespace
