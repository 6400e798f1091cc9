/*
 * Stands in for a person at the program's windows, so that a test can run code that stops to ask.
 * Questions put through the user interaction are answered directly by UtilisateurOui; real modal
 * windows are found by GardeModale's timer, which ticks inside their own event loops. Each window
 * found is handled once at a time: by the test's action if it is the one awaited, else by
 * ReponsesModales, else by the test's fallback, and is then closed so that the blocked caller
 * resumes. The remaining functions type into controls and read them back in a form that compares
 * numbers by value.
 */
#include "platform/testing/harnais_fenetres.h"
#include "platform/base/date_time.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBox>

// ------------------------------------------------------------------ the user

UtilisateurOui::UtilisateurOui() : precedente_(UserInteraction::set(this)) {}

// Puts back the user found at construction, so nested users must end in reverse order.
UtilisateurOui::~UtilisateurOui() { UserInteraction::set(precedente_); }

int UtilisateurOui::Reponse(int buttons) {
  if (buttons & MsgButton::Oui) return MsgButton::Oui;
  if (buttons & MsgButton::OK) return MsgButton::OK;
  // Keeps the lowest bit set: 12 (binary 1100) gives 4, and no buttons gives 0.
  return buttons & -buttons;
}

void UtilisateurOui::dit(const QString& genre, const QString& texte, bool question) {
  Dits << texte;
  if (question) Questions << texte;
  if (Noter) Noter(genre + QStringLiteral(" : ") + texte);
}

void UtilisateurOui::showMessage(const QString& text, const QString&, MessageKind, int) {
  dit(QStringLiteral("message"), text, false);
}

int UtilisateurOui::ask(const QString& text, const QString&, int buttons, int) {
  dit(QStringLiteral("question"), text, true);
  return Reponse(buttons);
}

int UtilisateurOui::choose(const QString& text, const QString&, const QStringList&, int current) {
  dit(QStringLiteral("choix"), text, false);
  // A negative index means nothing is proposed; the first entry is then taken.
  return current < 0 ? 0 : current;
}

void UtilisateurOui::systemMessage(const QString& text, const QString&, MessageKind) {
  dit(QStringLiteral("message"), text, false);
}

int UtilisateurOui::systemQuestion(const QString& text, const QString&, int buttons) {
  // Going through ask, it is kept in Questions as well.
  return ask(text, QString(), buttons, 0);
}

ReconcileAction UtilisateurOui::reconcile(const ReconcileRequest& request) {
  dit(QStringLiteral("ligne refusée"), request.errorText, false);
  return ReconcileAction::Cancel;
}

// ------------------------------------------------------------------ the answers

void FermerModale(QWidget* m) {
  if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
  else m->close();
  // A dialog may override reject, and a window may ignore its close event; hiding it still ends a
  // dialog's exec loop, without which the test would hang.
  if (m->isVisible()) m->hide();
}

