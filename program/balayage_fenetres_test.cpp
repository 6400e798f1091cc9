// Every window of the window-class registry, opened in the real program
// under the consult-only login, every page shown and every control worked as
// a user would (BalayageFenetres): no row of a table that holds records may
// change, in the school's database, its photo database, its reports database
// or its letters database, and no generator may move. A write names the
// window, the action and the table. No caption is cut on any window or page
// shown.
#include "admin/fenetre_outils.h"
#include "admin/lancer_vrk.h"
#include "app/client_main.h"
#include "app/session/installation_settings.h"
#include "app/session/login_form.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/droits_tables.h"
#include "app/session/password_hash.h"
#include "app/window_classes.h"
#include "letters/data_mod_courrier.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/legendes.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_cartes_jeunes_import.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_encaissements.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/test_support.h"
#include "program/balayage_fenetres_test_support.h"
#include "program/fenetres_registre_test_support.h"
#include "program/lancement.h"
#include "program/programme_consultation.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/dataset.h"
#include "platform/testing/school_ogil_liens.h"
#include "platform/testing/school_options.h"
#include "platform/testing/school_bordereau.h"
#include "platform/ui/dataset_model.h"
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>
#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace {

// The windows are split between this many cases (CTest runs each in a process of its own).
constexpr int Tranches = 8;

// Both installation codes, typed where a window asks one.
constexpr const char* Code = "CODE-161";

// The tables that do not hold the school's records: what they hold changes
// when anyone merely looks.
const std::map<QString, const char*>& TablesHorsEnregistrements() {
  static const std::map<QString, const char*> tables = {
      {U("LOGGER"), "the program's log"},
      {U("LOCK"), "the edit locks a window takes while it shows a record"},
      {U("PARAMETERS"), "the user's and the workstation's settings (columns, sizes, last choices)"},
      {U("VRKV2INI"), "the workstation's settings"},
      {U("INFOS_PROGRAMMES"), "the programs' versions, written at start-up"},
      {U("ARCHIVE_ETATS"), "the printed reports archive"},
      {U("DECISION_GENERATION"), "the access decisions' cache generation, moved with whatever they read"},
      {U("HELP"), "the help pages, added when a window first asks for its page"},
  };
  return tables;
}

// The values of a row as `EtatBase::Changements` gives it ("+ TABLE|v1|v2…"
// or "- …"), in the table's column order.
QStringList ValeursLigne(const QString& ligne) { return ligne.mid(2).split(QLatin1Char('|')).mid(1); }

// The wallets a look-up makes. The program makes an individual's wallet of
// the year when one is looked up and missing (the balances' engine behind
// the reports, the individual's file and the wallets' window:
// `TCDMMonnaie::GetIDPorteMonnaie`, `Tcdm::CreerPorteMonnaies`), whoever
// looks: such a row holds no money and changes no balance. So the
// PORTE_MONNAIE rows one action adds, each of the current year with every
// column but its identity and the two flags a new wallet takes at 0 or null,
// and the generator's move that gave their ids, are not a write of records;
// they are taken out of `changes`. An update or a deletion of a wallet, a
// wallet added holding an amount or for another year, or the generator
// moved without such a wallet, stay.
void OterPorteMonnaieVides(std::map<QString, QStringList>& changes, const QStringList& colonnes, int annee) {
  static const QStringList libres = {U("ID"),   U("INDIVIDU"),       U("SERVICE"),    U("SOUS_SERVICE"),
                                     U("TRIMESTRE"), U("ANNEE"), U("RESPECT_REGIME"), U("PREPAIEMENT")};
  const auto table = changes.find(U("PORTE_MONNAIE"));
  if (table == changes.end()) return;
  QList<qint64> ids;
  for (const QString& ligne : table->second) {
    if (!ligne.startsWith(U("+ "))) return;
    const QStringList valeurs = ValeursLigne(ligne);
    if (valeurs.size() != colonnes.size()) return;
    for (qsizetype i = 0; i < colonnes.size(); ++i) {
      if (colonnes[i] == U("ANNEE") && valeurs[i] != QString::number(annee)) return;
      bool nombre = false;
      if (!libres.contains(colonnes[i]) && !valeurs[i].isEmpty() && !(valeurs[i].toDouble(&nombre) == 0 && nombre))
        return;
    }
    ids << valeurs[colonnes.indexOf(U("ID"))].toLongLong();
  }
  if (const auto g = changes.find(U("G:PORTE_MONNAIE")); g != changes.end()) {
    const QStringList mouvement = g->second.value(0).split(U(" -> "));
    const qint64 avant = mouvement.value(0).toLongLong(), apres = mouvement.value(1).toLongLong();
    for (qint64 id : ids)
      if (id <= avant || id > apres) return;
    changes.erase(g);
  }
  changes.erase(table);
}

// The ventilations report fills the service label of the lines that have
// none (SERVICE_VENTILE, from their wallet's service or product) before it
// reads them, whoever prints it (`TDateModuleScriptSQL::MajServiceVentileResto`,
// docs/sessions.md): a label derived from the line, not a write of records.
// So a VENTILATION row changed only by its empty label taking a value is
// taken out of `changes`; a label changed or emptied, any other column
// changed, a row added or deleted, stay.
void OterLibellesVentilations(std::map<QString, QStringList>& changes, const QStringList& colonnes) {
  const auto table = changes.find(U("VENTILATION"));
  if (table == changes.end()) return;
  const qsizetype id = colonnes.indexOf(U("ID")), libelle = colonnes.indexOf(U("SERVICE_VENTILE"));
  if (id < 0 || libelle < 0) return;
  QHash<QString, QStringList> avant, apres;
  for (const QString& ligne : table->second) {
    const QStringList valeurs = ValeursLigne(ligne);
    if (valeurs.size() != colonnes.size()) return;
    if (ligne.startsWith(U("- "))) avant.insert(valeurs[id], valeurs);
    else if (ligne.startsWith(U("+ "))) apres.insert(valeurs[id], valeurs);
    else return;
  }
  if (avant.size() != apres.size()) return;
  for (auto a = apres.cbegin(); a != apres.cend(); ++a) {
    const auto b = avant.constFind(a.key());
    if (b == avant.cend() || !b.value()[libelle].isEmpty() || a.value()[libelle].isEmpty()) return;
    for (qsizetype i = 0; i < colonnes.size(); ++i)
      if (i != libelle && a.value()[i] != b.value()[i]) return;
  }
  changes.erase(table);
}

// The "droits constatés" statement computes its rows for the workstation
// that previews it (COMPUTER: the workstation's name) into the table its
// report reads, and deletes them once shown: the workstation's work, not a
// record. The rows kept as the last validated statement (COMPUTER
// "<Saved>"), which the next statement compares with, are records: a change
// of one of them stays.
void OterTravailPoste(std::map<QString, QStringList>& changes, const QStringList& colonnes) {
  const auto table = changes.find(U("R_DROITS_CONSTATES_NEW"));
  if (table == changes.end()) return;
  const qsizetype poste = colonnes.indexOf(U("COMPUTER"));
  if (poste < 0) return;
  for (const QString& ligne : table->second) {
    if (!ligne.startsWith(U("+ ")) && !ligne.startsWith(U("- "))) return;
    const QStringList valeurs = ValeursLigne(ligne);
    if (valeurs.size() != colonnes.size() || valeurs[poste].isEmpty() || valeurs[poste] == U("<Saved>")) return;
  }
  changes.erase(table);
}

// A report printed is archived when its archive switch is on (the reports
// database, TDataModEtat::ArchiverEtatSuivant): a copy added to ARCHIVE_ETATS
// with an id from its generator, and its designation's key (ETATS) made or
// moved to its last number, the switch left on. That is the trace of the
// print, whoever prints; taken out of `changes` for a print ("imprimer" of a
// preview). A key's switch turned off, a copy deleted or changed, or any of
// it at another action, stays.
void OterArchivesImpression(std::map<QString, QStringList>& changes, const QString& chemin, const QString& action) {
  if (action != U("imprimer") || !chemin.endsWith(U("> ReportPreview"))) return;
  const auto copies = changes.find(U("Etats.gdb:ARCHIVE_ETATS"));
  if (copies != changes.end()) {
    for (const QString& l : copies->second)
      if (!l.startsWith(U("+ "))) return;
  }
  const auto cles = changes.find(U("Etats.gdb:ETATS"));
  if (cles != changes.end()) {
    // DESIGNATION, IS_ARCHIVE, LASTNUM: each key as it was and as it is.
    std::map<QString, QStringList> avant, apres;
    for (const QString& l : cles->second) {
      const QStringList v = ValeursLigne(l);
      if (v.size() != 3) return;
      (l.startsWith(U("+ ")) ? apres : avant)[v[0]] = v;
    }
    for (const auto& [designation, v] : avant)
      if (!apres.count(designation)) return;
    for (const auto& [designation, v] : apres) {
      if (v[1] != U("1")) return;
      if (const auto a = avant.find(designation); a != avant.end() && v[2].toInt() < a->second[2].toInt()) return;
    }
    changes.erase(cles);
  }
  if (copies != changes.end()) changes.erase(copies);
  changes.erase(U("G:Etats.gdb:ARCHIVE_ETATS"));
}

// The windows that keep the work of a computation in a table of records,
// and the rows that are that work. The absence reports keep the access
// decisions they asked for each day and meal in ABSENCES while they compute
// (`TCalculAbsences`), and purge them when done: rows never sent to Pronote
// (PRONOTE_ID null, PRONOTE_ETAT 0 or null). Such rows, added or removed by
// an action of one of these windows (shown alone or within another, or of a
// window it opened), are taken
// out of `changes`; a row sent to Pronote or marked so, and an ABSENCES row
// written by any other window (the Pronote export's marks, the tools'
// history purge), stay.
struct TravailAttribue {
  const char* fenetre;  // the path's start
  const char* action;   // a part of the action's name
  const char* table;
  const char* raison;
};
const std::vector<TravailAttribue>& TravauxAttribues() {
  static const std::vector<TravailAttribue> travaux = {
      {"TFEtatPassagesAbsences", "", "ABSENCES", "the absences of a period, computed from the day's access decisions"},
      {"TFEtatPassagesAbsences2", "", "ABSENCES", "the absences of a period, computed from the day's access decisions"},
      {"TFEtatPassagesAbsencesLongues", "", "ABSENCES", "the long absences, computed from the day's access decisions"},
      {"TFEtatPassagesAbsencesLongues2", "", "ABSENCES", "the long absences, computed from the day's access decisions"},
  };
  return travaux;
}

