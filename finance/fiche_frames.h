#pragma once
// The finance frames of the individual's file. The wallet situations, the
// products frames and the movement history are built (their own headers,
// included here for the file), and the photocopier accounts frame of the
// terminals' passages.
#include "finance/frais_indiv_frame.h"
#include "finance/historique_mouvement_frame.h"
#include "finance/limite_conso_frame.h"
#include "finance/porte_monnaie_cafet_frame.h"
#include "finance/situation_frais_frame.h"
#include "finance/situation_resto_frame.h"
#include "terminals/passages/photocopieur_indiv_frame.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

class TPorteMonnaieFrais;
