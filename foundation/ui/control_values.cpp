/*
 * Carries values between live controls and two stores, the user settings and a JSON file. genreDe
 * sorts a control into a kind, and the small readers and writers after it trust that kind when
 * they cast, so it has to be asked first. Settings are handled one control at a time under the
 * control's name. For files, one tree walk gives each control a path, and saving and loading share
 * it so that the paths agree. Loading first turns every matching value into a pending change and
 * applies them only when all were accepted.
 */
#include "foundation/ui/control_values.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaProperty>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextEdit>
#include <functional>
#include <vector>

namespace {
// The kinds of the table in the header, in its order: the first that fits.
enum class Genre { Aucun, Indice, Coche, Texte, Intervalle, Propriete };

// With etendu false the sorting stops at the kinds kept in the settings; the file functions pass
// true to add spin boxes, sliders and checkable group boxes. The order matters: a radio group is
// tested before the checkable group box, so a control that fits both keeps its index and not its
// check state.
Genre genreDe(const QObject& o, bool etendu) {
  if (qobject_cast<const TZylRadioGroup*>(&o)) return Genre::Indice;
  if (qobject_cast<const QCheckBox*>(&o) || qobject_cast<const QRadioButton*>(&o)) return Genre::Coche;
  if (qobject_cast<const QLineEdit*>(&o) || qobject_cast<const QTextEdit*>(&o) || qobject_cast<const QPlainTextEdit*>(&o))
    return Genre::Texte;
  if (qobject_cast<const QComboBox*>(&o)) return Genre::Indice;
  if (qobject_cast<const QTimer*>(&o)) return Genre::Intervalle;
  if (!etendu) return Genre::Aucun;
  // The value goes through the Qt user property, such as value on a QSpinBox or date on a
  // QDateEdit. A class that declares none has nothing to keep.
  if (qobject_cast<const QAbstractSpinBox*>(&o) || qobject_cast<const QAbstractSlider*>(&o))
    return o.metaObject()->userProperty().isValid() ? Genre::Propriete : Genre::Aucun;
  if (const auto* g = qobject_cast<const QGroupBox*>(&o); g && g->isCheckable()) return Genre::Coche;
  return Genre::Aucun;
}

int indice(const QObject& o) {
  if (const auto* r = qobject_cast<const TZylRadioGroup*>(&o)) return r->ItemIndex();
  // The cast holds only for a control that genreDe called Indice: if it is not a radio group, it
  // is a combo box.
  return static_cast<const QComboBox&>(o).currentIndex();
}

void setIndice(QObject& o, int i) {
  if (auto* r = qobject_cast<TZylRadioGroup*>(&o)) r->SetItemIndex(i);
  else static_cast<QComboBox&>(o).setCurrentIndex(i);
}

bool coche(const QObject& o) {
  // QAbstractButton covers both check boxes and radio buttons; what remains under Coche is a
  // checkable group box.
  if (const auto* b = qobject_cast<const QAbstractButton*>(&o)) return b->isChecked();
  return static_cast<const QGroupBox&>(o).isChecked();
}

void setCoche(QObject& o, bool on) {
  if (auto* b = qobject_cast<QAbstractButton*>(&o)) b->setChecked(on);
  else static_cast<QGroupBox&>(o).setChecked(on);
}

QString texte(const QObject& o) {
  if (const auto* e = qobject_cast<const QLineEdit*>(&o)) return e->text();
  // Plain text only: the formatting of a rich text edit is not kept.
  if (const auto* t = qobject_cast<const QTextEdit*>(&o)) return t->toPlainText();
  return static_cast<const QPlainTextEdit&>(o).toPlainText();
}

void setTexte(QObject& o, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(&o)) e->setText(text);
  else if (auto* t = qobject_cast<QTextEdit*>(&o)) t->setPlainText(text);
  else static_cast<QPlainTextEdit&>(o).setPlainText(text);
}

// --- Settings ----------------------------------------------------------------------

QString nomDe(const QObject& control) {
  const QString name = control.objectName();
  // The objectName is the name of the stored value, so a control without one has nowhere to go.
  if (name.isEmpty()) throw Error(QStringLiteral("Un contrôle sans nom ne peut pas être enregistré"));
  return name;
}
}  // namespace

void SauveControleRegistre(const QObject& control, CleRegistreOuverte& key) {
  // nomDe is called inside the cases, so a nameless control raises Error only when it has a value
  // to keep; other kinds pass silently.
  switch (genreDe(control, false)) {
    case Genre::Indice: key.EcrireEntier(nomDe(control), indice(control)); break;
    case Genre::Coche: key.EcrireBooleen(nomDe(control), coche(control)); break;
    case Genre::Texte: key.EcrireTexte(nomDe(control), texte(control)); break;
    case Genre::Intervalle: key.EcrireEntier(nomDe(control), static_cast<const QTimer&>(control).interval()); break;
    default: break;
  }
}

