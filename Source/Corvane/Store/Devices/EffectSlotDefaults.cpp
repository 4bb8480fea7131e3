#include "Corvane/Store/Devices/EffectSlotDefaults.h"
