/*
 * Holds the search state behind the dialogs, without any widget, and acts on one dataset, liste_.
 * Text typed arrives through NomChange, BadgeChange or ToucheClavier, which move the current row;
 * combos and mail narrow the list through its filter. ChampRecherche and BadgeTrouve record the
 * last search, and Valider reads them to refuse a badge that was not found before it takes the
 * current row as the choice. Montrer resets the list on opening and Fermer tidies its indexes on
 * closing. The free functions at the end build the queries of the second dialog.
 */
#include "individuals/recherche/recherche_individu.h"
#include "app/data/listes_references.h"
#include "app/session/etab_selected.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/workstation.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/list_box_items.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "terminals/badge.h"
#include "platform/data/db_connection.h"
#include <exception>
#include <optional>
#include <stdexcept>

// An id of 0 stands for nobody, which is how a caller recognises a search that chose no one.
void ViderIndivInfo(TIndivInfo& info) {
  info.id = 0;
  info.badge = 0;
  info.nom.clear();
  info.prenom.clear();
}

RechercheIndividu::RechercheIndividu(GenreRecherche genre) : genre_(genre) {}

// Empty conditions are skipped: "division=3", "" and "regime=6" give "division=3 and regime=6",
// and all empty gives an empty text. Conditions are joined as they are, so one containing "or"
// must bring its own parentheses.
QString RechercheIndividu::TexteFiltre(const QStringList& conditions) {
  QString filtre;
  for (const QString& condition : conditions) {
    if (condition.isEmpty()) continue;
    if (!filtre.isEmpty()) filtre += QStringLiteral(" and ");
    filtre += condition;
  }
  return filtre;
}

void RechercheIndividu::AppliquerFiltre(const QStringList& conditions) {
  if (!liste_) return;
  const QString filtre = TexteFiltre(conditions);
  // The filter is off while its text changes, and goes back on only if there is a condition left.
  liste_->SetFiltered(false);
  liste_->SetFilter(filtre);
  if (!filtre.isEmpty()) liste_->SetFiltered(true);
}

// To be called each time the dialog opens. The RechercheIndiv kind forgets the texts typed, the
// other keeps them; in both, the list is opened if needed and shown whole.
void RechercheIndividu::Montrer() {
  if (genre_ == GenreRecherche::RechercheIndiv) {
    TexteBadge.clear();
    TexteNom.clear();
  }
  if (liste_) {
    if (!liste_->Active()) liste_->Open();
    liste_->SetFilter(QString());
    liste_->SetFiltered(false);
    // Closing and reopening reads the rows again, so changes made since the last opening appear.
    if (RechargerListe) {
      liste_->Close();
      liste_->Open();
    }
  }
  if (genre_ == GenreRecherche::Recherche) ReinitialiserMail();
}

void RechercheIndividu::ReinitialiserMail() {
  LargeurMail = LargeurMailNormale;
  LegendeMail = QStringLiteral("Mail");
}

void RechercheIndividu::toggleTri(const QString& champ) {
  if (liste_) ToggleDataSetSort(*liste_, champ);
}

void RechercheIndividu::NomChange(const QString& texte) {
  TexteNom = texte;
  // An emptied edit changes nothing but TexteNom: the current row and the last search stay as they
  // were.
  if (texte.isEmpty() || !liste_) return;
  ChampRecherche = genre_ == GenreRecherche::Recherche ? QStringLiteral("NomPrenom") : QStringLiteral("NOM");
  // False is harmless here: Valider looks at BadgeTrouve only when ChampRecherche is one of the
  // badge columns.
  BadgeTrouve = false;
  TexteBadge.clear();
  if (genre_ == GenreRecherche::Recherche) TexteBadge2.clear();
  try {
    // Sorts on the first character alone, otherwise the direction would flip at each letter. Going
    // back to a single letter toggles it again.
    if (texte.size() == 1) toggleTri(ChampRecherche);
    // A partial, case-insensitive match: "dup" is enough to reach a name that begins with DUP.
    liste_->Locate(ChampRecherche, texte, LocateOption::CaseInsensitive | LocateOption::PartialKey);
  } catch (const std::exception&) {
    // A name being typed is never an error to show.
  }
}

// In the Recherche kind, a text of the printed length is decoded by tBadge. Any other text must be
// a whole 32-bit number: " 1018 " gives 1018, while "10a" or a number too large throws, which
// BadgeChange catches.
qint32 RechercheIndividu::NumeroBadge(const QString& texte) const {
  if (genre_ == GenreRecherche::Recherche && texte.size() == LongueurBadgeImprime)
    return tBadge::LireNumeroConnexion(texte, GetGlobalConnectionObject());
  bool ok = false;
  const qint32 numero = texte.trimmed().toInt(&ok);
  if (!ok) throw std::invalid_argument("'" + texte.toStdString() + "' n'est pas un nombre entier valide");
  return numero;
}

