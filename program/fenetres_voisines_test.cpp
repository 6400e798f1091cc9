// The windows that are not opened beside others (they write the same rows):
// every way they are opened, on a copy of the school in the main window.
// While the other window has a record being typed, it refuses to close and
// says so; the window asked for then stays closed, nothing else is opened,
// the record is still typed and the user is told which window to finish
// first. Once that record is cancelled, the same opening closes the other
// window and opens.
#include "app/client_main_test_support.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/modele_form.h"
#include "app/data/nav_frame.h"
#include "app/gestion_form.h"
#include "app/window_classes.h"
#include "banking/droits_constates_form.h"
#include "banking/fenetres_remises_ordre.h"
#include "banking/prelevement_auto_form.h"
#include "finance/fenetres_finance.h"
#include "finance/remboursement_auto_form.h"
#include "finance/virement_auto_form.h"
#include "platform/testing/test_support.h"
#include "program/menu_commandes.h"
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <functional>

namespace {

// One way of opening a window while `Voisine` types a record.
struct Cas {
  const char* Nom;
  const char* Voisine;   // the window open first, a record typed in it
  const char* Ouverte;   // the class the opening asks for
  const char* Libelle;   // the caption the refusal names ("" : none)
  std::function<void(TFClientMain&)> Ouvrir;
};

class FenetresVoisinesTest : public FenetrePrincipaleTest<Cdm2Test> {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    EnregistrerFenetresFinance();
    EnregistrerFenetresRemisesOrdre();
    EnregistrerFenetresPrelevements();
    EnregistrerFenetresDroitsConstates();
    EnregistrerFenetresRemboursements();
    EnregistrerFVirementAuto();
    InstallerCommandesMenus();
    montrerPrincipale(QSize(1280, 860));
  }
  void TearDown() override {
    if (principale)
      for (QWidget* w : principale->Gestion().Fenetres()) annulerEtFermer(w);
    FenetrePrincipaleTest::TearDown();
  }

  static TNavFrame* navigateur(QWidget* w) { return w ? w->findChild<TNavFrame*>() : nullptr; }
  static void annulerEtFermer(QWidget* w) {
    QPointer<QWidget> p = w;
    if (TNavFrame* nav = navigateur(w); nav && nav->Etat != 0) nav->Annuler->click();
    if (p) p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QStringList messages() const {
    QStringList out;
    for (const auto& s : prompts.shown)
      if (s.kind == QLatin1String("message")) out << s.text;
    return out;
  }
  // Runs the opening; returns the class of the modal window it showed, if
  // any (that window closed at once), else "".
  static QString ouvrir(TFClientMain& principale, const Cas& cas) {
    QString modale;
    QObject contexte;
    QTimer::singleShot(0, &contexte, [&modale] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m) return;
      modale = TgestionForm::NomClasse(m);
      if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
      else m->close();
    });
    cas.Ouvrir(principale);
    // The timer runs here when the opening showed nothing modal.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return modale;
  }
};

