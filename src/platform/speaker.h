// The PC speaker: tones are events handed to the front end.
#pragma once

namespace pc {

// A tone of hz hertz for ms milliseconds.
void speaker_tone(int hz, int ms);

}  // namespace pc
