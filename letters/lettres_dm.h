#pragma once
// Stand-in for the letters data module until the letters subsystem brings
// it: created by the start-up in its place, nothing more.
#include <QtCore/QObject>

class TLettresDM : public QObject {
public:
  explicit TLettresDM(QObject* owner = nullptr) : QObject(owner) {}
};
