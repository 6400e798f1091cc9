// The individual's file: deleting the shown individual, and opening or
// deleting one of his passages from the passage list. The rules are those
// of TSuppressionIndividu and TSuppressionPassage (fiche_suppression.h).
#include "app/data/cdm.h"
#include "app/data/nav_frame.h"
#include "access/fiche_frames_attente.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/server_rdm.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/ui/db_edit.h"
#include "terminals/passages_attente.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QTabWidget>

namespace {
SqlConnection* connexion() { return ServeurRDM() ? ServeurRDM()->Database() : nullptr; }

void supprimerPassage(int id) {
  Tcdm* c = cdm();
  if (!c) throw Error(QStringLiteral("Le module central n'est pas ouvert"));
  c->SupprimerPassage(id);
}
}  // namespace

void TFGestionIndividu::ConnecterSuppression() {
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));
  connect(InformationTPC, &QTabWidget::currentChanged, this, GuardedSlot([this](int) {
            if (!RechargerIndividuAuChangement || !BrowseMode) return;
            RechargerIndividuAuChangement = false;
            LoadIndividu(fiche_->IdCourant());
          }));
}

void TFGestionIndividu::NavFrame1SupprimerClick() {
  if (!BrowseMode || !fiche_) return;
  if (Nom->text().trimmed().isEmpty()) {
    AfficheMessage(QStringLiteral("Individu inexistant"));
    return;
  }
  Tcdm* c = cdm();
  TSuppressionIndividu suppression(*fiche_, connexion(), c ? &c->ListIndividuCDS : nullptr,
                                   Plan.SansSoldes ? nullptr : CalculSoldes());
  suppression.Debug = Contexte.Debug;
  TEcranSuppression ecran;
  ecran.ViderSuspensions = [this] {
    FrameSuspension->ChargerIndividu(0);
    for (QCheckBox* c : CasesSuspension) c->hide();
  };
  ecran.AfficherCourant = [this] { AfficherDetailsIndividu(); };
  ecran.Annuler = [this] { NavFrame1AnnulerClick(); };
  ecran.AfficherErreurs = [](const QStringList& lignes, const QString& caption, const QString& message) {
    AfficherResultatLignes(lignes, caption, message);
  };
  suppression.Executer(ecran);
}

bool TFGestionIndividu::PopupPassagesOuvert() const {
  TZylClientDataSet requete;
  return TSuppressionPassage(Contexte, supprimerPassage, requete).PopupOuvert();
}

void TFGestionIndividu::Supprimerlepassage1Click(const TLignePassage& ligne) {
  TZylClientDataSet requete;
  requete.SetConnection(connexion());
  TSuppressionPassage passages(Contexte, supprimerPassage, requete);
  if (!passages.Supprimer(ligne.Id, ligne.Date)) return;
  if (RechargerPassages) RechargerPassages();
  RechargerIndividuAuChangement = true;
}

bool TFGestionIndividu::PassageGridKeyDown(int key, const TLignePassage& ligne) {
  if (key != Qt::Key_Delete) return false;
  Supprimerlepassage1Click(ligne);
  return true;
}

void TFGestionIndividu::PassageGridDblClick(const TLignePassage& ligne) {
  TZylClientDataSet requete;
  const TSuppressionPassage::Ouverture ouverture = TSuppressionPassage(Contexte, supprimerPassage, requete).DoubleClic(ligne.Service);
  if (ouverture == TSuppressionPassage::Ouverture::Rien || ligne.Id <= 0) return;
  NavFrame1ValiderClick();
  ReturnToId = fiche_->IdCourant();
  if (ouverture == TSuppressionPassage::Ouverture::DetailCafet) {
    TFormDetailCafet detail(ligne.Id);
    detail.ShowModal();
    if (detail.Changed()) LoadIndividu(ReturnToId);
    return;
  }
  OuvrirFenetreSurEnregistrement(QStringLiteral("TFPassageManuel"), QStringLiteral("Passages manuels"), 0, ligne.Id);
}
