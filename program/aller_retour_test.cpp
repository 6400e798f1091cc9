// Every editor of the window-class registry, in the real program under the
// school's administrator: a record is added (or the first one changed), one
// value typed or chosen in each data-aware control bound to the window's
// record as a user would, the window's save pressed, the window closed and
// opened again. What the window shows then and what the database holds must
// be what was typed. Separately, the window is closed with the record still
// typed, "Oui" answered to its questions: it either saves or says why not.
// A value lost names the window and the field.
#include "admin/fenetre_outils.h"
#include "admin/lancer_vrk.h"
#include "app/client_main.h"
#include "app/data/nav_frame.h"
#include "app/gestion_form.h"
#include "app/session/installation_settings.h"
#include "app/session/login_form.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "app/window_classes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "foundation/ui/zyl_db_lookup_combo.h"
#include "platform/base/date_time.h"
#include "platform/base/user_interaction.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "foundation/common/montant_saisi.h"
#include "program/balayage_fenetres.h"
#include "program/lancement.h"
#include "program/menu_commandes.h"
#include "program/programme_consultation.h"
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>

namespace {

// The editors are split between this many cases (CTest runs each in a process of its own).
constexpr int Tranches = 4;

constexpr const char* Code = "CODE-166";

// The editors that cannot be handled here, with why.
const std::map<QString, const char*>& EditeursExclus() {
  static const std::map<QString, const char*> fenetres = {
  };
  return fenetres;
}

// FOUND, NOT MENDED YET: the windows whose own "Fermer" button drops what
// was typed without a word. A line no longer seen fails, so that a mend
// removes its line.
const std::map<QString, const char*>& FermerSansEnregistrer() {
  static const std::map<QString, const char*> fenetres = {
  };
  return fenetres;
}

// The windows whose save refuses the plain values typed elsewhere, or that
// save otherwise: what a school's secretary types there for the save to be
// accepted. `valeurs` names a control by its objectName: a text typed, or
// for a list the text of the entry chosen; a control bound to the record is
// then typed that value instead of the plain one (and compared as the
// others), a control the record does not hold (an amount the window spreads
// over its lines) is typed after the others, in this order. "aujourd'hui"
// is the program's date.
struct ValeursAcceptees {
  const char* avant = nullptr;  // the button pressed before typing
  std::vector<std::pair<const char*, const char*>> valeurs;
  const char* enregistrer = nullptr;  // its save button, when not named "Valider"/"Enregistrer"
  bool enregistreEnFermant = false;  // saves on closing only: the closing pass covers it
  const char* raison = nullptr;
};

const std::map<QString, ValeursAcceptees>& ValeursAccepteesParFenetre() {
  static const std::map<QString, ValeursAcceptees> fenetres = {
      // A receipt has an amount, typed in a box of its own that fills the
      // record and its lines. Its date is within the period the window shows
      // (the last 360 days).
      {U("TFEncaissement"),
       {.valeurs = {{"DBDateEdit1", "aujourd'hui"}, {"EditMontant", "12,34"}},
        .raison = "the amount is not a control of the record"}},
      // A remittance order is for a number of days (or an amount), typed
      // beside the record; its reason is stored in capitals.
      {U("TFRemiseOrdre"),
       {.valeurs = {{"DateE", "aujourd'hui"}, {"MotifE", "ABSENCE"}, {"NbJours", "3"}},
        .raison = "the days are not a control of the record"}},
      // A transfer's amount, and the same amount debited from the wallet of
      // the line offered (its service and term left as shown): the credit
      // lines follow it.
      {U("TFVirement"),
       {.valeurs = {{"DBDateEdit1", "aujourd'hui"}, {"dbedit2", "12,34"}, {"MontantPr", "12,34"}},
        .raison = "the amounts are not controls of the record"}},
      // The relay opens 50 to 5000 ms, a message shows 2 to 15 s.
      {U("TTouchPanelListForm"),
       {.valeurs = {{"EditOPENRELAYDELAY_MS", "500"}, {"EditDISPLAYMSGACCESDELAY_MS", "3000"}},
        .raison = "the panel's delays have ranges"}},
      // Its settings are changed after "Modifier" only.
      {U("TFParamGeneraux"), {.avant = "Modifier", .raison = "its controls are enabled by \"Modifier\""}},
      // Its "Valider" is on the last page, past "Suivant >>".
      {U("TFormParametresROZa3"), {.enregistrer = "Valider", .raison = "its save is on its last page"}},
      // Its only button, "Fermer", writes the settings as the window closes.
      {U("TTouchPanelForm"), {.enregistreEnFermant = true, .raison = "it saves as it closes (\"Fermer\")"}},
  };
  return fenetres;
}

const ValeursAcceptees* valeursAcceptees(const QString& classe) {
  const auto i = ValeursAccepteesParFenetre().find(classe);
  return i == ValeursAccepteesParFenetre().end() ? nullptr : &i->second;
}

// The answers of a user who says "Oui" to everything; what was said is kept.
class Utilisateur : public IUserInteraction {
public:
  Utilisateur() : portee_(this) {}
  QStringList dits;
  QStringList questions;
  void showMessage(const QString& text, const QString&, MessageKind, int) override { dits << text; }
  int ask(const QString& text, const QString&, int buttons, int) override {
    dits << text;
    questions << text;
    if (buttons & MsgButton::Oui) return MsgButton::Oui;
    if (buttons & MsgButton::OK) return MsgButton::OK;
    return buttons & -buttons;
  }
  int choose(const QString& text, const QString&, const QStringList&, int current) override {
    dits << text;
    return current < 0 ? 0 : current;
  }
  void systemMessage(const QString& text, const QString&, MessageKind) override { dits << text; }
  int systemQuestion(const QString& text, const QString&, int buttons) override { return ask(text, QString(), buttons, 0); }
  ReconcileAction reconcile(const ReconcileRequest& request) override {
    dits << request.errorText;
    return ReconcileAction::Cancel;
  }
  void progressBegin(const QString&, const QString&, int, int, bool) override {}
  void progressStep(int, const QString&) override {}
  bool progressCancelled() override { return false; }
  void progressEnd() override {}

private:
  ScopedUserInteraction portee_;
};

// --------------------------------------------------------------- the controls

enum class Genre { Texte, Nombre, Date, Case, Liste, Choix };

// The field a data-aware control of the window is bound to.
Field* champDe(QWidget* w) {
  if (auto* e = dynamic_cast<TDBEdit*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TZylDBEdit*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TDBMemo*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TDBRadioGroup*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TDBLookupCombo*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TZylDBCheckBox*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TZylDBLookupCombo*>(w)) {
    DataSet* ds = e->GetDataSet();
    return ds && ds->Active() ? ds->FindField(e->DataField()) : nullptr;
  }
  return nullptr;
}

Genre genreDe(QWidget* w, const Field& f) {
  if (dynamic_cast<TDBRadioGroup*>(w)) return Genre::Choix;
  if (dynamic_cast<TZylDBCheckBox*>(w)) return Genre::Case;
  if (dynamic_cast<QComboBox*>(w)) return Genre::Liste;
  if (isDateTimeType(f.DataType())) return Genre::Date;
  if (isNumericType(f.DataType())) return Genre::Nombre;
  return Genre::Texte;
}

bool dansFenetre(const QWidget* o, const QWidget* w) {
  for (const QWidget* p = o; p && p != w; p = p->parentWidget())
    if (p->isWindow()) return false;
  return true;
}

// Shows the tab pages that hold `w`, as a user picks the tab.
void montrer(QWidget* w, QWidget* fenetre) {
  for (QWidget* p = w; p && p != fenetre; p = p->parentWidget()) {
    if (auto* onglets = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
      if (onglets->indexOf(p) >= 0) {
        onglets->setCurrentWidget(p);
        continue;
      }
    // A page of a window that goes page by page.
    if (auto* pages = qobject_cast<QStackedWidget*>(p->parentWidget())) pages->setCurrentWidget(p);
  }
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

// The window's record: its navigator's dataset when controls show it, else
// the dataset most of its controls show.
DataSet* donneesDe(QWidget* f) {
  std::map<DataSet*, int> nombres;
  for (QWidget* w : f->findChildren<QWidget*>())
    if (Field* c = dansFenetre(w, f) ? champDe(w) : nullptr) ++nombres[&c->Dataset()];
  for (TNavFrame* nav : f->findChildren<TNavFrame*>())
    if (dansFenetre(nav, f) && nav->GetDataSet() && nombres.count(nav->GetDataSet())) return nav->GetDataSet();
  DataSet* meilleur = nullptr;
  for (const auto& [ds, n] : nombres)
    if (!meilleur || n > nombres[meilleur]) meilleur = ds;
  return meilleur;
}

// The controls a user types into, bound to a column of the record's table.
QList<Controle> controlesDe(QWidget* f, DataSet* donnees) {
  QList<Controle> l;
  for (QWidget* w : f->findChildren<QWidget*>()) {
    if (!dansFenetre(w, f)) continue;
    Field* c = champDe(w);
    if (!c || &c->Dataset() != donnees || !c->IsStored() || c->ReadOnly || c->OriginTable().isEmpty() ||
        !(c->Flags & ProviderFlag::InUpdate))
      continue;
    Controle k{w, c, genreDe(w, *c)};
    if (auto* cb = dynamic_cast<TZylDBCheckBox*>(w)) k.coche = cb->ValueChecked();
    l << k;
  }
  return l;
}

QAbstractButton* boutonNomme(QWidget* f, const QRegularExpression& motif) {
  for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
    if (dansFenetre(b, f) && b->isVisible() && b->isEnabled() && !qobject_cast<QCheckBox*>(b) &&
        !qobject_cast<QRadioButton*>(b) && (motif.match(b->objectName()).hasMatch() || motif.match(b->text().remove(U("&"))).hasMatch()))
      return b;
  return nullptr;
}

// The navigator of the record, else the window's only one (a form whose
// navigator moves a list while its controls show the record).
TNavFrame* navigateurDe(QWidget* f, DataSet* donnees) {
  QList<TNavFrame*> navs;
  for (TNavFrame* nav : f->findChildren<TNavFrame*>())
    if (dansFenetre(nav, f)) navs << nav;
  for (TNavFrame* nav : navs)
    if (nav->GetDataSet() == donnees) return nav;
  return navs.size() == 1 ? navs.first() : nullptr;
}

QAbstractButton* boutonValider(QWidget* f, DataSet* donnees) {
  if (TNavFrame* nav = navigateurDe(f, donnees); nav && nav->Valider->isVisible()) return nav->Valider;
  static const QRegularExpression motif(U("^(Btn|Bouton|Button)?(Valider|Enregistrer)"), QRegularExpression::CaseInsensitiveOption);
  return boutonNomme(f, motif);
}

// The control of that name in the window itself (not in a window it opened).
QWidget* controleNomme(QWidget* f, const QString& nom) {
  QWidget* w = nullptr;
  for (QWidget* k : f->findChildren<QWidget*>(nom))
    if (dansFenetre(k, f)) w = k;
  return w;
}

// Chooses the record `id` in the navigator's list with the arrow keys, as a
// user does in a window that shows one record at a time, chosen there.
// True when the record is then the one shown.
bool choisirDansListe(QWidget* f, DataSet* donnees, const QVariant& id) {
  TNavFrame* nav = navigateurDe(f, donnees);
  TDBLookupComboBox* liste = nav ? nav->DBLookupComboBox1 : nullptr;
  if (!liste || !liste->isVisible() || !liste->isEnabled()) return false;
  int cible = -1;
  for (int i = 0; i < liste->count() && cible < 0; ++i)
    if (liste->itemData(i).toString() == id.toString()) cible = i;
  if (cible < 0) return false;
  liste->setFocus(Qt::TabFocusReason);
  while (liste->currentIndex() != cible) {
    const int avant = liste->currentIndex();
    QTest::keyClick(liste, avant < cible ? Qt::Key_Down : Qt::Key_Up);
    if (liste->currentIndex() == avant) return false;
  }
  const Field* cle = donnees->Active() && !donnees->IsEmpty() ? donnees->FindField(U("ID")) : nullptr;
  return cle && cle->Value().toString() == id.toString();
}

// The buttons that add a record: the navigator's "Ajouter", else the window's "+" or "Ajout…".
QList<QAbstractButton*> boutonsAjouter(QWidget* f, DataSet* donnees) {
  if (TNavFrame* nav = navigateurDe(f, donnees)) return {nav->Ajouter};
  QList<QAbstractButton*> l;
  static const QRegularExpression motif(U("^(Btn|Bouton|Button)?(Ajout|Nouveau)|^\\+$"), QRegularExpression::CaseInsensitiveOption);
  for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
    if (dansFenetre(b, f) && (motif.match(b->objectName()).hasMatch() || motif.match(b->text().remove(U("&"))).hasMatch()))
      l << b;
  return l;
}

// --------------------------------------------------------------- values

QString nombreCanonique(QString texte) {
  texte.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(U(" ")).remove(U("€")).replace(U(","), U("."));
  bool ok = false;
  const double v = texte.toDouble(&ok);
  return ok ? QString::number(qRound64(v * 10000)) : U("«") + texte + U("»");
}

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
    case Genre::Nombre: return nombreCanonique(qobject_cast<QLineEdit*>(w)->text());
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
    case Genre::Nombre: return v.isNull() ? QString() : nombreCanonique(v.toString());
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

// The amount typed with a third decimal in every amount field of cents.
constexpr const char* MontantTiersDecimale = "1,255";

// An amount field of cents typed its plain value.
bool MontantDeCentimes(const Controle& c, const QString& impose) {
  return impose.isNull() && c.genre == Genre::Nombre && c.champ->DataType() == FieldType::Money && c.champ->Size() == 2 &&
         qobject_cast<QLineEdit*>(c.w) && qobject_cast<QLineEdit*>(c.w)->inputMask().isEmpty();
}

// The text typed for a field without a mask.
QString texteSaisi(const Field& f, int rang) {
  switch (f.DataType()) {
    case FieldType::SmallInt: return U("3");
    case FieldType::Integer:
    case FieldType::LargeInt: return QString::number(40 + rang);
    case FieldType::Float: return U("12,34");
    // An amount of cents takes a third decimal, as a user may type it: the
    // control, the database and what is computed from it must hold the one
    // amount the installation's rule gives (MontantSaisi).
    case FieldType::Money: return f.Size() == 2 ? U(MontantTiersDecimale) : U("12,34");
    case FieldType::Date:
    case FieldType::DateTime: return U("14/03/2025");
    default: break;
  }
  const QString t = U("Aller retour %1").arg(QChar(u'A' + rang % 26));
  return f.Size() > 0 ? t.left(f.Size()) : t;
}

// The keys typed in an edit with a mask: a character of the right kind per place.
QString texteMasque(const QString& masque, const Field& f) {
  if (isDateTimeType(f.DataType())) return U("14032025");
  QString t;
  const QString m = masque.section(U(";"), 0, 0);
  for (int i = 0; i < m.size(); ++i) {
    const QChar c = m[i];
    if (c == u'\\') {
      ++i;
      continue;
    }
    if (QStringLiteral("90#D d").contains(c)) t += u'5';
    else if (QStringLiteral("AaNnXxLl").contains(c)) t += u'B';
    else if (QStringLiteral("Hh").contains(c)) t += u'A';
    else if (QStringLiteral("Bb").contains(c)) t += u'1';
  }
  return t;
}

// Types `texte` in an edit, or chooses the entry of a list that reads it, as
// the user does (arrow keys). False when the control takes no such value.
bool taper(QWidget* w, QString texte) {
  if (texte == QLatin1String("aujourd'hui")) texte = DateTime::today().toQDate().toString(U("dd/MM/yyyy"));
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    const int i = combo->findText(texte);
    if (i < 0) return false;
    for (int n = combo->currentIndex(); n != i; n += n < i ? 1 : -1)
      QTest::keyClick(combo, n < i ? Qt::Key_Down : Qt::Key_Up);
    return combo->currentIndex() == i;
  }
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    if (m->isReadOnly()) return false;
    QTest::keyClick(m, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m, Qt::Key_Delete);
    QTest::keyClicks(m, texte);
    return true;
  }
  QWidget* edition = w;
  if (auto* boite = qobject_cast<QAbstractSpinBox*>(w)) edition = boite->findChild<QLineEdit*>();
  auto* e = qobject_cast<QLineEdit*>(edition);
  if (!e || e->isReadOnly()) return false;
  // An edit with a mask takes the characters of its places, not its separators.
  if (!e->inputMask().isEmpty()) texte.remove(QRegularExpression(U("[^\\w]")));
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  QTest::keyClick(w, Qt::Key_Home);
  QTest::keyClicks(w, texte);
  return true;
}

// What an edit or a list not bound to the record shows, numbers in one form.
QString texteMontre(QWidget* w) {
  QString texte;
  if (auto* combo = qobject_cast<QComboBox*>(w)) texte = combo->currentText();
  else if (auto* boite = qobject_cast<QAbstractSpinBox*>(w)) texte = boite->text();
  else if (auto* e = qobject_cast<QLineEdit*>(w)) texte = e->text();
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) texte = m->toPlainText();
  texte = texte.trimmed();
  const QString nombre = nombreCanonique(texte);
  return nombre.startsWith(U("«")) ? texte : nombre;
}

