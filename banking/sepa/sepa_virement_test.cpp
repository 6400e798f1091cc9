// The run of the SEPA payment file window on the school with the SEPA
// receipts (Ecole::Sepa): proposed dates and numbers, the checks of the
// fields, first and recurrent debit files, the service rule, the anomalies,
// the register and the marks written only with a file, the question on
// receipts already sent, the cover sheet's figures, and the start-up update
// of earlier debits.
#include "app/session/login_consultation_test_support.h"
#include "banking/prelevements_sepa.h"
#include "banking/sepa/rum_auto.h"
#include "individuals/selection/selection_individus.h"
#include "banking/sepa/controle_sepa.h"
#include "banking/sepa/schema_sepa_test.h"
#include "banking/sepa/sepa_virement.h"
#include "platform/base/errors.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/mode_fichier.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_sepa.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

namespace I = Ecole::Sepa::Individu;
using T = TTypeDisquette;

// Monday 20 January 2025, 10:30.
const DateTime Maintenant = DateTime::fromDateTime(2025, 1, 20, 10, 30, 0);

// Runs the SEPA engine without its window. The services write what would be shown to the user into
// lists, and saisie() stands in for the filled fields, so a test changes one value, calls Executer
// and compares files, register and marks.
class SepaVirementTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Ecole::Sepa::Ajouter(*db);
    // The folder is created because the run refuses one that does not exist; a folder of its own
    // also lets fichiers() list what the run made and nothing else.
    dossier = tmp.filePath(U("banque"));
    QDir().mkpath(dossier);
  }

  // The callbacks hold a pointer to the fixture and append to its lists, so runs of one test add
  // up. Tests with several runs therefore clear a list or look at its last entry.
  ServicesSEPA services() {
    ServicesSEPA s;
    s.AfficherLignes = [this](const QString& titre, const QString& message, const QStringList& lignes) {
      // A list is kept as "title | message | lines", the lines joined by " / ". With an empty
      // message this gives two bars with just blanks between them.
      listes << titre + U(" | ") + message + U(" | ") + lignes.join(U(" / "));
    };
    s.Question = [this](const QString& q) {
      questions << q;
      // The answer is read when the question is put, so a test may change it between two runs that
      // use the same kind of services.
      return reponse;
    };
    s.Message = [this](const QString& m) { messages << m; };
    s.Couverture = [this](const TCouvertureSEPA& c) { couvertures << c; };
    return s;
  }

  // Builds an input that passes the checks for any of the three kinds: the establishment's own
  // parameters, as loaded from the database, plus a date, a number and a period. Tests of a
  // refusal start from it and spoil one thing, so the message they get can have one cause.
  TSaisieSEPA saisie(T type, const DateTime& debut = DateTime::fromDate(2025, 1, 6),
                     const DateTime& fin = DateTime::fromDate(2025, 1, 6)) {
    // This instance has no services: it is used for loading the parameters and takes no part in
    // the run under test.
    TSEPAVirement run(*db);
    const TParametresSEPA p = run.ChargerEtablissement(Ecole::Etablissement::Lycee);
    TSaisieSEPA s;
    s.Type = type;
    s.Dossier = dossier;
    s.NomRemettant = p.NomRemettant;
    s.NumeroEtablissement = p.NumeroEtablissement;
    s.NomDFT = p.NomDFT;
    s.BICDFT = p.BICDFT;
    s.BICEtab = p.BICEtab;
    s.IBANDFT = p.IBANDFT;
    s.IBANEtab = p.IBANEtab;
    s.ICS = p.ICS;
    s.IdentPartenaire = p.IdentPartenaire;
    // Five days on lies within the accepted 3 to 45. It is Saturday 25 January: the shift off the
    // week end belongs to the proposed date, and the run takes this one as given.
    s.DateReglement = Maintenant.datePart().addDays(5);
    s.NumeroFichier = 1;
    s.Etablissement = Ecole::Etablissement::Lycee;
    s.Conditions = TSEPAVirement::ConditionsSQL({U("INDIVIDU.ETABLISSEMENT in (1)")}, debut, fin);
    s.Selections = U("Selections\r\nPériode du 06/01/2025 au 06/01/2025");
    return s;
  }

  // Returns the message of the error that stopped the run, or an empty string when it went
  // through. Other exception types pass on and fail the test, so an unexpected database error is
  // not mistaken for a refusal.
  QString erreur(TSEPAVirement& run, const TSaisieSEPA& s) {
    try {
      run.Executer(s);
    } catch (const Error& e) {
      return e.message();
    }
    return QString();
  }
  // Sorted by name, so file 004 comes before 005 whatever order the disk gives.
  QStringList fichiers() const { return QDir(dossier).entryList(QDir::Files, QDir::Name); }
  // Flattens the register into one string in order of creation, such as "2 SEPA FRST 4
  // 604918QT-DFT-SDD-25020-004 2 75.10" for kind, format, sequence, number, message identifier,
  // count and total. Transfers have no sequence and show "-". An empty string means that no file
  // was registered.
  QString registre() {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, U("select TYPE_DISQUETTE, FORMAT, coalesce(SEQUENCE, '-'), NUMERO, MSGID, NB, TOTAL from "
                       "FICHIER_PAIEMENT order by ID"));
    st.open();
    QStringList r;
    while (st.next())
      r << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(st.value(0).toInt()).arg(st.value(1).toString(),
                                                      st.value(2).toString()).arg(st.value(3).toInt())
               .arg(st.value(4).toString()).arg(st.value(5).toInt()).arg(st.value(6).value<Money>().toFixed(2));
    tr.commit();
    return r.join(U(" | "));
  }

  ClockScope horloge{Maintenant};
  QString dossier;
  // Stands for "no" unless a test sets it, so receipts already sent are left out by default.
  bool reponse = false;
  QStringList listes, questions, messages;
  QList<TCouvertureSEPA> couvertures;
};

// Two numberings of the kinds exist and must not be mixed: TypeEnreg gives 5, 3 and 1, the last
// being the TYPE_ENREG of the debit receipts inserted further down, while the register's
// TYPE_DISQUETTE holds 0, 1 and 2 for the same kinds.
TEST_F(SepaVirementTest, TheKindsTable) {
  struct Cas {
    T type;
    int enreg, aide;
    const char *caption, *periode, *titre, *libelle;
  };
  for (const Cas& c : {Cas{T::BoursesVirements, 5, 26, "Fichier de virement", "Bourses traitées",
                           "Bordereau des règlements (Bourses)", "Bourses"},
                       Cas{T::FinancesVirements, 3, 58, "Fichier de virement", "Remboursements",
                           "Bordereau des règlements (remboursements)", "Remboursement"},
                       Cas{T::FinancesPrelevements, 1, 61, "Fichier de prélèvement", "Prélèvements",
                           "Bordereau des prélèvements", "Prélèvement"}}) {
    EXPECT_EQ(TSEPAVirement::TypeEnreg(c.type), c.enreg);
    EXPECT_EQ(TSEPAVirement::AideId(c.type), c.aide);
    EXPECT_EQ(TSEPAVirement::Caption(c.type), U(c.caption));
    EXPECT_EQ(TSEPAVirement::LibellePeriode(c.type), U(c.periode));
    EXPECT_EQ(TSEPAVirement::TitreCouverture(c.type), U(c.titre));
    EXPECT_EQ(TSEPAVirement::LibelleEnregistrement(c.type), U(c.libelle));
  }
}

