/*
 * Turns a receipt record into named variables and paints them on a preview page under the
 * establishment's header. ImprimerRecu gives the record to a form, whose Imprimer opens the
 * header's data, sets the variables, prepares the page and may show it. The painting reads the
 * variables and the header dataset, never the record itself, so a change to the record shows only
 * after Imprimer runs again.
 */
#include "finance/print_recu_form.h"
#include "foundation/data/logger.h"
#include "platform/data/field.h"
#include "reports/dm.h"
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

TFPrintRecu::TFPrintRecu(QWidget* parent) : TFApercuPeint(parent) {
  setObjectName(QStringLiteral("FPrintRecu"));
  setWindowTitle(QStringLiteral("Impression d'un reçu"));
}

void TFPrintRecu::Imprimer(bool montrer) {
  // Opened first because PeindrePage takes the header from this dataset; without a DM the receipt
  // is simply painted with no header.
  if (DM()) DM()->OuvrirCoordEtabEnTete();
  Modele = CheminModeleRecu();
  ModeleExiste = QFileInfo(Modele).isFile();
  // The layout is this form's own until the report framework reads the
  // templates: the path is only reported.
  LogMessage(QStringLiteral("Reçu : modèle ") + Modele + (ModeleExiste ? QString() : QStringLiteral(" (absent)")));
  // Cleared before being set, so that a form used for a second receipt keeps no value from the
  // first; Preparer comes after, once the values are in place.
  ViderVariables();
  for (const VariableEtat& v : VariablesRecu(recu)) SetVariable(v.Nom, v.Valeur);
  Preparer();
  if (montrer) exec();
}

void TFPrintRecu::PeindrePage(QPainter& p, const QRectF& page) {
  // Sizes in tenths of a millimetre of the page's width (A4: 2100).
  const double u = page.width() / 2100.0;
  const auto police = [&](double taille, bool gras) {
    QFont f(QStringLiteral("Liberation Sans"));
    // At least 1, since Qt refuses a pixel size of zero on a very small page.
    f.setPixelSize(qMax(1, qRound(taille * u)));
    f.setBold(gras);
    return f;
  };
  double y = 60 * u;
  const double marge = 100 * u, largeur = page.width() - 2 * marge;
  // Paints one paragraph at the current height and moves y below it. The text is measured first
  // with word wrap, so a long line pushes down what follows; an empty text takes no room at all.
  const auto ligne = [&](const QString& texte, double taille, bool gras, Qt::Alignment a = Qt::AlignLeft) {
    if (texte.isEmpty()) return;
    p.setFont(police(taille, gras));
    const QRectF r = p.boundingRect(QRectF(marge, y, largeur, 2000 * u), a | Qt::TextWordWrap, texte);
    p.drawText(QRectF(marge, y, largeur, r.height()), a | Qt::TextWordWrap, texte);
    y += r.height() + 12 * u;
  };

  // The establishment's header.
  if (DM() && DM()->CDSCoordEtab.Active() && DM()->CDSCoordEtab.RecordCount() > 0) {
    TZylClientDataSet& e = DM()->CDSCoordEtab;
    const auto champ = [&e](const char* nom) {
      const Field* f = e.FindField(QString::fromLatin1(nom));
      // A field the dataset lacks reads as empty, and ligne then skips it.
      return f ? f->AsString().trimmed() : QString();
    };
    ligne(champ("DESIGNATION"), 48, true);
    ligne(champ("ADRESSE1"), 36, false);
    ligne(champ("ADRESSE2"), 36, false);
    // Trimming leaves the town alone when the postal code is missing, and nothing when both are.
    ligne((champ("CODE_POSTAL") + QLatin1Char(' ') + champ("VILLE")).trimmed(), 36, false);
    // Tested here because the label would make the text non-empty and ligne would print it with no
    // number.
    if (!champ("TELEPHONE").isEmpty()) ligne(QStringLiteral("Tél. : ") + champ("TELEPHONE"), 36, false);
  }
  y += 60 * u;
  p.setPen(QPen(Qt::black, qMax(1.0, 4 * u)));
  p.drawLine(QPointF(marge, y), QPointF(marge + largeur, y));
  y += 50 * u;
  ligne(QStringLiteral("REÇU N° ") + TexteVariable(QStringLiteral("NumRecu")), 70, true, Qt::AlignHCenter);
  ligne(QStringLiteral("du ") + TexteVariable(QStringLiteral("dateRecu")), 40, false, Qt::AlignHCenter);
  y += 60 * u;
  ligne(QStringLiteral("Montant : ") + TexteVariable(QStringLiteral("montant")) + QStringLiteral(" €"), 50, true);
  ligne(QStringLiteral("Mode de règlement : ") + TexteVariable(QStringLiteral("mode")), 40, false);
  if (!TexteVariable(QStringLiteral("tire")).isEmpty()) ligne(QStringLiteral("Tiré : ") + TexteVariable(QStringLiteral("tire")), 40, false);
  if (!TexteVariable(QStringLiteral("Reference")).isEmpty())
    ligne(QStringLiteral("Référence : ") + TexteVariable(QStringLiteral("Reference")), 40, false);
  y += 40 * u;
  for (const char* nom : {"individu", "badge", "division", "regime", "enregistrement"})
    ligne(TexteVariable(QString::fromLatin1(nom)), 40, false);
  const QString qf = TexteVariable(QStringLiteral("MessageQF"));
  if (!qf.isEmpty()) {
    y += 40 * u;
    // Carriage returns become line feeds, at which the painted text breaks.
    ligne(QString(qf).replace(QLatin1Char('\r'), QLatin1Char('\n')), 40, false);
  }
}

void ImprimerRecu(const Trecu& recu, QWidget* parent) {
  // A local form is enough: the modal preview returns only when closed, and the form is destroyed
  // after that.
  TFPrintRecu form(parent);
  form.recu = recu;
  form.Imprimer(true);
}

void ImprimerRecuMouvement(const SourcesRecu& sources, QWidget* parent) {
  ImprimerRecu(PreparerRecuMouvement(sources), parent);
}
