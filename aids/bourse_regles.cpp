/*
 * Turns a holder's record and the settings into the scholarship lines of one quarter, then
 * reconciles those lines with the stored ones and adds them up. AppliquerDivision has to run
 * before LignesDuTrimestre, which reads the cycle and bonus flags it leaves in the record.
 * ReprendreLignes then brings back the user's choices and the processed amounts.
 * AppliquerExoneration lowers ParamMontant in place and the totals read that same field, so totals
 * taken before the cap differ from those taken after it. An Id of 0 marks a line that has no
 * stored counterpart.
 */
#include "aids/bourse_regles.h"
#include "aids/bourses.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QSet>
#include <algorithm>

namespace ReglesBourse {

// Only the requested name is upper-cased, so a key put in Valeurs in lower case is never found.
// Values that are neither Money nor double are converted through their text.
Money Parametres::Montant(const QString& colonne) const {
  const QVariant v = Valeurs.value(colonne.toUpper());
  if (!v.isValid() || v.isNull()) return Money();
  if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
  if (v.typeId() == QMetaType::Double) return Money::fromDouble(v.toDouble());
  return Money::fromString(v.toString());
}

// Exactly 1 is on: a stored 2 reads as false, like a null or a missing column.
bool Parametres::Drapeau(const QString& colonne) const {
  const QVariant v = Valeurs.value(colonne.toUpper());
  return v.isValid() && !v.isNull() && v.toInt() == 1;
}

// The product stays exact until the single rounding upwards: 31 days of 100.00 give 34.444…, hence
// 34.45. The days are not bounded here, so more than 90 would pay more than the whole amount.
Money Prorata(int jours, Money montant) { return ArrondiSelonMode(3, MontantExact::produit(montant, jours, 90)); }

// The first matching branch decides. A share in a cycle other than 1 or 2 gives 0 and does not
// fall back on the rate or the echelon, whereas a rate outside cycle 1 does go on to the echelon
// test. Four parts of 48.00 over 90 days give 192.00.
MontantPrime MontantNational(const Parametres& p, ValeursIndiv& b,
                             const std::function<std::optional<Money>(int)>& montantEchelon) {
  MontantPrime m;
  if (b.Part > 0) {
    if (b.Cycle == 1) {
      b.MontantPart = p.Montant(S("PARTCYCLE1"));
      m.Base = b.MontantPart * b.Part;
      m.Paye = p.Drapeau(S("PART1PAYE"));
    } else if (b.Cycle == 2) {
      b.MontantPart = p.Montant(S("PARTCYCLE2"));
      m.Base = b.MontantPart * b.Part;
      m.Paye = p.Drapeau(S("PART2PAYE"));
    }
  } else if (b.Taux > 0 && b.Cycle == 1) {
    m.Base = p.Montant(S("TAUX") + QString::number(b.Taux));
    b.MontantTaux = m.Base;
    m.Paye = p.Drapeau(S("PART1PAYE"));
  } else if (b.Echelon > 0) {
    // Without a callback, or when it returns nothing, the base stays 0 and the line is not marked
    // paid.
    if (const std::optional<Money> e = montantEchelon ? montantEchelon(b.Echelon) : std::nullopt) {
      m.Paye = p.Drapeau(S("ECHELONPAYE"));
      m.Base = *e;
    }
  }
  m.Prorata = Prorata(b.Jours, m.Base);
  return m;
}

MontantPrime Prime(int code, const Parametres& p, const ValeursIndiv& b) {
  MontantPrime m;
  const auto prendre = [&](const char* montant, const char* paye) {
    m.Base = p.Montant(QString::fromLatin1(montant));
    m.Paye = p.Drapeau(QString::fromLatin1(paye));
  };
  switch (code) {
    case PrimeQualification: prendre("PRIMEQUALIF", "PRIMEQUALIFPAYE"); break;
    case PrimeEquipement: prendre("PRIMEEQUIP", "PRIMEEQUIPPAYE"); break;
    case PrimeEntree: {
      // Entry kinds 1, 2, 3: seconde, première, terminale.
      const char* suffixe = b.PrimeEntree == 1   ? "2"
                            : b.PrimeEntree == 2 ? "1"
                            : b.PrimeEntree == 3 ? "TERM"
                                                 : nullptr;
      if (suffixe) {
        const QString s = QString::fromLatin1(suffixe);
        // The amount's column keeps one character of the suffix while the flag's column takes it
        // whole: kind 3 reads PRIMEENTREET and PRIMEENTREETERMPAYE.
        m.Base = p.Montant(S("PRIMEENTREE") + s.left(1));
        m.Paye = p.Drapeau(S("PRIMEENTREE") + s + S("PAYE"));
      }
      break;
    }
    case BourseMerite: prendre("BOURSEMERITE", "BOURSEMERITEPAYE"); break;
    case PrimeInternat: prendre("PRIMEINTERNAT", "PRIMEINTERNATPAYE"); break;
    default: break;
  }
  // Boarding leaves here at its full base; LignesDuTrimestre prorates it once it knows which days
  // apply.
  if (code == PrimeQualification || code == BourseMerite) m.Prorata = Prorata(b.Jours, m.Base);
  else m.Prorata = m.Base;
  return m;
}

void AppliquerDivision(ValeursIndiv& b, const Division& d, int trimestre) {
  if (b.Redoublant || trimestre != 1) {
    b.PrimeEntree = 0;
    b.IsPrimeEquip = false;
  } else {
    b.PrimeEntree = d.PrimeEntree;
    b.IsPrimeEquip = d.PrimeEquip;
  }
  // In a later quarter the block above has cleared both bonuses. They come back only when first
  // quarter reminders are asked and not yet done, and AjouterLigne then turns them into reminder
  // lines.
  if (!b.Redoublant && trimestre > 1 && b.RappelerBourse()) {
    if (b.Echelon == 0) b.PrimeEntree = d.PrimeEntree;
    b.IsPrimeEquip = d.PrimeEquip;
  }
  b.IsPrimeQualif = d.PrimeQualif;
  b.Cycle = d.Cycle;
  // This stays last because it overrides the values set above. The equipment bonus survives an
  // echelon.
  if (b.Echelon > 0) {
    b.IsPrimeQualif = false;
    b.PrimeEntree = 0;
  }
}

// With reminders on, a merit base of 300.00 over 45 days in the third quarter makes three lines:
// 150.00 for the quarter, then 300.00 for each of the two earlier ones. Reminders use the base
// because the record's days describe the current quarter's proration only.
void AjouterLigne(QList<Ligne>& lignes, int individu, int code, const MontantPrime& m, int trimestre, bool rappeler,
                  bool rappelAuto) {
  const auto ligne = [&](int bourse, Money montant) {
    Ligne l;
    l.Individu = individu;
    l.Bourse = bourse;
    l.Actif = true;
    l.Montant = montant;
    // ParamMontant is the rounded amount in use; Montant keeps the amount received until
    // ReprendreLignes aligns it.
    l.ParamMontant = ArrondiMontant(montant);
    l.Base = ArrondiMontant(m.Base);
    l.ParamPaye = l.Paye = m.Paye;
    lignes << l;
  };
  const bool prime = code == PrimeEquipement || code == PrimeEntree;
  if (prime && (trimestre == 2 || trimestre == 3)) ligne(TRappelBourses::GetCodeRappel(code, 1), m.Base);
  else ligne(code, m.Prorata);
  if (rappeler && rappelAuto && trimestre > 1 && !prime) {
    ligne(TRappelBourses::GetCodeRappel(code, 1), m.Base);
    if (trimestre == 3) ligne(TRappelBourses::GetCodeRappel(code, 2), m.Base);
  }
}

// Param must be set, as it is dereferenced unchecked. The record is modified too: MontantNational
// stores the share or rate amount in it.
QList<Ligne> LignesDuTrimestre(ValeursIndiv& b, const Calcul& c) {
  QList<Ligne> lignes;
  const Parametres& p = *c.Param;
  const auto ajouter = [&](int code, const MontantPrime& m) {
    AjouterLigne(lignes, c.Individu, code, m, c.Trimestre, b.RappelerBourse(), c.RappelAuto);
  };
  if (b.PrimeEntree != 0 && b.Echelon == 0) {
    const int avant = lignes.size();
    ajouter(PrimeEntree, Prime(PrimeEntree, p, b));
    if (lignes.size() > avant) lignes.last().TypePrimeEntree = b.PrimeEntree;
  }
  if (b.IsPrimeQualif && b.Echelon == 0) ajouter(PrimeQualification, Prime(PrimeQualification, p, b));
  if (b.IsPrimeEquip) ajouter(PrimeEquipement, Prime(PrimeEquipement, p, b));
  // Under an echelon, the scale's merit and boarding amounts, when set,
  // replace the settings' (boarding over the boarding days, when typed).
  const Echelon echelon = b.Echelon > 0 && (b.BourseMerite || b.IsPrimeInternat) && c.LigneEchelon
                              ? c.LigneEchelon(b.Echelon)
                              : Echelon();
  if (b.BourseMerite) {
    MontantPrime m = Prime(BourseMerite, p, b);
    // Prime has already prorated the settings' amount, so a new base needs a new proration. The
    // paid flag remains the settings' one, and a scale amount of 0 leaves the settings' amount in
    // place.
    if (b.Echelon > 0 && echelon.Merite > Money()) {
      m.Base = echelon.Merite;
      m.Prorata = Prorata(b.Jours, m.Base);
    }
    ajouter(BourseMerite, m);
  }
  if (b.IsPrimeInternat) {
    MontantPrime m = Prime(PrimeInternat, p, b);
    int jours = b.Jours;
    if (b.Echelon > 0 && echelon.Internat > Money()) {
      m.Base = echelon.Internat;
      // The boarding days count only along with the scale's amount. With 45 days and 30 boarding
      // days, a scale amount of 90.00 pays 30.00, while the same amount from the settings would
      // pay 45.00.
      if (b.JoursInternat > 0) jours = b.JoursInternat;
    }
    m.Prorata = Prorata(jours, m.Base);
    ajouter(PrimeInternat, m);
  }
  // Added unconditionally, so a record without share, rate or echelon still gets a national line,
  // at 0.
  ajouter(BourseNationale, MontantNational(p, b, c.MontantEchelon));
  return lignes;
}

void ReprendreStockee(Ligne& l, const Ligne* s) {
  if (s) {
    l.Id = s->Id;
    l.ParamPaye = l.Paye = s->Paye;
    l.Actif = s->Actif;
    l.Traiter = s->Traiter;
    l.DateTraitement = s->DateTraitement;
    // Only a processed line freezes its amount; otherwise the newly computed amount stands and
    // just the choices are restored.
    if (s->Traiter) l.ParamMontant = l.Montant = s->Montant;
  } else {
    l.Id = 0;
    l.Paye = l.ParamPaye;
    l.Actif = true;
    l.Traiter = false;
  }
}

void ReprendreLignes(QList<Ligne>& calculees, const QList<Ligne>& stockees, const QHash<int, QString>& designations) {
  // What is stored stays the user's: his choices and what is processed.
  for (Ligne& l : calculees) {
    l.Designation = designations.value(l.Bourse);
    if (!l.AutreBourse) l.Montant = l.ParamMontant;
    ReprendreStockee(l, TrouverLigne(stockees, l.Bourse));
  }
  // The other scholarships chosen by hand.
  for (const Ligne& s : stockees) {
    if (!s.AutreBourse) continue;
    // The lookup above goes by code alone, so a computed line may already have taken this stored
    // line's id; adding it again would list it twice.
    const bool deja = std::any_of(calculees.begin(), calculees.end(),
                                  [&](const Ligne& l) { return s.Id != 0 && l.Id == s.Id; });
    if (deja) continue;
    Ligne l = s;
    l.ParamMontant = s.Montant;
    l.ParamPaye = l.Paye = s.Paye;
    l.Designation = designations.value(s.Bourse, s.Designation);
    calculees << l;
  }
  Trier(calculees);
}

// ParamPaye has to be set before the final call, which copies it to Paye when there is no stored
// line.
void EcrireLigneCalculee(Ligne& l, int individu, int code, Money montant, const QString& designation, bool paye,
                         bool forcer, const Ligne* stockee) {
  l.Individu = individu;
  l.ParamMontant = ArrondiMontant(montant);
  l.Bourse = code;
  l.Designation = designation;
  l.AutreBourse = false;
  l.ForcerDeduction = forcer;
  l.Montant = l.ParamMontant;
  l.ParamPaye = paye;
  ReprendreStockee(l, stockee);
}

// A match not yet processed gives only its id, so the save updates that row with the computed
// values. A processed match also imposes its amount, paid flag and date.
QList<int> RattacherLignesEnregistrees(QList<Ligne>& calculees, const QList<Ligne>& stockees) {
  QList<int> traites;
  for (Ligne& l : calculees) {
    if (l.Id != 0 || l.AutreBourse) continue;
    const auto s = std::find_if(stockees.begin(), stockees.end(),
                                [&](const Ligne& x) { return !x.AutreBourse && x.Bourse == l.Bourse; });
    if (s == stockees.end()) continue;
    l.Id = s->Id;
    if (s->Traiter) {
      l.Traiter = true;
      l.DateTraitement = s->DateTraitement;
      l.Paye = l.ParamPaye = s->Paye;
      l.ParamMontant = l.Montant = s->Montant;
      traites << l.Bourse;
    }
  }
  return traites;
}

// Run it after RattacherLignesEnregistrees: before that, a row stored in the meantime has no
// computed line bearing its id and would be listed for deletion. With stored ids 10, 11
// (processed) and 12, and only 10 computed, the result is 12.
QList<int> LignesASupprimer(const QList<Ligne>& calculees, const QList<Ligne>& stockees) {
  QSet<int> calcules;
  for (const Ligne& l : calculees)
    if (l.Id != 0) calcules.insert(l.Id);
  QList<int> ids;
  for (const Ligne& s : stockees)
    if (!s.Traiter && !calcules.contains(s.Id)) ids << s.Id;
  return ids;
}

// An id that is no longer among the stored lines leads to an insertion, just like an id of 0.
Ecriture EcritureLigne(const Ligne& l, const QList<Ligne>& stockees) {
  const auto s = std::find_if(stockees.begin(), stockees.end(),
                              [&](const Ligne& x) { return l.Id != 0 && x.Id == l.Id; });
  if (s == stockees.end()) return Ecriture::Insertion;
  return s->Traiter ? Ecriture::Aucune : Ecriture::Modification;
}

// Gives the first line of the code. The pointer aims into the list and must not be kept across an
// insertion or a sort.
const Ligne* TrouverLigne(const QList<Ligne>& lignes, int code) {
  for (const Ligne& l : lignes)
    if (l.Bourse == code) return &l;
  return nullptr;
}

Ligne* TrouverLigne(QList<Ligne>& lignes, int code) {
  for (Ligne& l : lignes)
    if (l.Bourse == code) return &l;
  return nullptr;
}

void Trier(QList<Ligne>& lignes) {
  std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) { return a.Bourse < b.Bourse; });
}