// A debit is proposed six days ahead when none was sent before or the last one is too old,
// otherwise three days ahead, and a date on a week end moves to Monday. The cases place 390 days
// on the short side and 400 on the long one.
TEST_F(SepaVirementTest, ProposedRequestedDates) {
  struct Cas {
    T type;
    // No value means that no debit file was ever sent, which counts like a very old one.
    std::optional<DateTime> dernier;
    DateTime aujourdhui, attendu;
  };
  const DateTime mardi = DateTime::fromDate(2025, 1, 14), jeudi = DateTime::fromDate(2025, 1, 16);
  for (const Cas& c : {
           // 400 days ago on a Tuesday: six days on, the next Monday.
           Cas{T::FinancesPrelevements, mardi.addDays(-400), mardi, DateTime::fromDate(2025, 1, 20)},
           // 10 days ago on a Thursday: three days on is a Sunday, moved to Monday.
           Cas{T::FinancesPrelevements, jeudi.addDays(-10), jeudi, DateTime::fromDate(2025, 1, 20)},
           // Three days from a Wednesday is a Saturday: two days later.
           Cas{T::FinancesPrelevements, mardi, DateTime::fromDate(2025, 1, 15), DateTime::fromDate(2025, 1, 20)},
           // Never sent: six days on; exactly 390 days ago: three.
           Cas{T::FinancesPrelevements, std::nullopt, mardi, DateTime::fromDate(2025, 1, 20)},
           Cas{T::FinancesPrelevements, mardi.addDays(-390), mardi, DateTime::fromDate(2025, 1, 17)},
           // Transfers: today.
           Cas{T::FinancesVirements, std::nullopt, mardi, mardi},
       }) {
    // Comparing the dates as text makes a failure print two readable days.
    EXPECT_EQ(TSEPAVirement::DateReglementProposee(c.type, c.dernier, c.aujourdhui).toString(U("dd/MM/yyyy")),
              c.attendu.toString(U("dd/MM/yyyy")));
  }
}

// Loading gives the values as the run will use them: the names keep their case, the account
// numbers are spaced in groups of four, and a partner identifier that is too short is replaced by
// one of 8 characters.
TEST_F(SepaVirementTest, TheEstablishmentIsLoadedAndItsShortPartnerIdReplaced) {
  TSEPAVirement run(*db);
  const TParametresSEPA p = run.ChargerEtablissement(Ecole::Etablissement::Lycee);
  EXPECT_EQ(p.NomRemettant, U("Lycée Jean Moulin"));
  EXPECT_EQ(p.NumeroEtablissement, U("0750001A"));
  EXPECT_EQ(p.IdentPartenaire, U("604918QT"));  // "ABC123" in the database
  EXPECT_EQ(p.IBANEtab, U("FR76 1007 1750 0000 0001 0001 249"));
  EXPECT_EQ(p.IBANDFT, U("FR76 1007 1750 0000 0002 0006 702"));
  EXPECT_EQ(p.ICS, U("FR72ZZZ123456"));
  // The two check digits leave out the business code ZZZ. The rest followed by the country letters
  // as numbers (F = 15, R = 27) and 00 gives 123456152700, whose remainder by 97 is 26, and 98 -
  // 26 = 72.
  EXPECT_EQ(sepa::ErreurICS(p.ICS), QString()) << "the school's identifier has right check digits";
  EXPECT_EQ(p.NomDFT, U("DRFIP PARIS"));
  // The lycée and the collège both have a number, which is the situation where the window shows
  // its establishment panel.
  EXPECT_TRUE(run.PlusieursEtablissementsNumerotes());
  EXPECT_EQ(run.EtablissementPrincipal(), Ecole::Etablissement::Lycee);
}

// The checks come before any receipt is read or any row written, which the empty folder and
// register confirm after all the refusals.
TEST_F(SepaVirementTest, TheChecksOfTheFieldsStopTheRunBeforeAnyRow) {
  struct Cas {
    const char* attendu;
    // Spoils one field of an input that is otherwise valid.
    std::function<void(TSaisieSEPA&)> changer;
  };
  const DateTime jour = Maintenant.datePart();
  // The same text answers a date that is too near and one that is too far, so both ends of the
  // range are tried below with 2 and 46 days.
  const char* const datesMsg = "La \"date d'échéance\" doit être postérieure de 3 à 45 jours par rapport à la date courante !";
  for (const Cas& c : {
           Cas{"Veuillez choisir un dossier pour le fichier de paiement", [](TSaisieSEPA& s) { s.Dossier = U("/nulle/part"); }},
           Cas{"Le nom de l'établissement n'est pas renseigné", [](TSaisieSEPA& s) { s.NomRemettant.clear(); }},
           Cas{"IBAN de l'établissement invalide ou non renseigné", [](TSaisieSEPA& s) { s.IBANEtab.clear(); }},
           Cas{"IBAN DFT invalide ou non renseigné", [](TSaisieSEPA& s) { s.IBANDFT = U("FR76 1007 1750 0000 0002 0006 703"); }},
           Cas{"L'identifiant du partenaire doit avoir 8 caractères", [](TSaisieSEPA& s) { s.IdentPartenaire = U("ABC123"); }},
           Cas{datesMsg, [jour](TSaisieSEPA& s) { s.DateReglement = jour.addDays(2); }},
           Cas{datesMsg, [jour](TSaisieSEPA& s) { s.DateReglement = jour.addDays(46); }},
       }) {
    // A fresh input for each case, so that the fault of one does not carry over and hide the next.
    TSaisieSEPA s = saisie(T::FinancesPrelevements);
    c.changer(s);
    TSEPAVirement run(*db, services());
    EXPECT_EQ(erreur(run, s), U(c.attendu));
  }
  // The postal code is not part of the input: the run reads it from the establishment's row, so
  // the fault has to be made in the table.
  exec(U("update ETABLISSEMENT set CODE_POSTAL = null where ID = 1"));
  TSEPAVirement run(*db, services());
  EXPECT_EQ(erreur(run, saisie(T::FinancesPrelevements)), U("Le code postal de l'établissement n'est pas renseigné"));
  EXPECT_TRUE(fichiers().isEmpty());
  EXPECT_EQ(registre(), QString());
  // Three and 45 days pass.
  exec(U("update ETABLISSEMENT set CODE_POSTAL = '13090' where ID = 1"));
  // Both ends are included: 3 and 45 days pass where 2 and 46 were refused. Preparer is called by
  // itself, as the checks are all that matters here.
  for (int jours : {3, 45}) {
    TSaisieSEPA s = saisie(T::FinancesPrelevements);
    s.DateReglement = jour.addDays(jours);
    TSEPAVirement ok(*db, services());
    EXPECT_NO_THROW(ok.Preparer(s)) << jours;
  }
}

