/*
 * Prints a barcode ticket from a report template straight to a named printer. Two ways in meet in
 * ImprimerTicket: the dialog's button, with what its edits hold, and the ticket interface declared
 * in the header, with its caller's values. ImprimerTicket has Ticket build the report, for which
 * CheminModele looks up the template on each call, then hands it to the printing. Nothing is kept
 * from one ticket to the next except the folder that DossierProgramme returns.
 */
#include "terminals/badges/form_code_barre.h"
#include "foundation/common/messages.h"
#include "foundation/ui/printer_choice.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "platform/report_ui/report_printing.h"
#include "reports/repertoire_etats.h"
#include "terminals/badges/requetes_liees.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#define S QStringLiteral

// The system's list is read anew on each call, so an index holds only until the printers change.
// The name must match exactly, case included.
int TZylPrinterUSB::IndexImprimante(const QString& nom) {
  return int(QPrinterInfo::availablePrinterNames().indexOf(nom));
}

TFormCodeBarre::TFormCodeBarre(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FormCodeBarre"));
  setWindowTitle(S("Imprimer un ticket"));
  auto* champs = new QFormLayout;
  ComboImprimante = new QComboBox(this);
  ComboImprimante->setObjectName(S("ComboImprimante"));
  ComboImprimante->addItems(ImprimantesDisponibles());
  ComboImprimante->setCurrentText(ImprimanteCourante());
  EditCodeBarre = new QLineEdit(S("123456789012"), this);
  EditCodeBarre->setObjectName(S("EditCodeBarre"));
  EditIndividu = new QLineEdit(this);
  EditIndividu->setObjectName(S("EditIndividu"));
  champs->addRow(S("Imprimante"), ComboImprimante);
  champs->addRow(S("Code barre"), EditCodeBarre);
  champs->addRow(S("Individu"), EditIndividu);
  ButtonImprimer = new QPushButton(S("Imprimer un code barre"), this);
  ButtonImprimer->setObjectName(S("ButtonImprimer"));
  auto* l = new QVBoxLayout(this);
  l->addLayout(champs);
  l->addWidget(ButtonImprimer);
  // An exception must not leave a slot into Qt's event loop, so a missing template or an unknown
  // printer becomes a message here and the dialog stays open.
  connect(ButtonImprimer, &QPushButton::clicked, this, [this] {
    try {
      ImprimerCodeBarre();
    } catch (const std::exception& e) {
      AfficheMessage(MessageException(e));
    }
  });
}

QString& TFormCodeBarre::DossierProgramme() {
  static QString dossier;
  // Filled at first use and not at program start, because applicationDirPath needs the application
  // object. The caller gets a reference: assigning to it moves the folder for later tickets, and
  // assigning an empty string brings the program's own folder back at the next call.
  if (dossier.isEmpty()) dossier = QCoreApplication::applicationDirPath();
  return dossier;
}

QString TFormCodeBarre::CheminModele() {
  for (const QString& dossier : {DossierProgramme(), GetRepertoireEtats()}) {
    if (dossier.isEmpty()) continue;
    // A failure in one folder only moves the search on to the next; the user sees the error thrown
    // after the loop.
    try {
      return ReportPath::resolve(dossier, S("codebarre\\codebarre"));
    } catch (const std::exception&) {
    }
  }
  throw Error(S("Impossible de charger le fichier état : codebarre.frf"));
}

Report TFormCodeBarre::Ticket(const QString& codeBarre, const QString& titre, const QString& individu) {
  Report report = Report::load(CheminModele());
  report.setVariable(S("Bar1"), codeBarre);
  report.setVariable(S("individu_infos"), individu);
  report.setVariable(S("date"), QDate::currentDate().toString(S("dd/MM/yyyy")));
  report.setVariable(S("titre"), titre);
  return report;
}

void TFormCodeBarre::ImprimerTicket(const QString& imprimante, const QString& codeBarre, const QString& titre,
                                    const QString& individu) {
  Report report = Ticket(codeBarre, titre, individu);
  printReport(report, imprimante);
}

void TFormCodeBarre::ImprimerCodeBarre() {
  ImprimerTicket(ComboImprimante->currentText(), EditCodeBarre->text(), TBadgeOublierPrint::TitreTicket(),
                 EditIndividu->text());
}
