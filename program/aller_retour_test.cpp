// Every editor of the window-class registry, in the real program under the
// school's administrator: a record is added (or the first one changed), one
// value typed or chosen in each data-aware control bound to the window's
// record as a user would, the window's save pressed, the window closed and
// opened again. What the window shows then and what the database holds must
// be what was typed. Separately, the window is closed with the record still
// typed, "Oui" answered to its questions: it either saves or says why not.
// A value lost names the window and the field. A window that cannot be
// round-tripped (no record, no control bound to it, no save, or a save that
// writes nothing, whatever it says) fails unless it is listed with its
// reason; the editors round-tripped are counted against the registry's.
// The windows are opened and their dialogs answered by the harness the
// window sweep uses (platform/testing/harnais_fenetres.h).
#include "admin/fenetre_outils.h"
#include "admin/editeurs_reference.h"
#include "admin/lancer_vrk.h"
#include "app/client_main.h"
#include "app/data/nav_frame.h"
#include "app/data/modele_form.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/zyl_db_lookup_combo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/harnais_fenetres.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/dataset_model.h"
#include "program/fenetres_registre_test_support.h"
#include "program/lancement.h"
#include "program/programme_consultation.h"
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>

namespace {

// The editors are split between this many cases (CTest runs each in a process of its own).
constexpr int Tranches = 4;

constexpr const char* Code = "CODE-166";

// The two passes of a window.
enum class Passe { Enregistrer, Fermer };

// The windows of the registry that are not round-tripped, with why, per
// pass (null: that pass round-trips). A line no longer seen fails, so that
// a window mended or changed removes its line.
struct SansAllerRetour {
  const char* enregistrer = nullptr;
  const char* fermer = nullptr;
};
const std::map<QString, SansAllerRetour>& FenetresSansAllerRetour() {
  static const std::map<QString, SansAllerRetour> fenetres = {
      // Editors that write through controls of their own (grids, lists of
      // rows, amounts spread over lines), not data-aware controls bound to
      // their record: each has its own tests of what it writes.
      {U("TFBadgeJetableEncaissement"),
       {"its receipts are typed in a grid of badges "
        "(terminals/passages/badges_jetables_encaissement_form_test.cpp)"}},
      {U("TFBadgeJetableGestion"),
       {"its badges are typed in a grid of their own (terminals/passages/badges_jetables_forms_test.cpp)"}},
      {U("TFGestionPrestation"),
       {"its prestations are typed in grids per service (access/gestion_prestations_forms_test.cpp)"}},
      {U("TFPassageManuel"),
       {"a passage is chosen in lists and written by its own button (terminals/passages/passages_forms_test.cpp)"}},
      {U("TFRemiseOrdreCollective"),
       {"writes one remittance per individual chosen in its list (banking/remises_ordre_forms_test.cpp)"}},
      {U("TFtauxTVA"), {"its rates are typed in a grid saved as a whole (terminals/passages/passages_forms_test.cpp)"}},
      {U("TPreEncaissementForm"),
       {"its pre-receipts are typed in a grid of individuals (finance/pre_encaissement_form_test.cpp)"}},
      // Not shown here.
      {U("TFStopProgrammes"), {"shows only while another program of the family runs on the workstation"}},
  };
  return fenetres;
}

// The controls of a window's record, shown and enabled, that take no value
// the round trip types, with why: window class, control name. A line no
// longer seen fails.
const std::map<std::pair<QString, QString>, const char*>& ChampsSansSaisie() {
  static const std::map<std::pair<QString, QString>, const char*> champs = {};
  return champs;
}

const char* raisonListee(const QString& classe, Passe passe) {
  const auto i = FenetresSansAllerRetour().find(classe);
  if (i == FenetresSansAllerRetour().end()) return nullptr;
  return passe == Passe::Enregistrer ? i->second.enregistrer : i->second.fermer;
}

// FOUND, NOT MENDED YET: the windows whose own "Fermer" button drops what
// was typed without a word. A line no longer seen fails, so that a mend
// removes its line.
const std::map<QString, const char*>& FermerSansEnregistrer() {
  static const std::map<QString, const char*> fenetres = {
  };
  return fenetres;
}

// --------------------------------------------------------------- the controls

enum class Genre { Texte, Nombre, Date, Case, Liste, Choix };

Genre genreDe(QWidget* w, const Field& f) {
  if (dynamic_cast<TDBRadioGroup*>(w)) return Genre::Choix;
  if (dynamic_cast<TZylDBCheckBox*>(w)) return Genre::Case;
  if (dynamic_cast<QComboBox*>(w)) return Genre::Liste;
  if (isDateTimeType(f.DataType())) return Genre::Date;
  if (isNumericType(f.DataType())) return Genre::Nombre;
  return Genre::Texte;
}

struct Controle {
  QPointer<QWidget> w;
  Field* champ = nullptr;
  Genre genre = Genre::Texte;
  QString coche = QStringLiteral("1");  // a check box's checked values
  QString Nom() const {
    const QString nom = w && !w->objectName().isEmpty() ? w->objectName() : QString();
    return (nom.isEmpty() ? QString() : nom + U(" ")) + U("(") + (champ ? champ->Origin() : QString()) + U(")");
  }
};

// The controls a user types into, bound to a column of the record's table.
QList<Controle> controlesDe(QWidget* f, DataSet* donnees) {
  QList<Controle> l;
  for (QWidget* w : f->findChildren<QWidget*>()) {
    if (!DansFenetre(w, f)) continue;
    Field* c = ChampDe(w);
    if (!c || &c->Dataset() != donnees || !c->IsStored() || c->ReadOnly || c->OriginTable().isEmpty() ||
        !(c->Flags & ProviderFlag::InUpdate))
      continue;
    Controle k{w, c, genreDe(w, *c)};
    if (auto* cb = dynamic_cast<TZylDBCheckBox*>(w)) k.coche = cb->ValueChecked();
    l << k;
  }
  return l;
}

// The control of that name in the window itself (not in a window it opened).
QWidget* controleNomme(QWidget* f, const QString& nom) {
  QWidget* w = nullptr;
  for (QWidget* k : f->findChildren<QWidget*>(nom))
    if (DansFenetre(k, f)) w = k;
  return w;
}

// The buttons that add a record: the navigator's "Ajouter", else the window's "+" or "Ajout…".
QList<QAbstractButton*> boutonsAjouter(QWidget* f, DataSet* donnees) {
  if (TNavFrame* nav = NavigateurFenetre(f, donnees)) return {nav->Ajouter};
  QList<QAbstractButton*> l;
  static const QRegularExpression motif(U("^(Btn|Bouton|Button)?(Ajout|Nouveau)|^\\+$"), QRegularExpression::CaseInsensitiveOption);
  for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
    if (DansFenetre(b, f) && (motif.match(b->objectName()).hasMatch() || motif.match(b->text().remove(U("&"))).hasMatch()))
      l << b;
  return l;
}

// --------------------------------------------------------------- values

QString dateCanonique(const QString& texte) {
  const QDate d = QDate::fromString(texte.trimmed().left(10), U("dd/MM/yyyy"));
  return d.isValid() ? d.toString(Qt::ISODate) : U("«") + texte + U("»");
}

QStringList entrees(const QString& valeurs) { return valeurs.split(U(";")); }

// What the control shows, in a form compared with the database's value.
QString montre(const Controle& c) {
  QWidget* w = c.w;
  if (!w) return U("(control gone)");
  switch (c.genre) {
    case Genre::Texte:
      if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText().trimmed();
      return qobject_cast<QLineEdit*>(w)->text().trimmed();
    case Genre::Nombre: return NombreCanonique(qobject_cast<QLineEdit*>(w)->text());
    case Genre::Date: return dateCanonique(qobject_cast<QLineEdit*>(w)->text());
    case Genre::Case: return qobject_cast<QCheckBox*>(w)->isChecked() ? U("1") : U("0");
    case Genre::Liste: {
      auto* combo = qobject_cast<QComboBox*>(w);
      if (auto* z = dynamic_cast<TZylDBLookupCombo*>(w)) return z->KeyValue().toString();
      if (auto* l = dynamic_cast<TDBLookupCombo*>(w)) return l->KeyValue().toString();
      return combo->currentText();
    }
    case Genre::Choix: return dynamic_cast<TDBRadioGroup*>(w)->Value();
  }
  return QString();
}

// The database's value in the same form.
QString enBase(const Controle& c, const QVariant& v) {
  switch (c.genre) {
    case Genre::Texte: return v.toString().trimmed();
    case Genre::Nombre: return v.isNull() ? QString() : NombreCanonique(v.toString());
    case Genre::Date: return v.toString().left(10);
    case Genre::Case: {
      if (v.typeId() == QMetaType::Bool) return v.toBool() ? U("1") : U("0");
      for (const QString& e : entrees(c.coche))
        if (v.toString().trimmed().compare(e, Qt::CaseInsensitive) == 0) return U("1");
      return U("0");
    }
    case Genre::Liste:
    case Genre::Choix: return v.toString().trimmed();
  }
  return v.toString();
}

// An amount of cents a window is listed to accept ("12,34") is typed with
// a third decimal (MontantTroisDecimales), as every amount of cents.
QString avecTiersDecimale(const QString& texte) {
  static const QRegularExpression centimes(U("^\\d+,\\d\\d$"));
  return centimes.match(texte).hasMatch() ? U(MontantTroisDecimales) : texte;
}

// An amount field of cents typed MontantTroisDecimales (its plain value, or the one listed).
bool MontantDeCentimes(const Controle& c, const QString& impose) {
  return (impose.isNull() || impose == QLatin1String(MontantTroisDecimales)) && c.genre == Genre::Nombre &&
         c.champ->DataType() == FieldType::Money && c.champ->Size() == 2 && qobject_cast<QLineEdit*>(c.w) &&
         qobject_cast<QLineEdit*>(c.w)->inputMask().isEmpty();
}

// The amount the installation's rule takes MontantTroisDecimales to, as NombreCanonique gives it.
QString TiersDecimaleAuCentime() { return NombreCanonique(MontantSaisi(U(MontantTroisDecimales)).toString(2)); }

// Types or chooses a value in the control, as the user does: `impose` when
// given, else a plain value of its kind. False when it takes none.
bool saisir(const Controle& c, QWidget* f, int rang, const QString& impose = QString()) {
  QWidget* w = c.w;
  MontrerPage(w, f);
  if (!w->isVisible() || !w->isEnabled()) return false;
  w->activateWindow();
  w->setFocus(Qt::TabFocusReason);
  if (!impose.isNull() && c.genre != Genre::Case && c.genre != Genre::Choix) return Taper(w, impose);
  switch (c.genre) {
    case Genre::Texte:
    case Genre::Nombre:
    case Genre::Date: {
      if (qobject_cast<QPlainTextEdit*>(w)) return Taper(w, U("Note aller retour"));
      const QString masque = qobject_cast<QLineEdit*>(w)->inputMask();
      return Taper(w, masque.isEmpty() ? TexteSaisi(*c.champ, rang) : TexteMasque(masque, c.champ));
    }
    case Genre::Case: qobject_cast<QCheckBox*>(w)->click(); return true;
    case Genre::Liste: {
      auto* combo = qobject_cast<QComboBox*>(w);
      if (combo->count() < 2) return false;
      QTest::keyClick(combo, combo->currentIndex() >= combo->count() - 1 ? Qt::Key_Up : Qt::Key_Down);
      return true;
    }
    case Genre::Choix:
      for (QRadioButton* r : w->findChildren<QRadioButton*>())
        if (!r->isChecked() && r->isEnabled()) {
          r->click();
          return true;
        }
      return false;
  }
  return false;
}

// Whether the control offers a user a value to type or choose: shown,
// enabled, not read-only, and a list or a group of choices with another entry.
bool offreUneValeur(const Controle& c) {
  QWidget* w = c.w;
  if (!w || !w->isVisible() || !w->isEnabled()) return false;
  if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) return false;
  if (auto* m = qobject_cast<QPlainTextEdit*>(w); m && m->isReadOnly()) return false;
  if (c.genre == Genre::Liste) return qobject_cast<QComboBox*>(w)->count() >= 2;
  if (c.genre == Genre::Choix)
    for (QRadioButton* r : w->findChildren<QRadioButton*>())
      if (!r->isChecked() && r->isEnabled()) return true;
  return c.genre != Genre::Choix;
}