bool ReponsesModales::Repondre(QWidget* m) {
  const auto noter = [&](const QString& texte) {
    if (Noter) Noter(texte);
  };
  // Asked before the general kinds, so a test can take over even a message box.
  for (const auto& particulier : Particuliers)
    if (particulier && particulier(m)) return true;
  if (auto* boite = qobject_cast<QMessageBox*>(m)) {
    noter(QStringLiteral("boîte : ") + boite->text());
    // The order is the preference, and button() gives null for a button the box lacks.
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::YesToAll})
      if (QAbstractButton* bouton = boite->button(b)) {
        bouton->click();
        return true;
      }
    // A box may have no escape button; it is then rejected directly.
    if (QAbstractButton* e = boite->escapeButton()) e->click();
    else boite->reject();
    return true;
  }
  if (m->inherits("TFormMotPasse")) {
    noter(QStringLiteral("code demandé"));
    if (auto* login = m->findChild<QLineEdit*>(QStringLiteral("EditLogin")); login && login->isVisible())
      login->setText(Login);
    if (auto* passe = m->findChild<QLineEdit*>(QStringLiteral("EditPasse"))) passe->setText(Code);
    if (auto* valider = m->findChild<QAbstractButton*>(QStringLiteral("BtnValider"))) valider->click();
    // Still shown when the code was refused or there was no button to click.
    if (m->isVisible()) FermerModale(m);
    return true;
  }
  if (auto* impression = qobject_cast<QPrintDialog*>(m)) {
    noter(QStringLiteral("impression"));
    impression->printer()->setOutputFormat(QPrinter::PdfFormat);
    impression->printer()->setOutputFileName(
        QDir(DossierFichiers).filePath(QStringLiteral("impression-%1.pdf").arg(++Impressions)));
    // Closed as accepted without its own accept(), which would set the
    // printer again from its widgets (a system printer, none here).
    impression->done(QDialog::Accepted);
    return true;
  }
  if (auto* fichiers = qobject_cast<QFileDialog*>(m)) {
    noter(QStringLiteral("fichier : ") + fichiers->windowTitle());
    const QDir dossier(DossierFichiers);
    fichiers->setDirectory(dossier.path());
    if (fichiers->fileMode() == QFileDialog::Directory) {
      fichiers->selectFile(dossier.path());
    } else {
      // A file to open exists (empty): what the window makes of it is its own concern.
      QFile fichier(dossier.filePath(QStringLiteral("fichier")));
      // Only an opening needs the file to exist; a save dialog just gets its name. A file already
      // there keeps its content.
      if (fichiers->acceptMode() == QFileDialog::AcceptOpen && !fichier.exists() && fichier.open(QIODevice::WriteOnly))
        fichier.close();
      fichiers->selectFile(fichier.fileName());
    }
    // accept is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(fichiers)->accept();
    // accept leaves the dialog open when it does not take the selection.
    if (fichiers->isVisible()) fichiers->reject();
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ the guard

GardeModale::GardeModale(ReponsesModales& reponses) : reponses_(reponses) {
  // Often: each window met waits for it.
  minuterie_.setInterval(5);
  QObject::connect(&minuterie_, &QTimer::timeout, [this] { surveiller(); });
  minuterie_.start();
}

GardeModale::~GardeModale() { minuterie_.stop(); }

void GardeModale::surveiller() {
  // Drops the entries whose window was destroyed, since their pointers have become null.
  enTraitement_.removeAll(QPointer<QWidget>());
  // A menu being worked (its entry opened a dialog) leaves the turn to
  // that dialog.
  QWidget* m = QApplication::activePopupWidget();
  // Only a QMenu counts as a popup here: with a combo box's list open, the modal window is looked
  // at instead.
  if (!qobject_cast<QMenu*>(m) || enTraitement_.contains(m)) m = QApplication::activeModalWidget();
  // The timer goes on ticking while a window is handled, and without this test each tick would
  // handle it again.
  if (!m || enTraitement_.contains(m)) return;
  enTraitement_ << m;
  // Handled from the event loop, not from the timer's signal: what it opens
  // runs its own loop, where the guard looks again.
  QTimer::singleShot(0, m, [this, pm = QPointer<QWidget>(m)] {
    if (pm) traiter(pm);
    // Once off the list, a window still shown, or shown again later, is taken at a following tick.
    enTraitement_.removeAll(pm);
  });
}

void GardeModale::traiter(QWidget* m) {
  if (auto* menu = qobject_cast<QMenu*>(m)) {
    if (Menu) Menu(menu);
    else menu->close();
    return;
  }
  if (!m->isVisible()) return;
  if (estCible_ && !vue_ && (*estCible_)(m)) {
    // Set before the action runs: a further modal window opened by the action goes to the answers
    // or to Autre, not to the action again.
    vue_ = true;
    // The action may destroy the window, so the pointer is checked before closing it.
    QPointer<QWidget> pm = m;
    (*agir_)(m);
    if (pm && pm->isVisible()) FermerModale(pm);
    return;
  }
  if (reponses_.Repondre(m)) return;
  // A prompt on the way to the window awaited: left.
  if (estCible_ && !vue_) {
    FermerModale(m);
    return;
  }
  QPointer<QWidget> pm = m;
  // Reached when no window is awaited, or once the awaited one has been seen.
  if (Autre) Autre(m);
  if (pm && pm->isVisible()) FermerModale(pm);
}

bool GardeModale::OuvrirModale(const std::function<void()>& lancer, const std::function<bool(QWidget*)>& estCible,
                               const std::function<void(QWidget*)>& agir) {
  // Saved so that calls can nest: an action may itself open another modal window with
  // OuvrirModale, and the outer call then finds its own target and its result unchanged.
  const auto* estCibleAvant = estCible_;
  const auto* agirAvant = agir_;
  const bool vueAvant = vue_;
  // Only addresses are kept; the functions belong to the caller and outlive lancer, which returns
  // before they are dropped.
  estCible_ = &estCible;
  agir_ = &agir;
  vue_ = false;
  lancer();
  const bool vue = vue_;
  estCible_ = estCibleAvant;
  agir_ = agirAvant;
  vue_ = vueAvant;
  return vue;
}

// ------------------------------------------------------------------ controls and values

bool DansFenetre(const QWidget* o, const QWidget* w) {
  // Climbs from the control to `w`; meeting another window first means the control belongs to that
  // one. `w` itself is accepted.
  for (const QWidget* p = o; p && p != w; p = p->parentWidget())
    if (p->isWindow()) return false;
  return true;
}

void MontrerPage(QWidget* w, QWidget* fenetre) {
  for (QWidget* p = w; p && p != fenetre; p = p->parentWidget()) {
    QWidget* parent = p->parentWidget();
    // A tab page's parent is the tab widget's inner stack, so the tab widget is the grandparent.
    if (auto* onglets = qobject_cast<QTabWidget*>(parent ? parent->parentWidget() : nullptr))
      if (onglets->indexOf(p) >= 0) {
        onglets->setCurrentWidget(p);
        // The tab widget has already switched its stack; setting the stack alone would leave the
        // tab bar on another tab.
        continue;
      }
    // A page of a window that goes page by page.
    if (auto* pages = qobject_cast<QStackedWidget*>(parent)) pages->setCurrentWidget(p);
    if (auto* boite = qobject_cast<QToolBox*>(parent ? parent->parentWidget() : nullptr))
      if (boite->indexOf(p) >= 0) boite->setCurrentWidget(p);
  }
}

bool Taper(QWidget* w, QString texte) {
  if (texte == QLatin1String("aujourd'hui")) texte = DateTime::today().toQDate().toString(QStringLiteral("dd/MM/yyyy"));
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    const int i = combo->findText(texte);
    if (i < 0) return false;
    // One key for each entry between: from 1 to 3, Down is sent at 1 and at 2. An empty selection
    // (-1) goes down likewise.
    for (int n = combo->currentIndex(); n != i; n += n < i ? 1 : -1)
      QTest::keyClick(combo, n < i ? Qt::Key_Down : Qt::Key_Up);
    // The counter does not follow the list, so its real position is checked: keys it ignored give
    // false.
    return combo->currentIndex() == i;
  }
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    if (m->isReadOnly()) return false;
    // Selects all and deletes, so that the text typed replaces the old one.
    QTest::keyClick(m, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m, Qt::Key_Delete);
    QTest::keyClicks(m, texte);
    return true;
  }
  if (auto* t = qobject_cast<QTextEdit*>(w)) {
    if (t->isReadOnly()) return false;
    QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(t, Qt::Key_Delete);
    QTest::keyClicks(t, texte);
    return true;
  }
  QWidget* edition = w;
  if (auto* boite = qobject_cast<QAbstractSpinBox*>(w)) {
    if (boite->isReadOnly()) return false;
    // The spin box's inner edit is asked for its mask and state, but the keys below go to the spin
    // box itself.
    edition = boite->findChild<QLineEdit*>();
  }
  auto* e = qobject_cast<QLineEdit*>(edition);
  if (!e || e->isReadOnly()) return false;
  // An edit with a mask takes the characters of its places, not its separators.
  if (!e->inputMask().isEmpty()) texte.remove(QRegularExpression(QStringLiteral("[^\\w]")));
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  // A mask keeps its separators when cleared, so typing must begin at the first place:
  // "01/02/2024" then goes in as 01022024.
  QTest::keyClick(w, Qt::Key_Home);
  QTest::keyClicks(w, texte);
  return true;
}

