/*
 * Shows messages and asks questions in one modal window that serves as plain message, timed
 * message, button question, oui/non question or list of choices. The constructor builds every part
 * and hides the optional ones; CreateButtons or a Prepare method reveals what a use needs,
 * SetMessage places the text, and relayout() positions it all by hand. Answers given by button go
 * through repondre(), which records them before closing; reject() refuses to close while a
 * required answer is missing. The free functions at the end wrap these steps and translate the
 * result.
 */
#include "foundation/ui/show_message_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/memo_info_form.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <QtCore/QTimer>
#include <algorithm>

using namespace ModalResult;

namespace {
constexpr int kDesignWidth = 463;
constexpr int kDesignHeight = 238;
constexpr int kMinWidth = 380, kMinHeight = 190, kMaxWidth = 600, kMaxHeight = 400;
constexpr int kButtonWidth = 75, kButtonHeight = 25;
constexpr int kLabelMax = 300;
constexpr int kChoixTop = 118;

// The parent owns the area. A resizable content widget takes the viewport's width, which lets a
// word-wrapped label break its lines there and scroll only downwards.
QScrollArea* makeBareScrollArea(QWidget* parent, const char* name) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QLatin1String(name));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setBackgroundRole(QPalette::Window);
  return area;
}
}  // namespace

TShowMessageForm::TShowMessageForm(QWidget* parent) : QDialog(parent), validerResult_(mrOk) {
  setObjectName(QStringLiteral("ShowMessageForm"));
  setWindowTitle(QStringLiteral("VarnokeCSv2"));
  // No close box: the window ends through its buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumSize(kMaxWidth, kMaxHeight);
  resize(kDesignWidth, kDesignHeight);

  LabelMsg = new QLabel(this);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  // Plain text, so that a message holding "<" or "&" in a name or path is shown literally and not
  // read as markup.
  LabelMsg->setTextFormat(Qt::PlainText);
  LabelMsg->setWordWrap(true);
  LabelMsg->setAlignment(Qt::AlignCenter);

  Panel1 = makeBareScrollArea(this, "Panel1");
  // Created without a parent: setWidget() below gives it to the scroll area. The same goes for
  // choixBox_.
  panelText_ = new QLabel;
  panelText_->setTextFormat(Qt::PlainText);
  panelText_->setWordWrap(true);
  panelText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  panelText_->setMargin(4);
  Panel1->setWidget(panelText_);
  Panel1->hide();

  RadioGroup = new QGroupBox(this);
  RadioGroup->setObjectName(QStringLiteral("RadioGroup"));
  oui_ = new QRadioButton(QStringLiteral("oui"), RadioGroup);
  oui_->setObjectName(QStringLiteral("RadioOui"));
  non_ = new QRadioButton(QStringLiteral("non"), RadioGroup);
  non_->setObjectName(QStringLiteral("RadioNon"));
  auto* ouiNonLayout = new QHBoxLayout(RadioGroup);
  ouiNonLayout->addWidget(oui_);
  ouiNonLayout->addWidget(non_);
  RadioGroup->hide();

  RadioGroupChoose = makeBareScrollArea(this, "RadioGroupChoose");
  choixBox_ = new QGroupBox;
  choixGroup_ = new QButtonGroup(this);
  choixGroup_->setExclusive(true);
  RadioGroupChoose->setWidget(choixBox_);
  RadioGroupChoose->hide();

  Valider = NamedPushButton(this, "Valider", QStringLiteral("OK"));
  Refuser = NamedPushButton(this, "Refuser", QStringLiteral("Non"));
  Annuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));
  btnAides = NamedPushButton(this, "btnAides", QStringLiteral("Aide"));
  // Buttons get their size once; relayout() only moves them and counts on this height for the
  // bottom row.
  for (QPushButton* b : {Valider, Refuser, Annuler, btnAides}) b->resize(kButtonWidth, kButtonHeight);
  Refuser->hide();
  Annuler->hide();
  btnAides->hide();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  // Qt's default coarse timers may be off by 5 percent, which is 100 ms on a 2000 ms delay.
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(2000);

  connect(Valider, &QPushButton::clicked, this, [this] { validerClicked(); });
  connect(Refuser, &QPushButton::clicked, this, [this] { repondre(mrNo); });
  connect(Annuler, &QPushButton::clicked, this, [this] { repondre(mrCancel); });
  connect(btnAides, &QPushButton::clicked, this,
          [this] { TFMemoInfo::ShowMemoInfo(texteAide_, QStringLiteral("Aides")); });
  // Calls done() directly and not reject(), so the end of the delay is not held back by the check
  // for a required answer.
  connect(Timer1, &QTimer::timeout, this, [this] { done(mrOk); });
  // A click on a choice answers at once.
  connect(choixGroup_, &QButtonGroup::idClicked, this, [this](int) { validerClicked(); });
  relayout();
}