// Types or chooses a value in the control, as the user does: `impose` when
// given, else a plain value of its kind. False when it takes none.
bool saisir(const Controle& c, QWidget* f, int rang, const QString& impose = QString()) {
  QWidget* w = c.w;
  montrer(w, f);
  if (!w->isVisible() || !w->isEnabled()) return false;
  w->activateWindow();
  w->setFocus(Qt::TabFocusReason);
  if (!impose.isNull() && c.genre != Genre::Case && c.genre != Genre::Choix) return taper(w, impose);
  switch (c.genre) {
    case Genre::Texte:
    case Genre::Nombre:
    case Genre::Date: {
      if (qobject_cast<QPlainTextEdit*>(w)) return taper(w, U("Note aller retour"));
      const QString masque = qobject_cast<QLineEdit*>(w)->inputMask();
      return taper(w, masque.isEmpty() ? texteSaisi(*c.champ, rang) : texteMasque(masque, *c.champ));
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

// --------------------------------------------------------------- the program

// Opens a registered window and hands it to `agir`, which leaves it closed or
// not; a modal one is met when it shows. The message boxes and the program's
// own message windows met meanwhile get "Oui" (else OK), the latter heard by
// `utilisateur` when there is one.
class Ouvreur {
public:
  Utilisateur* utilisateur = nullptr;

  explicit Ouvreur(TFClientMain& principale) : principale_(principale) {
    boites_.setInterval(20);
    QObject::connect(&boites_, &QTimer::timeout, [this] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m) return;
      if (auto* boite = qobject_cast<QMessageBox*>(m)) {
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::Ok})
          if (QAbstractButton* bouton = boite->button(b)) {
            bouton->click();
            return;
          }
        boite->reject();
        return;
      }
      if (auto* message = qobject_cast<TShowMessageForm*>(m)) {
        repondre(*message);
        return;
      }
      if (m->inherits("TFormMotPasse")) {
        if (auto* login = m->findChild<QLineEdit*>(U("EditLogin")); login && login->isVisible())
          login->setText(U(Ecole::User::Admin));
        if (auto* passe = m->findChild<QLineEdit*>(U("EditPasse"))) passe->setText(U(Code));
        if (auto* b = m->findChild<QAbstractButton*>(U("BtnValider"))) b->click();
        if (m->isVisible()) m->close();
        return;
      }
      // Any other dialog an action opens, beside the window handled: left.
      if (m == cible_ || attendue_) return;
      if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
      else m->close();
    });
    boites_.start();
  }

  // False when the window did not show.
  bool Ouvrir(const FenetreRegistre& fenetre, const std::function<void(QWidget*)>& agir) {
    bool vue = false;
    if (fenetre.Genre == GenreFenetre::Editeur) {
      QPointer<QWidget> w;
      try {
        w = principale_.OpenMdiForm(fenetre.Classe, fenetre.Libelle);
      } catch (const std::exception&) {
      }
      if (!w || !w->isVisible()) return false;
      agir(w);
      if (w) w->close();
      if (w && w->isVisible()) {
        if (auto* nav = w->findChild<TNavFrame*>(); nav && nav->Annuler->isVisible() && nav->Annuler->isEnabled())
          nav->Annuler->click();
        w->close();
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return true;
    }
    // The window the factory makes is the one, whatever its C++ class.
    const FabriqueFenetre origine = *TrouverClasseFenetre(fenetre.Classe);
    FabriqueFenetre enveloppe = origine;
    QPointer<QWidget> creee;
    enveloppe.Creer = [&creee, creer = origine.Creer](int mode, int id) {
      QWidget* w = creer(mode, id);
      creee = w;
      return w;
    };
    EnregistrerClasseFenetre(fenetre.Classe, enveloppe);
    QTimer cible;
    cible.setInterval(20);
    attendue_ = true;
    QObject::connect(&cible, &QTimer::timeout, [&] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m || qobject_cast<QMessageBox*>(m) || qobject_cast<TShowMessageForm*>(m) || m->inherits("TFormMotPasse"))
        return;
      if (m != creee && TgestionForm::NomClasse(m) != fenetre.Classe &&
          !m->inherits(fenetre.Classe.toLatin1().constData())) {
        // A prompt on the way: left.
        if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
        else m->close();
        return;
      }
      cible.stop();
      cible_ = m;
      attendue_ = false;
      vue = true;
      QPointer<QWidget> pm = m;
      agir(m);
      if (pm && pm->isVisible()) {
        if (auto* d = qobject_cast<QDialog*>(pm.data())) d->reject();
        else pm->close();
      }
      // Still open on a record typed: cancelled, as a user does; else hidden,
      // which ends its showing.
      if (pm && pm->isVisible()) {
        if (auto* nav = pm->findChild<TNavFrame*>(); nav && nav->Annuler->isVisible() && nav->Annuler->isEnabled())
          nav->Annuler->click();
        if (pm) pm->close();
        if (pm && pm->isVisible()) pm->hide();
      }
    });
    cible.start();
    try {
      OuvrirFenetreCommande(principale_, fenetre.Classe, GenreFenetre::Dialogue, fenetre.Libelle, fenetre.Valeurs);
    } catch (const std::exception&) {
    }
    cible.stop();
    attendue_ = false;
    cible_ = nullptr;
    EnregistrerClasseFenetre(fenetre.Classe, origine);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != &principale_ && w->isModal()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return vue;
  }

