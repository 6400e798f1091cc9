#pragma once
// The badge tools' windows under their class names in the window registry.
void EnregistrerFenetresBadges();
