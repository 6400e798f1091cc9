#pragma once
// The deletion tool "Suppressions" (TFormSuppression, admin/outils_forms.h)
// and the deletion and repair dialogs in the window-class registry, with
// SuppressionEnCours set while the tool lives.
void EnregistrerFormSuppression();
