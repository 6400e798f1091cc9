#pragma once
// The banking window the individual's file shows modally: the regime change
// inside the quarter (banking/reconstatation_form.h). The SEPA mandate
// report is opened through the window registry (banking/etat_mandat_sepa_form.h).
#include "banking/reconstatation_form.h"
