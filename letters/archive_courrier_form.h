#pragma once
// TArchive_courrierForm "Courriers archivés": the archived letters of a day,
// or every letter of one individual (the date then struck out), each shown
// on its page: "rtf" (the rich text), "word" (the Word document), "pdf" (a
// button opening the PDF file). The letters can be saved as RTF, printed,
// deleted (administrator password, once per window) and mailed again.
//
//   TArchive_courrierForm f(nullptr, individu, idArchive);  // CreateIndividu
//   f.exec();
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QDate>
#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextDocument;
class QTextEdit;
class QToolBar;
class TWordArchiveFrame;
class TZyldbGrid;

class TArchive_courrierForm : public TFormModale {
  Q_OBJECT
public:
  // `individu` 0: the letters of the day; `id` not 0: that letter located
  // (alone when no individual is given).
  explicit TArchive_courrierForm(QWidget* parent = nullptr, int individu = 0, int id = 0);
  ~TArchive_courrierForm() override;
  static TArchive_courrierForm* CreateIndividu(int individu, int id) {
    return new TArchive_courrierForm(nullptr, individu, id);
  }

  TZyldbGrid* DBGrid1 = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction *ActionEnregistrer = nullptr, *ActionImprimer = nullptr, *ActionMail = nullptr, *ActionIndividu = nullptr;
  QDateEdit* DateEdit = nullptr;
  QPushButton* ButtonDate = nullptr;  // "->"
  QPushButton* ButtonSupprimerTout = nullptr;
  QPushButton* ButtonSupprimer = nullptr;
  QLabel* LabelInfo = nullptr;
  QTabWidget* Pages = nullptr;
  QTextEdit* RichEdit = nullptr;
  TWordArchiveFrame* WordFrame = nullptr;
  QPushButton* ButtonPdf = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction *MenuSupprimer = nullptr, *MenuMail = nullptr;
  // The list: every column of ARCHIVE_COURRIER.
  TZylClientDataSet CDS;

  bool MailVisible() const { return mail_; }
  int Individu() const { return individu_; }
  void SetIndividu(int id, const QString& nom = QString(), const QString& prenom = QString());
  void AfficherLettres();
  void AfficherLettreCourante();
  // The handlers.
  void IndividuClick();
  void DateChoisie();
  void EnregistrerClick();
  void ImprimerClick();
  void SupprimerClick(bool tout);
  void OuvrirPdfClick();
  void MailClick();

  // The print of a letter (document, job title); a dialog chooses the
  // printer first. Tests replace it.
  static std::function<void(const QTextDocument&, const QString&)> Impression;

private:
  bool autoriserSuppression();
  int idCourant() const;

  int individu_ = 0;
  int idArchive_ = 0;
  QString nom_, prenom_;
  int idAffiche_ = -1;
  bool mail_ = false;
  bool motPasseAccepte_ = false;
  QDate dateAffichee_;
};

// Registers "TArchive_courrierForm" and "TFEtatCourrier2" (the menu's
// "Courriers archivés" and "Courriers").
void EnregistrerFenetresCourriers();
