#pragma once
// TFrameAllows: the four rights of one domain (view, add, modify, delete)
// as check boxes under their column titles, with "Tous" and "Aucun". The
// coding is the login module's (1 view, 10 add, 100 modify, 1000 delete).
#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

class TFrameAllows : public QWidget {
  Q_OBJECT
public:
  explicit TFrameAllows(QWidget* parent = nullptr);

  // Ticks the boxes of the value; sets the label when `libelle` is not empty.
  void AfficherDroits(int valeur, const QString& libelle = QString());
  int LireDroits() const;
  bool TousCoches() const;

  QLabel* LabelDesignation;
  QCheckBox* CheckBoxVisu;
  QCheckBox* CheckBoxAjout;
  QCheckBox* CheckBoxModif;
  QCheckBox* CheckBoxDelete;
  QPushButton* BtnTous;
  QPushButton* BtnAucun;

signals:
  // A box changed (by a click, "Tous", "Aucun" or AfficherDroits).
  void Change();

private:
  void cocher(bool tous);
};