void RestaureControleRegistre(QObject& control, const CleRegistreOuverte& key) {
  switch (genreDe(control, false)) {
    // The value is read before the setter runs, so a read that raises Error leaves the control
    // untouched.
    case Genre::Indice: setIndice(control, key.LireEntier(nomDe(control))); break;
    case Genre::Coche: setCoche(control, key.LireBooleen(nomDe(control))); break;
    case Genre::Texte: setTexte(control, key.LireTexte(nomDe(control))); break;
    case Genre::Intervalle: static_cast<QTimer&>(control).setInterval(key.LireEntier(nomDe(control))); break;
    default: break;
  }
}

void SauveControle(const QObject& control) { SauveControles({&control}); }

void SauveControles(std::initializer_list<const QObject*> controls) {
  // One key is opened for the whole list. An Error on one control ends the loop, after the
  // controls before it have been passed to the key.
  CleRegistreOuverte key(RacineRegistre::CurrentUser, CleProgramme(), true);
  for (const QObject* c : controls)
    if (c) SauveControleRegistre(*c, key);
}

void RestaureControle(QObject& control) {
  // Nothing is caught here, so a missing key or value reaches the caller, unlike in
  // RestaureControles.
  const CleRegistreOuverte key(RacineRegistre::CurrentUser, CleProgramme(), false);
  RestaureControleRegistre(control, key);
}

void RestaureControles(std::initializer_list<QObject*> controls) {
  // A pointer, because the key is built inside the try block but used after it.
  std::unique_ptr<CleRegistreOuverte> key;
  try {
    key = std::make_unique<CleRegistreOuverte>(RacineRegistre::CurrentUser, CleProgramme(), false);
  } catch (const Error&) {
    return;  // nothing saved yet: every control keeps its value
  }
  for (QObject* c : controls) {
    if (!c) continue;
    try {
      RestaureControleRegistre(*c, *key);
    } catch (const Error&) {
      // A value never saved (a control added since) leaves that control as it is.
    }
  }
}

// --- File --------------------------------------------------------------------------

namespace {
// Loading compares this text exactly, so changing it makes files already saved unreadable.
const QString kFormat = QStringLiteral("VarnokeCS composant");
// Raise it when the layout changes in a way this reader cannot follow: a file marked 2 is refused
// here, while a lower number is accepted.
constexpr int kVersion = 1;

// Every control with a value under the component, by path; a control's own
// children (the edit inside a spin box) are part of it.
void collecter(QObject& o, const QString& path, std::vector<std::pair<QString, QObject*>>& out) {
  if (genreDe(o, true) != Genre::Aucun) {
    for (const auto& entry : out)
      if (entry.first == path) return;  // two controls of one path: the first one is kept
    out.emplace_back(path, &o);
    return;
  }
  for (QObject* child : o.children()) {
    const QString name = child->objectName();
    if (name.startsWith(QLatin1String("qt_"))) continue;  // Qt's own inner widgets
    // A named child extends the path and a nameless one inherits it. From ".", a container "PageA"
    // gives "PageA" and an edit "Nom" inside it "PageA/Nom"; a nameless edit in PageA would get
    // the path "PageA" itself.
    collecter(*child, name.isEmpty() ? path : (path == QLatin1String(".") ? name : path + QLatin1Char('/') + name), out);
  }
}

std::vector<std::pair<QString, QObject*>> controlesDe(QObject& component) {
  std::vector<std::pair<QString, QObject*>> out;
  collecter(component, QStringLiteral("."), out);
  return out;
}

QJsonValue versJson(const QObject& o) {
  switch (genreDe(o, true)) {
    case Genre::Indice: return indice(o);
    case Genre::Coche: return coche(o);
    case Genre::Texte: return texte(o);
    case Genre::Intervalle: return static_cast<const QTimer&>(o).interval();
    case Genre::Propriete: {
      const QVariant v = o.metaObject()->userProperty().read(&o);
      // Dates and times are written as ISO text explicitly, with milliseconds for times, so that
      // preparer can convert them back; numbers go through fromVariant unchanged.
      switch (v.metaType().id()) {
        case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
        case QMetaType::QTime: return v.toTime().toString(Qt::ISODateWithMs);
        case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
        default: return QJsonValue::fromVariant(v);
      }
    }
    case Genre::Aucun: break;
  }
  return QJsonValue();
}

// The change a file's value makes to its control, checked before any is made.
std::function<void()> preparer(QObject& o, const QJsonValue& v) {
  switch (genreDe(o, true)) {
    case Genre::Indice:
      // JSON has just one number type, so whole numbers are picked out by comparison: 3.0 gives 3
      // and passes, while for 2.5 toInt falls back to 0, which differs, and the value is refused.
      if (v.isDouble() && v.toDouble() == v.toInt()) return [&o, i = v.toInt()] { setIndice(o, i); };
      break;
    case Genre::Coche:
      if (v.isBool()) return [&o, on = v.toBool()] { setCoche(o, on); };
      break;
    case Genre::Texte:
      if (v.isString()) return [&o, t = v.toString()] { setTexte(o, t); };
      break;
    case Genre::Intervalle:
      // Also refuses negative numbers, which the index case lets through because -1 means no
      // selection.
      if (v.isDouble() && v.toDouble() == v.toInt() && v.toInt() >= 0)
        return [&o, i = v.toInt()] { static_cast<QTimer&>(o).setInterval(i); };
      break;
    case Genre::Propriete: {
      const QMetaProperty p = o.metaObject()->userProperty();
      QVariant value = v.toVariant();
      // convert changes value in place to the property's own type, for instance text to QDate.
      // Testing for text or number first keeps out true and false, which could otherwise convert
      // to 1 and 0.
      if ((v.isString() || v.isDouble()) && value.convert(p.metaType())) {
        // Each part matters for its own type only; a number property passes all three.
        const bool valid = (p.metaType().id() != QMetaType::QDate || value.toDate().isValid()) &&
                           (p.metaType().id() != QMetaType::QTime || value.toTime().isValid()) &&
                           (p.metaType().id() != QMetaType::QDateTime || value.toDateTime().isValid());
        // The change holds its own copy of the value but only a reference to the control, so it
        // must run while the control exists.
        if (valid) return [&o, p, value] { p.write(&o, value); };
      }
      break;
    }
    case Genre::Aucun: break;
  }
  // An empty function means the value does not suit the control; ChargeComposantFichier tests for
  // it.
  return {};
}

QString fichierDe(const QObject& component, const QString& fileName) {
  // An explicit file name wins; the objectName is used as it is, with no folder or extension
  // added.
  const QString name = fileName.isEmpty() ? component.objectName() : fileName;
  if (name.isEmpty()) throw Error(QStringLiteral("Aucun nom de fichier pour enregistrer le composant"));
  return name;
}
}  // namespace

