/*
 * Shows text in an editable memo in a modal window and reports how the window ended through a code
 * kept in resultat_. The static entries build the window on the stack, fill it, run exec and
 * return Resultat() rather than the value of exec. LoadFile keeps the path and the encoding flag
 * of the file it read, and enregistrer uses both to write the edited text back. Without a path,
 * enregistrer asks for one first.
 */
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/common/text_files.h"
#include <QtCore/QFileInfo>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFMemoInfo::TFMemoInfo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FMemoInfo"));
  setWindowTitle(QStringLiteral("Informations"));
  resize(640, 451);

  PanelHaut = new QWidget(this);
  PanelHaut->setObjectName(QStringLiteral("PanelHaut"));
  PanelHaut->setFixedHeight(46);
  LabelMessage = new QLabel(PanelHaut);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  // Plain text keeps characters such as < and & in a message from being taken as markup.
  LabelMessage->setTextFormat(Qt::PlainText);
  LabelMessage->setWordWrap(true);
  auto* top = new QHBoxLayout(PanelHaut);
  top->addWidget(LabelMessage);

  GroupBox1 = new QGroupBox(QStringLiteral("Informations"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  MemoInfos = new QPlainTextEdit(GroupBox1);
  MemoInfos->setObjectName(QStringLiteral("MemoInfos"));
  MemoInfos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* middle = new QVBoxLayout(GroupBox1);
  middle->addWidget(MemoInfos);

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("Panel1"));
  Button1 = new QPushButton(QStringLiteral("Fermer"), bottom);
  Button1->setObjectName(QStringLiteral("Button1"));
  Annuler = new QPushButton(QStringLiteral("Annuler"), bottom);
  Annuler->setObjectName(QStringLiteral("Annuler"));
  ButtonSavetoFile = new QPushButton(QStringLiteral("Enregistrer dans un fichier"), bottom);
  ButtonSavetoFile->setObjectName(QStringLiteral("ButtonSavetoFile"));
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one of
  // them and close the window.
  for (auto* b : {Button1, Annuler, ButtonSavetoFile}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->addWidget(ButtonSavetoFile);
  buttons->addStretch();
  buttons->addWidget(Annuler);
  buttons->addWidget(Button1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelHaut);
  layout->addWidget(GroupBox1, 1);
  layout->addWidget(bottom);

  connect(Button1, &QPushButton::clicked, this, [this] {
    // The code is set before done, because the static entries read it as soon as exec returns.
    // Closing in another way leaves the initial Ferme in place, even though exec then returns
    // Rejected.
    resultat_ = Ferme;
    done(Accepted);
  });
  connect(Annuler, &QPushButton::clicked, this, [this] {
    resultat_ = Annule;
    done(Rejected);
  });
  connect(ButtonSavetoFile, &QPushButton::clicked, this, GuardedSlot([this] { enregistrer(); }));
}

// The close box and Escape close the window as "Fermer" does: only the
// "Annuler" button cancels.

void TFMemoInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplySkinToForm(this, QStringLiteral("formEnfant"));
  ApplySkinElement(PanelHaut, QStringLiteral("BackGroundFormEnfant"));
}

void TFMemoInfo::SetMessage(const QString& message) { LabelMessage->setText(message); }

void TFMemoInfo::SetTitre(const QString& title) {
  GroupBox1->setTitle(title);
  // The panel holds LabelMessage, so an empty title hides any message too.
  PanelHaut->setVisible(!title.isEmpty());
}

void TFMemoInfo::LoadFile(const QString& fileName) {
  // Read before anything is assigned: when the read raises, the text, path and encoding flag stay
  // as they were.
  const FichierTexte f = LireFichierTexte(fileName);
  MemoInfos->setPlainText(f.texte);
  utf8_ = f.utf8;
  fileName_ = fileName;
  setWindowTitle(QFileInfo(fileName).fileName());
}

// A window filled by LoadFile saves straight to its own path; one filled from a string or a list
// has an empty fileName_ and goes through the file picker.
void TFMemoInfo::enregistrer() {
  QString name = fileName_;
  if (name.isEmpty()) {
    FileDialogs::Request request;
    request.kind = FileDialogs::Request::Save;
    request.caption = QStringLiteral("Enregistrer dans un fichier");
    request.filter = QStringLiteral("Fichiers texte (*.txt);;Autres type (*)");
    request.defaultSuffix = QStringLiteral("txt");
    name = FileDialogs::choose(this, request);
    // No name chosen: the window stays open with its text, and the result code is unchanged.
    if (name.isEmpty()) return;
  }
  // utf8_ carries the encoding found by LoadFile and is still false for text that came from no
  // file. If the write raises, the lines below are skipped, so the window does not report
  // Enregistre.
  EcrireFichierTexte(name, MemoInfos->toPlainText(), utf8_, AccesFichier::ProprietaireSeul);
  fileName_ = name;
  resultat_ = Enregistre;
  done(Accepted);
}

int TFMemoInfo::ShowMemoInfoLines(const QStringList& lines, const QString& message) {
  TFMemoInfo form;
  form.SetMessage(message);
  form.MemoInfos->setPlainText(lines.join(QLatin1Char('\n')));
  form.exec();
  return form.Resultat();
}

int TFMemoInfo::ShowMemoInfoCaption(const QString& text, const QString& title, const QString& caption) {
  TFMemoInfo form;
  form.SetTitre(title);
  if (!caption.isEmpty()) form.setWindowTitle(caption);
  form.MemoInfos->setPlainText(text);
  form.exec();
  return form.Resultat();
}

int TFMemoInfo::ShowMemoInfo(const QString& text, const QString& title) {
  return ShowMemoInfoCaption(text, title, QString());
}

int TFMemoInfo::ShowMemoInfoFile(const QString& fileName, const QString& title) {
  TFMemoInfo form;
  form.SetTitre(title);
  // Loading comes before exec, so a file that cannot be read raises to the caller without a window
  // having been shown.
  form.LoadFile(fileName);
  form.exec();
  return form.Resultat();
}
