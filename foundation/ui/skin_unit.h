#pragma once
// Which look each window and control of the program takes.
//
// The main window sets the skin once at start-up (InitSkinFile with the
// element-based engine, or InitSkinData with the automatic component); the
// general settings do it again when the skin changes. Every window then
// registers itself under an element name and skins its controls:
//   ApplySkinToForm(this, QStringLiteral("FormDialog"));
//   ApplySkinRecursive(this, 0);
//   ApplySkinElement(Panel1, QStringLiteral("PanelInvisible"));
// Without a skin file everything here does nothing and the program runs
// with Qt's own look.
#include <QtCore/QString>

class QWidget;
class TSkinData;
class TSkinEngine;

// What skins the program (read by the main window, the general settings,
// the navigation frame of record forms and the passages calendar).
enum TSkinKind { SkinKindEngine = 0, SkinKindData = 1, SkinKindNone = 2 };

// Remembers the engine; when the file exists and loads, skinning is on and
// the kind is SkinKindEngine, otherwise skinning is off.
void InitSkinFile(TSkinEngine* engine, const QString& fileName);
// When the file exists: remembers the component, gives it the file,
// activates it and sets the kind to SkinKindData; otherwise nothing.
void InitSkinData(TSkinData* data, const QString& fileName);
// Back to no engine, no component, skinning off, kind SkinKindNone.
void ResetSkins();

TSkinEngine* SkinEngine();
TSkinData* SkinData();
bool SkinningOn();
TSkinKind SkinKind();
// The element name last given to ApplySkinToForm.
QString SkinFormElement();

// With an engine and skinning on: a non-empty name is remembered, and the
// remembered name is applied to the control.
void ApplySkinToForm(QWidget* control, const QString& elementName);
// With skinning on and a control whose tag is neither -1 nor 99: the
// control takes its element with `style`, then each direct child is walked
// (a container) or skinned (any other control) with style 0.
void ApplySkinRecursive(QWidget* control, int style);
// With skinning on: the element of the control's kind (SkinElementFor).
void ApplySkinToControl(QWidget* control, int style);
// With skinning on: each radio button of the group takes "Radio".
void ApplySkinRadioGroup(QWidget* radioGroup);
// A named element put on a control directly, where a form wants a
// particular look; nothing with skinning off.
void ApplySkinElement(QWidget* control, const QString& elementName);

// The element a control takes by its kind, name, tag and the style (0
// normal, 1 bottom tabs and beige buttons); empty when none.
QString SkinElementFor(const QWidget* control, int style);
