#pragma once
// Registers the windows of the daily receipts sheet the menu opens.
void EnregistrerFenetresFicheQuotidienne();
