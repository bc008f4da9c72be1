#include "platform/Sound.h"

bool sndPlaySoundA(const char*, unsigned) {
    return false;
}
