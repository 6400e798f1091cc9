#pragma once
// A question asked before each button of a record window's navigator runs
// its handler: the window's rights (TFrmModele::AppliquerDroits) refuse,
// with their message, a click that reaches a refused button anyway.
#include <functional>

class QAbstractButton;
class TNavFrame;

// Replaces the navigator's question; false from it stops the click.
void DefinirAutorisationBoutons(TNavFrame& frame, std::function<bool(QAbstractButton*)> autoriser);

// Replaces how a button's handler is run once allowed: the window runs it
// itself, inside the scope of its action (TFrmModele::AppliquerDroits names
// the add, change or delete to the data layer).
using ExecutionBouton = std::function<void(QAbstractButton*, const std::function<void()>& handler)>;
void DefinirExecutionBoutons(TNavFrame& frame, ExecutionBouton executer);
