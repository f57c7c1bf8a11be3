// The PC speaker: each tone goes to the front end as an event.
#include "platform/speaker.h"

#include "platform/frontend.h"

namespace pc {

void speaker_tone(int hz, int ms) {
  if (hz <= 0 || ms <= 0) return;
  if (FrontEnd* fe = frontend()) fe->tone(hz, ms);
}

}  // namespace pc
