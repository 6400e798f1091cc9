/*
 * Test support that lists the ways to open registered windows, opens one and hands it to a
 * callback, and works out what to type in its controls and which button saves. The list merges
 * menu commands with registered classes, and an entry from it is what the opening function takes.
 * Editors open directly in the main window's area, while dialogs go through a modal guard with the
 * window's factory temporarily wrapped. Inside the callback, the record helpers build on each
 * other: controls lead to fields, fields to the window's dataset, and the dataset to its
 * navigator, save button and list. The window registry is shared state, changed during a dialog's
 * opening and put back afterwards.
 */
#include "program/fenetres_registre_test_support.h"
#include "app/client_main.h"
#include "app/data/nav_frame.h"
#include "app/gestion_form.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "foundation/ui/zyl_db_lookup_combo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/base/message_exception.h"
#include "platform/testing/harnais_fenetres.h"
#include "program/menu_commandes.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <algorithm>
#include <map>
#include <memory>

namespace {

// Pairs keep their list order, so the same values in another order give another text; the window's
// name, and with it the duplicate test, depends on this.
QString valeursTexte(const QList<QPair<QByteArray, QVariant>>& valeurs) {
  QStringList l;
  for (const auto& [nom, v] : valeurs) l << QString::fromLatin1(nom) + QLatin1Char('=') + v.toString();
  return l.join(QLatin1Char(';'));
}

}  // namespace

QString FenetreRegistre::Nom() const {
  // A class TFx with Mode=1 and Id=2 gives "TFx [Mode=1;Id=2]"; without values the bare class name
  // stands.
  return Valeurs.isEmpty() ? Classe : Classe + QStringLiteral(" [") + valeursTexte(Valeurs) + QLatin1Char(']');
}

// Works in two passes: the menu commands first, then the registered classes that no command
// mentioned. The name built by Nom() is the identity, so two commands giving the same class and
// values make one entry.
std::vector<FenetreRegistre> FenetresRegistre() {
  std::vector<FenetreRegistre> r;
  QSet<QString> vues;
  QSet<QString> classesCommandes;
  for (const DefinitionCommande& d : CommandesFenetres()) {
    const QString classe = QString::fromLatin1(d.Classe);
    // A command whose class is not registered gives no entry, since there would be no factory to
    // open it with.
    if (!TrouverClasseFenetre(classe)) continue;
    FenetreRegistre f;
    f.Classe = classe;
    f.Genre = d.Genre;
    f.Handler = QString::fromLatin1(d.Handler);
    f.Libelle = classe;
    f.Valeurs = ValeursCommande(d, Clic{});
    classesCommandes << classe;
    // The first command with a given name wins, and its Handler is the one kept.
    if (vues.contains(f.Nom())) continue;
    vues << f.Nom();
    r.push_back(std::move(f));
  }
  // These entries keep an empty Handler and no values; the empty Handler is what tells them from
  // command entries.
  for (const QString& classe : ClassesFenetresEnregistrees()) {
    if (classesCommandes.contains(classe)) continue;
    FenetreRegistre f;
    f.Classe = classe;
    f.Genre = TrouverClasseFenetre(classe)->Genre;
    f.Libelle = classe;
    r.push_back(std::move(f));
  }
  // Comparing full names keeps the variants of one class together, ordered by their values' text.
  std::stable_sort(r.begin(), r.end(), [](const FenetreRegistre& a, const FenetreRegistre& b) { return a.Nom() < b.Nom(); });
  return r;
}

