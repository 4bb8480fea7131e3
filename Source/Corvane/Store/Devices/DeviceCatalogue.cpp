#include "Corvane/Store/Devices/DeviceCatalogue.h"
