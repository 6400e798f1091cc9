/*
 * Asks for a search text in a modal window, either in one field or in one of up to three labelled
 * fields. The constructor builds both layouts with the multi-field panel hidden; PreparerSimple or
 * PreparerMulti then picks the mode, which showEvent and GetSaisie follow. The SaisieRecherche
 * functions run the whole sequence: build, prepare, exec, then read the fields while the form
 * still exists.
 */
#include "foundation/ui/search_form.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_split.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/skin_unit.h"
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TSearch_Form::TSearch_Form(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("Search_Form"));
  setWindowTitle(QStringLiteral("Recherche"));
  resize(372, 242);
  auto name = [](QWidget* w, const char* n) { w->setObjectName(QLatin1String(n)); };

  SkinLabel1 = new QLabel(this);
  name(SkinLabel1, "SkinLabel1");
  MainEdit = new QLineEdit(this);
  name(MainEdit, "MainEdit");
  Panel1 = new QWidget(this);
  name(Panel1, "Panel1");
  Edit1 = new QLineEdit(Panel1);
  Edit2 = new QLineEdit(Panel1);
  Edit3 = new QLineEdit(Panel1);
  Label1 = new QLabel(Panel1);
  Label2 = new QLabel(Panel1);
  label3 = new QLabel(Panel1);
  name(Edit1, "Edit1");
  name(Edit2, "Edit2");
  name(Edit3, "Edit3");
  name(Label1, "Label1");
  name(Label2, "Label2");
  name(label3, "label3");
  SetTag(Edit1, 1);
  SetTag(Edit2, 2);
  SetTag(Edit3, 3);
  auto* fields = new QFormLayout(Panel1);
  fields->addRow(Label1, Edit1);
  fields->addRow(Label2, Edit2);
  fields->addRow(label3, Edit3);
  // Rows two and three are hidden one by one as well, so that showing the panel reveals only the
  // first; PreparerMulti shows the others as labels call for them.
  Panel1->hide();
  Edit2->hide();
  Label2->hide();
  Edit3->hide();
  label3->hide();

  OK = new QPushButton(QStringLiteral("OK"), this);
  Annuler = new QPushButton(QStringLiteral("Annuler"), this);
  name(OK, "OK");
  name(Annuler, "Annuler");
  OK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OK);
  buttons->addWidget(Annuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SkinLabel1);
  layout->addWidget(MainEdit);
  layout->addWidget(Panel1);
  layout->addStretch();
  layout->addLayout(buttons);

  connect(OK, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // One search at a time: typing in a field empties the other two.
  const QList<QLineEdit*> edits{Edit1, Edit2, Edit3};
  // textEdited is emitted for typing but not for clear() or setText(), so emptying the others
  // cannot come back and empty the field being typed in.
  for (QLineEdit* edit : edits)
    connect(edit, &QLineEdit::textEdited, this, [edit, edits] {
      for (QLineEdit* other : edits)
        if (other != edit) other->clear();
    });
}

TSearch_Form::~TSearch_Form() = default;

// Relies on the visibility the constructor set and does not restore it after PreparerMulti:
// prepare a form once, in one mode.
void TSearch_Form::PreparerSimple(const QString& label) {
  multi_ = false;
  setFixedHeight(160);
  SkinLabel1->setText(CapitaliserTexte(label));
}

void TSearch_Form::PreparerMulti(const QStringList& labels) {
  multi_ = true;
  // Kept as given, because the captions are capitalised and GetSaisie falls back on the original
  // first label.
  labels_ = labels;
  setFixedHeight(230);
  Panel1->show();
  MainEdit->hide();
  SkinLabel1->clear();
  SkinLabel1->hide();
  QLabel* const captions[] = {Label1, Label2, label3};
  QLineEdit* const edits[] = {Edit1, Edit2, Edit3};
  // Labels past the third are ignored; with two, the third row stays hidden.
  for (int i = 0; i < 3 && i < labels.size(); ++i) {
    captions[i]->setText(CapitaliserTexte(labels[i]));
    captions[i]->show();
    edits[i]->show();
  }
}

// In single mode `labelUtilise` is left untouched. With captions "Nom" and "Prénom" and "Le" typed
// in the second field, it returns "Le" and sets "Prénom"; with nothing typed it returns an empty
// text and sets "nom".
QString TSearch_Form::GetSaisie(QString* labelUtilise) const {
  if (!multi_) return MainEdit->text();
  const std::pair<QLineEdit*, QLabel*> fields[] = {{Edit1, Label1}, {Edit2, Label2}, {Edit3, label3}};
  for (const auto& [edit, label] : fields) {
    // isHidden() and not isVisible(): this is read after exec(), when the window is closed and
    // none of its fields counts as visible.
    if (!edit->isHidden() && !edit->text().isEmpty()) {
      if (labelUtilise) *labelUtilise = label->text();
      return edit->text();
    }
  }
  if (labelUtilise) *labelUtilise = labels_.value(0);
  return QString();
}

void TSearch_Form::FormCreate() {
  TFormModale::FormCreate();
  if (SkinningOn()) ApplySkinElement(Panel1, QStringLiteral("PanelInvisible"));
}

void TSearch_Form::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  (multi_ ? Edit1 : MainEdit)->setFocus();
}

// OK on an empty field and a cancel both give an empty text, so the caller cannot tell them apart.
QString SaisieRecherche(const QString& label) {
  TSearch_Form form;
  form.PreparerSimple(label);
  return form.exec() == ModalResult::mrOk ? form.GetSaisie() : QString();
}

QString SaisieRechercheMulti(const QStringList& labels, QString& labelUtilise) {
  TSearch_Form form;
  form.PreparerMulti(labels);
  // A cancel returns before GetSaisie, so `labelUtilise` keeps the caller's value.
  if (form.exec() != ModalResult::mrOk) return QString();
  return form.GetSaisie(&labelUtilise);
}
