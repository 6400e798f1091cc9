// The closing dialogs' decisions with a fake engine, a fake workstation and
// the recording user interaction: every branch of the questions, backups,
// restart, refusal and run, as one table per step.
#include "banking/deroulement_cloture.h"
#include "platform/base/errors.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

using D = DeroulementCloture;

// Records every call in one journal, in order.
class Faux : public IMoteurCloture, public ICoteCloture {
public:
  // Shared by the engine and workstation halves, so a test can check the order of calls across
  // both interfaces. Only actions are added; the queries answer from the fields below and leave no
  // trace.
  QStringList journal;
  // The engine
  bool boursesTraitees = true;
  bool sauvegardeEchoue = false;
  // Empty lets Execute succeed; any other text becomes the message of the error it raises.
  QString echecExecute;
  QStringList infos;
  bool BoursesToutesTraitees() override { return boursesTraitees; }
  void MontrerBoursesNonPayees() override { journal << U("grille bourses"); }
  void Sauvegarder(bool annuelle) override {
    // Journaled before the failure is raised, so an attempt that fails still appears in the
    // expected calls.
    journal << (annuelle ? U("sauvegarde annuelle") : U("sauvegarde trimestrielle"));
    if (sauvegardeEchoue) throw Error(U("gbak refusé"));
  }
  void Execute() override {
    journal << U("execute");
    if (!echecExecute.isEmpty()) throw Error(echecExecute);
  }
  QStringList Infos() const override { return infos; }
  void EnregistrerInfos() override { journal << U("enregistrer infos"); }
  // The workstation
  bool local = true;
  // Makes CopierBase return false after it has journaled its path, which is how the real interface
  // tells a failure: by its result, not by raising.
  bool copieEchoue = false;
  QStringList autres;
  bool debogueur = false;
  bool mois = false;
  // With quarter 2 an annual validation asks its extra question about the last quarter. Annual
  // cases that are not about that question set 3.
  int trimestre = 2;
  bool relancer = false;
  bool ServeurLocal() override { return local; }
  bool CopierBase(const QString& d) override {
    journal << U("copie ") + d;
    return !copieEchoue;
  }
  QString DossierCloture() override { return U("/clo"); }
  QStringList AutresConnexions() override { return autres; }
  bool SousDebogueur() override { return debogueur; }
  bool QuotientFamilialMois() override { return mois; }
  int Annee() override { return 2024; }
  int Trimestre() override { return trimestre; }
  bool DoitRelancer() override { return relancer; }
  void Relancer() override { journal << U("relancer"); }
  void ResetActionRelance() override { journal << U("reset relance"); }
  void QuitterApplication() override { journal << U("quitter"); }
  void Message(const QString& t) override {
    // Empty texts only clear the label and are dropped, so the expected lists hold just the
    // messages a user can read.
    if (!t.isEmpty()) journal << U("label ") + t;
  }
  // "sablier" is the hourglass turned on and "curseur" the normal cursor given back, so a journal
  // shows whether a refusal restored it.
  void Sablier(bool a) override { journal << (a ? U("sablier") : U("curseur")); }
  void Boutons(bool annuler, bool valider) override {
    // A letter stands for an enabled button and a dash for a disabled one: Boutons(false, true)
    // gives "boutons -V" and Boutons(true, false) gives "boutons A-".
    journal << U("boutons %1%2").arg(annuler ? U("A") : U("-"), valider ? U("V") : U("-"));
  }
  void Armer() override { journal << U("armer"); }
  void AfficherInfos(const QStringList& l) override { journal << U("infos ") + l.join(U("|")); }
  void Terminer(bool accepte) override { journal << (accepte ? U("accepte") : U("rejete")); }
};

// The questions asked and the calls made, in one list.
QStringList deroule(RecordingUserInteraction& ui, Faux& f) {
  QStringList l;
  // A question starts with "? " and a plain message with "! ", so a case also checks which of the
  // two was used. The text is cut to 40 characters, not counting the prefix.
  for (const auto& s : ui.shown) l << (s.kind == U("ask") ? U("? ") : U("! ")) + s.text.left(40);
  return l;
}

