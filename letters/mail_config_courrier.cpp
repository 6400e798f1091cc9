#include "letters/mail_config_courrier.h"
#include "app/window_classes.h"
#include <QtWidgets/QDialog>
#include <memory>

namespace {

void ouvrirDialogue(const QString& classe, const QString& titre) {
  const FabriqueFenetre* f = TrouverClasseFenetre(classe);
  std::unique_ptr<QWidget> w(f ? f->Creer(0, -1) : CreerFenetreAttente(classe, titre, GenreFenetre::Dialogue));
  if (!w) return;
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  if (auto* dialogue = qobject_cast<QDialog*>(w.get()))
    dialogue->exec();
}

}  // namespace

void ShowMailConfigCourrier() { ouvrirDialogue(QStringLiteral("TMailFormCourrier"), QStringLiteral("Configuration SMTP")); }

void OuvrirFenetreCourriers() { ouvrirDialogue(QStringLiteral("TFEtatCourrier2"), QStringLiteral("Courriers")); }