private:
  // The program's message window, answered as a user who says "Oui": "Oui"
  // ticked or clicked, a list's choice kept (else its first one), a plain
  // message acknowledged; a message that closes by itself is left to do so.
  void repondre(TShowMessageForm& f) {
    if (f.Temporise || repondue_ == &f) return;
    repondue_ = &f;
    const bool question = !f.Refuser->isHidden() || !f.RadioGroup->isHidden() || !f.RadioGroupChoose->isHidden() ||
                          f.Valider->text() == QLatin1String("Oui");
    if (utilisateur) {
      utilisateur->dits << f.Message();
      if (question) utilisateur->questions << f.Message();
    }
    if (!f.RadioGroup->isHidden())
      if (auto* oui = f.RadioGroup->findChild<QRadioButton*>(U("RadioOui"))) oui->click();
    if (!f.RadioGroupChoose->isHidden()) {
      const QList<QRadioButton*> choix = f.RadioGroupChoose->findChildren<QRadioButton*>();
      bool choisi = false;
      for (QRadioButton* r : choix) choisi = choisi || r->isChecked();
      if (!choisi && !choix.isEmpty()) {
        choix.first()->click();  // a choice clicked answers at once
        return;
      }
    }
    f.Valider->click();
  }

  TFClientMain& principale_;
  QPointer<TShowMessageForm> repondue_;  // answered, not closed yet
  QTimer boites_;
  QPointer<QWidget> cible_;  // the modal window handled
  bool attendue_ = false;    // a modal window is awaited
};