TEST_F(FenetresVoisinesTest, AWindowIsNotOpenedBesideARecordBeingTypedInTheWindowItCloses) {
  const auto editeur = [](const char* classe, const char* libelle) {
    return [=](TFClientMain& f) { f.OpenMdiFormOnRecord(U(classe), U(libelle), 1, -1); };
  };
  const auto dialogue = [](const char* classe, const char* libelle) {
    return [=](TFClientMain& f) { OuvrirFenetreCommande(f, U(classe), GenreFenetre::Dialogue, U(libelle)); };
  };
  const std::vector<Cas> table = {
      {"remittance order beside a receipt", "TFEncaissement", "TFRemiseOrdre", "Remise d'ordre",
       editeur("TFRemiseOrdre", "Remise d'ordre")},
      {"receipt beside a remittance order", "TFRemiseOrdre", "TFEncaissement", "Encaissements",
       editeur("TFEncaissement", "Encaissements")},
      {"receipt beside a transfer", "TFVirement", "TFEncaissement", "Encaissements",
       editeur("TFEncaissement", "Encaissements")},
      {"receipt opened on its record by kind beside a remittance order", "TFRemiseOrdre", "TFEncaissement",
       "Encaissements", [](TFClientMain&) { OuvrirEncaissementFenetrePrincipale(1, 0, Ecole::Finances::ChequeMartin); }},
      {"receipt deleted through its window beside a transfer", "TFVirement", "TFEncaissement", "",
       [](TFClientMain&) { EXPECT_FALSE(SupprimerParFenetre(U("TFEncaissement"), Ecole::Finances::ChequeMartin)); }},
      {"receipts command beside a transfer", "TFVirement", "TFEncaissement", "",
       [](TFClientMain& f) { f.ExecuterCommande(U("Encaissement1Click"), nullptr); }},
      {"automatic direct debits", "TFEncaissement", "TFPrelevementAuto", "Prélèvement automatique",
       dialogue("TFPrelevementAuto", "Prélèvement automatique")},
      {"automatic refunds", "TFRemiseOrdre", "TFRemboursementAuto", "Remboursements automatiques",
       dialogue("TFRemboursementAuto", "Remboursements automatiques")},
      {"automatic transfers", "TFVirement", "TFVirementAuto", "Virement automatique",
       dialogue("TFVirementAuto", "Virement automatique")},
      {"wallet corrections", "TFEncaissement", "TFModifPorteMonnaies", "Gestion des comptes",
       dialogue("TFModifPorteMonnaies", "Gestion des comptes")},
      {"rights ascertained statement", "TFEncaissement", "TFEtatRecettesRestaurationDroitsConstatesGEP",
       "Droits constatés", dialogue("TFEtatRecettesRestaurationDroitsConstatesGEP", "Droits constatés")},
  };
  TgestionForm& registre = principale->Gestion();
  int refusees = 0, ouvertesEnsuite = 0;
  for (const Cas& cas : table) {
    SCOPED_TRACE(cas.Nom);
    QPointer<QWidget> voisine = principale->OpenMdiFormOnRecord(U(cas.Voisine), U(cas.Voisine), 0, -1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(voisine && registre.EstOuverte(U(cas.Voisine)));
    TNavFrame* nav = navigateur(voisine);
    ASSERT_NE(nav, nullptr);
    nav->Ajouter->click();
    ASSERT_NE(nav->Etat, 0) << "no record typed in " << cas.Voisine;
    const QString titre = voisine->windowTitle();
    ASSERT_FALSE(titre.isEmpty());
    prompts.shown.clear();

    const QString modale = ouvrir(*principale, cas);
    EXPECT_EQ(modale, QString()) << cas.Ouverte << " shown beside the record typed in " << cas.Voisine;
    EXPECT_FALSE(registre.EstOuverte(U(cas.Ouverte))) << cas.Ouverte << " left open beside " << cas.Voisine;
    ASSERT_TRUE(voisine && voisine->isVisible()) << cas.Voisine << " closed under its record";
    EXPECT_NE(nav->Etat, 0) << "the record typed in " << cas.Voisine << " was dropped";
    EXPECT_EQ(registre.Fenetres(), QList<QWidget*>({voisine.data()})) << "nothing else is left open";
    // The other window says it is typing; then the user is told which one to finish.
    const QStringList dits = messages();
    EXPECT_EQ(dits.size(), 2) << dits.join(U(" | ")).toStdString();
    EXPECT_EQ(dits.value(1), MessageVoisineEnSaisie(titre, U(cas.Libelle)));
    EXPECT_TRUE(dits.value(1).contains(U("« ") + titre + U(" »")));
    if (modale.isEmpty() && !registre.EstOuverte(U(cas.Ouverte))) ++refusees;

    // The record cancelled, the same opening closes the other window and opens.
    nav->Annuler->click();
    ASSERT_EQ(nav->Etat, 0);
    if (QLatin1String(cas.Nom).startsWith(QLatin1String("receipt deleted"))) {
      // The receipt's window asks about deleting: answered "Non" when it asks.
      prompts.answers = {MsgButton::Non, MsgButton::Non};
    }
    const QString ensuite = ouvrir(*principale, cas);
    prompts.answers.clear();
    EXPECT_FALSE(voisine && voisine->isVisible()) << cas.Voisine << " stays open beside " << cas.Ouverte;
    const bool ouverte = ensuite == U(cas.Ouverte) || registre.EstOuverte(U(cas.Ouverte));
    EXPECT_TRUE(ouverte) << cas.Ouverte << " not opened once " << cas.Voisine << " closed; said: "
                         << messages().join(U(" | ")).toStdString();
    if (ouverte) ++ouvertesEnsuite;
    for (QWidget* w : registre.Fenetres()) annulerEtFermer(w);
  }
  EXPECT_EQ(refusees, 11);
  EXPECT_EQ(ouvertesEnsuite, 11);
  EXPECT_EQ(table.size(), 11u);
}

}  // namespace
