/*
 * Picks an element name for a control from its type, object name, tag and a style number, and has
 * the current engine put it on. The choice is one ordered chain of tests, which the recursive walk
 * goes through control by control. The functions share a single state that the two Init functions
 * fill, so loading a skin file into an engine has to come before skinning any window. Until then,
 * and again once that engine is destroyed, the Apply functions return without effect.
 */
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/skin_data.h"
#include "foundation/ui/skin_engine.h"
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

namespace {
struct SkinState {
  // Both pointers go null by themselves when the caller destroys the object; nothing here owns or
  // deletes the engine or the component.
  QPointer<TSkinEngine> engine;
  QPointer<TSkinData> data;
  bool on = false;
  TSkinKind kind = SkinKindNone;
  QString formElement;
};

SkinState& state() {
  static SkinState s;
  return s;
}

// The flag stays true when the engine is destroyed, so the pointer has to be tested as well.
bool skinning() { return state().on && state().engine; }

// The named buttons of the navigator and of the dialogs, compared exactly.
QString namedButtonElement(const QString& name) {
  static const QHash<QString, QString> elements = {
      {QStringLiteral("Premier"), QStringLiteral("Button premier")},
      {QStringLiteral("Precedent"), QStringLiteral("Button precedent")},
      {QStringLiteral("Suivant"), QStringLiteral("Button suivant")},
      {QStringLiteral("Dernier"), QStringLiteral("Button dernier")},
      {QStringLiteral("Ajouter"), QStringLiteral("Button ajouter")},
      {QStringLiteral("Supprimer"), QStringLiteral("Button supprimer")},
      {QStringLiteral("Fermer"), QStringLiteral("Button fermer")},
      {QStringLiteral("Modifier"), QStringLiteral("Button modifier")},
      {QStringLiteral("Valider"), QStringLiteral("Button valider")},
      {QStringLiteral("Recherche"), QStringLiteral("Button recherche")},
      {QStringLiteral("Rafraichir"), QStringLiteral("Button valider")},
      {QStringLiteral("Annuler"), QStringLiteral("Button annuler")},
      {QStringLiteral("Refuser"), QStringLiteral("Button annuler")},
      {QStringLiteral("Aide"), QStringLiteral("ButtonBeige")},
  };
  // An unlisted name gives the empty text, which sends SkinElementFor on to the tag.
  return elements.value(name);
}

// A button drawn with its own picture: the skin leaves it as it is.
bool isBitmapButton(const QWidget* control) {
  if (qobject_cast<const QToolButton*>(control)) return true;
  auto* button = qobject_cast<const QPushButton*>(control);
  return button && !button->icon().isNull();
}
}  // namespace

void InitSkinFile(TSkinEngine* engine, const QString& fileName) {
  SkinState& s = state();
  // Stored before the file is checked: SkinEngine() returns the engine even when loading fails.
  s.engine = engine;
  if (engine && !fileName.isEmpty() && QFileInfo(fileName).isFile() && engine->LoadSkinFile(fileName)) {
    s.on = true;
    s.kind = SkinKindEngine;
  } else {
    s.on = false;
  }
}

void InitSkinData(TSkinData* data, const QString& fileName) {
  if (!data || fileName.isEmpty() || !QFileInfo(fileName).isFile()) return;
  SkinState& s = state();
  s.data = data;
  data->SetSkinFile(fileName);
  data->SetActive(true);
  // The flag is not set here, so with the component alone the Apply functions stay without effect.
  s.kind = SkinKindData;
}

void ResetSkins() { state() = SkinState(); }

TSkinEngine* SkinEngine() { return state().engine; }
TSkinData* SkinData() { return state().data; }
bool SkinningOn() { return skinning(); }
TSkinKind SkinKind() { return state().kind; }
QString SkinFormElement() { return state().formElement; }

void ApplySkinToForm(QWidget* control, const QString& elementName) {
  if (!control || !skinning()) return;
  if (!elementName.isEmpty()) state().formElement = elementName;
  state().engine->ApplyElement(control, state().formElement);
}