// What was typed in one control, and where it goes.
struct Saisie {
  int rang = 0;  // the control's place among the window's controls
  QString nom;
  QString table, colonne;
  QString attendu;
  Controle controle;
  bool tiersDecimale = false;  // an amount of cents typed MontantTiersDecimale
};

class AllerRetourTest : public ProgrammeConsultationTest, public ::testing::WithParamInterface<int> {
protected:
  AllerRetourTest() {
    codeAdministrateur = codeComptes = U(Code);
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
  void preparer() override {
    auto etats = Schema::createReportsDatabase(TestDb::optionsFor(Schema::reportsPathBeside(dbPath)));
    (void)etats;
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

  // One round trip in one window: typed, saved (or closed, `parFermeture`),
  // opened again. A fault is a test failure naming the window and the field.
  void allerRetour(Ouvreur& ouvreur, Attachment& att, const FenetreRegistre& fenetre, bool parFermeture,
                   QStringList& notes) {
    Utilisateur utilisateur;
    ouvreur.utilisateur = &utilisateur;
    const auto oublier = qScopeGuard([&] { ouvreur.utilisateur = nullptr; });
    QList<Saisie> saisies;
    // The table's rows before anything is typed: a window that forgets its
    // record as it closes leaves a single new row, the record.
    QString tableAvant;
    std::optional<QSet<QString>> idsAvant;
    std::map<QString, QString> aCote;  // what the controls beside the record's showed once typed
    QVariant id;
    QString table;
    bool ferme = true;  // the window closed when asked
    bool parBouton = false;  // by its own "Fermer" button
    bool gere = false;
    bool ajoute = false;  // a new record, else the first one changed
    bool sansCle = false;  // the only row of a table of settings without ID
    int dits = 0;
    int questions = 0;
    const QString nomFenetre = fenetre.Nom() + (parFermeture ? U(", closed with its record typed") : U(", saved"));
    const ValeursAcceptees* acceptees = valeursAcceptees(fenetre.Classe);
    if (!parFermeture && acceptees && acceptees->enregistreEnFermant) {
      notes << nomFenetre + U(": left to the closing pass, ") + QString::fromUtf8(acceptees->raison);
      return;
    }
    const bool vue = ouvreur.Ouvrir(fenetre, [&](QWidget* f) {
      DataSet* donnees = donneesDe(f);
      if (!donnees) return;
      if (!donnees->Active()) {
        notes << fenetre.Nom() + U(": its record's dataset is not open");
        return;
      }
      QList<Controle> controles = controlesDe(f, donnees);
      if (controles.isEmpty()) {
        notes << fenetre.Nom() + U(": no control bound to a column it writes");
        return;
      }
      if (acceptees && acceptees->avant) {
        QAbstractButton* avant = f->findChild<QAbstractButton*>(QLatin1String(acceptees->avant));
        if (!avant || !avant->isVisible() || !avant->isEnabled()) {
          ADD_FAILURE() << nomFenetre.toStdString() << ": no button " << acceptees->avant << " to press before typing";
          return;
        }
        QTest::mouseClick(avant, Qt::LeftButton);
      }
      QAbstractButton* valider = acceptees && acceptees->enregistrer
                                     ? f->findChild<QAbstractButton*>(QLatin1String(acceptees->enregistrer))
                                     : boutonValider(f, donnees);
      if (!valider && !parFermeture) {
        notes << fenetre.Nom() + U(": no save button found");
        return;
      }
      tableAvant = controles.first().champ->OriginTable();
      idsAvant = identifiants(att, tableAvant);
      // A new record where the window adds one, else the first one.
      for (QAbstractButton* b : boutonsAjouter(f, donnees)) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        const int avant = donnees->RecordCount();
        b->click();
        if (donnees->State() == DataSetState::Insert || (donnees->Active() && donnees->RecordCount() > avant)) {
          ajoute = true;
          break;
        }
      }
      if (!ajoute && !donnees->IsEditing()) {
        if (donnees->IsEmpty()) {
          notes << fenetre.Nom() + U(": no record to change and none added");
          return;
        }
        donnees->First();
      }
      gere = true;
      // Typed in the active window, as a user does: a dialog closed before may
      // have left no window active, and the focus would then leave no control.
      if (QWidget* haut = f->window(); QApplication::activeWindow() != haut) {
        haut->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(haut)) << fenetre.Nom().toStdString() << ": its window cannot be made active";
      }
      table = controles.first().champ->OriginTable();
      controles = controlesDe(f, donnees);
      for (int i = 0; i < controles.size(); ++i) {
        const Controle& c = controles[i];
        if (c.champ->OriginTable() != table) continue;
        // A record kept is known by its ID: a user changes its other values.
        if (!ajoute && c.champ->OriginColumn() == QLatin1String("ID")) continue;
        QString impose;
        if (acceptees)
          for (const auto& [nom, texte] : acceptees->valeurs)
            if (c.w->objectName() == QLatin1String(nom)) impose = U(texte);
        if (!saisir(c, f, i, impose)) {
          if (!impose.isNull())
            ADD_FAILURE() << nomFenetre.toStdString() << ", field " << c.Nom().toStdString() << ": does not take '"
                          << impose.toStdString() << "'";
          continue;
        }
        saisies << Saisie{i, c.Nom(), table, c.champ->OriginColumn(), montre(c), c, MontantDeCentimes(c, impose)};
      }
      // The values typed beside the record's controls.
      for (const auto& [nom, texte] : acceptees ? acceptees->valeurs : decltype(acceptees->valeurs){}) {
        bool lie = false;
        for (const Controle& c : controles) lie = lie || c.w->objectName() == QLatin1String(nom);
        if (lie) continue;
        QWidget* w = controleNomme(f, U(nom));
        if (w) montrer(w, f);
        if (w && w->isVisible() && w->isEnabled()) w->setFocus(Qt::TabFocusReason);
        if (!w || !w->isVisible() || !w->isEnabled() || !taper(w, U(texte)))
          ADD_FAILURE() << nomFenetre.toStdString() << ": no control " << nom << " takes '" << texte << "'";
        else
          aCote[U(nom)] = texteMontre(w);
      }
      // What the controls show once all is typed and the last one left, as
      // a user leaves it for the window's save: a choice may set another
      // control (a group chosen gives its division's establishment), an
      // amount shows the cent it was taken to.
      if (QWidget* dernier = QApplication::focusWidget(); dernier && dernier->window() == f->window()) dernier->clearFocus();
      for (Saisie& s : saisies) s.attendu = montre(s.controle);
      if (saisies.isEmpty()) {
        notes << fenetre.Nom() + U(": no control takes a value");
        gere = false;
        return;
      }
      dits = int(utilisateur.dits.size());
      questions = int(utilisateur.questions.size());
      if (!parFermeture) {
        // Clicked as with the mouse: the button takes the focus from the control typed last.
        montrer(valider, f);
        if (valider->isEnabled()) QTest::mouseClick(valider, Qt::LeftButton);
      } else {
        static const QRegularExpression motif(U("^(Btn|Bouton|Button)?Fermer"), QRegularExpression::CaseInsensitiveOption);
        QPointer<QWidget> pf = f;
        if (QAbstractButton* fermer = boutonNomme(f, motif)) {
          parBouton = true;
          fermer->click();
        } else {
          f->close();
        }
        ferme = !pf || !pf->isVisible();
      }
      if (Field* cle = donnees->Active() ? donnees->FindField(U("ID")) : nullptr; cle && cle->OriginTable() == table)
        id = cle->Value();
      else if (!ajoute && !cle && donnees->Active() && donnees->RecordCount() == 1)
        sansCle = true;
    });
    if (!vue) {
      notes << fenetre.Nom() + U(": not shown");
      return;
    }
    if (!gere) return;
    // The window no longer knows its new record: the only row added since.
    if (ajoute && (id.isNull() || id.toLongLong() == 0) && table == tableAvant && idsAvant)
      if (const std::optional<QSet<QString>> ids = identifiants(att, table)) {
        const QSet<QString> nouveaux = *ids - *idsAvant;
        if (nouveaux.size() == 1) {
          bool nombre = false;
          const qlonglong n = nouveaux.begin()->toLongLong(&nombre);
          id = nombre ? QVariant(n) : QVariant(*nouveaux.begin());
        }
      }
    QStringList ditsApres = utilisateur.dits.mid(dits);
    // "Oui" to a question about the record and nothing saved, nothing else said: lost.
    QStringList messages = ditsApres;
    for (const QString& q : utilisateur.questions.mid(questions)) messages.removeOne(q);
    if (parFermeture && messages.isEmpty()) ditsApres.clear();
    const QString dit = ditsApres.join(U(" / "));
    if (parFermeture && !ferme) {
      // Refused to close with the record typed: said so, or a fault.
      if (ditsApres.isEmpty())
        ADD_FAILURE() << nomFenetre.toStdString() << ": the window neither closed nor said why";
      else
        notes << nomFenetre + U(": kept open, said: ") + dit;
      return;
    }
    // The record in the database.
    // A record kept may be numbered 0 (the default reader); a new one is not yet numbered then.
    if ((id.isNull() && !sansCle) || (ajoute && id.toLongLong() == 0) ||
        !lire(att, table, saisies.first().colonne, id)) {
      if (parFermeture && ditsApres.isEmpty() && utilisateur.questions.size() == questions)
        fermeSansEnregistrer(fenetre, nomFenetre, parBouton, U("the record typed"), notes);
      else if (ditsApres.isEmpty())
        ADD_FAILURE() << nomFenetre.toStdString() << ": no row of " << table.toStdString()
                      << " holds the record typed, and nothing was said";
      else {
        QStringList noms;
        for (const Saisie& s : saisies) noms << s.nom + U("='") + s.attendu + U("'");
        notes << nomFenetre + U(": not saved, said: ") + dit + U("; typed ") + noms.join(U(", "));
      }
      return;
    }
    QStringList noms;
    for (const Saisie& s : saisies) noms << s.nom;
    notes << nomFenetre + U(": record ") + id.toString() + U(" of ") + table + U(", ") + noms.join(U(", ")) +
                 (dit.isEmpty() ? QString() : U(", said: ") + dit);
    QStringList perdus;
    for (const Saisie& s : saisies) {
      const std::optional<QVariant> v =
          lire(att, s.table, s.colonne, id, s.controle.genre == Genre::Nombre || s.controle.genre == Genre::Date);
      const QString base = v ? enBase(s.controle, *v) : U("(no row)");
      if (base != s.attendu) perdus << s.nom + U(": database holds '") + base + U("', typed '") + s.attendu + U("'");
      else if (s.tiersDecimale && v) {
        ++montantsTiersDecimale;
        const QString regle = nombreCanonique(MontantSaisi(U(MontantTiersDecimale)).toString(2));
        if (base != regle)
          perdus << s.nom + U(": typed '") + U(MontantTiersDecimale) + U("', shown and stored '") + base +
                        U("', the installation's rule gives '") + regle + U("'");
      }
    }
    if (!perdus.isEmpty() && perdus.size() == saisies.size() &&
        (!ditsApres.isEmpty() || (parFermeture && utilisateur.questions.size() == questions))) {
      if (ditsApres.isEmpty()) fermeSansEnregistrer(fenetre, nomFenetre, parBouton, U("what was typed"), notes);
      else notes << nomFenetre + U(": not saved, said: ") + dit;
      return;
    }
    for (const QString& p : perdus)
      ADD_FAILURE() << nomFenetre.toStdString() << ", field " << p.toStdString()
                    << (dit.isEmpty() ? std::string() : "\n  said: " + dit.toStdString());
    // What the window shows when opened again on the record.
    ouvreur.Ouvrir(fenetre, [&](QWidget* f) {
      DataSet* donnees = donneesDe(f);
      // Found in the window's record, else chosen in its navigator's list.
      if (!donnees || !donnees->Active() ||
          (sansCle ? donnees->RecordCount() != 1
                   : !donnees->Locate(U("ID"), id) && !choisirDansListe(f, donnees, id))) {
        ADD_FAILURE() << nomFenetre.toStdString() << ": the record " << id.toString().toStdString()
                      << " is not found when the window is opened again";
        return;
      }
      const QList<Controle> controles = controlesDe(f, donnees);
      for (const Saisie& s : saisies) {
        const Controle* c = nullptr;
        for (const Controle& k : controles)
          if (k.Nom() == s.nom) c = &k;
        if (!c) {
          ADD_FAILURE() << nomFenetre.toStdString() << ", field " << s.nom.toStdString() << ": no longer shown";
          continue;
        }
        const QString vu = montre(*c);
        if (vu != s.attendu)
          ADD_FAILURE() << nomFenetre.toStdString() << ", field " << s.nom.toStdString() << ": shows '" << vu.toStdString()
                        << "' when opened again, typed '" << s.attendu.toStdString() << "'";
      }
      // The values typed beside the record (an amount): shown again from what was saved.
      for (const auto& [nom, attendu] : aCote) {
        QWidget* w = controleNomme(f, nom);
        const QString vu = w ? texteMontre(w) : U("(no control)");
        if (vu != attendu)
          ADD_FAILURE() << nomFenetre.toStdString() << ", " << nom.toStdString() << ": shows '" << vu.toStdString()
                        << "' when opened again, typed '" << attendu.toStdString() << "'";
      }
      if (auto* nav = navigateurDe(f, donnees); nav && nav->Etat != 0 && nav->Annuler->isEnabled()) nav->Annuler->click();
    });
  }

