#pragma once
// The simple imports' tests: a copy of the school with the imports' block,
// files written into the test's folder, and row dumps of the tables the
// imports write.
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/lignes_tables.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/postes_simultanes.h"
#include "platform/testing/school_import_simple.h"
#include "platform/testing/test_support.h"

class ImportSimpleTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    Ecole::ImportSimple::Ajouter(*db);
  }
  // Writes the lines (CR LF, Windows-1252) into the test's folder; returns the path.
  QString ecrire(const QString& nom, const QStringList& lignes) {
    const QString chemin = tmp.path() + QStringLiteral("/") + nom;
    EcrireLignesFichier(chemin, lignes, EncodageFichier::Windows1252);
    return chemin;
  }
  // The file of one of two workstations importing at once: `entete`, then
  // `n` pupils, the line `modele` given the workstation's letter (%1), the
  // pupil's two letters (%2), his rank modulo 10 (%3) and modulo 5 (%4).
  QString fichierPoste(int poste, const QStringList& entete, int n, const QString& modele) {
    QStringList lignes = entete;
    for (int i = 0; i < n; ++i)
      lignes << modele.arg(QChar(u'A' + poste))
                    .arg(QString(QChar(u'A' + i / 26)) + QChar(u'A' + i % 26))
                    .arg(i % 10)
                    .arg(i % 5);
    return ecrire(QStringLiteral("poste%1.txt").arg(poste), lignes);
  }
  // Runs `importer` on two workstations at once, each on an attachment and
  // a connection of its own; what each raised (empty: nothing).
  std::array<QString, 2> deuxPostes(const std::function<void(SqlConnection&, int)>& importer) {
    return DeuxPostesEnMemeTemps([&] { return attachAgain(); }, [&](Attachment& att, int poste) {
      SqlConnection connexion;
      connexion.UseAttachment(&att);
      importer(connexion, poste);
      connexion.Close();
    });
  }
  // Every row of the tables the imports write, as text.
  QStringList dump() {
    return LignesTables(*db, {"ETABLISSEMENT", "VILLE", "ORGANISME_BANCAIRE", "RESPONSABLE", "REGIME", "DIVISION",
                              "INDIVIDU"});
  }
  // What the tables changed since `avant` (a dump): "-TABLE|ID" for each row
  // gone or changed, then "+TABLE|ID" for each row new or changed.
  QStringList changements(const QStringList& avant) {
    const QStringList apres = dump();
    QStringList c;
    for (const QString& l : avant)
      if (!apres.contains(l)) c << QStringLiteral("-") + l.section(QLatin1Char('|'), 0, 1);
    for (const QString& l : apres)
      if (!avant.contains(l)) c << QStringLiteral("+") + l.section(QLatin1Char('|'), 0, 1);
    return c;
  }
  // A trigger that refuses the individuals of that name.
  void refuserIndividu(const char* nom) {
    exec(QStringLiteral("create exception E_TEST_REFUS 'refusé par le test'"));
    exec(QStringLiteral("create trigger T_TEST_REFUS for INDIVIDU before insert or update as begin "
                        "if (new.NOM = '%1') then exception E_TEST_REFUS; end").arg(QString::fromUtf8(nom)));
  }
  QVariant col(const char* table, int id, const char* colonne) {
    return scalar(QStringLiteral("select %1 from %2 where ID = ?").arg(QString::fromUtf8(colonne), QString::fromUtf8(table)),
                  {id});
  }
  int idDe(const char* nom, const char* prenom, int etablissement) {
    return scalar(U("select max(ID) from INDIVIDU where NOM = ? and PRENOM = ? and ETABLISSEMENT = ?"),
                  {U(nom), U(prenom), etablissement}).toInt();
  }
  int compte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
};
