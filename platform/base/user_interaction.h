#pragma once
// The ways core code reaches the user. The ui layer registers its Qt windows
// at start-up; tests register a recording fake. Asking anything with nothing
// registered is an error, never a silent default.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

// Buttons of a question, as bits: 1 Oui, 2 Non, 4 OK, 8 Annuler.
namespace MsgButton {
constexpr int Oui = 1;
constexpr int Non = 2;
constexpr int OK = 4;
constexpr int Annuler = 8;
}

enum class MessageKind { Information, Warning, Error, Question };

// What the user decides about a row the database refused while applying a
// dataset's changes (the classic reconcile actions).
enum class ReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

enum class UpdateKind { Modify, Insert, Delete };

struct ReconcileRequest {
  QString tableName;
  QString errorText;
  UpdateKind updateKind = UpdateKind::Modify;
  QStringList fieldNames;
  QVariantList oldValues;   // the row as read
  QVariantList newValues;   // the row as edited
  QVariantList currentValues;  // the row in the database now (may be empty)
};

class IUserInteraction {
public:
  virtual ~IUserInteraction() = default;

  // A message in the message window; timeoutMs > 0 closes it by itself.
  virtual void showMessage(const QString& text, const QString& caption, MessageKind kind, int timeoutMs) = 0;
  // A question with a set of buttons (MsgButton bits); returns the clicked bit.
  virtual int ask(const QString& text, const QString& caption, int buttons, int defaultButton) = 0;
  // One choice among several; returns its index, -1 when refused.
  virtual int choose(const QString& text, const QString& caption, const QStringList& choices, int current) = 0;
  // The system message box, used in the few places the system has always used it.
  virtual void systemMessage(const QString& text, const QString& caption, MessageKind kind) = 0;
  // A question in the system message box with some of the buttons Oui, Non
  // and Annuler (MsgButton bits); returns the one clicked. Closing the box
  // answers Annuler when it is offered, else Non.
  virtual int systemQuestion(const QString& text, const QString& caption,
                             int buttons = MsgButton::Oui | MsgButton::Non) = 0;
  // A row refused on apply.
  virtual ReconcileAction reconcile(const ReconcileRequest& request) = 0;

  // Progress of a long operation.
  virtual void progressBegin(const QString& caption, const QString& text, int minimum, int maximum, bool cancellable) = 0;
  virtual void progressStep(int position, const QString& text) = 0;
  virtual bool progressCancelled() = 0;
  virtual void progressEnd() = 0;
};

namespace UserInteraction {
// Returns the registered implementation; raises Error when none is.
IUserInteraction& get();
bool isRegistered();
// Registers (or with nullptr removes) the implementation; returns the previous one.
IUserInteraction* set(IUserInteraction* impl);
}

// Registers an implementation for a scope and puts the previous one back.
class ScopedUserInteraction {
public:
  explicit ScopedUserInteraction(IUserInteraction* impl) : previous_(UserInteraction::set(impl)) {}
  ~ScopedUserInteraction() { UserInteraction::set(previous_); }
  ScopedUserInteraction(const ScopedUserInteraction&) = delete;
  ScopedUserInteraction& operator=(const ScopedUserInteraction&) = delete;

private:
  IUserInteraction* previous_;
};

// The progress of a long run through the registered implementation (nothing
// shown when none is), ended when it leaves its scope, an exception included.
//   ProgressionScope p(caption, S("Veuillez patienter..."), nombre);
//   for (int i = 0; i < nombre; ++i) { ...; p.Position(i + 1); }
class ProgressionScope {
public:
  ProgressionScope(const QString& caption, const QString& texte, int maximum);
  ~ProgressionScope();
  ProgressionScope(const ProgressionScope&) = delete;
  ProgressionScope& operator=(const ProgressionScope&) = delete;
  // The bar at `position`, under the opening text.
  void Position(int position);
  // One step further.
  void Avancer() { Position(position_ + 1); }

private:
  QString texte_;
  bool ouverte_ = false;
  int position_ = 0;
};
