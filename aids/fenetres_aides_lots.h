#pragma once
// The aids' windows over a selection of individuals: collective aids and
// endowments, registered under their classes.
void EnregistrerFenetresAidesLots();
