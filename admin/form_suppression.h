#pragma once
// Stands in for the deletions tool "Suppressions" until the settings and
// maintenance subsystem builds it: the placeholder dialog of the class
// "TFormSuppression", with SuppressionEnCours set while it lives.
void EnregistrerFormSuppression();
