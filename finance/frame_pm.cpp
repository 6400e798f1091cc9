/*
 * Lays out eight labelled fields in a grid, fills them from a set of wallet values, and forwards
 * what the user types to callbacks the host sets. The constructor creates the edits row by row,
 * wires those the user may type in, then locks them. Afficher stores the display options, writes
 * the texts and calls SetEdition, which reads those stored options to decide which edits open. A
 * typed figure leaves through OnSaisie; nothing is computed here, so a changed balance comes back
 * through another Afficher.
 */
#include "finance/frame_pm.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace {
// The colour of a read-only field the user cannot change.
const QColor GrisLectureSeule(0xF1, 0xF1, 0xEF);  // 15725041 in the system's BGR
}  // namespace

TFramePM::TFramePM(bool nouvelleSituation, QWidget* parent) : QFrame(parent), nouvelle_(nouvelleSituation) {
  setFrameShape(QFrame::StyledPanel);
  auto* grille = new QGridLayout(this);
  grille->setHorizontalSpacing(10);
  Caption = new QLabel(nouvelleSituation ? S("Nouvelle situation") : S("Situation antérieure"), this);
  Caption->setObjectName(S("Caption"));
  QFont f = Caption->font();
  f.setBold(true);
  Caption->setFont(f);
  grille->addWidget(Caption, 0, 0, 1, 2);
  ligne(grille, 1, LabelSA, EditSA, "LabelSA", "EditSA", S("Solde antérieur"));
  ligne(grille, 2, LabelMt, EditMt, "LabelMt", "EditMt", S("Consommé"));
  ligne(grille, 3, LabelPayed, EditPayed, "LabelPayed", "EditPayed", S("Payé"));
  ligne(grille, 4, LabelRO, EditRO, "LabelRO", "EditRO", S("Remise d'ordre"));
  ligne(grille, 5, LabelAides, EditAides, "LabelAides", "EditAides", S("Aides"));
  ligne(grille, 6, LabelBourses, EditBourses, "LabelBourses", "EditBourses", S("Bourses"));
  ligne(grille, 7, LabelRepasConso, EditRepasConso, "LabelRepasConso", "EditRepasConso", S("Repas consommés"));
  ligne(grille, 8, LabelSolde, EditSolde, "LabelSolde", "EditSolde", S("Solde"));
  QFont g = EditSolde->font();
  g.setBold(true);
  EditSolde->setFont(g);
  grille->setRowStretch(9, 1);
  grille->setColumnStretch(1, 1);
  // The edits exist once ligne has run, so the wiring comes after it. EditAides and EditSolde are
  // left out because SetEdition keeps them read-only.
  brancher(EditSA, ChampPM::SoldeAnterieur);
  brancher(EditMt, ChampPM::Montant);
  brancher(EditPayed, ChampPM::Paye);
  brancher(EditRO, ChampPM::RemiseOrdre);
  brancher(EditBourses, ChampPM::Bourses);
  connect(EditRepasConso, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (OnSaisie) OnSaisie(ChampPM::RepasConsommes, t);
  });
  connect(EditRepasConso, &QLineEdit::editingFinished, this, [this] {
    // editingFinished also comes on Enter, and a read-only edit can send it when the focus leaves,
    // so the read-only test keeps a mere pass through the field from reaching the host.
    if (OnRepasQuitte && !EditRepasConso->isReadOnly()) OnRepasQuitte(EditRepasConso->text());
  });
  SetEdition(false);
}

void TFramePM::ligne(QGridLayout* grille, int rang, QLabel*& label, QLineEdit*& edit, const char* nomLabel,
                     const char* nomEdit, const QString& texte) {
  label = new QLabel(texte, this);
  label->setObjectName(QLatin1String(nomLabel));
  edit = new QLineEdit(this);
  edit->setObjectName(QLatin1String(nomEdit));
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit->setMinimumWidth(110);
  label->setBuddy(edit);
  grille->addWidget(label, rang, 0);
  grille->addWidget(edit, rang, 1);
}

void TFramePM::brancher(QLineEdit* edit, ChampPM champ) {
  // textEdited comes from the user only, never from a display.
  connect(edit, &QLineEdit::textEdited, this, [this, champ](const QString& t) {
    if (OnSaisie) OnSaisie(champ, t);
  });
}

void TFramePM::montrer(QLabel* label, QLineEdit* edit, bool visible) {
  label->setVisible(visible);
  edit->setVisible(visible);
}

void TFramePM::texte(QLineEdit* edit, const QString& t) {
  // An open edit that has the focus keeps the user's text: typing triggers OnSaisie, and a host
  // that answers with Afficher would otherwise replace a half-typed figure with its formatted
  // form.
  if (edit->hasFocus() && !edit->isReadOnly()) return;
  // setText moves the cursor and drops the undo history, so an unchanged text is left alone.
  if (edit->text() != t) edit->setText(t);
}

void TFramePM::Afficher(int id, const TValeursPM& v, const TAffichagePM& a) {
  IdPorteMonnaie = id;
  affichage_ = a;
  texte(EditSA, MontantToStr(v.SoldeAnterieur));
  texte(EditMt, MontantToStr(v.Montant));
  texte(EditPayed, MontantToStr(v.Paye));
  texte(EditRO, MontantToStr(v.RemiseOrdre));
  texte(EditAides, MontantToStr(v.Aides));
  texte(EditBourses, MontantToStr(v.Bourses));
  texte(EditRepasConso, QString::number(v.RepasConsommes));
  texte(EditSolde, MontantToStr(v.Solde));
  LabelMt->setText(a.LibelleMontant);
  montrer(LabelMt, EditMt, a.AvecMontant);
  montrer(LabelRO, EditRO, a.AvecRemiseOrdre);
  montrer(LabelAides, EditAides, a.AvecAides);
  montrer(LabelBourses, EditBourses, a.AvecBourses);
  montrer(LabelRepasConso, EditRepasConso, a.AvecRepas);
  // The new options may open or close edits, so the last edition state is applied again;
  // affichage_ must be stored before this call.
  SetEdition(edition_);
}

void TFramePM::SetEdition(bool edition) {
  edition_ = edition;
  const TAffichagePM& a = affichage_;
  const auto regler = [&](QLineEdit* e, bool modifiable) {
    // Three conditions must hold together: on a panel built with nouvelleSituation false,
    // SetEdition(true) still leaves every edit grey and read-only.
    const bool ouvert = nouvelle_ && edition && modifiable;
    e->setReadOnly(!ouvert);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, ouvert ? QColor(Qt::white) : GrisLectureSeule);
    e->setPalette(p);
  };
  regler(EditSA, a.SoldeAnterieurModifiable);
  regler(EditMt, a.MontantModifiable);
  regler(EditPayed, a.PayeModifiable);
  regler(EditRO, a.RemiseOrdreModifiable);
  regler(EditAides, false);
  regler(EditBourses, a.BoursesModifiables);
  regler(EditRepasConso, a.RepasModifiable);
  regler(EditSolde, false);
}