void ApplySkinElement(QWidget* control, const QString& elementName) {
  if (control && skinning()) state().engine->ApplyElement(control, elementName);
}

QString SkinElementFor(const QWidget* control, int style) {
  // A window takes the element its form gives it (ApplySkinToForm).
  if (!control || Tag(control) == -1 || control->isWindow()) return QString();
  // Must come before the panel tests: a page of a tab widget is a plain widget and would otherwise
  // take a panel's element.
  if (qobject_cast<const QTabWidget*>(control) || PageControlDe(control)) {
    if (style == 0) return QStringLiteral("Tab");
    if (style == 1) return QStringLiteral("Tab bas");
    return QString();
  }
  if (control->inherits("TZylDateTimePanel")) return QStringLiteral("PanelInvisible");
  if (IsRadioGroup(control)) return QStringLiteral("PanelRondTitreTransp");
  if (qobject_cast<const QGroupBox*>(control)) return QStringLiteral("PanelRondTitreTransp");
  // A QStackedWidget is itself a QFrame, hence its place ahead of the panel and frame line.
  if (qobject_cast<const QStackedWidget*>(control)) return QStringLiteral("PanelRondNoTitreGris");
  if (IsPageNotebook(control)) return QStringLiteral("PanelCarréNoTitreBeige");
  if (IsPanel(control) || IsFrame(control)) return QStringLiteral("PanelInvisible");
  if (qobject_cast<const QRadioButton*>(control)) return QStringLiteral("Radio");
  if (qobject_cast<const QCheckBox*>(control))
    return control->objectName().contains(QLatin1String("warning"), Qt::CaseInsensitive) ? QStringLiteral("CheckRed")
                                                                                         : QStringLiteral("Check");
  if (qobject_cast<const QLabel*>(control)) return QStringLiteral("Label");
  if (qobject_cast<const QLineEdit*>(control)) return QStringLiteral("Edit");
  if (isBitmapButton(control)) return QString();
  if (qobject_cast<const QPushButton*>(control)) {
    // Style wins over name, and name over tag: "Valider" with style 1 gives "ButtonBeige", with
    // style 0 "Button valider"; "ButtonOptions" gives "ButtonBeige" with tag 20 and "Button" with
    // tag 21.
    if (style == 1) return QStringLiteral("ButtonBeige");
    const QString named = namedButtonElement(control->objectName());
    if (!named.isEmpty()) return named;
    const int tag = Tag(control);
    return tag == 20 || tag == -20 ? QStringLiteral("ButtonBeige") : QStringLiteral("Button");
  }
  return QString();
}

void ApplySkinRadioGroup(QWidget* radioGroup) {
  if (!radioGroup || !skinning()) return;
  for (QObject* child : radioGroup->children())
    if (auto* radio = qobject_cast<QRadioButton*>(child)) ApplySkinToControl(radio, 0);
}

void ApplySkinToControl(QWidget* control, int style) {
  if (!control || !skinning()) return;
  // SkinElementFor checks the tag for the group only; without the test here the radio buttons of a
  // group tagged -1 would still be skinned.
  if (IsRadioGroup(control) && Tag(control) != -1) ApplySkinRadioGroup(control);
  const QString element = SkinElementFor(control, style);
  if (!element.isEmpty()) state().engine->ApplyElement(control, element);
}

void ApplySkinRecursive(QWidget* control, int style) {
  if (!control || !skinning()) return;
  const int tag = Tag(control);
  // Tag 99 counts only here: a container carrying it is skipped with all it holds, while a simple
  // control with 99 goes through ApplySkinToControl and is skinned.
  if (tag == -1 || tag == 99) return;
  ApplySkinToControl(control, style);
  for (QWidget* child : ControlesEnfants(control)) {
    if (IsConteneur(child))
      ApplySkinRecursive(child, 0);
    else
      ApplySkinToControl(child, 0);
  }
}