// The period holds four debits, two first ones for 75.10 and two recurrent ones for 32.35. The
// bank wants the two sequences apart, so the run makes a FRST file with the number given and a
// RCUR file with the next, then follows both through the register, the marks and the covers.
TEST_F(SepaVirementTest, FirstThenRecurrentDebitsNumberedFromTheSpinEdit) {
  TSaisieSEPA s = saisie(T::FinancesPrelevements);
  s.NumeroFichier = 4;
  s.BatchBooking = true;
  TSEPAVirement run(*db, services());
  const TResultatSEPA r = run.Executer(s);
  // The result gives the last number used: 4 for the first debits and 5 for the recurrent ones.
  EXPECT_EQ(r.NumeroFichier, 5);
  EXPECT_EQ(fichiers(), (QStringList{U("Prelevements_0750001A_004_20250120.xml"),
                                     U("Prelevements_0750001A_005_20250120.xml")}));
  EXPECT_EQ(QFileInfo(r.FichierFirst).fileName(), U("Prelevements_0750001A_004_20250120.xml"));
  // The lines shown to the user go in pairs, a heading and then the indented path.
  EXPECT_EQ(r.Lignes, (QStringList{U("Fichier de premier prélèvement - Fichier FIRST : "), U("   ") + r.FichierFirst,
                                   U("Fichier de prélèvement récurrent - Fichier RCUR : "), U("   ") + r.FichierRcur}));
  QFile first(r.FichierFirst), rcur(r.FichierRcur);
  ASSERT_TRUE(first.open(QIODevice::ReadOnly) && rcur.open(QIODevice::ReadOnly));
  const QString f = QString::fromUtf8(first.readAll()), c = QString::fromUtf8(rcur.readAll());
  EXPECT_TRUE(f.contains(U("<SeqTp>FRST</SeqTp>")) && f.contains(U("<CtrlSum>75.10</CtrlSum>")));
  // The blanks inside the name are kept as they are; the name may end with a blank or not, both
  // forms are accepted here.
  EXPECT_TRUE(f.contains(U("<Nm>L'HOPITAL    FILS </Nm>")) || f.contains(U("<Nm>L'HOPITAL    FILS</Nm>"))) << f.toStdString();
  EXPECT_TRUE(f.contains(U("<IBAN>FR7618206000010555566667776</IBAN>")) && f.contains(U("<BIC>AGRIFRPP882</BIC>")));
  EXPECT_TRUE(c.contains(U("<SeqTp>RCUR</SeqTp>")) && c.contains(U("<CtrlSum>32.35</CtrlSum>")));
  // Controler returns the faults it finds, so an empty list means the document passed.
  EXPECT_TRUE(sepa::Controler(f.toUtf8()).isEmpty() && sepa::Controler(c.toUtf8()).isEmpty());
  // The register, the marks and the receipts' file.
  EXPECT_EQ(registre(), U("2 SEPA FRST 4 604918QT-DFT-SDD-25020-004 2 75.10 | "
                          "2 SEPA RCUR 5 604918QT-DFT-SDD-25020-005 2 32.35"));
  EXPECT_EQ(scalar(U("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX")).value<DateTime>(), Maintenant.datePart());
  // All four payers are marked with the day of the run, those of the recurrent file as well as
  // those of the first one.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID between 740000 and 740003 and SEPA_LAST_PRELEV = ?"),
                   {QVariant::fromValue(Maintenant.datePart())}).toInt(), 4);
  // Each of the four receipts now points to its file. This link is what a later run uses to tell
  // that a receipt was already sent.
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where FICHIER_PAIEMENT is not null")).toInt(), 4);
  // The cover sheets: the totals of the files, the kind's titles.
  ASSERT_EQ(couvertures.size(), 2);
  EXPECT_EQ(couvertures[0].Variables.value(U("MontantVirement")).value<Money>(), Money::fromString(U("75.10")));
  EXPECT_EQ(couvertures[0].Variables.value(U("Title")).toString(), U("Bordereau des prélèvements : Fichier FIRST"));
  EXPECT_EQ(couvertures[1].Variables.value(U("first")).toString(), U("Fichier de prélèvement récurrent : Fichier RCUR"));
  EXPECT_EQ(couvertures[1].Variables.value(U("NombreVirement")).toInt(), 2);
  EXPECT_EQ(couvertures[0].Variables.value(U("Destinataire")).toString(), U("TRESOR PUBLIC PARIS TRESORERIE"));
  EXPECT_EQ(couvertures[0].Modele, U("DisquetteBanque/AccompagnementSupportMagnetique_Prelev_SEPA"));
  // Looks at the last list, since the summary of the created files closes the run.
  EXPECT_EQ(listes.last(), U("Fichiers créés |  | ") + r.Lignes.join(U(" / ")));

  // A second run of the day proposes 006; 004 is refused, nothing written.
  EXPECT_EQ(run.NumeroPropose(T::FinancesPrelevements), 6);
  EXPECT_EQ(run.NumeroPropose(T::BoursesVirements), 1);
  // The receipts are detached from their files, otherwise the second run would meet the question
  // on receipts already sent rather than the refusal of the number.
  exec(U("update FINANCES set FICHIER_PAIEMENT = null"));
  TSEPAVirement encore(*db, services());
  EXPECT_EQ(erreur(encore, s), U("Un fichier de ce jour porte déjà le numéro 004"));
  EXPECT_EQ(fichiers().size(), 2);
}

// With no first debit there is no FRST file, and the number typed must not be used up for nothing:
// the recurrent file gets 4 itself.
TEST_F(SepaVirementTest, OnlyRecurrentDebitsKeepTheNumber) {
  // This flag on a receipt is what moves it from the first to the recurrent file.
  exec(U("update FINANCES set SEPA_ISNOTFIRST = 1 where ID between 740000 and 740003"));
  TSaisieSEPA s = saisie(T::FinancesPrelevements);
  s.NumeroFichier = 4;
  TSEPAVirement run(*db, services());
  const TResultatSEPA r = run.Executer(s);
  EXPECT_EQ(r.NumeroFichier, 4);
  EXPECT_TRUE(r.FichierFirst.isEmpty());
  EXPECT_EQ(fichiers(), QStringList{U("Prelevements_0750001A_004_20250120.xml")});
  // All four receipts are in the one file: 75.10 + 32.35 = 107.45.
  EXPECT_EQ(registre(), U("2 SEPA RCUR 4 604918QT-DFT-SDD-25020-004 4 107.45"));
}

// A line of the photocopier taken off a refund of the restaurant (it moves
// no money): the refund is still one of the restaurant's, and the one
// spread over both services gains nothing from a withdrawn line either.
TEST_F(SepaVirementTest, ALineTakenOffARefundChoosesNoService) {
  // Two withdrawn lines are set up: a new one on refund 740005, and an existing line that is now
  // marked as withdrawn. Neither may count when the services of a refund are worked out.
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, SUPPRESSION, DATE_DELETE) "
         "values (740090, 740005, 740001, 3.00, 1, '2025-01-06')"));
  exec(U("update VENTILATION set SUPPRESSION = 1 where ID = 740001"));
  TSaisieSEPA s = saisie(T::FinancesVirements);
  // The first list holds the services ticked and the second those left out. A refund must have a
  // line in the first and none in the second, so the withdrawn line would exclude its refund if it
  // still counted.
  s.ConditionServices = TSEPAVirement::ConditionServices({1}, {2, 7, 5});
  QStringList tires;
  for (const TLigneSEPA& l : TSEPAVirement(*db).LireLignes(s, false)) tires << l.Tire;
  // Sorted here because the test is about which refunds are read, not their order.
  tires.sort();
  EXPECT_EQ(tires, (QStringList{U("FAURE Sophie"), U("ROUX Hervé")}));
  // The other way round: with service 7 alone ticked, the withdrawn lines are not enough to bring
  // a refund in.
  s.ConditionServices = TSEPAVirement::ConditionServices({7}, {1, 2, 5});
  EXPECT_TRUE(TSEPAVirement(*db).LireLignes(s, false).isEmpty());
}

