// The small deletion and repair dialogs' rules on the school: movements and
// passages of a period past the triggers, the cafeteria reset, the photo
// folders, the homonymous divisions, the undo of the scholarship
// processing, the guardian copy and the history purge.
#include "admin/outils_maintenance.h"
#include "admin/outils_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/testing/lignes_tables.h"

namespace {

// Both days belong to the period: the tests pass the 31st, and the code turns it into "before 1
// February".
const DateTime Janvier1 = DateTime::fromDate(2025, 1, 1), Janvier31 = DateTime::fromDate(2025, 1, 31);

// Adds two snapshots to the shared fixture. A test takes them before the deletion and compares
// them after, which shows side effects that the deleted tables would not reveal.
class OutilsMaintenanceTest : public OutilsTest {
protected:
  // The wallets' figures and the triggers' switches, which the deletions leave alone.
  QString portesMonnaie() {
    // One text such as "12/340/215": the count, the sum paid and the sum consumed. Coalesce turns
    // a null figure into 0, so it cannot hide in the sums.
    return scalar(U("select count(*) || '/' || sum(coalesce(PAYE, 0)) || '/' || sum(coalesce(CONSOMME, 0)) from "
                    "PORTE_MONNAIE")).toString();
  }
  int triggersInactifs() {
    // Counts over the whole database, so a trigger left switched off on any table shows. A null
    // flag is counted as active.
    return nombre(U("select count(*) from RDB$TRIGGERS where coalesce(RDB$TRIGGER_INACTIVE, 0) = 1"));
  }
};

TEST_F(OutilsMaintenanceTest, DefinitiveDeletionOfThePickedIndividuals) {
  // The definitive deletion asks through DemandeOuiNon, answered from `ouiNon`; the Confirmer
  // questions of the other tests take theirs from `answers`.
  reponses.ouiNon = {false};
  EXPECT_FALSE(SupprimerIndividusDefinitivement(requete, U("id in (611000, 611003)")));
  // The journal holds question and message in order, so this also fixes that a refusal is
  // announced, with the exact text.
  EXPECT_EQ(reponses.journal, (QStringList{
      S("oui/non (non): Attention, vous allez supprimer définitivement les individus sélectionnés. \r\rConfirmez ?"),
      S("message: Suppression annulée")}));
  EXPECT_TRUE(existe("INDIVIDU", O::Zero));
  reponses.ouiNon = {true};
  EXPECT_TRUE(SupprimerIndividusDefinitivement(requete, U("id in (611000, 611003)")));
  EXPECT_EQ(reponses.lastText(), S("Suppression terminée"));
  EXPECT_FALSE(existe("INDIVIDU", O::Zero));
  EXPECT_FALSE(existe("INDIVIDU", O::SansDivision));
  // The deletion must leave no trace in SUP_INDIVIDU for either id.
  EXPECT_EQ(nombre(U("select count(*) from SUP_INDIVIDU where ID in (611000, 611003)")), 0) << "no backup";
  // Nobody picked: said before the question, nothing run.
  const int questions = int(reponses.journal.size());
  // The journal's length was noted just before, so mid() returns the new entries alone. A single
  // message there proves that the question was not asked.
  EXPECT_FALSE(SupprimerIndividusDefinitivement(requete, QString()));
  EXPECT_EQ(reponses.journal.mid(questions), (QStringList{S("message: Aucun individu sélectionné")}));
}

TEST_F(OutilsMaintenanceTest, MovementsOfAPeriodGoWithTheirLinesWalletsAndTriggersUntouched) {
  const QString pm = portesMonnaie();
  const int inactifs = triggersInactifs();
  // Counts what must survive: everything outside the half-open January range. After the deletion
  // it must equal the size of the whole table.
  const int avant = nombre(U("select count(*) from FINANCES where DATE_ENCAISSEMENT < '2025-01-01' or "
                             "DATE_ENCAISSEMENT >= '2025-02-01'"));
  reponses.answers = {MsgButton::Non};
  EXPECT_FALSE(SupprimerMouvementsPeriode(requete, U("Période du 01/01/2025 au 31/01/2025"), Janvier1, Janvier31));
  EXPECT_TRUE(existe("FINANCES", O::RemiseOrdre1));
  reponses.answers = {MsgButton::Oui};
  EXPECT_TRUE(SupprimerMouvementsPeriode(requete, U("Période du 01/01/2025 au 31/01/2025"), Janvier1, Janvier31));
  // The refused call left one entry, its question, which mid(1) skips. The accepted call adds a
  // question and a message, so two entries remain.
  EXPECT_EQ(reponses.journal.mid(1), (QStringList{
      S("question: Confirmer la suppression des mouvements : Période du 01/01/2025 au 31/01/2025"),
      S("message: Les mouvements ont été supprimés")}));
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where DATE_ENCAISSEMENT >= '2025-01-01' and DATE_ENCAISSEMENT < "
                     "'2025-02-01'")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), avant) << "the others stay";
  // No statement deletes from VENTILATION: this row can only leave through the cascade, which must
  // therefore still work while the user triggers are bypassed.
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ID = 611020")), 0) << "its lines went with it";
  EXPECT_EQ(portesMonnaie(), pm) << "no wallet updated";
  EXPECT_EQ(triggersInactifs(), inactifs);
}

