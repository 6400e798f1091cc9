#pragma once
// TSetCafeteriaKeyboard: "Clavier cafétéria", the keyboard editor of a
// cafeteria prestation. It draws a keyboard of "Clavier.ini" with the
// prestation's entries on their keys and lets the user move an article to a
// free key; "Valider" writes every entry's key number back into the list.
//
//   TSetCafeteriaKeyboard editeur(this);     // raises ENoKeyboard without keyboard
//   if (editeur.Execute(liste, ligne + systemes) == QDialog::Accepted) ...
#include "terminals/devices/clavier_ini.h"
#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class tPrsIO;

class TSetCafeteriaKeyboard : public QDialog {
  Q_OBJECT
public:
  explicit TSetCafeteriaKeyboard(QWidget* owner = nullptr);
  ~TSetCafeteriaKeyboard() override;

  // Shows the entries of the list, `position` (1..Count, else the first)
  // chosen, modally; returns the modal result.
  int Execute(tPrsIO& list, int position);
  // What Execute does before showing itself: the list taken and the entry chosen.
  void Prepare(tPrsIO& list, int position);
  // The keyboard can only be looked at: drawing, choices and both buttons off.
  void SetLectureSeule(bool readOnly);

  // The state the drawing shows.
  const QList<TKeyboardDef>& Keyboards() const { return keyboards_; }
  int CurrentKeyboard() const;
  const TKeyboardPlacement& Placement() const { return placement_; }
  TKeyboardGeometry Geometry() const;
  int KeyUnderPointer() const { return hover_; }
  bool NumberMode() const;
  QWidget* Picture() const { return picture_; }

  // A picture for each system key that has one (7 and 9 have none).
  static QPixmap SystemKeyPicture(int systemKey);

private:
  friend class TKeyboardPicture;
  void paintKeyboard(QPainter& painter);
  void pointerMoved(const QPoint& point);
  void clicked(const QPoint& point);
  void entryChosen(int index);
  void valider();
  const TKeyboardDef& keyboard() const;

  QList<TKeyboardDef> keyboards_;
  TKeyboardPlacement placement_;
  tPrsIO* list_ = nullptr;
  int hover_ = 0;
  bool drawn_ = false;

  QWidget* panelHaut_;
  QComboBox* ID_KEYBOARDLIST;
  QRadioButton* modeDesignation_;
  QRadioButton* modeNumero_;
  QComboBox* ID_LISTKEY;
  QCheckBox* ID_TAILLEMAXI;
  QWidget* picture_;
  QPushButton* valider_;
  QPushButton* annuler_;
  QPushButton* imprimer_;
};
