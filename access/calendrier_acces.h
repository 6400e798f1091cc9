#pragma once
// Stand-in for the access-calendar data module until the access subsystem
// brings it: the start-up creates it in its place among the shared modules;
// it holds nothing yet.
#include <QtCore/QObject>

class TDataModCalendrierAcces : public QObject {
public:
  explicit TDataModCalendrierAcces(QObject* owner = nullptr) : QObject(owner) {}
};