TShowMessageForm::~TShowMessageForm() = default;

// `buttons` is a sum of bits: 1 turns Valider into "Oui" returning mrYes, 2 shows Refuser, 8 shows
// Annuler. 11 gives all three; 12 gives OK and Annuler, since bit 4 has no effect here and Valider
// keeps "OK" and mrOk.
std::unique_ptr<TShowMessageForm> TShowMessageForm::CreateButtons(QWidget* owner, int buttons) {
  auto form = std::make_unique<TShowMessageForm>(owner);
  if (buttons & 1) {
    form->Valider->setText(QStringLiteral("Oui"));
    form->validerResult_ = mrYes;
  }
  form->Refuser->setVisible(buttons & 2);
  form->Annuler->setVisible(buttons & 8);
  form->ReponseExigee = true;
  return form;
}

QString TexteAffiche(const QString& message) {
  QString texte = message;
  // Pairs go first: replacing single \r before them would turn "\r\n" into two line breaks.
  // "a\r\nb\rc" becomes three lines.
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return texte;
}

// Up to 300 characters, counted after the line ends are converted, go in the centred label and the
// window keeps its size. Longer texts go in the scrolling panel and may enlarge the window. Call
// it after the Prepare methods, as the entries below do, since the size is worked out from the
// current one.
void TShowMessageForm::SetMessage(const QString& message) {
  message_ = message;
  const QString text = TexteAffiche(message);
  if (text.size() <= kLabelMax) {
    LabelMsg->setText(text);
    LabelMsg->show();
    Panel1->hide();
    relayout();
    return;
  }
  LabelMsg->clear();
  LabelMsg->hide();
  panelText_->setText(text);
  Panel1->show();
  // The cap keeps the conversion to int in range; the clamps below reach their limits long before
  // it.
  const int length = int(std::min<qsizetype>(text.size(), 1 << 20));
  // From the design size of 463 by 238, 500 characters keep the width (250 is less) and add 50 to
  // the height, giving 288. 1000 characters give a width of 500 and a height of 538, cut to 400;
  // the rest scrolls.
  const int w = std::clamp(std::max(width(), length / 2), kMinWidth, kMaxWidth);
  int h = height();
  if (length > 400) h = std::clamp(h + (length - 400) / 2, kMinHeight, kMaxHeight);
  resize(w, h);
  relayout();
}

void TShowMessageForm::SetTexteAide(const QString& text) {
  texteAide_ = text;
  btnAides->setVisible(!text.isEmpty());
}

// The flag must be set before exec(), because showEvent() reads it.
int TShowMessageForm::ShowModalFocusOuiNon() {
  FocusOuiNon = true;
  return exec();
}

int TShowMessageForm::GetChoixIndex() const { return choixGroup_->checkedId(); }

void TShowMessageForm::CloseForm() { close(); }

void TShowMessageForm::PrepareOK() { validerLeft_ = 145; relayout(); }

