/*
 * Keeps the list of open child windows and brings one to the front on request, found by its class
 * name. Ajouter records the window, its object name and a menu item; Retirer undoes all three by
 * that name, so it must not change in between. Lookup and closing go through guarded pointers,
 * which a destroyed window empties by itself, whereas its name and menu item stay until Retirer is
 * called. One registry can be installed for the whole program.
 */
#include "app/gestion_form.h"
#include <QtGui/QAction>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

namespace {
TgestionForm* g_gestionForm = nullptr;
}

TgestionForm* GestionForm() { return g_gestionForm; }
void SetGestionForm(TgestionForm* registre) { g_gestionForm = registre; }

TgestionForm::TgestionForm(QMenu* menuFenetres, QObject* parent) : QObject(parent), menu_(menuFenetres) {}

TgestionForm::~TgestionForm() {
  if (g_gestionForm == this) g_gestionForm = nullptr;
}

QString TgestionForm::NomClasse(const QWidget* fenetre) {
  if (!fenetre) return QString();
  const QVariant v = fenetre->property("nomClasse");
  // A class without Q_OBJECT answers here with the name of its nearest base that has it.
  return v.isValid() ? v.toString() : QString::fromLatin1(fenetre->metaObject()->className());
}

void TgestionForm::SetNomClasse(QWidget* fenetre, const QString& classe) { fenetre->setProperty("nomClasse", classe); }

void TgestionForm::Ajouter(QWidget* fenetre) {
  if (!fenetre) return;
  fenetres_.append(fenetre);
  noms_.append(fenetre->objectName());
  if (menu_) {
    auto* item = new QAction(fenetre->windowTitle(), menu_);
    item->setObjectName(QStringLiteral("menu") + fenetre->objectName());
    menu_->addAction(item);
  }
}

void TgestionForm::Retirer(QWidget* fenetre) {
  const qsizetype i = fenetres_.indexOf(fenetre);
  if (i >= 0) fenetres_.removeAt(i);
  // Windows already destroyed leave no dangling entry either.
  fenetres_.removeAll(QPointer<QWidget>());
  if (!fenetre) return;
  const QString nom = fenetre->objectName();
  // Only one name goes, and below only one menu item, since two windows may carry the same object
  // name.
  noms_.removeOne(nom);
  if (!menu_) return;
  const QString item = QStringLiteral("menu") + nom;
  for (QAction* a : menu_->actions()) {
    if (a->objectName() == item) {
      menu_->removeAction(a);
      delete a;
      break;
    }
  }
}

QList<QWidget*> TgestionForm::Fenetres() const {
  QList<QWidget*> liste;
  for (const auto& f : fenetres_)
    if (f) liste.append(f);
  return liste;
}

bool TgestionForm::EstOuverte(const QString& classe) const { return GetFenetre(classe) != nullptr; }

QWidget* TgestionForm::GetFenetre(const QString& classe) const {
  for (const auto& f : fenetres_)
    if (f && NomClasse(f) == classe) return f;
  return nullptr;
}

void TgestionForm::Activer(const QString& classe, bool modal, int id) {
  QWidget* fenetre = GetFenetre(classe);
  if (!fenetre) return;
  auto* enregistrement = dynamic_cast<IFenetreEnregistrement*>(fenetre);
  if (enregistrement && id >= 0) enregistrement->SetIdEnregistrement(id);
  if (modal) {
    if (auto* dialogue = qobject_cast<QDialog*>(fenetre)) {
      // exec returns only once the dialog is closed, so nothing after it may touch the window,
      // which can be destroyed by then.
      dialogue->exec();
      return;
    }
    fenetre->setWindowModality(Qt::ApplicationModal);
  }
  // A child of the MDI area is shown through its sub-window frame.
  QWidget* cadre = fenetre->parentWidget() && fenetre->parentWidget()->inherits("QMdiSubWindow")
                       ? fenetre->parentWidget()
                       : fenetre;
  if (cadre->isMinimized()) {
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    const Qt::WindowStates etat = cadre->windowState() & ~Qt::WindowMinimized;
    if (enregistrement) enregistrement->SetEtatFenetre(etat);
    else cadre->setWindowState(etat);
  }
  cadre->show();
  cadre->raise();
  cadre->activateWindow();
}

bool TgestionForm::FermerAutresFenetres(const QString& nom) {
  bool toutes = true;
  // Fenetres() returns a copy, so windows may leave the registry while they close; one refusal
  // does not stop the others from being asked.
  for (QWidget* f : Fenetres())
    if (f->objectName() != nom && !f->close()) toutes = false;
  return toutes;
}
