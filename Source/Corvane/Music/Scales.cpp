#include "Corvane/Music/Scales.h"