QString NombreCanonique(QString texte) {
  texte.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QStringLiteral(" ")).remove(QStringLiteral("€")).replace(
      QStringLiteral(","), QStringLiteral("."));
  bool ok = false;
  const double v = texte.toDouble(&ok);
  // Scaled and rounded, so that "12,3" and "12,30" both give "123000". Text that is no number,
  // empty included, comes back in «» without its spaces: "1.234,56" gives «1.234.56», having two
  // points.
  return ok ? QString::number(qRound64(v * 10000)) : QStringLiteral("«") + texte + QStringLiteral("»");
}

QString TexteMontre(QWidget* w) {
  QString texte;
  if (auto* combo = qobject_cast<QComboBox*>(w)) texte = combo->currentText();
  else if (auto* boite = qobject_cast<QAbstractSpinBox*>(w)) texte = boite->text();
  else if (auto* e = qobject_cast<QLineEdit*>(w)) texte = e->text();
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) texte = m->toPlainText();
  else if (auto* t = qobject_cast<QTextEdit*>(w)) texte = t->toPlainText();
  texte = texte.trimmed();
  const QString nombre = NombreCanonique(texte);
  // The mark only tells that it was no number; the text returned is the one shown, trimmed but
  // with its inner spaces. A control of another kind gives an empty text.
  return nombre.startsWith(QStringLiteral("«")) ? texte : nombre;
}
