#pragma once
// The base of the frames that stand in, inside a window, for a subsystem
// not built yet: a grey panel saying that the function is not available
// yet, which records the calls the window makes (for the tests), answers
// false, 0 or "not used", and can be told to raise in its save (to test a
// window's failure paths).
//
//   class TFrameCalendrier : public TFrameAttente {
//   public:
//     explicit TFrameCalendrier(QWidget* p) : TFrameAttente("TFrameCalendrier", "Calendrier d'accès", p) {}
//     void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
//   };
#include <QtCore/QStringList>
#include <QtWidgets/QFrame>

class QLabel;

class TFrameAttente : public QFrame {
  Q_OBJECT

public:
  // `classe`: the class stood for; `titre`: what the panel shows.
  TFrameAttente(const QString& classe, const QString& titre, QWidget* parent = nullptr);

  // Each call as "Name(arg1,arg2)", in order.
  QStringList Appels;
  // The next Enregistrer raises "<titre> : fonction non disponible".
  bool LeverEnregistrement = false;
  bool Edition = false;

  void Noter(const QString& appel, const QList<int>& arguments = {});
  void Noter(const char* appel, int argument) { Noter(QString::fromLatin1(appel), QList<int>{argument}); }
  void Noter(const char* appel) { Noter(QString::fromLatin1(appel)); }
  // The save every stand-in frame offers.
  void Enregistrer(int individu = 0);
  void SetEdition(bool edition);
  const QString& Classe() const { return classe_; }

  // "… : fonction non disponible (sous-système en cours de réalisation)".
  static QString TexteNonDisponible(const QString& titre);

private:
  QString classe_;
  QString titre_;
  QLabel* label_;
};
