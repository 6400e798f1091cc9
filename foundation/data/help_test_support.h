#pragma once
// A help viewer for tests: the pages asked for, in order, shown nowhere.
//
//   RecordingHelpViewer aide;
//   const ScopedHelpViewer viewer(&aide);
//   ... F1 ...
//   EXPECT_EQ(aide.pages, QStringList{"page.htm"});
#include "foundation/data/help.h"
#include <QtCore/QStringList>

class RecordingHelpViewer : public IHelpViewer {
public:
  bool AfficherFichierAncre(const QString& file, const QString&, bool, const QString&, const QString&) override {
    pages << file;
    return true;
  }
  bool AfficherFichierSimple(const QString& file) override {
    pages << file;
    return true;
  }
  QStringList pages;
};