// --------------------------------------------------------------- one pass

// What was typed in one control, and where it goes.
struct Saisie {
  int rang = 0;  // the control's place among the window's controls
  QString nom;
  QString table, colonne;
  QString attendu;
  Controle controle;
  bool tiersDecimale = false;  // an amount of cents typed MontantTroisDecimales
};

// One pass of a window: typed, then saved or closed. What it met, for the steps that judge it.
struct Passage {
  const FenetreRegistre* fenetre = nullptr;
  Passe passe = Passe::Enregistrer;
  QString nom;  // the window and its pass, for the messages
  const ValeursAcceptees* acceptees = nullptr;
  bool editeur = false;  // a control is bound to a column of the record's table
  QString sansSaisie;    // why nothing was typed; empty: typed (or not an editor)
  QList<Saisie> saisies;
  QStringList laisses;   // the record's controls, shown and enabled, that took no value
  std::map<QString, QString> aCote;  // what the controls beside the record's showed once typed
  // The table's rows before anything is typed: a window that forgets its
  // record as it closes leaves a single new row, the record.
  QString tableAvant;
  std::optional<QSet<QString>> idsAvant;
  QString table;
  QVariant id;
  bool ajoute = false;    // a new record, else the first one changed
  bool sansCle = false;   // the only row of a table of settings without ID
  bool ferme = true;      // the window closed when asked
  bool parBouton = false; // by its own "Fermer" button
  int dits = 0, questions = 0;  // what the user had heard before the save
  QString dit;            // what was said from the save on
  bool question = false;  // a question was asked from the save on
};

