/*
 * Lets the user pick a log level and say whether the log table is used, working through one
 * dataset that the frame owns. The constructor binds that dataset to a connection first, then
 * fills the combo and shows the stored settings. A click on the button passes the chosen values to
 * LoggerTable::Save over the same dataset.
 */
#include "foundation/ui/logger_params_frame.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger_table.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QPushButton>

TLoggerParamsFrame::TLoggerParamsFrame(QWidget* parent, QObject* connection)
    : QFrame(parent), cds_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(QStringLiteral("LoggerParamsFrame"));
  if (connection) cds_->SetConnection(connection);
  else BindToGlobalConnection(*cds_);

  ComboNiveau = new QComboBox(this);
  ComboNiveau->setObjectName(QStringLiteral("ComboNiveau"));
  CheckTableLog = new QCheckBox(QStringLiteral("Utiliser la table de log"), this);
  ButtonEnregistrer = new QPushButton(QStringLiteral("Enregistrer"), this);
  auto* layout = new QFormLayout(this);
  layout->addRow(QStringLiteral("Niveau de log"), ComboNiveau);
  layout->addRow(QString(), CheckTableLog);
  layout->addRow(QString(), ButtonEnregistrer);
  connect(ButtonEnregistrer, &QPushButton::clicked, this, [this] { Enregistrer(); });

  try {
    for (const auto& [id, designation] : LoggerTable::Levels(*cds_)) ComboNiveau->addItem(designation, id);
    const LoggerTable::LogSettings s = LoggerTable::Read(*cds_);
    // A stored level that is not among those listed makes findData return -1, which leaves the
    // combo without a selection, and Enregistrer then refuses to save.
    ComboNiveau->setCurrentIndex(ComboNiveau->findData(s.level));
    CheckTableLog->setChecked(s.inDatabase);
  } catch (const Error&) {
    // An older database without these tables: the frame stays empty.
  }
}

// Defined here because the header merely declares TZylClientDataSet, and unique_ptr needs the
// complete type to delete it.
TLoggerParamsFrame::~TLoggerParamsFrame() = default;

void TLoggerParamsFrame::Enregistrer() {
  // Without a level chosen, every workstation would be set to 0 (no log).
  if (ComboNiveau->currentIndex() < 0) {
    AfficheMessage(QStringLiteral("Choisissez un niveau de log"));
    return;
  }
  LoggerTable::Save(*cds_, {ComboNiveau->currentData().toInt(), CheckTableLog->isChecked()});
}
