#include "XoPlatform.h"

namespace {
TSystem* Aktiv = nullptr;
}

TSystem& System() { return Aktiv ? *Aktiv : PlatformSystem(); }

void SetSystem(TSystem* system) { Aktiv = system; }
