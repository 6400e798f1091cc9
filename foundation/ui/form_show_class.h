#pragma once
// Opens a form of a given class once and brings it back to the front on the
// next requests; when the user closes it (the form frees itself on close),
// the next request builds a new one.
//   TFormShowClass* journal = TFormShowClass::De<TFormJournal>(this);
//   connect(ButtonJournal, &QPushButton::clicked, journal, &TFormShowClass::Afficher);
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

class TFormShowClass : public QObject {
  Q_OBJECT
public:
  using FormClass = std::function<QWidget*()>;

  // `formClass` builds a new top-level form.
  TFormShowClass(QWidget* ownerForm, FormClass formClass);
  // A form still open goes with the component that made it.
  ~TFormShowClass() override;

  template <class T>
  static TFormShowClass* De(QWidget* ownerForm) {
    return new TFormShowClass(ownerForm, [] { return static_cast<QWidget*>(new T()); });
  }

  QWidget* OwnerForm() const { return owner_; }
  QWidget* Form() const { return form_; }

public slots:
  void Afficher();

private:
  void FormDetruite();

  QPointer<QWidget> owner_;
  FormClass formClass_;
  QPointer<QWidget> form_;
};
