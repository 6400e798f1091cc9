#pragma once
// Test helper: the sample list the preview and the run helper are tried on.
// Three pages of pupils by division; the name Durand is on pages 1 and 3
// only, and the begin-document hook names the file as report forms do.
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/testing/test_support.h"
#include <QtGui/QImage>
#include <memory>

inline QString PreviewSampleTemplate() {
  return QStringLiteral(VARNOKE_REPORT_SAMPLES) + QStringLiteral("/grouped_list.rpt.xml");
}

// The rows: `rows` pupils over four divisions.
inline void FillPreviewSample(ClientDataSet& ds, int rows = 96) {
  ds.FieldDefs().Add("BADGE", FieldType::String, 10);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("PRENOM", FieldType::String, 40);
  ds.FieldDefs().Add("DIVISION", FieldType::String, 10);
  ds.FieldDefs().Add("REGIME", FieldType::String, 20);
  ds.FieldDefs().Add("BOURSIER", FieldType::Boolean);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 4);
  ds.CreateDataSet();
  const QStringList noms{U("Lefèvre"), U("Martin"), U("Müller"), U("Benoît"), U("Çelik"), U("Petit")};
  const QStringList prenoms{U("Élodie"), U("Jérôme"), U("Anaïs"), U("Loïc"), U("Noémie"), U("Hélène"), U("François")};
  const QStringList divisions{U("6e A"), U("5e B"), U("4e Ç"), U("3e D")};
  const QStringList regimes{U("Demi-pension"), U("Externe"), U("Interne")};
  for (int i = 0; i < rows; ++i) {
    ds.Append();
    ds.FieldByName("BADGE").SetValue(QString::number(10001 + i));
    ds.FieldByName("NOM").SetValue(i == 3 || i == rows - 6 ? U("Durand") : noms[i % noms.size()]);
    ds.FieldByName("PRENOM").SetValue(prenoms[i % prenoms.size()]);
    ds.FieldByName("DIVISION").SetValue(divisions[i * divisions.size() / rows]);
    ds.FieldByName("REGIME").SetValue(regimes[i % regimes.size()]);
    ds.FieldByName("BOURSIER").SetValue(i % 4 == 1);
    ds.FieldByName("MONTANT").SetValue(QVariant::fromValue(Money::fromScaled(1250 + 75 * i, 2)));
    ds.Post();
  }
}

// The report over the rows, with a begin-document hook that names the file
// "Liste_14-03-25 09H05" and counters of the hooks that ran.
struct PreviewSample {
  ClientDataSet ds;
  std::unique_ptr<Report> report;
  int beginDocs = 0, endDocs = 0;

  explicit PreviewSample(int rows = 96) {
    FillPreviewSample(ds, rows);
    report = std::make_unique<Report>(Report::load(PreviewSampleTemplate()));
    report->setVariable(QStringLiteral("Selections"), U("Établissement : Collège Jean Moulin ; année 2025"));
    report->bindDataset(QStringLiteral("main"), &ds);
    QImage logo(48, 24, QImage::Format_RGB32);
    logo.fill(QColor(0, 128, 0));
    report->findObject(QStringLiteral("Logo"))->setPicture(logo);
    report->onBeginDoc = [this](Report& r) {
      ++beginDocs;
      if (r.fileName().isEmpty()) r.setFileName(U("Liste_14-03-25 09H05"));
    };
    report->onEndDoc = [this](const PreparedReport&) { ++endDocs; };
  }
};