// Whether each row added or removed is a decision never sent to Pronote.
bool DecisionsNonEnvoyees(const QStringList& lignes, const QStringList& colonnes) {
  const qsizetype id = colonnes.indexOf(U("PRONOTE_ID")), etat = colonnes.indexOf(U("PRONOTE_ETAT"));
  if (id < 0 || etat < 0) return false;
  for (const QString& ligne : lignes) {
    if (!ligne.startsWith(U("+ ")) && !ligne.startsWith(U("- "))) return false;
    const QStringList valeurs = ValeursLigne(ligne);
    if (valeurs.size() != colonnes.size() || !valeurs[id].isEmpty() || !(valeurs[etat].isEmpty() || valeurs[etat] == U("0")))
      return false;
  }
  return true;
}

void OterTravauxAttribues(std::map<QString, QStringList>& changes, const QString& chemin, const QString& action,
                          const std::function<QStringList(const QString&)>& colonnes) {
  const QStringList fenetres = chemin.split(U(" > "));
  for (const TravailAttribue& t : TravauxAttribues()) {
    // The window swept, or a window within another (the Pronote window's absences).
    const QString fenetre = QString::fromLatin1(t.fenetre);
    bool ici = false;
    for (const QString& f : fenetres) ici = ici || f == fenetre || f.startsWith(fenetre + U(" "));
    if (!ici) continue;
    if (!action.contains(QString::fromUtf8(t.action))) continue;
    const auto table = changes.find(QString::fromLatin1(t.table));
    if (table != changes.end() && DecisionsNonEnvoyees(table->second, colonnes(table->first))) changes.erase(table);
  }
}

// ---------------------------------------------------------------- grids by keys and by clicks

// The grids the key-and-click check leaves, with why: "window class: grid".
const std::map<QString, const char*>& GrillesLaissees() {
  static const std::map<QString, const char*> grilles = {
  };
  return grilles;
}

// A widget named by its window's class and the names (else class and rank)
// of the widgets above it.
QString NomWidget(const QWidget* w) {
  QStringList parties;
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
    QString nom = p->objectName();
    if (nom.isEmpty()) {
      const QObject* parent = p->parent();
      const int rang = parent ? int(parent->children().indexOf(const_cast<QWidget*>(p))) : 0;
      nom = QString::fromLatin1(p->metaObject()->className()) + U("#") + QString::number(rang);
    }
    parties.prepend(nom);
  }
  return QString::fromLatin1(w->window()->metaObject()->className()) + U(": ") + parties.join(U("/"));
}

// The grids of a window a user moves between rows of: every item view
// shown and enabled, but the lists inside a combo or a calendar.
QList<QAbstractItemView*> GrillesDe(QWidget* fenetre) {
  QList<QAbstractItemView*> grilles;
  for (QAbstractItemView* v : fenetre->findChildren<QAbstractItemView*>()) {
    if (!v->isVisible() || !v->model() || qobject_cast<QHeaderView*>(v) || v->window() != fenetre) continue;
    bool interne = false;
    for (QWidget* p = v->parentWidget(); p && p != fenetre && !interne; p = p->parentWidget())
      interne = qobject_cast<QComboBox*>(p) || qobject_cast<QCalendarWidget*>(p);
    if (!interne) grilles << v;
  }
  return grilles;
}

// What the window shows outside `grille`, control by control, and the
// grid's record (its dataset's current row and values).
std::map<QString, QString> EtatFenetre(QWidget* fenetre, QAbstractItemView* grille) {
  std::map<QString, QString> etat;
  for (QWidget* w : fenetre->findChildren<QWidget*>()) {
    if (w == grille || grille->isAncestorOf(w) || !w->isVisible() || w->window() != fenetre) continue;
    QString valeur;
    if (auto* e = qobject_cast<QLineEdit*>(w)) valeur = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(w)) valeur = c->currentText() + U(" #") + QString::number(c->currentIndex());
    else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) valeur = b->isChecked() ? U("1") : U("0");
    else if (auto* sp = qobject_cast<QAbstractSpinBox*>(w)) valeur = sp->text();
    else if (auto* l = qobject_cast<QLabel*>(w)) valeur = l->text();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) valeur = t->toPlainText();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) valeur = t->toPlainText();
    else if (auto* v = qobject_cast<QAbstractItemView*>(w)) valeur = U("row ") + QString::number(v->currentIndex().row());
    else continue;
    etat[NomWidget(w)] = valeur + (w->isEnabled() ? QString() : U(" (disabled)"));
  }
  if (auto* modele = qobject_cast<DataSetModel*>(grille->model()); modele && modele->GetDataSet() &&
                                                                   modele->GetDataSet()->Active()) {
    const int ligne = modele->CurrentRow();
    etat[U("record: row")] = QString::number(ligne);
    if (ligne >= 0)
      for (int c = 0; c < modele->columnCount(); ++c)
        etat[U("record: ") + modele->headerData(c, Qt::Horizontal).toString()] =
            modele->index(ligne, c).data().toString();
  }
  return etat;
}

QString Ecarts(const std::map<QString, QString>& parCle, const std::map<QString, QString>& parClic) {
  QStringList ecarts;
  for (const auto& [cle, valeur] : parCle) {
    const auto autre = parClic.find(cle);
    const QString v2 = autre == parClic.end() ? U("(not shown)") : autre->second;
    if (v2 != valeur) ecarts << cle + U(": by key \"") + valeur.left(80) + U("\", by click \"") + v2.left(80) + U("\"");
  }
  for (const auto& [cle, valeur] : parClic)
    if (!parCle.count(cle)) ecarts << cle + U(": shown by click only \"") + valeur.left(80) + U("\"");
  return ecarts.join(U("\n  "));
}

// Each grid with two rows or more a window shows: its first rows (at most
// LignesParGrille) reached one after the other by the keys (Ctrl+Home, then
// Down), then each by a click on a cell that is no check box, from the last
// to the first; both ways the row is the grid's current one, its dataset's
// record is on it, and the window's other controls and the record read the
// same on each row. The grids met, by name.
class GrillesParClesEtClics {
public:
  // The rows of a grid moved through, from its first.
  static constexpr int LignesParGrille = 40;

  QSet<QString> Montrees;  // every grid shown with two rows or more
  QSet<QString> Atteintes; // of those, the ones moved both ways
  QSet<QString> Laissees;  // of those, the ones left (GrillesLaissees)

  void Verifier(QWidget* page) {
    QWidget* fenetre = page->window();
    for (QAbstractItemView* g : GrillesDe(fenetre)) {
      const QString nom = NomWidget(g);
      const int lignes = g->model()->rowCount(g->rootIndex());
      if (lignes < 2 || !g->isEnabled() || Montrees.contains(nom)) continue;
      Montrees << nom;
      if (GrillesLaissees().count(nom)) {
        Laissees << nom;
        continue;
      }
      if (verifierGrille(fenetre, g, nom)) Atteintes << nom;
    }
  }

private:
  // A cell of the row that is no check box, scrolled into sight; -1: none.
  static int colonneCliquable(QAbstractItemView* g, int ligne) {
    auto* zyl = qobject_cast<TZyldbGrid*>(g);
    auto* table = qobject_cast<QTableView*>(g);
    for (int c = 0; c < g->model()->columnCount(g->rootIndex()); ++c) {
      if ((zyl && zyl->IsCaseACocher(c)) || (table && table->isColumnHidden(c))) continue;
      const QModelIndex cellule = g->model()->index(ligne, c, g->rootIndex());
      g->scrollTo(cellule);
      const QRect r = g->visualRect(cellule);
      if (r.isValid() && g->viewport()->rect().contains(r.center())) return c;
    }
    return -1;
  }
  static bool surLaLigne(QAbstractItemView* g, int ligne, const QString& nom, const char* comment) {
    if (g->currentIndex().row() != ligne) {
      ADD_FAILURE() << nom.toStdString() << ": " << comment << " left row " << g->currentIndex().row() << " current, not "
                    << ligne;
      return false;
    }
    if (auto* modele = qobject_cast<DataSetModel*>(g->model()); modele && modele->GetDataSet() && modele->GetDataSet()->Active())
      EXPECT_EQ(modele->CurrentRow(), ligne) << nom.toStdString() << ": " << comment
                                             << " highlighted a row and left the record on another";
    return true;
  }
  bool verifierGrille(QWidget* fenetre, QAbstractItemView* g, const QString& nom) {
    QPointer<QAbstractItemView> garde(g);
    // No current cell yet: the first one shown, as the focus gives it.
    if (!g->currentIndex().isValid()) {
      auto* table = qobject_cast<QTableView*>(g);
      int colonne = 0;
      while (table && colonne + 1 < g->model()->columnCount(g->rootIndex()) && table->isColumnHidden(colonne)) ++colonne;
      g->setCurrentIndex(g->model()->index(0, colonne, g->rootIndex()));
    }
    // By the keys: the first row (Ctrl+Home), then each next one (Down) the
    // keys reach (a hidden row is passed over), until the last
    std::vector<int> lignes;
    std::vector<std::map<QString, QString>> parCle;
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    // (in the order shown, which moved sections may make another than the rows')
    while (garde && g->currentIndex().isValid() && int(lignes.size()) < LignesParGrille &&
           std::find(lignes.begin(), lignes.end(), g->currentIndex().row()) == lignes.end()) {
      lignes.push_back(g->currentIndex().row());
      if (!surLaLigne(g, lignes.back(), nom, "the arrow key")) return false;
      parCle.push_back(EtatFenetre(fenetre, g));
      QTest::keyClick(g, Qt::Key_Down);
    }
    if (!garde) return false;
    auto* table = qobject_cast<QTableView*>(g);
    int visibles = 0;
    for (int r = 0; r < g->model()->rowCount(g->rootIndex()) && visibles < 2; ++r)
      visibles += table && table->isRowHidden(r) ? 0 : 1;
    if (lignes.size() < 2) {
      if (visibles < 2) {
        Montrees.remove(nom);  // one row shown: none to move to
        return false;
      }
      ADD_FAILURE() << nom.toStdString() << ": shows " << g->model()->rowCount(g->rootIndex())
                    << " rows and the keys reach one";
      return false;
    }
    // By clicks, from the last row to the first: each row shows as by the keys.
    for (std::size_t i = lignes.size(); i-- > 0;) {
      const int ligne = lignes[i];
      const int colonne = colonneCliquable(g, ligne);
      if (colonne < 0) {
        ADD_FAILURE() << nom.toStdString() << ": no cell of row " << ligne << " to click";
        return false;
      }
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                        g->visualRect(g->model()->index(ligne, colonne, g->rootIndex())).center());
      if (!garde || !surLaLigne(g, ligne, nom, "a click")) return false;
      const QString ecarts = Ecarts(parCle[i], EtatFenetre(fenetre, g));
      EXPECT_TRUE(ecarts.isEmpty()) << nom.toStdString() << ": row " << ligne
                                    << " reached by the keys and by a click shows otherwise:\n  " << ecarts.toStdString();
    }
    return true;
  }
};

