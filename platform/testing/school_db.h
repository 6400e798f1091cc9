#pragma once
// A test on a copy of the school fixture (fixtures/ecole.sql): school year
// 2024-2025, second quarter, a lycée and a collège. The names below are the
// ids of its rows; the comments say what each row is there for.
#include "platform/testing/db_fixture.h"

namespace Ecole {

constexpr int Annee = 2024;
constexpr int Trimestre = 2;

namespace Profil {
constexpr int Administrateur = 1;  // every right, manages logins
constexpr int Intendance = 2;      // receipts and closings
constexpr int VieScolaire = 3;     // reading; the profile of unlogged use
}  // namespace Profil

// Users with clear-text passwords (older databases keep them so).
namespace User {
inline constexpr const char* Admin = "admin";          // password "admin", Administrateur
inline constexpr const char* Intendant = "intendant";  // password "Compta2024", Intendance
inline constexpr const char* Cpe = "cpe";              // password "vie.scolaire", Vie scolaire
inline constexpr const char* Stagiaire = "stagiaire";  // empty password, no profile
}  // namespace User

namespace Etablissement {
constexpr int Lycee = 1;    // "Lycée Jean Moulin", code L, main establishment, IBAN accounts
constexpr int College = 2;  // "Collège Les Tilleuls", code C, RIB account
}  // namespace Etablissement

namespace BaseSaved {
constexpr int ClotureT1 = 1;     // type 1, 2024 quarter 1
constexpr int ClotureMois12 = 2; // type 2, month 12, comment "Clôture mois 12"
}  // namespace BaseSaved

namespace Division {
constexpr int SecondeA = 1;   // lycée; access 12:00-13:00 on weekdays
constexpr int PremiereB = 2;  // lycée; no access rule
constexpr int TermC = 3;      // lycée; access all day on weekdays
constexpr int SixiemeUn = 4;  // collège
constexpr int TroisiemeDeux = 5;  // collège
constexpr int Tempo = 6;      // "TEMPO_2024"
}  // namespace Division

namespace Regime {
constexpr int Forfait4 = 1;    // lunch Mon, Tue, Thu, Fri 11:30-13:30
constexpr int Forfait5 = 2;    // lunch Mon-Fri 11:30-13:30
constexpr int Ticket = 3;      // lunch Mon-Fri 11:00-14:00
constexpr int Interne = 4;     // lunch Mon-Fri 08:00-00:00 (end of day), dinner Mon-Thu 18:30-20:00
constexpr int Commensal = 5;   // lunch Mon-Fri 11:00-14:00 on reader 1 only
constexpr int Externe = 6;     // no access rule at all
}  // namespace Regime

namespace Groupe {
constexpr int Internat = 1;  // allowed Saturday lunch 11:30-13:00
constexpr int Sport = 2;     // forbidden Wednesday 12:30-14:00
}  // namespace Groupe

namespace Prestation {
constexpr int Dejeuner = 1;   // service 1
constexpr int Diner = 2;      // service 1
constexpr int Cafeteria = 3;  // service 5
}  // namespace Prestation

namespace Lecteur {
constexpr int Defaut = 0;
constexpr int SelfEntree = 1;
constexpr int SelfSortie = 2;
constexpr int Caisse = 3;  // cafeteria till
}  // namespace Lecteur

namespace Mode {
constexpr int Cheque = 1;         // RECU 0: printed without asking
constexpr int Especes = 2;        // RECU 1: asked
constexpr int CarteBancaire = 3;  // RECU 2: never
constexpr int Prelevement = 4;    // RECU 2
}  // namespace Mode

namespace Responsable {
constexpr int MartinSophie = 1;     // IBAN and BIC, mail, direct debit
constexpr int DupontMarc = 2;       // RIB (23 characters), cheques
constexpr int BernardClaire = 3;    // IBAN, 60 % of the direct debit
constexpr int BernardOlivier = 4;   // IBAN, 40 %, Lyon
constexpr int BernardGermaine = 5;  // scholarship payee, no mail
constexpr int RobertAlain = 6;
constexpr int DAlembertHelene = 7;  // apostrophe and accent
constexpr int GarciaJose = 8;
constexpr int RouxNathalie = 9;
constexpr int GirardPierre = 10;
}  // namespace Responsable

namespace Individu {
constexpr int MartinLea = 1;        // 2NDE A, forfait 4 days, portal login, tranche 2, wallets T1 (closed) and T2
constexpr int MartinHugo = 2;       // sibling, collège, forfait 5 days
constexpr int DupontChloe = 3;      // 1ERE B, ticket, temporary badge 30001, receipt over two wallets
constexpr int DupontNathan = 4;     // TERM C, ticket, locked receipt of the closed quarter
constexpr int BernardEmma = 5;      // TERM C, boarder, all five guardians, scholarships
constexpr int PetitLucas = 6;       // smart card (model 1, BADGE row), no wallet
constexpr int RobertJade = 7;       // collège, forfait 4 days
constexpr int RichardLouis = 8;     // 2NDE A, boarder, exclusive Wednesday 12:00-12:30, sports group
constexpr int DurandManon = 9;      // 1ERE B, forfait 4 days, allowed Saturday 12:00-13:00
constexpr int DuboisGabriel = 10;   // no guardian, suspended 20-24 January
constexpr int DAlembertZoe = 11;    // apostrophe
constexpr int LefevreEloise = 12;   // accents, regime without access rule, no wallet
constexpr int MoreauArthur = 13;    // TEMPO division, no wallet
constexpr int SimonCamille = 14;    // commensal, cafeteria wallet
constexpr int LaurentPaul = 15;     // commensal, key-ring badge 9002
constexpr int GarciaInes = 16;
constexpr int GarciaNoah = 17;
constexpr int RouxAlice = 18;
constexpr int FournierJules = 19;   // portal login deactivated
constexpr int GirardLina = 20;      // no badge, no wallet
}  // namespace Individu

namespace Finances {
constexpr int ChequeMartin = 1;     // validated (daily sheet 1)
constexpr int EspecesDupont = 2;    // over two wallets (tickets, products)
constexpr int VerrouilleDupont = 3; // closed quarter, NON_MODIFIABLE 1
constexpr int CarteSimon = 4;       // cafeteria, card
}  // namespace Finances

// Search and selection of individuals.
namespace Recherche {
constexpr int VidalTom = 150;       // individual: no establishment, no division, badge 1150, ticket
constexpr int OConnorAgnes = 150;   // guardian of VIDAL Tom through the scholarship link only
inline constexpr const char* MailOConnor = "agnes.o'connor@example.fr";
}  // namespace Recherche

// Passages of the week 13-17 January 2025, ids 1 to 10 (10: unknown badge).
constexpr int DernierPassage = 10;

// SUPPRIME Théo (ids 400 to 449): every kind of row that hangs off an
// individual, for his backup, restore and copy.
namespace Supprime {
constexpr int Individu = 400;      // badge 4400 (smart card), key ring 9400, mandates, no portal login
constexpr int Responsable = 400;   // RESPONSABLE; 401 RESPONSABLE2, 402 _BOURSE, 403 _PRELEV, 404 _PRELEV2
constexpr int ForfaitT1 = 400;     // closed, paid 180.00
constexpr int ForfaitT2 = 401;     // paid 100.00, MONTANT_CLOTURE 170.40
constexpr int TicketT2 = 402;      // paid 20.00, eaten 8.40
constexpr int Produits = 403;      // paid 10.00
constexpr int FraisLien = 400;     // owner 5, the self card
constexpr int PmFraisDetail = 400;
constexpr int Passage = 400;       // 401 links to it, reservation 7, photocopier line 400
constexpr int PassageLie = 401;
constexpr int PhotocopieurIndiv = 400;
constexpr int PassagePhotocopie = 400;
constexpr int CfDetail = 400;
constexpr int Reconstatation = 400;
constexpr int Acces = 400;         // and 401, owner 5
constexpr int Suspension = 400;    // owner 5
constexpr int AideIndiv = 400;     // on ForfaitT2
constexpr int AideIndivProduit = 400;
constexpr int Bourse = 400;        // national, to treat
constexpr int AutreBourse = 401;   // other scholarship 13, not carried over
constexpr int BourseIndiv = 400;   // 60 days, deduction 1 / 5.00, repeating, quotients
constexpr int Finance = 400;       // 30.00 over ForfaitT2 (VENTILATION 400) and Produits (401)
}  // namespace Supprime

// The balances of the individual's file.
namespace Soldes {
constexpr int RegimeMixte = 250;     // prepaid flat rate 140.00 this quarter; tickets 4.00 and 5.50 (postpaid)
constexpr int LambertRose = 250;     // 1ERE B, regime MIXTE
constexpr int ForfaitLambert = 250;  // SA 10, paid 50, aids 5, remittance 2.50, closing amount 140: -72.50; debited
constexpr int TicketLambert = 251;   // paid 20, eaten 11, overdraft 3, own prepayment 0: 9.00
constexpr int TicketLambertT1 = 252; // the closed first quarter
constexpr int CafetLambert = 253;    // 1.25 carried over
constexpr int PhotocopieLambert = 254;  // paid 3, used 5: -2.00
constexpr int FoyerLambert = 255;    // paid 15, used 4.50: 10.50
}  // namespace Soldes

// The wallets and histories of the individual's file.
namespace Historiques {
constexpr int RegimeForfaitsMixtes = 550;  // flat rates: lunch prepaid, dinner postpaid
constexpr int RegimeTicketSeul = 551;      // tickets 4.50, prepaid, POSTPAIEMENT_IF_PRELEV on every row
constexpr int MercierPaul = 550;           // 1ERE B, regime 550, passages in February 2025
constexpr int MercierLou = 551;            // 6EME 1, regime 551
constexpr int ForfaitMercier = 550;        // paid 20, scholarship 30, closing amount 150: -100.00
constexpr int TicketMercierLou = 551;      // paid 9, eaten 9: 0.00
constexpr int PassageAide = 550;           // lunch free of charge, aid 1.20
constexpr int PassagePaye = 551;           // 3.50
constexpr int PassageRepasReserve = 552;   // service 4, meal of 10 February
constexpr int PassageReservation = 553;    // eaten on the 11th, reserved on the 1st at 10:30
constexpr int PassageRefus = 554;
constexpr int PassageCafet = 555;          // 2.30
constexpr int NombrePassages = 10;         // 550 to 559
}  // namespace Historiques
// The actions of the individual's file (ids 700 to 749).
namespace Actions {
constexpr int LettreRtf = 700;        // "Fiche information", ISWORDFILE 0
constexpr int LettreWord = 701;       // "Convocation Word", ISWORDFILE 1
constexpr int SuspensionNuit = 700;   // regime Ticket, all services, March 2025, 22:00-02:00
}  // namespace Actions

// Wallets whose kept totals were typed as they stand rather than added up
// from their source rows (receipts, passages, aids): the database treats
// them as hand corrections.
namespace PorteMonnaie {
inline constexpr int CorrigesALaMain[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 250, 251, 252, 254, 255,
                                          400, 401, 402, 403, 550, 551,
                                          13103,
                                          // the automatic refunds' credits and debt
                                          13900, 13902, 13903, 13904, 13905, 13906, 13907, 13908, 13909};
}  // namespace PorteMonnaie

// Finance and access (ids 900 to 999); no wallet total is written: each
// comes from its source rows. No receipt nor passage (the other tests count
// every one of the school).
namespace FinanceAcces {
constexpr int Gouter = 900;              // prestation, service 1, no remise de principe
constexpr int ReservationDejeuner = 901; // prestation, service 4
constexpr int Parking = 902;             // prestation, service 3, 10 places, parity control
constexpr int Photocopieur = 903;        // prestation, service 7
constexpr int Foyer = 904;               // prestation, service 9
constexpr int LecteurParkingEntree = 4;
constexpr int LecteurParkingSortie = 900;
constexpr int RegimeDemiPension3J = 900; // flat 60.00/20 days (lunch, remise de principe) + 30.00/10 days (snack):
                                         // 90.00, RP 60.00; tickets 3.20 lunch, 3.50 dinner; 3 days a week;
                                         // reservations blocked on Wednesdays; 2 pending pre-receipts at most
constexpr int RegimeQuotient = 901;      // family-quotient flat rate of 40 days
constexpr int TarifForfaitDejeuner = 900;
constexpr int TarifForfaitGouter = 901;
constexpr int TarifTicketDejeuner = 902;  // 3.20, also the tariff of the regime's lunch rule (ACCES 900)
constexpr int TarifTicketDiner = 903;     // 3.50
constexpr int TarifReservation = 904;     // DEBIT_RESA 1, mask '0010000'
constexpr int TarifPhotocopie = 905;      // 0.10 a copy, 4 free, prepaid
constexpr int TarifQuotient = 907;        // USE_QUOTIENT_FAMILIAL, 40 days; month counts of January and February
constexpr int SuspensionTousServices = 900;  // regime 900, service null, 24-28 March 2025
constexpr int BlancHugo = 900;     // 2NDE A, regime 900, bracket C (2.50); every wallet below; calendar day without
                                   // access on 21 March; late on 17 March; two pending pre-receipts
constexpr int NoirInes = 901;      // 1ERE B, regime QUOTIENT, bracket B (1.80); no wallet: flat rate 72.00
constexpr int GrisMalo = 902;      // 1ERE B, regime 900, nothing else
constexpr int ForfaitBlanc = 900;      // flat rate of this quarter
constexpr int TicketBlanc = 901;
constexpr int ProduitsBlanc = 902;     // lines: his product (900), the regime's inactive (901), the trip (902),
                                       // unassigned (903); aid 10 on his product
constexpr int CafetBlanc = 903;
constexpr int PhotocopieBlanc = 904;
constexpr int FoyerBlanc = 905;        // previous balance corrected to 2.50 (MODIF_PORTEMONNAIE 900): balance 2.50
constexpr int ReservationBlanc = 906;
constexpr int FamilleBlanc = 907;      // the family's wallet of the quarter
constexpr int Reconstatation = 900;    // 10 days of regime 900 (60.00, RP 30.00) then 20 of QUOTIENT
constexpr int ProduitPropre = 900;     // FRAIS_LIEN: his own product, 100.00 (amount due set by the database)
constexpr int ProduitRegime = 901;     // FRAIS_LIEN: the regime's self card 5.00, inactive on his wallet
constexpr int CompteurPhotocopie = 900;  // 2 granted, 4 free and 2 paid used (0.20)
}  // namespace FinanceAcces

// The OGIL block (ids 10 000 to 10 999), added to their copy by the tests
// of the family quotient (aids/quotient/ogil_test_lignes.h): the other tests
// count the school's individuals and passages without it.
namespace Ogil {
constexpr int Regime = 10000;           // REGIME_OGIL '8_DP', priced by the family quotient (tariff 10000)
constexpr int Claire = 10000;           // tranche 3, ticket wallet 10000 (T2) and closed wallet 10001 (T1)
constexpr int SansJustificatif = 10001; // tranche 10
constexpr int TrancheZero = 10002;      // tranche 0
constexpr int SansTranche = 10003;      // no tranche
constexpr int InscritT1 = 10004;        // tranche 4; registered in quarter 1 with tranche 1
constexpr int InscritT3 = 10005;        // tranche 1; registered in quarter 3 with tranche 4
constexpr int Collegien = 10006;        // the collège, tranche 101
constexpr int Inactif = 10007;          // statut 0
constexpr int InscriptionT1 = 10000;
constexpr int InscriptionT3 = 10001;
// Claire's passages of the quarter (service 1, 4.20 on the ticket wallet unless said).
constexpr int PassageJanvier = 10000;       // 15/01/2025, tranche 1
constexpr int PassageFevrier = 10001;       // 05/02/2025, tranche 2
constexpr int PassageTranche3 = 10002;      // 06/02/2025, tranche 3
constexpr int PassageFerme = 10003;         // 15/11/2024, 9.99 on the closed wallet
constexpr int PassageVerrouille = 10004;    // 20/01/2025, 9.99, NON_MODIFIABLE
constexpr int Reservation = 10005;          // booked 03/02/2025 10:15 for 14/02, tranche 2, not consumed
constexpr int ReservationConsommee = 10006; // booked 04/02 for 10/02, tranche 1
constexpr int RepasDeLaReservation = 10007; // 10/02/2025, 0.00, consumed 10006
}  // namespace Ogil

// Access rules (ids 1050 to 1099).
namespace Acces {
constexpr int RegimeLecteurParking = 1050;  // lunch Mon-Fri 11:30-13:30 at reader 4 only (ACCES 1050)
constexpr int VertZoe = 1050;     // no division, regime 1050, sports group
constexpr int BleuYanis = 1051;   // neither division nor regime, boarders' group; lunch all Sunday (ACCES
                                  // 1051) and Saturday 20:00-23:58 (1052); exclusive Friday dinner 18:30-20:00
                                  // at reader 2 (1053)
constexpr int LecteurParking = 4;
}  // namespace Acces

// Cafeteria till articles (ids 11300 to 11399), on the cafeteria prestation (3).
namespace Cafeteria {
constexpr int FamilleSandwichs = 11300;  // "Sandwichs et paninis du midi" (longer than the 20 shown)
constexpr int Cafe = 11300;        // "Café", hot drink (8), 1.20, key 14, VAT 5.5
constexpr int Eau = 11301;         // "Eau minérale", cold drink (7), 0.80, key 15, no VAT
constexpr int Panini = 11302;      // "Panini", family 11300, 3.50, key 16, VAT 10
constexpr int SansFamille = 11303; // "Ancien article", class 0: never listed
}  // namespace Cafeteria
// Bank identifiers (ids 11400 to 11499). BIC_CODE_BANQUE: 30004/819 twice
// (BNPAFRPPXXX, then BNPAFRPPPAC "PARIS CENTRE"), CMCIFR2A for 10278/6000 and
// 10278/6001.
namespace Banque {
constexpr int RibSimple = 11400;     // '30004008190001234560119', no BIC
constexpr int Iban = 11401;          // 'FR7630004008190009876540282', BIC 'BNPAFRPPOLD'
constexpr int RibPoints = 11402;     // '10278.06000.00012345678.72'
constexpr int RibInvalide = 11403;   // '30004008190001112223300' (key 31 is right)
constexpr int DejaConverti = 11404;  // 'FR7610278060000005554443375', RIB_OLD '10278060000005554443375'
constexpr int IbanSansBic = 11405;   // 'FR7630004008190004445556648', no BIC
}  // namespace Banque
// Accounts (ids 1200 to 1249).
namespace Comptes {
constexpr int Divers = 1200;  // "7061A" "DIVERS", no allotment; the generator COMPTE stays at 904
}  // namespace Comptes
// Badge tools (ids 11000 to 11099): the TEMPO division, badges from 1610000.
namespace Badges {
constexpr int Talbot = 11000;       // TALBOT Anne, pupil, badge 1610010, key fob 12, sports group, mail
constexpr int Tanguy = 11001;       // TANGUY Basile, pupil, badge 1610020, temporary 30012, mail
constexpr int Tardieu = 11002;      // TARDIEU Céline, pupil, badge 1610030, temporary 32500, sports group
constexpr int Tavernier = 11003;    // TAVERNIER David, commensal, badge 1610001, key fob 13, sports group
constexpr int Tessier = 11004;      // TESSIER Eva, pupil, no badge
constexpr int Thibault = 11005;     // THIBAULT Félix, pupil, no badge
constexpr int Tissot = 11006;       // TISSOT Gaëlle, pupil, badge 1610040
constexpr int CarteTempo = 30002;   // card row (30002, '04A1B2')
}  // namespace Badges
// Flat rates for a number of days and kinds of tariff (ids 1150 to 1199).
namespace Tarifs {
constexpr int RegimeCafetForfait = 1150;  // flat rate 50.00/10 days on the cafeteria; ticket 4.00 at the restaurant
constexpr int RegimeSansJours = 1151;     // restaurant flat rate 100.00 for 0 days
constexpr int RegimeDemiCentime = 1152;   // 60.30 for 20 days (3.015 a day); a 2023 dinner flat rate 50.00/10
constexpr int RegimeInterneQuotient = 1153;  // family-quotient flat rate of 40 days, boarders
constexpr int TarifCafetForfait = 1150;
constexpr int TarifTicketCafetForfait = 1151;
}  // namespace Tarifs

// Hand-geometry readers (ids 12600 to 12699): readers 1 and 2 are HandKey
// readers; templates 1003, 1005 (administrator), 1009 of Chloé, Emma and
// Manon, 12600 and 12601 without individual (12601 an administrator);
// archives of 10/01/2025 (1003 and 1005 on reader 1, 12602 on reader 2) and
// of 14/01/2025 (1003 on reader 1); scores 12600 to 12604 of 14 and
// 15/01/2025. NOT_USE_HANDKEY stays 1.
namespace HandKey {
constexpr int LecteurEntree = 1;  // bus 1, all optional columns set
constexpr int LecteurSortie = 2;  // enrolment only, no COMNUM
constexpr int Chloe = 1003;
constexpr int Emma = 1005;
constexpr int Manon = 1009;
constexpr int SansIndividu = 12600;
constexpr int AdminSansIndividu = 12601;
constexpr int ArchiveSansIndividu = 12602;  // only in the archive
}  // namespace HandKey
// Weekly access plans (ids 12500 to 12599).
namespace Planning {
constexpr int Portail = 12550;        // service 3, no reader of its own; opening hours Mon-Sat and holidays 07:30-18:00 on gate A
constexpr int PortailA = 12500;       // reader "Portail A", service 3
constexpr int PortailB = 12501;       // reader "Portail B"
constexpr int PortailAMaj = 12502;    // reader "PORTAIL A": the same name, case aside
constexpr int Regime = 12500;         // "PLANNING": Mon-Fri 08:00-10:00 on gates A and B, tariff 12500
constexpr int RegimeVide = 12501;     // "PLAN VIDE": no rule
constexpr int RegimeFoyer = 12502;    // "FOYER": Monday 10:00-11:00 on each of the 42 foyer prestations
constexpr int Division = 12500;       // "PLAN DIV": Monday 09:00-11:00
constexpr int DivisionTrois = 12501;  // "PLAN TROIS": Mon-Fri 13:00-14:00 on the three gates
constexpr int Groupe = 12500;         // allowed Saturday 09:00-12:00, forbidden Wednesday 09:00-09:30
constexpr int TarifForfait = 12500;   // Forfait, 32.50 this quarter, prepaid
constexpr int TarifTicket = 12501;    // Ticket, 1.20, post-paid
constexpr int AccesOuverture = 12500; // the gate's opening hours (ferie 1)
constexpr int AccesRegime = 12501;
constexpr int AccesDivision = 12502;
constexpr int AccesGroupeAutorise = 12503;
constexpr int AccesGroupeInterdit = 12504;
constexpr int AccesIndividu = 12505;  // Zoé's own Sunday 10:00-11:00, gates A and B
constexpr int AccesExclusif = 12506;  // Zoé's exclusive Tuesday 08:30-09:00
constexpr int AccesTrois = 12507;     // PLAN TROIS, on the three gates
constexpr int PremierFoyer = 12500;   // "Foyer 01" to "Foyer 42": 12500 to 12541, service 9
constexpr int Zoe = 12500;            // PLANNING Zoé: régime, division and group above
constexpr int Yves = 12501;           // PLANNING Yves: régime and division, no group
}  // namespace Planning
// Pre-receipts (ids 12300 to 12399); BLANC Hugo's 900 (NPASSAGE 0) and 901
// (NPASSAGE 1) of the regime DEMI-PENSION 3J (threshold 2) are pending too.
namespace PreEncaissements {
constexpr int ChequeDupont = 12300;   // DUPONT Chloé, 12.50, restaurant without sub-service, 'CHQ 0012300', pending
constexpr int ValideDupont = 12301;   // DUPONT Chloé, 30.00, validated by receipt 2
constexpr int BlancTicket = 900;      // BLANC Hugo, 10.00, ticket, NPASSAGE 0
constexpr int BlancTicket2 = 901;     // BLANC Hugo, 5.00, ticket, NPASSAGE 1
constexpr int EnAttente = 3;
}  // namespace PreEncaissements
// Touch panels, payment kiosks and readers' states (ids 12700 to 12799).
// Panels on readers 1 (TP-10, DO_MAJ_CONFIG 1) and 3 (TP-7) and a row 0.
namespace Bornes {
constexpr int CommandeFaite = 12700;       // type 5 for every panel, 03/03/2025, done by panel 1
constexpr int CommandeEnAttente = 12701;   // type 6 for panel 3, 03/03/2025, not done
constexpr int TelecollecteNuit4 = 12700;   // kiosk 1, 04/03/2025 23:30, 152.40, contactless
constexpr int TelecollecteMatin5 = 12701;  // kiosk 1, 05/03/2025 07:00
constexpr int TelecollecteNuit3 = 12702;   // kiosk 1, 03/03/2025 22:10
constexpr int FonctionRechargement = 12700;
constexpr int FonctionSolde = 12701;
constexpr int InterditInternes = 12700;    // regime Interne, every kiosk, top-up
constexpr int InterditCollege = 12700;     // establishment Collège, kiosk 2, balance
constexpr int EtatEnService = 12700;       // readers 1 and 3 (active)
constexpr int EtatDeconnecte = 12701;      // reader 2 (inactive)
}  // namespace Bornes

// Wallet situations of the file and the receipts (ids 13100 to 13199).
namespace Situations {
constexpr int RegimeLimite = 13100;    // tickets 4.50, LIMITE_CONSO 100.00
constexpr int DivisionLimite = 13100;  // LIMITE_CONSO -20.00
constexpr int RenaudAnais = 13100;     // regime Externe (no tariff), no wallet this year
constexpr int ForfaitRenaud2023T1 = 13100;  // closed, own result -30.00
constexpr int ForfaitRenaud2023T3 = 13101;  // closed, brought -30.00, own result -40.00
constexpr int ForfaitRenaud2024T1 = 13102;  // closed, brought -70.00, own result 0
constexpr int RousselBruno = 13101;    // regime and division above, own variation +5.00
constexpr int TicketRoussel2024T1 = 13103;  // closed, 90.00 eaten (typed, no passage)
constexpr int RobinChloe = 13102;      // regime Externe
constexpr int CafetRobin = 13104;      // 2024, nothing but -5.00 brought forward
}  // namespace Situations
// Access calendars, weekly passages and late arrivals (ids 13500 to 13599).
// The calendar year is 2024 (PARAMETERS calendrier/annee).
namespace Calendriers {
constexpr int Annee = 2024;
constexpr int Complet = 16;    // GARCIA Inès (Forfait 5): access on weekdays, none on Wednesdays, weekends
                               // not defined; late on 14/01/2025 and twice alike on 20/01/2025 (quarter 2)
constexpr int AvecTrou = 18;   // ROUX Alice: access on weekdays, weekends not defined, 11/11/2024 missing
constexpr int JoursAnnee = 333;  // 19/08/2024 to 17/07/2025
// GARCIA Inès's week of 3 February 2025 (PASSAGE 13500 to 13506), added to
// their copy by the weekly calendar's tests (access/pass_semaine_test_lignes.h):
// the other tests count every passage of the school without them.
constexpr int PremierPassage = 13500;
}  // namespace Calendriers
// Movement history: PLANNING Yves (Planning::Yves), one movement of each
// kind on his ticket, products and cafeteria wallets (ids 13300 to 13399).
namespace Historique {
constexpr int TicketYves = 13300;       // restaurant ticket, T1 2023 (closed)
constexpr int ProduitsYves = 13301;     // products: "Carte de self" (13300) and an unassigned line (13301)
constexpr int CafeteriaYves = 13302;
constexpr int Reglement = 13300;        // 02/10/2023, 55.00 by cheque, drawer PLANNING MARIE: ticket 40, product 10, unassigned 5
constexpr int RemiseOrdre = 13301;      // 09/10/2023, 8.00 on the ticket wallet, reason "Absence maladie"
constexpr int Remboursement = 13302;    // 16/10/2023, 6.00 off the cafeteria in cash, reason "Départ"
constexpr int Virement = 13303;         // 23/10/2023, 3.00 from the cafeteria (13305) to the ticket wallet (13306)
constexpr int PaiementBourse = 13304;   // 06/11/2023, 12.00 on the ticket wallet, no account
constexpr int VirementBourse = 13305;   // 13/11/2023, 2.00 on the ticket wallet
constexpr int NombreLignes = 9;         // ventilation lines 13300 to 13308
}  // namespace Historique

// Automatic transfers, collective attributions and the products wallets'
// check (ids 14000 to 14099), added to their copy by those tests
// (finance/lots_test_lignes.h): the other tests count the school's
// individuals and wallets without them.
namespace Lots {
constexpr int Regime = 6;              // EXTERNE: no tariff, so a flat-rate wallet's balance is what it holds
constexpr int Premier = 14000;         // individuals 14000 to 14009, badges 14000 to 14009, "LOTS" names
constexpr int Nombre = 10;
constexpr int ForfaitT1 = 14090;       // 14000's closed flat-rate wallet of the first quarter
}  // namespace Lots
// The prestations editor (ids 14400 to 14499), added to their copy by the
// editor's tests (access/gestion_prestation_test_lignes.h): the decision
// engine would otherwise find the study open at the parking's reader.
namespace Prestations {
constexpr int Etude = 14400;         // "ÉTUDE DU SOIR", service 3, 40 places, 12 taken, parity and archiving;
                                     // opening row 14400 (Mon, Tue, Thu, Fri) with four slots 07:30-08:15,
                                     // 12:00-13:30, 17:00-18:30, 19:00-20:00 (HEURE_ACCES 14400-14403); reader 4
constexpr int OuvertureEtude = 14400;
}  // namespace Prestations
// Suspensions and the regime editor's small frames (ids 14200 to 14299).
namespace Suspensions {
constexpr int Individu = 14200;            // SUSPENDU Marc, alone in his division, regime QfMois
constexpr int Division = 14200;            // "2NDE SUSP", lycée
constexpr int QfMois = 14200;              // regime "QF MOIS", N_PASSAGES_SEMAINE_MIDI_SOIR 5
constexpr int TarifQf = 14200;             // flat rate of QfMois (prestation 1), no TARIF_QUOTIENT_MOIS row
constexpr int DeDivision = 14200;          // division, SERVICE null, 10-14/03/2025, "Sortie pédagogique"
constexpr int DeRegime = 14201;            // regime, restaurant, from 01/04/2025, 18:00-20:00, "Travaux au self"
constexpr int PremierePropre = 14210;      // his own, cafeteria, one day each, "Cafétéria 01" ...; switched off
constexpr int NombrePropres = 60;          // 14210 to 14269
constexpr int Inactif = 14200;             // SUSPENSION_INACTIF of PremierePropre
}  // namespace Suspensions

// The regime editor (ids 14300 to 14399).
namespace Regimes {
constexpr int Pension = 14300;          // "PENSION ESSAI", REGIME_SCONET 'DP5', TAUX_TVA 7.00 (not in TAUX_TVA)
constexpr int TarifForfait = 14300;     // lunch (1): Forfait, prepaid, 5 days, 1234.50/130.00/90.00, blocking '1000100'
constexpr int TarifParking = 14301;     // Parking (902, service 3)
constexpr int TarifPhotocopie = 14302;  // Photocopieur (903): 0.10 a copy, 20 free
constexpr int TarifCafeteria = 14303;   // Cafeteria (3, service 5): Ticket 3.80, prepaid
constexpr int AccesDejeuner = 14300;    // the lunch rule, reader 1 (ACCES_LECTEURS 14300)
constexpr int AccesParking = 14301;
constexpr int EssaiJules = 14300;       // the regime's two individuals, division PLAN TROIS (12501)
constexpr int EssaiMargot = 14301;
constexpr int Suspension = 14300;       // restaurant, 10-14 March 2025
constexpr int Frais = 14300;            // "Carte de self" 5.00
}  // namespace Regimes
// Automatic refunds (ids 13900 to 13999): REMBOURSE individuals of regime
// Externe without division, their wallets of 2024 T2 and their guardians.
namespace Remboursement {
constexpr int ResponsableIban = 13900;     // mode 4 (bank), valid IBAN and BIC, no payee name
constexpr int ResponsableRib = 13901;      // mode 4, valid RIB, domiciliation LYON, CREDIT AGRICOLE
constexpr int ResponsableSansCompte = 13902;  // mode 4, no account
constexpr int ResponsableFaux = 13903;     // mode 4, wrong IBAN key, BIC "AG1"
constexpr int ResponsableEspeces = 13904;  // mode 2 (cash), payee "TUTEUR ESPECES"
constexpr int ResponsableSansMode = 13905; // no mode
constexpr int Alice = 13900;    // guardian Iban; flat rate 12.50 in credit (wallet 13900), ticket 0 (13901)
constexpr int Bruno = 13901;    // guardian SansCompte; ticket 20.00 (13902)
constexpr int Chloe = 13902;    // guardian SansCompte; no wallet
constexpr int Denis = 13903;    // guardian SansMode; cafeteria 4.00 (13903)
constexpr int Emile = 13904;    // no guardian; products 15.00, nothing due (13904)
constexpr int Fanny = 13905;    // commensal, guardian Especes; cafeteria 4.00 (13905), products 10.00 (13906)
constexpr int Gaston = 13906;   // guardian Faux; ticket 8.00 (13907)
constexpr int Helene = 13907;   // guardian Rib; flat rate 30.00 (13908)
constexpr int Igor = 13908;     // guardian Iban; ticket in debt: 10.00 paid, 16.00 eaten (13909)
constexpr int ForfaitAlice = 13900;
constexpr int TicketAlice = 13901;
constexpr int TicketBruno = 13902;
constexpr int CafeteriaDenis = 13903;
constexpr int ProduitsEmile = 13904;
constexpr int CafeteriaFanny = 13905;
constexpr int ProduitsFanny = 13906;
constexpr int TicketGaston = 13907;
constexpr int ForfaitHelene = 13908;
constexpr int TicketIgor = 13909;
}  // namespace Remboursement

// Ids 625 000 to 625 999: the youth-card import runs' block (school_cartes_jeunes_import.h), added by their tests only.

// Ids 632 000 to 632 999: the records window's block (school_fiches.h), added by its tests only.

}  // namespace Ecole

// Blocks a test adds to its copy (never in ecole.sql): ids 631 000 to
// 631 999, the attendance-day, Pronote, passages and departmental aid
// exchanges (school_echanges_jours.h).
class SchoolDbTest : public DbTest {
protected:
  QString sourceDatabase() const override { return TestDb::schoolPath(); }
};
