#pragma once
// The help browser's own reader of HELP: the page and title of an entry
// number, for TFHelpBroswer::AfficherAideID.
#include "foundation/data/help.h"

#include <QtCore/QObject>
#include <memory>

class TZylClientDataSet;

class TDataModHelp : public QObject {
public:
  // Opens the entries on the program's connection; unavailable on any error.
  explicit TDataModHelp(QObject* owner = nullptr);
  ~TDataModHelp() override;

  TZylClientDataSet& CDS() { return *cds_; }
  bool Disponible() const { return disponible_; }

  // The shared module, created on first need.
  static TDataModHelp& Instance();
  static void Liberer();

  // File name and title (the file name when the entry has none); empty when
  // the entry or the table is missing.
  static THelpInfo GetHelpInfoID(int id);

private:
  std::unique_ptr<TZylClientDataSet> cds_;
  bool disponible_ = false;
};