// Short names keep a row's replies readable: {O, N} agrees to the first question and refuses the
// second.
constexpr int O = MsgButton::Oui;
constexpr int N = MsgButton::Non;

// One row of the validation table: the state set up, the replies given, then the result, the
// questions and the calls expected from them.
struct CasValider {
  const char* nom;
  D::Genre genre;
  // May be null, in which case the defaults apply: server on this workstation, scholarships all
  // processed, quarter 2 and no failure.
  std::function<void(Faux&)> preparer;
  // One reply for each question, in the order asked. Plain messages take none, which is why the
  // row with other attachments has an empty list.
  std::deque<int> reponses;
  bool arme;
  QStringList questions;  // the first 40 characters of each
  QStringList appels;     // the journal
};

// These carry the "? " prefix and at most 40 characters of text. This first one fits whole with
// 38; the annual one below stops exactly at "a été". A rewording beyond the 40th character is not
// noticed by the table.
const QString QConfirmerT = U("? Confirmer le lancement de la clôture ?");
const QString QConfirmerA = U("? L'exécution de la clôture annuelle a été");
const QString QMois = U("? Avez vous effectuer la procédure de chan");
const QString QImpossible = U("? Impossible de réaliser une sauvegarde de");
const QString QSauver = U("? Sauver la base ?");
const QString QVoirBourses = U("? Toutes les bourses n'ont pas été payées,");
const QString QContinuer = U("? Souhaitez vous continuer ?");

// GoogleTest finds this overload by argument lookup and prints the row's name instead of the raw
// bytes of the structure.
void PrintTo(const CasValider& c, std::ostream* os) { *os << c.nom; }

class DeroulementValiderTest : public ::testing::TestWithParam<CasValider> {};

TEST_P(DeroulementValiderTest, Branch) {
  const CasValider& c = GetParam();
  RecordingUserInteraction ui;
  ui.answers = c.reponses;
  Faux f;
  if (c.preparer) c.preparer(f);
  // The same object serves as engine and as surroundings, which is what puts both sides' calls
  // into one journal.
  D d(c.genre, f, f);
  EXPECT_EQ(d.Valider(), c.arme);
  EXPECT_EQ(deroule(ui, f), c.questions);
  EXPECT_EQ(f.journal, c.appels);
  // A reply left over means that a question the row expected was not asked.
  EXPECT_TRUE(ui.answers.empty());
}

// First entry of every row, because the connections are checked before any question, even the one
// about the monthly procedure.
const QString LabelVerif = U("label Vérification des connexions");
// Built from the fake's folder "/clo", year 2024 and default quarter 2. The annual rows spell out
// "2024-2025" instead.
const QString CopieT = U("copie /clo/2024.T2/data.gdb");

