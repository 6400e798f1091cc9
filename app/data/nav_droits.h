#pragma once
// A question asked before each button of a record window's navigator runs
// its handler: the window's rights (TFrmModele::AppliquerDroits) refuse,
// with their message, a click that reaches a refused button anyway.
#include <functional>

class QAbstractButton;
class TNavFrame;

// Replaces the navigator's question; false from it stops the click.
void DefinirAutorisationBoutons(TNavFrame& frame, std::function<bool(QAbstractButton*)> autoriser);
