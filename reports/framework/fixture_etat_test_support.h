#pragma once
// A template's fixture (reporttool's JSON) written from what a form bound to
// its report: every declared variable, every declared dataset's rows with
// their declared fields, as text. A form's test compares it with the
// template's .fixture.json, so that `reporttool test` checks the very rows
// and variables the form gives.
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

inline QByteArray FixtureEtat(const Report& etat) {
  QJsonObject variables, datasets;
  for (const VariableDecl& v : etat.reportTemplate().variables) {
    const QVariant x = etat.variable(v.name);
    variables.insert(v.name, v.type == ValueType::Bool ? QJsonValue(x.toBool()) : QJsonValue(x.toString()));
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
          texte = t.time() == QTime(0, 0) ? t.toString(QStringLiteral("dd/MM/yyyy"))
                                          : t.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        } else if (c.type == ValueType::Money) {
          texte = f->AsMoney().toFixed(2);
        } else if (c.type == ValueType::Bool) {
          texte = f->AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
        } else {
          texte = f->AsString();
        }
        ligne.insert(c.name, texte);
      }
      lignes.append(ligne);
    }
    datasets.insert(d.name, lignes);
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("variables"), variables}, {QStringLiteral("datasets"), datasets}})
      .toJson(QJsonDocument::Indented);
}
