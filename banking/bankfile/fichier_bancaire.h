#pragma once
// The fixed-record bank payment files: transfers (scholarships, refunds) and
// direct debits written one record after the other, with no line separator,
// in Windows-1252, in one of two layouts:
//   - "Banque de france": records of 240 characters, header "01", one detail
//     "04" per row, total "09";
//   - "Autre (160 caractères)": records of 160 characters, header "03",
//     details "06", total "08".
// The header is record 1, the details 2 to n + 1 in row order, the total
// n + 2 and it carries the sum of the rows in cents.
//
//   TEnteteBancaire e;  ...                       // the form's fields
//   QStringList r = FichierBancaire::EnregistrementsBDF(e, lignes);
//   QByteArray octets = FichierBancaire::Contenu(r);
//
// The layouts take rows already checked (FichierBancaire::Anomalie): a row's
// RIB that does not parse raises all the same, so that a record is never
// written with a wrong account.
#include "foundation/common/constants.h"
#include "foundation/common/rib.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

enum class TFormatDisquette { BanqueDeFrance = 0, Autre160 = 1 };

// What the records read of the run: the form's fields and the
// establishment's account.
struct TEnteteBancaire {
  TTypeDisquette Type = TTypeDisquette::FinancesVirements;
  QString NomRemettant, CodeGuichet, IdentifiantClient, NumeroNationalEmetteur;
  QString LibelleEnregistrement;  // "Bourses", "Remboursement", "Prélèvement"
  DateTime DateReglement, DateEchange;
  TRIB RIBEtablissement;
};

// One receipt of the file.
struct TLigneBancaire {
  int Fid = 0;
  Money Montant;
  QString RIB, Organisme, Tire, Nom, Prenom, Compensation, Reference;
  std::optional<int> Fichier;  // FINANCES.FICHIER_PAIEMENT: already sent in that file
};

namespace FichierBancaire {
// Writes `texte` into positions a to b (1-based, inclusive) of `enregistrement`:
// alphanumeric zones are left-aligned, blank-filled and cut on the right;
// numeric zones right-aligned, "0"-filled, keeping the last b - a + 1
// characters of a longer text. An empty text gives blanks or zeros.
void EcrireZone(QString& enregistrement, int a, int b, const QString& texte, bool numerique);

// The amount in cents, as the numeric zones carry it.
qint64 Centimes(Money montant);
QString CodeOperation240(TTypeDisquette t);  // "20" transfers, "80" debits
QString CodeOperation160(TTypeDisquette t);  // "02" transfers, "08" debits

// The anomaly of a row for the layout, empty when it can be written: a
// drawer's name (the payee zone) blank or holding signs Windows-1252 cannot
// write, naming the pupil; a negative amount, a RIB that is not a French
// RIB (in the 240 layout an empty one too).
QString Anomalie(const TLigneBancaire& l, TFormatDisquette format);

QStringList EnregistrementsBDF(const TEnteteBancaire& e, const QList<TLigneBancaire>& lignes);
QStringList Enregistrements160(const TEnteteBancaire& e, const QList<TLigneBancaire>& lignes);
QStringList Enregistrements(TFormatDisquette format, const TEnteteBancaire& e, const QList<TLigneBancaire>& lignes);
// The whole file checked against its layout before it is written: each
// record's length, code and sequence number, every sign in Windows-1252, a
// payee zone in every detail, the total equal to the sum of the details'
// amounts. The faults found; empty when the file is sound.
QStringList Controler(TFormatDisquette format, const QStringList& enregistrements);
// The records run together, in Windows-1252.
QByteArray Contenu(const QStringList& enregistrements);

// The file's name: the letters and digits of the establishment number +
// ".bdf", or "prelevet.txt" / "virement.txt".
QString NomFichier(TFormatDisquette format, TTypeDisquette t, const QString& numeroEtablissement);
}  // namespace FichierBancaire
