#pragma once
// "Responsables": the guardians a "Copier" of a guardian frame copies to.
// Every candidate comes unchecked; the user checks the targets.
//
//   TFormSelectResponsableType f;
//   f.Preparer("responsable", true, reglages, noms);
//   if (f.exec() == QDialog::Accepted) for (const QString& col : f.ColonnesCochees()) ...
#include "individuals/responsables/roles_responsables.h"
#include <QtWidgets/QDialog>
#include <functional>

class QLabel;
class TZylCheckListBox;
class TFrameResponsable;
class TZylClientDataSet;

class TFormSelectResponsableType : public QDialog {
  Q_OBJECT
public:
  // A role's RESPONSABLE and TIRE_BENEFICIAIRE by its INDIVIDU column (lower-case).
  struct Noms {
    QString Responsable;
    QString TireBeneficiaire;
  };
  using NomsRole = std::function<Noms(const QString& colonne)>;

  explicit TFormSelectResponsableType(QWidget* parent = nullptr);

  // The message and the candidates of the source role, all unchecked.
  void Preparer(const QString& colonneSource, bool civiles, const ReglagesResponsables& reglages,
                const NomsRole& noms);
  // The INDIVIDU columns of the checked candidates, in the dialog's order.
  QStringList ColonnesCochees() const;
  QString Message() const;
  QStringList Legendes() const;

  // The guardian datasets of the second central module the user checks;
  // empty when the dialog is cancelled. The settings come from the central
  // module unless given.
  static QList<TZylClientDataSet*> ChoisirDatasets(const QString& colonneSource, bool civiles);
  static QList<TZylClientDataSet*> ChoisirDatasets(const QString& colonneSource, bool civiles,
                                                   const ReglagesResponsables& reglages);
  // The same as the frames of the open individual's file (a role without
  // frame is left out); raises "Erreur : FGestionIndividu est null" when no
  // file is open.
  static QList<TFrameResponsable*> ChoisirFrames(const QString& colonneSource, bool civiles,
                                                 const ReglagesResponsables& reglages);
  static QList<TFrameResponsable*> ChoisirFrames(const QString& colonneSource, bool civiles);

  QLabel* LabelMessage = nullptr;
  TZylCheckListBox* ListeResponsables = nullptr;

private:
  // The INDIVIDU columns the user checks; empty when cancelled.
  static QStringList choisirColonnes(const QString& colonneSource, bool civiles, const ReglagesResponsables& reglages);
  QStringList colonnes_;
};
