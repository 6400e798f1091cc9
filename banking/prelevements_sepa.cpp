#include "banking/prelevements_sepa.h"

void MiseAJourPremiersPrelevementsSEPA() {}
