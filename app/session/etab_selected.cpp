/*
 * Keeps the list of excluded establishments, derives the shown ones from the database and turns
 * them into SQL conditions. The settings text is parsed into the excluded list, and the shown list
 * is whatever the select returns minus that list. The condition methods read only these two lists
 * and the commensals flag, so they run no query. Changes stay in memory until EnregistrerSelection
 * writes them.
 */
#include "app/session/etab_selected.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/dataset_check_list.h"
#include "platform/base/errors.h"

TEtabSelected* EtabSelected = nullptr;

const QString TEtabSelected::NoEstablishmentId = QStringLiteral("-1");

namespace {
const QString kSection = QStringLiteral("Options");
const QString kKeyNotSelected = QStringLiteral("ListEtabNotSelected");
const QString kKeyCommensaux = QStringLiteral("AfficheCommensaux");

// Tabs, line ends and other control characters count as blanks, like the space.
bool isBlank(QChar c) { return c.unicode() <= ' '; }
}  // namespace

QStringList EtabCommaTextToList(const QString& text) {
  QStringList out;
  const int n = int(text.size());
  int i = 0;
  while (i < n) {
    while (i < n && (isBlank(text[i]) || text[i] == QLatin1Char(','))) ++i;
    if (i >= n) break;
    QString item;
    if (text[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('"')) {
          // A doubled quote stands for one quote and does not end the item: "a""b" reads as a"b. A
          // missing closing quote lets the item run to the end of the text.
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      // Blanks inside the quotes are trimmed so that " 3" still equals the identifier 3 in the
      // later text comparisons.
      item = item.trimmed();
    } else {
      // A stray quote is left by settings readers that take the outer pair
      // of quotes off a value ("-1", "2" read as -1", "2): identifiers never
      // hold one.
      for (; i < n && !isBlank(text[i]) && text[i] != QLatin1Char(','); ++i)
        if (text[i] != QLatin1Char('"')) item += text[i];
    }
    if (!item.isEmpty()) out << item;
  }
  return out;
}

QString EtabListToCommaText(const QStringList& list) {
  QStringList parts;
  for (const QString& s : list) {
    bool quote = s.isEmpty();
    for (QChar c : s)
      if (isBlank(c) || c == QLatin1Char(',') || c == QLatin1Char('"')) quote = true;
    if (quote) {
      QString q = s;
      q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      parts << QLatin1Char('"') + q + QLatin1Char('"');
    } else {
      parts << s;
    }
  }
  return parts.join(QLatin1Char(','));
}

TEtabSelected::TEtabSelected(QObject* owner, TZylClientDataSet* dataSet, TVarnokeCSv2Ini* ini)
    : QObject(owner), dataSet_(dataSet), ini_(ini) {
  // The data set already belongs to the member here, so it is freed even when this constructor
  // throws, here or in the select below.
  if (!dataSet_) throw Error(QStringLiteral("TEtabSelected : pas de dataset"));
  const QString stored = this->ini().ReadString(kSection, kKeyNotSelected, QString());
  // Only the exact text 1 turns the option on; an absent key defaults to it.
  AfficheCommensaux = this->ini().ReadString(kSection, kKeyCommensaux, QStringLiteral("1")) == QStringLiteral("1");
  SetNonSelectionnes(stored);
}

// Only the published object clears the global, so destroying another selection leaves it in place.
TEtabSelected::~TEtabSelected() {
  if (EtabSelected == this) EtabSelected = nullptr;
}

// The fallback is looked up at each call, not kept, when no settings were given to the
// constructor.
TVarnokeCSv2Ini& TEtabSelected::ini() const {
  return ini_ ? *ini_ : GlobalIniRequise();
}

void TEtabSelected::SetNonSelectionnes(const QString& texte) {
  QStringList nonSelectionnes = EtabCommaTextToList(texte);
  // Read first: a failing select leaves the current choice whole.
  const QStringList ids = dataSet_->GetSQLStringList(QStringLiteral("select id from ETABLISSEMENT"));
  // "-1" is handled apart because it stands for a null column, not for a row. With rows 1, 2, 3, 5
  // and the text -1,1,2 the shown list is 3, 5. Excluded identifiers without a row stay in the
  // excluded list.
  QStringList selectionnes;
  if (!nonSelectionnes.contains(NoEstablishmentId)) selectionnes << NoEstablishmentId;
  for (const QString& id : ids)
    if (!nonSelectionnes.contains(id)) selectionnes << id;
  ListeNonSelectionnes = nonSelectionnes;
  ListeSelectionnes = selectionnes;
}

bool TEtabSelected::EstSelectionne(const QString& id) const { return ListeSelectionnes.contains(id); }

void TEtabSelected::EnregistrerSelection() {
  ini().WriteString(kSection, kKeyNotSelected, EtabListToCommaText(ListeNonSelectionnes));
  ini().WriteString(kSection, kKeyCommensaux, AfficheCommensaux ? QStringLiteral("1") : QStringLiteral("0"));
}

// True as soon as something is excluded, even when everything is and GetFiltreEtab therefore gives
// no condition.
bool TEtabSelected::FiltreActif() const { return !ListeNonSelectionnes.isEmpty(); }

bool TEtabSelected::SansEtabSelected() const { return ListeSelectionnes.contains(NoEstablishmentId); }

void TEtabSelected::GetFiltreEtab(const QString& champ, QString& condition) const {
  condition.clear();
  // Everything unticked gives no condition either: an empty IN list would
  // hide every individual, which nobody asks for.
  if (ListeNonSelectionnes.isEmpty() || ListeSelectionnes.isEmpty()) return;
  condition = QLatin1Char('(') + champ + QStringLiteral(" in (") + ListeSelectionnes.join(QLatin1Char(',')) +
              QStringLiteral("))");
  // An IN list never matches a null column, so "Aucun" needs its own test. Shown -1, 3, 5 on F
  // gives ((F in (-1,3,5))or(F is null)); the outer pair lets the caller add "and" around it.
  if (SansEtabSelected()) condition += QStringLiteral("or(") + champ + QStringLiteral(" is null)");
  condition = QLatin1Char('(') + condition + QLatin1Char(')');
}

QString TEtabSelected::GetFiltreEtab(const QString& champ) const {
  QString c;
  GetFiltreEtab(champ, c);
  return c;
}

void TEtabSelected::GetFiltreEtabCommensaux(const QString& champ, QString& condition) const {
  GetFiltreEtab(champ, condition);
  // No condition already shows everyone, so there is nothing to widen; adding STATUT=2 alone would
  // restrict instead.
  if (condition.isEmpty() || !AfficheCommensaux) return;
  // "INDIVIDU.ETABLISSEMENT" gives "INDIVIDU.", "i.etablissement" gives "i.":
  // an alias must be used once given, so the qualifier is the caller's own.
  const qsizetype dot = champ.lastIndexOf(QLatin1Char('.'));
  const QString qualifier = dot >= 0 ? champ.left(dot + 1) : QString();
  condition = QLatin1Char('(') + condition + QStringLiteral(" or (") + qualifier + QStringLiteral("STATUT=2))");
}

QString TEtabSelected::GetFiltreEtabCommensaux(const QString& champ) const {
  QString c;
  GetFiltreEtabCommensaux(champ, c);
  return c;
}

void TEtabSelected::AjouterFiltreCheckListBox(QString& where, const DatasetCheckList& liste) const {
  QString c = liste.GetSQLCondition(false);
  // The list's own ticks win; the workstation's condition is used only when they give none. The
  // result is joined to `where` with "and" as it stands, so an "or" in `where` must already be in
  // parentheses.
  if (c.isEmpty() && !GetFiltreEtab(QString()).isEmpty()) c = GetFiltreEtabCommensaux(liste.Fieldname);
  if (where.isEmpty())
    where = c;
  else if (!c.isEmpty())
    where += QStringLiteral(" and ") + c;
}