  // Closed asking nothing, nothing saved: a dialog closed by its frame is
  // cancelled; its own "Fermer" button that drops the typing is a fault.
  void fermeSansEnregistrer(const FenetreRegistre& fenetre, const QString& nomFenetre, bool parBouton,
                            const QString& quoi, QStringList& notes) {
    if (!parBouton) {
      notes << nomFenetre + U(": closing, asking nothing, drops ") + quoi;
      return;
    }
    if (FermerSansEnregistrer().count(fenetre.Classe)) {
      fermesVus << fenetre.Classe;
      notes << nomFenetre + U(": its \"Fermer\" drops ") + quoi + U(" (known)");
      return;
    }
    ADD_FAILURE() << nomFenetre.toStdString() << ": its \"Fermer\" drops " << quoi.toStdString() << ", asking nothing";
  }

  QSet<QString> fermesVus;
  int montantsTiersDecimale = 0;  // amounts of cents typed with a third decimal, saved and read back
};

TEST_P(AllerRetourTest, EveryEditorShowsAndKeepsWhatWasTyped) {
  const int tranche = GetParam();
  repondreLogin();
  options.FenetreOuverte = [&](TFClientMain& f) {
    // The program's window active, as on a workstation: the focus leaves each control typed.
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    std::unique_ptr<Attachment> att = attachAgain();
    Ouvreur ouvreur(f);
    const QStringList classes = ClassesFenetresEnregistrees();
    QSet<QString> part;
    for (qsizetype i = tranche; i < classes.size(); i += Tranches) part << classes[i];
    QStringList notes;
    const QString seule = qEnvironmentVariable("VARNOKE_ALLER_RETOUR_CLASSE");
    for (const FenetreRegistre& w : FenetresRegistre()) {
      if (!part.contains(w.Classe) || EditeursExclus().count(w.Classe)) continue;
      if (!seule.isEmpty() && seule != w.Classe) continue;
      SCOPED_TRACE(w.Nom().toStdString());
      if (qEnvironmentVariableIsSet("VARNOKE_ALLER_RETOUR_DETAIL")) std::cout << "> " << w.Nom().toStdString() << std::endl;
      for (bool parFermeture : {false, true}) allerRetour(ouvreur, *att, w, parFermeture, notes);
    }
    for (const auto& [classe, raison] : FermerSansEnregistrer())
      if (part.contains(classe) && (seule.isEmpty() || seule == classe))
        EXPECT_TRUE(fermesVus.contains(classe)) << "a known finding is no longer seen (remove its line): "
                                                << classe.toStdString() << ", " << raison;
    if (qEnvironmentVariableIsSet("VARNOKE_ALLER_RETOUR_DETAIL")) std::cout << notes.join(U("\n")).toStdString() << std::endl;
    std::cout << montantsTiersDecimale << " amounts of cents typed '" << MontantTiersDecimale
              << "', saved and read back" << std::endl;
    // The amounts of cents typed with a third decimal, saved and read back,
    // per case: an editor added or changed changes them (look, then set).
    static constexpr int MontantsAttendus[Tranches] = {2, 1, 2, 24};
    if (seule.isEmpty()) EXPECT_EQ(montantsTiersDecimale, MontantsAttendus[tranche]);
    TFormSelectSQL::OublierConnexion();
    f.close();
    QCoreApplication::quit();
  };
  EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
}

INSTANTIATE_TEST_SUITE_P(Tranches, AllerRetourTest, ::testing::Range(0, Tranches));

}  // namespace