// Relies on the four quotient codes being consecutive: a code placed between them would count as a
// quotient.
bool EstQuotient(int code) { return code >= Quotient_Bourses1 && code <= quotient_bourses4; }

// Each active line falls in exactly one of Traite, Payees and NonPayees, processed winning over
// paid, so Actif is their sum. DeductionForcee is a part of NonPayees, not a fourth share.
// BaseRemise ignores the paid and processed states.
Totaux CalculerTotaux(const QList<Ligne>& lignes, int reduction) {
  Totaux t;
  for (const Ligne& l : lignes) {
    if (!l.Actif) continue;
    if (l.Traiter) t.Traite += l.ParamMontant;
    else if (l.Paye) t.Payees += l.ParamMontant;
    else {
      t.NonPayees += l.ParamMontant;
      if (l.ForcerDeduction) t.DeductionForcee += l.ParamMontant;
    }
    const int c = l.Bourse;
    if (!l.AutreBourse && c != RemisePrincipe && c != PrimeEquipement && !EstQuotient(c) && (reduction == 0 || c != reduction))
      t.BaseRemise += l.ParamMontant;
    t.Actif += l.ParamMontant;
  }
  return t;
}

namespace {
// Uses up what is owed line after line: with 100.00 owed, lines of 60.00, 70.00 and 20.00 become
// 60.00, 40.00 and 0. A processed line neither changes nor consumes anything.
void plafonner(Ligne& l, Money& du) {
  if (l.Traiter) return;
  if (l.ParamMontant >= du) {
    l.ParamMontant = du;
    du = Money();
  } else {
    du -= l.ParamMontant;
  }
}
}  // namespace

