#pragma once
// The letters' print on the current printer (the job named after the
// letters), page numbers filled; EnregistrerFenetresLettres installs it as
// the merge engine's print (InstallerImpressionLettre).
void InstallerImpressionCourrier();