// Each row follows one path to its end. An armed run ends with "armer"; a refusal ends where the
// user stopped. Before the buttons are locked a quarterly "non" leaves only the label. Afterwards
// the quarterly rows end with "boutons AV" and the annual ones with "boutons A-", since only the
// former may be validated again. The annual refusal in quarter 2 shows "curseur" without an
// earlier "sablier", as it comes before the hourglass. The names become test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeroulementValiderTest,
    ::testing::Values(
        CasValider{"quarterly_local_server_backup_only", D::Trimestrielle, nullptr, {O}, true, {QConfirmerT},
                   {LabelVerif, U("sablier"), U("boutons -V"), U("label Sauvegarde de la base sur le serveur en cours ..."),
                    U("sauvegarde trimestrielle"), U("armer")}},
        CasValider{"quarterly_remote_copy_then_backup", D::Trimestrielle, [](Faux& f) { f.local = false; }, {O}, true,
                   {QConfirmerT},
                   {LabelVerif, U("sablier"), U("boutons -V"), U("label Sauvegarde de la base sur le poste en cours ..."),
                    CopieT, U("label Sauvegarde de la base sur le serveur en cours ..."), U("sauvegarde trimestrielle"),
                    U("armer")}},
        CasValider{"quarterly_both_fail_no_stops", D::Trimestrielle,
                   [](Faux& f) { f.local = false; f.copieEchoue = f.sauvegardeEchoue = true; }, {O, N}, false,
                   {QConfirmerT, QImpossible},
                   {LabelVerif, U("sablier"), U("boutons -V"), U("label Sauvegarde de la base sur le poste en cours ..."),
                    CopieT, U("label Sauvegarde de la base sur le serveur en cours ..."), U("sauvegarde trimestrielle"),
                    U("curseur"), U("boutons AV")}},
        CasValider{"quarterly_both_fail_yes_runs", D::Trimestrielle,
                   [](Faux& f) { f.sauvegardeEchoue = true; }, {O, O}, true, {QConfirmerT, QImpossible},
                   {LabelVerif, U("sablier"), U("boutons -V"), U("label Sauvegarde de la base sur le serveur en cours ..."),
                    U("sauvegarde trimestrielle"), U("armer")}},
        // Under a debugger: no confirmation, "Sauver la base ?" instead; "non"
        // skips the server backup, and with no copy the user is asked.
        CasValider{"quarterly_debugger_no_skips_backup", D::Trimestrielle, [](Faux& f) { f.debogueur = true; }, {N, O},
                   true, {QSauver, QImpossible}, {LabelVerif, U("sablier"), U("boutons -V"), U("armer")}},
        CasValider{"quarterly_debugger_yes_backs_up", D::Trimestrielle, [](Faux& f) { f.debogueur = true; }, {O}, true,
                   {QSauver},
                   {LabelVerif, U("sablier"), U("boutons -V"), U("label Sauvegarde de la base sur le serveur en cours ..."),
                    U("sauvegarde trimestrielle"), U("armer")}},
        CasValider{"quarterly_monthly_mode_asks_first", D::Trimestrielle, [](Faux& f) { f.mois = true; }, {N}, false,
                   {QMois}, {LabelVerif}},
        CasValider{"quarterly_unpaid_view_yes_then_stop", D::Trimestrielle, [](Faux& f) { f.boursesTraitees = false; },
                   {O, O, N}, false, {QConfirmerT, QVoirBourses, QContinuer},
                   {LabelVerif, U("sablier"), U("boutons -V"), U("grille bourses"), U("curseur"), U("boutons AV")}},
        CasValider{"quarterly_unpaid_view_no_then_go_on", D::Trimestrielle, [](Faux& f) { f.boursesTraitees = false; },
                   {O, N, O}, true, {QConfirmerT, QVoirBourses, QContinuer},
                   {LabelVerif, U("sablier"), U("boutons -V"), U("label Sauvegarde de la base sur le serveur en cours ..."),
                    U("sauvegarde trimestrielle"), U("armer")}},
        CasValider{"quarterly_confirmation_no", D::Trimestrielle, nullptr, {N}, false, {QConfirmerT}, {LabelVerif}},
        // Other programs attached: said with their lines, nothing asked.
        CasValider{"other_attachments_refused", D::Trimestrielle,
                   [](Faux& f) { f.autres = {U("POSTE-2 - VarnokeCSv2 - VRK"), U("SERVEUR - AccesServeur - VRK")}; }, {},
                   false,
                   {U("! ") + (D::TexteAutresConnexions + U("\rPOSTE-2 - VarnokeCSv2 - VRK\rSERVEUR - AccesServeur - VRK"))
                                  .left(40)},
                   {LabelVerif}},
        CasValider{"annual_in_quarter3_remote", D::Annuelle, [](Faux& f) { f.trimestre = 3; f.local = false; }, {O}, true,
                   {QConfirmerA},
                   {LabelVerif, U("sablier"), U("boutons --"), U("label Sauvegarde de la base en locale ..."),
                    U("copie /clo/2024-2025/data.gdb"), U("label Sauvegarde de la base sur le serveur ..."),
                    U("sauvegarde annuelle"), U("armer")}},
        CasValider{"annual_in_quarter2_asks_no_stops", D::Annuelle, nullptr, {O, N}, false,
                   {QConfirmerA, U("? Le trimestre courant n'est pas le dernie")},
                   {LabelVerif, U("curseur"), U("boutons AV")}},
        CasValider{"annual_unprocessed_no_stops", D::Annuelle, [](Faux& f) { f.trimestre = 3; f.boursesTraitees = false; },
                   {O, N}, false, {QConfirmerA, U("? Certaines bourses ne sont pas traitées. ")},
                   {LabelVerif, U("sablier"), U("boutons --"), U("curseur"), U("boutons A-")}},
        CasValider{"annual_both_fail_no_never_runs", D::Annuelle,
                   [](Faux& f) { f.trimestre = 3; f.local = false; f.copieEchoue = f.sauvegardeEchoue = true; }, {O, N},
                   false, {QConfirmerA, QImpossible},
                   {LabelVerif, U("sablier"), U("boutons --"), U("label Sauvegarde de la base en locale ..."),
                    U("copie /clo/2024-2025/data.gdb"), U("label Sauvegarde de la base sur le serveur ..."),
                    U("sauvegarde annuelle"), U("curseur"), U("boutons A-")}},
        // Under a debugger "non" to "Sauver la base ?" skips every backup and goes on.
        CasValider{"annual_debugger_no_skips_all", D::Annuelle,
                   [](Faux& f) { f.trimestre = 3; f.debogueur = true; f.local = false; }, {O, N}, true,
                   {QConfirmerA, QSauver}, {LabelVerif, U("sablier"), U("boutons --"), U("armer")}},
        CasValider{"annual_monthly_mode_yes", D::Annuelle, [](Faux& f) { f.trimestre = 3; f.mois = true; }, {O, O}, true,
                   {QMois, QConfirmerA},
                   {LabelVerif, U("sablier"), U("boutons --"), U("label Sauvegarde de la base sur le serveur ..."),
                    U("sauvegarde annuelle"), U("armer")}}),
    [](const ::testing::TestParamInfo<CasValider>& i) { return std::string(i.param.nom); });