// Refunds and scholarships are both transfers: one file per run with no sequence, and a numbering
// they share. The restaurant filter comes first, then the count without a filter, then a
// scholarship file made the same day.
TEST_F(SepaVirementTest, TransfersOfRefundsAndScholarships) {
  TSaisieSEPA s = saisie(T::FinancesVirements);
  // Only the restaurant ticked: the refund also spread over the photocopier is left out.
  s.ConditionServices = TSEPAVirement::ConditionServices({1}, {2, 7, 5});
  TSEPAVirement run(*db, services());
  const TResultatSEPA r = run.Executer(s);
  ASSERT_FALSE(r.Fichier.isEmpty());
  QFile f(r.Fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString doc = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(doc.contains(U("<NbOfTxs>1</NbOfTxs>")) && doc.contains(U("<Nm>FAURE SOPHIE</Nm>")));
  // The message identifier of a transfer ends with the establishment number without its letter,
  // 0750001 for 0750001A.
  EXPECT_TRUE(doc.contains(U("-F0750001</MsgId>")));
  EXPECT_EQ(r.Lignes, (QStringList{U("Fichier créé : "), U("   ") + r.Fichier}));
  // Every service: both refunds.
  TSaisieSEPA tous = saisie(T::FinancesVirements);
  tous.NumeroFichier = 2;
  // The lines are just read, so number 2 is not taken and remains free for the scholarship file
  // below.
  EXPECT_EQ(TSEPAVirement(*db).LireLignes(tous, false).size(), 2);
  // A scholarship file: the next number of the transfers of the day.
  TSaisieSEPA b = saisie(T::BoursesVirements);
  TSEPAVirement bourses(*db, services());
  b.NumeroFichier = bourses.NumeroPropose(T::BoursesVirements);
  // The refund file took number 1, and the scholarships go on from there although they are another
  // kind.
  EXPECT_EQ(b.NumeroFichier, 2);
  const TResultatSEPA rb = bourses.Executer(b);
  EXPECT_EQ(registre(), U("1 SEPA - 1 604918QT-DFT-SCT-25020-001-F0750001 1 15.50 | "
                          "0 SEPA - 2 604918QT-DFT-SCT-25020-002-F0750001 1 120.55"));
  ASSERT_EQ(couvertures.size(), 2);
  EXPECT_EQ(couvertures[1].Variables.value(U("Title")).toString(), U("Bordereau des règlements (Bourses)"));
  // The cover of a transfer leaves the creditor identifier empty, as it means something for debits
  // alone.
  EXPECT_EQ(couvertures[1].Variables.value(U("ICS")).toString(), QString());
  // Transfers leave the debit marks alone.
  EXPECT_TRUE(scalar(U("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX")).isNull());
}

// One faulty receipt is enough to give up the whole run. All the faults are gathered into one list
// first, so that they can be corrected in one go, and no file, register row or mark is left
// behind.
TEST_F(SepaVirementTest, AnomaliesAreListedAndNothingIsWritten) {
  const DateTime jour = DateTime::fromDate(2025, 1, 15);
  TSaisieSEPA s = saisie(T::FinancesPrelevements, jour, jour);
  TSEPAVirement run(*db, services());
  EXPECT_EQ(erreur(run, s), U("Traitement abandonné"));
  ASSERT_EQ(listes.size(), 1);
  // The lines that name a receipt follow the payers' names and not the receipt numbers: 740011,
  // 740012, then 740010. The two lines on the mandate carry no receipt number.
  EXPECT_EQ(listes[0],
            U("Anomalies de paiement | Veuillez corriger les erreurs dans les mouvements ou les responsables | "
              "Mouvement num : 740011 - ANOMALIE Mauvaisiban : IBAN invalide FR7630006000011234567890188 / "
              "Mouvement num : 740012 - ANOMALIE Negatif : montant négatif / "
              "Mouvement num : 740010 - ANOMALIE Sansbic : BIC non renseigné / "
              "La date de signature du mandat de prélèvement doit être renseignée / "
              "La Référence Unique de Mandat (RUM) de l'individu doit être renseignée"));
  EXPECT_TRUE(fichiers().isEmpty());
  EXPECT_EQ(registre(), QString());
  EXPECT_TRUE(scalar(U("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX")).isNull());
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where SEPA_LAST_PRELEV is not null and ID >= 740010")).toInt(), 0);
  // A mandate reference of an older database, over 35 characters; a BIC of bad shape.
  TLigneSEPA l;
  l.Fid = 1;
  l.Tire = U("X");
  l.RIB = U("FR7630006000011234567890189");
  l.BIC = U("PSSTFRPPPAR");
  l.Montant = Money::fromInt(1);
  l.DateRUM = jour;
  // One character more than the 35 allowed.
  l.RUM = QString(36, QLatin1Char('R'));
  EXPECT_EQ(run.Anomalie(l, T::FinancesPrelevements),
            U("La Référence Unique de Mandat (RUM) de l'individu dépasse 35 caractères"));
  // The same line passes as a transfer, because the mandate is checked for debits alone.
  EXPECT_EQ(run.Anomalie(l, T::FinancesVirements), QString());
  // Four characters cannot be a BIC, and this fault counts for transfers too.
  l.BIC = U("PSST");
  EXPECT_TRUE(run.Anomalie(l, T::FinancesVirements).startsWith(U("Mouvement num : 1 - X : BIC invalide ")));
}

// Saving the bank details is a side step of the run: if the database refuses it, the user is told
// why, yet the file is still made with the values typed.
TEST_F(SepaVirementTest, BankDetailsTheDatabaseRefusesAreSaidAndTheFileMadeWithThoseTyped) {
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  // The trigger refuses this one identifier, so the other updates of the establishment still work.
  // The value has 8 characters, which gets it past the field check and as far as the saving.
  exec(U("create trigger T_TEST_REFUS for ETABLISSEMENT before update as begin if (new.IDENT_PARTENAIRE = 'ZZTEST01') "
         "then exception E_TEST_REFUS; end"));
  const QVariant avant = scalar(U("select IDENT_PARTENAIRE from ETABLISSEMENT where ID = 1"));
  TSaisieSEPA s = saisie(T::FinancesPrelevements);
  s.IdentPartenaire = U("ZZTEST01");
  TSEPAVirement run(*db, services());
  const TResultatSEPA r = run.Executer(s);
  EXPECT_FALSE(r.FichierFirst.isEmpty());
  ASSERT_EQ(messages.filter(U("Les coordonnées bancaires de l'établissement n'ont pas été enregistrées")).size(), 1)
      << messages.join(U("\n")).toStdString();
  EXPECT_TRUE(messages.filter(U("Les coordonnées bancaires")).first().contains(U("refusé par le test")));
  // The refused update has left the old identifier in place.
  EXPECT_EQ(scalar(U("select IDENT_PARTENAIRE from ETABLISSEMENT where ID = 1")), avant);
}

// One payer has two receipts under two mandates, A and B. The signature date must be that of the
// receipt's own mandate: taking a single date per payer would put the wrong one on one of the two.
TEST_F(SepaVirementTest, EachReceiptGoesOutWithTheSignatureDateOfItsOwnMandate) {
  const DateTime jour = DateTime::fromDate(2025, 1, 8);
  TSEPAVirement run(*db, services());
  const TResultatSEPA r = run.Executer(saisie(T::FinancesPrelevements, jour, jour));
  EXPECT_TRUE(listes.filter(U("Anomalies")).isEmpty()) << listes.join(U("\n")).toStdString();
  ASSERT_FALSE(r.FichierFirst.isEmpty()) << messages.join(U("\n")).toStdString();
  QFile f(r.FichierFirst);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray doc = f.readAll();
  // Mandate and signature date of each transaction, in file order.
  QStringList mandats;
  const QString texte = QString::fromUtf8(doc);
  // Walks the document from one mandate tag to the next. The offsets are the tag lengths, 8 for
  // <MndtId> and 11 for <DtOfSgntr>, and the date is read as 10 characters, such as 2024-09-05.
  // Starting again at p + 1 prevents finding the same tag twice.
  for (qsizetype p = texte.indexOf(U("<MndtId>")); p >= 0; p = texte.indexOf(U("<MndtId>"), p + 1)) {
    const qsizetype d = texte.indexOf(U("<DtOfSgntr>"), p) + 11;
    mandats << texte.mid(p + 8, texte.indexOf(U("</MndtId>"), p) - p - 8) + U(" ") + texte.mid(d, 10);
  }
  EXPECT_EQ(mandats, (QStringList{U("RUM-680000-A 2024-09-05"), U("RUM-680000-B 2024-10-01"),
                                  U("RUM-680001-B 2024-10-02")}));
  // Two payers' debits: a sound pain.008.001.02 document.
  EXPECT_TRUE(texte.contains(U("<NbOfTxs>3</NbOfTxs>")) && texte.contains(U("<CtrlSum>125.00</CtrlSum>")));
  // Two separate checks: the official schema validates the structure, and Controler applies the
  // program's own rules.
  EXPECT_EQ(ValiderSchemaSEPA(doc, true), QStringList());
  EXPECT_EQ(sepa::Controler(doc), QStringList());
  EXPECT_EQ(registre(), U("2 SEPA FRST 1 604918QT-DFT-SDD-25020-001 3 125.00"));
}

// A wrong creditor identifier would have the bank reject the whole file, so the run stops before
// it leaves any trace: no file, no register row, no date on the payers and no link on the
// receipts.
TEST_F(SepaVirementTest, AMistypedCreditorIdentifierStopsTheRunAndMarksNothing) {
  // The school's identifier as it was typed: check digits 12 for 72.
  exec(U("update ETABLISSEMENT set ICS = 'FR12ZZZ123456' where ID = 1"));
  TSEPAVirement run(*db, services());
  EXPECT_EQ(erreur(run, saisie(T::FinancesPrelevements)),
            U("L'ICS de l'établissement est incorrect : FR12ZZZ123456\rSa clé de contrôle (12) ne correspond pas : "
              "vérifiez-le auprès de la banque."));
  EXPECT_TRUE(fichiers().isEmpty());
  EXPECT_EQ(registre(), QString());
  EXPECT_TRUE(scalar(U("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX")).isNull());
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID in (740000, 740001) and SEPA_LAST_PRELEV is not null")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where FICHIER_PAIEMENT is not null")).toInt(), 0);
  // Transfers need none: their file is made.
  TSEPAVirement virements(*db, services());
  // The wrong identifier is still in the table, and the transfer goes through all the same.
  EXPECT_FALSE(virements.Executer(saisie(T::FinancesVirements)).Fichier.isEmpty());
}

