#pragma once
// The tools window "Outils" (TFOutils), the SQL console frame (TSQLFrame,
// its page "Requête") and the two console windows "Requête" (TFormSQL) and
// "Selection" (TFormSelectSQL).
//
// The tools window opens the other subsystems' dialogs only by their class
// names in the window-class registry (a placeholder when a class is not
// built), creates them, shows them modally and frees them. Its own logic
// (checks, re-indexing) is in admin/fenetre_outils_regles.h; the console's
// rules in admin/console_sql.h.
//
//   TFOutils f;  f.exec();      // the menu, after the administrator password
#include "admin/console_sql.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QHash>
#include <QtWidgets/QFrame>
#include <functional>
#include <memory>

class DataSet;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TDBExpressConnection;
class TQuotientFamililaUtils_Frame;
class TZylClientDataSet;
class TZyldateEdit;

// TFOutils, TFormSQL, TFormSelectSQL in the window-class registry.
void EnregistrerFenetreOutilsConsole();

// Creates the window of `classe` through the registry (the placeholder
// titled `titre` without a factory), gives it the properties, shows it
// modally and frees it. Returns the modal result.
int OuvrirDialogueClasse(const QString& classe, const QString& titre,
                         const QList<QPair<QByteArray, QVariant>>& proprietes = {});

// ------------------------------------------------------------ the console frame
class TSQLFrame : public QFrame {
  Q_OBJECT
public:
  // The requests and the history of `dossier` (the user's install folder
  // when empty).
  explicit TSQLFrame(QWidget* parent = nullptr, const QString& dossier = QString());
  ~TSQLFrame() override;

  QGroupBox* GroupBoxRequetes;
  QListWidget* ListBoxSQL;
  QComboBox* comboSQLOld;
  QPlainTextEdit* MemoSQL;
  QPushButton* Executer;
  QPushButton* ButtonAddRequest;
  QPushButton* ButtonDelete;
  QPushButton* ButtonUpdateRequest;
  QPushButton* ButtondeleteBase;
  QPushButton* ButtonDelAll;

  TConsoleSQL& Console() { return console_; }
  // Runs the memo's text; a text the database refuses raises Error with
  // MessageRequeteRefuseeParLaBase (the engine's answer said in French).
  void ExecuterClick();
  // The memo shows the highlighted request's lines (each time one is highlighted).
  void ListBoxSQLClick();
  void AjouterRequeteClick();
  void MettreAJourRequeteClick();
  void SupprimerRequeteClick();
  void HistoriqueChoisi(int index);
  void SupprimerHistoriqueClick();
  void ViderHistoriqueClick();
  // Called by the hosting window when it closes.
  void EnregistrerRequetes();

  // The result window of a select (AfficherResultatDataset); tests replace it.
  std::function<void(DataSet&, const QString& caption, const QString& message)> AfficherResultat;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  QListWidgetItem* requeteChoisie() const;
  void remplirListe();
  void remplirHistorique();
  QStringList lignesMemo() const;
  TConsoleSQL console_;
  std::unique_ptr<TZylClientDataSet> CDSExec, CDSSelect;
};

// ------------------------------------------------------------ the tools window
class TFOutils : public TFormModale {
  Q_OBJECT
public:
  explicit TFOutils(QWidget* parent = nullptr);
  ~TFOutils() override;

  QTabWidget* PageControl1;
  QWidget *PageSauvegarde, *PageDivers, *PageRequete, *PageQuotient, *PageDiversSuite;
  TSQLFrame* SQLFrame1;
  TQuotientFamililaUtils_Frame* QuotientFamililaUtils_Frame1;
  QTableWidget* GridResultat;
  TZyldateEdit* DateEdit1;
  QPlainTextEdit* MemoTemp;
  QPushButton* ButtonFermer;
  // Every button by component name.
  QHash<QString, QPushButton*> Boutons;
  bool QuotientPrepare() const { return quotientPrepare_; }

  void ReindexationClick();
  void ReindexationExterneClick();
  void TriggersClick();
  void IndexClick();
  void GenerateursClick();
  void PorteMonnaiesClick();
  void RibClick();
  void SoldesCloturesClick();
  void GrantClick();

  // The wait of the re-indexing after the disconnect (20 s); tests shorten it.
  static std::function<void(int ms)>& Attente();
  // Ends the application after the external re-indexing started.
  static std::function<void()>& TerminerApplication();

  void done(int r) override;

protected:
  void FormCreate() override;

private:
  QPushButton* bouton(QWidget* parent, const char* nom, const QString& texte, const std::function<void()>& action);
  void afficherNoms(const QStringList& noms, const QString& titre);
  bool quotientPrepare_ = false;
};

// ------------------------------------------------------------ "Requête"
class TFormSQL : public TFormModale {
  Q_OBJECT
public:
  explicit TFormSQL(QWidget* parent = nullptr, const QString& dossier = QString());
  ~TFormSQL() override;
  TSQLFrame* SQLFrame1;
  QPushButton* ButtonFermer;
  void done(int r) override;
};

// ------------------------------------------------------------ "Selection"
class TFormSelectSQL : public TFormModale {
  Q_OBJECT
public:
  explicit TFormSelectSQL(QWidget* parent = nullptr);
  ~TFormSelectSQL() override;

  QLabel* LabelBase;
  QPlainTextEdit* Memo1;
  QPushButton* ButtonLoadFile;
  QPushButton* ButtonSelect;
  QPushButton* ButtonExportCSv;
  QPushButton* Buttonbase;

  void ChargerFichier(const QString& fichier);
  // The database file chosen by "Changer" ("" keeps the current one); it
  // must sit in the folder of the configured database (raises otherwise).
  void ChangerBase(const QString& fichierGdb);
  static QString DossierBases();
  void AfficherSelection();
  // Runs the selection, then writes it to `fichier` (owner-only). The
  // button runs the selection before it asks for the file.
  void ExporterCsv(const QString& fichier);
  TZylClientDataSet* Selection() const { return selection_.get(); }

  // The file dialogs (tests answer them): the open, the ".gdb" and the save dialog.
  static std::function<QString(QWidget*)>& ChoisirFichierSql();
  static std::function<QString(QWidget*)>& ChoisirBase();
  static std::function<QString(QWidget*, const QString& propose)>& ChoisirCsv();
  // The window's reading connection (made on first use, closed with the window).
  TDBExpressConnection& Connexion();

private:
  void ouvrirSelection();
  // The selection run last, written to `fichier`.
  void EcrireCsv(const QString& fichier);
  void montrerBase();
  std::unique_ptr<TDBExpressConnection> connexion_;
  std::unique_ptr<TZylClientDataSet> selection_;
};
