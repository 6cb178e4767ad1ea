#include "TOSchlaege.h"

bool TOSchlaege::CheckConsistency() { return true; }
