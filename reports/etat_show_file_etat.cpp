/*
 * Builds the dialog that opens a prepared-report file and hands it to the preview. The constructor
 * lays out the text and both buttons, and a click on ButtonChoisir goes through GuardedClick to
 * ChoisirClick, which asks for a path, loads the report and shows it. The registration function at
 * the end lets the window be created from its class name.
 */
#include "reports/etat_show_file_etat.h"
#include "app/window_classes.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/report_run.h"
#include "platform/report/prepared_report.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TEtatShowFileEtat::TEtatShowFileEtat(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("EtatShowFileEtat"));
  setWindowTitle(QStringLiteral("Voir un état archivé"));
  auto* layout = new QVBoxLayout(this);
  auto* texte = new QLabel(QStringLiteral("Choisissez un état préparé (fichier .rpp) pour l'afficher, l'imprimer ou l'exporter."), this);
  texte->setWordWrap(true);
  layout->addWidget(texte);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  ButtonChoisir = new QPushButton(QStringLiteral("Choisir"), this);
  ButtonChoisir->setObjectName(QStringLiteral("ButtonChoisir"));
  // Enter in the dialog opens the file chooser rather than closing the window.
  ButtonChoisir->setDefault(true);
  ButtonFermer = new QPushButton(QStringLiteral("Fermer"), this);
  ButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
  boutons->addWidget(ButtonChoisir);
  boutons->addWidget(ButtonFermer);
  layout->addLayout(boutons);
  connect(ButtonChoisir, &QPushButton::clicked, this, GuardedClick([this] { ChoisirClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 110);
}

void TEtatShowFileEtat::ChoisirClick() {
  FileDialogs::Request request;
  request.kind = FileDialogs::Request::Open;
  request.caption = QStringLiteral("Choisir un état archivé");
  request.filter = QStringLiteral("État préparé (*.rpp);;Tous les fichiers (*)");
  const QString fichier = FileDialogs::choose(this, request);
  // An empty path means the chooser was cancelled: nothing is loaded and the dialog stays open.
  if (fichier.isEmpty()) return;
  ShowPreparedReport(this, PreparedReport::loadFromFile(fichier));
}

void EnregistrerEtatShowFileEtat() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  // Both integers passed by the registry are ignored. The dialog gets no parent, so no Qt parent
  // will delete it.
  f.Creer = [](int, int) -> QWidget* { return new TEtatShowFileEtat(nullptr); };
  EnregistrerClasseFenetre(QStringLiteral("TEtatShowFileEtat"), std::move(f));
}
