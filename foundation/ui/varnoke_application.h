#pragma once
// The program's application object: the message windows registered as the
// user interaction for its lifetime, and the last stop for exceptions that
// an event handler let through.
#include <QtWidgets/QApplication>
#include <memory>

class QtUserInteraction;
class IUserInteraction;

class TVarnokeApplication : public QApplication {
  Q_OBJECT
public:
  TVarnokeApplication(int& argc, char** argv);
  ~TVarnokeApplication() override;

  // Qt must never see an exception: the text is shown and the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;

private:
  std::unique_ptr<QtUserInteraction> ui_;
  IUserInteraction* previous_ = nullptr;
};
