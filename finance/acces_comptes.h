#pragma once
// The lines of the wallet corrections report ("Accès aux comptes"): one line
// per figure a correction changed, among the previous balance, the paid
// amount, the consumption, the remittance order and the meals (the
// scholarships and aids a correction rewrites are not listed).
//
//   ClientDataSet lignes;
//   CreerLignesAccesCompte(lignes);
//   RemplirLignesAccesCompte(source, lignes, debut, fin, 2);   // sorted by date
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class ClientDataSet;
class TZylClientDataSet;

// The sorts offered: caption and ORDER BY fields ("Nom/Prénom", "Badge", "Date").
const QList<QPair<QString, QString>>& TrisAccesCompte();

// The display dataset's fields, created empty: Badge, NomPrenom, Service,
// ValeurModif, OldValue, NewValue, Date, login. Every text field is wide
// enough for what it receives, so that no printed value is cut.
void CreerLignesAccesCompte(ClientDataSet& lignes);

// The corrections of the days `debut` to `fin` (whole days) read from
// R_MODIF_PORTEMONNAIE through `source` in the order of sort `tri`, and
// their lines appended to `lignes` (emptied first). Returns the number of lines.
int RemplirLignesAccesCompte(TZylClientDataSet& source, ClientDataSet& lignes, DateTime debut, DateTime fin, int tri);
