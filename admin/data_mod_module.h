#pragma once
// Stand-in for the module-options data module, until the settings and
// maintenance subsystem brings the real one: the first module the start-up
// creates, and whether the database records deleted passages itself.
#include <QtCore/QObject>

class TDataModModule : public QObject {
public:
  explicit TDataModModule(QObject* owner = nullptr);
  ~TDataModModule() override;

  // The trigger DELETE_PASSAGE_SAVE is active: the database records the
  // deleted passages itself. Only read here; switching it belongs to the
  // maintenance windows.
  bool TriggerSuppressionPassagesActif() const;
};

// The program's module (set by its constructor, cleared by its destructor).
TDataModModule* DataModModule();