// The reference spoiled is the one on the receipt, not the one on the pupil, and the fault is
// reported against that receipt alone while the run is given up as a whole.
TEST_F(SepaVirementTest, AMandateReferenceTheBanksRefuseIsItsRowsAnomaly) {
  // The references cover a sign outside the set, an accented letter, and the three positions where
  // a slash is refused: at the start, at the end and doubled.
  for (const char* rum : {"RUM_740000", "RUM-Léa", "/RUM-740000", "RUM-740000/", "RUM//740000"}) {
    exec(U("update FINANCES set RUM = ? where ID = 740000"), {U(rum)});
    // The list is emptied for each reference, so the single entry expected below belongs to this
    // run.
    listes.clear();
    TSEPAVirement run(*db, services());
    EXPECT_EQ(erreur(run, saisie(T::FinancesPrelevements)), U("Traitement abandonné")) << rum;
    ASSERT_EQ(listes.size(), 1) << rum;
    EXPECT_TRUE(listes[0].contains(U("Mouvement num : 740000 - DUPONT Marie : la Référence Unique de Mandat (RUM) ") +
                                   U(rum)))
        << listes[0].toStdString();
    // The receipt prefix appears once, which shows that the three other receipts of the day raised
    // nothing.
    EXPECT_EQ(listes[0].count(U("Mouvement num")), 1) << "the other rows are sound";
    EXPECT_TRUE(fichiers().isEmpty()) << rum;
  }
  EXPECT_EQ(registre(), QString());
  EXPECT_TRUE(scalar(U("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX")).isNull());
  // Every sign of the SEPA set is taken.
  TLigneSEPA l;
  l.Tire = U("X");
  l.RIB = U("FR7630006000011234567890189");
  l.BIC = U("PSSTFRPPPAR");
  l.Montant = Money::fromInt(1);
  l.DateRUM = DateTime::fromDate(2024, 9, 2);
  // Holds the ends of the letter and digit ranges, the blank and the punctuation signs allowed.
  // Its slash stands alone and inside the text, so it is accepted.
  l.RUM = U("az AZ 09 /-?:().,'+");
  EXPECT_EQ(TSEPAVirement(*db).Anomalie(l, T::FinancesPrelevements), QString());
}

// A drawer's name the file would write empty: blank, or with no letter of
// the SEPA set once cleaned. The row is the pupil's anomaly: no file,
// nothing registered, the receipt left unmarked.
struct CasNomVide {
  T type;
  // The receipt whose drawer's name is replaced.
  int fid;
  // The pupil named in the message: the drawer's own name is blank or unreadable to the bank and
  // would not help to find the row.
  const char* eleve;
  // The end of the expected message, after "nom ". It says débiteur for a debit and bénéficiaire
  // for a transfer.
  const char* partie;
  // The name put into the receipt.
  const char* tire;
};

// Brings the whole SEPA fixture to a parameterised test, so that every case starts from its own
// database, folder and lists.
class SepaNomVideTest : public SepaVirementTest, public ::testing::WithParamInterface<CasNomVide> {};