// The two badges and the name exclude one another: typing in one empties the stored texts of the
// others, so Valider judges the last search alone.
void RechercheIndividu::BadgeChange(int tag, const QString& texte) {
  if (tag == TagBadge2) TexteBadge2 = texte;
  else TexteBadge = texte;
  // The text is stored before this return, so emptying the edit also lifts the refusal Valider
  // opposes to an unknown badge.
  if (texte.isEmpty() || !liste_) return;
  if (tag == TagBadge2) {
    ChampRecherche = QStringLiteral("BADGE_TEMPO");
    TexteBadge.clear();
  } else {
    ChampRecherche = QStringLiteral("BADGE");
    TexteBadge2.clear();
  }
  TexteNom.clear();
  // Reset before the attempt, so a conversion that throws leaves the badge marked as not found.
  BadgeTrouve = false;
  try {
    const qint32 numero = NumeroBadge(texte);
    // The whole number must match: while 1018 is typed, 1, 10 and 101 are looked up in turn, and
    // just the last result counts.
    BadgeTrouve = liste_->Locate(ChampRecherche, numero);
    if (texte.size() == 1) toggleTri(ChampRecherche);
  } catch (const std::exception& e) {
    // Half-typed numbers are normal; only a developer wants to see why.
    if (genre_ == GenreRecherche::Recherche && IsDebogueurActif()) AfficheMessage(MessageException(e));
  }
}

// Collects digits typed anywhere in the dialog, as a card reader sends them. Returns true once a
// full badge has been decoded, even if no row carries its number; a key that is not a digit starts
// the reading over.
bool RechercheIndividu::ToucheClavier(QChar c) {
  if (!c.isDigit()) {
    SaisieBadgeClavier.clear();
    return false;
  }
  SaisieBadgeClavier += c;
  TraceDebug(CaracteresControleVisibles(SaisieBadgeClavier));
  if (SaisieBadgeClavier.size() < LongueurBadgeImprime) return false;
  const QString lu = SaisieBadgeClavier;
  // Emptied before decoding, so a reading that fails leaves no digits in front of the next one.
  SaisieBadgeClavier.clear();
  try {
    const qint32 numero = tBadge::LireNumeroConnexion(lu, GetGlobalConnectionObject());
    if (liste_) liste_->Locate(QStringLiteral("BADGE"), numero);
  } catch (const std::exception&) {
    // A misread card: the next reading starts afresh.
    return false;
  }
  return true;
}

// Finds individuals through either guardian link. Both sides are compared in upper case, and
// QuotedStr protects apostrophes in the text typed.
QString RechercheIndividu::RequeteMail(const QString& mail) {
  return QStringLiteral("select i.id from individu i join responsable r on (i.responsable=r.id or "
                        "i.responsable_bourse=r.id)  where upper(r.mail)=") +
         QuotedStr(mail.toUpper());
}

// Ids 1 and 4 give " id=1 or id=4". No ids give an empty text, which would filter nothing, so
// RechercherMail handles that case first.
QString RechercheIndividu::FiltreMail(const QList<int>& ids) {
  QString filtre;
  for (int id : ids) filtre += (filtre.isEmpty() ? QStringLiteral(" id=") : QStringLiteral(" or id=")) + QString::number(id);
  return filtre;
}

// Returns true only when the list ends up filtered on the mail. An empty mail resets the button
// and leaves the list alone.
bool RechercheIndividu::RechercherMail(const QString& mail) {
  ReinitialiserMail();
  LegendeMail = QStringLiteral("mail");
  if (mail.isEmpty() || !liste_) return false;
  QList<int> ids;
  {
    TZylClientDataSet requete;
    BindToGlobalConnection(requete);
    requete.OpenSQL(RequeteMail(mail));
    for (requete.First(); !requete.Eof(); requete.Next()) ids << requete.Fields(0).AsInteger();
    requete.Close();
  }
  // Done before the result is examined: when nobody matches, the list is left unfiltered.
  liste_->SetFiltered(false);
  if (ids.isEmpty()) {
    AfficheMessage(QStringLiteral("Aucun individu ne correspond au mail : ") + mail);
    return false;
  }
  LargeurMail = LargeurMailTrouve;
  LegendeMail = QStringLiteral("Mail : ") + mail;
  liste_->SetFilter(FiltreMail(ids));
  liste_->SetFiltered(true);
  return true;
}

