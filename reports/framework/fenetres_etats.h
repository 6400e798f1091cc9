#pragma once
// The report forms of the report library (reports_forms_ui) in the
// window-class registry, under the class names the menu commands give.
// The program calls it once at start-up, before the main window.
void EnregistrerFenetresEtats();