TEST_F(OutilsMaintenanceTest, PassagesOfAPeriodAndAnEmptyPeriod) {
  const QString pm = portesMonnaie();
  const int inactifs = triggersInactifs();
  reponses.answers = {MsgButton::Oui, MsgButton::Oui};
  // The same day at both ends covers that single day, from 1 January 2030 up to but not including
  // the 2nd. A period without passages still succeeds and shows its message.
  const DateTime vide = DateTime::fromDate(2030, 1, 1);
  EXPECT_TRUE(SupprimerPassagesPeriode(requete, U("Période du 01/01/2030 au 01/01/2030"), vide, vide));
  EXPECT_TRUE(reponses.lastText().startsWith(S("Les passages ont été supprimés. \r Il est vivement conseillé")));
  const int total = nombre(U("select count(*) from PASSAGE"));
  // A one-day period in the middle of the data: if the upper bound were the day itself, the range
  // would be empty and no row would go.
  EXPECT_TRUE(SupprimerPassagesPeriode(requete, U("Période du 20/01/2025 au 20/01/2025"),
                                       DateTime::fromDate(2025, 1, 20), DateTime::fromDate(2025, 1, 20)));
  EXPECT_EQ(nombre(U("select count(*) from PASSAGE where JOUR = '2025-01-20'")), 0);
  // Fewer rows than before but not none: the deletion took effect and stayed within its day.
  EXPECT_LT(nombre(U("select count(*) from PASSAGE")), total);
  EXPECT_GT(nombre(U("select count(*) from PASSAGE")), 0);
  EXPECT_EQ(portesMonnaie(), pm);
  EXPECT_EQ(triggersInactifs(), inactifs);
}

// Pure text building, hence a plain TEST without the database fixture.
TEST(OutilsResetCafeteria, WhereTextFromTheFramesAndTheStatusBoxes) {
  struct Cas {
    QStringList cadres;
    bool eleve, commensal;
    const char* attendu;
  };
  // The double spaces are part of the expected text, since the pieces are joined with their own
  // blanks. Two boxes ticked and none ticked give the same result, and the empty frame between two
  // others adds no second AND.
  const Cas cas[] = {
      {{}, true, true, " where  pm.service=5 "},
      {{}, false, false, " where  pm.service=5 "},
      {{}, true, false, " where  statut =1 and  pm.service=5 "},
      {{}, false, true, " where  statut =2 and  pm.service=5 "},
      {{U("DIVISION in (1)"), QString(), U("REGIME in (2)")}, true, true,
       " where DIVISION in (1) AND REGIME in (2) and  pm.service=5 "},
      {{U("DIVISION in (1)")}, false, true, " where DIVISION in (1) AND  statut =2 and  pm.service=5 "},
  };
  for (const Cas& c : cas) EXPECT_EQ(WhereResetCafeteria(c.cadres, c.eleve, c.commensal), S(c.attendu));
}

