#pragma once
// The device of a serial port numbered as the family's settings number
// them (COM1, COM2...): the workstation's [PortsSerie] COM<n> names it,
// else /dev/ttyS<n - 1>.
#include <QtCore/QString>

QString CheminPortSerie(int numero);
