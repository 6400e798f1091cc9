#pragma once
// The windows of the touch panels, the payment kiosks and the readers'
// states under their class names in the window registry.
void EnregistrerFenetresAppareils();
