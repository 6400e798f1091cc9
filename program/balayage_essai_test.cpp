// The window sweep (balayage_fenetres_test_support.h) on windows made for it, in the
// running program: each hides a write where a user reaches it and a shallow
// sweep does not (a second tab, a value to type first, a grid row to choose,
// a box to tick, a dialog opened from a dialog, a window shown beside its
// own). The sweep must press each of them and say after which action of
// which window the write came, and count what it visited.
#include "app/client_main.h"
#include "app/gestion_form.h"
#include "app/window_classes.h"
#include "platform/testing/legendes.h"
#include "platform/testing/test_support.h"
#include "program/balayage_fenetres_test_support.h"
#include "program/fenetres_registre_test_support.h"
#include "program/lancement.h"
#include "program/programme_consultation.h"
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

namespace {

// The writes of the windows below, as they happen (taken by the sweep's observer).
QStringList& Ecritures() {
  static QStringList e;
  return e;
}

QPushButton* bouton(QWidget* parent, const char* nom, const char* texte, std::function<void()> clic) {
  auto* b = new QPushButton(QString::fromUtf8(texte), parent);
  b->setObjectName(QString::fromLatin1(nom));
  QObject::connect(b, &QPushButton::clicked, parent, std::move(clic));
  parent->layout()->addWidget(b);
  return b;
}

QDialog* dialogue(const char* classe, QWidget* parent = nullptr) {
  auto* d = new QDialog(parent);
  d->setAttribute(Qt::WA_DeleteOnClose);
  TgestionForm::SetNomClasse(d, QString::fromLatin1(classe));
  d->setWindowTitle(QString::fromLatin1(classe));
  new QVBoxLayout(d);
  return d;
}

// "Exporter" on the second tab, beside a button too narrow for its caption.
QWidget* CreerOnglets() {
  QDialog* d = dialogue("TEssaiOnglets");
  auto* onglets = new QTabWidget(d);
  onglets->setObjectName(U("Onglets"));
  d->layout()->addWidget(onglets);
  auto* liste = new QWidget;
  liste->setLayout(new QVBoxLayout);
  liste->layout()->addWidget(new QLabel(U("Liste"), liste));
  onglets->addTab(liste, U("Liste"));
  auto* exporter = new QWidget;
  exporter->setLayout(new QVBoxLayout);
  bouton(exporter, "ButtonExporter", "Exporter", [] { Ecritures() << U("onglet"); });
  bouton(exporter, "ButtonAcademie", "Exporter vers le fichier de l'académie", [] {})->setFixedWidth(60);
  onglets->addTab(exporter, U("Export"));
  bouton(d, "ButtonFermer", "Fermer", [d] { d->reject(); });
  return d;
}

// "Visualiser" writes once a number is typed, "Imprimer le reçu" once a row
// other than the first is chosen, "Appliquer" once its box is ticked.
QWidget* CreerSaisies() {
  QDialog* d = dialogue("TEssaiSaisies");
  auto* numero = new QLineEdit(d);
  numero->setObjectName(U("EditNumero"));
  d->layout()->addWidget(numero);
  bouton(d, "ButtonVisualiser", "Visualiser", [numero] {
    if (!numero->text().trimmed().isEmpty()) Ecritures() << U("saisie");
  });
  auto* grille = new QTableWidget(3, 1, d);
  grille->setObjectName(U("GrilleMouvements"));
  grille->setSelectionBehavior(QAbstractItemView::SelectRows);
  grille->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int i = 0; i < 3; ++i) grille->setItem(i, 0, new QTableWidgetItem(U("Mouvement %1").arg(i + 1)));
  d->layout()->addWidget(grille);
  bouton(d, "ButtonRecu", "Imprimer le reçu", [grille] {
    if (grille->currentRow() > 0) Ecritures() << U("ligne");
  });
  auto* tous = new QCheckBox(U("Tous"), d);
  tous->setObjectName(U("CheckTous"));
  d->layout()->addWidget(tous);
  bouton(d, "ButtonAppliquer", "Appliquer", [tous] {
    if (tous->isChecked()) Ecritures() << U("case");
  });
  bouton(d, "ButtonFermer", "Fermer", [d] { d->reject(); });
  return d;
}

// "Ecrire" in a dialog opened from a dialog, and in a window shown beside.
QWidget* CreerProfondeur() {
  QDialog* d = dialogue("TEssaiProfondeur");
  bouton(d, "ButtonOuvrir", "Ouvrir", [d] {
    QDialog* niveau1 = dialogue("TEssaiNiveau1", d);
    bouton(niveau1, "ButtonSuite", "Suite", [niveau1] {
      QDialog* niveau2 = dialogue("TEssaiNiveau2", niveau1);
      bouton(niveau2, "ButtonEcrire", "Ecrire", [] { Ecritures() << U("profond"); });
      niveau2->exec();
    });
    niveau1->exec();
  });
  bouton(d, "ButtonVoisine", "Fenêtre", [] {
    auto* voisine = new QWidget(nullptr, Qt::Window);
    voisine->setAttribute(Qt::WA_DeleteOnClose);
    TgestionForm::SetNomClasse(voisine, U("TEssaiVoisine"));
    voisine->setLayout(new QVBoxLayout);
    bouton(voisine, "ButtonEcrire", "Ecrire", [] { Ecritures() << U("voisine"); });
    voisine->show();
  });
  bouton(d, "ButtonFermer", "Fermer", [d] { d->reject(); });
  return d;
}

