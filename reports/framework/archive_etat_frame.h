#pragma once
// TArchiveEtat_Frame: the archive box of a report form ("Archiver" and
// "..."). The form gives its caption at each activation (SetDesignation),
// which proposes the next number; at each end of document the form hands the
// prepared report to Archiver, which archives it under the designation's
// next number when the box is ticked.
//
//   ArchiveFrame->SetDesignation(windowTitle());
//   ...report.onEndDoc: ArchiveFrame->Archiver(windowTitle(), prepared);
#include <QtWidgets/QFrame>

class PreparedReport;
class QCheckBox;
class QPushButton;
class QSpinBox;

class TArchiveEtat_Frame : public QFrame {
  Q_OBJECT
public:
  explicit TArchiveEtat_Frame(QWidget* parent = nullptr);
  ~TArchiveEtat_Frame() override;

  QFrame* Panel1 = nullptr;  // Tag -1: report forms leave it out of their remembered controls
  QCheckBox* CheckBoxArchivate = nullptr;
  QPushButton* ButtonShowArchive = nullptr;
  // The number the next copy should take (hidden).
  QSpinBox* EditNum = nullptr;

  // Keeps the designation, proposes its next number and shows its archive
  // switch (storing nothing). Makes the reports module when missing.
  void SetDesignation(const QString& designation);
  const QString& Designation() const { return designation_; }

  // At the end of a document: ticked, the copy is archived under the next
  // number (returned; the following one is proposed); not ticked, nothing is
  // stored (0 returned). A failure tells
  // "Impossible de sauvegarder l'état. Erreur : " with its text and returns
  // -1: the preview goes on. Nothing without reports database.
  int Archiver(const QString& designation, const PreparedReport& etat);
  static const QString MessageEchecSauvegarde;

  // "...": the archive window on the designation's copies, modal.
  void ButtonShowArchiveClick();

private:
  // A click of the user on "Archiver": stored at once, for a profile with the
  // parameters' right (function 4); the box is disabled without it.
  void CheckBoxArchivateClick(bool coche);
  void largeurBouton();

  QString designation_;
};
