#pragma once
// The message window: plain and self-closing messages, questions with a set
// of buttons, the yes/no question with its help text, and the choice among
// a list of texts. Each entry creates the window, shows it modally and
// frees it. Results are ModalResult numbers.
#include <QtWidgets/QDialog>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;

class TShowMessageForm : public QDialog {
  Q_OBJECT
public:
  explicit TShowMessageForm(QWidget* parent = nullptr);
  ~TShowMessageForm() override;

  // A question with a button set (MsgButton bits); only a button ends it.
  static std::unique_ptr<TShowMessageForm> CreateButtons(QWidget* owner, int buttons);
  // Same as ChoixParmiListe and DemandeOuiNon.
  static int Choix(const QString& message, const QStringList& choix, int preselection);
  static bool QuestionOuiNon(const QString& message, bool ouiPreselectionne, const QString& texteAide);

  // Up to 300 characters in the label; longer in the panel, the window
  // widened and heightened with the text.
  void SetMessage(const QString& text);
  const QString& Message() const { return message_; }
  // The help button shows only with a text.
  void SetTexteAide(const QString& text);
  int ShowModalFocusOuiNon();
  // Index selected among the choices; -1 when none.
  int GetChoixIndex() const;
  void CloseForm();

  // The window's parts, prepared by the entries below.
  void PrepareOK();
  void PrepareTempo(int delaiMs);
  void PrepareOuiNon(bool ouiPreselectionne);
  void PrepareChoix(const QStringList& choix, int preselection);
  bool OuiSelectionne() const;

  // Components.
  QPushButton* Valider = nullptr;
  QPushButton* Refuser = nullptr;
  QPushButton* Annuler = nullptr;
  QPushButton* btnAides = nullptr;
  QLabel* LabelMsg = nullptr;
  QScrollArea* Panel1 = nullptr;
  QGroupBox* RadioGroup = nullptr;
  QScrollArea* RadioGroupChoose = nullptr;
  QTimer* Timer1 = nullptr;

  bool Temporise = false;
  bool ReponseExigee = false;
  bool Repondu = false;
  bool FocusOuiNon = false;

protected:
  void reject() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void relayout();
  void repondre(int result);
  void validerClicked();

  QString message_;
  QString texteAide_;
  QLabel* panelText_ = nullptr;
  QRadioButton* oui_ = nullptr;
  QRadioButton* non_ = nullptr;
  QGroupBox* choixBox_ = nullptr;
  QButtonGroup* choixGroup_ = nullptr;
  int validerResult_;
  int validerLeft_ = 136;
  QSize choixSize_;
};

// The plain message, "OK" at left 145.
// The text as a window shows it: the line breaks of the program's messages
// ("\r", "\r\n" or "\n") each one line break.
QString TexteAffiche(const QString& message);

int ShowMessageFormOK(const QString& message, const QString& caption = QString());
// No button; closes after the delay (0: 2,000 ms).
void ShowMessageFormTempo(const QString& message, int delaiMs);
// The ModalResult of the button pressed; `defaultButton` (a MsgButton bit) takes the focus.
int ShowMessageFormDlg(const QString& message, int buttons, int defaultButton = 0);
bool ShowMessageFormOuiNon(const QString& message, bool ouiPreselectionne, const QString& texteAide);
// Index chosen, -1 when cancelled.
int ShowMessageFormChoix(const QString& message, const QStringList& choix, int preselection);
