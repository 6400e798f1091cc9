#pragma once
// TSearch_Form: asks for a search text, in one field or in one of up to
// three labelled fields (typing in one empties the others).
//   QString champ;
//   const QString texte = SaisieRechercheMulti({"nom", "prénom"}, champ);   // champ: "Prénom" when typed there
#include "foundation/ui/form_modale.h"
#include <QtCore/QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TSearch_Form : public TFormModale {
  Q_OBJECT
public:
  explicit TSearch_Form(QWidget* parent = nullptr);
  ~TSearch_Form() override;

  // The single field, its label capitalised.
  void PreparerSimple(const QString& label);
  // The labelled fields (one to three), their labels capitalised.
  void PreparerMulti(const QStringList& labels);
  // The text of MainEdit; in multi mode the first non-empty field's text,
  // `labelUtilise` taking its label as shown (none typed: the first label
  // as given, and an empty text).
  QString GetSaisie(QString* labelUtilise = nullptr) const;

  QLabel* SkinLabel1;
  QLineEdit* MainEdit;
  QWidget* Panel1;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* label3;
  QPushButton* OK;
  QPushButton* Annuler;

protected:
  void FormCreate() override;
  void showEvent(QShowEvent* event) override;

private:
  bool multi_ = false;
  QStringList labels_;
};

// The text typed; empty on cancel.
QString SaisieRecherche(const QString& label);
QString SaisieRechercheMulti(const QStringList& labels, QString& labelUtilise);
