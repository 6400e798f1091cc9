#pragma once
// The weekly access plan of one owner (régime, division, group or
// individual) for one service: its rules as coloured bars over a week grid,
// the slot dialog on a click, the owner-level operations of the host forms.
// The rules live in TPlanningAccesModel; this frame draws them.
//   TFPlanningAcces plan(parent);
//   plan.SetOwnerFilter("", "4", "", "");   // the boarders' régime
#include "access/planning_acces.h"
#include <QtWidgets/QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TDetailsAcces;
class TFDetailsAcces;
class TZylComboBox;

class TFPlanningAcces : public QFrame {
  Q_OBJECT

public:
  explicit TFPlanningAcces(QWidget* parent = nullptr, PlanningVariant variant = PlanningVariant::Plain);
  ~TFPlanningAcces() override;

  TPlanningAccesModel& Model() { return model_; }
  const TPlanningAccesModel& Model() const { return model_; }

  void SetOwnerFilter(const QString& individu, const QString& regime, const QString& division, const QString& groupe,
                      const QStringList* prestations = nullptr, int flag = 0);
  void SetOwnerFilterAndSelect(const QString& individu, const QString& regime, int prestation, int service,
                               const QString& division, const QString& groupe, const QStringList* prestations = nullptr,
                               int flag = 0);
  void ImportOpeningHours(int prestation, bool ask);
  void DeletePrestationAccesses(int prestation);
  void DeleteOwnerAccesses(int regroupement, int typeAcces, int service, const QString& prestation,
                           const QString& valeur);
  bool AccessReadOnly() const { return model_.AccessReadOnly; }
  // Read-only refuses the writes only: services, prestations, "Cumul seul",
  // the bars and the buttons stay usable to look at the plan.
  void SetAccessReadOnly(bool v);
  int GetSelectedService() const;
  QStringList GetPrestationIds() const { return model_.GetPrestationIds(); }
  int GetSelectedPrestation() const { return model_.SelectedPrestation(); }

  // Handlers.
  void ComboServicesClick();
  void prestcbChange();
  void CheckBoxCumulClick();
  void Timer1Timer();
  void Image1Click();
  void barOnClick(const QString& name);
  void EditAccess(const QString& barName, TDetailsAcces* fromList = nullptr);
  void ButtonPrestationClick();
  void ButtonAideClick();
  void ButtonShowAccesClick();
  void ButtonShowAccesGroupClick();

  QWidget* Image1;
  QLabel* LabelServices;
  TZylComboBox* ComboServices;
  QLabel* LabelPrestation;
  TZylComboBox* ComboPrestations;
  QCheckBox* CheckBoxCumul;
  QPushButton* ButtonNewAcces;
  QPushButton* ButtonPrestation;
  QPushButton* ButtonAide;
  QPushButton* ButtonShowAcces;
  QTimer* Timer1;
  QMenu* PopupIndiv;
  QMenu* PopupDivision;
  // The popup menu the host attaches (none: no menu).
  void AttacherPopup(QMenu* menu) { popupAttache_ = menu; }

  // The slot dialog shown modally; replaced in tests.
  std::function<int(TFDetailsAcces&)> MontrerDialogue;
  // The prestation chooser; replaced in tests.
  std::function<int(const QStringList&)> Choisir;
  // The bar and cumul bar widgets.
  QList<QFrame*> Barres() const;
  QList<QFrame*> BarresCumul() const;

protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  virtual void redessiner();
  // The individual's plan shows its list instead of the bars.
  virtual void apresVisibilite() {}
  void remplirCombos();
  // "Nouvel accès", "Voir accès" and "?" sized to their captions.
  void placerBoutons();
  // Where the top line's controls were drawn (prestations, "Cumul seul",
  // "Nouvel accès", "Voir accès", "?"), taken at their first placing.
  QList<QRect> prevu_;

  TPlanningAccesModel model_;
  QList<QFrame*> barres_;
  QList<QFrame*> cumul_;
  QMenu* popupAttache_ = nullptr;
  bool remplissage_ = false;
};

// The holiday plan: an eighth day, "Férié", and no group rules.
class TFPlanningAccesFerie : public TFPlanningAcces {
  Q_OBJECT

public:
  explicit TFPlanningAccesFerie(QWidget* parent = nullptr);
  // PARAMETRES_GENERAUX.USE_FERIE_ON_ACCES is 1.
  static bool UseFerieOnAcces();
};

// What the régime form holds: the plain or the holiday plan, whichever it built.
class TPlanningAccesOrFerie {
public:
  explicit TPlanningAccesOrFerie(QWidget* frame);
  void SetOwnerFilter(const QString& individu, const QString& regime, const QString& division, const QString& groupe,
                      const QStringList* prestations = nullptr, int flag = 0);
  void SetOwnerFilterAndSelect(const QString& individu, const QString& regime, int prestation, int service,
                               const QString& division, const QString& groupe, const QStringList* prestations = nullptr,
                               int flag = 0);
  void ImportOpeningHours(int prestation);
  void DeletePrestationAccesses(int prestation);
  void ActiverControles(bool enabled);
  void SetAccessReadOnly(bool value);
  TFPlanningAcces* Plain() const { return plain_; }
  TFPlanningAccesFerie* Ferie() const { return ferie_; }

private:
  TFPlanningAcces* cible() const { return plain_ ? plain_ : ferie_; }
  TFPlanningAcces* plain_ = nullptr;
  TFPlanningAccesFerie* ferie_ = nullptr;
};