// The windows that cannot run here, with why.
const std::map<QString, const char*>& FenetresExclues() {
  static const std::map<QString, const char*> fenetres = {
  };
  return fenetres;
}

// The actions that cannot run here, with why: window (the path's start) and
// a part of the action's name.
struct ActionLaissee {
  const char* fenetre;
  const char* action;
  const char* raison;
};
const std::vector<ActionLaissee>& ActionsLaissees() {
  static const std::vector<ActionLaissee> actions = {
  };
  return actions;
}

// The windows whose actions run the document converter (LibreOffice, on the
// case's own new profile, so started cold), with why: given three minutes
// rather than one; past it they fail as any other.
const std::map<QString, const char*>& FenetresLentes() {
  static const std::map<QString, const char*> fenetres = {
      {U("TFLettresPers2"), "a letter turned into a Word document and shown: two conversions, the first on a new profile"},
  };
  return fenetres;
}
void DelaisLents(BalayageFenetres::Options& o) {
  for (const auto& [classe, raison] : FenetresLentes()) o.DelaisClasses.insert(classe, 180000);
}

// The windows the consult-only profile may not open: the refusal it is
// told (in the sweep's journal) and why.
struct Refusee {
  const char* message;
  const char* raison;
};
const std::map<QString, Refusee>& RefuseesConsultation() {
  static const std::map<QString, Refusee> fenetres = {
      {U("TLoginGestionForm"), {"Vous n'avez pas accés à cette fonction", "the logins and profiles: the administrator's"}},
      {U("TFPassageManuel"),
       {"Vous n'avez pas l'autorisation d'accéder aux passages manuels", "the manual passages: function 6 (PassagesManuels)"}},
  };
  return fenetres;
}

// The windows that show nothing here by design (they still count as visited).
const std::map<QString, const char*>& FenetresSansAffichage() {
  static const std::map<QString, const char*> fenetres = {
      {U("TFStopProgrammes"), "shows only while another program of the family runs on the workstation"},
  };
  return fenetres;
}

// The windows that show with nothing a consult-only profile may work in
// them (their controls disabled for want of a right), with why.
const std::map<QString, const char*>& InertesConsultation() {
  static const std::map<QString, const char*> fenetres = {
      {U("TFormSuppression"), "the deletion tool: its deletion needs the tools' right (function 11)"},
  };
  return fenetres;
}

// The display settings any profile may choose, kept in a column of a table
// that otherwise holds records: the action (a part of its name) may change
// that column and no other.
struct ReglageAffichage {
  const char* action;
  const char* table;
  const char* colonne;
  const char* raison;
};
const std::vector<ReglageAffichage>& ReglagesAffichage() {
  static const std::vector<ReglageAffichage> reglages = {
      {"ButtonDivisionsTempo", "PARAM_APPLI", "ETAT_NO_DISPLAY_TEMPO",
       "whether the reports' division lists show the TEMPO divisions, as the reports' own lists offer every profile"},
  };
  return reglages;
}

// EXPECTED WRITES, TO BE KEPT EMPTY: a write this sweep sees under the
// consult-only login is a fault waiting for its mend, listed here only while
// it waits (two do today). Window: the
// path's start (a class, or a class and its values); action: a part of the
// action's name ("*": any); table, or generator ("G:" before its name; "*":
// any). A line that is no longer seen writing fails, so that a mend removes
// its line.
struct Connu {
  const char* fenetre;
  const char* action;
  const char* table;
  // Seen on the school with every installation option on alone.
  bool toutesOptions = false;
};
const std::vector<Connu>& ConnusEcrivant() {
  // The windows the sweep found writing once it switched every tab, typed
  // in the fields, chose grid rows and entered the dialogs within dialogs
  // (each write refused by the data layer's guard, not by its window first)
  // now check their right first: the aids' catalogue, the BIC codes' list,
  // the forgotten badges' settings, the statuses, the tools' repairs, the
  // youth cards' import history, the family quotient of any individual.
  static const std::vector<Connu> connus = {
      // With every service in use, browsing the receipts moves the wallets'
      // generator, no wallet written.
      {"TFEncaissement", "bouton Premier", "G:PORTE_MONNAIE", true},
  };
  return connus;
}

bool correspond(const Connu& c, const QString& chemin, const QString& action, const QString& table) {
  const QString fenetre = QString::fromLatin1(c.fenetre);
  return (chemin == fenetre || chemin.startsWith(fenetre + U(" "))) &&
         (QLatin1String(c.action) == QLatin1String("*") || action.contains(QString::fromUtf8(c.action))) &&
         (QLatin1String(c.table) == QLatin1String("*") || table == QString::fromLatin1(c.table));
}

// The write counters: a generator per table of records, moved by a trigger
// of the table at each row it inserts, updates or deletes, whoever writes,
// so that a check after each action reads again only the tables written.
constexpr const char* PrefixeCompteur = "BALW_";