TEST_F(OutilsMaintenanceTest, CafeteriaResetTouchesTheSelectedCafeteriaWalletsOnly) {
  reponses.answers = {MsgButton::Oui};
  // The condition becomes " where DIVISION in (611000) AND  statut =1 and  pm.service=5 ", so
  // division, status and service must all match.
  EXPECT_TRUE(ResetPorteMonnaieCafeteria(requete, WhereResetCafeteria({U("DIVISION in (611000)")}, true, false)));
  EXPECT_EQ(reponses.lastText(), S("Traitement terminé"));
  // Three wallets, three outcomes: 611001 meets every test and is zeroed, 611002 fails on the
  // status and wallet 9 on the division.
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where ID = 611001 and PAYE = 0 and CONSOMME = 0")), 1);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where ID = 611002 and CONSOMME > 0")), 1) << "a commensal";
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where ID = 9 and PAYE = 20")), 1) << "another division";
}

TEST_F(OutilsMaintenanceTest, PhotoFoldersListedOnceAndRewrittenCaseInsensitively) {
  // Two levels go: first "\1.jpg", then "\6A". A file name without a folder has nothing left.
  EXPECT_EQ(DossierPhotoCandidat(U("C:\\Photos\\2024\\6A\\1.jpg")), U("C:\\Photos\\2024"));
  EXPECT_EQ(DossierPhotoCandidat(U("1.jpg")), QString());
  // The old folder occurs twice in lower case. The first is found despite the case and replaced;
  // the second stays as written.
  EXPECT_EQ(RemplacerDossierPhoto(U("c:\\photos\\2024\\c:\\photos\\2024.jpg"), U("C:\\Photos\\2024"), U("E:\\Im")),
            U("E:\\Im\\c:\\photos\\2024.jpg"))
      << "the first occurrence only";
  const QStringList dossiers = DossiersPhotosCandidats(requete);
  // Two entries match when case is ignored, because the duplicates are removed on the exact text
  // and each spelling counts as a folder.
  EXPECT_EQ(dossiers.filter(U("hotos\\2024"), Qt::CaseInsensitive).size(), 2);
  EXPECT_TRUE(dossiers.contains(U("D:\\Autres")));
  // Turning the list into a set would shrink it if a folder were listed twice.
  EXPECT_EQ(dossiers.size(), QSet<QString>(dossiers.begin(), dossiers.end()).size());
  // A folder found in no path changes nothing, yet the call ends normally with its message and
  // returns 0.
  EXPECT_EQ(ReecrireDossierPhotos(requete, U("Z:\\Nulle\\Part"), U("E:\\Images")), 0);
  EXPECT_EQ(reponses.lastText(), S("Traitement terminé"));
  // Both paths under the old folder are changed, and the count says so. The part after the folder,
  // such as "\6A\611010.jpg", must survive, and the path under D:\Autres must stay.
  EXPECT_EQ(ReecrireDossierPhotos(requete, U("C:\\Photos\\2024"), U("E:\\Images")), 2);
  EXPECT_EQ(scalar(U("select PHOTO_FILENAME from INDIVIDU where ID = 611010")).toString(), U("E:\\Images\\6A\\611010.jpg"));
  EXPECT_EQ(scalar(U("select PHOTO_FILENAME from INDIVIDU where ID = 611011")).toString(), U("E:\\Images\\6A\\611011.jpg"));
  EXPECT_EQ(scalar(U("select PHOTO_FILENAME from INDIVIDU where ID = 611012")).toString(), U("D:\\Autres\\X\\611012.jpg"));
}

