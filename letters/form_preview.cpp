/*
 * Shows one letter in a modal dialog before it is printed or mailed, and brings the user's
 * decision back to the caller. The two static entry points build the dialog, give it either lines
 * of text or a document file, then run it through a common helper. Clicks on the radio buttons and
 * the check box go into choix_, and its answer is copied to the caller's variables only when the
 * dialog ends with mrOk. The page and the file have to be set before FormCreate runs, because that
 * is where the document is loaded.
 */
#include "letters/form_preview.h"
#include "foundation/common/messages.h"
#include "letters/convertisseur_documents.h"
#include "foundation/ui/skin_unit.h"
#include "platform/ui/push_button.h"
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

// ------------------------------------------------------------ TWordContainer

TWordContainer::TWordContainer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WordContainer"));
  // Both objects are children of the container, so Qt deletes them with it and the destructor has
  // nothing to release.
  document_ = new QPdfDocument(this);
  vue_ = new QPdfView(this);
  vue_->setObjectName(QStringLiteral("VuePdf"));
  vue_->setPageMode(QPdfView::PageMode::MultiPage);
  vue_->setDocument(document_);
  vue_->setFrameShape(QFrame::NoFrame);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(vue_);
}

TWordContainer::~TWordContainer() = default;

// Returns false for an empty path, a missing file, a failed conversion or a PDF that does not
// load. It shows no message and leaves currentDocFile_ alone, so each caller decides how to report
// the failure.
bool TWordContainer::ChargerDocument(const QString& fichier) {
  // Closed before the checks, so a failed load leaves an empty view rather than the previous
  // letter.
  document_->close();
  if (fichier.isEmpty() || !QFile::exists(fichier)) return false;
  // A word document is shown as its PDF, made in the user's cache folder.
  QString pdf = fichier;
  // A conversion error derived from std::exception becomes a plain false; an exception of another
  // type would still reach the caller.
  try {
    pdf = ConvertirEnPdf(fichier);
  } catch (const std::exception&) {
    return false;
  }
  return document_->load(pdf) == QPdfDocument::Error::None;
}

// currentDocFile_ takes the path only after a successful load and is emptied otherwise. An empty
// path therefore serves to clear the view without a message, while a path that cannot be loaded is
// reported.
void TWordContainer::SetCurrentDocFile(const QString& fichier) {
  if (ChargerDocument(fichier)) {
    currentDocFile_ = fichier;
    return;
  }
  if (!fichier.isEmpty()) AfficheMessage(QStringLiteral("Error loading ") + fichier);
  currentDocFile_.clear();
}

void TWordContainer::SetPageFit(TWordPageFit fit) {
  if (fit == pageFit_) return;
  pageFit_ = fit;
  switch (fit) {
    case TWordPageFit::pfNone:
      vue_->setZoomMode(QPdfView::ZoomMode::Custom);
      // zoom_ is a percentage and the view expects a factor: 150 gives 1.5.
      vue_->setZoomFactor(zoom_ / 100.0);
      break;
    case TWordPageFit::pfFullPage: vue_->setZoomMode(QPdfView::ZoomMode::FitInView); break;
    case TWordPageFit::pfBestFit: vue_->setZoomMode(QPdfView::ZoomMode::FitToWidth); break;
  }
}

void TWordContainer::SetZoom(int pourcent) {
  // The percentage is kept so that a later change to pfNone can restore it.
  zoom_ = pourcent;
  vue_->setZoomMode(QPdfView::ZoomMode::Custom);
  vue_->setZoomFactor(pourcent / 100.0);
}

// ------------------------------------------------------------ TFormPreview

namespace {
// The button ids are the positions in items, so the first caption has id 0 and the third id 2. The
// handlers pass these ids on to choix_, which means that reordering the captions changes what a
// click means. The button group is returned through boutons and belongs to the group box.
QGroupBox* groupeRadio(QWidget* parent, const char* nom, const QStringList& items, QButtonGroup*& boutons) {
  auto* g = new QGroupBox(parent);
  g->setObjectName(QString::fromLatin1(nom));
  boutons = new QButtonGroup(g);
  auto* l = new QVBoxLayout(g);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], g);
    b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(nom)).arg(i));
    boutons->addButton(b, i);
    l->addWidget(b);
  }
  return g;
}

QLabel* label(QWidget* parent, const char* nom, const QString& texte) {
  auto* l = new QLabel(texte, parent);
  l->setObjectName(QString::fromLatin1(nom));
  l->setAlignment(Qt::AlignCenter);
  return l;
}
}  // namespace

