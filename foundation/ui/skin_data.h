#pragma once
// The automatic skin component: once given a skin file and activated, it
// styles every window by itself. Its skin file is a Qt style sheet whose
// rules select controls by their class (QPushButton, QGroupBox, …).
#include <QtCore/QObject>
#include <QtCore/QString>

class TSkinData : public QObject {
  Q_OBJECT
public:
  explicit TSkinData(QObject* owner = nullptr);
  ~TSkinData() override;

  void SetSkinFile(const QString& fileName) { fileName_ = fileName; }
  const QString& SkinFile() const { return fileName_; }
  // Active: the file's sheet styles the application; a file that cannot be
  // read leaves the component inactive.
  void SetActive(bool active);
  bool Active() const { return !sheet_.isEmpty(); }

private:
  QString fileName_;
  QString sheet_;
};