// A new folder that would make a photo's path longer than the column holds
// (255): refused before anything is written, in French, naming the
// individual and the lengths; no path is cut and none is rewritten.
TEST_F(OutilsMaintenanceTest, APhotoPathTooLongForItsColumnIsRefusedBeforeAnyRewrite) {
  // Puts every id and path in one text. The inner query sorts by id, so the two snapshots compare
  // equal unless a path has changed.
  const QString avant = scalar(U("select list(ID || '=' || PHOTO_FILENAME, '|') from (select ID, PHOTO_FILENAME from "
                                 "INDIVIDU where PHOTO_FILENAME is not null order by ID)")).toString();
  // The prefix has 47 characters and the filler 220, so the folder alone makes 267. With
  // "\6A\611010.jpg" the path would reach 281, well over 255.
  const QString nouveau = S("E:\\Établissement Jean-de-La-Fontaine d'Aubigné\\") + QString(220, QLatin1Char('x'));
  try {
    ReecrireDossierPhotos(requete, U("C:\\Photos\\2024"), nouveau);
    ADD_FAILURE() << "no refusal";
  } catch (const Error& e) {
    // The message must let the user find the row, so it names the individual and the limit. 611010
    // is the one reported because the check stops at the first path that is too long.
    EXPECT_TRUE(e.message().contains(U("611010"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(U("255"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().startsWith(U("Le chemin de la photo"))) << e.message().toStdString();
  }
  // The exception leaves before the closing message, so the journal must not end on a success
  // text.
  EXPECT_NE(reponses.lastText(), S("Traitement terminé"));
  EXPECT_EQ(scalar(U("select list(ID || '=' || PHOTO_FILENAME, '|') from (select ID, PHOTO_FILENAME from "
                     "INDIVIDU where PHOTO_FILENAME is not null order by ID)")).toString(),
            avant);
}

TEST_F(OutilsMaintenanceTest, HomonymousDivisionsMergeIntoTheFirstByCycleAndPrimeEntree) {
  // An individual without a division must be present, or the check on the empty division below
  // would prove nothing: with NOT IN, his null would keep any division from being found empty.
  ASSERT_TRUE(existe("INDIVIDU", O::SansDivision));
  // The empty division has an access rule (with a reader) and a fee: they
  // go with it, as with a division deleted in its window.
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI, "
         "SAMEDI, DIMANCHE, DEBUT, FIN) values (611019, 1, 1, 2, ?, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00', "
         "'1899-12-30 14:00:00')"),
       {O::DivisionVide});
  // Hangs on the access rule just inserted, two levels below the division, to show that the
  // deletion reaches that far.
  exec(U("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (611019, 611019, 1)"));
  exec(U("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, DATE_FRAIS, MONTANT, MONTANT_REEL) values (611019, 2, ?, "
         "1, '2024-09-02', 10.00, 10.00)"),
       {O::DivisionVide});
  const QStringList memo = FusionnerDivisionsHomonymes(requete);
  // Three divisions are called "6A". The kept one is not reported, so the memo has one line for
  // each of the two that disappear.
  EXPECT_EQ(memo, (QStringList{U("6A"), U("6A")}));
  EXPECT_EQ(reponses.lastText(), S("Traitement terminé\rVérifier les propriétés des divisions restantes"));
  // 2_1 wins on the cycle over 1_0 and on the entry flag over 2_0, which checks both descending
  // sort keys.
  EXPECT_TRUE(existe("DIVISION", O::Div6A_2_1));
  EXPECT_FALSE(existe("DIVISION", O::Div6A_1_0));
  EXPECT_FALSE(existe("DIVISION", O::Div6A_2_0));
  EXPECT_TRUE(existe("DIVISION", O::Div6a)) << "6a is not 6A";
  EXPECT_FALSE(existe("DIVISION", O::DivisionVide)) << "empty divisions go first, despite an individual without";
  EXPECT_EQ(nombre(U("select count(*) from ACCES where REGROUPEMENT = 2 and VALEUR = ") + QString::number(O::DivisionVide)), 0)
      << "its access rule went with it";
  EXPECT_EQ(nombre(U("select count(*) from ACCES_LECTEURS where ACCES = 611019")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 611019")), 0) << "its fee went with it";
  // All three individuals end up on the kept division, whichever "6A" they belonged to before.
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where ID in (611010, 611011, 611012) and DIVISION = 611012")), 3);
  EXPECT_EQ(nombre(U("select DIVISION from INDIVIDU where ID = 611013")), O::Div6a);
  // The rows of grouping 2 follow the merge in ACCES, SUSPENSION and FRAIS_LIEN alike. The row of
  // grouping 1 keeps its value, since its number is not a division.
  EXPECT_EQ(nombre(U("select VALEUR from ACCES where ID = 611010")), O::Div6A_2_1);
  EXPECT_EQ(nombre(U("select VALEUR from ACCES where ID = 611011")), 611010) << "a regime's access (grouping 1)";
  EXPECT_EQ(nombre(U("select VALEUR from SUSPENSION where ID = 611010")), O::Div6A_2_1);
  EXPECT_EQ(nombre(U("select VALEUR from FRAIS_LIEN where ID = 611010")), O::Div6A_2_1);
  // A fee of "6a" stays where it was, as that division takes no part in the merge.
  EXPECT_EQ(nombre(U("select VALEUR from FRAIS_LIEN where ID = 611011")), O::Div6a);
  // A designation met once forms a group of its own and comes through untouched.
  EXPECT_EQ(nombre(U("select count(*) from DIVISION where DESIGNATION = '2NDE A'")), 1);
}

TEST_F(OutilsMaintenanceTest, ScholarshipUndoOverTheSelectionAndThePeriod) {
  reponses.answers = {MsgButton::Oui};
  // The selection is one individual and the period is January, so the checks below can tell the
  // two limits apart.
  EXPECT_TRUE(AnnulerTraitementBourses(requete, U("id = 611010"), Janvier1, Janvier31));
  EXPECT_EQ(reponses.lastText(), S("Suppression terminée"));
  EXPECT_EQ(nombre(U("select TRAITER from BOURSES where ID = 611010")), 0);
  EXPECT_TRUE(scalar(U("select DATE_TRAITEMENT from BOURSES where ID = 611010")).isNull());
  EXPECT_EQ(nombre(U("select TRAITER from BOURSES where ID = 611011")), 1) << "another individual";
  // Three receipts: the first matches both limits and goes, the second fails on the individual,
  // the third on the date.
  EXPECT_FALSE(existe("FINANCES", 611010));
  EXPECT_TRUE(existe("FINANCES", 611011)) << "another individual's";
  EXPECT_TRUE(existe("FINANCES", 611012)) << "out of the period";
  // A failing statement rolls the whole undo back.
  reponses.answers = {MsgButton::Oui};
  // The unknown column is in the condition of both statements, so the first one already fails. The
  // error does not reach the test as an exception: it comes back as false and a message.
  EXPECT_FALSE(AnnulerTraitementBourses(requete, U("COLONNE_ABSENTE = 1"), Janvier1, Janvier31));
  EXPECT_TRUE(reponses.lastText().startsWith(S("Erreur, suppression annulée ("))) << reponses.lastText().toStdString();
  EXPECT_EQ(nombre(U("select TRAITER from BOURSES where ID = 611011")), 1);
  reponses.answers = {MsgButton::Oui};
  // An empty condition drops the restriction on individuals, but the dates still limit the
  // receipts, which is why 611012 remains.
  EXPECT_TRUE(AnnulerTraitementBourses(requete, QString(), Janvier1, Janvier31));
  EXPECT_EQ(nombre(U("select count(*) from BOURSES where TRAITER = 1")), 0);
  EXPECT_FALSE(existe("FINANCES", 611011));
  EXPECT_TRUE(existe("FINANCES", 611012));
}

TEST_F(OutilsMaintenanceTest, GuardianCopyByNameOnlyIntoEmptyTargetsWhenAsked) {
  try {
    // The refusal comes before any read or write, so the counts taken next start from unchanged
    // data.
    CopierResponsables(requete, false, false, false);
    ADD_FAILURE() << "no direction";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Sélectionner Bourses ou/et prélèvement"));
  }
  const int guardians = nombre(U("select count(*) from RESPONSABLE"));
  // Scholarship guardian only, filling only empty targets: one individual has no target, one has a
  // target without a name and one has a named target.
  CopierResponsables(requete, false, true, true);
  EXPECT_EQ(reponses.lastText(), S("terminé"));
  // Un had none: a copy of his guardian, named on him.
  const int nouveau = nombre(U("select RESPONSABLE_BOURSE from INDIVIDU where ID = 611010"));
  // The new row's id comes from the generator and is expected above the number of rows there were.
  EXPECT_GT(nouveau, guardians);
  // Several columns are compared at once, which checks that each value lands under its own name.
  // The id is left out, as it must differ.
  EXPECT_EQ(scalar(U("select RESPONSABLE || '|' || RIB || '|' || MAIL from RESPONSABLE where ID = :ID"), {nouveau}),
            scalar(U("select RESPONSABLE || '|' || RIB || '|' || MAIL from RESPONSABLE where ID = 1")));
  // Deux's empty target is filled from his guardian, Trois's filled one kept.
  EXPECT_EQ(scalar(U("select RESPONSABLE || '|' || ADRESSE1 || '|' || COMPENSATION from RESPONSABLE where ID = "
                     "611000")),
            scalar(U("select RESPONSABLE || '|' || ADRESSE1 || '|' || COMPENSATION from RESPONSABLE where ID = 2")));
  EXPECT_EQ(scalar(U("select RESPONSABLE from RESPONSABLE where ID = 611001")).toString(), S("DEJA Renseigné"));
  // The empty target is filled in place: the individual still points to the same row instead of a
  // new one.
  EXPECT_EQ(nombre(U("select RESPONSABLE_BOURSE from INDIVIDU where ID = 611011")), O::ResponsableVide);
  // Without the restriction the named target is overwritten as well. The first individual now has
  // a target, so his row is updated and no other is inserted.
  CopierResponsables(requete, false, true, false);
  EXPECT_EQ(scalar(U("select RESPONSABLE from RESPONSABLE where ID = 611001")).toString(), S("BERNARD Claire"));
  EXPECT_EQ(nombre(U("select RESPONSABLE_BOURSE from INDIVIDU where ID = 611010")), nouveau) << "no second copy";
}

TEST_F(OutilsMaintenanceTest, HistoryPurgeOfTheTickedTablesUpToTheDate) {
  const QList<TTableHistorique>& tables = TablesHistorique();
  // The ticks below are positions in this list, so a change in its size must stop the test before
  // wrong tables are purged.
  ASSERT_EQ(tables.size(), 6);
  // The count fails on the absent table, and the failure must come out as "0" and leave the
  // dataset usable for the next count.
  EXPECT_EQ(CompterTableHistorique(requete, U("H_ACCES")), U("0")) << "a table the database lacks";
  EXPECT_EQ(CompterTableHistorique(requete, U("H_FINANCE")), QString::number(nombre(U("select count(*) from H_FINANCE"))));
  const DateTime mars = DateTime::fromDate(2025, 3, 1);
  // One count per table in the order of the boxes, so two calls can be compared as a whole.
  const auto comptes = [&] {
    QStringList c;
    for (const TTableHistorique& t : tables) c << CompterTableHistorique(requete, t.Table);
    return c;
  };
  const QStringList avant = comptes();
  ViderTablesHistorique(requete, {}, mars);
  EXPECT_EQ(comptes(), avant) << "none ticked";
  // Box 0 is left out because its table, H_ACCES, is absent here and ticking it would be refused.
  ViderTablesHistorique(requete, {1, 2, 3, 4, 5}, mars);
  // In H_FINANCE and HM_INDIVIDU row 611000 falls within the date and goes, while 611001 lies
  // after it and stays: the purge is bounded, not a full emptying.
  EXPECT_FALSE(existe("H_FINANCE", 611000));
  EXPECT_TRUE(existe("H_FINANCE", 611001));
  EXPECT_FALSE(existe("HM_INDIVIDU", 611000));
  EXPECT_TRUE(existe("HM_INDIVIDU", 611001));
  EXPECT_FALSE(existe("MODIF_PORTEMONNAIE", 611000));
  EXPECT_EQ(nombre(U("select count(*) from ABSENCES where INDIVIDU = 611010")), 1);
  EXPECT_FALSE(existe("H_INDIVIDU", 611000));
  // A ticked table the database lacks: refused, naming it, before any other goes.
  const int finances = nombre(U("select count(*) from H_FINANCE"));
  try {
    // Box 1 is valid and the date is late enough to reach its rows. If the tables were checked one
    // at a time while deleting, H_FINANCE could be emptied before a later box was refused.
    ViderTablesHistorique(requete, {0, 1}, DateTime::fromDate(2030, 1, 1));
    ADD_FAILURE() << "a missing table purged";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("La table H_ACCES n'existe pas dans cette base : elle ne peut être vidée"));
  }
  // The count is unchanged, so the refusal came before any delete.
  EXPECT_EQ(nombre(U("select count(*) from H_FINANCE")), finances);
  EXPECT_FALSE(TableHistoriqueExiste(requete, U("H_ACCES")));
  EXPECT_TRUE(TableHistoriqueExiste(requete, U("ABSENCES")));
}

// A refusal of the database in the middle of a rewrite leaves every row as
// it was: the rows written before the refused one are rolled back with it,
// and the end message is not shown.
class OutilsMaintenanceRefusTest : public OutilsMaintenanceTest {
protected:
  // Makes the database itself refuse: a trigger raises an exception for the rows meeting
  // `condition`, which may use new. or old. according to the event. The names are fixed, so one
  // refusal can exist at a time and must be dropped before the next.
  void refuser(const char* table, const char* evenement, const char* condition) {
    exec(U("create exception E_OUTIL 'refusé par la base'"));
    // The three texts are put in by a single arg() call, so a % followed by a digit inside one of
    // them would not be taken for another marker.
    exec(QStringLiteral("create trigger T_OUTIL for %1 %2 as begin if (%3) then exception E_OUTIL; end")
             .arg(QLatin1String(table), QLatin1String(evenement), QLatin1String(condition)));
  }
};

TEST_F(OutilsMaintenanceRefusTest, ARefusedRowLeavesEveryRewriteWhole) {
  struct Cas {
    const char* nom;
    const char* table;
    const char* evenement;
    const char* condition;
    std::function<void()> lancer;
  };
  // Each refusal is aimed at a row reached during the work. For the wallets it is 611002, a
  // commensal, hence both boxes ticked. For the photos it is whichever of the two rows is written
  // second, so one update has already succeeded. For the divisions any deletion but that of 611001
  // is refused.
  const Cas cas[] = {
      {"cafeteria reset", "PORTE_MONNAIE", "before update", "new.ID = 611002",
       [&] {
         reponses.answers = {MsgButton::Oui};
         ResetPorteMonnaieCafeteria(requete, WhereResetCafeteria({U("DIVISION in (611000)")}, true, true));
       }},
      {"photo paths", "INDIVIDU", "before update", "new.PHOTO_FILENAME starting with 'E:' and exists(select 1 from INDIVIDU where ID in (611010, 611011) "
       "and ID <> new.ID and PHOTO_FILENAME starting with 'E:')",
       [&] { ReecrireDossierPhotos(requete, U("C:\\Photos\\2024"), U("E:\\Images")); }},
      {"homonym merge", "DIVISION", "before delete", "old.ID <> 611001",
       [&] { FusionnerDivisionsHomonymes(requete); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    refuser(c.table, c.evenement, c.condition);
    // Covers all the tables the three rewrites may touch, so a partial change in a linked table
    // such as FRAIS_LIEN is seen too.
    const QStringList avant = LignesTables(*db, {"INDIVIDU", "DIVISION", "PORTE_MONNAIE", "ACCES", "SUSPENSION",
                                                 "FRAIS_LIEN"});
    // Emptied for each case, so that messages from an earlier one cannot affect the check below.
    reponses.journal.clear();
    EXPECT_ANY_THROW(c.lancer());
    EXPECT_EQ(LignesTables(*db, {"INDIVIDU", "DIVISION", "PORTE_MONNAIE", "ACCES", "SUSPENSION", "FRAIS_LIEN"}),
              avant);
    EXPECT_FALSE(reponses.journal.join(U("|")).contains(U("Traitement terminé")));
    // The trigger goes first because it uses the exception, which the database would not let go
    // while something depends on it.
    exec(U("drop trigger T_OUTIL"));
    exec(U("drop exception E_OUTIL"));
  }
}

// The purge of the ticked history tables goes as one: a refusal on one of
// them leaves the tables before it whole too.
TEST_F(OutilsMaintenanceRefusTest, ARefusedHistoryRowLeavesEveryTickedTableWhole) {
  // The condition is true for every row, so the first deletion in this table fails. It is the
  // fourth of the five boxes' tables (H_ACCES, box 0, is not ticked), once three others have been
  // purged.
  refuser("MODIF_PORTEMONNAIE", "before delete", "1 = 1");
  const QStringList tables{"H_FINANCE", "H_INDIVIDU", "HM_INDIVIDU", "MODIF_PORTEMONNAIE", "ABSENCES"};
  const QStringList avant = LignesTables(*db, tables);
  // The row must be there beforehand, or finding it afterwards would say nothing about the
  // rollback.
  ASSERT_TRUE(existe("H_FINANCE", 611000));
  EXPECT_ANY_THROW(ViderTablesHistorique(requete, {1, 2, 3, 4, 5}, DateTime::fromDate(2025, 3, 1)));
  EXPECT_TRUE(existe("H_FINANCE", 611000)) << "the table before the refused one";
  EXPECT_TRUE(existe("H_INDIVIDU", 611000));
  // Compares the five tables in full, including ABSENCES, which comes after the refused table and
  // is never reached.
  EXPECT_EQ(LignesTables(*db, tables), avant);
}

}  // namespace
