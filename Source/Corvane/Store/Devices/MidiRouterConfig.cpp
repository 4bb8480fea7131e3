#include "Corvane/Store/Devices/MidiRouterConfig.h"
