#pragma once
// The log settings of the workstations (VRKV2INI): level and the use of the
// LOGGER table.
#include <QtWidgets/QFrame>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class TZylClientDataSet;

class TLoggerParamsFrame : public QFrame {
  Q_OBJECT

public:
  explicit TLoggerParamsFrame(QWidget* parent = nullptr, QObject* connection = nullptr);
  ~TLoggerParamsFrame() override;

  void Enregistrer();

  QComboBox* ComboNiveau = nullptr;
  QCheckBox* CheckTableLog = nullptr;
  QPushButton* ButtonEnregistrer = nullptr;

private:
  std::unique_ptr<TZylClientDataSet> cds_;
};
