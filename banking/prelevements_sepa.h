#pragma once
// The one-time update of the SEPA direct-debit receipts, run by the main
// window each time it is shown: once PARAMETRES_GENERAUX says it was done
// it does nothing. Otherwise, when the last direct-debit file is less than
// 13 whole months old (date D), the debit receipts with a mandate dated
// from D - 15 days are marked recurrent and their individuals' last debit
// set to D; then the procedure is marked done. One transaction; errors are
// logged, never raised.
class Attachment;

void MajPremierPrelevementSEPA();
void MajPremierPrelevementSEPA(Attachment& db);