// Nothing owed (a balance of 0 or above) leaves every capped line at 0,
// never below; lines of a code below the exemption's are capped too,
// national line or not.
void AppliquerExoneration(QList<Ligne>& lignes, Money solde, int exonerationId, int exonerationFullId) {
  Money du = solde < Money() ? -solde : Money();
  bool trouve = false;
  if (exonerationFullId > 0) {
    if (Ligne* l = TrouverLigne(lignes, exonerationFullId)) {
      trouve = true;
      // The full exemption takes the whole debt whatever its own amount, even a smaller one, which
      // leaves nothing for the lines capped next.
      if (du > Money() && !l->Traiter) {
        l->ParamMontant = du;
        du = Money();
      }
    }
  }
  if (exonerationId > 0) {
    if (Ligne* l = TrouverLigne(lignes, exonerationId)) {
      trouve = true;
      plafonner(*l, du);
    }
  }
  if (!trouve) return;
  // The national line is served before the others whatever its code, even when paid to the payee.
  // With 100.00 owed and an exemption of 30.00, a national line of 192.00 drops to 70.00.
  if (Ligne* n = TrouverLigne(lignes, BourseNationale)) plafonner(*n, du);
  for (Ligne& l : lignes) {
    const int c = l.Bourse;
    // These lines have had their turn; capping them again would draw on the debt twice. The loop
    // follows the list's order, so the list must already be sorted by Trier.
    if (c == BourseNationale || c == exonerationId || c == exonerationFullId) continue;
    if (l.ParamPaye || l.Traiter) continue;
    plafonner(l, du);
  }
}