TEST_P(SepaNomVideTest, IsTheNamedPupilsAnomalyAndNothingIsMade) {
  const CasNomVide& c = GetParam();
  // The name is spoiled in the table and not in the input, so the case passes through the reading
  // of the receipts as a real one would.
  exec(U("update FINANCES set TIRE = ? where ID = ?"), {U(c.tire), c.fid});
  TSEPAVirement run(*db, services());
  EXPECT_EQ(erreur(run, saisie(c.type)), U("Traitement abandonné"));
  ASSERT_EQ(listes.size(), 1);
  // Gives for instance "Mouvement num : 740006 - GIRARD Théo : nom du bénéficiaire (tiré) non
  // renseigné".
  const QString attendu = U("Mouvement num : ") + QString::number(c.fid) + U(" - ") + U(c.eleve) + U(" : nom ") +
                          U(c.partie);
  EXPECT_TRUE(listes[0].contains(attendu)) << listes[0].toStdString();
  EXPECT_EQ(listes[0].count(U("Mouvement num")), 1) << "the other rows are sound";
  EXPECT_TRUE(fichiers().isEmpty());
  EXPECT_EQ(registre(), QString());
  EXPECT_TRUE(scalar(U("select FICHIER_PAIEMENT from FINANCES where ID = ?"), {c.fid}).isNull());
  EXPECT_TRUE(messages.filter(U("a été créé")).isEmpty()) << messages.join(U("\n")).toStdString();
  EXPECT_TRUE(scalar(U("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX")).isNull());
}

// Three names are tried on a scholarship and on a debit: empty, blanks, and letters outside the
// SEPA set. The first two are reported as missing, while the third is quoted so that the user can
// see what was typed.
INSTANTIATE_TEST_SUITE_P(
    Tires, SepaNomVideTest,
    ::testing::Values(CasNomVide{T::BoursesVirements, 740006, "GIRARD Théo", "du bénéficiaire (tiré) non renseigné", ""},
                      CasNomVide{T::BoursesVirements, 740006, "GIRARD Théo", "du bénéficiaire (tiré) non renseigné", "   "},
                      CasNomVide{T::BoursesVirements, 740006, "GIRARD Théo", "du bénéficiaire « 王芳 »", "王芳"},
                      CasNomVide{T::FinancesPrelevements, 740000, "DUPONT Léa", "du débiteur (tiré) non renseigné", ""},
                      CasNomVide{T::FinancesPrelevements, 740000, "DUPONT Léa", "du débiteur (tiré) non renseigné", "   "},
                      CasNomVide{T::FinancesPrelevements, 740000, "DUPONT Léa", "du débiteur « 王芳 »", "王芳"}));

// The same refund period is run three times. The first run sends the receipts, the second is told
// not to include them again and finds nothing left, and the third is told to include them and
// makes a second file.
TEST_F(SepaVirementTest, ReceiptsAlreadySentAreAskedFor) {
  TSaisieSEPA s = saisie(T::FinancesVirements);
  TSEPAVirement run(*db, services());
  run.Executer(s);
  // The word SEPA stands once in each register row, as its format, so counting it counts the
  // files.
  ASSERT_EQ(registre().count(U("SEPA")), 1);
  // No: the receipts already sent are left out, nothing is left to send.
  s.NumeroFichier = 2;
  // Clears the messages of the first run, since the whole list is compared further down.
  messages.clear();
  const TResultatSEPA non = TSEPAVirement(*db, services()).Executer(s);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].startsWith(U("Ces mouvements figurent déjà dans un fichier de paiement :\r")));
  EXPECT_TRUE(questions[0].endsWith(U("\r\rLes inclure de nouveau ?")));
  EXPECT_TRUE(questions[0].contains(U("Mouvement num : 740004 - ROUX Hervé : 25.00")));
  EXPECT_TRUE(non.Fichier.isEmpty());
  EXPECT_EQ(messages, QStringList{U("Aucun encaissement fait sur cette période")});
  // Yes: sent again in file 002.
  reponse = true;
  // Number 2 can be used again here: the run answered by "no" made no file and so did not take it.
  const TResultatSEPA oui = TSEPAVirement(*db, services()).Executer(s);
  EXPECT_FALSE(oui.Fichier.isEmpty());
  EXPECT_EQ(scalar(U("select count(*) from FICHIER_PAIEMENT")).toInt(), 2);
}

// File, register row and marks stand or fall together. The failure is provoked at the register,
// and no file may remain in the folder, or it could be sent to the bank without the program
// knowing.
TEST_F(SepaVirementTest, AFailureOfTheMarksLeavesNoFile) {
  exec(U("create exception E_TEST_SEPA 'registre refusé'"));
  exec(U("create trigger T_TEST_SEPA for FICHIER_PAIEMENT before insert as begin exception E_TEST_SEPA; end"));
  TSEPAVirement run(*db, services());
  // Any standard exception will do: the point is what is left behind, not how the database words
  // its refusal.
  EXPECT_THROW(run.Executer(saisie(T::FinancesPrelevements)), std::exception);
  EXPECT_TRUE(fichiers().isEmpty()) << fichiers().join(U(", ")).toStdString();
  EXPECT_TRUE(scalar(U("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX")).isNull());
  // This counts the payer when the mark is absent, so 1 means unmarked.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID = 740000 and SEPA_LAST_PRELEV is null")).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where FICHIER_PAIEMENT is not null")).toInt(), 0);
}

TEST_F(SepaVirementTest, AFolderThatRefusesTheFileIsSaidInFrenchAndMarksNothing) {
  // Has to stay alive for the whole test, as it provides the folder that refuses writing and the
  // path expected in the message.
  const DossierRefuse refuse;
  TSaisieSEPA s = saisie(T::FinancesPrelevements);
  s.Dossier = refuse.chemin();
  TSEPAVirement run(*db, services());
  // The message gives the full path and the reason in French, so the user can tell a rights
  // problem from a wrong folder.
  EXPECT_EQ(erreur(run, s), U("Impossible d'écrire le fichier ") +
                                refuse.fichier(U("Prelevements_0750001A_001_20250120.xml")) +
                                U(" : accès refusé : pas de droit d'écriture sur le dossier ou le fichier"));
  EXPECT_TRUE(messages.filter(U("a été créé")).isEmpty()) << messages.join(U(" / ")).toStdString();
  EXPECT_EQ(registre(), QString());
  EXPECT_TRUE(scalar(U("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX")).isNull());
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where FICHIER_PAIEMENT is not null")).toInt(), 0);
}