// Server elsewhere, copy written, server backup refused: the two flags must differ, and the single
// success must be enough to arm the run.
TEST(DeroulementClotureTest, TheBackupFlagsFollowTheCopyAndTheServer) {
  RecordingUserInteraction ui;
  Faux f;
  f.local = false;
  f.sauvegardeEchoue = true;
  // Only the launch confirmation needs a reply. With the local copy written, the question about an
  // impossible backup must not come up.
  ui.answers = {O};
  D d(D::Trimestrielle, f, f);
  ASSERT_TRUE(d.Valider());
  EXPECT_TRUE(d.CopieLocale);
  EXPECT_FALSE(d.SauvegardeServeur);
  // The path joins the closing folder, the quarter's sub-folder and the fixed file name.
  EXPECT_EQ(d.CheminCopie, U("/clo/2024.T2/data.gdb"));
}

// ------------------------------------------------------------------ showing

TEST(DeroulementClotureTest, ShowingRestartsOrForgetsTheRestart) {
  struct Cas {
    D::Genre genre;
    bool relancer;
    // The result expected from Afficher: true when the dialog stays open, false when the
    // application restarts.
    bool garde;
    QStringList messages, appels;
  };
  // The first two rows differ only by the kind named in the message, and check that the restart is
  // launched before the application quits. The third needs no restart: nothing is said and only
  // the marker is reset.
  for (const Cas& c :
       {Cas{D::Trimestrielle, true, false, {U("L'application va être relancée pour accéder à la clôture trimestrielle")},
            {U("relancer"), U("quitter")}},
        Cas{D::Annuelle, true, false, {U("L'application va être relancée pour accéder à la clôture annuelle")},
            {U("relancer"), U("quitter")}},
        Cas{D::Annuelle, false, true, {}, {U("reset relance")}}}) {
    RecordingUserInteraction ui;
    Faux f;
    f.relancer = c.relancer;
    D d(c.genre, f, f);
    EXPECT_EQ(d.Afficher(), c.garde);
    // The texts are compared whole here, unlike the 40 characters of the validation table.
    EXPECT_EQ(ui.texts(), c.messages);
    EXPECT_EQ(f.journal, c.appels);
  }
}