// Amounts are those in use, after any cap. With `decoder`, a scholarship and its reminders add up
// under one code.
Money MontantBourse(const QList<Ligne>& lignes, int code, bool decoder) {
  Money s;
  for (const Ligne& l : lignes) {
    if (!l.Actif) continue;
    const int c = decoder ? TRappelBourses::DecoderCode(l.Bourse).Code : l.Bourse;
    if (c == code) s += l.ParamMontant;
  }
  return s;
}

// A line meeting several of the criteria is counted once.
Money MontantAutresBourses(const QList<Ligne>& lignes, bool rappels, int reduction, bool paye) {
  Money s;
  for (const Ligne& l : lignes) {
    if (!l.Actif || l.Paye != paye) continue;
    const bool retenue = l.AutreBourse || EstQuotient(l.Bourse) || (rappels && TRappelBourses::IsRappel(l.Bourse)) ||
                         (reduction != 0 && l.Bourse == reduction);
    if (retenue) s += l.ParamMontant;
  }
  return s;
}

QString DesignationLigne(const Ligne& l) {
  if (l.Bourse == PrimeEntree) {
    switch (l.TypePrimeEntree) {
      case 1: return S("Prime d'entrée en seconde");
      case 2: return S("Prime d'entrée en première");
      case 3: return S("Prime d'entrée en terminale");
      default: return S("Prime d'entrée");
    }
  }
  return l.Designation;
}

