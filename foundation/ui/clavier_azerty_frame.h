#pragma once
// The AZERTY key frame of the on-screen keyboard: 42 keys that type into
// the target control. "<" erases the last character, "<<" everything; the
// wide blank key types a space; any other key appends its caption.
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <functional>

class QAbstractButton;

class TFrameClavierAzertyVRK : public QFrame {
  Q_OBJECT
public:
  explicit TFrameClavierAzertyVRK(QWidget* parent = nullptr);
  ~TFrameClavierAzertyVRK() override;

  // Any control with a text: line edits (and the edit of a spin box or an
  // editable combo box), text edits. A read-only control is left alone.
  void SetControle(QWidget* control) { controle_ = control; }
  QWidget* Controle() const { return controle_; }

  // Called after each key (none is set by default).
  std::function<void()> OnApresTouche;

  // The handler of every key.
  void BitBtn25Click(QAbstractButton* key);

  // BitBtn1 … BitBtn42, top row first.
  const QList<QAbstractButton*>& Touches() const { return touches_; }
  QAbstractButton* Touche(const QString& caption) const;

private:
  QPointer<QWidget> controle_;
  QList<QAbstractButton*> touches_;
};
