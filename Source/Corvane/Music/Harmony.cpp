#include "Corvane/Music/Harmony.h"
