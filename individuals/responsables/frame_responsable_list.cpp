/*
 * Passes each operation of the open file to its guardian frames in registration order, then to the
 * second-debtor object if one is registered. Frames are held through QPointer, so one deleted with
 * its window is skipped instead of being called. Saving differs from the rest: it first groups
 * frames by guardian ID, merges their input and only then writes. The constructor publishes the
 * list through a global pointer that FrameResponsableList() returns.
 */
#include "individuals/responsables/frame_responsable_list.h"
#include "banking/responsables_prelevement.h"
#include "individuals/responsables/frame_responsable.h"
#include <QtCore/QHash>

namespace {
TFrameResponsableList* g_liste = nullptr;

template <class F>
void surChacun(const QList<QPointer<TFrameResponsable>>& frames, F f) {
  for (const QPointer<TFrameResponsable>& frame : frames)
    if (frame) f(*frame);
}
}  // namespace

TFrameResponsableList* FrameResponsableList() { return g_liste; }

TFrameResponsableList::TFrameResponsableList(QObject* owner) : QObject(owner) {
  setObjectName(QStringLiteral("FrameResponsableList"));
  g_liste = this;
}

TFrameResponsableList::~TFrameResponsableList() {
  // If a newer list has taken the global pointer since, destroying this one must leave that
  // pointer alone.
  if (g_liste == this) g_liste = nullptr;
}

void TFrameResponsableList::AjouterFrame(TFrameResponsable* frame, const QString& colonneIndividu) {
  // Activation comes first because it throws on an empty column name, and a frame that failed must
  // not enter the list.
  frame->Activer(colonneIndividu);
  frames_.append(frame);
}

void TFrameResponsableList::Charger() {
  surChacun(frames_, [](TFrameResponsable& f) { f.Charger(); });
  if (TResponsablesPrelevement* p = ResponsablesPrelevement()) p->Charger();
}

void TFrameResponsableList::EditerOuCreer(bool forcerNouveau) {
  surChacun(frames_, [forcerNouveau](TFrameResponsable& f) { f.EditerOuCreer(forcerNouveau); });
  if (TResponsablesPrelevement* p = ResponsablesPrelevement()) p->EditerOuCreer(forcerNouveau);
}

void TFrameResponsableList::Enregistrer() {
  // One guardian in two roles is one RESPONSABLE row read by two frames:
  // written by each, the second update would find the row the first one
  // changed. His first frame takes what the others changed and writes it
  // once; the others are reloaded with the file.
  QHash<int, TFrameResponsable*> premiers;
  QList<TFrameResponsable*> aEcrire;
  for (TFrameResponsable* f : Frames()) {
    const int id = f->IdResponsable();
    TFrameResponsable* premier = id ? premiers.value(id) : nullptr;
    // Two frames on the same dataset already share one row, so there is nothing to merge and both
    // stay in the list to write. Frames with ID 0 are never grouped, since 0 means no guardian
    // rather than a common one.
    if (premier && premier->Dataset() != f->Dataset()) {
      premier->ReprendreSaisie(*f);
      continue;
    }
    if (id && !premier) premiers.insert(id, f);
    aEcrire << f;
  }
  // Writing waits until the loop above has ended, so a first frame also holds what the last frame
  // of the same guardian changed.
  for (TFrameResponsable* f : aEcrire) f->Enregistrer();
  if (TResponsablesPrelevement* p = ResponsablesPrelevement()) p->Enregistrer();
}

void TFrameResponsableList::Annuler() {
  surChacun(frames_, [](TFrameResponsable& f) { f.Annuler(); });
  if (TResponsablesPrelevement* p = ResponsablesPrelevement()) p->Annuler();
}

void TFrameResponsableList::Verifier() {
  surChacun(frames_, [](TFrameResponsable& f) { f.Verifier(); });
  if (TResponsablesPrelevement* p = ResponsablesPrelevement()) p->Verifier();
}

void TFrameResponsableList::ActiverSaisie(bool modeVieScolaire, bool modeConsultation) {
  surChacun(frames_, [=](TFrameResponsable& f) { f.ActiverSaisie(modeVieScolaire, modeConsultation); });
  if (TResponsablesPrelevement* p = ResponsablesPrelevement()) p->ActiverSaisie(modeVieScolaire, modeConsultation);
}

void TFrameResponsableList::ActiverFinances() {
  surChacun(frames_, [](TFrameResponsable& f) { f.ActiverFinances(); });
  if (TResponsablesPrelevement* p = ResponsablesPrelevement()) p->ActiverFinances();
}

TFrameResponsable* TFrameResponsableList::ParType(int type) const {
  // Searched from the end, so a frame registered later hides an earlier one of the same kind.
  for (auto it = frames_.crbegin(); it != frames_.crend(); ++it)
    if (*it && (*it)->Type() == type) return *it;
  return nullptr;
}

QList<TFrameResponsable*> TFrameResponsableList::Frames() const {
  QList<TFrameResponsable*> out;
  for (const QPointer<TFrameResponsable>& f : frames_)
    if (f) out << f;
  return out;
}
