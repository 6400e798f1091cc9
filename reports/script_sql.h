#pragma once
// Stand-in for the module of database scripts and views until the reports
// subsystem brings it: created by the start-up in its place, nothing more.
#include <QtCore/QObject>

class TDateModuleScriptSQL : public QObject {
public:
  explicit TDateModuleScriptSQL(QObject* owner = nullptr) : QObject(owner) {}
};
