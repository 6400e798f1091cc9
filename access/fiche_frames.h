#pragma once
// The access subsystem's frames in the individual's file: the access plan,
// the calendars, the lateness list and the suspensions.
#include "access/calendrier_frame.h"
#include "access/calendrier_passages_frame.h"
#include "access/planning_acces_individu_frame.h"
#include "access/retard_frame.h"
#include "access/suspension_indiv_frame.h"
