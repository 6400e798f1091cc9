#pragma once
// What the help tests share: a workstation whose help folder is a
// temporary folder, a recorder in place of the desktop's programs, and a
// help viewer that records the pages asked for, in order, shown nowhere:
//
//   RecordingHelpViewer aide;
//   const ScopedHelpViewer viewer(&aide);
//   ... F1 ...
//   EXPECT_EQ(aide.pages, QStringList{"page.htm"});
#include "foundation/data/help.h"
#include "foundation/data/varnoke_ini.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <memory>

class HelpWorkstation {
public:
  HelpWorkstation() {
    QFile f(tmp.path() + QLatin1Char('/') + TVarnokeCSv2Ini::IniFileName);
    if (f.open(QIODevice::WriteOnly)) f.write("[General]\r\ndebug=0\r\n");
    f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    ini->SetInstallPath(tmp.path() + QStringLiteral("/install"));
    QDir().mkpath(ini->GetHelpFolder());
    SetGlobalIni(ini.get());
    previousOpener_ = HelpDesktop::setOpener([this](const QString& target) { opened << target; });
  }
  ~HelpWorkstation() {
    HelpDesktop::setOpener(previousOpener_);
    SetGlobalIni(nullptr);
  }

  QString helpFolder() const { return ini->GetHelpFolder(); }
  // Writes a file into the help folder; returns its path.
  QString write(const QString& name, const QByteArray& content) const {
    const QString path = helpFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    return path;
  }

  QTemporaryDir tmp;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  QStringList opened;  // what went to the desktop's programs

private:
  HelpDesktop::Opener previousOpener_;
};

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
