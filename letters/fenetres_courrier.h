#pragma once
// Every letters window in the window-class registry: the mail settings and
// the letter's preview and printing (EnregistrerFenetresLettres), then the
// letters run and the letter archive. The program calls it once at
// start-up, before the main window opens.
void EnregistrerFenetresCourrier();