// The payers are marked in groups of at most 31. The first part checks how the groups are cut, the
// second that a run over several groups leaves no payer out.
TEST_F(SepaVirementTest, LastDebitDatesInBatchesOf31) {
  // Makes n individuals with two receipts each, so a cut that counted receipts instead of
  // individuals would give other sizes.
  auto lignes = [](int n) {
    QList<TLigneSEPA> l;
    for (int i = 0; i < n; ++i) {
      TLigneSEPA x;
      x.Individu = 100 + i;
      l << x << x;  // two receipts of the same individual count once
    }
    return l;
  };
  // Reduces the groups to their sizes, which is all that is compared.
  auto tailles = [](const QList<QList<int>>& lots) {
    QList<int> t;
    for (const auto& l : lots) t << int(l.size());
    return t;
  };
  EXPECT_EQ(tailles(TSEPAVirement::LotsIndividus(lignes(31))), QList<int>{31});
  // Two full groups and the remainder: 31 + 31 + 3 = 65.
  EXPECT_EQ(tailles(TSEPAVirement::LotsIndividus(lignes(65))), (QList<int>{31, 31, 3}));
  EXPECT_EQ(tailles(TSEPAVirement::LotsIndividus(lignes(30))), QList<int>{30});
  // 65 pupils with one first debit each: every one marked.
  for (int i = 0; i < 65; ++i) {
    const int id = 740100 + i;
    // The individual and the receipt share one number, 740100 to 740164, which keeps the two
    // inserts and the count at the end simple.
    exec(U("insert into INDIVIDU (ID, NOM, PRENOM, DIVISION, REGIME, STATUT, ETABLISSEMENT, RUM, DATE_RUM) values "
           "(?, 'LOT', ?, 1, 1, 1, 1, ?, '2024-09-02')"),
         {id, QString::number(i), U("RUM-") + QString::number(id)});
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, RUM, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, RIB, BIC) "
           "values (?, ?, 1.01, 'LOT', ?, '2025-01-07 10:00:00', 4, 1, 'FR7630006000011234567890189', 'PSSTFRPPPAR')"),
         {id, id, U("RUM-") + QString::number(id)});
  }
  // 7 January keeps the four receipts of 6 January out of the run, so the count and total are
  // those of the 65 rows alone.
  const DateTime jour = DateTime::fromDate(2025, 1, 7);
  TSEPAVirement run(*db, services());
  run.Executer(saisie(T::FinancesPrelevements, jour, jour));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID >= 740100 and SEPA_LAST_PRELEV = ?"),
                   {QVariant::fromValue(Maintenant.datePart())}).toInt(), 65);
  // A single file holds them all, as the groups concern the marks and not the file: 65 x 1.01 =
  // 65.65.
  EXPECT_EQ(registre(), U("2 SEPA FRST 1 604918QT-DFT-SDD-25020-001 65 65.65"));
}

// The statement is put together from optional pieces, so it is prepared with all the filters on
// for the three kinds and both values of the first debit flag, six statements in all. Preparing
// finds a wrong column or alias without needing any matching row.
TEST_F(SepaVirementTest, EveryStatementIsAcceptedByTheServer) {
  QStringList sql;
  for (T t : {T::BoursesVirements, T::FinancesVirements, T::FinancesPrelevements})
    for (bool first : {true, false}) {
      TSaisieSEPA s = saisie(t);
      s.Conditions = TSEPAVirement::ConditionsSQL(
          {U("INDIVIDU.ETABLISSEMENT in (1,2)"), U("INDIVIDU.DIVISION in (1)"), U("INDIVIDU.REGIME in (1,3)")},
          DateTime::fromDate(2025, 1, 1), DateTime::fromDate(2025, 1, 31));
      s.ConditionServices = TSEPAVirement::ConditionServices({1, 2}, {5, 7});
      sql << TSEPAVirement::Requete(s, first);
    }
  // The helper returns the statements that were refused, so an empty list means all six were
  // accepted.
  EXPECT_EQ(PreparerRequetes(*db, sql), QStringList());
}

// The run saves the school's bank details and marks the receipts: a profile
// that may not change the receipts of the file's kind (domain 6 for the
// scholarships, 1 for the others) is refused before anything, the details
// and the receipts as they were; given the change right it saves them.
TEST_F(SepaVirementTest, OnlyAProfileThatMayChangeTheReceiptsSavesTheBankDetails) {
  Ecole::Droits::AjouterConsultation(*db);
  struct Cas {
    // The rights given on receipts and on scholarships, then whether the run may write. In the
    // refused cases the domain that does not concern the kind holds the higher value, which shows
    // that it cannot make up for the right one.
    T type;
    int encaissement, bourses;
    bool ecrit;
  };
  // The refused cases come first on purpose of the checks below: the folder and the questions are
  // shared by the whole loop and are still empty at that point.
  for (const Cas& c : {Cas{T::FinancesPrelevements, 1, 1111, false}, Cas{T::FinancesVirements, 1, 1111, false},
                       Cas{T::BoursesVirements, 1111, 1, false}, Cas{T::FinancesPrelevements, 101, 1, true},
                       Cas{T::BoursesVirements, 1, 101, true}}) {
    SCOPED_TRACE(std::to_string(int(c.type)) + " " + std::to_string(c.encaissement) + " " + std::to_string(c.bourses));
    // The loop shares one database, so the bank details and the links of the receipts are put back
    // before each case.
    exec(U("update ETABLISSEMENT set CLE_RIB = 'FR7630006000011234567890189', IDENT_PARTENAIRE = null where ID = 1"));
    exec(U("update FINANCES set FICHIER_PAIEMENT = null"));
    TSaisieSEPA s = saisie(c.type);
    s.IBANEtab = s.IBANDFT;  // a guardian's account typed in the school's place
    s.IdentPartenaire = U("ZZTEST01");
    // Taken after the reset and before the login, so a difference later on can come from the run
    // alone.
    const QStringList avant = LignesTables(*db, {"FINANCES", "FICHIER_PAIEMENT"});
    QString refus;
    {
      // The login is limited to this block, so the values are read back once it has ended.
      LoginConsultation login(*db, {{"ENCAISSEMENT", c.encaissement}, {"BOURSES", c.bourses}});
      TSEPAVirement run(*db, services());
      refus = erreur(run, s);
    }
    const QString rib = scalar(U("select CLE_RIB from ETABLISSEMENT where ID = 1")).toString();
    const QString ident = scalar(U("select IDENT_PARTENAIRE from ETABLISSEMENT where ID = 1")).toString();
    if (c.ecrit) {
      // Just the refusal by the profile is ruled out here. What is checked next is that the
      // details were saved.
      EXPECT_NE(refus, U("Votre profil ne permet pas de modifier"));
      // The account is stored without blanks and in capitals, so the typed form is brought to the
      // same shape before comparing.
      EXPECT_EQ(rib, s.IBANDFT.remove(QLatin1Char(' ')).toUpper());
      EXPECT_EQ(ident, U("ZZTEST01"));
    } else {
      EXPECT_EQ(refus, U("Votre profil ne permet pas de modifier"));
      EXPECT_EQ(rib, U("FR7630006000011234567890189"));
      EXPECT_EQ(ident, QString());
      EXPECT_EQ(LignesTables(*db, {"FINANCES", "FICHIER_PAIEMENT"}), avant);
      EXPECT_TRUE(fichiers().isEmpty());
      // The refusal comes before the question on receipts already sent, so the user is not asked
      // anything first.
      EXPECT_TRUE(questions.isEmpty());
    }
  }
}

// The mandate references of the "Utilitaires" need their function (3).
TEST_F(SepaVirementTest, TheMandateReferencesNeedTheToolsFunction) {
  Ecole::Droits::AjouterConsultation(*db);
  const QStringList avant = LignesTables(*db, {"INDIVIDU"});
  {
    // A profile without the tools function. The block ends this login before the next one, which
    // has the function, is opened.
    LoginConsultation login(*db);
    try {
      // The false asks for all references to be written again, so a run that was not refused would
      // change the table and show in the comparison below.
      TRUMAuto::Executer(*db, QString(), QString(), false, [](int id) { return U("REF-") + QString::number(id); });
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Vous n'avez pas accés à cette fonction"));
    }
  }
  EXPECT_EQ(LignesTables(*db, {"INDIVIDU"}), avant);
  LoginConsultation outils(*db, {{"OUTILS", 1}});
  EXPECT_GT(TRUMAuto::Executer(*db, QString(), QString(), false, [](int id) { return U("REF-") + QString::number(id); }),
            0);
}