// Built at the first call and kept until the program ends, so pointers to its entries stay valid
// between calls.
const std::map<QString, ValeursAcceptees>& ValeursAccepteesParFenetre() {
  static const std::map<QString, ValeursAcceptees> fenetres = {
      // A receipt has an amount, typed in a box of its own that fills the
      // record and its lines. Its date is within the period the window shows
      // (the last 360 days).
      {QStringLiteral("TFEncaissement"),
       {.valeurs = {{"DBDateEdit1", "aujourd'hui"}, {"EditMontant", "12,34"}},
        .raison = "the amount is not a control of the record"}},
      // A remittance order is for a number of days (or an amount), typed
      // beside the record; its reason is stored in capitals.
      {QStringLiteral("TFRemiseOrdre"),
       {.valeurs = {{"DateE", "aujourd'hui"}, {"MotifE", "ABSENCE"}, {"NbJours", "3"}},
        .raison = "the days are not a control of the record"}},
      // A transfer's amount, and the same amount debited from the wallet of
      // the line offered (its service and term left as shown): the credit
      // lines follow it.
      {QStringLiteral("TFVirement"),
       {.valeurs = {{"DBDateEdit1", "aujourd'hui"}, {"dbedit2", "12,34"}, {"MontantPr", "12,34"}},
        .raison = "the amounts are not controls of the record"}},
      // The relay opens 50 to 5000 ms, a message shows 2 to 15 s.
      {QStringLiteral("TTouchPanelListForm"),
       {.valeurs = {{"EditOPENRELAYDELAY_MS", "500"}, {"EditDISPLAYMSGACCESDELAY_MS", "3000"}},
        .raison = "the panel's delays have ranges"}},
      // Its settings are changed after "Modifier" only.
      {QStringLiteral("TFParamGeneraux"), {.avant = "Modifier", .raison = "its controls are enabled by \"Modifier\""}},
      // Its "Valider" is on the last page, past "Suivant >>".
      {QStringLiteral("TFormParametresROZa3"), {.enregistrer = "Valider", .raison = "its save is on its last page"}},
      // Its only button, "Fermer", writes the settings as the window closes.
      {QStringLiteral("TTouchPanelForm"), {.enregistreEnFermant = true, .raison = "it saves as it closes (\"Fermer\")"}},
  };
  return fenetres;
}

// The pointer leads into the static table: the caller must not delete it.
const ValeursAcceptees* ValeursAccepteesDe(const QString& classe) {
  const auto i = ValeursAccepteesParFenetre().find(classe);
  return i == ValeursAccepteesParFenetre().end() ? nullptr : &i->second;
}

// Control names must match exactly, case included: "dbedit2" is found for TFVirement, "DBEdit2" is
// not. The text comes back as listed, so the caller has to turn "aujourd'hui" into a date.
QString ValeurAcceptee(const QString& classe, const QString& nom) {
  if (const ValeursAcceptees* v = ValeursAccepteesDe(classe))
    for (const auto& [controle, texte] : v->valeurs)
      if (nom == QLatin1String(controle)) return QString::fromUtf8(texte);
  return QString();
}

// The first control type that matches decides, even when its field is null. A null widget fails
// every cast and gives null.
Field* ChampDe(QWidget* w) {
  if (auto* e = dynamic_cast<TDBEdit*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TZylDBEdit*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TDBMemo*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TDBRadioGroup*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TDBLookupCombo*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TZylDBCheckBox*>(w)) return e->GetField();
  if (auto* e = dynamic_cast<TZylDBLookupCombo*>(w)) {
    DataSet* ds = e->GetDataSet();
    // This control's field is looked up by name in its dataset, which must be open; a closed or
    // absent dataset gives null.
    return ds && ds->Active() ? ds->FindField(e->DataField()) : nullptr;
  }
  return nullptr;
}