class BalayageEssaiTest : public ProgrammeConsultationTest {};

TEST_F(BalayageEssaiTest, TheSweepReachesAWriteBehindATabAValueARowABoxAndTwoDialogsDeep) {
  const QString fichiers = tmp.path() + U("/fichiers");
  QDir().mkpath(fichiers);
  repondreLogin();
  options.FenetreOuverte = [&](TFClientMain& f) {
    const std::map<QString, std::function<QWidget*()>> fenetres = {
        {U("TEssaiOnglets"), CreerOnglets}, {U("TEssaiSaisies"), CreerSaisies}, {U("TEssaiProfondeur"), CreerProfondeur}};
    for (const auto& [classe, creer] : fenetres) {
      FabriqueFenetre fabrique;
      fabrique.Genre = GenreFenetre::Dialogue;
      fabrique.Creer = [creer = creer](int, int) { return creer(); };
      EnregistrerClasseFenetre(classe, fabrique);
    }
    BalayageFenetres::Options o;
    o.DossierFichiers = fichiers;
    BalayageFenetres balayage(f, o);
    // Each write, with the window and action the sweep names after it.
    std::map<QString, QString> attribuees;
    balayage.ApresAction = [&](const QString& chemin, const QString& action) {
      for (const QString& e : Ecritures()) attribuees[e] = chemin + U(" : ") + action;
      Ecritures().clear();
    };
    // Each window and page shown, its captions checked there.
    std::map<QString, int> montrees;
    QStringList coupees;
    balayage.FenetreMontree = [&](const QString& chemin, QWidget* w) {
      ++montrees[chemin];
      for (const QString& c : LegendesCoupees(*w)) coupees << chemin + U(": ") + c;
    };
    std::map<QString, RapportFenetre> rapports;
    for (const auto& [classe, fabrique] : fenetres) {
      FenetreRegistre w;
      w.Classe = classe;
      w.Genre = GenreFenetre::Dialogue;
      rapports[classe] = balayage.Balayer(w);
      EXPECT_TRUE(rapports[classe].Ouverte) << classe.toStdString();
    }
    const std::map<QString, QString> attendues = {
        {U("onglet"), U("TEssaiOnglets : bouton ButtonExporter « Exporter »")},
        {U("saisie"), U("TEssaiSaisies : bouton ButtonVisualiser « Visualiser » (après saisie)")},
        {U("ligne"), U("TEssaiSaisies : bouton ButtonRecu « Imprimer le reçu » (après saisie)")},
        {U("case"), U("TEssaiSaisies : bouton ButtonAppliquer « Appliquer » (après saisie)")},
        {U("profond"), U("TEssaiProfondeur > TEssaiNiveau1 > TEssaiNiveau2 : bouton ButtonEcrire « Ecrire »")},
        {U("voisine"), U("TEssaiProfondeur > TEssaiVoisine : bouton ButtonEcrire « Ecrire »")},
    };
    for (const auto& [ecriture, ou] : attendues) {
      SCOPED_TRACE(ecriture.toStdString());
      const auto a = attribuees.find(ecriture);
      if (a == attribuees.end()) ADD_FAILURE() << "a write the sweep never reached";
      else EXPECT_EQ(a->second, ou);
    }
    // What it visited: the second tab shown, the number typed, the last row
    // chosen, the box ticked; both dialogs and the window beside.
    const RapportFenetre& onglets = rapports[U("TEssaiOnglets")];
    EXPECT_EQ(onglets.Pages, 2);  // for what is pressed, then for what is typed
    EXPECT_TRUE(onglets.PagesLaissees.isEmpty());
    const RapportFenetre& saisies = rapports[U("TEssaiSaisies")];
    EXPECT_EQ(saisies.Saisies, 3);
    EXPECT_EQ(saisies.Lignes, 1);
    const RapportFenetre& profondeur = rapports[U("TEssaiProfondeur")];
    EXPECT_EQ(profondeur.Fenetres, 3);
    EXPECT_EQ(profondeur.Profondes, 1);
    EXPECT_EQ(profondeur.Voisines, 1);
    for (const auto& [classe, r] : rapports) EXPECT_FALSE(r.DelaiDepasse) << classe.toStdString();
    // The captions checked on each window when it shows, again on each page
    // switched to (the narrow button, on the second tab only, found there),
    // and on each window within.
    const std::map<QString, int> attenduesMontrees = {
        {U("TEssaiOnglets"), 1 + onglets.Pages},
        {U("TEssaiSaisies"), 1},
        {U("TEssaiProfondeur"), 1},
        {U("TEssaiProfondeur > TEssaiNiveau1"), 1},
        {U("TEssaiProfondeur > TEssaiNiveau1 > TEssaiNiveau2"), 1},
        {U("TEssaiProfondeur > TEssaiVoisine"), 1},
    };
    EXPECT_EQ(montrees, attenduesMontrees);
    EXPECT_EQ(coupees.size(), 1) << coupees.join(U(" / ")).toStdString();
    EXPECT_TRUE(coupees.value(0).startsWith(U("TEssaiOnglets: ")) && coupees.value(0).contains(U("ButtonAcademie")))
        << "the narrow button of the second tab not found: " << coupees.join(U(" / ")).toStdString();
    EXPECT_EQ(FermerPrincipale(f).toStdString(), "") << "windows kept the program from closing";
    QCoreApplication::quit();
  };
  EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
}

}  // namespace