// How a pass ended.
enum class Issue {
  AllerRetour,    // saved, read back from the database and the window
  NonEditeur,     // a dialog with no control bound to a record: not an editor
  Abandon,        // closed by its frame, asking nothing: nothing to save
  Gardee,         // kept open as it closes, saying why: nothing lost
  Refus,          // not round-tripped: the pass's reason says why
};

class AllerRetourBase : public ProgrammeConsultationTest {
protected:
  AllerRetourBase() {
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
  // The school's reports and photo databases beside it (the photos' windows read theirs).
  void preparer() override {
    auto etats = Schema::createReportsDatabase(TestDb::optionsFor(Schema::reportsPathBeside(dbPath)));
    auto photos = Schema::createPhotosDatabase(TestDb::optionsFor(Schema::photosPathBeside(dbPath)));
  }
  // The administrator typed in the login dialog when it shows.
  void repondreLogin() { RepondreLogin(U(Ecole::User::Admin), U("admin")); }

  // The value of a column of the row, read anew; null when there is no such row.
  // Numbers and dates are read as the database writes them out.
  // A table of settings without ID (`id` null) holds a single row: that one.
  std::optional<QVariant> lire(Attachment& att, const QString& table, const QString& colonne, const QVariant& id,
                               bool enTexte = false) {
    Transaction tr(att);
    const QString expression = enTexte ? U("cast(\"%1\" as varchar(60))") : U("\"%1\"");
    Statement st(tr, U("select %1 from \"%2\"").arg(expression.arg(colonne), table) +
                         (id.isNull() ? QString() : U(" where ID = ?")));
    if (!id.isNull()) st.setParam(0, id);
    st.open();
    if (!st.next()) return std::nullopt;
    QVariant v = st.value(0);
    if (id.isNull() && st.next()) return std::nullopt;
    return v;
  }

  // The IDs of the table's rows; none for a table without ID.
  std::optional<QSet<QString>> identifiants(Attachment& att, const QString& table) {
    try {
      Transaction tr(att);
      Statement st(tr, U("select ID from \"%1\"").arg(table));
      st.open();
      QSet<QString> ids;
      while (st.next()) ids << st.value(0).toString();
      return ids;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  // ----------------------------------------------------------- the steps

  // The record the window shows, a new one where it adds one, else its
  // first, once the button to press before typing is pressed; its save
  // button in `valider`. Empty when ready, else why not.
  QString preparerRecord(Passage& p, QWidget* f, DataSet* donnees, QAbstractButton*& valider) {
    if (p.acceptees && p.acceptees->avant) {
      QAbstractButton* avant = f->findChild<QAbstractButton*>(QLatin1String(p.acceptees->avant));
      if (!avant || !avant->isVisible() || !avant->isEnabled())
        return U("no button %1 to press before typing").arg(QLatin1String(p.acceptees->avant));
      QTest::mouseClick(avant, Qt::LeftButton);
    }
    valider = p.acceptees && p.acceptees->enregistrer
                  ? f->findChild<QAbstractButton*>(QLatin1String(p.acceptees->enregistrer))
                  : BoutonValider(f, donnees);
    if (!valider && p.passe == Passe::Enregistrer) return U("no save button found");
    const QList<Controle> controles = controlesDe(f, donnees);
    p.tableAvant = controles.first().champ->OriginTable();
    p.idsAvant = identifiants(*att_, p.tableAvant);
    for (QAbstractButton* b : boutonsAjouter(f, donnees)) {
      if (!b->isVisible() || !b->isEnabled()) continue;
      const int avant = donnees->RecordCount();
      b->click();
      if (donnees->State() == DataSetState::Insert || (donnees->Active() && donnees->RecordCount() > avant)) {
        p.ajoute = true;
        break;
      }
    }
    if (!p.ajoute && !donnees->IsEditing()) {
      if (donnees->IsEmpty()) return U("no record to change and none added");
      donnees->First();
    }
    return QString();
  }

  // One value typed or chosen in each control of the record, then the
  // values listed beside it; what each shows once all is typed.
  void taperRecord(Passage& p, QWidget* f, DataSet* donnees) {
    // Typed in the active window, as a user does: a dialog closed before may
    // have left no window active, and the focus would then leave no control.
    if (QWidget* haut = f->window(); QApplication::activeWindow() != haut) {
      haut->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(haut)) << p.nom.toStdString() << ": its window cannot be made active";
    }
    QList<Controle> controles = controlesDe(f, donnees);
    p.table = controles.first().champ->OriginTable();
    for (int i = 0; i < controles.size(); ++i) {
      const Controle& c = controles[i];
      if (c.champ->OriginTable() != p.table) continue;
      // A record kept is known by its ID: a user changes its other values.
      if (!p.ajoute && c.champ->OriginColumn() == QLatin1String("ID")) continue;
      const QString impose = avecTiersDecimale(ValeurAcceptee(p.fenetre->Classe, c.w->objectName()));
      if (!saisir(c, f, i, impose.isEmpty() ? QString() : impose)) {
        if (!impose.isEmpty())
          ADD_FAILURE() << p.nom.toStdString() << ", field " << c.Nom().toStdString() << ": does not take '"
                        << impose.toStdString() << "'";
        // What the window offers nothing to type in is left: hidden,
        // disabled, read-only, a list of one entry, a choice of one.
        else if (offreUneValeur(c))
          p.laisses << c.w->objectName();
        continue;
      }
      p.saisies << Saisie{i, c.Nom(), p.table, c.champ->OriginColumn(), montre(c), c,
                          MontantDeCentimes(c, impose.isEmpty() ? QString() : impose)};
    }
    // The values typed beside the record's controls; an amount of cents
    // among them is shown again at the cent the installation's rule gives.
    for (const auto& [nom, liste] : p.acceptees ? p.acceptees->valeurs : decltype(p.acceptees->valeurs){}) {
      bool lie = false;
      for (const Controle& c : controles) lie = lie || c.w->objectName() == QLatin1String(nom);
      if (lie) continue;
      const QString texte = avecTiersDecimale(U(liste));
      QWidget* w = controleNomme(f, U(nom));
      if (w) MontrerPage(w, f);
      if (w && w->isVisible() && w->isEnabled()) w->setFocus(Qt::TabFocusReason);
      if (!w || !w->isVisible() || !w->isEnabled() || !Taper(w, texte))
        ADD_FAILURE() << p.nom.toStdString() << ": no control " << nom << " takes '" << texte.toStdString() << "'";
      else if (texte == QLatin1String(MontantTroisDecimales))
        p.aCote[U(nom)] = TiersDecimaleAuCentime();
      else
        p.aCote[U(nom)] = TexteMontre(w);
    }
    // What the controls show once all is typed and the last one left, as
    // a user leaves it for the window's save: a choice may set another
    // control (a group chosen gives its division's establishment), an
    // amount shows the cent it was taken to.
    if (QWidget* dernier = QApplication::focusWidget(); dernier && dernier->window() == f->window()) dernier->clearFocus();
    for (Saisie& s : p.saisies) s.attendu = montre(s.controle);
  }

  // The save pressed (clicked as with the mouse: the button takes the focus
  // from the control typed last), or the window closed by its "Fermer",
  // else its frame; the record's key as the window knows it then.
  void enregistrerOuFermer(Passage& p, QWidget* f, DataSet* donnees, QAbstractButton* valider) {
    p.dits = int(utilisateur_->Dits.size());
    p.questions = int(utilisateur_->Questions.size());
    if (p.passe == Passe::Enregistrer) {
      MontrerPage(valider, f);
      if (valider->isEnabled()) QTest::mouseClick(valider, Qt::LeftButton);
    } else {
      static const QRegularExpression motif(U("^(Btn|Bouton|Button)?Fermer"), QRegularExpression::CaseInsensitiveOption);
      QPointer<QWidget> pf = f;
      if (QAbstractButton* fermer = BoutonNomme(f, motif)) {
        p.parBouton = true;
        fermer->click();
      } else {
        f->close();
      }
      p.ferme = !pf || !pf->isVisible();
    }
    if (Field* cle = donnees->Active() ? donnees->FindField(U("ID")) : nullptr; cle && cle->OriginTable() == p.table)
      p.id = cle->Value();
    else if (!p.ajoute && !cle && donnees->Active() && donnees->RecordCount() == 1)
      p.sansCle = true;
  }

  // The window as the pass opened it: its record prepared, typed, saved or
  // closed. Sets `sansSaisie` when the window is an editor not typed.
  void saisirDansFenetre(Passage& p, QWidget* f) {
    DataSet* donnees = DonneesFenetre(f);
    if (!donnees) return;  // no data-aware control: not an editor of a record
    if (!donnees->Active()) {
      p.editeur = true;
      p.sansSaisie = U("its record's dataset is not open");
      return;
    }
    if (controlesDe(f, donnees).isEmpty()) return;  // its controls show a record, none writes it
    p.editeur = true;
    QAbstractButton* valider = nullptr;
    p.sansSaisie = preparerRecord(p, f, donnees, valider);
    if (!p.sansSaisie.isEmpty()) return;
    taperRecord(p, f, donnees);
    if (p.saisies.isEmpty()) {
      p.sansSaisie = U("no control takes a value");
      return;
    }
    enregistrerOuFermer(p, f, donnees, valider);
  }

  // A window that no longer knows its new record: the only row added since.
  void retrouverNouvelleLigne(Passage& p) {
    if (!p.ajoute || !(p.id.isNull() || p.id.toLongLong() == 0) || p.table != p.tableAvant || !p.idsAvant) return;
    if (const std::optional<QSet<QString>> ids = identifiants(*att_, p.table)) {
      const QSet<QString> nouveaux = *ids - *p.idsAvant;
      if (nouveaux.size() == 1) {
        bool nombre = false;
        const qlonglong n = nouveaux.begin()->toLongLong(&nombre);
        p.id = nombre ? QVariant(n) : QVariant(*nouveaux.begin());
      }
    }
  }

  // What the user heard from the save (or the closing) on. "Oui" to a
  // question about the record as the window closes, and nothing else said:
  // the question alone is no message.
  void ecouter(Passage& p) {
    QStringList dits = utilisateur_->Dits.mid(p.dits);
    QStringList messages = dits;
    const QStringList questions = utilisateur_->Questions.mid(p.questions);
    for (const QString& q : questions) messages.removeOne(q);
    if (p.passe == Passe::Fermer && messages.isEmpty()) dits.clear();
    p.dit = dits.join(U(" / "));
    p.question = !questions.isEmpty();
  }

  // Closed asking nothing, nothing saved: a dialog closed by its frame is
  // cancelled; its own "Fermer" button that drops the typing is a fault.
  Issue fermeSansEnregistrer(const Passage& p, const QString& quoi) {
    if (!p.parBouton) {
      notes_ << p.nom + U(": closing, asking nothing, drops ") + quoi;
      return Issue::Abandon;
    }
    if (FermerSansEnregistrer().count(p.fenetre->Classe)) {
      fermesVus_ << p.fenetre->Classe;
      notes_ << p.nom + U(": its \"Fermer\" drops ") + quoi + U(" (known)");
      return Issue::Abandon;
    }
    ADD_FAILURE() << p.nom.toStdString() << ": its \"Fermer\" drops " << quoi.toStdString() << ", asking nothing";
    return Issue::Abandon;
  }

  // The values the database holds for the record against what the window
  // showed once typed; an amount typed with a third decimal holds the cent
  // the installation's rule gives. Empty `refus` when it holds the record,
  // else why it is not saved (every value lost, something said or closed).
  Issue comparerBase(Passage& p, QString& refus) {
    // A record kept may be numbered 0 (the default reader); a new one is not yet numbered then.
    if ((p.id.isNull() && !p.sansCle) || (p.ajoute && p.id.toLongLong() == 0) ||
        !lire(*att_, p.table, p.saisies.first().colonne, p.id)) {
      if (p.passe == Passe::Fermer && p.dit.isEmpty() && !p.question)
        return fermeSansEnregistrer(p, U("the record typed"));
      refus = U("no row of ") + p.table + U(" holds the record typed, ") +
              (p.dit.isEmpty() ? U("and nothing was said") : U("said: ") + p.dit);
      return Issue::Refus;
    }
    QStringList perdus;
    for (const Saisie& s : p.saisies) {
      const std::optional<QVariant> v =
          lire(*att_, s.table, s.colonne, p.id, s.controle.genre == Genre::Nombre || s.controle.genre == Genre::Date);
      const QString base = v ? enBase(s.controle, *v) : U("(no row)");
      if (base != s.attendu) perdus << s.nom + U(": database holds '") + base + U("', typed '") + s.attendu + U("'");
      else if (s.tiersDecimale && v) {
        ++montantsTiersDecimale_;
        const QString regle = TiersDecimaleAuCentime();
        if (base != regle)
          perdus << s.nom + U(": typed '") + U(MontantTroisDecimales) + U("', shown and stored '") + base +
                        U("', the installation's rule gives '") + regle + U("'");
      }
    }
    // Nothing of what was typed kept, and a word said (or a closing that
    // asked nothing): not saved.
    if (!perdus.isEmpty() && perdus.size() == p.saisies.size() &&
        (!p.dit.isEmpty() || (p.passe == Passe::Fermer && !p.question))) {
      if (p.dit.isEmpty()) return fermeSansEnregistrer(p, U("what was typed"));
      refus = U("nothing of what was typed is written, said: ") + p.dit;
      return Issue::Refus;
    }
    for (const QString& perdu : perdus)
      ADD_FAILURE() << p.nom.toStdString() << ", field " << perdu.toStdString()
                    << (p.dit.isEmpty() ? std::string() : "\n  said: " + p.dit.toStdString());
    QStringList noms;
    for (const Saisie& s : p.saisies) noms << s.nom;
    notes_ << p.nom + U(": record ") + p.id.toString() + U(" of ") + p.table + U(", ") + noms.join(U(", ")) +
                  (p.dit.isEmpty() ? QString() : U(", said: ") + p.dit);
    return Issue::AllerRetour;
  }

  // What the window shows when opened again on the record.
  void comparerRouverte(const Passage& p) {
    OuvrirFenetreRegistre(*principale_, *garde_, *p.fenetre, [&](QWidget* f) {
      DataSet* donnees = DonneesFenetre(f);
      // Found in the window's record, else chosen in its navigator's list.
      if (!donnees || !donnees->Active() ||
          (p.sansCle ? donnees->RecordCount() != 1
                     : !donnees->Locate(U("ID"), p.id) && !ChoisirDansListe(f, donnees, p.id))) {
        ADD_FAILURE() << p.nom.toStdString() << ": the record " << p.id.toString().toStdString()
                      << " is not found when the window is opened again";
        return;
      }
      const QList<Controle> controles = controlesDe(f, donnees);
      for (const Saisie& s : p.saisies) {
        const Controle* c = nullptr;
        for (const Controle& k : controles)
          if (k.Nom() == s.nom) c = &k;
        if (!c) {
          ADD_FAILURE() << p.nom.toStdString() << ", field " << s.nom.toStdString() << ": no longer shown";
          continue;
        }
        const QString vu = montre(*c);
        if (vu != s.attendu)
          ADD_FAILURE() << p.nom.toStdString() << ", field " << s.nom.toStdString() << ": shows '" << vu.toStdString()
                        << "' when opened again, typed '" << s.attendu.toStdString() << "'";
      }
      // The values typed beside the record (an amount): shown again from what was saved.
      for (const auto& [nom, attendu] : p.aCote) {
        QWidget* w = controleNomme(f, nom);
        const QString vu = w ? TexteMontre(w) : U("(no control)");
        if (vu != attendu)
          ADD_FAILURE() << p.nom.toStdString() << ", " << nom.toStdString() << ": shows '" << vu.toStdString()
                        << "' when opened again, typed '" << attendu.toStdString() << "'";
        else if (attendu == TiersDecimaleAuCentime())
          ++montantsTiersDecimale_;
      }
      if (auto* nav = NavigateurFenetre(f, donnees); nav && nav->Etat != 0 && nav->Annuler->isEnabled()) nav->Annuler->click();
    });
  }

  // One pass in one window: typed, saved (or closed), opened again. Its
  // issue; `refus` says why a window is not round-tripped, `saisi` whether
  // its record was typed (else a closing pass has nothing to close with).
  Issue allerRetour(const FenetreRegistre& fenetre, Passe passe, QString& refus, bool& saisi) {
    saisi = false;
    Passage p;
    p.fenetre = &fenetre;
    p.passe = passe;
    p.nom = fenetre.Nom() + (passe == Passe::Fermer ? U(", closed with its record typed") : U(", saved"));
    p.acceptees = ValeursAccepteesDe(fenetre.Classe);
    if (passe == Passe::Enregistrer && p.acceptees && p.acceptees->enregistreEnFermant) {
      notes_ << p.nom + U(": left to the closing pass, ") + QString::fromUtf8(p.acceptees->raison);
      saisi = true;
      return Issue::NonEditeur;
    }
    QString erreur;
    const bool vue = OuvrirFenetreRegistre(*principale_, *garde_, fenetre, [&](QWidget* f) { saisirDansFenetre(p, f); },
                                           &erreur);
    if (!vue) {
      refus = U("not shown") + (erreur.isEmpty() ? QString() : U(": ") + erreur);
      return Issue::Refus;
    }
    if (!p.sansSaisie.isEmpty()) {
      refus = p.sansSaisie;
      return Issue::Refus;
    }
    if (!p.editeur) {
      // A window of the registry's editors holds a record.
      if (fenetre.Genre == GenreFenetre::Editeur) {
        refus = U("no data-aware control bound to a column it writes");
        return Issue::Refus;
      }
      return Issue::NonEditeur;
    }
    saisi = true;
    retrouverNouvelleLigne(p);
    ecouter(p);
    if (passe == Passe::Fermer && !p.ferme) {
      // Refused to close with the record typed: said why (nothing is lost),
      // or a fault.
      if (!p.dit.isEmpty()) {
        notes_ << p.nom + U(": kept open, said: ") + p.dit;
        return Issue::Gardee;
      }
      refus = U("the window neither closed nor said why");
      return Issue::Refus;
    }
    const Issue issue = comparerBase(p, refus);
    if (issue == Issue::AllerRetour) {
      comparerRouverte(p);
      // Every control of the record a user types in was typed, or is listed with its reason.
      for (const QString& nom : p.laisses) {
        if (ChampsSansSaisie().count({fenetre.Classe, nom})) {
          champsSansSaisieVus_ << fenetre.Classe + U("/") + nom;
          continue;
        }
        ADD_FAILURE() << p.nom.toStdString() << ", field " << nom.toStdString()
                      << ": shown and enabled, and took no value";
      }
    }
    return issue;
  }

  // Both passes of a window of the share, each judged against the list of
  // the windows not round-tripped. True when its save round-tripped;
  // `issue` gets how its save pass ended.
  bool passer(const FenetreRegistre& w, Issue* issueEnregistrement = nullptr) {
    bool enregistre = false;
    for (Passe passe : {Passe::Enregistrer, Passe::Fermer}) {
      QString refus;
      bool saisi = false;
      const Issue issue = allerRetour(w, passe, refus, saisi);
      const char* raison = raisonListee(w.Classe, passe);
      const QString nom = w.Nom() + (passe == Passe::Fermer ? U(", closed with its record typed") : U(", saved"));
      if (issue == Issue::Refus) {
        if (raison) {
          listesVues_ << w.Classe + (passe == Passe::Fermer ? U("/fermer") : U("/enregistrer"));
          notes_ << nom + U(": ") + refus + U(" (listed: ") + QString::fromUtf8(raison) + U(")");
        } else {
          ADD_FAILURE() << nom.toStdString() << ": " << refus.toStdString();
        }
      }
      if (passe == Passe::Enregistrer) {
        enregistre = issue == Issue::AllerRetour;
        if (issueEnregistrement) *issueEnregistrement = issue;
      }
      // Not shown, no record or nothing typed: said once, by the save pass.
      if (!saisi) break;
    }
    return enregistre;
  }

  // Runs `corps` in the program started under the school's administrator,
  // the harness answering its dialogs, then closes the program.
  void lancer(const std::function<void(TFClientMain&)>& corps) {
    repondreLogin();
    options.FenetreOuverte = [&](TFClientMain& f) {
      // The program's window active, as on a workstation: the focus leaves each control typed.
      f.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
      att_ = attachAgain();
      UtilisateurOui utilisateur;
      ReponsesModales reponses{.Login = U(Ecole::User::Admin), .Code = U(Code), .DossierFichiers = fichiers};
      reponses.Particuliers.push_back(RepondreFenetreMessage(&utilisateur));
      GardeModale garde(reponses);
      principale_ = &f;
      garde_ = &garde;
      utilisateur_ = &utilisateur;
      corps(f);
      if (qEnvironmentVariableIsSet("VARNOKE_ALLER_RETOUR_DETAIL")) std::cout << notes_.join(U("\n")).toStdString() << std::endl;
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
  QStringList notes_;
  QSet<QString> fermesVus_;
  QSet<QString> listesVues_;  // "Class/enregistrer" or "Class/fermer", listed and met so
  QSet<QString> champsSansSaisieVus_;  // "Class/control", listed and met so
  int montantsTiersDecimale_ = 0;  // amounts of cents typed with a third decimal, saved and read back
};

class AllerRetourTest : public AllerRetourBase, public ::testing::WithParamInterface<int> {};

TEST_P(AllerRetourTest, EveryEditorShowsAndKeepsWhatWasTyped) {
  const int tranche = GetParam();
  lancer([&](TFClientMain&) {
    const QStringList classes = ClassesFenetresEnregistrees();
    QSet<QString> part;
    for (qsizetype i = tranche; i < classes.size(); i += Tranches) part << classes[i];
    const QString seule = qEnvironmentVariable("VARNOKE_ALLER_RETOUR_CLASSE");
    int entrees = 0, sansRecord = 0, refusees = 0;
    int editeurs = 0, editeursAllerRetour = 0, editeursListes = 0, allerRetours = 0;
    QStringList editeursSans;
    for (const FenetreRegistre& w : FenetresRegistre()) {
      if (!part.contains(w.Classe)) continue;
      if (!seule.isEmpty() && seule != w.Classe) continue;
      SCOPED_TRACE(w.Nom().toStdString());
      if (qEnvironmentVariableIsSet("VARNOKE_ALLER_RETOUR_DETAIL")) std::cout << "> " << w.Nom().toStdString() << std::endl;
      ++entrees;
      Issue issue = Issue::Refus;
      const bool enregistre = passer(w, &issue);
      allerRetours += enregistre ? 1 : 0;
      sansRecord += issue == Issue::NonEditeur ? 1 : 0;
      refusees += issue == Issue::Refus ? 1 : 0;
      if (w.Genre != GenreFenetre::Editeur) continue;
      ++editeurs;
      if (enregistre) ++editeursAllerRetour;
      else if (raisonListee(w.Classe, Passe::Enregistrer)) ++editeursListes;
      else editeursSans << w.Nom();
    }
    // Every editor of the registry round-trips its save, or is listed with its reason.
    EXPECT_EQ(editeursAllerRetour + editeursListes, editeurs) << "editors neither round-tripped nor listed: "
                                                              << editeursSans.join(U(", ")).toStdString();
    for (const auto& [classe, raisons] : FenetresSansAllerRetour()) {
      if (!part.contains(classe) || (!seule.isEmpty() && seule != classe)) continue;
      if (raisons.enregistrer)
        EXPECT_TRUE(listesVues_.contains(classe + U("/enregistrer")))
            << "a window listed is round-tripped on its save (remove its reason): " << classe.toStdString();
      if (raisons.fermer)
        EXPECT_TRUE(listesVues_.contains(classe + U("/fermer")))
            << "a window listed is round-tripped as it closes (remove its reason): " << classe.toStdString();
    }
    for (const auto& [classe, raison] : FermerSansEnregistrer())
      if (part.contains(classe) && (seule.isEmpty() || seule == classe))
        EXPECT_TRUE(fermesVus_.contains(classe)) << "a known finding is no longer seen (remove its line): "
                                                 << classe.toStdString() << ", " << raison;
    // Every entry visited ends one way: round-tripped, a dialog holding no
    // record (or saving as it closes), or refused (a failure, or listed).
    EXPECT_EQ(allerRetours + sansRecord + refusees, entrees);
    std::cout << "share " << tranche << ": " << entrees << " entries, " << sansRecord
              << " dialogs without a record or saving as they close, " << allerRetours << " windows round-tripped on their save, "
              << editeursAllerRetour << " of the registry's " << editeurs << " editors (" << editeursListes
              << " listed with their reason); " << montantsTiersDecimale_ << " amounts of cents typed '"
              << MontantTroisDecimales << "', saved and read back" << std::endl;
    for (const auto& [champ, raison] : ChampsSansSaisie())
      if (part.contains(champ.first) && (seule.isEmpty() || seule == champ.first))
        EXPECT_TRUE(champsSansSaisieVus_.contains(champ.first + U("/") + champ.second))
            << "a control listed takes a value (remove its line): " << champ.first.toStdString() << ", "
            << champ.second.toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Tranches, AllerRetourTest, ::testing::Range(0, Tranches));

// The towns' editor that says its record saved and writes nothing.
class TFEssaiDitEnregistre : public TFGestionVille {
public:
  using TFGestionVille::TFGestionVille;
  void NavFrame1ValiderClick() override { AfficheMessage(U("Enregistré")); }
};

template <class T>
void enregistrerEssai(const char* classe, std::function<void(QWidget*)> apres = {}) {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [apres](int mode, int id) -> QWidget* {
    T* w = TFrmModele::CreateAvecId<T>(quint8(mode), id);
    if (apres) apres(w);
    return w;
  };
  EnregistrerClasseFenetre(QString::fromLatin1(classe), std::move(f));
}

class AllerRetourEssaiTest : public AllerRetourBase {};

// The round trip on editors that cannot pass: one that says "Enregistré"
// and writes nothing, one whose controls are bound to no record; each
// fails, naming the window and why. The towns' own editor round-trips.
TEST_F(AllerRetourEssaiTest, AnEditorThatWritesNothingOrHoldsNoRecordFails) {
  lancer([&](TFClientMain&) {
    enregistrerEssai<TFEssaiDitEnregistre>("TFEssaiDitEnregistre");
    enregistrerEssai<TFGestionVille>("TFEssaiSansChamp", [](QWidget* w) {
      for (TDBEdit* e : w->findChildren<TDBEdit*>()) e->SetDataSet(nullptr);
    });
    const auto editeur = [](const char* classe) {
      FenetreRegistre w;
      w.Classe = U(classe);
      w.Libelle = w.Classe;
      w.Genre = GenreFenetre::Editeur;
      return w;
    };
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(passer(editeur("TFEssaiDitEnregistre"))),
                            "TFEssaiDitEnregistre, saved: no row of VILLE holds the record typed, said: Enregistré");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(passer(editeur("TFEssaiSansChamp"))),
                            "TFEssaiSansChamp, saved: no data-aware control bound to a column it writes");
    EXPECT_TRUE(passer(editeur("TFGestionVille")));
  });
}

// The grids of real windows: in each text column a user can type in, a text
// longer than its field typed in a cell keeps only the field's size (as a
// TDBEdit does), so that nothing reaches the save to be cut or refused
// there. The cell is left with Escape: nothing is written. The table lists
// each window's grid and its text columns typed in; every one is checked.
// VARNOKE_CELLULES_EXPLORER=1 prints instead every grid of every window of
// the registry where a text cell can be typed (how the table was made).
class CellulesGrillesTest : public AllerRetourBase {
protected:
  // The text columns of the grid (a TZyldbGrid, or a plain view over a
  // DataSetModel) a user can type in, on a row to type on, each typed too
  // long; "field=kept/size" per column.
  QStringList taperColonnes(QTableView& grille) {
    QStringList vus;
    auto* donnees = qobject_cast<DataSetModel*>(grille.model());
    auto* zyl = qobject_cast<TZyldbGrid*>(&grille);
    if (!donnees || donnees->rowCount() == 0 || (zyl && zyl->ReadOnly()) ||
        grille.editTriggers() == QAbstractItemView::NoEditTriggers)
      return vus;
    DataSetModel& modele = *donnees;
    for (int c = 0; c < modele.columnCount(); ++c) {
      const Field* f = modele.FieldAt(c);
      const QModelIndex index = modele.index(0, c);
      if (!f || f->DataType() != FieldType::String || f->Size() <= 0 || !(modele.flags(index) & Qt::ItemIsEditable) ||
          grille.isColumnHidden(c) || (zyl && zyl->IsCaseACocher(c)))
        continue;
      grille.setCurrentIndex(index);
      grille.edit(index);
      auto* editeur = qobject_cast<QLineEdit*>(grille.indexWidget(index));
      if (!editeur) {
        vus << f->FieldName() + U("=no editor");
        continue;
      }
      editeur->selectAll();
      for (int k = 0; k < f->Size() + 12; ++k) {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, U("é"));
        QApplication::sendEvent(editeur, &appui);
      }
      vus << f->FieldName() + U("=%1/%2").arg(editeur->text().size()).arg(f->Size());
      QTest::keyClick(editeur, Qt::Key_Escape);
      EXPECT_TRUE(WaitUntil([&] { return grille.indexWidget(index) == nullptr; })) << f->FieldName().toStdString();
    }
    return vus;
  }
};

TEST_F(CellulesGrillesTest, TextTypedInAGridsCellStopsAtItsFieldsSize) {
  struct Cas {
    const char* classe;
    const char* grille;
    QStringList colonnes;  // "field=kept/size"
  };
  const std::vector<Cas> table{
      {"TSessionForm", "DBGrid1", {U("SESSION=30/30"), U("MOT_PASSE=10/10"), U("MAIL=200/200")}},
      {"THolidaysForm", "GrilleConge", {U("DESIGNATION=50/50")}},
      {"TSaved_BaseForm", "GrilleBaseSaved", {U("FILENAME=255/255"), U("COMMENT=255/255")}},
      {"TFParameters", "DBGrid",
       {U("SECTION=100/100"), U("NAME=100/100"), U("COMPUTER=100/100"), U("DESIGNATION=200/200"), U("TYPE=20/20"),
        U("CONTENT=1000/1000")}},
      // A plain view over the data model, with the data delegate.
      {"TQuotientFamilialeForm", "DBCtrlGrid1", {U("TRANCHE=30/30"), U("DESIGNATION=30/30")}},
  };
  const bool explorer = qEnvironmentVariableIsSet("VARNOKE_CELLULES_EXPLORER");
  int colonnes = 0;
  int grilles = 0;
  lancer([&](TFClientMain&) {
    QHash<QString, FenetreRegistre> registre;
    for (const FenetreRegistre& w : FenetresRegistre())
      if (!registre.contains(w.Classe)) registre.insert(w.Classe, w);
    if (explorer) {
      for (const FenetreRegistre& w : registre) {
        OuvrirFenetreRegistre(*principale_, *garde_, w, [&](QWidget* f) {
          for (QTableView* g : f->findChildren<QTableView*>()) {
            const QStringList vus = taperColonnes(*g);
            if (!vus.isEmpty())
              std::cout << w.Classe.toStdString() << " " << g->objectName().toStdString() << " "
                        << vus.join(U(", ")).toStdString() << std::endl;
          }
        });
      }
      return;
    }
    for (const Cas& c : table) {
      SCOPED_TRACE(c.classe);
      ASSERT_TRUE(registre.contains(U(c.classe)));
      QStringList vus;
      const bool vue = OuvrirFenetreRegistre(*principale_, *garde_, registre.value(U(c.classe)), [&](QWidget* f) {
        auto* g = f->findChild<QTableView*>(U(c.grille));
        if (!g) return;
        ++grilles;
        vus = taperColonnes(*g);
      });
      EXPECT_TRUE(vue);
      EXPECT_EQ(vus, c.colonnes);
      colonnes += int(vus.size());
    }
  });
  if (explorer) return;
  EXPECT_EQ(grilles, 5);
  EXPECT_EQ(colonnes, 14);
}

}  // namespace