// Gives the start-up update a group name of its own while keeping the same data and clock.
class MajPremierPrelevementTest : public SepaVirementTest {};

// The update is tried in its successive states: already done, last file too old, last file recent,
// and started again. Whether it runs depends on the "done" flag, where 0 and null both mean not
// yet.
TEST_F(MajPremierPrelevementTest, MarksEarlierDebitsOnce) {
  // The procedure already done: nothing.
  exec(U("update PARAMETRES_GENERAUX set SEPA_FIRST_PROCEDURE_DONE = 1, LAST_FILE_PRELEV_SEPA = '2024-12-20'"));
  MajPremierPrelevementSEPA(*db);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where ID = 740000 and SEPA_ISNOTFIRST = 1")).toInt(), 0);
  // The last file 14 months ago: no row changed, the procedure marked done.
  exec(U("update PARAMETRES_GENERAUX set SEPA_FIRST_PROCEDURE_DONE = 0, LAST_FILE_PRELEV_SEPA = '2023-11-15'"));
  MajPremierPrelevementSEPA(*db);
  // These two rows were already flagged, which is why the count is not zero although the update
  // changed nothing.
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where SEPA_ISNOTFIRST = 1 and ID >= 740000")).toInt(), 2);
  EXPECT_EQ(scalar(U("select SEPA_FIRST_PROCEDURE_DONE from PARAMETRES_GENERAUX")).toInt(), 1);
  // Two months ago (D = 20 November 2024): the debit receipts with a mandate
  // from 5 November on, and their individuals.
  exec(U("update PARAMETRES_GENERAUX set SEPA_FIRST_PROCEDURE_DONE = null, LAST_FILE_PRELEV_SEPA = '2024-11-20'"));
  // Moves this receipt to the day before the limit. The limit is 15 days before the last file, 20
  // November - 15 = 5 November, so 4 November must be left out.
  exec(U("update FINANCES set DATE_ENCAISSEMENT = '2024-11-04 10:00:00' where ID = 740001"));
  MajPremierPrelevementSEPA(*db);
  QStringList marques;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    // Ordered by number so that the rows can be compared as a plain list.
    Statement st(tr, U("select ID from FINANCES where SEPA_ISNOTFIRST = 1 and ID >= 740000 order by ID"));
    st.open();
    while (st.next()) marques << st.value(0).toString();
    tr.commit();
  }
  // 740012 (-5.00) counts too: only a zero amount is left out; 740013 has no mandate.
  EXPECT_EQ(marques, (QStringList{U("740000"), U("740002"), U("740003"), U("740010"), U("740011"), U("740012"),
                                  U("740014")}));
  // One individual for each of the seven receipts marked, dated with the last file and not with
  // today.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where SEPA_LAST_PRELEV = '2024-11-20' and ID >= 740000")).toInt(), 7);
  EXPECT_TRUE(scalar(U("select SEPA_LAST_PRELEV from INDIVIDU where ID = 740001")).isNull());
  // A second start: nothing more.
  exec(U("update FINANCES set SEPA_ISNOTFIRST = null where ID = 740000"));
  // The flag was cleared on one receipt just before. It stays cleared, which proves that the
  // update did not run a second time.
  MajPremierPrelevementSEPA(*db);
  EXPECT_TRUE(scalar(U("select SEPA_ISNOTFIRST from FINANCES where ID = 740000")).isNull());
}

}  // namespace

namespace {

namespace I = Ecole::Sepa::Individu;

// Adds to the SEPA fixture a reader for a pupil's reference and a selection limited to the pupils
// it added, so the school's other pupils do not enter the counts.
class RUMAutoTest : public SepaVirementTest {
protected:
  // A null reference comes back as an empty string, so this cannot tell the two apart; where null
  // matters the test counts in SQL.
  QString rum(int id) { return scalar(U("select RUM from INDIVIDU where ID = ?"), {id}).toString(); }
  // Opens with "and" because it is appended to the where clause of the statement.
  const QString selection = U("and INDIVIDU.ID between 740000 and 740014");
};

// Follows the writing of references through its two modes, then checks that a failure half-way
// undoes everything and that nothing starts without a creditor identifier on the main
// establishment.
TEST_F(RUMAutoTest, OnlyEmptyReferencesByDefaultAndOneTransaction) {
  // The frame's joins name the table INDIVIDU: the statement must accept them.
  EXPECT_EQ(PreparerRequetes(*db, {TRUMAuto::Requete(SelectionIndividus::GetSQLJoins(),
                                                     U("and INDIVIDU.ETABLISSEMENT in (1) and division.ID in (1)"), true)}),
            QStringList());
  auto reference = [](int id) { return U("REF-") + QString::number(id); };
  // Records who the generator is called for, and in what order, which the returned count alone
  // would not show.
  QList<int> vus;
  const int n = TRUMAuto::Executer(*db, SelectionIndividus::GetSQLJoins(), selection, true,
                                   [&](int id) { vus << id; return reference(id); });
  // Only the pupils without a reference: Roux, Faure, Girard and Sansrum.
  EXPECT_EQ(vus, (QList<int>{I::Roux, I::Faure, I::Girard, I::SansRum}));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(TRUMAuto::Message(n), U("4 RUM ont été mis à jour"));
  EXPECT_EQ(rum(I::Roux), U("REF-740004"));
  EXPECT_EQ(rum(I::Dupont), U("RUM-740000"));
  // Every reference: those that differ are written, the same ones counted out.
  const int tous = TRUMAuto::Executer(*db, SelectionIndividus::GetSQLJoins(), selection, false, reference);
  // Twelve pupils are in the selection, and the four filled just before get the same reference
  // again: they are not counted, which leaves 8.
  EXPECT_EQ(tous, 12 - 4);
  EXPECT_EQ(rum(I::Dupont), U("REF-740000"));
  // A clash on one individual: nothing written, the error raised.
  exec(U("update INDIVIDU set RUM = null where ID between 740000 and 740014"));
  try {
    // The generator fails at one pupil in the middle of the run, in the way a reference used twice
    // would.
    TRUMAuto::Executer(*db, SelectionIndividus::GetSQLJoins(), selection, true, [&](int id) {
      if (id == I::Petit) throw Error(U("La référence de mandat X est déjà utilisée par un autre individu"));
      return reference(id);
    });
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("La référence de mandat X est déjà utilisée par un autre individu"));
  }
  // Zero, including the pupils handled before the failure: the references are written in one
  // transaction, all or none.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where RUM is not null and ID between 740000 and 740014")).toInt(), 0);
  // No ICS for the main establishment.
  exec(U("update ETABLISSEMENT set ICS = null where ID = 1"));
  // EXPECT_THROW checks the type alone, so the message is checked in an inner catch that then
  // throws the error on.
  EXPECT_THROW(
      {
        try {
          TRUMAuto::Executer(*db, SelectionIndividus::GetSQLJoins(), selection, true, reference);
        } catch (const Error& e) {
          EXPECT_EQ(e.message(), U("Vous devez renseigner l'ICS de l'établissement principal"));
          throw;
        }
      },
      Error);
}

}  // namespace
