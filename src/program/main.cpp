// Start-up order: the platform, the locale adjustments, the console, then
// the main block.
#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "program/XoProgramm.h"
#include "system/XoLocale.h"

int main(int argc, char** argv) {
  InitPlatform(argc, argv);
  InitDatumsNamen();
  AdjustTagNamen();
  AdjustMonatsNamen();
  InitKonsole();
  return Hauptblock();
}