// The whole percentage becomes a Money, 20 giving 20.00, which is the form MontantAidePourcent
// takes.
Money TauxRemisePrincipe(const ValeursIndiv& b) {
  return b.Echelon != 0 ? Money() : Money::fromInt(b.RemisePrincipe);
}

bool AUneBourseNationale(const ValeursIndiv& b, bool colonneEchelon) {
  return b.Taux != 0 || b.Part != 0 || (colonneEchelon && b.Echelon != 0);
}

// An amount of 50.00 with a maximum of 80.00 gives Plafonnee 80.00 and Montant 0. Any maximum
// other than 0 also keeps the aid out of the plain amounts.
Aide RetenirAide(Money montant, Money max, Money pourcent, int ticketRepas, int porteMonnaie) {
  Aide a;
  a.Montant = montant;
  if (max > Money()) {
    a.Plafonnee = max;
    a.Montant = Money();
  }
  a.AuMontant = pourcent.isZero() && ticketRepas == 0 && max.isZero() && porteMonnaie == 0;
  return a;
}

// For a base of 200.00 with 50.00 already counted, 10 % gives 15.00, and 150 % stops at 150.00.
// Both raw values carry Money::Scale, hence its square in the divisor beside the 100 of the
// percentage; the product is widened to 128 bits before it is divided.
Money MontantAidePourcent(Money base, Money dejaCompte, Money pourcent) {
  const Money r = base - dejaCompte;
  if (r <= Money() || pourcent <= Money()) return Money();
  // Never more than what the base leaves, whatever the percentage stored.
  return std::min(r, ArrondiMonetaire(MontantExact::fraction(__int128(r.raw()) * pourcent.raw(),
                                                             __int128(Money::Scale) * Money::Scale * 100)));
}

}  // namespace ReglesBourse
