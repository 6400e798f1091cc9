#pragma once
// The settings-and-maintenance windows the other subsystems open: the
// statuses editor in the window-class registry, and the restore window the
// database chooser offers. The program calls it once, before the database
// chooser can show.
void EnregistrerFenetresAdmin();
