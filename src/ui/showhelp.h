// The help viewer over help.tvo.
#pragma once

// 1 closed with Esc/space, 0 with F10, -1 no help.tvo, -2 bad directory or
// unknown topic, -3 no memory or unreadable text.
int help(const char* topic);
