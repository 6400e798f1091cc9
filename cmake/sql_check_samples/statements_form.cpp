// A window file that holds statements: every line marked "refused" must be
// refused by cmake/sql_check.cmake (its self-test); not compiled.
void Sample() {
  q.prepare(QStringLiteral("select NOM from INDIVIDU where INDIVIDU = :id"));  // refused 1
  q.exec(R"(SELECT count(*) from PORTE_MONNAIE)");  // refused 2
  q.exec("  Insert into MOUVEMENT (ID) values (:id)");  // refused 3
  q.exec("update or insert into PARAMETRES (NOM, VALEUR) values (:n, :v)");  // refused 4
  QString s = "DELETE from BADGE where BADGE = " + QString::number(b);  // refused 5
  q.exec(u"execute procedure CALCUL_SOLDE(:id)"_s);  // refused 6
  QString sous = "(select max(ID) from RECU)";  // refused 7
  q.exec("merge into BADGE b using");  // refused 8
  q.exec("select\n"  // refused 9
         "  NOM from ETAB");
  QString t = QStringLiteral("Update\tINDIVIDU set NOM = :n");  // refused 10
}
