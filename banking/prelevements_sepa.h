#pragma once
// Stands in for the one-time update of the SEPA direct-debit receipts until
// the banking subsystem brings it: the main window runs it each time it is
// shown, and it does nothing yet (it never raises).
void MiseAJourPremiersPrelevementsSEPA();