// ------------------------------------------------------------------ the run

TEST(DeroulementClotureTest, TheRunsOutcome) {
  struct Cas {
    const char* nom;
    D::Genre genre;
    // Empty for a run that succeeds; otherwise the engine's error, expected after TexteEchec in
    // the message.
    QString echec;
    QStringList infos;
    bool reussi;
    QStringList messages, appels;
  };
  // Both final messages are written out again rather than shared with the code, so a change of
  // wording there makes the test fail.
  const QString finT = U("La clôture est terminée. \r\rVOUS DEVEZ IMPERATIVEMENT RELANCER VUVORODA et les autres "
                         "programmes VarnokeCSv2 éventuellement ouverts");
  const QString finA = U("La clôture est terminée. \r\rFaire une sauvegarde, arrèter l'application et lancer la "
                         "réindexation de la base de données :\r   Menu \"Démarrer/Programme/VarnokeCSv2/ReIndexation\" ");
  const QString enCours = U("label Clôture en cours ...");
  // The quarterly failure has a line "a" ready to prove that a failed run neither shows nor writes
  // it. A quarterly success ends with "quitter", while the annual dialog gets its cursor and
  // Cancel back before "accepte" or "rejete". Without lines, the calls go straight from "execute"
  // to the end.
  for (const Cas& c : {
           Cas{"quarterly success without lines", D::Trimestrielle, {}, {}, true, {finT}, {enCours, U("execute"), U("quitter")}},
           Cas{"quarterly success with lines", D::Trimestrielle, {}, {U("a"), U("b")}, true, {finT},
               {enCours, U("execute"), U("infos a|b"), U("enregistrer infos"), U("quitter")}},
           Cas{"quarterly failure", D::Trimestrielle, U("porte monnaie refusé"), {U("a")}, false,
               {D::TexteEchec + U("porte monnaie refusé")}, {enCours, U("execute"), U("curseur"), U("boutons AV")}},
           Cas{"annual success", D::Annuelle, {}, {U("c")}, true, {finA},
               {enCours, U("execute"), U("infos c"), U("enregistrer infos"), U("label La clôture est terminée"),
                U("curseur"), U("boutons A-"), U("accepte")}},
           Cas{"annual failure", D::Annuelle, U("refus"), {}, false, {D::TexteEchec + U("refus")},
               {enCours, U("execute"), U("curseur"), U("boutons A-"), U("rejete")}},
       }) {
    // Names the row in a failure report, since the rows share the same assertions inside one test.
    SCOPED_TRACE(c.nom);
    RecordingUserInteraction ui;
    Faux f;
    f.echecExecute = c.echec;
    f.infos = c.infos;
    D d(c.genre, f, f);
    // Called without Valider first: the run reads nothing that the validation stored, so each row
    // can start here.
    EXPECT_EQ(d.Executer(), c.reussi);
    EXPECT_EQ(ui.texts(), c.messages);
    EXPECT_EQ(f.journal, c.appels);
  }
  // The failure rows build their expectation from this constant and would follow any change to it,
  // so its wording is checked once against a literal.
  EXPECT_EQ(D::TexteEchec, U("La clôture s'est mal passée. La base de données n'a pas été modifiée.\r Erreur : "));
}

}  // namespace