void SauveComposantFichier(const QObject& component, const QString& fileName) {
  const QString file = fichierDe(component, fileName);
  QJsonObject valeurs;
  // Nothing is changed while walking: the const is only lifted to share the walk.
  for (const auto& [path, control] : controlesDe(const_cast<QObject&>(component))) valeurs.insert(path, versJson(*control));
  QJsonObject root;
  root.insert(QStringLiteral("format"), kFormat);
  root.insert(QStringLiteral("version"), kVersion);
  root.insert(QStringLiteral("composant"), component.objectName());
  root.insert(QStringLiteral("valeurs"), valeurs);

  // The values typed (names, dates chosen): the owner's alone.
  QSaveFile out(file);
  // The steps run left to right and stop at the first failure. QSaveFile writes to a temporary
  // file and replaces the target only in commit, so leaving without it keeps the earlier file.
  if (!OuvrirFichierPrive(out) || out.write(QJsonDocument(root).toJson()) < 0 || !out.commit())
    throw Error(QStringLiteral("Impossible d'enregistrer le composant dans le fichier ") + file + QStringLiteral(" : ") +
                RaisonEchecFichier(out));
}

void ChargeComposantFichier(QObject& component, const QString& fileName) {
  const QString file = fichierDe(component, fileName);
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("Impossible de lire le fichier ") + file + QStringLiteral(" : ") + in.errorString());
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &parseError);
  // After a parse error the document is null and object() is empty, so taking it before the check
  // below does no harm.
  const QJsonObject root = doc.object();
  if (parseError.error != QJsonParseError::NoError || root.value(QStringLiteral("format")).toString() != kFormat ||
      !root.value(QStringLiteral("valeurs")).isObject())
    throw Error(QStringLiteral("Le fichier ") + file + QStringLiteral(" n'est pas un fichier de composant"));
  if (root.value(QStringLiteral("version")).toInt() > kVersion)
    throw Error(QStringLiteral("Le fichier ") + file + QStringLiteral(" vient d'une version plus récente du programme"));

  const QJsonObject valeurs = root.value(QStringLiteral("valeurs")).toObject();
  std::vector<std::function<void()>> changes;
  // Goes through the form's controls, not the file's entries, which is why entries without a
  // control are ignored.
  for (const auto& [path, control] : controlesDe(component)) {
    const auto it = valeurs.constFind(path);
    if (it == valeurs.constEnd()) continue;
    std::function<void()> change = preparer(*control, it.value());
    // Thrown while the changes are still only collected, so one wrong value leaves the whole form
    // as it was.
    if (!change)
      throw Error(QStringLiteral("Le fichier ") + file + QStringLiteral(" donne une valeur invalide pour ") + path);
    changes.push_back(std::move(change));
  }
  // The setters emit the widgets' change signals, so connected slots can run while later controls
  // still hold their old values.
  for (const auto& change : changes) change();
}

// --- Gauge -------------------------------------------------------------------------

void AvanceJauge(QProgressBar& gauge, int& compteur) {
  // The counter is shown before it goes up: entering with 5, the gauge can show 5 and the caller
  // gets 6 back. The gauge's own value serves as the last one shown, so no other state is needed.
  if (JaugeAChanger(compteur, gauge.value(), gauge.maximum())) gauge.setValue(compteur);
  ++compteur;
}