// `toutes`: every table (a database beside the school's), else the tables of records.
void CompterEcritures(Attachment& att, bool toutes = false) {
  QStringList tables;
  {
    Transaction tr(att);
    Statement st(tr, U("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                       "and RDB$VIEW_BLR is null and coalesce(RDB$RELATION_TYPE, 0) = 0 order by 1"));
    st.open();
    while (st.next())
      if (toutes || !TablesHorsEnregistrements().count(st.value(0).toString())) tables << st.value(0).toString();
  }
  {
    Transaction tr(att);
    for (qsizetype i = 0; i < tables.size(); ++i)
      executeSql(tr, U("create generator %1%2").arg(QLatin1String(PrefixeCompteur)).arg(i));
    tr.commit();
  }
  {
    // Whatever account writes moves the counter.
    Transaction tr(att);
    for (qsizetype i = 0; i < tables.size(); ++i)
      executeSql(tr, U("grant usage on generator %1%2 to public").arg(QLatin1String(PrefixeCompteur)).arg(i));
    tr.commit();
  }
  Transaction tr(att);
  for (qsizetype i = 0; i < tables.size(); ++i)
    executeSql(tr, U("create trigger %1%2 for \"%3\" active after insert or update or delete position 32000 as "
                     "declare n bigint; begin n = gen_id(%1%2, 1); end")
                       .arg(QLatin1String(PrefixeCompteur))
                       .arg(i)
                       .arg(tables[i]));
  tr.commit();
}

// The user tables and generators of the database: a signature of each (row
// count and newest record version; the generator's value) read in a few
// statements after every action, the rows read only for a table whose
// signature changed.
class EtatBase {
public:
  // `prefixe` names the tables and generators of a database beside the
  // school's ("photos.gdb:PHOTO", "G:Etats.gdb:ARCHIVE_ETATS"); the tables
  // that are not records are those of the school's database.
  explicit EtatBase(Attachment& att, QString prefixe = QString()) : att_(att), prefixe_(std::move(prefixe)) {
    Transaction tr(att_);
    {
      Statement st(tr, U("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                         "and RDB$VIEW_BLR is null and coalesce(RDB$RELATION_TYPE, 0) = 0 order by 1"));
      st.open();
      while (st.next()) {
        const QString t = st.value(0).toString();
        if (!prefixe_.isEmpty() || !TablesHorsEnregistrements().count(t)) tables_ << t;
      }
    }
    {
      Statement st(tr, U("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                         "order by 1"));
      st.open();
      while (st.next())
        if (!st.value(0).toString().startsWith(QLatin1String(PrefixeCompteur))) generateurs_ << st.value(0).toString();
    }
    {
      // The write counters: each trigger and its generator share a name.
      Statement st(tr, U("select trim(RDB$TRIGGER_NAME), trim(RDB$RELATION_NAME) from RDB$TRIGGERS "
                         "where RDB$TRIGGER_NAME starting with '%1' order by 1").arg(QLatin1String(PrefixeCompteur)));
      st.open();
      while (st.next())
        if (tables_.contains(st.value(1).toString())) compteursTables_.push_back({st.value(0).toString(), st.value(1).toString()});
      QStringList colonnes;
      for (const auto& [g, t] : compteursTables_) colonnes << U("gen_id(\"%1\", 0)").arg(g);
      if (!colonnes.isEmpty()) requeteCompteurs_ = U("select ") + colonnes.join(U(", ")) + U(" from RDB$DATABASE");
    }
    if (!generateurs_.isEmpty()) {
      QStringList colonnes;
      for (const QString& g : generateurs_) colonnes << U("gen_id(\"%1\", 0)").arg(g);
      requeteGenerateurs_ = U("select ") + colonnes.join(U(", ")) + U(" from RDB$DATABASE");
    }
    if (!compteursTables_.isEmpty()) compteurs_ = ecritures();
    signature_ = signature();
    for (const QString& t : tables_) lignes_[t] = lignes(t);
  }
  const QStringList& Tables() const { return tables_; }
  // The table's columns, in the order of its rows' values.
  QStringList Colonnes(const QString& table) const { return colonnes_.value(table); }

  // Whether the changes of `table` (as Changements gives them) touch no
  // column but `colonne`.
  bool SeuleColonne(const QString& table, const QString& colonne, const QStringList& changes) {
    int position = -1;
    {
      Transaction tr(att_);
      Statement st(tr, U("select * from \"%1\" where 1 = 0").arg(table));
      st.open();
      position = st.columnIndex(colonne);
    }
    if (position < 0) return false;
    QList<QStringList> ajoutees, retirees;
    for (const QString& l : changes) {
      if (l.startsWith(U("+ "))) ajoutees << l.mid(2).split(U("|"));
      else if (l.startsWith(U("- "))) retirees << l.mid(2).split(U("|"));
    }
    if (ajoutees.size() != retirees.size()) return false;
    // Each row written is a row that was, but for that column (the rows
    // begin with the table's name).
    for (QStringList a : ajoutees) {
      bool trouvee = false;
      for (qsizetype i = 0; i < retirees.size() && !trouvee; ++i) {
        QStringList r = retirees[i];
        if (r.size() != a.size() || a.size() <= position + 1) continue;
        r[position + 1] = a[position + 1] = QString();
        if (r == a) {
          retirees.removeAt(i);
          trouvee = true;
        }
      }
      if (!trouvee) return false;
    }
    return true;
  }

  // What changed since the last call: per table or generator ("G:NAME"), the
  // rows added ("+ …") and removed ("- …"), or the generator's move. On a
  // database with the write counters of CompterEcritures, a table is read
  // again only when its counter moved, at this call or the one before (a
  // write committed by the next action), or, with `fin` (a window's end),
  // when it moved at any call since the last `fin` (a write committed later
  // still); without them, every table is read each time.
  std::map<QString, QStringList> Changements(bool fin = false) {
    std::map<QString, QStringList> changes;
    std::optional<QSet<QString>> relire;
    if (!compteursTables_.isEmpty()) {
      relire = suspectes_;
      suspectes_.clear();
      const QHash<QString, qint64> compteurs = ecritures();
      for (auto it = compteurs.cbegin(); it != compteurs.cend(); ++it)
        if (compteurs_.value(it.key()) != it.value()) {
          *relire << it.key();
          suspectes_ << it.key();
          ecritesDepuisFin_ << it.key();
        }
      compteurs_ = compteurs;
      if (fin) {
        *relire += ecritesDepuisFin_;
        ecritesDepuisFin_.clear();
      }
    }
    const QHash<QString, QString> s = signature(relire);
    for (auto it = s.cbegin(); it != s.cend(); ++it) {
      if (signature_.value(it.key()) == it.value()) continue;
      if (it.key().startsWith(U("G:"))) {
        changes[U("G:") + prefixe_ + it.key().mid(2)] << signature_.value(it.key()) + U(" -> ") + it.value();
        signature_[it.key()] = it.value();
        continue;
      }
      const QStringList apres = lignes(it.key());
      const QStringList& avant = lignes_[it.key()];
      QStringList& c = changes[prefixe_ + it.key()];
      for (const QString& l : apres)
        if (!avant.contains(l)) c << U("+ ") + l;
      for (const QString& l : avant)
        if (!apres.contains(l)) c << U("- ") + l;
      if (c.isEmpty()) c << U("(row versions changed, values the same)");
      lignes_[it.key()] = apres;
      signature_[it.key()] = it.value();
    }
    return changes;
  }

private:
  // Each counted table's counter (CompterEcritures).
  QHash<QString, qint64> ecritures() {
    QHash<QString, qint64> n;
    Statement st(lecture(), requeteCompteurs_);
    st.open();
    if (st.next())
      for (int i = 0; i < compteursTables_.size(); ++i) n.insert(compteursTables_[i].second, st.value(i).toLongLong());
    return n;
  }
  // The row count and newest record version of the tables `tables` (every
  // table when null), and every generator's value.
  QHash<QString, QString> signature(const std::optional<QSet<QString>>& tables = std::nullopt) {
    QHash<QString, QString> s;
    Transaction& tr = lecture();
    QStringList parties;
    for (const QString& t : tables_)
      if (!tables || tables->contains(t))
        parties << U("select cast('%1' as varchar(63)), count(*), max(RDB$RECORD_VERSION) from \"%1\"").arg(t);
    for (qsizetype i = 0; i < parties.size(); i += 100) {
      Statement st(tr, parties.mid(i, 100).join(U(" union all ")));
      st.open();
      while (st.next()) s.insert(st.value(0).toString().trimmed(), st.value(1).toString() + U("/") + st.value(2).toString());
    }
    if (!requeteGenerateurs_.isEmpty()) {
      Statement st(tr, requeteGenerateurs_);
      st.open();
      if (st.next())
        for (int i = 0; i < generateurs_.size(); ++i) s.insert(U("G:") + generateurs_[i], st.value(i).toString());
    }
    return s;
  }
  QStringList lignes(const QString& table) {
    QStringList l;
    Statement st(lecture(), U("select * from \"%1\"").arg(table));
    st.open();
    QStringList& colonnes = colonnes_[table];
    colonnes.clear();
    for (const ColumnInfo& c : st.columns()) colonnes << c.alias;
    while (st.next()) {
      QStringList valeurs{table};
      for (int i = 0; i < st.columnCount(); ++i) {
        // An amount as its figures (a null stays empty).
        const QVariant v = st.value(i);
        valeurs << (v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toString(2) : v.toString());
      }
      l << valeurs.join(U("|"));
    }
    l.sort();
    return l;
  }

  // One reading transaction for every check (read committed: each statement
  // sees what was committed before it), so that a check starts none.
  Transaction& lecture() {
    if (!lecture_) lecture_ = std::make_unique<Transaction>(att_, Isolation::ReadOnly);
    return *lecture_;
  }

  Attachment& att_;
  std::unique_ptr<Transaction> lecture_;
  QString prefixe_;
  QStringList tables_;
  QStringList generateurs_;
  QString requeteGenerateurs_;
  QHash<QString, QString> signature_;
  QList<std::pair<QString, QString>> compteursTables_;  // counter, table
  QString requeteCompteurs_;
  QHash<QString, qint64> compteurs_;
  QSet<QString> suspectes_, ecritesDepuisFin_;
  QHash<QString, QStringList> lignes_;
  QHash<QString, QStringList> colonnes_;
};

// Whether the changes of `table` by `action` are a display setting's
// (ReglagesAffichage): that column of its table, and no other.
bool ReglageAffichagePermis(EtatBase& base, const QString& action, const QString& table, const QStringList& lignes) {
  for (const ReglageAffichage& r : ReglagesAffichage())
    if (action.contains(QString::fromUtf8(r.action)) && table == QLatin1String(r.table) &&
        base.SeuleColonne(table, QString::fromLatin1(r.colonne), lignes))
      return true;
  return false;
}

// The databases the program writes: the school's, and beside it its photo
// database, its reports database (the archive of printed reports) and its
// letters database.
struct Bases {
  explicit Bases(const QString& dbPath)
      : photos(Attachment::attach(TestDb::optionsFor(Schema::photosPathBeside(dbPath)))),
        etats(Attachment::attach(TestDb::optionsFor(Schema::reportsPathBeside(dbPath)))),
        courriers(Attachment::attach(TestDb::optionsFor(Schema::lettersPathBeside(dbPath)))) {}
  std::unique_ptr<Attachment> photos, etats, courriers;
};

class BalayageFenetresTest : public ProgrammeConsultationTest, public ::testing::WithParamInterface<int> {
protected:
  BalayageFenetresTest() {
    codeAdministrateur = codeComptes = U(Code);
    // The windows that restart the program for their run (the scholarships'
    // payment, the closings) run in place, as under General/debug.
    reglagesGeneraux = U("debug=1\r\n");
  }
  void SetUp() override {
    ProgrammeConsultationTest::SetUp();
    if (HasFatalFailure()) return;
    // A restart asked all the same starts a program that does nothing.
    TLancerVRKv2::SetProgrammeLanceur(U("/bin/true"));
  }
  void TearDown() override {
    TLancerVRKv2::SetProgrammeLanceur(QString());
    ProgrammeConsultationTest::TearDown();
  }
  void preparer() override {
    fichiers = tmp.path() + "/fichiers";
    QDir().mkpath(fichiers);
    // Today's cafeteria sale of DUPONT Chloé with its two articles: what the
    // cafeteria details' window shows when it opens.
    exec("insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, MONTANT) values "
         "(16100, current_date, '1899-12-30 10:05:00', 3, 5, 3, 0, 0, 8.00)");
    exec("insert into CFDETAIL (ID, IDPASSAGE, INDIVIDU, DESIGNATIONARTICLE, FAMILLEARTICLE, QUANTITE, PRIXUNITAIRE) "
         "values (16100, 16100, 3, 'Menu', 1, 1, 6.70)");
    exec("insert into CFDETAIL (ID, IDPASSAGE, INDIVIDU, DESIGNATIONARTICLE, FAMILLEARTICLE, QUANTITE, PRIXUNITAIRE) "
         "values (16101, 16100, 3, 'Jus d''orange', 2, 1, 1.30)");
    // An installation with its report templates (the project's), so that
    // every report is previewed and what follows a preview is reached, and
    // the school's photo, reports and letters databases beside it; a copy
    // of a report archived, that the archives' window shows.
    QDir().mkpath(home + "/client");
    ASSERT_TRUE(QFile::link(U(VARNOKE_REPORT_TEMPLATES), home + "/client/Etats"));
    // The consult-only sweep reads again, after each action, the tables written.
    const bool compter = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                             .startsWith(U("NoWindowWritesUnderAConsultOnlyLogin"));
    // The consult-only sweep's school alone holds the receipts of the last
    // days, that the receipts window shows as it opens: one without a
    // receipt number (printing it numbers it), a debit rejected (its box,
    // shown for a debit, restores it). The longest values' school keeps
    // the receipts it had: its sweep needs none of these.
    if (compter) Ecole::Encaissements::AjouterCesJours(*db);
    // Regimes with an OGIL code, without and with one not in the list: the
    // OGIL regimes' grid shows a code that changes from row to row.
    if (compter) Ecole::OgilLiens::Ajouter(*db);
    std::unique_ptr<Attachment> photos = Schema::createPhotosDatabase(TestDb::optionsFor(Schema::photosPathBeside(dbPath)));
    std::unique_ptr<Attachment> etats = Schema::createReportsDatabase(TestDb::optionsFor(Schema::reportsPathBeside(dbPath)));
    {
      Transaction tr(*etats);
      executeSql(tr, U("insert into ETATS (DESIGNATION, IS_ARCHIVE, LASTNUM) values ('Absences au restaurant', 1, 1)"));
      executeSql(tr, U("insert into ARCHIVE_ETATS (ID, DESIGNATION, JOUR, NUM, ETAT) values "
                       "(gen_id(ARCHIVE_ETATS, 1), 'Absences au restaurant', current_timestamp, 1, 'x')"));
      tr.commit();
    }
    std::unique_ptr<Attachment> courriers =
        Schema::createLettersDatabase(TestDb::optionsFor(Schema::lettersPathBeside(dbPath)));
    if (QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
            .startsWith(U("NoWindowWritesUnderAConsultOnlyLoginWithEveryOptionOn"))) {
      Ecole::Options::ToutesActivees(*db);
      // The cheque slip's receipts moved to today, so that its slip, numbered
      // in this school, shows them and keeps its number.
      Ecole::Bordereau::Ajouter(*db);
      exec("update FINANCES set DATE_ENCAISSEMENT = dateadd(day, datediff(day from DATE_ENCAISSEMENT to current_date), "
           "DATE_ENCAISSEMENT) where ID between 720000 and 720999");
    }
    if (compter) {
      CompterEcritures(*db);
      for (Attachment* a : {photos.get(), etats.get(), courriers.get()}) CompterEcritures(*a, true);
    }
  }

  void balayerConsultation();

  QString fichiers;
};

// What the windows of a case's share of the registry did, summed.
struct Totaux {
  int entrees = 0, ouvertes = 0, actions = 0, pages = 0, saisies = 0, lignes = 0, fenetres = 0, profondes = 0,
      voisines = 0, legendes = 0;
  void ajouter(const RapportFenetre& r) {
    ++entrees;
    ouvertes += r.Ouverte ? 1 : 0;
    actions += int(r.Actions.size());
    pages += r.Pages;
    saisies += r.Saisies;
    lignes += r.Lignes;
    fenetres += r.Fenetres;
    profondes += r.Profondes;
    voisines += r.Voisines;
  }
  std::string texte() const {
    return std::to_string(entrees) + " entries (" + std::to_string(ouvertes) + " shown), " + std::to_string(actions) +
           " actions, " + std::to_string(pages) + " pages switched to, " + std::to_string(saisies) +
           " fields filled (" + std::to_string(lignes) + " grid rows selected), " + std::to_string(fenetres) +
           " windows within (" + std::to_string(profondes) + " two deep or more, " + std::to_string(voisines) +
           " beside, not modal), " + std::to_string(legendes) + " windows and pages checked for cut captions";
  }
};

// What a sweep leaves unreached in a window, with why: the window (the
// path's start: a class, or "TFoo > TBar"), a part of the field's or the
// window's line in the report ("case CheckX", "> TFBar"), the reason.
struct Laisse {
  const char* fenetre;
  const char* ce;
  const char* raison;
};

// The fields, boxes, lists and grids left under the consult-only login, and
// the windows within left.
const std::vector<Laisse>& ChampsLaissesConsultation() {
  static const std::vector<Laisse> laisses = {};
  return laisses;
}

// The same under the administrator, on the school of the longest values.
const std::vector<Laisse>& ChampsLaissesAdministrateur() {
  static const std::vector<Laisse> laisses = {};
  return laisses;
}

// Each sweep reaches, in every window it showed, every field, box, list and
// grid of several rows shown while it filled (its rules aside, in the
// report's ChampsRegle), and sweeps every window an action opened: what it
// leaves fails, naming it, unless listed with its reason. `vus` marks the
// lines met.
class Atteintes {
public:
  explicit Atteintes(const std::vector<Laisse>& liste) : liste_(liste), vus_(liste.size(), false) {}
  void Verifier(const FenetreRegistre& w, const RapportFenetre& r) {
    if (r.DelaiDepasse) return;  // said by VerifierRapport
    for (const QString& champ : r.ChampsLaisses)
      if (!listee(champ))
        ADD_FAILURE() << "window " << w.Nom().toStdString() << ": a field shown never filled: " << champ.toStdString();
    for (const QString& fenetre : r.FenetresLaissees)
      if (!listee(fenetre))
        ADD_FAILURE() << "window " << w.Nom().toStdString() << ": a window opened and never swept: " << fenetre.toStdString();
  }
  // The lines of the classes swept that nothing met any longer.
  void VerifierListe(const QSet<QString>& classes) const {
    for (size_t i = 0; i < liste_.size(); ++i)
      if (classes.contains(QString::fromLatin1(liste_[i].fenetre).section(U(" "), 0, 0)) && !vus_[i])
        ADD_FAILURE() << "a field or window left is reached (remove its line): " << liste_[i].fenetre << ", " << liste_[i].ce;
  }

private:
  bool listee(const QString& ligne) {
    for (size_t i = 0; i < liste_.size(); ++i) {
      const QString fenetre = QString::fromLatin1(liste_[i].fenetre);
      if ((ligne.startsWith(fenetre + U(" : ")) || ligne.startsWith(fenetre + U(" > "))) &&
          ligne.contains(QString::fromUtf8(liste_[i].ce))) {
        vus_[i] = true;
        return true;
      }
    }
    return false;
  }
  const std::vector<Laisse>& liste_;
  std::vector<bool> vus_;
};

// The captions checked: every window shown (each entry's and each window
// within it) and every page shown in them.
void VerifierLegendes(const Totaux& t) {
  EXPECT_EQ(t.legendes, t.ouvertes + t.fenetres + t.pages) << "a window or page shown without its captions checked";
}

// The registry's entries of a case: every n-th class.
QSet<QString> PartDuRegistre(int tranche, int tranches) {
  const QStringList classes = ClassesFenetresEnregistrees();
  QSet<QString> part;
  for (qsizetype i = tranche; i < classes.size(); i += tranches) part << classes[i];
  return part;
}

// With one class alone (VARNOKE_BALAYAGE_CLASSE), which case sweeps it.
void DireTrancheDeLaClasse() {
  const QString seule = qEnvironmentVariable("VARNOKE_BALAYAGE_CLASSE");
  if (seule.isEmpty()) return;
  for (int t = 0; t < Tranches; ++t)
    if (PartDuRegistre(t, Tranches).contains(seule)) std::cout << seule.toStdString() << " is in share " << t << std::endl;
}

// The failures a window's report holds whatever the test: its delay passed,
// a page left unseen, nothing done in a window shown.
void VerifierRapport(const FenetreRegistre& w, const RapportFenetre& r, bool inerte = false) {
  EXPECT_FALSE(r.DelaiDepasse) << "window " << w.Nom().toStdString() << " still busy at its delay after "
                               << r.Actions.size() << " actions: " << r.Actions.mid(r.Actions.size() - 20).join(U(" / ")).toStdString();
  EXPECT_TRUE(r.PagesLaissees.isEmpty()) << "window " << w.Nom().toStdString() << ": pages never shown: "
                                         << r.PagesLaissees.join(U(" / ")).toStdString();
  if (r.Ouverte && !inerte)
    EXPECT_FALSE(r.Actions.isEmpty()) << "window " << w.Nom().toStdString() << " showed and nothing was done in it";
}

// The consult-only sweep of the case's share: no window writes.
void BalayageFenetresTest::balayerConsultation() {
  const int tranche = GetParam();
  // The school with every installation option on, or the plain one.
  const bool toutesOptions = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                 .startsWith(U("NoWindowWritesUnderAConsultOnlyLoginWithEveryOptionOn"));
  repondreLogin();
  options.FenetreOuverte = [&](TFClientMain& f) {
    std::unique_ptr<Attachment> att = attachAgain();
    Bases autres(dbPath);
    std::vector<std::unique_ptr<EtatBase>> bases;
    bases.push_back(std::make_unique<EtatBase>(*att));
    bases.push_back(std::make_unique<EtatBase>(*autres.photos, U("photos.gdb:")));
    bases.push_back(std::make_unique<EtatBase>(*autres.etats, U("Etats.gdb:")));
    bases.push_back(std::make_unique<EtatBase>(*autres.courriers, U("courriers.gdb:")));
    EtatBase& base = *bases.front();
    int annee = 0;
    {
      Transaction tr(*att);
      annee = selectValue(tr, U("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
    }
    std::vector<bool> connusVus(ConnusEcrivant().size(), false);
    BalayageFenetres::Options o;
    o.DossierFichiers = fichiers;
    o.Login = U(Ecole::Droits::Login);
    o.Code = U(Code);
    DelaisLents(o);
    o.ActionLaissee = [](const QString& chemin, const QString& action) {
      for (const ActionLaissee& a : ActionsLaissees())
        if ((chemin == QLatin1String(a.fenetre) || chemin.startsWith(QLatin1String(a.fenetre) + U(" "))) &&
            action.contains(QString::fromUtf8(a.action)))
          return true;
      return false;
    };
    BalayageFenetres balayage(f, o);
    // The data layer refuses a write no window refused first: the window
    // lacks its check (docs/sessions.md, "Rights held by the data layer").
    // Every decision is counted: the guard answered on the sweep's thread.
    std::vector<std::pair<QString, QString>> refusees;  // table, what it was refused to
    int decisions = 0;
    GardeDroitsSession::Instance().Observateur = [&](const DecisionGarde& d) {
      ++decisions;
      if (d.issue == DecisionGarde::Issue::Refus) refusees.emplace_back(d.table, d.cible.nom);
    };
    balayage.ApresAction = [&](const QString& chemin, const QString& action) {
      // A write refused by the data layer is a finding as a write is (the
      // known ones listed by their table).
      for (const auto& [table, cible] : refusees) {
        bool connu = false;
        for (size_t i = 0; i < ConnusEcrivant().size(); ++i)
          if (ConnusEcrivant()[i].toutesOptions == toutesOptions && correspond(ConnusEcrivant()[i], chemin, action, table))
            connu = connusVus[i] = true;
        if (!connu)
          ADD_FAILURE() << "window " << chemin.toStdString() << ", action " << action.toStdString()
                        << ": a write the window did not refuse, refused by the data layer: " << table.toStdString()
                        << " (" << cible.toStdString() << ")";
      }
      refusees.clear();
      std::map<QString, QStringList> changes;
      // At a window's end, every table written while it showed is read again.
      const bool fin = action == U("fermeture") && !chemin.contains(U(" > "));
      for (const auto& b : bases) changes.merge(b->Changements(fin));
      OterPorteMonnaieVides(changes, base.Colonnes(U("PORTE_MONNAIE")), annee);
      OterTravailPoste(changes, base.Colonnes(U("R_DROITS_CONSTATES_NEW")));
      OterLibellesVentilations(changes, base.Colonnes(U("VENTILATION")));
      OterTravauxAttribues(changes, chemin, action, [&](const QString& t) { return base.Colonnes(t); });
      OterArchivesImpression(changes, chemin, action);
      for (const auto& [table, lignes] : changes) {
        bool connu = false;
        for (size_t i = 0; i < ConnusEcrivant().size(); ++i)
          if (ConnusEcrivant()[i].toutesOptions == toutesOptions && correspond(ConnusEcrivant()[i], chemin, action, table))
            connu = connusVus[i] = true;
        if (!connu && ReglageAffichagePermis(base, action, table, lignes)) connu = true;
        if (!connu)
          ADD_FAILURE() << "window " << chemin.toStdString() << ", action " << action.toStdString() << ": "
                        << table.toStdString() << " written\n"
                        << lignes.mid(0, 12).join(U("\n")).toStdString();
      }
      // A restore or a reconnection replaces the database under the program.
      const Attachment* programme = GetGlobalConnection();
      if (!programme || !programme->isConnected())
        ADD_FAILURE() << "window " << chemin.toStdString() << ", action " << action.toStdString()
                      << ": the program's database connection was closed";
    };
    // Every window and page shown, its captions whole (each cut caption said once).
    Totaux totaux;
    QSet<QString> coupeesVues;
    GrillesParClesEtClics grilles;
    balayage.FenetreMontree = [&](const QString& chemin, QWidget* w) {
      grilles.Verifier(w);
      ++totaux.legendes;
      for (const QString& coupee : LegendesCoupees(*w)) {
        const QString cle = chemin.section(U(" > "), -1) + U(": ") + coupee;
        if (coupeesVues.contains(cle)) continue;
        coupeesVues << cle;
        ADD_FAILURE() << "caption cut in " << chemin.toStdString() << ": " << coupee.toStdString();
      }
    };
    const QSet<QString> part = PartDuRegistre(tranche, Tranches);
    DireTrancheDeLaClasse();
    Atteintes atteintes(ChampsLaissesConsultation());
    QSet<QString> balayees;
    QSet<QString> visitees;
    int exclues = 0;
    for (const QString& c : part) exclues += FenetresExclues().count(c) ? 1 : 0;
    int entrees = 0;
    for (const FenetreRegistre& w : FenetresRegistre()) {
      if (!part.contains(w.Classe) || FenetresExclues().count(w.Classe)) continue;
      ++entrees;
      // One class alone, to look at a window's sweep.
      if (const QString seule = qEnvironmentVariable("VARNOKE_BALAYAGE_CLASSE"); !seule.isEmpty() && seule != w.Classe) {
        visitees << w.Classe;
        --entrees;
        continue;
      }
      SCOPED_TRACE(w.Nom().toStdString());
      const RapportFenetre r = balayage.Balayer(w);
      totaux.ajouter(r);
      balayees << w.Classe;
      VerifierRapport(w, r, InertesConsultation().count(w.Classe) > 0);
      atteintes.Verifier(w, r);
      // The receipts of the last days shown: the rejected-debit box, shown
      // on a debit only, reached (the print pressed on the receipt without
      // a number with it).
      // (With every option on, the cheque slip's receipts of today come
      // first: the plain school's case reaches the box.)
      if (w.Classe == U("TFEncaissement") && r.Ouverte && !toutesOptions)
        EXPECT_FALSE(r.Actions.filter(U("case CheckBoxPrelevementRejeter")).isEmpty())
            << "window " << w.Nom().toStdString() << " never showed a debit's \"Prélèvement rejeté\": "
            << r.Actions.join(U(" / ")).toStdString();
      if (InertesConsultation().count(w.Classe))
        EXPECT_TRUE(r.Actions.isEmpty()) << "window " << w.Nom().toStdString()
                                         << " was worked in: remove its line of the windows with nothing to work";
      // A window that does not show is a failure, unless listed with its reason.
      const auto refus = RefuseesConsultation().find(w.Classe);
      if (r.Ouverte) {
        visitees << w.Classe;
        EXPECT_FALSE(FenetresSansAffichage().count(w.Classe) || refus != RefuseesConsultation().end())
            << "window " << w.Nom().toStdString() << " showed: remove its line of the windows that do not show";
      } else if (FenetresSansAffichage().count(w.Classe)) {
        visitees << w.Classe;
      } else if (refus != RefuseesConsultation().end()) {
        visitees << w.Classe;
        EXPECT_FALSE(r.Journal.filter(QString::fromUtf8(refus->second.message)).isEmpty())
            << "window " << w.Nom().toStdString() << " did not show without saying \"" << refus->second.message
            << "\": " << r.Journal.join(U(" / ")).toStdString();
      } else {
        ADD_FAILURE() << "window " << w.Nom().toStdString() << " did not show: "
                      << (r.ErreurOuverture.isEmpty() ? r.Journal.join(U(" / ")) : r.ErreurOuverture).toStdString();
      }
      if (qEnvironmentVariableIsSet("VARNOKE_BALAYAGE_DETAIL"))
        std::cout << w.Nom().toStdString() << (r.Ouverte ? "" : " (not shown)") << "\n  "
                  << r.Actions.join(U("\n  ")).toStdString() << "\n  | " << r.Journal.join(U("\n  | ")).toStdString()
                  << "\n  left by rule: " << r.ChampsRegle.join(U("\n  left by rule: ")).toStdString() << std::endl;
    }
    EXPECT_EQ(visitees.size(), part.size() - exclues);
    if (qEnvironmentVariableIsSet("VARNOKE_BALAYAGE_DETAIL"))
      std::cout << "grids moved by key and by click:\n  " << QStringList(grilles.Atteintes.values()).join(U("\n  ")).toStdString()
                << std::endl;
    // Every grid shown with rows moved by a key and by a click, but the ones left with their reason.
    EXPECT_EQ(grilles.Atteintes, grilles.Montrees - grilles.Laissees)
        << "grids shown and not moved both ways: "
        << QStringList((grilles.Montrees - grilles.Laissees - grilles.Atteintes).values()).join(U(", ")).toStdString();
    for (const auto& [grille, raison] : GrillesLaissees()) {
      const QString classe = grille.section(U(":"), 0, 0);
      bool ici = false;
      for (const QString& c : part) ici = ici || c == classe;
      if (ici && qEnvironmentVariable("VARNOKE_BALAYAGE_CLASSE").isEmpty())
        EXPECT_TRUE(grilles.Laissees.contains(grille)) << "a grid left no longer shows (remove its line): " << grille.toStdString();
    }
    // Every entry of the share swept, and in it what a user reaches.
    EXPECT_EQ(totaux.entrees, entrees);
    EXPECT_GE(totaux.actions, totaux.entrees);
    std::cout << "consult-only sweep, share " << tranche << ": " << totaux.texte() << ", " << decisions
              << " guard decisions, " << grilles.Atteintes.size() << " grids moved by key and by click ("
              << grilles.Montrees.size() << " shown with rows, " << grilles.Laissees.size() << " left)" << std::endl;
    atteintes.VerifierListe(balayees);
    VerifierLegendes(totaux);
    for (size_t i = 0; i < ConnusEcrivant().size(); ++i) {
      const QString fenetre = QString::fromLatin1(ConnusEcrivant()[i].fenetre);
      bool ici = false;
      for (const QString& c : part) ici = ici || fenetre.section(U(" "), 0, 0) == c;
      const QString seule = qEnvironmentVariable("VARNOKE_BALAYAGE_CLASSE");
      if (!seule.isEmpty() && fenetre.section(U(" "), 0, 0) != seule) ici = false;
      if (ConnusEcrivant()[i].toutesOptions != toutesOptions) ici = false;
      if (ici)
        EXPECT_TRUE(connusVus[i]) << "a known finding no longer writes (empty its line): " << ConnusEcrivant()[i].fenetre
                                  << ", " << ConnusEcrivant()[i].action << ", " << ConnusEcrivant()[i].table;
    }
    GardeDroitsSession::Instance().Observateur = nullptr;
    if (qEnvironmentVariable("VARNOKE_BALAYAGE_CLASSE").isEmpty())
      EXPECT_GT(decisions, 0) << "the data layer's guard was asked nothing during the sweep";
    // The letters database's shared module, made by the first window that
    // reads the letters, belongs to the application: let go with the
    // program's engine too, not after it.
    delete DataModCourrier();
    EXPECT_EQ(FermerPrincipale(f).toStdString(), "") << "windows kept the program from closing";
    QCoreApplication::quit();
  };
  EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
}

TEST_P(BalayageFenetresTest, NoWindowWritesUnderAConsultOnlyLogin) { balayerConsultation(); }

// The same on the school with every installation option that shows controls
// the plain school hides (Ecole::Options::ToutesActivees): the reservation
// planning's button, the IBAN mode's fields, the smart cards', the youth
// cards' and the scanning control's.
TEST_P(BalayageFenetresTest, NoWindowWritesUnderAConsultOnlyLoginWithEveryOptionOn) { balayerConsultation(); }

class ValeursLonguesTest : public SchoolDbTest {};

// The school of the longest values: every text filled is as long as its
// column, every amount and date filled holds its new value, on every row
// and on one row at least (a table the school leaves empty gets a row), the
// keys and the columns the program parses keep the school's, and the school
// still logs its administrator in. Every text column of the school is
// counted: filled, or left with its reason.
TEST_F(ValeursLonguesTest, EveryFilledColumnHoldsItsLongestValueAndTheKeysStay) {
  const QVariant admin = scalar("select PROFIL from USERS where LOGIN = 'admin' and PASS = 'admin'");
  const QVariant badge = scalar("select BADGE from INDIVIDU where ID = ?", {Ecole::Individu::MartinLea});
  const QStringList remplies = Ecole::ValeursLongues::Remplir(*db);
  EXPECT_TRUE(remplies.contains(U("INDIVIDU.NOM")));
  EXPECT_TRUE(remplies.contains(U("INDIVIDU.PRENOM")));
  EXPECT_TRUE(remplies.contains(U("FINANCES.MONTANT")));
  Transaction tr(*db, Isolation::ReadOnly);
  const Ecole::ValeursLongues::Plan plan = Ecole::ValeursLongues::Preparer(tr);
  const auto raison = [&](const char* colonne) {
    const auto it = plan.laissees.find(U(colonne));
    return it == plan.laissees.end() ? U("(filled)") : it->second;
  };
  EXPECT_EQ(raison("INDIVIDU.ID"), U("a key"));
  EXPECT_EQ(raison("RESPONSABLE_ELEVE.IDELEVE"), U("a key"));
  EXPECT_EQ(raison("INDIVIDU.BADGE"), U("a badge number"));
  EXPECT_EQ(raison("RESPONSABLE.RIB"), U("an IBAN or a RIB"));
  // Named in lower case by the mail settings, a server's name all the same.
  EXPECT_EQ(raison("PARAM_MAIL.host"), U("a server"));
  int textes = 0;
  QStringList sansLigne;
  for (const Ecole::ValeursLongues::Colonne& c : plan.remplies) {
    const QString colonne = c.table + U(".") + c.nom;
    QString attendu;
    if (c.type == 14 || c.type == 37) attendu = Ecole::ValeursLongues::Texte(c.longueur);
    else if (c.type == 261) attendu = Ecole::ValeursLongues::Texte(2000);
    else if (c.type != 12 && c.type != 35) attendu = Ecole::ValeursLongues::Montant(c.precision, c.echelle);
    if (!attendu.isEmpty()) {
      Statement st(tr, U("select count(*), count(iif(\"%2\" is not distinct from ?, 1, null)) from \"%1\"")
                           .arg(c.table, c.nom));
      st.setParam(0, attendu);
      st.open();
      ASSERT_TRUE(st.next());
      EXPECT_EQ(st.value(0).toLongLong(), st.value(1).toLongLong())
          << colonne.toStdString() << " not filled with " << attendu.toStdString();
      if (st.value(1).toLongLong() == 0) sansLigne << colonne;
      else textes += (c.type == 14 || c.type == 37) ? 1 : 0;
    } else {
      Statement st(tr, U("select count(*), count(iif(\"%2\" is not null and not (extract(month from \"%2\") = 1 "
                         "and extract(day from \"%2\") = 1 or extract(month from \"%2\") = 12 and extract(day from "
                         "\"%2\") = 31), 1, null)), count(\"%2\") from \"%1\"")
                           .arg(c.table, c.nom));
      st.open();
      ASSERT_TRUE(st.next());
      EXPECT_EQ(st.value(1).toLongLong(), 0) << colonne.toStdString() << " has a date off its year's edges";
      if (st.value(0).toLongLong() == 0) sansLigne << colonne;
    }
  }
  EXPECT_EQ(sansLigne, QStringList()) << "filled columns of tables without a row";
  // Every table holds a row, but the program's machinery and the few left
  // empty with their reason.
  QStringList vides;
  {
    Statement st(tr, U("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                       "and RDB$VIEW_BLR is null and coalesce(RDB$RELATION_TYPE, 0) = 0 order by 1"));
    st.open();
    while (st.next()) {
      const QString table = st.value(0).toString();
      if (Ecole::ValeursLongues::TablesLaissees().contains(table)) continue;
      if (scalar(U("select count(*) from \"%1\"").arg(table)).toLongLong() == 0) vides << table;
    }
  }
  QStringList videsLaissees;
  for (const auto& [table, pourquoi] : Ecole::ValeursLongues::TablesVidesLaissees()) videsLaissees << table;
  EXPECT_EQ(vides, videsLaissees);
  // Every text column of the school's tables: filled on every row, or left
  // with its reason.
  int laisseesTexte = 0, colonnesTexte = 0;
  {
    Statement st(tr, U("select trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf "
                       "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE join RDB$RELATIONS r on "
                       "r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and "
                       "r.RDB$VIEW_BLR is null and coalesce(r.RDB$RELATION_TYPE, 0) = 0 and f.RDB$COMPUTED_BLR is null "
                       "and f.RDB$FIELD_TYPE in (14, 37)"));
    st.open();
    while (st.next()) {
      ++colonnesTexte;
      const auto laissee = plan.laissees.find(st.value(0).toString());
      if (laissee != plan.laissees.end()) ++laisseesTexte;
      else EXPECT_TRUE(remplies.contains(st.value(0).toString())) << st.value(0).toString().toStdString();
    }
  }
  EXPECT_EQ(textes + laisseesTexte, colonnesTexte);
  EXPECT_EQ(textes, 191) << "text columns filled, each on every row of its table";
  tr.commit();
  EXPECT_EQ(Ecole::ValeursLongues::Texte(7), U("Éloïse-"));
  EXPECT_EQ(Ecole::ValeursLongues::Texte(13).size(), 13);
  EXPECT_FALSE(Ecole::ValeursLongues::Texte(13).endsWith(U(" ")));
  EXPECT_EQ(scalar("select PROFIL from USERS where LOGIN = 'admin' and PASS = 'admin'"), admin);
  EXPECT_EQ(scalar("select BADGE from INDIVIDU where ID = ?", {Ecole::Individu::MartinLea}), badge);
}

// The engine's words for a value that does not fit its statement, a
// conversion refused or a statement that failed, and the sweep's own mark of
// an error that reached it: any of them in what a window showed is a fault.
bool erreurMontree(const QString& ligne) {
  // A run the sweep's clicks cancelled (its progress window closed) is the
  // user's choice, not an error.
  if (ligne.endsWith(U("Opération annulée"))) return false;
  // The grids of services' prestations show nine columns at most: a window
  // that meets more says so in its own words, not an engine error.
  if (ligne.contains(U("On ne peut afficher plus de 9 prestations par service"))) return false;
  // A request the user typed or loaded (the SQL consoles "Requête", the
  // tools' page "Requête" and "Selection", the individuals' free export
  // request; the sweep's « 42 », an empty one) that the database refuses is
  // said in French, followed by the engine's answer, which is what the user
  // corrects.
  if (ligne.contains(U("La requête n'a pas été exécutée : la base de données l'a refusée.\n"))) return false;
  // The GEP import given a file whose folder holds no GEP file (the sweep's
  // « 42 ») says so, with the folder, in its own words.
  if (ligne.contains(U(": Erreur numero 2 sur le fichier Fichier GEP non présent dans : "))) return false;
  static const QRegularExpression motif(
      U("truncation|overflow|arithmetic exception|conversion error|Dynamic SQL Error|transliterate|malformed string|"
        "expected length|SQLSTATE|SQL error code|validation error|Invalid token|Token unknown|Column unknown|"
        "Impossible de commencer l'impression|"
        "(^|: )erreur\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return motif.match(ligne).hasMatch();
}

// What does not run under the school's administrator, with why: window (the
// path's start) and a part of the action's name (empty: the whole window).
const std::vector<ActionLaissee>& LaisseesAdministrateur() {
  static const std::vector<ActionLaissee> actions = {
      {"TFRestauration", "", "restores a backup over the database the program runs on"},
      {"TSaveRestoreForm", "", "restores a backup over the database the program runs on"},
      {"TFOutils", "Button4", "the external re-indexing: lets the program's connections go and ends the program"},
      {"TFOutils", "Button3", "the re-indexing: lets the access server go, waits 20 s, then opens the restoration's repair (left)"},
  };
  return actions;
}

// ERRORS STILL SHOWN, TO BE EMPTIED: what this run finds today and is not
// mended yet, each a fault waiting for its mend. Window class; a part of the
// journal's line. A line that is no longer seen fails, so that a mend
// removes its line.
struct ErreurConnue {
  const char* fenetre;
  const char* texte;
};
const std::vector<ErreurConnue>& ErreursConnues() {
  static const std::vector<ErreurConnue> erreurs = {};
  return erreurs;
}

// The window left wherever it is met: swept, or within another ("TFOutils > TSaveRestoreForm").
bool laisseeAdministrateur(const QString& chemin, const QString& action) {
  for (const ActionLaissee& a : LaisseesAdministrateur())
    for (const QString& fenetre : chemin.split(U(" > ")))
      if ((fenetre == QLatin1String(a.fenetre) || fenetre.startsWith(QLatin1String(a.fenetre) + U(" "))) &&
          action.contains(QString::fromUtf8(a.action)))
        return true;
  return false;
}

// Every window of the registry, each action of it, every report previewed
// and printed to PDF, run by the school's administrator (every right) on the
// school of the longest values: no window shows an error of the engine (a
// text cut short by a statement, an amount past its type, a conversion
// refused) nor lets one reach the sweep; the program does not stop.
TEST_P(BalayageFenetresTest, NoWindowShowsAnErrorOnTheLongestValues) {
  const int tranche = GetParam();
  // The installation of `preparer` (its report templates, its photo,
  // reports and letters databases), with the optional Occitanie tables, the
  // smart cards' column and the scanning control program's table, so that
  // every window reads its own tables.
  {
    std::unique_ptr<Attachment> att = attachAgain();
    Ecole::Options::TablesOptionnelles(*att);
    ASSERT_GT(Ecole::ValeursLongues::Remplir(*att).size(), 300);
  }
  RepondreLogin(U(Ecole::User::Admin), U("admin"));
  options.FenetreOuverte = [&](TFClientMain& f) {
    BalayageFenetres::Options o;
    o.DossierFichiers = fichiers;
    o.Login = U(Ecole::User::Admin);
    o.Code = U(Code);
    DelaisLents(o);
    o.ActionLaissee = [](const QString& chemin, const QString& action) {
      return laisseeAdministrateur(chemin, action);
    };
    BalayageFenetres balayage(f, o);
    // The administrator's writes pass the data layer's guard: asked all the same.
    int decisions = 0;
    GardeDroitsSession::Instance().Observateur = [&](const DecisionGarde&) { ++decisions; };
    const QSet<QString> part = PartDuRegistre(tranche, Tranches);
    DireTrancheDeLaClasse();
    Totaux totaux;
    Atteintes atteintes(ChampsLaissesAdministrateur());
    QSet<QString> balayees;
    int entrees = 0;
    std::vector<bool> connuesVues(ErreursConnues().size(), false);
    const QString seule = qEnvironmentVariable("VARNOKE_BALAYAGE_CLASSE");
    for (size_t k = 0; k < ErreursConnues().size(); ++k) {
      const QString classe = QString::fromLatin1(ErreursConnues()[k].fenetre);
      connuesVues[k] = !part.contains(classe) || (!seule.isEmpty() && seule != classe);
    }
    for (const FenetreRegistre& w : FenetresRegistre()) {
      if (!part.contains(w.Classe) || laisseeAdministrateur(w.Classe, QString())) continue;
      if (!seule.isEmpty() && seule != w.Classe) continue;
      SCOPED_TRACE(w.Nom().toStdString());
      const auto pdf = [&] { return QDir(fichiers).entryList({U("impression-*.pdf")}, QDir::Files).size(); };
      const qsizetype pdfAvant = pdf();
      ++entrees;
      const RapportFenetre r = balayage.Balayer(w);
      totaux.ajouter(r);
      balayees << w.Classe;
      VerifierRapport(w, r);
      atteintes.Verifier(w, r);
      // A report previewed is printed to a PDF file.
      if (!r.Actions.filter(U(" : imprimer")).isEmpty())
        EXPECT_GT(pdf(), pdfAvant) << "window " << w.Nom().toStdString() << ": a report previewed, no PDF printed";
      EXPECT_TRUE(r.Ouverte || FenetresSansAffichage().count(w.Classe))
          << "window " << w.Nom().toStdString() << " did not show: "
          << (r.ErreurOuverture.isEmpty() ? r.Journal.join(U(" / ")) : r.ErreurOuverture).toStdString();
      for (const QString& ligne : r.Journal) {
        if (!erreurMontree(ligne)) continue;
        bool connue = false;
        for (size_t k = 0; k < ErreursConnues().size(); ++k)
          if (w.Classe == QLatin1String(ErreursConnues()[k].fenetre) &&
              ligne.contains(QString::fromUtf8(ErreursConnues()[k].texte)))
            connue = connuesVues[k] = true;
        if (!connue) ADD_FAILURE() << "window " << w.Nom().toStdString() << ": " << ligne.toStdString();
      }
      if (qEnvironmentVariableIsSet("VARNOKE_BALAYAGE_DETAIL"))
        std::cout << w.Nom().toStdString() << (r.Ouverte ? "" : " (not shown)") << "\n  "
                  << r.Actions.join(U("\n  ")).toStdString() << "\n  | " << r.Journal.join(U("\n  | ")).toStdString()
                  << "\n  left by rule: " << r.ChampsRegle.join(U("\n  left by rule: ")).toStdString() << std::endl;
      // The program's connection is still the one it opened.
      const Attachment* programme = GetGlobalConnection();
      if (!programme || !programme->isConnected())
        ADD_FAILURE() << "window " << w.Nom().toStdString() << ": the program's database connection was closed";
    }
    EXPECT_EQ(totaux.entrees, entrees);
    EXPECT_GE(totaux.actions, totaux.entrees);
    std::cout << "longest-values sweep, share " << tranche << ": " << totaux.texte() << ", " << decisions
              << " guard decisions" << std::endl;
    GardeDroitsSession::Instance().Observateur = nullptr;
    atteintes.VerifierListe(balayees);
    if (seule.isEmpty()) EXPECT_GT(decisions, 0) << "the data layer's guard was asked nothing during the sweep";
    for (size_t k = 0; k < ErreursConnues().size(); ++k)
      EXPECT_TRUE(connuesVues[k]) << "a known error is no longer shown (empty its line): " << ErreursConnues()[k].fenetre
                                  << ", " << ErreursConnues()[k].texte;
    // The letters database's shared module, made by the first window that
    // reads the letters, belongs to the application: let go with the
    // program's engine too, not after it.
    delete DataModCourrier();
    EXPECT_EQ(FermerPrincipale(f).toStdString(), "") << "windows kept the program from closing";
    QCoreApplication::quit();
  };
  EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
}

INSTANTIATE_TEST_SUITE_P(Tranches, BalayageFenetresTest, ::testing::Range(0, Tranches));

// The rule on the wallets a look-up makes, on the school's database: the
// year's empty wallet with its id is taken out; an amount changed on a
// wallet, a wallet added with an amount or for another year, and the
// generator moved alone stay.
TEST_F(SchoolDbTest, OnlyTheYearsEmptyWalletsAndTheirIdsAreNotWrites) {
  EtatBase base(*db);
  const int annee = scalar(U("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
  const QString existant = scalar(U("select min(ID) from PORTE_MONNAIE")).toString();
  // A yearly wallet (service, year, amount paid) of an individual without any.
  const QString nouveau =
      U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, RESPECT_REGIME, PREPAIEMENT, PAYE) "
        "select gen_id(PORTE_MONNAIE, 1), min(ID), %1, %2, 1, 1, %3 from INDIVIDU i "
        "where not exists (select 1 from PORTE_MONNAIE p where p.INDIVIDU = i.ID)");
  const struct {
    QString sql;
    QStringList restent;
  } cas[] = {
      {nouveau.arg(5).arg(annee).arg(0), {}},
      {U("update PORTE_MONNAIE set PAYE = PAYE + 5 where ID = ") + existant, {U("PORTE_MONNAIE")}},
      {nouveau.arg(7).arg(annee).arg(5), {U("G:PORTE_MONNAIE"), U("PORTE_MONNAIE")}},
      {nouveau.arg(8).arg(annee - 1).arg(0), {U("G:PORTE_MONNAIE"), U("PORTE_MONNAIE")}},
      {U("select gen_id(PORTE_MONNAIE, 1) from RDB$DATABASE"), {U("G:PORTE_MONNAIE")}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.sql.toStdString());
    if (c.sql.startsWith(U("select"))) scalar(c.sql);
    else exec(c.sql);
    std::map<QString, QStringList> changes = base.Changements();
    OterPorteMonnaieVides(changes, base.Colonnes(U("PORTE_MONNAIE")), annee);
    QStringList restent;
    for (const auto& [table, lignes] : changes) restent << table;
    EXPECT_EQ(restent, c.restent);
  }
}

// The rule on the ventilations' labels the ventilations report fills: an
// empty label taking a value is taken out; a label changed or emptied,
// another column changed with it, a line added or deleted (its wallet's
// balance with it) stay.
TEST_F(SchoolDbTest, OnlyAVentilationsEmptyLabelFilledIsNoWrite) {
  EtatBase base(*db);
  exec(U("update VENTILATION set SERVICE_VENTILE = null where ID in (13300, 13301)"));
  base.Changements();
  const struct {
    QString sql;
    QStringList restent;
  } cas[] = {
      {U("update VENTILATION set SERVICE_VENTILE = 'Restauration - Ticket - T1 2023-2024' where ID = 13300"), {}},
      {U("update VENTILATION set SERVICE_VENTILE = 'Cafétéria' where ID = 13300"), {U("VENTILATION")}},
      {U("update VENTILATION set SERVICE_VENTILE = null where ID = 13300"), {U("VENTILATION")}},
      {U("update VENTILATION set SERVICE_VENTILE = 'Produits - Carte de self', COMPTE = 2 where ID = 13301"),
       {U("VENTILATION")}},
      {U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, "
         "VENTIL_ON, SERVICE_VENTILE) values (13399, 13300, 13300, 1.00, 2, 0, 0, 0, 'Cafétéria')"),
       {U("PORTE_MONNAIE"), U("VENTILATION")}},
      {U("delete from VENTILATION where ID = 13399"), {U("PORTE_MONNAIE"), U("VENTILATION")}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.sql.toStdString());
    exec(c.sql);
    std::map<QString, QStringList> changes = base.Changements();
    OterLibellesVentilations(changes, base.Colonnes(U("VENTILATION")));
    QStringList restent;
    for (const auto& [table, lignes] : changes) restent << table;
    EXPECT_EQ(restent, c.restent);
  }
}

// The rule on the "droits constatés" work rows: a workstation's rows come
// and go; the validated statement's rows stay records.
TEST_F(SchoolDbTest, OnlyAWorkstationsStatementRowsAreItsWork) {
  EtatBase base(*db);
  const struct {
    const char* sql;
    QStringList restent;
  } cas[] = {
      {"insert into R_DROITS_CONSTATES_NEW (COMPUTER, INDIVIDU) values ('POSTE-1', 11)", {}},
      {"delete from R_DROITS_CONSTATES_NEW where COMPUTER = 'POSTE-1'", {}},
      {"insert into R_DROITS_CONSTATES_NEW (COMPUTER, INDIVIDU) values ('<Saved>', 11)", {U("R_DROITS_CONSTATES_NEW")}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.sql);
    exec(c.sql);
    std::map<QString, QStringList> changes = base.Changements();
    OterTravailPoste(changes, base.Colonnes(U("R_DROITS_CONSTATES_NEW")));
    QStringList restent;
    for (const auto& [table, lignes] : changes) restent << table;
    EXPECT_EQ(restent, c.restent);
  }
}

// The display-setting rule (ReglagesAffichage), on the school's database:
// the reports' TEMPO switch changed by its own button is no write; another
// column of the same row changed with it or alone, the switch changed by
// another action, and a row added hold records and stay.
TEST_F(SchoolDbTest, OnlyADisplaySettingsOwnColumnChangedByItsActionIsNoWrite) {
  EtatBase base(*db);
  const QString bouton = U("bouton ButtonDivisionsTempo « Sans les divisions TEMPO »");
  const struct {
    QString action;
    const char* sql;
    QStringList restent;
  } cas[] = {
      {bouton, "update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = 1 - coalesce(ETAT_NO_DISPLAY_TEMPO, 0)", {}},
      {bouton, "update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = 1 - coalesce(ETAT_NO_DISPLAY_TEMPO, 0)", {}},
      {bouton, "update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = 1 - coalesce(ETAT_NO_DISPLAY_TEMPO, 0), "
               "BADGE_TEMPO_ACTIF = 1 - coalesce(BADGE_TEMPO_ACTIF, 0)", {U("PARAM_APPLI")}},
      {bouton, "update PARAM_APPLI set BADGE_TEMPO_ACTIF = 1 - coalesce(BADGE_TEMPO_ACTIF, 0)", {U("PARAM_APPLI")}},
      {U("bouton ButtonValider"), "update PARAM_APPLI set ETAT_NO_DISPLAY_TEMPO = 1 - coalesce(ETAT_NO_DISPLAY_TEMPO, 0)",
       {U("PARAM_APPLI")}},
      {bouton, "insert into PARAM_APPLI (ID, ETAT_NO_DISPLAY_TEMPO) values (16102, 1)", {U("PARAM_APPLI")}},
      // The setting's column of another table is no setting.
      {bouton, "update PARAMETRES_GENERAUX set TRIMESTRECOURANT = TRIMESTRECOURANT", {U("PARAMETRES_GENERAUX")}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.action.toStdString() + ": " + c.sql);
    exec(c.sql);
    std::map<QString, QStringList> changes = base.Changements();
    ASSERT_FALSE(changes.empty()) << "the statement changed nothing";
    QStringList restent;
    for (const auto& [table, lignes] : changes)
      if (!ReglageAffichagePermis(base, c.action, table, lignes)) restent << table;
    EXPECT_EQ(restent, c.restent);
  }
}

}  // namespace
