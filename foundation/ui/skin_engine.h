#pragma once
// The element-based skin engine: it loads a skin file and gives a control
// the look of a named element ("FormEnfant", "Button valider", …).
//
// A skin file is a Qt style sheet, UTF-8, whose rules select the element by
// the control's "skin" property:
//   QPushButton[skin="Button valider"] { background-color: #5aa55a; }
// Loading it installs the sheet for the whole application; applying an
// element sets the property and restyles the control. Controls that no
// element names keep Qt's look.
#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

inline constexpr const char* SkinProperty = "skin";

class TSkinEngine : public QObject {
  Q_OBJECT
public:
  explicit TSkinEngine(QObject* owner = nullptr);
  // The sheet it installed leaves with it.
  ~TSkinEngine() override;

  // False (nothing changed) when the file cannot be read or holds no rule.
  bool LoadSkinFile(const QString& fileName);
  bool IsLoaded() const { return !sheet_.isEmpty(); }
  const QString& SkinFileName() const { return fileName_; }
  const QString& StyleSheet() const { return sheet_; }

  void ApplyElement(QWidget* control, const QString& elementName);

private:
  QString fileName_;
  QString sheet_;
};

// The element a control wears; empty when none.
QString SkinElementOf(const QWidget* control);
// Restyles a control after its skin property changed.
void RestylerControle(QWidget* control);
// Reads a skin file: its text, or an empty text when it cannot be read.
QString LireFichierSkin(const QString& fileName);
