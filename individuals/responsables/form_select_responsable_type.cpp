/*
 * Asks the user which guardian roles a copy should go to, and turns the checked rows into column
 * names, datasets or frames. Preparer fills the list and keeps the matching columns in colonnes_,
 * and ColonnesCochees reads the check marks back against that same order. The static entry points
 * go through choisirColonnes, which builds the dialog, runs it modally and gives an empty list on
 * cancel. Preparer must run before the dialog is shown, since the constructor leaves the message
 * and the list empty.
 */
#include "individuals/responsables/form_select_responsable_type.h"
#include "app/data/cdm2.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/check_list_items.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/responsables/frame_responsable_list.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormSelectResponsableType::TFormSelectResponsableType(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormSelectResponsableType"));
  setWindowTitle(QStringLiteral("Responsables"));
  auto* layout = new QVBoxLayout(this);
  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setWordWrap(true);
  layout->addWidget(LabelMessage);
  ListeResponsables = new TZylCheckListBox(this);
  ListeResponsables->setObjectName(QStringLiteral("ListeResponsables"));
  layout->addWidget(ListeResponsables);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* valider = new QPushButton(QStringLiteral("Valider"), this);
  valider->setObjectName(QStringLiteral("ButtonValider"));
  valider->setDefault(true);
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
  annuler->setObjectName(QStringLiteral("ButtonAnnuler"));
  boutons->addWidget(valider);
  boutons->addWidget(annuler);
  layout->addLayout(boutons);
  connect(valider, &QPushButton::clicked, this, &QDialog::accept);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 260);
}

void TFormSelectResponsableType::Preparer(const QString& colonneSource, bool civiles,
                                          const ReglagesResponsables& reglages, const NomsRole& noms) {
  // The role names are looked up by lower-case column, so a source given as "RESPONSABLE" has to
  // become "responsable" before noms is asked for its name.
  const QString source = colonneSource.toLower();
  LabelMessage->setText(MessageCopieResponsable(civiles, noms(source).Responsable));
  // The list and colonnes_ are emptied together; clearing one alone would shift the rows against
  // the columns on a second call.
  ListeResponsables->Clear();
  colonnes_.clear();
  for (const CandidatCopie& c : CandidatsCopie(source, reglages)) {
    const Noms n = noms(c.Colonne);
    // The key is the size before the column is appended, so the first candidate gets "0" and the
    // second "1", the same number as its index in colonnes_.
    ListeResponsables->AjouterItem(QString::number(colonnes_.size()), c.Legende(n.Responsable, n.TireBeneficiaire));
    colonnes_ << c.Colonne;
  }
  ListeResponsables->UnCheckAll();
}

QStringList TFormSelectResponsableType::ColonnesCochees() const {
  QStringList out;
  // Row i of the list stands for colonnes_[i]. Sorting or filtering the list box without doing the
  // same to colonnes_ would return the wrong roles.
  for (int i = 0; i < colonnes_.size(); ++i)
    if (ListeResponsables->Items().IsChecked(i)) out << colonnes_[i];
  return out;
}

QString TFormSelectResponsableType::Message() const { return LabelMessage->text(); }

QStringList TFormSelectResponsableType::Legendes() const { return ListeResponsables->Items().GetCaptions(); }

QStringList TFormSelectResponsableType::choisirColonnes(const QString& colonneSource, bool civiles,
                                                       const ReglagesResponsables& reglages) {
  // Without the central module there are no names to show, so no dialog opens and the result is
  // the same as a cancel. The callers rely on this: ChoisirDatasets dereferences CDM2() only for a
  // returned column.
  if (!CDM2()) return {};
  const auto noms = [](const QString& colonne) {
    Noms n;
    TZylClientDataSet* ds = CDM2()->GetResponsableCDS(colonne);
    // A role whose dataset is missing, closed or empty keeps two empty names and is still offered
    // as a candidate.
    if (ds && ds->Active() && !ds->IsEmpty()) {
      n.Responsable = ds->GetFieldString(QStringLiteral("RESPONSABLE"));
      n.TireBeneficiaire = ds->GetFieldString(QStringLiteral("TIRE_BENEFICIAIRE"));
    }
    return n;
  };
  TFormSelectResponsableType f;
  f.Preparer(colonneSource, civiles, reglages, noms);
  if (f.exec() != QDialog::Accepted) return {};
  return f.ColonnesCochees();
}

QList<TZylClientDataSet*> TFormSelectResponsableType::ChoisirDatasets(const QString& colonneSource, bool civiles) {
  return ChoisirDatasets(colonneSource, civiles, ReglagesResponsablesCentraux());
}

QList<TZylClientDataSet*> TFormSelectResponsableType::ChoisirDatasets(const QString& colonneSource, bool civiles,
                                                                      const ReglagesResponsables& reglages) {
  QList<TZylClientDataSet*> out;
  // A checked role for which the central module has no dataset is dropped, so the result can be
  // shorter than the number of checks.
  for (const QString& colonne : choisirColonnes(colonneSource, civiles, reglages))
    if (TZylClientDataSet* ds = CDM2()->GetResponsableCDS(colonne)) out << ds;
  return out;
}

QList<TFrameResponsable*> TFormSelectResponsableType::ChoisirFrames(const QString& colonneSource, bool civiles) {
  return ChoisirFrames(colonneSource, civiles, ReglagesResponsablesCentraux());
}

QList<TFrameResponsable*> TFormSelectResponsableType::ChoisirFrames(const QString& colonneSource, bool civiles,
                                                                    const ReglagesResponsables& reglages) {
  // The frame list is tested before the dialog opens, so the user is not asked to choose targets
  // that could not be reached afterwards.
  TFrameResponsableList* liste = FrameResponsableList();
  if (!liste) throw Error(QStringLiteral("Erreur : FGestionIndividu est null"));
  QList<TFrameResponsable*> out;
  for (const QString& colonne : choisirColonnes(colonneSource, civiles, reglages))
    if (TFrameResponsable* frame = liste->ParType(TypeResponsable(colonne))) out << frame;
  return out;
}