// A side list makes validation possible even when it is empty; Valider then asks for confirmation.
bool RechercheIndividu::ValidationPossible(bool listeLaterale) const {
  if (listeLaterale) return true;
  return liste_ && liste_->Active() && liste_->RecordCount() > 0;
}

// The steps run in order: confirm an empty side list, require a row, remember the filters, refuse
// an unknown badge, then fix IdChoisi. A refusal returns before IdChoisi and the list's filter are
// touched.
RechercheIndividu::Validation RechercheIndividu::Valider(const ChoixFiltres& choix, int entreesListe) {
  // A negative count means there is no side list, and zero means one that is empty.
  const bool listeLaterale = entreesListe >= 0;
  if (listeLaterale && entreesListe == 0 &&
      AfficheMessageDlg(QStringLiteral("Attention, Aucun individu n'est sélectionné\rVoulez vous continuer ?"),
                        MessageKind::Question, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return Validation::Refusee;
  // Validating with no row would hand the caller whichever row the list
  // falls back on once unfiltered.
  if (!ValidationPossible(listeLaterale)) return Validation::SansLigne;
  SablierScope sablier;
  if (genre_ == GenreRecherche::Recherche) {
    FiltreDivision = choix.division.texte.trimmed();
    FiltreRegime = choix.regime.texte.trimmed();
    FiltreStatut = choix.statut.texte.trimmed();
    FiltreEtablissement = choix.etablissement.texte.trimmed();
    // A combo with no selection may give a negative id; it is stored as 0.
    IdDivision = qMax(choix.division.id, 0);
    IdRegime = qMax(choix.regime.id, 0);
    IdStatut = qMax(choix.statut.id, 0);
    IdEtablissement = qMax(choix.etablissement.id, 0);
  }
  // A badge typed and not found must not fall back on the row the list stood on.
  if (!BadgeTrouve) {
    // With 9999 typed and not found, the current row is still the earlier one, and accepting it
    // would return the wrong person. An emptied badge is not refused.
    if (ChampRecherche == QLatin1String("BADGE") && !TexteBadge.trimmed().isEmpty()) {
      AfficheMessage(QStringLiteral("Aucun enregistrement ne correspond à ce badge"));
      return Validation::BadgeInconnu;
    }
    if (ChampRecherche == QLatin1String("BADGE_TEMPO") && !TexteBadge2.trimmed().isEmpty()) {
      AfficheMessage(QStringLiteral("Aucun enregistrement ne correspond à ce badge"));
      return Validation::Badge2Inconnu;
    }
  }
  const bool avecLigne = liste_ && liste_->Active() && liste_->RecordCount() > 0;
  // Reads the first column, so a list given by a caller must have the id there. With a side list
  // there may be no row, and the choice is then 0.
  IdChoisi = avecLigne ? liste_->Fields(0).AsInteger() : 0;
  if (!ConserverFiltre && liste_) {
    liste_->SetFiltered(false);
    // Removing the filter can move the current row, so the chosen one is found again by its id.
    if (IdChoisi != 0) liste_->Locate(QStringLiteral("ID"), IdChoisi);
  }
  AjoutDemande = false;
  return Validation::Acceptee;
}

// A failed sort, an exception or the absence of a list all end in the same message and false.
bool RechercheIndividu::TrierColonne(const QString& champ) {
  bool ok = false;
  try {
    ok = liste_ && ToggleDataSetSort(*liste_, champ);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) AfficheMessage(QStringLiteral("Il est impossible d'effectuer un tri sur cette colonne"));
  return ok;
}

// Reopening the list without index or definitions brings back the order of its own query.
void RechercheIndividu::EffacerTri() {
  if (!liste_) return;
  liste_->IndexDefs().Clear();
  liste_->SetIndexName(QString());
  liste_->Close();
  liste_->Open();
}

void RechercheIndividu::Fermer() {
  if (!liste_) return;
  // The sort on a column stays on the list, and with it the definition it
  // is read through: the list is reopened after every change of a file, and
  // a name left without its definition would then stop that reopening.
  IndexDefList& defs = liste_->IndexDefs();
  const QString nom = liste_->IndexName();
  // The definition is kept only if the index bears the name of an existing field, as a column sort
  // does.
  const IndexDef* courant = nom.isEmpty() || !liste_->FindField(nom) ? nullptr : defs.Find(nom);
  // Copied by value, because courant points into the definitions that Clear is about to remove.
  const std::optional<IndexDef> garde = courant ? std::optional<IndexDef>(*courant) : std::nullopt;
  defs.Clear();
  // The descending fields are set apart from Add; without them a descending sort would come back
  // ascending.
  if (garde) defs.Add(garde->name, garde->fields, garde->options).descFields = garde->descFields;
  liste_->RefreshIndex();
}

// Without a current row the record keeps its default values, so callers need no check of their own
// before asking.
TIndivInfo RechercheIndividu::InfoCourante() const {
  TIndivInfo info;
  if (!liste_ || !liste_->Active() || liste_->RecordCount() == 0) return info;
  info.id = liste_->FieldByName(QStringLiteral("ID")).AsInteger();
  info.nom = liste_->FieldByName(QStringLiteral("NOM")).AsString();
  info.prenom = liste_->FieldByName(QStringLiteral("PRENOM")).AsString();
  info.badge = liste_->FieldByName(QStringLiteral("BADGE")).AsInteger();
  return info;
}

// Duplicates are recognised by id, not by name. The entry reads name, first name and badge, as in
// "ROBERT Jade 1007".
bool RechercheIndividu::AjouterALaListe(ListBoxItems& liste) const {
  if (!liste_ || !liste_->Active() || liste_->RecordCount() == 0) return false;
  const QString id = QString::number(liste_->FieldByName(QStringLiteral("ID")).AsInteger());
  if (liste.GetIDs().contains(id)) {
    AfficheMessage(QStringLiteral("Individu déjà dans la liste"));
    return false;
  }
  liste.Add(id, liste_->FieldByName(QStringLiteral("NOM")).AsString() + QLatin1Char(' ') +
                    liste_->FieldByName(QStringLiteral("PRENOM")).AsString() + QLatin1Char(' ') +
                    liste_->FieldByName(QStringLiteral("BADGE")).AsString());
  return true;
}

// Without an establishment object, or with an empty filter, the queries cover everything.
// badge_tempo is selected only on request, and the dialog offers that search only if the column is
// there.
RequetesRechercheIndiv ConstruireRequetesRechercheIndiv(const TEtabSelected* etab, bool badgeTempo) {
  // An object whose filter is empty shows everything: a bare "where" would not parse.
  auto filtre = [etab](const QString& champ) { return etab ? etab->GetFiltreEtab(champ) : QString(); };
  RequetesRechercheIndiv r;
  const QString divisions = filtre(QStringLiteral("DIVISION.etablissement"));
  r.divisions = RequeteListeReference(QStringLiteral("DIVISION"), divisions);
  r.regimes = RequeteListeReference(QStringLiteral("REGIME"));
  r.statuts = RequeteListeReference(QStringLiteral("STATUT"));
  const QString etabs = filtre(QStringLiteral("ETABLISSEMENT.id"));
  r.etablissements = RequeteListeReference(QStringLiteral("ETABLISSEMENT"), etabs);
  r.liste = QStringLiteral(" select i.id, nom, prenom, badge, ") +
            (badgeTempo ? QStringLiteral("badge_tempo, ") : QString()) +
            QStringLiteral("  statut, regime, division, r.designation as dlregime, ") +
            QStringLiteral(" d.designation as dldivision, i.etablissement, e.designation as dlEtab ") +
            QStringLiteral(" from INDIVIDU i left join DIVISION d on i.division = d.id ") +
            QStringLiteral(" left join REGIME r on i.regime = r.id ") +
            QStringLiteral(" left join ETABLISSEMENT e on i.etablissement=e.id ");
  // The commensals are kept on the individual's status: the establishment's
  // alias has no STATUT column.
  QString liste = filtre(QStringLiteral("e.id"));
  // A filter that is not empty implies etab is not null, so it can be read here. With F as the
  // filter, the condition becomes "(F or (i.STATUT=2))".
  if (!liste.isEmpty() && etab->AfficheCommensaux)
    liste = QLatin1Char('(') + liste + QStringLiteral(" or (i.STATUT=2))");
  if (!liste.isEmpty()) r.liste += QStringLiteral("where ") + liste;
  r.liste += QStringLiteral(" order by nom, prenom");
  return r;
}

// Only a first row holding 1 turns the temporary badge on. A missing row, another value or a query
// that fails all count as off, so the dialog still opens.
bool BadgeTempoActifParam() {
  try {
    TZylClientDataSet param;
    BindToGlobalConnection(param);
    param.OpenSQL(QStringLiteral("select BADGE_TEMPO_ACTIF from PARAM_APPLI"));
    return param.RecordCount() > 0 && param.Fields(0).AsInteger() == 1;
  } catch (const std::exception&) {
    return false;
  }
}

void OuvrirStatutsRecherche(TZylClientDataSet& ds) {
  ds.OpenSQL(QStringLiteral("select id,designation from STATUT order by designation"));
}
