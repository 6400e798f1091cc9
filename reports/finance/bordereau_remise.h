#pragma once
// The cheque remittance slip ("Bordereau remise de chèques") and its
// unnumbered variant ("Bordereau de remise"), without any window: the
// slip's settings, its number, its statement (receipts, with the
// disposable-badge sales when asked), its title and the grouping of its
// rows. The form hands the state of its controls to `RequeteBordereau` and
// stores the number through `EnregistrerNumero` once a preview had rows.
//
//   Bordereau::Choix choix; ...                        // from the form's controls
//   Bordereau::RequeteBordereau(choix).Appliquer(Data);  // command text and values
#include "reports/attendance/etats_passages.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

class Attachment;

namespace Bordereau {

using EtatsPassages::Periode;
using EtatsPassages::Requete;
using EtatsPassages::Tri;

inline const QString kTitreCheques = QStringLiteral("Bordereau de remise de chèques");
inline const QString kTitreRemise = QStringLiteral("Bordereau de remise");
inline const QString kPrefixeNumero = QStringLiteral("Numéro : ");

// ------------------------------------------------------------- settings
// PARAM_APPLI.NUM_BORDEREAU_CHEQUE + 1 (1 when null); nullopt when the value
// is negative or cannot be read (the slip is then unnumbered).
std::optional<int> ProchainNumero(Attachment& att);
// The slips' numbering is the remittances' (receipts, domain 1, change):
// without the right the slip is unnumbered and no number is kept.
bool PeutNumeroter();
// Stores the number of the slip just previewed; raises "Votre profil ne
// permet pas de modifier" without the right, else the server's error (the
// caller shows it: the stored number stays as it was).
void EnregistrerNumero(Attachment& att, int numero);
// PARAMETRES_GENERAUX.ETAT_MAXNBRENCAISS (0 when null or unreadable).
int MaxEncaissementsParGroupe(Attachment& att);
// PARAM_APPLI.BORDEREAU_MODES (empty when null or unreadable).
QString ModesBordereau(Attachment& att);
// The main establishment's accounting officer (empty when none).
QString AgentComptable(Attachment& att);

// ------------------------------------------------------------- the run
// "Tiré", "Nom/Prénom", "Badge", "Division", "Régime", "Date", "Saisie",
// "Mode", "Organisme", "Compensation": captions and ORDER BY positions.
const QList<Tri>& Tris();
// The index of "Date", selected at opening.
int TriParDefaut();
// "Portrait", "Paysage".
const QStringList& Formats();
// "Finances\BordereauRemiseCheques" + the format's caption.
QString CheminModele(int format);

// A check list of ids as the run takes it.
struct Liste {
  QList<int> coches;
  QList<int> tous;
  bool ToutOuRien() const { return coches.isEmpty() || coches.size() == tous.size(); }
};

struct Choix {
  bool bordereauRemise = false;  // the unnumbered variant
  bool badges = false;           // "Avec badges jetables"
  bool logins = false;           // user logins in use (the LOGIN column)
  // The receipts' conditions on the individual given by the lists and the
  // division frame (each one's text with its leading " and "), and the
  // user logins' condition.
  QStringList conditionsIndividu;
  QString conditionLogins;
  // The modes as checked; `modesBordereau` (PARAM_APPLI.BORDEREAU_MODES)
  // not empty: the checked ids are listed whatever their number.
  Liste modes;
  QString modesBordereau;
  Liste organismes, compensations, comptes;
  Periode periode;
  int tri = 5;
};

// The receipts' WHERE text (after "WHERE "), or the disposable badges' one.
QString ConditionEncaissements(const Choix& choix);
QString ConditionBadges(const Choix& choix);
// The slip's statement: the receipts, with the disposable-badge sales
// (their individual's columns empty, letype 'BJ') when asked; the period
// bound as :DEBUT and :FIN (its last day included).
Requete RequeteBordereau(const Choix& choix);

// "Bordereau de remise : " + the mode's caption when exactly one mode is
// checked in the variant, else "Bordereau de remise"; "Bordereau de remise
// de chèques" for the numbered slip.
QString Titre(bool bordereauRemise, const QStringList& modesCoches);
// The group of the row `recNo` (from 1): (recNo - 1) div `parGroupe`;
// nullopt when `parGroupe` is 0 or less (the variable is not set).
std::optional<int> NumeroGroupe(int recNo, int parGroupe);

}  // namespace Bordereau