QString TexteSaisi(const Field& f, int rang) {
  switch (f.DataType()) {
    case FieldType::SmallInt: return QStringLiteral("3");
    case FieldType::Integer:
    // Rank 2 gives "42".
    case FieldType::LargeInt: return QString::number(40 + rang);
    case FieldType::Money: return QString::fromLatin1(MontantTroisDecimales);
    case FieldType::Float: return QStringLiteral("12,34");
    case FieldType::Date:
    case FieldType::DateTime: return QStringLiteral("14/03/2025");
    default: break;
  }
  // The letter wraps after 26 ranks: rank 0 and rank 26 both give "Aller retour A". The text is 14
  // characters long, so a field of size 10 receives "Aller reto", without the letter.
  const QString t = QStringLiteral("Aller retour %1").arg(QChar(u'A' + rang % 26));
  // A size of zero or less is taken as no limit.
  return f.Size() > 0 ? t.left(f.Size()) : t;
}

// Builds the keys and not the displayed text: mask characters outside the lists below add nothing.
// The mask "00.00" gives "5555".
QString TexteMasque(const QString& masque, const Field* f) {
  // A date or time field ignores the mask's places and gets the day, month and year digits without
  // separators.
  if (f && isDateTimeType(f->DataType())) return QStringLiteral("14032025");
  QString t;
  // Only the part before the first semicolon describes places; what follows it is dropped.
  const QString m = masque.section(QLatin1Char(';'), 0, 0);
  for (int i = 0; i < m.size(); ++i) {
    const QChar c = m[i];
    // A backslash makes the next character a literal, so both are passed over: "\A00" gives "55",
    // with no key for the A.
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

// The handler returns false for any other kind of window, leaving it unanswered, and true once the
// message is dealt with. It keeps the raw `utilisateur` pointer, which must outlive it.
std::function<bool(QWidget*)> RepondreFenetreMessage(UtilisateurOui* utilisateur) {
  // The window answered, not closed yet: not answered twice.
  auto repondue = std::make_shared<QPointer<TShowMessageForm>>();
  // The shared pointer lets copies of the handler remember the same answered window, and QPointer
  // clears itself when that window is destroyed.
  return [utilisateur, repondue](QWidget* m) {
    auto* f = qobject_cast<TShowMessageForm*>(m);
    if (!f) return false;
    // A timed message leaves here, before anything is noted, so its text does not reach
    // `utilisateur`.
    if (f->Temporise || *repondue == f) return true;
    *repondue = f;
    // A question is recognised by what the form offers: a refusal button, either radio group, or
    // an accept button reading "Oui".
    const bool question = !f->Refuser->isHidden() || !f->RadioGroup->isHidden() || !f->RadioGroupChoose->isHidden() ||
                          f->Valider->text() == QLatin1String("Oui");
    if (utilisateur) {
      // Noted before any click, while the form still shows its message.
      utilisateur->Dits << f->Message();
      if (question) utilisateur->Questions << f->Message();
      if (utilisateur->Noter)
        utilisateur->Noter((question ? QStringLiteral("question : ") : QStringLiteral("message : ")) + f->Message());
    }
    if (!f->RadioGroup->isHidden())
      if (auto* oui = f->RadioGroup->findChild<QRadioButton*>(QStringLiteral("RadioOui"))) oui->click();
    if (!f->RadioGroupChoose->isHidden()) {
      const QList<QRadioButton*> choix = f->RadioGroupChoose->findChildren<QRadioButton*>();
      bool choisi = false;
      for (QRadioButton* r : choix) choisi = choisi || r->isChecked();
      // A choice already ticked is kept, and the accept button below confirms it.
      if (!choisi && !choix.isEmpty()) {
        choix.first()->click();  // a choice clicked answers at once
        return true;
      }
    }
    f->Valider->click();
    return true;
  };
}

void FermerFenetreBalayee(QWidget* w) {
  // Closing or clicking may destroy the window, so it is checked through this pointer after each
  // step.
  QPointer<QWidget> pw = w;
  if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  else w->close();
  // Still visible means the close was refused, so the edit in progress is cancelled before a
  // second try.
  if (pw && pw->isVisible()) {
    if (auto* nav = pw->findChild<TNavFrame*>(); nav && nav->Annuler->isVisible() && nav->Annuler->isEnabled()) {
      nav->Annuler->click();
    } else {
      // A window of its own buttons: its "Annuler" (BtnAnnuler, ButtonAnnuler…).
      for (QAbstractButton* b : pw->findChildren<QAbstractButton*>())
        if (b->objectName().contains(QLatin1String("Annuler"), Qt::CaseInsensitive) && b->isVisible() &&
            b->isEnabled()) {
          b->click();
          // One button is enough, and the click may have destroyed the others in the list.
          break;
        }
    }
    if (pw) pw->close();
    if (pw && pw->isVisible()) {
      // Hidden with its frame in the main window's area, or that frame would
      // keep the program from closing.
      if (auto* cadre = qobject_cast<QMdiSubWindow*>(pw->parentWidget())) cadre->hide();
      pw->hide();
    }
  }
}

// Names of the frames still visible are gathered before the forced close, which could change them.
// If none is visible, "(main window)" is returned, so a refusal never looks like the empty string
// of success.
QString FermerPrincipale(TFClientMain& principale) {
  principale.close();
  if (!principale.isVisible()) return QString();
  QStringList restees;
  for (QMdiSubWindow* cadre : principale.findChildren<QMdiSubWindow*>())
    if (cadre->isVisible()) restees << (cadre->widget() ? TgestionForm::NomClasse(cadre->widget()) : cadre->windowTitle());
  principale.FermetureForcee = true;
  principale.close();
  return restees.isEmpty() ? QStringLiteral("(main window)") : restees.join(QStringLiteral(", "));
}

bool OuvrirFenetreRegistre(TFClientMain& principale, GardeModale& garde, const FenetreRegistre& fenetre,
                           const std::function<void(QWidget*)>& agir, QString* erreur) {
  if (fenetre.Genre == GenreFenetre::Editeur) {
    QPointer<QWidget> w;
    try {
      w = principale.OpenMdiForm(fenetre.Classe, fenetre.Libelle);
    } catch (const std::exception& e) {
      if (erreur) *erreur = MessageException(e);
    }
    // An opening that raised leaves the pointer null and ends here, with `agir` not called.
    if (!w || !w->isVisible()) return false;
    agir(w);
    if (w && w->isVisible()) FermerFenetreBalayee(w);
    // Windows waiting for deleteLater are destroyed now, so they do not linger into the next
    // opening.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  }
  // The window the factory makes is the one, whatever its C++ class.
  const FabriqueFenetre origine = *TrouverClasseFenetre(fenetre.Classe);
  FabriqueFenetre enveloppe = origine;
  QPointer<QWidget> creee;
  // The wrapper notes the widget the factory returns. It holds a reference to a local variable, so
  // it must not stay registered after this function returns.
  enveloppe.Creer = [&creee, creer = origine.Creer](int mode, int id) {
    QWidget* w = creer(mode, id);
    creee = w;
    return w;
  };
  EnregistrerClasseFenetre(fenetre.Classe, enveloppe);
  const QByteArray classe = fenetre.Classe.toLatin1();
  const bool vue = garde.OuvrirModale(
      [&] {
        try {
          OuvrirFenetreCommande(principale, fenetre.Classe, GenreFenetre::Dialogue, fenetre.Libelle, fenetre.Valeurs);
        } catch (const std::exception& e) {
          if (erreur) *erreur = MessageException(e);
        }
      },
      [&](QWidget* m) {
        return m == creee || TgestionForm::NomClasse(m) == fenetre.Classe || m->inherits(classe.constData());
      },
      [&](QWidget* m) {
        QPointer<QWidget> pm = m;
        agir(m);
        if (pm && pm->isVisible()) FermerFenetreBalayee(pm);
      });
  // The original factory goes back before `creee` goes out of scope.
  EnregistrerClasseFenetre(fenetre.Classe, origine);
  // Modal windows left open by the command are closed too, the main window excepted.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != &principale && w->isModal()) w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return vue;
}

// Counts bound controls per dataset. With five controls on one dataset and two on another, a
// navigator on the second makes the second the answer; without a navigator on either, the first
// wins.
DataSet* DonneesFenetre(QWidget* f) {
  std::map<DataSet*, int> nombres;
  for (QWidget* w : f->findChildren<QWidget*>())
    if (Field* c = DansFenetre(w, f) ? ChampDe(w) : nullptr) ++nombres[&c->Dataset()];
  for (TNavFrame* nav : f->findChildren<TNavFrame*>())
    if (DansFenetre(nav, f) && nav->GetDataSet() && nombres.count(nav->GetDataSet())) return nav->GetDataSet();
  DataSet* meilleur = nullptr;
  for (const auto& [ds, n] : nombres)
    if (!meilleur || n > nombres[meilleur]) meilleur = ds;
  return meilleur;
}

TNavFrame* NavigateurFenetre(QWidget* f, DataSet* donnees) {
  QList<TNavFrame*> navs;
  for (TNavFrame* nav : f->findChildren<TNavFrame*>())
    if (DansFenetre(nav, f)) navs << nav;
  for (TNavFrame* nav : navs)
    if (nav->GetDataSet() == donnees) return nav;
  // With several navigators and none on this dataset, null is returned instead of a guess.
  return navs.size() == 1 ? navs.first() : nullptr;
}

// The pattern is tried on the object name, then on the caption without its "&" shortcut mark, so
// "&Valider" is matched as "Valider".
QAbstractButton* BoutonNomme(QWidget* f, const QRegularExpression& motif) {
  for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
    if (DansFenetre(b, f) && b->isVisible() && b->isEnabled() && !qobject_cast<QCheckBox*>(b) &&
        !qobject_cast<QRadioButton*>(b) &&
        (motif.match(b->objectName()).hasMatch() || motif.match(b->text().remove(QLatin1Char('&'))).hasMatch()))
      return b;
  return nullptr;
}

QAbstractButton* BoutonValider(QWidget* f, DataSet* donnees) {
  if (TNavFrame* nav = NavigateurFenetre(f, donnees); nav && nav->Valider->isVisible()) return nav->Valider;
  // Anchored at the start only: "BtnValiderTout" matches, "Revalider" does not.
  static const QRegularExpression motif(QStringLiteral("^(Btn|Bouton|Button)?(Valider|Enregistrer)"),
                                        QRegularExpression::CaseInsensitiveOption);
  return BoutonNomme(f, motif);
}

bool ChoisirDansListe(QWidget* f, DataSet* donnees, const QVariant& id) {
  TNavFrame* nav = NavigateurFenetre(f, donnees);
  TDBLookupComboBox* liste = nav ? nav->DBLookupComboBox1 : nullptr;
  if (!liste || !liste->isVisible() || !liste->isEnabled()) return false;
  int cible = -1;
  // Identifiers are compared as text, so the number 7 matches an entry holding "7"; the first
  // match is taken.
  for (int i = 0; i < liste->count() && cible < 0; ++i)
    if (liste->itemData(i).toString() == id.toString()) cible = i;
  if (cible < 0) return false;
  liste->setFocus(Qt::TabFocusReason);
  // From index 1 to 4, Down is pressed three times. A key that leaves the index unchanged ends the
  // attempt, which keeps the loop from running forever.
  while (liste->currentIndex() != cible) {
    const int avant = liste->currentIndex();
    QTest::keyClick(liste, avant < cible ? Qt::Key_Down : Qt::Key_Up);
    if (liste->currentIndex() == avant) return false;
  }
  // Success is judged by the record's ID field and not by the list; a closed or empty dataset
  // counts as failure.
  const Field* cle = donnees && donnees->Active() && !donnees->IsEmpty() ? donnees->FindField(QStringLiteral("ID")) : nullptr;
  return cle && cle->Value().toString() == id.toString();
}
