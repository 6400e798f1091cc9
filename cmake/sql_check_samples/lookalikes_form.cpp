// A window file that holds only texts that look like a statement: none may
// be refused by cmake/sql_check.cmake (its self-test); not compiled.
void Sample() {
  bouton->setText(QStringLiteral("Sélectionner"));
  bouton->setText(QStringLiteral("Tout sélectionner"));
  action->setObjectName("delete");
  action->setObjectName("Update");
  grille->selectAll();
  Message(QStringLiteral("Supprimer la sélection ?"));
  Message("Mise à jour (update) terminée");
  QString champ = "SELECTION";
  QString nom = "selected_rows";
  QString s = SqlQuote(nom) + " from ETAB";  // built elsewhere: not a statement's start
  // A statement is read by the services: "the select of the list" is a comment's words.
}