TFormPreview::TFormPreview(int mail, int impression, QWidget* parent) : TFormModale(parent), choix_(mail, impression) {
  setObjectName(QStringLiteral("FormPreview"));
  setWindowTitle(QStringLiteral("Résultat"));
  resize(820, 640);

  Notebook = new QStackedWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));
  PageRTF = new QWidget(Notebook);
  PageRTF->setObjectName(QStringLiteral("RTF"));
  editor = new QTextEdit(PageRTF);
  editor->setObjectName(QStringLiteral("editor"));
  editor->setReadOnly(true);
  // A fixed-width font without wrapping keeps text aligned by spaces in its columns; long lines
  // are reached with the scroll bar.
  editor->setFont(QFont(QStringLiteral("Courier New"), 10));
  editor->setLineWrapMode(QTextEdit::NoWrap);
  editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StatusBar1 = new QStatusBar(PageRTF);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->addWidget(new QLabel(
      QStringLiteral("Nota : Il est normal que la mise en forme (texte en gras,.. ) n'apparaisse pas sur cet aperçu"), StatusBar1));
  auto* lr = new QVBoxLayout(PageRTF);
  lr->setContentsMargins(0, 0, 0, 0);
  lr->setSpacing(0);
  lr->addWidget(editor, 1);
  lr->addWidget(StatusBar1);

  PageWord = new QWidget(Notebook);
  PageWord->setObjectName(QStringLiteral("Word"));
  WordContainer1 = new TWordContainer(PageWord);
  WordContainer1->setObjectName(QStringLiteral("WordContainer1"));
  // The document view and the message panel both start hidden in the same layout. preparerWord
  // shows one of them, which then fills the page.
  WordContainer1->hide();
  PanelShowWordFile = new QFrame(PageWord);
  PanelShowWordFile->setObjectName(QStringLiteral("PanelShowWordFile"));
  PanelShowWordFile->hide();
  auto* lp = new QVBoxLayout(PanelShowWordFile);
  lp->addStretch(1);
  lp->addWidget(label(PanelShowWordFile, "Label1",
                      QStringLiteral("Le fichier est ouvert dans l'application Word\n\n"
                                     "Cliquez sur l'icône de la barre des tâches pour le visualiser\n\n"
                                     "Ne lancez pas l'impression du document à partir de Word (il sera alors imprimé 2 fois)\n\n"
                                     "Cliquez sur le bouton \"Valider\" pour lancer l'impression")));
  lp->addSpacing(24);
  lp->addWidget(label(PanelShowWordFile, "Label2",
                      QStringLiteral("Nota : Si vous lancez l'impression à partir de Word, \n"
                                     "une fois revenu sur cette fenêtre, \n"
                                     "sélectionnez \"Ne pas imprimer ce courrier\" ci en dessous \n"
                                     "pour que le courrier ne soit pas imprimé 2 fois")));
  lp->addStretch(1);
  auto* lw = new QVBoxLayout(PageWord);
  lw->setContentsMargins(0, 0, 0, 0);
  lw->addWidget(WordContainer1, 1);
  lw->addWidget(PanelShowWordFile, 1);
  Notebook->addWidget(PageRTF);
  Notebook->addWidget(PageWord);

  PanelBas = new QFrame(this);
  PanelBas->setObjectName(QStringLiteral("PanelBas"));
  RadioGroupPrint = groupeRadio(PanelBas, "RadioGroupPrint",
                                {QStringLiteral("Imprimer ce courrier"), QStringLiteral("Ne pas imprimer ce courrier"),
                                 QStringLiteral("Annuler toutes les impressions ")},
                                BoutonsPrint);
  RadioGroupMail = groupeRadio(PanelBas, "RadioGroupMail",
                               {QStringLiteral("Envoyer ce courrier par mail"),
                                QStringLiteral("Ne pas envoyer ce courrier par mail"),
                                QStringLiteral("Annuler tous ls envois par mail ")},
                               BoutonsMail);
  CheckBoxCancelGlimpse = new QCheckBox(QStringLiteral("Annuler la visualisation des aperçus"), PanelBas);
  CheckBoxCancelGlimpse->setObjectName(QStringLiteral("CheckBoxCancelGlimpse"));
  LabelCount = new QLabel(PanelBas);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  ButtonValider = NamedPushButton(PanelBas, "ButtonValider", QStringLiteral("Valider"));
  ButtonValider->setDefault(true);
  auto* droite = new QVBoxLayout;
  droite->addWidget(CheckBoxCancelGlimpse);
  droite->addWidget(LabelCount);
  droite->addStretch(1);
  droite->addWidget(ButtonValider, 0, Qt::AlignRight);
  auto* lb = new QHBoxLayout(PanelBas);
  lb->addWidget(RadioGroupPrint);
  lb->addWidget(RadioGroupMail);
  lb->addLayout(droite, 1);

  TimerValider = new QTimer(this);
  TimerValider->setObjectName(QStringLiteral("TimerValider"));
  // A click that settles the matter closes the dialog 200 ms later, so the newly checked button
  // stays visible for a moment. The timer fires once, and another such click within the delay
  // restarts it.
  TimerValider->setInterval(200);
  TimerValider->setSingleShot(true);

  auto* l = new QVBoxLayout(this);
  l->addWidget(Notebook, 1);
  l->addWidget(PanelBas);

  // Each group shows only when its choice is offered, on the given choice.
  RadioGroupPrint->setVisible(choix_.ImpressionVisible());
  RadioGroupMail->setVisible(choix_.MailVisible());
  // button() gives null for an id the group does not have, for example 3 with ids 0 to 2; the
  // group then opens with nothing checked.
  if (choix_.ImpressionVisible() && BoutonsPrint->button(choix_.IndexImpression()))
    BoutonsPrint->button(choix_.IndexImpression())->setChecked(true);
  if (choix_.MailVisible() && BoutonsMail->button(choix_.IndexMail()))
    BoutonsMail->button(choix_.IndexMail())->setChecked(true);

  // idClicked comes from clicks and not from setChecked, so the initial selection above cannot
  // start the timer. choix_ decides by its return value whether a click also closes the dialog.
  connect(BoutonsPrint, &QButtonGroup::idClicked, this, [this](int id) {
    if (choix_.ChoisirImpression(id)) TimerValider->start();
  });
  connect(BoutonsMail, &QButtonGroup::idClicked, this, [this](int id) {
    if (choix_.ChoisirMail(id)) TimerValider->start();
  });
  // Ticking the box only records the wish; the dialog stays open until it is validated.
  connect(CheckBoxCancelGlimpse, &QCheckBox::toggled, this, [this](bool on) { choix_.AnnulerApercus = on; });
  connect(TimerValider, &QTimer::timeout, this, [this] { SetModalResult(ModalResult::mrOk); });
  // Ends with the same mrOk as the timer, so the caller reads the choices in the same way on both
  // paths.
  connect(ButtonValider, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

TFormPreview::~TFormPreview() = default;

void TFormPreview::FormCreate() {
  ApplySkinToForm(this, QStringLiteral("formDialog"));
  for (QWidget* w : std::initializer_list<QWidget*>{PanelBas, RadioGroupPrint, RadioGroupMail}) ApplySkinRecursive(w, 0);
  // The text page is already filled by MontrerRTF; only the document page still has its file to
  // load.
  if (Notebook->currentWidget() == PageWord) preparerWord();
}

// The lines are set as plain text, so any markup in them would appear as ordinary characters.
void TFormPreview::MontrerRTF(const QStringList& lignes) {
  Notebook->setCurrentWidget(PageRTF);
  editor->setPlainText(lignes.join(QLatin1Char('\n')));
}

// Only selects the page and remembers the path; preparerWord does the loading from FormCreate.
void TFormPreview::MontrerWord(const QString& fichier) {
  Notebook->setCurrentWidget(PageWord);
  fichierWord_ = fichier;
}

// Ends with exactly one of the two widgets shown. An empty or missing path goes straight to the
// message panel, whereas a file that exists but cannot be loaded is reported first.
void TFormPreview::preparerWord() {
  if (!fichierWord_.isEmpty() && QFile::exists(fichierWord_)) {
    if (WordContainer1->ChargerDocument(fichierWord_)) {
      WordContainer1->SetPageFit(TWordPageFit::pfBestFit);
      WordContainer1->show();
      PanelShowWordFile->hide();
      return;
    }
    AfficheMessage(QStringLiteral("Impossible de charger le fichier"));
  }
  WordContainer1->hide();
  PanelShowWordFile->show();
}

namespace {
// mail, impression and continuer are written only on mrOk. If the dialog ends in another way, they
// keep the values the caller passed in.
void visualiser(TFormPreview& f, const QString& caption, int& mail, int& impression, bool& continuer,
                const QString& compte) {
  f.setWindowTitle(caption);
  f.LabelCount->setText(compte);
  if (f.exec() == ModalResult::mrOk) f.Choix().Valider(mail, impression, continuer);
}
}  // namespace

void TFormPreview::VisualiserRTF(const QStringList& lignes, const QString& caption, int& mail, int& impression,
                                 bool& continuer, const QString& compte) {
  // The dialog lives on the stack and is destroyed on return, after the choices have been copied
  // out. Its parent is the active window, or none when the application has no active window.
  TFormPreview f(mail, impression, QApplication::activeWindow());
  f.MontrerRTF(lignes);
  visualiser(f, caption, mail, impression, continuer, compte);
}

void TFormPreview::VisualiserWord(const QString& fichier, const QString& caption, int& mail, int& impression,
                                  bool& continuer, const QString& compte) {
  TFormPreview f(mail, impression, QApplication::activeWindow());
  // Has to precede visualiser, which runs the dialog: by then the page must be selected and the
  // path known.
  f.MontrerWord(fichier);
  visualiser(f, caption, mail, impression, continuer, compte);
}

// The two functions differ only in their first parameter, a list of lines or a file path, and are
// handed over in that order.
void InstallerApercuCourrier() { InstallerVisualiseurs(&TFormPreview::VisualiserRTF, &TFormPreview::VisualiserWord); }
