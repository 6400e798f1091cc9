#pragma once
// The banking windows the menu commands open by class name.
void EnregistrerFenetresBanque();
