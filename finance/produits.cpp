/*
 * Gives the product records their creation time, their displayed label when a payment has no
 * product, and movement copies.
 */
#include "finance/produits.h"

TPMFraisDetail::TPMFraisDetail() : Date(DateTime::now()) {}

QString TPMFraisDetail::DesignationAffichee() const {
  return NonAffecte ? QStringLiteral("<Non ventilé>") : Designation;
}

std::unique_ptr<TMouvementProduit> TMouvementProduit::CloneMouvement(const TMouvementProduit& mouvement) {
  return std::make_unique<TMouvementProduit>(mouvement);
}