// Zero or a negative delay means 2000 ms. The timer is only set here; showEvent() starts it, so
// the delay runs from the moment the window appears.
void TShowMessageForm::PrepareTempo(int delaiMs) {
  Temporise = true;
  Timer1->setInterval(delaiMs > 0 ? delaiMs : 2000);
  Valider->hide();
}

void TShowMessageForm::PrepareOuiNon(bool ouiPreselectionne) {
  RadioGroup->show();
  (ouiPreselectionne ? oui_ : non_)->setChecked(true);
  validerLeft_ = 145;
  Valider->setText(QStringLiteral("Valider"));
  QFont f = Valider->font();
  f.setPointSize(10);
  Valider->setFont(f);
  // Only an answer ends the question: closing it must not confirm what
  // happens to be preselected.
  ReponseExigee = true;
  relayout();
}

// Call it once per form: the box takes its only layout here. Each radio's id is its index in
// `choix`, which GetChoixIndex() returns.
void TShowMessageForm::PrepareChoix(const QStringList& choix, int preselection) {
  auto* layout = new QVBoxLayout(choixBox_);
  qsizetype longest = 0;
  for (int i = 0; i < choix.size(); ++i) {
    auto* radio = new QRadioButton(choix[i], choixBox_);
    radio->setObjectName(QStringLiteral("Choix%1").arg(i));
    choixGroup_->addButton(radio, i);
    layout->addWidget(radio);
    longest = std::max(longest, choix[i].size());
  }
  layout->addStretch();
  // 8 pixels a character was the old fonts' measure; the texts must fit whatever the font.
  const QSize hint = choixBox_->sizeHint() + QSize(4, 4);
  // Three choices of at most 12 characters ask for 116 by 145, unless the size hint is larger. The
  // cap at 4000 comes before the narrowing to int.
  choixSize_ = QSize(std::max(hint.width(), int(std::min<qsizetype>(8 * longest + 20, 4000))),
                     std::max(hint.height(), int(std::min<qsizetype>(35 * choix.size() + 40, 4000))));
  RadioGroupChoose->show();
  Annuler->show();
  // 160 is the 118 above the list, the gap of 5 and the bottom row's 37, so relayout() can give
  // the list its full height: 145 makes a window of 305. Past the maximum of 400, the list gets
  // 240 and scrolls.
  resize(std::clamp(choixSize_.width() + 20, kMinWidth, kMaxWidth),
         std::clamp(choixSize_.height() + 160, kMinHeight, kMaxHeight));
  if (preselection >= 0 && preselection < choix.size()) {
    // Preselecting is not answering: no click, no close.
    const QSignalBlocker block(choixGroup_);
    choixGroup_->button(preselection)->setChecked(true);
  }
  relayout();
}

bool TShowMessageForm::OuiSelectionne() const { return oui_->isChecked(); }

// Escape and the window's close arrive here. While an answer is required and none was given, a
// reminder is issued and the window stays open.
void TShowMessageForm::reject() {
  if (ReponseExigee && !Repondu) {
    AfficheMessage(QStringLiteral("Choisissez une réponse "));
    return;
  }
  done(mrCancel);
}

// Annuler comes through here too, so that cancelling by its button counts as an answer where
// Escape does not.
void TShowMessageForm::repondre(int result) {
  Repondu = true;
  done(result);
}

void TShowMessageForm::validerClicked() {
  // Concerns the OK button: a click on a choice has already checked its radio when it gets here.
  // checkedId() is -1 when none is checked.
  if (RadioGroupChoose->isVisible() && choixGroup_->checkedId() < 0) {
    AfficheMessage(QStringLiteral("Choisissez une proposition ou cliquez sur \"Refuser\" "));
    return;
  }
  repondre(validerResult_);
}

void TShowMessageForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (Temporise) Timer1->start();
  // Done on show because isVisible() is false for the group until the window itself is shown.
  if (FocusOuiNon && RadioGroup->isVisible()) (oui_->isChecked() ? oui_ : non_)->setFocus();
}

void TShowMessageForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  relayout();
}

// Called after each change of size, mode or text. It tests isHidden(), which is already right
// before the window is shown, when isVisible() would be false for every part.
void TShowMessageForm::relayout() {
  if (!btnAides) return;  // still being built
  const int w = width(), h = height();
  // The bottom row keeps its design positions, centred when the window grows.
  const int dx = std::max(0, (w - kDesignWidth) / 2);
  const int top = h - kButtonHeight - 12;
  const bool choice = RadioGroupChoose && !RadioGroupChoose->isHidden();
  // With choices the label stops at 114, just above the list that starts at 118.
  LabelMsg->setGeometry(10, 8, w - 21, choice ? kChoixTop - 12 : 114);
  Panel1->setGeometry(5, 5, w - 10, h - 85);
  RadioGroup->setGeometry((w - 185) / 2, top - 60, 185, 50);
  if (choice)
    RadioGroupChoose->setGeometry(10, kChoixTop, std::min(choixSize_.width(), w - 20),
                                  std::min(choixSize_.height(), top - 5 - kChoixTop));
  Annuler->move(24 + dx, top);
  Valider->move(validerLeft_ + dx, top);
  Refuser->move(229 + dx, top);
  btnAides->move(w - kButtonWidth - 12, top);
}

// --- Entries ------------------------------------------------------------------

int ShowMessageFormOK(const QString& message, const QString& caption) {
  TShowMessageForm form;
  // An empty caption keeps the constructor's title.
  if (!caption.isEmpty()) form.setWindowTitle(caption);
  form.PrepareOK();
  form.SetMessage(message);
  return form.exec();
}

void ShowMessageFormTempo(const QString& message, int delaiMs) {
  TShowMessageForm form;
  form.PrepareTempo(delaiMs);
  form.SetMessage(message);
  form.exec();
}

int ShowMessageFormDlg(const QString& message, int buttons, int defaultButton) {
  auto form = TShowMessageForm::CreateButtons(nullptr, buttons);
  form->SetMessage(message);
  QPushButton* focus = nullptr;
  // Takes the same values as the button bits, 4 being Valider like 1. A button that is not shown
  // is skipped, since a hidden default could not be seen by the user.
  switch (defaultButton) {
    case 1: case 4: focus = form->Valider; break;
    case 2: focus = form->Refuser->isHidden() ? nullptr : form->Refuser; break;
    case 8: focus = form->Annuler->isHidden() ? nullptr : form->Annuler; break;
    default: break;
  }
  if (focus) {
    focus->setDefault(true);
    focus->setFocus();
  }
  return form->exec();
}

bool ShowMessageFormOuiNon(const QString& message, bool ouiPreselectionne, const QString& texteAide) {
  TShowMessageForm form;
  form.PrepareOuiNon(ouiPreselectionne);
  form.SetTexteAide(texteAide);
  form.SetMessage(message);
  // The result of exec() can be dropped: PrepareOuiNon requires an answer and Valider is the only
  // one offered, so the checked radio is the confirmed one.
  form.exec();
  return form.OuiSelectionne();
}

int ShowMessageFormChoix(const QString& message, const QStringList& choix, int preselection) {
  TShowMessageForm form;
  form.PrepareChoix(choix, preselection);
  form.SetMessage(message);
  const int result = form.exec();
  // The result is tested first, because a preselected choice stays checked after a cancel and
  // would otherwise be returned as chosen.
  return result == mrOk ? form.GetChoixIndex() : -1;
}

int TShowMessageForm::Choix(const QString& message, const QStringList& choix, int preselection) {
  return ShowMessageFormChoix(message, choix, preselection);
}

bool TShowMessageForm::QuestionOuiNon(const QString& message, bool ouiPreselectionne, const QString& texteAide) {
  return ShowMessageFormOuiNon(message, ouiPreselectionne, texteAide);
}
