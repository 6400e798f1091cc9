/*
 * Asks the user for one value in a modal window and hands it back to the caller. Each static entry
 * builds a local form, shows the one editor it needs, fills it, runs exec() and reads the answer
 * before the form is destroyed. The OK button goes through a validation step that can refuse to
 * close, and that settles the combo's selection, so results are read only after mrOk. Depending on
 * the entry, a cancel raises an error or returns an empty text or -1.
 */
#include "foundation/ui/get_valeur_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/printer_choice.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/ui/nomme.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <climits>

namespace {
const QString SaisieAnnulee = QStringLiteral("Saisie annulée");
const QString LabelImprimante = QStringLiteral("Sélectionner une imprimante");
}  // namespace

// All the editors are built at once and hidden except the text field, so a form shown without
// preparation asks for a text.
TGetValeurForm::TGetValeurForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("GetValeurForm"));
  setWindowTitle(QStringLiteral("Saisir une valeur"));
  resize(564, 270);

  Panel1 = nomme(new QWidget(this), "Panel1");
  Label1 = nomme(new QLabel(QStringLiteral("Saisissez une valeur"), Panel1), "Label1");
  Label1->setWordWrap(true);
  Edit = nomme(new QLineEdit(Panel1), "Edit");
  Combo = nomme(new TZylDatasetComboBox(Panel1), "Combo");
  // Typing an item's caption picks it at validation.
  Combo->setEditable(true);
  // Without this, Enter on an unknown caption would add it to the list as a new item.
  Combo->setInsertPolicy(QComboBox::NoInsert);
  SpinEdit = nomme(new QSpinBox(Panel1), "SpinEdit");
  // A QSpinBox accepts 0 to 99 by default and would silently clamp a default such as 250.
  SpinEdit->setRange(INT_MIN, INT_MAX);
  DateEdit = nomme(new TZyldateEdit(Panel1), "DateEdit");
  CurrencyEdit1 = nomme(new TZylCurrencyEdit(Panel1), "CurrencyEdit1");
  CheckBoxOption = nomme(new QCheckBox(QStringLiteral("Option complémentaire"), Panel1), "CheckBoxOption");
  RadioGroup = nomme(new TZylRadioGroup(this), "RadioGroup");
  RadioGroup->setTitle(QStringLiteral("Choisissez une valeur"));
  Valider = nomme(new QPushButton(QStringLiteral("OK"), this), "Valider");
  Annuler = nomme(new QPushButton(QStringLiteral("Annuler"), this), "Annuler");

  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->addWidget(Label1);
  for (QWidget* editor : {static_cast<QWidget*>(Edit), static_cast<QWidget*>(Combo), static_cast<QWidget*>(SpinEdit),
                          static_cast<QWidget*>(DateEdit), static_cast<QWidget*>(CurrencyEdit1),
                          static_cast<QWidget*>(CheckBoxOption)}) {
    panelLayout->addWidget(editor);
    // The explicit hide sets the widget's own hidden flag, which validerClick later reads with
    // isHidden() to know which editor is in use.
    editor->hide();
  }
  panelLayout->addStretch();
  Edit->show();
  RadioGroup->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Valider);
  buttons->addWidget(Annuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1, 1);
  layout->addWidget(RadioGroup, 1);
  layout->addLayout(buttons);

  Valider->setDefault(true);
  connect(Valider, &QPushButton::clicked, this, [this] { validerClick(); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TGetValeurForm::~TGetValeurForm() = default;

// The base must come first: it skins all the controls, and the panel's own element then replaces
// what it received.
void TGetValeurForm::FormCreate() {
  TFormModale::FormCreate();
  if (SkinningOn()) ApplySkinElement(Panel1, QStringLiteral("PanelInvisible"));
}

void TGetValeurForm::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // Focus goes to the first of these editors that would show with the window. In a radio choice
  // Panel1 is hidden, so none qualifies and the focus stays where Qt put it.
  for (QWidget* editor : {static_cast<QWidget*>(Edit), static_cast<QWidget*>(SpinEdit),
                          static_cast<QWidget*>(Combo), static_cast<QWidget*>(CurrencyEdit1)}) {
    if (editor->isVisibleTo(this)) {
      editor->setFocus();
      break;
    }
  }
}

// Shows `editor` and hides the other four. CheckBoxOption is left alone, so an entry that wants it
// shows it itself. Call this before filling the editor.
void TGetValeurForm::Preparer(const QString& caption, const QString& label, QWidget* editor) {
  if (!caption.isEmpty()) setWindowTitle(caption);
  if (!label.isEmpty()) Label1->setText(label);
  for (QWidget* w : {static_cast<QWidget*>(Edit), static_cast<QWidget*>(Combo), static_cast<QWidget*>(SpinEdit),
                     static_cast<QWidget*>(DateEdit), static_cast<QWidget*>(CurrencyEdit1)})
    w->setVisible(w == editor);
  // With the combo shown Enter stays in the combo (it completes the typed caption).
  Valider->setDefault(editor != Combo);
  // Buttons in a QDialog are auto-default from the start, so removing the default alone would
  // still let Enter press one of them.
  Valider->setAutoDefault(editor != Combo);
  Annuler->setAutoDefault(false);
}

void TGetValeurForm::PreparerImprimantes(const QString& label) {
  Preparer(LabelImprimante, label.isEmpty() ? LabelImprimante : label, Combo);
  Combo->Clear();
  const QStringList names = ImprimantesDisponibles();
  for (const QString& name : names) Combo->AjouterItem(name, name);
  // indexOf gives -1 when the current printer is not in the list, and the combo then has no
  // selection.
  Combo->setCurrentIndex(int(names.indexOf(ImprimanteCourante())));
}

void TGetValeurForm::validerClick() {
  // Returning here keeps the dialog open, so an mrOk with the amount editor shown means that
  // Valeur() holds a value. SaisirMontant relies on this when it dereferences it.
  if (!CurrencyEdit1->isHidden() && !CurrencyEdit1->Valeur()) {
    // An amount that does not read would come back as 0: it is typed again.
    AfficheMessage(QStringLiteral("Montant invalide : ") + CurrencyEdit1->text());
    CurrencyEdit1->setFocus();
    return;
  }
  texteValide_ = Edit->text();
  entierValide_ = SpinEdit->value();
  if (!Combo->isHidden()) {
    const int index = Combo->currentIndex();
    const QString typed = Combo->currentText();
    // The typed text may differ from the selected item. With "Lundi" selected and "Mardi" typed,
    // findText moves the selection to "Mardi"; a text that matches no item gives -1, so nothing is
    // selected.
    if (index < 0 || typed != Combo->itemText(index)) Combo->setCurrentIndex(Combo->findText(typed, Qt::MatchExactly));
  }
  SetModalResult(ModalResult::mrOk);
}

// An OK on an emptied field and a cancel both return the empty text, so the caller cannot tell
// them apart.
QString TGetValeurForm::SaisirTexte(const QString& caption, const QString& label, const QString& defaut) {
  TGetValeurForm form;
  form.Preparer(caption, label, form.Edit);
  form.Edit->setText(defaut);
  form.Edit->selectAll();
  return form.exec() == ModalResult::mrOk ? form.TexteValide() : QString();
}

DateTime TGetValeurForm::SaisirDate(const QString& caption, const QString& label) {
  TGetValeurForm form;
  form.Preparer(caption, label.isEmpty() ? QStringLiteral("Saisissez une date") : label, form.DateEdit);
  form.DateEdit->SetDate(DateTime::today());
  // The form is a local object, so raising here also destroys the window.
  if (form.exec() != ModalResult::mrOk) throw Error(QStringLiteral("Action abandonnée"));
  return form.DateEdit->Date();
}

int TGetValeurForm::SaisirEntier(const QString& caption, const QString& label, int defaut) {
  TGetValeurForm form;
  form.Preparer(caption, label, form.SpinEdit);
  form.SpinEdit->setValue(defaut);
  form.SpinEdit->selectAll();
  if (form.exec() != ModalResult::mrOk) throw Error(SaisieAnnulee);
  return form.EntierValide();
}

Money TGetValeurForm::SaisirMontant(const QString& caption, const QString& label, Money defaut) {
  const QString montant = QStringLiteral("Saisir le montant");
  TGetValeurForm form;
  form.Preparer(caption.isEmpty() ? montant : caption, label.isEmpty() ? montant : label, form.CurrencyEdit1);
  form.CurrencyEdit1->SetValeur(defaut);
  form.CurrencyEdit1->selectAll();
  if (form.exec() != ModalResult::mrOk) throw Error(SaisieAnnulee);
  return *form.CurrencyEdit1->Valeur();
}

std::optional<int> TGetValeurForm::SaisirDatasetID(DataSet& dataset, const QString& caption, const QString& label,
                                                   int preselection) {
  TGetValeurForm form;
  form.Preparer(caption, label, form.Combo);
  form.Combo->LoadDataset(dataset);
  // An identifier that is not in the list clears the selection, so the user does not validate a
  // row nobody asked for.
  if (!form.Combo->SelectID(QString::number(preselection))) form.Combo->setCurrentIndex(-1);
  if (form.exec() != ModalResult::mrOk) throw Error(SaisieAnnulee);
  const int id = form.Combo->GetSelectedIntID();
  // -1 means that no item was selected at OK; the caller gets nullopt, distinct from the error
  // raised on cancel.
  if (id == -1) return std::nullopt;
  try {
    dataset.Locate(QStringLiteral("id"), id);
  } catch (const Error&) {
    // The identifier stands even when the dataset cannot follow it.
  }
  return id;
}

// Each item's identifier is its position, "0", "1" and so on. A preselection out of range, such as
// 3 for three items, selects nothing, and an OK without a selection returns -1.
int TGetValeurForm::SaisirChoixListe(const QStringList& items, const QString& caption, const QString& label,
                                     int preselection) {
  TGetValeurForm form;
  form.Preparer(caption, label, form.Combo);
  for (int i = 0; i < items.size(); ++i) form.Combo->AjouterItem(QString::number(i), items[i]);
  form.Combo->setCurrentIndex(preselection >= 0 && preselection < items.size() ? preselection : -1);
  if (form.exec() != ModalResult::mrOk) throw Error(SaisieAnnulee);
  return form.Combo->currentIndex();
}

// Hides the whole panel in favour of the radio group. The amount and combo editors are still
// hidden from the constructor, so validerClick skips both of their steps. Unlike the list choice,
// a cancel returns -1 and raises nothing.
int TGetValeurForm::SaisirChoixRadio(const QStringList& items, const QString& titre, int preselection) {
  TGetValeurForm form;
  form.Panel1->hide();
  form.RadioGroup->show();
  if (!titre.isEmpty()) form.RadioGroup->setTitle(titre);
  for (const QString& item : items) form.RadioGroup->AjouterItem(item);
  form.RadioGroup->SetItemIndex(preselection);
  if (form.exec() != ModalResult::mrOk) return -1;
  return form.RadioGroup->ItemIndex();
}

QString TGetValeurForm::ChoisirImprimante(bool rendreCourante, const QString& label) {
  TGetValeurForm form;
  form.PreparerImprimantes(label);
  if (form.exec() != ModalResult::mrOk) return QString();
  const QString name = form.Combo->GetSelectedCaption();
  // An OK without a selected printer gives an empty name, which must not replace the current
  // printer.
  if (rendreCourante && !name.isEmpty()) SetImprimanteCourante(name);
  return name;
}

QString TGetValeurForm::ChoisirImprimantePDF(bool& pdf, const QString& label, bool* accepte) {
  // Cleared first, so the caller reads false on every path that does not reach the OK.
  if (accepte) *accepte = false;
  TGetValeurForm form;
  form.PreparerImprimantes(label.isEmpty() ? QStringLiteral("Sélectionner une imprimante cocher \"impression ... pdf\"")
                                           : label);
  form.CheckBoxOption->setText(QStringLiteral("Imprimer vers un fichier PDF"));
  form.CheckBoxOption->setChecked(pdf);
  form.CheckBoxOption->show();
  if (form.exec() != ModalResult::mrOk) return QString();
  if (accepte) *accepte = true;
  const QString name = form.Combo->GetSelectedCaption();
  if (!name.isEmpty()) SetImprimanteCourante(name);
  // Written only after the OK, which leaves the caller's value as it was on a cancel.
  pdf = form.CheckBoxOption->isChecked();
  return name;
}

// These two free functions forward to the static entries, with the same results and the same
// errors on cancel.
QString SaisirTexte(const QString& caption, const QString& label, const QString& defaut) {
  return TGetValeurForm::SaisirTexte(caption, label, defaut);
}

int SaisirEntier(const QString& caption, const QString& label, int defaut) {
  return TGetValeurForm::SaisirEntier(caption, label, defaut);
}
