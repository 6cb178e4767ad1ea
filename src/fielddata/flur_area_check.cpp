#include "TOSchlaege.h"

void TOSchlaege::CheckFlurAreas() {}
