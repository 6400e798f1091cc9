#pragma once
// A read-only grid over a dataset whose column titles sort it (a second
// click reverses), as the device windows show their rows.
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QTableView>

class DataSetModel;
class TZylClientDataSet;

class TGrilleDevices : public QTableView {
  Q_OBJECT
public:
  explicit TGrilleDevices(QWidget* parent = nullptr);
  // The columns shown: field name and title; the `modifiables` fields can
  // be typed in.
  void Afficher(TZylClientDataSet* dataset, const QList<QPair<QString, QString>>& colonnes,
                const QStringList& modifiables = {});
  DataSetModel* Modele() const { return modele_; }

private:
  DataSetModel* modele_;
  TZylClientDataSet* dataset_ = nullptr;
};
