#include "platform/posix/XoTastatur.h"

#include "platform/XoUnicode.h"

namespace {

// Virtual-key codes of the keys that terminals send as sequences.
enum : uint16_t {
  VkZurueck = 0x08,
  VkTab = 0x09,
  VkEnter = 0x0D,
  VkBildHoch = 0x21,
  VkBildRunter = 0x22,
  VkEnde = 0x23,
  VkPos1 = 0x24,
  VkLinks = 0x25,
  VkHoch = 0x26,
  VkRechts = 0x27,
  VkRunter = 0x28,
  VkEinfg = 0x2D,
  VkEntf = 0x2E,
  VkF1 = 0x70,
};
constexpr char Esc = 0x1B;

TEingabeEreignis Taste(uint16_t vk, char16_t zeichen) { return TEingabeEreignis{true, true, vk, zeichen}; }

// The key of a one-byte character: letters and digits carry their key code.
uint16_t VkVonZeichen(char32_t c) {
  if (c >= U'a' && c <= U'z') return static_cast<uint16_t>(c - 32);
  if ((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U' ') return static_cast<uint16_t>(c);
  return 0;
}

void ZeichenTaste(char32_t c, std::vector<TEingabeEreignis>& ereignisse) {
  switch (c) {
    case 0x0D:
    case 0x0A:
      ereignisse.push_back(Taste(VkEnter, u'\r'));
      return;
    case 0x7F:
    case 0x08:
      ereignisse.push_back(Taste(VkZurueck, 0x08));
      return;
    case 0x09:
      ereignisse.push_back(Taste(VkTab, u'\t'));
      return;
    case 0x1B:
      ereignisse.push_back(Taste(VK_ESCAPE_, 0x1B));
      return;
  }
  if (c >= 0x01 && c <= 0x1A) {  // Ctrl+letter
    ereignisse.push_back(Taste(static_cast<uint16_t>('A' + c - 1), static_cast<char16_t>(c)));
  } else if (c < 0x10000) {
    ereignisse.push_back(Taste(VkVonZeichen(c), static_cast<char16_t>(c)));
  } else {
    std::u16string paar;
    HaengeUtf16An(paar, c);
    for (char16_t haelfte : paar) ereignisse.push_back(Taste(0, haelfte));
  }
}

// The key of "ESC [ <zahl> ~".
uint16_t VkVonTilde(int zahl) {
  switch (zahl) {
    case 1:
    case 7:
      return VkPos1;
    case 2:
      return VkEinfg;
    case 3:
      return VkEntf;
    case 4:
    case 8:
      return VkEnde;
    case 5:
      return VkBildHoch;
    case 6:
      return VkBildRunter;
  }
  if (zahl >= 11 && zahl <= 15) return static_cast<uint16_t>(VkF1 + zahl - 11);   // F1..F5
  if (zahl >= 17 && zahl <= 21) return static_cast<uint16_t>(VkF1 + zahl - 12);   // F6..F10
  if (zahl >= 23 && zahl <= 26) return static_cast<uint16_t>(VkF1 + zahl - 13);   // F11..F14
  return 0;
}

// The key of a sequence's final byte (CSI or SS3).
uint16_t VkVonEndbyte(char ende) {
  switch (ende) {
    case 'A':
      return VkHoch;
    case 'B':
      return VkRunter;
    case 'C':
      return VkRechts;
    case 'D':
      return VkLinks;
    case 'H':
      return VkPos1;
    case 'F':
      return VkEnde;
    case 'Z':
      return VkTab;  // Shift+Tab
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<uint16_t>(VkF1 + ende - 'P');
  }
  return 0;
}

// "ESC [" parameters intermediates final. Returns the length, 0 when cut off.
size_t LiesCsi(std::string_view p, uint16_t& vk) {
  size_t i = 2;
  if (i < p.size() && p[i] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (i + 1 >= p.size()) return 0;
    vk = static_cast<uint16_t>(VkF1 + (p[i + 1] - 'A'));
    if (p[i + 1] < 'A' || p[i + 1] > 'E') vk = 0;
    return i + 2;
  }
  int zahl = 0;
  bool ersteZahl = true;
  for (; i < p.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(p[i]);
    if (b >= 0x40 && b <= 0x7E) {
      vk = (b == '~') ? VkVonTilde(zahl) : VkVonEndbyte(static_cast<char>(b));
      return i + 1;
    }
    if (b < 0x20 || b > 0x3F) {  // no CSI byte: the sequence ends before it
      vk = 0;
      return i;
    }
    if (b >= '0' && b <= '9' && ersteZahl) zahl = zahl * 10 + (b - '0');
    if (b == ';') ersteZahl = false;
  }
  return 0;
}

size_t LiesEscape(std::string_view p, bool vollstaendig, std::vector<TEingabeEreignis>& ereignisse) {
  if (p.size() == 1) {
    if (!vollstaendig) return 0;
    ereignisse.push_back(Taste(VK_ESCAPE_, 0x1B));
    return 1;
  }
  uint16_t vk = 0;
  size_t n = 0;
  if (p[1] == '[') {
    n = LiesCsi(p, vk);
  } else if (p[1] == 'O') {  // SS3: ESC O <final>
    if (p.size() >= 3) {
      vk = VkVonEndbyte(p[2]);
      n = 3;
    }
  } else {  // no sequence: Esc stands alone (the program has no use for Alt+key)
    ereignisse.push_back(Taste(VK_ESCAPE_, 0x1B));
    return 1;
  }
  if (n == 0) {
    if (!vollstaendig) return 0;
    n = p.size();  // cut off: one key without a character
  }
  ereignisse.push_back(Taste(vk, 0));
  return n;
}

// A UTF-8 character; 0 when cut off. A byte that starts no valid sequence
// stands for itself as U+F000 + byte, as in names.
size_t LiesUtf8Taste(std::string_view p, bool vollstaendig, std::vector<TEingabeEreignis>& ereignisse) {
  char32_t c;
  const size_t n = LiesUtf8(p, 0, c);
  if (n == 0) {
    if (!vollstaendig && IsUtf8Abgeschnitten(p, 0)) return 0;
    ereignisse.push_back(Taste(0, static_cast<char16_t>(0xF000 + static_cast<unsigned char>(p[0]))));
    return 1;
  }
  ZeichenTaste(c, ereignisse);
  return n;
}

}  // namespace

size_t LiesTaste(std::string_view puffer, bool vollstaendig, std::vector<TEingabeEreignis>& ereignisse) {
  if (puffer.empty()) return 0;
  unsigned char b = static_cast<unsigned char>(puffer[0]);
  if (b == Esc) return LiesEscape(puffer, vollstaendig, ereignisse);
  if (b < 0x80) {
    ZeichenTaste(b, ereignisse);
    return 1;
  }
  return LiesUtf8Taste(puffer, vollstaendig, ereignisse);
}
