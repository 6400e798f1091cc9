#pragma once
// The tests of the archive of printed reports: a copy of the school, the
// workstation settings naming it, and its reports database Etats.gdb beside
// it, made from the reports database's script when a test asks for it.
#include "app/data/cdm_test_support.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/report/prepared_report.h"
#include "platform/report_ui/preview_sample.h"
#include "reports/dm.h"
#include <QtCore/QFileInfo>

class EtatsTest : public CdmTest {
protected:
  void TearDown() override {
    // The module a window made on demand goes with the test.
    if (DataModEtat() != nullptr && DataModEtat() != etats.get()) delete DataModEtat();
    etats.reset();
    CdmTest::TearDown();
  }
  QString cheminEtats() const { return ini->GetReportsDatabase(); }
  void creerBaseEtats() { Schema::createReportsDatabase(TDataModEtat::OptionsBaseEtats(*ini))->detach(); }
  // The module as the start-up makes it, connected.
  TDataModEtat& connecter() {
    if (!QFileInfo::exists(cheminEtats())) creerBaseEtats();
    etats = std::make_unique<TDataModEtat>();
    etats->ConnecterBaseEtats(true, true);
    EXPECT_TRUE(etats->Connectee());
    return *etats;
  }
  // A statement on the reports database, on an attachment of its own.
  void execEtats(const QString& sql, const QVariantList& valeurs = {}) {
    auto att = Attachment::attach(TDataModEtat::OptionsBaseEtats(*ini));
    Transaction tr(*att);
    executeSql(tr, sql, valeurs);
    tr.commit();
  }
  QVariant scalarEtats(const QString& sql, const QVariantList& valeurs = {}) {
    auto att = Attachment::attach(TDataModEtat::OptionsBaseEtats(*ini));
    Transaction tr(*att, Isolation::ReadOnly);
    const QVariant v = selectValue(tr, sql, valeurs);
    tr.commit();
    return v;
  }
  // "designation|num" of every copy, by id.
  QStringList copies() {
    auto att = Attachment::attach(TDataModEtat::OptionsBaseEtats(*ini));
    Transaction tr(*att, Isolation::ReadOnly);
    Statement s(tr, QStringLiteral("select DESIGNATION, NUM from ARCHIVE_ETATS order by ID"));
    s.open();
    QStringList out;
    while (s.next()) out << s.value(0).toString() + QLatin1Char('|') + QString::number(s.value(1).toInt());
    tr.commit();
    return out;
  }
  // A copy stamped at a given moment, without pages.
  void copieDatee(int id, const QString& designation, int num, const DateTime& jour) {
    execEtats(QStringLiteral("insert into ARCHIVE_ETATS (ID, DESIGNATION, JOUR, NUM, ETAT) values (?, ?, ?, ?, null)"),
              {id, designation, QVariant::fromValue(jour), num});
  }
  // A small prepared report of one page.
  static PreparedReport petitEtat(const QString& texte = QStringLiteral("Liste")) {
    PreparedReport r;
    r.title = texte;
    PreparedPage page;
    page.width = 21000;
    page.height = 29700;
    PreparedItem item;
    item.rect = QRect(1000, 1000, 8000, 600);
    item.fontFamily = QStringLiteral("DejaVu Sans");
    item.fontSize = 100;
    item.lines = QStringList{texte};
    item.lineHeight = 450;
    page.items.push_back(item);
    r.pages.push_back(page);
    return r;
  }

  std::unique_ptr<TDataModEtat> etats;
};
