#pragma once
// The fixture of a template written from what a report form bound (tests):
// compared with the template's .fixture.json, it shows that the form feeds
// the template the data its golden text was made from.
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/testing/test_support.h"
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

// A template's fixture from what the form bound: every declared variable,
// every declared dataset's rows with their declared fields, as text.
inline QByteArray FixtureDe(const Report& etat) {
  QJsonObject variables, datasets;
  for (const VariableDecl& v : etat.reportTemplate().variables) {
    const QVariant x = etat.variable(v.name);
    if (v.type == ValueType::Bool) variables.insert(v.name, x.toBool());
    else if (v.type == ValueType::Money && x.canConvert<Money>()) variables.insert(v.name, x.value<Money>().toFixed(2));
    else variables.insert(v.name, x.toString());
  }
  for (const DatasetDecl& d : etat.reportTemplate().datasets) {
    DataSet* ds = etat.boundDataset(d.name);
    if (ds == nullptr || !ds->Active()) continue;
    QJsonArray lignes;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      QJsonObject ligne;
      for (const FieldDecl& c : d.fields) {
        const Field* f = ds->FindField(c.name);
        if (f == nullptr || f->IsNull()) continue;
        QString texte;
        if (c.type == ValueType::Date) {
          const QDateTime t = f->AsDateTime().toQDateTime();
          texte = t.time() == QTime(0, 0) ? t.toString(U("dd/MM/yyyy")) : t.toString(U("dd/MM/yyyy hh:mm"));
        } else if (c.type == ValueType::Money) {
          texte = f->AsMoney().toFixed(2);
        } else if (c.type == ValueType::Bool) {
          texte = f->AsBoolean() ? U("true") : U("false");
        } else {
          texte = f->AsString();
        }
        ligne.insert(c.name, texte);
      }
      lignes.append(ligne);
    }
    datasets.insert(d.name, lignes);
  }
  return QJsonDocument(QJsonObject{{U("variables"), variables}, {U("datasets"), datasets}}).toJson(QJsonDocument::Indented);
}

// The preview's pages are the template's golden text and the fixture written
// from what the form bound is the template's (`modele`: "Finances/recu"
// under the templates folder `modeles`); page 1 is saved as a PNG
// "apercu_Finances_recu.png" to look at.
#include "platform/report/report_renderer.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QTemporaryDir>

inline void VerifierModele(const PreparedReport& pages, const QString& fixture, const QString& modeles,
                           const QString& modele) {
  QTemporaryDir dossier;
  const QString pdf = dossier.filePath(U("etat.pdf"));
  ReportRenderer::writePdf(pages, pdf);
  ExpectGoldenText(PdfText(pdf), modeles + U("/") + modele + U(".expected.txt"));
  ExpectGoldenText(fixture, modeles + U("/") + modele + U(".fixture.json"));
  ReportRenderer::renderImage(pages, 1, 100)
      .save(ScreenshotFolder() + U("/apercu_") + QString(modele).replace(QLatin1Char('/'), QLatin1Char('_')) + U(".png"));
}
