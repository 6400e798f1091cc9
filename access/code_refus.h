#pragma once
// The access result codes: every refusal of the access decision, and the few
// outcomes that end it early with success, is told by one code. PASSAGE.REFUS
// holds its number; the passage lists, reports and the badge parser show its
// text. CR_End only closes the list (empty text, never raised).
#include <QtCore/QString>
#include <QtCore/QtGlobal>

enum tCodeRefus : quint8 {
  CR_None = 0,
  CR_DroitsEpuises = 1,
  CR_ServiceFerme = 2,
  CR_MauvaisJour = 3,
  CR_MauvaiseHeure = 4,
  CR_BadgeInconnu = 5,
  CR_BadgeInvalide = 6,
  CR_BadgeSuspendu = 7,
  CR_PrestationInterdite = 8,
  CR_BadgeUsage = 9,
  CR_BadgeDejaPasse = 10,
  CR_BadgeJetableInterdit = 11,
  CR_TarifIndisponible = 12,
  CR_BadgeInapplicable = 13,
  CR_ParkingComplet = 14,
  CR_ReservationsFermee = 15,
  CR_ReservationDejaEffectue = 16,
  CR_ReservationObligatoire = 17,
  CR_LecteurOccupe = 18,
  CR_BadgeNonPasse = 19,
  CR_ToucheInconnue = 20,
  CR_ToucheInterdite = 21,
  CR_AucunArticle = 22,
  CR_NetworkBusy = 23,
  CR_ReservationOverflow = 24,
  CR_DateReservationDepassee = 25,
  CR_MontantInvalide = 26,
  cr_NoAcces = 27,
  cr_HorsHoraire = 28,
  CR_QuotaSemaine = 29,
  CR_MauvaisLecteur = 30,
  CR_PasDePassage = 31,
  CR_RefusAutorisation = 32,
  CR_HorsHorairePrestation = 33,
  CR_LecteurNotReferenced = 34,
  CR_NoRepasLecteurResa = 35,
  CR_RepasWithoutResa = 36,
  CR_SystemFailure = 37,
  CR_ServiceUnknown = 38,
  CR_NoReponse = 39,
  CR_BadgeInactif = 40,
  CR_BadgeNotInit = 41,
  CR_LecteurFerme = 42,
  CR_AutreRefus = 43,
  CR_BJInactif = 44,
  CR_PresenceSaved = 45,
  CR_NoAction = 46,
  CR_DatabaseNonConnecte = 47,
  CR_DataBaseError = 48,
  CR_ErreurCreatePassage = 49,
  CR_session_inconnue = 50,
  CR_passe_inconnu = 51,
  CR_Non_traiter = 52,
  CR_Badge_technique = 53,
  CR_ServerNotConnected = 54,
  CR_CalendrierNoAcces = 55,
  CR_PasseInvalide = 56,
  CR_NBadgeOubli = 57,
  CR_EmpreinteRefus = 58,
  CR_PeriphNotCoonected = 59,
  CR_PreEncaissementInterdit = 60,
  CR_PrestationMultiple = 61,
  CR_conge = 62,
  CR_QuotaPrestationJour = 63,
  CR_PrintCodeBarre = 64,
  CR_Consultation = 65,
  CR_annulation = 66,
  CR_Acces_interdit_groupe = 67,
  CR_Acces_interdit_division = 68,
  CR_NotDefined = 69,
  CR_End = 70
};

constexpr int NombreCodesRefus = 71;

// The text of a code ("Passage Autorisé" for CR_None, empty for CR_End),
// exactly as stored and shown; empty outside the list.
QString TexteCodeRefus(int code);
// The value name ("CR_DroitsEpuises"); the number itself outside the list.
QString NomCodeRefus(int code);
