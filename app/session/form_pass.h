#pragma once
// The password prompt that guards sensitive commands; its rules and the
// process-wide memory are in mot_passe_memoire.h.
#include "foundation/ui/form_modale.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFormMotPasse : public TFormModale {
  Q_OBJECT
public:
  // `attenduAppelant` empty: the administrator code is expected.
  TFormMotPasse(const QString& attenduAppelant, bool avecUtilisateur, const QString& message = QString(),
                QWidget* parent = nullptr);
  ~TFormMotPasse() override;

  // "Valider" (also Enter anywhere in the window).
  void Valider();

  QLabel* LabelLogin;
  QLineEdit* EditLogin;
  QLineEdit* EditPasse;
  QLabel* labelMsg;
  QPushButton* BtnValider;
  QPushButton* BtnAnnuler;

protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString MotPasseAttendu;
  bool avecUtilisateur_;
};

bool DemanderMotPasse(const QString& attendu);
// `login` takes the typed name whatever the result.
bool DemanderLoginMotPasse(const QString& attendu, QString& login);
bool DemanderMotPasseMessage(const QString& message, const QString& attendu);
bool DemanderMotPasseMemorise(const QString& attendu);
