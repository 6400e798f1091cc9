#pragma once
// The guardian frames of the open individual's file, in the order the file
// registered them (the list does not own them). The file makes the list
// when it is made; the frames and the copy dialog reach it through
// FrameResponsableList(). Each operation runs on every frame in order, then
// on the second-debtor object of the direct debits when one is set up.
//
//   auto* liste = new TFrameResponsableList(this);
//   liste->AjouterFrame(FrameResponsable1, QStringLiteral("responsable"));
//   liste->Charger();
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class TFrameResponsable;

class TFrameResponsableList : public QObject {
  Q_OBJECT
public:
  explicit TFrameResponsableList(QObject* owner = nullptr);
  ~TFrameResponsableList() override;

  // Activates the frame on the INDIVIDU column and appends it.
  void AjouterFrame(TFrameResponsable* frame, const QString& colonneIndividu);

  void Charger();
  void EditerOuCreer(bool forcerNouveau);
  // A guardian holding several roles is written once, with what any of
  // his frames changed (the first frame's value where two changed a field).
  void Enregistrer();
  void Annuler();
  void Verifier();
  void ActiverSaisie(bool modeVieScolaire, bool modeConsultation);
  // The bank group of every frame enabled.
  void ActiverFinances();

  // The last registered frame of that kind; nullptr when none.
  TFrameResponsable* ParType(int type) const;
  QList<TFrameResponsable*> Frames() const;

private:
  QList<QPointer<TFrameResponsable>> frames_;
};

// The open individual's file's list; nullptr when no file is open.
TFrameResponsableList* FrameResponsableList();
