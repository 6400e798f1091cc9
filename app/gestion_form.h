#pragma once
// The registry of the open child windows, one per class, behind the main
// menu's "Fenêtres". Record forms register themselves when created and
// leave when destroyed; the openers ask it whether a class is open.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVector>

class QMenu;
class QWidget;

// What the registry asks of a record form (the base record form answers it).
class IFenetreEnregistrement {
public:
  virtual ~IFenetreEnregistrement() = default;
  virtual void SetIdEnregistrement(int id) = 0;
  // Restores or minimises the window and re-applies its skin.
  virtual void SetEtatFenetre(Qt::WindowStates etat) = 0;
};

class TgestionForm : public QObject {
  Q_OBJECT
public:
  // `menuFenetres` receives one item per window; it may be null.
  explicit TgestionForm(QMenu* menuFenetres = nullptr, QObject* parent = nullptr);
  ~TgestionForm() override;

  void Ajouter(QWidget* fenetre);
  void Retirer(QWidget* fenetre);
  bool EstOuverte(const QString& classe) const;
  QWidget* GetFenetre(const QString& classe) const;
  // `id` < 0: no record given.
  void Activer(const QString& classe, bool modal = false, int id = -1);
  // Closes every registered window whose object name differs from `nom`.
  // False when one of them stays open (a record still being typed).
  bool FermerAutresFenetres(const QString& nom);

  QList<QWidget*> Fenetres() const;
  const QStringList& Noms() const { return noms_; }

  // The class a window answers to: its "nomClasse" property (a placeholder
  // standing for a class not built yet), else its C++ class.
  static QString NomClasse(const QWidget* fenetre);
  static void SetNomClasse(QWidget* fenetre, const QString& classe);

private:
  QPointer<QMenu> menu_;
  QVector<QPointer<QWidget>> fenetres_;
  QStringList noms_;
};

// The program's registry (null until the main window creates it).
TgestionForm* GestionForm();
void SetGestionForm(TgestionForm* registre);
