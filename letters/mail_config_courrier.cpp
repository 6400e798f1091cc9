#include "letters/mail_config_courrier.h"
#include "app/window_classes.h"
#include "letters/mail_form_courrier.h"
#include <QtWidgets/QDialog>
#include <memory>

void ShowMailConfigCourrier() {
  TMailFormCourrier f(TMailFormCourrier::Vue::Connexion);
  f.exec();
}

void OuvrirFenetreCourriers() {
  // The letters run window registered under its class (letters_run_ui);
  // the placeholder when the program registered none.
  const QString classe = QStringLiteral("TFEtatCourrier2");
  const FabriqueFenetre* f = TrouverClasseFenetre(classe);
  std::unique_ptr<QWidget> w(f ? f->Creer(0, -1)
                               : CreerFenetreAttente(classe, QStringLiteral("Courriers"), GenreFenetre::Dialogue));
  if (!w) return;
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  if (auto* dialogue = qobject_cast<QDialog*>(w.get())) dialogue->exec();
}
