#pragma once
// Every aids window in the window-class registry: the runs over a
// selection (collective aids, endowments), the scholarship reduction, the
// monthly family quotient, the quotient and scholarship reports and the aids
// granted. The program calls it once at start-up, before the main window
// opens.
void EnregistrerFenetresAides();
