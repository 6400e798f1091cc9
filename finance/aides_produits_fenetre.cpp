/*
 * Opens the aids window of one individual modally, using the registered factory when there is one
 * and a placeholder dialog otherwise.
 */
#include "finance/aides_produits_fenetre.h"
#include "app/window_classes.h"
#include <QtWidgets/QDialog>
#include <memory>

void OuvrirAidesProduits(QWidget* parent, int individu) {
  const QString classe = QStringLiteral("TFAideIndivProduit");
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(classe);
  std::unique_ptr<QWidget> fenetre(fabrique && fabrique->Creer
                                       ? fabrique->Creer(0, individu)
                                       : CreerFenetreAttente(classe, QStringLiteral("Aides attribuées"),
                                                             GenreFenetre::Dialogue));
  auto* dialogue = qobject_cast<QDialog*>(fenetre.get());
  if (!dialogue) return;
  // The flags are passed again because setParent() with a parent alone would embed the dialog as a
  // child widget.
  if (parent) dialogue->setParent(parent, dialogue->windowFlags() | Qt::Dialog);
  dialogue->exec();
}
